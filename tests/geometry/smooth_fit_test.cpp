// Smoothing and fitting: mean smoothing, cubic transition points, arc runs and whole circles,
// long lines, mid points and dots, and their refusals of polylines they must pass over.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine_fixture.h"
#include "geometry/arc.h"

namespace {

class SmoothFitTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_smooth_error = 0.3;
        e.m_min_smooth_error = 0.01;
        e.m_smooth_max_angle = 85;
        e.m_smooth_max_seg = 25;
        e.m_arc_max_seg = 350;
        e.m_long_line_min = 60;
        e.m_long_line_angle = 5;
        e.m_up_angle = 60;
        e.m_dot_adjust_count = 5;
        e.m_dot_adjust_dist = 1.8;
    }
};

bool same_points(const std::vector<Cpt>& a, const std::vector<Cpt>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Cpt)) == 0);
}

// Points on a circle about (cx, cy) from angle a0 in steps of da degrees; closed adds the
// first point again.
Cpline circle_points(double cx, double cy, double r, double a0, double da, int n, int sp = 3) {
    Cpline pl;
    pl.sp = sp;
    for (int k = 0; k < n; ++k) {
        double a = (a0 + k * da) * kPi / 180;
        pl.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return pl;
}

// Indices of the original vertices found again (exactly) in pl, in order.
std::vector<int> positions(const Cpline& pl, const std::vector<Cpt>& originals) {
    std::vector<int> at;
    for (const Cpt& o : originals)
        for (int i = 0; i < pl.count(); ++i)
            if (pl.points[i].x == o.x && pl.points[i].y == o.y) {  // exact: originals are kept as they were
                at.push_back(i);
                break;
            }
    return at;
}

}  // namespace

TEST_F(SmoothFitTest, MeanSmoothingMovesInnerVerticesOnly) {
    Cpline pl = make_pline({{0, 0}, {1, 0.05}, {2, 0}, {3, 0.05}, {4, 0}, {5, 0.05}, {6, 0}}, 3);
    EXPECT_EQ(pl.mean_smooth(0.3), 0);
    ASSERT_EQ(pl.count(), 7);
    EXPECT_NEAR(pl.points[1].x, 1, 1e-12);
    EXPECT_NEAR(pl.points[1].y, 0.15 / 7, 1e-12);  // weights read the unchanged neighbours
    EXPECT_NEAR(pl.points[2].y, 0.2 / 7, 1e-12);
    EXPECT_EQ(pl.points[0].y, 0);
    EXPECT_EQ(pl.points[6].y, 0);

    // A closed outline keeps its first and last vertex too.
    Cpline ring = circle_points(0, 0, 5, 0, 20, 18);
    ring.points.push_back(ring.points[0]);
    const Cpt first = ring.points[0];
    EXPECT_EQ(ring.mean_smooth(0.3), 0);
    EXPECT_EQ(ring.points.front().x, first.x);
    EXPECT_EQ(ring.points.back().x, first.x);
    EXPECT_EQ(ring.points.back().y, first.y);

    Cpline pen0 = make_pline({{0, 0}, {1, 0.05}, {2, 0}, {3, 0.05}, {4, 0}, {5, 0.05}}, 0);
    const std::vector<Cpt> before = pen0.points;
    EXPECT_EQ(pen0.mean_smooth(0.3), 1);
    EXPECT_TRUE(same_points(pen0.points, before));
    Cpline four = make_pline({{0, 0}, {1, 0.05}, {2, 0}, {3, 0.05}}, 3);
    EXPECT_EQ(four.mean_smooth(0.3), 1);
}

// The middle segment of a gently bent line gets k - 1 cubic points, k growing with its length
// against 1.5 x the smoothing error (0.45).
TEST_F(SmoothFitTest, TransitionPointCountsFollowTheSegmentLength) {
    struct Case {
        double len;
        int inserted;
    } cases[] = {{3, 3}, {4.5, 4}, {6, 5}, {9, 6}, {12, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.len);
        Cpline pl = make_pline({{-3, -0.5}, {0, 0}, {c.len, 0}, {c.len + 3, -0.5}}, 3);
        const std::vector<Cpt> orig = pl.points;
        EXPECT_EQ(pl.insert_smooth_points(0.01, 0.3), 0);
        std::vector<int> at = positions(pl, orig);
        ASSERT_EQ(at.size(), 4u);
        EXPECT_EQ(at[2] - at[1] - 1, c.inserted);
        for (int i = at[1] + 1; i < at[2]; ++i) {  // in path order, between the ends
            EXPECT_GT(pl.points[i].x, pl.points[i - 1].x);
            EXPECT_GT(pl.points[i].y, -0.5);
        }
    }
    // Points on a circle of 10 degree chords: each of the four chords gets three points that
    // stay near the circle (the end chords, with one neighbour only, a little less near).
    Cpline arc = circle_points(0, 0, 20, 0, 10, 5);
    EXPECT_EQ(arc.insert_smooth_points(0.01, 0.3), 0);
    EXPECT_EQ(arc.count(), 5 + 4 * 3);
    for (const Cpt& p : arc.points) EXPECT_NEAR(dist(p.x, p.y, 0, 0), 20, 0.05);

    Cpline two = make_pline({{0, 0}, {5, 0}}, 3);
    EXPECT_EQ(two.insert_smooth_points(0.01, 0.3), 1);
}

// A segment that is an arc (its end vertex carries the bulge) keeps its shape: points on its
// chord with the whole bulge left on the last short piece would bend the outline.
TEST_F(SmoothFitTest, ArcSegmentsGetNoTransitionPoints) {
    Cpline pl = make_pline({{-3, -0.5}, {0, 0}, {4, 0, 0.1}, {7, -0.5}}, 3);
    EXPECT_EQ(pl.insert_smooth_points(0.01, 0.3), 0);
    std::vector<int> at = positions(pl, {{-3, -0.5}, {0, 0}, {4, 0}, {7, -0.5}});
    ASSERT_EQ(at.size(), 4u);
    EXPECT_EQ(at[2], at[1] + 1);
    EXPECT_EQ(pl.points[at[2]].bulge, 0.1);
    double c1x, c1y, c2x, c2y, dev;
    EXPECT_EQ(make_pline({{-3, -0.5}, {0, 0}, {4, 0, 0.1}, {7, -0.5}}, 3)
                  .spline_controls(c1x, c1y, c2x, c2y, dev, 1, 0.5, 0.45),
              2);
    // Guard: the same line without the bulge gets its points.
    Cpline straight = make_pline({{-3, -0.5}, {0, 0}, {4, 0}, {7, -0.5}}, 3);
    EXPECT_EQ(straight.insert_smooth_points(0.01, 0.3), 0);
    EXPECT_GT(straight.count(), 4 + 3);
}

// With the default tolerance 0.3 the whole-circle fit takes 2 x 0.3 as the root of the radial
// deviation: 0.36 mm passes, a little more does not.
TEST_F(SmoothFitTest, WholeCircleFitsUpTo036RadialDeviation) {
    struct Case {
        double bump;
        bool circle;
    } cases[] = {{0.0, true}, {0.35, true}, {0.37, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bump);
        Cpline pl = circle_points(10, 20, 20, 0, 1, 360);
        pl.points.push_back(pl.points[0]);
        double a = 5 * kPi / 180;
        pl.points[5] = Cpt(10 + (20 + c.bump) * std::cos(a), 20 + (20 + c.bump) * std::sin(a));
        EXPECT_EQ(pl.form_arc(0.3), 0);
        if (!c.circle) {
            EXPECT_GT(pl.count(), 3);
            continue;
        }
        ASSERT_EQ(pl.count(), 3);
        EXPECT_NEAR(pl.points[0].x, 30, 1e-9);
        EXPECT_NEAR(pl.points[1].x, -10, 1e-6);
        EXPECT_NEAR(pl.points[1].y, 20, 1e-6);
        EXPECT_EQ(pl.points[1].bulge, 1);
        EXPECT_EQ(pl.points[2].bulge, 1);
        EXPECT_EQ(theEngine.m_has_arcs, 1);
    }
    // Clockwise: half circles of bulge -1.
    Cpline cw = circle_points(0, 0, 20, 0, -5, 72);
    cw.points.push_back(cw.points[0]);
    EXPECT_EQ(cw.fit_circle(0.6), 0);
    EXPECT_EQ(cw.points[2].bulge, -1);
    Cpline octagon = circle_points(0, 0, 20, 0, 45, 8);
    octagon.points.push_back(octagon.points[0]);
    EXPECT_EQ(octagon.fit_circle(0.6), 1);
}

// Runs of points on one arc become bulges; a run stops at a vertex of flag 1 and at a
// vertex that already carries a bulge, and those vertices stay.
TEST_F(SmoothFitTest, ArcRunsStopAtFlagOneAndAtBulges) {
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag ? "flag 1" : "bulge");
        Cpline pl = circle_points(0, 0, 20, 0, 5, 13);
        if (flag) pl.points[6].flag = 1;
        else pl.points[6] = Cpt(pl.points[6].x, pl.points[6].y, std::tan(5 * kPi / 180 / 4));
        const Cpt p6 = pl.points[6];
        EXPECT_EQ(pl.form_arc(0.3), 0);
        ASSERT_EQ(pl.count(), 4);
        EXPECT_EQ(pl.points[2].x, p6.x);
        EXPECT_EQ(pl.points[2].flag, p6.flag);
        EXPECT_EQ(pl.points[2].bulge, p6.bulge);
        EXPECT_NEAR(pl.points[1].bulge, std::tan(25 * kPi / 180 / 4), 1e-9);
        EXPECT_NEAR(pl.points[3].bulge, std::tan(30 * kPi / 180 / 4), 1e-9);
        EXPECT_EQ(pl.points[3].flag, 0);
    }
    // A guard: the same run unflagged is one arc.
    Cpline whole = circle_points(0, 0, 20, 0, 5, 13);
    EXPECT_EQ(whole.form_arc(0.3), 0);
    ASSERT_EQ(whole.count(), 2);
    EXPECT_NEAR(whole.points[1].bulge, std::tan(60 * kPi / 180 / 4), 1e-9);
    // A collinear run becomes one segment.
    Cpline line = make_pline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, 3);
    EXPECT_EQ(line.form_arc(0.3), 0);
    EXPECT_EQ(line.count(), 2);
    EXPECT_EQ(line.points[1].bulge, 0);
}

TEST_F(SmoothFitTest, ArcRunPiecesAnswerTheirCodes) {
    Cpline pl = circle_points(0, 0, 20, 0, 5, 13);
    double cx = 0, cy = 0, r = 0, err = 0;
    int end = -1, mid = -1;
    EXPECT_EQ(pl.fit_arc_run(0, 0.3, cx, cy, r, &end, &mid, &err), 0);
    EXPECT_EQ(end, 12);
    EXPECT_EQ(mid, 6);
    EXPECT_NEAR(r, 20, 1e-9);
    EXPECT_EQ(pl.fit_arc_run(12, 0.3, cx, cy, r, &end, &mid, &err), -1);
    EXPECT_EQ(pl.fit_arc_run(11, 0.3, cx, cy, r, &end, &mid, &err), 1);
    EXPECT_EQ(end, 12);
    EXPECT_EQ(pl.circle_fit_error(3, 3, 5, r, cx, cy, nullptr), -1);
    Cpline line = make_pline({{0, 0}, {1, 0}, {2, 0}}, 3);
    EXPECT_EQ(line.circle_fit_error(0, 1, 2, r, cx, cy, &err), 1);
    // Mid index by length: the walk meets where the lengths on both sides balance.
    Cpline uneven = make_pline({{0, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}}, 3);
    EXPECT_EQ(uneven.mid_index_by_length(0, 5), 1);
    EXPECT_EQ(uneven.mid_index_by_length(2, 4), 3);
}

TEST_F(SmoothFitTest, LongLinesNeedAVertexOffTheChord) {
    Cpline bumpy = make_pline({{0, 0}, {20, 0.1}, {40, 0}, {60, 0.1}, {80, 0}, {100, 0}}, 3);
    EXPECT_EQ(bumpy.form_long_line(0.3), 0);
    ASSERT_EQ(bumpy.count(), 2);
    EXPECT_EQ(bumpy.points[1].x, 100);

    Cpline exact = make_pline({{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0}}, 3);
    EXPECT_EQ(exact.form_long_line(0.3), 0);
    EXPECT_EQ(exact.count(), 6);  // no vertex at 0.00033 or more: left to mid-point removal

    Cpline too_far = make_pline({{0, 0}, {20, 0.5}, {40, 0}, {60, 0.5}, {80, 0}}, 3);
    EXPECT_EQ(too_far.form_long_line(0.3), 0);
    EXPECT_EQ(too_far.count(), 5);

    Cpline two = make_pline({{0, 0}, {1, 0}}, 3);
    EXPECT_EQ(two.form_long_line(0.3), -100);
    Cpline pen0 = make_pline({{0, 0}, {20, 0.1}, {40, 0}, {60, 0.1}, {80, 0}}, 0);
    EXPECT_EQ(pen0.form_long_line(0.3), -100);
    EXPECT_EQ(bumpy.form_long_line(1e-8), -100);
}

// An arc bump between two points of a straight run stays: the chord grows over straight
// segments only.
TEST_F(SmoothFitTest, LongLineKeepsAnArcOnTheRun) {
    Cpline pl = make_pline({{0, 0}, {20, 0.1}, {40, 0}, {45, 0, 0.5}, {60, 0.1}, {80, 0}, {100, 0}}, 3);
    EXPECT_EQ(pl.form_long_line(0.3), 0);
    std::vector<int> at = positions(pl, {{40, 0}, {45, 0}});
    ASSERT_EQ(at.size(), 2u);
    EXPECT_EQ(at[1], at[0] + 1);
    EXPECT_EQ(pl.points[at[1]].bulge, 0.5);
}

TEST_F(SmoothFitTest, MidPointsEveryXOnStraightSegments) {
    Cpline pl = make_pline({{0, 0}, {25, 0}, {25, 12}}, 3);
    EXPECT_EQ(pl.insert_mid_points(10, 0), 0);
    ASSERT_EQ(pl.count(), 5);
    EXPECT_NEAR(pl.points[1].x, 10, 1e-12);
    EXPECT_NEAR(pl.points[2].x, 20, 1e-12);
    EXPECT_EQ(pl.points[4].y, 12);  // 1.2 x: no point

    // Points on an arc's chord would change its shape.
    Cpline arc = make_pline({{0, 0}, {25, 0, 0.3}}, 3);
    EXPECT_EQ(arc.insert_mid_points(10, 0), 0);
    EXPECT_EQ(arc.count(), 2);

    // A spacing a damaged settings file can hold: refused, nothing changed.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double x : {0.0, 0.02, -5.0, nan}) {
        for (int type : {0, 10}) {
            SCOPED_TRACE(testing::Message() << x << " type " << type);
            Cpline p = make_pline({{0, 0}, {25, 0}}, 1);
            EXPECT_EQ(p.insert_mid_points(x, type), 1);
            EXPECT_EQ(p.count(), 2);
        }
    }
    Cpline pen0 = make_pline({{0, 0}, {25, 0}}, 0);
    EXPECT_EQ(pen0.insert_mid_points(10, 0), 1);
}

TEST_F(SmoothFitTest, DotsAlongRunsBetweenCorners) {
    Cpline pl = make_pline({{0, 0}, {100, 0}}, 1);
    EXPECT_EQ(pl.insert_mid_points(10, 10), 0);
    const double want[] = {0, 11.8, 23.6, 35.4, 47.2, 59, 67.2, 75.4, 83.6, 91.8, 100};
    ASSERT_EQ(pl.count(), 11);
    for (int i = 0; i < 11; ++i) EXPECT_NEAR(pl.points[i].x, want[i], 1e-9) << i;

    // A run of at most 1.5 x between corners gets no dots of its own.
    Cpline ell = make_pline({{0, 0}, {12, 0}, {12, 40}}, 1);
    EXPECT_EQ(ell.insert_mid_points(10, 10), 0);
    const double ys[] = {0, 11.8, 23.6, 31.8, 40};
    ASSERT_EQ(ell.count(), 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_NEAR(ell.points[i].x, 12, 1e-9);
        EXPECT_NEAR(ell.points[i].y, ys[i], 1e-9);
    }
    Cpline pen3 = make_pline({{0, 0}, {100, 0}}, 3);
    EXPECT_EQ(pen3.insert_mid_points(10, 10), 1);

    double x, y;
    EXPECT_EQ(pl.point_at_length(1000, &x, &y), 0);
    Cpline probe = make_pline({{0, 0}, {0, 11.8}, {0, 20}}, 1);
    EXPECT_EQ(probe.point_at_length(11.8 + 0.0002, &x, &y), 1);
    EXPECT_EQ(y, 11.8);  // within 0.0003 of a vertex: that vertex
}

// Every step passes over polylines it cannot work on: no vertex, one vertex, a coordinate
// that is NaN or infinite. Nothing changes.
TEST_F(SmoothFitTest, DegenerateInputIsPassedOver) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<Cpt> pts;
    } cases[] = {
        {"empty", {}},
        {"one vertex", {{1, 1}}},
        {"NaN", {{0, 0}, {20, 0.1}, {nan, 0}, {60, 0.1}, {80, 0}, {100, 0}, {100, 0.1}}},
        {"infinite", {{0, 0}, {20, 0.1}, {40, inf}, {60, 0.1}, {80, 0}, {100, 0}, {100, 0.1}}},
    };
    for (const Case& c : cases) {
        for (int step = 0; step < 7; ++step) {
            SCOPED_TRACE(testing::Message() << c.name << " step " << step);
            Cpline pl;
            pl.points = c.pts;
            pl.sp = 1;
            switch (step) {
            case 0: pl.smooth(0); break;
            case 1: pl.smooth(100); break;
            case 2: pl.form_arc(0.3); break;
            case 3: pl.form_long_line(0.3); break;
            case 4: pl.insert_mid_points(10, 0); break;
            case 5: pl.insert_mid_points(10, 10); break;
            case 6: pl.fit_circle(0.6); break;
            }
            EXPECT_TRUE(same_points(pl.points, c.pts));
        }
    }
}

// Zero-length segments: the steps finish with finite vertices.
TEST_F(SmoothFitTest, ZeroLengthSegmentsFinish) {
    Cpline pl = make_pline({{0, 0}, {0, 0}, {5, 0.1}, {5, 0.1}, {10, 0}, {10, 0}, {15, 0.1}, {20, 0}}, 1);
    Cpline a = pl, b = pl, c = pl, d = pl, e = pl;
    a.smooth(0);
    b.smooth(100);
    c.form_arc(0.3);
    d.form_long_line(0.3);
    e.insert_mid_points(1, 10);
    for (Cpline* p : {&a, &b, &c, &d, &e}) EXPECT_TRUE(p->all_finite());
}

TEST_F(SmoothFitTest, PieceStepsHonourTheSelection) {
    Cpiece piece(make_pline({{0, 0}, {25, 0}}, 3));
    Cpline other = make_pline({{0, 5}, {25, 5}}, 3);
    other.selected = 1;
    piece.add_pline(other, 0);
    EXPECT_EQ(piece.insert_mid_points(10, 0), 0);
    EXPECT_EQ(piece.at(0).count(), 4);
    EXPECT_EQ(piece.at(1).count(), 4);

    Cpiece arcs(circle_points(0, 0, 20, 0, 5, 13));
    Cpline sel = circle_points(0, 50, 20, 0, 5, 13);
    sel.selected = 1;
    arcs.add_pline(sel, 0);
    EXPECT_EQ(arcs.form_arc(1, 0.3), 0);
    EXPECT_EQ(arcs.at(0).count(), 13);
    EXPECT_EQ(arcs.at(1).count(), 2);
}
