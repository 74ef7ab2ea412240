// Request/reply runs with head 1 that hold the machine link from their first request to their
// last: the table-height map, the parameter blocks and the registers. Each run opens its
// socket (or takes the persistent TCP link), may shake hands, then sends requests one at a time
// and reads each reply whole. The single queries of the status polls are link.* instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/link.h"
#include "platform/net.h"

class Cengine;

// Holds the link and keeps the pollers away for a whole run, whichever way it ends. The lock
// is held from the first request to the last so that no poll comes between two of them;
// messages wait for its release (see HeldLink).
class TransferHold {
public:
    explicit TransferHold(Cengine& e);
    ~TransferHold();
    TransferHold(const TransferHold&) = delete;
    TransferHold& operator=(const TransferHold&) = delete;

private:
    static int set_busy(Cengine& e);
    Cengine& m_e;
    int m_busy;
    HeldLink m_held;
};

// The socket of one run.
struct ExchangeLink {
    int sock = -1;
    bool tcp = false;
    vorn::NetAddr to;
    std::string addr;  // the head's address as text, for the messages that name it
};

// Where a run goes and what its opening says when it fails.
struct LinkOpening {
    int tcp_port = 0;            // TCP: the port to connect to when no link to it is up
    bool reuse_head_link = true; // TCP: head 1's link on the settings' port is used first
    int udp_bind_port = 0;       // UDP: the local port
    int udp_peer_port = kMachineUdpPort;
    const char* tag = "";        // names the run in the connect texts of open_link
    const char* bind_en = kBindErrorEn;
    const char* bind_zh = kBindErrorZh;
    // The connect failure's texts; null: those of open_link.
    const char* connect_en = nullptr;
    const char* connect_zh = nullptr;
};

// The texts of the four ways a request or a handshake fails on the network: send error, send
// still blocked at its deadline, receive error, no answer after the last try.
struct NetTexts {
    const char* send_error_en;
    const char* send_error_zh;
    const char* send_timeout_en;
    const char* send_timeout_zh;
    const char* recv_error_en;
    const char* recv_error_zh;
    const char* recv_timeout_en;
    const char* recv_timeout_zh;
};

// The texts of an opening handshake, which every run words its own way.
struct HandshakeTexts {
    const char* handshake;  // the request, "gpr(0)" or "spr(0)"
    NetTexts net;           // errors 002 to 005
    const char* busy_en;
    const char* busy_zh;
    const char* no_match_en;
    const char* no_match_zh;
    bool with_address = false;  // the head's address follows the four network texts
};

// Opens the run's socket to head 1: 0; 1 refused, or open_link's result, after its message; -1
// no socket at all (after its message).
int open_exchange_link(Cengine& e, ExchangeLink* l, const LinkOpening& o);
// Closes the run's socket; a TCP link is closed for good (the next command connects again).
void close_exchange_link(Cengine& e, ExchangeLink* l);
// Shakes hands with up to `tries` attempts of `ms` each: 0 on "ok"; else the link is closed, the
// message shown and 2 (send error), 3 (send time-out), 4 (receive error), 5 (no answer) or 15
// (busy or another word) returned.
int exchange_handshake(Cengine& e, ExchangeLink* l, const HandshakeTexts& t, uint32_t ms, int tries);
// Sends a request (its NUL added here) and waits for one reply, up to `tries` times: 0 with the
// reply's text up to its NUL in *reply; else the link is closed, the message shown and 6 (send
// error), 7 (send time-out), 8 (receive error) or 9 (no answer) returned. At most
// kReplyBufferSize - 1 bytes of a reply are kept.
int exchange_request(Cengine& e, ExchangeLink* l, const std::string& request, uint32_t ms, int tries,
                     const NetTexts& t, std::string* reply);

// The values of a reply: its first four characters are skipped, then up to 10 signed decimal
// values separated by single characters, ended by ")" or the end of the text. All ten are
// cleared first. Returns how many were read, or -1 (value 0 cleared) when a position holds no
// number or one beyond the int range.
int parse_reply_values(std::string_view reply, int values[10]);
