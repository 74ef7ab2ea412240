// The board date code and board number are read from head 1's registers the first time the
// program reaches it, by a poll or by a send, and again once head 1's address has changed.
#include "transfer_fixture.h"

using vorn_test::MachineSim;
using vorn_test::SimStatus;

namespace {

class BoardTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        theEngine.m_board_date = 0;
        theEngine.m_board_id = 0;
        theEngine.m_board_ip = 0;
        theEngine.m_feedback = 1;
        theEngine.m_run_display = 0;
        theEngine.m_beams = 0;
        for (auto& f : theEngine.m_poll_failures) f = 0;
    }
    static SimStatus board(int date, int id) {
        SimStatus st;
        st.board_date = date;
        st.board_id = id;
        st.values[12] = 1;
        return st;
    }
};

std::vector<std::string> texts(const MachineSim& sim) {
    std::vector<std::string> out;
    for (const auto& r : sim.requests()) out.push_back(r.text);
    return out;
}

}  // namespace

// The first poll reads the two registers, then polls with the query of that date; the next
// poll reads nothing again. A new address for head 1 reads them anew from the new machine.
TEST_F(BoardTest, FirstPollReadsTheBoardAndAnAddressChangeReadsItAgain) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, board(5200818, 4711));
    EXPECT_EQ(theEngine.poll_machines(0), 0);
    EXPECT_EQ(theEngine.m_board_date, 5200818);
    EXPECT_EQ(theEngine.m_board_id, 4711);
    EXPECT_TRUE(theEngine.board_known());
    EXPECT_EQ(theEngine.poll_machines(0), 0);
    ASSERT_TRUE(sim.wait_requests(4, vorn_test::kLoopbackWaitMs));
    EXPECT_EQ(texts(sim), (std::vector<std::string>{"greg(121)", "greg(134)", "que1(7)", "que1(7)"}));
    EXPECT_TRUE(m_msgs.shown.empty());

    MachineSim other(heads(1, 11));
    ASSERT_TRUE(other.ok()) << other.error();
    other.set_status(1, board(4200817, 12));
    set_head1(vorn_test::test_ip(11));
    EXPECT_FALSE(theEngine.board_known());
    EXPECT_EQ(theEngine.poll_machines(0), 0);
    EXPECT_EQ(theEngine.m_board_date, 4200817);
    EXPECT_EQ(theEngine.m_board_id, 12);
    ASSERT_TRUE(other.wait_requests(3, vorn_test::kLoopbackWaitMs));
    EXPECT_EQ(texts(other), (std::vector<std::string>{"greg(121)", "greg(134)", "que1(6)"}));
}

// Until the date is read, polling dispatches nothing and shows no box: a machine that does
// not answer costs failed polls of head 1, not a "machine too old" box per poll. Once read,
// a too-old board is told once per poll as before.
TEST_F(BoardTest, UnknownDatePollsQuietly) {
    set_head1(vorn_test::test_ip(12));  // no machine there
    for (int i = 0; i < 3; ++i) EXPECT_NE(theEngine.poll_machines(0), 0);
    EXPECT_EQ(theEngine.m_poll_failures[0], 3);
    EXPECT_EQ(theEngine.m_board_date, 0);
    EXPECT_TRUE(m_msgs.shown.empty());

    MachineSim sim(heads(1, 12));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, board(3190415, 1));
    EXPECT_EQ(theEngine.poll_machines(0), 10);
    EXPECT_TRUE(m_msgs.saw("20190416 machine too old: boards older than 20190416 do not support this"));
}

// A send reaches head 1 first: it reads the board before choosing the form and the trailer's
// acknowledgement, so a fresh install sends binary to a new board.
TEST_F(BoardTest, SendReadsTheBoardFirst) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, board(6241122, 3));
    set_job({zigzag(4, 1, 0, 0)});
    theEngine.m_send_binary = 1;
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    EXPECT_EQ(theEngine.m_send_binary, 1);
    EXPECT_EQ(theEngine.m_board_date, 6241122);
    EXPECT_TRUE(m_msgs.shown.empty());
    ASSERT_TRUE(sim.wait_requests(3, vorn_test::kLoopbackWaitMs));
    std::vector<std::string> sent = texts(sim);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"greg(121)", "greg(134)", "sbin1"}));
    EXPECT_EQ(sim.job(1).trailers.size(), 1u);
}

// A read that fails fails the send with the register query's own message; nothing is sent.
TEST_F(BoardTest, FailedReadFailsTheSend) {
    set_job({zigzag(4, 1, 0, 0)});
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary);
        set_head1(vorn_test::test_ip(13));  // no machine there
        theEngine.m_send_binary = binary;
        m_msgs.shown.clear();
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 5);
        EXPECT_TRUE(m_msgs.saw("network (recv) time out! can not link machine reg " +
                               vorn::ipv4_text(vorn_test::test_ip(13))));
        EXPECT_EQ(theEngine.m_send_binary, binary);
        EXPECT_FALSE(theEngine.board_known());
    }

    // A busy machine refuses the read: the send stops there, and the next one reads again.
    MachineSim sim(heads(1, 13));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.push_fault(vorn_test::SimFault::busy);
    m_msgs.shown.clear();
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), -1);
    EXPECT_TRUE(m_msgs.saw("machine is busy! it is cutting or paused"));
    for (auto& f : theEngine.m_head_timeout) f = 0;
    EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    EXPECT_TRUE(theEngine.board_known());
}
