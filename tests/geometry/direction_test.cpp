// The winding of a polyline: the corner sum with its shortcuts against the sum of every
// corner's vertex_angle, on hand-made degenerate paths, seeded random ones and paths tuned to
// sit a hair either side of the threshold.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "geometry/arc.h"

namespace {

using DirectionTest = EngineTest;

// The corner sum as first written: every interior corner through corner_angle_deg, then the
// sweep of every arc. The reference the faster sum must match bit for bit.
double reference_sum(Cpline& pl) {
    int n = pl.count();
    double sum = 0;
    for (int i = 1; i <= n - 2; ++i) sum += pl.corner_angle_deg(i);
    for (int i = 1; i < n; ++i)
        if (pl.points[i].has_bulge()) sum += rad_to_deg(4 * std::atan(pl.points[i].bulge));
    return sum;
}

int reference_direction(Cpline& pl) {
    if (pl.count() <= 2) return 0;
    double sum = reference_sum(pl);
    return sum > 0.01 ? 1 : sum < -0.01 ? -1 : 0;
}

bool same_bits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Both answers agree, and both leave the points alike (the arc test cleans tiny bulges).
void expect_as_reference(const std::vector<Cpt>& pts) {
    Cpline ref, fast;
    ref.points = pts;
    fast.points = pts;
    EXPECT_EQ(fast.direction(), reference_direction(ref));
    ASSERT_EQ(fast.points.size(), ref.points.size());
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_TRUE(same_bits(fast.points[i].x, ref.points[i].x)) << i;
        EXPECT_TRUE(same_bits(fast.points[i].y, ref.points[i].y)) << i;
        EXPECT_TRUE(same_bits(fast.points[i].bulge, ref.points[i].bulge)) << i;
    }
}

Cpt turned(const Cpt& from, double dx, double dy, double angle) {
    rotate_vec(dx, dy, angle);
    return Cpt(from.x + dx, from.y + dy);
}

}  // namespace

TEST_F(DirectionTest, DegenerateAndSelfCrossingPathsAsTheCornerSum) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double no_angle_turn = -0.0198338;  // a true turn that reads as "no angle"
    struct Case {
        const char* name;
        std::vector<Cpt> pts;
        int want;
    };
    const Case cases[] = {
        {"two_points", {{0, 0}, {10, 0}}, 0},
        {"left_corner", {{0, 0}, {10, 0}, {10, 10}}, 1},
        {"right_corner", {{0, 0}, {10, 0}, {10, -10}}, -1},
        {"u_turn_exact", {{0, 0}, {10, 0}, {0, 0}}, 1},  // opposite vectors turn +pi
        {"u_turn_vertical", {{0, 5}, {0, -5}, {0, 5}}, 1},
        {"u_turn_negative_zero", {{-0.0, 0}, {10, -0.0}, {-0.0, 0}}, 1},
        {"u_turn_then_back", {{0, 0}, {10, 0}, {0, 0}, {10, 0}}, 1},
        {"straight_axis_run", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 0.5}}, 1},
        {"straight_diagonal_run", {{0, 0}, {0.1, 0.3}, {0.2, 0.6}, {0.3, 0.9}, {0.4, 1.2}}, 0},
        {"zero_length_first", {{0, 0}, {0, 0}, {10, 0}, {10, 10}}, 1},
        {"zero_length_middle", {{0, 0}, {10, 0}, {10, 0}, {10, 10}}, 0},  // the turn falls between
        {"zero_length_last", {{0, 0}, {10, 0}, {10, 10}, {10, 10}}, 1},
        {"all_one_point", {{3, 3}, {3, 3}, {3, 3}, {3, 3}}, 0},
        {"just_below_no_direction", {{0, 0}, {9e-8, 0}, {9e-8, 5}}, 0},
        {"just_above_no_direction", {{0, 0}, {1.1e-7, 0}, {1.1e-7, 5}}, 1},
        {"figure_eight", {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 0}}, -1},
        {"closed_square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1},
        {"closed_square_cw", {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, -1},
        {"turn_read_as_no_angle", {{0, 0}, {1, 0}, turned({1, 0}, 1, 0, no_angle_turn)}, 0},
        {"nan_coordinate", {{0, 0}, {nan, 0}, {10, 10}, {0, 10}}, 0},
        {"infinite_coordinate", {{0, 0}, {10, 0}, {inf, 10}, {0, 10}}, 0},
        {"lengths_overflow_straight", {{0, 0}, {1e155, 0}, {2e155, 0}, {2e155, 1}}, 0},
        {"lengths_overflow_square", {{0, 0}, {1e155, 0}, {1e155, 1e155}, {0, 1e155}}, 1},
        {"tiny_coordinates", {{0, 0}, {1e-6, 0}, {1e-6, 1e-6}, {0, 1e-6}}, 1},
        {"negative_zero_bulge", {{0, 0}, {10, 0, -0.0}, {10, 10}}, 1},
        {"tiny_bulge_cleaned", {{0, 0}, {10, 0, 1e-6}, {10, 10, -2e-5}}, 1},
        {"first_bulge_ignored", {{0, 0, 0.5}, {10, 0}, {10, 10}}, 1},
        {"arc_segments", {{0, 0}, {2, 0, 1}, {0, 0, 1}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_as_reference(c.pts);
        Cpline pl;
        pl.points = c.pts;
        EXPECT_EQ(pl.direction(), c.want);
    }
}

// Paths on a coarse grid, so that repeated points, straight runs, exact U-turns and crossings
// come often, at scales from below the no-direction length to beyond a squared overflow; now
// and then a bulge (+0, -0, tiny, real) or a coordinate that is no number.
TEST_F(DirectionTest, RandomPathsAsTheCornerSum) {
    std::mt19937 rng(20240917);
    const double scales[] = {1, 0.1, 3e-8, 1e-7, 7.3, 1e154, 1e160};
    const double bulges[] = {0.0, -0.0, 1e-6, -3e-5, 0.4, -1.0};
    std::uniform_int_distribution<int> coord(-3, 3), pick(0, 99), length(3, 40);
    for (int k = 0; k < 4000; ++k) {
        SCOPED_TRACE(k);
        const double s = scales[k % std::size(scales)];
        std::vector<Cpt> pts;
        const int n = length(rng);
        pts.emplace_back(coord(rng) * s, coord(rng) * s);
        while (static_cast<int>(pts.size()) < n) {
            const Cpt p = pts.back();
            const int r = pick(rng);
            if (r < 15) {
                pts.push_back(p);  // zero-length segment
            } else if (r < 35 && pts.size() >= 2) {
                const Cpt& q = pts[pts.size() - 2];
                pts.emplace_back(2 * p.x - q.x, 2 * p.y - q.y);  // straight on
            } else if (r < 45 && pts.size() >= 2) {
                pts.push_back(pts[pts.size() - 2]);  // straight back
            } else if (r < 55) {
                pts.emplace_back(p.x + 0.1 * s, p.y + 0.3 * s);  // a rounded diagonal
            } else {
                pts.emplace_back(coord(rng) * s, coord(rng) * s);
            }
        }
        if (k % 5 == 0) pts.push_back(pts.front());  // closed
        if (k % 7 == 0) pts[pick(rng) % pts.size()].bulge = bulges[pick(rng) % std::size(bulges)];
        if (k % 97 == 0) pts[pick(rng) % pts.size()].y = std::numeric_limits<double>::quiet_NaN();
        expect_as_reference(pts);
    }
}

// A long rounded diagonal whose corners each turn by an ulp-sized angle or exactly none, ended
// by one corner tuned so that the reference sum lies just above the threshold (and, one step
// less, at or below it): any corner counted differently would change the answer.
TEST_F(DirectionTest, SumsAHairFromTheThresholdAsTheCornerSum) {
    for (double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        std::vector<Cpt> base;
        for (int i = 0; i < 3000; ++i) {
            base.emplace_back(0.1 * i, side * 0.3 * i);
            if (i % 500 == 7) base.emplace_back(0.1 * i, side * 0.3 * i);  // a zero-length segment
        }
        const Cpt last = base.back();
        auto with_turn = [&](double angle) {
            std::vector<Cpt> pts = base;
            pts.push_back(turned(last, 0.1, side * 0.3, side * angle));
            return pts;
        };
        auto sum_of = [&](double angle) {
            Cpline pl;
            pl.points = with_turn(angle);
            return side * reference_sum(pl);
        };
        double lo = 0, hi = 1e-3;  // turns in radians: the sum at lo is at most 0.01, at hi above
        ASSERT_LE(sum_of(lo), 0.01);
        ASSERT_GT(sum_of(hi), 0.01);
        for (int i = 0; i < 200 && std::nextafter(lo, hi) < hi; ++i) {
            double mid = lo + (hi - lo) / 2;
            (sum_of(mid) > 0.01 ? hi : lo) = mid;
        }
        EXPECT_LT(sum_of(hi) - 0.01, 1e-9);  // a hair above
        expect_as_reference(with_turn(hi));
        expect_as_reference(with_turn(lo));
        Cpline above, below;
        above.points = with_turn(hi);
        below.points = with_turn(lo);
        EXPECT_EQ(above.direction(), side > 0 ? 1 : -1);
        EXPECT_EQ(below.direction(), 0);
    }
}
