// Continuous page-by-page cutting on up to four heads: timer 1 accepts a page when every head
// that took part has finished it, advances to the next page, sends it and watches each head
// receive and start it, stopping with a message at the first inconsistency. Timer 3 watches
// the heads' progress for skipped lines. Both ticks talk to machines and hold no widget: the
// view hands in its own members and what it shows through ContiView. Timer 1's tick sends
// through the document and is declared in commands/conti_cut.h.
#pragma once

#include <functional>

class Cengine;

// The sleeps of a page switch and of a start time-out. The program never changes them; tests
// shorten them and assert order and lower bounds only.
struct ContiTiming {
    int after_send_ms = 100;  // after a page went to the heads
    int before_pause_ms = 20;  // before each pause command of a start time-out
};
extern ContiTiming g_conti_timing;

// Ticks a head may report before it counts as not having started (code 8, receive complete,
// and start commands sent) or not having received the page (any other code).
inline constexpr int kStartTicksOne = 90, kReceiveTicksOne = 80;    // one head, or four
inline constexpr int kStartTicksTwo = 190, kReceiveTicksTwo = 180;  // two beams

// What the tick keeps in the view and shows through the windows. Arrays are by head - 1.
struct ContiView {
    int* fbk_shown = nullptr;   // [4] the code each head's pane shows
    // [4] the code the tick last judged each head by; null: the shown one. The head supervision
    // shows a change too, and a page end it showed first must still end the page here.
    int* fbk_judged = nullptr;
    int* start_wait = nullptr;  // [4] ticks spent waiting for a head to receive or start
    std::function<void(int code, int head)> show_feedback;  // the head's pane and the log
    std::function<void()> invalidate;                       // repaint the view with erase
};

// Timer 3's check with two or more heads during continuous cutting: a head whose reported
// point lies two or more polylines past the one it reached last is reported. prev_point[4]
// holds the point index each head reported at the last tick.
void skipped_lines_tick(Cengine& e, int prev_point[4]);

// The report to the local listener when head 1 starts a page (one head, single-page mode).
void send_page_report(Cengine& e);
