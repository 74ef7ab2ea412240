// The document class, its command table and the common handler pattern; the File-menu
// switches and New, Undo and Redo, which need nothing beyond the engine's edits.
#include "commands/vorn_doc.h"

#include <algorithm>
#include <cmath>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/operator.h"
#include "commands/handler_common.h"

namespace {
using vorn::handlers::op;
using vorn::handlers::focus_view;
}  // namespace

CvornDoc::CvornDoc() {
    m_commands = {
        {57600, &CvornDoc::OnFileNew},  {57643, &CvornDoc::OnEditUndo},
        {57644, &CvornDoc::OnEditRedo}, {32855, &CvornDoc::OnIsAddFile},
        {33426, &CvornDoc::OnIsCopyAdd}, {57634, &CvornDoc::OnEmpty},
        {32814, &CvornDoc::OnCloseToAxis}, {32787, &CvornDoc::OnRotateLeft},
        {32788, &CvornDoc::OnRotateRight},
        {33079, &CvornDoc::OnAllSendNear},
    };
    // Each family of commands binds its own handlers, one line each.
    // ---- command families ----
    bind_machine_commands();
    bind_page_view_commands();
    bind_saving_commands();
    bind_file_open_commands();
    bind_doc_executor_commands();
    bind_page_msg_commands();
    bind_old_open_commands();
    bind_batch_commands();
    bind_send_commands();
    bind_conti_commands();
    bind_import_text_commands();
    bind_optimize_commands();
    bind_status_commands();
    bind_draw_commands();
    bind_transform_commands();
    bind_cutting_order_commands();
    bind_notch_commands();
    bind_milling_commands();
    bind_edit_commands();
    bind_select_commands();
    bind_industry_offset_commands();
    bind_industry_commands();
    bind_label_commands();
    bind_config_commands();
    // ---- end command families ----
}

int CvornDoc::OnNewDocument() {
    DeleteContents();
    m_monitor_busy = 0;
    m_monitor_last_file.clear();
    m_monitor_mtime = m_monitor_atime = 0;
    m_monitor_path.clear();
    m_monitor_size = -1;
    m_monitor_mtime_ns = 0;
    m_monitor_taken.clear();
    m_monitor_refused.clear();
    m_monitor_unmoved.clear();
    m_monitor_incomplete.clear();
    SetTitle(" ");
    return 1;
}

void CvornDoc::DeleteContents() { theEngine.new_document(nullptr); }

int CvornDoc::RecordOperation(int code, double value, int keep_armed) {
    if (!theEngine.m_flow_recording) return 1;
    theEngine.flow_add(code, value);
    if (!keep_armed) {
        theEngine.m_flow_recording = 0;
        if (op()) op()->flow_recording_stopped();
    }
    return 0;
}

int CvornDoc::reset_view_interaction() {
    if (op()) op()->reset_run_index();
    return 0;
}

void CvornDoc::UpdateAllViews() {
    // The legend's selection size follows every command, whichever way it changed the selection.
    theEngine.selection_extents(1);
    if (op()) op()->redraw();
}

bool CvornDoc::HasCommand(int id) const { return m_commands.count(id) != 0; }

bool CvornDoc::OnCommand(int id) {
    auto it = m_commands.find(id);
    if (it == m_commands.end()) return false;
    const int outer = m_running_command;  // a flow row's command runs inside the flow's
    m_running_command = id;
    (this->*(it->second))();
    m_running_command = outer;
    return true;
}

namespace {
double current(const CvornDoc::ParamField& f) { return f.d ? *f.d : f.i ? double(*f.i) : 0.0; }
}  // namespace

int CvornDoc::RunCommand(const Command& c) {
    Cengine& e = theEngine;
    std::vector<int> checks;
    if (c.dialog && (e.m_param_prompt || c.always_prompt)) {
        Cpar& d = *c.dialog;
        const bool en = e.m_language >= 2;
        for (size_t k = 0; k < c.values.size() && k < d.values.size(); ++k) {
            const ParamField& f = c.values[k];
            d.values[k] = f.has_preset ? f.preset : current(f);
            d.value_captions[k] = en ? f.en : f.zh;
        }
        for (size_t k = 0; k < c.checks.size() && k < d.checks.size(); ++k) {
            const CheckField& f = c.checks[k];
            d.checks[k] = f.target && f.from_target ? *f.target : f.preset;
            d.check_captions[k] = en ? f.en : f.zh;
        }
        reset_view_interaction();
        if (d.DoModal() != IDOK) {
            if (c.cancel_redraws) UpdateAllViews();
            focus_view();
            return 1;
        }
        // Every typed value is converted before any is stored: one that no int holds refuses
        // the whole command.
        const size_t n = std::min(c.values.size(), d.values.size());
        std::vector<double> typed(n);
        for (size_t k = 0; k < n; ++k) {
            const ParamField& f = c.values[k];
            double v = f.absolute ? std::fabs(d.values[k]) : d.values[k];
            if (f.i) {
                int as_int = 0;
                if (!typed_to_int(f.store == IntStore::round ? std::floor(v + 0.5) : v, &as_int)) {
                    focus_view();
                    return 1;
                }
                v = as_int;
            }
            typed[k] = v;
        }
        if (c.typed_ok && !c.typed_ok(typed)) {
            focus_view();
            return 1;
        }
        // Saved settings are stored only when one changed, so a confirmed prompt rewrites no
        // file needlessly; memory-only values are always taken.
        bool changed = c.always_saves;
        for (size_t k = 0; k < n; ++k)
            if (c.values[k].saved && (c.values[k].d || c.values[k].i) && typed[k] != current(c.values[k]))
                changed = true;
        for (size_t k = 0; k < c.checks.size() && k < d.checks.size(); ++k)
            if (c.checks[k].target && c.checks[k].compared && (d.checks[k] != 0) != (*c.checks[k].target != 0))
                changed = true;
        for (size_t k = 0; k < n; ++k) {
            const ParamField& f = c.values[k];
            if (!f.saved || changed) {
                if (f.d) *f.d = typed[k];
                if (f.i) *f.i = static_cast<int>(typed[k]);
            }
        }
        for (size_t k = 0; k < c.checks.size() && k < d.checks.size(); ++k)
            if (c.checks[k].target) *c.checks[k].target = d.checks[k] ? 1 : 0;
        if (changed) e.save_params(0);
        checks = d.checks;
        checks.resize(c.checks.size(), 0);
    } else {
        for (const CheckField& f : c.checks)
            checks.push_back(f.unprompted < 0 && f.target ? *f.target : f.unprompted < 0 ? 0 : f.unprompted);
    }
    if (c.operation) c.operation(checks);
    if (c.stopped && *c.stopped) return 0;
    e.end_edit(c.edit_tag);
    if (e.m_flow_recording) {
        std::vector<Record> rows;
        if (c.records) {
            rows = c.records(checks);
        } else if (c.code) {
            for (const ParamField& f : c.values)
                if (f.code) rows.push_back({f.code, current(f)});
            bool sel = c.selected_check >= 0 && c.selected_check < int(checks.size()) && checks[c.selected_check];
            rows.push_back({sel && c.selected_code ? c.selected_code : c.code, 0.0});
        }
        for (size_t k = 0; k < rows.size(); ++k) RecordOperation(rows[k].code, rows[k].value, k + 1 < rows.size());
    }
    // Lowered after recording, so that a replayed flow uses the distance the command used.
    if (c.near_cap && e.m_near_dist > 3) e.m_near_dist = 3;
    UpdateAllViews();
    focus_view();
    return 0;
}

void CvornDoc::OnFileNew() {
    Cengine& e = theEngine;
    // One undo step, so a slip of Ctrl+N loses nothing: the snapshot is taken even when only
    // remarks are on show, and the ring is kept where a reader's clearing resets it.
    e.begin_edit(1);
    static const int keep_ring = 1;
    e.new_document(&keep_ring);
    e.end_edit(30);
    SetTitle(" ");  // the caption names no drawing any more
    // The old drawing's selection size and status line go with it.
    e.selection_extents(1);
    show_status("", 1);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnEditUndo() {
    if (theEngine.m_edit_mode == 7) {
        theEngine.set_edit_mode(0);
        if (op()) op()->show_current_page();
    }
    theEngine.undo();
    theEngine.end_edit(10);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnEditRedo() {
    theEngine.redo();
    theEngine.end_edit(10);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnIsAddFile() {
    Cengine& e = theEngine;
    if (e.m_add_file) {
        e.m_add_file = 0;
    } else {
        e.m_add_file = 1;
        // Asked whatever the ask-parameters switch says: the gap matters for every added file.
        const bool en = e.m_language >= 2;
        Cpar1 d;
        d.values[0] = e.m_add_file_gap;
        d.value_captions[0] = en ? "gap" : "文件之间间隔";
        d.checks[0] = e.m_add_file_remain_workrect;
        d.check_captions[0] = en ? "remain workrect" : "只保留幅面内的并往前移动";
        d.checks[1] = e.m_add_monitored;
        d.check_captions[1] = en ? "add monitor" : "允许添加监控到的文件";
        if (d.DoModal() == IDOK) {
            e.m_add_file_gap = d.values[0];
            e.m_add_file_remain_workrect = d.checks[0];
            e.m_add_monitored = d.checks[1];
        }
        focus_view();
    }
    e.save_params(0);
    focus_view();
}

void CvornDoc::OnIsCopyAdd() {
    theEngine.m_copy_add = !theEngine.m_copy_add;
    theEngine.save_params(0);
    theEngine.reset_draw_state();
}

void CvornDoc::OnCloseToAxis() {
    Command c;
    c.operation = [](const std::vector<int>&) { theEngine.close_to_axis(); };
    c.edit_tag = 430;
    c.code = 1001;
    RunCommand(c);
}

void CvornDoc::rotate_by_step(int sign, int code) {
    Cpar1 d;
    Command c;
    c.dialog = &d;
    ParamField step;
    step.d = &theEngine.m_rotate_step;
    step.absolute = true;
    step.code = 4043;
    step.zh = "旋转角度";
    step.en = "rotate degree";
    c.values = {step};
    c.operation = [sign](const std::vector<int>&) {
        // Shift is tested after the prompt: held down, the turn is exactly a quarter.
        vorn::Operator* o = op();
        double angle = o && o->shift_held() ? 1.5707963267949 : theEngine.m_rotate_step * 3.1415926535898 / 180;
        theEngine.rotate_selection(sign * angle, 0, 0, 0);
    };
    c.edit_tag = 430;
    c.code = code;
    RunCommand(c);
}

void CvornDoc::OnRotateLeft() { rotate_by_step(1, 3079); }

void CvornDoc::OnRotateRight() { rotate_by_step(-1, 3080); }
