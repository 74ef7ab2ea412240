// The machine link: commands sent without an answer, request/reply exchanges, the persistent
// TCP links and the numbered network errors (Cengine methods in link.cpp). Sockets themselves
// are src/platform/net.*; the reply grammar is reply.*.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "machine/reply.h"
#include "platform/net.h"

class Cengine;

// Every head listens for UDP here, whatever local port vorn binds.
inline constexpr int kMachineUdpPort = 1234;
// Replies are read into a buffer of this size, at most one byte less, so they always end in NUL.
inline constexpr int kReplyBufferSize = 1000;
// How long a TCP link may take to come up. The tests shorten it; the program never changes it.
extern uint32_t g_connect_timeout_ms;
inline constexpr uint32_t kConnectTimeoutMs = 3000;
// Added to every exchange's reply deadline. The program leaves it at 0; tests on a loaded
// machine give the status queries' 40 to 300 ms some room.
extern uint32_t g_reply_slack_ms;
// How long a send may stay blocked before it counts as failed (error 003).
inline constexpr uint32_t kSendDeadlineMs = 1000;
// The pause after "init2" before the link closes: the window's exits wait 200 ms, the view's
// end, the last to close it, 300 ms.
inline constexpr int kLinkClosePauseMs = 200;
inline constexpr int kViewLinkClosePauseMs = 300;
// The pause after every command sent, over a TCP link and over UDP, before the next may go.
inline constexpr int kCommandPauseTcpMs = 10;
inline constexpr int kCommandPauseUdpMs = 20;

// What one exchange with a head ended in (machine_exchange, send_machine_cmd, connect_timeout):
// besides done, the number of the error the operator is told.
inline constexpr int kLinkDone = 0;
inline constexpr int kLinkBusyOrBad = -1;     // busy, a malformed reply (by default) or no socket
inline constexpr int kLinkCannotConnect = 1;  // error 001: no connection, no bind, no head address
inline constexpr int kLinkSendError = 2;      // error 002: the send failed
inline constexpr int kLinkSendTimeout = 3;    // error 003: the send stayed blocked
inline constexpr int kLinkRecvError = 4;      // error 004: the receive failed or the machine closed the link
inline constexpr int kLinkNoReply = 5;        // no connection or no reply within the time

// A reply outside the grammar. "format error!" is a file's text (a number that is no finite
// number): a machine's reply says what it is.
inline constexpr const char* kUnreadableReplyEn = "the machine's reply could not be read";
inline constexpr const char* kUnreadableReplyZh = "无法读取机器的回复";

// One request/reply exchange with a head. The query routines fill it in.
struct MachineQuery {
    std::string text;          // the query, UTF-8; it goes out in the narrow code page with its NUL
    int head = 1;              // head number 1..4
    int local_port = 0;        // UDP: the local port to bind; 0 binds Cengine::m_port
    uint32_t timeout_ms = 300;
    std::string tag;           // transport tag of the connect texts
    ReplyGrammar grammar;
    uint32_t dest_ip = 0;      // nonzero: this address and dest_port instead of the head's
    int dest_port = 0;
    bool skip_empty = false;   // an empty reply is skipped instead of ending the wait
    bool keep_link_on_busy = false;
    bool keep_link_on_bad = false;
    bool flag_head_on_timeout = false;
    bool flag_head_on_bad = false;
    int bad_result = kLinkBusyOrBad;  // result of a malformed reply
    std::string* reply_out = nullptr;  // when given: the reply text, whatever its fate
    bool quiet = false;        // no message of the exchange itself (connect, send, receive)
    // Messages, English and Chinese; a null English text shows none.
    const char* bind_en = nullptr;
    const char* bind_zh = nullptr;
    const char* recv_error_en = nullptr;
    const char* recv_error_zh = nullptr;
    const char* timeout_en = nullptr;
    const char* timeout_zh = nullptr;
    const char* bad_en = kUnreadableReplyEn;
    const char* bad_zh = kUnreadableReplyZh;
};

// The numbered texts every routine of the link may show.
inline constexpr const char* kBindErrorEn = "error 001: bind error";
inline constexpr const char* kBindErrorZh = "error 001: bind error,绑定网卡失败";
inline constexpr const char* kConnectErrorEn = "error 001: connect error,\n\nplease try again after 120 seconds ";
inline constexpr const char* kConnectErrorZh = "error 001: connect error,建立连接失败,\n\n两分钟后再试一下";
inline constexpr const char* kSendErrorEn = "error 002: test network (send) error! ";
inline constexpr const char* kSendErrorZh = "error 002: test network (send) error! 测试网线没通";
inline constexpr const char* kSendTimeoutEn = "error 003: test network (send) time out! ";
inline constexpr const char* kSendTimeoutZh = "error 003: test network (send) time out! 测试网线没通";
inline constexpr const char* kRecvErrorEn = "error 004: test network (recv) error! ";
inline constexpr const char* kRecvErrorZh = "error 004: test network (recv) error! 测试网线没通";
inline constexpr const char* kRecvTimeoutEn = "error 005: test network (recv) time out! ";
inline constexpr const char* kRecvTimeoutZh = "error 005: test network (recv) time out! 测试网线没通";
inline constexpr const char* kBusyEn = "machine is busy! it is cutting or paused";
inline constexpr const char* kBusyZh = "机器正在加工或者暂停中";

// Holds the shared links for one thread's exchanges. Messages the link's routines raise
// meanwhile are shown once the outermost hold is released: a box waits for the operator, and
// the other thread must not wait on the link meanwhile.
class HeldLink {
public:
    explicit HeldLink(Cengine& e);
    ~HeldLink();
    HeldLink(const HeldLink&) = delete;
    HeldLink& operator=(const HeldLink&) = delete;

private:
    Cengine& m_e;
    std::unique_lock<std::recursive_mutex> m_lock;
    std::vector<std::pair<std::string, std::string>> m_notes;
    bool m_outer = false;
};

// A message of the link: kept for the end of the current hold, shown at once without one.
void link_note(const Cengine& e, const std::string& en, const std::string& zh);

// Receives one datagram of the head's own address and port into buf (at most cap bytes). A
// datagram from any other sender is no reply: it is dropped and counted, and named on the output
// line at most once a second. The count received, kNetWouldBlock when none of the head's is
// waiting, or kNetError.
int recv_from_head(vorn::Socket s, void* buf, size_t cap, const vorn::NetAddr& head);
// Receives the next part of a reply into buf (cap bytes, of which got already hold the reply),
// always keeping one byte for a NUL: a stream appends after what it holds, a datagram is a whole
// reply and is written from the start. The count received, kNetWouldBlock or kNetError.
int recv_reply_part(vorn::Socket s, bool tcp, const vorn::NetAddr& head, char* buf, size_t got, size_t cap);
// recv_reply_part after a wait of at most wait_ms for the socket to be readable: the count
// received; 0 when nothing came in the wait (the machine is quiet); kNetWouldBlock when it woke
// for nothing of the head's; kNetError on a receive error or a stream the machine closed.
int wait_reply_part(vorn::Socket s, bool tcp, const vorn::NetAddr& head, char* buf, size_t got, size_t cap,
                    int wait_ms);
// The datagrams dropped so far for coming from another sender than the head asked.
uint64_t stray_datagrams();

// Opens the persistent link to one destination on a new socket, with the output line of a new
// link and the texts of a failed connect (tag names the transfer in them). Returns 0 (socket
// in *out), -1, 1 (connect error) or 5 (time-out).
int open_link(Cengine& e, const vorn::NetAddr& to, int head, const std::string& tag, int* out);
