// POSIX sockets behind the small vorn::net_* layer; errno stays inside this file.
#include "platform/net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <atomic>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vorn {
namespace {

// Host byte order, like NetAddr::ip; 0 becomes INADDR_ANY when bound. Atomic, so it can be set
// while another thread binds.
std::atomic<uint32_t> g_local_ip{0};

sockaddr_in to_sockaddr(NetAddr a) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(a.ip);
    sa.sin_port = htons(static_cast<uint16_t>(a.port));
    return sa;
}

NetAddr from_sockaddr(const sockaddr_in& sa) {
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

// EINTR counts as would-block too: an interrupted call moved no data and can simply be repeated,
// so callers must not drop the connection for it.
bool would_block(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }

bool wait_for(Socket s, short events, int ms) {
    if (s < 0) return false;
    pollfd p{s, events, 0};
    // poll takes a negative timeout as endless, so a deadline already passed (say -5 ms) becomes
    // 0, a plain check without waiting.
    int r = ::poll(&p, 1, ms < 0 ? 0 : ms);
    // An error or hang-up also counts as ready, so the caller goes on to its next socket call and
    // learns the failure there instead of waiting out its time.
    return r > 0 && (p.revents & (events | POLLERR | POLLHUP)) != 0;
}

}  // namespace

bool parse_ipv4(const std::string& dotted, uint32_t* ip) {
    in_addr a{};
    if (::inet_pton(AF_INET, dotted.c_str(), &a) != 1) return false;
    *ip = ntohl(a.s_addr);
    return true;
}

std::string ipv4_text(uint32_t ip) {
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 255) + "." +
           std::to_string((ip >> 8) & 255) + "." + std::to_string(ip & 255);
}

Socket net_socket(NetKind kind) {
    int type = (kind == NetKind::tcp ? SOCK_STREAM : SOCK_DGRAM) | SOCK_NONBLOCK | SOCK_CLOEXEC;
    int s = ::socket(AF_INET, type, 0);
    return s < 0 ? kNoSocket : s;
}

void net_close(Socket s) {
    if (s >= 0) ::close(s);
}

void net_reuse_address(Socket s) {
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

int net_bind_to(Socket s, NetAddr local) {
    sockaddr_in sa = to_sockaddr(local);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return 0;
    // 0 means success to the caller, so a failure must never return it.
    return errno ? errno : EINVAL;
}

int net_bind(Socket s, int port) { return net_bind_to(s, {g_local_ip.load(), port}); }

void net_set_local_address(uint32_t ip) { g_local_ip.store(ip); }
uint32_t net_local_address() { return g_local_ip.load(); }

// Made to be called again on the same socket: the first call usually gives EINPROGRESS, a later
// one EALREADY while the handshake runs and EISCONN once it is through. After EINTR the connection
// also goes on in the background, hence pending. *err is written only on failure.
NetConnect net_connect(Socket s, NetAddr to, int* err) {
    sockaddr_in sa = to_sockaddr(to);
    if (::connect(s, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0) return NetConnect::done;
    int e = errno;
    if (e == EISCONN) return NetConnect::done;
    if (e == EINPROGRESS || e == EALREADY || e == EINTR) return NetConnect::pending;
    if (err) *err = e;
    return NetConnect::failed;
}

int net_send(Socket s, const void* data, size_t len) {
    // Without MSG_NOSIGNAL, sending on a TCP connection the peer has closed would raise SIGPIPE
    // and by default end the process. The count may be below len on TCP; the caller sends the
    // rest.
    ssize_t n = ::send(s, data, len, MSG_NOSIGNAL);
    if (n >= 0) return static_cast<int>(n);
    return would_block(errno) ? kNetWouldBlock : kNetError;
}

int net_send_to(Socket s, const void* data, size_t len, NetAddr to) {
    sockaddr_in sa = to_sockaddr(to);
    ssize_t n = ::sendto(s, data, len, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
    if (n >= 0) return static_cast<int>(n);
    return would_block(errno) ? kNetWouldBlock : kNetError;
}

int net_recv(Socket s, void* buf, size_t cap) {
    ssize_t n = ::recv(s, buf, cap, 0);
    if (n >= 0) return static_cast<int>(n);
    return would_block(errno) ? kNetWouldBlock : kNetError;
}

int net_recv_from(Socket s, void* buf, size_t cap, NetAddr* from) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // A datagram longer than cap is cut to cap and its remainder is lost, so buf must fit the
    // largest one expected.
    ssize_t n = ::recvfrom(s, buf, cap, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n >= 0) {
        if (from) *from = from_sockaddr(sa);
        return static_cast<int>(n);
    }
    return would_block(errno) ? kNetWouldBlock : kNetError;
}

bool net_wait_readable(Socket s, int ms) { return wait_for(s, POLLIN, ms); }
bool net_wait_writable(Socket s, int ms) { return wait_for(s, POLLOUT, ms); }

int net_listen(Socket s, int backlog) { return ::listen(s, backlog) == 0 ? 0 : errno; }

Socket net_accept(Socket s, NetAddr* from) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // Linux does not pass the listener's non-blocking flag on to accepted sockets, so it is asked
    // for again here.
    int c = ::accept4(s, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) return kNoSocket;
    if (from) *from = from_sockaddr(sa);
    return c;
}

NetAddr net_local_of(Socket s) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // After a bind to port 0 this gives the port the system picked; on failure the result is
    // address 0, port 0.
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return {};
    return from_sockaddr(sa);
}

}  // namespace vorn
