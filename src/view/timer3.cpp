// Timer 3, the view's fast loop (60 ms, never stopped): the result of a USB send the worker
// made, repaint requests, the projector spool after mouse edits, the label head's steps, the
// head positions (the heads' feedback is timer 1's) and the skipped-lines check of continuous
// cutting.
#include <cmath>
#include <mutex>

#include "engine/engine.h"
#include "machine/conti_cut.h"
#include "machine/feedback.h"
#include "machine/label_steps.h"
#include "platform/work.h"
#include "view/vorn_view.h"

namespace {

// Takes one tick of a repaint request: 2 to 5 count down, any other value repaints once.
// The worker may set the cell between the read and the write, so the step is a swap.
bool take_repaint_tick(std::atomic<int>& ticks) {
    int v = ticks.load();
    while (v != 0) {
        const int next = v >= 2 && v <= 5 ? v - 1 : 0;
        if (ticks.compare_exchange_weak(v, next)) return true;
    }
    return false;
}

}  // namespace

void CvornView::OnTimer3() {
    if (vorn::work_running() || m_in_timer3) return;
    const TickScope tick(m_in_timer3);
    Cengine& e = theEngine;

    // Taken and cleared in one step, so a result the worker writes meanwhile is not lost; a
    // "/q" run waiting in timer 1 gets it from here.
    if (const int r = e.m_usb_send_result.exchange(0)) {
        if (r == kUsbSent) show_status(e.lang_text("send to usb finished", "发送图形给USB完成"), 0);
        else if (r == kUsbFailed) show_status(e.lang_text("send to usb failed", "发送给USB失败"), 0);
        m_job.usb_result_taken(r);
    }

    if (take_repaint_tick(e.m_repaint_ticks)) update();

    // A job whose source has no positions is ended by the step itself, so it runs for any type.
    if (e.m_label_busy) label_step(e, &m_label_tick, &m_label_repeat_tick);

    if (m_spool_pending) {
        e.write_spool_arr();
        m_spool_pending = 0;
    }

    // The heads' positions: a move of more than 1 mm is copied; it repaints when the heads
    // are shown, but not during a drag, which would lose its band or preview.
    bool repaint = false;
    {
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        bool moved = false;
        for (int k = 0; k < 4; ++k)
            moved = moved || std::fabs(e.m_head_status[k].x - m_head_pos[k][0]) > 1.0 ||
                    std::fabs(e.m_head_status[k].y - m_head_pos[k][1]) > 1.0;
        if (moved) {
            const bool shown = e.m_run_display || e.m_feedback || e.m_beams > 1;
            repaint = shown && m_drag_start.x == 0 && m_drag_start.y == 0;
            for (int k = 0; k < 4; ++k) {
                m_head_pos[k][0] = e.m_head_status[k].x;
                m_head_pos[k][1] = e.m_head_status[k].y;
            }
        }
    }
    if (repaint) update();

    skipped_lines_tick(e, m_prev_point);
}

int CvornView::SendLabelContent() { return send_label_content(theEngine, &m_label_tick); }
