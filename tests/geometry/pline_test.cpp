// Polylines: closing, box, turning angles, direction, area, lengths, reversal, start rotation,
// pens, and which changes open which edits.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/closed_test.h"

using PlineTest = EngineTest;

TEST_F(PlineTest, ClosedTestSumsTheGapAndSnaps) {
    struct Case { const char* name; Cpt last; int strict, lenient; };
    const Case cases[] = {
        {"gap_0.02", {0.01, 0.01}, 1, 1},
        {"gap_0.04", {0.02, 0.02}, 0, 1},
        {"gap_0.04_one_axis", {0.04, 0}, 0, 1},
        {"gap_0.07", {0.035, 0.035}, 0, 0},
        {"closing_arc", {0.01, 0.01, 0.5}, 0, 0},
        {"tiny_bulge_is_straight", {0.01, 0.01, 2e-5}, 1, 1},
        {"exactly_closed", {0, 0}, 1, 1},
        {"negative_zero", {-0.0, 0}, 1, 1},
        {"closing_arc_far", {0.035, 0.035, 0.5}, 0, 0},
    };
    auto bits = [](const Cpline& pl) {
        std::vector<uint64_t> b;
        for (const Cpt& q : pl.points)
            for (double v : {q.x, q.y, q.bulge}) b.push_back(std::bit_cast<uint64_t>(v));
        return b;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int lenient = 0; lenient <= 1; ++lenient) {
            // The answer without writes, and whether the test would write, are told beforehand.
            for (double first_bulge : {0.0, 0.3}) {
                Cpline pl = make_pline({{0, 0, first_bulge}, {10, 0}, c.last});
                const auto before = bits(pl);
                const int answer = closes(pl, lenient);
                const bool writes = closed_test_writes(pl, lenient);
                EXPECT_EQ(pl.is_closed(lenient), answer);
                EXPECT_EQ(writes, bits(pl) != before) << "first bulge " << first_bulge << ", lenient " << lenient;
            }
            Cpline pl = make_pline({{0, 0, 0.3}, {10, 0}, c.last});
            int want = lenient ? c.lenient : c.strict;
            EXPECT_EQ(pl.is_closed(lenient), want);
            if (want) {  // the last vertex is now exactly the first, and vertex 0 straight
                EXPECT_EQ(pl.points[2].x, 0);
                EXPECT_EQ(pl.points[2].y, 0);
                EXPECT_EQ(pl.points[0].bulge, 0);
            } else {
                EXPECT_EQ(pl.points[2].x, c.last.x);
            }
        }
    }
    Cpline two = make_pline({{5, 5}, {5, 5}});
    EXPECT_EQ(two.is_closed(1), 0);  // two vertices never close
    Cpline pl = make_pline({{0, 0}, {10, 0}, {0.01, 0.01}});
    theEngine.new_document(nullptr);  // forget the edits of the polylines freed above
    EXPECT_EQ(pl.is_closed(0), 1);
    EXPECT_EQ(theEngine.m_pending_edit, 0);  // the snap is no edit
}

TEST_F(PlineTest, BoxIncludesArcExtents) {
    Cpline half = make_pline({{-1, 0, 0.7}, {1, 0, 1}});
    EXPECT_EQ(half.calc_box(0), 1);  // clean: nothing done
    EXPECT_EQ(half.calc_box(1), 0);
    EXPECT_DOUBLE_EQ(half.min_y, -1);
    EXPECT_EQ(half.points[0].bulge, 0);  // vertex 0's bulge is meaningless and cleared
    Cpline empty;
    empty.calc_box(1);
    EXPECT_EQ(empty.min_x, 4e11);
    EXPECT_EQ(empty.max_y, -4e11);
}

TEST_F(PlineTest, VertexAngles) {
    Cpline open = make_pline({{0, 0}, {10, 0}, {10, -10}});
    EXPECT_EQ(open.vertex_angle(1), -std::acos(0.0));  // right turn: the true value of acos
    EXPECT_EQ(open.vertex_angle(0), NO_ANGLE);         // open end
    EXPECT_EQ(open.corner_angle_deg(2), 0);
    EXPECT_NEAR(open.corner_angle_abs_deg(1), 90, 1e-9);
    Cpline two = make_pline({{0, 0}, {10, 0}});
    EXPECT_EQ(two.vertex_angle(1), NO_ANGLE);
    // A closed square: the start vertex turns too.
    Cpline sq = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_NEAR(sq.corner_angle_deg(0), 90, 1e-9);
    EXPECT_NEAR(sq.corner_angle_deg(4), 90, 1e-9);
    // A line running tangentially into a half circle does not turn at the joint.
    Cpline tangent = make_pline({{-10, 0}, {0, 0}, {0, 2, 1}});
    EXPECT_NEAR(tangent.vertex_angle(1), 0, 1e-9);
}

TEST_F(PlineTest, DirectionAndAreaOfASquare) {
    Cpline sq = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_DOUBLE_EQ(sq.area(), 100);
    EXPECT_EQ(sq.direction(), 1);
    sq.reverse();
    EXPECT_DOUBLE_EQ(sq.area(), -100);
    EXPECT_EQ(sq.direction(), -1);
    Cpline three = make_pline({{0, 0}, {10, 0}, {0, 10}});
    EXPECT_EQ(three.area(), 0);  // fewer than 4 vertices
}

// A circle made of two tangent half circles turns at no corner; the sweeps of its arcs give
// its direction, where counting corners alone left it undecided.
TEST_F(PlineTest, DirectionCountsArcSweeps) {
    Cpline ccw = make_pline({{0, 0}, {2, 0, 1}, {0, 0, 1}});
    EXPECT_EQ(ccw.direction(), 1);
    ccw.reverse();
    EXPECT_EQ(ccw.direction(), -1);
    // Guard: a straight zigzag is still decided by its corners alone.
    Cpline zig = make_pline({{0, 0}, {10, 0}, {10, 10}, {20, 10}});
    EXPECT_EQ(zig.direction(), 0);
    Cpline left = make_pline({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(left.direction(), 1);
}

// Asking for an area measures on a copy: the drawing keeps its arcs and no snapshot is taken.
TEST_F(PlineTest, AreaLeavesArcsAndRingAlone) {
    Cpiece piece(make_pline({{-10, 0}, {10, 0}, {-10, 0, 1}, {-10, 0}}));  // half disc of radius 10
    theEngine.m_pending_edit = 0;
    theEngine.reset_undo();
    Cpline& pl = *piece.plines[0];
    double a = pl.area();
    EXPECT_NEAR(a, kPi * 50, 0.5);  // flattened: a little less than the true half disc
    EXPECT_LT(a, kPi * 50);
    EXPECT_EQ(pl.count(), 4);
    EXPECT_EQ(pl.points[2].bulge, 1);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    EXPECT_EQ(theEngine.m_undo_count, 0);
    EXPECT_EQ(pl.area(), a);  // asking twice gives the same number
}

TEST_F(PlineTest, ReverseMovesBulgesToTheOtherEnd) {
    Cpline pl = make_pline({{0, 0}, {10, 0, 1}});
    pl.points[1].flag = 11;
    pl.reverse();
    ASSERT_EQ(pl.count(), 2);
    EXPECT_EQ(pl.points[0].x, 10);
    EXPECT_EQ(pl.points[0].bulge, 0);
    EXPECT_EQ(pl.points[1].x, 0);
    EXPECT_EQ(pl.points[1].bulge, -1);
    EXPECT_EQ(pl.points[0].flag, 0);  // flags do not survive
    Cpline three = make_pline({{0, 0}, {1, 0, 0.2}, {2, 0, -0.4}});
    three.reverse();
    EXPECT_EQ(three.points[1].bulge, 0.4);
    EXPECT_EQ(three.points[2].bulge, -0.2);
    EXPECT_EQ(theEngine.m_has_arcs, 1);
    // A straight segment comes back +0 whichever zero it held, as a copy of the result holds it.
    Cpline straight = make_pline({{0, 0}, {1, 0}, {2, 1}});
    straight.points[2].bulge = -0.0;
    straight.reverse();
    for (const Cpt& p : straight.points) EXPECT_FALSE(std::signbit(p.bulge)) << p.x;
}

TEST_F(PlineTest, RotateStart) {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {10, 10, 0.5}, {0, 10}, {0, 0}});  // A B C D A
    EXPECT_EQ(pl.rotate_start(2), 0);
    const double want[5][3] = {{10, 10, 0.5}, {0, 10, 0}, {0, 0, 0}, {10, 0, 0}, {10, 10, 0.5}};  // C D A B C
    ASSERT_EQ(pl.count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pl.points[i].x, want[i][0]) << i;
        EXPECT_EQ(pl.points[i].y, want[i][1]) << i;
        EXPECT_EQ(pl.points[i].bulge, want[i][2]) << i;
    }
    EXPECT_EQ(pl.rotate_start(1), 1);  // its closing segment B-C is now an arc: not closed
    Cpline sq = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(sq.rotate_start(0), 1);
    EXPECT_EQ(sq.rotate_start(4), 1);
    EXPECT_EQ(sq.rotate_start(-1), 0);
    EXPECT_EQ(sq.points[1].x, 10);
    Cpline open = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(open.rotate_start(1), 1);
    EXPECT_EQ(open.points[0].x, 0);
}

TEST_F(PlineTest, Lengths) {
    Cpline sq = make_pline({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}});
    EXPECT_DOUBLE_EQ(sq.length(), 30);
    EXPECT_DOUBLE_EQ(sq.seg_length(4), 10);        // closed: the first side again
    EXPECT_DOUBLE_EQ(sq.seg_length_before(0), 5);  // the last side
    EXPECT_DOUBLE_EQ(sq.length_to(3), 15);
    EXPECT_DOUBLE_EQ(sq.length_between(1, 3), 15);
    EXPECT_EQ(sq.length_between(3, 1), 0);
    Cpline open = make_pline({{0, 0}, {10, 0}, {10, 5}});
    EXPECT_EQ(open.seg_length(2), 0);
    EXPECT_EQ(open.seg_length_before(0), 0);
    EXPECT_DOUBLE_EQ(open.gap_length(), std::hypot(10.0, 5.0));
    EXPECT_DOUBLE_EQ(open.span(0), 10);
    EXPECT_DOUBLE_EQ(open.span(1), 5);
}

TEST_F(PlineTest, SetClose) {
    Cpline far = make_pline({{0, 0}, {5, 0}, {5, 3}, {0, 3}, {0, 5, 0.2}});  // ends 5 apart
    EXPECT_EQ(far.set_close(2), 0);
    EXPECT_EQ(far.count(), 5);  // left open
    EXPECT_EQ(far.set_close(0), 0);
    ASSERT_EQ(far.count(), 6);  // the first vertex appended
    EXPECT_EQ(far.points[5].x, 0);
    EXPECT_EQ(far.points[5].y, 0);
    Cpline near = make_pline({{0, 0, 0.3}, {5, 0}, {5, 3}, {0.1, 0}});  // within the near distance 0.2
    near.points[0].flag = 1;
    near.set_close(0);
    ASSERT_EQ(near.count(), 4);
    EXPECT_EQ(near.points[3].x, 0);
    EXPECT_EQ(near.points[3].flag, 1);  // all four fields of vertex 0
}

// Pens 0..19 are stored as given; others are refused. (Testing the current pen instead turned
// SP15 followed by SP4 into SP0, a pen that is not cut.)
TEST_F(PlineTest, SetSpStoresPensUpTo19) {
    Cpline pl = make_pline({{0, 0}, {1, 1}}, 3);
    EXPECT_EQ(pl.set_sp(15), 0);
    EXPECT_EQ(pl.sp, 15);
    EXPECT_EQ(pl.set_sp(4), 0);
    EXPECT_EQ(pl.sp, 4);
    theEngine.end_edit(1);
    for (int bad : {20, -1, 1000}) {
        EXPECT_EQ(pl.set_sp(bad), 1) << bad;
        EXPECT_EQ(pl.sp, 4);
    }
    EXPECT_EQ(pl.set_sp(4), 1);  // unchanged
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}

TEST_F(PlineTest, EditKindsOfTheSetters) {
    struct Case { const char* name; int (*change)(Cpline&); int kind; int snapshots; };
    const Case cases[] = {
        {"select", [](Cpline& p) { return p.set_selected(1); }, 310, 0},
        {"toggle", [](Cpline& p) { return p.toggle_selected(); }, 310, 0},
        {"bulge", [](Cpline& p) { return p.set_bulge(1, 0.5); }, 410, 1},
        {"move", [](Cpline& p) { return p.set_point_xy(1, 3, 3); }, 1, 1},
        {"flag", [](Cpline& p) { return p.set_point_flag(1, 1); }, 1, 1},
        {"sort_key", [](Cpline& p) { return p.set_sort_key(7); }, 1, 1},
        {"add", [](Cpline& p) { return p.add_point(7, 7); }, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        Cpline pl = make_pline({{0, 0}, {1, 1}});
        EXPECT_EQ(c.change(pl), 0);
        EXPECT_EQ(theEngine.m_pending_edit, c.kind);
        EXPECT_EQ(theEngine.m_undo_count, c.snapshots);
        theEngine.end_edit(1);
    }
}

TEST_F(PlineTest, RefusalsOpenNoEdit) {
    Cpline pl = make_pline({{0, 0, 0}, {1, 1, 0.5}, {2, 0}});
    EXPECT_EQ(pl.remove_points(0, 0), 1);
    EXPECT_EQ(pl.truncate_from(3), 1);
    EXPECT_EQ(pl.truncate_to(-1), 1);
    EXPECT_EQ(pl.set_bulge(1, 0.5), 1);
    EXPECT_EQ(pl.set_selected(0), 1);
    EXPECT_EQ(pl.set_point_flag(0, 0), 1);
    EXPECT_EQ(pl.append(pl), 1);
    EXPECT_EQ(pl.insert_pt(4, Cpt(0, 0)), 1);  // beyond the end: refused, nothing written
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    EXPECT_EQ(pl.count(), 3);
}

TEST_F(PlineTest, VertexEditing) {
    Cpline pl;
    pl.add_point(0, 0);
    pl.add_arc_point(10, 0, 2e-5);  // stored as given; not an arc
    EXPECT_EQ(pl.points[1].bulge, 2e-5);
    EXPECT_EQ(theEngine.m_has_arcs, 0);
    pl.insert_pt(1, Cpt(5, 5, 0.3));
    EXPECT_EQ(theEngine.m_has_arcs, 1);
    EXPECT_EQ(pl.count_arcs(), 1);
    EXPECT_EQ(pl.points[2].bulge, 0);  // counting cleaned the tiny bulge
    pl.truncate_to(0);
    EXPECT_EQ(pl.count(), 2);
    EXPECT_EQ(pl.points[0].x, 5);
    pl.remove_points(1, 5);  // more than there are: up to the end
    EXPECT_EQ(pl.count(), 1);
    double cx, cy, r, s;
    EXPECT_EQ(pl.arc_of_segment(0, &cx, &cy, &r, &s), 1);
    Cpline copy(pl);
    EXPECT_EQ(copy.box_dirty, 0);
    EXPECT_EQ(copy.min_x, 5);
}

// Appending or inserting one of the path's own vertices must copy it before the array moves.
TEST_F(EngineTest, AddingOwnVertexIsSafe) {
    Cpline pl;
    pl.add_arc_point(0, 0, 0);
    pl.add_arc_point(10, 0, 0.5);
    for (int i = 0; i < 40; ++i) pl.add_pt(pl.points[1]);
    pl.insert_pt(0, pl.points[1]);
    ASSERT_EQ(pl.count(), 43);
    EXPECT_EQ(pl.points[0].x, 10);
    EXPECT_EQ(pl.points[42].bulge, 0.5);
}

// Splitting an arc must keep the shape: the new vertex lies on the arc and each half carries
// the bulge of its own sweep (a chord point with the whole bulge left on one end would not).
TEST_F(PlineTest, SplitSegmentKeepsArcsOnTheirCircle) {
    struct Case { const char* name; double bulge; double t; };
    const Case kCases[] = {{"straight", 0, 0.25}, {"half_circle_mid", 1, 0.5}, {"quarter_cw_third", -std::tan(kPi / 8), 1.0 / 3}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Cpline pl;
        pl.add_point(0, 0);
        pl.add_arc_point(10, 0, c.bulge);
        double cx = 5, cy = 0, r = 0, sweep = 0;
        pl.arc_of_segment(1, &cx, &cy, &r, &sweep);
        pl.calc_box(1);
        const double h = pl.max_y - pl.min_y;
        ASSERT_EQ(pl.split_segment(1, c.t), 0);
        ASSERT_EQ(pl.count(), 3);
        const Cpt& m = pl.points[1];
        if (c.bulge == 0) {
            EXPECT_NEAR(m.x, 10 * c.t, 1e-12);
            EXPECT_EQ(m.y, 0);
            EXPECT_EQ(m.bulge, 0);
        } else {
            EXPECT_NEAR(dist(m.x, m.y, cx, cy), r, 1e-9);
            EXPECT_NEAR(4 * std::atan(m.bulge), sweep * c.t, 1e-12);
            EXPECT_NEAR(4 * std::atan(pl.points[2].bulge), sweep * (1 - c.t), 1e-12);
        }
        pl.calc_box(1);
        EXPECT_NEAR(pl.max_y - pl.min_y, h, 1e-9);
        EXPECT_DOUBLE_EQ(pl.points[2].x, 10);
    }
    Cpline pl;
    pl.add_point(0, 0);
    pl.add_point(1, 0);
    for (double t : {0.0, 1.0, std::nan("")}) EXPECT_EQ(pl.split_segment(1, t), 1);
    EXPECT_EQ(pl.split_segment(0, 0.5), 1);
    EXPECT_EQ(pl.split_segment(2, 0.5), 1);
    EXPECT_EQ(pl.count(), 2);
}

// Each field of a vertex, at the start, the end and both sides of a block of 64 vertices; the
// largest and the smallest numbers are finite.
// The early answer agrees with the whole sum at every limit: sums that reach the limit by their
// last side or miss it by a rounding, tiny sides by the thousand, and sides that are no number.
TEST_F(PlineTest, ShorterThanAnswersAsTheWholeLengthDoes) {
    using limits = std::numeric_limits<double>;
    auto steps = [](int n, double dx, double dy) {
        Cpline pl;
        for (int i = 0; i <= n; ++i) pl.points.emplace_back(0.1 + i * dx, 7.3 - i * dy);
        return pl;
    };
    auto with = [](Cpline pl, int at, double x) {
        pl.points[at].x = x;
        return pl;
    };
    const struct {
        const char* name;
        Cpline pl;
    } paths[] = {
        {"empty", Cpline()},
        {"one point", steps(0, 1, 1)},
        {"a side of 0.03", steps(1, 0.03, 0)},
        {"a slanted side", steps(1, 0.018, 0.024)},
        {"three sides near 0.03", steps(3, 0.01, 0)},
        {"a thousand tiny sides", steps(1000, 3e-5, 1e-6)},
        {"a long first side", with(steps(5, 0.001, 0), 0, -100)},
        {"no number at the end", with(steps(5, 0.01, 0), 5, limits::quiet_NaN())},
        {"no number first", with(steps(5, 0.01, 0), 0, limits::quiet_NaN())},
        {"infinity", with(steps(3, 0.01, 0), 2, limits::infinity())},
    };
    for (const auto& p : paths) {
        const double whole = p.pl.length();
        for (double d : {0.03, std::nextafter(0.03, 0.0), std::nextafter(0.03, 1.0), whole, std::nextafter(whole, 0.0),
                         std::nextafter(whole, limits::infinity()), 0.0, -1.0, 1e9, limits::infinity(), limits::quiet_NaN()}) {
            SCOPED_TRACE(testing::Message() << p.name << ", limit " << d);
            EXPECT_EQ(p.pl.shorter_than(d), p.pl.length() < d);
        }
    }
}

TEST_F(PlineTest, AllFiniteSeesNanAndInfinity) {
    using limits = std::numeric_limits<double>;
    Cpline pl;
    for (int i = 0; i < 130; ++i) pl.add_point(i, -i);
    EXPECT_EQ(pl.all_finite(), 1);
    for (int at : {0, 63, 64, 129}) {
        for (double Cpt::*field : {&Cpt::x, &Cpt::y, &Cpt::bulge}) {
            for (double v : {limits::quiet_NaN(), -limits::quiet_NaN(), limits::infinity(), -limits::infinity()}) {
                SCOPED_TRACE(testing::Message() << "vertex " << at << " value " << v);
                Cpline bad = pl;
                bad.points[at].*field = v;
                EXPECT_EQ(bad.all_finite(), 0);
            }
            for (double v : {limits::max(), -limits::max(), limits::denorm_min(), -0.0}) {
                Cpline fine = pl;
                fine.points[at].*field = v;
                EXPECT_EQ(fine.all_finite(), 1) << at << " " << v;
            }
        }
    }
    EXPECT_EQ(Cpline().all_finite(), 1);
}
