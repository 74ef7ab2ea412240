// The label-head server of a label machine: the label head connects to vorn on TCP port 8100.
// The first connection becomes the engine's m_sockaccept, every open one counts in
// m_sockcount, and each connect and close is a status line. The window only tells it which
// socket became readable; the label output reads the kept connection itself.
#pragma once

#include <vector>

#include "platform/net.h"

class Cengine;

inline constexpr int kLabelServerPort = 8100;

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
    // any free port; port() then tells which.
    int start(int port = kLabelServerPort);
    vorn::Socket listen_socket() const { return m_listen; }
    int port() const { return m_port; }

    // The listening socket is readable: every waiting connection is taken. The sockets now
    // open (to watch for reading); *failed is set when an accept failed (logged, nothing
    // stored or counted), and the caller then waits a moment before asking again.
    std::vector<vorn::Socket> on_accept(bool* failed);

    enum class Read { open, closed, waiting };
    // An accepted socket is readable. closed: the peer went, the socket is closed and
    // forgotten. waiting: the kept connection holds bytes for the label output to read; the
    // caller stops watching it for a moment (its bytes are never taken here). An extra
    // connection's unasked bytes are read in bounded chunks and dropped.
    Read on_readable(vorn::Socket s);

    const std::vector<vorn::Socket>& extra() const { return m_extra; }

private:
    void closed(vorn::Socket s);

    Cengine& m_e;
    vorn::Socket m_listen = vorn::kNoSocket;
    int m_port = kLabelServerPort;            // the port listened on, named in the status lines
    vorn::NetAddr m_label_peer;               // the peer of m_sockaccept
    std::vector<vorn::Socket> m_extra;        // further connections, open until their peer closes
};
