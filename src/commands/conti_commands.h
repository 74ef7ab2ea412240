// The waits of "one page continue" (conti_commands.cpp), which the machine window's start of
// both beams shares. They are variables so tests can shorten them; the program never does.
#pragma once

#include <cstdint>

struct OnePageTiming {
    uint32_t receipt_ms = 28000;        // a head reports that it has the page
    uint32_t start_ms = 15000;          // a head that has the page starts cutting
    uint32_t start_head2_first_ms = 5000;  // the same for head 2 when it is watched first
    uint32_t unit_ms = 10000;           // one unit of the extra wait and of the paging option
    uint32_t between_heads_ms = 3000;   // after the first head's watch, before the second's
    int after_send_ms = 100;            // after the send, before the heads are polled
    int start_repeat_ms = 100;          // between start commands
    int read_ms = 10;                   // between reads of a head's code
    int pause_ms = 20;                  // before the other head is paused
};
extern OnePageTiming g_one_page_timing;

class Cengine;
// Sends "cmd(1002)" to head h (1 or 2) every start_repeat_ms until the head reports that it
// cuts, within start_ms (start_head2_first_ms for head 2 watched first, where 42 does not
// count as cutting) plus unit_ms per page_mark_mode step. On failure head `other` (0 none) is
// paused when it cuts, then the failure box. 0 when the head runs, 1 after the box,
// kWatchStopped when a stop (the operator's Cancel, a signal) ended the wait first.
inline constexpr int kWatchStopped = 2;
int start_until_running(Cengine& e, int h, bool head2_first, int other);
