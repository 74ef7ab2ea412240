// Start points of closed polylines: the extreme-edge types, the longest segment, the sharpest
// corner, the corner searches, the nearest vertex, and starts that would end an arc.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine_fixture.h"

namespace {

using Xy = std::vector<std::pair<double, double>>;

void expect_xy_pairs(const Cpline& pl, const Xy& want) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(pl.points[i].x, want[i].first, 1e-9) << "vertex " << i;
        EXPECT_NEAR(pl.points[i].y, want[i].second, 1e-9) << "vertex " << i;
    }
}

Cpline closed(const Xy& xy, int sp = 3) {
    Cpline pl;
    for (auto [x, y] : xy) pl.points.emplace_back(x, y);
    pl.sp = sp;
    pl.calc_box(1);
    return pl;
}

class StartPointTest : public EngineTest {};

}  // namespace

TEST_F(StartPointTest, Types) {
    struct Case {
        const char* name;
        Xy in;
        int type;
        int sp;
        int result;
        Xy want;
    };
    const Xy square_mid = {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    const Xy square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    const Case cases[] = {
        // Already leftmost on a corner: the left edge gets a middle vertex before the closing one.
        {"left_edge_closing", {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, 11, 3, 0,
         {{0, 2.5}, {0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 2.5}}},
        {"left_edge_forward", {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {0, 0}}, 11, 3, 0,
         {{0, 2.5}, {0, 5}, {10, 5}, {10, 0}, {0, 0}, {0, 2.5}}},
        // A three-vertex left edge: the start moves to its middle vertex, nothing inserted.
        {"left_edge_three", {{10, 0}, {10, 5}, {0, 5}, {0, 2.5}, {0, 0}, {10, 0}}, 11, 3, 0,
         {{0, 2.5}, {0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 2.5}}},
        {"bottom_edge", {{10, 5}, {0, 5}, {0, 0}, {10, 0}, {10, 5}}, 12, 3, 0,
         {{5, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}, {5, 0}}},
        // Two leftmost vertices 0.0002 apart tie: the earlier one wins.
        {"margin_tie", {{5, 0}, {5, 5}, {0, 5}, {3, 2.5}, {-0.0002, 0}, {5, 0}}, 11, 3, 0,
         {{0, 5}, {3, 2.5}, {-0.0002, 0}, {5, 0}, {5, 5}, {0, 5}}},
        {"margin_beaten", {{5, 0}, {5, 5}, {0, 5}, {3, 2.5}, {-0.001, 0}, {5, 0}}, 11, 3, 0,
         {{-0.001, 0}, {5, 0}, {5, 5}, {0, 5}, {3, 2.5}, {-0.001, 0}}},
        // Started mid-side: the start counts as a straight 10 and no side beats 12.
        {"longest_mid_side", square_mid, 20, 3, 0, square_mid},
        {"longest_from_corner", square, 20, 3, 0, {{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}},
        {"longest_pen1", {{20, 2.5}, {20, 5}, {0, 5}, {0, 0}, {20, 0}, {20, 2.5}}, 23, 1, 0,
         {{20, 2.5}, {20, 5}, {0, 5}, {0, 0}, {20, 0}, {20, 2.5}}},
        {"longest_pen0", {{20, 2.5}, {20, 5}, {0, 5}, {0, 0}, {20, 0}, {20, 2.5}}, 23, 0, 0,
         {{20, 2.5}, {20, 5}, {0, 5}, {0, 0}, {20, 0}, {20, 2.5}}},
        {"longest_pen3", {{20, 2.5}, {20, 5}, {0, 5}, {0, 0}, {20, 0}, {20, 2.5}}, 23, 3, 0,
         {{10, 5}, {0, 5}, {0, 0}, {20, 0}, {20, 2.5}, {20, 5}, {10, 5}}},
        {"longest_on_corner", square, 23, 3, 1, square},
        {"leaves_corner", {{0, 0}, {10, 0}, {10, 3}, {0, 3}, {0, 0}}, 21, 3, 0,
         {{0, 0}, {10, 0}, {10, 3}, {0, 3}, {0, 0}}},
        {"ends_at_corner", {{0, 0}, {10, 0}, {10, 3}, {0, 3}, {0, 0}}, 22, 3, 0,
         {{10, 0}, {10, 3}, {0, 3}, {0, 0}, {10, 0}}},
        {"sharpest", {{0, 0}, {10, 0}, {0, 10}, {0, 0}}, 29, 3, 0, {{10, 0}, {0, 10}, {0, 0}, {10, 0}}},
        // A back-and-forth stroke turns 180 degrees at both ends: no corner below 175.
        {"sharpest_none", {{0, 0}, {10, 0}, {0, 0}}, 29, 3, 0, {{0, 0}, {10, 0}, {0, 0}}},
        {"corner_after", square_mid, 30, 3, 0, {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}, {10, 0}}},
        {"corner_before", square_mid, 31, 3, 0, {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        // One vertex after and one before the start: the tie goes forward.
        {"corner_nearer_tie", square_mid, 32, 3, 0, {{10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}, {10, 0}}},
        {"corner_nearer_back", {{2, 0}, {3, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {2, 0}}, 32, 3, 0,
         {{0, 0}, {2, 0}, {3, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}},
        {"corner_on_start", square, 30, 3, 1, square},
        {"corner_on_start_32", square, 32, 3, 1, square},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = closed(c.in, c.sp);
        EXPECT_EQ(pl.change_start(c.type), c.result);
        expect_xy_pairs(pl, c.want);
        EXPECT_EQ(pl.is_closed(0), 1);
    }
}

TEST_F(StartPointTest, CornerSearchOnCircleFindsNone) {
    Cpline pl;
    for (int i = 0; i <= 72; ++i) pl.points.emplace_back(10 * std::cos(i * kPi / 36), 10 * std::sin(i * kPi / 36));
    pl.points.back() = pl.points.front();
    pl.sp = 3;
    const std::vector<Cpt> before = pl.points;
    for (int type : {30, 31, 32}) {
        EXPECT_EQ(pl.change_start(type), 0) << type;
        EXPECT_EQ(pl.points.size(), before.size());
        EXPECT_EQ(pl.points[0].x, before[0].x);
    }
}

TEST_F(StartPointTest, SharpCornersPreferredNearBoxCorner) {
    // A chamfered lower-left corner started on the chamfer's middle (1, 1), the vertex nearest
    // the box corner: 1.41 x 6 - 0 loses to the chamfer ends' 2 x 6 - 45, which tie, so the
    // earlier one (2, 0) wins.
    Cpline pl = closed({{1, 1}, {2, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}, {1, 1}});
    theEngine.m_sort_weight = 6;
    EXPECT_EQ(pl.change_start(1), 0);
    EXPECT_NEAR(pl.points[0].x, 2, 1e-12);
    EXPECT_NEAR(pl.points[0].y, 0, 1e-12);
}

TEST_F(StartPointTest, NearestVertex) {
    Cpline pl = closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(pl.start_nearest_to(9, 9), 0);
    expect_xy_pairs(pl, {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(pl.start_nearest_to(10.0002, 10), 1);  // within 0.0003 of the start
    EXPECT_EQ(pl.start_nearest_to(10.0004, 10), 0);  // the start itself is nearest: no change
    expect_xy_pairs(pl, {{10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}});
}

TEST_F(StartPointTest, OpenPolylinesUntouched) {
    Cpline pl = make_pline({{0, 0}, {5, 0}, {5, 0.001}, {5, 5}, {0, 6}}, 3);
    const std::vector<Cpt> before = pl.points;
    EXPECT_EQ(pl.change_start(11), 1);
    EXPECT_EQ(pl.start_nearest_to(5, 5), 1);
    EXPECT_EQ(pl.points.size(), before.size());  // near points kept too
    Cpiece pc(pl);
    EXPECT_EQ(pc.change_start(20, 0), 0);
    EXPECT_EQ(pc.start_nearest_to(5, 5), 0);
    EXPECT_EQ(pc.at(0).count(), 5);
}

TEST_F(StartPointTest, PieceTreatsSelectedOnly) {
    Cpiece pc;
    Cpline a = closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    Cpline b = a;
    b.selected = 1;
    pc.add_pline(a, 0);
    pc.add_pline(b, 0);
    EXPECT_EQ(pc.change_start(30, 1), 0);  // start on a corner: nothing, but the piece says 0
    EXPECT_EQ(pc.change_start(20, 1), 0);
    EXPECT_EQ(pc.at(0).count(), 5);
    EXPECT_EQ(pc.at(1).count(), 6);
    EXPECT_EQ(pc.at(1).points[0].x, 5);
}

// A start on a vertex that ends an arc would make the closing segment an arc, which the closed
// test rejects: every later step would treat the outline as open. Such starts are refused, and
// no point is put on the chord of an arc (that cut straight across the shape).
TEST_F(StartPointTest, StartsThatWouldEndAnArcAreRefused) {
    struct Case {
        const char* name;
        std::vector<Cpt> pts;
        int type;  // 0: nearest to (0, 0)
    };
    const Case cases[] = {
        // The longest segment is the half circle from (20, 0) to (0, 0).
        {"longest_is_arc", {{20, 0}, {0, 0, 1}, {20, 0}}, 20},
        {"nearest_ends_arc", {{20, 0}, {0, 0, 1}, {20, 0}}, 0},
        // A slot with half-circle ends: its left edge is the arc through (-2.5, 2.5).
        {"slot_left", {{10, 0}, {10, 5, 1}, {0, 5}, {0, 0, 1}, {10, 0}}, 11},
        {"slot_right", {{0, 5}, {0, 0, 1}, {10, 0}, {10, 5, 1}, {0, 5}}, 13},
        {"slot_box_corner", {{0, 5}, {0, 0, 1}, {10, 0}, {10, 5, 1}, {0, 5}}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl;
        pl.points = c.pts;
        pl.sp = 3;
        double area = pl.area();
        if (c.type) pl.change_start(c.type);
        else pl.start_nearest_to(0, 0);
        EXPECT_EQ(pl.points.size(), c.pts.size());
        for (size_t i = 0; i < c.pts.size() && i < pl.points.size(); ++i) {
            EXPECT_EQ(pl.points[i].x, c.pts[i].x) << i;
            EXPECT_EQ(pl.points[i].y, c.pts[i].y) << i;
        }
        EXPECT_NEAR(pl.area(), area, 1e-9);
        EXPECT_EQ(pl.is_closed(0), 1);
    }
    // The guard: a straight longest side beside an arc is a start like any other.
    Cpline pl;
    pl.points = {{0, 0}, {30, 0}, {30, 10, 1}, {0, 10}, {0, 0}};
    pl.sp = 3;
    double area = pl.area();
    EXPECT_EQ(pl.change_start(20), 0);
    expect_xy_pairs(pl, {{15, 0}, {30, 0}, {30, 10}, {0, 10}, {0, 0}, {15, 0}});
    EXPECT_DOUBLE_EQ(pl.points[2].bulge, 1);
    EXPECT_NEAR(pl.area(), area, 1e-9);
    EXPECT_EQ(pl.is_closed(0), 1);
}
