// The unattended job's tick: the hot folders and the "/f" start file, their processing and
// automatic send, the left-out report and the end of a "/q" run with its status. The send
// itself is the document's (send_commands.cpp), the left-out report the machine's (left_out.cpp).
#include "commands/job_conductor.h"

#include <string>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/left_out.h"
#include "machine/link_ahead.h"
#include "machine/transfer.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "platform/ticks.h"
#include "platform/work.h"

void JobConductor::start_file_read(int r) {
    m_start_read = r;
    // The reader said why; nothing is processed, sent or announced as opened.
    if (r != 0) m_job_status = kExitUnreadable;
}

namespace {

// The automatic send goes to the network with head 1's board read before anything else goes
// out: no USB, no operator's choice of machine or file-name string before it, one head.
bool send_reads_board_first(const Cengine& e) {
    return !e.m_one_page_mode && e.m_special_mode != kSpecialLabelMachine && !e.m_usb_send &&
           !e.m_send_to_several && e.m_send_name_mode == 0 && e.m_beams <= 1;
}

}  // namespace

bool JobConductor::tick(int& run_start_file, bool quit_run) {
    Cengine& e = m_e;
    // After a stop (a signal, a newer start) nothing more is taken or sent; the event loop
    // ends the program with the stop's status.
    if (vorn::stop_requested()) return false;
    if (!m_doc) return true;
    if (e.m_paging_on && e.m_beams == 2) e.m_one_page_send = 1;
    m_doc->SetModifiedFlag(0);

    bool arrived = false;
    if (m_doc->ReadMonitorFolders(1) > 0) {
        e.end_edit(20);
        arrived = true;
    }
    bool process = arrived;
    m_start_job = false;
    if (run_start_file) {
        run_start_file = 0;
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
        // The send's first exchange, reading the board (and connecting), runs while the
        // drawing is processed; the send takes its outcome where it reads the board.
        if (e.m_auto_send && send_reads_board_first(e)) start_link_ahead(e);
        if (e.m_exe_flow) {
            e.run_flow(0, 0, 0);
        } else {
            // A "/q" run of instance mode 2 ends with this tick (over USB it waits for the
            // worker, its window at hand): no undo of the processing can ever be asked for.
            const bool unseen = quit_run && e.m_instance_mode == 2 && !e.m_usb_send;
            e.m_undo_unseen += unseen;
            e.after_open(0);
            e.m_undo_unseen -= unseen;
        }
        e.m_repaint_ticks = 1;
        if (e.m_auto_send && !vorn::stop_requested()) auto_send();
        drop_link_ahead(e);
        // A signal ends the program: the boxes and page of a dense drawing would be measured
        // again, and the projector handed a drawing processed in part, for nobody.
        if (vorn::stop_reason() <= 0) e.end_edit(20);
        vorn::set_status_subject("");
        if (vorn::stop_requested()) return false;
    }
    if (quit_run && e.m_instance_mode == 2) end_run_when_known();
    return true;
}

void JobConductor::auto_send() {
    Cengine& e = m_e;
    // The single-page continuous run is the machine window's: without it nothing is sent.
    if (e.m_one_page_mode) {
        if (one_page_continue) one_page_continue();
        return;
    }
    if (e.m_special_mode == kSpecialLabelMachine) return m_doc->OnLabelAndCut();
    const bool usb = e.m_usb_send != 0;
    if (usb) {
        // No earlier transfer's result is taken for this one.
        e.m_usb_send_result = kUsbNoResult;
        m_usb_taken = kUsbNoResult;
    }
    m_doc->m_send_result = 0;
    job_record().clear();
    m_doc->OnSend();
    if (m_doc->m_send_result != 0) {
        // A drawing that held nothing to send is told apart from a send that failed. The send's
        // outcome line has named the first cause; the log row names the file.
        const bool nothing = e.count_plines(0) == 0 || job_record().nothing_to_send;
        if (m_job_status == kExitSent) m_job_status = nothing ? kExitUnreadable : kExitSendFailed;
        const std::string path = m_doc->GetTitle();
        m_doc->LogUnsent(path, "send failed", "发送失败");
        m_doc->MonitorSendFailed(path);
        return;
    }
    // Nothing outside the work area is ever sent, nor what the read put on pen 0 by rule or
    // passed over: the send has said on the output line what its job left out, and a "/q" run
    // ends with a status of its own (a failed USB transfer still ends it as failed). Only
    // network transfers keep the record of what they carried.
    if (!left_out_report(e, job_record()).empty() && m_job_status == kExitSent) m_job_status = kExitSentInPart;
    if (usb) {
        m_usb_wait = 1;
        m_usb_wait_t0 = vorn::ticks_ms();
    } else if (m_start_job) {
        m_job_done = true;
    }
}

// A "/q" run ends once its job's outcome is known: over USB the worker sends after this tick,
// so the run waits for its result, within a bound.
void JobConductor::end_run_when_known() {
    if (m_usb_wait) {
        // Timer 3 reports the result and clears the cell, handing it over to usb_result_taken.
        int r = m_e.m_usb_send_result.load();
        if (r == kUsbNoResult) r = m_usb_taken;
        if (r == kUsbNoResult && !vorn::ticks_passed(m_usb_wait_t0, m_usb_wait_limit)) return;
        if (r != kUsbSent) m_job_status = kExitSendFailed;
        else m_job_done = true;
        m_usb_wait = 0;
        m_usb_taken = kUsbNoResult;
    }
    if (vorn::the_operator()) vorn::the_operator()->quit(m_job_status);
}
