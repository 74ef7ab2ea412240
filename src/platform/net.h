// IPv4 sockets for the machine link: non-blocking UDP and TCP over POSIX, with short waits so
// the callers can run their own loops against one tick deadline. The protocol on top of it
// (commands, exchanges, the persistent link) is in src/machine/link.*.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorn {

using Socket = int;
constexpr Socket kNoSocket = -1;

// An IPv4 address (host byte order) and port.
struct NetAddr {
    uint32_t ip = 0;
    int port = 0;
    bool operator==(const NetAddr&) const = default;
};

// Dotted text to address; false on anything that is not four octets 0..255.
bool parse_ipv4(const std::string& dotted, uint32_t* ip);
std::string ipv4_text(uint32_t ip);
inline uint32_t ipv4(int a, int b, int c, int d) {
    return (uint32_t(a & 255) << 24) | (uint32_t(b & 255) << 16) | (uint32_t(c & 255) << 8) |
           uint32_t(d & 255);
}
inline bool is_loopback(uint32_t ip) { return (ip >> 24) == 127; }
// An address a machine may have: every octet 0..255 and the last 1..254 (0 names the network
// itself, 255 its broadcast). Every command that stores a typed address asks this first.
inline bool host_octets_ok(const int (&octets)[4]) {
    for (int k = 0; k < 3; ++k)
        if (octets[k] < 0 || octets[k] > 255) return false;
    return octets[3] >= 1 && octets[3] <= 254;
}

enum class NetKind { udp, tcp };

// A new non-blocking, close-on-exec socket, or kNoSocket.
Socket net_socket(NetKind kind);
void net_close(Socket s);
// Sets SO_REUSEADDR (listeners that restart while old connections linger).
void net_reuse_address(Socket s);

// Binds to port on the local bind address (any address unless a test narrowed it).
// Returns 0 or the errno of the failure.
int net_bind(Socket s, int port);
// Binds to an explicit address (the simulator and the tests).
int net_bind_to(Socket s, NetAddr local);
// The address net_bind uses: 0 (any) in the program; tests give each test its own loopback
// address so parallel tests never compete for the machine's fixed port numbers.
void net_set_local_address(uint32_t ip);
uint32_t net_local_address();

enum class NetConnect { done, pending, failed };
// One connect call on a non-blocking socket: done (connected, also when already connected),
// pending (still under way: wait for writable and call again) or failed (*err set).
NetConnect net_connect(Socket s, NetAddr to, int* err = nullptr);

// Results of the transfer calls below.
constexpr int kNetWouldBlock = -1;
constexpr int kNetError = -2;

// Sends at most len bytes; the count sent, kNetWouldBlock or kNetError.
int net_send(Socket s, const void* data, size_t len);
int net_send_to(Socket s, const void* data, size_t len, NetAddr to);
// Receives at most cap bytes into buf (never more); the count (0: the peer closed a TCP
// connection, or an empty datagram), kNetWouldBlock or kNetError.
int net_recv(Socket s, void* buf, size_t cap);
int net_recv_from(Socket s, void* buf, size_t cap, NetAddr* from);

// Waits at most ms for the socket to become readable (or writable). True when it is.
bool net_wait_readable(Socket s, int ms);
bool net_wait_writable(Socket s, int ms);

int net_listen(Socket s, int backlog);
// Accepts one waiting connection as a non-blocking socket, or kNoSocket.
Socket net_accept(Socket s, NetAddr* from);
// The local address a socket is bound to.
NetAddr net_local_of(Socket s);

}  // namespace vorn
