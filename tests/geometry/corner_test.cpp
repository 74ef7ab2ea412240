// Rounding the corner at one vertex: the point count, inner and closing corners, the corners
// left alone, mirroring, and the bounds that used to divide by zero or run unbounded.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/geom.h"

namespace {

class CornerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_min_smooth_error = 0.01;
    }
};

Cpline right_corner() { return make_pline({{0, 0}, {10, 0}, {10, 10}}); }
Cpline square10() { return make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}); }

// Side of the line a->b on which p lies: +1 left, -1 right.
int side(double ax, double ay, double bx, double by, const Cpt& p) {
    double c = (bx - ax) * (p.y - ay) - (by - ay) * (p.x - ax);
    return c > 0 ? 1 : -1;
}

}  // namespace

TEST_F(CornerTest, RightAngleByTangentLength) {
    Cpline pl = right_corner();
    // F = 90: a = min(22, 4) = 4, raised to 1 + 90 / 20 = 5; 90 / 5 + 1 = 19 points.
    EXPECT_EQ(pl.reshape_vertex(1, 0.8, 170, 5, 1, 0), 0);
    ASSERT_EQ(pl.count(), 3 + 19);
    EXPECT_NEAR(pl.points[1].x, 9.2, 1e-9);
    EXPECT_NEAR(pl.points[1].y, 0, 1e-9);
    EXPECT_NEAR(pl.points[20].x, 10, 1e-9);
    EXPECT_NEAR(pl.points[20].y, 0.8, 1e-9);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_NEAR(dist(pl.points[i].x, pl.points[i].y, 9.2, 0.8), 0.8, 1e-9);
        EXPECT_EQ(pl.points[i].bulge, 0);
    }
    EXPECT_EQ(pl.points[21].y, 10);
}

TEST_F(CornerTest, CornersLeftAlone) {
    double a = 175 * kPi / 180;
    Cpline sharp = make_pline({{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}});
    EXPECT_EQ(sharp.reshape_vertex(1, 0.8, 170, 5, 1, 0), 1);
    EXPECT_EQ(sharp.count(), 3);

    Cpline pl = right_corner();
    EXPECT_EQ(pl.reshape_vertex(1, 0.02, 170, 5, 0, 0), 1);  // radius below 0.03
    EXPECT_EQ(pl.reshape_vertex(1, 0.8, 170, 95, 1, 0), 1);  // turns less than the minimum
    EXPECT_EQ(pl.reshape_vertex(1, 20, 170, 5, 1, 0), 1);    // legs too short for the fillet
    EXPECT_EQ(pl.reshape_vertex(0, 0.8, 170, 5, 1, 0), 1);   // open path: no closing corner
    EXPECT_EQ(pl.reshape_vertex(3, 0.8, 170, 5, 1, 0), 1);
    EXPECT_EQ(pl.count(), 3);
}

TEST_F(CornerTest, ClosingCornerMovesTheStart) {
    Cpline pl = square10();
    EXPECT_EQ(pl.reshape_vertex(0, 2, 170, 5, 0, 0), 0);
    // Radius 2: a = min(22, 12) = 12 points, more than 1 + 90 / 20; 90 / 5 + 1 = 19 wins.
    ASSERT_EQ(pl.count(), 5 + 19);
    EXPECT_NEAR(pl.points[0].x, 2, 1e-9);
    EXPECT_NEAR(pl.points[0].y, 0, 1e-9);
    EXPECT_NEAR(pl.points[4].x, 0, 1e-9);
    EXPECT_NEAR(pl.points[4].y, 2, 1e-9);
    EXPECT_NEAR(pl.points.back().x, 2, 1e-9);
    EXPECT_NEAR(pl.points.back().y, 0, 1e-9);
    for (int i = 4; i < pl.count(); ++i) EXPECT_NEAR(dist(pl.points[i].x, pl.points[i].y, 2, 2), 2, 1e-9);
    EXPECT_EQ(pl.is_closed(0), 1);
}

// Rounding the closing corner by tangent length to a radius of 1 mm or less writes nothing;
// it used to answer "done" all the same.
TEST_F(CornerTest, SmallClosingArcReportsNothingDone) {
    Cpline small = square10();
    EXPECT_EQ(small.reshape_vertex(0, 0.8, 170, 5, 1, 0), 1);
    EXPECT_EQ(small.count(), 5);
    EXPECT_EQ(small.points[0].x, 0);
    Cpline large = square10();
    EXPECT_EQ(large.reshape_vertex(0, 1.5, 170, 5, 1, 0), 0);
    EXPECT_GT(large.count(), 5);
}

// A minimum turn of 0 or less used to divide by zero; it is no bound now, and no points come
// from it. A tiny positive minimum used to ask for thousands of points.
TEST_F(CornerTest, MinimumTurnBoundsAndPointCap) {
    Cpline none = right_corner();
    EXPECT_EQ(none.reshape_vertex(1, 0.8, 170, 0, 1, 0), 0);
    EXPECT_EQ(none.count(), 3 + 5);
    Cpline negative = right_corner();
    EXPECT_EQ(negative.reshape_vertex(1, 0.8, 170, -10, 1, 0), 0);
    EXPECT_EQ(negative.count(), 3 + 5);

    Cpline guard = right_corner();  // a positive minimum still sets the count
    guard.reshape_vertex(1, 0.8, 170, 10, 1, 0);
    EXPECT_EQ(guard.count(), 3 + 10);

    Cpline capped = right_corner();
    EXPECT_EQ(capped.reshape_vertex(1, 0.8, 170, 0.01, 1, 0), 0);  // 90 / 0.01 + 1 = 9001
    EXPECT_EQ(capped.count(), 3 + 720);
}

TEST_F(CornerTest, MirroredArcBulgesTheOtherWay) {
    Cpline plain = right_corner();
    Cpline mirrored = right_corner();
    plain.reshape_vertex(1, 2, 170, 5, 0, 0);
    mirrored.reshape_vertex(1, 2, 170, 5, 0, 1);
    ASSERT_EQ(plain.count(), mirrored.count());
    const Cpt t1 = plain.points[1], t2 = plain.points[plain.count() - 2];
    EXPECT_NEAR(mirrored.points[1].x, t1.x, 1e-9);
    EXPECT_NEAR(mirrored.points[mirrored.count() - 2].y, t2.y, 1e-6);
    for (int i = 2; i < plain.count() - 2; ++i) {  // the corner (10, 0) is right of T1 -> T2
        SCOPED_TRACE(i);
        EXPECT_EQ(side(t1.x, t1.y, t2.x, t2.y, plain.points[i]), -1);
        EXPECT_EQ(side(t1.x, t1.y, t2.x, t2.y, mirrored.points[i]), 1);
    }
}

TEST_F(CornerTest, RoundingByError) {
    Cpline pl = right_corner();
    EXPECT_EQ(pl.reshape_vertex(1, 0.5, 170, 5, 2, 0), 0);
    EXPECT_GT(pl.count(), 3);
    double x1 = 0, y1 = 0, cx = 10, cy = 0, x2 = 10, y2 = 10;
    ASSERT_EQ(fillet_by_lengths(x1, y1, cx, cy, x2, y2, 0.01, 0.5), 0);
    EXPECT_NEAR(pl.points[1].x, x1, 1e-9);
    EXPECT_NEAR(pl.points[pl.count() - 2].y, y2, 1e-9);
}
