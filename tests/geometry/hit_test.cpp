// Hit tests, crossings, walks and containment of polylines and pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/clip.h"
#include "geometry/closed_test.h"

using HitTest = EngineTest;

namespace {

Cpline square_from(double x0, double y0, double s, bool ccw = true) {
    if (ccw) return make_pline({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}, {x0, y0}});
    return make_pline({{x0, y0}, {x0, y0 + s}, {x0 + s, y0 + s}, {x0 + s, y0}, {x0, y0}});
}

}  // namespace

TEST_F(HitTest, HitTestModesAndTheHitRecord) {
    Cpline one = make_pline({{5, 5}});
    EXPECT_EQ(one.hit_test(5.1, 5, 0.5, 0), 0);
    EXPECT_EQ(one.hit_test(5.1, 5, 0.5, 1), 0);
    Cpiece holder;
    holder.plines.push_back(std::make_unique<Cpline>(one));
    EXPECT_EQ(holder.hit_test(5.1, 5, 0.5), 0);  // a hit one-point polyline does not count

    struct Case { const char* name; double x, y; int mode; int want; };
    Cpline pl = make_pline({{0, 0}, {0.3, 0}, {10, 0}, {10, 10}});
    const Case cases[] = {
        {"vertex_nearer_next_wins", 0.25, 0, 0, 1},
        {"vertex_tie_keeps_earlier", 0.15, 0, 0, 0},
        {"vertex_miss", 5, 5, 0, -1},
        {"segment_first_hit", 5, 0.1, 1, 2},
        {"segment_outside_box", 20, 20, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(pl.hit_test(c.x, c.y, 0.5, c.mode), c.want);
    }

    Cpline seg = make_pline({{0, 0}, {10, 0}});
    EXPECT_EQ(seg.hit_test(0.2, 0.1, 0.5, 1), 1);  // near the start: along 0, on the start
    EXPECT_EQ(theEngine.m_hit_along, 0);
    EXPECT_EQ(theEngine.m_hit_x, 0);
    EXPECT_EQ(theEngine.m_hit_near_end, 0);
    EXPECT_EQ(seg.hit_test(9.8, 0.1, 0.5, 1), 1);  // near the end only: along the chord length
    EXPECT_EQ(theEngine.m_hit_along, 10);
    EXPECT_EQ(theEngine.m_hit_x, 10);
    EXPECT_EQ(theEngine.m_hit_near_end, 1);
    EXPECT_EQ(seg.hit_test(4, 0.1, 0.5, 1), 1);
    EXPECT_NEAR(theEngine.m_hit_along, 4, 0.01);
    EXPECT_NEAR(theEngine.m_hit_x, 4, 0.01);
    EXPECT_EQ(seg.hit_test(4, 3, 0.5, 1), -1);  // a miss leaves the record alone
    EXPECT_NEAR(theEngine.m_hit_x, 4, 0.01);

    // An arc is hit on its curve, not its chord.
    Cpline arc = make_pline({{-10, 0}, {10, 0, -1}});  // clockwise half circle over the top
    theEngine.m_has_arcs = 1;
    EXPECT_EQ(arc.hit_test(0, 10, 0.1, 1), 1);
    EXPECT_EQ(arc.hit_test(0, 0, 0.1, 1), -1);
}

TEST_F(HitTest, NearestVertexDistancesAndRectangles) {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {10, 10}});
    int index = -1;
    double along = -1;
    EXPECT_EQ(pl.nearest_vertex(9.9, 0.1, 1, index, along), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(along, 0);
    EXPECT_EQ(pl.nearest_vertex(4, 0.5, 1, index, along), 1);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(along, 10 * std::hypot(4, 0.5) / (std::hypot(4, 0.5) + std::hypot(6, 0.5)), 1e-12);
    EXPECT_EQ(pl.nearest_vertex(4, 3, 1, index, along), 0);
    EXPECT_EQ(pl.near_box(11, 5, 1.5), 1);
    EXPECT_EQ(pl.near_box(12, 5, 1.5), 0);

    Cpline one = make_pline({{1, 1}});
    EXPECT_EQ(one.distance_to(0, 0, 0), 888888888.0);
    EXPECT_EQ(one.distance_to(0, 0, 1), 0);
    EXPECT_EQ(pl.distance_to(5, 1, 0), 1);
    EXPECT_EQ(pl.distance_to(5, 1, 1), 5);
    EXPECT_EQ(pl.distance_to(5, 1, 2), 0);
    Cpline arc = make_pline({{-10, 0}, {10, 0, -1}});
    EXPECT_NEAR(arc.distance_to(0, 5, 0), 5, 1e-9);  // to the curve, not the chord

    struct Rect { const char* name; double x1, y1, x2, y2; int all, want; };
    const Rect rects[] = {
        {"all_inside", -1, -1, 11, 11, 1, 1},
        {"all_one_vertex_out", -1, -1, 9, 11, 1, 0},
        {"touch_vertex", 9, 9, 11, 11, 0, 1},
        {"touch_crossing_only", 4, -1, 6, 1, 0, 1},
        {"touch_nothing", 2, 2, 4, 4, 0, 0},
    };
    for (const Rect& r : rects) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(pl.in_rect(r.x1, r.y1, r.x2, r.y2, r.all), r.want);
    }
    EXPECT_EQ(arc.in_rect(-11, -1, 11, 9, 1), 0);  // the arc rises to 10
    EXPECT_EQ(arc.in_rect(-11, -1, 11, 11, 1), 1);
    EXPECT_EQ(arc.in_rect(-1, 9, 1, 11, 0), 1);  // the rectangle sits on the arc's top
    Cpline empty;
    EXPECT_EQ(empty.in_rect(0, 0, 1, 1, 1), 1);
    EXPECT_EQ(empty.in_rect(0, 0, 1, 1, 0), 0);
    Cpiece none;
    EXPECT_EQ(none.in_rect(0, 0, 1, 1, 0), 0);
    EXPECT_EQ(none.in_rect(0, 0, 1, 1, 1), 1);
}

TEST_F(HitTest, CrossingsAndClipping) {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {10, 10}, {20, 10}});
    EXPECT_EQ(pl.first_crossing(5, -1, 5, 1, 1), 1);
    EXPECT_EQ(pl.first_crossing(-1, 5, 30, 5, 1), 2);
    EXPECT_EQ(pl.first_crossing(15, -1, 15, 20, 0), 3);
    Cpline starts_on = make_pline({{0, 0}, {10, 10}});
    EXPECT_EQ(starts_on.first_crossing(-5, 0, 5, 0, 1), 0);  // starting on the line is no crossing
    EXPECT_EQ(pl.segment_touches(5, 0, 5, 3, 1), 1);         // a T counts as touching
    EXPECT_EQ(pl.segment_hits_line(5, 20, 5, 15, 1), 1);     // prolonged downward it meets segment 1
    EXPECT_EQ(pl.segment_hits_line(5, 15, 5, 20, 1), 0);     // prolonged upward it meets nothing
    int other = 0;
    Cpline cross = make_pline({{12, 0}, {12, 20}});
    EXPECT_EQ(pl.segment_hits_pline(cross, 1, 1, &other), 3);
    EXPECT_EQ(other, 1);

    Cpline line = make_pline({{0, 0}, {10, 0}});
    EXPECT_EQ(line.clip_at_line(0, 15, -5, 15, 5, 0), 1);  // the end lands on the target line
    EXPECT_NEAR(line.points[1].x, 15, 1e-12);
    EXPECT_EQ(line.clip_at_line(0, 0, 5, 20, 5, 0), 1);  // parallel: nothing moves
    EXPECT_NEAR(line.points[1].x, 15, 1e-12);
    Cpline zig = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_EQ(zig.clip_at_line(1, 5, -5, 5, 20, 1), 1);  // keep what follows the last crossing
    ASSERT_EQ(zig.count(), 2);
    EXPECT_NEAR(zig.points[0].x, 5, 1e-12);
    EXPECT_NEAR(zig.points[0].y, 10, 1e-12);
    Cpline short_one = make_pline({{0, 0}});
    EXPECT_EQ(short_one.clip_at_line(0, 1, 1, 2, 2, 0), 0);
}

TEST_F(HitTest, WalksStopAtSharpCorners) {
    theEngine.m_up_angle = 60;
    Cpline rect = make_pline({{0, 0}, {10, 0}, {10, 5}});
    int index;
    double offset;
    EXPECT_EQ(rect.walk_forward(4, 0, 3, index, offset), 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(offset, 7);
    EXPECT_EQ(rect.walk_forward(8, 0, 3, index, offset), 1);  // past a 90 degree corner
    EXPECT_EQ(rect.walk_backward(2, 2, 0, index, offset), 0);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(rect.walk_backward(2, 1, 0, index, offset), 1);  // leaving vertex 1 backward rounds its corner
    EXPECT_EQ(rect.walk_backward(12, 1, 0, index, offset), 1);  // off the start
    EXPECT_EQ(rect.next_corner(0), 1);

    struct Case { const char* name; double turn_deg; int result; };
    const Case cases[] = {{"turn_69.9_passes", 69.9, 0}, {"turn_70.1_stops", 70.1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double a = c.turn_deg * M_PI / 180;
        Cpline bent = make_pline({{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}});
        EXPECT_EQ(bent.walk_forward(12, 0, 0, index, offset), c.result);
        if (c.result == 0) {
            EXPECT_EQ(index, 1);
            EXPECT_NEAR(offset, 2, 1e-9);
        }
        EXPECT_EQ(bent.walk_backward(12, 2, 0, index, offset), c.result);
    }
}

TEST_F(HitTest, PointInsideClosedPaths) {
    struct Case { const char* name; double x, y; int contains, pip; };
    Cpline sq = square_from(0, 0, 10);
    const Case cases[] = {
        {"inside", 5, 5, 1, 1},
        {"outside", 15, 5, 0, 0},
        {"on_outline", 10, 5, 1, -1},
        {"near_vertex_outside", 10.01, -0.01, 1, 0},
        {"ray_through_vertex", -5, 10, 0, 0},
        {"ray_through_bottom_vertex", -5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sq.contains_point(c.x, c.y), c.contains);
        EXPECT_EQ(sq.point_in_polygon(c.x, c.y), c.pip);
    }
    // A spike whose tip touches the ray from the point: the count must not change.
    Cpline spike = make_pline({{0, 0}, {10, 0}, {10, 10}, {7, 5}, {5, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(spike.contains_point(2, 5), 1);
    EXPECT_EQ(spike.contains_point(9.7, 9), 1);
    EXPECT_EQ(spike.contains_point(8, 9), 0);  // in the notch

    Cpline open = make_pline({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(open.contains_point(8, 2), 0);
    EXPECT_EQ(open.point_in_polygon(8, 2), 0);
    // Coordinates beyond the integer grid answer "outside", never garbage.
    Cpline huge = make_pline({{0, 0}, {1e300, 0}, {1e300, 1e300}, {0, 0}});
    EXPECT_EQ(huge.point_in_polygon(5, 1), 0);
    EXPECT_EQ(sq.point_in_polygon(NAN, 5), 0);
}

TEST_F(HitTest, ContainsAnotherPolyline) {
    Cpline outer = square_from(0, 0, 10);
    Cpline inner = square_from(2, 2, 3);
    Cpline across = square_from(8, 2, 4);
    Cpline touching = make_pline({{0, 5}, {10, 5}});  // every chord midpoint on or inside
    Cpline nothing;
    EXPECT_EQ(outer.contains(inner), 1);
    EXPECT_EQ(outer.contains(across), 0);
    EXPECT_EQ(outer.contains(touching), 1);
    EXPECT_EQ(outer.contains(nothing), 0);
    EXPECT_EQ(inner.contains(outer), 0);
    Cpline open = make_pline({{0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(open.contains(inner), 0);
}

TEST_F(HitTest, PieceContainmentFollowsWinding) {
    Cpiece p;
    Cpline outline = square_from(0, 0, 30);
    Cpline hole = square_from(10, 10, 10, false);
    Cpline island = square_from(13, 13, 4);
    p.add_pline(outline, 0);
    p.add_pline(hole, 0);
    EXPECT_EQ(p.contains_point(5, 5), 1);
    EXPECT_EQ(p.contains_point(12, 12), 0);  // in the hole
    EXPECT_EQ(p.contains_point(40, 5), 0);
    p.add_pline(island, 0);
    EXPECT_EQ(p.contains_point(15, 15), 1);  // on the island inside the hole
    EXPECT_EQ(p.contains_point(11, 11), 0);
    Cpiece empty;
    EXPECT_EQ(empty.contains_point(0, 0), 0);
}

TEST_F(HitTest, PieceOnScreen) {
    theEngine.m_view_scale = 1;
    theEngine.m_view_org_x = theEngine.m_view_org_y = 0;
    theEngine.m_view_off_x = 0;
    theEngine.m_view_off_y = -100;  // screen y = 100 - y
    theEngine.m_view_width = 200;
    theEngine.m_view_height = 100;
    struct Case { const char* name; double x0, y0, x1, y1; int want; };
    const Case cases[] = {
        {"inside", 10, 10, 20, 20, 1},
        {"touching_left_edge", -10, 10, 0, 20, 1},
        {"left_of_view", -10, 10, -1, 20, 0},
        {"above_view", 10, 101, 20, 120, 0},
        {"below_view", 10, -20, 20, -1, 0},
        {"right_of_view", 201, 10, 220, 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpiece p;
        p.min_x = c.x0, p.min_y = c.y0, p.max_x = c.x1, p.max_y = c.y1;
        EXPECT_EQ(p.is_on_screen(), c.want);
    }
}

// An outline put on the grid once and filed by height answers every point as the library's
// point-in-polygon does on the whole outline: inside, outside and on it, at its vertices, on
// level edges, on a path that runs back over itself, either side of the reach of its 32-bit
// edges, far from the origin, taller than a band is found by a product, and off the grid.
TEST(ClipOutline, AnswersAsTheLibraryDoesOnEveryPoint) {
    std::mt19937 rng(85);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    struct Case {
        const char* name;
        std::vector<Cpt> outline;
    };
    std::vector<Case> cases = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"comb of level edges", {{0, 0}, {8, 0}, {8, 2}, {6, 2}, {6, 1}, {4, 1}, {4, 2}, {2, 2}, {2, 1}, {0, 1}}},
        {"back over itself", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {10, 0}, {5, 8}}},
        {"two points", {{0, 0}, {5, 5}}},
        {"far away", {{1e12, 1e12}, {1e12 + 40, 1e12}, {1e12 + 20, 1e12 + 30}}},
        // Filed in 32 bits below 2^25 grid units from the origin, in 64 from there on.
        {"last of the small", {{-167772.155, -20}, {-167700, -20}, {-167740, 167772.155}}},
        {"first of the wide", {{-167772.16, -20}, {-167700, -20}, {-167740, 167772.155}}},
        {"off the grid", {{0, 0}, {1e300, 0}, {0, 1}}},
        // Heights on the grid past 2^50: a point's band comes of a division, not a product.
        {"taller than a product is exact", {{0, -6e12}, {3, 6e12}, {-3, 6e12}, {0, -6e12}}},
    };
    // Walks on a 0.005 mm grid, so that points fall on vertices and edges often.
    for (int w = 0; w < 20; ++w) {
        std::vector<Cpt> walk;
        int x = 0, y = 0;
        for (int k = 2 + pick(60); k > 0; --k) {
            walk.emplace_back(x * 0.005, y * 0.005);
            x += pick(9) - 4, y += pick(3) == 0 ? 0 : pick(9) - 4;
        }
        cases.push_back({"walk", walk});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipOutline outline(c.outline, 200);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Cpt& p : c.outline) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        std::vector<std::pair<double, double>> points;
        for (const Cpt& p : c.outline) points.emplace_back(p.x, p.y);
        for (int k = 0; k < 400; ++k) {
            const double fx = pick(1001) / 1000.0, fy = pick(1001) / 1000.0;
            const double x = x0 - 1 + (x1 - x0 + 2) * fx, y = y0 - 1 + (y1 - y0 + 2) * fy;
            points.emplace_back(std::round(x * 200) / 200, std::round(y * 200) / 200);  // on the grid
            points.emplace_back(x, y);
        }
        points.emplace_back(std::nan(""), 0);
        for (const auto& [x, y] : points) {
            int want = 0;
            clip_point_in_polygon(c.outline, x, y, 200, &want);
            ASSERT_EQ(outline.locate(x, y), want) << x << " " << y;
        }
    }
}

// A point's band comes of a product with the band height's inverse: it is the quotient on the
// exact multiples (where the product may fall short of the integer), beside them, and past the
// heights where a product is exact enough.
TEST(ClipOutline, BandsAreTheQuotients) {
    std::vector<long long> heights;
    for (long long h = 1; h <= 2000; ++h) heights.push_back(h);
    for (long long h : {49LL, 98LL, 12345677LL, (1LL << 49) - 3, (1LL << 50) - 1, 1LL << 50, (1LL << 61) + 7})
        heights.push_back(h);
    for (const long long h : heights) {
        const double inverse = 1.0 / static_cast<double>(h);
        for (const long long m : {0LL, 1LL, 2LL, 3LL, 7LL, 49LL, 1000LL, 99991LL, 1LL << 30}) {
            if (m > 0 && h > (1LL << 62) / m) continue;  // past the grid
            for (const long long d : {-1LL, 0LL, 1LL}) {
                const long long dy = m * h + d;
                if (dy < 0) continue;
                ASSERT_EQ(grid_quotient(dy, h, inverse), dy / h) << dy << " / " << h;
            }
        }
        for (const long long dy : {(1LL << 50) - 1, 1LL << 50, (1LL << 62) - 1})
            ASSERT_EQ(grid_quotient(dy, h, inverse), dy / h) << dy << " / " << h;
    }
}

// A rectangle that no edge meets has one answer for all its points, wherever it lies among the
// bands the edges are filed in: in the lowest band, over every band, above and below the
// outline, across edges that span many bands, on a vertex, and as a single point. The answer
// is that of reading every edge of the outline once, and where it is yes, points spread over
// the rectangle all locate alike.
TEST(ClipOutline, OneAnswerInAsEveryEdgeTells) {
    std::mt19937 rng(41);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    struct Case {
        const char* name;
        std::vector<Cpt> outline;
    };
    std::vector<Case> cases = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"tall sliver", {{0, 0}, {1, 0}, {0.6, 40}, {0.4, 40}, {0, 0}}},
        {"comb of level edges", {{0, 0}, {8, 0}, {8, 2}, {6, 2}, {6, 1}, {4, 1}, {4, 2}, {2, 2}, {2, 1}, {0, 1}}},
    };
    std::vector<Cpt> star;  // long edges across many bands beside short ones
    for (int k = 0; k <= 24; ++k) {
        const double a = 2 * kPi * k / 24, r = k % 3 ? 20 : 6;
        star.emplace_back(std::round(r * std::cos(a) * 1000) / 1000, std::round(r * std::sin(a) * 1000) / 1000);
    }
    star.back() = star.front();
    cases.push_back({"star", star});
    // The plain answer: every edge on the grid read once, the rectangle wholly to one side of
    // each edge's line that comes near it.
    auto plain = [](const std::vector<Cpt>& path, double x0, double y0, double x1, double y1) {
        const auto g = [](double v) { return static_cast<long long>(v * 200); };
        const long long lx = g(x0), ly = g(y0), hx = g(x1), hy = g(y1);
        for (size_t i = 0; i < path.size(); ++i) {
            const Cpt& p = path[i];
            const Cpt& q = path[(i + 1) % path.size()];
            const long long ax = g(p.x), ay = g(p.y), bx = g(q.x), by = g(q.y);
            if (std::max(ax, bx) < lx || std::min(ax, bx) > hx || std::max(ay, by) < ly || std::min(ay, by) > hy)
                continue;
            int above = 0, below = 0;
            for (const long long px : {lx, hx})
                for (const long long py : {ly, hy}) {
                    const long long c = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
                    above += c > 0;
                    below += c < 0;
                }
            if (above < 4 && below < 4) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipOutline outline(c.outline, 200);
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Cpt& p : c.outline) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        const double w = x1 - x0, h = y1 - y0;
        std::vector<std::array<double, 4>> rects = {
            {x0 - 1, y0 - 1, x1 + 1, y1 + 1},                      // over every band
            {x0 + w * 0.4, y0 - 2, x0 + w * 0.6, y1 + 2},          // a tall column
            {x0 + w * 0.45, y0, x0 + w * 0.55, y0 + h * 0.01},     // in the lowest band
            {x0, y1 + 1, x1, y1 + 3},                              // above
            {x0, y0 - 3, x1, y0 - 1},                              // below
            {c.outline[1].x, c.outline[1].y, c.outline[1].x, c.outline[1].y},  // a vertex
            {x0 + w * 0.5, y0 + h * 0.5, x0 + w * 0.5, y0 + h * 0.5},          // one point
        };
        for (int k = 0; k < 300; ++k) {
            const double ax = x0 - 2 + (w + 4) * unit(), ay = y0 - 2 + (h + 4) * unit();
            const double s = unit() < 0.5 ? 0.5 * unit() : (w + h) * unit();  // small, or over many bands
            rects.push_back({ax, ay, ax + s * unit(), ay + s * unit()});
        }
        int one = 0, met = 0;
        for (const auto& r : rects) {
            const bool got = outline.one_answer_in(r[0], r[1], r[2], r[3]);
            ASSERT_EQ(got, plain(c.outline, r[0], r[1], r[2], r[3])) << r[0] << " " << r[1] << " " << r[2] << " " << r[3];
            (got ? one : met) += 1;
            if (!got) continue;
            const int first = outline.locate(r[0], r[1]);
            for (int k = 0; k <= 8; ++k)
                for (int j = 0; j <= 8; ++j)
                    ASSERT_EQ(outline.locate(r[0] + (r[2] - r[0]) * k / 8, r[1] + (r[3] - r[1]) * j / 8), first);
        }
        EXPECT_GT(one, 20);
        EXPECT_GT(met, 20);
    }
}

// A polyline is contained when every segment's middle lies inside or on the outline. Reading
// the middles run by run (a run whose box no edge meets answered by its first middle), with the
// runs read ahead or not, gives that answer for curves of many points inside, across, beside and
// around outlines of many points, lines along an edge, and curves with a point of no number.
TEST_F(HitTest, ContainmentReadInRunsAnswersAsEveryMiddleDoes) {
    std::mt19937 rng(29);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    auto ring = [](double cx, double cy, double r, int n, double from, double sweep) {
        std::vector<Cpt> pts;
        for (int k = 0; k <= n; ++k) {
            const double a = from + sweep * k / n;
            pts.emplace_back(std::round((cx + r * std::cos(a)) * 1000) / 1000, std::round((cy + r * std::sin(a)) * 1000) / 1000);
        }
        return pts;
    };
    auto path = [](std::vector<Cpt> pts) {
        Cpline pl;
        pl.points = std::move(pts);
        pl.calc_box(1);
        return pl;
    };
    // Every middle read; a box that no edge meets answers by the first middle at once, as
    // contains_at does (a point of no number adds nothing to a box).
    auto plain = [](Cpline& outline, const Cpline& pl) {
        if (!outline.is_closed(1) || pl.count() == 0) return 0;
        const double m = theEngine.m_near_dist;
        if (outline.min_x - m > pl.min_x || outline.min_y - m > pl.min_y || pl.max_x > outline.max_x + m ||
            pl.max_y > outline.max_y + m)
            return 0;
        const ClipOutline grid(outline.points, 200);
        const auto inside = [&](int k) {
            const Cpt& a = pl.points[k - 1];
            const Cpt& b = pl.points[k];
            return outline.point_in_polygon((a.x + b.x) / 2, (a.y + b.y) / 2) != 0;
        };
        if (pl.count() > 4 && grid.one_answer_in(pl.min_x, pl.min_y, pl.max_x, pl.max_y)) return inside(1) ? 1 : 0;
        for (int k = 1; k < pl.count(); ++k)
            if (!inside(k)) return 0;
        return 1;
    };
    std::vector<Cpline> outlines;
    for (int k = 0; k < 6; ++k) {
        std::vector<Cpt> pts = ring(0, 0, 20 + 10 * unit(), 5 + k * 9, unit(), 2 * kPi);
        for (size_t j = 1; j + 1 < pts.size(); j += 2) pts[j].x *= 0.8;  // a star, not a circle
        pts.back() = pts.front();
        outlines.push_back(path(pts));
    }
    outlines.push_back(make_pline({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}}));
    std::vector<Cpline> lines;
    for (int k = 0; k < 300; ++k) {
        const double cx = 60 * unit() - 30, cy = 60 * unit() - 30, r = 1 + 12 * unit();
        lines.push_back(path(ring(cx, cy, r, 2 + static_cast<int>(70 * unit()), 6.3 * unit(), 1 + 5 * unit())));
    }
    lines.push_back(make_pline({{-20, -20}, {0, -20}, {20, -20}, {20, 0}, {20, 20}, {0, 20}}));  // along the edges
    for (int k = 0; k < 40; ++k) {
        Cpline gap = path(ring(50 * unit() - 25, 50 * unit() - 25, 2 + 8 * unit(), 40, 6.3 * unit(), 4));
        gap.points[10 + k % 20].x = std::nan("");
        lines.push_back(gap);
    }
    int inside = 0, across = 0;
    for (Cpline& outline : outlines) {
        outline.calc_box(0);
        OutlineContains test(outline);
        OutlineContains ahead(outline, theEngine.m_near_dist);
        for (Cpline& pl : lines) {
            pl.calc_box(0);
            const int want = plain(outline, pl);
            ASSERT_EQ(test.contains(pl), want) << pl.count();
            const double box[4] = {pl.min_x, pl.min_y, pl.max_x, pl.max_y};
            const Cpt& a = pl.points[0];
            const Cpt& b = pl.points[1];
            const int known = ahead.contains_at(box, pl.count(), (a.x + b.x) / 2, (a.y + b.y) / 2);
            std::vector<SegmentRun> runs;
            segment_runs(pl, runs);
            ASSERT_EQ(known >= 0 ? known : ahead.middles_inside(pl, runs.data()), want) << pl.count();
            inside += want;
            across += want == 0 && known < 0;
        }
    }
    EXPECT_GT(inside, 100);  // the curves lie inside often, and across an edge often
    EXPECT_GT(across, 100);
}
