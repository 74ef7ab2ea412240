// Joining loose ends inside a piece: the rules for pens, closed and unselected polylines, the
// angle and nearest choice, and a check against the plain loops on seeded pieces with ties.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine_fixture.h"
#include "geometry/arc.h"
#include "step_fixture.h"

using PieceLinking = StepTest;

namespace {

Cpiece raw_piece(std::initializer_list<Cpline> pls) {
    Cpiece pc;
    for (const Cpline& p : pls) pc.plines.push_back(std::make_unique<Cpline>(p));
    return pc;
}

Cpline sel(Cpline pl) {
    pl.selected = 1;
    return pl;
}

}  // namespace

TEST_F(PieceLinking, Rules) {
    struct Case {
        const char* name;
        Cpiece pc;
        int type;
        double gap_max, gap_min, max_angle;
        int only_selected;
        const char* want;
    };
    const double any = 3.1415926535898;
    Case cases[] = {
        // Ends meeting exactly with a largest gap below 1.1 x the near distance: one point.
        {"collinear_meeting", raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10, 0}, {20, 0}}, 3)}), 0, 0.03,
         0, any, 0, "3:0,0 10,0 20,0"},
        // A larger gap becomes a segment.
        {"gap_becomes_segment", raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{11, 0}, {20, 0}}, 3)}), 0, 2,
         0, any, 0, "3:0,0 10,0 11,0 20,0"},
        {"not_across_pens", raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10, 0}, {20, 0}}, 4)}), 0, 1, 0,
         any, 0, "3:0,0 10,0|4:10,0 20,0"},
        {"not_pen_0", raw_piece({make_pline({{0, 0}, {10, 0}}, 0), make_pline({{10, 0}, {20, 0}}, 0)}), 0, 1, 0, any, 0,
         "0:0,0 10,0|0:10,0 20,0"},
        {"not_closed",
         raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10, 0}, {20, 0}, {20, 10}, {10, 0}}, 3)}), 0, 1, 0,
         any, 0, "3:0,0 10,0|3:10,0 20,0 20,10 10,0"},
        {"only_selected_needs_both",
         raw_piece({sel(make_pline({{0, 0}, {10, 0}}, 3)), make_pline({{10, 0}, {20, 0}}, 3)}), 0, 1, 0, any, 1,
         "3:0,0 10,0|3:10,0 20,0"},
        {"only_selected_both",
         raw_piece({sel(make_pline({{0, 0}, {10, 0}}, 3)), sel(make_pline({{10.5, 0}, {20, 0}}, 3))}), 0, 1, 0, any, 1,
         "3:0,0 10,0 10.5,0 20,0"},
        {"below_gap_min", raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10.5, 0}, {20, 0}}, 3)}), 0, 2, 1,
         any, 0, "3:0,0 10,0|3:10.5,0 20,0"},
        // gap_max not above gap_min: the minimum is dropped.
        {"min_dropped", raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10.5, 0}, {20, 0}}, 3)}), 0, 1, 1,
         any, 0, "3:0,0 10,0 10.5,0 20,0"},
        // End to end reverses the other; start to start reverses N. N is the last polyline.
        {"end_to_end", raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{20, 0}, {11, 0}}, 3)}), 1, 2, 0, any,
         0, "3:20,0 11,0 10,0 0,0"},
        {"start_to_start", raw_piece({make_pline({{11, 0}, {20, 0}}, 3), make_pline({{10, 0}, {0, 0}}, 3)}), 2, 2, 0,
         any, 0, "3:0,0 10,0 11,0 20,0"},
        // Nearest wins when the angle is ignored; within 0.5 rad only the straight one fits.
        {"nearest",
         raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{11, 0}, {20, 0}}, 3),
                    make_pline({{10.5, 0}, {10.5, 10}}, 3)}),
         0, 2, 0, any, 0, "3:0,0 10,0 10.5,0 10.5,10|3:11,0 20,0"},
        {"angle",
         raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{11, 0}, {20, 0}}, 3),
                    make_pline({{10.5, 0}, {10.5, 10}}, 3)}),
         0, 2, 0, 0.5, 0, "3:0,0 10,0 11,0 20,0|3:10.5,0 10.5,10"},
        // Within the near distance only the two paths' directions count, not the gap's.
        {"near_gap_direction_ignored",
         raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10, 0.1}, {20, 0.1}}, 3)}), 0, 2, 0, 0.5, 0,
         "3:0,0 10,0 10,0.1 20,0.1"},
        {"far_gap_direction_counts",
         raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10, 0.3}, {20, 0.3}}, 3)}), 0, 2, 0, 0.5, 0,
         "3:0,0 10,0|3:10,0.3 20,0.3"},
        // Equal gaps: the candidate at the higher index is met first and kept.
        {"tie_to_higher_index",
         raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{11, 0}, {11, 10}}, 3),
                    make_pline({{11, 0}, {11, -10}}, 3)}),
         0, 2, 0, any, 0, "3:0,0 10,0 11,0 11,-10|3:11,0 11,10"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pc.link_gaps(c.type, c.gap_max, c.gap_min, c.max_angle, c.only_selected), 0);
        EXPECT_EQ(shape(c.pc), c.want);
    }
}

// Ends counting as one used to drop N's last point, turning an arc that ended there into its
// chord; N keeps its point and the other path's first goes.
TEST_F(PieceLinking, SharedPointKeepsArc) {
    Cpiece pc = raw_piece({make_pline({{0, 0}, {10, 0, 0.4}}, 3), make_pline({{10.01, 0}, {20, 0}}, 3)});
    pc.link_gaps(0, 0.03, 0, 3.2, 0);
    ASSERT_EQ(pc.count(), 1);
    ASSERT_EQ(pc.at(0).count(), 3);
    EXPECT_EQ(pc.at(0).points[1].x, 10);
    EXPECT_EQ(pc.at(0).points[1].bulge, 0.4);
    EXPECT_EQ(pc.at(0).points[2].x, 20);
}

TEST_F(PieceLinking, OuterFirstClearedWhenPolylineZeroGoes) {
    Cpiece pc = raw_piece({make_pline({{10, 0}, {20, 0}}, 3), make_pline({{0, 0}, {10, 0}}, 3)});
    pc.outer_first = 1;
    pc.link_gaps(0, 0.03, 0, 3.2, 0);
    EXPECT_EQ(shape(pc), "3:0,0 10,0 20,0");
    EXPECT_EQ(pc.outer_first, 0);
}

namespace {

// The loops exactly as written: every N from the last index, every other polyline from the
// last index a candidate, removals at once. With the two settled points: polylines holding a
// coordinate that is no number take no part, and ends counting as one drop O's first point.
void link_gaps_plain(Cpiece& pc, int type, double gap_max, double gap_min, double max_angle, int only_selected) {
    const double near = theEngine.m_near_dist;
    if (gap_max <= gap_min) gap_min = 0;
    const bool any = max_angle >= 1.5707963267949;
    auto a = [](double ux, double uy, double vx, double vy) { return std::fabs(vec_angle_between(ux, uy, vx, vy)); };
    for (auto& p : pc.plines) p->calc_box(0);
    for (int ni = pc.count() - 1; ni >= 0; --ni) {
        for (;;) {
            Cpline& nl = pc.at(ni);
            if (nl.sp == 0 || !(nl.selected || !only_selected) || nl.count() <= 1 || !nl.all_finite() ||
                nl.is_closed(1))
                break;
            double best = 88888888;
            int win = -1;
            for (int oi = pc.count() - 1; oi >= 0; --oi) {
                if (oi == ni) continue;
                Cpline& ol = pc.at(oi);
                if (ol.sp == 0 || !(ol.selected || !only_selected) || theEngine.boxes_apart(nl, ol, gap_max) ||
                    ol.count() <= 1 || !ol.all_finite() || ol.is_closed(1) || ol.sp != nl.sp)
                    continue;
                const Cpt ep = nl.points[nl.count() - 2], e = nl.points.back(), n0 = nl.points[0], n1 = nl.points[1];
                const Cpt o0 = ol.points[0], o1 = ol.points[1], oe = ol.points.back(), oe1 = ol.points[ol.count() - 2];
                double b, g;
                if (type == 0) {
                    b = dist(e.x, e.y, o0.x, o0.y);
                    g = b < near ? a(e.x - ep.x, e.y - ep.y, o1.x - o0.x, o1.y - o0.y)
                                 : std::max(a(e.x - ep.x, e.y - ep.y, o0.x - e.x, o0.y - e.y),
                                            a(o0.x - e.x, o0.y - e.y, o1.x - o0.x, o1.y - o0.y));
                } else if (type == 1) {
                    b = dist(e.x, e.y, oe.x, oe.y);
                    g = b < near ? a(e.x - ep.x, e.y - ep.y, oe1.x - oe.x, oe1.y - oe.y)
                                 : std::max(a(e.x - ep.x, e.y - ep.y, oe.x - e.x, oe.y - e.y),
                                            a(oe.x - e.x, oe.y - e.y, oe1.x - oe.x, oe1.y - oe.y));
                } else {
                    b = dist(n0.x, n0.y, o0.x, o0.y);
                    g = b < near ? a(n0.x - n1.x, n0.y - n1.y, o1.x - o0.x, o1.y - o0.y)
                                 : std::max(a(n0.x - n1.x, n0.y - n1.y, o0.x - n0.x, o0.y - n0.y),
                                            a(o0.x - n0.x, o0.y - n0.y, o1.x - o0.x, o1.y - o0.y));
                }
                if (!(gap_min <= b && b <= gap_max)) continue;
                if (any) {
                    if (b < best) best = b, win = oi;
                } else if (g < max_angle && b < best) {
                    best = b, win = oi;
                }
            }
            if (win < 0) break;
            Cpline& ol = pc.at(win);
            if (type == 1) ol.reverse();
            if (type == 2) nl.reverse();
            if (gap_max < 1.1 * near) ol.remove_points(0, 1);
            nl.append(ol);
            nl.calc_box(1);
            pc.remove_pline(win);
            if (win < ni) --ni;
        }
    }
}

// A piece of short paths whose ends lie on a 0.5 grid of span steps each way, so many gaps tie
// exactly; some pen 0, some other pens, some selected, some closed, some single segments.
Cpiece seeded_piece(unsigned seed, int n, int span = 60) {
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    Cpiece pc;
    for (int i = 0; i < n; ++i) {
        auto pl = std::make_unique<Cpline>();
        double x = pick(0, span) * 0.5, y = pick(0, span) * 0.5;
        int m = pick(2, 5);
        pl->points.emplace_back(x, y);
        for (int k = 1; k < m; ++k) {
            x += pick(-2, 2) * 0.5;
            y += pick(-2, 2) * 0.5;
            pl->points.emplace_back(x, y);
        }
        if (pick(0, 9) == 0) pl->points.push_back(pl->points[0]);
        pl->sp = pick(0, 9) == 0 ? 0 : pick(2, 3);
        pl->selected = pick(0, 3) != 0;
        pl->calc_box(1);
        pc.plines.push_back(std::move(pl));
    }
    return pc;
}

}  // namespace

TEST_F(PieceLinking, SameAsPlainLoops) {
    struct Args {
        int type;
        double gap_max, gap_min, max_angle;
        int only_selected;
    };
    const Args args[] = {
        {0, 1.0, 0, 3.2, 0}, {1, 1.0, 0, 3.2, 0},  {2, 1.0, 0, 3.2, 0},   {0, 0.1, 0, 3.2, 0},
        {0, 1.2, 0.4, 1.0, 1}, {1, 0.7, 0, 0.8, 0}, {2, 2.0, 0.5, 1.2, 1}, {0, 0.0, 0, 3.2, 0},
    };
    // A large piece, and small ones (crowded, so they link) on both sides of where every end
    // becomes a candidate of every other.
    struct Size {
        int n, span, seeds;
    };
    for (const Size& z : {Size{2000, 60, 4}, Size{17, 6, 30}, Size{16, 6, 30}, Size{5, 3, 30}}) {
        for (unsigned seed = 1; seed <= static_cast<unsigned>(z.seeds); ++seed)
            for (const Args& g : args) {
                SCOPED_TRACE("size " + std::to_string(z.n) + " seed " + std::to_string(seed) + " type " +
                             std::to_string(g.type) + " gap " + std::to_string(g.gap_max) + " angle " +
                             std::to_string(g.max_angle));
                Cpiece fast = seeded_piece(seed, z.n, z.span);
                Cpiece plain = seeded_piece(seed, z.n, z.span);
                fast.link_gaps(g.type, g.gap_max, g.gap_min, g.max_angle, g.only_selected);
                link_gaps_plain(plain, g.type, g.gap_max, g.gap_min, g.max_angle, g.only_selected);
                ASSERT_EQ(fast.count(), plain.count());
                for (int k = 0; k < fast.count(); ++k) {
                    const Cpline& f = fast.at(k);
                    const Cpline& p = plain.at(k);
                    ASSERT_EQ(f.sp, p.sp) << k;
                    ASSERT_EQ(f.count(), p.count()) << k;
                    for (int i = 0; i < f.count(); ++i) {
                        ASSERT_EQ(f.points[i].x, p.points[i].x) << k << " " << i;
                        ASSERT_EQ(f.points[i].y, p.points[i].y) << k << " " << i;
                        ASSERT_EQ(f.points[i].bulge, p.points[i].bulge) << k << " " << i;
                    }
                }
            }
    }
}

// Far from the origin, with the smallest gaps and with a gap that is no number or infinite,
// linking still finishes promptly with the plain result.
TEST_F(PieceLinking, ExtremeCoordinatesAndGaps) {
    const double far = 1e11;
    Cpiece pc =
        raw_piece({make_pline({{far, far}, {far + 10, far}}, 3), make_pline({{far + 10, far}, {far + 20, far}}, 3)});
    pc.link_gaps(0, 0.03, 0, 3.2, 0);
    EXPECT_EQ(pc.count(), 1);
    for (double gap : {std::nan(""), -1.0}) {
        Cpiece p2 = raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{10, 0}, {20, 0}}, 3)});
        p2.link_gaps(0, gap, 0, 3.2, 0);
        EXPECT_EQ(p2.count(), 2) << gap;
    }
    Cpiece p3 = raw_piece({make_pline({{0, 0}, {10, 0}}, 3), make_pline({{1000, 0}, {2000, 0}}, 3)});
    p3.link_gaps(0, INFINITY, 0, 3.2, 0);
    EXPECT_EQ(shape(p3), "3:1000,0 2000,0 0,0 10,0");  // the last polyline is N first
}
