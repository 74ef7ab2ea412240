// The label-head server: accepts, counts and forgets the label head's connections. It never
// reads the kept connection: a close is told from pending bytes by a poll for the peer's hang-up.
#include "app/label_server.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/ini.h"
#include "platform/own_texts.h"
#include "platform/text.h"
#include "platform/ticks.h"

int label_server_port() {
    const char* v = std::getenv("VORN_LABEL_PORT");
    if (!v || !*v) return kLabelServerPort;
    char* end = nullptr;
    const long p = std::strtol(v, &end, 10);
    return *end == '\0' && p >= 0 && p <= 65535 ? static_cast<int>(p) : kLabelServerPort;
}

LabelServer::~LabelServer() {
    if (m_e.m_sockaccept > 0) {
        vorn::net_close(m_e.m_sockaccept);
        m_e.m_sockaccept = 0;
        m_e.m_sockcount = std::max(0, m_e.m_sockcount - 1);
    }
    for (vorn::Socket s : m_extra) {
        vorn::net_close(s);
        m_e.m_sockcount = std::max(0, m_e.m_sockcount - 1);
    }
    if (m_listen != vorn::kNoSocket) vorn::net_close(m_listen);
    if (m_spare >= 0) ::close(m_spare);
}

int LabelServer::start(int port) {
    // An address that is none refuses the start, as a failed bind does: listening everywhere
    // instead would open the port wider than the operator asked.
    const std::string address = vorn::ini_read_string(m_e.m_exe_dir + kLabelSettingsFile, "label", "listen_address", "", 64);
    uint32_t ip = 0;
    if (!address.empty() && !vorn::parse_ipv4(address, &ip)) {
        const std::string en = "error 001: bind error, listen_address " + address + " is no IPv4 address";
        const std::string zh = "error 001: bind绑定网卡失败, listen_address " + address + " 不是IPv4地址";
        m_e.message(en.c_str(), zh.c_str());
        return 1;
    }
    m_listen = vorn::net_socket(vorn::NetKind::tcp);
    if (m_listen == vorn::kNoSocket) {
        m_e.message("error 001: WSASocket error, ", "error 001: WSASocket创建套接字失败");
        return 1;
    }
    vorn::net_reuse_address(m_listen);
    const int bound = address.empty() ? vorn::net_bind(m_listen, port) : vorn::net_bind_to(m_listen, {ip, port});
    // A queue of a few, so that a burst of connections is taken and turned away at once rather
    // than left to retry, which would keep the head out as long as the burst lasts.
    if (bound != 0 || vorn::net_listen(m_listen, 64) != 0) {
        vorn::net_close(m_listen);
        m_listen = vorn::kNoSocket;
        m_e.message("error 001: bind error, ", "error 001: bind绑定网卡失败");
        return 1;
    }
    m_port = port != 0 ? port : vorn::net_local_of(m_listen).port;
    m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    return 0;
}

void LabelServer::refuse(vorn::Socket s, const vorn::NetAddr& peer, const std::string& why) {
    if (s != vorn::kNoSocket) vorn::net_close(s);
    ++m_refused_total;
    ++m_refused_unlogged;
    if (m_refused_logged && !vorn::ticks_passed(m_refused_logged_at, 10000)) return;
    show_status(vorn::own_format(vorn::Own::label_refused, m_port, m_refused_unlogged, why.c_str()) +
                    vorn::ipv4_text(peer.ip) + vorn::c_format(":%d", peer.port),
                0);
    m_refused_unlogged = 0;
    m_refused_logged = true;
    m_refused_logged_at = vorn::ticks_ms();
}

std::vector<vorn::Socket> LabelServer::close_idle() {
    std::vector<vorn::Socket> gone;
    for (size_t i = 0; i < m_extra.size(); ++i)
        if (vorn::ticks_passed(m_extra_heard[i], m_extra_idle_ms)) gone.push_back(m_extra[i]);
    for (vorn::Socket s : gone) {
        show_status(vorn::own_format(vorn::Own::label_idle_closed, s), 0);
        closed(s);
    }
    return gone;
}

std::vector<vorn::Socket> LabelServer::on_accept(bool* failed) {
    *failed = false;
    std::vector<vorn::Socket> opened;
    if (m_listen == vorn::kNoSocket) return opened;
    // Bounded per event, so a flood of connections cannot hold the window; the rest comes with
    // the next one.
    for (int taken = 0; taken < 64; ++taken) {
        vorn::NetAddr peer;
        errno = 0;
        const vorn::Socket s = vorn::net_accept(m_listen, &peer);
        if (s == vorn::kNoSocket && (errno == EMFILE || errno == ENFILE) && m_spare >= 0) {
            // No descriptor left for it: the spare one takes it and it is closed, so the
            // connection neither waits in the queue nor wakes the window without end.
            ::close(m_spare);
            const vorn::Socket t = vorn::net_accept(m_listen, &peer);
            m_spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (t == vorn::kNoSocket) return opened;
            refuse(t, peer, vorn::own_text(vorn::Own::label_no_descriptor));
            continue;
        }
        if (s == vorn::kNoSocket) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR) {
                *failed = true;
                show_status(vorn::own_format(vorn::Own::label_accept_error, m_port, errno), 0);
            }
            return opened;
        }
        if (m_e.m_sockaccept != 0 && static_cast<int>(m_extra.size()) >= kLabelExtraMax) {
            refuse(s, peer, vorn::own_text(vorn::Own::label_enough_open));
            continue;
        }
        show_status(vorn::c_format("port %d accept ", m_port) + vorn::ipv4_text(peer.ip) +
                        vorn::c_format(":%d  sock%d=%d", peer.port, m_e.m_sockcount, s),
                    0);
        if (m_e.m_sockaccept == 0) {
            m_e.m_sockaccept = s;
            m_label_peer = peer;
        } else {
            m_extra.push_back(s);
            m_extra_heard.push_back(vorn::ticks_ms());
        }
        m_e.m_sockcount += 1;
        // The worker reads the switch whole while it polls.
        std::atomic_ref<int>(m_e.m_feedback).store(1);
        opened.push_back(s);
    }
    return opened;
}

void LabelServer::closed(vorn::Socket s) {
    if (s == m_e.m_sockaccept) {
        show_status(vorn::ipv4_text(m_label_peer.ip) + vorn::c_format(":%d  sock=%d", m_label_peer.port, s) + " closed",
                    0);
        m_e.m_sockaccept = 0;
    } else {
        show_status(vorn::c_format(" sock=%d", s) + " closed", 0);
        if (auto it = std::find(m_extra.begin(), m_extra.end(), s); it != m_extra.end()) {
            m_extra_heard.erase(m_extra_heard.begin() + (it - m_extra.begin()));
            m_extra.erase(it);
        }
    }
    m_e.m_sockcount -= 1;
    vorn::net_close(s);
}

LabelServer::Read LabelServer::on_readable(vorn::Socket s) {
    if (s <= 0) return Read::open;
    if (s == m_e.m_sockaccept) {
        pollfd p{s, POLLRDHUP, 0};
        if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            closed(s);
            return Read::closed;
        }
        return Read::waiting;
    }
    const auto it = std::find(m_extra.begin(), m_extra.end(), s);
    if (it == m_extra.end()) return Read::open;
    m_extra_heard[static_cast<size_t>(it - m_extra.begin())] = vorn::ticks_ms();
    // Bounded per event, so a flood cannot hold the window; the rest comes with the next one.
    char buf[4096];
    for (int i = 0; i < 16; ++i) {
        const int n = vorn::net_recv(s, buf, sizeof buf);
        if (n == 0 || n == vorn::kNetError) {
            closed(s);
            return Read::closed;
        }
        if (n == vorn::kNetWouldBlock) break;
    }
    return Read::open;
}
