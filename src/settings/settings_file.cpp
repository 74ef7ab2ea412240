// The settings file: the field table of "xparam.dat" that drives both the reader and the
// writer, Cengine::load_params and Cengine::save_params with their checks, and the rules that
// put the settings into a consistent state after every load.
#include "settings/settings_file.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "platform/write_report.h"

namespace vorn {
namespace {

struct Field {
    FieldKind kind;
    int count;
    void* p;
};

Field F(int& v) { return {FieldKind::i32, 1, &v}; }
Field F(double& v) { return {FieldKind::f64, 1, &v}; }
Field F(std::string& v) { return {FieldKind::text, kSettingsTextUnits, &v}; }
template <size_t N>
Field F(int (&a)[N]) { return {FieldKind::i32, int(N), a}; }
template <size_t N>
Field F(double (&a)[N]) { return {FieldKind::f64, int(N), a}; }

// The rows of the table, one per stored field, in file order. That order mixes topics, so the
// table is cut into blocks by row number. The kind and size of a row follow from the member's
// own type, so the reader and the writer cannot drift apart.
auto rows_0_to_79(Csettings& s) {
    return std::to_array<Field>({
        F(s.m_near_dist),                   // 0 near_dist
        F(s.m_other_colors_one_pen),        // 1 dxf_map_other
        F(s.m_color_key),                   // 2 dxf_colors
        F(s.m_color_pen),                   // 3 dxf_color_sp
        F(s.m_monitor_path),                // 4 monitor_dir
        F(s.m_work_x),                      // 5 work_x
        F(s.m_work_y),                      // 6 work_y
        F(s.m_machine_ip),                  // 7 machine_ip
        F(s.m_monitor_plt),                 // 8 monitor_plt
        F(s.m_monitor_dxf),                 // 9 monitor_dxf
        F(s.m_monitor_hpg),                 // 10 monitor_hpg
        F(s.m_auto_send),                   // 11 auto_send
        F(s.m_auto_merge_linked),           // 12 auto_merge_linked
        F(s.m_auto_near_prior),             // 13 auto_near_prior
        F(s.m_close_to_axis),               // 14 auto_close_to_axis
        F(s.m_move_step),                   // 15 move_step
        F(s.m_rotate_step),                 // 16 rotate_step
        F(s.m_offset_dist),                 // 17 offset_dist
        F(s.m_extend_dist),                 // 18 extend_dist
        F(s.m_zoom_scale),                  // 19 zoom_scale
        F(s.m_slot_width),                  // 20 slot_width
        F(s.m_concave_margins),             // 21 concave_margins
        F(s.m_round_radius),                // 22 round_radius
        F(s.m_show_start),                  // 23 show_start
        F(s.m_long_size),                   // 24 long_dist
        F(s.m_reserved_ints_25),            // 25 reserved_ints_25
        F(s.m_auto_del_near),               // 26 auto_del_near
        F(s.m_auto_del_isolate),            // 27 auto_del_isolate
        F(s.m_reserved_int_28),             // 28 reserved_int_28
        F(s.m_text_height),                 // 29 text_height
        F(s.m_param_prompt),                // 30 param_prompt
        F(s.m_cut_gap_pos),                 // 31 node_dist
        F(s.m_concave_slot_radius),         // 32 concave_slot_radius
        F(s.m_concave_slot_width),          // 33 concave_slot_width
        F(s.m_concave_slot_depth),          // 34 concave_slot_depth
        F(s.m_text_angle),                  // 35 text_angle
        F(s.m_concave_corner_rb),           // 36 concave_corner_rb
        F(s.m_concave_corner_rt),           // 37 concave_corner_rt
        F(s.m_concave_slot_round),          // 38 concave_slot_round
        F(s.m_concave_st1),                 // 39 concave_st1
        F(s.m_concave_st2),                 // 40 concave_st2
        F(s.m_concave_st3),                 // 41 concave_st3
        F(s.m_concave_sb1),                 // 42 concave_sb1
        F(s.m_concave_sb2),                 // 43 concave_sb2
        F(s.m_concave_sb3),                 // 44 concave_sb3
        F(s.m_concave_hole_dx),             // 45 concave_hole_dx
        F(s.m_concave_hole_dy),             // 46 concave_hole_dy
        F(s.m_concave_hole_w),              // 47 concave_hole_w
        F(s.m_concave_hole_h),              // 48 concave_hole_h
        F(s.m_concave_hole_round),          // 49 concave_hole_round
        F(s.m_concave_hole_dy2),            // 50 concave_hole_dy2
        F(s.m_paging_on),                   // 51 paging
        F(s.m_offset_in_out),               // 52 mill_radius
        F(s.m_smooth_del_mid),              // 53 auto_del_line_mid
        F(s.m_notch_max_angle),             // 54 notch_max_angle
        F(s.m_notch_max_len),               // 55 notch_max_len
        F(s.m_origin_x),                    // 56 origin_x
        F(s.m_origin_y),                    // 57 origin_y
        F(s.m_i_notch_extend),              // 58 auto_extend_i
        F(s.m_i_notch_sp),                  // 59 i_notch_sp
        F(s.m_auto_v_to_i),                 // 60 auto_v_to_i
        F(s.m_language),                    // 61 language
        F(s.m_ui_scale_index),              // 62 ui_scale_index
        F(s.m_import_pen_map),              // 63 import_pen_map
        F(s.m_mark_mode),                   // 64 page_mark_mode
        F(s.m_feedback),                    // 65 feedback
        F(s.m_auto_u_to_i),                 // 66 auto_u_to_i
        F(s.m_auto_t_to_i),                 // 67 auto_t_to_i
        F(s.m_beams),                       // 68 beams
        F(s.m_inner_number_mode),           // 69 send_order
        F(s.m_last_feed_extra),             // 70 last_page_comp
        F(s.m_auto_del_overlap),            // 71 auto_del_overlap
        F(s.m_auto_merge_near),             // 72 auto_merge_near
        F(s.m_auto_break_long),             // 73 auto_break_long
        F(s.m_auto_anticlockwise),          // 74 auto_anticlockwise
        F(s.m_auto_clockwise),              // 75 auto_clockwise
        F(s.m_up_angle),                    // 76 up_angle
        F(s.m_overcut_dist),                // 77 overcut_dist
        F(s.m_auto_change_start),           // 78 auto_change_start
        F(s.m_auto_do_overcut),             // 79 auto_do_overcut
    });
}

auto rows_80_to_159(Csettings& s) {
    return std::to_array<Field>({
        F(s.m_near_prior_start),            // 80 near_prior_start
        F(s.m_near_prior_judge),            // 81 near_prior_judge
        F(s.m_sort_weight),                 // 82 sort_weight
        F(s.m_mark_pen),                    // 83 order_ignore_sp
        F(s.m_round_max_angle),             // 84 max_round_angle
        F(s.m_auto_del_repeat),             // 85 auto_del_repeat
        F(s.m_auto_rotate),                 // 86 auto_rotate
        F(s.m_auto_optimize),               // 87 auto_optimize
        F(s.m_auto_forward_cut),            // 88 auto_forward_cut
        F(s.m_change_start_mode),           // 89 change_start_mode
        F(s.m_arc_radius_factor),           // 90 dxf_rate
        F(s.m_auto_make_piece),             // 91 auto_make_piece
        F(s.m_auto_insert_mid),             // 92 auto_insert_mid
        F(s.m_auto_round_v),                // 93 auto_round_v
        F(s.m_reserved_int_94),             // 94 reserved_int_94
        F(s.m_link_gap),                    // 95 link_dist
        F(s.m_incline_oblique),             // 96 oblique
        F(s.m_beam2_mode),                  // 97 beam2_mode
        F(s.m_reserved_int_98),             // 98 reserved_int_98
        F(s.m_auto_resize_v),               // 99 auto_resize_v
        F(s.m_v_resize_width),              // 100 v_resize_width
        F(s.m_v_resize_height),             // 101 v_resize_height
        F(s.m_auto_save_after_send),        // 102 auto_save_after_send
        F(s.m_break_long_len),              // 103 break_long_len
        F(s.m_reserved_int_104),            // 104 reserved_int_104
        F(s.m_auto_inner_to_sp1),           // 105 auto_inner_to_sp1
        F(s.m_feed_beam),                   // 106 feed_beam
        F(s.m_beam2_percent),               // 107 beam2_percent
        F(s.m_auto_break_at_workrect),      // 108 auto_break_at_workrect
        F(s.m_overlap_min_len),             // 109 min_overlap
        F(s.m_cad_select),                  // 110 cad_select_mode
        F(s.m_projector_count),             // 111 projector_count
        F(s.m_zone_x1),                     // 112 projector_min_x
        F(s.m_zone_x2),                     // 113 projector_max_x
        F(s.m_zone_y1),                     // 114 projector_min_y
        F(s.m_zone_y2),                     // 115 projector_max_y
        F(s.m_avoid_beam),                  // 116 avoid_beam
        F(s.m_auto_change_start2),          // 117 auto_change_start2
        F(s.m_change_start_mode2),          // 118 change_start_mode2
        F(s.m_overlap_dist),                // 119 overlap_dist
        F(s.m_plt_rate),                    // 120 plt_rate
        F(s.m_sel_color_index),             // 121 finish_color
        F(s.m_notch_min_len),               // 122 notch_min_len
        F(s.m_min_smooth_error),            // 123 smooth_min_error
        F(s.m_show_machine_window),         // 124 show_machine_window
        F(s.m_dot_gap),                     // 125 dot_gap
        F(s.m_dot_adjust_count),            // 126 dot_count
        F(s.m_dot_adjust_dist),             // 127 dot_add_dist
        F(s.m_page_along_y),                // 128 page_along_y
        F(s.m_ui_scale_setting),            // 129 ui_scale
        F(s.m_show_grad),                   // 130 show_grad
        F(s.m_instance_mode),               // 131 instance_mode
        F(s.m_auto_inner_sort),             // 132 auto_inner_sort
        F(s.m_inner_sort_kind),             // 133 inner_sort_kind
        F(s.m_notch_min_angle),             // 134 notch_min_angle
        F(s.m_import_text_mode),            // 135 import_text_mode
        F(s.m_add_file),                    // 136 add_file
        F(s.m_auto_select_t),               // 137 auto_select_t
        F(s.m_inside_click_select),         // 138 piece_select_mode
        F(s.m_center_sequence),             // 139 center_sequence
        F(s.m_add_select),                  // 140 add_select_mode
        F(s.m_t_to_v_width),                // 141 t_to_v_width
        F(s.m_t_to_v_height),               // 142 t_to_v_height
        F(s.m_u_to_v_width),                // 143 u_to_v_width
        F(s.m_u_to_v_height),               // 144 u_to_v_height
        F(s.m_i_to_v_width),                // 145 i_to_v_width
        F(s.m_i_to_v_height),               // 146 i_to_v_height
        F(s.m_auto_t_to_v),                 // 147 auto_t_to_v
        F(s.m_auto_u_to_v),                 // 148 auto_u_to_v
        F(s.m_auto_i_to_v),                 // 149 auto_i_to_v
        F(s.m_v_round_dist),                // 150 v_round_dist
        F(s.m_i_notch_extend_len),          // 151 i_extend_dist
        F(s.m_round_min_angle),             // 152 min_round_angle
        F(s.m_round2_sp1_err),              // 153 round2_sp1_err
        F(s.m_auto_round2_sp1),             // 154 auto_round2_sp1
        F(s.m_round2_sp4_err),              // 155 round2_sp4_err
        F(s.m_auto_round2_sp4),             // 156 auto_round2_sp4
        F(s.m_size_mark_width),             // 157 size_mark_width
        F(s.m_size_mark_height),            // 158 size_mark_height
        F(s.m_size_mark_gap),               // 159 size_mark_gap
    });
}

auto rows_160_to_239(Csettings& s) {
    return std::to_array<Field>({
        F(s.m_size_mark_half_gap),          // 160 size_mark_half_gap
        F(s.m_size_mark_count),             // 161 size_mark_size
        F(s.m_size_mark_halves),            // 162 size_mark_add_half
        F(s.m_size_mark_inner),             // 163 size_mark_inner
        F(s.m_inner_len_max),               // 164 inner_max_dist
        F(s.m_inner_len_min),               // 165 inner_min_dist
        F(s.m_short_size),                  // 166 short_dist
        F(s.m_short_seg_max),               // 167 short_seg_max_dist
        F(s.m_short_seg_min),               // 168 short_seg_min_dist
        F(s.m_chord_tol),                   // 169 delete_point_error
        F(s.m_smooth_error),                // 170 smooth_max_error
        F(s.m_adjust_last_page),            // 171 adjust_last_page
        F(s.m_smooth_max_angle),            // 172 smooth_max_angle
        F(s.m_smooth_max_seg),              // 173 smooth_max_dist
        F(s.m_del_monitor),                 // 174 del_monitor
        F(s.m_smooth_min_angle),            // 175 smooth_min_angle
        F(s.m_big_font_choice),             // 176 big_font_choice
        F(s.m_ascii_font_choice),           // 177 ascii_font_choice
        F(s.m_comp_pen_min),                // 178 forward_cut_min_sp
        F(s.m_comp_pen_max),                // 179 forward_cut_max_sp
        F(s.m_round_dist),                  // 180 round_dist
        F(s.m_auto_round1_sp4),             // 181 auto_round1_sp4
        F(s.m_round2_sp1_max_angle),        // 182 round2_sp1_max_angle
        F(s.m_round2_sp4_max_angle),        // 183 round2_sp4_max_angle
        F(s.m_round1_sp4_dist),             // 184 round1_sp4_dist
        F(s.m_i_notch_angle_err),           // 185 i_angle_error
        F(s.m_arc_mode),                    // 186 arc_mode
        F(s.m_tool_type1),                  // 187 optimize_execute1
        F(s.m_show_penup),                  // 188 show_penup
        F(s.m_draw_to_end),                 // 189 draw_to_end
        F(s.m_port),                        // 190 port
        F(s.m_auto_v_to_v),                 // 191 auto_v_to_v
        F(s.m_sync_projector),              // 192 sync_projector
        F(s.m_inner_pen_max),               // 193 inner_max_sp
        F(s.m_inner_pen_min),               // 194 inner_min_sp
        F(s.m_auto_form_arc),               // 195 auto_form_arc
        F(s.m_auto_form_long_line),         // 196 auto_form_long_line
        F(s.m_long_line_min),               // 197 form_line_min_dist
        F(s.m_long_line_angle),             // 198 form_line_max_angle
        F(s.m_arc_max_seg),                 // 199 form_arc_max_dist
        F(s.m_import_encoding),             // 200 import_encoding
        F(s.m_auto_del_frame),              // 201 auto_del_frame
        F(s.m_outer_frame_min),             // 202 del_frame_size
        F(s.m_z_max_len),                   // 203 z_shape_max_dist
        F(s.m_z_min_angle),                 // 204 z_shape_min_angle
        F(s.m_z_max_angle),                 // 205 z_shape_max_angle
        F(s.m_z_del_two),                   // 206 z_shape_del_two
        F(s.m_sharp_max_error),             // 207 sharp_max_error
        F(s.m_sharp_max_angle),             // 208 sharp_max_angle
        F(s.m_sharp_after_angle),           // 209 sharp_min_after_angle
        F(s.m_pen_offset_dist[0]),          // 210 offset_pen_dist1
        F(s.m_pen_offset_sp[0]),            // 211 offset_pen1
        F(s.m_pen_offset_type),             // 212 offset_kind
        F(s.m_head_distance),               // 213 head_distance
        F(s.m_show_sequence),               // 214 show_sequence
        F(s.m_pen_offset_sp[1]),            // 215 offset_pen2
        F(s.m_ask_on_exit),                 // 216 send_to_wex
        F(s.m_drag_move),                   // 217 drag_move
        F(s.m_reserved_int_218),            // 218 reserved_int_218
        F(s.m_industry_process),            // 219 industry_process
        F(s.m_machine_orientation),         // 220 machine_orientation
        F(s.m_near_prior_consider),         // 221 near_prior_consider
        F(s.m_auto_insert_smooth),          // 222 auto_insert_smooth
        F(s.m_pen_rule_on),                 // 223 pen_rule_enable
        F(s.m_pen_rule_kind),               // 224 pen_rule_measure
        F(s.m_pen_rule_min),                // 225 pen_rule_min
        F(s.m_pen_rule_max),                // 226 pen_rule_max
        F(s.m_pen_rule_closed),             // 227 pen_rule_shape
        F(s.m_pen_rule_pen),                // 228 pen_rule_sp
        F(s.m_send_binary),                 // 229 send_binary
        F(s.m_pen_offset_sp[2]),            // 230 offset_pen3
        F(s.m_beam3_percent),               // 231 beam3_percent
        F(s.m_head_distance_y),             // 232 head_distance_y
        F(s.m_sort_prior),                  // 233 sort_prior
        F(s.m_history_on),                  // 234 history_on
        F(s.m_auto_mean_smooth),            // 235 auto_mean_smooth
        F(s.m_smooth_passes),               // 236 mean_smooth_passes
        F(s.m_z_max_error),                 // 237 z_shape_max_error
        F(s.m_auto_outer_to_sp4),           // 238 auto_outer_to_sp4
        F(s.m_auto_select_i),               // 239 auto_select_i
    });
}

auto rows_240_to_309(Csettings& s) {
    return std::to_array<Field>({
        F(s.m_auto_short_to_sp1),           // 240 auto_short_to_sp1
        F(s.m_last_page_closed_only),       // 241 only_closed
        F(s.m_next_page_prior),             // 242 next_page_prior
        F(s.m_sp_order),                    // 243 sp_order
        F(s.m_special_mode),                // 244 special_mode
        F(s.m_pen_offset_dist[1]),          // 245 offset_pen_dist2
        F(s.m_pen_offset_dist[2]),          // 246 offset_pen_dist3
        F(s.m_sort_make_piece),             // 247 sort_make_piece
        F(s.m_sort_zone_mode),              // 248 sort_zone_mode
        F(s.m_zone_gap),                    // 249 sort_zone_gap
        F(s.m_few_send_near),               // 250 few_send_near
        F(s.m_gbr_m43_sp),                  // 251 gbr_m43_sp
        F(s.m_gbr_m44_sp),                  // 252 gbr_m44_sp
        F(s.m_gbr_m45_sp),                  // 253 gbr_m45_sp
        F(s.m_gbr_m43_dia),                 // 254 gbr_m43_dia
        F(s.m_gbr_m44_dia),                 // 255 gbr_m44_dia
        F(s.m_gbr_m45_dia),                 // 256 gbr_m45_dia
        F(s.m_gbr_d1_sp),                   // 257 gbr_d1_sp
        F(s.m_gbr_m14_sp),                  // 258 gbr_m14_sp
        F(s.m_gbr_line_scale),              // 259 gbr_line_scale
        F(s.m_nearby_dist),                 // 260 nearby_dist
        F(s.m_edit_execute),                // 261 edit_execute
        F(s.m_tool_type2),                  // 262 optimize_execute2
        F(s.m_no_send_sp),                  // 263 no_send_sp
        F(s.m_mark_size),                   // 264 mark_diameter
        F(s.m_overcut_angle),               // 265 overcut_angle
        F(s.m_bmp_corners_a),               // 266 bmp_corners_a
        F(s.m_bmp_corners_b),               // 267 bmp_corners_b
        F(s.m_bmp_show_style),              // 268 bmp_show_style
        F(s.m_bmp_rotate_type),             // 269 bmp_rotate_type
        F(s.m_label_type),                  // 270 label_type
        F(s.m_label_check_status),          // 271 label_check_status
        F(s.m_label_link),                  // 272 label_link
        F(s.m_add_file_gap),                // 273 add_file_gap
        F(s.m_one_page_send),               // 274 send_one_page
        F(s.m_copy_add),                    // 275 copy_add
        F(s.m_label_font_double),           // 276 label_font_double
        F(s.m_straight_limit_angle),        // 277 straight_limit_angle
        F(s.m_auto_overcut_mode),           // 278 auto_overcut_mode
        F(s.m_auto_select_v),               // 279 auto_select_v
        F(s.m_add_file_remain_workrect),    // 280 add_file_remain_workrect
        F(s.m_layout_vertical),             // 281 layout_vertical
        F(s.m_panel_start_tab),             // 282 panel_start_tab
        F(s.m_show_toolbar1),               // 283 show_toolbar1
        F(s.m_show_toolbar2),               // 284 show_toolbar2
        F(s.m_print_type),                  // 285 print_type
        F(s.m_print_sp),                    // 286 print_sp
        F(s.m_send_to_several),             // 287 send_to_several
        F(s.m_label_behind),                // 288 label_behind
        F(s.m_notch_include_sp1),           // 289 notch_include_sp1
        F(s.m_label_skip_pen),              // 290 label_ignore_sp
        F(s.m_notch_no_outer),              // 291 notch_no_find_outer
        F(s.m_text_behind),                 // 292 text_behind
        F(s.m_text_behind_corner),          // 293 text_behind_corner
        F(s.m_text_center),                 // 294 text_center
        F(s.m_text_piece_size),             // 295 text_piece_size
        F(s.m_text_new_line),               // 296 text_new_line
        F(s.m_industry_no_auto_show),       // 297 industry_no_auto_show
        F(s.m_accuracy_level),              // 298 accuracy_level
        F(s.m_camera_ip),                   // 299 camera_ip
        F(s.m_label_paper_out),             // 300 label_paper_out
        F(s.m_page_len_setting),            // 301 page_length
        F(s.m_display_unit),                // 302 display_unit
        F(s.m_exe_flow),                    // 303 exe_flow
        F(s.m_show_menu),                   // 304 show_menu
        F(s.m_several_pick_from_list),      // 305 several_pick_from_list
        F(s.m_several_first_ip),            // 306 several_first_ip
        F(s.m_several_count),               // 307 several_count
        F(s.m_label_ip),                    // 308 label_ip
        F(s.m_delete_after_send),           // 309 delete_after_send
    });
}

// The blocks one after the other; a row left out or one too many is a compile error.
template <size_t... N>
std::array<Field, kSettingsFieldCount> stored_rows(const std::array<Field, N>&... blocks) {
    static_assert((N + ...) == kSettingsFieldCount, "one row for every stored field");
    std::array<Field, kSettingsFieldCount> all{};
    auto out = all.begin();
    ((out = std::copy(blocks.begin(), blocks.end(), out)), ...);
    return all;
}

std::array<Field, kSettingsFieldCount> fields(Csettings& s) {
    return stored_rows(rows_0_to_79(s), rows_80_to_159(s), rows_160_to_239(s), rows_240_to_309(s));
}

// The folder text as stored: at most 999 code units (never half a surrogate pair), then zeros.
std::string text_to_record(const std::string& utf8) {
    std::string u = utf8_to_utf16le(utf8);
    size_t units = u.size() / 2;
    const size_t max_units = kSettingsTextUnits - 1;
    if (units > max_units) {
        units = max_units;
        unsigned last = uint8_t(u[2 * units - 2]) | unsigned(uint8_t(u[2 * units - 1])) << 8;
        if (last >= 0xD800 && last <= 0xDBFF) --units;
    }
    u.resize(2 * units);
    u.resize(2 * kSettingsTextUnits, '\0');
    return u;
}

// A stored text ends at its first terminator; one that has none ends before its last unit.
std::string text_from_record(std::string_view bytes) {
    size_t units = 0;
    while (units < kSettingsTextUnits - 1 && (bytes[2 * units] || bytes[2 * units + 1])) ++units;
    return utf16le_to_utf8(bytes.substr(0, 2 * units));
}

}  // namespace

std::vector<FieldShape> settings_layout() {
    Csettings s;
    std::vector<FieldShape> out;
    for (const Field& f : fields(s)) out.push_back({f.kind, f.count});
    return out;
}

std::string write_settings_record(const Csettings& s) {
    // The table needs writable members to serve the reader too; writing only reads them.
    auto table = fields(const_cast<Csettings&>(s));
    ByteWriter w;
    for (const Field& f : table) {
        switch (f.kind) {
            case FieldKind::i32: w.i32(static_cast<const int*>(f.p), f.count); break;
            case FieldKind::f64: w.f64(static_cast<const double*>(f.p), f.count); break;
            case FieldKind::text: {
                const std::string t = text_to_record(*static_cast<const std::string*>(f.p));
                w.bytes(t.data(), t.size());
                break;
            }
        }
    }
    return std::move(w.data());
}

int read_settings_record(ByteReader& r, Csettings& s, int first_field) {
    auto table = fields(s);
    int done = 0;
    for (int i = first_field; i < kSettingsFieldCount; ++i) {
        const Field& f = table[i];
        for (int k = 0; k < f.count; ++k) {
            bool ok = true;
            switch (f.kind) {
                case FieldKind::i32: ok = r.i32(static_cast<int*>(f.p) + k); break;
                case FieldKind::f64: {
                    // A value that is no number (a damaged file) keeps the one the field had.
                    double v = 0;
                    ok = r.f64(&v);
                    if (ok && std::isfinite(v)) static_cast<double*>(f.p)[k] = v;
                    break;
                }
                case FieldKind::text: {
                    std::string bytes(2 * kSettingsTextUnits, '\0');
                    ok = r.bytes(bytes.data(), bytes.size());
                    if (ok) *static_cast<std::string*>(f.p) = text_from_record(bytes);
                    k = f.count;
                    break;
                }
            }
            if (!ok) return done;
        }
        ++done;
    }
    return done;
}

}  // namespace vorn

namespace {

// A settings file is 5464 bytes (5472 with the header); anything far larger is not one.
constexpr size_t kMaxSettingsFile = 64 * 1024;

std::string params_name(int type) {
    switch (type) {
        case 0: return "xparam.dat";
        case 1: return "xparam.bak";
        case 10: return "xparam2.dat";
        case 11: return "xparam2.bak";
        default: return "";  // no such file: the program folder itself cannot be opened as one
    }
}

bool has_header(int type) { return type >= 10 && type <= 19; }

// Interface scale: from the screen's resolution when the setting is "auto", else from the
// chosen step.
void derive_ui_scale(Cengine& e, int dpi) {
    if (e.m_ui_scale_setting == 2) {
        static const int upper[7] = {99, 124, 148, 172, 196, 220, 244};
        int index = 7;
        for (int i = 0; i < 7; ++i)
            if (dpi <= upper[i]) {
                index = i;
                break;
            }
        e.m_ui_scale_index = index;
        e.m_ui_factor = dpi / 96.0;
        return;
    }
    if (e.m_ui_scale_setting == 0 || e.m_ui_scale_setting == 1)
        e.m_ui_scale_index = e.m_ui_scale_setting;
    else if (e.m_ui_scale_setting > 2)
        e.m_ui_scale_index = e.m_ui_scale_setting - 1;
    static const double factor[8] = {1.0, 1.25, 1.5, 1.75, 2.0, 2.25, 2.5, 3.0};
    int i = e.m_ui_scale_index;
    e.m_ui_factor = i >= 0 && i < 8 ? factor[i] : 4.0;
}

// Settings forced after every successful load, in this order.
void apply_after_load(Cengine& e) {
    derive_ui_scale(e, vorn::screen_dpi());
    e.m_ui_scale_derived = true;
    if (e.m_layout_vertical == 0) e.m_show_menu = 1;
    e.apply_accuracy_level();
    e.m_feedback = 0;
    e.m_show_start = 0;
    e.m_param_prompt = 1;
    e.m_inside_click_select = 1;
    if (e.m_special_mode != kSpecialUnlocked) e.m_drag_move = 0;
    e.m_show_nodes = 0;
    e.m_arc_mode = 0;
    if (e.m_special_mode != kSpecialLastPageClosedOnly) e.m_last_page_closed_only = 0;
    if (e.m_special_mode == kSpecialInkjetHandOff)
        e.m_print_type = 1;
    else if (e.m_print_type == 1)
        e.m_print_type = 0;
    if (e.m_special_mode == kSpecialLabelMachine)
        e.m_label_link = 1;
    else if (e.m_label_link == 1)
        e.m_label_link = 0;
    if (e.m_special_mode != kSpecialUnlocked) {
        if (e.m_display_unit != 0) {
            e.m_one_page_send = 0;
            e.m_copy_add = 0;
            e.m_notch_no_outer = 0;
        } else {
            e.m_plt_rate = 1.0;
        }
    }
    if (e.m_special_mode != kSpecialRepeatedMarks && e.m_mark_mode == 2) e.m_mark_mode = 1;
    if (e.m_up_angle > 160 || e.m_up_angle < 20) e.m_up_angle = 40;
    if (e.m_overcut_angle > 175 || e.m_overcut_angle < 20) e.m_overcut_angle = 60;
    if (e.m_beams > 1) {
        e.m_instance_mode = 0;
        e.m_adjust_last_page = 0;
        e.m_mark_mode = 0;
    }
    if (e.m_beams == 2 || e.m_beams == 3) {
        e.m_sort_prior = 1;
        e.m_auto_near_prior = 0;
        if (e.m_auto_break_long) e.m_inner_number_mode = 5;
    } else if (e.m_inner_number_mode == 5) {
        e.m_inner_number_mode = 0;
    }
    if (e.m_near_dist < 0.03) e.m_near_dist = 0.03;
    if (e.m_chord_tol < 0.0003) e.m_chord_tol = 0.0003;
}

}  // namespace

void vorn::rederive_ui_scale(Cengine& e, int dpi) {
    if (e.m_ui_scale_derived && e.m_ui_scale_setting == 2) derive_ui_scale(e, dpi);
}

int Cengine::save_params(int selector) {
    const std::string path = m_exe_dir + params_name(selector);
    // A near distance the reader would refuse is never stored.
    const double kept = m_near_dist;
    if (!(m_near_dist >= 0.01 && m_near_dist <= 5)) m_near_dist = 0.16;
    vorn::ByteWriter w;
    if (has_header(selector)) {
        w.i32(1001);
        w.i32(0);
    }
    w.data() += vorn::write_settings_record(*this);
    if (!vorn::write_file_reported(path, w.data())) {
        m_near_dist = kept;  // nothing was written, so nothing changed
        return 1;
    }
    return 0;
}

int Cengine::load_params(int selector) {
    const std::string path = m_exe_dir + params_name(selector);
    std::string data;
    switch (vorn::read_file(path, &data, kMaxSettingsFile)) {
        case vorn::ReadResult::ok: break;
        case vorn::ReadResult::too_large: return 2;
        default: return 1;
    }
    vorn::ByteReader r(data);
    if (has_header(selector)) {
        int32_t magic = 0, unused = 0;
        if (!r.i32(&magic) || !r.i32(&unused) || magic != 1001) return 2;
    }
    // The near distance doubles as the file's sanity check: a file that does not start with a
    // plausible one is not read at all.
    double near = 0;
    if (!r.f64(&near) || !(near >= 0.009 && near <= 5.01)) {
        m_near_dist = 0.16;
        return 2;
    }
    m_near_dist = near;
    vorn::read_settings_record(r, *this, 1);
    apply_after_load(*this);
    if (selector != 0) save_params(0);  // a backup that was read becomes the main file again
    return 0;
}

int Cengine::apply_accuracy_level() {
    static const double near[11] = {3.0, 2.0, 1.0, 0.5, 0.3, 0.2, 0.15, 0.1, 0.08, 0.06, 0.04};
    static const double chord[11] = {0.5, 0.2, 0.1, 0.05, 0.03, 0.02, 0.015, 0.01, 0.005, 0.002, 0.001};
    if (m_accuracy_level >= 1 && m_accuracy_level <= 11) {
        m_near_dist = near[m_accuracy_level - 1];
        m_chord_tol = chord[m_accuracy_level - 1];
    }
    return 0;
}
