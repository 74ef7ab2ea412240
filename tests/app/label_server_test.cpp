// The label-head server on a free port of this test's own loopback address (8100 only where
// the default port is the point), with the simulator's label head connecting as the real one
// does: the kept connection and the count through connects and closes, extra connections,
// their unasked bytes, a failing accept, the port in use and a restart.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/label_server.h"
#include "engine/engine.h"
#include "loopback.h"
#include "machine/label_out.h"
#include "machine_sim.h"
#include "platform/ini.h"
#include "platform/message.h"
#include "platform/net.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"

using vorn_test::LabelHeadSim;

namespace {

// A ceiling for what loopback does at once, generous for a loaded machine.
constexpr int kWaitMs = 120000;

class LabelServerTest : public testing::Test {
protected:
    void SetUp() override {
        vorn::set_message_sink(&m_msgs);
        vorn::set_status_sink(&m_status);
        vorn_test::use_test_local_address();
        Cengine& e = theEngine;
        e.m_language = 2;
        e.m_sockaccept = 0;
        e.m_sockcount = 0;
        e.m_feedback = 0;
        e.m_label_font_double = 0;
        g_label_reply_ms = 300;
    }
    void TearDown() override {
        m_server.reset();
        theEngine.m_sockaccept = 0;
        theEngine.m_sockcount = 0;
        g_label_reply_ms = kLabelReplyMs;
        vorn::set_message_sink(nullptr);
        vorn::set_status_sink(nullptr);
    }
    vorn::NetAddr server_addr() const { return {vorn_test::test_ip(200), m_server->port()}; }
    // Any free port unless told which: 8100 may be held by another program on the machine.
    LabelServer& start(int port = 0) {
        m_server = std::make_unique<LabelServer>(theEngine);
        EXPECT_EQ(m_server->start(port), 0) << last_message();
        EXPECT_GT(m_server->port(), 0);
        return *m_server;
    }
    std::string accept_line() const { return vorn::c_format("port %d accept ", m_server->port()); }
    // Waits for the connection the window would be told of, then lets the server take it.
    std::vector<vorn::Socket> accept_one() {
        bool failed = false;
        std::vector<vorn::Socket> got;
        const uint32_t t0 = vorn::ticks_ms();
        while (got.empty() && !vorn::ticks_passed(t0, kWaitMs)) {
            vorn::net_wait_readable(m_server->listen_socket(), 50);
            got = m_server->on_accept(&failed);
        }
        return got;
    }
    // The window's read event until the server says the peer went.
    bool closes(vorn::Socket s) {
        const uint32_t t0 = vorn::ticks_ms();
        while (!vorn::ticks_passed(t0, kWaitMs)) {
            vorn::net_wait_readable(s, 50);
            if (m_server->on_readable(s) == LabelServer::Read::closed) return true;
        }
        return false;
    }
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (const auto& l : m_status.lines()) out.push_back(l.text.substr(l.text.find("] ") + 2));
        return out;
    }
    std::string last_message() const { return m_msgs.shown.empty() ? std::string() : m_msgs.shown.back().text; }
    static int print(const char* text) { return label_print(theEngine, text, static_cast<int>(strlen(text)), 1); }

    vorn::RecordingSink m_msgs;
    vorn::RecordingStatus m_status;
    std::unique_ptr<LabelServer> m_server;
};

}  // namespace

TEST_F(LabelServerTest, ConnectCloseConnect) {
    start();
    Cengine& e = theEngine;
    auto a = std::make_unique<LabelHeadSim>(server_addr());
    ASSERT_TRUE(a->ok());
    const auto first = accept_one();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(e.m_sockaccept, first[0]);
    EXPECT_EQ(e.m_sockcount, 1);
    EXPECT_EQ(e.m_feedback, 1);
    EXPECT_EQ(print("A1"), 0);
    EXPECT_NE(a->received().find("A1"), std::string::npos);
    a->disconnect();
    ASSERT_TRUE(closes(first[0]));
    EXPECT_EQ(e.m_sockaccept, 0);
    EXPECT_EQ(e.m_sockcount, 0);
    LabelHeadSim b(server_addr());
    ASSERT_TRUE(b.ok());
    const auto second = accept_one();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(e.m_sockaccept, second[0]);
    EXPECT_EQ(e.m_sockcount, 1);
    EXPECT_EQ(label_status(e, 5, 1), 0);  // the head answers its status query on the kept socket

    const auto lines = log();
    ASSERT_EQ(lines.size(), 3u);
    // "port N accept " + the head's address and port, the count before and the socket.
    const std::string head = accept_line();
    ASSERT_EQ(lines[0].rfind(head, 0), 0u) << lines[0];
    const size_t sock = lines[0].find("  sock");
    const std::string peer = lines[0].substr(head.size(), sock - head.size());
    EXPECT_EQ(peer.rfind("127.", 0), 0u) << peer;
    EXPECT_EQ(lines[0].substr(sock), vorn::c_format("  sock0=%d", first[0]));
    EXPECT_EQ(lines[1], peer + vorn::c_format("  sock=%d closed", first[0]));
    EXPECT_NE(lines[2].find(vorn::c_format("  sock0=%d", second[0])), std::string::npos) << lines[2];
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
}

TEST_F(LabelServerTest, ExtraConnectionsRefuseOutput) {
    start();
    Cengine& e = theEngine;
    LabelHeadSim a(server_addr());
    ASSERT_EQ(accept_one().size(), 1u);
    const int kept = e.m_sockaccept;
    auto b = std::make_unique<LabelHeadSim>(server_addr());
    const auto extra = accept_one();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(e.m_sockaccept, kept);
    EXPECT_EQ(e.m_sockcount, 2);
    const std::string accepted = log().back();
    EXPECT_EQ(accepted.substr(accepted.find("  sock")), vorn::c_format("  sock1=%d", extra[0]));
    EXPECT_EQ(print("B2"), 2);
    b->disconnect();
    ASSERT_TRUE(closes(extra[0]));
    EXPECT_EQ(log().back(), vorn::c_format(" sock=%d closed", extra[0]));
    EXPECT_EQ(e.m_sockcount, 1);
    EXPECT_EQ(print("B3"), 0);
    EXPECT_NE(a.received().find("B3"), std::string::npos);
}

TEST_F(LabelServerTest, FirstHeadGoesWhileAnExtraStays) {
    start();
    Cengine& e = theEngine;
    auto a = std::make_unique<LabelHeadSim>(server_addr());
    const auto first = accept_one();
    auto b = std::make_unique<LabelHeadSim>(server_addr());
    const auto extra = accept_one();
    ASSERT_EQ(first.size() + extra.size(), 2u);
    a->disconnect();
    ASSERT_TRUE(closes(first[0]));
    EXPECT_EQ(e.m_sockaccept, 0);
    EXPECT_EQ(e.m_sockcount, 1);
    EXPECT_EQ(print("C1"), 1);
    b->disconnect();
    ASSERT_TRUE(closes(extra[0]));
    EXPECT_EQ(e.m_sockcount, 0);
    LabelHeadSim c(server_addr());
    const auto next = accept_one();
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(e.m_sockaccept, next[0]);
    EXPECT_EQ(print("C2"), 0);
}

// The kept connection's bytes belong to the label output: a read event leaves them, and a
// close is still noticed with them unread.
TEST_F(LabelServerTest, KeptConnectionBytesAreNotTaken) {
    start();
    Cengine& e = theEngine;
    vorn::Socket head = vorn::net_socket(vorn::NetKind::tcp);
    vorn::net_connect(head, server_addr());
    vorn::net_wait_writable(head, kWaitMs);
    ASSERT_EQ(accept_one().size(), 1u);
    const int kept = e.m_sockaccept;
    ASSERT_EQ(vorn::net_send(head, "xyz", 3), 3);
    ASSERT_TRUE(vorn::net_wait_readable(kept, kWaitMs));
    EXPECT_EQ(m_server->on_readable(kept), LabelServer::Read::waiting);
    int queued = 0;
    ::ioctl(kept, FIONREAD, &queued);
    EXPECT_EQ(queued, 3);
    vorn::net_close(head);
    ASSERT_TRUE(closes(kept));
    EXPECT_EQ(e.m_sockcount, 0);
}

// An extra connection that sends without being asked is read away in bounded reads; nothing
// is kept of it.
TEST_F(LabelServerTest, ExtraConnectionFloodIsDrained) {
    start();
    LabelHeadSim a(server_addr());
    ASSERT_EQ(accept_one().size(), 1u);
    vorn::Socket flood = vorn::net_socket(vorn::NetKind::tcp);
    vorn::net_connect(flood, server_addr());
    vorn::net_wait_writable(flood, kWaitMs);
    const auto extra = accept_one();
    ASSERT_EQ(extra.size(), 1u);
    const std::string chunk(64 * 1024, 'z');
    size_t sent = 0;
    const uint32_t t0 = vorn::ticks_ms();
    while (sent < 1024 * 1024 && !vorn::ticks_passed(t0, kWaitMs)) {
        const int n = vorn::net_send(flood, chunk.data(), std::min(chunk.size(), 1024 * 1024 - sent));
        if (n > 0) sent += static_cast<size_t>(n);
        if (vorn::net_wait_readable(extra[0], 0)) {
            EXPECT_EQ(m_server->on_readable(extra[0]), LabelServer::Read::open);
        }
    }
    EXPECT_EQ(sent, 1024u * 1024u);
    int queued = 1;
    for (int i = 0; i < 200 && queued > 0; ++i) {
        vorn::net_wait_readable(extra[0], 10);
        m_server->on_readable(extra[0]);
        ::ioctl(extra[0], FIONREAD, &queued);
    }
    EXPECT_EQ(queued, 0);
    EXPECT_EQ(theEngine.m_sockcount, 2);
    vorn::net_close(flood);
    EXPECT_TRUE(closes(extra[0]));
    EXPECT_EQ(theEngine.m_sockcount, 1);
}

// An accept that fails is logged; nothing is stored or counted.
TEST_F(LabelServerTest, FailedAcceptIsNotCounted) {
    start();
    LabelHeadSim a(server_addr());
    ASSERT_TRUE(a.ok());
    ASSERT_TRUE(vorn::net_wait_readable(m_server->listen_socket(), kWaitMs));
    // A listening socket shut down refuses every accept.
    ASSERT_EQ(::shutdown(m_server->listen_socket(), SHUT_RDWR), 0);
    bool failed = false;
    const auto got = m_server->on_accept(&failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(theEngine.m_sockaccept, 0);
    EXPECT_EQ(theEngine.m_sockcount, 0);
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back(), accept_line() + "error 22");
}

TEST_F(LabelServerTest, PortInUseAndRestart) {
    start();
    LabelHeadSim a(server_addr());
    ASSERT_EQ(accept_one().size(), 1u);
    const int port = m_server->port();
    LabelServer second(theEngine);
    EXPECT_EQ(second.start(port), 1);
    ASSERT_EQ(m_msgs.shown.size(), 1u);
    EXPECT_EQ(last_message(), "error 001: bind error, ");
    // The program ends with a head connected; the next one listens at once.
    m_server.reset();
    EXPECT_EQ(theEngine.m_sockaccept, 0);
    EXPECT_EQ(theEngine.m_sockcount, 0);
    start(port);
    LabelHeadSim b(server_addr());
    EXPECT_EQ(accept_one().size(), 1u);
}

// Without a port the server listens on 8100 and names it in its lines. Test processes of this
// machine take turns at the port; a port held by another program skips the test.
TEST_F(LabelServerTest, ListensOn8100ByDefault) {
    const std::string lock_path = (std::filesystem::temp_directory_path() / "vorn-test-port-8100.lock").string();
    const int lock = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    ASSERT_GE(lock, 0) << lock_path;
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    struct Unlock {
        int fd;
        ~Unlock() { ::close(fd); }
    } unlock{lock};
    const vorn::NetAddr own{vorn_test::test_ip(200), kLabelServerPort};
    vorn::Socket probe = vorn::net_socket(vorn::NetKind::tcp);
    vorn::net_reuse_address(probe);
    const int held = vorn::net_bind_to(probe, own);
    vorn::net_close(probe);
    if (held != 0) GTEST_SKIP() << "port 8100 is held by another program";

    m_server = std::make_unique<LabelServer>(theEngine);
    ASSERT_EQ(m_server->start(), 0) << last_message();
    EXPECT_EQ(m_server->port(), kLabelServerPort);
    LabelHeadSim a(own);
    ASSERT_TRUE(a.ok());
    ASSERT_EQ(accept_one().size(), 1u);
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().back().rfind("port 8100 accept 127.", 0), 0u) << log().back();
}

TEST(LabelServerPort, TestsMayMoveIt) {
    struct Env {
        const char* value;
        int port;
    } cases[] = {{nullptr, 8100}, {"", 8100}, {"0", 0}, {"18100", 18100}, {"x1", 8100}, {"70000", 8100}, {"-1", 8100}};
    for (const Env& c : cases) {
        if (c.value) ::setenv("VORN_LABEL_PORT", c.value, 1);
        else ::unsetenv("VORN_LABEL_PORT");
        EXPECT_EQ(label_server_port(), c.port) << (c.value ? c.value : "(unset)");
    }
    ::unsetenv("VORN_LABEL_PORT");
}

namespace {

// A client connection to the server, open (or being opened) until it goes.
struct Client {
    vorn::Socket s = vorn::kNoSocket;
    explicit Client(vorn::NetAddr to) : s(vorn::net_socket(vorn::NetKind::tcp)) { vorn::net_connect(s, to); }
    ~Client() {
        if (s != vorn::kNoSocket) vorn::net_close(s);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    // True once the server closed it (the read sees its end), waiting at most ms.
    bool closed_by_server(uint32_t ms) const {
        char c;
        for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, ms);) {
            if (!vorn::net_wait_readable(s, 50)) continue;
            const int n = vorn::net_recv(s, &c, 1);
            if (n == 0 || n == vorn::kNetError) return true;
        }
        return false;
    }
};

int open_descriptors() {
    int n = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace

// A flood of connections held open: the head keeps its connection and prints, the server holds
// the head and three more at most and closes the rest at once, logging the refusals in a few
// lines; its descriptors stay few. (The flood is small: the point is what is held, not how many.)
TEST_F(LabelServerTest, FloodOfConnectionsIsRefused) {
    start();
    Cengine& e = theEngine;
    LabelHeadSim head(server_addr());
    ASSERT_TRUE(head.ok());
    ASSERT_EQ(accept_one().size(), 1u);
    const int kept = e.m_sockaccept;
    const int before = open_descriptors();
    constexpr int kFlood = 50;
    std::vector<std::unique_ptr<Client>> flood;
    for (int i = 0; i < kFlood; ++i) flood.push_back(std::make_unique<Client>(server_addr()));
    // The window's accept events until every one of them was taken in or turned away.
    bool failed = false;
    for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, kWaitMs);) {
        vorn::net_wait_readable(m_server->listen_socket(), 50);
        m_server->on_accept(&failed);
        if (static_cast<int>(m_server->extra().size()) + m_server->refused() >= kFlood) break;
    }
    EXPECT_FALSE(failed);
    EXPECT_EQ(m_server->extra().size(), static_cast<size_t>(kLabelExtraMax));
    EXPECT_EQ(m_server->refused(), kFlood - kLabelExtraMax);
    EXPECT_EQ(e.m_sockaccept, kept);
    EXPECT_EQ(e.m_sockcount, 1 + kLabelExtraMax);
    // The server holds what it kept, no more: the flood's own sockets are this process's too.
    EXPECT_LE(open_descriptors() - before, kFlood + kLabelExtraMax);
    // Those turned away see their end; the server's close has reached them on loopback.
    int turned_away = 0;
    for (const auto& c : flood) turned_away += c->closed_by_server(20) ? 1 : 0;
    EXPECT_EQ(turned_away, kFlood - kLabelExtraMax);
    const std::vector<std::string> lines = log();
    const auto refusals = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find(" refused ") != std::string::npos; });
    EXPECT_GE(refusals, 1);
    EXPECT_LE(refusals, 3) << testing::PrintToString(lines);  // one line per 10 s, not one per connection
    // The extra ones go: the head prints again.
    flood.clear();
    for (uint32_t t0 = vorn::ticks_ms(); !m_server->extra().empty() && !vorn::ticks_passed(t0, kWaitMs);)
        for (vorn::Socket s : std::vector<vorn::Socket>(m_server->extra())) {
            vorn::net_wait_readable(s, 10);
            m_server->on_readable(s);
        }
    EXPECT_EQ(e.m_sockcount, 1);
    EXPECT_EQ(print("F1"), 0);
    EXPECT_NE(head.received().find("F1"), std::string::npos);
}

// With every descriptor of the process in use, a connection is still taken (on the spare
// descriptor) and closed, not left queued to wake the window without end.
TEST_F(LabelServerTest, ConnectionWithNoDescriptorLeftIsClosed) {
    start();
    LabelHeadSim head(server_addr());
    ASSERT_EQ(accept_one().size(), 1u);
    Client late(server_addr());
    ASSERT_TRUE(vorn::net_wait_readable(m_server->listen_socket(), kWaitMs));
    // A low limit for a moment, filled up.
    rlimit was{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
    rlimit low = was;
    low.rlim_cur = static_cast<rlim_t>(open_descriptors() + 16);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    const int full = errno;
    bool failed = true;
    const auto got = m_server->on_accept(&failed);
    for (int fd : filler) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &was);
    ASSERT_EQ(full, EMFILE);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(m_server->refused(), 1);
    EXPECT_EQ(theEngine.m_sockcount, 1);
    EXPECT_TRUE(late.closed_by_server(kWaitMs));
    EXPECT_NE(log().back().find("no descriptor free"), std::string::npos) << log().back();
}

// An extra connection that stays silent is closed after the idle time, and label output works
// again; one that keeps talking stays. The head itself is never closed for silence.
TEST_F(LabelServerTest, SilentExtraConnectionIsClosed) {
    start();
    m_server->set_extra_idle_ms(300);
    Cengine& e = theEngine;
    LabelHeadSim head(server_addr());
    ASSERT_EQ(accept_one().size(), 1u);
    Client silent(server_addr());
    const auto extra = accept_one();
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(print("I1"), 2);
    std::vector<vorn::Socket> gone;
    for (uint32_t t0 = vorn::ticks_ms(); gone.empty() && !vorn::ticks_passed(t0, kWaitMs); vorn::sleep_ms(50))
        gone = m_server->close_idle();
    EXPECT_EQ(gone, extra);
    EXPECT_EQ(e.m_sockcount, 1);
    EXPECT_TRUE(silent.closed_by_server(kWaitMs));
    EXPECT_EQ(log().back(), vorn::c_format(" sock=%d closed", extra[0]));
    EXPECT_EQ(print("I2"), 0);
    EXPECT_NE(e.m_sockaccept, 0);
}

// The listen address of the program folder's settings: only that address is listened on; an
// address that is none refuses the start with its message.
TEST_F(LabelServerTest, ListenAddressSettingBindsOnlyThatAddress) {
    const std::string ini = theEngine.m_exe_dir + kLabelSettingsFile;
    ASSERT_TRUE(vorn::ini_write_string(ini, "label", "listen_address", vorn::ipv4_text(vorn_test::test_ip(201))));
    start();
    const int port = m_server->port();
    EXPECT_EQ(vorn::net_local_of(m_server->listen_socket()).ip, vorn_test::test_ip(201));
    Client elsewhere({vorn_test::test_ip(200), port});
    EXPECT_TRUE(elsewhere.closed_by_server(kWaitMs));  // refused by the machine: nothing listens there
    LabelHeadSim a({vorn_test::test_ip(201), port});
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(accept_one().size(), 1u);
    m_server.reset();

    ASSERT_TRUE(vorn::ini_write_string(ini, "label", "listen_address", "192.168.0"));
    LabelServer bad(theEngine);
    EXPECT_EQ(bad.start(0), 1);
    EXPECT_EQ(last_message(), "error 001: bind error, listen_address 192.168.0 is no IPv4 address");
    EXPECT_EQ(bad.listen_socket(), vorn::kNoSocket);
}
