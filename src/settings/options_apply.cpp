// The options dialogs' drivers after OK: values back, the corrections and exclusive steps that
// keep dependent settings consistent, both settings files, and what the change needs applied
// (pages split again, captions renewed, a restart). The dialogs themselves are in ui/.
#include "settings/options_apply.h"

#include <cmath>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/operator.h"
#include "platform/text.h"

namespace vorn {

namespace {

// The operator can be null, so callers test the pointer before using it, as recaption() does.
Operator* op() { return the_operator(); }

// Every setting the full dialog shows but the send order and the monitor folder, which the
// driver takes back by their own rules. The pen order, the zone gap and the text switches are
// changed at once by the dialog's buttons and prompt, never taken back.
void copy_full_options(const Csettings& f, Csettings& t) {
    // Machine, heads and interface.
    t.m_work_x = f.m_work_x, t.m_work_y = f.m_work_y;
    // Only the last two parts of the address are taken back; parts 0 and 1 keep the target's
    // values.
    t.m_machine_ip[2] = f.m_machine_ip[2], t.m_machine_ip[3] = f.m_machine_ip[3];
    t.m_port = f.m_port, t.m_send_binary = f.m_send_binary, t.m_beams = f.m_beams;
    t.m_head_distance = f.m_head_distance, t.m_head_distance_y = f.m_head_distance_y;
    t.m_beam2_percent = f.m_beam2_percent, t.m_beam3_percent = f.m_beam3_percent;
    t.m_beam2_mode = f.m_beam2_mode, t.m_feed_beam = f.m_feed_beam, t.m_avoid_beam = f.m_avoid_beam;
    t.m_no_send_sp = f.m_no_send_sp, t.m_print_type = f.m_print_type, t.m_display_unit = f.m_display_unit;
    // Once the language is copied the old one is gone from the target, which is why the drivers
    // compare with OptionsBefore to see whether captions must be renewed.
    t.m_language = f.m_language, t.m_ui_scale_setting = f.m_ui_scale_setting;
    t.m_instance_mode = f.m_instance_mode, t.m_special_mode = f.m_special_mode;
    // Hot folder, sending and paging.
    t.m_monitor_plt = f.m_monitor_plt, t.m_monitor_dxf = f.m_monitor_dxf, t.m_monitor_hpg = f.m_monitor_hpg;
    t.m_del_monitor = f.m_del_monitor, t.m_auto_optimize = f.m_auto_optimize, t.m_exe_flow = f.m_exe_flow;
    t.m_auto_send = f.m_auto_send, t.m_auto_save_after_send = f.m_auto_save_after_send;
    t.m_ask_on_exit = f.m_ask_on_exit;
    t.m_paging_on = f.m_paging_on, t.m_one_page_send = f.m_one_page_send, t.m_page_along_y = f.m_page_along_y;
    t.m_page_len_setting = f.m_page_len_setting, t.m_last_feed_extra = f.m_last_feed_extra;
    t.m_last_feed_fixed = f.m_last_feed_fixed, t.m_mark_mode = f.m_mark_mode;
    // Import.
    for (int k = 0; k < 9; ++k) t.m_color_pen[k] = f.m_color_pen[k];
    // Keys start at 1 while the pens above start at 0: m_color_key[0] is not taken back and keeps
    // its value in the target.
    for (int k = 1; k < 9; ++k) t.m_color_key[k] = f.m_color_key[k];
    t.m_other_colors_one_pen = f.m_other_colors_one_pen, t.m_arc_radius_factor = f.m_arc_radius_factor;
    t.m_plt_rate = f.m_plt_rate, t.m_import_pen_map = f.m_import_pen_map;
    t.m_import_text_mode = f.m_import_text_mode, t.m_import_encoding = f.m_import_encoding;
    t.m_arc_mode = f.m_arc_mode, t.m_sel_color_index = f.m_sel_color_index;
    // Editing steps and tolerances.
    t.m_move_step = f.m_move_step, t.m_rotate_step = f.m_rotate_step, t.m_zoom_scale = f.m_zoom_scale;
    t.m_offset_in_out = f.m_offset_in_out, t.m_incline_oblique = f.m_incline_oblique;
    // These two are copied as typed; limit_delete_point_error() compares them afterwards and may
    // lower m_chord_tol.
    t.m_near_dist = f.m_near_dist, t.m_chord_tol = f.m_chord_tol;
    t.m_origin_x = f.m_origin_x, t.m_origin_y = f.m_origin_y;
    t.m_notch_max_len = f.m_notch_max_len, t.m_notch_min_len = f.m_notch_min_len;
    t.m_notch_max_angle = f.m_notch_max_angle, t.m_notch_min_angle = f.m_notch_min_angle;
    t.m_i_notch_sp = f.m_i_notch_sp, t.m_up_angle = f.m_up_angle, t.m_overcut_dist = f.m_overcut_dist;
    t.m_overcut_angle = f.m_overcut_angle, t.m_comp_pen_min = f.m_comp_pen_min, t.m_comp_pen_max = f.m_comp_pen_max;
    t.m_sort_weight = f.m_sort_weight, t.m_mark_pen = f.m_mark_pen;
    t.m_overlap_dist = f.m_overlap_dist, t.m_overlap_min_len = f.m_overlap_min_len;
    t.m_round_max_angle = f.m_round_max_angle, t.m_round_min_angle = f.m_round_min_angle;
    t.m_min_smooth_error = f.m_min_smooth_error, t.m_smooth_error = f.m_smooth_error;
    t.m_smooth_max_angle = f.m_smooth_max_angle, t.m_smooth_min_angle = f.m_smooth_min_angle;
    t.m_pen_offset_type = f.m_pen_offset_type;
    for (int k = 0; k < 3; ++k) t.m_pen_offset_sp[k] = f.m_pen_offset_sp[k];
    for (int k = 0; k < 3; ++k) t.m_pen_offset_dist[k] = f.m_pen_offset_dist[k];
    // Automatic optimisation steps and the values beside them.
    t.m_auto_del_repeat = f.m_auto_del_repeat, t.m_auto_del_near = f.m_auto_del_near;
    t.m_smooth_del_mid = f.m_smooth_del_mid, t.m_auto_del_isolate = f.m_auto_del_isolate;
    t.m_auto_merge_near = f.m_auto_merge_near, t.m_merge_angle = f.m_merge_angle;
    t.m_auto_merge_linked = f.m_auto_merge_linked, t.m_auto_make_piece = f.m_auto_make_piece;
    t.m_auto_near_prior = f.m_auto_near_prior, t.m_near_prior_start = f.m_near_prior_start;
    t.m_close_to_axis = f.m_close_to_axis;
    t.m_auto_anticlockwise = f.m_auto_anticlockwise, t.m_auto_clockwise = f.m_auto_clockwise;
    t.m_auto_break_long = f.m_auto_break_long, t.m_break_long_len = f.m_break_long_len;
    t.m_auto_break_at_workrect = f.m_auto_break_at_workrect, t.m_auto_insert_mid = f.m_auto_insert_mid;
    t.m_auto_change_start = f.m_auto_change_start, t.m_change_start_mode = f.m_change_start_mode;
    t.m_auto_change_start2 = f.m_auto_change_start2, t.m_change_start_mode2 = f.m_change_start_mode2;
    t.m_auto_forward_cut = f.m_auto_forward_cut;
    t.m_auto_do_overcut = f.m_auto_do_overcut, t.m_auto_overcut_mode = f.m_auto_overcut_mode;
    t.m_auto_inner_to_sp1 = f.m_auto_inner_to_sp1;
    t.m_inner_len_min = f.m_inner_len_min, t.m_inner_len_max = f.m_inner_len_max;
    t.m_inner_pen_min = f.m_inner_pen_min, t.m_inner_pen_max = f.m_inner_pen_max;
    t.m_auto_select_t = f.m_auto_select_t, t.m_auto_select_i = f.m_auto_select_i;
    t.m_auto_select_v = f.m_auto_select_v;
    t.m_auto_t_to_i = f.m_auto_t_to_i, t.m_auto_u_to_i = f.m_auto_u_to_i, t.m_auto_v_to_i = f.m_auto_v_to_i;
    t.m_i_notch_extend = f.m_i_notch_extend, t.m_i_notch_extend_len = f.m_i_notch_extend_len;
    t.m_auto_t_to_v = f.m_auto_t_to_v, t.m_auto_u_to_v = f.m_auto_u_to_v;
    t.m_auto_i_to_v = f.m_auto_i_to_v, t.m_auto_v_to_v = f.m_auto_v_to_v;
    t.m_t_to_v_width = f.m_t_to_v_width, t.m_t_to_v_height = f.m_t_to_v_height;
    t.m_u_to_v_width = f.m_u_to_v_width, t.m_u_to_v_height = f.m_u_to_v_height;
    t.m_i_to_v_width = f.m_i_to_v_width, t.m_i_to_v_height = f.m_i_to_v_height;
    t.m_auto_resize_v = f.m_auto_resize_v;
    t.m_v_resize_width = f.m_v_resize_width, t.m_v_resize_height = f.m_v_resize_height;
    t.m_auto_round_v = f.m_auto_round_v, t.m_v_round_dist = f.m_v_round_dist;
    t.m_auto_round2_sp1 = f.m_auto_round2_sp1, t.m_auto_round2_sp4 = f.m_auto_round2_sp4;
    t.m_round2_sp1_err = f.m_round2_sp1_err, t.m_round2_sp4_err = f.m_round2_sp4_err;
    t.m_round2_sp1_max_angle = f.m_round2_sp1_max_angle, t.m_round2_sp4_max_angle = f.m_round2_sp4_max_angle;
    t.m_auto_round1_sp4 = f.m_auto_round1_sp4, t.m_round1_sp4_dist = f.m_round1_sp4_dist;
    t.m_round_dist = f.m_round_dist;
    t.m_auto_form_arc = f.m_auto_form_arc, t.m_auto_form_long_line = f.m_auto_form_long_line;
    t.m_long_line_min = f.m_long_line_min, t.m_long_line_angle = f.m_long_line_angle;
    t.m_auto_del_frame = f.m_auto_del_frame, t.m_outer_frame_min = f.m_outer_frame_min;
    t.m_auto_insert_smooth = f.m_auto_insert_smooth;
    t.m_auto_mean_smooth = f.m_auto_mean_smooth, t.m_smooth_passes = f.m_smooth_passes;
    t.m_auto_outer_to_sp4 = f.m_auto_outer_to_sp4, t.m_long_size = f.m_long_size;
    t.m_auto_short_to_sp1 = f.m_auto_short_to_sp1, t.m_short_size = f.m_short_size;
    t.m_auto_inner_sort = f.m_auto_inner_sort, t.m_inner_sort_kind = f.m_inner_sort_kind;
    t.m_auto_del_overlap = f.m_auto_del_overlap, t.m_auto_rotate = f.m_auto_rotate;
    t.m_industry_process = f.m_industry_process, t.m_sort_prior = f.m_sort_prior;
    t.m_near_prior_judge = f.m_near_prior_judge, t.m_near_prior_consider = f.m_near_prior_consider;
}

// A delete-point error above the near distance would let point removal move paths further than
// the near distance joins them; small errors are left as typed.
void limit_delete_point_error(Cengine& e) {
    // Both conditions must hold. With a near distance of 0.5, an error of 0.8 is reported and
    // becomes 0.5; with a near distance of 0.05, an error of 0.08 stays, because it is not above
    // 0.1.
    if (e.m_chord_tol > e.m_near_dist && e.m_chord_tol > 0.1) {
        e.message("mooth too large", "平滑误差不能大于临近距离");
        e.m_chord_tol = e.m_near_dist;
    }
}

// Called by both drivers once their corrections are done, so the views and the two parameter files
// get the corrected values and not the typed ones.
void save_both(CvornDoc& doc, Cengine& e) {
    e.reset_draw_state();
    doc.UpdateAllViews();
    e.save_params(0);
    e.save_params(1);  // the backup
}

// Builds the pages anew from the current settings. The split flag and page count are cleared first
// so that the old split does not count as done, and the first page is selected only after the new
// pages exist. Any nonzero m_adjust_last_page is passed on as 1.
void split_again(Cengine& e) {
    e.m_split_done = 0;
    e.m_page_count = 0;
    e.split_pages(e.m_adjust_last_page != 0 ? 1 : 0);
    e.first_page();
    e.end_edit(320);
}

void recaption() {
    if (op()) op()->recaption_panels();
}

}  // namespace

// Must run before a driver writes to the engine: the drivers overwrite these values and later
// compare against this copy to decide on smashing arcs, splitting, renewing captions and
// restarting. The quick driver uses only the work width and the language from it.
OptionsBefore remember_options(const Cengine& e) {
    OptionsBefore b;
    b.ui_scale = e.m_ui_scale_setting;
    b.language = e.m_language;
    b.arc_mode = e.m_arc_mode;
    b.work_x = e.m_work_x;
    b.show_machine_window = e.m_show_machine_window;
    b.special_mode = e.m_special_mode;
    b.origin_x = e.m_origin_x;
    b.move_step = e.m_move_step;
    return b;
}

// The assignment to s copies the engine's settings part, so edits in the dialog do not reach the
// engine until apply_full_options() runs. The two delete flags travel beside s in fields of their
// own and have to be copied separately in both directions.
FullOptions full_options_of(const Cengine& e) {
    FullOptions v;
    v.s = e;
    v.del_z_shape = e.m_del_z_shape;
    v.del_sharp = e.m_del_sharp_corner;
    return v;
}

// Works in a fixed order: take the values over, correct those that depend on each other, save,
// then act on what changed. Corrections read the engine, which already holds the new values; tests
// for a change need before, or f for the two settings that copy_full_options() leaves out.
int apply_full_options(CvornDoc& doc, const OptionsBefore& before, const FullOptions& v) {
    Cengine& e = theEngine;
    const Csettings& f = v.s;
    copy_full_options(f, e);
    e.m_del_z_shape = v.del_z_shape;
    e.m_del_sharp_corner = v.del_sharp;
    bool monitor_changed = false;
    // The path was left out of the copy, so the engine still holds the old one and the two can be
    // compared. The new path is cut to kMonitorPathUnits UTF-16 units before it is stored, and the
    // flag leads to the restart below.
    if (f.m_monitor_path != e.m_monitor_path) {
        e.m_monitor_path = cut_utf16_units(f.m_monitor_path, kMonitorPathUnits);
        monitor_changed = true;
    }
    if (f.m_inner_number_mode != e.m_inner_number_mode) {
        // Pages shown in the old send order would no longer match what is sent.
        e.set_paging_mode(0);
        // Stored only after paging mode has been set to 0, so that call still runs with the old
        // send order in the engine.
        e.m_inner_number_mode = f.m_inner_number_mode;
    }
    // Running the flow needs at least one row in flow 0; with none the switch goes back to off.
    if (e.m_exe_flow && e.m_flows[0].rows < 1) e.m_exe_flow = 0;
    // Paging along y does not keep a sort weight below 10: 9 becomes 50, while 10 stays.
    if (e.m_page_along_y && e.m_sort_weight < 10) e.m_sort_weight = 50;
    limit_delete_point_error(e);
    // An angle under 5 is replaced by 180, not raised to 5; a typed 0 therefore ends as 180.
    if (e.m_merge_angle < 5) e.m_merge_angle = 180;
    // The minimum must stay below the maximum, and here the minimum gives way: a maximum of 5 with
    // a minimum of 7 gives 4.9.
    if (e.m_notch_min_len >= e.m_notch_max_len) e.m_notch_min_len = e.m_notch_max_len - 0.1;
    // For the round angles the maximum gives way instead: a minimum of 30 with a maximum of 20
    // raises the maximum to 31.
    if (e.m_round_min_angle >= e.m_round_max_angle) e.m_round_max_angle = e.m_round_min_angle + 1;

    // Steps that contradict each other: the first named wins.
    if (e.m_auto_merge_near) e.m_auto_merge_linked = 0;
    // These two are kept as exact opposites, so the copied value of m_auto_break_long is replaced
    // whichever way it was set.
    e.m_auto_break_long = e.m_auto_break_at_workrect ? 0 : 1;
    if (e.m_auto_anticlockwise) e.m_auto_clockwise = 0;
    if (e.m_auto_round_v || e.m_auto_resize_v) e.m_auto_v_to_i = 0;
    if (e.m_auto_t_to_i) e.m_auto_select_t = 0;
    // The order of these lines matters. With m_auto_t_to_i and m_auto_t_to_v both on, the line
    // above has already cleared m_auto_select_t, and this one then clears m_auto_t_to_i, leaving
    // m_auto_t_to_v alone.
    if (e.m_auto_t_to_v) e.m_auto_t_to_i = 0;
    if (e.m_auto_u_to_v) e.m_auto_u_to_i = 0;
    if (e.m_auto_i_to_v) e.m_auto_v_to_i = 0;

    // Paging along y survives only with exactly two beams and mark mode 0. This tests the mark
    // mode as typed, before the multi-beam rule below sets it to 0.
    if (!(e.m_beams == 2 && e.m_mark_mode == 0)) e.m_page_along_y = 0;
    // Mark mode 2 is kept only under special mode 12; otherwise it falls back to 1.
    if (e.m_special_mode != 12 && e.m_mark_mode == 2) e.m_mark_mode = 1;
    // Ties print type 1 to special mode 2: entering that mode forces it, any other mode turns 1
    // into 0, and other print types stay as they are.
    if (e.m_special_mode == 2)
        e.m_print_type = 1;
    else if (e.m_print_type == 1)
        e.m_print_type = 0;
    // The old mode comes from before because the engine already holds the new one. Only a change
    // from nonzero to 0 smashes the arcs; a change between two nonzero modes leaves the drawing
    // alone.
    if (before.arc_mode != 0 && e.m_arc_mode == 0) {
        e.smash_arcs(0);
        e.end_edit(410);
    }
    // With more than one beam these three are all forced to 0, so a later split_again() passes 0
    // for the last page's adjustment.
    if (e.m_beams > 1) e.m_instance_mode = e.m_adjust_last_page = e.m_mark_mode = 0;
    // copy_full_options() does not carry m_show_machine_window, so a window that was on before and
    // is switched off here shows up as a change in the restart test.
    if (e.m_ask_on_exit) e.m_show_machine_window = 0;

    save_both(doc, e);
    // A new width or x origin makes the present pages outdated, but without paging there is
    // nothing to split.
    if ((e.m_work_x != before.work_x || e.m_origin_x != before.origin_x) && e.m_paging_on) split_again(e);
    // The move step is a floating-point value, so differences up to 0.01 count as unchanged: going
    // from 1.0 to 1.005 renews no captions.
    if (e.m_language != before.language || std::fabs(e.m_move_step - before.move_step) > 0.01) recaption();

    // Each change read only at start-up says so; the program then ends to be started again.
    const bool restart[] = {monitor_changed, e.m_ui_scale_setting != before.ui_scale,
                            e.m_show_machine_window != before.show_machine_window,
                            e.m_special_mode != before.special_mode && e.m_special_mode == 18};
    // Row k belongs to restart[k], so both lists must keep the same order and length. The special
    // mode row applies only on entering mode 18, not on leaving it.
    const char* const zh[] = {"改变了监控目录需要重启软件,", "改变了字体大小设置需要重启软件,",
                              "改变了界面需要重启软件,", "改变了参数 特殊处理需要重启软件"};
    // Runs after saving, so the settings are already written when a restart is requested. Each
    // reason that applies makes its own call.
    for (int k = 0; k < 4; ++k)
        if (restart[k]) doc.QuitForRestart("need reopen", zh[k]);
    return 0;
}

// Writes the short dialog's values straight into the engine. Of the full driver's corrections only
// the delete-point limit is applied, so the exclusive steps are not adjusted here.
int apply_quick_options(CvornDoc& doc, const OptionsBefore& before, const Cconfig1Dlg& v) {
    Cengine& e = theEngine;
    e.m_work_x = v.work_x, e.m_work_y = v.work_y;
    e.m_near_dist = v.near_dist, e.m_chord_tol = v.delete_point_error;
    e.m_paging_on = v.paging;
    e.m_auto_del_repeat = v.auto_del_repeat, e.m_auto_del_near = v.auto_del_near;
    e.m_smooth_del_mid = v.auto_del_line_mid;
    e.m_auto_merge_near = v.auto_merge_near, e.m_auto_del_isolate = v.auto_del_isolate;
    e.m_auto_make_piece = v.auto_make_piece, e.m_auto_near_prior = v.auto_near_prior;
    e.m_close_to_axis = v.auto_close_to_axis;
    e.m_language = v.language, e.m_import_pen_map = v.import_pen_map, e.m_sort_prior = v.sort_prior;
    limit_delete_point_error(e);
    save_both(doc, e);
    // The quick dialog has no x origin and no move step, so the width alone decides on a new
    // split, and the language alone on new captions.
    if (e.m_work_x != before.work_x && e.m_paging_on) split_again(e);
    if (e.m_language != before.language) recaption();
    return 0;
}

}  // namespace vorn
