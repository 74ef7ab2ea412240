// The head supervision and machining track of the view's 300 ms tick (supervision.h). The
// worker thread's polls write the heads' cells; they are read here as that thread keeps them:
// atomics whole, the status blocks under the head-position lock.
#include "machine/supervision.h"

#include <atomic>
#include <mutex>
#include <string>

#include "engine/engine.h"
#include "geometry/pline.h"
#include "machine/feedback.h"
#include "platform/own_texts.h"
#include "platform/text.h"

namespace {

// A head's status block as one tick reads it.
struct HeadView {
    int code = 0;
    int point = 0;  // point index the head has reached
    int total = 0;  // point total of the job it holds
};

HeadView read_head(Cengine& e, int k) {
    std::lock_guard<std::mutex> lock(e.m_lock_b);
    const Cengine::Cheadstatus& b = e.m_head_status[k - 1];
    return {b.feedback(), b.line_index(), b.points_done()};
}

int& run_index(Cengine& e, int k) {
    switch (k) {
    case 2: return e.m_run_index2;
    case 3: return e.m_run_index3;
    case 4: return e.m_run_index4;
    default: return e.m_run_index;
    }
}

int progress_pline(Cengine& e, int k, int p) {
    switch (k) {
    case 2: return e.progress_pline_head2(p);
    case 3: return e.progress_pline_head3(p);
    case 4: return e.progress_pline_head4(p);
    default: return e.progress_pline_head1(p);
    }
}

void show_feedback_change(HeadWatch& w, const HeadWatchCalls& calls, int k, int code) {
    if (code == w.fbk_shown[k - 1]) return;
    if (calls.show_feedback) calls.show_feedback(code, k);
    w.fbk_shown[k - 1] = code;
}

void invalidate(const HeadWatchCalls& calls) {
    if (calls.invalidate) calls.invalidate();
}

// A page change the track makes: the selection and the marking start again on the new page.
void track_page_change(Cengine& e, HeadWatch& w, const HeadWatchCalls& calls) {
    e.clear_selection();
    w.track_index[0] = 0;
    e.end_edit(kEditKeepPaging);
    invalidate(calls);
}

// Head k stopped answering: given up once per 86 silent polls, with its message.
void give_up(Cengine& e, HeadWatch& w, int k) {
    e.m_run_display = 0;
    std::atomic_ref<int>(e.m_feedback).store(0);
    run_index(e, k) = 0;
    w.track_index[k - 1] = -1;
    e.m_repaint_ticks = 1;
    e.m_link_lost[k - 1] = 1;
    e.m_poll_failures[k - 1] = 0;
    if (e.m_conti_cutting) {
        e.m_conti_cutting = 0;
        const std::string en = vorn::own_format_for(2, vorn::Own::head_silent_run_ended, k);
        const std::string zh = vorn::own_format_for(0, vorn::Own::head_silent_run_ended, k);
        show_status(e.lang_text(en.c_str(), zh.c_str()), 0);
        e.message(en.c_str(), zh.c_str());
        return;
    }
    const int ip[4] = {e.m_machine_ip[0], e.m_machine_ip[1], e.m_machine_ip[2], e.m_machine_ip[3] + k - 1};
    const std::string en = vorn::c_format(
        "%d network (recv) time out! reading head %d's information (%d.%d.%d.%d), the network failed or timed out,\n"
        "clear the fault, then click 'is feedback' or 'show run index' to read it again",
        k, k, ip[0], ip[1], ip[2], ip[3]);
    const std::string zh = vorn::c_format(
        "获取横梁%d信息时,(%d.%d.%d.%d)网络不通或超时,\n排除故障后点显示触摸屏信息或者点显示加工轨迹继续获取信息", k, ip[0],
        ip[1], ip[2], ip[3]);
    show_status(e.m_language < 2 ? zh : en, 0);
    e.message(en.c_str(), zh.c_str());
}

// The machining track of head k: the polylines it has cut are marked and the page follows it.
void track_step(Cengine& e, HeadWatch& w, const HeadWatchCalls& calls, int k, const HeadView& h) {
    const int i = k - 1;
    int p = w.track_point[i];
    if (e.m_head_busy[k]) {
        p = h.point;
    } else if (h.code == 4 || h.code == 49) {
        // A finished head moves the track to the next page once, on the tick it finishes;
        // while the page-by-page run is on, its own page switch does that.
        const bool finished_now = w.track_code[i] != h.code;
        const bool run_on = e.m_conti_cutting || w.conti_seen;
        if (k == 1 && finished_now && !run_on && e.m_paging_on && e.m_beams <= 1 &&
            e.m_ext_max_x > 0.03 - e.m_last_feed_extra) {
            e.next_page();
            track_page_change(e, w, calls);
        }
        p = h.total;
    }
    if (p == w.track_point[i]) return;
    w.track_point[i] = p;
    const int r = progress_pline(e, k, p);
    run_index(e, k) = r;

    if (k == 1 && r < w.track_index[0]) {
        // The head went back: a new job, marked again from its start.
        e.deselect_head_lists(1);
        e.end_edit(kEditSelectionOnly);
        if (w.track_index[0] > 0) e.m_repaint_ticks = 1;
        w.track_index[0] = -1;
    }
    if (k == 1 && e.m_paging_on && !e.m_one_page_send && !e.m_mark_mode) {
        if (e.m_now_page >= 0 && e.progress_page_index(p, 0) < e.m_now_page) {
            e.first_page();
            track_page_change(e, w, calls);
        }
        if (e.progress_page_index(p, 0) > e.m_now_page) {
            e.next_page();
            track_page_change(e, w, calls);
        }
    }

    const std::vector<Cpline*>& list = e.m_head_lists[static_cast<size_t>(2 * k - 2)];
    const int size = static_cast<int>(list.size());
    const bool within = r >= 0 && (k == 1 ? r <= size : r < size);
    if (within && r != w.track_index[i]) {
        if (w.track_index[i] < 0 || w.track_index[i] > r) w.track_index[i] = 0;
        for (int j = w.track_index[i]; j < r; ++j) list[static_cast<size_t>(j)]->set_selected(1);
        w.track_index[i] = r;
        e.m_repaint_ticks = 1;
        e.end_edit(kEditSelectionOnly);
    }

    if (e.send_list_points(k) != h.total && (e.m_beams <= 1 || !e.m_conti_cutting)) {
        e.m_run_display = 0;
        run_index(e, k) = 0;
        const std::string zh = vorn::c_format("和机器%d的图形不匹配", k);
        const std::string en = vorn::c_format("head%d graph error: the drawing does not match machine %d's", k, k);
        show_status(e.lang_text(en.c_str(), zh.c_str()), 0);
        e.message(en.c_str(), zh.c_str());
        e.m_repaint_ticks = 1;
    }
}

// Steps 4, 5 and 7 of the tick for one head.
void watch_head(Cengine& e, HeadWatch& w, const HeadWatchCalls& calls, int k, const HeadView& h) {
    if (e.m_poll_result[k - 1] != 0) {
        if (e.m_poll_failures[k - 1] > 85) give_up(e, w, k);
        return;
    }
    if (!e.m_run_display) return;
    e.m_poll_failures[k - 1] = 0;
    track_step(e, w, calls, k, h);
}

}  // namespace

int supervise_heads(Cengine& e, HeadWatch& w, const HeadWatchCalls& calls) {
    const int beams = e.m_beams;
    if (!e.m_run_display && beams <= 1 && !std::atomic_ref<int>(e.m_feedback).load()) return 1;
    const int heads = beams == 4 ? 4 : beams >= 2 ? 2 : 1;
    HeadView h[4];
    for (int k = 1; k <= heads; ++k) h[k - 1] = read_head(e, k);

    if (h[0].code != w.fbk_shown[0]) {
        show_feedback_change(w, calls, 1, h[0].code);
        if (e.m_edit_mode == 80 && h[0].code == 5) {
            e.m_head_request[0] = 0;
            e.set_edit_mode(0);
            invalidate(calls);
        }
    }
    if (e.m_head_request[0] && beams <= 1) {
        e.m_head_request[0] = 0;
        if (e.m_special_mode == kSpecialPunching) {
            if (e.m_edit_mode != 80) {
                if (e.m_edit_mode != 0) e.set_edit_mode(0);
                e.set_edit_mode(80);
            }
            e.on_draw_click(0, 0);
        } else {
            if (calls.one_page_continue) calls.one_page_continue();
            e.m_conti_cutting = 0;
        }
        invalidate(calls);
    }
    for (int k = 2; k <= heads; ++k) show_feedback_change(w, calls, k, h[k - 1].code);

    watch_head(e, w, calls, 1, h[0]);
    if (beams >= 2) watch_head(e, w, calls, 2, h[1]);
    if ((beams == 2 || beams == 3) && e.m_head_request[0] && e.m_head_request[1]) {
        e.m_head_request[0] = 0;
        e.m_head_request[1] = 0;
        if (calls.one_page_continue) calls.one_page_continue();
        e.m_conti_cutting = 0;
    }
    if (beams == 4) {
        watch_head(e, w, calls, 3, h[2]);
        watch_head(e, w, calls, 4, h[3]);
    }

    for (int k = 1; k <= heads; ++k) w.track_code[k - 1] = h[k - 1].code;
    w.conti_seen = e.m_conti_cutting;
    return 0;
}
