// The Machine menu's one page continue, is run next page and inkjet commands against the
// loopback machine, with the worker polling it and the waits shortened: the refusals, the
// heads watched until they have the page and cut (prodded with the start command), the pause
// of the other head when the second watch fails, and the print configuration's checks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "app/worker.h"
#include "command_fixture.h"
#include "commands/conti_commands.h"
#include "commands/job_starts.h"
#include "machine/transfer_fixture.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"

using vorn_test::MachineSim;
using vorn_test::SimCutterScript;
using vorn_test::SimRequest;
using vorn_test::SimStatus;

namespace {

class ContiCommandsTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_paging_on = 1;
        e.m_one_page_send = 1;
        e.m_feedback = 0;
        e.m_run_display = 0;
        e.m_conti_cutting = 0;
        e.m_conti_extra_wait = 0;
        e.m_conti_wait_feedback_first = 1;
        e.m_special_mode = 0;
        e.m_print_type = 0;
        e.m_print_sp = 9;
        e.m_param_prompt = 1;
        e.m_page_len_setting = 0;
        e.m_adjust_last_page = 0;
        for (auto& b : e.m_head_status) b = Cengine::Cheadstatus{};
        // Deadlines short enough for the failing watches; the 100 ms between start commands
        // and the 20 ms before a pause stay as they are.
        g_one_page_timing.receipt_ms = 1500;
        g_one_page_timing.start_ms = 1500;
        g_one_page_timing.start_head2_first_ms = 700;
        g_one_page_timing.unit_ms = 100;
        g_one_page_timing.between_heads_ms = 300;
    }
    void TearDown() override {
        worker.stop();
        g_one_page_timing = OnePageTiming{};
        CommandTest::TearDown();
    }
    void start_worker() {
        WorkerCalls c = program_worker_calls();
        c.sleep_ms = [](int) { vorn::sleep_ms(2); };
        worker.start(theEngine, c);
    }
    // A job of two pages (x beyond the 2400 mm table), each page with pieces at both of its
    // ends so that two beams each get a share.
    static void two_pages() {
        for (double x : {100.0, 2000.0, 2600.0, 4400.0}) add_rect(x, 100, x + 200, 300);
    }
    // The texts a head received that are commands, with their arrival ticks.
    static std::vector<SimRequest> commands(const MachineSim& sim, int head, const std::string& text) {
        std::vector<SimRequest> out;
        for (const SimRequest& r : sim.requests())
            if (r.head == head && r.text == text) out.push_back(r);
        return out;
    }
    std::string last_message() const { return m_msgs.shown.empty() ? std::string() : m_msgs.shown.back().text; }
    int count_messages(const std::string& text) const {
        int n = 0;
        for (const auto& m : m_msgs.shown) n += m.text == text;
        return n;
    }
    bool status_saw(const std::string& text) const {
        for (const auto& l : status.lines())
            if (l.text.find(text) != std::string::npos) return true;
        for (const auto& l : m_status.lines())
            if (l.text.find(text) != std::string::npos) return true;
        return false;
    }

    MachinePollThread worker;
};

}  // namespace

// The refusals, each a box that ends the command before anything is sent.
TEST_F(ContiCommandsTest, OnePageContinueRefusals) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    two_pages();
    struct Case {
        const char* name;
        int beams, paging, board;
        const char* box;
    };
    const Case cases[] = {
        {"four heads", 4, 1, 6241122, "headtype>=4 error"},
        {"paging off", 0, 0, 6241122, "page is not open"},
        {"board too old", 0, 1, 3190419, "boards older than 20190420 cannot cut page by page"},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_beams = c.beams;
        e.m_paging_on = c.paging;
        e.m_board_date = c.board;
        m_msgs.shown.clear();
        doc.OnOnePageContinue();
        ASSERT_EQ(m_msgs.shown.size(), 1u);
        EXPECT_EQ(m_msgs.shown[0].text, c.box);
        EXPECT_EQ(sim.job(1).handshakes, 0);
        EXPECT_EQ(e.m_conti_cutting, 0);
    }
    e.m_language = 0;
    e.m_beams = 4;
    m_msgs.shown.clear();
    doc.OnOnePageContinue();
    EXPECT_EQ(last_message(), "headtype>=4 error,四横梁的还不能连版切割");
    e.m_beams = 0;
    doc.OnOnePageContinue();
    EXPECT_EQ(last_message(), "20190420以前的主板不支持这个功能");
}

// A folder whose polls have not read the board yet: the board is asked for first (as a send
// does) and judged by what the machine says, never by the unknown date's zero.
TEST_F(ContiCommandsTest, OnePageContinueAsksForTheBoardFirst) {
    two_pages();
    g_one_page_timing.receipt_ms = 300;  // nobody polls here: the watch runs out at once
    struct Case {
        const char* name;
        int board;
        bool sent;
    } cases[] = {{"new board", 6241122, true}, {"old board", 3190419, false}};
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineSim::Options o = heads(1);
        MachineSim sim(o);
        ASSERT_TRUE(sim.ok()) << sim.error();
        SimStatus st = sim.status(1);
        st.board_date = c.board;
        sim.set_status(1, st);
        e.m_board_ip = 0;
        e.m_board_date = 0;
        m_msgs.shown.clear();
        doc.OnOnePageContinue();
        const std::vector<SimRequest> req = sim.requests();
        ASSERT_FALSE(req.empty());
        EXPECT_EQ(req[0].text, "greg(121)");
        EXPECT_EQ(e.m_board_date, c.board);
        EXPECT_EQ(sim.job(1).handshakes > 0, c.sent);
        EXPECT_EQ(count_messages("boards older than 20190420 cannot cut page by page"), c.sent ? 0 : 1);
        e.close_all_links();
    }
}

// Cancel while the head is watched ends the watch at once: no failure box, the status line
// says that the page sent stays and the run does not go on; the next command runs whole.
TEST_F(ContiCommandsTest, OnePageContinueCancelEndsTheWatch) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    two_pages();
    start_worker();
    // Only the Cancel can end this watch within the test's time.
    g_one_page_timing.receipt_ms = 600000;
    std::atomic<bool> done{false};
    std::thread operator_hand([&] {
        // Once the page is at the machine and its send has ended (the sim counts the job whole
        // before the sender has the last answer), the operator clicks Cancel.
        while (!done && (sim.completed_jobs(1).empty() || theEngine.m_link_busy)) vorn::sleep_ms(5);
        if (!done) vorn::request_stop(vorn::kStopCancel);
    });
    doc.OnOnePageContinue();
    done = true;
    operator_hand.join();
    EXPECT_TRUE(vorn::stop_requested());
    vorn::clear_stop();
    EXPECT_EQ(sim.completed_jobs(1).size(), 1u);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_TRUE(status_saw("one page continue cancelled: the page sent stays at the machine"));
    EXPECT_EQ(theEngine.m_conti_cutting, 0);
}

// Head 1 has the page and waits (8): it gets "cmd(1002)" every 100 ms or more until it cuts
// (3); the job has two pages, so the page-by-page run is on. The board of 20190420 is the
// oldest that may.
TEST_F(ContiCommandsTest, OnePageContinueStartsTheWaitingHead) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimCutterScript script;
    script.job_feedback = true;
    script.feedback_after_start = -1;
    sim.set_cutter_script(1, script);
    two_pages();
    Cengine& e = theEngine;
    e.m_board_date = 3190420;
    know_board();
    start_worker();
    // The head starts cutting after the third start command.
    std::atomic<bool> done{false};
    std::thread machine([&] {
        while (!done && commands(sim, 1, "cmd(1002)").size() < 3) vorn::sleep_ms(5);
        SimStatus st = sim.status(1);
        st.values[7] = 3;
        sim.set_status(1, st);
    });
    doc.OnOnePageContinue();
    done = true;
    machine.join();
    EXPECT_EQ(count_messages("20190420以前的主板不支持这个功能"), 0);
    EXPECT_EQ(sim.completed_jobs(1).size(), 1u);
    const auto starts = commands(sim, 1, "cmd(1002)");
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); ++i) EXPECT_GE(uint32_t(starts[i].ticks - starts[i - 1].ticks), 100u);
    EXPECT_TRUE(status_saw("machine 1 received graph! fbk: 8"));
    EXPECT_TRUE(status_saw("machine 1 start run! fbk: 3"));
    EXPECT_EQ(e.m_conti_cutting, 1);
    EXPECT_EQ(e.m_feedback, 1);
    EXPECT_EQ(e.m_one_page_send, 1);
    // The oldest boards' polls may say the machine holds no graphics; no watch failed.
    for (const auto& m : m_msgs.shown) EXPECT_NE(m.text.rfind("machine", 0), 0u) << m.text;
}

// A head that never reports the page fails the receipt watch with its last code.
TEST_F(ContiCommandsTest, OnePageContinueReceiptTimeOut) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st = sim.status(1);
    st.values[7] = 9;
    sim.set_status(1, st);
    two_pages();
    start_worker();
    const uint32_t t0 = vorn::ticks_ms();
    doc.OnOnePageContinue();
    EXPECT_GE(uint32_t(vorn::ticks_ms() - t0), g_one_page_timing.receipt_ms);
    EXPECT_EQ(last_message(), "machine 1 error! head 1 did not receive the drawing, touch screen shows [9]");
    EXPECT_EQ(theEngine.m_conti_cutting, 0);
    EXPECT_TRUE(commands(sim, 1, "cmd(1002)").empty());
}

// Two beams, head 2 watched first: its start wait does not end on 42 and fails at its own
// deadline; as the first watch it pauses nobody, and head 1 is not watched.
TEST_F(ContiCommandsTest, HeadTwoWatchedFirstDoesNotEndOn42) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimCutterScript script;
    script.job_feedback = true;
    script.feedback_after_start = 42;
    sim.set_cutter_script(1, script);
    sim.set_cutter_script(2, script);
    two_pages();
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_conti_wait_feedback_first = 0;
    start_worker();
    doc.OnOnePageContinue();
    ASSERT_EQ(e.m_send_heads, 11);
    const auto starts = commands(sim, 2, "cmd(1002)");
    ASSERT_GE(starts.size(), 2u);
    EXPECT_GE(uint32_t(starts.back().ticks - starts.front().ticks), g_one_page_timing.start_head2_first_ms - 150);
    EXPECT_EQ(last_message(), "machine 2 error! head 2 did not start cutting, touch screen shows [42]");
    EXPECT_TRUE(commands(sim, 1, "cmd(1002)").empty());
    EXPECT_TRUE(commands(sim, 1, "cmd(1005)").empty());
    EXPECT_EQ(e.m_conti_cutting, 0);
}

// Two beams, head 1 watched first: it starts on the first command; 3000 ms (shortened) later
// head 2 is watched, never starts, and head 1, cutting, is paused 20 ms or more after the
// last start command.
TEST_F(ContiCommandsTest, SecondWatchFailingPausesTheOtherHead) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimCutterScript one;
    one.job_feedback = true;
    one.feedback_after_start = 3;
    sim.set_cutter_script(1, one);
    SimCutterScript two = one;
    two.feedback_after_start = -1;
    sim.set_cutter_script(2, two);
    two_pages();
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_conti_wait_feedback_first = 1;
    start_worker();
    doc.OnOnePageContinue();
    ASSERT_EQ(e.m_send_heads, 11);
    const auto start1 = commands(sim, 1, "cmd(1002)");
    const auto start2 = commands(sim, 2, "cmd(1002)");
    const auto pause1 = commands(sim, 1, "cmd(1005)");
    ASSERT_FALSE(start1.empty());
    ASSERT_FALSE(start2.empty());
    ASSERT_EQ(pause1.size(), 1u);
    EXPECT_GE(uint32_t(start2.front().ticks - start1.back().ticks), g_one_page_timing.between_heads_ms);
    EXPECT_GE(uint32_t(pause1[0].ticks - start2.back().ticks), 20u);
    EXPECT_TRUE(commands(sim, 2, "cmd(1005)").empty());
    EXPECT_EQ(last_message(), "machine 2 error! head 2 did not start cutting, touch screen shows [8]");
    EXPECT_TRUE(status_saw("machine 1 start run! fbk: 3"));
    EXPECT_EQ(e.m_conti_cutting, 0);
}

// "is run next page": without a run it says how to start one; with one it asks, and only Yes
// ends it.
TEST_F(ContiCommandsTest, IsRunNextPageAsksBeforeEnding) {
    Cengine& e = theEngine;
    doc.OnIsRunNextPage();
    EXPECT_EQ(last_message(), "please click [conti one] to start");
    EXPECT_EQ(m_msgs.shown.back().style, vorn::kMsgInfo);

    e.m_conti_cutting = 1;
    m_msgs.answers = {vorn::kAnswerNo};
    doc.OnIsRunNextPage();
    EXPECT_EQ(last_message(), "no run next page");
    EXPECT_EQ(m_msgs.shown.back().style, vorn::kMsgYesNo);
    EXPECT_EQ(e.m_conti_cutting, 1);

    m_msgs.answers = {vorn::kAnswerYes};
    e.m_language = 0;
    doc.OnIsRunNextPage();
    EXPECT_EQ(last_message(), "真的要退出连版切割吗");
    EXPECT_EQ(e.m_conti_cutting, 0);
}

// Print and print and cut run their job starts: with nothing on pen 1 the print refuses and the
// print and cut is the cut start, which sends and starts the job.
TEST_F(ContiCommandsTest, PrintCommandsReachTheirStarts) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st;
    st.values[4] = 1;
    st.values[23] = 3;
    sim.set_status(1, st);
    theEngine.m_paging_on = 0;
    add_rect(100, 100, 300, 200, 2);
    g_job_start_timing = JobStartTiming{600, 600, 1500, 600, 600, 150, 20, 150};
    doc.OnPrint();
    EXPECT_EQ(last_message(), "nothing to print: no SP1 lines or QR code texts in the work area");
    EXPECT_TRUE(sim.requests().empty());
    const int focus = op.focus;

    theEngine.m_print_type = 2;
    m_msgs.shown.clear();
    doc.OnPrintAndCut();
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_EQ(commands(sim, 1, "cmd(1002)").size(), 1u);
    EXPECT_EQ(sim.job(1).plines.size(), 1u);
    EXPECT_GT(op.focus, focus);
    g_job_start_timing = JobStartTiming{};
}

// "print+cut++" splits the drawing into pages and sends the first page only, and arms the
// continuous run, which sends the others; when the drawing gives no page, nothing is sent and
// the run is not armed. With one page per send off, the start used to send every page at once
// and fail ("send graph error") when the machine, still on the first page, lagged.
TEST_F(ContiCommandsTest, PrintCutContinueSendsTheFirstPage) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st;
    st.values[4] = 1;
    st.values[23] = 3;
    sim.set_status(1, st);
    Cengine& e = theEngine;
    e.m_print_type = 2;  // the print is the cutter's own: the print and cut is the cut start
    e.m_one_page_send = 0;
    g_job_start_timing = JobStartTiming{600, 600, 1500, 600, 600, 150, 20, 150};

    // Nothing to split: refused before anything goes out.
    doc.OnPrintCutContinue();
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(e.m_conti_cutting, 0);
    EXPECT_EQ(e.m_print_cut_continuous, 0);

    // Two pages, as two_pages() lays them, on the cutter's pen.
    for (double x : {100.0, 2000.0, 2600.0, 4400.0}) add_rect(x, 100, x + 200, 300, 2);
    const int focus = op.focus;
    doc.OnPrintCutContinue();
    EXPECT_GE(e.m_page_step, 0.1) << "the drawing was split into pages";
    EXPECT_EQ(sim.job(1).plines.size(), 2u) << "only the first page's two pieces";
    EXPECT_EQ(sim.completed_jobs(1).size(), 1u) << "one job: the first page";
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_EQ(e.m_conti_cutting, 1);
    EXPECT_EQ(e.m_print_cut_continuous, 1);
    EXPECT_EQ(e.m_one_page_send, 1);
    EXPECT_EQ(e.m_now_page, 0);
    EXPECT_GT(op.focus, focus);
    g_job_start_timing = JobStartTiming{};
}

// "print+cut++" with paging off: the first page's refusal is the one box, in the operator's
// language; a second "page error" after it said nothing more and, in Chinese, was English.
TEST_F(ContiCommandsTest, PrintCutContinueWithoutPagingShowsOneBox) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    add_rect(100, 100, 300, 300, 2);
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        e.m_language = language;
        e.m_paging_on = 0;
        e.m_page_step = 0;
        m_msgs.shown.clear();
        doc.OnPrintCutContinue();
        ASSERT_EQ(m_msgs.shown.size(), 1u) << last_message();
        EXPECT_EQ(last_message(), language > 1 ? "page is not open" : "分页功能没打开");
        EXPECT_TRUE(sim.requests().empty());
        EXPECT_EQ(e.m_conti_cutting, 0);
    }
    e.m_language = 2;
}

// Print config: a type other than 0 or 2 is refused while a valid pen is stored, a number no
// int holds is refused by the conversion, and the settings are saved after OK. Without the
// ask-parameters switch nothing is asked.
TEST_F(ContiCommandsTest, PrintConfigChecksEachValue) {
    Cengine& e = theEngine;
    auto answer = [&](double type, double sp) {
        op.prompts.push_back([type, sp](vorn::ParamDialog& d) {
            d.values[0] = type;
            d.values[1] = sp;
            return 1;
        });
    };
    answer(1, 4);
    doc.OnPrintConfig();
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].value_captions[0], "print type");
    EXPECT_EQ(op.asked[0].values[1], 9);
    EXPECT_EQ(last_message(), "print type error");
    EXPECT_EQ(e.m_print_type, 0);
    EXPECT_EQ(e.m_print_sp, 4);
    e.m_print_sp = 1;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_print_sp, 4);  // saved

    answer(1.95, 9.95);  // 2 and 10 once 0.1 is added and the rest cut off
    m_msgs.shown.clear();
    doc.OnPrintConfig();
    EXPECT_EQ(e.m_print_type, 2);
    EXPECT_EQ(e.m_print_sp, 4);
    EXPECT_EQ(last_message(), "print sp error");

    answer(1e12, 7);
    m_msgs.shown.clear();
    doc.OnPrintConfig();
    EXPECT_EQ(e.m_print_type, 2);
    EXPECT_EQ(e.m_print_sp, 7);
    EXPECT_EQ(last_message(), "value out of range");

    op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
    doc.OnPrintConfig();
    EXPECT_EQ(e.m_print_sp, 7);

    e.m_param_prompt = 0;
    const size_t asked = op.asked.size();
    doc.OnPrintConfig();
    EXPECT_EQ(op.asked.size(), asked);
}
