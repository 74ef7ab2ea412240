#include "machine_sim.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>

#include "platform/ticks.h"

namespace vorn_test {
namespace {

constexpr size_t kEngineReplyBuffer = 1000;  // the engine's reply buffer, for the full_buffer fault

bool is_command(const std::string& text) { return text.rfind("cmd(", 0) == 0 || text == "init2"; }

}  // namespace

MachineSim::MachineSim(const Options& o) : m_opt(o) {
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

std::vector<SimRequest> MachineSim::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

int MachineSim::accepted() const {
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

void MachineSim::on_request(std::function<void(const SimRequest&)> f) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hook = std::move(f);
}

bool MachineSim::send_reply(int fd, bool tcp, vorn::NetAddr to, const std::string& bytes) {
    if (tcp) return vorn::net_send(fd, bytes.data(), bytes.size()) == static_cast<int>(bytes.size());
    if (!vorn::is_loopback(to.ip)) return false;  // never anywhere off this machine
    return vorn::net_send_to(fd, bytes.data(), bytes.size(), to) == static_cast<int>(bytes.size());
}

void MachineSim::close_conn(int fd) {
    for (size_t i = 0; i < m_conns.size(); ++i) {
        if (m_conns[i].fd == fd) {
            vorn::net_close(fd);
            m_conns.erase(m_conns.begin() + static_cast<long>(i));
            break;
        }
    }
    m_later.erase(std::remove_if(m_later.begin(), m_later.end(), [fd](const Later& l) { return l.tcp && l.fd == fd; }),
                  m_later.end());
}

void MachineSim::handle(int fd, bool tcp, int head, int port, const std::string& wire, vorn::NetAddr from) {
    SimRequest r;
    r.ticks = vorn::ticks_ms();
    r.head = head;
    r.tcp = tcp;
    r.port = port;
    r.text = wire.substr(0, wire.find('\0'));
    r.bytes = wire.size();
    r.from = from;
    std::string reply;
    bool have_reply = false;
    SimFault fault = SimFault::none;
    uint32_t delay = 0;
    std::function<void(const SimRequest&)> hook;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(r);
        hook = m_hook;
        if (!is_command(r.text)) {
            auto it = m_replies.find(r.text);
            if (it != m_replies.end()) {
                reply = it->second;
                have_reply = true;
            }
            if (!m_faults.empty()) {
                fault = m_faults.front().first;
                delay = m_faults.front().second;
                m_faults.pop_front();
            }
        }
    }
    if (hook) hook(r);
    if (is_command(r.text)) return;
    std::string bytes = reply + std::string(1, '\0');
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

void MachineSim::run() {
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        for (auto& u : m_udp) fds.push_back({u.first, POLLIN, 0});
        for (auto& l : m_listen)
            if (m_opt.tcp_accept) fds.push_back({std::get<0>(l), POLLIN, 0});
        for (Conn& c : m_conns) fds.push_back({c.fd, POLLIN, 0});
        int wait = 50;
        uint32_t now = vorn::ticks_ms();
        for (const Later& l : m_later) {
            int left = static_cast<int>(static_cast<int32_t>(l.due - now));
            wait = std::max(0, std::min(wait, left));
        }
        ::poll(fds.data(), fds.size(), wait);
        if (fds[0].revents & POLLIN) return;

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
        for (auto& u : m_udp) {
            char buf[2048];
            vorn::NetAddr from;
            int n = vorn::net_recv_from(u.first, buf, sizeof buf, &from);
            if (n >= 0) handle(u.first, false, u.second, m_opt.udp_port, std::string(buf, static_cast<size_t>(n)), from);
        }
        if (m_opt.tcp_accept) {
            for (auto& l : m_listen) {
                vorn::NetAddr from;
                int c = vorn::net_accept(std::get<0>(l), &from);
                if (c < 0) continue;
                m_conns.push_back({c, std::get<1>(l), std::get<2>(l), {}, from});
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_accepted;
            }
        }
        for (size_t i = 0; i < m_conns.size(); ++i) {
            char buf[2048];
            int n = vorn::net_recv(m_conns[i].fd, buf, sizeof buf);
            if (n == vorn::kNetWouldBlock) continue;
            if (n <= 0) {
                close_conn(m_conns[i].fd);
                --i;
                continue;
            }
            m_conns[i].pending.append(buf, static_cast<size_t>(n));
            // NUL framing: every complete text is one request.
            for (size_t z; i < m_conns.size() && (z = m_conns[i].pending.find('\0')) != std::string::npos;) {
                std::string wire = m_conns[i].pending.substr(0, z + 1);
                m_conns[i].pending.erase(0, z + 1);
                Conn c = m_conns[i];
                handle(c.fd, true, c.head, c.port, wire, c.from);
                if (i >= m_conns.size() || m_conns[i].fd != c.fd) {  // closed by a fault
                    --i;
                    break;
                }
            }
        }
    }
}

}  // namespace vorn_test
