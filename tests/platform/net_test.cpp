// The socket layer on loopback: addresses, bounded reads, connect results.
#include <gtest/gtest.h>

#include "loopback.h"
#include "platform/net.h"

using namespace vorn;

TEST(Net, Ipv4Text) {
    struct Row {
        const char* text;
        bool ok;
        uint32_t ip;
    };
    const Row rows[] = {
        {"192.168.0.252", true, ipv4(192, 168, 0, 252)},
        {"127.0.0.1", true, ipv4(127, 0, 0, 1)},
        {"192.168.0.256", false, 0},
        {"192.168.0", false, 0},
        {"192.168.0.1 ", false, 0},
        {"", false, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        // Starts at 7, which is no row's address, so a parse that reports success without storing
        // a result fails the comparison below. For refused text only the return value is checked.
        uint32_t ip = 7;
        EXPECT_EQ(parse_ipv4(r.text, &ip), r.ok);
        if (r.ok) {
            EXPECT_EQ(ip, r.ip);
            EXPECT_EQ(ipv4_text(ip), r.text);
        }
    }
}

// The octets are plain ints, so a row can hold values no byte could, such as 300 or -1. The last
// octet may be neither 0 nor 255, while zeros in the first three pass.
TEST(Net, HostOctets) {
    struct Row {
        int o[4];
        bool ok;
    };
    const Row rows[] = {
        {{192, 168, 0, 1}, true},   {{10, 0, 0, 254}, true},    {{0, 0, 0, 1}, true},
        {{192, 168, 0, 0}, false},  {{192, 168, 0, 255}, false}, {{300, 168, 0, 5}, false},
        {{192, -1, 0, 5}, false},   {{192, 168, 256, 5}, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(ipv4_text(ipv4(r.o[0], r.o[1], r.o[2], r.o[3])));
        EXPECT_EQ(host_octets_ok(r.o), r.ok);
    }
}

// A datagram longer than the buffer is cut at the buffer, never written past it.
TEST(Net, DatagramReadIsBounded) {
    NetAddr a{vorn_test::test_ip(50), 40000};
    Socket rx = net_socket(NetKind::udp), tx = net_socket(NetKind::udp);
    ASSERT_EQ(net_bind_to(rx, a), 0);
    // Port 0 lets the system pick the sender's port; the bound address is what from.ip must show
    // below.
    ASSERT_EQ(net_bind_to(tx, {vorn_test::test_ip(51), 0}), 0);
    std::string big(64, 'z');
    ASSERT_EQ(net_send_to(tx, big.data(), big.size(), a), 64);
    ASSERT_TRUE(net_wait_readable(rx, 30000));
    char buf[17];
    // A guard just past the 16 bytes offered to the read: a write one byte too far would change
    // it.
    buf[16] = '#';
    NetAddr from;
    EXPECT_EQ(net_recv_from(rx, buf, 16, &from), 16);
    EXPECT_EQ(buf[16], '#');
    EXPECT_EQ(from.ip, vorn_test::test_ip(51));
    // The other 48 of the 64 bytes went with the first read: a datagram's tail is not kept for the
    // next one.
    EXPECT_EQ(net_recv_from(rx, buf, 16, &from), kNetWouldBlock);
    net_close(rx);
    net_close(tx);
}

TEST(Net, ConnectResults) {
    NetAddr a{vorn_test::test_ip(52), 40001};
    Socket c = net_socket(NetKind::tcp);
    int err = 0;
    NetConnect r = net_connect(c, a, &err);
    // A pending connect is settled by waiting for the socket to turn writable, then calling again
    // for the outcome.
    if (r == NetConnect::pending) {
        net_wait_writable(c, 1000);
        r = net_connect(c, a, &err);
    }
    EXPECT_EQ(r, NetConnect::failed);  // nobody listens
    net_close(c);

    Socket l = net_socket(NetKind::tcp);
    // Must come before the bind, so that connections lingering from an earlier run do not hold the
    // port.
    net_reuse_address(l);
    ASSERT_EQ(net_bind_to(l, a), 0);
    ASSERT_EQ(net_listen(l, 4), 0);
    c = net_socket(NetKind::tcp);
    r = net_connect(c, a);
    if (r == NetConnect::pending) {
        ASSERT_TRUE(net_wait_writable(c, 30000));
        r = net_connect(c, a);
    }
    EXPECT_EQ(r, NetConnect::done);
    EXPECT_EQ(net_connect(c, a), NetConnect::done);  // already connected
    // The client can be connected before the accept, since the listen queue completes the
    // handshake.
    ASSERT_TRUE(net_wait_readable(l, 30000));
    Socket s = net_accept(l, nullptr);
    ASSERT_NE(s, kNoSocket);
    net_close(c);
    char b;
    ASSERT_TRUE(net_wait_readable(s, 30000));
    EXPECT_EQ(net_recv(s, &b, 1), 0);  // the peer closed
    net_close(s);
    net_close(l);
}
