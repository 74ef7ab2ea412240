// Continuous page-by-page cutting against the loopback machine: the heads run each page point
// by point, the worker's pass polls them and timer 1's tick is called by hand. One head, two
// beams, four heads; start supervision and its time-out; the page report to the listener; the
// stops (page changed by hand, last page, label hand-over) and timer 3's skipped-lines check.
#include <algorithm>
#include <mutex>

#include "app/worker.h"
#include "command_fixture.h"
#include "commands/conti_cut.h"
#include "engine/pages.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "transfer_fixture.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;
using vorn_test::SimStatus;

namespace {

class ContiCutTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_close_to_axis = 1;
        e.m_auto_save_after_send = 0;
        e.m_special_mode = 0;
        e.m_sync_projector = 0;
        e.m_page_len_setting = 0;
        e.m_page_notices = 0;
        e.m_last_feed_extra = 0.12;
        e.m_last_feed_fixed = 0;
        e.m_adjust_last_page = 0;
        e.m_add_file_remain_workrect = 0;
        e.m_inner_number_mode = 0;
        e.m_head_distance = 400;
        e.m_head_distance_y = 300;
        e.m_beam2_mode = 0;
        e.m_feed_beam = 1;
        e.m_feedback = 1;  // the worker polls; the tick does not ask itself
        e.m_run_display = 0;
        e.m_one_page_mode = 0;
        e.m_non_send_next_page = 0;
        e.m_print_cut_continuous = 0;
        e.m_label_mode = 0;
        e.m_first_page = 1;
        e.m_paging_on = 1;
        e.m_one_page_send = 1;
        e.reset_page_state();
        e.m_conti_cutting = 0;
        for (int k = 0; k < 4; ++k) {
            e.m_page_done[k] = 0;
            e.m_wait_start[k] = 0;
            e.m_link_lost[k] = 0;
            e.m_poll_result[k] = 0;
            e.m_poll_failures[k] = 0;
            e.m_head_busy[k + 1] = 0;
            e.m_last_line_index[k] = -1;
        }
        {
            std::lock_guard<std::mutex> lock(e.m_lock_b);
            for (auto& b : e.m_head_status) b = Cengine::Cheadstatus{};
        }
        g_conti_timing = ContiTiming{5, 20};
        view.fbk_shown = shown;
        view.start_wait = waits;
        view.show_feedback = [this](int code, int head) { panes.emplace_back(head, code); };
        view.invalidate = [this] { ++invalidations; };
    }
    void TearDown() override {
        g_conti_timing = ContiTiming{};
        theEngine.m_conti_cutting = 0;
        CommandTest::TearDown();
    }
    // One pass of the worker thread, without its pause.
    static void poll() {
        WorkerCalls calls;
        calls.poll_machines = [](int force) { return theEngine.poll_machines(force); };
        calls.sleep_ms = [](int) {};
        machine_poll_pass(theEngine, calls);
    }
    void tick() { conti_cut_tick(theEngine, doc, view); }
    // Polls and ticks until the run stops, at most limit times; the ticks it took.
    int ticks_until_stop(int limit) {
        int n = 0;
        while (theEngine.m_conti_cutting && n < limit) {
            poll();
            tick();
            ++n;
        }
        return n;
    }
    // Polls and ticks until pred holds, at most n times; true when it held.
    template <class Pred>
    bool run_until(Pred pred, int n = 60) {
        for (int i = 0; i < n && !pred(); ++i) {
            poll();
            tick();
        }
        return pred();
    }
    static int count(const MachineSim& sim, int head, const std::string& text) {
        int n = 0;
        for (const SimRequest& r : sim.requests()) n += r.head == head && r.text == text;
        return n;
    }
    // The newest text of a status pane.
    std::string last_line() const {
        auto panes = m_status.panes();
        return panes.empty() ? "" : panes.back().text;
    }
    std::string boxes() const {
        std::string s;
        for (const auto& m : m_msgs.shown) s += "[" + m.text + "]";
        return s;
    }
    // One rectangle per page along x: page k holds the rectangle at 10 + 2400 k.
    static void pages_of_rects(int pages, double y0 = 10, double y1 = 100) {
        for (int k = 0; k < pages; ++k) add_rect(10 + 2400.0 * k, y0, 1000 + 2400.0 * k, y1);
    }
    // Sends the first page as one page continue does, and lets the run go on.
    void begin(int heads_waiting = 1) {
        ASSERT_EQ(doc.SendToMachine(0, 0), 0) << boxes();
        Cengine& e = theEngine;
        for (int k = 0; k < heads_waiting; ++k) e.m_wait_start[k] = 1;
        e.m_conti_cutting = 1;
    }
    static void set_code(MachineSim& sim, int head, int code) {
        SimStatus st = sim.status(head);
        st.values[7] = code;
        sim.set_status(head, st);
    }

    ContiView view;
    int shown[4] = {};
    int waits[4] = {};
    std::vector<std::pair<int, int>> panes;  // head, code
    int invalidations = 0;
};

}  // namespace

// One head: the page is accepted on 4 and on 49; the head was started with "cmd(1002)" when
// it reported 8, and the next page arrives and waits to start.
TEST_F(ContiCutTest, OneHeadAcceptsOnFourAndFortyNine) {
    for (int finish : {4, 49}) {
        SCOPED_TRACE(finish);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        theEngine.new_document(nullptr);
        theEngine.reset_page_state();
        std::fill(shown, shown + 4, 0);
        sim.set_cutter_script(1, vorn_test::page_runner(2, finish));
        pages_of_rects(3);
        begin();
        Cengine& e = theEngine;
        ASSERT_EQ(e.m_now_page, 0);
        ASSERT_TRUE(run_until([&] { return e.m_now_page == 1; })) << boxes();
        EXPECT_TRUE(e.m_conti_cutting) << boxes();
        EXPECT_EQ(sim.job(1).handshakes, 1);
        EXPECT_EQ(sim.completed_jobs(1), (std::vector<int>{5, 5}));
        EXPECT_EQ(count(sim, 1, "cmd(1002)"), 1);
        EXPECT_EQ(e.m_wait_start[0].load(), 1);
        EXPECT_EQ(e.m_page_done[0].load(), 0);
        // The head's pane saw the page received, started and finished.
        EXPECT_NE(std::find(panes.begin(), panes.end(), std::make_pair(1, 8)), panes.end());
        EXPECT_NE(std::find(panes.begin(), panes.end(), std::make_pair(1, 3)), panes.end());
        EXPECT_NE(std::find(panes.begin(), panes.end(), std::make_pair(1, finish)), panes.end());
        // The second page runs the same way.
        ASSERT_TRUE(run_until([&] { return e.m_now_page == 2; })) << boxes();
        EXPECT_EQ(count(sim, 1, "cmd(1002)"), 2);
        EXPECT_TRUE(m_msgs.shown.empty()) << boxes();
        panes.clear();
    }
}

// With one head and neither feedback nor the track display, the tick asks the head itself.
TEST_F(ContiCutTest, OneHeadWithoutPollingAsksItself) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_feedback = 0;
    sim.set_cutter_script(1, vorn_test::page_runner(2, 4));
    pages_of_rects(2);
    begin();
    for (int i = 0; i < 30 && e.m_now_page == 0; ++i) tick();
    EXPECT_EQ(e.m_now_page, 1) << boxes();
    EXPECT_GT(count(sim, 1, "sts"), 2);
    EXPECT_EQ(sim.completed_jobs(1).size(), 2u);
}

// The page report when head 1 starts a page in single-page mode: its exact datagram.
TEST_F(ContiCutTest, PageReportDatagram) {
    vorn_test::use_test_local_address();
    const uint32_t ip = vorn_test::test_ip(51);
    g_page_listener_ip = ip;
    int s = vorn::net_socket(vorn::NetKind::udp);
    ASSERT_GE(s, 0);
    ASSERT_EQ(vorn::net_bind_to(s, {ip, kPageListenerPort}), 0);
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_one_page_mode = 1;
    e.m_split_done = 1;
    e.m_page_count = 5;
    e.m_start_title = "jobA";
    e.m_page_pos[0] = 1500;
    e.m_page_pos[1] = 700;
    e.m_conti_cutting = 1;
    struct Case {
        int page;
        const char* text;
    } cases[] = {
        {1, "DMS2000;jobA;12.0,-8.5;0;1500.00;\n"},
        {0, "DMS2000;jobA;12.0,-8.5;0;0.00;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        e.m_now_page = c.page;
        SimStatus st;
        st.values[7] = 8;
        st.values[13] = 1200;  // laser offset, hundredths
        st.values[14] = -850;
        sim.set_status(1, st);
        poll();
        tick();
        st.values[7] = 3;
        sim.set_status(1, st);
        poll();
        tick();
        ASSERT_TRUE(vorn::net_wait_readable(s, 30000));
        char buf[256];
        const int n = vorn::net_recv(s, buf, sizeof buf);
        EXPECT_EQ(std::string(buf, n > 0 ? n : 0), std::string(c.text) + '\0');
        EXPECT_NE(last_line().find(std::string(c.text) + " >> " + vorn::ipv4_text(ip) + ":8301"), std::string::npos);
    }
    // The code staying at 3 reports nothing more.
    poll();
    tick();
    EXPECT_FALSE(vorn::net_wait_readable(s, 50));
    vorn::net_close(s);
    g_page_listener_ip = vorn::ipv4(127, 0, 0, 1);
}

// Two beams: the finished code of each head by the feed beam and the heads that had a page.
TEST_F(ContiCutTest, TwoHeadsFinishedCodes) {
    struct Case {
        int feed_beam, sent, head1, head2;
        bool accepted;
    } cases[] = {
        {1, 11, 4, 49, true},   {1, 11, 49, 49, false}, {1, 10, 105, 49, true}, {1, 10, 4, 49, false},
        {1, 1, 4, 49, true},    {0, 11, 49, 4, true},   {0, 1, 49, 105, true},  {0, 1, 49, 4, false},
        {0, 10, 49, 4, true},   {0, 11, 4, 4, false},
    };
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_language = 0;
    e.m_non_send_next_page = 1;  // an accepted page goes no further than the page switch
    pages_of_rects(3);
    ASSERT_EQ(e.split_pages(0), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.feed_beam << " " << c.sent << " " << c.head1 << " " << c.head2);
        ASSERT_EQ(e.first_page(), 0);
        e.m_feed_beam = c.feed_beam;
        e.m_send_heads = c.sent;
        e.m_sent_page = e.m_now_page;
        e.m_conti_cutting = 1;
        e.m_last_page_sent = 0;
        std::fill(shown, shown + 4, 0);
        m_msgs.shown.clear();
        set_code(sim, 1, c.head1);
        set_code(sim, 2, c.head2);
        poll();
        tick();
        if (c.accepted) {
            EXPECT_EQ(e.m_conti_cutting, 0);
            EXPECT_TRUE(m_msgs.saw("设置了单页连版时不发送下一版,导致退出连版切割")) << boxes();
        } else {
            EXPECT_EQ(e.m_conti_cutting, 1) << boxes();
            EXPECT_EQ(e.m_page_done[0].load() + e.m_page_done[1].load(), 0);
        }
    }
}

// Two beams through a whole page switch: the next page goes to the heads that have lines in
// it, and only those wait to start (sent values 1, 10 and 11).
TEST_F(ContiCutTest, TwoHeadsNextPageWaitsOnTheHeadsThatGotIt) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_feed_beam = 1;
    e.m_language = 0;
    sim.set_cutter_script(1, vorn_test::page_runner(2, 4));
    sim.set_cutter_script(2, vorn_test::page_runner(2, 49));
    // Pen 1 goes to beam 2, the other pens to beam 1: page 0 holds both, page 1 pen 2 only,
    // page 2 pen 1 only.
    e.m_beam2_mode = 3;
    add_rect(10, 10, 300, 100, 2);
    add_rect(2000, 10, 2300, 100, 1);
    add_rect(2410, 10, 2700, 100, 2);
    add_rect(4810, 10, 5100, 100, 1);
    begin(0);
    const int first = e.m_send_heads;
    for (int k = 0, d = 1; k < 2; ++k, d *= 10) e.m_wait_start[k] = (first / d) % 10;
    std::vector<int> sent = {first};
    for (int page = 1; page < 3; ++page) {
        ASSERT_TRUE(run_until([&] { return e.m_now_page == page || !e.m_conti_cutting; }, 80)) << boxes();
        ASSERT_EQ(e.m_now_page, page) << boxes();
        sent.push_back(e.m_send_heads);
        EXPECT_EQ(e.m_wait_start[0].load(), e.m_send_heads % 10 == 1);
        EXPECT_EQ(e.m_wait_start[1].load(), e.m_send_heads / 10 == 1);
    }
    EXPECT_EQ(sent, (std::vector<int>{11, 1, 10}));
    EXPECT_EQ(sim.completed_jobs(1).size(), 2u);
    EXPECT_EQ(sim.completed_jobs(2).size(), 2u);
    EXPECT_TRUE(m_msgs.shown.empty()) << boxes();
    EXPECT_TRUE(e.m_conti_cutting);
}

// Four heads: the page is accepted only on a tick where a code changed, the next page goes
// to all four and each is started with "cmd(1002)".
TEST_F(ContiCutTest, FourHeadsFinishAPage) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 4;
    e.m_feed_beam = 1;
    // Two pages of four rectangles, one near each head.
    for (int p = 0; p < 2; ++p)
        for (double x : {10.0, 1900.0})
            for (double y : {10.0, 1300.0}) add_rect(x + 2400 * p, y, x + 2400 * p + 100, y + 100);
    begin(0);
    ASSERT_EQ(e.m_send_heads, 1111) << boxes();
    // Every head holds its page finished before the run starts watching: no code changes.
    for (int k = 1; k <= 4; ++k) {
        set_code(sim, k, k == 2 ? 49 : 4);
        shown[k - 1] = k == 2 ? 49 : 4;
    }
    for (int i = 0; i < 3; ++i) {
        poll();
        tick();
    }
    EXPECT_EQ(e.m_now_page, 0);
    EXPECT_EQ(e.m_page_done[0].load(), 0);
    // Head 3 reports something else and then finished again: that change accepts the page.
    set_code(sim, 3, 3);
    poll();
    tick();
    EXPECT_EQ(e.m_now_page, 0);
    for (int k = 1; k <= 4; ++k) sim.set_cutter_script(k, vorn_test::page_runner(1, k == 2 ? 49 : 4));
    set_code(sim, 3, 4);
    poll();
    tick();
    ASSERT_EQ(e.m_now_page, 1) << boxes();
    EXPECT_TRUE(e.m_conti_cutting);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(sim.completed_jobs(k).size(), 2u);
        EXPECT_EQ(e.m_wait_start[k - 1].load(), 1);
    }
    poll();
    tick();
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(count(sim, k, "cmd(1002)"), 1);
    }
    ASSERT_TRUE(run_until([&] { return e.m_wait_start[0] + e.m_wait_start[1] + e.m_wait_start[2] + e.m_wait_start[3] == 0; }));
    EXPECT_TRUE(m_msgs.shown.empty()) << boxes();
}

// A head left at 8 for 91 ticks: the run stops with its message and the heads that cut are
// paused, each pause at least 20 ms after the command before it.
TEST_F(ContiCutTest, FourHeadsStartTimeOut) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 4;
    e.m_conti_cutting = 1;
    e.m_wait_start[2] = 1;  // head 3 waits to start
    for (int k = 1; k <= 4; ++k) {
        SimStatus st;
        st.values[7] = k == 3 ? 8 : 3;
        st.values[3] = k == 3 || k == 4 ? 0 : 1;  // heads 1 and 2 run; head 4 reports 3 only
        sim.set_status(k, st);
    }
    for (int i = 0; i < 90; ++i) {
        poll();
        tick();
    }
    EXPECT_EQ(e.m_conti_cutting, 1) << boxes();
    poll();
    tick();
    EXPECT_EQ(e.m_conti_cutting, 0);
    EXPECT_TRUE(m_msgs.saw("machine 3 error! head 3 did not start cutting, fbk: 8")) << boxes();
    EXPECT_EQ(count(sim, 3, "cmd(1002)"), 91);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(e.m_wait_start[k].load(), 0);
    std::vector<SimRequest> sent;
    for (const SimRequest& r : sim.requests())
        if (r.text.rfind("cmd(", 0) == 0) sent.push_back(r);
    ASSERT_GE(sent.size(), 4u);
    std::vector<int> paused;
    for (size_t i = sent.size() - 3; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].text, "cmd(1005)");
        EXPECT_GE(sent[i].ticks - sent[i - 1].ticks, 20u) << i;
        paused.push_back(sent[i].head);
    }
    EXPECT_EQ(paused, (std::vector<int>{1, 2, 4}));
}

// A head that never receives its page: the receive time-out after 80 ticks, one head alone
// (nothing paused), English and Chinese.
TEST_F(ContiCutTest, OneHeadReceiveTimeOut) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    for (int language : {2, 0}) {
        SCOPED_TRACE(language);
        e.m_language = language;
        e.m_conti_cutting = 1;
        e.m_wait_start[0] = 1;
        waits[0] = 0;
        set_code(sim, 1, 41);
        EXPECT_EQ(ticks_until_stop(100), 81);
        EXPECT_TRUE(m_msgs.saw(language ? "machine 1 error! head 1 did not receive the drawing, fbk: 41"
                                        : "machine 1 error! 横梁1没接收到图形,触摸屏提示[ 41 ]"))
            << boxes();
    }
    EXPECT_EQ(count(sim, 1, "cmd(1005)"), 0);
}

// The operator paged by hand: the sent page is no longer the current one.
TEST_F(ContiCutTest, PageChangedByHandStops) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, vorn_test::page_runner(2, 4));
    pages_of_rects(3);
    begin();
    Cengine& e = theEngine;
    ASSERT_EQ(e.next_page(), 0);
    ASSERT_TRUE(run_until([&] { return !e.m_conti_cutting; })) << boxes();
    EXPECT_TRUE(m_msgs.saw("nowpage(2)!=sendedpage(1) error: the current page was changed and is not the page last sent,\n"
                           "continuous cutting has ended")) << boxes();
    EXPECT_EQ(e.m_page_done[0].load(), 0);
    EXPECT_EQ(sim.completed_jobs(1).size(), 1u);
}

// The last page accepted: the run ends and what lies beyond is fed once more.
TEST_F(ContiCutTest, LastPageEndsTheRunAndFeedsOnce) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, vorn_test::page_runner(2, 4));
    pages_of_rects(2);
    begin();
    Cengine& e = theEngine;
    ASSERT_TRUE(run_until([&] { return e.m_now_page == 1; })) << boxes();
    EXPECT_EQ(e.m_last_page_sent, 1);
    e.update_extents(1);
    const double end = e.m_ext_max_x;
    ASSERT_TRUE(run_until([&] { return !e.m_conti_cutting; })) << boxes();
    // What lies beyond the page start is fed on once, by one page step.
    e.update_extents(1);
    EXPECT_LT(e.m_ext_max_x, end - 900);
    const double fed = e.m_ext_max_x;
    EXPECT_TRUE(m_msgs.shown.empty()) << boxes();
    EXPECT_EQ(sim.completed_jobs(1).size(), 2u);
    for (int i = 0; i < 5; ++i) {
        poll();
        tick();
    }
    e.update_extents(1);
    EXPECT_EQ(e.m_ext_max_x, fed);
}

// Label mode 2 hands the next page to the label start, print+cut++ to the print-and-cut
// start; a refusal stops the run with the start's own message and the run's.
TEST_F(ContiCutTest, NextPageHandedToTheLabelAndPrintStarts) {
    struct Case {
        const char* name;
        int label_mode, print_cut;
        const char* start_message;
        const char* run_message;
    } cases[] = {
        {"label", 2, 0, "link label error, m_sockaccept = 0, m_sockcount=0",
         "machine label error: starting the labelling failed, continuous cutting has ended"},
        {"print_and_cut", 0, 1, "the cutter is not ready: it reports it is not cutting; make it ready at the machine and try again",
         "send error: starting the printer failed, continuous cutting has ended"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.reset_page_state();
        e.m_label_mode = 0;
        e.m_print_cut_continuous = 0;
        m_msgs.shown.clear();
        std::fill(shown, shown + 4, 0);
        sim.set_cutter_script(1, vorn_test::page_runner(2, 4));
        pages_of_rects(3);
        begin();
        e.m_label_mode = c.label_mode;
        e.m_print_cut_continuous = c.print_cut;
        e.m_label_link = 1;  // no label head is connected
        e.m_sockaccept = 0;
        e.m_label_busy = 1;
        ASSERT_TRUE(run_until([&] { return !e.m_conti_cutting; })) << boxes();
        EXPECT_EQ(e.m_now_page, 1);
        EXPECT_TRUE(m_msgs.saw(c.start_message)) << boxes();
        EXPECT_TRUE(m_msgs.saw(c.run_message)) << boxes();
        EXPECT_EQ(e.m_label_busy, c.print_cut ? 0 : 1);  // print and cut ends a labelling job first
        EXPECT_EQ(sim.completed_jobs(1).size(), 1u);
    }
}

// Two beams: a head that does not receive its page within 180 ticks stops the run and pauses
// the other head while it cuts; the reports of the start supervision, in Chinese.
TEST_F(ContiCutTest, TwoHeadsReceiveTimeOutPausesTheOther) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_language = 0;
    e.m_conti_cutting = 1;
    e.m_wait_start[0] = 1;
    e.m_wait_start[1] = 1;
    set_code(sim, 1, 8);
    set_code(sim, 2, 41);
    poll();
    tick();
    EXPECT_EQ(count(sim, 1, "cmd(1002)"), 1);
    set_code(sim, 1, 47);  // head 1 runs (47 counts for head 1)
    EXPECT_EQ(1 + ticks_until_stop(200), 181);
    EXPECT_EQ(count(sim, 1, "cmd(1005)"), 0);  // 47 is neither 3 nor busy
    EXPECT_TRUE(m_msgs.saw("machine 2 error! 横梁2没接收到图形,触摸屏提示[ 41 ]")) << boxes();
    std::vector<std::string> lines;
    for (const auto& l : m_status.lines()) lines.push_back(l.text.substr(l.text.find("] ") + 2));
    auto saw = [&](const std::string& t) { return std::find(lines.begin(), lines.end(), t) != lines.end(); };
    EXPECT_TRUE(saw("发送开始指令cmd(1002)给横梁1"));
    EXPECT_TRUE(saw("横梁1已经开始加工了,触摸屏提示[ 47 ]"));
    EXPECT_TRUE(saw("横梁2超时,发送暂停指令cmd(1005)给横梁1"));
    // Again with head 1 cutting: it is paused.
    e.m_conti_cutting = 1;
    e.m_wait_start[1] = 1;
    waits[1] = 0;
    SimStatus st = sim.status(1);
    st.values[7] = 3;
    st.values[3] = 1;
    sim.set_status(1, st);
    EXPECT_EQ(ticks_until_stop(200), 181);
    EXPECT_EQ(count(sim, 1, "cmd(1005)"), 1);
}

// Codes outside the allowed set stop the run, by layout; a status exchange that failed with
// another error than a time-out stops it too.
TEST_F(ContiCutTest, UnexpectedCodesAndExchangeErrors) {
    struct Case {
        int beams, head, code;
        const char* message;  // nullptr: the run goes on
    } cases[] = {
        {0, 1, 5, "machine error, fbk: 5: the machine reported an error, continuous cutting has ended\n\nsee the bottom "
                  "line of the touch screen"},
        {0, 1, 105, "machine error, fbk: 105: the machine reported an error, continuous cutting has ended\n\nsee the "
                    "bottom line of the touch screen"},
        {2, 1, 105, nullptr},
        {2, 2, 5, "machine2 error, fbk: 5: machine 2 reported an error, continuous cutting has ended\n\nsee the bottom "
                  "line of touch screen 2"},
        {4, 4, 66, "machine4 error, fbk: 66: machine 4 reported an error, continuous cutting has ended\n\nsee the "
                   "bottom line of touch screen 4"},
        {4, 3, 140, nullptr},
    };
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beams << " " << c.head << " " << c.code);
        e.m_beams = c.beams;
        e.m_conti_cutting = 1;
        m_msgs.shown.clear();
        for (int k = 1; k <= 4; ++k) {
            set_code(sim, k, k == c.head ? c.code : 41);
            shown[k - 1] = 41;
        }
        poll();
        tick();
        EXPECT_EQ(e.m_conti_cutting, c.message ? 0 : 1);
        if (c.message) EXPECT_TRUE(m_msgs.saw(c.message)) << boxes();
        else EXPECT_TRUE(m_msgs.shown.empty()) << boxes();
    }
    // A malformed status reply of head 1 (one head) or head 4 (four heads, the fourth query
    // of the poll), whose text follows heads 1 to 3.
    for (int head : {1, 4}) {
        SCOPED_TRACE(head);
        e.m_beams = head == 1 ? 0 : 4;
        e.m_conti_cutting = 1;
        m_msgs.shown.clear();
        for (auto& f : e.m_head_timeout) f = 0;  // a bad reply holds the polls until cleared
        for (int k = 1; k < head; ++k) sim.push_fault(vorn_test::SimFault::none);
        sim.push_fault(vorn_test::SimFault::malformed);
        poll();
        const int r = e.m_poll_result[head - 1].load();
        ASSERT_NE(r, 0);
        ASSERT_NE(r, 5);
        tick();
        EXPECT_EQ(e.m_conti_cutting, 0);
        const std::string field = head == 1 ? "machine_nofbk" : "machine3_nofbk";
        EXPECT_TRUE(m_msgs.saw(vorn::c_format("machine%d error: reading head %d's information failed, continuous cutting has "
                                                  "ended: %s==%d ",
                                                  head, head, field.c_str(), r))) << boxes();
    }
    // A head layout beyond four heads drives no head: the run stops at once instead of idling.
    e.m_beams = 5;
    e.m_conti_cutting = 1;
    m_msgs.shown.clear();
    tick();
    EXPECT_EQ(e.m_conti_cutting, 0);
    EXPECT_TRUE(m_msgs.saw("page param error: continuous cutting has ended")) << boxes();
}

// The finished-count check compares the polylines a head reached with the split's count of
// the sent page; a sent page outside the tables skips it instead of reading past them.
TEST_F(ContiCutTest, FinishedCountAndPagesOutsideTheTables) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    set_code(sim, 1, 50);  // roll start: a finished code, and no page to accept
    struct Case {
        int sent_page, reached, want;
        bool stops;
    } cases[] = {
        {2, 6, 7, false}, {2, 6, 9, true}, {2, 0, 9, false}, {-1, 6, 9, false}, {300, 6, 9, false}, {100000, 6, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent_page);
        m_msgs.shown.clear();
        e.m_conti_cutting = 1;
        e.m_sent_page = c.sent_page;
        e.m_last_line_index[0] = c.reached;
        e.m_beam_plines[0][2] = c.want;
        poll();
        tick();
        EXPECT_EQ(e.m_conti_cutting, c.stops ? 0 : 1);
        if (c.stops) EXPECT_TRUE(m_msgs.saw("page 2: head1 finished 7 lines != 9 lines of the page, continuous cutting has ended")) << boxes();
        else EXPECT_TRUE(m_msgs.shown.empty()) << boxes();
        shown[0] = 0;
    }
    // The page report sums the feeds of at most the table's 300 pages.
    for (int k = 0; k < Cengine::kMaxPages; ++k) e.m_page_pos[k] = 1;
    e.m_now_page = 100000;
    e.m_page_count = 5;
    send_page_report(e);
    EXPECT_NE(last_line().find(";300.00;"), std::string::npos) << last_line();
}

// A head that stops answering: past 85 failed polls the run is given up with its message.
TEST_F(ContiCutTest, SilentHeadStopsTheRun) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 2;
    set_code(sim, 1, 41);
    set_code(sim, 2, 41);
    g_reply_slack_ms = 0;
    e.m_conti_cutting = 1;
    sim.set_silent(2, true);
    EXPECT_EQ(ticks_until_stop(100), 86);
    EXPECT_EQ(e.m_link_lost[1].load(), 1);
    EXPECT_EQ(e.m_link_lost[0].load(), 0);
    EXPECT_TRUE(m_msgs.saw("2 network (recv) time out! reading the head's information, the network failed or timed out: "
                           "continuous cutting has ended"))
        << boxes();
}

// Timer 3's check: a line is shown only when a head jumps two or more polylines; p = 0 with
// the track display clears the head's list; a negative page stops the run.
TEST_F(ContiCutTest, SkippedLines) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_paging_on = 0;  // the lists hold the whole drawing
    e.m_conti_cutting = 1;
    e.m_now_page = 0;
    // Head 1's list: four polylines of 5 points (points 0-4, 5-9, 10-14, 15-19).
    set_job({zigzag(5, 1, 10, 10), zigzag(5, 1, 10, 20), zigzag(5, 1, 10, 30), zigzag(5, 1, 10, 40)});
    int prev[4] = {};
    size_t status_lines_before = 0;
    auto report = [&](int point) {
        SimStatus st;
        st.values[3] = 1;
        st.values[11] = point;
        st.values[12] = 20;
        sim.set_status(1, st);
        poll();
        status_lines_before = m_status.lines().size();
        skipped_lines_tick(e, prev);
    };
    auto new_lines = [&] {
        std::vector<std::string> out;
        auto lines = m_status.lines();
        for (size_t i = status_lines_before; i < lines.size(); ++i) out.push_back(lines[i].text.substr(lines[i].text.find("] ") + 2));
        return out;
    };
    struct Step {
        int point, language;
        const char* line;  // nullptr: none
        int reached;
    } steps[] = {
        {2, 2, nullptr, 0},                                             // polyline 0 from -1: one step
        {6, 2, nullptr, 1},                                             // on to polyline 1
        {16, 2, "head1 skipped some lines  plidx: 3 > preplidx: 1 + 1", 3},  // skipped polyline 2
        {16, 2, nullptr, 3},                                            // unchanged point: nothing
        {20, 2, nullptr, 3},                                            // the end is no polyline
        {7, 0, nullptr, 1},                                             // back: no line
        {17, 0, "横梁1跳过了一些线条  plidx: 3 > preplidx: 1 + 1", 3},  // Chinese
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.point);
        e.m_language = s.language;
        report(s.point);
        auto lines = new_lines();
        if (s.line) EXPECT_EQ(lines, std::vector<std::string>{s.line});
        else EXPECT_TRUE(lines.empty()) << lines.front();
        EXPECT_EQ(e.m_last_line_index[0], s.reached);
        EXPECT_EQ(prev[0], s.point);
    }
    // Head 2 reports under its own name.
    e.m_language = 2;
    theEngine.build_send_lists(0, 2);
    {
        SimStatus st;
        st.values[3] = 1;
        st.values[11] = 12;
        st.values[12] = 20;
        sim.set_status(2, st);
        poll();
        status_lines_before = m_status.lines().size();
        skipped_lines_tick(e, prev);
        EXPECT_EQ(new_lines(), std::vector<std::string>{"head2 skipped some lines  plidx1: 2 > preplidx1: -1 + 1"});
    }
    // The track display: a head back at point 0 has its list unmarked.
    e.m_run_display = 1;
    for (Cpline* pl : e.m_head_lists[0]) pl->set_selected(1);
    report(0);
    for (Cpline* pl : e.m_head_lists[0]) EXPECT_FALSE(pl->selected);
    e.m_run_display = 0;
    // A negative current page stops the run, in both languages.
    for (int language : {2, 0}) {
        e.m_language = language;
        e.m_conti_cutting = 1;
        e.m_now_page = -1;
        m_msgs.shown.clear();
        skipped_lines_tick(e, prev);
        EXPECT_EQ(e.m_conti_cutting, 0);
        EXPECT_TRUE(m_msgs.saw(language ? "nowpage <0 error: the drawing was changed and the current page fell below 0, continuous "
                                                     "cutting has ended"
                                                   : "图形被改变,引起当前页<0,导致退出连版切割")) << boxes();
    }
}
