// Free geometry: crossings, distances, moves, fillets, circles and the perspective map.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/pt.h"

TEST(LineCross, WritesOverBOrRefuses) {
    double bx = 10, by = 0;
    EXPECT_EQ(line_cross(0, 0, bx, by, 5, -1, 5, 1), 0);
    EXPECT_DOUBLE_EQ(bx, 5);
    EXPECT_DOUBLE_EQ(by, 0);
    bx = 10, by = 0;
    EXPECT_EQ(line_cross(0, 0, bx, by, 0, 1, 10, 1), 1);  // parallel
    EXPECT_EQ(bx, 10);
    EXPECT_EQ(line_cross(0, 0, bx, by, 0, -1, 0, 1), 1);  // the crossing is A
    EXPECT_EQ(bx, 10);
    EXPECT_EQ(by, 0);
}

TEST(SegTouchAndCross, TouchesCountOnlyForTouch) {
    struct Case { const char* name; double s[8]; int touch, cross; };
    const Case cases[] = {
        {"x_cross", {0, 0, 10, 10, 0, 10, 10, 0}, 1, 1},
        {"t_junction", {0, 0, 10, 0, 5, 0, 5, 5}, 1, 0},
        {"shared_end", {0, 0, 10, 0, 10, 0, 10, 5}, 0, 0},
        {"apart", {0, 0, 10, 0, 0, 5, 10, 5}, 0, 0},
        {"short", {0, 0, 5e-8, 0, 0, -1, 0, 1}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double* s = c.s;
        EXPECT_EQ(seg_touch(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.touch);
        EXPECT_EQ(seg_cross(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]), c.cross);
    }
}

// The line from A(0, 0) to B(10, 0) against segments Q. When line_cross finds no crossing
// (collinear Q, or Q crossing exactly at A) there is nothing at or beyond B: answered 0,
// where using the untouched B as the crossing would answer 1.
TEST(SegLineCross, OnlyAtOrBeyondB) {
    struct Case { const char* name; double q[4]; int hit; };
    const Case cases[] = {
        {"beyond_b", {15, -1, 15, 1}, 1},
        {"through_b", {10, -1, 10, 1}, 1},
        {"between_a_and_b", {5, -1, 5, 1}, 0},
        {"before_a", {-5, -1, -5, 1}, 0},
        {"same_side", {15, 1, 15, 2}, 0},
        {"collinear_beyond_b", {12, 0, 20, 0}, 0},
        {"crossing_at_a", {0, -1, 0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(seg_line_cross(0, 0, 10, 0, c.q[0], c.q[1], c.q[2], c.q[3]), c.hit);
    }
}

TEST(DistPointSeg, EndsAndPerpendicular) {
    EXPECT_DOUBLE_EQ(dist_point_seg(5, 3, 0, 0, 10, 0), 3);
    EXPECT_DOUBLE_EQ(dist_point_seg(13, 4, 0, 0, 10, 0), 5);  // beyond B: to B
    EXPECT_DOUBLE_EQ(dist_point_seg(-3, -4, 0, 0, 10, 0), 5);
    EXPECT_DOUBLE_EQ(dist_point_seg(1e-4, 0, 0, 0, 10, 0), 1e-4);
    EXPECT_DOUBLE_EQ(dist_point_line(13, 4, 0, 0, 10, 0), 4);
    EXPECT_EQ(point_near_seg(5, 0.5, 0, 0, 10, 0, 0.6), 1);
    EXPECT_EQ(point_near_seg(5, 0.7, 0, 0, 10, 0, 0.6), 0);
}

TEST(PointMoves, ExtendSetDistanceAndAlong) {
    double px = 10, py = 0;
    EXPECT_EQ(extend_point(0, 0, px, py, -10), 0);  // the full length: onto A
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);
    px = 10;
    EXPECT_EQ(extend_point(0, 0, px, py, 2e-4), 0);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(extend_point(0, 0, px, py, 5), 0);
    EXPECT_DOUBLE_EQ(px, 15);
    double qx = 1e-4, qy = 0;
    EXPECT_EQ(extend_point(0, 0, qx, qy, 5), 1);  // P is A
    EXPECT_EQ(qx, 1e-4);

    px = 10, py = 0;
    EXPECT_EQ(set_point_dist(0, 0, px, py, 0.005), 1);
    EXPECT_EQ(px, 10);
    EXPECT_EQ(set_point_dist(0, 0, px, py, 4), 0);
    EXPECT_DOUBLE_EQ(px, 4);

    px = 0, py = 0;
    EXPECT_EQ(move_along(px, py, 3, 4, 10), 0);
    EXPECT_DOUBLE_EQ(px, 6);
    EXPECT_DOUBLE_EQ(py, 8);
    EXPECT_EQ(move_along(px, py, 0, 0, 10), -1);

    px = 0, py = 0;
    perp_offset_left(px, py, 10, 0, 2);  // left of the direction to A = up
    EXPECT_NEAR(px, 0, 1e-12);
    EXPECT_NEAR(py, 2, 1e-12);
}

TEST(CornerOffset, BothLegsMoveByTheDistance) {
    double px = 10, py = 0;
    EXPECT_EQ(corner_offset_left(0, 0, px, py, 10, 10, 1), 0);
    EXPECT_NEAR(px, 9, 1e-9);  // left of both legs of a left turn: inside the corner
    EXPECT_NEAR(py, 1, 1e-9);
    EXPECT_EQ(corner_offset_right(0, 0, px, py, px, py, 1), -1);
}

TEST(Fillet, ByRadiusOnARightAngle) {
    double x1 = 10, y1 = 0, cx = 0, cy = 0, x2 = 0, y2 = 10;
    ASSERT_EQ(fillet_by_radius(x1, y1, cx, cy, x2, y2, 2), 0);
    EXPECT_NEAR(x1, 2, 1e-9);
    EXPECT_NEAR(y2, 2, 1e-9);
    EXPECT_NEAR(cx, 2, 1e-9);  // 2 sqrt(2) from the corner on the bisector
    EXPECT_NEAR(cy, 2, 1e-9);

    double a[6] = {10, 0, 0, 0, 0, 10};
    EXPECT_EQ(fillet_by_radius(a[0], a[1], a[2], a[3], a[4], a[5], 20), 2);
    EXPECT_EQ(a[0], 10);
    double s = std::sin(kPi / 90), c = std::cos(kPi / 90);  // a 178-degree corner
    double b[6] = {-10, 0, 0, 0, 10 * c, 10 * s};
    EXPECT_EQ(fillet_by_radius(b[0], b[1], b[2], b[3], b[4], b[5], 2), 1);
    EXPECT_EQ(fillet_by_length(b[0], b[1], b[2], b[3], b[4], b[5], 2), 1);
}

TEST(Fillet, ByLengthAndByErrors) {
    double x1 = 10, y1 = 0, cx = 0, cy = 0, x2 = 0, y2 = 10;
    ASSERT_EQ(fillet_by_length(x1, y1, cx, cy, x2, y2, 3), 0);
    EXPECT_NEAR(x1, 3, 1e-9);
    EXPECT_NEAR(cx, 3, 1e-9);
    EXPECT_NEAR(cy, 3, 1e-9);
    double d[6] = {10, 0, 0, 0, 0, 10};
    EXPECT_EQ(fillet_by_length(d[0], d[1], d[2], d[3], d[4], d[5], 11), 2);
    // An error of e at a right angle: tangent length e / (sqrt(2) - 1).
    double e[6] = {10, 0, 0, 0, 0, 10};
    ASSERT_EQ(fillet_by_lengths(e[0], e[1], e[2], e[3], e[4], e[5], 0.5, 0.5), 0);
    double t = 0.5 / (std::sqrt(2.0) - 1);
    EXPECT_NEAR(e[0], t, 1e-9);
    EXPECT_NEAR(dist(e[2], e[3], 0, 0) - t, 0.5, 1e-9);  // the arc passes 0.5 from the corner
    EXPECT_EQ(fillet_by_lengths(e[0], e[1], e[2], e[3], e[4], e[5], 0, 1), 2);
}

TEST(Circle3pt, CircleOrCollinear) {
    double r = 5, cx = 9, cy = 9;
    EXPECT_EQ(circle_3pt(1, 0, 0, 1, -1, 0, r, cx, cy), 0);
    EXPECT_NEAR(cx, 0, 1e-12);
    EXPECT_NEAR(cy, 0, 1e-12);
    EXPECT_NEAR(r, 1, 1e-12);
    cx = 9;
    EXPECT_EQ(circle_3pt(0, 0, 1, 1, 2, 2, r, cx, cy), 1);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(cx, 9);
}

TEST(MirrorAndBezier, Points) {
    double px = 1, py = 2;
    mirror_point(px, py, 0, 0, 10, 0);
    EXPECT_NEAR(px, 1, 1e-12);
    EXPECT_NEAR(py, -2, 1e-12);
    double x, y;
    bezier2_point(x, y, 1, 1, 2, 5, 5, 9, 8);
    EXPECT_EQ(x, 1);  // t = 1 is the first point
    bezier3_point(x, y, 0, 1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(x, 7);  // t = 0 the last
    EXPECT_EQ(y, 8);
}

TEST(Perspective, SquareOntoItselfIsIdentityAndCornersMap) {
    const double x[4] = {0, 10, 10, 0}, y[4] = {0, 0, 10, 10};
    double c[9];
    perspective_solve(x, y, x, y, c);
    const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(c[k], id[k], 1e-9) << k;

    const double u[4] = {1, 12, 11, -1}, v[4] = {0, 1, 9, 11};
    perspective_solve(x, y, u, v, c);
    for (int k = 0; k < 4; ++k) {
        double pu, pv;
        perspective_apply(x[k], y[k], c, pu, pv);
        EXPECT_NEAR(pu, u[k], 1e-9) << k;
        EXPECT_NEAR(pv, v[k], 1e-9) << k;
    }
}
