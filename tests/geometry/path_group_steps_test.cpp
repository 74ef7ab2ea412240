// Piece steps shared by the readers and the operations: elliptic arcs, collinear mid points and
// the reversed cutting order.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine_fixture.h"

using PieceStepsTest = EngineTest;

TEST_F(PieceStepsTest, AddEllipseArcAppendsTheArcWithItsPen) {
    Cpiece p(make_pline({{0, 0}, {1, 0}}, 1));
    // A quarter of the ellipse with radii 20 and 10, turned by 90 degrees about (5, 5).
    ASSERT_EQ(p.add_ellipse_arc(15, 5, 5, 20, 10, 16, kHalfPi, 0, kHalfPi), 0);
    ASSERT_EQ(p.count(), 2);
    const Cpline& arc = p.at(1);
    EXPECT_EQ(arc.sp, 15);  // stored as given, even a pen no menu offers
    ASSERT_EQ(arc.count(), 17);
    EXPECT_NEAR(arc.points.front().x, 5, 1e-9);
    EXPECT_NEAR(arc.points.front().y, 25, 1e-9);
    EXPECT_NEAR(arc.points.back().x, -5, 1e-9);
    EXPECT_NEAR(arc.points.back().y, 5, 1e-9);
    for (const Cpt& q : arc.points) {
        // Turned back by 90 degrees the point lies on x^2/400 + y^2/100 = 1.
        double u = q.y - 5, v = -(q.x - 5);
        EXPECT_NEAR(u * u / 400 + v * v / 100, 1, 1e-9);
    }
    // Radii too small for an arc add nothing.
    EXPECT_EQ(p.add_ellipse_arc(1, 0, 0, 0.005, 0.005, 16, 0, 0, kPi), 1);
    EXPECT_EQ(p.count(), 2);
}

TEST_F(PieceStepsTest, DeleteLineMidThinsEveryPolyline) {
    Cpiece p;
    Cpline run;
    run.sp = 1;
    for (int k = 0; k <= 50; ++k) run.points.emplace_back(k, 0);
    Cpline pen0 = run;
    pen0.sp = 0;  // pen 0 is never thinned
    Cpline nan = run;
    nan.points[7].y = std::nan("");  // left as it was
    p.add_pline(run, 0);
    p.add_pline(pen0, 0);
    p.add_pline(nan, 0);
    p.add_pline(run, 0);
    // Paths too short to lose a vertex are passed over as they are, a first bulge too small to
    // be an arc and a coordinate that is no number too; one without points goes.
    Cpline two = make_pline({{0, 0}, {5, 0}}, 1);
    Cpline two_nan = make_pline({{0, 0}, {5, std::nan("")}}, 1);
    p.add_pline(two, 0);
    p.add_pline(two_nan, 0);
    p.plines.insert(p.plines.begin() + 1, std::make_unique<Cpline>());
    p.at(5).points[0].bulge = 1e-12;  // the copy the piece took was boxed, which cleaned it
    EXPECT_EQ(p.delete_line_mid(0.1), 0);
    ASSERT_EQ(p.count(), 6);
    EXPECT_EQ(p.at(0).count(), 2);
    EXPECT_EQ(p.at(1).count(), 51);
    EXPECT_EQ(p.at(2).count(), 51);
    EXPECT_EQ(p.at(3).count(), 2);
    EXPECT_EQ(p.at(3).points[1].x, 50);
    ASSERT_EQ(p.at(4).count(), 2);
    EXPECT_EQ(p.at(4).points[0].bulge, 1e-12);
    ASSERT_EQ(p.at(5).count(), 2);
    EXPECT_TRUE(std::isnan(p.at(5).points[1].y));
}

TEST_F(PieceStepsTest, ReverseOrderTurnsTheCuttingOrderRound) {
    Cpiece p;
    for (int k = 0; k < 3; ++k) {
        Cpline pl = make_pline({{double(k), 0}, {double(k), 5}}, 1);
        p.add_pline(pl, 0);
    }
    p.outer_first = 1;
    theEngine.end_edit(1);
    ASSERT_EQ(theEngine.m_pending_edit, 0);
    EXPECT_EQ(p.reverse_order(), 0);
    EXPECT_EQ(theEngine.m_pending_edit, 1);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(p.at(k).points[0].x, 2 - k);
    EXPECT_EQ(p.outer_first, 0);  // polyline 0 is no longer the outline

    // One polyline: nothing moves, and the outline stays first.
    Cpiece one(make_pline({{0, 0}, {1, 0}}, 1));
    one.outer_first = 1;
    EXPECT_EQ(one.reverse_order(), 0);
    EXPECT_EQ(one.outer_first, 1);
}
