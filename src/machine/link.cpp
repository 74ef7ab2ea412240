// The machine link as Cengine methods: head addresses, the choice of UDP or TCP, persistent TCP
// links kept per destination, the fire-and-forget command send and the request/reply exchange.
// Every wait is a short poll inside one tick deadline; every read is bounded by its buffer.
#include "machine/link.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/message.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"

using vorn::NetAddr;

uint32_t g_connect_timeout_ms = kConnectTimeoutMs;
uint32_t g_reply_slack_ms = 0;

namespace {

// Sends all of data on a connected socket before the deadline: kLinkDone, kLinkSendError or
// kLinkSendTimeout (still blocked).
int send_all(int s, const char* data, size_t len, uint32_t limit_ms) {
    size_t sent = 0;
    uint32_t t0 = vorn::ticks_ms();
    while (sent < len) {
        int n = vorn::net_send(s, data + sent, len - sent);
        if (n == vorn::kNetError) return kLinkSendError;
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (vorn::ticks_passed(t0, limit_ms)) return kLinkSendTimeout;
        vorn::net_wait_writable(s, vorn::ticks_left(t0, limit_ms));
    }
    return 0;
}

// Reads away whatever an earlier reply left on a persistent link, so a new reply is read
// alone. False when the machine closed the connection meanwhile.
bool drain_link(int s) {
    char scratch[256];
    for (int i = 0; i < 64; ++i) {
        int n = vorn::net_recv(s, scratch, sizeof scratch);
        if (n == vorn::kNetWouldBlock) return true;
        if (n <= 0) return false;
    }
    return true;
}

// The notes of the outermost hold of this thread (see HeldLink), null while none is held.
thread_local std::vector<std::pair<std::string, std::string>>* t_notes = nullptr;

void note(const Cengine& e, const std::string& en, const std::string& zh) { link_note(e, en, zh); }

std::atomic<uint64_t> g_strays{0};
std::atomic<uint32_t> g_stray_told{0};
std::atomic<bool> g_stray_told_once{false};

// One output line a second at most, however fast strangers send.
void tell_stray(const NetAddr& from) {
    const uint32_t now = vorn::ticks_ms();
    uint32_t last = g_stray_told.load();
    if (g_stray_told_once.load() && static_cast<uint32_t>(now - last) < 1000) return;
    if (!g_stray_told.compare_exchange_strong(last, now)) return;
    g_stray_told_once = true;
    const std::string who = vorn::ipv4_text(from.ip) + vorn::c_format(":%d", from.port);
    const unsigned long long n = g_strays.load();
    show_log_line(theEngine.m_language > 1
                         ? vorn::c_format("dropped %llu packets not from the machine, last from ", n) + who
                         : vorn::c_format("丢弃了 %llu 个不是机器发来的数据包, 最后一个来自 ", n) + who);
}

}  // namespace

int recv_reply_part(vorn::Socket s, bool tcp, const NetAddr& head, char* buf, size_t got, size_t cap) {
    if (tcp) return vorn::net_recv(s, buf + got, cap - 1 - got);
    return recv_from_head(s, buf, cap - 1, head);
}

int wait_reply_part(vorn::Socket s, bool tcp, const NetAddr& head, char* buf, size_t got, size_t cap,
                    int wait_ms) {
    if (!vorn::net_wait_readable(s, wait_ms)) return 0;
    int n = recv_reply_part(s, tcp, head, buf, got, cap);
    if (n == vorn::kNetError || (tcp && n == 0)) return vorn::kNetError;
    return n;
}

int recv_from_head(vorn::Socket s, void* buf, size_t cap, const NetAddr& head) {
    // Bounded: a flood of strangers' datagrams leaves the caller's deadline in charge.
    for (int i = 0; i < 64; ++i) {
        NetAddr from;
        int n = vorn::net_recv_from(s, buf, cap, &from);
        if (n < 0 || from == head) return n;
        ++g_strays;
        tell_stray(from);
    }
    return vorn::kNetWouldBlock;
}

uint64_t stray_datagrams() { return g_strays.load(); }

HeldLink::HeldLink(Cengine& e) : m_e(e), m_lock(e.m_link_lock) {
    if (!t_notes) {
        t_notes = &m_notes;
        m_outer = true;
    }
}

HeldLink::~HeldLink() {
    if (!m_outer) return;
    t_notes = nullptr;
    m_lock.unlock();
    for (auto& n : m_notes) m_e.message(n.first.c_str(), n.second.c_str(), vorn::kMsgNotice);
}

void link_note(const Cengine& e, const std::string& en, const std::string& zh) {
    if (t_notes) t_notes->emplace_back(en, zh);
    else e.message(en.c_str(), zh.c_str(), vorn::kMsgNotice);
}

int Cengine::head_address(int head, uint32_t* ip) const {
    for (int k = 0; k < 4; ++k)
        if (m_machine_ip[k] < 0 || m_machine_ip[k] > 255) return 1;
    if (head < 0 || head > 3) return 1;
    // An octet past 254 would be the broadcast address or no address at all.
    int last = m_machine_ip[3] + head;
    if (last > 254) return 1;
    std::string text = vorn::c_format("%d.%d.%d.%d", m_machine_ip[0], m_machine_ip[1],
                                      m_machine_ip[2], last);
    return vorn::parse_ipv4(text, ip) ? 0 : 1;
}

namespace {

int refuse_head(const Cengine& e, int head) {
    std::string addr = vorn::c_format("%d.%d.%d.%d+%d", e.m_machine_ip[0], e.m_machine_ip[1],
                                      e.m_machine_ip[2], e.m_machine_ip[3], head);
    note(e, "machine IP error: " + addr, "机器IP地址错误: " + addr);
    return 1;
}

}  // namespace

int Cengine::link_socket(const NetAddr& to) {
    std::lock_guard<std::recursive_mutex> lock(m_link_lock);
    for (const Clink& l : m_links)
        if (l.sock >= 0 && l.ip == to.ip && l.port == to.port) return l.sock;
    return -1;
}

void Cengine::close_all_links() {
    std::lock_guard<std::recursive_mutex> lock(m_link_lock);
    for (Clink& l : m_links) {
        vorn::net_close(l.sock);
        l = Clink{};
    }
    m_sock = -1;
    m_sock_connected = 0;
}

int Cengine::close_socket(int sock) {
    std::lock_guard<std::recursive_mutex> lock(m_link_lock);
    vorn::net_close(sock);
    bool any = false;
    for (Clink& l : m_links) {
        if (l.sock == sock) l = Clink{};
        if (l.sock >= 0) any = true;
    }
    if (m_sock == sock) m_sock = -1;
    m_sock_connected = any ? 1 : 0;
    m_link_busy = 0;
    return 0;
}

int Cengine::connect_timeout(int sock, const NetAddr& to) {
    uint32_t t0 = vorn::ticks_ms();
    bool connected = false;
    while (!vorn::ticks_passed(t0, g_connect_timeout_ms)) {
        if (!vorn::work_poll()) return kLinkCannotConnect;  // a stop does not wait out the connect
        vorn::NetConnect r = vorn::net_connect(sock, to);
        if (r == vorn::NetConnect::failed) return kLinkCannotConnect;
        if (r == vorn::NetConnect::done) {
            connected = true;
            break;
        }
        vorn::net_wait_writable(sock, vorn::ticks_left(t0, g_connect_timeout_ms));
    }
    // A connection that came up is used even when the deadline passed meanwhile.
    if (!connected && vorn::net_connect(sock, to) != vorn::NetConnect::done) return kLinkNoReply;
    std::lock_guard<std::recursive_mutex> lock(m_link_lock);
    Clink* slot = nullptr;
    for (Clink& l : m_links) {
        if (l.sock >= 0 && l.ip == to.ip && l.port == to.port && l.sock != sock) {
            vorn::net_close(l.sock);  // a stale link to the same place
            l = Clink{};
        }
        if (!slot && l.sock < 0) slot = &l;
    }
    if (!slot) {  // every slot taken: the oldest link gives way
        slot = &m_links[0];
        vorn::net_close(slot->sock);
    }
    *slot = Clink{to.ip, to.port, sock};
    m_sock = sock;
    m_sock_connected = 1;
    return 0;
}

int open_link(Cengine& e, const NetAddr& to, int head, const std::string& tag, int* out) {
    int s = vorn::net_socket(vorn::NetKind::tcp);
    if (s < 0) return -1;
    std::string addr = vorn::ipv4_text(to.ip);
    int r = e.connect_timeout(s, to);
    if (r == 0) {
        show_log_line(e.lang_text((tag + " connect," + addr).c_str(), ("已连接 " + addr).c_str()));
        *out = s;
        return 0;
    }
    e.close_socket(s);
    // A connect the operator's Cancel (or a signal) cut short is no fault of the link.
    if (r == kLinkCannotConnect && !vorn::stop_requested()) {
        note(e, kConnectErrorEn, kConnectErrorZh);
    } else if (r == kLinkNoReply) {
        e.m_head_timeout[head] = 1;
        note(e, "network (recv) time out! can not link machine " + tag + addr,
             "网络不通或者版本不对,\n\n请检查IP地址" + tag + addr);
    }
    return r;
}

namespace {

// Closes a UDP socket the way every UDP path ends: the TCP links are marked down with it.
void finish_udp(Cengine& e, int s) {
    e.close_all_links();
    e.close_socket(s);
}

}  // namespace

int Cengine::send_machine_cmd(const char* text, int len, int head) {
    HeldLink held(*this);
    uint32_t ip = 0;
    if (head_address(head, &ip) != 0) return refuse_head(*this, head);
    // Never send past the text and its NUL, whatever length the caller gave.
    size_t n = std::min(static_cast<size_t>(len < 0 ? 0 : len), std::strlen(text) + 1);
    if (link_is_tcp()) {
        NetAddr to{ip, m_port};
        int s = link_socket(to);
        if (s < 0) {
            int r = open_link(*this, to, head, "send str", &s);
            if (r != 0) return r;
        }
        m_sock = s;
        if (int r = send_all(s, text, n, kSendDeadlineMs); r != 0) {
            // A broken link shows here: it closes, and the next command connects again.
            close_socket(s);
            note(*this, r == kLinkSendError ? kSendErrorEn : kSendTimeoutEn, r == kLinkSendError ? kSendErrorZh : kSendTimeoutZh);
            return r;
        }
        vorn::sleep_ms(kCommandPauseTcpMs);
    } else {
        int s = vorn::net_socket(vorn::NetKind::udp);
        if (s < 0) return -1;
        if (vorn::net_bind(s, m_port) != 0) {
            finish_udp(*this, s);
            note(*this, kBindErrorEn, kBindErrorZh);
            return 1;
        }
        int sent = vorn::net_send_to(s, text, n, {ip, kMachineUdpPort});
        finish_udp(*this, s);
        if (sent != static_cast<int>(n)) {
            note(*this, kSendErrorEn, kSendErrorZh);
            return 2;
        }
        vorn::sleep_ms(kCommandPauseUdpMs);
    }
    for (auto& f : m_head_timeout) f = 0;
    return 0;
}

int Cengine::send_machine_text(const std::string& text, int head) {
    std::string narrow = vorn::utf8_to_gbk(text);
    return send_machine_cmd(narrow.c_str(), static_cast<int>(narrow.size()) + 1, head);
}

int Cengine::send_machine_twice(const std::string& text, int head) {
    if (int r = send_machine_text(text, head); r != 0) return r;
    vorn::sleep_ms(head < 2 ? 30 : 20);
    return send_machine_text(text, head);
}

int Cengine::send_udp_string(const std::string& text, int a, int b, int c, int d, int port) {
    std::string narrow = vorn::utf8_to_gbk(text);
    if (text.size() < 2) return -1;
    if (narrow.size() > 999) narrow.resize(999);
    uint32_t ip = 0;
    if (!vorn::parse_ipv4(vorn::c_format("%d.%d.%d.%d", a, b, c, d), &ip)) return -1;
    int s = vorn::net_socket(vorn::NetKind::udp);
    if (s < 0) return -1;
    if (vorn::net_bind(s, m_port) != 0) {
        vorn::net_close(s);
        message(kBindErrorEn, kBindErrorZh);
        return 1;
    }
    vorn::net_send_to(s, narrow.c_str(), narrow.size() + 1, {ip, port});
    vorn::net_close(s);
    return 0;
}

int Cengine::close_machine_link(int pause_ms) {
    HeldLink held(*this);
    uint32_t ip = 0;
    if (!link_is_tcp() || head_address(0, &ip) != 0) return 1;
    int s = link_socket({ip, m_port});
    if (s < 0) return 1;
    send_all(s, "init2", 6, kSendDeadlineMs);
    m_sock_connected = 0;
    vorn::sleep_ms(pause_ms);
    close_all_links();
    return 0;
}

int Cengine::machine_exchange(const MachineQuery& q, std::vector<int>* values) {
    HeldLink held(*this);
    // A quiet exchange collects its notes apart and drops them.
    std::vector<std::pair<std::string, std::string>> dropped;
    auto* const outer_notes = t_notes;
    if (q.quiet) t_notes = &dropped;
    struct Restore {
        std::vector<std::pair<std::string, std::string>>* notes;
        ~Restore() { t_notes = notes; }
    } restore{outer_notes};
    values->clear();
    int head = q.head - 1;
    uint32_t ip = q.dest_ip;
    if (!ip && head_address(head, &ip) != 0) return refuse_head(*this, head);
    if (head < 0 || head > 3) head = 0;  // a companion destination still flags head 1
    bool tcp = link_is_tcp();
    NetAddr to{ip, q.dest_ip ? q.dest_port : (tcp ? m_port : kMachineUdpPort)};
    int s = -1;
    if (tcp) {
        s = link_socket(to);
        if (s >= 0 && !drain_link(s)) {
            close_socket(s);
            s = -1;
        }
        if (s < 0) {
            if (int r = open_link(*this, to, head, q.tag, &s); r != 0) return r;
        }
        m_sock = s;
    } else {
        s = vorn::net_socket(vorn::NetKind::udp);
        if (s < 0) return -1;
        if (vorn::net_bind(s, q.local_port ? q.local_port : m_port) != 0) {
            finish_udp(*this, s);
            if (q.bind_en) note(*this, q.bind_en, q.bind_zh);
            return 1;
        }
    }
    auto fail = [&](int result) {
        if (tcp) close_socket(s);
        else finish_udp(*this, s);
        return result;
    };

    std::string out = vorn::utf8_to_gbk(q.text);
    out.push_back('\0');
    int sr = 0;
    if (tcp) {
        sr = send_all(s, out.data(), out.size(), q.timeout_ms);
    } else if (vorn::net_send_to(s, out.data(), out.size(), to) != static_cast<int>(out.size())) {
        sr = kLinkSendError;
    }
    if (sr != 0) {
        note(*this, sr == kLinkSendError ? kSendErrorEn : kSendTimeoutEn, sr == kLinkSendError ? kSendErrorZh : kSendTimeoutZh);
        return fail(sr);
    }

    // One byte of the buffer is kept for the terminating NUL: a reply of the full buffer size
    // is cut, never read past, and a new reply always starts from an empty buffer.
    const uint32_t limit = q.timeout_ms + g_reply_slack_ms;
    char buf[kReplyBufferSize];
    size_t got = 0;
    bool replied = false;
    uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, limit) && !vorn::stop_requested()) {
        if (!vorn::net_wait_readable(s, vorn::ticks_left(t0, limit))) continue;
        int n = recv_reply_part(s, tcp, to, buf, got, sizeof buf);
        if (n == vorn::kNetWouldBlock) continue;
        if (n == vorn::kNetError || (tcp && n == 0)) {  // on TCP, 0 is the machine closing the link
            if (q.recv_error_en) note(*this, q.recv_error_en, q.recv_error_zh);
            return fail(kLinkRecvError);
        }
        if (n == 0 && q.skip_empty) continue;
        got = tcp ? got + static_cast<size_t>(n) : static_cast<size_t>(n);
        buf[got] = '\0';
        replied = true;
        if (!tcp) break;
        // TCP is a stream: a reply may come in pieces; it is whole at its NUL, its ")" or its
        // last value, and a full buffer ends it either way.
        std::vector<int> probe;
        if (std::memchr(buf, '\0', got) || got == sizeof buf - 1 ||
            std::string_view(buf, got) == kBusyReply ||
            parse_reply(std::string_view(buf, got), q.grammar, &probe) != Reply::more)
            break;
    }
    if (!replied) {
        if (q.flag_head_on_timeout) m_head_timeout[head] = 1;
        if (q.timeout_en) note(*this, q.timeout_en, q.timeout_zh);
        return fail(kLinkNoReply);
    }

    std::string_view reply(buf, std::strlen(buf));
    if (q.reply_out) q.reply_out->assign(reply);
    if (reply == kBusyReply) {
        note(*this, kBusyEn, kBusyZh);
        if (tcp && q.keep_link_on_busy) return -1;
        return fail(-1);
    }
    if (parse_reply(reply, q.grammar, values) == Reply::ok) {
        if (!tcp) finish_udp(*this, s);
        return 0;
    }
    values->clear();
    if (q.bad_en) note(*this, q.bad_en, q.bad_zh);
    if (q.flag_head_on_bad) m_head_timeout[head] = 1;
    if (tcp && q.keep_link_on_bad) return q.bad_result;
    return fail(q.bad_result);
}
