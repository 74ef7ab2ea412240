// The Machine menu's page-by-page start ("one page continue"), its end ("is run next page")
// and the inkjet commands (print, print and cut, print+cut++, print config). The following
// pages are sent by the view's tick; these commands only start and stop the run.
#include "commands/conti_commands.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

#include "commands/dialog_values.h"
#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"
#include "commands/handler_common.h"

OnePageTiming g_one_page_timing;

namespace {
using vorn::handlers::focus_view;

// A pause of the run that keeps the window served: the command runs as one piece of work, so
// each slice of the pause reports to it (busy cursor, caption, Cancel, no frozen window).
// False as soon as a stop was asked, so that a Cancel ends the wait within a slice.
bool pause_ms(int ms) {
    const uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, uint32_t(ms > 0 ? ms : 0))) {
        if (!vorn::work_poll()) return false;
        const int left = ms - int(vorn::ticks_ms() - t0);
        vorn::sleep_ms(std::clamp(left, 1, 20));
    }
    return vorn::work_poll();
}

// The code head h last reported, as the worker's polls keep it.
int head_code(Cengine& e, int h) {
    std::lock_guard<std::mutex> lock(e.m_lock_b);
    return e.m_head_status[h - 1].feedback();
}

bool received(int code) {
    for (int c : {3, 8, 40, 42, 43, 44, 47, 125, 140})
        if (code == c) return true;
    return false;
}
bool started(int code, bool with_42) {
    if (code == 42) return with_42;
    return code != 8 && received(code);
}

void show_line(Cengine& e, const char* en, const char* zh, int h, int code) {
    show_status(vorn::c_format(e.m_language > 1 ? en : zh, h, code), 0);
}

// Watches head h until it has the page and, when it waits for the start command, until it
// cuts. first: this is the run's first watch; other: the other head of a two-head run (0
// none), paused when this watch is the second and fails while that head cuts. 0 when the
// head runs, 1 after the failure message, kWatchStopped when a stop ended the watch.
int watch_head(Cengine& e, int h, bool first, int other) {
    const OnePageTiming& t = g_one_page_timing;
    const uint32_t extra = h == 1 ? uint32_t(e.m_conti_extra_wait) * t.unit_ms : 0;
    uint32_t t0 = vorn::ticks_ms();
    int code = head_code(e, h);
    bool got = received(code);
    while (!got && !vorn::ticks_passed(t0, t.receipt_ms + extra)) {
        if (!pause_ms(t.read_ms)) return kWatchStopped;
        code = head_code(e, h);
        got = received(code);
    }
    if (!got) {
        const bool late = h == 2 && first;
        const std::string en = vorn::c_format(
            h == 1 ? "machine 1 error! head 1 did not receive the drawing, touch screen shows [%d]"
            : late ? "machine 2 time out error! head 2 timed out and did not receive the drawing, touch screen shows [%d]"
                   : "machine 2 error! head 2 did not receive the drawing, touch screen shows [%d]",
            code);
        const std::string zh = vorn::c_format(h == 1 ? "machine 1 error! 横梁1没接收到图形, 触摸屏提示[%d]"
                                              : late ? "machine 2 time out error! 横梁2超时,没接收到图形, 触摸屏提示[%d]"
                                                     : "machine 2 error! 横梁2没接收到图形, 触摸屏提示[%d]",
                                              code);
        e.message(en.c_str(), zh.c_str());
        return 1;
    }
    show_line(e, "machine %d received graph! fbk: %d", "横梁%d已经接收到图形了,触摸屏提示[ %d ]", h, code);
    if (code != 8) return 0;

    return start_until_running(e, h, h == 2 && first, first ? 0 : other);
}

}  // namespace

int start_until_running(Cengine& e, int h, bool head2_first, int other) {
    const OnePageTiming& t = g_one_page_timing;
    const uint32_t limit = uint32_t(e.m_mark_mode) * t.unit_ms + (head2_first ? t.start_head2_first_ms : t.start_ms);
    const uint32_t t0 = vorn::ticks_ms();
    int code = head_code(e, h);
    bool running = false;
    while (!running && !vorn::ticks_passed(t0, limit)) {
        e.send_machine_cmd("cmd(1002)", 10, h - 1);
        show_status(vorn::c_format(e.lang_text("send the start command cmd(1002) to head %d", "发送开始指令cmd(1002)给横梁%d"), h), 0);
        if (!pause_ms(t.start_repeat_ms)) return kWatchStopped;
        code = head_code(e, h);
        running = started(code, !head2_first);
    }
    if (running) {
        show_line(e, "machine %d start run! fbk: %d", "横梁%d已经开始加工了,触摸屏提示[ %d ]", h, code);
        return 0;
    }
    if (other && head_code(e, other) == 3) {
        if (!pause_ms(t.pause_ms)) return kWatchStopped;
        e.send_machine_cmd("cmd(1005)", 10, other - 1);
    }
    const std::string en = vorn::c_format("machine %d error! head %d did not start cutting, touch screen shows [%d]", h, h, code);
    const std::string zh = vorn::c_format(h == 1 ? "machine 1 error! 横梁1没加工, 触摸屏提示[%d]"
                                                 : "machine 2 error! 横梁2没加工, 触摸屏提示[%d]",
                                          code);
    e.message(en.c_str(), zh.c_str());
    return 1;
}

void CvornDoc::bind_conti_commands() {
    bind_commands({
        {33501, &CvornDoc::OnOnePageContinue},
        {33374, &CvornDoc::OnIsRunNextPage},
        {33241, &CvornDoc::OnPrint},
        {33243, &CvornDoc::OnPrintAndCut},
        {33336, &CvornDoc::OnPrintCutContinue},
        {33506, &CvornDoc::OnPrintConfig},
    });
}

void CvornDoc::OnOnePageContinue() {
    Cengine& e = theEngine;
    if (e.m_beams >= 4) {
        e.message("headtype>=4 error", "headtype>=4 error,四横梁的还不能连版切割");
        return;
    }
    if (!e.m_paging_on) {
        e.message("page is not open", "page is not open没开启分页功能");
        return;
    }
    // The board is judged once it is known: a folder whose polls have not yet read it asks
    // now, as a send does, and a failed read has already said why.
    if (e.learn_board(0) != 0) return;
    if (e.m_board_date < 3190420) {
        const std::string en = vorn::own_text(vorn::Own::board_no_page_run, 2);
        const std::string zh = vorn::own_text(vorn::Own::board_no_page_run, 0);
        e.message(en.c_str(), zh.c_str());
        return;
    }
    for (auto& f : e.m_head_timeout) f = 0;
    if (!e.m_one_page_send) e.m_one_page_send = 1;
    std::atomic_ref<int> feedback(e.m_feedback);
    if (!feedback.load()) {
        feedback.store(1);
        for (auto& f : e.m_head_timeout) f = 0;
    }
    e.m_conti_ticks = 0;
    e.m_print_cut_continuous = 0;
    if (e.m_special_mode == kSpecialProjectorHandOff) e.m_conti_extra_wait = 1;

    if (e.m_page_step < 0.1) {
        if (e.split_pages(0) != 0) return;
        if (e.first_page() != 0) {
            e.message("page error", "分页错误");
            return;
        }
        UpdateAllViews();
    }
    if (SendToMachine(0, 0) != 0) return;
    e.end_edit(kEditKeepPaging);
    // The watches below last up to half a minute a head: one piece of work, so the window keeps
    // being painted and shows why it is busy. Cancel ends the watching; the page sent stays
    // at the machine, and the run does not go on.
    vorn::WorkScope work(e.m_language >= 2 ? "one page continue" : "单页连版", 0, true);
    auto cancelled = [] {
        show_status(vorn::own_text(vorn::Own::page_run_cancelled), 0);
        focus_view();
    };
    if (!pause_ms(g_one_page_timing.after_send_ms)) return cancelled();
    e.poll_machines(0);

    const bool two = e.m_beams > 1;
    const bool watch1 = e.m_send_heads == 1 || e.m_send_heads == 11;
    const bool watch2 = two && (e.m_send_heads == 10 || e.m_send_heads == 11);
    int order[2] = {1, 2};
    if (!e.m_conti_wait_feedback_first) order[0] = 2, order[1] = 1;
    bool first = true;
    for (int h : order) {
        if (!(h == 1 ? watch1 : watch2)) continue;
        if (!first && !pause_ms(int(g_one_page_timing.between_heads_ms))) return cancelled();
        if (const int r = watch_head(e, h, first, two ? 3 - h : 0); r != 0) {
            if (r == kWatchStopped) cancelled();
            return;
        }
        first = false;
    }
    if (e.m_page_count > 1) e.m_conti_cutting = 1;
    focus_view();
    UpdateAllViews();
}

void CvornDoc::OnIsRunNextPage() {
    Cengine& e = theEngine;
    if (!e.m_conti_cutting) {
        e.message("please click [conti one] to start", "请按下面的 [单页连版] 按钮开启连版切割");
    } else if (e.message("no run next page", "真的要退出连版切割吗", vorn::kMsgYesNo) == vorn::kAnswerYes) {
        e.m_conti_cutting = 0;
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnPrint() {
    StartPrint();
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnPrintAndCut() {
    StartPrintCut();
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnPrintCutContinue() {
    Cengine& e = theEngine;
    if (e.m_paging_on && e.m_page_step < 0.1) {
        if (e.m_paging_mode) e.set_paging_mode(0);
        if (e.split_pages(e.m_adjust_last_page ? 1 : 0) != 0 || e.first_page() != 0) {
            e.end_edit(kEditSelectionOnly);
            UpdateAllViews();
            focus_view();
            return;
        }
    }
    if (e.m_page_step < 0.1) {
        // Without paging the first page has said so: one box, not a second "page error".
        if (e.first_page() != 0) {
            if (e.m_paging_on) e.message("page error", "分页错误");
            return;
        }
        UpdateAllViews();
    }
    // The run goes page by page from its first page on: with one page per send off, the start
    // sent every page at once, and the machine, still on the first, failed the send.
    const int one_page = e.m_one_page_send;
    if (e.m_paging_on) e.m_one_page_send = 1;
    if (StartPrintCut() != 0) {
        e.m_one_page_send = one_page;
    } else {
        e.m_conti_cutting = 1;
        e.m_conti_ticks = 0;
        e.m_one_page_send = 1;
        for (auto& f : e.m_head_timeout) f = 0;
        e.m_print_cut_continuous = 1;
    }
    UpdateAllViews();
    focus_view();
}

void CvornDoc::OnPrintConfig() {
    Cengine& e = theEngine;
    if (!e.m_param_prompt) {
        UpdateAllViews();
        focus_view();
        return;
    }
    const bool en = e.m_language >= 2;
    Cpar2 d;
    d.values[0] = e.m_print_type;
    d.value_captions[0] = en ? "print type" : "喷墨类型:0=切换XY电机,2=外挂";
    d.values[1] = e.m_print_sp;
    d.value_captions[1] = en ? "print SP" : "喷墨 SP";
    if (d.DoModal() != IDOK) {
        focus_view();
        return;
    }
    int v = 0;
    if (typed_to_int(d.values[0] + 0.1, &v)) {
        if (v == 0 || v == 2) e.m_print_type = v;
        else e.message("print type error", "喷墨类型设置错误");
    }
    if (typed_to_int(d.values[1] + 0.1, &v)) {
        if (v >= 2 && v <= 9) e.m_print_sp = v;
        else e.message("print sp error", "喷墨SP要从2到9的数字");
    }
    e.save_params(0);
    UpdateAllViews();
    focus_view();
}
