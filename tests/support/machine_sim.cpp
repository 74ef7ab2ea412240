#include "machine_sim.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/crc16.h"
#include "platform/text.h"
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
    uint32_t t0 = vorn::ticks_ms();
    while (!settled() && !vorn::ticks_passed(t0, 1000)) vorn::sleep_ms(1);
}

std::vector<SimRequest> MachineSim::requests() const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

void MachineSim::log_requests(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log_jobs = on;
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
    const bool packet = !wire.empty() && (wire[0] == '[' || static_cast<unsigned char>(wire[0]) == 0xB7);
    std::string reply;
    bool have_reply = false;
    SimFault fault = SimFault::none;
    uint32_t delay = 0;
    std::function<void(const SimRequest&)> hook;
    bool keep = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        hook = m_hook;
        keep = m_log_jobs || !packet;
    }
    SimRequest r;
    if (keep || hook) {
        r.ticks = vorn::ticks_ms();
        r.head = head;
        r.tcp = tcp;
        r.port = port;
        r.text = wire.substr(0, wire.find('\0'));
        r.bytes = wire.size();
        r.from = from;
    }
    if (keep) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(r);
    }
    if (hook) hook(r);
    if (job_message(fd, tcp, head, wire, from)) return;
    r.text = wire.substr(0, wire.find('\0'));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!is_command(r.text)) {
            auto it = m_replies.find(r.text);
            if (it != m_replies.end()) {
                reply = it->second;
                have_reply = true;
            } else if (height_reply(r.text, &reply)) {
                have_reply = !reply.empty();
            } else {
                have_reply = status_reply(head, r.text, &reply);
            }
            if (!m_faults.empty()) {
                fault = m_faults.front().first;
                delay = m_faults.front().second;
                m_faults.pop_front();
            }
        }
    }
    if (is_command(r.text)) return;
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

void MachineSim::run() {
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        for (auto& u : m_udp) fds.push_back({u.first, POLLIN, 0});
        for (auto& l : m_listen)
            if (m_opt.tcp_accept) fds.push_back({std::get<0>(l), POLLIN, 0});
        for (Conn& c : m_conns) fds.push_back({c.fd, POLLIN, 0});
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_watched.clear();
            for (size_t i = 1; i < fds.size(); ++i) m_watched.push_back(fds[i].fd);
        }
        m_later_count.store(m_later.size());
        m_handling.store(0);
        int wait = 50;
        uint32_t now = vorn::ticks_ms();
        for (const Later& l : m_later) {
            int left = static_cast<int>(static_cast<int32_t>(l.due - now));
            wait = std::max(0, std::min(wait, left));
        }
        int ready_count = ::poll(fds.data(), fds.size(), wait);
        if (ready_count > 0) m_handling.store(1);
        if (fds[0].revents & POLLIN) return;
        // Only the sockets poll found ready are read: a job of many packets costs no idle calls.
        size_t at = 1;
        auto ready = [&fds, &at] { return fds[at++].revents != 0; };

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
        // Datagrams are handled in the order the kernel took them in, across heads: read head
        // by head, a burst that queued while the machine was busy would come out reordered.
        struct Datagram {
            timespec at;
            int fd;
            int head;
            std::string bytes;
            vorn::NetAddr from;
        };
        std::vector<Datagram> got;
        for (auto& u : m_udp) {
            if (!ready()) continue;
            for (int k = 0; k < 256; ++k) {  // bounded: a flood still lets the rest of the loop run
                char buf[2048];
                vorn::NetAddr from;
                int n = vorn::net_recv_from(u.first, buf, sizeof buf, &from);
                if (n < 0) break;
                timespec at{};
                ::ioctl(u.first, SIOCGSTAMPNS, &at);
                got.push_back({at, u.first, u.second, std::string(buf, static_cast<size_t>(n)), from});
            }
        }
        std::stable_sort(got.begin(), got.end(), [](const Datagram& a, const Datagram& b) {
            return a.at.tv_sec != b.at.tv_sec ? a.at.tv_sec < b.at.tv_sec : a.at.tv_nsec < b.at.tv_nsec;
        });
        for (const Datagram& d : got) handle(d.fd, false, d.head, m_opt.udp_port, d.bytes, d.from);
        if (m_opt.tcp_accept) {
            for (auto& l : m_listen) {
                if (!ready()) continue;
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
            // Texts end at their NUL; job packets by their own structure.
            for (size_t z; i < m_conns.size() && (z = sim_frame_length(m_conns[i].pending)) != 0;) {
                std::string wire = m_conns[i].pending.substr(0, z);
                m_conns[i].pending.erase(0, z);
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

// ---- The job receiver, the status side and the second controller ----

namespace vorn_test {
namespace {

constexpr unsigned char kBinStart = 0xB7;

int32_t get_i32(const std::string& b, size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
float get_f32(const std::string& b, size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
uint16_t wire_crc(const std::string& b, size_t at) {
    return static_cast<uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}
uint16_t crc_of(const std::string& b, size_t n) { return crc16_modbus(reinterpret_cast<const unsigned char*>(b.data()), n); }

// Walks a binary packet: the end of its records (where the closing index starts), or 0 while
// incomplete, or npos when it cannot be a packet.
size_t binary_records_end(const std::string& p) {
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

// One entry "(kind,pen,x,y,..." of a text packet, read without the C library's scanf: a long
// job is thousands of packets, and the machine's answer waits on this.
bool text_entry(const char* p, const char* end, int* kind, int* pen, double* x, double* y) {
    if (p >= end || *p++ != '(') return false;
    auto field = [&](auto* v) {
        auto r = std::from_chars(p, end, *v);
        if (r.ec != std::errc() || r.ptr >= end || *r.ptr != ',') return false;
        p = r.ptr + 1;
        return true;
    };
    return field(kind) && field(pen) && field(x) && field(y);
}

}  // namespace

size_t sim_frame_length(const std::string& p) {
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

SimJob MachineSim::job(int head) const {
    wait_settled();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_jobs[std::clamp(head, 1, 4) - 1].job;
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

bool MachineSim::job_message(int fd, bool tcp, int head, const std::string& wire, vorn::NetAddr from) {
    std::string text = wire.substr(0, wire.find('\0'));
    bool hello = text == "hpgl1" || text == "sbin1";
    bool text_packet = !wire.empty() && wire[0] == '[';
    bool bin_packet = !wire.empty() && static_cast<unsigned char>(wire[0]) == kBinStart;
    bool trailer = starts(text, "end") || starts(text, "page");
    if (!hello && !text_packet && !bin_packet && !trailer) return false;

    std::string reply;
    bool answer = true;
    JobFault fault = JobFault::none;
    uint32_t delay = 0;
    bool take = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto f = m_job_faults.find(m_job_messages++);
        if (f != m_job_faults.end()) {
            fault = f->second.first;
            delay = f->second.second;
        }
        if (fault == JobFault::no_start_flag || fault == JobFault::tcp_close || fault == JobFault::long_echo) take = false;
        JobState& js = m_jobs[head - 1];
        if (hello) {
            if (take) {
                js = JobState{};
                js.started = true;
                js.job.binary = text == "sbin1";
                js.job.handshakes = 1;
            }
            reply = fault == JobFault::bad_handshake ? "hpgl0" : text;
        } else if (trailer) {
            if (take) js.job.trailers.push_back(text);
            answer = m_status[head - 1].board_date >= 6220406 && fault != JobFault::no_endok;
            reply = starts(text, "page") ? "pageok" : "endok";
        } else if (!js.started) {
            reply = "have not receive start flag";
        } else {
            // Check bytes first (high byte first), then the index.
            int32_t open = 0, close = 0;
            bool crc_ok = false;
            std::vector<std::pair<int, SimPoint>> pts;  // pen (-1: continue), point
            if (bin_packet) {
                size_t end = binary_records_end(wire);
                crc_ok = end != 0 && end != std::string::npos && wire.size() == end + 6;
                if (crc_ok) {
                    open = get_i32(wire, 1);
                    close = get_i32(wire, end);
                    for (size_t pos = 5; pos < end;) {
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
                            sp.cx = get_f32(wire, pos + 10) - m_job_dx;
                            sp.cy = get_f32(wire, pos + 14) - m_job_dy;
                            pos += 18;
                        }
                        sp.x -= m_job_dx;
                        sp.y -= m_job_dy;
                        pts.emplace_back(pen, sp);
                    }
                }
            } else {
                size_t lt = wire.find('<');
                crc_ok = lt != std::string::npos && wire.size() == lt + 5 && wire[lt + 3] == '>' &&
                         crc_of(wire, lt) == wire_crc(wire, lt + 1);
                if (crc_ok) {
                    std::string body = wire.substr(0, lt);
                    size_t a = body.find(']');
                    size_t b = body.rfind('[');
                    open = std::atoi(body.c_str() + 1);
                    close = std::atoi(body.c_str() + b + 1);
                    for (size_t pos = a + 1; pos < b;) {
                        size_t e = body.find(')', pos);
                        int kind = 0, pen = 0;
                        double x = 0, y = 0;
                        if (e == std::string::npos || e > b || !text_entry(body.data() + pos, body.data() + e, &kind, &pen, &x, &y)) {
                            crc_ok = false;
                            break;
                        }
                        SimPoint sp;
                        sp.x = x - m_job_dx;
                        sp.y = y - m_job_dy;
                        pts.emplace_back(kind == 0 ? pen : -1, sp);
                        pos = e + 1;
                    }
                }
            }
            if (!crc_ok) {
                ++js.job.bad_crc;
                answer = false;
            } else if (open == js.last_open) {
                // The same packet again: its echo was lost. Echo it again, take nothing in.
                ++js.job.resends;
                reply = js.last_echo;
            } else if (open != js.job.next_index || close != open + static_cast<int32_t>(pts.size())) {
                reply = vorn::c_format("[%d]", js.job.next_index);
            } else {
                if (take) {
                    for (auto& pp : pts) {
                        if (pp.first >= 0 || js.job.plines.empty()) js.job.plines.push_back({std::max(pp.first, 0), {}});
                        js.job.plines.back().pts.push_back(pp.second);
                    }
                    ++js.job.packets;
                    js.job.next_index = close;
                    js.last_open = open;
                    js.last_echo = vorn::c_format("[%d]", close);
                }
                reply = fault == JobFault::wrong_echo ? vorn::c_format("[%d]", close - 1) : vorn::c_format("[%d]", close);
            }
        }
    }
    switch (fault) {
    case JobFault::no_echo: return true;
    case JobFault::no_start_flag: reply = "have not receive start flag"; break;
    case JobFault::long_echo: reply = std::string(60, '9'); break;
    case JobFault::tcp_close:
        if (tcp) close_conn(fd);
        return true;
    default: break;
    }
    if (!answer) return true;
    std::string bytes = reply + std::string(fault == JobFault::echo_no_nul || !m_opt.reply_nul ? 0 : 1, '\0');
    if (fault == JobFault::late_echo) {
        m_later.push_back({vorn::ticks_ms() + delay, fd, tcp, from, bytes});
        return true;
    }
    send_reply(fd, tcp, from, bytes);
    return true;
}

// Status queries answered in their exact reply shapes. Called with m_mutex held.
bool MachineSim::status_reply(int head, const std::string& text, std::string* reply) {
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
        int v = it != st.registers.end() ? it->second : a == 121 ? st.board_date : a == 134 ? st.board_id : 0;
        *reply = "reg(" + std::to_string(a) + "," + std::to_string(v) + ")";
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
        if ((!waiting && m_busy.load() == 0) || vorn::ticks_passed(t0, 1000)) break;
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
        // One frame per connection: its length byte says how much to read.
        std::string f;
        uint32_t t0 = vorn::ticks_ms();
        while (!vorn::ticks_passed(t0, 200)) {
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
