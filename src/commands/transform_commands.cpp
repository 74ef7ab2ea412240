// The Edit menu's transforms and shape edits: mirrors, quarter turns, the perspective
// corrections, the selection brought to the laser spot and the head sent back there, and the
// rounding, closing, breaking, dashing and shrinking of the selected polylines; with the Draw
// menu's resize, which shares their selection rules.
#include <cmath>
#include <string>
#include <vector>

#include "commands/dialog_values.h"
#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/resize_dialog.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "operations/camera_marks.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "commands/handler_common.h"

using namespace optimize;
using Rows = std::vector<CvornDoc::Record>;

namespace {
using vorn::handlers::eng;
using vorn::handlers::focus_view;

// Half of pi, a quarter turn in radians. quarter_turn multiplies it by 1 or -1.
constexpr double kQuarterTurn = 1.5707963267949;

// The box of the fully selected pieces.
struct SelBox {
    // (x0, y0) is the lower left corner and (x1, y1) the upper right. The members have no initial
    // values, so a box must be filled by selection_box before it is read.
    double x0, y0, x1, y1;
};
// The last argument 1 limits the box to the selection; close_to_laser passes 0 there to get the
// box of the whole drawing.
SelBox selected_box() {
    SelBox b;
    eng().selection_box(b.x0, b.y0, b.x1, b.y1, 1);
    return b;
}

// The laser spot in drawing coordinates: head 1's position less its laser and origin offsets.
void laser_spot(double* x, double* y) {
    // One copy of the head serves both axes, so x and y come from the same reading. With a
    // position of 500, a laser offset of 20 and an origin of 100 the spot is at 380.
    const Cengine::Chead1 h = eng().head1();
    *x = h.pos[0] - h.laser[0] - h.origin[0];
    *y = h.pos[1] - h.laser[1] - h.origin[1];
}

// Sizes as the resize command shows them: never negative, four decimals.
double resize_size(double v) {
    // A negative size ends as plain 0: 1e-7 * 10000 + 0.49 truncates to 0. factor then flattens
    // that axis instead of dividing by it.
    if (v < 0) v = 1e-7;
    // Rounds to four decimals with an exact half going down: 12.34567 becomes 123456.7 + 0.49, cut
    // to 123457, so 12.3457, while 12.34565 gives 12.3456.
    return std::trunc(v * 10000 + 0.49) * 1e-4;
}
// A size too small to divide by gives no factor: the axis is flattened.
double factor(double typed, double old) { return std::fabs(old) > CresizeDlg::kLeastSize ? typed / old : 0.0; }

}  // namespace

void CvornDoc::bind_transform_commands() {
    bind_commands({
        {32874, &CvornDoc::OnMirrorX},        {32875, &CvornDoc::OnMirrorY},
        {32964, &CvornDoc::OnRotateLeft90},   {32911, &CvornDoc::OnRotateRight90},
        {33324, &CvornDoc::OnPerspective},    {33202, &CvornDoc::OnCloseToLaser},
        {33203, &CvornDoc::OnCloseToLaser2},  {33204, &CvornDoc::OnCloseToLaser3},
        {33205, &CvornDoc::OnCloseToLaser4},  {33216, &CvornDoc::OnCloseToLaser5},
        {33449, &CvornDoc::OnCloseToOrigin},  {33335, &CvornDoc::OnToPreLaserPos},
        {33218, &CvornDoc::OnShrinkToCenter}, {33220, &CvornDoc::OnSimilarToCircle},
        {33127, &CvornDoc::OnDash2},          {33126, &CvornDoc::OnDash},
        {32857, &CvornDoc::OnRoundCorner0},   {33318, &CvornDoc::OnRoundCorner1},
        {33221, &CvornDoc::OnRoundCorner2},   {32786, &CvornDoc::OnSetClose},
        {33113, &CvornDoc::OnBreakAtUp},      {33534, &CvornDoc::OnBreakAtVertex},
        {33193, &CvornDoc::OnPenupToPendown}, {32969, &CvornDoc::OnResize},
    });
}

// Shared by both mirrors. The operation gets the box states in the order of c.checks: k[0] mirrors
// about the coordinate axis, k[1] each piece by itself, k[2] keeps the original.
void CvornDoc::mirror_command(bool x_axis) {
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.checks = {box("基于坐标轴进行镜像", "ref 0"), box("各自独立镜像", "ref self"), box("保留原图", "copy")};
    c.operation = [x_axis](const std::vector<int>& k) {
        Cengine& e = eng();
        // The copy has to come before the mirror: made afterwards, it would duplicate the mirrored
        // shape and the original would be lost.
        if (k[2]) e.copy_here(0, 0, 0);
        // The axis box wins when both are ticked (mode 3). The second box alone gives 2, and
        // neither gives 0.
        const int mode = k[0] ? 3 : k[1] ? 2 : 0;
        if (x_axis) e.mirror_x(mode);
        else e.mirror_y(mode);
    };
    c.edit_tag = 740;
    c.code = x_axis ? 3027 : 3028;
    RunCommand(c);
}

void CvornDoc::OnMirrorX() { mirror_command(true); }
void CvornDoc::OnMirrorY() { mirror_command(false); }

// sign is 1 for the left turn and -1 for the right one. There is no dialog and no flow code, only
// the edit tag.
void CvornDoc::quarter_turn(int sign) {
    Command c;
    c.operation = [sign](const std::vector<int>&) { eng().rotate_selection(sign * kQuarterTurn, 0, 0, 0); };
    c.edit_tag = 430;
    RunCommand(c);
}

void CvornDoc::OnRotateLeft90() { quarter_turn(1); }
void CvornDoc::OnRotateRight90() { quarter_turn(-1); }

// The number of camera marks picks the method: six go to perspective_from_marks, four offer a
// choice of two corrections, and with any other count the user types the old and new corners of
// the selection's box. The first two work on the engine's own mark arrays, the last on local ones.
void CvornDoc::OnPerspective() {
    Cengine& e = eng();
    const bool en = e.m_language >= 2;
    double* X = e.m_cam_src_x;
    double* Y = e.m_cam_src_y;
    double* U = e.m_cam_dst_x;
    double* V = e.m_cam_dst_y;
    if (e.m_cam_mark_count == 6) {
        perspective_from_marks(e, X, Y, U, V);
    } else if (e.m_cam_mark_count == 4) {
        int function = 0;
        if (e.m_param_prompt) {
            Cpar1 d;
            d.values[0] = 1;
            d.value_captions[0] = en ? "function number" : "功能";
            if (!en) d.note = " 1:adjustcamera\n 2:perspective";
            reset_view_interaction();
            if (d.DoModal() != IDOK) {
                UpdateAllViews();
                return focus_view();
            }
            // A number that does not convert to an int ends the command here, before a correction
            // or end_edit has run.
            if (!typed_to_int(d.values[0], &function)) return focus_view();
        }
        // Any number other than 1 and 2 runs neither correction.
        if (function == 1) camera_adjust(e, X, Y, U, V);
        else if (function == 2) perspective_4pt(e, X, Y, U, V, 0);
    } else {
        if (e.count_selected_pieces() <= 0) {
            e.message("please select same line", "没有选中图形");
            return focus_view();
        }
        SelBox b = selected_box();
        // Rounding dust around zero is cleared because these corners become the preset values of
        // the prompts.
        if (std::fabs(b.x0) < 1e-7) b.x0 = 0;
        if (std::fabs(b.y0) < 1e-7) b.y0 = 0;
        // Four x, y pairs going round the box: lower left, lower right, upper right, upper left.
        // The old and the new points must be typed in this same order, since they are matched by
        // index.
        const double corners[8] = {b.x0, b.y0, b.x1, b.y0, b.x1, b.y1, b.x0, b.y1};
        double old_pts[8], new_pts[8];
        // The same prompt runs twice, first for the old points and then for the new ones. Both
        // start from the box corners, so the second does not show what was typed in the first.
        for (double* out : {old_pts, new_pts}) {
            const char* prefix = out == old_pts ? (en ? "old" : "原") : (en ? "new" : "新");
            Cpar8 d;
            for (int k = 0; k < 8; ++k) {
                d.values[k] = corners[k];
                // Even entries are x and odd ones y, two to a point: k = 5 gives 'y' and 5 / 2 + 1
                // = 3, so the caption reads "old y3".
                d.value_captions[k] = vorn::c_format("%s %c%d", prefix, k % 2 ? 'y' : 'x', k / 2 + 1);
            }
            reset_view_interaction();
            // Cancelling either prompt leaves the drawing untouched, as the correction runs only
            // after both.
            if (d.DoModal() != IDOK) return focus_view();
            for (int k = 0; k < 8; ++k) out[k] = d.values[k];
        }
        // Splits the pairs into the separate x and y arrays perspective_4pt takes: point k = 2
        // comes from entries 4 and 5.
        double ox[4], oy[4], nx[4], ny[4];
        for (int k = 0; k < 4; ++k) {
            ox[k] = old_pts[2 * k], oy[k] = old_pts[2 * k + 1];
            nx[k] = new_pts[2 * k], ny[k] = new_pts[2 * k + 1];
        }
        perspective_4pt(e, ox, oy, nx, ny, 0);
    }
    e.end_edit(400);
    UpdateAllViews();
    focus_view();
}

// corner: 1 lower left, 2 lower right, 3 upper right, 4 upper left, 5 centre.
void CvornDoc::close_to_laser(int corner) {
    Cengine& e = eng();
    double sx, sy;
    laser_spot(&sx, &sy);
    // Without a selection only corner 1 goes on, and then works with the box of the whole drawing.
    const bool selected = e.count_selected_pieces() > 0;
    if (!selected && corner != 1) {
        e.message(corner == 2 ? "please select line" : "please select some line", "没选中图形,");
        return focus_view();
    }
    SelBox b;
    if (selected) b = selected_box();
    else e.selection_box(b.x0, b.y0, b.x1, b.y1, 0);
    // Starts at the lower left; corners 2 and 3 switch to the right edge, 3 and 4 to the upper
    // one, and 5 replaces both values. For a box from (10, 0) to (30, 20) corner 5 gives (20, 10),
    // and with the spot at (100, 50) the move is (80, 40).
    double px = b.x0, py = b.y0;
    if (corner == 2 || corner == 3) px = b.x1;
    if (corner == 3 || corner == 4) py = b.y1;
    if (corner == 5) px = (b.x0 + b.x1) / 2, py = (b.y0 + b.y1) / 2;
    if (selected) e.move_selected(sx - px, sy - py);
    // With nothing drawn the box is its empty start value: the remarks would fly off by it.
    else if (e.piece_count() > 0) e.move_all(sx - px, sy - py);
    // The head's position, not the spot: going back drives the head there.
    if (corner != 3) {
        const Cengine::Chead1 h = e.head1();
        m_laser_pos[0] = h.pos[0], m_laser_pos[1] = h.pos[1];
        // OnToPreLaserPos sends no command until this is set.
        m_laser_pos_set = true;
    }
    e.end_edit(420);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnCloseToLaser() { close_to_laser(1); }
void CvornDoc::OnCloseToLaser2() { close_to_laser(2); }
void CvornDoc::OnCloseToLaser3() { close_to_laser(3); }
void CvornDoc::OnCloseToLaser4() { close_to_laser(4); }
void CvornDoc::OnCloseToLaser5() { close_to_laser(5); }

void CvornDoc::OnCloseToOrigin() {
    Command c;
    c.operation = [](const std::vector<int>&) { eng().close_to_origin(); };
    c.edit_tag = 1;
    RunCommand(c);
}

void CvornDoc::OnToPreLaserPos() {
    Cengine& e = eng();
    // Before any close-to-laser command there is no position to drive the head to.
    if (!m_laser_pos_set) {
        e.message("no laser position yet", "还没有激光灯位置");
    } else {
        e.m_feedback = 1;
        for (auto& t : e.m_head_timeout) t = 0;
        // The command carries whole hundredths of a drawing unit: 123.456 is sent as 12346.
        const std::string cmd = vorn::c_format("cmd(1036,%.0f,%.0f)", m_laser_pos[0] * 100, m_laser_pos[1] * 100);
        // The length counts the terminating zero, hence the 1 added to the string's size.
        e.send_machine_cmd(cmd.c_str(), static_cast<int>(cmd.size()) + 1, 0);
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnShrinkToCenter() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_shrink_len, "收缩后的长度", "shrink dist")};
    c.checks = {box("收缩到跨度的长度", "same dist")};
    // The ticked box passes 0 in place of the length, which stands for shrinking to the span. The
    // length is read from the engine inside the operation, after the prompt has stored it.
    c.operation = [&e](const std::vector<int>& k) { e.shrink_to_center(k[0] ? 0 : e.m_shrink_len); };
    c.edit_tag = 1;
    c.code = 3019;
    RunCommand(c);
}

void CvornDoc::OnSimilarToCircle() {
    Command c;
    c.operation = [](const std::vector<int>&) { eng().similar_to_circle(1); };
    c.edit_tag = 120;
    RunCommand(c);
}

// order 0 starts with the gap and 1 with the line. The selection is checked before the prompt, so
// nobody types values for nothing.
void CvornDoc::dash_command(int order) {
    Cengine& e = eng();
    if (e.count_selected_pieces() <= 0) {
        e.message("please select line", "没选中图形,");
        return focus_view();
    }
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.always_prompt = true;
    c.cancel_redraws = true;
    const Field gap = unsaved(raw_field(&e.m_dash_gap, order ? "再空多少毫米" : "先空多少毫米", "gap"));
    const Field line = unsaved(raw_field(&e.m_dash_line, order ? "先画多少毫米" : "再画多少毫米", "line"));
    // The fields are listed in the order the dashes are drawn, matching the "first" and "then" of
    // their Chinese captions.
    c.values = order ? std::vector<Field>{line, gap} : std::vector<Field>{gap, line};
    c.operation = [&e, order](const std::vector<int>&) { e.make_dash(order); };
    c.edit_tag = 610;
    RunCommand(c);
}

void CvornDoc::OnDash() { dash_command(0); }
void CvornDoc::OnDash2() { dash_command(1); }

// kind 0 by radius, 1 by tangent distance.
void CvornDoc::round_corner_command(int kind) {
    Cengine& e = eng();
    Cpar3 d;
    Command c;
    c.dialog = &d;
    // Points at the engine member the prompt edits. The operation and the records read through it
    // later, so both see the typed value and not the one from before the prompt.
    double* size = kind == 0 ? &e.m_round_radius : &e.m_round_dist;
    c.values = {kind == 0 ? raw_field(size, "倒角半径", "round radius") : raw_field(size, "切点距离", "dist"),
                raw_field(&e.m_round_min_angle, "最小倒角角度(外角)", "min angle"),
                raw_field(&e.m_round_max_angle, "最大倒角角度(外角)", "max angle")};
    c.operation = [&e, size, kind](const std::vector<int>&) {
        const double s = *size;
        // Sizes below 1 straighten the lines by that same amount before rounding: 0.5 does so, 1
        // does not.
        if (s < 1) e.straighten(s);
        // The maximum angle goes before the minimum one here, the reverse of the order in this
        // prompt.
        e.round_corners_all(s, e.m_round_max_angle, e.m_round_min_angle, 1, kind);
    };
    // The rows for the angles and the size come ahead of the row for the command itself, so a flow
    // run in order has the values set when the rounding starts.
    c.records = [&e, size, kind](const std::vector<int>&) {
        return Rows{{4020, e.m_round_max_angle}, {4021, e.m_round_min_angle}, {kind == 0 ? 4023 : 4024, *size},
                    {kind == 0 ? 3015 : 3016, 0.0}};
    };
    c.edit_tag = 730;
    RunCommand(c);
}

void CvornDoc::OnRoundCorner0() { round_corner_command(0); }
void CvornDoc::OnRoundCorner1() { round_corner_command(1); }

void CvornDoc::OnRoundCorner2() {
    Cengine& e = eng();
    // With prompts on, an unset maximum error is offered as the near distance instead of 0.
    if (e.m_param_prompt && e.m_round_error < 1e-7) e.m_round_error = e.m_near_dist;
    Cpar4 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&e.m_min_smooth_error, "倒角位置最小误差", "round min error")),
                unsaved(raw_field(&e.m_round_error, "倒角位置最大误差", "round max error")),
                unsaved(raw_field(&e.m_round_max_angle, "最大倒角角度(外角)", "max angle")),
                unsaved(raw_field(&e.m_round_min_angle, "最小倒角角度(外角)", "min angle"))};
    c.checks = {member_box(&e.m_round_error_sel, "只处理选中的", "only sel", -1)};
    c.operation = [&e](const std::vector<int>& k) {
        // Kind 2 rounds by error: the first argument is the largest allowed error here, not a
        // radius or a distance. The box decides whether only the selection is treated.
        e.round_corners_all(e.m_round_error, e.m_round_max_angle, e.m_round_min_angle, k[0], 2);
    };
    c.records = [&e](const std::vector<int>&) {
        return Rows{{4016, e.m_min_smooth_error}, {4020, e.m_round_max_angle}, {4021, e.m_round_min_angle},
                    {4025, e.m_round_error}, {3017, 0.0}};
    };
    c.edit_tag = 730;
    RunCommand(c);
}

void CvornDoc::OnSetClose() {
    Cengine& e = eng();
    // The offered gap is five times the near distance, so 0.1 gives 0.5. It is a local that the
    // field and the operation both refer to, which works because RunCommand finishes with them
    // before this method returns.
    double gap = 5 * e.m_near_dist;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&gap, "能闭合的最大缺口间距", "max gap"))};
    c.checks = {box("不考虑缺口间距强行闭合", "force close"), box("只处理选中的", "only do selected", 1, 1)};
    // Forced closing is passed as a gap of 0, so typing 0 has the same effect as ticking the box.
    c.operation = [&e, &gap](const std::vector<int>& k) { e.close_plines(k[0] ? 0 : gap, k[1]); };
    c.edit_tag = 110;
    RunCommand(c);
}

void CvornDoc::OnBreakAtUp() {
    Cengine& e = eng();
    // In this special mode the last two boxes, left turns only and extending, start ticked.
    const int special = e.m_special_mode == kSpecialSelectionMargins ? 1 : 0;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_up_angle, "提刀角度(外角)", "up angle"), raw_field(&e.m_extend_dist, "延伸长度", "ext dist")};
    // Unprompted the command runs what it records: 1051, the whole drawing without extras.
    c.checks = {box("只处理选中的", "only sel", 1), box("打断后全部打散", "separate all", e.m_break_separate),
                box("只打断左拐的位置", "only turn left", special), box("打断后延伸", "extend", special)};
    c.operation = [&e](const std::vector<int>& k) {
        // Breaking at the angles comes first; the full separation then works on its result, with
        // the same choice between selection and whole drawing.
        e.break_at_up(k[0], k[2], k[3]);
        if (k[1]) e.break_at_pen_up(k[0]);
        e.m_show_start = 1;
    };
    c.records = [&e](const std::vector<int>& k) {
        // The angle row leads, then the command for the chosen scope. With both of the first two
        // boxes ticked the rows are 4006, 3012, 3014; with only the second they are 4006, 1051,
        // 1037.
        Rows r{{4006, e.m_up_angle}, {k[0] ? 3012 : 1051, 0.0}};
        if (k[1]) r.push_back({k[0] ? 3014 : 1037, 0.0});
        return r;
    };
    c.edit_tag = 1;
    RunCommand(c);
}

void CvornDoc::OnBreakAtVertex() { break_at_vertex_command(*this, 1); }

void CvornDoc::OnPenupToPendown() {
    Cengine& e = eng();
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&e.m_penup_link_gap, "样片内最大可连接距离", "piece max link dist"))};
    c.operation = [&e](const std::vector<int>&) { e.penup_to_pendown(1); };
    c.edit_tag = 1;
    RunCommand(c);
}

void CvornDoc::OnResize() {
    Cengine& e = eng();
    focus_view();
    if (e.count_selected_pieces() <= 0) {
        e.message("please select same line", "没有选中图形");
        return;
    }
    // Taken before the prompt: its size is the divisor of the factors and its corner or centre the
    // point that stays fixed.
    const SelBox b = selected_box();
    const double w = resize_size(b.x1 - b.x0), h = resize_size(b.y1 - b.y0);
    if (e.m_special_mode == kSpecialRectWithCompensation) {
        const bool en = e.m_language >= 2;
        Cpar4 d;
        // The box is taken to include the compensation, so the size shown is what remains without
        // it: a width of 105 with 5 added shows 100 and 5.
        const double values[4] = {w - e.m_resize_add_x, e.m_resize_add_x, h - e.m_resize_add_y, e.m_resize_add_y};
        const char* captions[4][2] = {{"尺寸 X", "size x"}, {"补偿X", "add x"}, {"尺寸 Y", "size y"}, {"补偿Y", "add y"}};
        for (int k = 0; k < 4; ++k) {
            d.values[k] = values[k];
            d.value_captions[k] = captions[k][en ? 1 : 0];
        }
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        e.m_resize_add_x = d.values[1], e.m_resize_add_y = d.values[3];
        // Size and compensation are added up again before dividing: 200 and 5 typed over a width
        // of 105 give 205 / 105, about 1.95. The lower left corner stays in place.
        e.scale_pieces(factor(d.values[0] + d.values[1], w), factor(d.values[2] + d.values[3], h), 0, 1, b.x0, b.y0, 0);
    } else {
        CresizeDlg d;
        d.old_x = d.size_x = w;
        d.old_y = d.size_y = h;
        d.rate_x = e.m_resize_rate_x, d.rate_y = e.m_resize_rate_y;
        d.rate = e.m_resize_by_rate, d.reference = e.m_resize_ref, d.lock = e.m_resize_lock;
        reset_view_interaction();
        if (d.DoModal() != IDOK) return focus_view();
        // The dialog's choices reach the engine only after OK, so Cancel leaves the previous ones
        // for the next call.
        e.m_resize_lock = d.lock, e.m_resize_by_rate = d.rate;
        e.m_resize_rate_x = d.rate_x, e.m_resize_rate_y = d.rate_y;
        e.m_resize_ref = d.reference;
        // Rates are percentages, so 150 gives 1.5. By size, 50 typed over 200 gives 0.25.
        const double fx = d.rate ? d.rate_x / 100 : factor(d.size_x, d.old_x);
        const double fy = d.rate ? d.rate_y / 100 : factor(d.size_y, d.old_y);
        // Reference 1 scales about the centre of the selection's box and the default about its
        // lower left corner. 2 and 3 select another mode through the third argument and pass no
        // point of their own.
        switch (d.reference) {
        case 1: e.scale_pieces(fx, fy, 0, 1, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, 0); break;
        case 2: e.scale_pieces(fx, fy, 1, 1, 0, 0, 0); break;
        case 3: e.scale_pieces(fx, fy, 2, 1, 0, 0, 0); break;
        default: e.scale_pieces(fx, fy, 0, 1, b.x0, b.y0, 0); break;
        }
    }
    // Scaling changes the bounds of both the drawing and the selection, so both are worked out
    // anew before the edit is closed.
    e.update_extents(1);
    e.selection_extents(1);
    e.end_edit(710);
    UpdateAllViews();
    focus_view();
}
