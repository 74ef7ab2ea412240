// The label-head server: accepts, counts and forgets the label head's connections. It never
// reads the kept connection: a close is told from pending bytes by a poll for the peer's hang-up.
#include "app/label_server.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/text.h"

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
}

int LabelServer::start(int port) {
    m_listen = vorn::net_socket(vorn::NetKind::tcp);
    if (m_listen == vorn::kNoSocket) {
        m_e.message("error 001: WSASocket error, ", "error 001: WSASocket创建套接字失败");
        return 1;
    }
    vorn::net_reuse_address(m_listen);
    if (vorn::net_bind(m_listen, port) != 0 || vorn::net_listen(m_listen, 1) != 0) {
        vorn::net_close(m_listen);
        m_listen = vorn::kNoSocket;
        m_e.message("error 001: bind error, ", "error 001: bind绑定网卡失败");
        return 1;
    }
    m_port = port != 0 ? port : vorn::net_local_of(m_listen).port;
    return 0;
}

std::vector<vorn::Socket> LabelServer::on_accept(bool* failed) {
    *failed = false;
    std::vector<vorn::Socket> opened;
    if (m_listen == vorn::kNoSocket) return opened;
    for (;;) {
        vorn::NetAddr peer;
        errno = 0;
        const vorn::Socket s = vorn::net_accept(m_listen, &peer);
        if (s == vorn::kNoSocket) {
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED && errno != EINTR) {
                *failed = true;
                show_status(vorn::c_format("port %d accept error %d", m_port, errno), 0);
            }
            return opened;
        }
        show_status(vorn::c_format("port %d accept ", m_port) + vorn::ipv4_text(peer.ip) +
                        vorn::c_format(":%d  sock%d=%d", peer.port, m_e.m_sockcount, s),
                    0);
        if (m_e.m_sockaccept == 0) {
            m_e.m_sockaccept = s;
            m_label_peer = peer;
        } else {
            m_extra.push_back(s);
        }
        m_e.m_sockcount += 1;
        // The worker reads the switch whole while it polls.
        std::atomic_ref<int>(m_e.m_feedback).store(1);
        opened.push_back(s);
    }
}

void LabelServer::closed(vorn::Socket s) {
    if (s == m_e.m_sockaccept) {
        show_status(vorn::ipv4_text(m_label_peer.ip) + vorn::c_format(":%d  sock=%d", m_label_peer.port, s) + " closed",
                    0);
        m_e.m_sockaccept = 0;
    } else {
        show_status(vorn::c_format(" sock=%d", s) + " closed", 0);
        m_extra.erase(std::remove(m_extra.begin(), m_extra.end(), s), m_extra.end());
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
    if (std::find(m_extra.begin(), m_extra.end(), s) == m_extra.end()) return Read::open;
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
