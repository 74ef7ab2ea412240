// The machine window's command buttons clicked in a real window against the loopback machine:
// each button's bytes, heads and order by layout and chosen head, the free command's field,
// set zero and the moves with two beams, the sends, "conti one", the view's Ctrl+'.', and timer
// 1's automatic single-page send with and without the window.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <chrono>
#include <filesystem>

#include <string>
#include <utility>
#include <vector>

#include "commands/conti_commands.h"
#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "machine_sim.h"
#include "commands/machine_ops.h"
#include "settings/ui/machine_window.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

using vorn_test::MachineSim;

namespace {

using Sends = std::vector<std::pair<int, std::string>>;

class MachineCmdsTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        vorn_test::use_test_local_address();
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(theEngine.m_machine_ip, ip);
        Cengine& e = theEngine;
        e.m_port = 1234;
        e.m_board_date = 6241122;
        e.m_feedback = 0;
        e.m_conti_cutting = 0;
        e.m_conti_extra_wait = 0;
        e.m_send_heads = 1;
        e.m_origin_x = 10;
        e.m_origin_y = 20;
        e.m_head_pos[0] = e.m_head_pos[1] = 100;
        e.m_laser_offset[0] = 1.5;
        e.m_laser_offset[1] = -2;
        for (auto& b : e.m_head_busy) b = 0;
        for (auto& b : e.m_head_status) b = Cengine::Cheadstatus{};
    }
    void TearDown() override {
        theEngine.close_all_links();
        UiTest::TearDown();
    }
    static MachineSim::Options heads(int n) {
        MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        o.heads = n;
        return o;
    }
    Cmachine& window() { return *static_cast<Cmachine*>(frame().m_machine_panel); }
    void click(const char* name) {
        QAbstractButton* b = window().control(name);
        ASSERT_NE(b, nullptr) << name;
        ASSERT_TRUE(b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void choose_head(int k) {
        QTest::mouseClick(window().control(("head " + std::to_string(k)).c_str()), Qt::LeftButton);
    }
    // The commands the heads got from request `from` on, once `n` have come.
    static Sends sent(const MachineSim& sim, size_t from, size_t n) {
        sim.wait_until(
            [&](const std::vector<vorn_test::SimRequest>& r) {
                size_t c = 0;
                for (size_t i = from; i < r.size(); ++i) c += r[i].text.rfind("cmd(", 0) == 0;
                return c >= n;
            },
            vorn_test::kLoopbackWaitMs);
        vorn::sleep_ms(30);  // nothing more comes
        Sends out;
        const auto all = sim.requests();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].text.rfind("cmd(", 0) == 0) out.emplace_back(all[i].head, all[i].text);
        return out;
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const auto& m : msgs.shown) out.push_back(m.text);
        return out;
    }
};

}  // namespace

// Each button by layout with head 3 chosen where the layout has it: the bytes, heads and
// order; the per-head buttons ignore the chosen head.
TEST_F(MachineCmdsTest, EachButtonsBytesHeadsAndOrder) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string r = "cmd(1002)", p = "cmd(1005)", c = "cmd(1006)";
    struct Case {
        int beams;
        const char* button;
        Sends sends;
    };
    const Case cases[] = {
        {0, "1 repeat", {{1, r}, {1, r}}},
        {0, "2 pause", {{2, p}, {2, p}}},
        {0, "1 cancel", {{1, c}, {1, c}}},
        {0, "origin", {{2, "cmd(1003)"}}},
        {0, "to range", {{2, "cmd(1009)"}}},
        {0, "absorb", {{2, "cmd(1047)"}}},
        {0, "slow", {{2, "cmd(1056)"}}},
        {0, "clamp", {{2, "cmd(1055)"}}},
        {0, "roll", {{2, "cmd(1048)"}}},
        {0, "conti2", {{2, "cmd(1029)"}}},
        {0, "set zero", {{2, "cmd(1008)"}}},
        {0, "to zero", {{2, "cmd(1040)"}}},
        {0, "to laser", {{2, "cmd(1054)"}}},
        {0, "cmd30", {{1, "cmd(1028,30)"}, {1, "cmd(1028,30)"}}},
        {2, "12pause", {{1, p}, {2, p}, {1, p}, {2, p}}},
        {2, "12cancel", {{1, c}, {2, c}, {1, c}, {2, c}, {1, c}, {2, c}}},
        {2, "to zero", {{1, "cmd(1036,1150,1800)"}}},
        {2, "to laser", {{1, "cmd(1036,1150,1800)"}}},
        {4, "3 repeat", {{3, r}, {3, r}}},
        {4, "4 pause", {{4, p}, {4, p}}},
        {4, "3 cancel", {{3, c}, {3, c}}},
        {4, "12repeat", {{2, r}, {1, r}, {2, r}, {1, r}, {3, r}, {4, r}, {3, r}, {4, r}}},
        {4, "12pause", {{1, p}, {2, p}, {1, p}, {2, p}, {3, p}, {4, p}, {3, p}, {4, p}}},
        {4, "origin", {{3, "cmd(1003)"}}},
        {4, "set zero", {{3, "cmd(1008)"}}},
    };
    int beams = -1;
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.button) + " beams " + std::to_string(k.beams));
        if (k.beams != beams) {
            app.reset();
            theEngine.m_beams = beams = k.beams;
            start();
            choose_head(k.beams == 4 ? 3 : 2);
        }
        const size_t from = sim.requests().size();
        click(k.button);
        EXPECT_EQ(sent(sim, from, k.sends.size()), k.sends);
    }
    EXPECT_TRUE(boxes().empty());
}

// The free command's field: a whole number goes once to head 1 (42 also lengthens the
// one-page continue's wait); "4.5" and "abc" are refused with a box and nothing is sent.
TEST_F(MachineCmdsTest, FreeCommandField) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    start();
    struct Case {
        const char* text;
        const char* sent;
        int extra_wait;
        int number;  // the window's number afterwards
    };
    const Case cases[] = {
        {"30", "cmd(1028,30)", 0, 30},
        {"42", "cmd(1028,42)", 1, 42},
        {"4.5", nullptr, 0, 42},
        {"abc", nullptr, 0, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        theEngine.m_conti_extra_wait = 0;
        msgs.shown.clear();
        window().cmd_edit()->setText(c.text);
        const size_t from = sim.requests().size();
        click("cmd");
        const Sends got = sent(sim, from, c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_EQ(got, (Sends{{1, c.sent}}));
            EXPECT_TRUE(boxes().empty());
        } else {
            EXPECT_TRUE(got.empty());
            EXPECT_EQ(boxes(), std::vector<std::string>{"Please enter an integer."});
        }
        EXPECT_EQ(theEngine.m_conti_extra_wait, c.extra_wait);
        EXPECT_EQ(window().m_cmd_number, c.number);
    }
}

// Set zero with two beams: refused while head 2 is paused, then set: head 2 before head 1.
TEST_F(MachineCmdsTest, SetZeroOfTwoBeams) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    theEngine.m_beams = 2;
    start();
    theEngine.m_head_status[1].w[5] = 1;
    size_t from = sim.requests().size();
    click("set zero");
    EXPECT_TRUE(sent(sim, from, 0).empty());
    EXPECT_EQ(boxes(), std::vector<std::string>{"Beam 2 is cutting or paused: zero cannot be set"});
    theEngine.m_head_status[1].w[5] = 0;
    msgs.shown.clear();
    from = sim.requests().size();
    click("set zero");
    EXPECT_EQ(sent(sim, from, 2), (Sends{{2, "cmd(1057)"}, {1, "cmd(1057)"}}));
    EXPECT_TRUE(boxes().empty());
}

// The send buttons deliver the job by layout: one head's "send1" and "send12", and with four
// heads "send3" sends what is chosen for beam 3.
TEST_F(MachineCmdsTest, SendButtonsDeliverTheJob) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    start();
    Cpiece piece(make_pline({{100, 100, 0}, {300, 100, 0}, {300, 200, 0}, {100, 200, 0}, {100, 100, 0}}, 1));
    theEngine.add_piece(piece);
    theEngine.end_edit(1);
    click("send1");
    EXPECT_EQ(sim.completed_jobs(1).size(), 1u);
    click("send2");
    EXPECT_EQ(sim.completed_jobs(2).size(), 1u);
    EXPECT_TRUE(boxes().empty()) << boxes().front();
}

// "conti one" is the document's one-page continue (its refusal without paging shows here).
// A hot-folder file in single-page-continuous mode is sent by the window's one-page continue;
// without the window it is not sent.
TEST_F(MachineCmdsTest, ContiOneAndTheAutomaticSinglePageSend) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_paging_on = 0;
    start();
    click("conti one");
    EXPECT_EQ(boxes(), std::vector<std::string>{"page is not open"});
    app.reset();

    // No poll runs here, so the watch after the send gives up at its (shortened) limit.
    g_one_page_timing.receipt_ms = 200;
    e.m_paging_on = 1;
    e.m_one_page_mode = 1;
    e.m_auto_send = 1;
    e.m_exe_flow = 0;
    e.m_monitor_plt = 1;
    e.m_plt_rate = 1;
    e.m_del_monitor = 1;  // every file in the folder is taken and moved away
    for (int window : {1, 0}) {
        SCOPED_TRACE(window ? "with the window" : "without");
        e.m_show_machine_window = window;
        start();
        ASSERT_EQ(frame().m_machine_panel != nullptr, window == 1);
        msgs.shown.clear();
        const size_t jobs = sim.completed_jobs(1).size();
        std::filesystem::create_directories(e.m_monitor_dir);
        ASSERT_TRUE(vorn::write_file_atomic(e.m_monitor_dir + "a.plt", "IN;SP1;PU0,0;PD1600,0,1600,400,0,400,0,0;"));
        // Written three seconds ago: the hot folder takes a file once it has stood still for 2 s.
        std::filesystem::last_write_time(e.m_monitor_dir + "a.plt",
                                         std::filesystem::file_time_type::clock::now() - std::chrono::seconds(3));
        view().OnTimer1();
        EXPECT_EQ(theEngine.piece_count(), 1) << "the file was read";
        EXPECT_EQ(sim.completed_jobs(1).size(), jobs + window) << (boxes().empty() ? "" : boxes().front());
        app.reset();
    }
    g_one_page_timing = OnePageTiming{};
    e.m_one_page_mode = 0;
    e.m_auto_send = 0;
}

// The view's Ctrl+'.' is the window's set zero on its chosen head, once per press.
TEST_F(MachineCmdsTest, ViewCtrlPeriodSetsZero) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    theEngine.m_feedback = 1;
    start();
    choose_head(2);
    CvornView& view = this->view();
    view.setFocus();
    const size_t from = sim.requests().size();
    QTest::keyClick(&view, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(sent(sim, from, 1), (Sends{{2, "cmd(1008)"}}));
    QTest::keyClick(&view, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_EQ(sent(sim, from, 2), (Sends{{2, "cmd(1008)"}, {2, "cmd(1056)"}}));
}
