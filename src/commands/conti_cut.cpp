// Continuous page-by-page cutting: the timer-1 tick that accepts a finished page, switches to
// the next one, sends it through the document and supervises the heads' start. Timer 3's
// skipped-lines check and the page report are the machine's (machine/conti_cut.cpp).
// The worker thread writes the heads' status; each cell is read as it is kept (an atomic, or
// the status block under the head-position lock), and the tick works on one copy of the codes.
#include "commands/conti_cut.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "engine/pages.h"
#include "machine/feedback.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"

namespace {

// Codes a head may report while continuous cutting runs: with several heads, and with one.
constexpr int kAllowedMany[] = {3,  4,  6,  7,  8,  9,  12, 20,  40,  41,  42,  43,  44,  45,  47,  48,  49, 50,
                                51, 58, 59, 60, 61, 62, 105, 106, 108, 114, 125, 138, 139, 140, 142, 165, 172};
// Each of these also stands in kAllowedMany, because allowed() looks there first and then takes
// these away for a machine of one head. Code 105, for example, passes with two heads and ends the
// run with one.
constexpr int kNotForOne[] = {105, 106, 139, 172};
// Codes of a head that has started its page.
constexpr int kRunning[] = {3, 40, 42, 43, 44, 125, 140};

// The array is taken by reference so that its length is deduced. The search is linear, so the
// lists need not stay sorted.
template <size_t N>
bool among(int code, const int (&set)[N]) {
    return std::find(set, set + N, code) != set + N;
}

bool allowed(int code, bool one_head) { return among(code, kAllowedMany) && !(one_head && among(code, kNotForOne)); }

// Code 47 counts as running for head 1 alone, and just where the caller asks for it: start_one()
// and start_two() do, start_four() does not.
bool running_code(int code, int head, bool with_47) { return among(code, kRunning) || (with_47 && head == 1 && code == 47); }

// How a message is shown: its status line (in the current language) and its box.
enum Show { kBox = 1, kLine = 2 };

// `how` is a bit mask, so kLine | kBox gives both. The status line is written before the box and
// gets one language; the box is handed both texts.
void tell(Cengine& e, const std::string& en, const std::string& zh, int how) {
    if (how & kLine) show_status(e.lang_text(en.c_str(), zh.c_str()), 0);
    if (how & kBox) e.message(en.c_str(), zh.c_str());
}

// The number of heads a head layout drives; 0 for a layout that has none.
int heads_of(int beams) {
    // Layouts 0 and 1 drive one head, 2 and 3 drive two, 4 drives four. The 0 for other values
    // makes run() end the cutting before a head is touched.
    if (beams == 0 || beams == 1) return 1;
    if (beams == 2 || beams == 3) return 2;
    return beams == 4 ? 4 : 0;
}

// Lives for one tick; what must last longer is kept in the engine and the view. A page passes
// through three marks: accept() sets m_page_done when the heads have finished, switch_*() clears
// it, sends the next page and sets m_wait_start, and start_*() clears that once the head cuts.
// Heads are numbered from 1 in the methods and from 0 in the arrays.
class ContiTick {
public:
    ContiTick(Cengine& e, CvornDoc& doc, ContiView& v) : e(e), doc(doc), v(v), heads(heads_of(e.m_beams)) {}

    // The order matters. The finished codes and the copy of the status must be there before
    // finished_counts() and watch() use them. The start is supervised before the switch, so a page
    // sent in this tick is first judged in the next one, on freshly read codes.
    void run() {
        if (heads == 0) {
            stop();
            tell(e, "page param error: continuous cutting has ended", "参数错误,导致退出连版切割", kLine | kBox);
            return;
        }
        finished_codes();
        direct_poll();
        read_codes();
        finished_counts();
        answers();
        watch();
        if (heads == 4) start_four();
        else if (heads == 2) start_two();
        else start_one();
        if (heads == 4) switch_four();
        else if (heads == 2) switch_two();
        else switch_one();
    }

private:
    Cengine& e;
    CvornDoc& doc;
    ContiView& v;
    const int heads;
    // Heads 3 and 4 keep the 4; finished_codes() changes just the first two entries.
    int fin[4] = {4, 4, 4, 4};  // each head's finished code
    int code[4] = {};
    bool busy[4] = {};

    bool on() const { return e.m_conti_cutting != 0; }
    // Clears the flag and nothing else: the tick runs on, so later steps that must not act on an
    // ended run test on() themselves.
    void stop() { e.m_conti_cutting = 0; }
    // Without its two marks head k neither counts as finished for switch_*() nor is supervised by
    // start_*().
    void drop(int k) {
        e.m_page_done[k - 1] = 0;
        e.m_wait_start[k - 1] = 0;
    }
    void invalidate() {
        if (v.invalidate) v.invalidate();
    }

    // The feeding head ends its page with 49 and the other with 4, or with 105 when it had no
    // page. m_send_heads has head 1 in its units digit and head 2 in its tens. With m_feed_beam 1
    // and sent 10, head 1 is thus expected to show 105 and head 2 to show 49.
    void finished_codes() {
        if (heads < 2) return;
        const int sent = e.m_send_heads;
        if (e.m_feed_beam == 1) {
            fin[1] = 49;
            fin[0] = sent == 10 ? 105 : 4;  // only head 2 had a page
        } else {
            fin[0] = 49;
            fin[1] = sent == 1 ? 105 : 4;
        }
    }

    // With one head and nobody else polling (no track display, no feedback), the tick asks.
    void direct_poll() {
        // The result goes into the same cells that answers() judges later in this tick. The
        // counter holds failures in a row, since one good answer resets it.
        if (heads != 1 || e.m_run_display || e.m_feedback) return;
        const int r = e.query_sts(1);
        e.m_poll_result[0] = r;
        if (r != 0) ++e.m_poll_failures[0];
        else e.m_poll_failures[0] = 0;
    }

    void read_codes() {
        // The lock is held just for the copying, so no message box or command runs under it.
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        for (int k = 0; k < 4; ++k) code[k] = e.m_head_status[k].feedback();
        // m_head_busy is indexed by head number, from 1, unlike the other arrays here.
        for (int k = 0; k < 4; ++k) busy[k] = e.m_head_busy[k + 1].load() != 0;
    }

    // Compares the lines each head cut with the count the paging gave it. This must come before
    // watch(), so that a mismatch has already stopped the run when the page would be accepted.
    void finished_counts() {
        const int page = e.m_sent_page;
        // No page was sent (-1), or one beyond the split tables: there is no count to compare.
        if (page < 0 || page >= Cengine::kMaxPages) return;
        for (int k = 1; k <= 4; ++k) {
            const int c = code[k - 1];
            const int reached = e.m_last_line_index[k - 1];
            const int want = e.m_beam_plines[k - 1][page];
            // The index counts from 0, so an index of 119 means 120 lines and agrees with a page
            // of 120. An index of 0 or less is not compared.
            if ((c == fin[k - 1] || c == 4 || c == 50) && reached > 0 && reached + 1 != want) {
                stop();
                tell(e, vorn::c_format("page %d: head%d finished %d lines != %d lines of the page, continuous cutting has ended", page, k,
                                    reached + 1, want),
                     vorn::c_format("这一版%d: 横梁%d加工完的线条数 %d 不等于 之前分页的线条数 %d,退出连版切割", page, k,
                                    reached + 1, want),
                     kLine | kBox);
            }
        }
    }

    // Judges the last poll of each head. Results 1 and 5 are tolerated until the failures pile up;
    // another nonzero result ends the run at once.
    void answers() {
        for (int k = 1; k <= heads; ++k) {
            const int r = e.m_poll_result[k - 1].load();
            if (r == 0) {
                e.m_poll_failures[k - 1] = 0;
                continue;
            }
            // The 86th failure in a row ends the run; up to 85 are ridden out.
            if (e.m_poll_failures[k - 1].load() > 85) {
                stop();
                drop(k);
                e.m_link_lost[k - 1] = 1;
                tell(e, vorn::own_format_for(2, vorn::Own::head_silent_run_ended, k),
                     vorn::own_format_for(0, vorn::Own::head_silent_run_ended, k), kLine | kBox);
            }
            if (r != 5 && r != 1) {
                stop();
                drop(k);
                // The field name in the message lags the head number by one: head 2 is reported as
                // machine1_nofbk.
                const std::string field = k == 1 ? "machine_nofbk" : vorn::c_format("machine%d_nofbk", k - 1);
                tell(e,
                     vorn::c_format("machine%d error: reading head %d's information failed, continuous cutting has ended: "
                                    "%s==%d ",
                                    k, k, field.c_str(), r),
                     vorn::c_format("machine%d error,获取横梁%d信息时出错导致退出连版切割: %s==%d ", k, k, field.c_str(), r),
                     k == 2 ? kBox : kLine | kBox);
            }
        }
    }

    // Ends the run over a code that allowed() refuses. Just head k loses its marks; those of the
    // other heads stay as they are.
    void unexpected(int k, int c) {
        stop();
        drop(k);
        if (heads == 1) {
            tell(e,
                 vorn::c_format("machine error, fbk: %d: the machine reported an error, continuous cutting has ended"
                                "\n\nsee the bottom line of the touch screen",
                                c),
                 vorn::c_format("machine error,机器出错导致退出连版切割, 触摸屏提示:[ %d ] \n\n请查看触摸屏最下面一行的提示信息", c),
                 kLine | kBox);
            return;
        }
        const char* gap = k == 4 ? "" : " ";
        tell(e,
             vorn::c_format("machine%d error, fbk: %d: machine %d reported an error, continuous cutting has ended"
                            "\n\nsee the bottom line of touch screen %d",
                            k, c, k, k),
             vorn::c_format("machine%d error,机器%d出错导致退出连版切割,%s触摸屏提示:[ %d ] \n\n请查看触摸屏%d最下面一行的提示信息", k,
                            k, gap, c, k),
             kLine | kBox);
    }

    // Shows head k's code when it differs from the pane's; whether it changed since the tick
    // last judged the head.
    bool show_change(int k) {
        const int c = code[k - 1];
        // A view without its own judged codes uses the shown ones, so `judged` may be the very
        // cell that is written below. That is why `changed` is worked out first; after the write
        // the two would be equal and the change lost.
        int& judged = v.fbk_judged ? v.fbk_judged[k - 1] : v.fbk_shown[k - 1];
        const bool changed = c != judged;
        if (c != v.fbk_shown[k - 1]) {
            if (v.show_feedback) v.show_feedback(c, k);
            v.fbk_shown[k - 1] = c;
        }
        judged = c;
        return changed;
    }

    // Acts on a change of code and not on the code itself, so a head that goes on reporting its
    // finished code for many ticks has its page accepted once.
    void watch() {
        if (heads == 1) {
            if (!show_change(1)) return;
            const int c = code[0];
            if (c == 3 && e.m_one_page_mode && e.m_split_done) send_page_report(e);
            if (on() && !allowed(c, true)) unexpected(1, c);
            if ((c == 4 || c == 49) && on()) accept(1);
            return;
        }
        bool changed = false;
        for (int k = 1; k <= heads; ++k) {
            if (!show_change(k)) continue;
            changed = true;
            if (on() && !allowed(code[k - 1], false)) unexpected(k, code[k - 1]);
        }
        // Both heads must show their finished codes at the same time. With 49 and 4 expected, 49
        // and 20 waits until the second head changes to 4. A run that unexpected() has just ended
        // stops here too.
        if (!changed || !on() || code[0] != fin[0] || code[1] != fin[1]) return;
        if (heads == 4) {
            // Heads 3 and 4 are not covered by finished_codes() and must both show 4.
            if (code[2] == 4 && code[3] == 4) accept(4);
            return;
        }
        tell(e, "the machine has finished this page, switching to the next page", "查询到机器已经割完这一版,开始切换到下一版", kLine);
        accept(2);
    }

    // The page is finished on heads 1 to n.
    void accept(int n) {
        // The page can be followed by another just while paging and one-page sending are still
        // switched on.
        if (!e.m_paging_on || !e.m_one_page_send) {
            stop();
            for (int k = 1; k <= n; ++k) drop(k);
            tell(e, "page param error: continuous cutting has ended", "参数错误,导致退出连版切割", kLine | kBox);
        }
        // This flag belongs to the page that was sent, not to the one now shown, so the run ends
        // when the last page has been cut.
        if (e.m_last_page_sent) {
            stop();
            for (int k = 1; k <= n; ++k) drop(k);
            if (n == 2) tell(e, "last page finished, continuous cutting ends", "最后一版完成,自动退出连版切割", kLine);
            // What lies beyond the last page is fed out once more.
            e.update_extents(1);
            // A larger extra feed lowers the threshold: with 0 an extent above 0.03 is fed out,
            // with 0.01 one above 0.02.
            if (e.m_ext_max_x > 0.03 - e.m_last_feed_extra) e.next_page();
            e.end_edit(kEditKeepPaging);
            invalidate();
        }
        // The checks above do not return by themselves; this keeps an ended run from marking its
        // page as done and so from sending another.
        if (!on()) return;
        // switch_*() reads these marks later in the same tick. The counters start again from 0 for
        // the next page.
        for (int k = 1; k <= n; ++k) {
            e.m_poll_failures[k - 1] = 0;
            e.m_page_done[k - 1] = 1;
            e.m_wait_start[k - 1] = 0;
            v.start_wait[k - 1] = 0;
        }
        // Paging on from a page other than the one sent would skip or repeat work, so the marks
        // just set are taken back. Pages count from 0 and are shown from 1: current 3 and sent 2
        // read as 4 and 3.
        if (e.m_sent_page != e.m_now_page) {
            stop();
            for (int k = 1; k <= n; ++k) e.m_page_done[k - 1] = 0;
            tell(e, vorn::c_format("nowpage(%d)!=sendedpage(%d) error: the current page was changed and is not the page last "
                                "sent,\ncontinuous cutting has ended",
                                e.m_now_page + 1, e.m_sent_page + 1),
                 vorn::c_format("当前页(%d)被改变,不等于上次发送页(%d),\n导致退出连版切割", e.m_now_page + 1,
                                e.m_sent_page + 1),
                 kLine | kBox);
        }
    }

    // `started` picks the text: true when the page had arrived but the head did not cut, false
    // when it never reported the page. The callers clear the wait marks first, so the next tick
    // does not time out again.
    void time_out(int k, bool started) {
        const int c = code[k - 1];
        const std::string en = vorn::c_format(started ? "machine %d error! head %d did not start cutting, fbk: %d"
                                                      : "machine %d error! head %d did not receive the drawing, fbk: %d",
                                              k, k, c);
        const std::string zh = vorn::c_format(started ? "machine %d error! 横梁%d没加工,触摸屏提示[ %d ]"
                                                      : "machine %d error! 横梁%d没接收到图形,触摸屏提示[ %d ]",
                                              k, k, c);
        stop();
        tell(e, en, zh, kLine | kBox);
    }

    void pause(int j) {
        vorn::sleep_ms(g_conti_timing.before_pause_ms);
        // The length 10 is the nine characters and the closing null; the head is passed counting
        // from 0.
        e.send_machine_cmd("cmd(1005)", 10, j - 1);
    }

    // One head waiting to start: 1 when it started, -1 on a time-out (started: whether the
    // page had arrived), 0 while it waits.
    int supervise(int k, int start_limit, int receive_limit, bool with_47, bool* started) {
        const int c = code[k - 1];
        // One counter serves both phases. It is not reset when the page arrives, so ticks spent
        // waiting for receipt also count towards the start limit.
        int& ticks = v.start_wait[k - 1];
        // Code 8 means that the page is there and the head waits. The start command is repeated on
        // each tick until the code changes.
        if (c == 8) {
            e.send_machine_cmd("cmd(1002)", 10, k - 1);
            *started = true;
            // The count goes up before the test, so with a limit of 100 the 101st tick is the
            // time-out.
            return ++ticks > start_limit ? -1 : 0;
        }
        if (running_code(c, k, with_47)) {
            e.m_wait_start[k - 1] = 0;
            ticks = 0;
            return 1;
        }
        *started = false;
        return ++ticks > receive_limit ? -1 : 0;
    }

    // Unlike with two heads, the first time-out ends the wait of all four, so the rest of the loop
    // passes over the other heads and one box appears.
    void start_four() {
        for (int k = 4; k >= 1; --k) {
            if (!e.m_wait_start[k - 1]) continue;
            bool started = false;
            if (supervise(k, kStartTicksOne, kReceiveTicksOne, false, &started) >= 0) continue;
            for (auto& w : e.m_wait_start) w = 0;
            // The other heads are paused before the box is shown, so they do not cut on while the
            // operator reads it.
            for (int j = 1; j <= 4; ++j)
                if (j != k && (code[j - 1] == 3 || busy[j - 1])) pause(j);
            time_out(k, started);
        }
    }

    // Head 2 is supervised before head 1. Each start command and each successful start also gets a
    // status line, which the other layouts leave out.
    void start_two() {
        for (int k = 2; k >= 1; --k) {
            if (!e.m_wait_start[k - 1]) continue;
            bool started = false;
            const int r = supervise(k, kStartTicksTwo, kReceiveTicksTwo, true, &started);
            const int c = code[k - 1];
            if (c == 8)
                tell(e, vorn::c_format("send the start command cmd(1002) to head %d", k),
                     vorn::c_format("发送开始指令cmd(1002)给横梁%d", k), kLine);
            if (r == 1)
                tell(e, vorn::c_format("machine %d start run! fbk: %d", k, c),
                     vorn::c_format("横梁%d已经开始加工了,触摸屏提示[ %d ]", k, c), kLine);
            if (r >= 0) continue;
            e.m_wait_start[k - 1] = 0;
            // The other head of the pair: 3 - 1 is 2 and 3 - 2 is 1.
            const int j = 3 - k;
            if (code[j - 1] == 3 || busy[j - 1]) pause(j);
            tell(e, vorn::c_format("head %d timed out, send the pause command cmd(1005) to head %d", k, j),
                 vorn::c_format("横梁%d超时,发送暂停指令cmd(1005)给横梁%d", k, j), kLine);
            time_out(k, started);
        }
    }

    void start_one() {
        if (!e.m_wait_start[0]) return;
        bool started = false;
        // Both 0 (still waiting) and 1 (running) leave here; supervise() has already cleared the
        // mark in the second case.
        if (supervise(1, kStartTicksOne, kReceiveTicksOne, true, &started) >= 0) return;
        e.m_wait_start[0] = 0;
        time_out(1, started);
    }

    // The next page; false after a failure, which stops the run with its message.
    bool advance() {
        // Set before next_page() is called, so that the call runs with it. On failure the edit is
        // ended here, because the callers return at once.
        e.m_auto_next_page = 1;
        if (e.next_page() == 0) return true;
        stop();
        tell(e, "nextpage error: paging failed, continuous cutting has ended", "nextpage分页错误,导致退出连版切割", kLine | kBox);
        e.end_edit(kEditKeepPaging);
        return false;
    }

    // Leaves end_edit() to the callers, which reach it after a failed send as after a good one.
    void send_failed() {
        stop();
        tell(e, "send error: sending the drawing failed, continuous cutting has ended", "发送图形错误,导致退出连版切割", kBox);
    }

    // Waits until all four heads are marked, then clears the marks before sending, so that a
    // failure below is not tried again on the next tick.
    void switch_four() {
        for (int k = 0; k < 4; ++k)
            if (!e.m_page_done[k]) return;
        for (int k = 0; k < 4; ++k) {
            e.m_page_done[k] = 0;
            v.start_wait[k] = 0;
        }
        if (!advance()) return;
        if (doc.SendToMachine(0, 0) != 0) {
            send_failed();
        } else {
            const int sent = e.m_send_heads;
            // Each decimal digit stands for a head, head 1 in the units. For 1011 heads 1, 2 and 4
            // are then supervised, and head 3, which got no page, is not waited for.
            for (int k = 0, digit = 1; k < 4; ++k, digit *= 10)
                if ((sent / digit) % 10 == 1) e.m_wait_start[k] = 1;
            if (e.m_run_display) e.clear_selection();
        }
        vorn::sleep_ms(g_conti_timing.after_send_ms);
        invalidate();
        e.end_edit(kEditKeepPaging);
    }

    void switch_two() {
        if (!e.m_page_done[0] || !e.m_page_done[1]) return;
        for (int k = 0; k < 2; ++k) {
            e.m_page_done[k] = 0;
            v.start_wait[k] = 0;
        }
        e.m_auto_next_page = 1;
        // The page is compared once more before advance(), because paging must go on from the page
        // that was sent.
        if (e.m_sent_page != e.m_now_page) {
            stop();
            tell(e, "nowpage != sendedpage error: the drawing was changed and so was the current page, continuous cutting has ended",
                 "图形被改变,引起当前页被改变,导致退出连版切割", kBox);
            e.end_edit(kEditKeepPaging);
            return;
        }
        if (!advance()) return;
        // Tested after the paging, so the run ends with the next page prepared but not sent.
        if (e.m_non_send_next_page) {
            stop();
            tell(e, "run nextpage pause: the next page is set not to be sent in one page continue, continuous cutting has ended",
                 "设置了单页连版时不发送下一版,导致退出连版切割", kBox);
        } else if (doc.SendToMachine(0, 0) != 0) {
            send_failed();
        } else {
            // Just a head that was sent a page is waited for; the other would otherwise run into
            // its time-out.
            const int sent = e.m_send_heads;
            if (sent == 1 || sent == 11) e.m_wait_start[0] = 1;
            if (sent == 10 || sent == 11) e.m_wait_start[1] = 1;
            if (sent == 1) tell(e, "only head 1 was sent a drawing", "只有横梁1有发送图形", kLine);
            else if (sent == 10) tell(e, "only head 2 was sent a drawing", "只有横梁2有发送图形", kLine);
            else if (sent == 11) tell(e, "heads 1 and 2 were both sent a drawing", "横梁1和横梁2都有发送图形", kLine);
            if (e.m_run_display) e.clear_selection();
            vorn::sleep_ms(g_conti_timing.after_send_ms);
            e.poll_machines(0);
        }
        invalidate();
        e.end_edit(kEditKeepPaging);
    }

    // The next page goes out in one of three ways: print and cut, labelling, or a plain send. A
    // start is supervised here after a plain send and after a page that StartLabel() started
    // itself.
    void switch_one() {
        if (!e.m_page_done[0]) return;
        e.m_page_done[0] = 0;
        v.start_wait[0] = 0;
        if (!advance()) return;
        if (e.m_print_cut_continuous == 1) {
            e.m_label_busy = 0;
            e.m_label_index = 0;
            if (doc.StartPrintCut() != 0) {
                stop();
                tell(e, "send error: starting the printer failed, continuous cutting has ended", "启动喷墨错误,导致退出连版切割", kBox);
            }
        } else if (e.m_label_mode == 2) {
            // The labelling job's end switches the run on again; a page without labels was
            // started by StartLabel itself.
            stop();
            const int r = doc.StartLabel();
            // The run was stopped above, so this page must switch it on again as well as set the
            // wait. With 0 it stays off until the labelling ends.
            if (r == 8) {
                e.m_wait_start[0] = 1;
                e.m_conti_cutting = 1;
            } else if (r != 0) {
                tell(e, "machine label error: starting the labelling failed, continuous cutting has ended", "启动贴标出现错误,导致退出连版切割", kBox);
            }
        } else if (e.send_to_net(0, 1, 0.0, 0.0) == 0) {
            // Taken over just after a successful send; accept() reads it to end the run when this
            // page is finished.
            e.m_last_page_sent = e.m_last_page;
            e.m_wait_start[0] = 1;
        } else {
            send_failed();
        }
        invalidate();
        e.end_edit(kEditKeepPaging);
    }
};

}  // namespace

// A new object for each tick, so no code or finished code is carried over from the tick before.
void conti_cut_tick(Cengine& e, CvornDoc& doc, ContiView& v) {
    ContiTick t(e, doc, v);
    t.run();
}
