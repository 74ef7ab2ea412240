// Timer 1, the program's unattended loop (300 ms): each tick the job conductor takes what the
// hot folders or "/f" bring (commands/job_conductor.cpp); then the second device is mirrored,
// and while continuous cutting runs, the next page follows when the heads have finished.
#include <algorithm>
#include <cmath>

#include "commands/conti_cut.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/commands.h"
#include "machine/my_eth.h"
#include "machine/supervision.h"
#include "platform/work.h"
#include "ui/window_frame.h"
#include "view/vorn_view.h"

namespace {

// Continuous cutting's tick over this view's members; the heads' codes go to the frame's panes.
void conti_cut(CvornView& view, CvornDoc& doc) {
    ContiView v;
    v.fbk_shown = view.m_fbk_shown;
    v.fbk_judged = view.m_conti_fbk_judged;
    v.start_wait = view.m_start_wait;
    v.show_feedback = [&view](int code, int head) {
        if (widgets::WindowFrame* frame = widgets::frame_of(&view)) frame->ShowFeedback(code, head, 0, 0, 0, 0);
    };
    v.invalidate = [&view] { view.update(); };
    conti_cut_tick(theEngine, doc, v);
}

}  // namespace

void CvornView::OnTimer1() {
    // Until a run starts, the codes it judges by are those the panes show.
    if (!theEngine.m_conti_cutting) std::copy(m_fbk_shown, m_fbk_shown + 4, m_conti_fbk_judged);
    // Long work serves the event loop between its steps; this tick waits for its end.
    if (vorn::work_running() || m_in_timer1) return;
    const TickScope tick(m_in_timer1);
    int no_start_file = 0;
    if (!m_job.tick(m_switches ? m_switches->m_run_start_file : no_start_file,
                    m_switches && m_switches->m_quit_after_job))
        return;
    Cengine& e = theEngine;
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
            if (key == kPanelKeyPause || key == kCmdPause) eth_pause();
            else if (key == kPanelKeyCancel || key == kCmdCancel) eth_cancel();
            else if (key == kPanelKeyStart || key == kCmdStart) eth_cmd9();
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
    if (widgets::WindowFrame* frame = widgets::frame_of(this))
        calls.show_feedback = [frame](int code, int head) { frame->ShowFeedback(code, head, 0, 0, 0, 0); };
    calls.invalidate = [this] { update(); };
    calls.one_page_continue = [this] { m_doc->OnOnePageContinue(); };
    supervise_heads(theEngine, m_watch, calls);
}
