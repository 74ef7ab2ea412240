#include "machine_sim.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "machine/crc16.h"
#include "platform/held_clock.h"
#include "platform/text.h"
#include "platform/ticks.h"

namespace vorn_test {
namespace {

constexpr size_t kEngineReplyBuffer = 1000;  // the engine's reply buffer, for the full_buffer fault
constexpr unsigned char kBinStart = 0xB7;
constexpr size_t kDatagramCap = 2048;  // longer datagrams are cut, as one receive would cut them
constexpr unsigned kBatch = 64;        // datagrams taken by one receive call
constexpr int kEvents = 32;            // sockets reported ready by one wait

bool is_command(const std::string& text) { return text.rfind("cmd(", 0) == 0 || text == "init2"; }

bool is_packet(std::string_view wire) {
    return !wire.empty() && (wire[0] == '[' || static_cast<unsigned char>(wire[0]) == kBinStart);
}

// When a datagram reached its socket, on the ticks_ms() clock: the kernel's stamp is taken
// while the sender's send is still in its call, so gaps between sends do not depend on when
// this thread got round to reading them. Without a stamp (connections), or while a test holds
// the clock, the time of handling.
uint32_t arrival_ticks(const timespec* at) {
    const uint32_t now = vorn::ticks_ms();
    if (!at || (at->tv_sec == 0 && at->tv_nsec == 0) || vorn::clock_held()) return now;
    timespec real{}, mono{};
    ::clock_gettime(CLOCK_REALTIME, &real);
    ::clock_gettime(CLOCK_MONOTONIC, &mono);
    const int64_t age_ns = (int64_t(real.tv_sec) - at->tv_sec) * 1000000000 + (real.tv_nsec - at->tv_nsec);
    if (age_ns < 0) return now;  // the real-time clock was set back
    const int64_t mono_ns = int64_t(mono.tv_sec) * 1000000000 + mono.tv_nsec - age_ns;
    return static_cast<uint32_t>(mono_ns / 1000000);
}

}  // namespace

struct MachineSim::Loop {
    // The machine's sockets are registered once in an epoll set, so a wait costs what the ready
    // sockets cost, not a visit to every socket of every head.
    int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    epoll_event events[kEvents] = {};
    std::vector<char> udp_ready, listen_ready;  // by position in m_udp and m_listen
    std::vector<int> ready_conns;
    // A batch of datagrams: each its own slice of rx, its sender and its arrival stamp.
    std::vector<char> rx = std::vector<char>(kBatch * kDatagramCap);
    mmsghdr msgs[kBatch] = {};
    iovec iov[kBatch] = {};
    sockaddr_in senders[kBatch] = {};
    alignas(cmsghdr) char stamps[kBatch][CMSG_SPACE(sizeof(timespec))] = {};

    Loop() {
        for (unsigned i = 0; i < kBatch; ++i) {
            iov[i] = {rx.data() + i * kDatagramCap, kDatagramCap};
            msghdr& h = msgs[i].msg_hdr;
            h.msg_name = &senders[i];
            h.msg_iov = &iov[i];
            h.msg_iovlen = 1;
            h.msg_control = stamps[i];
            reset(i);
        }
    }
    ~Loop() {
        if (epoll >= 0) ::close(epoll);
    }
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;
    // What a receive wrote into a header, set back for the next one.
    void reset(unsigned i) {
        msghdr& h = msgs[i].msg_hdr;
        h.msg_namelen = sizeof senders[i];
        h.msg_controllen = sizeof stamps[i];
        h.msg_flags = 0;
    }
    void watch(int fd) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        ::epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
    }
    struct Datagram {
        timespec at;
        int fd;
        int head;
        size_t offset, length;  // in arena
        vorn::NetAddr from;
    };
    std::vector<Datagram> got;
    std::string arena;  // the bytes of every datagram of one round
    // Datagram i of the last receive: its bytes appended to the arena, its header set back.
    Datagram take(unsigned i, int fd, int head) {
        msghdr& h = msgs[i].msg_hdr;
        timespec at{};
        for (cmsghdr* c = CMSG_FIRSTHDR(&h); c; c = CMSG_NXTHDR(&h, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) std::memcpy(&at, CMSG_DATA(c), sizeof at);
        const sockaddr_in& sa = senders[i];
        const size_t len = std::min<size_t>(msgs[i].msg_len, kDatagramCap);
        Datagram d{at, fd, head, arena.size(), len, vorn::NetAddr{ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)}};
        arena.append(rx.data() + static_cast<size_t>(i) * kDatagramCap, len);
        reset(i);
        return d;
    }
    std::string frame;  // a connection's kept bytes with the next ones joined to them
    const timespec* handling_at = nullptr;  // the kernel's stamp of the datagram being handled
};

MachineSim::MachineSim(const Options& o) : m_opt(o), m_loop(std::make_unique<Loop>()) {
    auto fail = [this](const std::string& why) {
        m_ok = false;
        if (m_error.empty()) m_error = why;
    };
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) fail("pipe");
    for (int h = 0; h < o.heads && m_ok; ++h) {
        uint32_t ip = o.base_ip + static_cast<uint32_t>(h);
        if (!vorn::is_loopback(ip)) {
            fail("not a loopback address: " + vorn::ipv4_text(ip));
            break;
        }
        if (o.udp) {
            int s = vorn::net_socket(vorn::NetKind::udp);
            if (s < 0 || vorn::net_bind_to(s, {ip, o.udp_port}) != 0) fail("udp bind " + vorn::ipv4_text(ip));
            // Arrival stamps give the order across heads (see the receive loop).
            int on = 1;
            if (s >= 0) ::setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
            m_udp.emplace_back(s, h + 1);
        }
        if (o.tcp) {
            for (int port : o.tcp_ports) {
                int s = vorn::net_socket(vorn::NetKind::tcp);
                if (s >= 0) vorn::net_reuse_address(s);
                if (s < 0 || vorn::net_bind_to(s, {ip, port}) != 0 ||
                    vorn::net_listen(s, o.tcp_accept ? 8 : 0) != 0)
                    fail("tcp listen " + vorn::ipv4_text(ip));
                m_listen.emplace_back(s, h + 1, port);
            }
        }
    }
    if (m_loop->epoll < 0) fail("epoll");
    if (m_ok) m_thread = std::thread([this] { run(); });
}

MachineSim::~MachineSim() {
    stop();
    for (auto& u : m_udp) vorn::net_close(u.first);
    for (auto& l : m_listen) vorn::net_close(std::get<0>(l));
    for (Conn& c : m_conns) vorn::net_close(c.fd);
    for (int f : m_fillers) vorn::net_close(f);
    for (int w : m_wake)
        if (w >= 0) ::close(w);
}

void MachineSim::stop() {
    if (!m_thread.joinable()) return;
    char c = 'q';
    [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
    m_thread.join();
}

void MachineSim::set_reply(const std::string& query, const std::string& reply) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_replies[query] = reply;
}

void MachineSim::push_fault(SimFault f, uint32_t delay_ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_faults.emplace_back(f, delay_ms);
}

void MachineSim::fill_backlog() {
    // With a backlog of 0 and no accept, the queue takes one connection; one more in flight
    // makes sure that any further connect waits for a handshake that never completes.
    for (auto& l : m_listen) {
        for (int i = 0; i < 2; ++i) {
            int s = vorn::net_socket(vorn::NetKind::tcp);
            vorn::NetAddr to{vorn::net_local_of(std::get<0>(l)).ip, std::get<2>(l)};
            vorn::net_connect(s, to);
            vorn::net_wait_writable(s, 100);
            m_fillers.push_back(s);
        }
    }
}

// Nothing waits in the machine's sockets and its thread is back in its poll: everything sent
// to it so far has been taken in (loopback delivers a send into the peer's queue at once). The
// sockets are looked at first: data the thread has already taken shows as its busy flag.
bool MachineSim::settled() const {
    std::vector<pollfd> fds;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (int fd : m_watched) fds.push_back({fd, POLLIN, 0});
    }
    if (!fds.empty() && ::poll(fds.data(), fds.size(), 0) > 0)
        for (const pollfd& p : fds)
            if (p.revents & (POLLIN | POLLHUP | POLLERR)) return false;
    return m_handling.load() == 0;
}

void MachineSim::wait_settled() const {
    if (!m_thread.joinable()) return;
    // Bounded a little below the other waits: a machine polled without a pause may never settle.
    uint32_t t0 = vorn::ticks_ms();
    while (!settled() && !vorn::ticks_passed(t0, 10000)) vorn::sleep_ms(1);
}

std::vector<SimRequest> MachineSim::requests() const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void MachineSim::log_requests(bool on) {
    m_log_jobs.store(on);
}

int MachineSim::accepted() const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_accepted;
}

bool MachineSim::wait_requests(size_t n, uint32_t ms) const {
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_log.size() >= n) return true;
        }
        if (vorn::ticks_passed(t0, ms)) return false;
        vorn::sleep_ms(2);
    }
}

bool MachineSim::wait_replies_sent(uint32_t ms) const {
    uint32_t t0 = vorn::ticks_ms();
    while (m_later_count.load() != 0 || !settled()) {
        if (vorn::ticks_passed(t0, ms)) return false;
        vorn::sleep_ms(2);
    }
    return true;
}

bool MachineSim::wait_until(const std::function<bool(const std::vector<SimRequest>&)>& pred, uint32_t ms) const {
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (pred(m_log)) return true;
        }
        if (vorn::ticks_passed(t0, ms)) return false;
        vorn::sleep_ms(2);
    }
}

void MachineSim::on_request(std::function<void(const SimRequest&)> f) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(f);
    m_has_hook.store(static_cast<bool>(m_hook));
}

bool MachineSim::send_reply(int fd, bool tcp, vorn::NetAddr to, std::string_view bytes) {
    if (tcp) return vorn::net_send(fd, bytes.data(), bytes.size()) == static_cast<int>(bytes.size());
    if (!vorn::is_loopback(to.ip)) return false;  // never anywhere off this machine
    return vorn::net_send_to(fd, bytes.data(), bytes.size(), to) == static_cast<int>(bytes.size());
}

void MachineSim::close_conn(int fd) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (JobState& js : m_jobs)
            if (js.owner_tcp && js.owner_fd == fd) js.owner_fd = -1;  // its job is abandoned
    }
    for (size_t i = 0; i < m_conns.size(); ++i) {
        if (m_conns[i].fd == fd) {
            ::epoll_ctl(m_loop->epoll, EPOLL_CTL_DEL, fd, nullptr);
            vorn::net_close(fd);
            m_conns.erase(m_conns.begin() + static_cast<long>(i));
            m_sockets_changed = true;
            break;
        }
    }
    m_later.erase(std::remove_if(m_later.begin(), m_later.end(), [fd](const Later& l) { return l.tcp && l.fd == fd; }),
                  m_later.end());
}

void MachineSim::handle(int fd, bool tcp, int head, int port, std::string_view wire, vorn::NetAddr from) {
    const std::string_view text = wire.substr(0, wire.find('\0'));
    std::string reply;
    bool have_reply = false;
    SimFault fault = SimFault::none;
    uint32_t delay = 0;
    std::function<void(const SimRequest&)> hook;
    if (m_has_hook.load()) {
        std::lock_guard<std::mutex> lock(m_mutex);
        hook = m_hook;
    }
    const bool keep = m_log_jobs.load() || !is_packet(wire);
    if (keep || hook) {
        SimRequest r;
        r.ticks = arrival_ticks(m_loop->handling_at);
        r.head = head;
        r.tcp = tcp;
        r.port = port;
        r.text = std::string(text);
        r.bytes = wire.size();
        r.from = from;
        if (keep) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_log.push_back(r);
        }
        if (hook) hook(r);
    }
    if (job_message(fd, tcp, head, wire, text, from)) return;
    const std::string t(text);
    if (is_command(t)) {
        std::lock_guard<std::mutex> lock(m_mutex);
        script_command(head, t);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_run[head - 1].silent) return;
        auto it = m_replies.find(t);
        if (it != m_replies.end()) {
            reply = it->second;
            have_reply = true;
        } else if (height_reply(t, &reply)) {
            have_reply = !reply.empty();
        } else if (params_reply(t, &reply)) {
            have_reply = true;
        } else {
            if (is_status_query(t)) script_query(head);
            have_reply = status_reply(head, t, &reply);
        }
        if (!m_faults.empty()) {
            fault = m_faults.front().first;
            delay = m_faults.front().second;
            m_faults.pop_front();
        }
    }
    std::string bytes = reply + std::string(m_opt.reply_nul ? 1 : 0, '\0');
    switch (fault) {
    case SimFault::none: break;
    case SimFault::no_reply: return;
    case SimFault::late_reply: break;
    case SimFault::malformed: bytes = std::string("(12;-3)", 8); have_reply = true; break;
    case SimFault::busy: bytes = std::string("machine is busy", 16); have_reply = true; break;
    case SimFault::no_nul: bytes = reply; break;
    case SimFault::full_buffer:
        bytes = reply;
        bytes.resize(kEngineReplyBuffer, 'x');
        break;
    case SimFault::empty:
        if (!tcp) send_reply(fd, false, from, std::string());
        return;
    case SimFault::tcp_close:
        if (tcp) close_conn(fd);
        return;
    }
    if (!have_reply) return;
    if (fault == SimFault::late_reply) {
        m_later.push_back({vorn::ticks_ms() + delay, fd, tcp, from, bytes});
        return;
    }
    send_reply(fd, tcp, from, bytes);
}

// Every datagram waiting on the ready UDP sockets, handled in the order the kernel took them in
// across heads: read head by head, a burst that queued while the machine was busy would come
// out reordered. One call takes a whole batch with the senders and arrival stamps, so a
// datagram costs no call that finds nothing.
void MachineSim::read_datagrams() {
    Loop& L = *m_loop;
    // One head with something to read: its datagrams come in their own order, one per wait
    // (the wait reports the socket again while more are queued), with no batch to sort.
    if (std::count(L.udp_ready.begin(), L.udp_ready.end(), 1) == 1) {
        const size_t u = static_cast<size_t>(std::find(L.udp_ready.begin(), L.udp_ready.end(), 1) - L.udp_ready.begin());
        const int fd = m_udp[u].first;
        L.arena.clear();
        if (::recvmmsg(fd, L.msgs, 1, MSG_DONTWAIT, nullptr) == 1) {
            const Loop::Datagram d = L.take(0, fd, m_udp[u].second);
            L.handling_at = &d.at;
            handle(fd, false, d.head, m_opt.udp_port, std::string_view(L.arena).substr(d.offset, d.length), d.from);
            L.handling_at = nullptr;
        }
        return;
    }
    L.got.clear();
    L.arena.clear();
    for (size_t u = 0; u < m_udp.size(); ++u) {
        if (!L.udp_ready[u]) continue;
        const int fd = m_udp[u].first;
        for (int round = 0; round < 4; ++round) {  // bounded: a flood still lets the rest of the loop run
            int n = ::recvmmsg(fd, L.msgs, kBatch, MSG_DONTWAIT, nullptr);
            if (n <= 0) break;
            for (int i = 0; i < n; ++i) L.got.push_back(L.take(static_cast<unsigned>(i), fd, m_udp[u].second));
            if (static_cast<unsigned>(n) < kBatch) break;
        }
    }
    if (L.got.size() > 1)
        std::stable_sort(L.got.begin(), L.got.end(), [](const Loop::Datagram& a, const Loop::Datagram& b) {
            return a.at.tv_sec != b.at.tv_sec ? a.at.tv_sec < b.at.tv_sec : a.at.tv_nsec < b.at.tv_nsec;
        });
    for (const Loop::Datagram& d : L.got) {
        L.handling_at = &d.at;
        handle(d.fd, false, d.head, m_opt.udp_port, std::string_view(L.arena).substr(d.offset, d.length), d.from);
    }
    L.handling_at = nullptr;
}

// The connections poll found ready: their bytes join what each already holds, and every whole
// message at the front is handled. Texts end at their NUL; job packets by their own structure.
void MachineSim::read_connections() {
    Loop& L = *m_loop;
    for (size_t i = 0; i < m_conns.size(); ++i) {
        if (std::find(L.ready_conns.begin(), L.ready_conns.end(), m_conns[i].fd) == L.ready_conns.end()) continue;
        char buf[2048];
        int n = vorn::net_recv(m_conns[i].fd, buf, sizeof buf);
        if (n == vorn::kNetWouldBlock) continue;
        if (n <= 0) {
            close_conn(m_conns[i].fd);
            --i;
            continue;
        }
        // Whole messages are handled where they were received; only a message not yet whole is
        // kept, and the next bytes join it in the frame buffer.
        const int fd = m_conns[i].fd;
        std::string_view in(buf, static_cast<size_t>(n));
        if (!m_conns[i].pending.empty()) {
            L.frame.swap(m_conns[i].pending);
            L.frame.append(in);
            m_conns[i].pending.clear();
            in = L.frame;
        }
        bool closed = false;
        for (size_t z; !in.empty() && (z = sim_frame_length(in)) != 0; in.remove_prefix(z)) {
            handle(fd, true, m_conns[i].head, m_conns[i].port, in.substr(0, z), m_conns[i].from);
            if (i >= m_conns.size() || m_conns[i].fd != fd) {  // closed by a fault
                closed = true;
                break;
            }
        }
        if (closed) {
            --i;
            continue;
        }
        m_conns[i].pending.assign(in);
    }
}

void MachineSim::run() {
    Loop& L = *m_loop;
    L.watch(m_wake[0]);
    for (auto& u : m_udp) L.watch(u.first);
    if (m_opt.tcp_accept)
        for (auto& l : m_listen) L.watch(std::get<0>(l));
    L.udp_ready.assign(m_udp.size(), 0);
    L.listen_ready.assign(m_listen.size(), 0);
    for (;;) {
        if (m_sockets_changed) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_watched.clear();
            for (auto& u : m_udp) m_watched.push_back(u.first);
            if (m_opt.tcp_accept)
                for (auto& l : m_listen) m_watched.push_back(std::get<0>(l));
            for (Conn& c : m_conns) m_watched.push_back(c.fd);
            m_sockets_changed = false;
        }
        m_later_count.store(m_later.size());
        m_handling.store(0);
        int wait = 50;
        uint32_t now = vorn::ticks_ms();
        for (const Later& l : m_later) {
            int left = static_cast<int>(static_cast<int32_t>(l.due - now));
            wait = std::max(0, std::min(wait, left));
        }
        int ready_count = ::epoll_wait(L.epoll, L.events, kEvents, wait);
        if (ready_count > 0) m_handling.store(1);
        // Only the sockets found ready are read: a job of many packets costs no idle calls.
        std::fill(L.udp_ready.begin(), L.udp_ready.end(), 0);
        std::fill(L.listen_ready.begin(), L.listen_ready.end(), 0);
        L.ready_conns.clear();
        for (int e = 0; e < ready_count; ++e) {
            const int fd = L.events[e].data.fd;
            if (fd == m_wake[0]) return;
            auto u = std::find_if(m_udp.begin(), m_udp.end(), [fd](const auto& x) { return x.first == fd; });
            auto l = std::find_if(m_listen.begin(), m_listen.end(), [fd](const auto& x) { return std::get<0>(x) == fd; });
            if (u != m_udp.end()) L.udp_ready[static_cast<size_t>(u - m_udp.begin())] = 1;
            else if (l != m_listen.end()) L.listen_ready[static_cast<size_t>(l - m_listen.begin())] = 1;
            else L.ready_conns.push_back(fd);
        }

        now = vorn::ticks_ms();
        for (size_t i = 0; i < m_later.size();) {
            if (static_cast<int32_t>(now - m_later[i].due) >= 0) {
                Later l = m_later[i];
                m_later.erase(m_later.begin() + static_cast<long>(i));
                send_reply(l.fd, l.tcp, l.to, l.bytes);
            } else {
                ++i;
            }
        }
        read_datagrams();
        for (size_t k = 0; k < m_listen.size(); ++k) {
            if (!L.listen_ready[k]) continue;
            const auto& l = m_listen[k];
            vorn::NetAddr from;
            int c = vorn::net_accept(std::get<0>(l), &from);
            if (c < 0) continue;
            m_conns.push_back({c, std::get<1>(l), std::get<2>(l), {}, from});
            L.watch(c);
            m_sockets_changed = true;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_accepted;
        }
        read_connections();
    }
}

}  // namespace vorn_test

// ---- The job receiver, the status side and the second controller ----

namespace vorn_test {
namespace {

int32_t get_i32(std::string_view b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
float get_f32(std::string_view b, size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t wire_crc(std::string_view b, size_t at) {
    return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
uint16_t crc_of(std::string_view b, size_t n) { return crc16_modbus(reinterpret_cast<const unsigned char*>(b.data()), n); }

// Walks a binary packet: the end of its records (where the closing index starts), or 0 while
// incomplete, or npos when it cannot be a packet.
size_t binary_records_end(std::string_view p) {
    if (p.size() < 5) return 0;
    int32_t open = get_i32(p, 1);
    size_t pos = 5;
    int32_t records = 0;
    for (;;) {
        if (p.size() >= pos + 6 && get_i32(p, pos) == open + records && pos > 5 && crc_of(p, pos + 4) == wire_crc(p, pos + 4))
            return pos;
        if (pos >= p.size()) return 0;
        unsigned char t = static_cast<unsigned char>(p[pos]);
        size_t len = t == 1 ? 10 : t == 2 ? 9 : t == 3 ? 18 : 0;
        if (len == 0) return std::string::npos;
        if (p.size() < pos + len) return 0;
        pos += len;
        ++records;
        if (pos > 1440) return std::string::npos;
    }
}

bool starts(const std::string& s, const char* w) { return s.rfind(w, 0) == 0; }

// A coordinate as the transfer writes it ("-12.345," : a sign, digits and a point) is read as
// an integer over a power of ten: one correctly rounded division of two exact numbers, so the
// same double from_chars gives, at a fraction of its cost. Anything else goes to from_chars.
std::from_chars_result read_decimal(const char* p, const char* end, double* v) {
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const char* q = p;
    const bool neg = q < end && *q == '-';
    if (neg) ++q;
    uint64_t n = 0;
    int digits = 0, decimals = -1;
    for (; q < end; ++q) {
        if (*q >= '0' && *q <= '9') {
            n = n * 10 + static_cast<uint64_t>(*q - '0');
            ++digits;
            if (decimals >= 0) ++decimals;
        } else if (*q == '.' && decimals < 0) {
            decimals = 0;
        } else {
            break;
        }
    }
    if (digits == 0 || digits > 15 || decimals == 0 || q == end || *q != ',') return std::from_chars(p, end, *v);
    const double a = static_cast<double>(n) / kTens[decimals < 0 ? 0 : decimals];
    *v = neg ? -a : a;
    return {q, std::errc()};
}

// The kind and pen of an entry: a few digits before a comma, read in place; anything else
// goes to from_chars.
std::from_chars_result read_int(const char* p, const char* end, int* v) {
    int n = 0;
    const char* q = p;
    for (; q < end && q - p < 9 && *q >= '0' && *q <= '9'; ++q) n = n * 10 + (*q - '0');
    if (q == p || q == end || *q != ',') return std::from_chars(p, end, *v);
    *v = n;
    return {q, std::errc()};
}

// One entry "(kind,pen,x,y,..." of a text packet, read without the C library's scanf: a long
// job is thousands of packets, and the machine's answer waits on this.
bool text_entry(const char* p, const char* end, int* kind, int* pen, double* x, double* y) {
    if (p >= end || *p++ != '(') return false;
    auto field = [&](auto* v) {
        std::from_chars_result r;
        if constexpr (std::is_same_v<decltype(v), double*>) r = read_decimal(p, end, v);
        else r = read_int(p, end, v);
        if (r.ec != std::errc() || r.ptr >= end || *r.ptr != ',') return false;
        p = r.ptr + 1;
        return true;
    };
    return field(kind) && field(pen) && field(x) && field(y);
}

}  // namespace

size_t sim_frame_length(std::string_view p) {
    if (p.empty()) return 0;
    if (static_cast<unsigned char>(p[0]) == kBinStart) {
        size_t end = binary_records_end(p);
        if (end == std::string::npos) return p.size();  // garbage: taken as one bad message
        return end == 0 ? 0 : end + 6;
    }
    if (p[0] == '[') {
        size_t lt = p.find('<');
        if (lt == std::string::npos) return 0;
        return p.size() >= lt + 5 ? lt + 5 : 0;
    }
    size_t z = p.find('\0');
    return z == std::string::npos ? 0 : z + 1;
}

void MachineSim::set_job_fault(int message, JobFault f, uint32_t delay_ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_job_faults[message] = {f, delay_ms};
}

std::vector<int> MachineSim::completed_jobs(int head) const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return head >= 1 && head <= 4 ? m_jobs[head - 1].completed : std::vector<int>();
}

int MachineSim::job_messages() const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_job_messages;
}

void MachineSim::set_job_offset(double dx, double dy) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_job_dx = dx;
    m_job_dy = dy;
}

void MachineSim::set_status(int head, const SimStatus& st) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status[std::clamp(head, 1, 4) - 1] = st;
}

SimStatus MachineSim::status(int head) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_status[std::clamp(head, 1, 4) - 1];
}

namespace {

std::string echo_text(int32_t k) {
    char b[16];
    b[0] = '[';
    char* e = std::to_chars(b + 1, b + sizeof b - 1, k).ptr;
    *e++ = ']';
    return std::string(b, static_cast<size_t>(e - b));
}

// The entries "(...)(...)...(...)" of a text packet, none holding a parenthesis, counted into
// *count; false when they are not that. Counting the parentheses and the ")(" joins sixteen
// bytes at a time finds both: n entries have n of each and n - 1 joins.
bool count_entries(std::string_view e, int* count) {
    if (e.empty()) return true;
    size_t opens = 0, closes = 0, joins = 0, i = 0;
#ifdef __SSE2__
    // Each byte lane counts its matches (a match compares as -1, subtracted); the lanes are
    // summed before any of them can pass 255.
    const __m128i open = _mm_set1_epi8('('), close = _mm_set1_epi8(')'), zero = _mm_setzero_si128();
    auto sum = [&](__m128i lanes) {
        const __m128i s = _mm_sad_epu8(lanes, zero);
        return static_cast<size_t>(_mm_cvtsi128_si32(s)) + static_cast<size_t>(_mm_extract_epi16(s, 4));
    };
    while (i + 17 <= e.size()) {
        __m128i o = zero, c = zero, j = zero;
        for (int round = 0; round < 255 && i + 17 <= e.size(); ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.data() + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(e.data() + i + 1));
            const __m128i is_close = _mm_cmpeq_epi8(v, close);
            o = _mm_sub_epi8(o, _mm_cmpeq_epi8(v, open));
            c = _mm_sub_epi8(c, is_close);
            j = _mm_sub_epi8(j, _mm_and_si128(is_close, _mm_cmpeq_epi8(next, open)));
        }
        opens += sum(o);
        closes += sum(c);
        joins += sum(j);
    }
#endif
    for (; i < e.size(); ++i) {
        opens += e[i] == '(';
        closes += e[i] == ')';
        joins += e[i] == ')' && i + 1 < e.size() && e[i + 1] == '(';
    }
    if (e.front() != '(' || e.back() != ')' || opens != closes || opens != joins + 1) return false;
    *count = static_cast<int>(opens);
    return true;
}

// The points of a job packet as they are on the wire (the transfer's offsets still in), each
// with its pen, -1 where the cut goes on, into *pts unless it is null; *count how many, *open
// and *close its indexes. False when the check bytes or the structure are wrong. Check bytes
// first (high byte first), then the entries.
bool read_packet(std::string_view wire, int32_t* open, int32_t* close, int* count, std::vector<std::pair<int, SimPoint>>* pts) {
    if (pts) pts->clear();
    *count = 0;
    if (static_cast<unsigned char>(wire[0]) == kBinStart) {
        size_t end = binary_records_end(wire);
        if (end == 0 || end == std::string::npos || wire.size() != end + 6) return false;
        *open = get_i32(wire, 1);
        *close = get_i32(wire, end);
        for (size_t pos = 5; pos < end; ++*count) {
            if (!pts) {  // the walk above has checked every record's length
                unsigned char t = static_cast<unsigned char>(wire[pos]);
                pos += t == 1 ? 10 : t == 2 ? 9 : 18;
                continue;
            }
            unsigned char t = static_cast<unsigned char>(wire[pos]);
            SimPoint sp;
            int pen = -1;
            if (t == 1) {
                pen = static_cast<unsigned char>(wire[pos + 1]);
                sp.x = get_f32(wire, pos + 2);
                sp.y = get_f32(wire, pos + 6);
                pos += 10;
            } else if (t == 2) {
                sp.x = get_f32(wire, pos + 1);
                sp.y = get_f32(wire, pos + 5);
                pos += 9;
            } else {
                sp.arc_dir = static_cast<unsigned char>(wire[pos + 1]);
                sp.x = get_f32(wire, pos + 2);
                sp.y = get_f32(wire, pos + 6);
                sp.cx = get_f32(wire, pos + 10);
                sp.cy = get_f32(wire, pos + 14);
                pos += 18;
            }
            pts->emplace_back(pen, sp);
        }
        return true;
    }
    size_t lt = wire.find('<');
    if (lt == std::string::npos || wire.size() != lt + 5 || wire[lt + 3] != '>' || crc_of(wire, lt) != wire_crc(wire, lt + 1))
        return false;
    const std::string_view body = wire.substr(0, lt);
    const size_t a = body.find(']');
    const size_t b = body.rfind('[');
    *open = *close = 0;
    std::from_chars(body.data() + 1, body.data() + body.size(), *open);
    std::from_chars(body.data() + b + 1, body.data() + body.size(), *close);
    // On arrival the entries are only counted, as the echo needs; their numbers are read when a
    // test asks for the job, and a packet whose numbers do not read is counted there.
    if (!pts) return a < b ? count_entries(body.substr(a + 1, b - a - 1), count) : true;
    for (size_t pos = a + 1; pos < b;) {
        size_t e = body.find(')', pos);
        if (e == std::string::npos || e > b || body[pos] != '(') return false;
        int kind = 0, pen = 0;
        double x = 0, y = 0;
        if (!text_entry(body.data() + pos, body.data() + e, &kind, &pen, &x, &y)) return false;
        SimPoint sp;
        sp.x = x;
        sp.y = y;
        pts->emplace_back(kind == 0 ? pen : -1, sp);
        ++*count;
        pos = e + 1;
    }
    return true;
}

}  // namespace

SimJob MachineSim::job(int head) const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    const JobState& js = m_jobs[std::clamp(head, 1, 4) - 1];
    SimJob job = js.job;
    std::vector<std::pair<int, SimPoint>> pts;
    for (const Taken& t : js.taken) {
        int32_t open = 0, close = 0;
        int count = 0;
        if (!read_packet(std::string_view(js.taken_bytes).substr(t.offset, t.length), &open, &close, &count, &pts))
            ++job.unreadable;
        for (const auto& pp : pts) {
            SimPoint sp = pp.second;
            sp.x -= t.dx;
            sp.y -= t.dy;
            if (sp.arc_dir >= 0) {
                sp.cx -= t.dx;
                sp.cy -= t.dy;
            }
            if (pp.first >= 0 || job.plines.empty()) job.plines.push_back({std::max(pp.first, 0), {}});
            job.plines.back().pts.push_back(sp);
        }
    }
    return job;
}

// How long a job's link may stay silent before the machine takes it for abandoned: longer than
// the transfer's ten tries of a packet over UDP.
constexpr uint32_t kJobLinkQuietMs = 5000;

bool MachineSim::held_by_other(const JobState& js, int fd, bool tcp, vorn::NetAddr from) {
    if (!js.started || js.ended) return false;
    const bool same = tcp ? js.owner_tcp && js.owner_fd == fd
                          : !js.owner_tcp && js.owner_from.ip == from.ip && js.owner_from.port == from.port;
    if (same) return false;
    const bool open = !js.owner_tcp || js.owner_fd >= 0;
    return open && !vorn::ticks_passed(js.heard, kJobLinkQuietMs);
}

bool MachineSim::job_message(int fd, bool tcp, int head, std::string_view wire, std::string_view text, vorn::NetAddr from) {
    const bool hello = text == "hpgl1" || text == "sbin1";
    const bool packet = is_packet(wire);
    const bool trailer = text.starts_with("end") || text.starts_with("page");
    if (!hello && !packet && !trailer) return false;

    // A packet is checked before the lock; its points are read when a test asks for the job.
    int32_t open = 0, close = 0;
    int count = 0;
    const bool crc_ok = packet && read_packet(wire, &open, &close, &count, nullptr);

    std::string reply;
    bool answer = true;
    JobFault fault = JobFault::none;
    uint32_t delay = 0;
    bool take = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_job_faults.empty()) {
            auto f = m_job_faults.find(m_job_messages);
            if (f != m_job_faults.end()) {
                fault = f->second.first;
                delay = f->second.second;
            }
        }
        ++m_job_messages;
        if (fault == JobFault::no_start_flag || fault == JobFault::tcp_close || fault == JobFault::long_echo ||
            fault == JobFault::hostile_echo)
            take = false;
        JobState& js = m_jobs[head - 1];
        const bool held = held_by_other(js, fd, tcp, from);
        if (!held) js.heard = vorn::ticks_ms();
        if (held) {
            // A controller takes one job at a time: another link's handshake is refused as a
            // busy machine refuses it, and its packets and trailers are not taken in.
            reply = hello ? "machine is busy" : "have not receive start flag";
        } else if (hello) {
            if (take) {
                std::string bytes = std::move(js.taken_bytes);  // their capacity serves the next job
                std::vector<Taken> taken = std::move(js.taken);
                std::vector<int> completed = std::move(js.completed);
                bytes.clear();
                taken.clear();
                js = JobState{};
                js.taken_bytes = std::move(bytes);
                js.taken = std::move(taken);
                js.completed = std::move(completed);
                js.started = true;
                js.job.binary = text == "sbin1";
                js.job.handshakes = 1;
                m_run[head - 1].mark = 0;
                js.owner_tcp = tcp;
                js.owner_fd = tcp ? fd : -1;
                js.owner_from = from;
                js.heard = vorn::ticks_ms();
            }
            reply = fault == JobFault::bad_handshake ? "hpgl0" : std::string(text);
        } else if (trailer) {
            if (take) {
                js.job.trailers.emplace_back(text);
                if (js.started && !js.ended && text.starts_with("end")) {
                    js.completed.push_back(js.job.next_index);
                    js.ended = true;  // a trailer sent again completes nothing more
                }
                script_job_received(head);
            }
            answer = m_status[head - 1].board_date >= 6220406 && fault != JobFault::no_endok;
            reply = text.starts_with("page") ? "pageok" : "endok";
        } else if (!js.started) {
            reply = "have not receive start flag";
        } else if (!crc_ok) {
            ++js.job.bad_crc;
            answer = false;
        } else if (open == js.last_open) {
            // The same packet again: its echo was lost. Echo it again, take nothing in.
            ++js.job.resends;
            reply = js.last_echo;
        } else if (open != js.job.next_index || close != open + count) {
            reply = echo_text(js.job.next_index);
        } else {
            if (take) {
                js.taken.push_back({js.taken_bytes.size(), wire.size(), m_job_dx, m_job_dy});
                js.taken_bytes.append(wire);
                ++js.job.packets;
                js.job.next_index = close;
                js.last_open = open;
                js.last_echo = echo_text(close);
            }
            reply = echo_text(fault == JobFault::wrong_echo ? close - 1 : close);
        }
    }
    switch (fault) {
    case JobFault::no_echo: answer = false; break;
    case JobFault::no_start_flag: reply = "have not receive start flag"; break;
    case JobFault::long_echo: reply = std::string(60, '9'); break;
    case JobFault::hostile_echo: reply = kHostileEcho; break;
    case JobFault::tcp_close:  // nothing was taken in
        if (tcp) close_conn(fd);
        return true;
    default: break;
    }
    if (answer) {
        if (fault != JobFault::echo_no_nul && m_opt.reply_nul) reply.push_back('\0');
        if (fault == JobFault::late_echo) m_later.push_back({vorn::ticks_ms() + delay, fd, tcp, from, reply});
        else send_reply(fd, tcp, from, reply);
    }
    return true;
}

// Status queries answered in their exact reply shapes. Called with m_mutex held.
bool MachineSim::status_reply(int head, const std::string& text, std::string* reply) {
    label_script_due(head - 1);
    const SimStatus& st = m_status[head - 1];
    auto list = [](const int* v, int n) {
        std::string s = "(";
        for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
        return s + ")";
    };
    int a = 0, b = 0;
    bool known = true;
    if (std::sscanf(text.c_str(), "que%d(%d)", &a, &b) == 2) {
        int rh = st.reply_head ? st.reply_head : a;
        int rk = st.reply_kind ? st.reply_kind : b;
        std::string prefix = "qbk" + std::to_string(rh) + std::to_string(rk);
        auto it = st.que.find(b);
        if (it != st.que.end()) *reply = prefix + list(it->second.data(), static_cast<int>(it->second.size()));
        else *reply = prefix + list(st.values, 30);
    } else if (text == "ms21" || text == "ms22") {
        *reply = list(st.values, 15);
    } else if (starts(text, "msg1(") || starts(text, "msg2(")) {
        *reply = list(st.values, 13);
    } else if (text == "sts") {
        *reply = list(st.values + 2, 6);
    } else if (text == "idx") {
        int v[10] = {st.values[11], 0, st.values[12], 0, 0, 0, 0, 0, 0, 0};
        *reply = list(v, 10);
    } else if (text == "pos") {
        int v[5] = {st.values[0], st.values[1], 0, 0, 0};
        *reply = list(v, 5);
    } else if (text == "pg0") {
        *reply = "(" + std::to_string(st.page) + ",0)";
    } else if (std::sscanf(text.c_str(), "greg(%d)", &a) == 1) {
        auto it = st.registers.find(a);
        auto scripted = st.greg_replies.find(a);
        int v = it != st.registers.end() ? it->second : a == 121 ? st.board_date : a == 134 ? st.board_id : 0;
        if (scripted != st.greg_replies.end()) *reply = scripted->second;
        else if (it == st.registers.end() && a != 121 && a != 134 && st.get_unset) *reply = "get ";
        else *reply = "reg(" + std::to_string(a) + "," + std::to_string(v) + ")";
    } else if (std::sscanf(text.c_str(), "sreg(%d,%d)", &a, &b) == 2) {
        auto scripted = st.sreg_replies.find(a);
        if (scripted != st.sreg_replies.end()) {
            *reply = scripted->second;
        } else {
            m_status[head - 1].registers[a] = b;
            *reply = "reg(" + std::to_string(a) + "," + std::to_string(b) + ")";
        }
    } else {
        known = false;
    }
    if (known && st.busy) *reply = "machine is busy";
    return known;
}

// ---- table height ----

void MachineSim::set_height(const Height& h) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_height = h;
}

MachineSim::Height MachineSim::height() const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_height;
}

bool MachineSim::height_reply(const std::string& text, std::string* reply) {
    int i = 0, j = 0, v = 0;
    char end = 0;
    if (text == "gpr(0)" || text == "spr(0)") {
        *reply = m_height.open_reply;
    } else if (text == "ghs") {
        const int* g = m_height.ghs;
        *reply = "ghs(" + std::to_string(g[0]) + "," + std::to_string(g[1]) + "," + std::to_string(g[2]) + "," +
                 std::to_string(g[3]) + "," + std::to_string(g[4]) + ")";
    } else if (std::sscanf(text.c_str(), "ght(%d,%d%c", &i, &j, &end) == 3 && end == ')') {
        auto it = m_height.points.find({i, j});
        int h = it != m_height.points.end() ? it->second : 0;
        *reply = "ght(" + std::to_string(i) + "," + std::to_string(j) + "," + std::to_string(h) + ")";
    } else if (std::sscanf(text.c_str(), "sht(%d,%d,%d%c", &i, &j, &v, &end) == 4 && end == ')') {
        m_height.points[{i, j}] = v;
        *reply = m_height.set_reply;
    } else {
        return false;
    }
    return true;
}

// ---- end table height ----

// ---- parameter blocks ----

std::map<int, std::vector<int>> controller_param_blocks() {
    // Speeds and lengths in hundredths, scales in ten-thousandths, list choices as the
    // controller codes them; a value sent twice in a block (or a fixed 360 or 0) is repeated.
    return {
        {1, {0, 0, 1, 0, 0, 0, 0, 0, 0}},
        {2, {3200, 3200, 1600, 1000, 500, 1600, 500, 500}},
        {3, {30000, 20000, 1000, 500, 300, 1000, 300, 300}},
        {4, {2500, 1600, 50, 360, 360, 50, 0, 50}},
        {5, {1, 0, 0, 1, 0, 0, 0, 0, 0}},
        {6, {3, 0, 0, 0, 0, 0, 0, 0}},
        {7, {500, 500, 500, 500, 1000, 1000, 1000, 1000}},
        {8, {10, 10, 10, 10, 0, 0, 0, 0}},
        {9, {100, 100, 100, 0, 0, 0, 0, 50, 50}},
        {10, {150, 150, 150, 0, 0, 0, 0, 0, 0}},
        {11, {200, 200, 0, 0, 0, 0, 0, 0, 0}},
        {12, {1, 0, 0, 0, 0, 2000, 2000, 0, 0}},
        {13, {0, 0, 0, 0, 0, 0, 0, 0, 1000}},
        {14, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {15, {0, 0, 500, 0, 500, 0, 0, 0, 0}},
        {16, {0, 0, 0, 0, 0, 10000, 10000, 10000, 0}},
        {17, {4, 1, 1, 0, 0, 0, 0, 0, 0}},
        {18, {1, 0, 300, 0, 1, 1, 0, 0, 0}},
        {19, {0, 0, 0, 1, 0, 0, 550, 0, 0}},
        {20, {0, 0, 0, 0, 0, 0}},
    };
}

void MachineSim::set_params(const Params& p) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_params = p;
}

MachineSim::Params MachineSim::params() const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_params;
}

bool MachineSim::params_reply(const std::string& text, std::string* reply) {
    int n = 0;
    char end = 0;
    if (text.rfind("spr(", 0) == 0 && std::sscanf(text.c_str(), "spr(%d%c", &n, &end) == 2) {
        auto scripted = m_params.set_replies.find(n);
        *reply = scripted != m_params.set_replies.end() ? scripted->second : m_params.set_reply;
        if (n == 999 || scripted != m_params.set_replies.end()) return true;
        std::vector<int> values;
        size_t pos = text.find(',');
        while (pos != std::string::npos) {
            values.push_back(std::atoi(text.c_str() + pos + 1));
            pos = text.find(',', pos + 1);
        }
        m_params.blocks[n] = values;
        return true;
    }
    if (std::sscanf(text.c_str(), "gpr(%d%c", &n, &end) == 2 && end == ')' && n > 0) {
        auto scripted = m_params.get_replies.find(n);
        if (scripted != m_params.get_replies.end()) {
            *reply = scripted->second;
            return true;
        }
        *reply = m_params.get_prefix + std::to_string(n);
        for (int v : m_params.blocks[n]) *reply += "," + std::to_string(v);
        *reply += ")";
        return true;
    }
    return false;
}

// ---- end parameter blocks ----

// ---- The second controller ----

EthSim::EthSim(uint32_t ip, int port) {
    if (!vorn::is_loopback(ip) || ::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_ok = false;
        return;
    }
    m_listen = vorn::net_socket(vorn::NetKind::tcp);
    vorn::net_reuse_address(m_listen);
    if (m_listen < 0 || vorn::net_bind_to(m_listen, {ip, port}) != 0 || vorn::net_listen(m_listen, 4) != 0) {
        m_ok = false;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

EthSim::~EthSim() {
    if (m_thread.joinable()) {
        char c = 'q';
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    vorn::net_close(m_listen);
    for (int w : m_wake)
        if (w >= 0) ::close(w);
}

void EthSim::set_position(int32_t raw_x, int32_t raw_y, int status) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_x = raw_x;
    m_y = raw_y;
    m_st = status;
}
void EthSim::force_reply_length(int n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_len = n;
}
void EthSim::force_first_byte(int b) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_first = b;
}
std::vector<std::string> EthSim::frames() const {
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        pollfd p{m_listen, POLLIN, 0};
        bool waiting = ::poll(&p, 1, 0) > 0;  // looked at before the busy flag, as MachineSim does
        if ((!waiting && m_busy.load() == 0) || vorn::ticks_passed(t0, 10000)) break;
        vorn::sleep_ms(1);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

void EthSim::run() {
    for (;;) {
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        m_busy.store(0);
        ::poll(fds, 2, 50);
        if (fds[0].revents & POLLIN) return;
        m_busy.store(1);
        int c = vorn::net_accept(m_listen, nullptr);
        if (c < 0) continue;
        // One frame per connection: its length byte says how much to read. A client may connect
        // well before it sends (a window test connects, then clicks), so the wait is generous.
        std::string f;
        uint32_t t0 = vorn::ticks_ms();
        while (!vorn::ticks_passed(t0, 2000)) {
            char buf[64];
            if (!vorn::net_wait_readable(c, 10)) continue;
            int n = vorn::net_recv(c, buf, sizeof buf);
            if (n <= 0) break;
            f.append(buf, static_cast<size_t>(n));
            if (!f.empty() && f.size() >= static_cast<unsigned char>(f[0])) break;
        }
        std::string out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(f);
            apply_move(f);
            if (f.size() >= 2 && static_cast<unsigned char>(f[1]) == 35) {
                out.assign(12, '\0');
                out[2] = static_cast<char>(m_st);
                std::memcpy(&out[4], &m_x, 4);
                std::memcpy(&out[8], &m_y, 4);
            } else {
                out = std::string{3, static_cast<char>(m_st), 0};
            }
            if (m_len > 0) out.resize(static_cast<size_t>(m_len), '\0');
            if (m_first >= 0 && !out.empty()) out[0] = static_cast<char>(m_first);
        }
        vorn::net_send(c, out.data(), out.size());
        vorn::sleep_ms(5);
        vorn::net_close(c);
    }
}

}  // namespace vorn_test

// ---- cutter states of the job starts ----

namespace vorn_test {

void MachineSim::set_cutter_script(int head, const SimCutterScript& script) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const int h = std::clamp(head, 1, 4) - 1;
    m_scripts[h] = script;
    m_count_1049[h] = 0;
}

void MachineSim::script_command(int head, const std::string& text) {
    const int h = std::clamp(head, 1, 4) - 1;
    label_script_command(h, text);
    const SimCutterScript& sc = m_scripts[h];
    int* v = m_status[h].values;
    if (text == "cmd(1049)") {
        if (sc.cutsts_after_1049 >= 0 && ++m_count_1049[h] >= sc.count_1049) v[23] = sc.cutsts_after_1049;
    } else if (text == "cmd(1050)" || text == "cmd(1051)") {
        if (sc.cutsts_after_switch >= 0) v[23] = sc.cutsts_after_switch;
    } else if (text == "cmd(1002)") {
        if (sc.job_feedback && sc.feedback_after_start >= 0) v[7] = sc.feedback_after_start;
        if (sc.run_step > 0) {
            // A paused page goes on where it stopped; otherwise the page starts from its top.
            if (!m_run[h].cutting || v[5] == 0) v[11] = 0;
            m_run[h].cutting = true;
            v[3] = 1;
            v[5] = 0;
        }
    } else if (text == "cmd(1005)") {
        if (m_run[h].cutting) v[5] = 1;
    } else if (starts(text, "cmd(1086,")) {
        if (sc.feedback_after_label >= 0) v[7] = sc.feedback_after_label;
    } else if (sc.follow_moves && text == "cmd(1040)") {
        v[0] = v[1] = 0;
    } else if (sc.follow_moves && starts(text, "cmd(1036,")) {
        double x = 0, y = 0;
        // Hundredths of a millimetre; the combined reply gives thousandths.
        if (std::sscanf(text.c_str(), "cmd(1036,%lf,%lf)", &x, &y) == 2) {
            v[0] = static_cast<int>(x * 10);
            v[1] = static_cast<int>(y * 10);
        }
    }
}

void MachineSim::script_job_received(int head) {
    const int h = std::clamp(head, 1, 4) - 1;
    if (m_scripts[h].job_feedback) m_status[h].values[7] = 8;
    if (m_scripts[h].run_step > 0) {
        // The page just received replaces the one the head held: its points are those that
        // came since the last trailer (or handshake).
        int* v = m_status[h].values;
        const int next = m_jobs[h].job.next_index;
        v[12] = next - m_run[h].mark;
        m_run[h].mark = next;
        v[11] = 0;
        v[3] = 0;
        v[5] = 0;
        m_run[h].cutting = false;
    }
}

// ---- page runs ----

bool MachineSim::is_status_query(const std::string& t) {
    return starts(t, "que") || t == "ms21" || t == "ms22" || starts(t, "msg1(") || starts(t, "msg2(") || t == "sts" ||
           t == "idx" || t == "pos";
}

void MachineSim::script_query(int head) {
    const int h = std::clamp(head, 1, 4) - 1;
    SimRun& run = m_run[h];
    ++run.answered;
    int* v = m_status[h].values;
    if (!run.cutting || v[5] != 0) return;
    const SimCutterScript& sc = m_scripts[h];
    v[11] = std::min(v[11] + sc.run_step, v[12]);
    if (v[11] >= v[12] && sc.finish_code != 0) {
        v[7] = sc.finish_code;
        v[3] = 0;
        run.cutting = false;
    }
}

void MachineSim::finish_page(int head, int code) {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    const int h = std::clamp(head, 1, 4) - 1;
    int* v = m_status[h].values;
    v[7] = code;
    v[3] = 0;
    v[5] = 0;
    v[11] = v[12];
    m_run[h].cutting = false;
}

void MachineSim::set_silent(int head, bool on) {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_run[std::clamp(head, 1, 4) - 1].silent = on;
}

int MachineSim::answered(int head) const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_run[std::clamp(head, 1, 4) - 1].answered;
}

// ---- end page runs ----

void EthSim::apply_move(const std::string& f) {
    if (f.size() < 10 || static_cast<unsigned char>(f[1]) != 57) return;
    std::memcpy(&m_x, f.data() + 2, 4);
    std::memcpy(&m_y, f.data() + 6, 4);
}

}  // namespace vorn_test

// ---- end cutter states of the job starts ----

// ---- label printer and label head ----

namespace vorn_test {

LabelPrinterSim::LabelPrinterSim(uint32_t ip, int port) {
    if (!vorn::is_loopback(ip) || ::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_ok = false;
        return;
    }
    m_listen = vorn::net_socket(vorn::NetKind::tcp);
    if (m_listen >= 0) vorn::net_reuse_address(m_listen);
    if (m_listen < 0 || vorn::net_bind_to(m_listen, {ip, port}) != 0 || vorn::net_listen(m_listen, 4) != 0) {
        m_ok = false;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

LabelPrinterSim::~LabelPrinterSim() {
    if (m_thread.joinable()) {
        char c = 'q';
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    if (m_listen >= 0) vorn::net_close(m_listen);
    for (int w : m_wake)
        if (w >= 0) ::close(w);
}

void LabelPrinterSim::set_status_byte(int b) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = b;
}

std::vector<std::string> LabelPrinterSim::frames() const {
    // The pending-connection look and the open count are taken under the lock the accept
    // holds, so a connection just accepted is never missed by both. The bound only matters
    // when a connection stays open; a loaded machine may take long to close one.
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            pollfd p{m_listen, POLLIN, 0};
            bool waiting = ::poll(&p, 1, 0) > 0;
            if ((!waiting && m_open.load() == 0) || vorn::ticks_passed(t0, 5000)) return m_frames;
        }
        vorn::sleep_ms(1);
    }
}

void LabelPrinterSim::run() {
    struct Open {
        int fd;
        std::string bytes;
        bool answered;
    };
    std::vector<Open> conns;
    for (;;) {
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const Open& c : conns) fds.push_back({c.fd, POLLIN, 0});
        ::poll(fds.data(), fds.size(), 50);
        if (fds[0].revents & POLLIN) break;
        if (fds[1].revents & POLLIN) {
            std::lock_guard<std::mutex> lock(m_mutex);
            int c = vorn::net_accept(m_listen, nullptr);
            if (c >= 0) {
                conns.push_back({c, {}, false});
                m_open.store(static_cast<int>(conns.size()));
            }
        }
        for (size_t i = 0; i < conns.size();) {
            char buf[2048];
            int n = vorn::net_recv(conns[i].fd, buf, sizeof buf);
            if (n == vorn::kNetWouldBlock) {
                ++i;
                continue;
            }
            if (n > 0) {
                conns[i].bytes.append(buf, static_cast<size_t>(n));
                std::lock_guard<std::mutex> lock(m_mutex);
                if (!conns[i].answered && conns[i].bytes == std::string("\x10\x04\x04", 3) && m_status >= 0) {
                    char b = static_cast<char>(m_status);
                    vorn::net_send(conns[i].fd, &b, 1);
                    conns[i].answered = true;
                }
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_frames.push_back(conns[i].bytes);
            }
            vorn::net_close(conns[i].fd);
            conns.erase(conns.begin() + static_cast<long>(i));
            m_open.store(static_cast<int>(conns.size()));
        }
    }
    for (const Open& c : conns) vorn::net_close(c.fd);
}

LabelHeadSim::LabelHeadSim(uint32_t ip) {
    int l = vorn::net_socket(vorn::NetKind::tcp);
    if (!vorn::is_loopback(ip) || ::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0 || l < 0 ||
        vorn::net_bind_to(l, {ip, 0}) != 0 || vorn::net_listen(l, 1) != 0) {
        if (l >= 0) vorn::net_close(l);
        m_ok = false;
        return;
    }
    m_head = vorn::net_socket(vorn::NetKind::tcp);
    vorn::NetAddr at = vorn::net_local_of(l);
    vorn::net_connect(m_head, at);
    vorn::net_wait_writable(m_head, kLoopbackWaitMs);
    for (const uint32_t t0 = vorn::ticks_ms(); m_program < 0 && !vorn::ticks_passed(t0, kLoopbackWaitMs);) {
        m_program = vorn::net_accept(l, nullptr);
        if (m_program < 0) vorn::sleep_ms(5);
    }
    vorn::net_close(l);
    if (m_program < 0 || vorn::net_connect(m_head, at) != vorn::NetConnect::done) {
        m_ok = false;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

LabelHeadSim::LabelHeadSim(vorn::NetAddr server) {
    m_head = vorn::net_socket(vorn::NetKind::tcp);
    if (!vorn::is_loopback(server.ip) || ::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0 || m_head < 0) {
        m_ok = false;
        return;
    }
    vorn::net_connect(m_head, server);
    vorn::net_wait_writable(m_head, kLoopbackWaitMs);
    if (vorn::net_connect(m_head, server) != vorn::NetConnect::done) {
        m_ok = false;
        return;
    }
    m_thread = std::thread([this] { run(); });
}

void LabelHeadSim::disconnect() {
    if (m_thread.joinable()) {
        char c = 'q';
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    if (m_head >= 0) vorn::net_close(m_head);
    m_head = -1;
}

LabelHeadSim::~LabelHeadSim() {
    if (m_thread.joinable()) {
        char c = 'q';
        [[maybe_unused]] ssize_t n = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    if (m_program >= 0) vorn::net_close(m_program);
    if (m_head >= 0) vorn::net_close(m_head);
    for (int w : m_wake)
        if (w >= 0) ::close(w);
}

void LabelHeadSim::set_status_byte(int b) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_status = b;
}

std::string LabelHeadSim::received() const {
    uint32_t t0 = vorn::ticks_ms();
    for (;;) {
        // Everything the program end sent has been read once its peer's queue is empty and
        // the program end has nothing left to send.
        int queued = 0, unsent = 0;
        ::ioctl(m_head, FIONREAD, &queued);
        ::ioctl(m_program, SIOCOUTQ, &unsent);
        if ((queued == 0 && unsent == 0) || vorn::ticks_passed(t0, kLoopbackWaitMs)) break;
        vorn::sleep_ms(1);
    }
    // The head's thread reads and keeps under this lock: bytes gone from the queue are kept.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void LabelHeadSim::clear() {
    received();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
    m_pending.clear();
}

void LabelHeadSim::run() {
    for (;;) {
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {m_head, POLLIN, 0}};
        ::poll(fds, 2, 50);
        if (fds[0].revents & POLLIN) return;
        char buf[2048];
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = vorn::net_recv(m_head, buf, sizeof buf);
        if (n == vorn::kNetWouldBlock) continue;
        if (n <= 0) return;
        m_received.append(buf, static_cast<size_t>(n));
        m_pending.append(buf, static_cast<size_t>(n));
        const std::string q("\x10\x04\x05", 3);
        if (m_pending.size() >= 3 && m_pending.compare(m_pending.size() - 3, 3, q) == 0) {
            m_pending.clear();
            if (m_status >= 0) {
                char b = static_cast<char>(m_status);
                vorn::net_send(m_head, &b, 1);
            }
        }
    }
}

}  // namespace vorn_test

// ---- end label printer and label head ----
