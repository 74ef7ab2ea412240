// Vertices, the bulge convention and the arc functions.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/arc.h"
#include "geometry/pt.h"

TEST(Cpt, NewVertexIsMinusOneNotOrigin) {
    Cpt p;
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, -1);
    EXPECT_EQ(p.bulge, 0);
    EXPECT_EQ(p.flag, 0);
}

TEST(Cpt, HasBulgeCleansTinyBulges) {
    struct Case { double bulge; int arc; double after; };
    const Case cases[] = {
        {2e-5, 0, 0.0}, {-2e-5, 0, 0.0}, {3e-5, 0, 0.0},  // at most 3e-5 is straight, stored back as 0
        {-4e-5, 1, -4e-5}, {3.1e-5, 1, 3.1e-5}, {1.0, 1, 1.0}, {0.0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bulge);
        Cpt p(0, 0, c.bulge);
        EXPECT_EQ(p.has_bulge(), c.arc);
        EXPECT_EQ(p.bulge, c.after);
    }
}

TEST(BulgeToArc, BothSignsAndMoreThanHalfCircles) {
    // The chord (0, 0)-(2, 0): a positive bulge turns left (centre above for less than a half
    // circle), a magnitude above 1 is more than a half circle (centre on the other side).
    struct Case { const char* name; double bulge; double cx, cy, r; };
    const double t = std::tan(kPi / 8);  // quarter circle
    const Case cases[] = {
        {"half_ccw", 1, 1, 0, 1},
        {"half_cw", -1, 1, 0, 1},
        {"quarter_ccw", t, 1, 1, std::sqrt(2.0)},
        {"quarter_cw", -t, 1, -1, std::sqrt(2.0)},
        {"three_quarter_ccw", 1 / t, 1, -1, std::sqrt(2.0)},
        {"three_quarter_cw", -1 / t, 1, 1, std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double cx = 9, cy = 9, r = 9, sweep = 9;
        ASSERT_EQ(bulge_to_arc(0, 0, 2, 0, c.bulge, &cx, &cy, &r, &sweep), 0);
        EXPECT_NEAR(cx, c.cx, 1e-9);
        EXPECT_NEAR(cy, c.cy, 1e-9);
        EXPECT_NEAR(r, c.r, 1e-9);
        EXPECT_DOUBLE_EQ(sweep, 4 * std::atan(c.bulge));
        // Round trip through a point on the arc.
        double mx = 0, my = 0;
        rotate_point(mx, my, cx, cy, sweep / 2);
        EXPECT_NEAR(arc_to_bulge(0, 0, mx, my, 2, 0, cx, cy), c.bulge, 1e-9);
    }
}

TEST(BulgeToArc, TooSmallWritesNothing) {
    double cx = 7, cy = 7, r = 7, s = 7;
    EXPECT_EQ(bulge_to_arc(0, 0, 2, 0, 5e-8, &cx, &cy, &r, &s), 1);
    EXPECT_EQ(cx, 7);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(s, 7);
    // Only the outputs asked for are written; the centre needs both.
    ASSERT_EQ(bulge_to_arc(0, 0, 2, 0, 1, &cx, nullptr, nullptr, &s), 0);
    EXPECT_EQ(cx, 7);
    EXPECT_DOUBLE_EQ(s, 4 * std::atan(1.0));
}

TEST(VectorPrimitives, AnglesAndExactTurns) {
    EXPECT_EQ(vec_angle(0, 0), NO_ANGLE);
    EXPECT_EQ(vec_angle_between(0, 0, 1, 0), NO_ANGLE);
    EXPECT_EQ(vec_angle_between(1, 0, -1, 0), std::acos(-1.0));  // +pi of acos, not the 13-digit one
    EXPECT_DOUBLE_EQ(vec_angle_between(0, 1, 1, 0), -std::acos(0.0));
    struct Case { double angle; double x, y; };
    const Case cases[] = {{kHalfPi, 0, 1}, {-kHalfPi, 0, -1}, {kPi, -1, 0}, {-kPi, -1, 0}, {k3HalfPi, 0, -1}};
    for (const Case& c : cases) {
        double x = 1, y = 0;
        rotate_vec(x, y, c.angle);
        EXPECT_EQ(x, c.x) << c.angle;  // exact, not merely near
        EXPECT_EQ(y, c.y) << c.angle;
    }
    double x = 3, y = 4;
    rotate_point(x, y, 1, 1, 5e-10);  // below 1e-9: no rotation
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}

TEST(BulgeArcBox, ArcExtremesWidenTheEnds) {
    struct Case { const char* name; double x1, y1, x2, y2, bulge; double box[4]; };
    const double q = std::tan(kPi / 8);
    const Case cases[] = {
        {"quarter_ccw_about_origin", 1, 0, 0, 1, q, {0, 0, 1, 1}},
        {"half_below_the_chord", -1, 0, 1, 0, 1, {-1, -1, 1, 0}},
        {"half_above_the_chord", -1, 0, 1, 0, -1, {-1, 0, 1, 1}},
        {"three_quarter", 1, 0, 0, 1, -1 / q, {-1, -1, 1, 1}},
        {"start_left_of_centre", 0, 0, 2, 0, 1, {0, -1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double b[4];
        bulge_arc_box(c.x1, c.y1, c.x2, c.y2, c.bulge, b[0], b[1], b[2], b[3]);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(b[k], c.box[k], 1e-9) << k;
    }
}

TEST(DistPointArc, CentreInsideAndBeyondTheSpan) {
    // Half circle bulge 1 from (-1, 0) to (1, 0): it passes below, through (0, -1).
    EXPECT_NEAR(dist_point_arc(0, 0, -1, 0, 1, 0, 1), 1, 1e-12);     // the centre: the radius
    EXPECT_NEAR(dist_point_arc(0, -3, -1, 0, 1, 0, 1), 2, 1e-12);    // inside the span
    EXPECT_NEAR(dist_point_arc(3, 1, -1, 0, 1, 0, 1), std::hypot(2.0, 1.0), 1e-12);  // nearest end
}

TEST(ArcHits, AxisSegmentsAndEndAngles) {
    // Upper half circle about the origin, radius 1, from angle 0 to pi.
    EXPECT_EQ(arc_hits_hseg(0, 0, 1, 0, kPi, 0.5, -2, 2), 1);
    EXPECT_EQ(arc_hits_hseg(0, 0, 1, 0, kPi, -0.5, -2, 2), 0);   // below: the lower half is missing
    EXPECT_EQ(arc_hits_hseg(0, 0, 1, 0, kPi, 0.5, 2, -0.5), 1);  // ends in any order
    EXPECT_EQ(arc_hits_hseg(0, 0, 1, 0, kPi, 0.5, -0.5, 0.5), 0);  // between the crossings
    // A quarter arc ending at angle pi/2 (its top) touches y = 1 there: inclusive.
    EXPECT_EQ(arc_hits_hseg(0, 0, 1, 0, kHalfPi, 1, -2, 2), 1);
    EXPECT_EQ(arc_hits_vseg(0, 0, 1, 0, kPi, 0.5, -2, 2), 1);
    EXPECT_EQ(arc_hits_vseg(0, 0, 1, kPi, kPi, 0.5, 0.1, 2), 0);  // lower half against an upper stub
    EXPECT_EQ(arc_hits_vseg(0, 0, 1, -kHalfPi, kPi, 0.5, -2, 0), 1);  // right half, sweep across 0
}

TEST(ArcInBox, WholeArcMustFit) {
    EXPECT_EQ(arc_in_box(-1, 0, 1, 0, 1, -1, -1, 1, 0), 1);
    EXPECT_EQ(arc_in_box(-1, 0, 1, 0, 1, 1, 0, -1, -0.9), 0);  // the bottom of the arc sticks out
    EXPECT_EQ(arc_in_box(-1, 0, 1, 0, -1, 1, 0, -1, -1), 0);   // the arc runs above the box
}

TEST(ArcSegmentCount, FinerForLargerRadii) {
    EXPECT_EQ(arc_segment_count(0.5, 2 * kPi, 1, 0.2), 45);
    EXPECT_EQ(arc_segment_count(1000, kPi / 2, 1, 0.3), 180);
    EXPECT_EQ(arc_segment_count(1000, kPi / 2, 1, 0.05), 540);  // the near-distance factor stops at 3
    EXPECT_EQ(arc_segment_count(1000, kPi / 2, 1, 1.0), 90);    // and at 0.5
    EXPECT_EQ(arc_segment_count(3, kPi, 2, 0.3), 62);           // the radius factor scales r: 6 mm
    EXPECT_EQ(arc_segment_count(0.5, 0.1, 1, 0.2), 6);
}
