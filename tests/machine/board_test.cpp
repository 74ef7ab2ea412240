// The board date code and board number are read from head 1's registers the first time the
// program reaches it, by a poll or by a send, and again once head 1's address has changed.
#include <algorithm>

#include "machine/link_ahead.h"
#include "platform/work.h"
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

// The board read ahead on its own thread, while this thread works on the drawing, is the
// send's own read: the send that takes it shows the same lines and boxes and the machine hears
// the same requests as when the send reads the board itself, over TCP and UDP, answered,
// refused and busy. (The thread sanitizer's build runs this.)
TEST_F(BoardTest, ReadAheadIsTheSendsOwnRead) {
    struct Case {
        const char* name;
        int port;
        bool machine, busy;
        int result;
    } cases[] = {
        {"tcp", 5001, true, false, 0},   {"udp", 1234, true, false, 0},
        {"tcp refused", 5001, false, false, 1}, {"udp busy", 1234, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MachineSim> sim;
        if (c.machine) {
            sim = std::make_unique<MachineSim>(heads(1));
            ASSERT_TRUE(sim->ok()) << sim->error();
        }
        auto run = [&](bool ahead) {
            theEngine.close_all_links();
            theEngine.m_board_ip = 0;
            for (auto& f : theEngine.m_head_timeout) f = 0;
            theEngine.m_port = c.port;
            theEngine.new_document(nullptr);
            set_job({zigzag(40, 1, 0, 0), zigzag(30, 1, 5, 5)});
            if (sim && c.busy) sim->push_fault(vorn_test::SimFault::busy);
            m_msgs.shown.clear();
            const size_t lines_before = m_status.lines().size();
            const size_t heard_before = sim ? sim->requests().size() : 0;
            if (ahead) {
                start_link_ahead(theEngine);
                theEngine.m_auto_del_near = 1;
                theEngine.after_open(0);  // the drawing worked on meanwhile
                theEngine.m_auto_del_near = 0;
            }
            EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), c.result);
            drop_link_ahead(theEngine);
            std::vector<std::string> out;
            for (const auto& m : m_msgs.shown) out.push_back("box " + m.text);
            const auto lines = m_status.lines();
            for (size_t i = lines_before; i < lines.size(); ++i)
                out.push_back("line " + lines[i].text.substr(lines[i].text.find("] ") + 2));
            if (sim) {
                const auto heard = sim->requests();
                for (size_t i = heard_before; i < heard.size() && heard[i].text.rfind("[", 0) != 0; ++i)
                    out.push_back("heard " + heard[i].text);
            }
            out.push_back(theEngine.board_known() ? "known" : "unknown");
            return out;
        };
        const std::vector<std::string> direct = run(false);
        EXPECT_EQ(run(true), direct);
        EXPECT_NE(std::find(direct.begin(), direct.end(), c.result == 0 ? "known" : "unknown"), direct.end());
    }
}

// A stop while the early read waits on a connect that never completes ends it at once, with
// nothing sent: the connect's own deadline is far off.
TEST_F(BoardTest, StopEndsTheReadAheadInItsConnect) {
    MachineSim::Options o = heads(1, 31);
    o.udp = false;
    o.tcp_accept = false;
    MachineSim stalled(o);
    ASSERT_TRUE(stalled.ok()) << stalled.error();
    stalled.fill_backlog();
    set_head1(vorn_test::test_ip(31));
    theEngine.m_port = 5001;
    g_connect_timeout_ms = 600000;
    start_link_ahead(theEngine);
    vorn::request_stop(15);
    drop_link_ahead(theEngine);  // a hang here is the fault
    vorn::clear_stop();
    g_connect_timeout_ms = kConnectTimeoutMs;
    EXPECT_FALSE(theEngine.board_known());
    EXPECT_EQ(theEngine.m_sock_connected, 0);
    EXPECT_TRUE(m_msgs.shown.empty());
    EXPECT_EQ(stalled.job_messages(), 0);
}
