// Timer 1, the program's unattended loop (300 ms): new drawings from the monitor folder or the
// "/f" start file are processed and, with automatic sending on, sent; a "/q" run then ends
// with a status that says whether the job went out; the second device is mirrored; while
// continuous cutting runs, the next page follows when the heads have finished the current one.
#include <QGuiApplication>

#include <cmath>
#include <cstdio>

#include "app/ui/main_frame.h"
#include "commands/conti_cut.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "import/not_read.h"
#include "machine/feedback.h"
#include "machine/left_out.h"
#include "machine/my_eth.h"
#include "machine/supervision.h"
#include "machine/transfer.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"
#include "settings/ui/machine_window.h"
#include "view/vorn_view.h"

namespace {

// A "/q" run with a display shows its lines in a hidden window: what its job left out goes to
// standard error too (without a display every line goes there already).
void show_job_line_on_stderr(const std::string& text) {
    if (QGuiApplication::platformName() != "offscreen")
        std::fprintf(stderr, "%s%s\n", vorn::status_subject_prefix().c_str(), text.c_str());
}

void show_job_line(const std::string& text, bool quit_run) {
    show_output_line(text);
    if (quit_run) show_job_line_on_stderr(text);
}

// Continuous cutting's tick over this view's members; the heads' codes go to the frame's panes.
void conti_cut(CvornView& view, CvornDoc& doc) {
    ContiView v;
    v.fbk_shown = view.m_fbk_shown;
    v.start_wait = view.m_start_wait;
    v.show_feedback = [&view](int code, int head) {
        if (auto* frame = qobject_cast<CMainFrame*>(view.window())) frame->ShowFeedback(code, head, 0, 0, 0, 0);
    };
    v.invalidate = [&view] { view.update(); };
    conti_cut_tick(theEngine, doc, v);
}

}  // namespace

void CvornView::auto_send() {
    Cengine& e = theEngine;
    // The single-page continuous run is the machine window's: without it nothing is sent.
    if (e.m_one_page_mode) {
        auto* frame = qobject_cast<CMainFrame*>(window());
        if (frame && frame->m_machine_panel) frame->m_machine_panel->OnOnePageContinue();
        return;
    }
    if (e.m_special_mode == kSpecialLabelMachine) return m_doc->OnLabelAndCut();
    const bool usb = e.m_usb_send != 0;
    if (usb) {
        // No earlier transfer's result is taken for this one.
        e.m_usb_send_result = 0;
        m_usb_taken = 0;
    }
    m_doc->m_send_result = 0;
    job_record().clear();
    m_doc->OnSend();
    if (m_doc->m_send_result != 0) {
        // A drawing that held nothing to send is told apart from a send that failed.
        const bool nothing = e.count_plines(0) == 0 || job_record().nothing_to_send;
        if (m_job_status == 0) m_job_status = nothing ? kExitUnreadable : kExitSendFailed;
        const std::string path = m_doc->GetTitle();
        const size_t slash = path.find_last_of("/\\");
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        // A drawing whose only lines went to pen 0 by rule says which and why.
        const std::string pen_zero = nothing ? vorn::pen_zero().text(e.m_language) : std::string();
        const std::string failed = e.lang_text("send failed: ", "发送失败: ") + name;
        if (pen_zero.empty()) show_output_line(failed);
        else show_job_line(failed + " (" + pen_zero + ")", m_switches && m_switches->m_quit_after_job);
        m_doc->LogUnsent(path, "send failed", "发送失败");
        m_doc->MonitorSendFailed(path);
        return;
    }
    // Nothing outside the work area is ever sent, nor what the read put on pen 0 by rule or
    // passed over: the send has said on the output line what its job left out, and a "/q" run
    // ends with a status of its own (a failed USB transfer still ends it as failed). Only
    // network transfers keep the record of what they carried.
    const std::string left_out = left_out_report(e, job_record());
    if (!left_out.empty()) {
        if (m_job_status == 0) m_job_status = kExitSentInPart;
        if (m_switches && m_switches->m_quit_after_job) show_job_line_on_stderr(left_out);
    }
    if (usb) {
        m_usb_wait = 1;
        m_usb_wait_t0 = vorn::ticks_ms();
    } else if (m_start_job) {
        m_job_done = true;
    }
}

void CvornView::OnTimer1() {
    // Long work serves the event loop between its steps; this tick waits for its end.
    if (vorn::work_running() || m_in_timer1) return;
    const TickScope tick(m_in_timer1);
    Cengine& e = theEngine;
    // After a stop (a signal, a newer start) nothing more is taken or sent; the event loop
    // ends the program with the stop's status.
    if (vorn::stop_requested()) return;
    if (e.m_paging_on && e.m_beams == 2) e.m_one_page_send = 1;
    m_doc->SetModifiedFlag(0);

    bool arrived = false;
    if (m_doc->ReadMonitorFolders(1) > 0) {
        e.end_edit(20);
        arrived = true;
    }
    bool process = arrived;
    m_start_job = false;
    if (m_switches && m_switches->m_run_start_file) {
        m_switches->m_run_start_file = 0;
        // A refused start file is neither processed nor sent.
        if (m_start_read == 0) {
            process = true;
            m_start_job = !arrived;  // a file that arrived at this tick replaced the drawing
        }
    }
    if (process) {
        // Later files replace the drawing unless added files keep the work area or the
        // operator asked for monitored files to be added.
        if (e.m_add_file && e.m_add_file_remain_workrect != 1 && !e.m_add_monitored) e.m_add_file = 0;
        if (e.m_exe_flow) e.run_flow(0, 0, 0);
        else e.after_open(0);
        e.m_repaint_ticks = 1;
        if (e.m_auto_send && !vorn::stop_requested()) auto_send();
        e.end_edit(20);
        vorn::set_status_subject("");
        if (vorn::stop_requested()) return;
    }

    // A "/q" run ends once its job's outcome is known: over USB the worker sends after this
    // tick, so the run waits for its result, within a bound.
    if (m_switches && m_switches->m_quit_after_job && e.m_instance_mode == 2) {
        bool known = true;
        if (m_usb_wait) {
            // Timer 3 reports the result and clears the cell, handing it over here.
            int r = e.m_usb_send_result.load();
            if (r == 0) r = m_usb_taken;
            if (r == 0 && !vorn::ticks_passed(m_usb_wait_t0, m_usb_wait_limit)) {
                known = false;
            } else {
                if (r != 1) m_job_status = kExitSendFailed;
                else m_job_done = true;
                m_usb_wait = 0;
                m_usb_taken = 0;
            }
        }
        if (known && vorn::the_operator()) vorn::the_operator()->quit(m_job_status);
    }

    if (e.m_link_busy) return;

    CMyEth& eth = theMyEth();
    if (eth.m_connected && !eth.m_given_up && e.m_print_type == 0) {
        const int state[4] = {eth.cutsts, eth.printsts, eth.m_value24, eth.m_value25};
        bool moved = std::fabs(eth.m_x - m_eth_pos[0]) > 1.0 || std::fabs(eth.m_y - m_eth_pos[1]) > 1.0;
        for (int k = 0; k < 4; ++k) moved = moved || state[k] != m_eth_state[k];
        if (moved) {
            m_eth_pos[0] = eth.m_x;
            m_eth_pos[1] = eth.m_y;
            for (int k = 0; k < 4; ++k) m_eth_state[k] = state[k];
            update();
        }
        // The cutter's panel keys, relayed to the second device.
        if (const int key = eth.m_pending) {
            if (key == 8 || key == 1005) eth_pause();
            else if (key == 10 || key == 1006) eth_cancel();
            else if (key == 2 || key == 1002) eth_cmd9();
            eth.m_pending = 0;
        }
    }

    if (!e.m_link_busy && e.m_conti_cutting) conti_cut(*this, *m_doc);
    supervise();
}

void CvornView::supervise() {
    m_watch.track_index = m_track_index;
    m_watch.track_point = m_track_point;
    m_watch.fbk_shown = m_fbk_shown;
    HeadWatchCalls calls;
    if (auto* frame = qobject_cast<CMainFrame*>(window()))
        calls.show_feedback = [frame](int code, int head) { frame->ShowFeedback(code, head, 0, 0, 0, 0); };
    calls.invalidate = [this] { update(); };
    calls.one_page_continue = [this] { m_doc->OnOnePageContinue(); };
    supervise_heads(theEngine, m_watch, calls);
}
