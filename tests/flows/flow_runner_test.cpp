// The engine executor and the flow runner: what each catalogue code runs, shown on a small
// drawing against the same operation called directly, and the rules of the runner itself.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "flow_fixture.h"
#include "flows/op_catalogue.h"
#include "geometry/path_group.h"
#include "platform/work.h"

namespace {

constexpr double kDeg = 3.1415926535898 / 180;

// A drawing that most operations find something to do in: outlines of both directions, a
// piece of several polylines, a long open line with near, straight and nearly straight mid points, lines
// repeated, covered, collinear and with small gaps, a polygon circle, a zigzag, a line longer
// than the work area and one short line per pen; the triangle, the zigzag and the piece of
// several polylines are selected.
void build_drawing(Cengine& e) {
    e.new_document(nullptr);
    std::vector<std::vector<Cpline>> pieces;
    auto one = [&](Cpline pl) { pieces.push_back({std::move(pl)}); };
    one(make_pline({{0, 0}, {0, 100}, {100, 100}, {100, 50}, {100, 49.9}, {100, 0}, {0, 0}}, 2));
    one(make_pline({{150, 0}, {250, 0}, {250, 60}, {150, 60}, {150, 0}}, 3));
    one(make_pline({{170, 20}, {230, 40}}, 4));
    one(make_pline({{300, 400}, {300.1, 300}, {300, 200}, {300, 199.8}, {300, 0}}, 1));
    one(make_pline({{300, 50}, {300, 100}}, 1));  // lies on the long line
    one(make_pline({{10, 200}, {13, 200}}, 5));
    one(make_pline({{10, 200}, {13, 200}}, 5));  // a repeat
    one(make_pline({{50, 200}}, 5));             // a lone point
    Cpline circle;
    for (int k = 0; k <= 16; ++k) {
        const double a = (k % 16) * 2 * 3.14159265358979 / 16;
        circle.points.push_back({400 + 5 * std::cos(a), 100 + 5 * std::sin(a)});
    }
    circle.sp = 6;
    one(circle);
    one(make_pline({{0, 300}, {20, 310}, {40, 300}, {60, 310}, {80, 300}, {100, 310}}, 2));
    one(make_pline({{500, 0}, {500, 100}, {600, 0}, {520, 0}}, 2));  // open, a sharp corner
    one(make_pline({{700, 0}, {760, 10}, {700, 20}, {700, 0}}, 2));  // clockwise triangle
    one(make_pline({{500, 200}, {550, 200}}, 2));
    one(make_pline({{550, 200}, {600, 200}}, 2));    // collinear, touching
    one(make_pline({{600.02, 200}, {650, 250}}, 2));  // a small gap
    one(make_pline({{653.05, 250}, {700, 250}}, 2));  // a gap just over the link distance
    one(make_pline({{-100, -50}, {2900, -50}}, 2));   // longer than the work area
    // A piece of an outline and three inner lines in no particular order.
    pieces.push_back({make_pline({{800, 0}, {900, 0}, {900, 100}, {800, 100}, {800, 0}}, 2),
                      make_pline({{880, 80}, {820, 80}}, 3), make_pline({{810, 10}, {850, 10}}, 1),
                      make_pline({{860, 50}, {860, 20}}, 4), make_pline({{890, 30}, {870, 30}}, 2),
                      make_pline({{805, 32}, {835, 32}}, 2), make_pline({{812, 30}, {840, 30}}, 2),
                      make_pline({{866, 30}, {846, 30}}, 2)});
    for (int pen = 0; pen < 20; ++pen) one(make_pline({{1000.0 + 10 * pen + 1, -20}, {1000.0 + 10 * pen, -20}}, pen));
    // Between the near distance (0.35) and the overlap distance (0.6): a line 0.5 long, a
    // repeat and a covering line 0.5 away; and a piece of two polylines left unselected.
    one(make_pline({{60, 200}, {60.5, 200}}, 5));
    one(make_pline({{10, 200.5}, {13, 200.5}}, 5));
    one(make_pline({{300.5, 250}, {300.5, 280}}, 1));
    pieces.push_back({make_pline({{950, 0}, {960, 0}}, 2), make_pline({{950, 10}, {960, 10}}, 2)});
    for (auto& lines : pieces) {
        Cpiece pc;
        for (Cpline& pl : lines) pc.add_pline(pl, 0);
        e.add_piece(pc);
    }
    e.m_pieces[9]->at(0).selected = 1;
    e.m_pieces[11]->at(0).selected = 1;
    for (auto& pl : e.m_pieces[17]->plines) pl->selected = 1;
    e.m_pending_edit = 0;
    e.update_extents(1);
}

// The document, the selection and the switches an operation may leave.
std::string state_of(Cengine& e) {
    std::string s = document_json(e);
    for (const auto& pc : e.m_pieces)
        for (const auto& pl : pc->plines) s += pl->selected ? '1' : '0';
    s += " refine " + std::to_string(e.m_refine_select) + " only " + std::to_string(e.m_overcut_only_sel) +
         " extend " + std::to_string(e.m_i_notch_extend);
    return s;
}

// Settings with values that tell the arguments apart.
void distinct_settings(Cengine& e) {
    e.m_near_dist = 0.35;
    e.m_chord_tol = 0.05;
    e.m_overlap_dist = 0.6;
    e.m_offset_dist = 2.5;
    e.m_offset_in_out = 1.5;
    e.m_rotate_step = 7;
    e.m_long_size = 150;
    e.m_short_size = 20;
    e.m_shrink_len = 4;
    e.m_overcut_dist = -0.8;
    e.m_zoom_scale = 1.25;
    e.m_incline_oblique = 0.05;
    e.m_incline_dist = 12;
    e.m_mid_point_gap = 30;
    e.m_smooth_passes = 3;
    e.m_round_radius = 3;
    e.m_round_dist = 0.5;
    e.m_link_gap = 3;
    e.m_sort_weight = 1;
    e.m_smooth_del_mid = 1;
}

struct OpCase {
    int code;
    std::function<void(Cengine&)> direct;
};

std::vector<OpCase> every_code() {
    std::vector<OpCase> v;
    auto add = [&](int code, std::function<void(Cengine&)> f) { v.push_back({code, std::move(f)}); };
    const int criteria[14] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15};
    const int starts[10] = {1, 3, 4, 11, 12, 13, 14, 21, 22, 32};
    const int starts_sel[14] = {1, 2, 3, 4, 11, 12, 13, 14, 20, 21, 22, 23, 29, 32};

    // Category 0: the whole drawing.
    add(1001, [](Cengine& e) { e.close_to_axis(); });
    add(1002, [](Cengine& e) { e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0); });
    add(1003, [](Cengine& e) { e.del_near_points(e.m_near_dist); });
    add(1004, [](Cengine& e) { e.del_mid_points(e.m_chord_tol); });
    add(1005, [](Cengine& e) { e.del_isolated_points(e.m_near_dist); });
    add(1006, [](Cengine& e) {
        e.link_gaps_all(e.m_near_dist, std::fabs(e.m_merge_angle * kDeg), 0, 0);
        e.close_small_gaps(e.m_near_dist);
    });
    add(1007, [](Cengine& e) { e.make_piece(); });
    add(1008, [](Cengine& e) { e.del_overlap(e.m_overlap_dist, 0); });
    add(1009, [](Cengine& e) { e.merge_collinear(e.m_overlap_dist, 0); });
    add(1010, [](Cengine& e) { e.clear_selection(), e.select_clockwise(0), e.reverse_selected(); });
    add(1011, [](Cengine& e) { e.clear_selection(), e.select_anticlockwise(0), e.reverse_selected(); });
    add(1012, [](Cengine& e) { e.sort_pieces_directional(1, e.m_sort_weight, 1); });
    add(1013, [](Cengine& e) { e.sort_pieces_near(0, e.m_sort_weight, 1, 1); });
    add(1014, [](Cengine& e) { e.forward_cut(0); });
    add(1015, [](Cengine& e) { e.straighten(1.1 * std::fabs(e.m_overcut_dist)); });
    add(1016, [](Cengine& e) { e.overcut(10 * e.m_consider_other + 1, 0, 1); });
    add(1017, [](Cengine& e) { e.break_long(e.m_mark_mode == 1 ? 2 : 0); });
    add(1018, [](Cengine& e) { e.break_long(e.m_mark_mode == 1 ? 2 : 1); });
    add(1019, [](Cengine& e) {
        for (int k = 0; k < 3; ++k) e.smooth(0, 0);  // m_smooth_passes 3
        if (e.m_smooth_del_mid) e.del_mid_points(0.5 * e.m_min_smooth_error);
    });
    add(1020, [](Cengine& e) { e.smooth(100, 0); });
    add(1021, [](Cengine& e) { e.change_start(20, 0); });
    add(1022, [](Cengine& e) { e.change_start(23, 0); });
    add(1023, [](Cengine& e) { e.change_start(29, 0); });
    add(1024, [](Cengine& e) { e.change_start(2, 0); });
    for (int extend : {0, 1}) {
        add(1025 + extend, [=](Cengine& e) {
            e.m_i_notch_extend = extend, e.part_v_notch(5), e.v_notch_to_i(e.m_notch_no_outer);
        });
        add(1027 + extend, [=](Cengine& e) { e.m_i_notch_extend = extend, e.part_u_notch(5), e.notch_u_to_i(); });
        add(1029 + extend, [=](Cengine& e) {
            e.m_i_notch_extend = extend, e.part_t_notch(5), e.notch_t_to_i(e.m_notch_no_outer);
        });
    }
    add(1031, [](Cengine& e) { e.notch_i_to_v(); });
    add(1032, [](Cengine& e) { e.notch_u_to_v(); });
    add(1033, [](Cengine& e) { e.notch_t_to_v(); });
    add(1034, [](Cengine& e) {
        e.part_v_notch(1);
        if (e.m_smooth_del_mid) e.del_mid_points(0.0003);
    });
    add(1035, [](Cengine& e) { e.part_v_notch(2); });
    add(1036, [](Cengine& e) { e.notch_v_to_v(); });
    add(1037, [](Cengine& e) { e.break_at_pen_up(0); });
    add(1038, [](Cengine& e) { e.rotate_all(1.5707963267949, 0, 0), e.close_to_axis(); });
    add(1039, [](Cengine& e) { e.rotate_all(-1.5707963267949, 0, 0), e.close_to_axis(); });
    add(1040, [](Cengine& e) { e.sort_bars(0, 0, 0); });
    add(1041, [](Cengine& e) { e.sort_bars(1, 0, 0); });
    add(1042, [](Cengine& e) {
        e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
        e.merge_collinear(e.m_overlap_dist, 0);
        e.del_overlap(e.m_overlap_dist, 0);
        e.break_at_up(0, 0, 0);
        e.clear_selection(), e.select_y_start_small(), e.reverse_selected();
        e.clear_selection(), e.select_x_start_small(), e.reverse_selected();
        e.clear_selection();
    });
    add(1043, [](Cengine& e) { e.break_long(3); });
    add(1044, [](Cengine& e) { e.insert_mid_points(e.m_mid_point_gap, 0); });
    add(1045, [](Cengine& e) { e.shrink_short_closed(e.m_short_size, 0.0); });
    add(1046, [](Cengine& e) {
        e.del_z_nodes(e.m_z_max_len, e.m_z_min_angle, e.m_z_max_angle, e.m_z_max_error, e.m_z_del_two);
    });
    add(1047, [](Cengine& e) { e.del_sharp_corner(e.m_sharp_max_error, e.m_sharp_max_angle, e.m_sharp_after_angle); });
    add(1048, [](Cengine& e) { e.zoom_short_lines(e.m_short_size, 2.5, 10.0); });
    add(1049, [](Cengine& e) { e.cut_outward(e.m_up_angle); });
    add(1050, [](Cengine& e) { e.link_gaps_all(0.03, 3.1415926535898, 0, 0), e.close_small_gaps(0.03); });
    add(1051, [](Cengine& e) { e.break_at_up(0, 0, 0); });
    add(1052, [](Cengine& e) { e.offset_eccentric(e.m_pen_offset_type); });
    add(1053, [](Cengine& e) { e.circles_to_sp7(1); });
    add(1054, [](Cengine& e) { e.cross_to_circle(0, e.m_cross_pen); });
    for (int k = 1; k <= 4; ++k) add(1054 + k, [=](Cengine& e) { e.sort_pieces_zones(k, e.m_zone_gap, 1); });
    const int directional[4] = {2, 52, 101, 152};
    for (int k = 0; k < 4; ++k)
        add(1059 + k, [=](Cengine& e) { e.sort_pieces_directional(directional[k], e.m_sort_weight, 1); });
    for (int k = 0; k < 14; ++k) {
        const int c = criteria[k];
        add(1063 + k, [=](Cengine& e) { e.sort_key_ops(c, e.m_sort_weight, c == 2 || c == 13, 0); });
        add(3051 + k, [=](Cengine& e) { e.sort_key_ops(c, e.m_sort_weight, c == 2 || c == 13, 1); });
    }
    for (int k = 0; k < 10; ++k) add(1077 + k, [=](Cengine& e) { e.change_start(starts[k], 0); });
    add(1087, [](Cengine& e) {
        for (int t : {0, 1, 2, 0}) e.link_gaps(t, e.m_link_gap, 0.0, e.m_link_angle * kDeg, 0);
        e.close_small_gaps(e.m_link_gap);
    });
    add(1088, [](Cengine& e) {
        const double q = e.m_near_dist / 4;
        for (int t : {0, 1, 2, 0}) e.link_gaps(t, e.m_link_gap + q, e.m_link_gap - q, 3.1415926535898, 0);
        e.close_small_gaps(e.m_link_gap);
    });
    add(1089, [](Cengine& e) { e.incline_x(e.m_incline_oblique, 0.0), e.close_to_axis(); });
    add(1090, [](Cengine& e) { e.incline_y(e.m_incline_dist / e.m_work_x, e.m_origin_x, 1), e.close_to_axis(); });
    add(1091, [](Cengine& e) { e.break_i_notch(0); });
    add(1092, [](Cengine& e) { e.break_i_notch(1); });
    add(1093, [](Cengine& e) { e.m_overcut_only_sel = 0, e.move_i_notch(e.m_overcut_dist, 0); });
    add(1094, [](Cengine& e) { e.scale_pieces(e.m_zoom_scale, e.m_zoom_scale, 0, 0, 0.0, 0.0, 0); });
    add(1095, [](Cengine& e) { e.form_long_line(0, e.m_smooth_error); });
    add(1096, [](Cengine& e) { e.form_arc(0, e.m_smooth_error), e.smash_arcs(0); });
    add(1097, [](Cengine& e) { e.after_open(0); });
    add(1098, [](Cengine& e) { e.break_at_vertex(0); });

    // Category 1: selections.
    add(2001, [](Cengine& e) { e.clear_selection(); });
    add(2002, [](Cengine& e) { e.select_all(); });
    add(2003, [](Cengine& e) { e.invert_selection(); });
    add(2004, [](Cengine& e) { e.m_refine_select = 1; });
    for (int pen = 0; pen < 20; ++pen) add(2005 + pen, [=](Cengine& e) { e.select_by_pen(pen, -1, -1); });
    add(2025, [](Cengine& e) { e.select_long(2, e.m_long_size); });
    add(2026, [](Cengine& e) { e.select_long(0, e.m_long_size); });
    add(2027, [](Cengine& e) { e.select_short(2, e.m_short_size); });
    add(2028, [](Cengine& e) { e.select_short(0, e.m_short_size); });
    add(2029, [](Cengine& e) { e.select_closed(0); });
    add(2030, [](Cengine& e) { e.select_closed_long(); });
    add(2031, [](Cengine& e) { e.select_outer_frames(1); });
    add(2032, [](Cengine& e) {
        e.select_inner_lines(1, e.m_inner_len_min, e.m_inner_len_max, e.m_inner_pen_min, e.m_inner_pen_max, 1);
    });
    add(2033, [](Cengine& e) { e.select_anticlockwise(0); });
    add(2034, [](Cengine& e) { e.select_clockwise(0); });
    add(2035, [](Cengine& e) { e.select_i_notches(); });
    add(2036, [](Cengine& e) { e.select_t_notches(); });
    add(2037, [](Cengine& e) { e.select_v_notches(); });
    add(2038, [](Cengine& e) { e.select_horizontal(4.0); });
    add(2039, [](Cengine& e) { e.select_vertical(4.0); });
    add(2040, [](Cengine& e) { e.select_isolated(1, e.m_short_seg_min, e.m_short_seg_max); });
    add(2041, [](Cengine& e) { e.select_x_start_small(); });
    add(2042, [](Cengine& e) { e.select_x_end_small(); });
    add(2043, [](Cengine& e) { e.select_y_start_small(); });
    add(2044, [](Cengine& e) { e.select_y_end_small(); });
    add(2045, [](Cengine& e) { e.select_circle_marks(); });
    add(2046, [](Cengine& e) { e.select_mid(2, e.m_short_size, e.m_long_size); });
    add(2047, [](Cengine& e) { e.select_mid(0, e.m_short_size, e.m_long_size); });

    // Category 2: edits of the selected polylines.
    add(3001, [](Cengine& e) { e.delete_selected(); });
    add(3002, [](Cengine& e) { e.reverse_selected(); });
    add(3003, [](Cengine& e) { e.offset_left(e.m_offset_dist); });
    add(3004, [](Cengine& e) { e.offset_right(e.m_offset_dist); });
    add(3005, [](Cengine& e) { e.offset_pieces(-e.m_offset_in_out, 0, 2, 1, 1, 0, 0, 0, 0); });
    add(3006, [](Cengine& e) { e.offset_pieces(e.m_offset_in_out, 0, 2, 1, 1, 0, 0, 0, 0); });
    add(3007, [](Cengine& e) { e.extend_ends(10, 0, 0.0); });
    for (int mode = 0; mode < 3; ++mode)
        add(3008 + mode, [=](Cengine& e) { e.extend_ends(mode, e.m_extend_steps, e.m_extend_angle); });
    add(3011, [](Cengine& e) { e.extend_ends(3, 0, 0.0); });
    add(3012, [](Cengine& e) { e.break_at_up(1, 0, 0); });
    add(3013, [](Cengine& e) { e.union_selected(); });
    add(3014, [](Cengine& e) { e.break_at_pen_up(1); });
    add(3015, [](Cengine& e) {
        if (e.m_round_radius < 1.0) e.straighten(e.m_round_radius);
        e.round_corners_all(e.m_round_radius, e.m_round_max_angle, e.m_round_min_angle, 1, 0);
    });
    add(3016, [](Cengine& e) {
        if (e.m_round_dist < 1.0) e.straighten(e.m_round_dist);
        e.round_corners_all(e.m_round_dist, e.m_round_max_angle, e.m_round_min_angle, 1, 1);
    });
    add(3017, [](Cengine& e) {
        e.round_corners_all(e.m_round_error, e.m_round_max_angle, e.m_round_min_angle, e.m_round_error_sel, 2);
    });
    add(3018, [](Cengine& e) {
        for (int i = e.piece_count() - 1; i >= 0; --i) e.m_pieces[i]->add_reverse_line(1);
    });
    add(3019, [](Cengine& e) { e.shrink_to_center(e.m_shrink_len); });
    add(3020, [](Cengine& e) { e.copy_here(0.0, 0.0, 0), e.set_pen_selected(5, 1); });
    add(3021, [](Cengine& e) {
        e.offset_pieces(-e.m_offset_in_out, 0, e.m_offset_join, e.m_offset_keep, 1, 1, e.m_offset_pen, 0, 0);
    });
    add(3022, [](Cengine& e) {
        e.offset_pieces(e.m_offset_in_out, 0, e.m_offset_join, e.m_offset_keep, 1, 1, e.m_offset_pen, 0, 0);
    });
    add(3023, [](Cengine& e) { e.overcut(10 * e.m_consider_other, 1, 0); });
    add(3024, [](Cengine& e) { e.overcut(10 * e.m_consider_other + 1, 1, 0); });
    add(3025, [](Cengine& e) { e.overcut(10 * e.m_consider_other + 1, 1, 1); });
    add(3026, [](Cengine& e) { e.forward_cut(1); });
    add(3027, [](Cengine& e) { e.mirror_x(0); });
    add(3028, [](Cengine& e) { e.mirror_y(0); });
    add(3029, [](Cengine& e) { e.order_first(); });
    add(3030, [](Cengine& e) { e.order_last(); });
    for (int pen = 0; pen < 20; ++pen) add(3031 + pen, [=](Cengine& e) { e.set_pen_selected(pen, 0); });
    for (int k = 0; k < 14; ++k) add(3065 + k, [=](Cengine& e) { e.change_start(starts_sel[k], 1); });
    add(3079, [](Cengine& e) { e.rotate_selection(e.m_rotate_step * kDeg, 0, 0.0, 0.0); });
    add(3080, [](Cengine& e) { e.rotate_selection(-e.m_rotate_step * kDeg, 0, 0.0, 0.0); });
    add(3081, [](Cengine& e) { e.break_at_vertex(1); });
    return v;
}

class FlowRunnerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        for (flow_table& t : theEngine.m_flows) t = flow_table{};
        m_settings = theEngine;
    }
    void TearDown() override {
        static_cast<Csettings&>(theEngine) = m_settings;
        for (flow_table& t : theEngine.m_flows) t = flow_table{};
        theEngine.m_refine_select = 0;
        EngineTest::TearDown();
    }
    // A fresh drawing with the starting settings and the test's distinct values.
    void fresh() {
        static_cast<Csettings&>(theEngine) = Csettings{};
        theEngine.m_language = 2;
        theEngine.m_sync_projector = 0;
        distinct_settings(theEngine);
        theEngine.m_refine_select = 0;
        build_drawing(theEngine);
        sink.shown.clear();
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& m : sink.shown) out.push_back(m.text);
        return out;
    }
    Csettings m_settings;
};

}  // namespace

// Each code runs its operation with its arguments: the drawing, the selection and the messages
// it leaves are those of the direct calls; and, except where the drawing gives the operation
// nothing to do, they differ from the untouched drawing, so a code that ran nothing would show.
TEST_F(FlowRunnerTest, EveryCodeRunsItsOperation) {
    // Codes for which this drawing holds nothing to work on: notches, Z shapes, spikes, crosses
    // and circle marks it does not have, starts already where those kinds put them, inner
    // orders already as those criteria want them.
    const std::set<int> inert = {1022, 1025, 1027, 1029, 1031, 1032, 1033, 1035, 1036, 1046, 1047,
                                 1049, 1054, 1070, 1084, 1086, 1091, 1092, 2035, 2036, 2037, 2045,
                                 3007, 3026, 3058, 3074, 3076, 3078};
    std::set<int> unchanged;
    fresh();
    const std::string untouched = state_of(theEngine);
    std::set<int> covered;
    for (const OpCase& c : every_code()) {
        SCOPED_TRACE(c.code);
        covered.insert(c.code);
        fresh();
        set_rows(theEngine.m_flows[0], {{c.code, 1, 0, 0.0}});
        EXPECT_EQ(theEngine.run_flow(0, 0, 0), 0);
        const std::string by_flow = state_of(theEngine);
        const std::vector<std::string> flow_messages = messages();
        theEngine.end_edit(1);
        fresh();
        c.direct(theEngine);
        EXPECT_TRUE(by_flow == state_of(theEngine)) << by_flow.substr(0, 2000);
        EXPECT_EQ(flow_messages, messages());
        for (const std::string& m : flow_messages) EXPECT_EQ(m.find("no operation handles number"), std::string::npos) << m;
        theEngine.end_edit(1);
        if (by_flow == untouched) unchanged.insert(c.code);
    }
    std::string listed;
    for (int code : unchanged) listed += std::to_string(code) + ", ";
    EXPECT_EQ(unchanged, inert) << listed;
    // Every code of the three operation categories is in the table.
    for (int category = 0; category < 3; ++category)
        for (int code = 1000 * category + 1001; code < 1000 * category + 1001 + vorn::op_category_size(category);
             ++code)
            EXPECT_TRUE(covered.count(code)) << code;
}

// Each 4xxx row stores its value into its own setting; the three int settings truncate toward
// zero; nothing else changes and nothing is saved.
TEST_F(FlowRunnerTest, ParamRowsStoreIntoTheirSettings) {
    struct Slot {
        int code;
        std::function<double(const Csettings&)> get;
    };
    auto d = [](double Csettings::*m) { return [m](const Csettings& e) { return e.*m; }; };
    auto i = [](int Csettings::*m) { return [m](const Csettings& e) { return double(e.*m); }; };
    const Slot slots[] = {
        {4001, d(&Csettings::m_near_dist)},        {4002, d(&Csettings::m_chord_tol)},
        {4003, d(&Csettings::m_overcut_dist)},     {4004, d(&Csettings::m_overlap_dist)},
        {4005, d(&Csettings::m_overlap_min_len)},  {4006, d(&Csettings::m_up_angle)},
        {4007, d(&Csettings::m_offset_in_out)},    {4008, d(&Csettings::m_overcut_angle)},
        {4009, d(&Csettings::m_notch_max_len)},    {4010, d(&Csettings::m_notch_min_len)},
        {4011, d(&Csettings::m_notch_max_angle)},  {4012, d(&Csettings::m_notch_min_angle)},
        {4013, d(&Csettings::m_smooth_max_angle)}, {4014, d(&Csettings::m_smooth_min_angle)},
        {4015, d(&Csettings::m_smooth_error)},     {4016, d(&Csettings::m_min_smooth_error)},
        {4017, d(&Csettings::m_merge_angle)},      {4018, d(&Csettings::m_long_size)},
        {4019, d(&Csettings::m_short_size)},       {4020, d(&Csettings::m_round_max_angle)},
        {4021, d(&Csettings::m_round_min_angle)},  {4022, d(&Csettings::m_smooth_max_seg)},
        {4023, d(&Csettings::m_round_radius)},     {4024, d(&Csettings::m_round_dist)},
        {4025, d(&Csettings::m_round_error)},      {4026, i(&Csettings::m_i_notch_sp)},
        {4027, d(&Csettings::m_i_notch_extend_len)}, {4028, i(&Csettings::m_notch_no_outer)},
        {4029, i(&Csettings::m_notch_include_sp1)}, {4030, d(&Csettings::m_v_round_dist)},
        {4031, d(&Csettings::m_v_resize_width)},   {4032, d(&Csettings::m_v_resize_height)},
        {4033, d(&Csettings::m_i_to_v_width)},     {4034, d(&Csettings::m_i_to_v_height)},
        {4035, d(&Csettings::m_u_to_v_width)},     {4036, d(&Csettings::m_u_to_v_height)},
        {4037, d(&Csettings::m_t_to_v_width)},     {4038, d(&Csettings::m_t_to_v_height)},
        {4039, d(&Csettings::m_sort_weight)},      {4040, d(&Csettings::m_zone_gap)},
        {4041, d(&Csettings::m_link_gap)},         {4042, d(&Csettings::m_link_angle)},
        {4043, d(&Csettings::m_rotate_step)},      {4044, d(&Csettings::m_mark_size)},
        {4045, d(&Csettings::m_incline_oblique)},  {4046, d(&Csettings::m_incline_dist)},
        {4047, d(&Csettings::m_i_notch_angle_err)}, {4048, d(&Csettings::m_zoom_scale)},
        {4049, d(&Csettings::m_long_line_min)},    {4050, d(&Csettings::m_long_line_angle)},
        {4051, d(&Csettings::m_arc_max_seg)},
    };
    ASSERT_EQ(std::size(slots), 51u);
    for (const Slot& s : slots) {
        SCOPED_TRACE(s.code);
        static_cast<Csettings&>(theEngine) = m_settings;
        const double value = s.code - 3990.75;  // distinct for every code
        set_rows(theEngine.m_flows[4], {{s.code, 1, 0, value}});
        EXPECT_EQ(theEngine.run_flow(0, 0, 4), 0);
        EXPECT_EQ(s.get(theEngine), s.code == 4026 || s.code == 4028 || s.code == 4029 ? std::trunc(value) : value);
        // No other setting of the table moved.
        for (const Slot& other : slots)
            if (other.code != s.code) {
                EXPECT_EQ(other.get(theEngine), other.get(m_settings)) << other.code;
            }
    }
    EXPECT_TRUE(sink.shown.empty());
}

// A flow of 4001 with 0.5 and 1003 deletes near points at 0.5; 4026 with 7.9 keeps 7 and 4028
// with -0.5 keeps 0. The settings file keeps the old values until the settings are saved.
TEST_F(FlowRunnerTest, ParamRowsLiveInMemoryUntilSaved) {
    ASSERT_EQ(theEngine.save_params(0), 0);
    const std::string path = theEngine.m_exe_dir + "xparam.dat";
    const std::string before = file_bytes(path);
    theEngine.m_near_dist = 0.2;
    build_drawing(theEngine);
    Cpiece pc;
    Cpline pl = make_pline({{0, 500}, {0.45, 500}, {10, 500}}, 2);
    pc.add_pline(pl, 0);
    theEngine.add_piece(pc);
    set_rows(theEngine.m_flows[0], {{4001, 1, 0, 0.5}, {1003, 1, 0, 0.0}, {4026, 1, 0, 7.9}, {4028, 1, 0, -0.5}});
    theEngine.m_notch_no_outer = 1;
    EXPECT_EQ(theEngine.run_flow(0, 0, 0), 0);
    EXPECT_EQ(theEngine.m_pieces.back()->at(0).count(), 2);  // the point 0.45 away went
    EXPECT_EQ(theEngine.m_near_dist, 0.5);
    EXPECT_EQ(theEngine.m_i_notch_sp, 7);
    EXPECT_EQ(theEngine.m_notch_no_outer, 0);
    EXPECT_EQ(file_bytes(path), before);
    ASSERT_EQ(theEngine.save_params(0), 0);
    EXPECT_NE(file_bytes(path), before);
}

// Mean smoothing runs once, and once more for each of 1 to 4 that the pass count exceeds.
TEST_F(FlowRunnerTest, SmoothingPassCount) {
    struct Case {
        int passes;
        int runs;
    } cases[] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {4, 4}, {5, 5}, {9, 5}};
    // A wavering line that every pass of mean smoothing flattens a little more.
    auto wavering = [] {
        theEngine.new_document(nullptr);
        Cpline pl;
        for (int k = 0; k < 30; ++k) pl.points.push_back({2.0 * k, k % 2 ? 0.05 : -0.05});
        pl.sp = 2;
        Cpiece pc;
        pc.add_pline(pl, 0);
        theEngine.add_piece(pc);
    };
    auto smoothed = [&](int runs) {
        wavering();
        for (int k = 0; k < runs; ++k) theEngine.smooth(0, 0);
        theEngine.end_edit(1);
        return document_json(theEngine);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.passes);
        wavering();
        theEngine.m_smooth_passes = c.passes;
        theEngine.m_smooth_del_mid = 0;
        set_rows(theEngine.m_flows[0], {{1019, 1, 0, 0.0}});
        theEngine.run_flow(0, 0, 0);
        theEngine.end_edit(1);
        const std::string by_flow = document_json(theEngine);
        EXPECT_TRUE(by_flow == smoothed(c.runs));
        EXPECT_TRUE(by_flow != smoothed(c.runs - 1));  // the drawing tells the counts apart
    }
}

// Mode 0 runs the checked rows in order, mode 1 one row whether checked or not; an index out
// of the rows, another mode or a table outside 0 to 9 runs nothing.
TEST_F(FlowRunnerTest, ModesIndicesAndTables) {
    struct Case {
        const char* name;
        int index, mode, table;
        double near, overcut;  // after the call
    } cases[] = {
        {"all checked", 5, 0, 1, 0.2, 1.5},  {"one unchecked", 0, 1, 1, 0.7, -0.5},
        {"one checked", 1, 1, 1, 0.2, 1.5},  {"index = rows", 2, 1, 1, 0.2, -0.5},
        {"index < 0", -1, 1, 1, 0.2, -0.5},  {"mode 2", 0, 2, 1, 0.2, -0.5},
        {"mode -1", 0, -1, 1, 0.2, -0.5},    {"table 10", 0, 0, 10, 0.2, -0.5},
        {"table -1", 0, 0, -1, 0.2, -0.5},   {"main flow", 0, 0, 0, 0.2, -0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_near_dist = 0.2;
        theEngine.m_overcut_dist = -0.5;
        set_rows(theEngine.m_flows[1], {{4001, 0, 0, 0.7}, {4003, 1, 0, 1.5}});
        EXPECT_EQ(theEngine.run_flow(c.index, c.mode, c.table), 0);
        EXPECT_EQ(theEngine.m_near_dist, c.near);
        EXPECT_EQ(theEngine.m_overcut_dist, c.overcut);
    }
    // A whole flow is one piece of work counted by rows, which Cancel does not stop; one row
    // run alone is not.
    struct Log : vorn::WorkSink {
        std::vector<std::string> seen;
        void work_begin(const std::string& what, int64_t total) override {
            seen.push_back(what + " " + std::to_string(total) + (vorn::work_cancellable() ? " cancellable" : ""));
        }
        void work_progress(int64_t, int64_t) override {}
        void work_end() override { seen.push_back("end"); }
    } log;
    vorn::WorkSink* old = vorn::set_work_sink(&log);
    theEngine.m_language = 2;
    theEngine.run_flow(0, 0, 1);
    theEngine.run_flow(1, 1, 1);
    theEngine.m_language = 0;
    theEngine.run_flow(0, 0, 1);
    vorn::set_work_sink(old);
    EXPECT_EQ(log.seen, (std::vector<std::string>{"flow 2", "end", "流程 2", "end"}));

    // After a stop (a signal) no further row runs.
    theEngine.m_near_dist = 0.2;
    theEngine.m_overcut_dist = -0.5;
    vorn::request_stop(15);
    theEngine.run_flow(0, 0, 1);
    vorn::clear_stop();
    EXPECT_EQ(theEngine.m_near_dist, 0.2);
    EXPECT_EQ(theEngine.m_overcut_dist, -0.5);

    // A row of a table outside 0 to 9 has the value 0.
    EXPECT_EQ(theEngine.run_op(0, 4003, 12), 0);
    EXPECT_EQ(theEngine.m_overcut_dist, 0.0);
    EXPECT_TRUE(sink.shown.empty());
}

// Drawing commands and mouse modes do nothing here; a code outside the catalogue shows its
// number in the operator's language and the flow goes on with the next row.
TEST_F(FlowRunnerTest, SilentAndUnhandledCodes) {
    struct Case {
        int code;
        bool message;
    } cases[] = {{6001, false}, {6008, false}, {7002, false}, {7004, false}, {8001, true},
                 {2048, true},  {4052, true},  {5010, true},  {1097 + 1000 * 9, true}, {0, true}};
    for (int language : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.code << " language " << language);
            fresh();
            theEngine.m_language = language;
            const std::string before = state_of(theEngine);
            set_rows(theEngine.m_flows[0], {{c.code, 1, 0, 3.0}, {4019, 1, 0, 7.0}});
            EXPECT_EQ(theEngine.run_flow(0, 0, 0), 0);
            EXPECT_EQ(theEngine.m_short_size, 7.0);
            EXPECT_EQ(state_of(theEngine), before);
            if (c.message) {
                const std::string n = std::to_string(c.code);
                EXPECT_EQ(messages(), std::vector<std::string>{language ? "no operation handles number " + n
                                                                        : "没有处理操作编号:" + n});
            } else {
                EXPECT_TRUE(sink.shown.empty());
            }
        }
    }
}

// A sub-flow row runs the checked rows of that sub flow with the sub flow's own values.
TEST_F(FlowRunnerTest, SubFlowRowRunsThatTable) {
    set_rows(theEngine.m_flows[3], {{4001, 1, 0, 0.7}, {4003, 0, 0, 2.5}, {4019, 1, 0, 9.0}});
    set_rows(theEngine.m_flows[2], {{4001, 1, 0, 0.9}});
    set_rows(theEngine.m_flows[0], {{4001, 1, 0, 0.3}, {5003, 1, 0, 4.0}, {5004, 1, 0, 0.0}});
    theEngine.m_overcut_dist = -0.5;
    EXPECT_EQ(theEngine.run_flow(0, 0, 0), 0);
    EXPECT_EQ(theEngine.m_near_dist, 0.7);
    EXPECT_EQ(theEngine.m_short_size, 9.0);
    EXPECT_EQ(theEngine.m_overcut_dist, -0.5);  // unchecked in sub flow 3
    EXPECT_EQ(theEngine.m_flows[3].rows, 3);
    EXPECT_TRUE(sink.shown.empty());  // the empty sub flow 4 did nothing
    EXPECT_EQ(theEngine.m_sub_flow_running, 0);
}

// 2004 makes the next selection keep only matching polylines among those already selected.
TEST_F(FlowRunnerTest, RefineThenSelect) {
    auto selected_after = [&](std::vector<FlowRow> rows) {
        fresh();
        set_rows(theEngine.m_flows[0], rows);
        theEngine.run_flow(0, 0, 0);
        std::vector<int> sel;
        for (int i = 0; i < theEngine.piece_count(); ++i)
            if (theEngine.m_pieces[i]->at(0).selected) sel.push_back(i);
        return sel;
    };
    // Selected at the start: the zigzag (9), the triangle (11) and the piece of several (17).
    EXPECT_EQ(selected_after({{2004, 1, 0, 0.0}, {2029, 1, 0, 0.0}}), (std::vector<int>{11, 17}));
    // Without it the closed polylines join the selection.
    const std::vector<int> grown = selected_after({{2029, 1, 0, 0.0}});
    EXPECT_EQ(std::count(grown.begin(), grown.end(), 0), 1);
    EXPECT_EQ(std::count(grown.begin(), grown.end(), 9), 1);
}

// A sub flow that calls a sub flow (only a flow file written elsewhere holds one) would call
// itself without end: the row is skipped with a message and the sub flow goes on.
TEST_F(FlowRunnerTest, SubFlowNeverCallsASubFlow) {
    struct Case {
        int language;
        const char* message;
    } cases[] = {{2, "sub flow can not include sub flow"}, {0, "子流程里面不能包含执行子流程的指令"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        theEngine.m_language = c.language;
        set_rows(theEngine.m_flows[2], {{4001, 1, 0, 0.3}, {5002, 1, 0, 0.0}, {5005, 1, 0, 0.0}, {4003, 1, 0, 1.5}});
        set_rows(theEngine.m_flows[5], {{4019, 1, 0, 9.0}});
        set_rows(theEngine.m_flows[0], {{5002, 1, 0, 0.0}, {4018, 1, 0, 77.0}, {5005, 1, 0, 0.0}});
        for (int direct : {0, 1}) {
            SCOPED_TRACE(direct ? "sub flow run by itself" : "from the main flow");
            sink.shown.clear();
            theEngine.m_near_dist = 0.2;
            theEngine.m_overcut_dist = -0.5;
            theEngine.m_long_size = 200;
            theEngine.m_short_size = 50;
            EXPECT_EQ(direct ? theEngine.run_flow(0, 0, 2) : theEngine.run_flow(0, 0, 0), 0);
            EXPECT_EQ(messages(), std::vector<std::string>(2, c.message));
            EXPECT_EQ(theEngine.m_near_dist, 0.3);
            EXPECT_EQ(theEngine.m_overcut_dist, 1.5);
            // After the sub flow the main flow goes on, and its own sub-flow rows run.
            EXPECT_EQ(theEngine.m_long_size, direct ? 200.0 : 77.0);
            EXPECT_EQ(theEngine.m_short_size, direct ? 50.0 : 9.0);
            EXPECT_EQ(theEngine.m_sub_flow_running, 0);
        }
        // One row of a sub flow on its own is inside that sub flow too.
        sink.shown.clear();
        EXPECT_EQ(theEngine.run_flow(1, 1, 2), 0);
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    }
}

// A value that is no number, or one an int setting cannot hold, changes nothing; 1090 with a
// work length of 0 or less would divide by it and does nothing.
TEST_F(FlowRunnerTest, ValuesOutOfRangeChangeNothing) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int code;
        double value;
        double near, i_notch_sp;  // after the row
    } cases[] = {
        {4001, nan, 0.2, 2},          {4001, inf, 0.2, 2},           {4001, -inf, 0.2, 2},
        {4001, 1e300, 1e300, 2},      {4026, 1e300, 0.2, 2},         {4026, nan, 0.2, 2},
        {4026, -inf, 0.2, 2},         {4026, 3e9, 0.2, 2},           {4026, 2147483648.0, 0.2, 2},
        {4026, -2147483649.0, 0.2, 2}, {4026, 2147483647.9, 0.2, 2147483647},
        {4026, -2147483648.9, 0.2, -2147483648.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
        theEngine.m_near_dist = 0.2;
        theEngine.m_i_notch_sp = 2;
        set_rows(theEngine.m_flows[0], {{c.code, 1, 0, c.value}});
        EXPECT_EQ(theEngine.run_flow(0, 0, 0), 0);
        EXPECT_EQ(theEngine.m_near_dist, c.near);
        EXPECT_EQ(theEngine.m_i_notch_sp, c.i_notch_sp);
    }
    for (int work_x : {0, -10, 2400}) {
        SCOPED_TRACE(work_x);
        fresh();
        theEngine.m_work_x = work_x;
        theEngine.m_incline_dist = 0;  // the default gap: 0 / 0 with no work length
        const std::string before = state_of(theEngine);
        theEngine.m_incline_dist = work_x > 0 ? 12 : 0;
        set_rows(theEngine.m_flows[0], {{1090, 1, 0, 0.0}});
        theEngine.run_flow(0, 0, 0);
        theEngine.end_edit(1);
        const std::string after = state_of(theEngine);
        EXPECT_EQ(after.find("nan"), std::string::npos);
        if (work_x > 0) {
            EXPECT_NE(after, before);
        } else {
            EXPECT_EQ(after, before);
        }
    }
}

// The corner style of the inward offset shows only at a concave corner, which the drawing above
// lacks: on an L outline the flow's 3005 leaves what the direct call with sharp corners leaves,
// and neither round nor square corners would leave that.
TEST_F(FlowRunnerTest, OffsetInKeepsSharpCorners) {
    auto run = [&](const std::function<void()>& op) {
        fresh();
        theEngine.new_document(nullptr);
        Cpiece pc;
        Cpline l = make_pline({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}, {0, 0}}, 2);
        pc.add_pline(l, 0);
        theEngine.add_piece(pc);
        theEngine.m_pieces[0]->at(0).selected = 1;
        theEngine.m_pending_edit = 0;
        op();
        std::string s = state_of(theEngine);
        theEngine.end_edit(1);
        return s;
    };
    const std::string by_flow = run([] {
        set_rows(theEngine.m_flows[0], {{3005, 1, 0, 0.0}});
        theEngine.run_flow(0, 0, 0);
    });
    const double d = -theEngine.m_offset_in_out;
    EXPECT_EQ(by_flow, run([=] { theEngine.offset_pieces(d, 0, 2, 1, 1, 0, 0, 0, 0); }));
    for (int join : {0, 1}) EXPECT_NE(by_flow, run([=] { theEngine.offset_pieces(d, 0, join, 1, 1, 0, 0, 0, 0); })) << join;
}
