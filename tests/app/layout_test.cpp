// Window placement, pane heights, status pane widths, toolbar art and the single-instance lock.
#include <gtest/gtest.h>

#include "app/instance_lock.h"
#include "app/layout.h"
#include "engine/engine.h"

#include <unistd.h>

namespace {

// theEngine is one shared object and no test in this suite puts its fields back, so a new test has
// to set the scale fields it depends on.
TEST(Layout, WindowPlacementScales) {
    Cengine& e = theEngine;
    e.m_ui_scale_index = 0;
    e.m_ui_factor = 1.5;  // index 0 ignores the factor
    WindowRect r = main_window_rect(e);
    EXPECT_EQ(r.x, 300);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.w, 1360);
    EXPECT_EQ(r.h, 840);
    e.m_ui_scale_index = 2;
    r = main_window_rect(e);
    // At a non-zero index the factor multiplies the base size: 1360 * 1.5 = 2040 and 840 * 1.5 =
    // 1260.
    EXPECT_EQ(r.w, 2040);
    EXPECT_EQ(r.h, 1260);
    e.m_ui_factor = 1.25;
    e.m_ui_scale_index = 1;
    EXPECT_EQ(main_window_rect(e).w, 1700);
}

// A smaller screen keeps the whole window, its right edge and head panes included.
TEST(Layout, WindowKeptOnTheScreen) {
    // The wanted window is the same in every row; only the screen area changes. "narrower" moves
    // before it shrinks: 300 + 1360 passes 1366, so x becomes 1366 - 1360 = 6, while 840 is taller
    // than 768, so the height is cut and y goes to the top. An area of zero size leaves the window
    // as it was.
    struct Case {
        const char* name;
        WindowRect area, want;
    } cases[] = {
        {"large screen", {0, 0, 2560, 1600}, {300, 50, 1360, 840}},
        {"exactly fits", {0, 0, 1660, 890}, {300, 50, 1360, 840}},
        {"narrower", {0, 0, 1366, 768}, {6, 0, 1360, 768}},
        {"small", {0, 0, 1024, 700}, {0, 0, 1024, 700}},
        {"panel on the left and top", {64, 30, 1302, 738}, {64, 30, 1302, 738}},
        {"second screen", {1920, 0, 1920, 1080}, {1920, 50, 1360, 840}},
        {"no screen", {0, 0, 0, 0}, {300, 50, 1360, 840}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowRect r = clamp_window_rect({300, 50, 1360, 840}, c.area);
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

// On a low screen the machine window gives the view what it lacks of half the screen, never
// below what its rows need, and never grows.
TEST(Layout, MachineWindowGivesUpHeightForTheView) {
    // In "short_by_26" the view lacks 384 - 358 = 26, so the pane drops from 148 to 122. In
    // "short_past_the_rows" it lacks 84, which would leave 64, and bottom_min holds it at 119. A
    // bottom_min above the pane's own height must not enlarge it, hence 148 in the last row.
    const struct {
        const char* name;
        int bottom, bottom_min, view, wanted, want;
    } cases[] = {
        {"view_tall_enough", 148, 119, 400, 384, 148},
        {"view_exactly_half", 148, 119, 384, 384, 148},
        {"short_by_26", 148, 119, 358, 384, 122},
        {"short_past_the_rows", 148, 119, 300, 384, 119},
        {"rows_need_more_than_the_pane", 148, 160, 300, 384, 148},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(machine_window_height(c.bottom, c.bottom_min, c.view, c.wanted), c.want);
    }
}

TEST(Layout, PaneHeightsByScale) {
    Cengine& e = theEngine;
    // With setting 0 the heights come from the scale index, so the factor left by an earlier test
    // does not matter here.
    e.m_ui_scale_setting = 0;
    struct Case {
        int index, top, bottom;
    } cases[] = {{0, 105, 148}, {3, 180, 256}, {6, 262, 370}, {7, 315, 445}};
    for (const Case& c : cases) {
        e.m_ui_scale_index = c.index;
        PaneHeights p = pane_heights(e, 1000, true, true, true);
        EXPECT_EQ(p.top, c.top);
        EXPECT_EQ(p.bottom, c.bottom);
        // The middle pane takes what is left: at index 0 that is 1000 - 105 - 148 - 38 = 709.
        EXPECT_EQ(p.middle, 1000 - c.top - c.bottom - 38);
    }
    e.m_ui_scale_index = 0;
    // The deductions for the two flags do not add up: one alone costs 4 or 8, both together 38, so
    // each combination is checked by itself.
    EXPECT_EQ(pane_heights(e, 1000, true, false, true).middle, 1000 - 105 - 148 - 4);
    EXPECT_EQ(pane_heights(e, 1000, false, true, true).middle, 1000 - 105 - 148 - 8);
    EXPECT_EQ(pane_heights(e, 1000, false, false, true).middle, 1000 - 105 - 148);
    EXPECT_EQ(pane_heights(e, 1000, true, true, false).middle, 1000 - 105 - 86);
    EXPECT_EQ(pane_heights(e, 100, true, true, true).middle, 20);  // never below 20

    // Automatic scale: both from the factor.
    e.m_ui_scale_setting = 2;
    e.m_ui_factor = 1.5;
    // The index is still 0 here, yet the factor counts because the setting is not 0. Fractions are
    // dropped: 105 * 1.5 = 157.5 gives 157.
    PaneHeights p = pane_heights(e, 1000, true, true, true);
    EXPECT_EQ(p.top, 157);
    EXPECT_EQ(p.bottom, 222);
}

TEST(Layout, VerticalColumnAndStatusPanes) {
    Cengine& e = theEngine;
    e.m_ui_factor = 1.0;
    EXPECT_EQ(vertical_view_width(e, 1360), 1360 - 370 - 20);
    // 300 - 370 - 20 would be negative, so the width stops at its lower limit of 200.
    EXPECT_EQ(vertical_view_width(e, 300), 200);

    int w[6];
    // Widths change only at 2 and 4 beams: 0 is treated like 1, and 3 like 2.
    struct Case {
        int beams;
        int expect[6];
    } cases[] = {{0, {1, 320, 280, 10, 10, 10}},
                 {1, {1, 320, 280, 10, 10, 10}},
                 {2, {1, 320, 240, 240, 10, 10}},
                 {3, {1, 320, 240, 240, 10, 10}},
                 {4, {1, 320, 240, 240, 200, 200}}};
    for (const Case& c : cases) {
        status_pane_widths(c.beams, w);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(w[i], c.expect[i]) << c.beams << " pane " << i;
    }
}

TEST(Layout, ToolbarArtThresholdsAreStrict) {
    int w, h;
    EXPECT_EQ(toolbar1_resource(1.0, &w, &h), 129);
    // A factor equal to a limit still gets the smaller art; only a value above 1.3 or 1.7 moves on
    // to the next.
    EXPECT_EQ(toolbar1_resource(1.3, &w, &h), 129);
    EXPECT_EQ(toolbar1_resource(1.31, &w, &h), 367);
    EXPECT_EQ(toolbar1_resource(1.7, &w, &h), 367);
    EXPECT_EQ(toolbar1_resource(1.71, &w, &h), 368);
    // Each call overwrites w and h, so this is the width that came with 368.
    EXPECT_EQ(w, 44);
    EXPECT_EQ(toolbar2_resource(1.3, &w, &h), 364);
    EXPECT_EQ(toolbar2_resource(1.5, &w, &h), 365);
    EXPECT_EQ(toolbar2_resource(2.0, &w, &h), 366);
    EXPECT_EQ(h, 50);
}

TEST(InstanceLock, SecondHolderOfAMachineNumberIsRefused) {
    Cengine& e = theEngine;
    e.m_machine_ip[2] = 0;
    std::string path0 = instance_lock_path(e);
    // The third part of the machine address alone must change the lock path, since nothing else
    // differs between the two calls.
    e.m_machine_ip[2] = 7;
    std::string path7 = instance_lock_path(e);
    EXPECT_NE(path0, path7);

    int fd1, fd2, fd3;
    long holder;
    ASSERT_EQ(instance_lock_acquire(path0, &fd1, &holder), InstanceLock::acquired);
    // The refusal has to work inside one process too, through a second open of the same path; a
    // lock owned by the process as a whole would be granted again here.
    EXPECT_EQ(instance_lock_acquire(path0, &fd2, &holder), InstanceLock::held);
    EXPECT_EQ(holder, ::getpid());
    // A refused caller gets no descriptor, so there is nothing for it to release.
    EXPECT_EQ(fd2, -1);
    // Another machine number is free.
    EXPECT_EQ(instance_lock_acquire(path7, &fd3, &holder), InstanceLock::acquired);
    // Released (as the kernel does when the process ends): the number is free again.
    instance_lock_release(fd1);
    EXPECT_EQ(instance_lock_acquire(path0, &fd2, &holder), InstanceLock::acquired);
    instance_lock_release(fd2);
    instance_lock_release(fd3);
    // A lock file that cannot be created is reported apart from one that is held, so a caller can
    // tell the two cases from each other.
    EXPECT_EQ(instance_lock_acquire("/nonexistent-dir/x.lock", &fd1, &holder), InstanceLock::failed);
}

}  // namespace
