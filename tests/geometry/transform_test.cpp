// Transforms of polylines and pieces, the perspective helpers on degenerate input, and the
// replacement of bulge arcs by points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/geom.h"

using TransformTest = EngineTest;

namespace {

// The count is asserted first because the loop indexes pl.points by the length of want. A failed
// ASSERT leaves only this helper, so the calling test carries on. A tol of 0 demands exact
// coordinates, and a NaN fails at any tolerance.
void expect_transformed(const Cpline& pl, std::initializer_list<Cpt> want, double tol) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    int i = 0;
    for (const Cpt& w : want) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pl.points[i].x, w.x, tol);
        EXPECT_NEAR(pl.points[i].y, w.y, tol);
        EXPECT_NEAR(pl.points[i].bulge, w.bulge, tol);
        ++i;
    }
}

}  // namespace

TEST_F(TransformTest, PolylineTransformsAndWhatTheyDoToBulges) {
    struct Case {
        const char* name;
        std::function<int(Cpline&)> op;
        Cpline in;
        std::initializer_list<Cpt> want;
    };
    // A bulge sits on the point that ends its arc and is the tangent of a quarter of the sweep, so
    // 1 on (10, 0) makes the segment from (0, 0) a half circle.
    const Cpline arc = make_pline({{0, 0}, {10, 0, 1}});
    const Cpline square = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    // The third argument of scale picks the fixed point: 0 the given point, 1 the box's lower left
    // corner, 2 its centre. The 99s must have no effect: with mode 1 and factors 2 and 3, (2, 2)
    // goes to (1 + 1 * 2, 1 + 1 * 3) = (3, 4). The perspectives turn by an angle growing from none
    // at the first reference position to the full 0.05 at the second.
    const Case cases[] = {
        {"move", [](Cpline& p) { p.move(1e-5, 0); return 0; }, arc, {{1e-5, 0}, {10 + 1e-5, 0, 1}}},
        {"rotate_keeps_bulge", [](Cpline& p) { return p.rotate(0, 0, kHalfPi); }, arc, {{0, 0}, {0, 10, 1}}},
        {"scale_zero_factor_leaves_axis", [](Cpline& p) { return p.scale(2, 0, 0, 0, 0); },
         make_pline({{1, 1}, {3, 5}}), {{2, 1}, {6, 5}}},
        {"scale_about_box_centre", [](Cpline& p) { return p.scale(2, 2, 2, 0, 0); }, square,
         {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}, {-5, -5}}},
        {"scale_about_box_corner", [](Cpline& p) { return p.scale(2, 3, 1, 99, 99); },
         make_pline({{1, 1}, {2, 2}}), {{1, 1}, {3, 4}}},
        {"mirror_y_negates_bulge", [](Cpline& p) { return p.mirror_y(0, 5); }, arc, {{10, 0}, {0, 0, -1}}},
        {"mirror_x_own_centre", [](Cpline& p) { return p.mirror_x(2, 99); }, make_pline({{0, 2}, {1, 4, 0.5}}),
         {{0, 4}, {1, 2, -0.5}}},
        {"incline_x", [](Cpline& p) { return p.incline_x(0.1, 0); }, make_pline({{0, 10}}),
         {{-10 * std::sin(0.1), 10 * std::cos(0.1)}}},
        {"incline_y", [](Cpline& p) { return p.incline_y(0.1, 0); }, make_pline({{10, 0}}),
         {{10 * std::cos(0.1), 10 * std::sin(0.1)}}},
        {"perspective_x_grows_along_x", [](Cpline& p) { return p.perspective_x(0.05, 0, 0, 100); },
         make_pline({{0, 10}, {100, 10, 0.2}}), {{0, 10}, {100 - 10 * std::sin(0.05), 10 * std::cos(0.05), 0.2}}},
        {"perspective_y_grows_along_y", [](Cpline& p) { return p.perspective_y(0.05, 0, 0, 100); },
         make_pline({{10, 0}, {10, 100}}), {{10, 0}, {10 * std::cos(0.05), 100 + 10 * std::sin(0.05)}}},
        {"affine_map_smashes_arcs_first", [](Cpline& p) { return p.affine_map(1, 0, 0, 1, 5, 0); },
         make_pline({{0, 0}, {10, 0}}), {{5, 0}, {15, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The operations change the polyline in place, so each works on a copy of its case's
        // input.
        Cpline pl = c.in;
        EXPECT_EQ(c.op(pl), 0);
        // The tolerance lies far below the 1e-5 of the move case, so a move that was dropped would
        // fail here.
        expect_transformed(pl, c.want, 1e-9);
    }
}

TEST_F(TransformTest, TooSmallChangesOpenNoEdit) {
    struct Case { const char* name; std::function<int(Cpline&)> op; int result; };
    const Case cases[] = {
        {"move_below_1e-5", [](Cpline& p) { p.move(5e-6, -5e-6); return 0; }, 0},
        {"scale_by_one", [](Cpline& p) { return p.scale(1 + 5e-8, 1, 0, 0, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = make_pline({{1, 2}, {3, 4}});
        // A fresh document for each case keeps an edit opened earlier from being taken for this
        // one's.
        theEngine.new_document(nullptr);
        EXPECT_EQ(c.op(pl), c.result);
        EXPECT_EQ(theEngine.m_pending_edit, 0);
        // Compared exactly: a scale that was carried out would give 3 * (1 + 5e-8) = 3.00000015.
        EXPECT_EQ(pl.points[1].x, 3);
    }
    // The inclines and perspectives refuse a tiny angle with -1 after opening the edit.
    Cpline pl = make_pline({{1, 2}, {3, 4}});
    theEngine.new_document(nullptr);
    EXPECT_EQ(pl.incline_y(5e-6, 0), -1);
    EXPECT_EQ(pl.perspective_x(5e-6, 0, 0, 1), -1);
    EXPECT_EQ(pl.perspective_y(5e-6, 0, 0, 1), -1);
    EXPECT_NE(theEngine.m_pending_edit, 0);
    EXPECT_EQ(pl.points[1].x, 3);
}

// Equal reference positions used to divide by zero and fill the drawing with NaN.
TEST_F(TransformTest, DegeneratePerspectiveIsRefusedWithoutNaN) {
    Cpline pl = make_pline({{1, 2}, {3, 4}});
    // The angle is well above the tiny ones refused with -1, so the 1 comes from the equal
    // reference positions.
    EXPECT_EQ(pl.perspective_x(0.05, 0, 7, 7), 1);
    EXPECT_EQ(pl.perspective_y(0.05, 0, 7, 7), 1);
    expect_transformed(pl, {{1, 2}, {3, 4}}, 0);

    // Four corners of which two coincide: no map; c keeps what it held.
    const double x[4] = {0, 10, 10, 10}, y[4] = {0, 0, 10, 10};
    // Corners 2 and 3 both lie at (10, 10) but have different targets, (20, 20) and (0, 20), which
    // no map can satisfy.
    const double u[4] = {0, 20, 20, 0}, v[4] = {0, 0, 20, 20};
    double c[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(perspective_solve(x, y, u, v, c), 1);
    for (double k : c) EXPECT_TRUE(std::isfinite(k));
    EXPECT_EQ(c[0], 1);

    // A point on the vanishing line has no image.
    const double vanishing[9] = {1, 0, 0, 0, 1, 0, 1, 0, -5};  // w = x - 5
    // 7 marks the outputs as untouched: at x = 5 the divisor w is 0, and the call must return
    // without writing them.
    double pu = 7, pv = 7;
    EXPECT_EQ(perspective_apply(5, 3, vanishing, pu, pv), 1);
    EXPECT_EQ(pu, 7);
    Cpline through = make_pline({{1, 1}, {5, 3}});
    // The first point has w = -4 and could be mapped, the second has w = 0. One point without an
    // image refuses the whole polyline, so no point may be overwritten before all are known to
    // have one.
    EXPECT_EQ(through.project(vanishing), 1);
    expect_transformed(through, {{1, 1}, {5, 3}}, 0);

    // The guard: a true quadrilateral maps each corner onto its target.
    const double sx[4] = {0, 10, 10, 0};
    ASSERT_EQ(perspective_solve(sx, y, u, v, c), 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(perspective_apply(sx[k], y[k], c, pu, pv), 0);
        EXPECT_NEAR(pu, u[k], 1e-9);
        EXPECT_NEAR(pv, v[k], 1e-9);
    }
}

TEST_F(TransformTest, ProjectTurnsArcsIntoChords) {
    Cpline pl = make_pline({{0, 0}, {10, 0, 1}});
    // Set to something other than 0, so that the 0 expected below can only come from project.
    pl.points[1].flag = 10;
    const double scale2[9] = {2, 0, 0, 0, 2, 0, 0, 0, 1};
    EXPECT_EQ(pl.project(scale2), 0);
    expect_transformed(pl, {{0, 0}, {20, 0, 0}}, 0);
    EXPECT_EQ(pl.points[1].flag, 0);
}

TEST_F(TransformTest, PieceTransforms) {
    Cpiece p;
    Cpline a = make_pline({{0, 0}, {2, 2}});
    Cpline b = make_pline({{4, 4}, {6, 8, 0.5}});
    p.add_pline(a, 0);
    p.add_pline(b, 0);

    Cpiece m = p;
    // The box runs from y = 0 to 8, so y becomes 8 - y and (2, 2) lands on (2, 6). Mode numbers
    // differ from Cpline's, where 2 is the polyline's own centre.
    m.mirror_x(1, 99);  // about the piece box centre y = 4
    expect_transformed(m.at(0), {{0, 8}, {2, 6}}, 1e-12);
    expect_transformed(m.at(1), {{4, 4}, {6, 0, -0.5}}, 1e-12);
    m = p;
    m.mirror_x(3, 99);  // about the x-axis
    expect_transformed(m.at(1), {{4, -4}, {6, -8, -0.5}}, 1e-12);
    m = p;
    m.mirror_y(2, 99);  // each polyline about its own centre
    expect_transformed(m.at(0), {{2, 0}, {0, 2}}, 1e-12);

    m = p;  // x' = a x + b y + e, y' = c x + d y + f: b and c the other way from affine_map
    // For (2, 2) this gives x = 2 + 2 * 2 = 6 and y = 2. affine_map with the same numbers, below,
    // gives x = 2 and y = 2 * 2 + 2 = 6.
    m.transform(1, 2, 0, 1, 0, 0);
    expect_transformed(m.at(0), {{0, 0}, {6, 2}}, 1e-12);
    // transform carries the bulge over unchanged, even under this shear.
    EXPECT_EQ(m.at(1).points[1].bulge, 0.5);
    Cpline same = make_pline({{2, 2}});
    same.affine_map(1, 2, 0, 1, 0, 0);
    expect_transformed(same, {{2, 6}}, 1e-12);

    struct Corner { int type; double dx, dy; };
    // The first point starts at (0, 0), so its new position is the shift itself. Type 0 brings the
    // box's lower left corner to (10, 10), type 1 its upper left (10 - 8 = 2), type 2 moves in x
    // only, and an unknown type moves nothing yet still returns 0.
    for (const Corner& c : {Corner{0, 10, 10}, Corner{1, 10, 2}, Corner{2, 10, 0}, Corner{7, 0, 0}}) {
        SCOPED_TRACE(c.type);
        m = p;
        EXPECT_EQ(m.move_corner_to(10, 10, c.type), 0);
        EXPECT_NEAR(m.at(0).points[0].x, c.dx, 1e-12);
        EXPECT_NEAR(m.at(0).points[0].y, c.dy, 1e-12);
    }
}

TEST_F(TransformTest, SmashArcsPointCountsFollowTheSegmentRule) {
    struct Case { const char* name; double near_dist; double r; double bulge; };
    const Case cases[] = {
        {"half_circle_r10", 0.2, 10, 1},
        {"half_circle_r10_fine", 0.05, 10, 1},
        {"clockwise_quarter_r100", 0.2, 100, -std::tan(kPi / 8)},
        {"small_r2", 0.3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before both the smashing and the expected count, so that the two work from the same
        // distance.
        theEngine.m_near_dist = c.near_dist;
        // The chord of a half circle is 2r, that of a quarter r * sqrt(2). The quarter's bulge is
        // tan(kPi / 8), negative for clockwise, which makes the sweep below negative too.
        double chord = std::fabs(c.bulge) == 1 ? 2 * c.r : c.r * std::sqrt(2.0);
        Cpline pl = make_pline({{0, 0}, {chord, 0, c.bulge}, {chord, 50}}, 1);
        double sweep = 4 * std::atan(c.bulge);
        EXPECT_EQ(pl.smash_arcs(0), 1);
        // An arc of n segments adds n - 1 points between its ends. The straight segment after it
        // puts the arc's end second to last.
        EXPECT_EQ(pl.count(), 3 + theEngine.arc_segments(c.r, sweep) - 1);
        EXPECT_EQ(pl.count_arcs(), 0);
        const Cpt& end = pl.points[pl.count() - 2];  // the arc's end stays where it was
        EXPECT_NEAR(end.x, chord, 1e-9);
        EXPECT_NEAR(end.y, 0, 1e-9);
    }
    // Without arcs nothing may change: even the segment of 1e-5 keeps both its points, and no edit
    // is opened.
    Cpline straight = make_pline({{0, 0}, {10, 0}, {10, 1e-5}});
    theEngine.new_document(nullptr);
    EXPECT_EQ(straight.smash_arcs(0), 0);
    EXPECT_EQ(straight.count(), 3);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}

TEST_F(TransformTest, InsertArcPoints) {
    Cpline pl = make_pline({{10, 0}, {-10, 0}});
    EXPECT_EQ(pl.insert_arc_points(1, 0, 0, 10, 0, kPi), 0);
    int n = theEngine.arc_segments(10, kPi);
    ASSERT_EQ(pl.count(), 2 + n);  // the start point is not repeated; the last lies on the end
    EXPECT_NEAR(pl.points[n].x, -10, 1e-9);
    // The middle point is at the very top only when n is even, hence the wide tolerance.
    EXPECT_NEAR(pl.points[n / 2].y, 10, 0.5);  // counter-clockwise: over the top

    Cpline circle = make_pline({{5, 0}, {5, 0}});
    EXPECT_EQ(circle.insert_arc_points(1, 0, 0, 5, 0, k2Pi), 0);
    // Exact on purpose: 5 * sin(k2Pi) in doubles is about -1e-15, not 0, so the closing point
    // cannot simply be computed from the angle. The original end point follows it, hence count() -
    // 2.
    EXPECT_EQ(circle.points[circle.count() - 2].x, 5);  // a full circle closes exactly
    EXPECT_EQ(circle.points[circle.count() - 2].y, 0);

    Cpline tiny = make_pline({{0.02, 0}, {-0.02, 0}});
    // 1 means that nothing was inserted, and the polyline keeps its two points.
    EXPECT_EQ(tiny.insert_arc_points(1, 0, 0, 0.02, 0, kPi), 1);
    EXPECT_EQ(tiny.count(), 2);
    EXPECT_EQ(tiny.insert_arc_points(1, 0, 0, 0.02, 0, 5e-8), 1);
}
