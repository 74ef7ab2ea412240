// Timing of the job transfer. The machines need these waits; the tests shorten them, the
// program never changes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>

#include "platform/message.h"
#include "platform/net.h"

struct TransferTiming {
    uint32_t udp_reply_ms = 100;  // reply and send deadline of one packet over UDP
    uint32_t tcp_reply_ms = 800;  // the same over TCP
    int settle_ms = 20;           // before the socket is opened
    int trailer_pause_ms = 30;    // between the last packet and the trailer
    int done_pause_ms = 20;       // after the trailer, and again after the completion
    int cmd_pause_ms = 10;        // before a page or box command
};
extern TransferTiming g_transfer_timing;

class Cpline;

// What the job transfers since the batch run last cleared it carried: the polylines of the
// transfers that completed, whether one found nothing to send, and the pen filter they ran
// with (the transfer resets it), so a job sent without some of its drawing is told apart.
struct JobRecord {
    std::unordered_set<const Cpline*> sent;
    bool nothing_to_send = false;
    int pen_filter = 0;
    void clear() { *this = JobRecord(); }
};
JobRecord& job_record();

// One send, from its first check to its outcome on the output line. The messages raised on its
// thread meanwhile are kept: a send that fails names the first of them as its cause, on one
// line ("send failed: CAUSE", or "send stopped: ..." after a stop), which is all an unattended
// run says of it; the window then shows that cause in a box as well, and every other message as
// it came. A send inside another (a page of a paged run) leaves the outcome to the outer one.
class SendOutcome {
public:
    SendOutcome();
    ~SendOutcome();
    SendOutcome(const SendOutcome&) = delete;
    SendOutcome& operator=(const SendOutcome&) = delete;
    // The send's result (0 sent): the outcome is told, and the result passed on.
    int end(int result);
    // The send under way on this thread was stopped (Cancel, a signal) before it was complete.
    static void stopped();

private:
    std::unique_ptr<vorn::KeptMessages> m_kept;  // null inside another send, and once told
    bool m_outermost = false;
    bool m_stopped = false;
};

// Tries of the handshake, of each packet and of the trailer before the transfer gives up.
inline constexpr int kTransferTries = 10;
// From this board date code the machine acknowledges the trailer with "endok" or "pageok".
inline constexpr int kEndAckBoardDate = 6220406;
// Boards older than this cannot take the binary form.
inline constexpr int kBinaryBoardDate = 6221018;
// The companion program reports date codes of its own, from the first one on; those before its
// binary date cannot take the binary form either.
inline constexpr int kCompanionFirstDate = 9001113;
inline constexpr int kCompanionBinaryDate = 9221112;

// Sends the bytes on a connected TCP socket, or as one datagram to `to`, before the deadline:
// 0 sent, 1 error, 2 deadline passed; *sent the bytes that went.
int send_bytes(int s, bool tcp, const vorn::NetAddr& to, const std::string& d, uint32_t ms, int* sent);
// Reads away what an earlier, late reply left behind, so the next reply is read alone.
// Over UDP only the head's own datagrams (`to`) count; others are dropped as they come.
void drain_replies(int s, bool tcp, const vorn::NetAddr& to);
