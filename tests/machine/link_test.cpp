// The machine link against the loopback machine, over real sockets.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "link_fixture.h"
#include "machine/commands.h"
#include "platform/ticks.h"
#include "platform/work.h"

using vorn_test::MachineSim;
using vorn_test::SimFault;
using vorn_test::SimRequest;

TEST_F(LinkTest, CommandsGoOutWithTheirNul) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    EXPECT_EQ(theEngine.send_machine_text(machine_cmd(kCmdStart), 0), 0);
    // The caller's length never takes the send past the text and its NUL.
    EXPECT_EQ(theEngine.send_machine_cmd("cmd(1004)", 500, 0), 0);
    ASSERT_TRUE(sim.wait_requests(2, vorn_test::kLoopbackWaitMs));
    std::vector<SimRequest> got = sim.requests();
    EXPECT_EQ(got[0].text, "cmd(1002)");
    EXPECT_EQ(got[0].bytes, 10u);
    EXPECT_EQ(got[1].bytes, 10u);
    EXPECT_FALSE(got[0].tcp);
    EXPECT_EQ(theEngine.m_sock_connected, 0);

    theEngine.m_port = 5001;
    EXPECT_EQ(theEngine.send_machine_text(machine_cmd(kCmdPause), 0), 0);
    EXPECT_EQ(theEngine.close_machine_link(0), 0);
    ASSERT_TRUE(sim.wait_requests(4, vorn_test::kLoopbackWaitMs));
    got = sim.requests();
    EXPECT_EQ(got[3].text, "init2");
    EXPECT_EQ(got[3].bytes, 6u);
    EXPECT_TRUE(got[3].tcp);
    EXPECT_EQ(theEngine.m_sock_connected, 0);
}

// Local port m_port picks the transport: 5001 and 1235 are TCP to that port, anything else UDP
// from that local port to the head's 1234.
TEST_F(LinkTest, PortTable) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Row {
        int port;
        bool tcp;
        int remote;
    };
    const Row rows[] = {{1234, false, 1234}, {1236, false, 1234}, {5000, false, 1234},
                        {5001, true, 5001},  {1235, true, 1235}};
    size_t n = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.port);
        theEngine.m_port = r.port;
        ASSERT_EQ(theEngine.send_machine_text("cmd(1009)", 0), 0);
        ASSERT_TRUE(sim.wait_requests(++n, vorn_test::kLoopbackWaitMs));
        SimRequest got = sim.requests().back();
        EXPECT_EQ(got.tcp, r.tcp);
        EXPECT_EQ(got.port, r.remote);
        if (!r.tcp) {
            EXPECT_EQ(got.from.port, r.port);
        }
        EXPECT_EQ(theEngine.m_sock_connected, r.tcp ? 1 : 0);
    }
}

TEST_F(LinkTest, PersistentLinkIsReusedAndKeptPerHead) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    theEngine.m_port = 1235;
    EXPECT_EQ(theEngine.send_machine_text("cmd(1047)", 0), 0);
    EXPECT_EQ(theEngine.send_machine_text("cmd(1048)", 0), 0);
    EXPECT_EQ(theEngine.send_machine_text("cmd(1055)", 1), 0);
    EXPECT_EQ(theEngine.send_machine_text("cmd(1056)", 0), 0);
    ASSERT_TRUE(sim.wait_requests(4, vorn_test::kLoopbackWaitMs));
    // Each command reaches its own head, on one connection per head. The two connections are
    // read independently, so only the order within one head is fixed.
    std::vector<std::string> head1, head2;
    for (const SimRequest& r : sim.requests()) (r.head == 1 ? head1 : head2).push_back(r.text);
    EXPECT_EQ(head1, (std::vector<std::string>{"cmd(1047)", "cmd(1048)", "cmd(1056)"}));
    EXPECT_EQ(head2, (std::vector<std::string>{"cmd(1055)"}));
    EXPECT_EQ(sim.accepted(), 2);
    EXPECT_TRUE(m_msgs.shown.empty());
    // The connect line of the first link goes to the log page only: the status line is the
    // operator's, and the link's own exchange once crossed it on every send.
    std::vector<vorn::RecordingStatus::Line> lines = m_status.lines();
    ASSERT_FALSE(lines.empty());
    std::string want = "send str connect," + vorn::ipv4_text(vorn_test::test_ip(10));
    EXPECT_EQ(lines[0].where, vorn::kListGeneral);
    EXPECT_TRUE(lines[0].text.ends_with(want)) << lines[0].text;
    for (const auto& p : m_status.panes()) EXPECT_EQ(p.text.find("connect"), std::string::npos) << p.text;

    // In Chinese the line is Chinese alone.
    theEngine.m_language = 1;
    theEngine.close_all_links();
    EXPECT_EQ(theEngine.send_machine_text("cmd(1057)", 0), 0);
    lines = m_status.lines();
    EXPECT_EQ(lines.back().text.substr(11), "已连接 " + vorn::ipv4_text(vorn_test::test_ip(10))) << lines.back().text;
}

// A head whose address would pass .254 is refused, nothing is sent.
TEST_F(LinkTest, HeadAddressPastTheLastHostIsRefused) {
    theEngine.m_machine_ip[3] = 252;
    uint32_t ip = 0;
    EXPECT_EQ(theEngine.head_address(2, &ip), 0);
    EXPECT_EQ(ip & 255, 254u);
    EXPECT_EQ(theEngine.head_address(3, &ip), 1);
    EXPECT_EQ(theEngine.send_machine_text("cmd(1002)", 3), 1);
    ASSERT_EQ(m_msgs.shown.size(), 1u);
    EXPECT_TRUE(m_msgs.shown[0].text.starts_with("machine IP error: ")) << m_msgs.shown[0].text;
    theEngine.m_machine_ip[1] = 300;
    EXPECT_EQ(theEngine.head_address(0, &ip), 1);
}

TEST_F(LinkTest, ConnectFailuresAndRecovery) {
    // Nothing listens: refused at once.
    theEngine.m_port = 5001;
    EXPECT_EQ(theEngine.send_machine_text("cmd(1002)", 0), 1);
    EXPECT_TRUE(m_msgs.saw(kConnectErrorEn));
    EXPECT_EQ(theEngine.m_sock_connected, 0);

    // A listener that never accepts: the connect runs into its deadline and flags the head.
    MachineSim::Options o = heads(1, 30);
    o.udp = false;
    o.tcp_accept = false;
    MachineSim stalled(o);
    ASSERT_TRUE(stalled.ok()) << stalled.error();
    stalled.fill_backlog();
    set_head1(vorn_test::test_ip(30));
    g_connect_timeout_ms = 200;
    m_msgs.shown.clear();
    uint32_t t0 = vorn::ticks_ms();
    EXPECT_EQ(theEngine.send_machine_text("cmd(1002)", 0), 5);
    EXPECT_LT(vorn::ticks_ms() - t0, 120000u);  // bounded, not hung: generous for loaded machines
    EXPECT_EQ(theEngine.m_head_timeout[0], 1);
    std::string addr = vorn::ipv4_text(vorn_test::test_ip(30));
    EXPECT_TRUE(m_msgs.saw("network (recv) time out! can not link machine send str" + addr));

    // The next command that gets through clears every flag.
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    set_head1(vorn_test::test_ip(10));
    theEngine.m_head_timeout[2] = 1;
    EXPECT_EQ(theEngine.send_machine_text("cmd(1002)", 0), 0);
    for (const auto& f : theEngine.m_head_timeout) EXPECT_EQ(f, 0);
}

TEST_F(LinkTest, BindFailureOfTheLocalPort) {
    int taken = vorn::net_socket(vorn::NetKind::udp);
    ASSERT_EQ(vorn::net_bind(taken, 1236), 0);
    theEngine.m_port = 1236;
    theEngine.m_link_busy = 1;
    EXPECT_EQ(theEngine.send_machine_text("cmd(1002)", 0), 1);
    EXPECT_TRUE(m_msgs.saw(kBindErrorEn));
    EXPECT_EQ(theEngine.m_link_busy, 0);
    vorn::net_close(taken);
}

// A connect that the operator's Cancel cuts short is not reported as the link's error 001:
// Cancel during a poll inside "conti one" showed "connect error" as if the machine were gone.
TEST_F(LinkTest, ConnectCutShortByCancelIsNoConnectError) {
    theEngine.m_port = 5001;  // nothing listens
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "refused");
        m_msgs.shown.clear();
        {
            vorn::WorkScope work("send", 0, true);
            if (cancelled) vorn::request_stop(vorn::kStopCancel);
            EXPECT_EQ(theEngine.send_machine_text("cmd(1002)", 0), 1);
        }
        vorn::clear_stop();
        EXPECT_EQ(m_msgs.saw(kConnectErrorEn), !cancelled);
        EXPECT_EQ(theEngine.m_sock_connected, 0);
    }
}

// The machine stamps a datagram with the time it reached the socket, not the time its thread
// got round to it: gaps between a program's sends are judged the same on a busy machine.
TEST_F(LinkTest, DatagramsKeepTheGapsTheyWereSentWith) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The first request holds the machine's thread while the next two arrive.
    std::atomic<bool> held{false};
    sim.on_request([&](const SimRequest& r) {
        if (r.text != "cmd(1)" || held.exchange(true)) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    const int s = vorn::net_socket(vorn::NetKind::udp);
    ASSERT_EQ(vorn::net_bind(s, 0), 0);
    const vorn::NetAddr to{vorn_test::test_ip(10), 1234};
    for (const char* text : {"cmd(1)", "cmd(2)", "cmd(3)"}) {
        if (text[4] != '1') vorn::sleep_ms(40);
        vorn::net_send_to(s, text, std::strlen(text) + 1, to);
    }
    ASSERT_TRUE(sim.wait_requests(3, vorn_test::kLoopbackWaitMs));
    vorn::net_close(s);
    const std::vector<SimRequest> r = sim.requests();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].text, "cmd(3)");
    for (size_t i = 1; i < r.size(); ++i) EXPECT_GE(uint32_t(r[i].ticks - r[i - 1].ticks) + 1, 40u) << r[i].text;
}

TEST_F(LinkTest, UdpNoticeToAGivenAddress) {
    MachineSim::Options o = heads(1, 40);
    o.tcp = false;
    o.udp_port = 8301;
    MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    uint32_t ip = vorn_test::test_ip(40);
    int a = ip >> 24, b = (ip >> 16) & 255, c = (ip >> 8) & 255, d = ip & 255;
    EXPECT_EQ(theEngine.send_udp_string("D", a, b, c, d, 8301), -1);  // too short
    EXPECT_EQ(theEngine.send_udp_string("DMS1000;", a, b, c, d, 8301), 0);
    ASSERT_TRUE(sim.wait_requests(1, vorn_test::kLoopbackWaitMs));
    EXPECT_EQ(sim.requests()[0].text, "DMS1000;");
    EXPECT_EQ(sim.requests()[0].bytes, 9u);
}

TEST_F(LinkTest, StartOfHeadThreeGoesTwice) {
    MachineSim sim(heads(3));
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The pause is the sender's: measure it there, since the simulator's receipt times shift
    // with the machine's load.
    const uint32_t t0 = vorn::ticks_ms();
    EXPECT_EQ(theEngine.send_machine_twice(machine_cmd(kCmdStart), 2), 0);
    EXPECT_GE(vorn::ticks_ms() - t0, 20u);
    ASSERT_TRUE(sim.wait_requests(2, vorn_test::kLoopbackWaitMs));
    std::vector<SimRequest> got = sim.requests();
    EXPECT_EQ(got[0].head, 3);
    EXPECT_EQ(got[1].head, 3);
    EXPECT_EQ(got[1].text, "cmd(1002)");
}

// A socket that is connected is the link, even when the deadline has already passed.
TEST_F(LinkTest, ConnectedSocketWinsOverThePassedDeadline) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn::NetAddr to{vorn_test::test_ip(10), 5001};
    int s = vorn::net_socket(vorn::NetKind::tcp);
    if (vorn::net_connect(s, to) == vorn::NetConnect::pending) vorn::net_wait_writable(s, 30000);
    g_connect_timeout_ms = 0;
    EXPECT_EQ(theEngine.connect_timeout(s, to), 0);
    EXPECT_EQ(theEngine.m_sock_connected, 1);
    EXPECT_EQ(theEngine.link_socket(to), s);
    EXPECT_EQ(theEngine.close_socket(s), 0);
    EXPECT_EQ(theEngine.m_sock_connected, 0);
}

// A failure's box is shown with the link free, so the other thread's polls never wait on an
// operator who has not yet read it.
TEST_F(LinkTest, MessagesAreShownWithTheLinkFree) {
    struct ProbeSink : vorn::MessageSink {
        bool link_free = false;
        int show(const std::string&, int) override {
            std::thread t([this] {
                if (theEngine.m_link_lock.try_lock()) {
                    link_free = true;
                    theEngine.m_link_lock.unlock();
                }
            });
            t.join();
            return vorn::kAnswerOk;
        }
    } probe;
    vorn::set_message_sink(&probe);
    theEngine.m_port = 5001;  // nothing listens: a connect error
    EXPECT_EQ(theEngine.send_machine_text("cmd(1002)", 0), 1);
    EXPECT_TRUE(probe.link_free);
    vorn::set_message_sink(&m_msgs);
}
