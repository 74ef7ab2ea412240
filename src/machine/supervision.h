// The last step of the view's 300 ms tick: each head's feedback shown as it changes, a head
// that stopped answering given up, the head panels' requests served and the machining track
// (polylines already cut shown selected, the page following the head, a job mismatch
// reported). The page-by-page run itself is a step of its own before this one.
#pragma once

#include <functional>

class Cengine;

// What the supervision keeps between ticks. The view owns the track cells (its painting and
// its reset read them); the rest is the supervision's own memory.
struct HeadWatch {
    int* track_index = nullptr;  // [4] polylines of each send list marked as cut, -1 none
    int* track_point = nullptr;  // [4] point index last processed for each head
    int* fbk_shown = nullptr;    // [4] feedback code each head's pane shows
    int track_code[4] = {-1, -1, -1, -1};  // each head's code as the previous tick saw it
    int conti_seen = 0;                    // the page-by-page run was on at the previous tick's end
};

// What the supervision asks of the window and the document.
struct HeadWatchCalls {
    std::function<void(int code, int head)> show_feedback;  // the head's pane and the feedback log
    std::function<void()> invalidate;                       // repaint the view, erased
    std::function<void()> one_page_continue;                // the Machine menu's command
};

// One tick. 0 when it ran, 1 when nothing is watched (no track display, one head, feedback off).
int supervise_heads(Cengine& e, HeadWatch& w, const HeadWatchCalls& calls);
