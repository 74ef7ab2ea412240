// The document class, its command table and the common handler pattern; the File-menu
// switches and New, Undo and Redo, which need nothing beyond the engine's edits.
#include "commands/vorn_doc.h"

#include <cmath>

#include "commands/params.h"
#include "engine/engine.h"
#include "platform/operator.h"

namespace {
vorn::Operator* op() { return vorn::the_operator(); }
void focus_view() {
    if (op()) op()->focus_view();
}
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
    bind_import_text_commands();
    // ---- end command families ----
}

int CvornDoc::OnNewDocument() {
    DeleteContents();
    m_monitor_busy = 0;
    m_monitor_last_file.clear();
    m_monitor_mtime = m_monitor_atime = 0;
    m_monitor_path.clear();
    m_monitor_read_ok = false;
    m_monitor_size = -1;
    m_monitor_mtime_ns = 0;
    m_monitor_refused.clear();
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
    if (op()) op()->redraw();
}

bool CvornDoc::HasCommand(int id) const { return m_commands.count(id) != 0; }

bool CvornDoc::OnCommand(int id) {
    auto it = m_commands.find(id);
    if (it == m_commands.end()) return false;
    (this->*(it->second))();
    return true;
}

int CvornDoc::RunCommand(const Command& c) {
    Cengine& e = theEngine;
    std::vector<int> checks;
    if (c.dialog && e.m_param_prompt) {
        Cpar& d = *c.dialog;
        const bool en = e.m_language >= 2;
        for (size_t k = 0; k < c.values.size() && k < d.values.size(); ++k) {
            const ParamField& f = c.values[k];
            d.values[k] = f.d ? *f.d : f.i ? double(*f.i) : 0.0;
            d.value_captions[k] = en ? f.en : f.zh;
        }
        for (size_t k = 0; k < c.checks.size() && k < d.checks.size(); ++k) {
            d.checks[k] = c.checks[k].preset;
            d.check_captions[k] = en ? c.checks[k].en : c.checks[k].zh;
        }
        reset_view_interaction();
        if (d.DoModal() != IDOK) {
            focus_view();
            return 1;
        }
        // Stored only when something changed, so a confirmed prompt rewrites no file needlessly.
        auto stored = [](const ParamField& f, double v) {
            if (f.absolute) v = std::fabs(v);
            if (f.d) return v;
            return f.store == IntStore::round ? std::floor(v + 0.5) : std::trunc(v);
        };
        bool changed = false;
        for (size_t k = 0; k < c.values.size() && k < d.values.size(); ++k) {
            const ParamField& f = c.values[k];
            double now = f.d ? *f.d : f.i ? double(*f.i) : 0.0;
            if ((f.d || f.i) && stored(f, d.values[k]) != now) changed = true;
        }
        if (changed) {
            for (size_t k = 0; k < c.values.size() && k < d.values.size(); ++k) {
                const ParamField& f = c.values[k];
                double v = stored(f, d.values[k]);
                if (f.d) *f.d = v;
                if (f.i) *f.i = static_cast<int>(v);
            }
            e.save_params(0);
        }
        checks = d.checks;
    }
    checks.resize(c.checks.size(), 0);
    if (c.operation) c.operation(checks);
    e.end_edit(c.edit_tag);
    if (c.code && e.m_flow_recording) {
        for (const ParamField& f : c.values)
            if (f.code) RecordOperation(f.code, f.d ? *f.d : f.i ? double(*f.i) : 0.0, 1);
        bool sel = c.selected_check >= 0 && c.selected_check < int(checks.size()) && checks[c.selected_check];
        RecordOperation(sel && c.selected_code ? c.selected_code : c.code, 0.0, 0);
    }
    UpdateAllViews();
    focus_view();
    return 0;
}

void CvornDoc::OnFileNew() {
    theEngine.new_document(nullptr);
    theEngine.end_edit(30);
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnEditUndo() {
    if (theEngine.m_edit_mode == 7) theEngine.set_edit_mode(0);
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
