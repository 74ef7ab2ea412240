// The arithmetic of the main window's layout: the pane heights by interface scale, the
// status-bar pane widths by head layout and the window's placement. Headless, so that the
// rules are tested without a window; the main frame applies them.
#pragma once

#include <string>

class Cengine;

struct PaneHeights {
    int top = 0;     // side panel
    int middle = 0;  // drawing view
    int bottom = 0;  // machine window
};

// client_h is the frame's client height; toolbar1 and toolbar2 tell which toolbars are shown.
PaneHeights pane_heights(const Cengine& e, int client_h, bool toolbar1, bool toolbar2, bool machine_window);

// The machine window's height where the view would keep less than view_wanted: it gives up
// the difference, down to bottom_min (what its rows need to show their captions whole).
int machine_window_height(int bottom, int bottom_min, int view, int view_wanted);

// Width of the vertical layout's drawing column: at least 200.
int vertical_view_width(const Cengine& e, int client_w);

// Widths of status panes 0 to 5.
void status_pane_widths(int beams, int widths[6]);

// Placement of the main window: x 300, y 50, 1360 x 840 scaled by the interface factor.
struct WindowRect {
    int x, y, w, h;
};
WindowRect main_window_rect(const Cengine& e);
// The same rectangle kept inside area (the screen's available part): a window larger than the
// area shrinks to it, one reaching past its right or bottom edge moves back inside.
WindowRect clamp_window_rect(WindowRect r, WindowRect area);

// Toolbar resources by interface factor (the thresholds are strict, so 1.3 and 1.7 take the
// smaller art): toolbar 1 129, 367, 368; toolbar 2 364, 365, 366; with their button sizes.
int toolbar1_resource(double factor, int* w, int* h);
int toolbar2_resource(double factor, int* w, int* h);

// The third octet of head 1's address decides which instances count as the same machine.
// Returns the lock file of that machine number in the program folder.
std::string instance_lock_path(const Cengine& e);
