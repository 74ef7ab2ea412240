// The waits of "one page continue" (conti_commands.cpp). They are variables so tests can
// shorten them; the program never does.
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
