// The Draw menu: lines, arcs, rectangles, ellipses and rows of them, polygons, trapezoid,
// spiral, grids, box nets, table tops and pipes from a few typed numbers, placed where typed
// or behind the drawing ("draw to end"); and the moves of the selection to typed places.
// Unlike the common handler pattern the prompt always shows (but for the four shapes that
// follow the ask-parameters switch) and what was typed is kept in memory only.
#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/shape_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "shapes/draw_shapes.h"
#include "geometry/path_group.h"
#include "platform/text.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::eng;
using vorn::handlers::pick;
using vorn::handlers::english;
using vorn::handlers::focus_view;


// A prompt row: its caption (zh nullptr: the prompt's own caption) and preset.
struct Row {
    // When zh is null, ask() skips the value row's caption entirely, so en is not read either.
    const char* zh;
    const char* en;
    // For a check row a non-zero preset means ticked.
    double preset;
};

// Presets and captions, then the prompt: true after OK. A cancelled prompt hands the keys
// back to the view and nothing else happens.
bool ask(CvornDoc& doc, Cpar& d, std::initializer_list<Row> values, std::initializer_list<Row> checks = {}) {
    // Rows fill the dialog's arrays from index 0 in list order, and callers read values[] and
    // checks[] back by the same positions. Inserting a row therefore shifts every later index in
    // the caller, and the list must not be longer than the dialog's arrays.
    size_t k = 0;
    for (const Row& r : values) {
        d.values[k] = r.preset;
        if (r.zh) d.value_captions[k] = pick(r.zh, r.en);
        ++k;
    }
    k = 0;
    for (const Row& r : checks) {
        d.checks[k] = r.preset != 0;
        // Unlike the value rows there is no null test here, so a check row brings its own caption
        // in both languages.
        d.check_captions[k] = pick(r.zh, r.en);
        ++k;
    }
    doc.reset_view_interaction();
    if (d.DoModal() == IDOK) return true;
    focus_view();
    return false;
}

// The counterpart of ask() for dialogs with named fields: the caller fills them beforehand and
// reads them after true.
template <class Dialog>
bool show(CvornDoc& doc, Dialog& d) {
    doc.reset_view_interaction();
    if (d.DoModal() == IDOK) return true;
    focus_view();
    return false;
}

// The arc prompt: its three rows captioned and preset, the centre at the origin.
bool ask_arc(CvornDoc& doc, CarcDlg& d, Row first, Row second, Row third) {
    d.first_caption = pick(first.zh, first.en);
    d.second_caption = pick(second.zh, second.en);
    d.third_caption = pick(third.zh, third.en);
    d.first = first.preset, d.second = second.preset, d.third = third.preset;
    d.centre_x = d.centre_y = 0;
    return show(doc, d);
}

// The end of every shape command: its edit closed, the flow row recorded where it has one,
// the view redrawn and given the keys.
void finish(CvornDoc& doc, int tag, int code = 0) {
    // The edit is closed before the row is recorded and the views are redrawn. Code 0, the
    // default, records nothing.
    eng().end_edit(tag);
    if (code) doc.RecordOperation(code, 0.0, 0);
    doc.UpdateAllViews();
    focus_view();
}

// "draw to end" for a shape with a typed first corner: where the drawing ends (its right
// edge, its lowest point), (0, 0) for an empty drawing; whole rounds to whole millimetres.
void drawing_end(int whole, double* x, double* y) {
    Cengine& e = eng();
    *x = *y = 0;
    if (e.piece_count() == 0) return;
    // The extents are brought up to date before m_ext_max_x and m_ext_min_y are read.
    e.update_extents(1);
    *x = e.m_ext_max_x, *y = e.m_ext_min_y;
    // Adding a half and truncating turns 100.4 into 100 and 100.5 into 101.
    if (whole) *x = std::trunc(*x + 0.5), *y = std::trunc(*y + 0.5);
}

// A shape drawn at its origin, then moved behind the drawing when "draw to end" is on; a
// generator that added nothing ends the command there.
template <class Draw>
void draw_at_end(CvornDoc& doc, int whole, Draw draw) {
    Cengine& e = eng();
    // The mark is taken before draw() adds anything, so it describes the drawing without the new
    // shape.
    const DrawEndMark mark = mark_draw_end(e, whole);
    draw();
    // The count covers the whole drawing, so this stops only when the drawing is still empty after
    // draw(). The move, the closing of the edit and the redraw are then skipped.
    if (e.piece_count() == 0) return;
    move_to_draw_end(e, mark);
    finish(doc, 130);
}

// Counts typed into a prompt, made whole by adding a half and truncating; false after
// "value out of range" for a number no int holds.
bool rounded_count(double v, int* out) { return typed_to_int(v + 0.5, out); }

// The ellipse command, also run on behalf of "ellipse2"; true when its prompt was confirmed.
bool ellipse_command(CvornDoc& doc) {
    // The prompt's second pair of numbers is a size when "draw to end" is on and an end point
    // otherwise. Both forms are reduced to a start corner and a cell size sx, sy, from which all
    // the drawing below is done.
    Cengine& e = eng();
    const bool to_end = e.m_draw_to_end != 0;
    double x1 = e.m_draw_x1, y1 = e.m_draw_y1;
    // When run for a selection, the start corner preset by OnEllipse2 has to stay, or the ellipses
    // would not land on the cells they replace.
    if (to_end && !e.m_draw_from_selection) drawing_end(1, &x1, &y1);
    Cpar6 d;
    const bool ok = ask(doc, d,
                        {{"起点X", "start x", x1},
                         {"起点Y", "start y", y1},
                         to_end ? Row{"尺寸X", "size x", e.m_draw_size_x} : Row{"第一个的终点X", "end x", e.m_draw_x2},
                         to_end ? Row{"尺寸Y", "size y", e.m_draw_size_y} : Row{"第一个的终点Y", "end y", e.m_draw_y2},
                         {"X方向复制个数", "count X", double(e.m_draw_count_x)},
                         {"Y方向复制个数", "count Y", double(e.m_draw_count_y)}},
                        {{"只画一半", "half", 0}, {"竖向", "virtual", 0}});
    if (!ok) return false;
    int cx = 0, cy = 0;
    // A count of 2.6 becomes 3. Nothing typed has been stored yet, so a refused count leaves the
    // remembered values alone.
    if (!rounded_count(d.values[4], &cx) || !rounded_count(d.values[5], &cy)) {
        focus_view();
        return false;
    }
    // Rows of more ellipses than any table holds would take the memory before a chain refuses.
    if (double(cx) * cy > kMaxShapeCount) {
        // The product is formed in double because the ints could overflow: 100000 by 100000 is
        // 1e10.
        e.message("param error ", "参数错误");
        focus_view();
        return false;
    }
    // Only from here on is the memory changed; every return of false lies above, which OnEllipse2
    // relies on when it puts its presets back.
    x1 = d.values[0], y1 = d.values[1];
    e.m_draw_x1 = x1, e.m_draw_y1 = y1;
    double sx, sy;
    if (to_end) {
        e.m_draw_size_x = sx = d.values[2];
        e.m_draw_size_y = sy = d.values[3];
    } else {
        e.m_draw_x2 = d.values[2], e.m_draw_y2 = d.values[3];
        // An end point left of or below the start gives a negative size, which the rows below
        // follow in that direction.
        sx = d.values[2] - x1, sy = d.values[3] - y1;
    }
    const int half = d.checks[0], columns = d.checks[1];
    if (cx > 1 || cy > 1) {
        // Each chain call gets the box of its first cell and the number of cells along the chain.
        // With columns ticked or a single column there is one chain per column, otherwise one per
        // row: 3 by 2 unticked makes two x chains of three, at y1 and y1 + sy. A non-zero result
        // stops further chains, but the command still finishes with what was drawn.
        if (columns || cx == 1) {
            for (int t = 0; t < cx; ++t)
                if (add_ellipse_chain_y(4, x1 + t * sx, y1, x1 + (t + 1) * sx, y1 + sy, cy, half, 0)) break;
        } else {
            for (int t = 0; t < cy; ++t)
                if (add_ellipse_chain_x(4, x1, y1 + t * sy, x1 + sx, y1 + (t + 1) * sy, cx, half, 0)) break;
        }
    } else if (half) {
        // The arc takes a centre and radii, so the sizes lose their sign here; the half drawn runs
        // from pi to 2 pi.
        e.add_ellipse_arc(4, x1 + sx / 2, y1 + sy / 2, std::fabs(sx) / 2, std::fabs(sy) / 2, 0, 0, kPi, k2Pi);
    } else {
        e.add_ellipse(4, x1, y1, x1 + sx, y1 + sy, 0);
    }
    // The replaced shapes go only after the prompt was confirmed and the ellipses were added, so a
    // cancel or a refused count leaves them in place.
    if (e.m_draw_from_selection == 1) e.delete_selected();
    // For a selection no 6003 row is recorded, because OnEllipse2 records 6004 itself; otherwise
    // one command would leave two rows.
    finish(doc, 130, e.m_draw_from_selection == 1 ? 0 : 6003);
    return true;
}

// The grid checks, first failure reported: the messages of grad and projector grad differ.
struct GridTexts {
    // Both arrays are indexed like fails[] in grid_command: four lower limits in prompt order,
    // then the upper limits of columns and rows.
    const char* en[6];
    const char* zh[6];
};
// Used by OnGrad; the order of the texts must follow fails[].
const GridTexts kGradTexts = {
    {" param1 error", " param2 error", " param3 error", "param4 error", " param3 error", " param4 error"},
    {"参数1太小", "参数2太小", "参数3太小", "参数4太小 ", "参数3太大", "参数4太大"}};
const GridTexts kProjectorGradTexts = {
    {"param1 error", "参数2太小 param2 error", " param3 error", " param4 error", " param3 error", " param4 error"},
    {"参数1太小 ", "参数2太小", "参数3太小", "参数4太小", "参数3太大", "参数4太大"}};

// The line dialog is reused: its start pair holds the overall width and height, its end pair the
// numbers of columns and rows. cross goes straight to draw_grid and, with the texts, is all that
// differs between the two callers.
void grid_command(CvornDoc& doc, double cross, const GridTexts& texts) {
    Cengine& e = eng();
    ClineDlg d;
    d.start_caption = pick("幅面rect", "workrect");
    d.end_caption = pick("格子数grad", "grad");
    d.start_x = 2000, d.start_y = 1000, d.end_x = 20, d.end_y = 10;
    doc.reset_view_interaction();
    // Not done through show(), since a cancel here also redraws the views.
    if (d.DoModal() != IDOK) {
        doc.UpdateAllViews();
        focus_view();
        return;
    }
    // Counts are truncated, not rounded: 20.9 gives 20, and 0.9 gives 0, which the lower limit
    // then refuses.
    int cols = 0, rows = 0;
    if (!typed_to_int(d.end_x, &cols) || !typed_to_int(d.end_y, &rows)) {
        focus_view();
        return;
    }
    // Each side must be at least 10 and each count from 1 to 450, so the largest grid has 202500
    // cells. The tests run in this order and only the first failure is shown.
    const bool fails[6] = {d.start_x < 10, d.start_y < 10, cols < 1, rows < 1, cols > 450, rows > 450};
    for (int k = 0; k < 6; ++k)
        if (fails[k]) {
            e.message(texts.en[k], texts.zh[k]);
            focus_view();
            return;
        }
    draw_grid(1, d.start_x, d.start_y, cols, rows, cross);
    finish(doc, 130);
}

// The lower-left corner (or centre) of the fully selected pieces moved to typed coordinates.
void change_pos_command(CvornDoc& doc, bool centre) {
    Cengine& e = eng();
    if (e.count_selected_pieces() <= 0) {
        e.message("please select same line", "没选中图形");
        return;
    }
    double x0, y0, x1, y1;
    e.selection_box(x0, y0, x1, y1, 1);
    // The reference point that the typed coordinates replace: for a box from 100 to 300 in x it is
    // 100, or 200 with centre.
    const double ox = centre ? (x0 + x1) / 2 : x0, oy = centre ? (y0 + y1) / 2 : y0;
    Cpar2 d;
    if (!ask(doc, d, {{nullptr, nullptr, ox}, {nullptr, nullptr, oy}})) return;
    // The move is the typed position less the present one, so a preset of 200 changed to 250
    // shifts by 50, and an unchanged prompt shifts by nothing.
    e.move_selected(d.values[0] - ox, d.values[1] - oy);
    finish(doc, 420);
}

// Box nets: the same prompt, the generator differs.
void box_command(CvornDoc& doc, int (*draw)(int, double, double, double)) {
    // draw must have the signature shared by draw_box1 and draw_box2; its int result is not used.
    Cpar3 d;
    if (!ask(doc, d, {{nullptr, nullptr, 1800}, {nullptr, nullptr, 750}, {nullptr, nullptr, 80}})) return;
    // Capturing d by reference works because draw_at_end calls the lambda before it returns, while
    // the dialog still exists.
    draw_at_end(doc, 0, [&d, draw] { draw(4, d.values[0], d.values[1], d.values[2]); });
}

}  // namespace

void CvornDoc::bind_draw_commands() {
    // The ids 32957, 32955, 32963 and 33513 are also the commands that codes 6001 to 6004 stand
    // for in the executor's route table, so the two lists have to change together. When OnCommand
    // reports an id as unhandled, RunOperation falls back to the engine's run_op.
    bind_commands({
        {32901, &CvornDoc::OnDrawLine},   {32903, &CvornDoc::OnDrawArc},      {33200, &CvornDoc::OnDrawArc2},
        {32957, &CvornDoc::OnRect},       {32955, &CvornDoc::OnRoundRect},    {32963, &CvornDoc::OnEllipse},
        {33513, &CvornDoc::OnEllipse2},   {33199, &CvornDoc::OnPolygon},      {33358, &CvornDoc::OnTrapezoid},
        {33409, &CvornDoc::OnArchimedes}, {32959, &CvornDoc::OnTable1},       {32960, &CvornDoc::OnTable2},
        {32961, &CvornDoc::OnTable3},     {33158, &CvornDoc::OnBox1},         {33159, &CvornDoc::OnBox2},
        {33256, &CvornDoc::OnLine1},      {33418, &CvornDoc::OnGrad3},        {33141, &CvornDoc::OnProjectorGrad},
        {33143, &CvornDoc::OnGrad},       {32970, &CvornDoc::OnChangePos},    {32971, &CvornDoc::OnChangeMidPos},
        {33338, &CvornDoc::OnDrawToEnd},  {33540, &CvornDoc::OnPipe1},        {33541, &CvornDoc::OnPipe2},
    });
}

void CvornDoc::OnDrawLine() {
    ClineDlg d;
    if (!show(*this, d)) return;
    eng().add_line(4, d.start_x, d.start_y, d.end_x, d.end_y);
    finish(*this, 130);
}

void CvornDoc::OnDrawArc() {
    CarcDlg d;
    if (!ask_arc(*this, d, {"起点坐标 X", "start X", 100}, {"起点坐标 Y", "start Y", 0}, {"角度(逆时针为正)", "degree", 180}))
        return;
    // The typed angle is in degrees and the engine gets radians: the preset 180 becomes pi,
    // starting from the typed point (100, 0) around the centre.
    eng().draw_arc(d.centre_x, d.centre_y, d.first, d.second, d.third * kPi / 180, 4);
    finish(*this, 130);
}

void CvornDoc::OnDrawArc2() {
    CarcDlg d;
    if (!ask_arc(*this, d, {"起始角度", "start angle", 0}, {"结束角度", "end angle", 120}, {"半径", "radius", 100}))
        return;
    // The prompt asks for both angles and then the radius, while the call takes the radius first.
    // A negative radius is drawn as its absolute value.
    eng().draw_arc2(d.centre_x, d.centre_y, std::fabs(d.third), d.first * kPi / 180, d.second * kPi / 180, 4, 0);
    finish(*this, 130);
}

// There are two prompts: six rows with an added compensation in the special mode, or the plain
// two-corner dialog. Both end in draw_rect with absolute corners and record 6001.
void CvornDoc::OnRect() {
    Cengine& e = eng();
    const bool to_end = e.m_draw_to_end != 0;
    if (e.m_special_mode == kSpecialRectWithCompensation) {
        double x1 = e.m_draw_x1, y1 = e.m_draw_y1;
        // This prompt presets a corner in whole millimetres; the plain one below takes it
        // unrounded.
        if (to_end) drawing_end(1, &x1, &y1);
        Cpar6 d;
        const bool ok = ask(*this, d,
                            {{"起点X", "start x", x1},
                             {"起点Y", "start y", y1},
                             to_end ? Row{"尺寸X", "size x", e.m_draw_size_x} : Row{"终点X", "end x", e.m_draw_x2},
                             {"X补偿", "add X", e.m_resize_add_x},
                             to_end ? Row{"尺寸Y", "size y", e.m_draw_size_y} : Row{"终点Y", "end y", e.m_draw_y2},
                             {"Y补偿", "add Y", e.m_resize_add_y}});
        if (!ok) return;
        // The indices follow the rows above: 0 and 1 the start, 2 and 4 the X and Y size or end, 3
        // and 5 their compensation.
        const double* v = d.values.data();
        e.m_draw_x1 = v[0], e.m_draw_y1 = v[1];
        e.m_resize_add_x = v[3], e.m_resize_add_y = v[5];
        // With an end of 150 and a compensation of 2, x2 is 152. With "draw to end", a size of 100
        // gives 102, and the start of 50 added below gives the same 152.
        double x2 = v[2] + v[3], y2 = v[4] + v[5];
        if (to_end) {
            // The size is stored without the compensation, which is kept separately, so the next
            // prompt does not add it twice.
            e.m_draw_size_x = v[2], e.m_draw_size_y = v[4];
            x2 += v[0], y2 += v[1];
        } else {
            e.m_draw_x2 = v[2], e.m_draw_y2 = v[4];
        }
        draw_rect(4, v[0], v[1], x2, y2, 0, 0, 0);
        finish(*this, 130, 6001);
        return;
    }
    ClineDlg d;
    d.start_x = e.m_draw_x1, d.start_y = e.m_draw_y1;
    d.end_x = e.m_draw_x2, d.end_y = e.m_draw_y2;
    if (to_end) {
        // The corner behind the drawing replaces the remembered start, and the end fields now
        // carry a size.
        drawing_end(0, &d.start_x, &d.start_y);
        d.end_x = e.m_draw_size_x, d.end_y = e.m_draw_size_y;
        d.end_caption = pick("尺寸size", "size");
    }
    if (!show(*this, d)) return;
    double x2 = d.end_x, y2 = d.end_y;
    if (to_end) {
        // The start corner is not remembered in this mode, since it is worked out anew from the
        // drawing each time.
        e.m_draw_size_x = d.end_x, e.m_draw_size_y = d.end_y;
        x2 += d.start_x, y2 += d.start_y;
    } else {
        e.m_draw_x1 = d.start_x, e.m_draw_y1 = d.start_y;
        e.m_draw_x2 = d.end_x, e.m_draw_y2 = d.end_y;
    }
    draw_rect(4, d.start_x, d.start_y, x2, y2, 0, 0, 0);
    finish(*this, 130, 6001);
}

// Follows the same pattern as OnRect, but with its own remembered fields, so the two commands do
// not change each other's presets.
void CvornDoc::OnRoundRect() {
    Cengine& e = eng();
    const bool to_end = e.m_draw_to_end != 0;
    CrectDlg d;
    d.x1 = e.m_rrect_x1, d.y1 = e.m_rrect_y1, d.x2 = e.m_rrect_x2, d.y2 = e.m_rrect_y2;
    if (to_end) {
        drawing_end(0, &d.x1, &d.y1);
        d.x2 = e.m_rrect_size_x, d.y2 = e.m_rrect_size_y;
    }
    d.radius = e.m_rrect_radius, d.square = e.m_rrect_square, d.four_radii = e.m_rrect_four_radii;
    d.mid_start = e.m_rrect_mid_start;
    d.radius2 = e.m_rrect_radius2, d.radius3 = e.m_rrect_radius3, d.radius4 = e.m_rrect_radius4;
    // Copies and half start at zero each time and are not remembered.
    d.copy_count = 0, d.half = 0;
    if (!show(*this, d)) return;
    e.m_rrect_radius = d.radius, e.m_rrect_square = d.square, e.m_rrect_four_radii = d.four_radii;
    e.m_rrect_mid_start = d.mid_start;
    e.m_rrect_radius2 = d.radius2, e.m_rrect_radius3 = d.radius3, e.m_rrect_radius4 = d.radius4;
    double x2 = d.x2, y2 = d.y2;
    if (to_end) {
        e.m_rrect_size_x = d.x2, e.m_rrect_size_y = d.y2;
        // The size becomes an absolute corner: a start of 300 and a size of 200 give x2 = 500.
        x2 += d.x1, y2 += d.y1;
    } else {
        e.m_rrect_x1 = d.x1, e.m_rrect_y1 = d.y1, e.m_rrect_x2 = d.x2, e.m_rrect_y2 = d.y2;
    }
    // Repeated rectangles go to a generator that takes a half option but only one radius; the
    // single rectangle takes the four radii and no half, so each path leaves some typed fields
    // unused.
    if (d.copy_count > 0)
        draw_round_rect2(4, d.x1, d.y1, x2, y2, d.copy_count, d.radius, d.square, d.mid_start, d.half);
    else
        draw_round_rect(4, d.x1, d.y1, x2, y2, d.radius, d.square, d.mid_start, d.four_radii, d.radius2, d.radius3,
                          d.radius4);
    finish(*this, 130, 6002);
    // Reached only after a confirmed prompt; a cancel leaves the flag as it was.
    e.m_show_start = 1;
}

void CvornDoc::OnEllipse() { ellipse_command(*this); }

// Reads the selection as a grid of equal cells, c across and r down, and refuses it unless count
// and sizes agree. It then lends the cell to ellipse_command as presets, so the confirmed ellipses
// replace the selected shapes.
void CvornDoc::OnEllipse2() {
    Cengine& e = eng();
    const int n = e.count_selected_plines(0);
    if (n == 0) {
        e.message("nothing selected: select the lines first", "没有选中图形: 请先选择线条");
        return;
    }
    double width = 0, height = 0;
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines)
            if (pl->selected) {
                // The break leaves only the innermost loop, so the cell size is that of the first
                // selected pline in the last piece that has one.
                pl->calc_box(1);
                width = pl->max_x - pl->min_x, height = pl->max_y - pl->min_y;
                break;
            }
    double x0, y0, x1, y1;
    e.selected_plines_box(x0, y0, x1, y1);
    const double W = x1 - x0, H = y1 - y0;
    // A flat cell (a selected line) divides by nothing; more cells than selected shapes
    // cannot be: both are size errors before any count is taken.
    auto count = [n](double span, double cell) {
        // The added 0.1 absorbs small shortfalls: 299.9 / 100 gives 3, while 285 / 100 gives 2.
        // The cap at INT_MAX keeps the later casts to int in range.
        return cell > 3e-4 ? std::min(std::trunc(span / cell + 0.1), double(INT_MAX)) : double(INT_MAX);
    };
    const double cd = count(W, width), rd = count(H, height);
    auto size_error = [&e](bool x, double span, double cell, double k) {
        // k is a double holding a whole number no larger than INT_MAX, so it can be printed with
        // %d after the cast.
        const std::string en = vorn::c_format(x ? "select X size error,%.2f != %.2f * %d" : "select Y size error,%.2f != %.2f * %d",
                                              span, cell, int(k));
        const std::string zh = vorn::c_format(x ? "选中的图形X尺寸不对,%.2f != %.2f * %d" : "选中的图形Y尺寸不对,%.2f != %.2f * %d",
                                              span, cell, int(k));
        e.message(en.c_str(), zh.c_str());
    };
    if (width <= 3e-4 || cd > n) return size_error(true, W, width, width <= 3e-4 ? 0 : cd);
    if (height <= 3e-4 || rd > n) return size_error(false, H, height, height <= 3e-4 ? 0 : rd);
    const int c = int(cd), r = int(rd);
    // Twelve shapes measured as 4 by 2 are refused here. As n is not zero, passing also means that
    // neither c nor r is zero, which the divisions W / c and H / r need.
    if (n != c * r) {
        const std::string en = vorn::c_format("select count error,%d != %d * %d", n, c, r);
        const std::string zh = vorn::c_format("选中的图形个数不对,%d != %d * %d", n, c, r);
        e.message(en.c_str(), zh.c_str());
        return;
    }
    // Catches spacing that the truncated count hides: a span of 350 with cells of 100 counts as 3
    // but is 50 too long. Up to 0.3 over the whole span is tolerated.
    if (std::fabs(W - c * width) > 0.3) return size_error(true, W, width, c);
    if (std::fabs(H - r * height) > 0.3) return size_error(false, H, height, r);
    // The ellipse prompt opens with the selection's cells; a Cancel there keeps the memory.
    const int keep_cx = e.m_draw_count_x, keep_cy = e.m_draw_count_y;
    const double keep[6] = {e.m_draw_x1, e.m_draw_y1, e.m_draw_x2, e.m_draw_y2, e.m_draw_size_x, e.m_draw_size_y};
    e.m_draw_count_x = c, e.m_draw_count_y = r;
    e.m_draw_x1 = x0, e.m_draw_y1 = y0;
    // Both the size and the end point are preset, because ellipse_command shows one or the other
    // depending on "draw to end".
    e.m_draw_size_x = W / c, e.m_draw_size_y = H / r;
    e.m_draw_x2 = x0 + W / c, e.m_draw_y2 = y0 + H / r;
    const int from_selection = e.m_draw_from_selection;
    // The flag makes ellipse_command keep the corner, delete the selection and skip its own flow
    // row. It is put back right after the call, whatever the outcome.
    e.m_draw_from_selection = 1;
    const bool confirmed = ellipse_command(*this);
    e.m_draw_from_selection = from_selection;
    // Besides a cancel this covers counts that were refused, so the borrowed presets are undone in
    // those cases too.
    if (!confirmed) {
        e.m_draw_count_x = keep_cx, e.m_draw_count_y = keep_cy;
        e.m_draw_x1 = keep[0], e.m_draw_y1 = keep[1], e.m_draw_x2 = keep[2], e.m_draw_y2 = keep[3];
        e.m_draw_size_x = keep[4], e.m_draw_size_y = keep[5];
        return;
    }
    RecordOperation(6004, 0.0, 0);
}

void CvornDoc::OnPolygon() {
    Cengine& e = eng();
    double ex = 0, ey = 0;
    if (e.m_draw_to_end) drawing_end(0, &ex, &ey);
    // For an empty drawing the polygon stays centred on the origin, even with "draw to end" on.
    const bool empty = e.piece_count() == 0;
    Cpar2 d;
    if (!ask(*this, d, {{"多边形外接圆 直径", "dia", 100}, {"多边形 边数", "line count", 6}})) return;
    int sides = 0;
    // The sign is dropped and the fraction cut off, so -6.9 gives 6 sides.
    if (!typed_to_int(std::fabs(d.values[1]), &sides)) return focus_view();
    const double dia = d.values[0];
    // The diameter has not been through typed_to_int, so infinities and NaN are refused here,
    // along with more sides than kMaxShapePoints.
    if (!std::isfinite(dia) || sides > kMaxShapePoints) {
        e.message("param error ", "参数错误");
        return focus_view();
    }
    double cx = 0, cy = 0;
    // The centre lies one radius in from the corner: a drawing that ends at x = 500 and a diameter
    // of 100 give cx = 550, so the circumscribed circle starts at 500.
    if (e.m_draw_to_end && !empty) cx = ex + dia / 2, cy = ey + dia / 2;
    // Straight sides whatever the arc setting, which comes back after the redraw.
    const int arc_mode = e.m_arc_mode;
    e.m_arc_mode = 0;
    e.add_circle(4, cx, cy, dia / 2, sides);
    finish(*this, 130);
    e.m_arc_mode = arc_mode;
}

void CvornDoc::OnTrapezoid() {
    Cengine& e = eng();
    double bx = 0, by = 0;
    if (e.m_draw_to_end) drawing_end(0, &bx, &by);
    Cpar3 d;
    if (!ask(*this, d, {{"Dx1", "Dx1", 100}, {"Dx2", "Dx2", 80}, {"Dy", "Dy", 50}})) return;
    // The order in which the two widths are typed does not matter: the longer one becomes the base
    // at by.
    const double lo = std::min(d.values[0], d.values[1]), hi = std::max(d.values[0], d.values[1]);
    // The shorter side is centred over the longer: 100 and 80 give an inset of 10, so the top runs
    // from bx + 10 to bx + 90.
    const double inset = (hi - lo) / 2, dy = d.values[2];
    draw_trapezoid(4, bx, by, bx + hi, by, bx + lo + inset, by + dy, bx + inset, by + dy);
    finish(*this, 130);
}

void CvornDoc::OnArchimedes() {
    Cpar5 d;
    // These values are drawn as they stand when the prompt is switched off, so they have to match
    // the presets in the rows below.
    d.values = {0, 0, 100, 20, 1080};
    if (eng().m_param_prompt &&
        !ask(*this, d,
             {{"中心 x", "center x", 0}, {"中心 y", "center y", 0}, {"开始半径", "start rad", 100}, {"间距", "gap", 20},
              {"旋转的总度数", "sum ang", 1080}}))
        return;
    const double* v = d.values.data();
    // The gap per turn becomes growth per radian, and degrees become radians: 1080 is 6 pi, three
    // turns, over which a gap of 20 adds 60 to the radius of 100.
    draw_spiral(4, v[0], v[1], v[2], v[3] / (2 * kPi), v[4] * 2 * kPi / 360, 0);
    finish(*this, 120);
}

void CvornDoc::OnGrad3() {
    Cengine& e = eng();
    // With the prompt off, the grid is drawn at once from the remembered cell size and counts.
    if (e.m_param_prompt) {
        Cpar4 d;
        if (!ask(*this, d,
                 {{"小方格尺寸 X", "size x", e.m_grid3_cell_x},
                  {"小方格尺寸 Y", "size y", e.m_grid3_cell_y},
                  {"小方格数量 X", "count x", double(e.m_grid3_count_x)},
                  {"小方格数量 Y", "count y", double(e.m_grid3_count_y)}}))
            return;
        // Both counts are converted before anything is stored, so a refusal changes none of the
        // four settings.
        int cx = 0, cy = 0;
        if (!typed_to_int(d.values[2], &cx) || !typed_to_int(d.values[3], &cy)) return focus_view();
        e.m_grid3_cell_x = d.values[0], e.m_grid3_cell_y = d.values[1];
        e.m_grid3_count_x = cx, e.m_grid3_count_y = cy;
    }
    draw_grid3(10, 4, e.m_grid3_cell_x, e.m_grid3_cell_y, e.m_grid3_count_x, e.m_grid3_count_y);
    finish(*this, 120);
}

void CvornDoc::OnTable1() {
    Cpar2 d;
    if (!ask(*this, d, {{nullptr, nullptr, 1500}, {nullptr, nullptr, 1000}})) return;
    // Of the shapes placed through draw_at_end, only this one passes 1 for whole.
    draw_at_end(*this, 1, [&d] { draw_table1(4, d.values[0], d.values[1]); });
}

void CvornDoc::OnTable2() {
    Ctable2 d;
    d.x = 1500, d.y = 1000, d.dx = 500, d.dy = 500, d.radius = 100, d.mirror = 0;
    if (!show(*this, d)) return;
    draw_at_end(*this, 0, [&d] { draw_table2(4, d.x, d.y, d.dx, d.dy, d.radius, d.mirror); });
}

void CvornDoc::OnTable3() {
    Ctable3 d;
    d.x = 1500, d.y = 1000, d.x1 = d.y1 = d.x2 = d.y2 = 500;
    if (!show(*this, d)) return;
    draw_at_end(*this, 0, [&d] { draw_table3(4, d.x, d.y, d.x1, d.y1, d.x2, d.y2); });
}

void CvornDoc::OnBox1() { box_command(*this, &draw_box1); }

void CvornDoc::OnBox2() { box_command(*this, &draw_box2); }

void CvornDoc::OnLine1() {
    Cpar4 d;
    if (!ask(*this, d,
             {{"长DX", "DX", 800}, {"宽DY", "DY", 500}, {"余地gap", "gap", 100}, {"中间几格grad", "grad", 12}},
             {{"圆circle", "circle", 0}}))
        return;
    int grad = 0;
    // Rounded rather than truncated, so 11.6 gives 12.
    if (!rounded_count(d.values[3], &grad)) return focus_view();
    draw_at_end(*this, 0, [&d, grad] { draw_line1(4, d.values[0], d.values[1], d.values[2], grad, d.checks[0]); });
}

void CvornDoc::OnProjectorGrad() { grid_command(*this, 40, kProjectorGradTexts); }

void CvornDoc::OnGrad() { grid_command(*this, 0, kGradTexts); }

void CvornDoc::OnChangePos() { change_pos_command(*this, false); }

void CvornDoc::OnChangeMidPos() { change_pos_command(*this, true); }

void CvornDoc::OnDrawToEnd() {
    Cengine& e = eng();
    // Saved at once, unlike the typed sizes. The drawing commands read the switch each time they
    // run, so it also decides whether their prompts ask for sizes or end points.
    e.m_draw_to_end = e.m_draw_to_end ? 0 : 1;
    e.save_params(0);
}

void CvornDoc::OnPipe1() {
    Cpar4 d;
    // Used unchanged when the prompt is off; keep them equal to the row presets, since ask()
    // overwrites them.
    d.values = {100, 25, 60, 20};
    if (eng().m_param_prompt &&
        !ask(*this, d, {{"A", "A", 100}, {"a", "a", 25}, {"B", "B", 60}, {"b", "b", 20}}))
        return;
    draw_pipe1(4, d.values[0], d.values[1], d.values[2], d.values[3]);
    finish(*this, 130);
}

void CvornDoc::OnPipe2() {
    Cpar3 d;
    // As in OnPipe1, the same three numbers serve as defaults without a prompt and as presets with
    // one.
    d.values = {100, 40, 20};
    if (eng().m_param_prompt && !ask(*this, d, {{"L", "L", 100}, {"L1", "L1", 40}, {"H1", "H1", 20}})) return;
    draw_pipe2(4, d.values[0], d.values[1], d.values[2]);
    finish(*this, 130);
}
