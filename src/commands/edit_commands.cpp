// The Edit menu's commands for pens, copies and grouping: pens given to the selection, copies
// in place, beside it, as offset outlines, as an array or over the work area, delete, union,
// separate and reversal. Undo and redo are the document's own; transforms live elsewhere.
#include <cstdint>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/offset_dialog.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/shape_dialogs.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "shapes/array_mode.h"
#include "geometry/path_group.h"
#include "platform/operator.h"
#include "shapes/array_limits.h"
#include "commands/handler_common.h"

using namespace optimize;

namespace {
using vorn::handlers::eng;
using vorn::handlers::focus_view;


// In-place copies one command may make: the array copy dialog's range per axis. A typed count
// or a negative pen far beyond it would otherwise copy the drawing without end.
constexpr int64_t kMaxCopiesInPlace = 1000;

// The copies "copy here" makes: pen, pen-1, ... (never below SP1) with "SP--", else pen,
// pen+1, ... (never above SP8); pen 0 with "SP--" makes one SP0 copy. false, after "param
// error", when the copies would pass the count or vertex budget; nothing is copied then.
bool copy_here_pens(int pen, int count, bool decreasing, std::vector<int>* pens) {
    Cengine& e = eng();
    int64_t n = count;
    if (decreasing) {
        if (pen == 0) n = 1;
        else if (pen < n) n = pen;
    } else if (int64_t(pen) + n > 9) {
        n = 9 - int64_t(pen);
    }
    double points = 0;
    for (const auto& p : e.m_pieces)
        for (const auto& pl : p->plines)
            if (pl->selected == 1) points += pl->count();
    if (n > kMaxCopiesInPlace || !vorn::array_fits(double(n), points)) {
        e.message("param error", "参数错误");
        return false;
    }
    for (int64_t k = 0; k < n; ++k) pens->push_back(int(decreasing ? pen - k : pen + k));
    return true;
}

// Copy here inner (inward) and outer: the offset dialog preset from the offset settings, the
// source kept and the copies on SP5, unless the operator changes them.
void offset_copy(CvornDoc& doc, bool inward) {
    Cengine& e = eng();
    bool in = inward;
    if (e.m_param_prompt) {
        const bool en = e.m_language >= 2;
        CoffsetDlg d;
        d.radius = e.m_offset_in_out;
        d.radius_caption = en ? "cut radius" : "偏移距离(刀半径)";
        d.keep_outer = e.m_offset_only_outer;
        d.keep_outer_caption = en ? "only outer" : "偏移后只保留最外层外框";
        d.corner = e.m_offset_join;
        d.original = 0;
        d.result_pen = 5;
        d.direction = inward ? 1 : 0;
        d.near_dist = e.m_near_dist;
        d.del_error = e.m_chord_tol;
        doc.reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        in = d.direction == 1;
        const int outer = d.keep_outer ? 1 : 0;
        if (d.radius != e.m_offset_in_out || outer != e.m_offset_only_outer || d.corner != e.m_offset_join ||
            d.original != e.m_offset_keep || d.result_pen != e.m_offset_pen || d.near_dist != e.m_near_dist ||
            d.del_error != e.m_chord_tol) {
            e.m_offset_in_out = d.radius;
            e.m_offset_only_outer = outer;
            e.m_offset_join = d.corner;
            e.m_offset_keep = d.original;
            e.m_offset_pen = d.result_pen;
            e.m_near_dist = d.near_dist;
            e.m_chord_tol = d.del_error;
            e.save_params(0);
        }
    }
    CvornDoc::Command c;
    c.values = {raw_field(&e.m_offset_in_out, "", "", 4007), raw_field(&e.m_near_dist, "", "", 4001),
                raw_field(&e.m_chord_tol, "", "", 4002)};
    c.operation = [&e, in](const std::vector<int>&) {
        const double r = e.m_offset_in_out;
        e.offset_pieces(in ? -r : r, 0, e.m_offset_join, e.m_offset_keep, 1, e.m_offset_only_outer, e.m_offset_pen,
                        0, 0);
    };
    c.edit_tag = 130;
    c.code = inward ? 3021 : 3022;
    c.near_cap = true;
    doc.RunCommand(c);
}

enum class Beside { right, end, up };

// A copy of the selection moved right or up by its own size, or to the drawing's right edge;
// the copies stay selected.
void copy_beside(CvornDoc& doc, Beside where) {
    CvornDoc::Command c;
    c.operation = [where](const std::vector<int>&) {
        Cengine& e = eng();
        e.update_extents(1);
        double x0, y0, x1, y1;
        e.selected_plines_box(x0, y0, x1, y1);
        if (where == Beside::right) e.copy_here(x1 - x0, 0, 0);
        else if (where == Beside::up) e.copy_here(0, y1 - y0, 0);
        else e.copy_here(e.m_ext_max_x - x0, 0, 0);
    };
    c.edit_tag = 130;
    doc.RunCommand(c);
}

void plain(CvornDoc& doc, int (Cengine::*operation)(), int tag, int code) {
    CvornDoc::Command c;
    c.operation = [operation](const std::vector<int>&) { (eng().*operation)(); };
    c.edit_tag = tag;
    c.code = code;
    doc.RunCommand(c);
}

void change_to_sp(CvornDoc& doc, int pen) {
    CvornDoc::Command c;
    c.operation = [pen](const std::vector<int>&) { eng().set_pen_selected(pen, 0); };
    c.edit_tag = 350;
    c.code = 3031 + pen;
    doc.RunCommand(c);
}

}  // namespace

void CvornDoc::bind_edit_commands() {
    bind_commands({
        {32935, &CvornDoc::OnChangeToSP0},   {32936, &CvornDoc::OnChangeToSP1},    {32937, &CvornDoc::OnChangeToSP2},
        {32938, &CvornDoc::OnChangeToSP3},   {32939, &CvornDoc::OnChangeToSP4},    {32940, &CvornDoc::OnChangeToSP5},
        {32941, &CvornDoc::OnChangeToSP6},   {32942, &CvornDoc::OnChangeToSP7},    {32943, &CvornDoc::OnChangeToSP8},
        {32944, &CvornDoc::OnChangeToSP9},   {33308, &CvornDoc::OnChangeToSP10},   {33309, &CvornDoc::OnChangeToSP11},
        {33062, &CvornDoc::OnCopyHere},      {32966, &CvornDoc::OnCopyHereInner},  {32967, &CvornDoc::OnCopyHereOuter},
        {33154, &CvornDoc::OnCopyToRight},   {33144, &CvornDoc::OnCopyToEnd},      {33129, &CvornDoc::OnCopyToUp},
        {33019, &CvornDoc::OnArrayCopy},     {33074, &CvornDoc::OnFillWorkrect},   {57635, &CvornDoc::OnEditDelete},
        {32917, &CvornDoc::OnUnion},         {32924, &CvornDoc::OnSeparate},       {32772, &CvornDoc::OnReverse},
        {33301, &CvornDoc::OnReverseOrder},  {33166, &CvornDoc::OnAddReverseLine},
    });
}

void CvornDoc::OnChangeToSP0() { change_to_sp(*this, 0); }
void CvornDoc::OnChangeToSP1() { change_to_sp(*this, 1); }
void CvornDoc::OnChangeToSP2() { change_to_sp(*this, 2); }
void CvornDoc::OnChangeToSP3() { change_to_sp(*this, 3); }
void CvornDoc::OnChangeToSP4() { change_to_sp(*this, 4); }
void CvornDoc::OnChangeToSP5() { change_to_sp(*this, 5); }
void CvornDoc::OnChangeToSP6() { change_to_sp(*this, 6); }
void CvornDoc::OnChangeToSP7() { change_to_sp(*this, 7); }
void CvornDoc::OnChangeToSP8() { change_to_sp(*this, 8); }
void CvornDoc::OnChangeToSP9() { change_to_sp(*this, 9); }
void CvornDoc::OnChangeToSP10() { change_to_sp(*this, 10); }
void CvornDoc::OnChangeToSP11() { change_to_sp(*this, 11); }

void CvornDoc::OnCopyHere() {
    // The prompt's values are no settings: they start from these presets at every run.
    double pen_typed = 5, count_typed = 1;
    int pen = 5, count = 1;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&pen_typed, "SP笔号", "SP")), unsaved(raw_field(&count_typed, "复制次数", "times"))};
    c.checks = {box("SP递减复制", "SP--", 1, 1), box("复制后反向", "reverse")};
    // Pens typed as 2.9 stay 2, as 2.8 become 3; a value no int holds refuses the command.
    c.typed_ok = [&pen, &count](const std::vector<double>& t) {
        return typed_to_int(t[0] + 0.2, &pen) && typed_to_int(t[1] + 0.2, &count);
    };
    bool stopped = false;
    c.operation = [&](const std::vector<int>& k) {
        std::vector<int> pens;
        if (!copy_here_pens(pen, count, k[0] != 0, &pens)) {
            stopped = true;
            return;
        }
        Cengine& e = eng();
        for (int p : pens) {
            e.copy_here(0, 0, 0);
            e.set_pen_selected(p, 1);
        }
        if (k[1]) e.reverse_selected();
    };
    c.stopped = &stopped;
    c.edit_tag = 130;
    c.code = 3020;
    RunCommand(c);
    if (stopped) focus_view();
}

void CvornDoc::OnCopyHereInner() { offset_copy(*this, true); }
void CvornDoc::OnCopyHereOuter() { offset_copy(*this, false); }

void CvornDoc::OnCopyToRight() { copy_beside(*this, Beside::right); }
void CvornDoc::OnCopyToEnd() { copy_beside(*this, Beside::end); }
void CvornDoc::OnCopyToUp() { copy_beside(*this, Beside::up); }

void CvornDoc::OnArrayCopy() {
    Cengine& e = eng();
    CarrcopyDlg d;
    d.mode = e.m_arrcopy_mode;
    d.count_x = e.m_arrcopy_count_x, d.count_y = e.m_arrcopy_count_y;
    d.gap_x = e.m_arrcopy_gap_x, d.gap_y = e.m_arrcopy_gap_y;
    d.step_x = e.m_arrcopy_step_x, d.step_y = e.m_arrcopy_step_y;
    d.direction = e.m_arrcopy_direction;
    reset_view_interaction();
    if (d.DoModal() != IDOK) return focus_view();
    e.m_arrcopy_mode = d.mode;
    e.m_arrcopy_count_x = d.count_x, e.m_arrcopy_count_y = d.count_y;
    e.m_arrcopy_gap_x = d.gap_x, e.m_arrcopy_gap_y = d.gap_y;
    e.m_arrcopy_step_x = d.step_x, e.m_arrcopy_step_y = d.step_y;
    e.m_arrcopy_direction = d.direction;
    array_copy(e);
    e.end_edit(130);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnFillWorkrect() {
    Cengine& e = eng();
    double gap = e.m_arrcopy_gap_x;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&gap, "间隔", "min gap"))};
    c.always_prompt = true;
    c.cancel_redraws = true;
    c.operation = [&e, &gap](const std::vector<int>&) {
        // A gap outside the range keeps the old gaps; the fill runs all the same.
        if (gap >= 0 && gap <= 200) {
            e.m_arrcopy_gap_x = e.m_arrcopy_gap_y = gap;
            e.m_arrcopy_mode = 0;
        }
        array_fill(e);
    };
    c.edit_tag = 130;
    RunCommand(c);
}

void CvornDoc::OnEditDelete() { plain(*this, &Cengine::delete_selected, 220, 3001); }
void CvornDoc::OnUnion() { plain(*this, &Cengine::union_selected, 620, 3013); }
void CvornDoc::OnReverse() { plain(*this, &Cengine::reverse_selected, 510, 3002); }
void CvornDoc::OnReverseOrder() { plain(*this, &Cengine::reverse_group_order, 520, 0); }
void CvornDoc::OnAddReverseLine() { plain(*this, &Cengine::add_reverse_lines, 120, 3018); }

void CvornDoc::OnSeparate() {
    Cengine& e = eng();
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_up_angle, "提刀角度(外角)", "up angle"),
                abs_field(&e.m_up_angle_max, "最大提刀角度(外角)", "max up angle")};
    c.checks = {box("先提刀处打断", "pre break at up"), box("先节点处全部打断", "pre break at vertex")};
    c.operation = [this, &e](const std::vector<int>& k) {
        // Each pre-break is recorded as it runs, keeping recording armed for the separation.
        if (k[0]) {
            e.break_at_up(1, 0, 0);
            RecordOperation(3012, 0.0, 1);
        }
        if (k[1]) {
            e.break_at_vertex(1);
            RecordOperation(3081, 0.0, 1);
        }
        e.break_at_pen_up(1);
    };
    c.edit_tag = 620;
    c.code = 3014;
    RunCommand(c);
}
