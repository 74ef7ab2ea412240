// Cutting outward at concave corners, V grooves, right-corner steps and chamfers, and rounding
// the corners whose turn lies in a window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine_fixture.h"
#include "step_fixture.h"

using CornerShaping = StepTest;

TEST_F(CornerShaping, CutOutward) {
    struct Case {
        const char* name;
        Cpline pl;
        const char* want;
    };
    const Case cases[] = {
        // Counter-clockwise L, one concave corner at (10, 10): the stretch from the corner on,
        // the arriving segment cut from the corner outward, then the stretch before it.
        {"l_shape", make_pline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}, 3),
         "3:10,10 10,20 0,20 0,0|3:10,10 20,10|3:0,0 20,0 20,10"},
        // A slot in the top edge: its two bottom corners are concave and adjacent, so the
        // bottom's midpoint gives each its own arriving segment.
        {"two_adjacent",
         make_pline({{0, 0}, {30, 0}, {30, 20}, {20, 20}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}, 3),
         "3:10,10 10,20 0,20 0,0|3:10,10 15,10|3:20,10 15,10|3:20,10 20,20|3:0,0 30,0 30,20 20,20"},
        // A figure eight has no winding, so no corner counts as concave.
        {"figure_eight", make_pline({{0, 5}, {0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 5}}, 3),
         "3:0,5 0,0 10,10 10,0 0,10 0,5"},
        {"open", make_pline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}}, 3),
         "3:0,0 20,0 20,10 10,10 10,20 0,20"},
        {"pen_1", make_pline({{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}, 1),
         "1:0,0 20,0 20,10 10,10 10,20 0,20 0,0"},
        {"nan", make_pline({{0, 0}, {20, 0}, {20, NAN}, {10, 10}, {10, 20}, {0, 20}, {0, 0}}, 3),
         "3:0,0 20,0 20,nan 10,10 10,20 0,20 0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpiece pc(c.pl);
        pc.outer_first = 1;
        EXPECT_EQ(pc.cut_outward(60), 0);
        EXPECT_EQ(shape(pc), c.want);
    }
    EXPECT_EQ(Cpline(cases[2].pl).direction(), 0);
    // The sign of the limit does not matter; a limit above the turn finds nothing.
    Cpiece l(cases[0].pl);
    l.cut_outward(-60);
    EXPECT_EQ(shape(l), cases[0].want);
    Cpiece wide(cases[0].pl);
    wide.cut_outward(95);
    EXPECT_EQ(wide.count(), 1);
}

TEST_F(CornerShaping, SharpGroove) {
    // A square groove 2 wide and 10 deep; width 3 merges its bottom corners into a V.
    Cpline groove = make_pline({{0, 0}, {10, 0}, {10, -10}, {12, -10}, {12, 0}, {22, 0}}, 3);
    EXPECT_EQ(groove.sharp_groove(3), 0);
    EXPECT_EQ(shape(groove), "3:0,0 10,0 11,-10 12,0 22,0");
    // Too narrow a width argument leaves it square.
    Cpline narrow = make_pline({{0, 0}, {10, 0}, {10, -10}, {12, -10}, {12, 0}, {22, 0}}, 3);
    EXPECT_EQ(narrow.sharp_groove(1.9), 0);
    EXPECT_EQ(narrow.count(), 6);
    // The second bottom corner turning 130 degrees is refused (limit 120); the first may.
    double c = std::cos(130 * kPi / 180), s = std::sin(130 * kPi / 180);
    Cpline wide = make_pline({{0, 0}, {10, 0}, {10, -10}, {12, -10}, {12 + 10 * c, -10 + 10 * s}, {0, 5}}, 3);
    EXPECT_EQ(wide.sharp_groove(3), 0);
    EXPECT_EQ(wide.count(), 6);
    // The first bottom corner may turn up to 160: arriving at 130 it still becomes a V.
    Cpline first_wide =
        make_pline({{30, -10 + 10 * s}, {10 - 10 * c, -10 + 10 * s}, {10, -10}, {12, -10}, {12, 0}, {22, 0}}, 3);
    EXPECT_EQ(first_wide.sharp_groove(3), 0);
    EXPECT_EQ(first_wide.count(), 5);
    EXPECT_EQ(make_pline({{0, 0}, {10, 0}, {10, -10}, {12, -10}}, 3).sharp_groove(3), 1);
}

TEST_F(CornerShaping, CutRightCorner) {
    struct Case {
        const char* name;
        Cpline pl;
        int vertex;
        double b, c;
        int chamfer, result;
        const char* want;
    };
    const Case cases[] = {
        {"step", make_pline({{0, 10}, {0, 0}, {10, 0}}), 1, 5, 3, 0, 0, "0:0,10 0,3 5,3 5,0 10,0"},
        {"chamfer", make_pline({{0, 10}, {0, 0}, {10, 0}}), 1, 5, 3, 1, 0, "0:0,10 0,3 5,0 10,0"},
        // Arriving horizontally: b still runs along X, c along Y.
        {"horizontal_in", make_pline({{-10, 0}, {0, 0}, {0, 10}}), 1, 5, 3, 0, 0, "0:-10,0 -5,0 -5,3 0,3 0,10"},
        // Vertex 0 of a closed square is its closing corner; the path still closes.
        {"closing_corner", make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}), 0, 5, 3, 0, 0,
         "0:5,0 10,0 10,10 0,10 0,3 5,3 5,0"},
        {"leg_off_axis", make_pline({{0.1, 10}, {0, 0}, {10, 0}}), 1, 5, 3, 0, 1, "0:0.1,10 0,0 10,0"},
        {"size_below_1", make_pline({{0, 10}, {0, 0}, {10, 0}}), 1, 0.9, 3, 0, 1, "0:0,10 0,0 10,0"},
        {"leg_shorter_than_size", make_pline({{0, 2}, {0, 0}, {10, 0}}), 1, 5, 3, 0, 1, "0:0,2 0,0 10,0"},
        {"open_needs_no_wrap", make_pline({{0, 10}, {0, 0}, {10, 0}}), 0, 5, 3, 0, 1, "0:0,10 0,0 10,0"},
        {"out_of_range", make_pline({{0, 10}, {0, 0}, {10, 0}}), 7, 5, 3, 0, 1, "0:0,10 0,0 10,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.pl;
        EXPECT_EQ(pl.cut_right_corner(c.vertex, c.b, c.c, c.chamfer), c.result);
        EXPECT_EQ(shape(pl), c.want);
    }
}

TEST_F(CornerShaping, RoundCornersInWindow) {
    // A 90 degree corner at (10, 0) and a 135 degree one at (10, 10).
    const Cpline base = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 0}, {-10, 0}}, 3);
    auto has = [](const Cpline& pl, double x, double y) {
        for (const Cpt& p : pl.points)
            if (std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9) return true;
        return false;
    };
    Cpline pl = base;
    EXPECT_EQ(pl.round_corners(2, 100, 80, 0), 0);
    EXPECT_FALSE(has(pl, 10, 0));
    EXPECT_TRUE(has(pl, 10, 10));
    Cpline both = base;
    both.round_corners(2, 140, 80, 0);
    EXPECT_FALSE(has(both, 10, 0));
    EXPECT_FALSE(has(both, 10, 10));
    Cpline pen0 = base;
    pen0.sp = 0;
    pen0.round_corners(2, 140, 80, 0);
    EXPECT_EQ(shape(pen0), shape(Cpline(base)).replace(0, 1, "0"));
    // The piece step rounds only the selected polylines when asked to.
    Cpiece pc(base);
    Cpline sel = base;
    sel.selected = 1;
    pc.add_pline(sel, 0);
    pc.round_corner(2, 100, 80, 1, 0);
    EXPECT_TRUE(has(pc.at(0), 10, 0));
    EXPECT_FALSE(has(pc.at(1), 10, 0));
}
