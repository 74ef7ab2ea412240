// The drawing-wide questions: segment crossings, boxes apart, a point inside a closed path.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

using DrawingQueries = EngineTest;

namespace {

void add(Cpline pl) {
    Cpiece piece(pl);
    theEngine.add_piece(piece);
}

Cpline square_query(double x0, double y0, double s) {
    return make_pline({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0}}, 3);
}

}  // namespace

TEST_F(DrawingQueries, SegmentHitsAnyPline) {
    EXPECT_EQ(theEngine.segment_hits_any_pline(-5, 5, 5, 5), 0);  // empty drawing
    add(square_query(0, 0, 10));
    add(make_pline({{20, 0}, {20, 10}}, 2));
    struct Case {
        const char* name;
        double x1, y1, x2, y2;
        int want;
    };
    const Case cases[] = {
        {"crosses_square_edge", -5, 5, 5, 5, 1},
        {"inside_square", 2, 5, 8, 5, 0},
        {"crosses_line", 15, 5, 25, 5, 1},
        {"between", 12, 5, 18, 5, 0},
        // A polyline that merely starts on the segment does not count.
        {"through_line_start", 15, 0, 25, 0, 0},
        {"touches_line_end_only", 18, 10, 20, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(theEngine.segment_hits_any_pline(c.x1, c.y1, c.x2, c.y2), c.want);
    }
    // A polyline holding a coordinate that is no number is never hit.
    add(make_pline({{40, 0}, {40, 10}, {std::nan(""), 20}}, 2));
    EXPECT_EQ(theEngine.segment_hits_any_pline(35, 5, 45, 5), 0);
}

TEST_F(DrawingQueries, PointInsideAnyPline) {
    EXPECT_EQ(theEngine.point_inside_any_pline(5, 5), 0);
    add(square_query(0, 0, 10));
    add(make_pline({{20, 0}, {30, 0}, {30, 10}, {20, 10}}, 3));                   // open U
    add(make_pline({{40, 0}, {50, 0}, {50, 10}, {40, INFINITY}, {40, 0}}, 3));   // not finite
    struct Case {
        const char* name;
        double x, y;
        int want;
    };
    const Case cases[] = {
        {"inside", 5, 5, 1},     {"on_edge", 10, 5, 0},         {"outside", 15, 5, 0},
        {"inside_open", 25, 5, 0}, {"inside_not_finite", 45, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(theEngine.point_inside_any_pline(c.x, c.y), c.want);
    }
}

TEST_F(DrawingQueries, BoxesApart) {
    Cpline a = square_query(0, 0, 10), b = square_query(11, 0, 10);
    EXPECT_EQ(theEngine.boxes_apart(a, b, 0.5), 1);
    EXPECT_EQ(theEngine.boxes_apart(a, b, 1), 0);  // exactly d apart is not more
    EXPECT_EQ(theEngine.boxes_apart(b, a, 1.5), 0);
    Cpline empty;
    EXPECT_EQ(theEngine.boxes_apart(a, empty, 100), 1);
}

// The knife's run-on past a vertex: a hit when it ends inside a closed path even though it
// crosses nothing, or when it crosses a line; its first 0.03 is never tested.
TEST_F(DrawingQueries, OvershootHits) {
    add(square_query(-10, -10, 20));
    add(make_pline({{30, -5}, {30, 5}}, 2));
    struct Case {
        const char* name;
        double px, py, ux, uy, len;
        int want;
    };
    const Case cases[] = {
        {"ends_inside_crossing_nothing", 0, 0, 1, 0, 3.5, 1},
        {"ends_outside_crossing_nothing", 20, 0, 1, 0, 3.5, 0},
        {"crosses_line", 28, 0, 1, 0, 3.5, 1},
        {"falls_short_of_line", 25, 0, 1, 0, 3.5, 0},
        // Starting on the square's edge and running outward: the edge itself is not crossed.
        {"leaves_own_edge", 10, 0, 1, 0, 3.5, 0},
        {"starts_0.02_before_line", 29.98, 0, 1, 0, 3.5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(theEngine.overshoot_hits(c.px, c.py, c.ux, c.uy, c.len), c.want);
    }
}
