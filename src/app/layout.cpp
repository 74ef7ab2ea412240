/*
 * Works out pane heights, column and status widths, window placement, toolbar art and the lock
 * file's path from the arguments and the engine's settings. Nothing here changes the engine or
 * keeps state, so the functions can be called in any order. Minimum sizes win over fitting the
 * client area.
 */
#include "app/layout.h"

#include <algorithm>

#include "engine/engine.h"
#include "platform/text.h"

PaneHeights pane_heights(const Cengine& e, int client_h, bool toolbar1, bool toolbar2, bool machine_window) {
    static const int tops[7] = {105, 131, 156, 180, 210, 236, 262};
    static const int bottoms[7] = {148, 183, 218, 256, 296, 330, 370};
    PaneHeights p;
    int i = e.m_ui_scale_index;
    p.top = i >= 0 && i < 7 ? tops[i] : 315;
    p.bottom = i >= 0 && i < 7 ? bottoms[i] : 445;
    // Setting 2 overrides the table heights with scaled ones, cut to whole pixels: factor 1.5
    // gives 157 and 222.
    if (e.m_ui_scale_setting == 2) {
        p.top = static_cast<int>(e.m_ui_factor * 105.0);
        p.bottom = static_cast<int>(e.m_ui_factor * 148.0);
    }
    if (machine_window) {
        p.middle = client_h - p.top - p.bottom;
        if (toolbar1 && toolbar2) p.middle -= 38;
        else if (toolbar1) p.middle -= 4;
        else if (toolbar2) p.middle -= 8;
    } else {
        p.middle = client_h - p.top - 86;
    }
    // In a short window this floor makes the three heights add up to more than client_h.
    if (p.middle < 20) p.middle = 20;
    return p;
}

int machine_window_height(int bottom, int bottom_min, int view, int view_wanted) {
    if (view >= view_wanted) return bottom;
    // The inner min keeps a window already below bottom_min from growing. With bottom 148,
    // bottom_min 120 and view_wanted 200, view 180 gives 128 and view 150 gives 120.
    return std::max(std::min(bottom, bottom_min), bottom - (view_wanted - view));
}

int vertical_view_width(const Cengine& e, int client_w) {
    int w = client_w - static_cast<int>(e.m_ui_factor * 370.0) - 20;
    return w < 200 ? 200 : w;
}

void status_pane_widths(int beams, int widths[6]) {
    widths[0] = 1;
    widths[1] = 320;
    widths[2] = beams < 2 ? 280 : 240;
    widths[3] = beams < 2 ? 10 : 240;
    widths[4] = beams < 4 ? 10 : 200;
    widths[5] = beams < 4 ? 10 : 200;
}

WindowRect main_window_rect(const Cengine& e) {
    if (e.m_ui_scale_index == 0) return {300, 50, 1360, 840};
    return {300, 50, static_cast<int>(e.m_ui_factor * 1360.0), static_cast<int>(e.m_ui_factor * 840.0)};
}

WindowRect clamp_window_rect(WindowRect r, WindowRect area) {
    if (area.w <= 0 || area.h <= 0) return r;  // no screen known: the placement as it is
    r.w = std::min(r.w, area.w);
    r.h = std::min(r.h, area.h);
    // The size is cut first, so the right-hand limit never falls left of area.x.
    r.x = std::max(area.x, std::min(r.x, area.x + area.w - r.w));
    r.y = std::max(area.y, std::min(r.y, area.y + area.h - r.h));
    return r;
}

int toolbar1_resource(double factor, int* w, int* h) {
    if (factor > 1.7) return *w = 44, *h = 42, 368;
    if (factor > 1.3) return *w = 32, *h = 31, 367;
    return *w = 22, *h = 21, 129;
}

int toolbar2_resource(double factor, int* w, int* h) {
    if (factor > 1.7) return *w = 52, *h = 50, 366;
    if (factor > 1.3) return *w = 38, *h = 37, 365;
    return *w = 26, *h = 25, 364;
}

std::string instance_lock_path(const Cengine& e) {
    return e.m_exe_dir + vorn::c_format("vorninstance%d.lock", e.m_machine_ip[2]);
}
