// The second controller's frames: short commands, a query, a command with data, and the
// 3-byte and 12-byte replies. Every read is one receive of at most the 64-byte reply buffer.
#include "machine/my_eth.h"

#include <cstring>

#include "platform/net.h"
#include "platform/ticks.h"

namespace {
// Each locked call gets a connection of its own. SendCommand, Query and MoveTo take m_lock, let
// exchange_frame connect, send one frame and wait for one reply, then Close whatever the outcome,
// so the next call starts on a new socket. Exchange builds a length-prefixed command and checks
// its 3-byte answer. Query judges only the reply's length and leaves the decoding to
// QueryPosition.
constexpr int kReplyCap = 64;
}

CMyEth::CMyEth() : m_ip(vorn::ipv4(192, 168, 0, 251)) {}

CMyEth::~CMyEth() { Close(); }

CMyEth& theMyEth() {
    static CMyEth eth;
    return eth;
}

void CMyEth::Close() {
    if (m_socket >= 0) vorn::net_close(m_socket);
    m_socket = -1;
    m_connected = 0;
}

int CMyEth::Connect() {
    if (m_connected) return 0;
    if (m_socket < 0) m_socket = vorn::net_socket(vorn::NetKind::tcp);
    if (m_socket < 0) return -1;
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        vorn::NetConnect r = vorn::net_connect(m_socket, {m_ip, m_port});
        if (r == vorn::NetConnect::done) break;
        if (r == vorn::NetConnect::failed || vorn::ticks_passed(t0, static_cast<uint32_t>(m_connect_ms))) {
            // Drops the unfinished socket, so the next call does not retry on a handle whose
            // connect failed or ran past m_connect_ms.
            Close();
            return -1;
        }
        vorn::net_wait_writable(m_socket, 20);
    }
    m_connected = 1;
    return 0;
}

// Connect, send the frame, receive once (bounded by the buffer and the reply wait). 0, or -1
// when the link failed; *got the bytes received.
int CMyEth::exchange_frame(const unsigned char* frame, int len, unsigned char reply[kReplyCap], int* got) {
    *got = 0;
    if (Connect() != 0) return -1;
    if (vorn::net_send(m_socket, frame, static_cast<size_t>(len)) != len) return -1;
    // Silence is no link error at this level: the result is 0 with *got at 0, and the callers turn
    // the wrong length into -1.
    if (!vorn::net_wait_readable(m_socket, m_reply_ms)) return 0;
    int n = vorn::net_recv(m_socket, reply, kReplyCap);
    *got = n > 0 ? n : 0;
    return 0;
}

int CMyEth::Exchange(int command, int len, const unsigned char* data) {
    unsigned char frame[kReplyCap];
    // The two header bytes leave room for 62 data bytes; more would overrun frame in the memcpy.
    if (len < 0 || len > kReplyCap - 2) return -1;
    // The length byte counts the header too: the 8 data bytes of a move make it 10.
    frame[0] = static_cast<unsigned char>(len + 2);
    frame[1] = static_cast<unsigned char>(command);
    if (len > 0) std::memcpy(frame + 2, data, static_cast<size_t>(len));
    unsigned char reply[kReplyCap];
    int got = 0;
    if (exchange_frame(frame, len + 2, reply, &got) != 0 || got != 3) return -1;
    // A reply also opens with its own length; on a mismatch both status bytes keep their old
    // values.
    if (reply[0] != 3) return -2;
    m_status1 = reply[1];
    m_status2 = reply[2];
    printsts = m_status1;
    return 0;
}

int CMyEth::SendCommand(int command) {
    std::lock_guard<std::mutex> lock(m_lock);
    int r = Exchange(command, 0, nullptr);
    Close();
    return r;
}

int CMyEth::Query(int command, int expected_len, unsigned char reply[kReplyCap]) {
    std::lock_guard<std::mutex> lock(m_lock);
    unsigned char frame[3] = {3, static_cast<unsigned char>(command), 0};
    int got = 0;
    int r = exchange_frame(frame, 3, reply, &got);
    Close();
    return r == 0 && got == expected_len ? 0 : -1;
}

int CMyEth::QueryPosition() {
    unsigned char reply[kReplyCap] = {};
    if (Query(35, 12, reply) != 0) {
        // A failed query clears the status, while the position keeps its last values.
        m_status1 = 0;
        printsts = 0;
        return -1;
    }
    m_status1 = reply[2];
    printsts = m_status1;
    // Two 32-bit integers taken in the host's byte order; the length check of 12 ensures that
    // bytes 4 to 11 arrived.
    std::memcpy(&m_raw_x, reply + 4, 4);
    std::memcpy(&m_raw_y, reply + 8, 4);
    if (m_scale_x != 0) m_x = m_raw_x / m_scale_x;
    if (m_scale_y != 0) m_y = m_raw_y / m_scale_y;
    return 0;
}

int CMyEth::MoveTo(double x, double y) {
    // Truncated toward zero, as the printer counts its units; clamped so that no cast overflows.
    auto raw = [](double v) {
        // Written as a negation so that NaN, which fails the comparison, ends here and not in the
        // cast.
        if (!(v > -2147483648.0)) return INT32_MIN;
        if (!(v < 2147483647.0)) return INT32_MAX;
        return static_cast<int32_t>(v);
    };
    // At 100 units per mm, 12.349 mm becomes 1234.
    int32_t d[2] = {raw(x * m_scale_x), raw(y * m_scale_y)};
    std::lock_guard<std::mutex> lock(m_lock);
    int r = Exchange(57, 8, reinterpret_cast<const unsigned char*>(d));
    Close();
    return r;
}

int eth_cancel() { return theMyEth().SendCommand(10); }
int eth_pause() { return theMyEth().SendCommand(11); }
int eth_cmd9() { return theMyEth().SendCommand(9); }
int eth_query_status() { return theMyEth().QueryPosition(); }
int eth_move_to(double x, double y) { return theMyEth().MoveTo(x, y); }
