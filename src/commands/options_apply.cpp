// The options dialogs' drivers after OK: values back, the corrections and exclusive steps that
// keep dependent settings consistent, both settings files, and what the change needs applied
// (pages split again, captions renewed, a restart). The dialogs themselves are in ui/.
#include "commands/options_apply.h"

#include <cmath>
#include <iterator>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "commands/config_dlg.h"
#include "platform/operator.h"
#include "platform/text.h"

namespace vorn {

namespace {

Operator* window_op() { return the_operator(); }

// A delete-point error above the near distance would let point removal move paths further than
// the near distance joins them; small errors are left as typed.
void limit_delete_point_error(Cengine& e) {
    if (e.m_chord_tol > e.m_near_dist && e.m_chord_tol > 0.1) {
        e.message("mooth too large", "平滑误差不能大于临近距离");
        e.m_chord_tol = e.m_near_dist;
    }
}

void save_both(CvornDoc& doc, Cengine& e) {
    e.reset_draw_state();
    doc.UpdateAllViews();
    e.save_params(0);
    e.save_params(1);  // the backup
}

void split_again(Cengine& e) {
    e.m_split_done = 0;
    e.m_page_count = 0;
    e.split_pages(e.m_adjust_last_page != 0 ? 1 : 0);
    e.first_page();
    e.end_edit(kEditKeepPaging);
}

void recaption() {
    if (window_op()) window_op()->recaption_panels();
}

// The heads the window is built for at start (the beam and head buttons it frees, its head
// panes). One head and two heads on one beam build alike, as do the two two-beam layouts.
int heads_built_for(int beams) { return beams == 4 ? 4 : beams >= 2 ? 2 : 1; }

}  // namespace

OptionsBefore remember_options(const Cengine& e) {
    OptionsBefore b;
    b.ui_scale = e.m_ui_scale_setting;
    b.language = e.m_language;
    b.arc_mode = e.m_arc_mode;
    b.work_x = e.m_work_x;
    b.show_machine_window = e.m_show_machine_window;
    b.special_mode = e.m_special_mode;
    b.beams = e.m_beams;
    b.origin_x = e.m_origin_x;
    b.move_step = e.m_move_step;
    return b;
}

FullOptions full_options_of(const Cengine& e) {
    FullOptions v;
    v.s = e;
    v.del_z_shape = e.m_del_z_shape;
    v.del_sharp = e.m_del_sharp_corner;
    return v;
}

void choose_head_layout(Csettings& s, int layout) {
    s.m_beams = layout;
    if (layout == 1 && s.m_inner_number_mode == 0) s.m_inner_number_mode = 1;
    if (layout == 0 && s.m_inner_number_mode != 0) s.m_inner_number_mode = 0;
}

int apply_full_options(CvornDoc& doc, const OptionsBefore& before, const FullOptions& v) {
    Cengine& e = theEngine;
    const Csettings& f = v.s;
    CconfigDlg::copy_back(v, e);
    bool monitor_changed = false;
    if (f.m_monitor_path != e.m_monitor_path) {
        e.m_monitor_path = cut_utf16_units(f.m_monitor_path, kMonitorPathUnits);
        monitor_changed = true;
    }
    if (f.m_inner_number_mode != e.m_inner_number_mode) {
        // Pages shown in the old send order would no longer match what is sent.
        e.set_paging_mode(0);
        e.m_inner_number_mode = f.m_inner_number_mode;
    }
    if (e.m_exe_flow && e.m_flows[0].rows < 1) e.m_exe_flow = 0;
    if (e.m_page_along_y && e.m_sort_weight < 10) e.m_sort_weight = 50;
    limit_delete_point_error(e);
    if (e.m_merge_angle < 5) e.m_merge_angle = 180;
    if (e.m_notch_min_len >= e.m_notch_max_len) e.m_notch_min_len = e.m_notch_max_len - 0.1;
    if (e.m_round_min_angle >= e.m_round_max_angle) e.m_round_max_angle = e.m_round_min_angle + 1;

    // Steps that contradict each other: the first named wins.
    if (e.m_auto_merge_near) e.m_auto_merge_linked = 0;
    e.m_auto_break_long = e.m_auto_break_at_workrect ? 0 : 1;
    if (e.m_auto_anticlockwise) e.m_auto_clockwise = 0;
    if (e.m_auto_round_v || e.m_auto_resize_v) e.m_auto_v_to_i = 0;
    if (e.m_auto_t_to_i) e.m_auto_select_t = 0;
    if (e.m_auto_t_to_v) e.m_auto_t_to_i = 0;
    if (e.m_auto_u_to_v) e.m_auto_u_to_i = 0;
    if (e.m_auto_i_to_v) e.m_auto_v_to_i = 0;

    if (!(e.m_beams == 2 && e.m_mark_mode == 0)) e.m_page_along_y = 0;
    if (e.m_special_mode != kSpecialRepeatedMarks && e.m_mark_mode == 2) e.m_mark_mode = 1;
    if (e.m_special_mode == kSpecialInkjetHandOff)
        e.m_print_type = 1;
    else if (e.m_print_type == 1)
        e.m_print_type = 0;
    if (before.arc_mode != 0 && e.m_arc_mode == 0) {
        e.smash_arcs(0);
        e.end_edit(410);
    }
    if (e.m_beams > 1) e.m_instance_mode = e.m_adjust_last_page = e.m_mark_mode = 0;
    if (e.m_ask_on_exit) e.m_show_machine_window = 0;

    save_both(doc, e);
    if ((e.m_work_x != before.work_x || e.m_origin_x != before.origin_x) && e.m_paging_on) split_again(e);
    if (e.m_language != before.language || std::fabs(e.m_move_step - before.move_step) > 0.01) recaption();

    // Each change read only at start-up says so; the program then ends to be started again. The
    // label machine's menu entries and its listening socket are set up at start, so a change
    // away from it restarts as well as a change to it.
    const bool label_changed = e.m_special_mode != before.special_mode &&
                               (e.m_special_mode == kSpecialLabelMachine || before.special_mode == kSpecialLabelMachine);
    const bool restart[] = {monitor_changed, e.m_ui_scale_setting != before.ui_scale,
                            e.m_show_machine_window != before.show_machine_window, label_changed,
                            heads_built_for(e.m_beams) != heads_built_for(before.beams)};
    const char* const en[] = {"need reopen: the monitor folder changed, restart the program",
                              "need reopen: the interface scale changed, restart the program",
                              "need reopen: the window layout changed, restart the program",
                              "need reopen: the setting custom changed, restart the program",
                              "need reopen: the head layout changed, restart the program"};
    const char* const zh[] = {"改变了监控目录需要重启软件,", "改变了字体大小设置需要重启软件,",
                              "改变了界面需要重启软件,", "改变了参数 特殊处理需要重启软件",
                              "改变了机头布局需要重启软件,"};
    for (size_t k = 0; k < std::size(restart); ++k)
        if (restart[k]) doc.QuitForRestart(en[k], zh[k]);
    return 0;
}

int apply_quick_options(CvornDoc& doc, const OptionsBefore& before, const Cconfig1Dlg& v) {
    Cengine& e = theEngine;
    v.store(e);
    limit_delete_point_error(e);
    save_both(doc, e);
    if (e.m_work_x != before.work_x && e.m_paging_on) split_again(e);
    if (e.m_language != before.language) recaption();
    return 0;
}

}  // namespace vorn
