// The early read of the board: one pending at a time, started and ended by the unattended job.
#include "machine/link_ahead.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "platform/net.h"
#include "platform/status.h"

namespace {

struct Ahead {
    uint32_t ip = 0;
    int port = 0;
    bool tcp = false;
    bool link_was_up = false;  // the TCP link was up before: the early read opened none
    std::vector<vorn::HeldItem> held;
    int result = 0;
    std::thread thread;
};

std::mutex g_ahead_mutex;
std::unique_ptr<Ahead> g_ahead;
thread_local bool t_reading_ahead = false;  // this thread is the early read: it takes nothing

std::unique_ptr<Ahead> take_pending() {
    std::lock_guard<std::mutex> lock(g_ahead_mutex);
    std::unique_ptr<Ahead> a = std::move(g_ahead);
    if (a && a->thread.joinable()) a->thread.join();
    return a;
}

void close_unused(Cengine& e, const Ahead& a) {
    if (!a.tcp || a.link_was_up) return;
    const int s = e.link_socket({a.ip, a.port});
    if (s >= 0) e.close_socket(s);
}

}  // namespace

void start_link_ahead(Cengine& e) {
    uint32_t ip = 0;
    // An out-of-range port is set right by the read itself: that stays the send's.
    if (e.m_port < 1025 || e.m_port > 9999 || e.head_address(0, &ip) != 0 || e.board_known()) return;
    std::lock_guard<std::mutex> lock(g_ahead_mutex);
    if (g_ahead) return;
    auto a = std::make_unique<Ahead>();
    a->ip = ip;
    a->port = e.m_port;
    a->tcp = e.link_is_tcp();
    a->link_was_up = a->tcp && e.link_socket({ip, e.m_port}) >= 0;
    Ahead* p = a.get();
    a->thread = std::thread([&e, p] {
        t_reading_ahead = true;
        vorn::HeldOutput hold(&p->held);
        p->result = e.learn_board(0);
    });
    g_ahead = std::move(a);
}

bool take_link_ahead(Cengine& e, int* result) {
    if (t_reading_ahead) return false;
    std::unique_ptr<Ahead> a = take_pending();
    if (!a) return false;
    uint32_t ip = 0;
    // Settings the processing changed send elsewhere: what was read ahead is not the send's.
    if (e.head_address(0, &ip) != 0 || ip != a->ip || e.m_port != a->port || e.link_is_tcp() != a->tcp) {
        close_unused(e, *a);
        return false;
    }
    vorn::show_held(a->held);
    *result = a->result;
    return true;
}

void drop_link_ahead(Cengine& e) {
    if (std::unique_ptr<Ahead> a = take_pending()) close_unused(e, *a);
}
