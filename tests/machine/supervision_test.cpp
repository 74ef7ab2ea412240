// The heads' supervision, ticked by hand against the loopback machine while the worker polls
// it: feedback shown as it changes, a silent head given up once, the head panels' requests,
// the machining track marking what a head cut and following it from page to page, and the
// job mismatch.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "app/worker.h"
#include "command_fixture.h"
#include "machine/supervision.h"
#include "machine/transfer_fixture.h"
#include "platform/text.h"
#include "platform/ticks.h"

using vorn_test::MachineSim;
using vorn_test::SimStatus;

namespace {

class SupervisionTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_feedback = 1;
        e.m_run_display = 0;
        e.m_conti_cutting = 0;
        e.m_special_mode = 0;
        e.m_edit_mode = 0;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_last_feed_extra = 0.12;
        for (auto& r : e.m_head_request) r = 0;
        for (auto& l : e.m_link_lost) l = 0;
        for (auto& f : e.m_poll_failures) f = 0;
        for (auto& r : e.m_poll_result) r = 0;
        for (auto& b : e.m_head_busy) b = 0;
        for (auto& b : e.m_head_status) b = Cengine::Cheadstatus{};
        w.track_index = track_index;
        w.track_point = track_point;
        w.fbk_shown = fbk_shown;
        calls.show_feedback = [this](int code, int head) { shown.push_back({head, code}); };
        calls.invalidate = [this] { ++invalidated; };
        calls.one_page_continue = [this] { doc.OnOnePageContinue(); };
    }
    void TearDown() override {
        worker.stop();
        for (auto& r : theEngine.m_head_request) r = 0;
        CommandTest::TearDown();
    }
    // The worker thread as the program starts it, pausing only a millisecond between passes.
    void start_worker() {
        WorkerCalls c = program_worker_calls();
        c.sleep_ms = [](int) { vorn::sleep_ms(1); };
        worker.start(theEngine, c);
    }
    // Head k reports code at point index point of a job of total points, running or not.
    static void report(MachineSim& sim, int k, int code, int point = 0, int total = 0, bool running = false) {
        SimStatus st = sim.status(k);
        st.values[3] = running ? 1 : 0;
        st.values[7] = code;
        st.values[11] = point;
        st.values[12] = total;
        sim.set_status(k, st);
    }
    // Waits until the worker has brought head k's report in (code, point and busy state).
    static bool seen(int k, int code, int point = 0, bool running = false) {
        Cengine& e = theEngine;
        for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, 120000); vorn::sleep_ms(2)) {
            std::lock_guard<std::mutex> lock(e.m_lock_b);
            const Cengine::Cheadstatus& b = e.m_head_status[k - 1];
            if (b.feedback() == code && b.line_index() == point && (e.m_head_busy[k] != 0) == running) return true;
        }
        return false;
    }
    std::string last_message() const { return m_msgs.shown.empty() ? std::string() : m_msgs.shown.back().text; }
    int tick() { return supervise_heads(theEngine, w, calls); }
    int count_messages(const std::string& text) const {
        int n = 0;
        for (const auto& m : m_msgs.shown) n += m.text == text;
        return n;
    }
    static std::vector<int> selected_list(int k) {
        std::vector<int> out;
        const auto& list = theEngine.m_head_lists[static_cast<size_t>(2 * k - 2)];
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->selected) out.push_back(static_cast<int>(i));
        return out;
    }

    // Five polylines of ten points each in head 1's send list: 50 points.
    static void five_lines() {
        std::vector<Cpline> lines;
        for (int i = 0; i < 5; ++i) lines.push_back(zigzag(10, 1, 100, 100 + 20 * i));
        set_job(lines);
    }

    int track_index[4] = {-1, -1, -1, -1};
    int track_point[4] = {-1, -1, -1, -1};
    int fbk_shown[4] = {};
    HeadWatch w;
    HeadWatchCalls calls;
    std::vector<std::pair<int, int>> shown;  // head, code
    int invalidated = 0;
    MachinePollThread worker;
};

}  // namespace

// With one head, the track display off and feedback off nothing is watched: no code is shown.
// Feedback on shows each change once, however many polls repeat it.
TEST_F(SupervisionTest, FeedbackShownOnceAndOnlyWhenWatched) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    report(sim, 1, 3);
    start_worker();
    ASSERT_TRUE(seen(1, 3));
    // The worker reads the switch as the window writes it: whole.
    std::atomic_ref<int>(theEngine.m_feedback).store(0);
    EXPECT_EQ(tick(), 1);
    EXPECT_TRUE(shown.empty());

    std::atomic_ref<int>(theEngine.m_feedback).store(1);
    EXPECT_EQ(tick(), 0);
    EXPECT_EQ(tick(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::make_pair(1, 3));
    report(sim, 1, 9);
    ASSERT_TRUE(seen(1, 9));
    tick();
    tick();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], std::make_pair(1, 9));
}

// Four heads: each head's change reaches its own pane, the unchanged ones are not repeated.
TEST_F(SupervisionTest, FourHeadsShowTheirOwnChanges) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    theEngine.m_beams = 4;
    theEngine.m_feedback = 0;
    for (int k = 1; k <= 4; ++k) report(sim, k, 3);
    start_worker();
    for (int k = 1; k <= 4; ++k) ASSERT_TRUE(seen(k, 3));
    tick();
    EXPECT_EQ(shown.size(), 4u);
    report(sim, 3, 4);
    ASSERT_TRUE(seen(3, 4));
    tick();
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.back(), std::make_pair(3, 4));
}

// A head silent for more than 85 polls is given up once: track display and feedback off, its
// link marked lost, its message shown; the count starts again, so the next tick says nothing.
// Outside continuous cutting the message names the head's address; inside, the run stops.
TEST_F(SupervisionTest, SilentHeadGivenUpOnce) {
    struct Case {
        const char* name;
        int beams, silent, conti, language;
        const char* box;
        const char* line;  // the status line, "" none
    };
    const std::string a = vorn::c_format("%d.%d.%d", theEngine.m_machine_ip[0], theEngine.m_machine_ip[1],
                                         theEngine.m_machine_ip[2]);
    const int last = theEngine.m_machine_ip[3];
    const std::string zh1 = "获取横梁1信息时,(" + a + vorn::c_format(".%d)", last) +
                            "网络不通或超时,\n排除故障后点显示触摸屏信息或者点显示加工轨迹继续获取信息";
    const std::string zh2 = "获取横梁2信息时,(" + a + vorn::c_format(".%d)", last + 1) +
                            "网络不通或超时,\n排除故障后点显示触摸屏信息或者点显示加工轨迹继续获取信息";
    // The English says what the Chinese says: the address, what to do, that the run ended.
    const std::string en2 = "2 network (recv) time out! reading head 2's information (" + a +
                            vorn::c_format(".%d)", last + 1) +
                            ", the network failed or timed out,\nclear the fault, then click 'is feedback' or 'show "
                            "run index' to read it again";
    const std::string en1_run = "1 network (recv) time out! reading the head's information, the network failed or "
                                "timed out: continuous cutting has ended";
    const Case cases[] = {
        {"head 1 alone, chinese", 0, 1, 0, 0, zh1.c_str(), zh1.c_str()},
        {"head 2 of two, english", 2, 2, 0, 2, en2.c_str(), en2.c_str()},
        {"head 2 stops the run", 2, 2, 1, 0, "获取横梁2信息时,网络不通或超时,导致退出连版切割",
         "获取横梁2信息时,网络不通或超时,导致退出连版切割"},
        {"head 1 stops the run, english", 0, 1, 1, 2, en1_run.c_str(), en1_run.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cengine& e = theEngine;
        e.m_beams = c.beams;
        e.m_language = c.language;
        e.m_feedback = 1;
        e.m_run_display = 1;
        e.m_conti_cutting = c.conti;
        for (auto& f : e.m_poll_failures) f = 0;
        for (auto& l : e.m_link_lost) l = 0;
        m_msgs.shown.clear();
        MachineSim sim(heads(c.beams >= 2 ? 2 : 1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        sim.set_silent(c.silent, true);
        const uint32_t slack = g_reply_slack_ms;
        g_reply_slack_ms = 0;
        start_worker();
        const int i = c.silent - 1;
        for (uint32_t t0 = vorn::ticks_ms(); e.m_poll_failures[i] <= 85 && !vorn::ticks_passed(t0, 120000);)
            vorn::sleep_ms(5);
        worker.stop();
        g_reply_slack_ms = slack;
        ASSERT_GT(e.m_poll_failures[i], 85);
        tick();
        EXPECT_EQ(count_messages(c.box), 1);
        if (*c.line) {
            const auto panes = m_status.panes();
            ASSERT_FALSE(panes.empty());
            EXPECT_NE(panes.back().text.find(c.line), std::string::npos) << panes.back().text;
        }
        EXPECT_EQ(e.m_link_lost[i], 1);
        EXPECT_EQ(e.m_link_lost[1 - i], 0);
        EXPECT_EQ(e.m_poll_failures[i], 0);
        EXPECT_EQ(e.m_run_display, 0);
        EXPECT_EQ(e.m_feedback, 0);
        EXPECT_EQ(e.m_conti_cutting, 0);
        EXPECT_EQ(track_index[i], -1);
        e.m_feedback = 1;
        tick();
        EXPECT_EQ(count_messages(c.box), 1);
    }
}

// The track marks the polylines a head has passed, the whole list when it finished, and a job
// started again clears the marks; a head holding another job than the send list is reported.
TEST_F(SupervisionTest, TrackMarksWhatTheHeadCut) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    five_lines();
    ASSERT_EQ(theEngine.send_list_points(1), 50);
    theEngine.m_run_display = 1;
    report(sim, 1, 3, 25, 50, true);
    start_worker();
    ASSERT_TRUE(seen(1, 3, 25, true));
    tick();
    EXPECT_EQ(selected_list(1), (std::vector<int>{0, 1}));
    EXPECT_EQ(track_index[0], 2);
    EXPECT_EQ(theEngine.m_run_index, 2);

    report(sim, 1, 4, 49, 50, false);
    ASSERT_TRUE(seen(1, 4, 49, false));
    tick();
    EXPECT_EQ(selected_list(1), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(track_index[0], 5);

    // Started again: the head is back at its first polyline.
    report(sim, 1, 3, 5, 50, true);
    ASSERT_TRUE(seen(1, 3, 5, true));
    tick();
    EXPECT_TRUE(selected_list(1).empty());
    EXPECT_EQ(track_index[0], 0);
    EXPECT_EQ(theEngine.m_run_display, 1);
    EXPECT_TRUE(m_msgs.shown.empty()) << m_msgs.shown[0].text;

    // A point beyond head 1's list is its end: the whole list is marked.
    report(sim, 1, 3, 400, 50, true);
    ASSERT_TRUE(seen(1, 3, 400, true));
    tick();
    EXPECT_EQ(selected_list(1).size(), 5u);

    // The head holds 40 points where the program sent 50.
    report(sim, 1, 3, 12, 40, true);
    ASSERT_TRUE(seen(1, 3, 12, true));
    tick();
    EXPECT_EQ(theEngine.m_run_display, 0);
    EXPECT_EQ(theEngine.m_run_index, 0);
    EXPECT_EQ(count_messages("head1 graph error: the drawing does not match machine 1's"), 1);
}

// The machine-head polyline (edit mode 80) ends when head 1 reports cancel (5); with special
// mode 20 each request of head 1's panel adds the head's position as the next point.
TEST_F(SupervisionTest, HeadPanelDrawsAndCancelsTheMachinePolyline) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_special_mode = 20;
    SimStatus st = sim.status(1);
    st.values[0] = 10000;  // (100, 50) mm in hundredths
    st.values[1] = 5000;
    st.values[7] = 3;
    sim.set_status(1, st);
    start_worker();
    ASSERT_TRUE(seen(1, 3));
    e.m_head_request[0] = 1;
    tick();
    EXPECT_EQ(e.m_edit_mode, 80);
    EXPECT_EQ(e.m_head_request[0], 0);
    const int pieces = e.piece_count();

    st.values[0] = 30000;  // (300, 50)
    sim.set_status(1, st);
    for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, 120000); vorn::sleep_ms(2)) {
        std::lock_guard<std::mutex> lock(e.m_lock_b);
        if (e.m_head_pos[0] == 300) break;
    }
    e.m_head_request[0] = 1;
    tick();
    ASSERT_EQ(e.piece_count(), pieces + 1);
    const Cpline& line = e.m_pieces.back()->at(0);
    ASSERT_EQ(line.count(), 2);
    EXPECT_DOUBLE_EQ(line.points[0].x, 100);
    EXPECT_DOUBLE_EQ(line.points[1].x, 300);
    EXPECT_DOUBLE_EQ(line.points[1].y, 50);

    e.m_head_request[0] = 1;
    report(sim, 1, 5);
    ASSERT_TRUE(seen(1, 5));
    // The poll thread reads the special mode: it stops before the setting changes.
    worker.stop();
    e.m_special_mode = 0;
    e.m_paging_on = 0;
    tick();
    EXPECT_EQ(e.m_edit_mode, 0);
    EXPECT_EQ(e.m_head_request[0], 0);
    EXPECT_EQ(count_messages("page is not open"), 0);  // the request went with the cancel
}

// Without special mode 20 a request of head 1's panel runs one page continue (here refused:
// paging is off) and leaves the page-by-page run off; two heads ask together.
TEST_F(SupervisionTest, HeadRequestRunsOnePageContinue) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_paging_on = 0;
    report(sim, 1, 3);
    start_worker();
    ASSERT_TRUE(seen(1, 3));
    e.m_head_request[0] = 1;
    e.m_conti_cutting = 1;
    tick();
    EXPECT_EQ(count_messages("page is not open"), 1);
    EXPECT_EQ(e.m_conti_cutting, 0);
    EXPECT_EQ(e.m_head_request[0], 0);

    // Two heads: both must ask. The layout changes only while nothing polls.
    worker.stop();
    e.m_beams = 2;
    e.m_head_request[0] = 1;
    tick();
    EXPECT_EQ(count_messages("page is not open"), 1);
    e.m_head_request[1] = 1;
    tick();
    EXPECT_EQ(count_messages("page is not open"), 2);
    EXPECT_EQ(e.m_head_request[0], 0);
    EXPECT_EQ(e.m_head_request[1], 0);
}

// A head that finished moves the track to the next page once per finish, not on every tick it
// stays finished; while the page-by-page run is on, its own page switch moves the page.
TEST_F(SupervisionTest, FinishedHeadAdvancesOnePagePerFinish) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    for (double x : {100.0, 2600.0, 5100.0, 7600.0}) add_rect(x, 100, x + 200, 300);
    e.m_paging_on = 1;
    e.m_one_page_send = 1;
    ASSERT_EQ(e.split_pages(0), 0);
    ASSERT_EQ(e.first_page(), 0);
    ASSERT_GE(e.m_page_count, 4);
    e.build_send_lists(0, 1);
    const int total = e.send_list_points(1);
    e.m_run_display = 1;
    report(sim, 1, 3, 1, total, true);
    start_worker();
    ASSERT_TRUE(seen(1, 3, 1, true));
    tick();
    EXPECT_EQ(e.m_now_page, 0);

    report(sim, 1, 4, total, total, false);
    ASSERT_TRUE(seen(1, 4, total, false));
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(e.m_now_page, 1);
    EXPECT_EQ(e.m_run_display, 1) << (m_msgs.shown.empty() ? "" : m_msgs.shown[0].text);

    // The next finish, after the head ran again.
    report(sim, 1, 3, 1, total, true);
    ASSERT_TRUE(seen(1, 3, 1, true));
    tick();
    report(sim, 1, 49, total, total, false);
    ASSERT_TRUE(seen(1, 49, total, false));
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_EQ(e.m_now_page, 2);

    // During the run the track leaves the page alone.
    report(sim, 1, 3, 1, total, true);
    ASSERT_TRUE(seen(1, 3, 1, true));
    tick();
    e.m_conti_cutting = 1;
    tick();
    report(sim, 1, 4, total, total, false);
    ASSERT_TRUE(seen(1, 4, total, false));
    e.m_paging_on = 1;
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(e.m_now_page, 2);
}
