// The label-head server of a label machine: the label head connects to vorn on TCP port 8100.
// The first connection becomes the engine's m_sockaccept, every open one counts in
// m_sockcount, and each connect and close is a status line. The window only tells it which
// socket became readable; the label output reads the kept connection itself. Besides the head
// it holds a few more connections, closed once idle; any further one is refused at once, so a
// flood of connections never takes the descriptors the program's own work needs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/net.h"

class Cengine;

inline constexpr int kLabelServerPort = 8100;
// Connections held besides the label head (a head reconnecting, a service tool), and how long
// one of them may stay silent before it is closed.
inline constexpr int kLabelExtraMax = 3;
inline constexpr uint32_t kLabelExtraIdleMs = 30000;
// Where the address to listen on may be named: "listen_address" in section [label] of this
// file in the program folder. Empty or missing: every interface.
inline constexpr const char* kLabelSettingsFile = "vorn.ini";

// The port the program listens on: kLabelServerPort, or VORN_LABEL_PORT where the tests set it
// (0 takes any free port), so that a test's window never needs 8100 to be free on the machine.
int label_server_port();

class LabelServer {
public:
    explicit LabelServer(Cengine& e) : m_e(e) {}
    // Closes every socket it holds, so a restarted program can listen again at once.
    ~LabelServer();
    LabelServer(const LabelServer&) = delete;
    LabelServer& operator=(const LabelServer&) = delete;

    // 0 listening; 1 after its message (the program goes on without the server). Port 0 takes
    // any free port; port() then tells which. Listens on the address the program folder's
    // settings name, else on every interface.
    int start(int port = kLabelServerPort);
    vorn::Socket listen_socket() const { return m_listen; }
    int port() const { return m_port; }

    // The listening socket is readable: every waiting connection is taken. The sockets now
    // open (to watch for reading); *failed is set when an accept failed (logged, nothing
    // stored or counted), and the caller then waits a moment before asking again. Past the
    // head and kLabelExtraMax more, a connection is closed as soon as it is taken; with no
    // descriptor left it is taken on a spare one and closed, so it never stays queued.
    std::vector<vorn::Socket> on_accept(bool* failed);

    // Closes the extra connections that were silent for the idle time; the sockets closed (to
    // stop watching). The window calls it about once a second.
    std::vector<vorn::Socket> close_idle();
    void set_extra_idle_ms(uint32_t ms) { m_extra_idle_ms = ms; }
    int refused() const { return m_refused_total; }

    enum class Read { open, closed, waiting };
    // An accepted socket is readable. closed: the peer went, the socket is closed and
    // forgotten. waiting: the kept connection holds bytes for the label output to read; the
    // caller stops watching it for a moment (its bytes are never taken here). An extra
    // connection's unasked bytes are read in bounded chunks and dropped.
    Read on_readable(vorn::Socket s);

    const std::vector<vorn::Socket>& extra() const { return m_extra; }

private:
    void closed(vorn::Socket s);
    // A connection turned away; logged at most every 10 s, with the count since the last line.
    void refuse(vorn::Socket s, const vorn::NetAddr& peer, const std::string& why);

    Cengine& m_e;
    vorn::Socket m_listen = vorn::kNoSocket;
    int m_port = kLabelServerPort;            // the port listened on, named in the status lines
    vorn::NetAddr m_label_peer;               // the peer of m_sockaccept
    std::vector<vorn::Socket> m_extra;        // further connections, open until their peer closes or idles
    std::vector<uint32_t> m_extra_heard;      // the tick each of them last sent or was accepted
    uint32_t m_extra_idle_ms = kLabelExtraIdleMs;
    int m_spare = -1;                         // a descriptor given up to take a connection when none is left
    int m_refused_total = 0, m_refused_unlogged = 0;
    bool m_refused_logged = false;
    uint32_t m_refused_logged_at = 0;         // the tick of the last refusal line
};
