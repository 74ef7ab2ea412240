// The engine executor: one catalogue code run silently against the engine with the current
// settings and the code's fixed arguments. The flow runner that feeds it rows is in
// flow_runner.cpp; the codes' names are in op_catalogue.cpp.
#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/engine.h"
#include "geometry/pt.h"
#include "flows/op_catalogue.h"
#include "geometry/path_group.h"
#include "operations/one_direction.h"
#include "platform/message.h"
#include "platform/text.h"

namespace {

// Stored flows were tuned against these rounded constants, not the full-precision pi.
constexpr double kQuarterTurn = 1.5707963267949;

// Criteria of the inner sorting codes 1063 to 1076 and 3051 to 3064, in code order.
constexpr int kInnerSortCriteria[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};

// Start-point kinds: 1077 to 1086 (whole drawing) and 3065 to 3078 (selected only).
constexpr int kStartKinds[10] = {1, 3, 4, 11, 12, 13, 14, 21, 22, 32};
// Indexed by code - 3065, so 3073 gives entry 8, kind 20. It has four more kinds than the
// whole-drawing table: 2, 20, 23 and 29, which the whole drawing reaches through the separate
// codes 1024, 1021, 1022 and 1023.
constexpr int kStartKindsSelected[14] = {1, 2, 3, 4, 11, 12, 13, 14, 20, 21, 22, 23, 29, 32};

// The index is not checked, so a caller must pass 0 to 13. Both callers subtract the first code of
// a range exactly 14 codes long. The sort result is handed back, but both callers drop it.
int run_inner_sort(Cengine& e, int index, int only_selected) {
    // The table skips 9 and 12, so index and criterion part from index 9 on: code 1072 has index 9
    // and sorts by criterion 10, code 1074 has index 11 and sorts by 13. The near test below must
    // therefore use the criterion, not the index.
    const int criterion = kInnerSortCriteria[index];
    // Only the two "+near" sortings may turn a polyline round.
    const int near = criterion == 2 || criterion == 13;
    return e.sort_key_ops(criterion, e.m_sort_weight, near, only_selected);
}

// 1010 and 1011: the polylines of one direction reversed; they stay selected.
void reverse_direction(Cengine& e, bool clockwise) {
    // The reversal below works on the whole selection, so whatever was selected before must go
    // first. The earlier selection is not restored afterwards.
    e.clear_selection();
    if (clockwise)
        e.select_clockwise(0);
    else
        e.select_anticlockwise(0);
    e.reverse_selected();
}

// Category 0: the whole drawing. 1 when the code is not one of them.
int run_drawing_op(Cengine& e, int code) {
    // The comma drops the engine's result and returns 0, which here means only that the code was
    // recognised. A failure inside the engine call is not passed up. The three ranges are taken
    // out before the switch because their argument is computed from the code.
    if (code >= 1063 && code <= 1076) return run_inner_sort(e, code - 1063, 0), 0;
    if (code >= 1077 && code <= 1086) return e.change_start(kStartKinds[code - 1077], 0), 0;
    // Codes 1055 to 1058 become modes 1 to 4, so 1057 sorts with mode 3.
    if (code >= 1055 && code <= 1058) return e.sort_pieces_zones(code - 1054, e.m_zone_gap, 1), 0;
    switch (code) {
    // These groups pass the code on unchanged and leave the choice of work to the engine method,
    // so a new code added here must also be known there.
    case 1014: case 1015: case 1016: case 1049:
        e.run_overcut_code(code);
        return 0;
    case 1025: case 1026: case 1027: case 1028: case 1029: case 1030: case 1031: case 1032: case 1033:
    case 1035: case 1036: case 1091: case 1092:
        e.notch_operation(code);
        return 0;
    case 1019: case 1020: case 1044: case 1045: case 1048: case 1053: case 1054: case 1095: case 1096:
        e.smoothing_operation(code);
        return 0;
    case 1001: e.close_to_axis(); return 0;
    case 1002: e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0); return 0;
    case 1003: e.del_near_points(e.m_near_dist); return 0;
    case 1004: e.del_mid_points(e.m_chord_tol); return 0;
    case 1005: e.del_isolated_points(e.m_near_dist); return 0;
    case 1006:
        // The merge angle is stored in degrees and its sign is dropped: a setting of -30 is passed
        // as about 0.5236 radians. Linking runs before the closing of small gaps, and both use the
        // same near distance.
        e.link_gaps_all(e.m_near_dist, std::fabs(e.m_merge_angle * kDegToRad), 0, 0);
        e.close_small_gaps(e.m_near_dist);
        return 0;
    case 1007: e.make_piece(); return 0;
    case 1008: e.del_overlap(e.m_overlap_dist, 0); return 0;
    case 1009: e.merge_collinear(e.m_overlap_dist, 0); return 0;
    case 1010: reverse_direction(e, true); return 0;
    case 1011: reverse_direction(e, false); return 0;
    case 1012: e.sort_pieces_directional(1, e.m_sort_weight, 1); return 0;
    case 1013: e.sort_pieces_near(0, e.m_sort_weight, 1, 1); return 0;
    case 1017:
        // Codes 1017 and 1018 both pass 2 in mark mode 1 and differ only otherwise, with 0 here
        // and 1 there. Inner number mode 5 adds a second pass with 3, the same call that code 1043
        // makes alone.
        e.break_long(e.m_mark_mode == 1 ? 2 : 0);
        if (e.m_inner_number_mode == 5) e.break_long(3);
        return 0;
    case 1018: e.break_long(e.m_mark_mode == 1 ? 2 : 1); return 0;
    case 1021: e.change_start(20, 0); return 0;
    case 1022: e.change_start(23, 0); return 0;
    case 1023: e.change_start(29, 0); return 0;
    case 1024: e.change_start(2, 0); return 0;
    case 1034:
        e.part_v_notch(1);
        // The tolerance is fixed at 0.0003 and does not follow m_chord_tol, which code 1004 uses
        // for the same call.
        if (e.m_smooth_del_mid) e.del_mid_points(0.0003);
        return 0;
    case 1037: e.break_at_pen_up(0); return 0;
    case 1038:
    case 1039:
        // Both codes turn by the rounded constant, about 3e-15 away from the exact quarter turn,
        // 1038 with a plus sign and 1039 with a minus. The axis step has to follow the turn, since
        // it works on the rotated coordinates.
        e.rotate_all(code == 1038 ? kQuarterTurn : -kQuarterTurn, 0.0, 0.0);
        e.close_to_axis();
        return 0;
    case 1040: e.sort_bars(0, 0, 0); return 0;
    case 1041: e.sort_bars(1, 0, 0); return 0;
    case 1042: cut_one_direction(e, true); return 0;
    case 1043: e.break_long(3); return 0;
    case 1046:
        e.del_z_nodes(e.m_z_max_len, e.m_z_min_angle, e.m_z_max_angle, e.m_z_max_error, e.m_z_del_two);
        return 0;
    case 1047: e.del_sharp_corner(e.m_sharp_max_error, e.m_sharp_max_angle, e.m_sharp_after_angle); return 0;
    case 1050:
        // Same pair of calls as 1006 but with a fixed 0.03 and kPi, so changing the near distance
        // or merge angle has no effect on this code.
        e.link_gaps_all(0.03, kPi, 0, 0);
        e.close_small_gaps(0.03);
        return 0;
    case 1051: e.break_at_up(0, 0, 0); return 0;
    case 1052: e.offset_eccentric(e.m_pen_offset_type); return 0;
    case 1059: e.sort_pieces_directional(2, e.m_sort_weight, 1); return 0;
    case 1060: e.sort_pieces_directional(52, e.m_sort_weight, 1); return 0;
    case 1061: e.sort_pieces_directional(101, e.m_sort_weight, 1); return 0;
    case 1062: e.sort_pieces_directional(152, e.m_sort_weight, 1); return 0;
    case 1087:
        // Type 0 runs twice on purpose of order: the last pass sees the drawing as types 0, 1 and
        // 2 have left it. The link angle is in degrees in the settings and is converted here.
        for (int type : {0, 1, 2, 0}) e.link_gaps(type, e.m_link_gap, 0.0, e.m_link_angle * kDegToRad, 0);
        e.close_small_gaps(e.m_link_gap);
        return 0;
    case 1088: {
        // Passes a band around the link gap where 1087 passes the gap and 0. With a near distance
        // of 0.4 and a link gap of 5, q is 0.1 and the two values are 5.1 and 4.9. The angle
        // setting is not used; kPi takes its place.
        const double q = 0.25 * e.m_near_dist;
        for (int type : {0, 1, 2, 0}) e.link_gaps(type, e.m_link_gap + q, e.m_link_gap - q, kPi, 0);
        e.close_small_gaps(e.m_link_gap);
        return 0;
    }
    case 1089:
        e.incline_x(e.m_incline_oblique, 0.0);
        e.close_to_axis();
        return 0;
    case 1090:
        // A work length of 0 would make the ratio 0/0, a NaN that no refusal of the incline catches.
        if (e.m_work_x <= 0) return 0;
        // The distance is turned into a ratio over the work length: 10 over 2000 gives 0.005. The
        // guard above leaves the drawing untouched, including the axis step, when the length is
        // zero or negative.
        e.incline_y(e.m_incline_dist / e.m_work_x, e.m_origin_x, 1);
        e.close_to_axis();
        return 0;
    case 1093:
        // The flag is a member of the engine and is not put back, so it is still 0 for whatever
        // runs after this code.
        e.m_overcut_only_sel = 0;
        e.notch_operation(1093);
        return 0;
    case 1094: e.scale_pieces(e.m_zoom_scale, e.m_zoom_scale, 0, 0, 0.0, 0.0, 0); return 0;
    case 1097: e.after_open(0); return 0;
    case 1098: e.break_at_vertex(0); return 0;
    default: return 1;
    }
}

// Category 1: selections. 1 when the code is not one of them.
int run_select_op(Cengine& e, int code) {
    // Codes 2005 to 2024 stand for pens 0 to 19, so 2012 selects by pen 7.
    if (code >= 2005 && code <= 2024) return e.select_by_pen(code - 2005, -1, -1), 0;
    switch (code) {
    case 2001: e.clear_selection(); return 0;
    case 2002: e.select_all(); return 0;
    case 2003: e.invert_selection(); return 0;
    // Only sets a flag on the engine; the selection itself does not change at this point.
    case 2004: e.m_refine_select = 1; return 0;
    case 2025: e.select_long(2, e.m_long_size); return 0;
    case 2026: e.select_long(0, e.m_long_size); return 0;
    case 2027: e.select_short(2, e.m_short_size); return 0;
    case 2028: e.select_short(0, e.m_short_size); return 0;
    case 2029: e.select_closed(0); return 0;
    case 2030: e.select_closed_long(); return 0;
    case 2031: e.select_outer_frames(1); return 0;
    case 2032:
        e.select_inner_lines(1, e.m_inner_len_min, e.m_inner_len_max, e.m_inner_pen_min, e.m_inner_pen_max, 1);
        return 0;
    case 2033: e.select_anticlockwise(0); return 0;
    case 2034: e.select_clockwise(0); return 0;
    case 2035: e.select_i_notches(); return 0;
    case 2036: e.select_t_notches(); return 0;
    case 2037: e.select_v_notches(); return 0;
    // The 4.0 here and in 2039 is fixed, so no set-parameter code can alter it.
    case 2038: e.select_horizontal(4.0); return 0;
    case 2039: e.select_vertical(4.0); return 0;
    case 2040: e.select_isolated(1, e.m_short_seg_min, e.m_short_seg_max); return 0;
    case 2041: e.select_x_start_small(); return 0;
    case 2042: e.select_x_end_small(); return 0;
    case 2043: e.select_y_start_small(); return 0;
    case 2044: e.select_y_end_small(); return 0;
    case 2045: e.select_circle_marks(); return 0;
    case 2046: e.select_mid(2, e.m_short_size, e.m_long_size); return 0;
    case 2047: e.select_mid(0, e.m_short_size, e.m_long_size); return 0;
    default: return 1;
    }
}

// Category 2: edits of the selected polylines. 1 when the code is not one of them.
int run_edit_op(Cengine& e, int code) {
    // The same criteria as 1063 to 1076, but with the selected-only argument set to 1: 3060 has
    // index 9 and sorts by criterion 10, just as 1072 does.
    if (code >= 3051 && code <= 3064) return run_inner_sort(e, code - 3051, 1), 0;
    if (code >= 3065 && code <= 3078) return e.change_start(kStartKindsSelected[code - 3065], 1), 0;
    if (code >= 3031 && code <= 3050) return e.pen_operation(code), 0;
    switch (code) {
    case 3020: e.copy_operation(code); return 0;
    case 3015: case 3016: case 3017: case 3023: case 3024: case 3025: case 3026:
        e.run_overcut_code(code);
        return 0;
    case 3001: e.delete_selected(); return 0;
    case 3002: e.reverse_selected(); return 0;
    case 3003: e.offset_left(e.m_offset_dist); return 0;
    case 3004: e.offset_right(e.m_offset_dist); return 0;
    case 3005:
    case 3006:
        // Sharp corners, the original turned to SP0, selected only, pen unchanged.
        e.offset_pieces(code == 3005 ? -e.m_offset_in_out : e.m_offset_in_out, 0, 2, 1, 1, 0, 0, 0, 0);
        return 0;
    case 3007: e.extend_ends(10, 0, 0.0); return 0;
    case 3008: e.extend_ends(0, e.m_extend_steps, e.m_extend_angle); return 0;
    case 3009: e.extend_ends(1, e.m_extend_steps, e.m_extend_angle); return 0;
    case 3010: e.extend_ends(2, e.m_extend_steps, e.m_extend_angle); return 0;
    case 3011: e.extend_ends(3, 0, 0.0); return 0;
    case 3012: e.break_at_up(1, 0, 0); return 0;
    case 3013: e.union_selected(); return 0;
    case 3014: e.break_at_pen_up(1); return 0;
    case 3018: e.add_reverse_lines(); return 0;
    case 3019: e.shrink_to_center(e.m_shrink_len); return 0;
    case 3021:
    case 3022:
        // The two codes differ only in sign, so a negative m_offset_in_out, which code 4007 can
        // store, swaps their effect. Join, keep and pen come from the settings here, while 3005
        // and 3006 use fixed values.
        e.offset_pieces(code == 3021 ? -e.m_offset_in_out : e.m_offset_in_out, 0, e.m_offset_join, e.m_offset_keep,
                        1, 1, e.m_offset_pen, 0, 0);
        return 0;
    case 3027: e.mirror_x(0); return 0;
    case 3028: e.mirror_y(0); return 0;
    case 3029: e.order_first(); return 0;
    case 3030: e.order_last(); return 0;
    // The step is held in degrees and converted on each call, so 90 becomes about 1.5708. Code
    // 3080 passes the same angle negated.
    case 3079: e.rotate_selection(e.m_rotate_step * kDegToRad, 0, 0.0, 0.0); return 0;
    case 3080: e.rotate_selection(-e.m_rotate_step * kDegToRad, 0, 0.0, 0.0); return 0;
    case 3081: e.break_at_vertex(1); return 0;
    default: return 1;
    }
}

// Each row must have exactly one of d and i set. The readers test i first and use d without a
// check when i is null, so a row with both null would dereference a null member pointer.
struct param_slot {
    int code;
    // A pointer to a member, not to a value: the table holds no engine state and is applied to
    // whichever engine the caller passes.
    double Csettings::*d;
    int Csettings::*i;
};

// The setting each of 4001 to 4051 writes, in code order; three are ints.
const param_slot kParamSlots[] = {
    {4001, &Csettings::m_near_dist, nullptr},
    {4002, &Csettings::m_chord_tol, nullptr},
    {4003, &Csettings::m_overcut_dist, nullptr},
    {4004, &Csettings::m_overlap_dist, nullptr},
    {4005, &Csettings::m_overlap_min_len, nullptr},
    {4006, &Csettings::m_up_angle, nullptr},
    {4007, &Csettings::m_offset_in_out, nullptr},
    {4008, &Csettings::m_overcut_angle, nullptr},
    {4009, &Csettings::m_notch_max_len, nullptr},
    {4010, &Csettings::m_notch_min_len, nullptr},
    {4011, &Csettings::m_notch_max_angle, nullptr},
    {4012, &Csettings::m_notch_min_angle, nullptr},
    {4013, &Csettings::m_smooth_max_angle, nullptr},
    {4014, &Csettings::m_smooth_min_angle, nullptr},
    {4015, &Csettings::m_smooth_error, nullptr},
    {4016, &Csettings::m_min_smooth_error, nullptr},
    {4017, &Csettings::m_merge_angle, nullptr},
    {4018, &Csettings::m_long_size, nullptr},
    {4019, &Csettings::m_short_size, nullptr},
    {4020, &Csettings::m_round_max_angle, nullptr},
    {4021, &Csettings::m_round_min_angle, nullptr},
    {4022, &Csettings::m_smooth_max_seg, nullptr},
    {4023, &Csettings::m_round_radius, nullptr},
    {4024, &Csettings::m_round_dist, nullptr},
    {4025, &Csettings::m_round_error, nullptr},
    {4026, nullptr, &Csettings::m_i_notch_sp},
    {4027, &Csettings::m_i_notch_extend_len, nullptr},
    {4028, nullptr, &Csettings::m_notch_no_outer},
    {4029, nullptr, &Csettings::m_notch_include_sp1},
    {4030, &Csettings::m_v_round_dist, nullptr},
    {4031, &Csettings::m_v_resize_width, nullptr},
    {4032, &Csettings::m_v_resize_height, nullptr},
    {4033, &Csettings::m_i_to_v_width, nullptr},
    {4034, &Csettings::m_i_to_v_height, nullptr},
    {4035, &Csettings::m_u_to_v_width, nullptr},
    {4036, &Csettings::m_u_to_v_height, nullptr},
    {4037, &Csettings::m_t_to_v_width, nullptr},
    {4038, &Csettings::m_t_to_v_height, nullptr},
    {4039, &Csettings::m_sort_weight, nullptr},
    {4040, &Csettings::m_zone_gap, nullptr},
    {4041, &Csettings::m_link_gap, nullptr},
    {4042, &Csettings::m_link_angle, nullptr},
    {4043, &Csettings::m_rotate_step, nullptr},
    {4044, &Csettings::m_mark_size, nullptr},
    {4045, &Csettings::m_incline_oblique, nullptr},
    {4046, &Csettings::m_incline_dist, nullptr},
    {4047, &Csettings::m_i_notch_angle_err, nullptr},
    {4048, &Csettings::m_zoom_scale, nullptr},
    {4049, &Csettings::m_long_line_min, nullptr},
    {4050, &Csettings::m_long_line_angle, nullptr},
    {4051, &Csettings::m_arc_max_seg, nullptr},
};
// Rows are found by position, code - 4001, so 4026 must be entry 25. This check catches a missing
// or extra row but not two rows swapped, which would make a code write another code's setting.
static_assert(std::size(kParamSlots) == 51);

// Category 3: the row's value into one setting.
int store_param(Cengine& e, int code, double v) {
    // No range check here: run_op lets only 4001 to 4051 through, and any other code would index
    // outside the table.
    const param_slot& s = kParamSlots[code - 4001];
    // A value that is no number, or an int member's value out of the int range (whose
    // truncation is undefined), would poison every later operation: it changes nothing.
    if (!std::isfinite(v)) return 0;
    if (s.i) {
        // The limits are exclusive and lie one beyond the int range because truncation comes
        // after: 2147483647.9 passes and becomes 2147483647, while 2147483648.0 is refused. A
        // double holds both limits exactly.
        if (!(v > -2147483649.0 && v < 2147483648.0)) return 0;
        // So 2.9 is stored as 2 and -2.9 as -2.
        e.*s.i = static_cast<int>(v);  // toward zero
    } else {
        // Any finite value is stored as it is, zero and negative ones included, so the operations
        // that read a setting have to cope with its sign and size.
        e.*s.d = v;
    }
    // A refused value also ends in 0, so run_op reports nothing and the flow carries on with the
    // old setting.
    return 0;
}

}  // namespace

// Reads through the same table that store_param writes through, so the shown value and the stored
// one cannot refer to different settings. The range test must come before the lookup.
std::string vorn::param_setting_text(const Cengine& e, int code) {
    if (code < 4001 || code > 4051) return {};
    const param_slot& s = kParamSlots[code - 4001];
    // %g keeps six significant digits, so 0.1234567 is shown as 0.123457; the text is for display
    // and may not give back the exact stored value.
    return s.i ? vorn::c_format("%d", e.*s.i) : vorn::c_format("%g", e.*s.d);
}

// Picks the category by code range and lets that category's function do the work. Row and table
// matter only for 4001 to 4051, where they locate the value to store; the other codes ignore them.
int Cengine::run_op(int row, int code, int table) {
    double v = 0.0;
    // With a table or row out of range v stays 0.0, and a set-parameter code would then store that
    // 0, so a caller running one must pass a real row.
    if (table >= 0 && table < kFlowTables && row >= 0 && row < kFlowRows) v = m_flows[table].param[row];
    // Starts at 1 so that codes falling between the ranges, such as 1099 or 5010, reach the
    // message below without a test of their own.
    int unhandled = 1;
    if (code >= 1001 && code <= 1098)
        unhandled = run_drawing_op(*this, code);
    else if (code >= 2001 && code <= 2047)
        unhandled = run_select_op(*this, code);
    else if (code >= 3001 && code <= 3081)
        unhandled = run_edit_op(*this, code);
    else if (code >= 4001 && code <= 4051)
        unhandled = store_param(*this, code, v);
    else if (code >= 5001 && code <= 5009) {
        // Marked as handled before the nesting test, so a refused nested call shows one message
        // and not the unknown-code one as well. Code 5003 runs sub flow 3.
        unhandled = 0;
        // A flow file written elsewhere can hold a sub flow that calls itself: never nest.
        if (m_sub_flow_running)
            message("sub flow can not include sub flow", "子流程里面不能包含执行子流程的指令");
        else
            run_flow(0, 0, code - 5000);
    } else if ((code >= 6001 && code <= 6008) || (code >= 7001 && code <= 7004))
        unhandled = 0;  // drawing commands and mouse modes run only through the document
    if (unhandled) {
        // Both formatted strings are temporaries that live until the end of this statement, so the
        // pointers stay valid for the whole call.
        message(vorn::c_format("no operation handles number %d", code).c_str(), vorn::c_format("没有处理操作编号:%d", code).c_str());
    }
    // The result is 0 even after an unknown code or a refused sub flow, so a caller cannot detect
    // either from it.
    return 0;
}
