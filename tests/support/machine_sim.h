// A stand-in for up to four machine heads on loopback: head k answers on the base address with
// k - 1 added to the last octet, over UDP port 1234 (replying to the sender) and TCP ports 5001
// and 1235 (NUL-framed). It logs every text it receives with its tick, answers queries from a
// reply table and injects one fault per request on demand. It binds and sends only on 127/8.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"

namespace vorn_test {

enum class SimFault {
    none,
    no_reply,     // the request is logged and left unanswered
    late_reply,   // the reply goes out after the fault's delay
    malformed,    // "(12;-3)"
    busy,         // "machine is busy"
    no_nul,       // the reply without its NUL
    full_buffer,  // the reply padded to exactly the engine's reply buffer, without NUL
    tcp_close,    // the connection is closed instead of answering (UDP: no reply)
    empty,        // a datagram of no bytes (TCP: nothing)
};

struct SimRequest {
    uint32_t ticks = 0;  // vorn::ticks_ms() on arrival
    int head = 1;        // 1..4
    bool tcp = false;
    int port = 0;        // the port it arrived on
    std::string text;    // up to the NUL
    size_t bytes = 0;    // as received, NUL included
    vorn::NetAddr from;
};

class MachineSim {
public:
    struct Options {
        uint32_t base_ip = 0;  // head 1
        int heads = 1;
        bool udp = true;
        bool tcp = true;
        int udp_port = 1234;
        std::vector<int> tcp_ports = {5001, 1235};
        bool tcp_accept = true;  // false: listeners never accept (connects stall)
    };

    explicit MachineSim(const Options& o);
    ~MachineSim();
    MachineSim(const MachineSim&) = delete;
    MachineSim& operator=(const MachineSim&) = delete;

    // False when an address was not loopback or a socket could not be bound.
    bool ok() const { return m_ok; }
    std::string error() const { return m_error; }

    // Queries (texts that are neither "cmd(...)" nor "init2") get this reply; unknown queries none.
    void set_reply(const std::string& query, const std::string& reply);
    // Faults are taken one per query, oldest first.
    void push_fault(SimFault f, uint32_t delay_ms = 0);
    // Fills the listeners' accept queues so that further connects stall (needs tcp_accept false).
    void fill_backlog();

    std::vector<SimRequest> requests() const;
    int accepted() const;
    // Waits until at least n requests have arrived, or ms passed.
    bool wait_requests(size_t n, uint32_t ms) const;
    // Called on the simulator's thread for every request (the command-line program prints them).
    void on_request(std::function<void(const SimRequest&)> f);

    void stop();

private:
    struct Conn {
        int fd;
        int head;
        int port;
        std::string pending;
        vorn::NetAddr from;
    };
    struct Later {
        uint32_t due;
        int fd;
        bool tcp;
        vorn::NetAddr to;
        std::string bytes;
    };
    void run();
    void handle(int fd, bool tcp, int head, int port, const std::string& wire, vorn::NetAddr from);
    bool send_reply(int fd, bool tcp, vorn::NetAddr to, const std::string& bytes);
    void close_conn(int fd);

    Options m_opt;
    bool m_ok = true;
    std::string m_error;
    std::vector<std::pair<int, int>> m_udp;        // fd, head
    std::vector<std::tuple<int, int, int>> m_listen;  // fd, head, port
    std::vector<Conn> m_conns;
    std::vector<int> m_fillers;
    std::vector<Later> m_later;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_replies;
    std::deque<std::pair<SimFault, uint32_t>> m_faults;
    std::vector<SimRequest> m_log;
    std::function<void(const SimRequest&)> m_hook;
    int m_accepted = 0;
};

}  // namespace vorn_test
