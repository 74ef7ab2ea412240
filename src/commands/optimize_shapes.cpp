// Optimize commands that smooth paths and fit them to lines and arcs, add or remove points,
// change short lines, and move, turn, scale and shear the whole drawing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"

using namespace optimize;

namespace {
using Rows = std::vector<CvornDoc::Record>;

// The two boxes the smoothing prompts share; they open as they were left last time.
CvornDoc::CheckField only_sel_box() {
    return member_box(&theEngine.m_smooth_only_selected, "只处理选中的", "only sel");
}
CvornDoc::CheckField pre_mean_box() {
    return member_box(&theEngine.m_smooth_pre_mean, "先滤波平滑", "pre mean smooth");
}
// These two builders edit the members that other prompts show under different labels.
// m_smooth_error is also the error of OnMeanSmooth, OnRoundSmooth and OnFormLongLine and of the
// line fits in OnDelLineMid, so a change here reaches them all.
CvornDoc::ParamField min_error() { return abs_field(&theEngine.m_min_smooth_error, "平滑最小误差", "smooth min error"); }
CvornDoc::ParamField max_error() { return abs_field(&theEngine.m_smooth_error, "平滑最大误差", "smooth max error"); }
}  // namespace

void CvornDoc::OnMeanSmooth() {
    Cengine& e = theEngine;
    Cpar3 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_smooth_error, "平滑精度/误差", "smooth error"),
                abs_field(&e.m_smooth_max_seg, "多少毫米以内属于小线段", "max dist"),
                abs_field(&e.m_smooth_max_angle, "最大处理角度(外角)", "max angle")};
    c.checks = {only_sel_box()};
    // The scope is the one argument from the prompt; the error, segment length and angle are
    // stored in the engine's members beforehand.
    c.operation = [&e](const std::vector<int>& k) { e.smooth(0, k[0]); };
    c.edit_tag = 410;
    c.records = [&e](const std::vector<int>&) {
        return Rows{{4013, e.m_smooth_max_angle}, {4015, e.m_smooth_error}, {4022, e.m_smooth_max_seg}, {1019, 0.0}};
    };
    RunCommand(c);
}

void CvornDoc::OnInsertSmoothPt() {
    Cengine& e = theEngine;
    Cpar4 d;
    Command c;
    c.dialog = &d;
    c.values = {min_error(), max_error(), abs_field(&e.m_smooth_max_seg, "处理多少毫米以内小线段", "max dist"),
                abs_field(&e.m_smooth_max_angle, "最大处理拐角(外角)", "max angle")};
    c.checks = {only_sel_box(), pre_mean_box()};
    c.operation = [&e](const std::vector<int>& k) {
        // The mean pass is optional and comes first, so the point-inserting pass, told apart by
        // the 100, works on paths already evened out. Both keep to the same scope.
        if (k[1]) e.smooth(0, k[0]);
        e.smooth(100, k[0]);
    };
    c.edit_tag = 410;
    // The rows are the same with or without the mean pass: four values, then 1020.
    c.records = [&e](const std::vector<int>&) {
        return Rows{{4013, e.m_smooth_max_angle}, {4015, e.m_smooth_error}, {4016, e.m_min_smooth_error},
                    {4022, e.m_smooth_max_seg}, {1020, 0.0}};
    };
    RunCommand(c);
}

void CvornDoc::OnRoundSmooth() {
    Cengine& e = theEngine;
    Cpar4 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_min_smooth_error, "倒角位置最小误差", "smooth min error"),
                abs_field(&e.m_smooth_error, "倒角位置最大误差", "smooth max error"),
                abs_field(&e.m_round_max_angle, "最大倒角角度(外角)", "max angle"),
                abs_field(&e.m_round_min_angle, "最小倒角角度(外角)", "min angle")};
    c.checks = {only_sel_box(), pre_mean_box()};
    c.operation = [&e](const std::vector<int>& k) {
        // Reads the member instead of k[1]; the box is bound to that member, which holds the
        // accepted answer by the time the operation runs.
        if (e.m_smooth_pre_mean) e.smooth(0, k[0]);
        // Takes the larger angle before the smaller one, in the order of the prompt. Swapping them
        // would compile unnoticed, as both are doubles.
        e.round_corners_all(e.m_smooth_error, e.m_round_max_angle, e.m_round_min_angle, k[0], 2);
    };
    c.edit_tag = 730;
    RunCommand(c);
}

void CvornDoc::OnSmashArc() {
    Cengine& e = theEngine;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_near_dist, "临近距离", "near dist"), abs_field(&e.m_chord_tol, "删点误差", "del mid error")};
    c.checks = {box("只处理选中的", "only select"), box("打碎圆弧后删除线段中间点", "del mid", 1)};
    c.operation = [&e](const std::vector<int>& k) {
        e.smash_arcs(k[0]);
        // Just 0.3 of the tolerance is used, to spare the points that give a broken-up arc its
        // shape: a setting of 0.1 deletes with 0.03. The setting itself is not changed.
        if (k[1]) e.del_mid_points(e.m_chord_tol * 0.3);
    };
    c.near_cap = true;
    c.edit_tag = 410;
    RunCommand(c);
}

void CvornDoc::OnFormArc() {
    Cengine& e = theEngine;
    Cpar5 d;
    Command c;
    c.dialog = &d;
    c.values = {min_error(), max_error(), abs_field(&e.m_arc_max_seg, "大于这个长度不拟合圆弧", "max arc dist", 4051),
                abs_field(&e.m_smooth_max_angle, "最大处理拐角(外角)", "max angle"),
                abs_field(&e.m_long_line_min, "拟合的直线不小于这个长度", "min form line dist")};
    c.checks = {only_sel_box(), box("先拟合长直线", "form long line", 1), pre_mean_box()};
    c.operation = [&e](const std::vector<int>& k) {
        // Long straight runs are fitted first, then the rest is smoothed, and arcs are formed last
        // from the result. The pre-mean box is k[2] in this prompt, not k[1] as in the other
        // smoothing commands, because the long-line box sits between.
        if (k[1]) e.form_long_line(k[0], e.m_smooth_error);
        if (k[2]) e.smooth(0, k[0]);
        e.form_arc(k[0], e.m_smooth_error);
    };
    c.edit_tag = 410;
    c.code = 1096;
    RunCommand(c);
}

void CvornDoc::OnFormLongLine() {
    Cengine& e = theEngine;
    Cpar3 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_smooth_error, "拟合误差(精度)", "max error"),
                abs_field(&e.m_long_line_min, "拟合后直线不小于这个长度", "min dist", 4049),
                abs_field(&e.m_long_line_angle, "拟合后直线到曲线最大角度", "max degree", 4050)};
    c.checks = {box("只处理选中的", "only sel")};
    c.operation = [&e](const std::vector<int>& k) { e.form_long_line(k[0], e.m_smooth_error); };
    c.edit_tag = 120;
    c.code = 1095;
    RunCommand(c);
}

void CvornDoc::OnDelZShape() {
    Cengine& e = theEngine;
    Cpar4 d;
    Command c;
    c.dialog = &d;
    c.always_prompt = true;
    // Unlike its neighbours this field carries its own preset of 180, so it is built apart and
    // then placed in the list.
    Field widest = abs_field(&e.m_z_max_angle, "最大角度(外角)", "max ang");
    widest.has_preset = true;
    widest.preset = 180;
    c.values = {abs_field(&e.m_z_max_len, "最大距离", "max dist"), abs_field(&e.m_z_min_angle, "最小角度(外角)", "min ang"),
                widest, abs_field(&e.m_z_max_error, "最大误差", "max error")};
    Box two = member_box(&e.m_z_del_two, "删除两点", "del 2 points");
    two.from_target = false;
    two.compared = true;
    c.checks = {two};
    c.operation = [&e](const std::vector<int>&) {
        // The switch is left at 1 after the command, as are the corrected angles below, so they
        // stay in effect for later users of these members.
        e.m_del_z_shape = 1;
        // The smaller angle is brought into 30 to 100 first, since the next test depends on it. A
        // typed 20 becomes 30, and a largest angle of 35, being under 40, then becomes 180. This
        // keeps at least 10 degrees between the two.
        e.m_z_min_angle = std::clamp(e.m_z_min_angle, 30.0, 100.0);
        if (e.m_z_max_angle < e.m_z_min_angle + 10) e.m_z_max_angle = 180;
        e.del_z_nodes(e.m_z_max_len, e.m_z_min_angle, e.m_z_max_angle, e.m_z_max_error, e.m_z_del_two);
    };
    c.edit_tag = 130;
    c.code = 1046;
    RunCommand(c);
}

void CvornDoc::OnDelSharpCorner() {
    Cengine& e = theEngine;
    Cpar3 d;
    Command c;
    c.dialog = &d;
    c.always_prompt = true;
    c.values = {abs_field(&e.m_sharp_max_error, "尖角最大误差(垂直高度)", "max error"),
                abs_field(&e.m_sharp_max_angle, "删除前顶角最大角度(内角)", "max sharp ang"),
                abs_field(&e.m_sharp_after_angle, "删除后最大角度(外角)", "min after ang")};
    c.operation = [&e](const std::vector<int>&) {
        e.m_del_sharp_corner = 1;
        // Corrected after the prompt and written back to the members: a top angle of 170 becomes
        // 165 and one of 20 becomes 45. The angle after deletion has just a lower limit, so 5
        // becomes 8 and 90 stays.
        e.m_sharp_max_angle = std::clamp(e.m_sharp_max_angle, 45.0, 165.0);
        e.m_sharp_after_angle = std::max(e.m_sharp_after_angle, 8.0);
        e.del_sharp_corner(e.m_sharp_max_error, e.m_sharp_max_angle, e.m_sharp_after_angle);
    };
    c.edit_tag = 130;
    c.code = 1047;
    RunCommand(c);
}

void CvornDoc::OnInsertMid() {
    Cengine& e = theEngine;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&e.m_mid_point_gap, "插入点间距", "gap"))};
    c.operation = [&e](const std::vector<int>&) {
        // A gap outside 30 to 300 is moved to the nearer limit before use, so 0 or a negative
        // entry turns into 30 and cannot ask for endless points.
        e.m_mid_point_gap = std::clamp(e.m_mid_point_gap, 30.0, 300.0);
        e.insert_mid_points(e.m_mid_point_gap, 0);
    };
    c.code = 1044;
    RunCommand(c);
}

void CvornDoc::OnInsertCurvePoint() {
    Cengine& e = theEngine;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&e.m_curve_pt_gap, "插入点的间隔", "gap")),
                unsaved(raw_field(&e.m_curve_pt_len, "插入点的总长", "max dist"))};
    c.checks = {box("自动获取间隔", "auto gap", 1)};
    c.operation = [&e](const std::vector<int>&) { e.insert_curve_points(10, e.m_curve_pt_gap, e.m_curve_pt_len); };
    RunCommand(c);
}

void CvornDoc::OnShortLineToCircle() {
    Cengine& e = theEngine;
    // Neither value is a setting; without the prompt the presets serve.
    double diameter = 10, shorter = e.m_near_dist;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&diameter, "圆的直径", "circle dia")), unsaved(raw_field(&shorter, "短线条小于长度", "short dist"))};
    // The prompt asks for a diameter and the engine call gets half of it: the preset 10 is passed
    // as 5. Both values are locals caught by reference, so the command must not outlive this
    // handler.
    c.operation = [&](const std::vector<int>&) { e.short_lines_to_circles(diameter / 2, shorter); };
    RunCommand(c);
}

void CvornDoc::OnShrinkShortClosed() {
    Cengine& e = theEngine;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_short_size, "小于长度(直径跨度)", "less than", 4019), raw_field(&e.m_shrink_len, "收缩到多长", "shrink dist")};
    c.checks = {box("收缩到原来跨度的长度", "same dist", 1)};
    // A length of 0.0 tells the engine to keep the original span. As the box is preset to ticked,
    // the typed shrink length counts just after it has been cleared.
    c.operation = [&e](const std::vector<int>& k) { e.shrink_short_closed(e.m_short_size, k[0] ? 0.0 : e.m_shrink_len); };
    c.code = 1045;
    RunCommand(c);
}

void CvornDoc::OnZoomShort() {
    Cengine& e = theEngine;
    double rate = 2.5, shift = 10;
    Cpar3 d;
    Command c;
    c.dialog = &d;
    // The same member that OnShrinkShortClosed prompts for, but here it is taken over without
    // saving the file. Rate and shift are locals and start from 2.5 and 10 at each call.
    c.values = {unsaved(raw_field(&e.m_short_size, "短线条尺寸(跨度)", "short dist", 4019)),
                unsaved(raw_field(&rate, "缩放比例", "rate")), unsaved(raw_field(&shift, "移动距离", "offset dist"))};
    c.operation = [&](const std::vector<int>&) { e.zoom_short_lines(e.m_short_size, rate, shift); };
    c.code = 1048;
    RunCommand(c);
}

void CvornDoc::OnCloseToAxis2() {
    Command c;
    c.operation = [](const std::vector<int>&) { theEngine.align_right_bottom(); };
    c.edit_tag = 430;
    RunCommand(c);
}

void CvornDoc::OnRotateAll90() {
    Command c;
    c.operation = [](const std::vector<int>&) {
        // A quarter turn, given in radians. Turning can carry the drawing away from the axes, so
        // close_to_axis has to come after it.
        theEngine.rotate_all(1.5707963267949, 0.0, 0.0);
        theEngine.close_to_axis();
    };
    c.edit_tag = 430;
    c.code = 1038;
    RunCommand(c);
}

void CvornDoc::OnRotateAllMinus90() {
    Command c;
    c.operation = [](const std::vector<int>&) {
        theEngine.rotate_all(-1.5707963267949, 0.0, 0.0);
        theEngine.close_to_axis();
    };
    c.edit_tag = 430;
    c.code = 1039;
    RunCommand(c);
}

// axes: 3 both (the one that records), 1 X only, 2 Y only.
void CvornDoc::zoom_command(int axes) {
    Cengine& e = theEngine;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_zoom_scale, "缩放比例", "zoom scale", 4048)};
    c.operation = [&e, axes](const std::vector<int>&) {
        const double s = e.m_zoom_scale;
        // The two low bits of axes choose the directions, and an unchosen one gets the neutral
        // factor 1.0. With a scale of 2, axes 1 gives 2 and 1, axes 2 gives 1 and 2, axes 3 gives
        // 2 and 2.
        e.scale_pieces(axes & 1 ? s : 1.0, axes & 2 ? s : 1.0, 0, 0, 0.0, 0.0, 0);
    };
    c.edit_tag = 710;
    c.code = axes == 3 ? 1094 : 0;
    RunCommand(c);
}

void CvornDoc::OnZoom() { zoom_command(3); }
void CvornDoc::OnZoomX() { zoom_command(1); }
void CvornDoc::OnZoomY() { zoom_command(2); }

void CvornDoc::OnExchangeXY() {
    Command c;
    c.operation = [](const std::vector<int>&) { theEngine.exchange_xy(); };
    c.edit_tag = 430;
    RunCommand(c);
}

void CvornDoc::OnInclineX() {
    Cengine& e = theEngine;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.values = {raw_field(&e.m_incline_oblique, "倾斜比例(误差/长度)", "oblique", 4045)};
    c.operation = [&e](const std::vector<int>&) {
        // The typed value is already a ratio of error to length and goes in undivided, where
        // OnInclineY works its ratio out from two values. The shear shifts the drawing, so it is
        // brought back to the axes afterwards.
        e.incline_x(e.m_incline_oblique, 0.0);
        e.close_to_axis();
    };
    c.edit_tag = 430;
    c.code = 1089;
    RunCommand(c);
}

void CvornDoc::OnInclineY() {
    Cengine& e = theEngine;
    // The work-area width serves as the preset length. It is a local copy, so a typed length does
    // not alter the machine's setting.
    double length = e.m_work_x;
    bool nothing = false;
    Cpar2 d;
    Command c;
    c.dialog = &d;
    c.values = {unsaved(raw_field(&e.m_incline_dist, "错位间隙", "gap", 4046)), unsaved(raw_field(&length, "分段长度", "length"))};
    c.checks = {box("每一版单独倾斜", "each page", 1)};
    // The gap is divided by the length: a length of 0 would give 0/0, a NaN no refusal catches.
    c.typed_ok = [&e](const std::vector<double>& typed) {
        if (typed[1] > 0) return true;
        e.message("length must be > 0", "分段长度要大于0");
        return false;
    };
    c.operation = [&](const std::vector<int>& k) {
        // Repeats the test for values that did not pass through typed_ok, such as a preset width
        // of 0 used without a prompt. Written as a negation, it also turns away a NaN, which
        // length <= 0 would let through.
        if (!(length > 0)) {
            if (vorn::Operator* o = vorn::the_operator()) o->focus_view();
            nothing = true;
            return;
        }
        // A notice, not a refusal: the shear goes on with the box's answer unchanged.
        if (k[0] && !e.m_paging_on)
            e.message("each page need open page", "每一版单独倾斜,需要开启分页,否则按整体倾斜处理");
        // The slope is the gap over the length: a gap of 2 over 400 shears by 0.005.
        e.incline_y(e.m_incline_dist / length, e.m_origin_x, k[0]);
        e.close_to_axis();
    };
    c.stopped = &nothing;
    c.edit_tag = 430;
    c.code = 1090;
    RunCommand(c);
}
