// Optimize commands that choose where and which way each path is cut: the change-start family,
// clockwise and anticlockwise, one direction, horizontal first and only closed.
#include <vector>

#include "commands/optimize_fields.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "operations/one_direction.h"
#include "platform/operator.h"

using namespace optimize;

namespace {
using Rows = std::vector<CvornDoc::Record>;
}  // namespace

// mode 30 stands for the near-corner family, whose search direction its boxes choose.
void CvornDoc::change_start_command(int mode, int code, int selected_code, bool up_angle, bool records_up_angle) {
    // Common body of the change-start handlers, which differ in the engine mode, the pair of codes
    // and whether the angle is prompted and recorded. The angle itself is not an argument of
    // change_start; it stays in the engine's member.
    Cengine& e = theEngine;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    if (up_angle) c.values = {raw_field(&e.m_up_angle, "提刀角度", "max turn")};
    // The -1 makes a run without the prompt use the stored member instead of 0, so the last choice
    // of scope carries over.
    c.checks = {member_box(&e.m_overcut_only_sel, "只处理选中的", "only sel", -1)};
    // Answers 1 and 2 exist just for mode 30. Reading k[1] or k[2] in another mode would run past
    // the end of the vector.
    if (mode == 30) c.checks.push_back(box("向前搜索", "forward", 1)), c.checks.push_back(box("向后搜索", "backward", 1));
    c.operation = [&e, mode](const std::vector<int>& k) {
        int m = mode;
        // Forward alone keeps 30, backward alone gives 31, both give 32. With neither ticked the
        // result is 30 again, so the command still searches forward.
        if (mode == 30) m = !k[2] ? 30 : k[1] ? 32 : 31;
        e.change_start(m, e.m_overcut_only_sel);
    };
    c.edit_tag = 610;
    c.records = [&e, code, selected_code, records_up_angle](const std::vector<int>&) {
        Rows r;
        if (records_up_angle) r.push_back({4006, e.m_up_angle});
        // Picks the code from the same member that change_start was given, so the row matches the
        // scope that was used.
        r.push_back({e.m_overcut_only_sel ? selected_code : code, 0.0});
        return r;
    };
    RunCommand(c);
}

// The arguments are the engine mode, the code for the whole drawing, the code for a selection,
// then whether the angle is prompted and whether it is recorded. The codes do not follow the order
// of the modes, so look them up rather than count on.
void CvornDoc::OnChangeStartLeft() { change_start_command(11, 1080, 3069, false, false); }
void CvornDoc::OnChangeStartDown() { change_start_command(12, 1081, 3070, false, false); }
void CvornDoc::OnChangeStartRight() { change_start_command(13, 1082, 3071, false, false); }
void CvornDoc::OnChangeStartUp() { change_start_command(14, 1083, 3072, false, false); }
void CvornDoc::OnChangeStartLeftDown() { change_start_command(1, 1077, 3065, false, false); }
void CvornDoc::OnChangeStartRightDown() { change_start_command(2, 1024, 3066, false, false); }
void CvornDoc::OnChangeStartRightUp() { change_start_command(3, 1078, 3067, false, false); }
void CvornDoc::OnChangeStartLeftUp() { change_start_command(4, 1079, 3068, false, false); }
void CvornDoc::OnChangeStartMostSharp() { change_start_command(29, 1023, 3077, false, false); }
void CvornDoc::OnChangeStartLineMid() { change_start_command(20, 1021, 3073, true, false); }
void CvornDoc::OnChangeStartLineStart() { change_start_command(21, 1084, 3074, true, false); }
void CvornDoc::OnChangeStartLineEnd() { change_start_command(22, 1085, 3075, true, false); }
// This handler and the near-corner one also record the angle as 4006; the three line handlers
// above prompt for it without recording it.
void CvornDoc::OnChangeStartLineMid2() { change_start_command(23, 1022, 3076, true, true); }
void CvornDoc::OnChangeStartNearCorner() { change_start_command(30, 1086, 3078, true, true); }

// Clockwise is the mirror image of anticlockwise: the directions selected swap.
void CvornDoc::direction_command(bool clockwise) {
    Cengine& e = theEngine;
    if (vorn::Operator* o = vorn::the_operator()) o->focus_view();
    // Reversing the outlines of one direction and the inner lines of the other.
    auto wrong_outer = [&e, clockwise](int closed) {
        // Selects the paths that run the wrong way, so that reversing them gives the wanted
        // direction: for clockwise, the anticlockwise ones are picked and turned.
        return clockwise ? e.select_anticlockwise(closed) : e.select_clockwise(closed);
    };
    auto wrong_inner = [&e, clockwise](int closed) {
        return clockwise ? e.select_clockwise(closed) : e.select_anticlockwise(closed);
    };
    bool nothing = false;
    Cpar1 d;
    Command c;
    c.dialog = &d;
    c.checks = {clockwise ? box("外框顺时针/内线逆时针", "inner anticlockwise") : box("外框逆时针/内线顺时针", "inner clockwise"),
                box("只处理封闭图形", "only do closed", 1, 1)};
    // Box 0 treats outlines and inner lines in two separate passes with opposite directions;
    // without it, the whole drawing gets one direction in a single pass.
    c.operation = [&](const std::vector<int>& k) {
        const int closed = k[1];
        if (k[0]) {
            e.clear_selection();
            e.select_closed_outlines(1);
            // Set between the broad selection and the pick by direction, so that the pick narrows
            // the outlines instead of starting over. It is set again for the inner lines.
            e.m_refine_select = 1;
            wrong_outer(closed);
            e.reverse_selected();
            // The outlines just reversed must leave the selection before the inner lines are
            // gathered, or the second reversal could turn them back.
            e.clear_selection();
            e.select_inner_lines(0, 0.0, 10000.0, 2, 8, 1);
            e.m_refine_select = 1;
            wrong_inner(closed);
            e.reverse_selected();
            e.clear_selection();
            return;
        }
        e.clear_selection();
        wrong_outer(closed);
        // An empty pick means that the paths already run as wanted. The flag, which RunCommand
        // sees through c.stopped, reports that nothing was done, and the reversal is skipped. The
        // two-pass branch above returns without setting it.
        if (e.count_selected_plines(0) == 0) {
            nothing = true;
            return;
        }
        e.reverse_selected();
    };
    c.stopped = &nothing;
    c.edit_tag = 510;
    c.code = clockwise ? 1011 : 1010;
    RunCommand(c);
}

void CvornDoc::OnClockwise() { direction_command(true); }
void CvornDoc::OnAnticlockwise() { direction_command(false); }

void CvornDoc::OnOneDirection() {
    Cengine& e = theEngine;
    Cpar3 d;
    Command c;
    c.dialog = &d;
    c.values = {abs_field(&e.m_overlap_dist, "覆盖距离(容差)", "overlap dist", 4004),
                abs_field(&e.m_overlap_min_len, "小于这个长度不删除", "min dist", 4005),
                abs_field(&e.m_up_angle, "提刀角度(外角)", "up angle")};
    c.checks = {box("先删除覆盖线", "del overlap", 1), box("全部打散", "separate all")};
    c.operation = [&e](const std::vector<int>& k) {
        // The overlap values and the angle are not passed; cut_one_direction gets the engine that
        // holds them, plus the choice of deleting overlaps first. Separating comes last, on the
        // finished paths.
        cut_one_direction(e, k[0]);
        if (k[1]) e.break_at_pen_up(0);
    };
    c.code = 1042;
    RunCommand(c);
}

void CvornDoc::OnHorizontalFirst() {
    Command c;
    c.operation = [](const std::vector<int>&) {
        Cengine& e = theEngine;
        // The order matters: start points move first, over the whole drawing, then the paths are
        // broken at pen-up corners so that single lines can be picked out. The selection is
        // cleared before the horizontal pick, as the pen change applies to whatever is selected.
        e.change_start(22, 0);
        e.break_at_up(0, 0, 0);
        e.clear_selection();
        e.select_horizontal(4);
        e.set_pen_selected(3, 0);
    };
    RunCommand(c);
}

void CvornDoc::OnOnlyClosed() {
    Command c;
    c.operation = [](const std::vector<int>&) { theEngine.only_closed(); };
    RunCommand(c);
}
