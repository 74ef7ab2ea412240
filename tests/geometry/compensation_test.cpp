// Blade compensation: backward cut with its refusals and lead-in, forward cut's transition
// points, corner overcut's transition points and split, and the point insertion they use.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "geometry/arc.h"

namespace {

class CompensationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_overcut_dist = -3.5;
        theEngine.m_overcut_angle = 110;
        theEngine.m_up_angle = 60;
        theEngine.m_special_mode = 0;
        theEngine.m_tool_type1 = theEngine.m_tool_type2 = 0;
    }
};

bool same_vertices(const Cpline& a, const std::vector<Cpt>& b) {
    if (a.points.size() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a.points[i].x != b[i].x || a.points[i].y != b[i].y || a.points[i].bulge != b[i].bulge) return false;
    return true;
}

// A corner of radius 10 drawn with 10-degree chords between two straight edges 50 long.
Cpline rounded_corner(int sp = 3) {
    Cpline pl;
    pl.points.emplace_back(0, 0);
    for (int a = -90; a <= 0; a += 10) pl.points.emplace_back(50 + 10 * std::cos(a * kPi / 180), 10 + 10 * std::sin(a * kPi / 180));
    pl.points.emplace_back(60, 60);
    pl.sp = sp;
    return pl;
}

}  // namespace

TEST_F(CompensationTest, BackwardCutRefusals) {
    struct Case {
        const char* name;
        std::vector<Cpt> pts;
        int sp;
        double dist;
    };
    // The arcs stay: every test is made before anything is flattened.
    const std::vector<Cpt> with_arc = {{0, 0}, {20, 0}, {20, 20, 0.4}, {0, 20}};
    const Case cases[] = {
        {"two_points", {{0, 0}, {20, 0}}, 3, 3.5},
        {"pen_0", with_arc, 0, 3.5},
        {"pen_1", with_arc, 1, 3.5},
        {"mark_pen", with_arc, 7, 3.5},
        {"distance_below_0.1", with_arc, 3, 0.05},
        {"too_small", {{0, 0}, {4, 0}, {4, 4, 0.4}, {0, 4}}, 3, 3.5},  // 1.5 x 3.5 > 4 + arc bulge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_overcut_dist = c.dist;
        Cpline pl;
        pl.points = c.pts;
        pl.sp = c.sp;
        EXPECT_EQ(pl.backward_cut(), 0);
        EXPECT_TRUE(same_vertices(pl, c.pts));
    }
}

TEST_F(CompensationTest, BackwardCutStraightLine) {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {20, 0}}, 3);
    EXPECT_EQ(pl.backward_cut(), 0);
    EXPECT_EQ(theEngine.m_overcut_dist, 3.5);  // the stored sign follows the step
    ASSERT_EQ(pl.count(), 3);                   // no lead-in: vertex 1 does not turn
    EXPECT_NEAR(pl.points[1].x, 13.5, 1e-12);
    EXPECT_NEAR(pl.points[2].x, 23.5, 1e-12);
    EXPECT_EQ(pl.points[0].x, 0);
}

TEST_F(CompensationTest, BackwardCutLeadIn) {
    Cpline pl = make_pline({{0, 0}, {20, 0}, {20, 20}}, 3);
    theEngine.m_overcut_dist = 3.5;
    pl.backward_cut();
    // int(3.5 / 0.2) = 17, limited to 10 points, each placed as the new vertex 1.
    ASSERT_EQ(pl.count(), 13);
    EXPECT_EQ(pl.points[0].x, 0);
    EXPECT_NEAR(pl.points[11].x, 23.5, 1e-12);
    EXPECT_NEAR(pl.points[11].y, 0, 1e-12);
    EXPECT_NEAR(pl.points[12].x, 20, 1e-12);
    EXPECT_NEAR(pl.points[12].y, 23.5, 1e-12);
    // Each new vertex 1 lies a tenth of the first segment (2.35) from the one before it, turned
    // off the segment by a falling share of the corner's turn: a curve from the corner back
    // toward the start.
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR(dist(pl.points[i].x, pl.points[i].y, pl.points[i + 1].x, pl.points[i + 1].y), 2.35, 1e-9) << i;
    for (int i = 2; i <= 10; ++i) EXPECT_LT(pl.points[i].x, pl.points[i + 1].x) << i;
}

TEST_F(CompensationTest, ForwardCutTransitionPoints) {
    // In the special blade mode no curve points come first, so the nine transition points of a
    // 45-degree corner lie g apart on the next segment; the corner is pulled back by
    // 3.5 + |O|, O = -1.75 x 45 / 180 x 9 / 22. (The corner is 45.001 degrees: an exact 45
    // measures 44.99999999999972 with the drawing's pi and gives int(45 / 5) = 8.)
    theEngine.m_special_mode = 17;
    const double c = std::cos(45.001 * kPi / 180), s = std::sin(45.001 * kPi / 180);
    Cpline pl = make_pline({{0, 0}, {50, 0}, {50 + 50 * c, 50 * s}}, 3);
    Cpline q = pl;
    theEngine.m_near_dist = 0.2;
    const double g = std::sqrt(0.8) * 3.5 / 3;
    pl.forward_cut();
    EXPECT_EQ(theEngine.m_overcut_dist, -3.5);
    const double o = -1.75 * 45.001 / 180 * 9 / 22;
    EXPECT_NEAR(pl.points[1].x, 50 - 3.5 + o, 1e-6);
    EXPECT_NEAR(pl.points[1].y, 0, 1e-12);
    EXPECT_EQ(pl.points.back().x, q.points.back().x);
    // Nine transition points, each pulled back from where it was laid g apart: together they
    // turn the blade gradually from the first edge into the second.
    ASSERT_EQ(pl.count(), 3 + 9);
    for (int i = 2; i <= 10; ++i) {
        EXPECT_GT(pl.points[i].x, pl.points[i - 1].x) << i;
        EXPECT_GT(pl.points[i].y, pl.points[i - 1].y) << i;
        EXPECT_LT(pl.points[i].x, 50 + (i - 1) * g * c) << i;
    }
    EXPECT_NEAR(pl.points[11].x, q.points[2].x, 1e-12);

    // Pens outside 3 to 8 are left alone.
    Cpline pen9 = make_pline({{0, 0}, {50, 0}, {50 + 50 * c, 50 * s}}, 9);
    pen9.forward_cut();
    EXPECT_EQ(pen9.count(), 3);
    EXPECT_EQ(pen9.points[1].x, 50);
}

// A near distance a flow row or an old settings file set to nothing (or to no number) would
// make the step between transition points 0: the cut is left as it was, and the call ends.
TEST_F(CompensationTest, ForwardCutWithoutANearDistanceChangesNothing) {
    const double c = std::cos(45.001 * kPi / 180), s = std::sin(45.001 * kPi / 180);
    for (bool special : {false, true}) {
        for (double near : {0.0, -0.2, std::nan("")}) {
            SCOPED_TRACE(testing::Message() << "special " << special << " near " << near);
            theEngine.m_special_mode = special ? 17 : 0;
            theEngine.m_near_dist = near;
            Cpline pl = make_pline({{0, 0}, {50, 0}, {50 + 50 * c, 50 * s}, {50 + 50 * c, 90}}, 3);
            const Cpline q = pl;
            pl.forward_cut();
            ASSERT_EQ(pl.count(), q.count());
            for (int i = 0; i < q.count(); ++i) {
                EXPECT_EQ(pl.points[i].x, q.points[i].x) << i;
                EXPECT_EQ(pl.points[i].y, q.points[i].y) << i;
            }
        }
    }
}

TEST_F(CompensationTest, CornerOvercutTransitionPoints) {
    Cpiece pc(rounded_corner());
    pc.corner_overcut(0);
    const Cpline& pl = pc.at(0);
    ASSERT_EQ(pl.count(), 12 + 18);  // k = 8 as 50 > 9.1 x 3.5; u = int(2 x 8 x 3.5 / 3) = 18
    // The first chord vertex moved back by 3.5 along the incoming edge.
    EXPECT_NEAR(pl.points[1].x, 46.5, 1e-9);
    EXPECT_NEAR(pl.points[1].y, 0, 1e-12);
    EXPECT_EQ(pl.points.back().y, 60);
}

TEST_F(CompensationTest, CornerOvercutSplitsSelectedInMode1) {
    Cpline src = rounded_corner();
    src.selected = 1;
    Cpiece pc(src);
    pc.corner_overcut(1);
    ASSERT_EQ(pc.count(), 2);
    const Cpline& rest = pc.at(0);  // cut after the first part
    const Cpline& first = pc.at(1);
    ASSERT_EQ(first.count(), 11);
    ASSERT_EQ(rest.count(), 3);
    // The first part ends 0.15 x 3.5 past the run's end, the second starts 0.65 x 3.5 before
    // it, with the point 0.05 x 3.5 before it as its vertex 1.
    EXPECT_NEAR(dist(first.points[10].x, first.points[10].y, 60, 10), 0.525, 1e-9);
    EXPECT_NEAR(rest.points[0].y, 10 - 2.275, 1e-9);
    EXPECT_NEAR(rest.points[1].y, 10 - 0.175, 1e-9);
    EXPECT_EQ(rest.points[2].y, 60);

    // Unselected polylines are not treated in mode 1.
    Cpiece other(rounded_corner());
    other.corner_overcut(1);
    EXPECT_EQ(other.count(), 1);
    EXPECT_EQ(other.at(0).count(), 12);
}

TEST_F(CompensationTest, CornerOvercutLeavesWeakRuns) {
    struct Case {
        const char* name;
        std::vector<Cpt> pts;
    };
    const Case cases[] = {
        {"two_short_segments", {{0, 0}, {50, 0}, {51.7, 0.2}, {53.4, 0.6}, {53.4, 50.6}}},
        // Many short chords but they turn less than 20 degrees in all before the last.
        {"gentle", {{0, 0}, {50, 0}, {51.7, 0.1}, {53.4, 0.25}, {55.1, 0.45}, {56.8, 0.7}, {56.8, 50.7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl;
        pl.points = c.pts;
        pl.sp = 3;
        Cpiece pc(pl);
        pc.corner_overcut(0);
        EXPECT_TRUE(same_vertices(pc.at(0), c.pts));
    }
}

TEST_F(CompensationTest, CurvePoints) {
    // Neighbour spacing: the 2 mm segment before vertex 1 spaces one point on the long segment.
    Cpline pl = make_pline({{0, 0}, {2, 0}, {60, 0}}, 3);
    pl.insert_curve_points(10, 1, 3.5);
    ASSERT_EQ(pl.count(), 4);
    EXPECT_EQ(pl.points[2].x, 4);

    // After a zero-length segment the neighbour spacing is 0: no points, and the call ends.
    Cpline rep = make_pline({{0, 0}, {50, 0}, {50, 0}, {60, 10}}, 3);
    rep.insert_curve_points(10, 1, 3.5);
    EXPECT_EQ(rep.count(), 4);

    // Step spacing before and after a 45-degree corner: floor(3.5 / 1) = 3 points each side,
    // the count doubled after it (50 > 2.5 x 3.5 + 1 and the turn above 30).
    const double c = std::cos(kPi / 4);
    Cpline corner = make_pline({{0, 0}, {50, 0}, {50 + 50 * c, 50 * c}}, 3);
    corner.set_point_flag(1, 1);
    corner.insert_curve_points(1, 1, 3.5);
    ASSERT_EQ(corner.count(), 3 + 3 + 6);
    EXPECT_EQ(corner.points[1].x, 47);
    EXPECT_EQ(corner.points[1].flag, 1);  // before the corner: the corner's flag
    EXPECT_EQ(corner.points[4].x, 50);
    EXPECT_NEAR(corner.points[5].x, 50 + c, 1e-12);
    EXPECT_EQ(corner.points[5].flag, 0);

    // Points on the chord of an arc, the arc's bulge kept at its end, would cut straight across
    // the shape: the arc before this 44-degree corner gets none, the straight edge after it 6.
    const double c50 = std::cos(50 * kPi / 180), s50 = std::sin(50 * kPi / 180);
    Cpline arcs = make_pline({{0, 0}, {50, 0, 0.05}, {50 + 50 * c50, 50 * s50}}, 3);
    arcs.insert_curve_points(1, 1, 3.5);
    ASSERT_EQ(arcs.count(), 3 + 6);
    EXPECT_EQ(arcs.points[1].x, 50);
    EXPECT_EQ(arcs.points[1].bulge, 0.05);
    for (int i = 2; i < 8; ++i) EXPECT_NEAR(arcs.points[i].y, (i - 1) * s50, 1e-9) << i;
}
