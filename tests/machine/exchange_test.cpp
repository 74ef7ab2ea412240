// Request/reply exchanges against the loopback machine: every injected fault ends in its
// result and text, in bounded time, over UDP and over the persistent TCP link.
#include "link_fixture.h"
#include "platform/ticks.h"

using vorn_test::MachineSim;
using vorn_test::SimFault;

namespace {

MachineQuery test_query() {
    MachineQuery q;
    q.text = "tst(1)";
    q.timeout_ms = 150;
    q.tag = "tst ";
    q.flag_head_on_timeout = true;
    q.recv_error_en = kRecvErrorEn;
    q.recv_error_zh = kRecvErrorZh;
    q.timeout_en = kRecvTimeoutEn;
    q.timeout_zh = kRecvTimeoutZh;
    return q;
}

struct FaultCase {
    const char* name;
    SimFault fault;
    int udp_result;
    int tcp_result;
    const char* message;  // shown on both transports unless null
    bool link_stays;      // TCP link up afterwards
};

const FaultCase kFaults[] = {
    {"good", SimFault::none, 0, 0, nullptr, true},
    {"no_reply", SimFault::no_reply, 5, 5, kRecvTimeoutEn, false},
    {"late_reply", SimFault::late_reply, 5, 5, kRecvTimeoutEn, false},
    {"malformed", SimFault::malformed, -1, -1, "the machine's reply could not be read", false},
    {"busy", SimFault::busy, -1, -1, kBusyEn, false},
    {"no_nul", SimFault::no_nul, 0, 0, nullptr, true},
    // Exactly the size of the reply buffer: read up to one byte short, never past it.
    {"full_buffer", SimFault::full_buffer, 0, 0, nullptr, true},
    // UDP has no connection to close: the head just does not answer.
    {"tcp_close", SimFault::tcp_close, 5, 4, nullptr, false},
};

}  // namespace

TEST_F(LinkTest, ExchangeFaults) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_reply("tst(1)", "(12,-3)");
    for (int port : {1234, 5001}) {
        bool tcp = port == 5001;
        theEngine.m_port = port;
        for (const FaultCase& c : kFaults) {
            SCOPED_TRACE(std::string(c.name) + (tcp ? " tcp" : " udp"));
            m_msgs.shown.clear();
            theEngine.m_head_timeout[0] = 0;
            sim.push_fault(c.fault, 1500);  // late: past the deadline and its slack
            std::vector<int> v{99};
            uint32_t t0 = vorn::ticks_ms();
            int r = theEngine.machine_exchange(test_query(), &v);
            EXPECT_LT(vorn::ticks_ms() - t0, 120000u);  // bounded, not hung: generous for loaded machines
            int want = tcp ? c.tcp_result : c.udp_result;
            EXPECT_EQ(r, want);
            if (want == 0) {
                EXPECT_EQ(v, (std::vector<int>{12, -3}));
                EXPECT_TRUE(m_msgs.shown.empty());
            } else {
                EXPECT_TRUE(v.empty());
            }
            if (c.message) {
                EXPECT_TRUE(m_msgs.saw(c.message));
            }
            if (tcp && want == 4) {
                EXPECT_TRUE(m_msgs.saw(kRecvErrorEn));
            }
            EXPECT_EQ(theEngine.m_head_timeout[0], want == 5 ? 1 : 0);
            EXPECT_EQ(theEngine.m_sock_connected, tcp && c.link_stays ? 1 : 0);
            // A late reply has gone out before the next exchange binds the same port again.
            EXPECT_TRUE(sim.wait_replies_sent(3000));
            // Whatever came before, the next exchange reads its own reply alone.
            v.clear();
            EXPECT_EQ(theEngine.machine_exchange(test_query(), &v), 0);
            EXPECT_EQ(v, (std::vector<int>{12, -3}));
        }
        theEngine.close_all_links();
    }
}

// Some queries keep the TCP link through a refusal or a bad reply; UDP closes in any case.
TEST_F(LinkTest, ExchangeKeepsTheLinkWhereAsked) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_reply("tst(1)", "(12,-3)");
    theEngine.m_port = 5001;
    MachineQuery q = test_query();
    q.keep_link_on_busy = true;
    q.keep_link_on_bad = true;
    q.bad_result = 1;
    q.flag_head_on_bad = true;
    std::vector<int> v;
    sim.push_fault(SimFault::busy);
    EXPECT_EQ(theEngine.machine_exchange(q, &v), -1);
    EXPECT_EQ(theEngine.m_sock_connected, 1);
    sim.push_fault(SimFault::malformed);
    EXPECT_EQ(theEngine.machine_exchange(q, &v), 1);
    EXPECT_EQ(theEngine.m_sock_connected, 1);
    EXPECT_EQ(theEngine.m_head_timeout[0], 1);
    EXPECT_EQ(sim.accepted(), 1);
}

// An empty datagram is skipped by the queries that say so and is a format error for the rest.
TEST_F(LinkTest, EmptyReply) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_reply("tst(1)", "(1)");
    MachineQuery q = test_query();
    q.flag_head_on_timeout = false;
    std::vector<int> v;
    sim.push_fault(SimFault::empty);
    EXPECT_EQ(theEngine.machine_exchange(q, &v), -1);
    EXPECT_TRUE(m_msgs.saw("the machine's reply could not be read"));
    q.skip_empty = true;
    sim.push_fault(SimFault::empty);
    EXPECT_EQ(theEngine.machine_exchange(q, &v), 5);
}

TEST_F(LinkTest, ExchangeBindFailureShowsTheQueryText) {
    int taken = vorn::net_socket(vorn::NetKind::udp);
    ASSERT_EQ(vorn::net_bind(taken, 1222), 0);
    MachineQuery q = test_query();
    q.local_port = 1222;
    q.bind_en = "error 001: bind error,";
    q.bind_zh = "error 001: bind error,绑定网卡失败";
    std::vector<int> v;
    EXPECT_EQ(theEngine.machine_exchange(q, &v), 1);
    EXPECT_TRUE(m_msgs.saw("error 001: bind error,"));
    vorn::net_close(taken);
}
