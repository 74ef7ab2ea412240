// Runs of requests on head 1's link: the hold, the opening, the handshake and the bounded
// request/reply step that the height map, the parameter blocks and the registers share.
#include "machine/link_exchange.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "engine/engine.h"
#include "machine/link.h"
#include "machine/transfer.h"
#include "platform/net.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"

namespace {

// Reads away the rest of a stream reply that did not fit the buffer, up to its NUL, so that the
// next reply starts in step.
void skip_rest(int s, uint32_t t0, uint32_t ms) {
    char scratch[256];
    while (!vorn::ticks_passed(t0, ms)) {
        if (!vorn::net_wait_readable(s, vorn::ticks_left(t0, ms))) return;
        int n = vorn::net_recv(s, scratch, sizeof scratch);
        if (n == vorn::kNetWouldBlock) continue;
        if (n <= 0 || std::memchr(scratch, '\0', static_cast<size_t>(n))) return;
    }
}

// Waits for one reply of any text, up to the first NUL in *reply: 1 a reply, 0 none before the
// deadline, -1 a receive error. At most one byte less than the buffer is read, so a long reply
// is cut, never written past the buffer; a stream reply is whole at its NUL, at a full buffer,
// or once the machine has been quiet for a whole wait slice (a height-map row or a register
// block can come in several segments; the transfer's replies, checked against what they must
// be, wait far less).
int recv_any_reply(int s, bool tcp, const vorn::NetAddr& to, uint32_t ms, std::string* reply) {
    char buf[kReplyBufferSize];
    size_t got = 0;
    uint32_t t0 = vorn::ticks_ms();
    while (!vorn::ticks_passed(t0, ms)) {
        int n = wait_reply_part(s, tcp, to, buf, got, sizeof buf, vorn::ticks_left(t0, ms));
        if (n == vorn::kNetError) return -1;
        if (n == 0 && got > 0) break;  // a reply without its NUL, and the machine went quiet
        if (n <= 0) continue;
        if (!tcp) {
            got = static_cast<size_t>(n);
            break;
        }
        got += static_cast<size_t>(n);
        if (std::memchr(buf, '\0', got)) break;
        if (got == sizeof buf - 1) {
            skip_rest(s, t0, ms);
            break;
        }
    }
    if (got == 0) return 0;
    buf[got] = '\0';
    reply->assign(buf, std::strlen(buf));
    return 1;
}

void exchange_note(const Cengine& e, const std::string& en, const std::string& zh) { link_note(e, en, zh); }

}  // namespace

TransferHold::TransferHold(Cengine& e) : m_e(e), m_busy(set_busy(e)), m_held(e) {}

TransferHold::~TransferHold() { m_e.m_link_busy = 0; }

// Set before the lock is taken: a poll already under way finishes, no new one starts.
int TransferHold::set_busy(Cengine& e) {
    e.m_link_busy = 1;
    return 1;
}

int open_exchange_link(Cengine& e, ExchangeLink* l, const LinkOpening& o) {
    l->sock = -1;
    l->tcp = e.link_is_tcp();
    uint32_t ip = 0;
    if (e.head_address(0, &ip) != 0) {
        std::string addr = vorn::c_format("%d.%d.%d.%d", e.m_machine_ip[0], e.m_machine_ip[1], e.m_machine_ip[2],
                                          e.m_machine_ip[3]);
        exchange_note(e, "machine IP error: " + addr, "机器IP地址错误: " + addr);
        return 1;
    }
    l->addr = vorn::ipv4_text(ip);
    l->to = {ip, l->tcp ? o.tcp_port : o.udp_peer_port};
    auto socket_error = [&] {
        e.close_all_links();
        e.m_link_busy = 0;
        exchange_note(e, "error 001: socket error, ", "error 001: 创建套接字失败");
        return -1;
    };
    int s = -1;
    if (l->tcp) {
        if (o.reuse_head_link) s = e.link_socket({ip, e.m_port});
        if (s < 0) s = e.link_socket(l->to);
        if (s < 0 && !o.connect_en) {
            int r = open_link(e, l->to, 0, o.tag, &s);
            if (r == -1) return socket_error();
            if (r != 0) return r;
        } else if (s < 0) {
            s = vorn::net_socket(vorn::NetKind::tcp);
            if (s < 0) return socket_error();
            if (e.connect_timeout(s, l->to) != 0) {
                e.close_socket(s);
                if (!vorn::stop_requested()) exchange_note(e, o.connect_en, o.connect_zh);
                return 1;
            }
        }
        e.m_sock = s;
    } else {
        s = vorn::net_socket(vorn::NetKind::udp);
        if (s < 0) return socket_error();
        if (vorn::net_bind(s, o.udp_bind_port) != 0) {
            vorn::net_close(s);
            exchange_note(e, o.bind_en, o.bind_zh);
            return 1;
        }
    }
    l->sock = s;
    return 0;
}

void close_exchange_link(Cengine& e, ExchangeLink* l) {
    if (l->sock < 0) return;
    if (l->tcp) e.close_socket(l->sock);
    else vorn::net_close(l->sock);
    l->sock = -1;
}

int exchange_handshake(Cengine& e, ExchangeLink* l, const HandshakeTexts& t, uint32_t ms, int tries) {
    const std::string hello(t.handshake, std::strlen(t.handshake) + 1);
    const std::string addr = t.with_address ? l->addr : std::string();
    auto fail = [&](int result, const char* en, const char* zh) {
        close_exchange_link(e, l);
        exchange_note(e, en + addr, zh + addr);
        return result;
    };
    std::string reply;
    bool replied = false;
    for (int k = 0; k < tries && !replied; ++k) {
        drain_replies(l->sock, l->tcp, l->to);
        int sent = 0;
        int sr = send_bytes(l->sock, l->tcp, l->to, hello, ms, &sent);
        if (sr == 1) return fail(2, t.net.send_error_en, t.net.send_error_zh);
        if (sr == 2) return fail(3, t.net.send_timeout_en, t.net.send_timeout_zh);
        int rr = recv_any_reply(l->sock, l->tcp, l->to, ms, &reply);
        if (rr < 0) return fail(4, t.net.recv_error_en, t.net.recv_error_zh);
        replied = rr > 0;
    }
    if (!replied) return fail(5, t.net.recv_timeout_en, t.net.recv_timeout_zh);
    if (reply == "ok") return 0;
    close_exchange_link(e, l);
    if (reply == kBusyReply) exchange_note(e, t.busy_en, t.busy_zh);
    else exchange_note(e, t.no_match_en, t.no_match_zh);
    return 15;
}

int exchange_request(Cengine& e, ExchangeLink* l, const std::string& request, uint32_t ms, int tries,
                     const NetTexts& t, std::string* reply) {
    const std::string wire = request + std::string(1, '\0');
    auto fail = [&](int result, const char* en, const char* zh) {
        close_exchange_link(e, l);
        exchange_note(e, en, zh);
        return result;
    };
    for (int k = 0; k < tries; ++k) {
        drain_replies(l->sock, l->tcp, l->to);
        int sent = 0;
        int sr = send_bytes(l->sock, l->tcp, l->to, wire, ms, &sent);
        if (sr == 1) return fail(6, t.send_error_en, t.send_error_zh);
        if (sr == 2) return fail(7, t.send_timeout_en, t.send_timeout_zh);
        int rr = recv_any_reply(l->sock, l->tcp, l->to, ms, reply);
        if (rr < 0) return fail(8, t.recv_error_en, t.recv_error_zh);
        if (rr > 0) return 0;
    }
    return fail(9, t.recv_timeout_en, t.recv_timeout_zh);
}

int parse_reply_values(std::string_view reply, int values[10]) {
    std::fill(values, values + 10, 0);
    int count = 0;
    size_t pos = 4;
    while (count < 10 && pos < reply.size()) {
        size_t digit = pos + (reply[pos] == '-' ? 1 : 0);
        if (digit >= reply.size() || reply[digit] < '0' || reply[digit] > '9') {
            values[0] = 0;
            return -1;
        }
        int v = 0;
        auto [end, ec] = std::from_chars(reply.data() + pos, reply.data() + reply.size(), v);
        if (ec != std::errc()) {  // beyond the int range
            values[0] = 0;
            return -1;
        }
        values[count++] = v;
        pos = static_cast<size_t>(end - reply.data());
        if (pos >= reply.size() || reply[pos] == ')') break;
        ++pos;  // the single separator
    }
    return count;
}
