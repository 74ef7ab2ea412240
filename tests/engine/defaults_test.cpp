// Every scalar setting of a fresh engine, as one table: a default typed wrongly into the
// record would silently change how every new installation cuts.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/engine.h"

namespace {

// Compares the settings of an engine that has loaded nothing with the values written out here. The
// first test turns each scalar into a double, puts it in a table row beside its name and expected
// value, and walks the table in one loop. The second handles what does not fit such a row: arrays,
// whose slots are compared by index, and a path. Both only read the global engine through a const
// reference, so they hold only as long as nothing earlier in the same process has changed it.
struct Default {
    // Printed when a row fails. It is plain text that nothing ties to the member read beside it,
    // so renaming or copying a row means changing both.
    const char* name;
    // One type for all rows lets int and floating members share the table. An int of 32 bits fits
    // a double exactly, so the conversion cannot hide a difference.
    double value;
    // Compared exactly, with no tolerance. That works where the member is a double set from the
    // same literal; a float member holding 0.3 would widen to about 0.300000012 and fail, while
    // 0.5 or 12.0 would pass in either type.
    double want;
};

}  // namespace

TEST(EngineDefaults, ScalarSettings) {
    // The const reference keeps the test from changing by accident the object that other tests
    // share.
    const Cengine& e = theEngine;  // built on an empty VORN_HOME: nothing was loaded
    // The members are read once, while the array is built, so the loop compares copies. The order
    // of rows has no effect on the result. A setting is checked only if it has a row, so a new one
    // must be added by hand, and a default changed on purpose must be changed here as well. Signs
    // count too: m_overcut_dist is expected at -3.5, the one negative value in the table.
    const Default rows[] = {
        {"m_special_mode", double(e.m_special_mode), 0},
        {"m_label_type", double(e.m_label_type), 0},
        {"m_label_skip_pen", double(e.m_label_skip_pen), 5},
        {"m_show_menu", double(e.m_show_menu), 1},
        {"m_layout_vertical", double(e.m_layout_vertical), 1},
        {"m_accuracy_level", double(e.m_accuracy_level), 0},
        {"m_arc_mode", double(e.m_arc_mode), 0},
        {"m_port", double(e.m_port), 1234},
        {"m_last_page_closed_only", double(e.m_last_page_closed_only), 0},
        {"m_next_page_prior", double(e.m_next_page_prior), 1},
        {"m_pen_offset_clean", double(e.m_pen_offset_clean), 1},
        {"m_close_to_axis", double(e.m_close_to_axis), 1},
        {"m_smooth_del_mid", double(e.m_smooth_del_mid), 1},
        {"m_straight_limit_angle", double(e.m_straight_limit_angle), 12.0},
        {"m_offset_in_out", double(e.m_offset_in_out), 1.5},
        {"m_param_prompt", double(e.m_param_prompt), 1},
        {"m_smooth_passes", double(e.m_smooth_passes), 2},
        {"m_ask_on_exit", double(e.m_ask_on_exit), 0},
        {"m_comp_pen_min", double(e.m_comp_pen_min), 3},
        {"m_comp_pen_max", double(e.m_comp_pen_max), 8},
        {"m_arc_radius_factor", double(e.m_arc_radius_factor), 1.0},
        {"m_v_round_dist", double(e.m_v_round_dist), 0.8},
        {"m_incline_oblique", double(e.m_incline_oblique), 0.0},
        {"m_inner_len_min", double(e.m_inner_len_min), 0.01},
        {"m_inner_len_max", double(e.m_inner_len_max), 5000.0},
        {"m_inner_pen_min", double(e.m_inner_pen_min), 3},
        {"m_inner_pen_max", double(e.m_inner_pen_max), 8},
        {"m_short_seg_min", double(e.m_short_seg_min), 1.0},
        {"m_short_seg_max", double(e.m_short_seg_max), 10.0},
        {"m_chord_tol", double(e.m_chord_tol), 0.02},
        {"m_min_smooth_error", double(e.m_min_smooth_error), 0.01},
        {"m_smooth_error", double(e.m_smooth_error), 0.3},
        {"m_smooth_max_angle", double(e.m_smooth_max_angle), 85.0},
        {"m_smooth_max_seg", double(e.m_smooth_max_seg), 25.0},
        {"m_inside_click_select", double(e.m_inside_click_select), 1},
        {"m_center_sequence", double(e.m_center_sequence), 1},
        {"m_add_select", double(e.m_add_select), 0},
        {"m_arc_max_seg", double(e.m_arc_max_seg), 350.0},
        {"m_long_line_min", double(e.m_long_line_min), 60.0},
        {"m_long_line_angle", double(e.m_long_line_angle), 5.0},
        {"m_z_max_len", double(e.m_z_max_len), 40.0},
        {"m_z_max_error", double(e.m_z_max_error), 3.0},
        {"m_z_min_angle", double(e.m_z_min_angle), 70.0},
        {"m_z_max_angle", double(e.m_z_max_angle), 180.0},
        {"m_z_del_two", double(e.m_z_del_two), 0},
        {"m_sharp_max_error", double(e.m_sharp_max_error), 3.0},
        {"m_sharp_max_angle", double(e.m_sharp_max_angle), 120.0},
        {"m_sharp_after_angle", double(e.m_sharp_after_angle), 30.0},
        {"m_nearby_dist", double(e.m_nearby_dist), 6.0},
        {"m_pen_offset_type", double(e.m_pen_offset_type), 0},
        {"m_work_x", double(e.m_work_x), 2400},
        {"m_work_y", double(e.m_work_y), 1500},
        {"m_near_dist", double(e.m_near_dist), 0.2},
        {"m_link_gap", double(e.m_link_gap), 2.0},
        {"m_other_colors_one_pen", double(e.m_other_colors_one_pen), 0},
        {"m_origin_x", double(e.m_origin_x), 0.0},
        {"m_origin_y", double(e.m_origin_y), 0.0},
        {"m_rotate_step", double(e.m_rotate_step), 5.0},
        {"m_offset_dist", double(e.m_offset_dist), 2.0},
        {"m_extend_dist", double(e.m_extend_dist), 8.0},
        {"m_cut_gap_pos", double(e.m_cut_gap_pos), 8.0},
        {"m_break_long_len", double(e.m_break_long_len), 450.0},
        {"m_zoom_scale", double(e.m_zoom_scale), 1.0},
        {"m_round_radius", double(e.m_round_radius), 5.0},
        {"m_round_dist", double(e.m_round_dist), 1.0},
        {"m_long_size", double(e.m_long_size), 200.0},
        {"m_short_size", double(e.m_short_size), 15.0},
        {"m_mark_size", double(e.m_mark_size), 6.0},
        {"m_overlap_min_len", double(e.m_overlap_min_len), 3.0},
        {"m_overlap_dist", double(e.m_overlap_dist), 0.2},
        {"m_instance_mode", double(e.m_instance_mode), 0},
        {"m_tool_type1", double(e.m_tool_type1), 0},
        {"m_tool_type2", double(e.m_tool_type2), 0},
        {"m_outer_frame_min", double(e.m_outer_frame_min), 900.0},
        {"m_zone_gap", double(e.m_zone_gap), 40.0},
        {"m_size_mark_width", double(e.m_size_mark_width), 3.0},
        {"m_size_mark_height", double(e.m_size_mark_height), 3.0},
        {"m_size_mark_gap", double(e.m_size_mark_gap), 2.0},
        {"m_size_mark_half_gap", double(e.m_size_mark_half_gap), 4.0},
        {"m_size_mark_count", double(e.m_size_mark_count), 37},
        {"m_size_mark_halves", double(e.m_size_mark_halves), 0},
        {"m_size_mark_inner", double(e.m_size_mark_inner), 1},
        {"m_import_pen_map", double(e.m_import_pen_map), 0},
        {"m_sel_color_index", double(e.m_sel_color_index), 0},
        {"m_show_start", double(e.m_show_start), 0},
        {"m_show_sequence", double(e.m_show_sequence), 0},
        {"m_show_penup", double(e.m_show_penup), 1},
        {"m_notch_max_len", double(e.m_notch_max_len), 12.0},
        {"m_notch_min_len", double(e.m_notch_min_len), 0.5},
        {"m_notch_max_angle", double(e.m_notch_max_angle), 155.0},
        {"m_notch_min_angle", double(e.m_notch_min_angle), 10.0},
        {"m_i_notch_angle_err", double(e.m_i_notch_angle_err), 20.0},
        {"m_i_notch_extend", double(e.m_i_notch_extend), 0},
        {"m_i_notch_extend_len", double(e.m_i_notch_extend_len), 15.0},
        {"m_i_notch_sp", double(e.m_i_notch_sp), 2},
        {"m_language", double(e.m_language), 0},
        {"m_ui_scale_setting", double(e.m_ui_scale_setting), 2},
        {"m_up_angle", double(e.m_up_angle), 60.0},
        {"m_overcut_angle", double(e.m_overcut_angle), 110.0},
        {"m_round_max_angle", double(e.m_round_max_angle), 140.0},
        {"m_round_min_angle", double(e.m_round_min_angle), 15.0},
        {"m_notch_include_sp1", double(e.m_notch_include_sp1), 1},
        {"m_overcut_dist", double(e.m_overcut_dist), -3.5},
        {"m_sort_weight", double(e.m_sort_weight), 6.0},
        {"m_mark_pen", double(e.m_mark_pen), 7},
        {"m_sync_projector", double(e.m_sync_projector), 0},
        {"m_head_distance", double(e.m_head_distance), 400.0},
        {"m_head_distance_y", double(e.m_head_distance_y), 300.0},
        {"m_v_resize_width", double(e.m_v_resize_width), 8.0},
        {"m_v_resize_height", double(e.m_v_resize_height), 4.0},
        {"m_cad_select", double(e.m_cad_select), 0},
        {"m_t_to_v_width", double(e.m_t_to_v_width), 8.0},
        {"m_t_to_v_height", double(e.m_t_to_v_height), 4.0},
        {"m_u_to_v_width", double(e.m_u_to_v_width), 8.0},
        {"m_u_to_v_height", double(e.m_u_to_v_height), 4.0},
        {"m_i_to_v_width", double(e.m_i_to_v_width), 8.0},
        {"m_i_to_v_height", double(e.m_i_to_v_height), 4.0},
        {"m_beams", double(e.m_beams), 0},
        {"m_paging_on", double(e.m_paging_on), 0},
        {"m_one_page_send", double(e.m_one_page_send), 0},
        {"m_page_along_y", double(e.m_page_along_y), 0},
        {"m_last_feed_extra", double(e.m_last_feed_extra), 0.12},
        {"m_page_len_setting", double(e.m_page_len_setting), 0.0},
        {"m_mark_mode", double(e.m_mark_mode), 0},
        {"m_inner_number_mode", double(e.m_inner_number_mode), 0},
        {"m_dot_gap", double(e.m_dot_gap), 3.0},
        {"m_dot_adjust_count", double(e.m_dot_adjust_count), 5},
        {"m_dot_adjust_dist", double(e.m_dot_adjust_dist), 1.8},
        {"m_notch_no_outer", double(e.m_notch_no_outer), 0},
        {"m_adjust_last_page", double(e.m_adjust_last_page), 0},
        {"m_overcut_only_sel", double(e.m_overcut_only_sel), 0},
        {"m_size_decimals", double(e.m_size_decimals), 0},
        {"m_size_text_size", double(e.m_size_text_size), 160},
        {"m_antialias", double(e.m_antialias), 1},
        {"m_consider_other", double(e.m_consider_other), 1},
        {"m_dash_gap", double(e.m_dash_gap), 6.0},
        {"m_dash_line", double(e.m_dash_line), 4.0},
        {"m_merge_angle", double(e.m_merge_angle), 180.0},
        {"m_hole_step", double(e.m_hole_step), 10.0},
        {"m_hole_radius", double(e.m_hole_radius), 1.0},
        {"m_hole_margin", double(e.m_hole_margin), 0.0},
        {"m_hole_interlace", double(e.m_hole_interlace), 1},
        {"m_mark_cut_size", double(e.m_mark_cut_size), 8.0},
        {"m_mark_cut_pen", double(e.m_mark_cut_pen), 4},
        {"m_link_angle", double(e.m_link_angle), 20.0},
        {"m_extend_steps", double(e.m_extend_steps), 1},
        {"m_extend_angle", double(e.m_extend_angle), 0.0},
        {"m_corner_concave", double(e.m_corner_concave), 0},
        {"m_hole_sp", double(e.m_hole_sp), 3},
        {"m_hole_max_size", double(e.m_hole_max_size), 32.0},
        {"m_text_mark_sp", double(e.m_text_mark_sp), 0},
        {"m_text_mark_max_size", double(e.m_text_mark_max_size), 36.0},
        {"m_fill_closed_outer", double(e.m_fill_closed_outer), 0},
        {"m_curve_pt_gap", double(e.m_curve_pt_gap), 0.3},
        {"m_curve_pt_len", double(e.m_curve_pt_len), 6.0},
        {"m_nest_gap", double(e.m_nest_gap), 0.0},
        {"m_axis_line_len", double(e.m_axis_line_len), 100.0},
        {"m_offset_join", double(e.m_offset_join), 2},
        {"m_offset_keep", double(e.m_offset_keep), 1},
        {"m_offset_pen", double(e.m_offset_pen), 0},
        {"m_cross_pen", double(e.m_cross_pen), 7},
        {"m_round_error", double(e.m_round_error), 0.5},
        {"m_round_error_sel", double(e.m_round_error_sel), 1},
        {"m_incline_dist", double(e.m_incline_dist), 0.0},
        {"m_same_len_tol", double(e.m_same_len_tol), 5.0},
        {"m_penup_link_gap", double(e.m_penup_link_gap), 20.0},
        {"m_view_scale", double(e.m_view_scale), 0.32},
        {"m_show_nodes", double(e.m_show_nodes), 0},
        {"m_show_piece_rect", double(e.m_show_piece_rect), 0},
        {"m_pce_version", double(e.m_pce_version), 4},
        {"m_rect_all_inside", double(e.m_rect_all_inside), 0},
        {"m_up_angle_max", double(e.m_up_angle_max), 181.0},
        {"m_mid_point_gap", double(e.m_mid_point_gap), 200.0},
        {"m_last_feed_fixed", double(e.m_last_feed_fixed), 0.0},
        {"m_cross_slack", double(e.m_cross_slack), 3.0},
    };
    // EXPECT_EQ goes on after a mismatch, so one run reports every wrong default. Each failure is
    // raised from this same line, and only the name added to the message tells which row it was.
    for (const Default& r : rows) EXPECT_EQ(r.value, r.want) << r.name;
}

// Takes the defaults that are arrays or text, which one double per row cannot hold.
TEST(EngineDefaults, TablesAndText) {
    const Cengine& e = theEngine;
    // These are the values for slots 1 to 8 of m_color_key; slot 0 is not compared. The first four
    // slots hold 1, 112, 2 and 174, the other four 256.
    const int key[8] = {1, 112, 2, 174, 256, 256, 256, 256};
    // These start at slot 0, unlike the keys above, so pen[1] belongs to key[0]. Read by slot, key
    // 1 goes with pen 1, 112 with 2, 2 with 3 and 174 with 4, and the four slots with key 256 have
    // pen 0. Slot 0 holds pen 4 and has no key checked beside it.
    const int pen[9] = {4, 1, 2, 3, 4, 0, 0, 0, 0};
    // The index is shifted by one, and the k printed on failure is that of the local array: a
    // message with 1 is about m_color_key[2].
    for (int k = 0; k < 8; ++k) EXPECT_EQ(e.m_color_key[k + 1], key[k]) << k;
    // There is no shift here, so the printed k is the slot itself. Nine slots are compared, one
    // more than for the keys, because slot 0 is included.
    for (int k = 0; k < 9; ++k) EXPECT_EQ(e.m_color_pen[k], pen[k]) << k;
    const int ip[4] = {192, 168, 0, 252};
    // Compares the raw bytes of four ints at once, with the size taken from the local array. This
    // relies on m_machine_ip holding at least four elements of the same int type; with a narrower
    // element type the bytes would no longer line up. A failure says only that some part differs,
    // not which one.
    EXPECT_EQ(std::memcmp(e.m_machine_ip, ip, sizeof ip), 0);
    // The three pen offset entries start out alike, each with pen 5 and distance 0.1.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(e.m_pen_offset_sp[k], 5);
        // An exact comparison is enough, since the value is expected to come from the same literal
        // and not from a calculation.
        EXPECT_EQ(e.m_pen_offset_dist[k], 0.1);
    }
    // Four tables of 20 slots share this loop. No index is added to the messages, so a failure
    // shows the value found but not its slot.
    for (int k = 0; k < 20; ++k) {
        // The order starts as the plain sequence counted from one: slot 0 holds 1 and slot 19
        // holds 20. A table left at zero would fail at the first slot.
        EXPECT_EQ(e.m_sp_order[k], k + 1);
        // Only the first x corner of each projector zone is looked at here; the other three
        // corners are not covered by this test.
        EXPECT_EQ(e.m_zone_x1[k], 0);
        EXPECT_EQ(e.m_pen_rule_on[k], 0);
        // The upper limit is filled in even though the rule in the same slot is off, so the two
        // defaults are checked separately.
        EXPECT_EQ(e.m_pen_rule_max[k], 9999.0);
    }
    // The count is kept apart from the table: all 20 slots of m_sp_order are filled, yet the count
    // starts at 11.
    EXPECT_EQ(e.m_pen_order_count, 11);
    // In the literal each pair of backslashes is one character, so the path has seven: a dot, a
    // backslash, "file" and a closing backslash. The closing one is part of the expected value,
    // and a default without it would fail. The leading dot makes the path relative to the current
    // directory.
    EXPECT_EQ(e.m_monitor_path, ".\\file\\");
}
