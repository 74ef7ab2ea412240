// The settings of the engine as plain members with their starting values. Cengine derives from
// this record so every setting keeps its engine name (Cengine::m_near_dist). The stored block
// follows the order of "xparam.dat"; the file's own field table is in settings_file.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace vorn {
// Windows colour value 0x00BBGGRR, the form the colour tables keep.
constexpr uint32_t rgb(int r, int g, int b) {
    return uint32_t(r & 0xff) | uint32_t(g & 0xff) << 8 | uint32_t(b & 0xff) << 16;
}
}  // namespace vorn

struct Csettings {
    // ---- Stored in the settings file ----
    double m_near_dist = 0.2;
    int m_other_colors_one_pen = 0;
    int m_color_key[9] = {0, 1, 112, 2, 174, 256, 256, 256, 256};  // row k in element k
    int m_color_pen[9] = {4, 1, 2, 3, 4, 0, 0, 0, 0};
    std::string m_monitor_path = ".\\file\\";  // as typed; UTF-16LE[1000] in the file
    int m_work_x = 2400;
    int m_work_y = 1500;
    int m_machine_ip[4] = {192, 168, 0, 252};
    int m_monitor_plt = 1;
    int m_monitor_dxf = 0;
    int m_monitor_hpg = 0;
    int m_auto_send = 0;
    int m_auto_merge_linked = 0;
    int m_auto_near_prior = 0;
    int m_close_to_axis = 1;
    double m_move_step = 2.0;
    double m_rotate_step = 5.0;
    double m_offset_dist = 2.0;
    double m_extend_dist = 8.0;
    double m_zoom_scale = 1.0;
    double m_slot_width = 6.0;
    double m_concave_margins[4] = {10, 10, 10, 10};
    double m_round_radius = 5.0;
    int m_show_start = 0;
    double m_long_size = 200.0;
    int m_reserved_ints_25[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int m_auto_del_near = 1;
    int m_auto_del_isolate = 1;
    int m_reserved_int_28 = 1;
    double m_text_height = 10.0;
    int m_param_prompt = 1;
    double m_cut_gap_pos = 8.0;
    double m_concave_slot_radius = 5.0;
    double m_concave_slot_width = 10.0;
    double m_concave_slot_depth = 20.0;
    double m_text_angle = 0.0;
    double m_concave_corner_rb = 0.0;
    double m_concave_corner_rt = 0.0;
    int m_concave_slot_round = 0;
    double m_concave_st1 = 0.0;
    double m_concave_st2 = 0.0;
    double m_concave_st3 = 0.0;
    double m_concave_sb1 = 0.0;
    double m_concave_sb2 = 0.0;
    double m_concave_sb3 = 0.0;
    double m_concave_hole_dx = 0.0;
    double m_concave_hole_dy = 0.0;
    double m_concave_hole_w = 0.0;
    double m_concave_hole_h = 0.0;
    int m_concave_hole_round = 0;
    double m_concave_hole_dy2 = 0.0;
    int m_paging_on = 0;
    double m_offset_in_out = 1.5;
    int m_smooth_del_mid = 1;
    double m_notch_max_angle = 155.0;
    double m_notch_max_len = 12.0;
    double m_origin_x = 0.0;
    double m_origin_y = 0.0;
    int m_i_notch_extend = 0;
    int m_i_notch_sp = 2;
    int m_auto_v_to_i = 0;
    int m_language = 0;
    int m_ui_scale_index = 0;
    int m_import_pen_map = 0;
    int m_mark_mode = 0;
    int m_feedback = 0;
    int m_auto_u_to_i = 0;
    int m_auto_t_to_i = 0;
    int m_beams = 0;
    int m_inner_number_mode = 0;
    double m_last_feed_extra = 0.12;
    int m_auto_del_overlap = 0;
    int m_auto_merge_near = 1;
    int m_auto_break_long = 1;
    int m_auto_anticlockwise = 0;
    int m_auto_clockwise = 0;
    double m_up_angle = 60.0;
    double m_overcut_dist = -3.5;
    int m_auto_change_start = 0;
    int m_auto_do_overcut = 0;
    int m_near_prior_start = 0;
    int m_near_prior_judge = 1;
    double m_sort_weight = 6.0;
    int m_mark_pen = 7;
    double m_round_max_angle = 140.0;
    int m_auto_del_repeat = 1;
    int m_auto_rotate = 0;
    int m_auto_optimize = 0;
    int m_auto_forward_cut = 0;
    int m_change_start_mode = 2;
    double m_arc_radius_factor = 1.0;
    int m_auto_make_piece = 1;
    int m_auto_insert_mid = 0;
    int m_auto_round_v = 0;
    int m_reserved_int_94 = 0;
    double m_link_gap = 2.0;
    double m_incline_oblique = 0.0;
    int m_beam2_mode = 0;
    int m_reserved_int_98 = 0;
    int m_auto_resize_v = 0;
    double m_v_resize_width = 8.0;
    double m_v_resize_height = 4.0;
    int m_auto_save_after_send = 0;
    double m_break_long_len = 450.0;
    int m_reserved_int_104 = 0;
    int m_auto_inner_to_sp1 = 0;
    int m_feed_beam = 1;
    double m_beam2_percent = 48.0;
    int m_auto_break_at_workrect = 0;
    double m_overlap_min_len = 3.0;
    int m_cad_select = 0;
    int m_projector_count = 0;
    int m_zone_x1[20] = {};
    int m_zone_x2[20] = {};
    int m_zone_y1[20] = {};
    int m_zone_y2[20] = {};
    int m_avoid_beam = 0;
    int m_auto_change_start2 = 0;
    int m_change_start_mode2 = 2;
    double m_overlap_dist = 0.2;
    double m_plt_rate = 1.0;
    int m_sel_color_index = 0;
    double m_notch_min_len = 0.5;
    double m_min_smooth_error = 0.01;
    int m_show_machine_window = 1;
    double m_dot_gap = 3.0;
    int m_dot_adjust_count = 5;
    double m_dot_adjust_dist = 1.8;
    int m_page_along_y = 0;
    int m_ui_scale_setting = 2;
    int m_show_grad = 0;
    int m_instance_mode = 0;
    int m_auto_inner_sort = 0;
    int m_inner_sort_kind = 0;
    double m_notch_min_angle = 10.0;
    int m_import_text_mode = 0;
    int m_add_file = 0;
    int m_auto_select_t = 0;
    int m_inside_click_select = 1;
    int m_center_sequence = 1;
    int m_add_select = 0;
    double m_t_to_v_width = 8.0;
    double m_t_to_v_height = 4.0;
    double m_u_to_v_width = 8.0;
    double m_u_to_v_height = 4.0;
    double m_i_to_v_width = 8.0;
    double m_i_to_v_height = 4.0;
    int m_auto_t_to_v = 0;
    int m_auto_u_to_v = 0;
    int m_auto_i_to_v = 0;
    double m_v_round_dist = 0.8;
    double m_i_notch_extend_len = 15.0;
    double m_round_min_angle = 15.0;
    double m_round2_sp1_err = 0.5;
    int m_auto_round2_sp1 = 0;
    double m_round2_sp4_err = 0.1;
    int m_auto_round2_sp4 = 0;
    double m_size_mark_width = 3.0;
    double m_size_mark_height = 3.0;
    double m_size_mark_gap = 2.0;
    double m_size_mark_half_gap = 4.0;
    int m_size_mark_count = 37;
    int m_size_mark_halves = 0;
    int m_size_mark_inner = 1;
    double m_inner_len_max = 5000.0;
    double m_inner_len_min = 0.01;
    double m_short_size = 15.0;
    double m_short_seg_max = 10.0;
    double m_short_seg_min = 1.0;
    double m_chord_tol = 0.02;
    double m_smooth_error = 0.3;
    int m_adjust_last_page = 0;
    double m_smooth_max_angle = 85.0;
    double m_smooth_max_seg = 25.0;
    int m_del_monitor = 0;
    double m_smooth_min_angle = 4.0;
    int m_big_font_choice = 0;
    int m_ascii_font_choice = 0;
    int m_comp_pen_min = 3;
    int m_comp_pen_max = 8;
    double m_round_dist = 1.0;
    int m_auto_round1_sp4 = 0;
    double m_round2_sp1_max_angle = 140.0;
    double m_round2_sp4_max_angle = 80.0;
    double m_round1_sp4_dist = 80.0;
    double m_i_notch_angle_err = 20.0;
    int m_arc_mode = 0;
    int m_tool_type1 = 0;
    int m_show_penup = 1;
    int m_draw_to_end = 1;
    int m_port = 1234;
    int m_auto_v_to_v = 0;
    int m_sync_projector = 0;
    int m_inner_pen_max = 8;
    int m_inner_pen_min = 3;
    int m_auto_form_arc = 0;
    int m_auto_form_long_line = 0;
    double m_long_line_min = 60.0;
    double m_long_line_angle = 5.0;
    double m_arc_max_seg = 350.0;
    int m_import_encoding = 1;
    int m_auto_del_frame = 0;
    double m_outer_frame_min = 900.0;
    double m_z_max_len = 40.0;
    double m_z_min_angle = 70.0;
    double m_z_max_angle = 180.0;
    int m_z_del_two = 0;
    double m_sharp_max_error = 3.0;
    double m_sharp_max_angle = 120.0;
    double m_sharp_after_angle = 30.0;
    // The three offset-by-pen pairs are scattered in the file; here they are arrays.
    double m_pen_offset_dist[3] = {0.1, 0.1, 0.1};
    int m_pen_offset_sp[3] = {5, 5, 5};
    int m_pen_offset_type = 0;
    double m_head_distance = 400.0;
    int m_show_sequence = 0;
    int m_ask_on_exit = 0;
    int m_drag_move = 0;
    int m_reserved_int_218 = 0;
    int m_industry_process = 0;
    int m_machine_orientation = 0;
    int m_near_prior_consider = 0;
    int m_auto_insert_smooth = 0;
    int m_pen_rule_on[20] = {};
    int m_pen_rule_kind[20] = {};
    double m_pen_rule_min[20] = {};
    double m_pen_rule_max[20] = {9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999,
                                 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999};
    int m_pen_rule_closed[20] = {};
    int m_pen_rule_pen[20] = {};
    int m_send_binary = 1;
    double m_beam3_percent = 48.0;
    double m_head_distance_y = 300.0;
    int m_sort_prior = 1;
    int m_history_on = 1;
    int m_auto_mean_smooth = 0;
    int m_smooth_passes = 2;
    double m_z_max_error = 3.0;
    int m_auto_outer_to_sp4 = 0;
    int m_auto_select_i = 0;
    int m_auto_short_to_sp1 = 0;
    int m_last_page_closed_only = 0;
    int m_next_page_prior = 1;
    // Only a loaded file replaces the pen order; its entry count is not stored.
    int m_sp_order[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    int m_special_mode = 0;
    int m_sort_make_piece = 1;
    int m_sort_zone_mode = 0;
    double m_zone_gap = 40.0;
    int m_few_send_near = 0;
    int m_gbr_m43_sp = 2;
    int m_gbr_m44_sp = 2;
    int m_gbr_m45_sp = 3;
    double m_gbr_m43_dia = 3.0;
    double m_gbr_m44_dia = 6.0;
    double m_gbr_m45_dia = 8.0;
    int m_gbr_d1_sp = 1;
    int m_gbr_m14_sp = 4;
    double m_gbr_line_scale = 1.0;
    double m_nearby_dist = 6.0;
    int m_edit_execute = 0;
    int m_tool_type2 = 0;
    int m_no_send_sp = 0;
    double m_mark_size = 6.0;
    double m_overcut_angle = 110.0;
    double m_bmp_corners_a[40] = {};
    double m_bmp_corners_b[40] = {};
    int m_bmp_show_style = 0;
    int m_bmp_rotate_type = 0;
    int m_label_type = 0;
    int m_label_check_status = 0;
    int m_label_link = 0;
    double m_add_file_gap = 5.0;
    int m_one_page_send = 0;
    int m_copy_add = 0;
    int m_label_font_double = 0;
    double m_straight_limit_angle = 12.0;
    int m_auto_overcut_mode = 0;
    int m_auto_select_v = 0;
    int m_add_file_remain_workrect = 0;
    int m_layout_vertical = 1;
    int m_panel_start_tab = 0;
    int m_show_toolbar1 = 1;
    int m_show_toolbar2 = 1;
    int m_print_type = 0;
    int m_print_sp = 9;
    int m_send_to_several = 0;
    int m_label_behind = 0;
    int m_notch_include_sp1 = 1;
    int m_label_skip_pen = 5;
    int m_notch_no_outer = 0;
    int m_text_behind = 0;
    int m_text_behind_corner = 0;
    int m_text_center = 0;
    int m_text_piece_size = 0;
    int m_text_new_line = 1;
    int m_industry_no_auto_show = 1;
    int m_accuracy_level = 0;
    int m_camera_ip[4] = {192, 168, 0, 123};
    int m_label_paper_out = 0;
    double m_page_len_setting = 0.0;
    int m_display_unit = 0;
    int m_exe_flow = 0;
    int m_show_menu = 1;
    int m_several_pick_from_list = 0;
    int m_several_first_ip = 0;
    int m_several_count = 4;
    int m_label_ip[4] = {192, 168, 1, 87};
    int m_delete_after_send = 0;

    // ---- Kept only while the program runs (never stored) ----
    int m_overcut_only_sel = 0;
    int m_size_decimals = 0;
    int m_size_text_size = 160;
    int m_antialias = 1;
    int m_consider_other = 1;
    double m_dash_gap = 6.0;
    double m_dash_line = 4.0;
    double m_merge_angle = 180.0;
    double m_hole_step = 10.0;
    double m_hole_radius = 1.0;
    double m_hole_margin = 0.0;
    int m_hole_interlace = 1;
    double m_mark_cut_size = 8.0;
    int m_mark_cut_pen = 4;
    double m_link_angle = 20.0;
    int m_extend_steps = 1;
    double m_extend_angle = 0.0;
    int m_corner_concave = 0;
    int m_hole_sp = 3;
    double m_hole_max_size = 32.0;
    int m_text_mark_sp = 0;
    double m_text_mark_max_size = 36.0;
    int m_fill_closed_outer = 0;
    double m_curve_pt_gap = 0.3;
    double m_curve_pt_len = 6.0;
    double m_nest_gap = 0.0;
    double m_chamfer_size[2] = {10.0, 20.0};
    double m_axis_line_len = 100.0;
    int m_offset_join = 2;
    int m_offset_keep = 1;
    int m_offset_pen = 0;
    int m_cross_pen = 7;
    double m_round_error = 0.5;
    int m_round_error_sel = 1;
    double m_incline_dist = 0.0;
    double m_same_len_tol = 5.0;
    double m_penup_link_gap = 20.0;
    double m_view_scale = 0.32;
    int m_show_nodes = 0;  // the view's "show end" switch
    int m_show_piece_rect = 0;
    int m_pce_version = 4;
    int m_rect_all_inside = 0;
    double m_up_angle_max = 181.0;
    double m_mid_point_gap = 200.0;
    double m_last_feed_fixed = 0.0;
    double m_cross_slack = 3.0;
    int m_pen_offset_clean = 1;
    int m_pen_order_count = 11;  // entries of m_sp_order in use

    // ---- Colour tables (kept only while the program runs) ----
    // Pens SP0 to SP11; entries 12 to 19 start black.
    uint32_t m_pen_colors[20] = {
        vorn::rgb(90, 90, 90), vorn::rgb(255, 0, 0), vorn::rgb(255, 255, 0),
        vorn::rgb(0, 255, 0), vorn::rgb(0, 255, 255), vorn::rgb(0, 0, 255),
        vorn::rgb(255, 0, 255), vorn::rgb(255, 255, 255), vorn::rgb(182, 182, 182),
        vorn::rgb(0, 110, 110), vorn::rgb(155, 0, 155), vorn::rgb(158, 0, 0)};
    uint32_t m_sel_pen_colors[20] = {
        vorn::rgb(80, 80, 80), vorn::rgb(245, 0, 0), vorn::rgb(245, 245, 0),
        vorn::rgb(0, 250, 0), vorn::rgb(0, 250, 250), vorn::rgb(0, 0, 245),
        vorn::rgb(245, 0, 245), vorn::rgb(250, 250, 250), vorn::rgb(182, 182, 182),
        vorn::rgb(0, 110, 110), vorn::rgb(155, 0, 155), vorn::rgb(158, 0, 0)};
    // Painting reads fill indices 1 to 29; entries past 21 start black.
    uint32_t m_fill_colors[30] = {
        vorn::rgb(0, 0, 0), vorn::rgb(190, 0, 0), vorn::rgb(0, 190, 0),
        vorn::rgb(0, 0, 190), vorn::rgb(120, 120, 0), vorn::rgb(0, 120, 120),
        vorn::rgb(120, 0, 120), vorn::rgb(80, 80, 80), vorn::rgb(240, 0, 0),
        vorn::rgb(0, 240, 0), vorn::rgb(0, 0, 240), vorn::rgb(190, 190, 0),
        vorn::rgb(0, 190, 190), vorn::rgb(190, 0, 190), vorn::rgb(120, 120, 120),
        vorn::rgb(120, 0, 0), vorn::rgb(0, 120, 0), vorn::rgb(0, 0, 120),
        vorn::rgb(80, 80, 0), vorn::rgb(0, 80, 80), vorn::rgb(80, 0, 80),
        vorn::rgb(50, 50, 50)};
};
