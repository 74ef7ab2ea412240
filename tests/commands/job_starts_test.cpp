// The machine job starts against the loopback machine: the cut start's readiness check, send
// and start wait; the label start's refusals in order, its position command and the page
// without a label; the print starts through the print unit's folders; and the pen filter and
// beam assignment put back after every send.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <string>
#include <thread>

#include "commands/job_starts.h"
#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "geometry/remark.h"
#include "machine/label_out.h"
#include "machine/my_eth.h"
#include "machine/transfer_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/text.h"
#include "platform/ticks.h"

using vorn_test::LabelHeadSim;
using vorn_test::MachineSim;
using vorn_test::SimCutterScript;
using vorn_test::SimStatus;

namespace {

// Fixture for starts that run against simulated machines on the loopback address. The engine and
// the second controller are process-wide objects, so each test begins from the values set here and
// changes only the ones it is about. Print type 0 is the default, which makes the cut start ask
// the cutter for its state first.
class JobStartsTest : public CommandTest<TransferTest> {
protected:
    // The base set-up runs first and these values go on top of it. Pen filter and feedback are not
    // set here, so a test that checks them relies on the base set-up or on the start itself.
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_print_type = 0;
        e.m_print_sp = 9;
        e.m_beam2_mode = 1;
        e.m_label_type = 0;
        e.m_label_link = 0;
        e.m_label_check_status = 0;
        e.m_label_mode = 0;
        e.m_label_skip_pen = 5;
        e.m_sockaccept = 0;
        e.m_sockcount = 0;
        e.m_conti_cutting = 0;
        e.m_page_len_setting = 0;
        e.m_adjust_last_page = 0;
        e.m_remarks.clear();
        // Status records kept from an earlier simulator would otherwise still describe a machine
        // that is gone.
        for (auto& b : e.m_head_status) b = Cheadstatus{};
        e.m_latest_status = Cheadstatus{};
        CMyEth& eth = theMyEth();
        eth.cutsts = eth.bprintcut = eth.m_zero_error = 0;
        // The waits of a start, short enough for the failing cases.
        g_job_start_timing = JobStartTiming{600, 600, 1500, 600, 600, 150, 20, 150};
        // A label head that does not answer costs a failing case 300 ms instead of the normal
        // reply time, which TearDown puts back.
        g_label_reply_ms = 300;
    }
    // The label head's socket number belongs to a simulator that is local to the test body and
    // already destroyed here, so it must not stay in the engine. The timings are globals as well
    // and would otherwise shorten the waits of tests in other fixtures.
    void TearDown() override {
        theEngine.m_sockaccept = 0;
        theEngine.m_sockcount = 0;
        theEngine.m_remarks.clear();
        g_job_start_timing = JobStartTiming{};
        g_label_reply_ms = kLabelReplyMs;
        CommandTest::TearDown();
    }
    using Cheadstatus = Cengine::Cheadstatus;
    // A ready cutter: cutsts 3, bprintcut 0, at its origin.
    static SimStatus ready(int cutsts = 3) {
        // A status starts from the simulator's defaults and only two values are set: 4 is the
        // origin flag, which the "not at origin" label case clears, and 23 is cutsts. Cases that
        // need bprintcut or the zero error write values 22 and 26 on top.
        SimStatus st;
        st.values[4] = 1;
        st.values[23] = cutsts;
        return st;
    }
    // Returns the commands in arrival order without the "que" and "greg" requests, whose number
    // depends on how often a start polls. The list covers the simulator's whole life, so a test
    // that starts several times on one simulator must compare with an earlier count or expect the
    // sum.
    static std::vector<std::string> texts(const MachineSim& sim) {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (r.text.rfind("que", 0) != 0 && r.text.rfind("greg", 0) != 0) out.push_back(r.text);
        return out;
    }
    // Counts exact matches only, arguments included, so a position command with other coordinates
    // is not counted.
    static int count(const std::vector<std::string>& v, const std::string& t) {
        return static_cast<int>(std::count(v.begin(), v.end(), t));
    }
    // Gives an empty string when no box was shown, so a test that expects a message fails on the
    // comparison instead of reading the back of an empty list.
    std::string last_message() const { return m_msgs.shown.empty() ? std::string() : m_msgs.shown.back().text; }

};

}  // namespace

// Print types 2 and 3 leave the readiness to the print unit: the job goes out and is started.
TEST_F(JobStartsTest, CutForThePrintUnitSendsAndStarts) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready(7));  // paused, and still not asked about
    // The last argument is the pen. Pen 2 makes the drawing something to cut; the print tests draw
    // with pen 1.
    add_rect(100, 100, 300, 200, 2);
    Cengine& e = theEngine;
    for (int type : {2, 3}) {
        SCOPED_TRACE(type);
        e.m_print_type = type;
        // Both print types run against one simulator, so the second start is only proved to have
        // sent something if the list has grown since this count.
        int before = static_cast<int>(texts(sim).size());
        EXPECT_EQ(doc.StartCut(), 0);
        auto t = texts(sim);
        ASSERT_GT(t.size(), static_cast<size_t>(before));
        // 1002 has to be the last command, after the job. The start request 1049, which a cut
        // start of print type 0 uses, must not appear at all.
        EXPECT_EQ(t.back(), "cmd(1002)");
        EXPECT_EQ(count(t, "cmd(1049)"), 0);
        // The size is 1 after the second send too: the record shows the latest job and does not
        // add up over sends.
        EXPECT_EQ(sim.job(1).plines.size(), 1u);
    }
    EXPECT_EQ(e.m_pen_filter, 0);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    // The start clears the head time-outs and the run display, and turns the feedback on.
    EXPECT_EQ(e.m_feedback, 1);
    EXPECT_EQ(theMyEth().m_job_started, 1);
}

// Each case departs from the ready state (cutsts 3, bprintcut 0, no zero error) in one value. The
// last one has cutsts 3 and is still refused, so the zero error counts on its own. Language 2
// gives the English text, 0 and 1 the Chinese one.
TEST_F(JobStartsTest, CutRefusesAStateOtherThanReady) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    add_rect(100, 100, 300, 200, 2);
    // The refusal says what the cutter reports and what to do, in words, in either language.
    struct Case {
        int cutsts, bprintcut, zero_error, language;
        std::string message;
    } cases[] = {
        {0, 0, 0, 2, "the cutter is not ready: it reports it is not cutting; make it ready at the machine and try again"},
        {0, 0, 0, 0, "切割机没有准备好: 它报告没有在切割; 请在机器上让它就绪后再试"},
        {7, 0, 0, 2, "the cutter is not ready: it is paused; make it ready at the machine and try again"},
        {6, 0, 0, 1, "切割机没有准备好: 它正在切割; 请在机器上让它就绪后再试"},
        {3, 1, 0, 2,
         "the cutter is not ready: it still waits to print before it cuts; make it ready at the machine and try again"},
        {42, 0, 0, 2,
         "the cutter is not ready: it reports a state it does not name (42); make it ready at the machine and try "
         "again"},
        {3, 0, 1, 2, "set zero error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        theEngine.m_language = c.language;
        // The start asks the machine for its state, so the status has to be in the simulator
        // before StartCut is called.
        SimStatus st = ready(c.cutsts);
        st.values[22] = c.bprintcut;
        st.values[26] = c.zero_error;
        sim.set_status(1, st);
        EXPECT_EQ(doc.StartCut(), 1);
        EXPECT_EQ(last_message(), c.message);
    }
    // One check after the loop covers all the cases, because they share the simulator and its
    // handshake count.
    EXPECT_EQ(sim.job(1).handshakes, 0);  // nothing was sent
}

// After the job is sent, the start asks the cutter to run and waits for cutsts to change. 5 and 6
// both count as running; with -1 no running state comes and the wait ends in the failure message.
TEST_F(JobStartsTest, CutWaitsForTheCutterToStart) {
    add_rect(100, 100, 300, 200, 2);
    struct Case {
        int after_1049;
        int result;
    } cases[] = {{5, 0}, {6, 0}, {-1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after_1049);
        // A new simulator for each case lets the count of 1049 start from zero.
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        sim.set_status(1, ready());
        SimCutterScript sc;
        sc.cutsts_after_1049 = c.after_1049;
        sim.set_cutter_script(1, sc);
        m_msgs.shown.clear();
        EXPECT_EQ(doc.StartCut(), c.result);
        auto t = texts(sim);
        // The job arrives in the failing case as well: only the start fails, after the send is
        // complete.
        EXPECT_EQ(sim.job(1).plines.size(), 1u);
        // A cutter that does not start may be asked more than once, so only the lower bound holds
        // for every case. The exact count of one is checked for the successful cases.
        EXPECT_GE(count(t, "cmd(1049)"), 1);
        if (c.result == 0) {
            EXPECT_EQ(count(t, "cmd(1049)"), 1);  // running after the first start request
            EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
        } else {
            EXPECT_EQ(last_message(), "cutter start failed");
        }
    }
}

// No simulator is created, so nothing answers at the machine's address and the start ends at the
// link.
TEST_F(JobStartsTest, CutWithoutACutter) {
    add_rect(100, 100, 300, 200, 2);
    EXPECT_EQ(doc.StartCut(), 1);
    EXPECT_EQ(last_message(), "link cutter fail");
}

// The label start's refusals, each before anything is sent, in the order they are checked.
TEST_F(JobStartsTest, LabelRefusals) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    LabelHeadSim head(vorn_test::test_ip(31));
    ASSERT_TRUE(head.ok());
    Cengine& e = theEngine;
    // The function runs after the loop has restored all defaults, so it can change the engine, the
    // label head or the status, and the case fails on that one condition. "no drawing" depends on
    // this order, since it removes the rectangle just added.
    struct Case {
        const char* name;
        std::function<void(SimStatus&)> set;
        std::string message;
    } cases[] = {
        {"no drawing", [](SimStatus&) { theEngine.new_document(nullptr); }, "have no graph"},
        {"no text", [](SimStatus&) { theEngine.m_label_type = 150; }, "have no text, label type = 150"},
        {"no head", [](SimStatus&) { theEngine.m_label_link = 1; },
         "link label error, m_sockaccept = 0, m_sockcount=0"},
        {"two heads",
         [&head](SimStatus&) {
             theEngine.m_label_link = 1;
             theEngine.m_sockaccept = head.program_socket();
             theEngine.m_sockcount = 2;
         },
         vorn::c_format("link label error, m_sockaccept = %d, m_sockcount=2", head.program_socket())},
        {"label at the exit",
         [&head](SimStatus&) {
             theEngine.m_label_link = 1;
             theEngine.m_sockaccept = head.program_socket();
             theEngine.m_sockcount = 1;
             theEngine.m_label_check_status = 1;
             // 0x14 is refused here and 0x10 lets the start through at the end of the test; the
             // two differ only in bit 0x04.
             head.set_status_byte(0x14);
         },
         "a label is still at the outlet: take it away, then start again"},
        {"old board", [](SimStatus&) { theEngine.m_board_date = 6240526; }, "machine soft 6240526 < 6240527"},
        {"new board", [](SimStatus&) { theEngine.m_board_date = 7000001; }, "machine soft 7000001 > 7000000"},
        {"not at origin", [](SimStatus& st) { st.values[4] = 0; }, "the machine has not gone to its origin: send it to the origin, then start again"},
        {"too far in Y", [](SimStatus& st) { st.values[14] = -100000; },  // 1000 mm + 500 mm > 1500 mm
         "machine_zero Y -1000 + gmaxy > workrecty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        // The top edge at 500.5 fits the 1500 mm work height by itself. With the machine zero at
        // -100000, which is -1000 mm at 100 units per mm, it reaches 1000 + 500.5 = 1500.5 and is
        // just too far.
        add_rect(100, 100, 300, 500.5, 2);
        e.m_label_type = 0;
        e.m_label_link = 0;
        e.m_label_check_status = 0;
        e.m_sockaccept = e.m_sockcount = 0;
        // Lies between the two limits named in the messages, 6240527 and 7000000, so that the
        // other cases are not stopped by the board's date.
        e.m_board_date = 6241122;
        SimStatus st = ready();
        c.set(st);
        sim.set_status(1, st);
        EXPECT_EQ(doc.StartLabel(), -1);
        EXPECT_EQ(last_message(), c.message);
        EXPECT_EQ(sim.job(1).handshakes, 0);
    }
    // The head that reports an empty exit lets the start go on.
    head.set_status_byte(0x10);
    // The same link and exit check as in the "label at the exit" case, so the changed status byte
    // alone decides that the start goes on.
    e.m_label_link = 1;
    e.m_sockaccept = head.program_socket();
    e.m_sockcount = 1;
    e.m_label_check_status = 1;
    SimCutterScript sc;
    // The position command needs this feedback to count as taken; without it the start would end
    // with "cutter label error".
    sc.feedback_after_label = 48;
    sim.set_cutter_script(1, sc);
    // Replaces the status of the last refused case. The drawing is still the one from that case,
    // and with the machine zero back at 0 it fits again.
    sim.set_status(1, ready());
    EXPECT_EQ(doc.StartLabel(), 0);
}

// Without remarks to label, the position is the middle of the item: x (100 + 300) / 2 = 200 and y
// (100 + 200) / 2 = 150, sent in hundredths of a millimetre as 20000,15000. Feedback 48 and 51 are
// both accepted as the answer.
TEST_F(JobStartsTest, LabelSendsThePositionOfTheNextItem) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready());
    Cengine& e = theEngine;
    add_rect(100, 100, 300, 200, 2);
    for (int fbk : {48, 51}) {
        SCOPED_TRACE(fbk);
        SimCutterScript sc;
        sc.feedback_after_label = fbk;
        sim.set_cutter_script(1, sc);
        // Puts the ready status back, so that feedback left by the previous start cannot pass for
        // the answer to this one.
        sim.set_status(1, ready());
        EXPECT_EQ(doc.StartLabel(), 0);
        EXPECT_EQ(e.m_label_busy, 1);
        EXPECT_EQ(e.m_label_index, 0);
        EXPECT_EQ(e.m_one_page_send, 1);
    }
    // One command for each of the two starts, so neither was sent a second time.
    EXPECT_EQ(count(texts(sim), "cmd(1086,1,20000,15000)"), 2);

    // Remarks are labelled at their own position.
    e.m_label_type = 101;
    // At 100 units per mm, 120.5 becomes 12050 and 80.25 becomes 8025. The rectangle is still in
    // the drawing, but this label type goes by the remarks.
    e.m_remarks.push_back(Cremark{0, 120.5, 80.25, 10, 0, "A1"});
    sim.set_status(1, ready());
    EXPECT_EQ(doc.StartLabel(), 0);
    EXPECT_EQ(count(texts(sim), "cmd(1086,1,12050,8025)"), 1);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
}

// The position command unanswered twice is a failure: -1 with its message, not 0.
TEST_F(JobStartsTest, LabelPositionNotTakenIsAFailure) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready());
    add_rect(100, 100, 300, 200, 2);
    EXPECT_EQ(doc.StartLabel(), -1);
    EXPECT_EQ(last_message(), "cutter label error");
    // Here the two commands come from one start: the first try and a single repeat.
    EXPECT_EQ(count(texts(sim), "cmd(1086,1,20000,15000)"), 2);
    EXPECT_EQ(theEngine.m_label_busy, 0);
}

// With label mode 0 the cutter is not started and a box tells why. Modes 1 and 2 start it; with
// paging on the text then goes to the status pane instead of a box, and only mode 2 with paging
// also asks for the next page through m_conti_cutting.
TEST_F(JobStartsTest, NoLabelLeft) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready());
    Cengine& e = theEngine;
    add_rect(100, 100, 300, 200, 2);
    // The only text lies beyond the work area and so in no page.
    e.m_label_type = 150;
    e.m_remarks.push_back(Cremark{0, 5000, 100, 10, 0, "A1"});
    struct Case {
        int paging, mode;
        int starts;
        bool box;
        bool next_page;
    } cases[] = {
        {1, 2, 3, false, true},
        {1, 1, 3, false, false},
        {1, 0, 0, true, false},
        {0, 0, 0, true, false},
        {0, 2, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paging * 10 + c.mode);
        e.m_paging_on = c.paging;
        e.m_label_mode = c.mode;
        // The first case leaves this at 1, and the cases after it expect 0.
        e.m_conti_cutting = 0;
        m_msgs.shown.clear();
        m_status.lines();
        const int before = count(texts(sim), "cmd(1002)");
        // 8 is a result of its own, apart from 0 for a label under way and -1 for a refusal.
        EXPECT_EQ(doc.StartLabel(), 8);
        EXPECT_EQ(count(texts(sim), "cmd(1002)") - before, c.starts);
        EXPECT_EQ(e.m_conti_cutting, c.next_page ? 1 : 0);
        EXPECT_EQ(e.m_label_busy, 0);
        // m_now_page counts from 0 and the operator sees pages from 1, so page index 0 reads "1".
        const std::string text = c.paging ? vorn::c_format("have no label in this page: %d", e.m_now_page + 1)
                                          : std::string("have no label in workrect");
        if (c.box) {
            EXPECT_EQ(last_message(), text);
        } else {
            EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
            auto panes = m_status.panes();
            ASSERT_FALSE(panes.empty());
            EXPECT_NE(panes.back().text.find(text), std::string::npos);
        }
    }
    e.m_paging_on = 0;
}

TEST_F(JobStartsTest, PrintWithNothingToPrint) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready());
    add_rect(100, 100, 300, 200, 2);
    EXPECT_EQ(doc.StartPrint(), 1);
    EXPECT_EQ(last_message(), "nothing to print: no SP1 lines or QR code texts in the work area");
    // Looks at the unfiltered requests: the refusal comes from the drawing alone, before the
    // machine is even asked for its state.
    EXPECT_TRUE(sim.requests().empty());

    // Print and cut with nothing to print is the cut start.
    theEngine.m_print_type = 2;
    // Type 2 leaves the readiness to the print unit, so the cut start that follows needs no answer
    // to 1049 and ends with 1002.
    m_msgs.shown.clear();
    EXPECT_EQ(doc.StartPrintCut(), 0);
    EXPECT_EQ(texts(sim).back(), "cmd(1002)");
    EXPECT_EQ(sim.job(1).plines.size(), 1u);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
}

// The print unit takes "hp.plt" from its input folder and leaves the registered job in its
// output folder; that job is what the cutter receives.
TEST_F(JobStartsTest, PrintThroughThePrintUnit) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_print_type = 3;
    SimStatus st = ready();
    // Register 1609 must hold 1 for the print to go on; PrintUnitRefusals shows 2 being refused as
    // the wrong tool type.
    st.registers[1609] = 1;
    sim.set_status(1, st);
    SimCutterScript sc;
    sc.job_feedback = true;
    sim.set_cutter_script(1, sc);
    add_rect(100, 100, 300, 200, 1);
    const std::string in = drive_folder("d:\\pltInput\\") + "hp.plt";
    const std::string out = drive_folder("d:\\pltOutput\\") + "out.plt";
    // The drive letter becomes a folder below the program's own directory, so the test writes to
    // no real drive.
    EXPECT_EQ(in, e.m_exe_dir + "d/pltInput/hp.plt");
    g_job_start_timing.output_tries = 6000;  // two minutes at most for the unit below
    std::atomic<bool> stop{false};
    // Waits for the input file before answering, as the output must follow the hand-over. The
    // atomic write keeps the start from reading a half-written job. If StartPrint fails before it
    // writes hp.plt, only the stop flag ends this loop.
    std::thread unit([&] {
        while (!stop && !vorn::file_exists(in)) vorn::sleep_ms(5);
        if (!stop) vorn::write_file_atomic(out, "IN;SP1;PU0,0;PD4000,0;PD4000,4000;PD0,0;\n");
    });
    int r = doc.StartPrint();
    // Has to be set before the join, which would otherwise wait for ever on a thread still looking
    // for hp.plt.
    stop = true;
    unit.join();
    EXPECT_EQ(r, 0) << last_message();
    EXPECT_FALSE(vorn::file_exists(out));  // taken away after reading
    std::string plt;
    ASSERT_EQ(vorn::read_file(in, &plt), vorn::ReadResult::ok);
    EXPECT_NE(plt.find("PD"), std::string::npos);
    auto job = sim.job(1);
    ASSERT_EQ(job.plines.size(), 1u);  // the registered job, not the drawing
    // The unit's file has one pen-up point and three pen-down points, which makes one polyline of
    // four points.
    EXPECT_EQ(job.plines[0].pts.size(), 4u);
    auto t = texts(sim);
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), "cmd(1002)");
    EXPECT_EQ(e.m_pen_filter, 0);
    EXPECT_EQ(e.m_beam2_mode, 1);
}

// The cases are ordered by how far the start gets: board date, tool type, position, then the wait
// for the unit's file. No thread plays the unit here, so that last wait runs out.
TEST_F(JobStartsTest, PrintUnitRefusals) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_print_type = 2;
    add_rect(100, 100, 300, 200, 1);
    const std::string out = drive_folder("d:\\pltOutput\\") + "output.plt";
    struct Case {
        const char* name;
        int date, reg, laser_x;
        bool follow;
        std::string message;
    } cases[] = {
        {"old board", 6241113, 1, 0, false, "machine is too old"},
        {"not a pen", 6241122, 2, 0, false, " SP9 tool type must be pen1"},
        {"not at the print start", 6241122, 1, 5000, false,
         "pos dismatch cutpos (0.00,0.00) != (50.00,0.00)"},
        {"no output file", 6241122, 1, 5000, true, "have no file," + out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_board_date = c.date;
        SimStatus st = ready();
        st.registers[1609] = c.reg;
        // 5000 is 50.00 mm at 100 units per mm. The cutter is told to move there; it stays at 0.00
        // unless follow_moves is set, and that gives the mismatch in the third case.
        st.values[13] = c.laser_x;
        sim.set_status(1, st);
        SimCutterScript sc;
        sc.follow_moves = c.follow;
        sim.set_cutter_script(1, sc);
        EXPECT_EQ(doc.StartPrint(), 1);
        EXPECT_EQ(last_message(), c.message);
        EXPECT_EQ(sim.job(1).handshakes, 0);
    }
    // The cutter was moved to the print start before the hand-over.
    EXPECT_GE(count(texts(sim), "cmd(1036,5000,0)"), 2);
    EXPECT_EQ(e.m_pen_filter, 0);
}

// Print beside the cutter (type 1): the cutter at its zero, the job of pen 1, the switch to
// the printer and "hp.plt" for the local inkjet program.
TEST_F(JobStartsTest, PrintBesideTheCutter) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_print_type = 1;
    add_rect(100, 100, 300, 200, 1);
    add_rect(400, 100, 500, 200, 2);
    SimStatus st = ready();
    // This position value counts 1000 to the millimetre, unlike the laser position in value 13,
    // which counts 100.
    st.values[0] = 12000;  // 12 mm from zero
    sim.set_status(1, st);
    sim.set_status(2, st);
    SimCutterScript sc;
    // The start waits for the cutter to reach its zero, so the simulated heads must carry out the
    // move. 101 is the state they report once switched to the printer.
    sc.follow_moves = true;
    sc.cutsts_after_switch = 101;
    sim.set_cutter_script(1, sc);
    sim.set_cutter_script(2, sc);
    EXPECT_EQ(doc.StartPrint(), 0) << last_message();
    auto t = texts(sim);
    // Requests of both heads are in one list, so this count is for the two heads together.
    EXPECT_EQ(count(t, "cmd(1040)"), 2);
    EXPECT_GE(count(t, "cmd(1050)"), 1);
    auto job = sim.job(1);
    ASSERT_EQ(job.plines.size(), 1u);  // pen 1 only
    EXPECT_EQ(job.plines[0].pen, 1);
    EXPECT_TRUE(vorn::file_exists(e.m_exe_dir + "c/hpfile/hp.plt"));
    EXPECT_EQ(e.m_pen_filter, 0);
    EXPECT_EQ(e.m_beam2_mode, 1);

    // Print and cut sends every path but pen 1, and switches with 1051.
    sim.set_status(1, st);
    sim.set_status(2, st);
    m_msgs.shown.clear();
    EXPECT_EQ(doc.StartPrintCut(), 0) << last_message();
    // The record is fetched again to see the second job, in which pen 2 is sent and pen 1 left
    // out.
    job = sim.job(1);
    ASSERT_EQ(job.plines.size(), 1u);
    EXPECT_EQ(job.plines[0].pen, 2);
    EXPECT_GE(count(texts(sim), "cmd(1051)"), 1);
    EXPECT_EQ(e.m_pen_filter, 0);
}

// Print type 0: the second controller is asked for its state and moved to the cutter.
TEST_F(JobStartsTest, PrintWithTheSecondController) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    CMyEth& eth = theMyEth();
    eth.m_ip = vorn_test::test_ip(40);
    eth.m_scale_x = eth.m_scale_y = 100.0;
    add_rect(100, 100, 300, 200, 1);
    SimStatus st = ready();
    // 25000 and 40000 at 1000 to the millimetre give the (25, 40) that the controller's position
    // must match at the end.
    st.values[0] = 25000;  // the cutter at (25, 40) mm
    st.values[1] = 40000;
    SimCutterScript sc;
    sc.cutsts_after_switch = 101;
    sim.set_cutter_script(2, sc);

    // No printer: nothing beyond the pen-1 job.
    sim.set_status(1, st);
    sim.set_status(2, st);
    EXPECT_EQ(doc.StartPrint(), 1);
    EXPECT_EQ(last_message(), "link printer error");

    // Created only now, so that the first start found nobody at this address.
    vorn_test::EthSim printer(vorn_test::test_ip(40), 5169);
    ASSERT_TRUE(printer.ok());
    printer.set_position(0, 0, 7);
    sim.set_status(1, st);
    EXPECT_EQ(doc.StartPrint(), 1);
    EXPECT_EQ(last_message(), "printer is no ready printsts=7");

    printer.set_position(0, 0, 3);
    sim.set_status(1, st);
    sim.set_status(2, st);
    m_msgs.shown.clear();
    EXPECT_EQ(doc.StartPrint(), 0) << last_message();
    EXPECT_NEAR(eth.m_x, 25.0, 1e-9);
    EXPECT_NEAR(eth.m_y, 40.0, 1e-9);
    bool moved = false;
    // A move is recognised by its frame: ten bytes with 57 in the second. All frames are searched,
    // since state queries may come before or after it.
    for (const std::string& f : printer.frames()) moved = moved || (f.size() == 10 && f[1] == 57);
    EXPECT_TRUE(moved);
    EXPECT_GE(count(texts(sim), "cmd(1050)"), 1);
    EXPECT_EQ(e.m_pen_filter, 0);
}

// A send that fails leaves the pen filter and the beam assignment as they were before it.
TEST_F(JobStartsTest, FailedSendRestoresFilterAndBeams) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_print_type = 1;
    // Differs from the 1 of SetUp, so the check at the end tells a restored value from a default
    // one.
    e.m_beam2_mode = 2;
    add_rect(100, 100, 300, 200, 1);
    sim.set_status(1, ready());
    // Spoils the handshake of the first 40 jobs, more than the start tries, so repeats fail as
    // well.
    for (int i = 0; i < 40; ++i) sim.set_job_fault(i, vorn_test::JobFault::bad_handshake);
    EXPECT_EQ(doc.StartPrint(), 1);
    EXPECT_EQ(last_message(), "send graph error");
    EXPECT_EQ(e.m_pen_filter, 0);
    EXPECT_EQ(e.m_beam2_mode, 2);
    // The switch to the printer must not follow a job that did not arrive.
    EXPECT_EQ(count(texts(sim), "cmd(1050)"), 0);
}
