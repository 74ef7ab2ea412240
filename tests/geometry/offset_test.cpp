// Offsets: polylines moved sideways vertex by vertex with loops cut out, and pieces offset as
// polygons through the clipping library (scale, origin, winding, result modes, refusals). The
// inward offsets of lone convex outlines built without the library's sweep must be the
// library's polygon (each vertex within a grid unit, the same turn) wherever they are built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/clip.h"
#include "geometry/geom.h"

namespace {

class OffsetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_chord_tol = 0.02;
        theEngine.m_up_angle = 60;
    }
};

Cpline square(double x0, double y0, double side, int sp = 3) {
    return make_pline({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}, {x0, y0}}, sp);
}

// A whole circle as two half-circle bulges, counter-clockwise unless cw.
Cpline circle(double cx, double cy, double r, bool cw = false, int sp = 3) {
    double b = cw ? -1 : 1;
    return make_pline({{cx + r, cy}, {cx - r, cy, b}, {cx + r, cy, b}}, sp);
}

void expect_radius(const Cpline& pl, double cx, double cy, double r, double tol) {
    ASSERT_GT(pl.count(), 8);
    for (const Cpt& p : pl.points) EXPECT_NEAR(dist(p.x, p.y, cx, cy), r, tol);
}

bool all_finite(const Cpiece& p) {
    for (const auto& pl : p.plines)
        if (!pl->all_finite()) return false;
    return true;
}

}  // namespace

TEST_F(OffsetTest, SquareMovesItsCornersAlongTheBisectors) {
    struct Case {
        const char* name;
        bool left;
        double lo, hi;
    } cases[] = {{"left shrinks", true, 1, 9}, {"right grows", false, -1, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = square(0, 0, 10);
        EXPECT_EQ(c.left ? pl.offset_left(1) : pl.offset_right(1), 0);
        ASSERT_EQ(pl.count(), 5);
        const double want[5][2] = {{c.lo, c.lo}, {c.hi, c.lo}, {c.hi, c.hi}, {c.lo, c.hi}, {c.lo, c.lo}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(pl.points[i].x, want[i][0], 1e-9) << i;
            EXPECT_NEAR(pl.points[i].y, want[i][1], 1e-9) << i;
        }
    }
}

TEST_F(OffsetTest, OpenLineShiftsParallel) {
    Cpline pl = make_pline({{0, 0}, {10, 0}}, 3);
    EXPECT_EQ(pl.offset_left(1), 0);
    ASSERT_EQ(pl.count(), 2);
    EXPECT_NEAR(pl.points[0].x, 0, 1e-12);
    EXPECT_NEAR(pl.points[0].y, 1, 1e-12);
    EXPECT_NEAR(pl.points[1].x, 10, 1e-12);
    EXPECT_NEAR(pl.points[1].y, 1, 1e-12);
    Cpline r = make_pline({{0, 0}, {10, 0}}, 3);
    EXPECT_EQ(r.offset_right(1), 0);
    EXPECT_NEAR(r.points[1].y, -1, 1e-12);
}

// The short return segment's offset crosses the first segment's: the loop between them goes
// and the two segments meet at their crossing.
TEST_F(OffsetTest, ZigzagLoopIsCutOut) {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {10, 0.5}, {0, 3}}, 3);
    EXPECT_EQ(pl.offset_left(1), 0);
    ASSERT_EQ(pl.count(), 3);
    // The offset of the last segment, a line through (9, y) and the shifted end.
    const double nx = -2.5 / std::hypot(10, 2.5), ny = -10 / std::hypot(10, 2.5);
    double ex = nx, ey = 3 + ny;  // the end moved 1 to the left of travel
    EXPECT_NEAR(pl.points[2].x, ex, 1e-9);
    EXPECT_NEAR(pl.points[2].y, ey, 1e-9);
    EXPECT_NEAR(pl.points[1].y, 1, 1e-9);
    // On the shifted last segment: (x, 1) lies on the line through the end with slope -1/4.
    EXPECT_NEAR(pl.points[1].x, ex + (ey - 1) * 4, 1e-9);
    // Guard: a wide step makes no loop and keeps every vertex.
    Cpline wide = make_pline({{0, 0}, {10, 0}, {10, 5}, {20, 5}}, 3);
    EXPECT_EQ(wide.offset_left(1), 0);
    EXPECT_EQ(wide.count(), 4);
}

// A corner turning (nearly) a half turn would move without bound along its bisector; it
// moves at most six distances and never to a place that is no number.
TEST_F(OffsetTest, SpikeTurningBackMovesAtMostSixDistances) {
    const double tips[] = {0.1, 0.0};  // nearly and exactly a half turn
    for (double tip : tips) {
        for (bool left : {true, false}) {
            SCOPED_TRACE(testing::Message() << "tip " << tip << (left ? " left" : " right"));
            Cpline pl = make_pline({{0, 0}, {10, 0}, {0, tip}, {0, 20}}, 3);
            EXPECT_EQ(left ? pl.offset_left(1) : pl.offset_right(1), 0);
            ASSERT_TRUE(pl.all_finite());
            EXPECT_LE(std::fabs(pl.points[0].y), 1 + 1e-9);
            for (const Cpt& p : pl.points) EXPECT_LE(p.x, 16 + 1e-9);
        }
    }
    // The outer side of a hairpin: the tip goes out by the capped shift.
    Cpline pl = make_pline({{0, 0}, {10, 0}, {0, 0.1}}, 3);
    EXPECT_EQ(pl.offset_right(1), 0);
    ASSERT_EQ(pl.count(), 3);
    EXPECT_NEAR(dist(pl.points[1].x, pl.points[1].y, 10, 0), 6, 1e-9);
    EXPECT_GT(pl.points[1].x, 15.9);
}

TEST_F(OffsetTest, PolylineOffsetRefusals) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        Cpline pl;
        double d;
    } cases[] = {
        {"distance below 3e-4", square(0, 0, 10), 2e-4},
        {"distance no number", square(0, 0, 10), nan},
        {"distance without a finite shift", square(0, 0, 10), 1e308},
        {"no vertex", make_pline({}, 3), 1},
        {"one vertex", make_pline({{1, 1}}, 3), 1},
        {"NaN coordinate", make_pline({{0, 0}, {nan, 1}, {5, 5}}, 3), 1},
        {"infinite coordinate", make_pline({{0, 0}, {inf, 1}, {5, 5}}, 3), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Cpt> before = c.pl.points;
        EXPECT_EQ(c.pl.offset_left(c.d), 1);
        EXPECT_EQ(c.pl.offset_right(c.d), 1);
        ASSERT_EQ(c.pl.points.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(std::memcmp(&c.pl.points[i], &before[i], sizeof(Cpt)), 0) << i;
    }
}

// Zero-length segments and a figure eight: the offsets finish with finite vertices.
TEST_F(OffsetTest, DegenerateOutlinesFinish) {
    Cpline dup = make_pline({{0, 0}, {0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 3);
    EXPECT_EQ(dup.offset_left(1), 0);
    EXPECT_TRUE(dup.all_finite());
    EXPECT_EQ(dup.count(), 5);

    Cpline eight = make_pline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 3);
    Cpline copy = eight;
    EXPECT_EQ(eight.offset_left(1), 0);
    EXPECT_TRUE(eight.all_finite());
    EXPECT_EQ(copy.remove_loops(1), 1);  // its own crossing is cut out as a loop
    EXPECT_TRUE(copy.all_finite());

    Cpiece in(make_pline({{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, 3));
    Cpiece out;
    EXPECT_GE(out.offset_closed(in, 1, 0, 2, 0, 0), 1);
    EXPECT_TRUE(all_finite(out));
}

TEST_F(OffsetTest, CircleGrowsAndShrinksInBothResultModes) {
    struct Case {
        double d;
        int mode;
        double r;
    } cases[] = {{2, 0, 12}, {-2, 0, 8}, {2, 1, 12}, {-2, 1, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "d " << c.d << " mode " << c.mode);
        Cpiece in(circle(50, 40, 10));
        Cpiece out;
        ASSERT_EQ(out.offset_closed(in, c.d, 0, 1, c.mode, 0), 1);
        const Cpline& pl = out.at(0);
        EXPECT_EQ(pl.sp, 3);  // the input's pen
        expect_radius(pl, 50, 40, c.r, 0.03);
        EXPECT_EQ(pl.points.front().x, pl.points.back().x);  // closed by a repeated first point
        EXPECT_EQ(pl.points.front().y, pl.points.back().y);
        EXPECT_EQ(in.at(0).count_arcs(), 0);  // the input's arcs became points
    }
    Cpiece in(circle(0, 0, 10));
    Cpiece out;
    ASSERT_EQ(out.offset_closed(in, 2, 0, 1, 0, 5), 1);
    EXPECT_EQ(out.at(0).sp, 5);  // an explicit pen wins
    EXPECT_EQ(out.offset_closed(in, 2, 0, 1, 2, 0), 0);  // unknown result mode
}

TEST_F(OffsetTest, TreeModeDropsHoles) {
    auto ring = [] {
        Cpiece p(circle(0, 0, 10));
        Cpline hole = circle(0, 0, 5, true);
        p.add_pline(hole, 0);
        return p;
    };
    Cpiece in = ring(), paths;
    ASSERT_EQ(paths.offset_closed(in, 1, 0, 1, 0, 0), 2);
    Cpiece in2 = ring(), tree;
    ASSERT_EQ(tree.offset_closed(in2, 1, 0, 1, 1, 0), 1);
    expect_radius(tree.at(0), 0, 0, 11, 0.03);
}

TEST_F(OffsetTest, ClockwiseLargestInputReversesTheResults) {
    Cpiece ccw(circle(0, 0, 10));
    Cpline small = circle(30, 0, 2);
    ccw.add_pline(small, 0);
    Cpiece out;
    ASSERT_EQ(out.offset_closed(ccw, 1, 0, 1, 0, 0), 2);
    for (const auto& pl : out.plines) EXPECT_EQ(pl->direction(), 1);

    Cpiece cw(circle(0, 0, 10, true));
    Cpline small_cw = circle(30, 0, 2, true);
    cw.add_pline(small_cw, 0);
    Cpiece rev;
    ASSERT_EQ(rev.offset_closed(cw, 1, 0, 1, 0, 0), 2);
    for (const auto& pl : rev.plines) EXPECT_EQ(pl->direction(), -1);
}

// The results turn the way of the largest input as the steps before the library leave it:
// a straight path read once, and paths whose end the closed test moves, that lose a near
// point or whose arcs are flattened. The spike's end, snapped onto its start, turns its near
// half turn from clockwise into an exact one, counter-clockwise; the open hook loses its
// first, near point and with it a left turn: both change their winding in these steps.
TEST_F(OffsetTest, ResultsTurnAsTheLargestInputAfterItsSteps) {
    struct Case {
        const char* name;
        Cpline pl;
        int end;
        bool reversed;
    };
    Cpline cw_square = square(0, 0, 10);
    cw_square.reverse();
    const Case cases[] = {
        {"square", square(0, 0, 10), 0, false},
        {"square_cw", cw_square, 0, true},
        {"spike_snapped_shut", make_pline({{0, 0}, {5, 5}, {10, 0}, {20, 0}, {0, -0.05}}, 3), 0, false},
        {"square_cw_near_point", make_pline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0.01, 0}, {0, 0}}, 3), 0, true},
        {"square_cw_end_snapped", make_pline({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0.02, 0.02}}, 3), 0, true},
        {"circle_cw", circle(0, 0, 10, true), 0, true},
        {"open_hook_near_start", make_pline({{0, 0}, {0.02, 0}, {0.02, 10}, {10.02, 20}}, 3), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline ref = c.pl;
        ref.smash_arcs(0);
        EXPECT_EQ(ref.is_closed(1), c.end == 0);
        ref.delete_near(0.03);
        EXPECT_EQ(ref.direction() < 0, c.reversed);
        Cpiece in(c.pl), out;
        ASSERT_GE(out.offset_closed(in, 1, c.end, 2, 0, 0), 1);
        EXPECT_EQ(out.at(0).area() < 0, c.reversed);  // the library's outlines turn counter-clockwise
    }
}

TEST_F(OffsetTest, WhichPolylinesTakePart) {
    // Open paths do not take part with end types 0 and 1, nor pen-0 paths with any.
    for (int end : {0, 1}) {
        Cpiece in(make_pline({{0, 0}, {10, 0}, {10, 10}}, 3));
        Cpiece out;
        EXPECT_EQ(out.offset_closed(in, 1, end, 0, 0, 0), 0) << end;
        EXPECT_EQ(out.count(), 0);
    }
    Cpiece pen0(square(0, 0, 10, 0));
    Cpiece out0;
    EXPECT_EQ(out0.offset_closed(pen0, 1, 0, 0, 0, 0), 0);
    Cpiece empty, out1;
    EXPECT_EQ(out1.offset_closed(empty, 1, 0, 0, 0, 0), 0);

    // Two straight open lines along an axis (every box area 0): each becomes a band, and the
    // first of them gives the winding.
    Cpiece slots(make_pline({{0, 0}, {10, 0}}, 4));
    Cpline second = make_pline({{0, 5}, {10, 5}}, 4);
    slots.add_pline(second, 0);
    for (int end : {2, 3, 4}) {
        SCOPED_TRACE(end);
        Cpiece in = slots, out;
        ASSERT_EQ(out.offset_closed(in, 1, end, 2, 0, 0), 2);
        for (const auto& pl : out.plines) {
            pl->calc_box(1);
            EXPECT_NEAR(pl->max_y - pl->min_y, 2, 0.01);
            EXPECT_EQ(pl->sp, 4);
        }
    }
}

// The grid: scale 4 / chord tolerance within 100..400, origin one below the box minimum,
// points truncated. The square's far corner 6.0037 / 6.0041 from the origin truncates to whole
// 1/200 and 1/100 but not 1/400 units.
TEST_F(OffsetTest, GridScaleAndOriginAsGolden) {
    struct Case {
        double chord_tol;
        double far_x, far_y;
    } cases[] = {{0.02, 15.5, 25.5}, {0.1, 15.5, 25.5}, {0.001, 15.5025, 25.5025}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chord_tol);
        theEngine.m_chord_tol = c.chord_tol;
        Cpiece in(make_pline({{10, 20}, {15.0037, 20}, {15.0037, 25.0041}, {10, 25.0041}, {10, 20}}, 3));
        Cpiece out;
        ASSERT_EQ(out.offset_closed(in, 0.5, 0, 2, 0, 0), 1);
        Cpline& pl = out.at(0);
        ASSERT_EQ(pl.count(), 5);
        pl.calc_box(1);
        EXPECT_DOUBLE_EQ(pl.min_x, 9.5);
        EXPECT_DOUBLE_EQ(pl.min_y, 19.5);
        EXPECT_DOUBLE_EQ(pl.max_x, c.far_x);
        EXPECT_DOUBLE_EQ(pl.max_y, c.far_y);
    }
}

// The input after a piece offset is as the steps before the library leave it: arcs flattened
// and the first bulge cleared on every path, the paths that take part closed and rid of near
// points, and every box (the piece's too) that of the points as they are now, whether a path
// was straight, held bulges of -0 or too small to count, arcs, or moved a vertex.
TEST_F(OffsetTest, InputLeftAsTheStepsBeforeTheLibraryLeaveIt) {
    Cpiece in(square(0, 0, 10));
    std::vector<Cpline> more = {
        make_pline({{20, 0}, {30, 0}, {30, 10, -0.0}, {20, 10, 1e-6}, {20, 0}}, 3),
        circle(50, 5, 5),
        make_pline({{0, 20}, {10, 20}, {10, 30}}, 0),              // pen 0: flattened only
        make_pline({{0, 40}, {10, 40}, {10, 50}, {0, 50}, {0.01, 39.99}}, 3),  // end snapped, box shrinks
        make_pline({{20, 40}, {30, 40}, {30, 50}}, 3),                  // open: left out
        make_pline({{40, 40}, {50, 40}, {50, 40.01}, {50, 50}, {40, 50}, {40, 40}}, 3),  // a near point
        make_pline({{60, 40}, {70, 40}, {70, 40.032}, {70, 50}, {60, 50}, {60, 40}}, 3),  // collapsed side
        make_pline({{80, 40}, {90, 40}, {90, 40.0331}, {90, 50}, {80, 50}, {80, 40}}, 3),  // just longer
        Cpline(),
    };
    for (Cpline& pl : more) in.add_pline(pl, 0);
    in.at(1).points[0].bulge = 0.5;  // a bulge on the first vertex counts for nothing
    in.at(3).points[0].bulge = 0.3;
    Cpiece ref = in;
    for (auto& pl : ref.plines) pl->smash_arcs(0);
    for (auto& pl : ref.plines)
        if (pl->sp != 0 && pl->is_closed(1)) pl->delete_near(0.03);
    ref.calc_box(1);

    Cpiece out;
    ASSERT_GE(out.offset_closed(in, 1, 0, 2, 0, 0), 1);
    ASSERT_EQ(in.count(), ref.count());
    for (int k = 0; k < in.count(); ++k) {
        SCOPED_TRACE(k);
        const Cpline& got = in.at(k);
        const Cpline& want = ref.at(k);
        ASSERT_EQ(got.count(), want.count());
        for (int i = 0; i < got.count(); ++i) {
            EXPECT_EQ(got.points[i].x, want.points[i].x);
            EXPECT_EQ(got.points[i].y, want.points[i].y);
            EXPECT_EQ(std::memcmp(&got.points[i].bulge, &want.points[i].bulge, sizeof(double)), 0) << i;
        }
        EXPECT_EQ(got.min_x, want.min_x);
        EXPECT_EQ(got.min_y, want.min_y);
        EXPECT_EQ(got.max_x, want.max_x);
        EXPECT_EQ(got.max_y, want.max_y);
    }
    EXPECT_EQ(in.min_x, ref.min_x);
    EXPECT_EQ(in.min_y, ref.min_y);
    EXPECT_EQ(in.max_x, ref.max_x);
    EXPECT_EQ(in.max_y, ref.max_y);
}

TEST_F(OffsetTest, PieceRefusalsChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Cpiece bad(circle(0, 0, 10));
    Cpline nan_pl = make_pline({{0, 0}, {nan, 1}, {5, 5}, {0, 0}}, 3);
    bad.add_pline(nan_pl, 0);
    theEngine.add_piece(bad);
    Cpiece inf_piece(make_pline({{0, 0}, {inf, 1}, {5, 5}, {0, 0}}, 3));
    theEngine.add_piece(inf_piece);
    const std::string before = document_json(theEngine);
    for (auto& p : theEngine.m_pieces) {
        Cpiece out;
        EXPECT_EQ(out.offset_closed(*p, 1, 0, 1, 0, 0), 0);
        EXPECT_EQ(out.count(), 0);
    }
    // Unknown join and end types, a distance that is no number or beyond the grid.
    Cpiece in(circle(0, 0, 10)), out;
    EXPECT_EQ(out.offset_closed(in, 1, 5, 1, 0, 0), 0);
    EXPECT_EQ(out.offset_closed(in, 1, 0, 3, 0, 0), 0);
    EXPECT_EQ(out.offset_closed(in, nan, 0, 1, 0, 0), 0);
    EXPECT_EQ(out.offset_closed(in, 1e300, 0, 1, 0, 0), 0);
    EXPECT_EQ(document_json(theEngine), before);
}

namespace {

// The points of a convex outline as the clipping door sees them.
using InwardRing = std::vector<Cpt>;

// n points on an ellipse of half axes rx, ry turned by `tilt`, anticlockwise unless `cw`, the
// first point repeated last when `closed`.
InwardRing inward_ellipse(double cx, double cy, double rx, double ry, int n, double tilt = 0, bool cw = false,
                          bool closed = true) {
    InwardRing pts;
    for (int i = 0; i < n; ++i) {
        const double a = (cw ? -2 : 2) * kPi * i / n;
        const double x = rx * std::cos(a), y = ry * std::sin(a);
        pts.emplace_back(cx + x * std::cos(tilt) - y * std::sin(tilt), cy + x * std::sin(tilt) + y * std::cos(tilt));
    }
    if (closed) pts.push_back(pts.front());
    return pts;
}

ClipGrid inward_grid(double ox, double oy) {
    ClipGrid g;
    g.units = 200;
    g.ox = ox;
    g.oy = oy;
    return g;
}

std::vector<InwardRing> library_offset(const InwardRing& path, double d, const ClipGrid& g, int join_type, int plain) {
    std::vector<InwardRing> out;
    EXPECT_EQ(clip_offset({{&path, 0}}, join_type, d, g, 0, &out, plain), 0);
    return out;
}

// The ring as a closed polyline, its first point repeated last.
Cpline closed_ring(const InwardRing& r) {
    Cpline pl;
    pl.points = r;
    pl.points.push_back(r.front());
    return pl;
}

double distance_to_ring(const Cpt& p, const InwardRing& r) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < r.size(); ++i) {
        const Cpt& a = r[i];
        const Cpt& b = r[(i + 1) % r.size()];
        best = std::min(best, dist_point_seg(p.x, p.y, a.x, a.y, b.x, b.y));
    }
    return best;
}

// The shortcut's ring is the library's offset: anticlockwise like it, the same area within
// 0.02 % (on a small or long-sided ring, within a band of a grid unit along its length, as far
// as the roundings of both may move a vertex), and each vertex |d| from the outline, give or
// take what the grid's truncation of the outline (one unit a coordinate) and one rounding
// move. The library's own vertices may stray further: it rounds crossings of edges that
// nearly run together into the strip of its sweep.
void expect_offset_of(const InwardRing& got, const InwardRing& lib, const InwardRing& src, double d, double units) {
    const double a = closed_ring(got).area(), want = closed_ring(lib).area();
    EXPECT_GT(want, 0);
    EXPECT_NEAR(a, want, std::max(2e-4 * want, closed_ring(lib).length() / units));
    const double tol = 1.5 * std::sqrt(2.0) / units;
    for (const Cpt& p : got) EXPECT_NEAR(distance_to_ring(p, src), std::fabs(d), tol) << p.x << ", " << p.y;
}

// clip_offset with the shortcut allowed, for every join type: the shortcut's ring where it
// answers, else the library's result unchanged.
void expect_offset_answer(const InwardRing& path, double d, const ClipGrid& g, bool shortcut) {
    for (int join = 0; join <= 2; ++join) {
        SCOPED_TRACE(testing::Message() << "join " << join);
        const std::vector<InwardRing> got = library_offset(path, d, g, join, 0);
        const std::vector<InwardRing> want = library_offset(path, d, g, join, 1);
        if (!shortcut) {
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                ASSERT_EQ(got[k].size(), want[k].size());
                for (size_t i = 0; i < got[k].size(); ++i) {
                    EXPECT_EQ(got[k][i].x, want[k][i].x);
                    EXPECT_EQ(got[k][i].y, want[k][i].y);
                }
            }
            continue;
        }
        ASSERT_EQ(got.size(), 1u);
        ASSERT_EQ(want.size(), 1u);
        expect_offset_of(got[0], want[0], path, d, g.units);
    }
}

struct InwardCase {
    const char* name;
    InwardRing path;
    double d;
    bool shortcut;  // whether the shortcut answers, or leaves it to the library
};

InwardRing inward_square() { return {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0}}; }
InwardRing inward_l_shape() { return {{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}, {0, 0}}; }

}  // namespace

TEST(ConvexInward, AnswersWithTheLibrarysOffset) {
    InwardRing doubled = inward_ellipse(50, 50, 10, 10, 99);
    doubled.insert(doubled.begin() + 10, doubled[10]);  // a repeated vertex
    const InwardCase cases[] = {
        {"circle_in", inward_ellipse(50, 50, 10, 10, 99), -1.5, true},
        {"circle_three_copies_deep", inward_ellipse(50, 50, 10, 10, 99), -4.5, true},
        {"circle_clockwise", inward_ellipse(50, 50, 10, 10, 99, 0, true), -1.5, true},
        {"circle_not_closed", inward_ellipse(50, 50, 10, 10, 99, 0, false, false), -1.5, true},
        {"circle_repeated_vertex", doubled, -1.5, true},
        // Turns of a few hundredths of a unit, lost to rounding.
        {"fine_circle_least_offset", inward_ellipse(50, 50, 10, 10, 1000), -0.03, false},
        {"ellipse_in", inward_ellipse(50, 50, 10, 5, 100, 0.3), -1.5, true},
        {"ellipse_past_its_ends", inward_ellipse(50, 50, 10, 5, 100, 0.3), -4.5, false},  // the ends' edges are swallowed
        {"square", inward_square(), -2, true},
        {"square_gone", inward_square(), -11, false},
        {"circle_gone", inward_ellipse(50, 50, 10, 10, 99), -12, false},
        {"sliver", {{0, 0}, {30, 0}, {30, 0.5}, {0, 0}}, -0.5, false},
        {"l_shape", inward_l_shape(), -1, false},  // an outward corner
        {"circle_out", inward_ellipse(50, 50, 10, 10, 99), 1.5, false},
    };
    for (const InwardCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipGrid g = inward_grid(30, 30);
        InwardRing direct;
        EXPECT_EQ(clip_convex_inward(c.path, c.d, g, &direct) == 0, c.shortcut);
        if (!c.shortcut) {
            EXPECT_TRUE(direct.empty());
        }
        expect_offset_answer(c.path, c.d, g, c.shortcut);
    }
}

// A coordinate off the grid or a distance that is no number is refused, as the library's door
// refuses it.
TEST(ConvexInward, RefusesWhatDoesNotFitTheGrid) {
    InwardRing far = inward_ellipse(0, 0, 10, 10, 99);
    far[5].x = 1e300;
    InwardRing out;
    EXPECT_EQ(clip_convex_inward(far, -1.5, inward_grid(0, 0), &out), 1);
    EXPECT_EQ(clip_convex_inward(inward_ellipse(0, 0, 10, 10, 99), std::nan(""), inward_grid(0, 0), &out), 1);
    EXPECT_TRUE(out.empty());
    std::vector<InwardRing> res;
    EXPECT_EQ(clip_offset({{&far, 0}}, 2, -1.5, inward_grid(0, 0), 0, &res, 0), 1);
}

// Convex outlines of every shape and size on a seeded draw: the shortcut's answer is the
// library's offset wherever it gives one, and it gives one for most.
TEST(ConvexInward, SeededOutlinesMatchTheLibrary) {
    const unsigned seed = 70;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> radius(0.5, 40), ratio(0.1, 1), tilt(0, kPi), depth(0.03, 8);
    std::uniform_int_distribution<int> points(3, 200);
    int answered = 0;
    const int draws = 150;
    for (int i = 0; i < draws; ++i) {
        const double rx = radius(rng), ry = rx * ratio(rng), t = tilt(rng), d = -depth(rng);
        const int n = points(rng);
        SCOPED_TRACE(testing::Message() << "seed " << seed << " draw " << i << ": " << n << " points, " << rx << " x "
                                        << ry << ", offset " << d);
        const InwardRing path = inward_ellipse(100 + i, 80 - i, rx, ry, n, t, i % 2 == 1);
        const ClipGrid g = inward_grid(100 + i - rx - 1, 80 - i - rx - 1);
        InwardRing direct;
        const bool shortcut = clip_convex_inward(path, d, g, &direct) == 0;
        answered += shortcut;
        expect_offset_answer(path, d, g, shortcut);
    }
    EXPECT_GT(answered, draws / 3);
}
