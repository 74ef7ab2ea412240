// Size marks laid along a path from a clicked point, and their refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine_fixture.h"

using SizeMarkTest = EngineTest;

namespace {

struct Marks {
    int count = 37, halves = 0, inner = 1;
    double width = 3, height = 3, gap = 2, half_gap = 4;
};

int mark(Cpline& pl, int i, double along, const Marks& m) {
    return pl.insert_marks(i, along, m.count, m.width, m.height, m.gap, m.half_gap, m.inner, m.halves);
}

bool has_point(const Cpline& pl, double x, double y) {
    return std::any_of(pl.points.begin(), pl.points.end(),
                       [&](const Cpt& p) { return std::fabs(p.x - x) < 1e-9 && std::fabs(p.y - y) < 1e-9; });
}

}  // namespace

TEST_F(SizeMarkTest, RunsLaidFromTheClick) {
    struct Case {
        const char* name;
        Cpline in;
        int i;
        double along;
        Marks m;
        int vertices;
        std::initializer_list<Cpt> expected;  // points that must be there
    };
    const Cpline line = make_pline({{0, 0}, {100, 0}}, 1);
    Marks m37;
    Marks m37_half;
    m37_half.halves = 1;
    Marks one;
    one.count = 1;
    Marks none;
    none.count = 0;
    const Cpline cw = make_pline({{0, 0}, {0, 50}, {50, 50}, {50, 0}, {0, 0}}, 1);
    const Cpline ccw = make_pline({{0, 0}, {50, 0}, {50, 50}, {0, 50}, {0, 0}}, 1);
    const Case cases[] = {
        // Three square slots, one round-bottom slot and two V marks, on the right of the path.
        {"count_37", line, 0, 10, m37, 38,
         {{10, 0}, {10, -3}, {13, -3}, {15, -3}, {20, -3}, {23, -3}, {25, 0}, {28, 0}, {31.5, -3}, {36.5, -3}, {38, 0}}},
        {"count_37_and_a_half", line, 0, 10, m37_half, 38 + 2 + 16, {{36.5, -3}, {42, 0}, {45, 0}}},
        {"single_v_centred_on_click", line, 0, 10, one, 5, {{8.5, 0}, {10, -3}, {11.5, 0}}},
        {"count_0_only_a_vertex", line, 0, 10, none, 3, {{10, 0}}},
        {"click_near_segment_end", make_pline({{0, 0}, {50, 0}, {100, 0}}, 1), 0, 49.98, one, 5,
         {{48.5, 0}, {50, -3}, {51.5, 0}}},
        {"inner_on_clockwise_outline", cw, 3, 10, one, 8, {{40, 3}}},
        {"inner_on_counter_clockwise_outline", ccw, 0, 10, one, 8, {{10, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.in;
        EXPECT_EQ(mark(pl, c.i, c.along, c.m), 0);
        EXPECT_EQ(pl.count(), c.vertices);
        for (const Cpt& p : c.expected) EXPECT_TRUE(has_point(pl, p.x, p.y)) << p.x << ", " << p.y;
    }
}

TEST_F(SizeMarkTest, RunsThatDoNotFitAreRefused) {
    struct Case { const char* name; Cpline in; int i; double along; Marks m; };
    Marks m37;
    Marks one;
    one.count = 1;
    // Two V marks 1 wide, 1 apart: the run check passes, but the second mark would lie on the
    // closing side of the path, which no vertex can be laid on.
    Marks two_small;
    two_small.count = 2;
    two_small.width = 1;
    two_small.gap = 1;
    const Cpline closed = make_pline({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}, 1);
    const Case cases[] = {
        {"off_the_end", make_pline({{0, 0}, {20, 0}}, 1), 0, 5, m37},
        {"round_a_right_angle", make_pline({{0, 0}, {20, 0}, {20, 50}}, 1), 0, 5, m37},
        {"single_v_off_the_end", make_pline({{0, 0}, {20, 0}}, 1), 0, 19.5, one},
        {"across_the_start_of_a_closed_path", closed, 4, 4.0, two_small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.in;
        EXPECT_EQ(mark(pl, c.i, c.along, c.m), 1);
        if (c.m.count != 1) {  // a single V keeps the vertices it laid before the refusal
            ASSERT_EQ(pl.count(), c.in.count());
            for (int k = 0; k < pl.count(); ++k) {
                EXPECT_EQ(pl.points[k].x, c.in.points[k].x);
                EXPECT_EQ(pl.points[k].y, c.in.points[k].y);
            }
        }
    }
}

// Marks laid on an arc: every vertex left on the arc splits it into arcs of the same circle, and
// only the sides of the marks are straight, so the path keeps its shape between the marks.
TEST_F(SizeMarkTest, MarksOnAnArcKeepTheArc) {
    struct Case { const char* name; double along; Marks m; int marks_expected; };
    Marks none;
    none.count = 0;
    Marks one;
    one.count = 1;
    Marks m37;
    Marks two_and_half;
    two_and_half.count = 2;
    two_and_half.halves = 1;
    const Case cases[] = {
        {"count_0_vertex_at_click", 60, none, 0},
        {"single_v", 40, one, 1},
        {"count_37", 30, m37, 6},
        {"two_and_a_half", 150, two_and_half, 3},
    };
    constexpr double kR = 100;
    auto on_circle = [](const Cpt& p) { return std::fabs(std::hypot(p.x, p.y) - kR) < 1e-6; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = make_pline({{-kR, 0}, {kR, 0, -1}}, 1);  // the upper half circle, clockwise
        ASSERT_EQ(mark(pl, 0, c.along, c.m), 0);
        int marks = 0;
        for (int k = 1; k < pl.count(); ++k) {
            Cpt a = pl.points[k - 1];
            Cpt b = pl.points[k];
            if (on_circle(a) && on_circle(b)) {
                double cx, cy, r, sweep;
                ASSERT_EQ(pl.arc_of_segment(k, &cx, &cy, &r, &sweep), 0) << "segment " << k;
                EXPECT_NEAR(cx, 0, 1e-6);
                EXPECT_NEAR(cy, 0, 1e-6);
                EXPECT_NEAR(r, kR, 1e-6);
                EXPECT_LT(sweep, 0);
            } else {
                EXPECT_EQ(b.bulge, 0) << "segment " << k;
                if (on_circle(a)) ++marks;
            }
        }
        EXPECT_EQ(marks, c.marks_expected);
        pl.calc_box(1);
        EXPECT_NEAR(pl.min_x, -kR, 1e-6);
        EXPECT_NEAR(pl.max_x, kR, 1e-6);
        EXPECT_NEAR(pl.max_y, kR, 1e-6);  // the top of the arc, which no mark reaches
    }
}

TEST_F(SizeMarkTest, MakeMarkShapes) {
    struct Case { const char* name; int type, side; double depth; int result, vertices; Cpt deepest; };
    const Case cases[] = {
        {"square_left", 0, 1, 4, 0, 4, {0, 4}},
        {"v_right", 2, 0, 4, 0, 3, {2, -4}},
        {"round_bottom_left", 1, 1, 4, 0, 2 + 21, {2, 4}},
        {"shallower_than_half_width", 0, 1, 1.9, 1, 2, {0, 0}},
        {"unknown_type", 5, 1, 4, 0, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = make_pline({{0, 0}, {4, 0}}, 1);
        EXPECT_EQ(pl.make_mark(0, c.type, c.depth, c.side), c.result);
        EXPECT_EQ(pl.count(), c.vertices);
        EXPECT_TRUE(has_point(pl, c.deepest.x, c.deepest.y));
    }
}

TEST_F(SizeMarkTest, InsertPointAheadAndBehindStraightenWhatTheyPass) {
    Cpline pl = make_pline({{0, 0}, {1, 0.01}, {2, 0}, {3, 0.01}, {10, 0}}, 1);
    int removed = -1;
    EXPECT_EQ(pl.insert_point_ahead(2.5, 0, &removed), 0);
    EXPECT_EQ(removed, 2);
    ASSERT_EQ(pl.count(), 4);
    EXPECT_NEAR(pl.points[1].x, 2.5, 0.01);
    EXPECT_EQ(pl.insert_point_behind(1, 3, &removed), 0);
    EXPECT_NEAR(pl.points[3].x, 9, 0.01);
    EXPECT_EQ(pl.insert_point_ahead(50, 0, &removed), 1);  // off the end
    // On a closed path a walk may end on the closing side, which has no vertex to aim at.
    Cpline sq = make_pline({{0, 0}, {10, 0}, {10, 1}, {0, 1}, {0, 0}}, 1);
    theEngine.m_up_angle = 60;
    EXPECT_EQ(sq.insert_point_ahead(0.5, 4, nullptr), 1);
    EXPECT_EQ(sq.count(), 5);
}
