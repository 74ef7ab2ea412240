// Near-point and mid-point removal, including paths with bulge arcs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/geom.h"

using CleanupTest = EngineTest;

namespace {

void expect_vertices(const Cpline& pl, std::initializer_list<Cpt> want) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    int i = 0;
    for (const Cpt& w : want) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pl.points[i].x, w.x, 1e-12);
        EXPECT_NEAR(pl.points[i].y, w.y, 1e-12);
        EXPECT_NEAR(pl.points[i].bulge, w.bulge, 1e-12);
        ++i;
    }
}

// The distances the random paths are cleaned with, in turn.
constexpr double kSweepDistances[] = {0.03, 3e-4, 0.2};

// A path of 3 to 12 vertices from the origin, each step around the collapse length or one of
// the distances the tests use, in a random direction; now and then a bulge too small to be an
// arc, or an arc.
Cpline steps_path(std::mt19937& rng) {
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    const double steps[] = {0.001, 0.0329, 0.033, 0.0331, 0.05, 0.5, 3};
    Cpline pl;
    double x = 0, y = 0;
    pl.add_arc_point(x, y, rng() % 8 == 0 ? 1e-6 : 0);
    for (int k = 2 + static_cast<int>(rng() % 10); k > 0; --k) {
        double len = steps[rng() % 7] * (0.5 + unit()), a = unit() * 2 * kPi;
        x += len * std::cos(a), y += len * std::sin(a);
        pl.add_arc_point(x, y, rng() % 8 == 0 ? (rng() % 2 ? 1e-5 : 0.4) : 0);
    }
    return pl;
}

}  // namespace

TEST_F(CleanupTest, DeleteNearTable) {
    struct Case {
        const char* name;
        Cpline in;
        double d;
        int result;
        std::initializer_list<Cpt> want;
    };
    const double q = std::tan(kPi / 8);  // quarter-circle bulge
    const Case cases[] = {
        {"collapsed_middle_goes", make_pline({{0, 0}, {0, 0.01}, {10, 0}}), 0.03, 0, {{0, 0}, {10, 0}}},
        {"last_vertex_stays", make_pline({{0, 0}, {10, 0}, {10, 0.02}}), 0.03, 0, {{0, 0}, {10, 0.02}}},
        {"exactly_0.033_is_collapsed", make_pline({{0, 0}, {0.033, 0}, {10, 0}}), 0.01, 0, {{0, 0}, {10, 0}}},
        {"0.034_kept_at_d", make_pline({{0, 0}, {0.034, 0}, {10, 0}}), 0.034, 0, {{0, 0}, {0.034, 0}, {10, 0}}},
        {"0.034_removed_below_d", make_pline({{0, 0}, {0.034, 0}, {10, 0}}), 0.035, 0, {{0, 0}, {10, 0}}},
        // A short step into a sharp corner: the corner stays, the vertex before it goes.
        {"corner_kept", make_pline({{0, 0}, {10, 0}, {10.1, 0}, {10.1, 10}}), 0.2, 0,
         {{0, 0}, {10.1, 0}, {10.1, 10}}},
        {"nearly_closed_snaps", make_pline({{0, 0}, {10, 0}, {10, 10}, {0.1, 0.1}}), 1, 1,
         {{0, 0}, {10, 0}, {10, 10}, {0, 0}}},
        {"not_near_enough_to_snap", make_pline({{0, 0}, {10, 0}, {10, 10}, {0.1, 0.1}}), 0.5, 0,
         {{0, 0}, {10, 0}, {10, 10}, {0.1, 0.1}}},
        // A 0.02 mm fillet after a removed vertex used to hand its quarter-circle bulge to the
        // whole edge before it; it becomes its chord instead.
        {"short_arc_loses_bulge", make_pline({{0, 0}, {10, 0}, {10.02, 0.02, q}, {10.02, 10}}), 0.2, 0,
         {{0, 0}, {10.02, 0.02}, {10.02, 10}}},
        {"short_arc_after_short_step", make_pline({{0, 0}, {10, 0}, {10.1, 0}, {10.12, 0.02, q}, {10.12, 10}}),
         0.2, 0, {{0, 0}, {10.12, 0.02}, {10.12, 10}}},
        // The guard: a long arc keeps its bulge when a near vertex before it goes.
        {"long_arc_keeps_bulge", make_pline({{0, 0}, {10, 0}, {10.1, 0}, {20.1, 0, 0.5}}), 0.2, 0,
         {{0, 0}, {10, 0}, {20.1, 0, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.in;
        EXPECT_EQ(pl.delete_near(c.d), c.result);
        expect_vertices(pl, c.want);
        // Told its true shortest side, the removal comes to the same, walking or not.
        double shortest = 1e300;
        for (int i = 1; i < c.in.count(); ++i)
            shortest = std::min(shortest, dist(c.in.points[i - 1].x, c.in.points[i - 1].y, c.in.points[i].x,
                                               c.in.points[i].y));
        Cpline told = c.in;
        EXPECT_EQ(told.delete_near(c.d, shortest), c.result);
        expect_vertices(told, c.want);
    }
}

TEST_F(CleanupTest, DeleteNearOpensAnEditOnlyWhenItRemoves) {
    Cpline pl = make_pline({{0, 0}, {10, 0}, {20, 0}});
    theEngine.new_document(nullptr);
    EXPECT_EQ(pl.delete_near(0.2), 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    // The snapshot taken by the first removal holds the path as it was.
    Cpiece piece;
    Cpline near = make_pline({{0, 0}, {0.01, 0}, {10, 0}, {10.01, 0}, {20, 0}});
    piece.add_pline(near, 0);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(piece));
    theEngine.end_edit(0);
    theEngine.m_pieces[0]->at(0).delete_near(0.2);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 3);
    theEngine.end_edit(0);
    ASSERT_EQ(theEngine.undo(), 0);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 5);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[3].x, 10.01);
}

// A path built in steps, points appended and cleaned after each, as arcs are flattened into
// it: the walk that starts past the vertices the walk before left settled gives, bit for bit,
// what the walk over the whole path gives. Steps of random length around the collapse distance
// and d, bulges tiny and real, and paths that come back to their start; fixed seed.
TEST_F(CleanupTest, DeleteNearFromSettledVerticesAsFromTheStart) {
    std::mt19937 rng(11);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    const double steps[] = {0.001, 0.02, 0.0329, 0.033, 0.0331, 0.05, 0.5, 3};
    for (int path = 0; path < 3000; ++path) {
        SCOPED_TRACE(path);
        const double d = path % 3 == 0 ? 0.03 : path % 3 == 1 ? 3e-4 : 0.2;
        Cpline whole, settled;
        int clean = 0;
        double x = 0, y = 0;
        for (int call = 0; call < 6; ++call) {
            for (int k = 1 + static_cast<int>(rng() % 12); k > 0; --k) {
                double len = steps[rng() % 8] * (0.5 + unit()), a = unit() * 2 * kPi;
                x += len * std::cos(a), y += len * std::sin(a);
                if (call == 5 && k == 1 && rng() % 2) x = y = 0.001 * unit();  // back near the start
                double b = rng() % 5 == 0 ? (rng() % 2 ? 1e-5 : 0.4) : 0;
                whole.add_arc_point(x, y, b);
                settled.add_arc_point(x, y, b);
            }
            ASSERT_EQ(settled.delete_near_from(d, &clean), whole.delete_near(d));
            ASSERT_LE(clean, settled.count());
            ASSERT_EQ(settled.count(), whole.count());
            for (int i = 0; i < whole.count(); ++i) {
                const Cpt &a = whole.points[i], &b = settled.points[i];
                ASSERT_EQ(std::memcmp(&a.x, &b.x, 8), 0) << i;
                ASSERT_EQ(std::memcmp(&a.y, &b.y, 8), 0) << i;
                ASSERT_EQ(std::memcmp(&a.bulge, &b.bulge, 8), 0) << i;
            }
        }
    }
}

// near_clean promises that delete_near leaves the path as it is, bit for bit; the reader
// skips the walk for such paths. Named cases at the limits, then random paths of steps around
// the limits, some closed exactly or nearly, with tiny bulges, -0 and flags at the ends. Copying
// a polyline measures its box, which clears tiny bulges: each path is compared with a copy.
TEST_F(CleanupTest, NearCleanOnlyWhenDeleteNearChangesNothing) {
    auto same_bits = [](const Cpline& a, const Cpline& b) {
        if (a.count() != b.count()) return false;
        for (int i = 0; i < a.count(); ++i) {
            const Cpt &p = a.points[i], &q = b.points[i];
            if (std::memcmp(&p.x, &q.x, 8) || std::memcmp(&p.y, &q.y, 8) || std::memcmp(&p.bulge, &q.bulge, 8) ||
                p.flag != q.flag)
                return false;
        }
        return true;
    };
    // Whether near_clean calls the path clean; when it does, delete_near must change nothing.
    auto checked = [&](const Cpline& pl, double d) {
        bool clean = pl.near_clean(d);
        Cpline before = pl, cleaned = pl;
        cleaned.delete_near(d);
        if (clean) {
            EXPECT_TRUE(same_bits(cleaned, before));
        }
        return clean;
    };
    const Cpline open = make_pline({{0, 0}, {10, 0}, {10, 10}});
    const Cpline closed = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
    struct Case {
        const char* name;
        Cpline in;
        void (*last)(Cpt&);  // a change to the last vertex, made after the copy
        double d;
        bool clean;
    };
    auto keep = [](Cpt&) {};
    const Case cases[] = {
        {"open_long_sides", open, keep, 3e-4, true},
        {"one_point", make_pline({{1, 1}}), keep, 3e-4, false},
        {"side_at_the_collapse_length", make_pline({{0, 0}, {0.033, 0}, {10, 0}}), keep, 3e-4, false},
        {"side_just_past_the_collapse_length", make_pline({{0, 0}, {0.0331, 0}, {10, 0}}), keep, 3e-4, true},
        {"side_shorter_than_d", make_pline({{0, 0}, {0.5, 0}, {10, 0}}), keep, 1, false},
        {"not_a_number", make_pline({{0, 0}, {NAN, 0}, {10, 0}}), keep, 3e-4, false},
        {"closed_exactly", closed, keep, 3e-4, true},
        {"closed_nearly", closed, [](Cpt& z) { z.x = 1e-5; }, 3e-4, false},
        {"closed_on_minus_zero", closed, [](Cpt& z) { z.x = -0.0; }, 3e-4, false},
        {"closed_with_another_flag", closed, [](Cpt& z) { z.flag = 1; }, 3e-4, false},
        {"closed_with_a_tiny_bulge", closed, [](Cpt& z) { z.bulge = 1e-6; }, 3e-4, false},
        {"closed_with_an_arc", closed, [](Cpt& z) { z.bulge = 0.4; }, 3e-4, false},
        {"open_end_with_a_tiny_bulge", open, [](Cpt& z) { z.bulge = 1e-6; }, 3e-4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.in;
        c.last(pl.points.back());
        EXPECT_EQ(checked(pl, c.d), c.clean);
    }
    std::mt19937 rng(12);
    int clean = 0;
    for (int path = 0; path < 4000; ++path) {
        SCOPED_TRACE(path);
        Cpline pl = steps_path(rng);
        const double d = kSweepDistances[path % 3];
        if (rng() % 2) {
            Cpt z = pl.points[0];
            if (rng() % 4 == 0) z.x += 1e-5;
            if (rng() % 8 == 0) z.flag = 2;
            if (rng() % 8 == 0) z.bulge = -0.0;
            pl.add_pt(z);
        }
        clean += checked(pl, d);
        if (HasFailure()) return;
    }
    EXPECT_GT(clean, 100);  // the sweep reached paths it calls clean
}

// delete_near_removes answers, reading, whether the walk removes a vertex, and a piece's
// delete_near_edits whether its delete_near begins an edit: random paths of steps around the
// collapse length and d, tiny bulges and -0, ends near the start, now and then a polyline
// without points or with a coordinate that is no number. The look writes nothing but bulges
// too small to be arcs made +0.
TEST_F(CleanupTest, DeleteNearRemovesAndEditsAsTheWalkDoes) {
    std::mt19937 rng(13);
    int removing = 0;
    for (int path = 0; path < 3000; ++path) {
        Cpline pl = steps_path(rng);
        const double d = kSweepDistances[path % 3];
        SCOPED_TRACE(path);
        if (rng() % 4 == 0) pl.points[1 + rng() % (pl.count() - 1)].bulge = -0.0;
        if (rng() % 3 == 0) pl.add_pt(Cpt((rng() % 100) * 1e-4, 0));
        if (rng() % 40 == 0) pl.points[1].y = NAN;

        Cpline looked = pl, walked = pl;
        const bool removes = looked.delete_near_removes(d);
        walked.delete_near(d);
        EXPECT_EQ(removes, walked.count() < pl.count());
        removing += removes;
        ASSERT_EQ(looked.count(), pl.count());
        for (int i = 0; i < pl.count(); ++i) {
            const Cpt &a = pl.points[i], &b = looked.points[i];
            EXPECT_TRUE(std::memcmp(&a.x, &b.x, 8) == 0 && std::memcmp(&a.y, &b.y, 8) == 0) << i;
            EXPECT_TRUE(std::memcmp(&a.bulge, &b.bulge, 8) == 0 || (b.plainly_straight() && !Cpt(a).has_bulge())) << i;
        }

        Cpiece piece;
        piece.plines.push_back(std::make_unique<Cpline>(pl));
        if (rng() % 10 == 0) piece.plines.push_back(std::make_unique<Cpline>());
        const bool edits = piece.delete_near_edits(d);
        theEngine.end_edit(0);
        const uint64_t serial = theEngine.m_edit_serial;
        piece.delete_near(d);
        EXPECT_EQ(edits, theEngine.m_edit_serial != serial);
        if (HasFailure()) return;
    }
    // Both answers came up, each on many paths.
    EXPECT_GT(removing, 100);
    EXPECT_GT(3000 - removing, 100);
}

TEST_F(CleanupTest, DeleteLineMidTable) {
    struct Case {
        const char* name;
        Cpline in;
        double near_dist, tol, factor;
        int result, count;
    };
    Cpline run = make_pline({}, 1);
    for (int i = 0; i < 100; ++i) run.points.emplace_back(i * 0.5, 0);
    // A middle vertex 0.05 off the chord turning by 16 degrees.
    const double half = 0.05 / std::tan(8 * kPi / 180);
    const Cpline bend = make_pline({{0, 0}, {half, 0.05}, {2 * half, 0}}, 1);
    const Case cases[] = {
        {"pen_0_refused", make_pline({{0, 0}, {1, 0}, {2, 0}}, 0), 0.2, 0.1, 0, -100, 3},
        {"two_vertices_refused", make_pline({{0, 0}, {2, 0}}, 1), 0.2, 0.1, 0, -100, 2},
        {"tiny_tolerance_refused", make_pline({{0, 0}, {1, 0}, {2, 0}}, 1), 0.2, 5e-8, 0, -100, 3},
        {"straight_run_keeps_its_ends", run, 0.2, 0.1, 0, 0, 2},
        {"bend_between_long_legs_stays", bend, 0.2, 0.1, 1, 0, 3},
        {"bend_between_short_legs_goes", bend, 0.5, 0.1, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_near_dist = c.near_dist;
        Cpline pl = c.in;
        EXPECT_EQ(pl.delete_line_mid(c.tol, c.factor), c.result);
        EXPECT_EQ(pl.count(), c.count);
        EXPECT_EQ(pl.points.back().x, c.in.points.back().x);
    }
}

// A run of chords used to swallow the vertices of an arc lying on the chord's line.
TEST_F(CleanupTest, DeleteLineMidStopsAtArcs) {
    Cpline pl = make_pline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0, 0.2}, {5, 0}, {6, 0}}, 1);
    EXPECT_EQ(pl.delete_line_mid(0.1, 1), 0);
    expect_vertices(pl, {{0, 0}, {3, 0}, {4, 0, 0.2}, {5, 0}, {6, 0}});
    // The guard: without the arc the whole run is one segment.
    Cpline straight = make_pline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}}, 1);
    EXPECT_EQ(straight.delete_line_mid(0.1, 1), 0);
    expect_vertices(straight, {{0, 0}, {6, 0}});
}

namespace {

// delete_line_mid as the rule reads: each new chord end tests every vertex it would skip again.
// The walk may find its answer faster, never another one.
void delete_line_mid_testing_each(Cpline& pl, double tol, double factor) {
    const double near2 = 2 * theEngine.m_near_dist;
    if (factor < 0.1 || factor > 2) factor = pl.size_factor();
    const double eff = tol * std::clamp(factor, 0.2, 1.0);
    auto passes = [&](const Cpt& a, const Cpt& m, const Cpt& e) {
        double w = dist_point_seg(m.x, m.y, a.x, a.y, e.x, e.y);
        if (w < 0.00033) return true;
        if (w > eff) return false;
        double c = 1;
        if (dist(a.x, a.y, m.x, m.y) + dist(m.x, m.y, e.x, e.y) > near2) {
            double k = std::fabs(rad_to_deg(vec_angle_between(m.x - a.x, m.y - a.y, e.x - m.x, e.y - m.y)));
            if (k > 1) c = std::min(std::sqrt(k), 4.0);
        }
        return !(w > eff / c);
    };
    std::vector<Cpt>& v = pl.points;
    const size_t n = v.size();
    size_t w = 1, r = 1;
    v[0].bulge = 0;
    while (r + 1 < n) {
        const Cpt& a = v[w - 1];
        bool skip = (w > 1 && v[w - 1].has_bulge()) || v[r].has_bulge() || v[r + 1].has_bulge();
        size_t gone = 0;
        if (!skip) {
            size_t e = r + 1;
            for (; e < n && !v[e].has_bulge(); ++e) {
                bool ok = true;
                for (size_t l = r; l < e && ok; ++l) ok = passes(a, v[l], v[e]);
                if (!ok) break;
            }
            gone = e - 1 - r;
        }
        r += gone;
        v[w++] = v[r++];
    }
    while (r < n) v[w++] = v[r++];
    v.resize(w);
}

}  // namespace

// Long runs of removable vertices (straight with noise of a share of the tolerance, arcs of
// many radii sampled densely, spirals, runs that turn back, far from the origin, broken by
// arcs, small closed shapes) give the same vertices, to the bit, as every chord tested whole.
TEST_F(CleanupTest, DeleteLineMidAsEveryChordTestedWhole) {
    theEngine.m_near_dist = 0.2;
    std::mt19937 rng(85);
    auto unit = [&] { return std::uniform_real_distribution<double>(0, 1)(rng); };
    struct Shape {
        const char* name;
        // the vertex at step i of n, with noise of amplitude `noise` mm
        Cpt (*at)(int i, int n, double noise, double u);
    };
    const Shape shapes[] = {
        {"line", [](int i, int, double noise, double u) { return Cpt(i * 0.05, noise * (2 * u - 1)); }},
        {"slanted_line", [](int i, int, double noise, double u) { return Cpt(i * 0.03 + noise * u, i * 0.04); }},
        {"arc_r5", [](int i, int, double noise, double u) {
             double t = i * 0.004;
             return Cpt(5 * std::cos(t) + noise * u, 5 * std::sin(t));
         }},
        {"arc_r300", [](int i, int, double noise, double u) {
             double t = i * 0.0002;
             return Cpt(300 * std::cos(t), 300 * std::sin(t) + noise * u);
         }},
        {"spiral", [](int i, int, double noise, double u) {
             double t = i * 0.01, rad = 2 + t;
             return Cpt(rad * std::cos(t) + noise * u, rad * std::sin(t));
         }},
        {"turns_back", [](int i, int n, double noise, double u) {
             double x = i < n / 2 ? i * 0.05 : (n - i) * 0.05 + 0.01;
             return Cpt(x, noise * u);
         }},
        {"far_from_origin", [](int i, int, double noise, double u) { return Cpt(1e6 + i * 0.05, -2e6 + noise * u); }},
        {"very_far_from_origin", [](int i, int, double noise, double u) { return Cpt(1e9 + i * 0.5, noise * u); }},
        {"repeated_vertices", [](int i, int, double noise, double u) { return Cpt((i / 3) * 0.05, noise * u); }},
        {"zigzag", [](int i, int, double noise, double) { return Cpt(i * 0.05, (i % 2) * (noise + 0.001)); }},
    };
    const double noises[] = {0, 0.0002, 0.002, 0.005, 0.01, 0.03};
    for (const Shape& s : shapes) {
        for (double noise : noises) {
            for (int round = 0; round < 4; ++round) {
                SCOPED_TRACE(testing::Message() << s.name << " noise " << noise << " round " << round);
                const int n = 20 + static_cast<int>(rng() % 400);
                Cpline pl = make_pline({}, 1);
                for (int i = 0; i < n; ++i) {
                    Cpt p = s.at(i, n, noise, unit());
                    if (round == 1 && rng() % 60 == 0) p.bulge = 0.3;  // runs broken by arcs
                    pl.points.push_back(p);
                }
                if (round == 2) pl.points.push_back(pl.points[0]);  // closed: the size factor applies
                const double tol = round == 3 ? 0.0003 : 0.02;
                Cpline walked = pl, tested = pl;
                walked.delete_line_mid(tol, 0);
                delete_line_mid_testing_each(tested, tol, 0);
                ASSERT_EQ(walked.count(), tested.count());
                for (int i = 0; i < walked.count(); ++i) {
                    const Cpt &a = walked.points[i], &b = tested.points[i];
                    ASSERT_EQ(std::memcmp(&a.x, &b.x, 8), 0) << i;
                    ASSERT_EQ(std::memcmp(&a.y, &b.y, 8), 0) << i;
                    ASSERT_EQ(std::memcmp(&a.bulge, &b.bulge, 8), 0) << i;
                }
            }
        }
    }
}

// A middle vertex whose bend is where the tolerance it shrinks to meets its distance from the
// chord (a bend of q * q degrees at a distance of tolerance / q), turned a hair either way: kept
// and removed as with the bend measured by its angle.
TEST_F(CleanupTest, DeleteLineMidDecidesBendsAtTheBoundaryAsByTheAngle) {
    theEngine.m_near_dist = 0.2;
    int kept = 0, removed = 0;
    for (double deg : {1.0, 1.5, 4.0, 9.0, 15.9, 16.0}) {
        for (double shift : {-1e-6, -1e-9, -1e-12, -1e-14, 0.0, 1e-14, 1e-12, 1e-9, 1e-6}) {
            SCOPED_TRACE(testing::Message() << deg << " degrees, shifted " << shift);
            const double half = deg * kPi / 360, w = std::sin(half), tol = w * std::sqrt(deg);
            const double turned = half * (1 + shift);
            const Cpline in = make_pline({{0, 0}, {std::cos(turned), std::sin(turned)}, {2 * std::cos(turned), 0}}, 1);
            Cpline walked = in, tested = in;
            walked.delete_line_mid(tol, 1);
            delete_line_mid_testing_each(tested, tol, 1);
            ASSERT_EQ(walked.count(), tested.count());
            ++(walked.count() == 3 ? kept : removed);
        }
    }
    EXPECT_GT(kept, 0);
    EXPECT_GT(removed, 0);
}

TEST_F(CleanupTest, SizeFactorShrinksForSmallClosedShapes) {
    struct Case { const char* name; double side; int closed; double factor; };
    const Case cases[] = {
        {"square_5", 5, 1, 0.2}, {"square_25", 25, 1, 0.5}, {"square_60", 60, 1, 1}, {"open_5", 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double s = c.side;
        Cpline pl = make_pline({{0, 0}, {s, 0}, {s, s}, {0, s}}, 1);
        if (c.closed) pl.points.emplace_back(0, 0);
        EXPECT_DOUBLE_EQ(pl.size_factor(), c.factor);
    }
    // On a closed square of side 5 the effective tolerance is 0.02: a vertex 0.03 off goes not.
    Cpline sq = make_pline({{0, 0}, {2.5, 0.03}, {5, 0}, {5, 5}, {0, 5}, {0, 0}}, 1);
    sq.delete_line_mid(0.1, 0);
    EXPECT_EQ(sq.count(), 6);
    Cpline big = make_pline({{0, 0}, {30, 0.03}, {60, 0}, {60, 60}, {0, 60}, {0, 0}}, 1);
    big.delete_line_mid(0.1, 0);
    EXPECT_EQ(big.count(), 5);
}
