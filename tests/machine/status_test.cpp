// Status polling against the loopback machine: which query each board date code sends, what
// the replies fill in, a reply for the wrong head, the progress lookups and the second
// controller's frames.
#include "transfer_fixture.h"

#include <cstring>

#include "engine/page_table.h"
#include "machine/my_eth.h"
#include "platform/held_clock.h"

using vorn_test::EthSim;
using vorn_test::MachineSim;
using vorn_test::SimStatus;

namespace {

// A status block whose positions read 100 + i, points done above 0.
SimStatus numbered_status() {
    SimStatus st;
    for (int i = 0; i < 30; ++i) st.values[i] = 100 + i;
    return st;
}

std::vector<std::string> texts_since(const MachineSim& sim, size_t from) {
    std::vector<std::string> out;
    auto reqs = sim.requests();
    for (size_t i = from; i < reqs.size(); ++i) out.push_back(reqs[i].text + "@" + std::to_string(reqs[i].head));
    return out;
}

class StatusTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        theEngine.m_run_display = 0;
        theEngine.m_feedback = 1;
        theEngine.m_special_mode = 0;
        theEngine.m_print_type = 0;
        theEngine.m_conti_extra_wait = 1;
        for (auto& f : theEngine.m_poll_failures) f = 0;
        for (auto& b : theEngine.m_head_status) b = Cengine::Cheadstatus{};
        theMyEth().m_job_started = 0;
        theMyEth().m_given_up = 0;
        theMyEth().m_fail_run = 0;
        theMyEth().m_x = theMyEth().m_y = 0;
        theMyEth().m_scale_x = theMyEth().m_scale_y = 100.0;
        theMyEth().printsts = 0;
        theMyEth().m_pending = 0;
        theMyEth().m_reply_ms = 1000;  // the printer's 60 ms, with room for a loaded test machine
    }
    void TearDown() override {
        theMyEth().m_job_started = 0;
        theMyEth().m_reply_ms = 60;
        theMyEth().m_ip = vorn::ipv4(192, 168, 0, 251);
        theMyEth().m_port = 5169;
        TransferTest::TearDown();
    }
};

}  // namespace

TEST_F(StatusTest, QueryByBoardDate) {
    MachineSim sim(heads(4));
    ASSERT_TRUE(sim.ok()) << sim.error();
    for (int h = 1; h <= 4; ++h) sim.set_status(h, numbered_status());
    struct Row {
        int date, beams, result;
        std::vector<std::string> sent;
        const char* message;
    } rows[] = {
        {3190415, 0, 10, {}, "20190416 machine too old: boards older than 20190416 do not support this"},
        {3190416, 2, 9, {"pos@1", "sts@1", "idx@1"}, "20191021 machine too old: boards older than 20191021 do not support this"},
        {3191022, 0, 0, {"msg1(10100,10200,4,2,3,6,5,8,9,10)@1"}, nullptr},
        {3200328, 2, 0, {"ms21@1", "ms22@2"}, nullptr},
        {4000000, 0, 0, {"ms21@1"}, nullptr},
        {4100000, 0, 10, {}, "20191110 machine too old: boards older than 20191110 do not support this"},
        {4191110, 0, 0, {"msg1(10100,10200,4,2,3,6,5,8,9,10)@1"}, nullptr},
        {4200105, 0, 0, {"ms21@1"}, nullptr},
        {4200817, 3, 0, {"que1(6)@1", "que2(6)@2"}, nullptr},
        {4200818, 0, 0, {"que1(7)@1"}, nullptr},
        {5000001, 0, 0, {"que1(6)@1"}, nullptr},
        {5200818, 4, 0, {"que1(7)@1", "que2(7)@2", "que3(7)@3", "que4(7)@4"}, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.date);
        // The msg query carries the other head's data: give head 2 a known block.
        theEngine.m_head_status[1] = Cengine::Cheadstatus{};
        theEngine.m_head_status[1].x = 101;
        theEngine.m_head_status[1].y = 102;
        for (int i = 2; i <= 10; ++i) theEngine.m_head_status[1].w[i] = i;
        theEngine.m_board_date = r.date;
        theEngine.m_beams = r.beams;
        theEngine.m_run_display = 1;
        m_msgs.shown.clear();
        size_t before = sim.requests().size();
        EXPECT_EQ(theEngine.poll_machines(0), r.result);
        std::vector<std::string> sent = texts_since(sim, before);
        if (r.sent.size() == 1 && r.sent[0].rfind("msg1", 0) == 0) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], r.sent[0]);
        } else {
            EXPECT_EQ(sent, r.sent);
        }
        if (r.message) {
            EXPECT_TRUE(m_msgs.saw(r.message));
            EXPECT_EQ(theEngine.m_run_display, 0);
        } else {
            EXPECT_TRUE(m_msgs.shown.empty());
        }
    }
    // Kind 7 fills the asked head's block: head 4 here.
    const Cengine::Cheadstatus& b = theEngine.m_head_status[3];
    EXPECT_DOUBLE_EQ(b.x, 1.00);
    EXPECT_EQ(b.feedback(), 107);
    EXPECT_EQ(b.points_done(), 112);
    EXPECT_DOUBLE_EQ(b.origin_off[1], 1.19);
}

TEST_F(StatusTest, NothingToWatchOrLinkBusy) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    theEngine.m_board_date = 5200818;
    theEngine.m_link_busy = 1;
    EXPECT_EQ(theEngine.poll_machines(1), 1);
    theEngine.m_link_busy = 0;
    theEngine.m_feedback = 0;
    EXPECT_EQ(theEngine.poll_machines(0), -1);
    theEngine.m_head_timeout[2] = 1;
    theEngine.m_poll_failures[0] = 7;
    EXPECT_EQ(theEngine.poll_machines(1), -1);
    EXPECT_EQ(theEngine.m_conti_ticks, 0);
    EXPECT_TRUE(sim.requests().empty());
}

// A reply for another head or kind is a mismatch: the head is flagged and nothing stored;
// the failure count grows with each failed poll and a good one resets it.
TEST_F(StatusTest, ReplyForTheWrongHead) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st = numbered_status();
    st.reply_head = 2;
    sim.set_status(1, st);
    sim.set_status(2, st);
    theEngine.m_board_date = 5200818;
    EXPECT_EQ(theEngine.query_que(2, 2, 7), 0);
    EXPECT_EQ(theEngine.m_head_status[1].feedback(), 107);
    EXPECT_EQ(theEngine.query_que(1, 1, 7), -1);
    EXPECT_TRUE(m_msgs.saw("dismatch! qbk27   que1(7)"));
    EXPECT_EQ(theEngine.m_head_timeout[0], 1);
    EXPECT_EQ(theEngine.m_head_status[0].feedback(), 0);

    theEngine.m_head_timeout[0] = 0;
    EXPECT_EQ(theEngine.poll_machines(0), -1);
    EXPECT_EQ(theEngine.m_conti_ticks, 1);
    theEngine.m_head_timeout[0] = 0;
    sim.set_status(1, numbered_status());
    EXPECT_EQ(theEngine.poll_machines(0), 0);
    EXPECT_EQ(theEngine.m_conti_ticks, 0);
    EXPECT_EQ(theEngine.m_fbk_head1, 107);
}

// A reply of the wrong form to the page or a register query says so, in either language, and
// no more: it is no file's number format error.
TEST_F(StatusTest, UnreadablePageAndRegisterReplies) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, numbered_status());
    const int kept = theEngine.m_language;
    const struct {
        int language;
        const char *page, *reg;
    } cases[] = {{2, "the machine's page reply could not be read (pg0)", "the machine's reply could not be read"},
                 {0, "无法读取机器的分页回复 (pg0)", "无法读取机器的回复"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        theEngine.m_language = c.language;
        m_msgs.shown.clear();
        theEngine.m_head_timeout[0] = 0;
        sim.push_fault(vorn_test::SimFault::malformed);
        EXPECT_NE(theEngine.query_pg0(), 0);
        theEngine.m_head_timeout[0] = 0;
        sim.push_fault(vorn_test::SimFault::malformed);
        int value = 0;
        EXPECT_NE(theEngine.get_register(12, &value, 0, 1), 0);
        std::vector<std::string> texts;
        for (const auto& m : m_msgs.shown) texts.push_back(m.text);
        EXPECT_EQ(texts, (std::vector<std::string>{c.page, c.reg}));
    }
    theEngine.m_language = kept;
}

// The other "que" kinds: marks, origin, counters and the printer-aware status.
// A window opened while the machine was off: the first poll could not connect and flagged
// head 1, and the polls then stopped for good, so a machine switched on later was never seen.
// Now a flagged head is left alone 3 s and asked again, every 3 s, until it answers.
TEST_F(StatusTest, FlaggedHeadIsAskedAgainEveryThreeSeconds) {
    theEngine.m_port = 5001;
    theEngine.m_beams = 0;
    theEngine.m_board_ip = 0;  // nothing has read the board yet
    vorn::HeldClock clock;
    EXPECT_NE(theEngine.poll_machines(0), 0);  // nothing listens at head 1: the connect is refused
    EXPECT_EQ(theEngine.m_head_timeout[0], 1);

    MachineSim sim(heads(1));  // the machine is switched on
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, numbered_status());
    struct Step {
        uint32_t advance_ms;
        int result;
        size_t requests;
    } steps[] = {
        {0, -1, 0},     // held
        {2999, -1, 0},  // still held
        {1, 0, 3},      // asked again: the board's date and number, then head 1's state
        {0, 0, 4},      // answered: polled as usual
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.requests);
        clock.advance(st.advance_ms);
        EXPECT_EQ(theEngine.poll_machines(0), st.result);
        EXPECT_EQ(sim.requests().size(), st.requests) << testing::PrintToString(texts_since(sim, 0));
    }
    EXPECT_EQ(texts_since(sim, 0), (std::vector<std::string>{"greg(121)@1", "greg(134)@1", "que1(7)@1", "que1(7)@1"}));
    EXPECT_EQ(theEngine.m_fbk_head1, 107);
    EXPECT_TRUE(theEngine.board_known());

    // Flagged again (a reply that timed out): the next try comes 3 s after the hold began,
    // however many polls look meanwhile.
    theEngine.m_head_timeout[0] = 1;
    EXPECT_EQ(theEngine.poll_machines(0), -1);
    clock.advance(1500);
    EXPECT_EQ(theEngine.poll_machines(0), -1);
    EXPECT_EQ(sim.requests().size(), 4u);
    clock.advance(1500);
    EXPECT_EQ(theEngine.poll_machines(0), 0);
    EXPECT_EQ(sim.requests().size(), 5u);
    EXPECT_EQ(theEngine.m_head_timeout[0], 0);
}

TEST_F(StatusTest, QueKindsStoreTheirValues) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st = numbered_status();
    st.que[8] = {2, 1000, 2000, 3000, 4000, 0, 0, 0, 0, 0, 0, 0, 0};
    st.que[10] = {-250, 1250};
    std::vector<int> counters;
    for (int i = 0; i < 20; ++i) counters.push_back(i * 3);
    st.que[16] = counters;
    sim.set_status(1, st);
    EXPECT_EQ(theEngine.query_que(1, 1, 8), 0);
    EXPECT_EQ(theEngine.m_cam_mark_count, 2);
    EXPECT_DOUBLE_EQ(theEngine.m_cam_src_x[1], 30.0);
    EXPECT_DOUBLE_EQ(theEngine.m_cam_src_y[1], 40.0);
    EXPECT_EQ(theEngine.query_que(1, 0, 10), 0);
    EXPECT_DOUBLE_EQ(theEngine.m_origin_x, -2.5);
    EXPECT_DOUBLE_EQ(theEngine.m_origin_y, 12.5);
    EXPECT_EQ(theEngine.query_que(1, 1, 16), 0);
    EXPECT_EQ(theEngine.m_machine_counters[19], 57);

    // Kind 13 carries the printer's state and hands position 25 over as a pending request.
    theMyEth().printsts = 3;
    theMyEth().m_x = 1.5;
    size_t before = sim.requests().size();
    EXPECT_EQ(theEngine.query_que(1, 1, 13), 0);
    EXPECT_EQ(sim.requests()[before].text, "que1(13)(3,1500,0)");
    const Cengine::Cheadstatus& b = theEngine.m_head_status[0];
    EXPECT_DOUBLE_EQ(b.x, 0.1);  // thousandths
    EXPECT_DOUBLE_EQ(b.offset3[0], 1.27);
    EXPECT_DOUBLE_EQ(theMyEth().m_scale_x, 0.012);
    EXPECT_EQ(theMyEth().cutsts, 123);
    EXPECT_EQ(theMyEth().m_pending, 125);
    EXPECT_EQ(theMyEth().m_zero_error, 126);
}

TEST_F(StatusTest, LineIndexPageAndRegister) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st = numbered_status();
    st.page = 7;
    st.registers[12] = 3456;
    sim.set_status(1, st);
    EXPECT_EQ(theEngine.query_idx(1), -100);  // no drawing: nothing sent
    EXPECT_TRUE(sim.requests().empty());
    set_job({zigzag(3, 1, 0, 0)});
    EXPECT_EQ(theEngine.query_idx(1), 0);
    EXPECT_EQ(theEngine.m_head_status[0].line_index(), 111);
    EXPECT_EQ(theEngine.m_head_status[0].points_done(), 112);
    EXPECT_EQ(theEngine.query_pg0(), 0);
    EXPECT_EQ(theEngine.m_machine_page, 7);
    int value = 0;
    EXPECT_EQ(theEngine.get_register(12, &value, 0, 1), 0);
    EXPECT_EQ(value, 3456);
    // A machine that holds no graphics switches the run display off.
    st.values[12] = 0;
    sim.set_status(1, st);
    theEngine.m_run_display = 1;
    EXPECT_EQ(theEngine.query_idx(1), 5);
    EXPECT_EQ(theEngine.m_run_display, 0);
    EXPECT_TRUE(m_msgs.saw("graph error: the drawing is empty"));
}

TEST_F(StatusTest, ProgressLookups) {
    set_job({zigzag(5, 1, 0, 0), zigzag(3, 1, 0, 0), zigzag(4, 1, 0, 0)});
    struct {
        int point, pline;
    } rows[] = {{0, 0}, {4, 0}, {5, 1}, {7, 1}, {8, 2}, {11, 2}, {12, 3}, {40, 3}};
    for (auto& r : rows) EXPECT_EQ(theEngine.progress_pline_head1(r.point), r.pline) << r.point;
    EXPECT_EQ(theEngine.send_list_points(0), 12);
    theEngine.m_page_tables[0].clear();
    EXPECT_EQ(theEngine.progress_page_index(3, 0), -1);
    theEngine.m_page_tables[0] = {mpage{1, 5, 0}, mpage{2, 8, 0}, mpage{3, 12, 0}};
    EXPECT_EQ(theEngine.progress_page_index(3, 0), 0);
    EXPECT_EQ(theEngine.progress_page_index(6, 0), 1);
    EXPECT_EQ(theEngine.progress_page_index(99, 0), 2);
    theEngine.m_page_tables[0].clear();
}

// The second controller's frames, its short and long replies, and the dispatcher giving it
// up after more than 100 failed position queries in a row.
TEST_F(StatusTest, SecondController) {
    EthSim printer(vorn_test::test_ip(30), 5169);
    ASSERT_TRUE(printer.ok());
    CMyEth& eth = theMyEth();
    eth.m_ip = vorn_test::test_ip(30);
    eth.m_scale_x = eth.m_scale_y = 100.0;
    printer.set_position(1234, -670, 5);
    EXPECT_EQ(eth_query_status(), 0);
    EXPECT_EQ(eth.printsts, 5);
    EXPECT_DOUBLE_EQ(eth.m_x, 12.34);
    EXPECT_DOUBLE_EQ(eth.m_y, -6.7);
    for (int len : {11, 13}) {
        printer.force_reply_length(len);
        EXPECT_EQ(eth_query_status(), -1);
        EXPECT_EQ(eth.printsts, 0);
        EXPECT_DOUBLE_EQ(eth.m_x, 12.34);
    }
    printer.force_reply_length(0);
    EXPECT_EQ(eth_move_to(12.345, 6.7), 0);
    std::string f = printer.frames().back();
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], 10);
    EXPECT_EQ(f[1], 57);
    int32_t raw[2];
    std::memcpy(raw, f.data() + 2, 8);
    EXPECT_EQ(raw[0], 1234);
    EXPECT_EQ(raw[1], 670);
    EXPECT_EQ(eth_pause(), 0);
    EXPECT_EQ(printer.frames().back(), std::string("\x02\x0b", 2));
    printer.force_first_byte(4);
    EXPECT_EQ(eth_cancel(), -2);
    printer.force_first_byte(-1);

    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, numbered_status());
    theEngine.m_board_date = 5200818;
    eth.m_job_started = 1;
    eth.m_port = 5170;  // nobody listens: every position query fails
    eth.m_fail_run = 100;
    size_t frames = printer.frames().size();
    EXPECT_EQ(theEngine.poll_machines(0), 0);
    EXPECT_EQ(eth.m_given_up, 1);
    size_t before = sim.requests().size();
    eth.m_port = 5169;
    EXPECT_EQ(theEngine.poll_machines(0), 0);
    EXPECT_EQ(sim.requests()[before].text.rfind("que1(13)(", 0), 0u);
    EXPECT_EQ(printer.frames().size(), frames);  // given up: the printer is not asked
}
