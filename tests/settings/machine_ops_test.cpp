// The machine operation window's commands without the window, against the loopback machine:
// which bytes go to which head in which order, the gaps as lower bounds, the start of both
// beams with the worker polling, set zero's refusals and warnings, the moves, the free command
// and the send buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/worker.h"
#include "command_fixture.h"
#include "commands/conti_commands.h"
#include "machine/my_eth.h"
#include "machine/transfer_fixture.h"
#include "platform/ticks.h"
#include "commands/machine_ops.h"

using vorn_test::EthSim;
using vorn_test::MachineSim;
using vorn_test::SimCutterScript;
using vorn_test::SimRequest;
using vorn_test::SimStatus;

namespace {

struct Sent {
    int head;
    std::string text;
    uint32_t ticks;
};

class MachineOpsTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_conti_cutting = 0;
        e.m_conti_extra_wait = 0;
        e.m_label_busy = 0;
        e.mfunc_step = 0;
        e.m_avoid_beam = 0;
        e.m_send_heads = 11;
        for (auto& b : e.m_head_busy) b = 0;
        for (auto& b : e.m_head_status) b = Cengine::Cheadstatus{};
        e.m_head_pos[0] = e.m_head_pos[1] = 100;
        e.m_laser_offset[0] = 1.5;
        e.m_laser_offset[1] = -2;
        theMyEth().m_job_started = 0;
        g_one_page_timing.start_ms = 800;
        g_one_page_timing.start_head2_first_ms = 400;
        g_one_page_timing.unit_ms = 300;
    }
    void TearDown() override {
        worker.stop();
        g_one_page_timing = OnePageTiming{};
        theMyEth().m_job_started = 0;
        theMyEth().m_ip = 0xC0A800FB;
        CommandTest::TearDown();
    }
    void start_worker() {
        WorkerCalls c = program_worker_calls();
        c.sleep_ms = [](int) { vorn::sleep_ms(2); };
        theEngine.m_feedback = 1;
        worker.start(theEngine, c);
    }
    // The commands the heads received (status queries left out), from request `from` on.
    static std::vector<Sent> commands(const MachineSim& sim, size_t from = 0) {
        std::vector<Sent> out;
        const auto all = sim.requests();
        for (size_t i = from; i < all.size(); ++i) {
            const SimRequest& r = all[i];
            if (r.text.rfind("cmd(", 0) == 0) out.push_back({r.head, r.text, r.ticks});
        }
        return out;
    }
    static std::vector<int> heads_of(const std::vector<Sent>& v) {
        std::vector<int> h;
        for (const Sent& s : v) h.push_back(s.head);
        return h;
    }
    static std::vector<Sent> only(const std::vector<Sent>& v, const std::string& text, int head = 0) {
        std::vector<Sent> out;
        for (const Sent& s : v)
            if (s.text == text && (head == 0 || s.head == head)) out.push_back(s);
        return out;
    }
    // Every gap at least min_ms; the clock counts whole milliseconds.
    static void expect_gaps(const std::vector<Sent>& v, uint32_t min_ms) {
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_GE(uint32_t(v[i].ticks - v[i - 1].ticks) + 1, min_ms) << "send " << i;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& m : m_msgs.shown) out.push_back(m.text);
        return out;
    }
    static SimCutterScript starts_with(int code) {
        SimCutterScript sc;
        sc.job_feedback = true;
        sc.feedback_after_start = code;
        return sc;
    }

    MachinePollThread worker;
};

}  // namespace

// Each per-head button sends its command twice to its own head: 30 ms apart for heads 1 and 2,
// 20 ms for heads 3 and 4.
TEST_F(MachineOpsTest, PerHeadButtonsSendTwiceToTheirHead) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Button {
        const char* name;
        void (*run)(Cengine&, int);
        const char* text;
    };
    const Button buttons[] = {
        {"repeat", machine_repeat, "cmd(1002)"},
        {"pause", machine_pause, "cmd(1005)"},
        {"cancel", machine_cancel, "cmd(1006)"},
    };
    for (const Button& b : buttons) {
        for (int head = 0; head < 4; ++head) {
            SCOPED_TRACE(std::string(b.name) + " head " + std::to_string(head + 1));
            const size_t from = sim.requests().size();
            b.run(theEngine, head);
            ASSERT_TRUE(sim.wait_requests(from + 2, vorn_test::kLoopbackWaitMs));
            const auto got = commands(sim, from);
            ASSERT_EQ(got.size(), 2u);
            for (const Sent& s : got) {
                EXPECT_EQ(s.head, head + 1);
                EXPECT_EQ(s.text, b.text);
            }
            expect_gaps(got, head < 2 ? 30 : 20);
        }
    }
    EXPECT_TRUE(m_msgs.shown.empty());
}

// A pause of head 1 or 2 ends a labelling job; heads 3 and 4 leave it running.
TEST_F(MachineOpsTest, PauseStopsALabellingJob) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        void (*run)(Cengine&);
        int stopped;
    };
    const Case cases[] = {
        {"1 pause", [](Cengine& x) { machine_pause(x, 0); }, 1},
        {"2 pause", [](Cengine& x) { machine_pause(x, 1); }, 1},
        {"3 pause", [](Cengine& x) { machine_pause(x, 2); }, 0},
        {"12pause", [](Cengine& x) { machine_pause_both(x); }, 1},
        {"1 cancel", [](Cengine& x) { machine_cancel(x, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_label_busy = 1;
        e.mfunc_step = 3;
        c.run(e);
        EXPECT_EQ(e.m_label_busy, c.stopped ? 0 : 1);
        EXPECT_EQ(e.mfunc_step, c.stopped ? 0 : 3);
    }
}

// "12pause" goes 1, 2, 1, 2 (then 3, 4, 3, 4 in the 2*2 layout), each send 30 ms after the
// one before; "12cancel" makes three rounds with one gap of 60 ms.
TEST_F(MachineOpsTest, BothBeamsPauseAndCancelInOrder) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        const char* name;
        int beams;
        void (*run)(Cengine&);
        const char* text;
        std::vector<int> heads;
        size_t long_gap;  // index of the send that follows the 60 ms gap (0: none)
    };
    const Case cases[] = {
        {"12pause two beams", 2, machine_pause_both, "cmd(1005)", {1, 2, 1, 2}, 0},
        {"12pause 2*2", 4, machine_pause_both, "cmd(1005)", {1, 2, 1, 2, 3, 4, 3, 4}, 0},
        {"12cancel two beams", 2, machine_cancel_both, "cmd(1006)", {1, 2, 1, 2, 1, 2}, 2},
        {"12cancel 2*2", 4, machine_cancel_both, "cmd(1006)", {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_beams = c.beams;
        const size_t from = sim.requests().size();
        c.run(theEngine);
        ASSERT_TRUE(sim.wait_requests(from + c.heads.size(), vorn_test::kLoopbackWaitMs));
        const auto got = commands(sim, from);
        EXPECT_EQ(heads_of(got), c.heads);
        EXPECT_EQ(only(got, c.text).size(), got.size());
        expect_gaps(got, 30);
        if (c.long_gap) {
            EXPECT_GE(uint32_t(got[c.long_gap].ticks - got[c.long_gap - 1].ticks) + 1, 60u);
        }
    }
}

// A job of the print unit under way: head 1's pause and cancel, and those of both beams, are
// followed 20 ms or more later by the print unit's own; head 2's are not.
TEST_F(MachineOpsTest, PrintUnitFollowsHeadOne) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    EthSim printer(vorn_test::test_ip(30), 5169);
    ASSERT_TRUE(printer.ok());
    CMyEth& eth = theMyEth();
    eth.m_ip = vorn_test::test_ip(30);
    eth.m_port = 5169;
    eth.m_given_up = 0;
    theEngine.m_beams = 2;
    const std::string pause("\x02\x0b", 2);
    struct Case {
        const char* name;
        void (*run)(Cengine&);
        bool job, follows;
    };
    const Case cases[] = {
        {"1 pause, no job", [](Cengine& x) { machine_pause(x, 0); }, false, false},
        {"1 pause", [](Cengine& x) { machine_pause(x, 0); }, true, true},
        {"2 pause", [](Cengine& x) { machine_pause(x, 1); }, true, false},
        {"1 cancel", [](Cengine& x) { machine_cancel(x, 0); }, true, true},
        {"12pause", machine_pause_both, true, true},
        {"12cancel", machine_cancel_both, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eth.m_job_started = c.job;
        const size_t frames = printer.frames().size();
        c.run(theEngine);
        const auto got = printer.frames();
        ASSERT_EQ(got.size(), frames + (c.follows ? 1 : 0));
    }
    eth.m_job_started = 1;
    machine_pause(theEngine, 0);
    EXPECT_EQ(printer.frames().back(), pause);
}

// "12repeat" with one beam starts head 1 twice; the 2*2 layout starts 2, 1, 2, 1, 3, 4, 3, 4.
TEST_F(MachineOpsTest, StartBothWithoutWatching) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        int beams;
        std::vector<int> heads;
    };
    const Case cases[] = {{0, {1, 1}}, {1, {1, 1}}, {4, {2, 1, 2, 1, 3, 4, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beams);
        theEngine.m_beams = c.beams;
        const size_t from = sim.requests().size();
        EXPECT_EQ(machine_start_both(theEngine), 0);
        ASSERT_TRUE(sim.wait_requests(from + c.heads.size(), vorn_test::kLoopbackWaitMs));
        const auto got = commands(sim, from);
        EXPECT_EQ(heads_of(got), c.heads);
        EXPECT_EQ(only(got, "cmd(1002)").size(), got.size());
        expect_gaps(got, 30);
    }
}

// Two beams, avoid_beam 1: beam 1 starts first and then beam 2, each as soon as it cuts.
TEST_F(MachineOpsTest, StartBothBeamsSucceeds) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, starts_with(3));
    sim.set_cutter_script(2, starts_with(42));
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_avoid_beam = 1;
    e.m_send_heads = 11;
    start_worker();
    EXPECT_EQ(machine_start_both(e), 0);
    worker.stop();
    const auto got = only(commands(sim), "cmd(1002)");
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(got.front().head, 1);
    EXPECT_EQ(got.back().head, 2);
    EXPECT_TRUE(boxes().empty());
    EXPECT_TRUE(status_saw("machine 1 start run! fbk: 3"));
    EXPECT_TRUE(status_saw("machine 2 start run! fbk: 42"));
}

// avoid_beam 1: beam 2 never starts; head 1 cuts (3), so it is paused 20 ms or more after the
// last start of head 2 and before the box.
TEST_F(MachineOpsTest, StartBothBeamTwoTimeOutPausesHeadOne) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, starts_with(3));
    sim.set_cutter_script(2, starts_with(-1));
    SimStatus st = sim.status(2);
    st.values[7] = 8;
    sim.set_status(2, st);
    Cengine& e = theEngine;
    e.m_beams = 3;
    e.m_avoid_beam = 1;
    start_worker();
    const uint32_t t0 = vorn::ticks_ms();
    EXPECT_EQ(machine_start_both(e), 1);
    EXPECT_GE(uint32_t(vorn::ticks_ms() - t0), g_one_page_timing.start_ms);
    worker.stop();
    const auto all = commands(sim);
    const auto start2 = only(all, "cmd(1002)", 2);
    const auto pause1 = only(all, "cmd(1005)", 1);
    ASSERT_FALSE(start2.empty());
    ASSERT_EQ(pause1.size(), 1u);
    EXPECT_GE(uint32_t(pause1[0].ticks - start2.back().ticks) + 1, 20u);
    EXPECT_EQ(boxes(), std::vector<std::string>{"machine 2 error! head 2 did not start cutting, touch screen shows [8]"});
}

// avoid_beam 0: beam 2 is watched first, within the shorter limit lengthened by the page mark
// mode, and 42 does not count; its time-out pauses nothing and beam 1 is never started.
TEST_F(MachineOpsTest, StartBothBeamTwoFirstIgnores42) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, starts_with(3));
    sim.set_cutter_script(2, starts_with(42));
    SimStatus st = sim.status(1);
    st.values[7] = 3;
    sim.set_status(1, st);
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_avoid_beam = 0;
    e.m_mark_mode = 1;
    start_worker();
    const uint32_t t0 = vorn::ticks_ms();
    EXPECT_EQ(machine_start_both(e), 1);
    EXPECT_GE(uint32_t(vorn::ticks_ms() - t0), g_one_page_timing.start_head2_first_ms + g_one_page_timing.unit_ms);
    worker.stop();
    const auto all = commands(sim);
    EXPECT_FALSE(only(all, "cmd(1002)", 2).empty());
    EXPECT_TRUE(only(all, "cmd(1002)", 1).empty());
    EXPECT_TRUE(only(all, "cmd(1005)").empty());
    EXPECT_EQ(boxes(), std::vector<std::string>{"machine 2 error! head 2 did not start cutting, touch screen shows [42]"});
}

// Set zero with one beam goes to the chosen head; with two beams it is refused while anything
// runs, sends nothing then, and moves head 1 back into range instead when it stands short of
// the laser point.
TEST_F(MachineOpsTest, SetZeroRefusalsAndRangeMoves) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    for (int beams : {0, 1, 4}) {
        e.m_beams = beams;
        const size_t from = sim.requests().size();
        EXPECT_EQ(machine_set_zero(e, 2), 0);
        ASSERT_TRUE(sim.wait_requests(from + 1, vorn_test::kLoopbackWaitMs));
        const auto got = commands(sim, from);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].head, 3);
        EXPECT_EQ(got[0].text, "cmd(1008)");
    }
    struct Case {
        const char* name;
        int conti, busy1, paused1, busy2, paused2;
        double x, y;
        const char* box;
        const char* sent;  // to head 1, or nothing
    };
    const Case cases[] = {
        {"continuous", 1, 0, 0, 0, 0, 100, 100, "Continuous cutting runs: zero cannot be set", nullptr},
        {"head 1 busy", 0, 1, 0, 0, 0, 100, 100, "Beam 1 is cutting or paused: zero cannot be set", nullptr},
        {"head 1 paused", 0, 0, 1, 0, 0, 100, 100, "Beam 1 is cutting or paused: zero cannot be set", nullptr},
        {"head 2 busy", 0, 0, 0, 1, 0, 100, 100, "Beam 2 is cutting or paused: zero cannot be set", nullptr},
        {"head 2 paused", 0, 0, 0, 0, 1, 100, 100, "Beam 2 is cutting or paused: zero cannot be set", nullptr},
        {"short of X", 0, 0, 0, 0, 0, 1, 100, "the drawing is out of range X-", "cmd(1034,150)"},
        {"short of Y", 0, 0, 0, 0, 0, 100, -3, "the drawing is out of range Y-", "cmd(1035,-200)"},
    };
    e.m_beams = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_conti_cutting = c.conti;
        e.m_head_busy[1] = c.busy1;
        e.m_head_busy[2] = c.busy2;
        e.m_head_status[0].w[5] = c.paused1;
        e.m_head_status[1].w[5] = c.paused2;
        e.m_head_pos[0] = c.x;
        e.m_head_pos[1] = c.y;
        m_msgs.shown.clear();
        const size_t from = sim.requests().size();
        EXPECT_EQ(machine_set_zero(e, 0), 1);
        EXPECT_EQ(boxes(), std::vector<std::string>{c.box});
        if (c.box[0] == 'B') {  // and in Chinese
            e.m_language = 0;
            machine_set_zero(e, 0);
            EXPECT_EQ(m_msgs.shown.back().text, std::string("横梁 ") + c.name[5] + " 正在加工或暂停,不能定零点");
            e.m_language = 2;
        }
        if (c.sent) ASSERT_TRUE(sim.wait_requests(from + 1, vorn_test::kLoopbackWaitMs));
        else vorn::sleep_ms(50);
        const auto got = sim.requests();
        if (!c.sent) {
            EXPECT_EQ(got.size(), from);
            continue;
        }
        ASSERT_EQ(got.size(), from + 1);
        EXPECT_EQ(got.back().head, 1);
        EXPECT_EQ(got.back().text, c.sent);
    }
}

// Two beams: head 1 is asked where it stands, the drawing goes to the axes, the drawing that
// still overflows the work area is warned about, and the zero goes to head 2, then head 1.
TEST_F(MachineOpsTest, SetZeroOfBothBeams) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 3;
    e.m_origin_x = e.m_origin_y = 0;
    add_rect(-50, 10, 2600, 300);  // wider than the 2400 mm table
    EXPECT_EQ(machine_set_zero(e, 3), 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"the drawing is out of range X+"});
    EXPECT_GE(e.m_ext_min_x, 0.0);
    ASSERT_TRUE(sim.wait_requests(3, vorn_test::kLoopbackWaitMs));
    const auto all = sim.requests();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].head, 1);
    EXPECT_EQ(all[0].text.rfind("que", 0), 0u) << all[0].text;
    EXPECT_EQ(all[1].head, 2);
    EXPECT_EQ(all[1].text, "cmd(1057)");
    EXPECT_EQ(all[2].head, 1);
    EXPECT_EQ(all[2].text, "cmd(1057)");
    EXPECT_GE(uint32_t(all[2].ticks - all[1].ticks) + 1, 30u);
}

// The warnings by extent and paging: paging along Y leaves the Y warnings out, along X the X
// warnings.
TEST_F(MachineOpsTest, OutOfWorkAreaWarnings) {
    Cengine& e = theEngine;
    e.m_work_x = 1000;
    e.m_work_y = 500;
    struct Case {
        const char* name;
        int paging, along_y;
        double x0, y0, x1, y1;
        std::vector<std::string> boxes;
    };
    const std::string xp = "the drawing is out of range X+", xm = "the drawing is out of range X-";
    const std::string yp = "the drawing is out of range Y+", ym = "the drawing is out of range Y-";
    const Case cases[] = {
        {"inside", 0, 0, 0, 0, 1000, 500, {}},
        {"all four", 0, 0, -1, -1, 1001, 501, {xp, xm, yp, ym}},
        {"paging along Y", 1, 1, -1, -1, 1001, 501, {xp, xm}},
        {"paging along X", 1, 0, -1, -1, 1001, 501, {yp, ym}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_paging_on = c.paging;
        e.m_page_along_y = c.along_y;
        e.m_ext_min_x = c.x0;
        e.m_ext_min_y = c.y0;
        e.m_ext_max_x = c.x1;
        e.m_ext_max_y = c.y1;
        m_msgs.shown.clear();
        EXPECT_EQ(warn_out_of_work_area(e), static_cast<int>(c.boxes.size()));
        EXPECT_EQ(boxes(), c.boxes);
    }
}

// "to zero" and "to laser": the head's own command with one beam, the beams' shared point
// (laser offset plus origin, x 100) to head 1 otherwise.
TEST_F(MachineOpsTest, ToZeroAndToLaser) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_origin_x = 10;
    e.m_origin_y = 20;
    struct Case {
        int beams;
        void (*run)(Cengine&, int);
        int head;
        const char* text;
    };
    const Case cases[] = {
        {0, machine_to_zero, 2, "cmd(1040)"},   {1, machine_to_zero, 2, "cmd(1040)"},
        {2, machine_to_zero, 1, "cmd(1036,1150,1800)"}, {4, machine_to_zero, 1, "cmd(1036,1150,1800)"},
        {0, machine_to_laser, 2, "cmd(1054)"},  {1, machine_to_laser, 2, "cmd(1054)"},
        {3, machine_to_laser, 1, "cmd(1036,1150,1800)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " beams " + std::to_string(c.beams));
        e.m_beams = c.beams;
        const size_t from = sim.requests().size();
        c.run(e, 1);
        ASSERT_TRUE(sim.wait_requests(from + 1, vorn_test::kLoopbackWaitMs));
        const auto got = commands(sim, from);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].head, c.head);
        EXPECT_EQ(got[0].text, c.text);
    }
}

// The free command: a whole number goes once to head 1, 42 also lengthens the one-page
// continue's wait; other text is refused with a box and nothing goes out. "cmd30" sends twice.
TEST_F(MachineOpsTest, FreeCommand) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    struct Case {
        const char* text;
        const char* sent;
        int extra_wait;
    };
    const Case cases[] = {
        {"30", "cmd(1028,30)", 0}, {" -7 ", "cmd(1028,-7)", 0}, {"42", "cmd(1028,42)", 1},
        {"4.5", nullptr, 0},       {"abc", nullptr, 0},          {"", nullptr, 0},
        {"99999999999", nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        e.m_conti_extra_wait = 0;
        m_msgs.shown.clear();
        const size_t from = sim.requests().size();
        EXPECT_EQ(machine_free_cmd(e, c.text), c.sent ? 0 : 1);
        EXPECT_EQ(e.m_conti_extra_wait, c.extra_wait);
        if (!c.sent) {
            EXPECT_EQ(boxes(), std::vector<std::string>{"Please enter an integer."});
            vorn::sleep_ms(30);
            EXPECT_EQ(sim.requests().size(), from);
            continue;
        }
        EXPECT_TRUE(boxes().empty());
        ASSERT_TRUE(sim.wait_requests(from + 1, vorn_test::kLoopbackWaitMs));
        vorn::sleep_ms(30);
        const auto got = commands(sim, from);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].head, 1);
        EXPECT_EQ(got[0].text, c.sent);
    }
    const size_t from = sim.requests().size();
    machine_free_cmd_twice(e, 30);
    ASSERT_TRUE(sim.wait_requests(from + 2, vorn_test::kLoopbackWaitMs));
    const auto got = commands(sim, from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(only(got, "cmd(1028,30)", 1).size(), 2u);
    expect_gaps(got, 30);
}

// The send buttons with one head: "send1" to head 1, "send2" to head 2, "send12" to both;
// with two beams "send1" is the select-and-send of beam 1.
TEST_F(MachineOpsTest, SendButtonsByBeams) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(100, 100, 300, 200);
    Cengine& e = theEngine;
    struct Case {
        int beams, which;
        std::vector<int> jobs;  // whole jobs per head 1..4 so far
    };
    const Case cases[] = {
        {0, 1, {1, 0, 0, 0}},
        {1, 2, {1, 1, 0, 0}},
        {0, 12, {2, 2, 0, 0}},
        {0, 3, {2, 2, 1, 0}},
        {2, 1, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("send" + std::to_string(c.which) + " beams " + std::to_string(c.beams));
        e.m_beams = c.beams;
        if (c.beams == 2) {
            e.select_all();
            e.m_work_x = 2400;
        }
        machine_send(doc, c.which);
        for (int h = 1; h <= 4; ++h) EXPECT_EQ(sim.completed_jobs(h).size(), size_t(c.jobs[h - 1])) << "head " << h;
    }
    EXPECT_EQ(e.m_send_heads, 1);
}

// Every command button by the chosen head (head 3 here) with one beam: the bytes, the heads in
// order, and the view's focus and repaint after it.
TEST_F(MachineOpsTest, EachButtonsBytesHeadsAndOrder) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    using B = MachineButton;
    struct Case {
        const char* name;
        B button;
        std::vector<std::pair<int, std::string>> sent;
        bool redraw;
    };
    const std::string r = "cmd(1002)", p = "cmd(1005)", c = "cmd(1006)";
    const Case cases[] = {
        {"1 repeat", B::repeat1, {{1, r}, {1, r}}, true},
        {"2 repeat", B::repeat2, {{2, r}, {2, r}}, true},
        {"12repeat", B::repeat12, {{1, r}, {1, r}}, true},
        {"3 repeat", B::repeat3, {{3, r}, {3, r}}, true},
        {"4 repeat", B::repeat4, {{4, r}, {4, r}}, true},
        {"1 pause", B::pause1, {{1, p}, {1, p}}, true},
        {"2 pause", B::pause2, {{2, p}, {2, p}}, true},
        {"12pause", B::pause12, {{1, p}, {2, p}, {1, p}, {2, p}}, true},
        {"3 pause", B::pause3, {{3, p}, {3, p}}, true},
        {"4 pause", B::pause4, {{4, p}, {4, p}}, true},
        {"1 cancel", B::cancel1, {{1, c}, {1, c}}, true},
        {"2 cancel", B::cancel2, {{2, c}, {2, c}}, true},
        {"12cancel", B::cancel12, {{1, c}, {2, c}, {1, c}, {2, c}, {1, c}, {2, c}}, true},
        {"3 cancel", B::cancel3, {{3, c}, {3, c}}, true},
        {"4 cancel", B::cancel4, {{4, c}, {4, c}}, true},
        {"set zero", B::set_zero, {{3, "cmd(1008)"}}, true},
        {"to range", B::to_range, {{3, "cmd(1009)"}}, true},
        {"cmd", B::cmd, {{1, "cmd(1028,5)"}}, false},
        {"cmd30", B::cmd30, {{1, "cmd(1028,30)"}, {1, "cmd(1028,30)"}}, false},
        {"cmd34", B::cmd34, {{1, "cmd(1028,34)"}, {1, "cmd(1028,34)"}}, false},
        {"absorb", B::absorb, {{3, "cmd(1047)"}}, true},
        {"origin", B::origin, {{3, "cmd(1003)"}}, true},
        {"to zero", B::to_zero, {{3, "cmd(1040)"}}, true},
        {"to laser", B::to_laser, {{3, "cmd(1054)"}}, true},
        {"slow", B::fast_slow, {{3, "cmd(1056)"}}, true},
        {"clamp", B::clamp, {{3, "cmd(1055)"}}, true},
        {"conti2", B::conti2, {{3, "cmd(1029)"}}, true},
        {"roll", B::roll, {{3, "cmd(1048)"}}, true},
    };
    theEngine.m_beams = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const size_t from = sim.requests().size();
        op.focus = op.redraws = 0;
        run_machine_button(doc, k.button, 2, "5");
        ASSERT_TRUE(sim.wait_requests(from + k.sent.size(), vorn_test::kLoopbackWaitMs));
        vorn::sleep_ms(20);
        std::vector<std::pair<int, std::string>> got;
        for (const Sent& s : commands(sim, from)) got.emplace_back(s.head, s.text);
        EXPECT_EQ(got, k.sent);
        EXPECT_EQ(op.focus, 1);
        EXPECT_EQ(op.redraws > 0, k.redraw);
    }
    EXPECT_TRUE(m_msgs.shown.empty());
}

// "conti one" is the document's one-page continue: its refusal shows, and the button neither
// takes the focus nor repaints on its own.
TEST_F(MachineOpsTest, ContiOneRunsTheDocumentCommand) {
    theEngine.m_beams = 4;
    op.focus = op.redraws = 0;
    run_machine_button(doc, MachineButton::conti_one, 0);
    EXPECT_EQ(boxes(), std::vector<std::string>{"headtype>=4 error"});
    EXPECT_EQ(op.focus, 0);
    EXPECT_EQ(op.redraws, 0);
}
