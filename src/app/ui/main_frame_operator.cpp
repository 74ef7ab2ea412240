// The main window as the operator the commands talk to: their dialogs and file choices, the
// redraws and page changes they ask for, the status panes and lists, message boxes from either
// thread, and the heads' feedback.
#include "app/ui/main_frame.h"
#include "ui/prompt_table.h"

#include <QGuiApplication>
#include <QLabel>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/ui/history_pages.h"
#include "app/ui/message_box.h"
#include "app/ui/operate_panel.h"
#include "app/ui/side_panel.h"
#include "app/ui/work_progress.h"
#include "ui/form_widgets.h"
#include "ui/save_file_dialog.h"
#include "engine/engine.h"
#include "ui/drawing_view.h"
#include "ui/machine_panel.h"
#include "ui/open_file_dialog.h"
#include "ui/panel_page.h"

namespace {

using widgets::qs;

}  // namespace

widgets::FlowPage* CMainFrame::flow_page() const {
    return m_operate_panel ? dynamic_cast<widgets::FlowPage*>(m_operate_panel->page(Coperate::kFlowPage)) : nullptr;
}

vorn::FlowListPage* CMainFrame::flow_list() const { return flow_page(); }

QWidget* CMainFrame::drawing_view() const { return m_view; }

bool CMainFrame::work_busy() const { return m_work && m_work->busy(); }

int CMainFrame::work_cancelled_count() const { return m_work ? m_work->cancelled_count() : 0; }

int CMainFrame::StopFlowRecording() {
    theEngine.m_flow_recording = 0;
    if (widgets::FlowPage* page = flow_page()) page->StopRecording();
    return 0;
}

int CMainFrame::RefreshFlowList() {
    widgets::FlowPage* page = flow_page();
    if (!page) return 0;
    page->RefreshList();
    if (theEngine.m_flows[0].rows > 1) page->ScrollToLast();
    return 0;
}

int CMainFrame::ask_params(vorn::ParamDialog& d) { return widgets::prompt_table().ask(d, box_parent(this), m_doc); }

int CMainFrame::choose_file(vorn::FileDialog& d) {
    QWidget* parent = box_parent(this);
    return d.open ? run_file_dialog(parent, d) : run_save_dialog(parent, d);
}

void CMainFrame::redraw() {
    if (m_view) m_view->update();
}

void CMainFrame::focus_view() {
    if (m_view) m_view->setFocus();
}

void CMainFrame::show_current_page() {
    if (m_side_panel) m_side_panel->ShowCurrentPage();
    if (m_operate_panel) m_operate_panel->ShowCurrentPage();
}

void CMainFrame::RecaptionPanels() {
    ApplyMenuLanguage(1);
    if (m_machine_panel) m_machine_panel->UpdateCaptions();
    show_current_page();
}

void CMainFrame::reset_run_index() {
    if (m_view) m_view->ResetRunIndex();
}

void CMainFrame::start_simulation() {
    if (m_view) m_view->StartSimulation();
}

void CMainFrame::flow_recording_stopped() {
    StopFlowRecording();
    RefreshFlowList();
}

bool CMainFrame::shift_held() { return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier; }

void CMainFrame::set_pane(int pane, const std::string& text) {
    if (pane < 0 || pane > 5) return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, pane, text] { set_pane(pane, text); }, Qt::QueuedConnection);
        return;
    }
    StatusPane* l = m_panes[pane];
    if (!l) return;
    // Every pane keeps one line of its width: a longer text is cut in the middle of its path
    // (the time and verb, the file name and what follows stay) or at its end, with "...",
    // and shows whole as the pane's tooltip; a message of several lines shows its first.
    l->set_full_text(qs(text));
    // The tests that drive the real program on a display read the general line and the heads'
    // states here.
    static const bool to_stderr = std::getenv("VORN_TEST_STATUS_LINES") != nullptr;
    if (pane == 1) {
        if (to_stderr) std::fprintf(stderr, "vorn status: %s\n", text.c_str());
        if (m_panels_reported == 2) report_status_line();  // VORN_TEST_PANELS
        return;
    }
    if (to_stderr) std::fprintf(stderr, "vorn pane %d: %s\n", pane, text.c_str());
}

void CMainFrame::insert_line(int list, const std::string& text) {
    // The worker reports too: its lines reach the pages on the interface thread, in order.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, list, text] { insert_line(list, text); }, Qt::QueuedConnection);
        return;
    }
    if (!m_side_panel) return;
    if (auto* page = qobject_cast<LogPage*>(m_side_panel->page(list == vorn::kListGeneral ? 7 : 8)))
        page->insert_line(text);
}

void CMainFrame::add_to_history(const std::string& path) {
    if (!m_side_panel) return;
    if (auto* page = qobject_cast<Cedit7*>(m_side_panel->page(6))) page->add_entry(path);
}

int CMainFrame::show(const std::string& text, int style) {
    const bool question = style == vorn::kMsgYesNo || style == vorn::kMsgOkCancel;
    // ---- repeated notices ----
    // A notice whose box is open or waiting is not queued again: it goes to the status line.
    if (!question && !m_box_gate.enter(text)) {
        show_status(text, 0);
        return vorn::kAnswerOk;
    }
    // ---- end repeated notices ----
    return show_box(text, style);
}

int CMainFrame::show_box(const std::string& text, int style) {
    if (QThread::currentThread() != thread()) {
        // A question waits for its answer; a notice from the worker does not hold the worker
        // (nor the window's end, which waits for the worker).
        if (style == vorn::kMsgYesNo || style == vorn::kMsgOkCancel) {
            int answer = vorn::kAnswerOk;
            QMetaObject::invokeMethod(this, [&] { answer = show_box(text, style); }, Qt::BlockingQueuedConnection);
            return answer;
        }
        QMetaObject::invokeMethod(this, [this, text, style] { show_box(text, style); }, Qt::QueuedConnection);
        return vorn::kAnswerOk;
    }
    if (style == vorn::kMsgNotice) {
        open_notice_box(box_parent(this), text, [this, text] { m_box_gate.leave(text); });
        return vorn::kAnswerOk;
    }
    const int answer = exec_message_box(box_parent(this), text, style);
    if (style != vorn::kMsgYesNo && style != vorn::kMsgOkCancel) m_box_gate.leave(text);
    return answer;
}

// ---- feedback ----
int CMainFrame::ShowFeedback(int code, int head, int n1, int n2, int n3, int n4) {
    m_feedback_log.m_count_switch = m_special1;  // fixed when the window was made
    return m_feedback_log.ShowFeedback(code, head, n1, n2, n3, n4);
}
// ---- end feedback ----
