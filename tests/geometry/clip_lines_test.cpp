// Open lines cut to clip outlines: the path that leaves the library out for lines it need not
// see gives, line for line and vertex for vertex, what the library gives for each line alone;
// a rectangle (a work area, a page) cuts lines itself, to the library's pieces and lengths
// wherever the library keeps one rule, and to its own rule at the edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "geometry/clip.h"
#include "geometry/pt.h"

namespace {

using Pts = std::vector<Cpt>;

Pts rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

Pts ring_points(double cx, double cy, double r, int n) {
    Pts pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n));
    return pts;
}

ClipGrid cut_grid() {
    ClipGrid g;
    g.units = 100;
    g.ox = -31;
    g.oy = -41;
    return g;
}

std::vector<ClipBoolResult> cut(const std::vector<Pts>& lines, const std::vector<Pts>& clips, int plain) {
    std::vector<const Pts*> l, c;
    for (const Pts& p : lines) l.push_back(&p);
    for (const Pts& p : clips) c.push_back(&p);
    std::vector<ClipBoolResult> out;
    EXPECT_EQ(clip_open_lines(l, c, cut_grid(), plain, &out), 0);
    return out;
}

// The two paths agree on every line.
void expect_same_cuts(const std::vector<Pts>& lines, const std::vector<Pts>& clips) {
    auto same = [](const std::vector<ClipBoolResult>& a, const std::vector<ClipBoolResult>& b) {
        if (a.size() != b.size()) return false;
        for (size_t k = 0; k < a.size(); ++k) {
            if (a[k].open != b[k].open || a[k].points.size() != b[k].points.size()) return false;
            for (size_t i = 0; i < a[k].points.size(); ++i)
                if (a[k].points[i].x != b[k].points[i].x || a[k].points[i].y != b[k].points[i].y) return false;
        }
        return true;
    };
    EXPECT_TRUE(same(cut(lines, clips, 0), cut(lines, clips, 1)));
}

double total_length(const std::vector<ClipBoolResult>& cut) {
    double s = 0;
    for (const ClipBoolResult& r : cut)
        for (size_t i = 1; i < r.points.size(); ++i) s += r.points[i].dist(r.points[i - 1].x, r.points[i - 1].y);
    return s;
}

struct Case {
    const char* name;
    Pts line;
    int pieces;       // what the work area 0..100 leaves of it
    double length;    // their length in all
    bool as_library;  // the library gives the same; false where it hangs on its sweep's side or errs
};

// A stretch along an edge or a touch from outside is no piece; a touch from inside leaves the
// line whole.
const Case kWorkAreaCases[] = {
    {"inside, climbing", {{10, 10}, {20, 30}, {25, 60}}, 1, std::hypot(10, 20) + std::hypot(5, 30), true},
    {"inside, falling", {{40, 90}, {35, 50}, {60, 20}, {61, 19.5}}, 1, std::hypot(5, 40) + std::hypot(25, 30) + std::hypot(1, 0.5), true},
    {"inside, zigzag", {{10, 10}, {20, 30}, {30, 10}, {40, 30}}, 1, 3 * std::hypot(10, 20), true},
    {"inside, level", {{70, 50}, {20, 50}}, 1, 50, true},
    {"inside, level then climbing", {{20, 50}, {70, 50}, {80, 60}}, 1, 50 + std::hypot(10, 10), true},
    {"inside, upright", {{50, 5}, {50, 95}}, 1, 90, true},
    {"inside, repeated points", {{10, 10}, {10, 10}, {20, 20}, {20, 20.001}, {30, 35}}, 1, std::hypot(10, 10) + std::hypot(10, 15), true},
    {"inside, back over itself", {{10, 10}, {20, 20}, {10, 10}}, 1, 2 * std::hypot(10, 10), true},
    {"inside, one point", {{50, 50}}, 0, 0, true},
    {"inside, one point twice", {{50, 50}, {50, 50}}, 0, 0, true},
    {"outside, left", {{-20, 10}, {-10, 90}}, 0, 0, true},
    {"outside, around a corner", {{-10, 50}, {-10, 110}, {50, 110}}, 0, 0, true},
    {"crossing once", {{50, 50}, {150, 60}}, 1, 50 * std::hypot(1, 0.1), true},
    {"crossing twice", {{-20, 30}, {50, 37}, {120, 30}}, 1, 100 * std::hypot(1, 0.1), true},
    {"crossing whole, level", {{-20, 50}, {120, 50}}, 1, 100, true},
    {"through a corner", {{-10, -10}, {50, 50}}, 1, 50 * std::sqrt(2), true},
    {"in, out and in again", {{10, 50}, {50, 120}, {90, 50}}, 2, 2 * std::hypot(40, 70) * 5 / 7, true},
    {"ending on an edge", {{50, 50}, {100, 50}}, 1, 50, true},
    {"starting on an edge, inward", {{0, 50}, {50, 50}}, 1, 50, true},
    {"starting on an edge, outward", {{0, 50}, {-50, 50}}, 0, 0, true},
    {"touching from outside", {{150, 50}, {100, 50}}, 0, 0, true},
    {"touching at a corner", {{-10, 10}, {0, 0}, {10, -10}}, 0, 0, true},
    {"touching the top from outside", {{20, 150}, {50, 100}, {80, 150}}, 0, 0, true},
    {"lying on the bottom edge", {{20, 0}, {80, 0}}, 0, 0, true},
    {"lying on the bottom edge and beyond", {{-20, 0}, {120, 0}}, 0, 0, true},
    {"lying on the right edge", {{100, 20}, {100, 80}}, 0, 0, true},
    {"lying on the left edge", {{0, 20}, {0, 80}}, 0, 0, false},  // the library keeps it
    {"lying on an edge and going on", {{0, 20}, {0, 80}, {50, 80}}, 1, 50, false},
    {"inside, then along the top", {{50, 50}, {50, 100}, {80, 100}}, 1, 50, true},
    {"inside, then along the bottom", {{50, 50}, {50, 0}, {80, 0}}, 1, 50, false},
    {"touching the bottom from inside", {{20, 50}, {50, 0}, {80, 50}}, 1, 2 * std::hypot(30, 50), true},
    {"touching the left from inside", {{50, 20}, {0, 50}, {50, 80}}, 1, 2 * std::hypot(50, 30), true},
    {"touching the top from inside", {{20, 50}, {50, 100}, {80, 50}}, 1, 2 * std::hypot(30, 50), false},  // split there
    // The library turns a level first or last stretch round, or sends it the wrong way.
    {"level start, back along itself and out", {{90, 50}, {110, 50}, {110, 40}, {110, 70}}, 1, 10, false},
    {"level start, then down and up", {{40, 50}, {20, 50}, {50, 30}, {10, 80}}, 1, 20 + std::hypot(30, 20) + std::hypot(40, 50), false},
    {"near an edge, inside", {{0.01, 20}, {0.02, 80}}, 1, 60, true},
    {"near an edge, outside", {{-0.01, 20}, {-0.02, 80}}, 0, 0, true},
};

// Lines that meet the rectangle's edges, where GEOS's rectangle clip answers otherwise: it gives
// a touch as a piece of no length, keeps a stretch along an edge, splits a line where it
// touches an edge from inside, and cuts the points as given where the program cuts them on its
// grid (truncated to 1/100 mm), so a vertex less than a step past an edge lies on it.
const Case kTouchingCases[] = {
    {"along the top edge", {{20, 100}, {80, 100}}, 0, 0, true},
    {"along the top edge and beyond both corners", {{-20, 100}, {120, 100}}, 0, 0, true},
    {"along the bottom edge, then in", {{0, 0}, {50, 0}, {50, 50}}, 1, 50, false},
    {"in, then along the right edge, then in", {{50, 50}, {100, 50}, {100, 80}, {50, 80}}, 2, 100, true},
    {"touching a corner from outside, level", {{-20, 100}, {0, 100}, {-20, 120}}, 0, 0, true},
    {"touching a corner from inside", {{90, 50}, {100, 100}, {50, 90}}, 1, std::hypot(10, 50) + std::hypot(50, 10), false},  // split there
    {"ending at a corner from inside", {{50, 50}, {100, 100}}, 1, 50 * std::sqrt(2), true},
    {"ending at a corner from outside", {{150, 150}, {100, 100}}, 0, 0, true},
    {"ending on an edge from inside", {{50, 50}, {50, 100}}, 1, 50, true},
    {"ending on an edge from outside", {{50, 150}, {50, 100}}, 0, 0, true},
    {"starting on an edge from outside, going in", {{50, 150}, {50, 100}, {50, 60}}, 1, 40, true},
    {"touching the right edge from inside at a vertex", {{50, 20}, {100, 50}, {50, 80}}, 1, 2 * std::hypot(50, 30), true},
    {"through two corners", {{-10, 110}, {110, -10}}, 1, 100 * std::sqrt(2), true},
    {"a vertex under a grid step past the top", {{20, 50}, {50, 100.004}, {80, 50}}, 1, 2 * std::hypot(30, 50), false},
    {"a vertex a grid step past the top", {{20, 50}, {50, 100.02}, {80, 50}}, 2, 2 * std::hypot(30, 50.02) * 50 / 50.02, true},
};

// Both ways of cutting agree in count, and in length within a few grid units for every piece
// (the library may put a crossing a few units off where its sweep meets it at a scan line).
void expect_like_library(const std::vector<ClipBoolResult>& own, const std::vector<ClipBoolResult>& lib) {
    EXPECT_EQ(own.size(), lib.size());
    EXPECT_NEAR(total_length(own), total_length(lib), 0.05 * static_cast<double>(lib.size()) + 1e-9);
}

}  // namespace

TEST(ClipOpenLines, WorkAreaCases) {
    const std::vector<Pts> area = {rect(0, 0, 100, 100)};
    std::vector<Case> cases(std::begin(kWorkAreaCases), std::end(kWorkAreaCases));
    cases.insert(cases.end(), std::begin(kTouchingCases), std::end(kTouchingCases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ClipBoolResult> own = cut({c.line}, area, 0);
        EXPECT_EQ(own.size(), static_cast<size_t>(c.pieces));
        EXPECT_NEAR(total_length(own), c.length, 0.03);
        for (const ClipBoolResult& r : own) {
            EXPECT_EQ(r.open, 1);
            EXPECT_GE(r.points.size(), 2u);
        }
        if (c.as_library) expect_like_library(own, cut({c.line}, area, 1));
    }
}

// The pieces run the way the line runs and come in its order, where the library turns some round.
TEST(ClipOpenLines, RectanglePiecesKeepTheLinesWay) {
    const std::vector<Pts> area = {rect(0, 0, 100, 100)};
    const std::vector<ClipBoolResult> in_out_in = cut({{{10, 50}, {50, 120}, {90, 50}}}, area, 0);
    ASSERT_EQ(in_out_in.size(), 2u);
    EXPECT_NEAR(in_out_in[0].points.front().x, 10, 0.011);
    EXPECT_NEAR(in_out_in[0].points.back().y, 100, 0.011);
    EXPECT_NEAR(in_out_in[1].points.front().y, 100, 0.011);
    EXPECT_NEAR(in_out_in[1].points.back().x, 90, 0.011);
    // A zigzag leaving the area at every turn: a piece for each stretch, left to right (two
    // crossings beside one turn may round to one x).
    Pts zigzag;
    for (int i = 0; i <= 2000; ++i) zigzag.emplace_back(0.5 + 0.0495 * i, i % 2 ? 110 : -10);
    const std::vector<ClipBoolResult> teeth = cut({zigzag}, area, 0);
    ASSERT_EQ(teeth.size(), 2000u);
    for (size_t k = 1; k < teeth.size(); ++k) EXPECT_GE(teeth[k].points.front().x, teeth[k - 1].points.back().x);
    for (const Pts& line : {Pts{{70, 50}, {20, 50}}, Pts{{40, 90}, {35, 50}, {60, 20}}, Pts{{150, 60}, {50, 50}}}) {
        const std::vector<ClipBoolResult> one = cut({line}, area, 0);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_NEAR(one[0].points.back().x, line.back().x, 0.011);
        EXPECT_NEAR(one[0].points.back().y, line.back().y, 0.011);
    }
}

namespace {

// Lines on the grid's own hundredths from -30 to 130 mm, so that lines touch and lie on edges:
// level, upright and repeated points, a third of them short.
std::vector<Pts> hundredth_lines(std::mt19937& rng, int count) {
    std::vector<Pts> lines;
    for (int i = 0; i < count; ++i) {
        const int n = 1 + static_cast<int>(rng() % 7);
        const double span = i % 3 == 0 ? 3 : 60;  // short lines stay clear of edges more often
        const double x0 = -30 + static_cast<double>(rng() % 16000) / 100, y0 = -30 + static_cast<double>(rng() % 16000) / 100;
        Pts pl;
        for (int k = 0; k < n; ++k) {
            double x = x0 + static_cast<double>(rng() % 1000) / 1000 * span, y = y0 + static_cast<double>(rng() % 1000) / 1000 * span;
            switch (rng() % 8) {
            case 0: if (!pl.empty()) y = pl.back().y; break;  // level
            case 1: if (!pl.empty()) x = pl.back().x; break;  // upright
            case 2: if (!pl.empty()) x = pl.back().x, y = pl.back().y; break;  // repeated
            default: break;
            }
            pl.emplace_back(x, y);
        }
        lines.push_back(pl);
    }
    return lines;
}

}  // namespace

// Seeded lines over and around outlines whose edges the cells file: a square with a square hole
// (even-odd), a polygon of many edges, a star crossing itself.
TEST(ClipOpenLines, SeededLinesOnSeveralOutlines) {
    const Pts star = {{50, 0}, {80, 95}, {0, 35}, {100, 35}, {20, 95}, {50, 0}};
    const std::vector<std::vector<Pts>> outlines = {
        {rect(0, 0, 100, 100), rect(30, 30, 70, 70)},
        {ring_points(50, 50, 45, 400)},
        {star},
        {rect(0, 0, 100, 100), rect(0, 0, 100, 100)},  // even-odd: nothing is inside
    };
    const unsigned seed = 4242;
    std::mt19937 rng(seed);
    SCOPED_TRACE(seed);
    for (const auto& clips : outlines) expect_same_cuts(hundredth_lines(rng, 3000), clips);
}

// Seeded lines on the hundredths and lines of any coordinates, cut to rectangles with their
// edges on the axes: a work area, one given the other way round, a page off the origin. Line by
// line the rectangle's own cut has the library's count and length wherever the library keeps one
// rule: no point of the line on an edge's line, and no level first or last stretch (on the grid),
// which the library may turn round. Elsewhere every piece lies in the closed rectangle with no
// stretch along an edge. In all, the same count and lengths within 1e-6 relative.
TEST(ClipOpenLines, RectangleCutAgreesWithTheLibrary) {
    const std::vector<Pts> rects = {rect(0, 0, 100, 100), {{100, 20}, {100, 70}, {10.5, 70}, {10.5, 20}, {100, 20}},
                                    rect(12.34, -20.5, 95.5, 60.07)};
    const unsigned seed = 4243;
    std::mt19937 rng(seed);
    SCOPED_TRACE(seed);
    std::uniform_real_distribution<double> anywhere(-30, 130), step(-25, 25);
    const ClipGrid g = cut_grid();
    auto on_grid = [&](double v, double o) { return static_cast<double>(static_cast<long long>((v - o) * g.units)); };
    for (const Pts& r : rects) {
        std::vector<Pts> lines = hundredth_lines(rng, 3000);
        for (int i = 0; i < 3000; ++i) {
            Pts pl = {{anywhere(rng), anywhere(rng)}};
            for (int k = 1 + static_cast<int>(rng() % 5); k > 0; --k) pl.emplace_back(pl.back().x + step(rng), pl.back().y + step(rng));
            lines.push_back(pl);
        }
        // Lines from corner to edge to inside: each point on an edge's line or anywhere.
        double rx[2] = {HUGE_VAL, -HUGE_VAL}, ry[2] = {HUGE_VAL, -HUGE_VAL};
        for (const Cpt& p : r) rx[0] = std::min(rx[0], p.x), rx[1] = std::max(rx[1], p.x), ry[0] = std::min(ry[0], p.y), ry[1] = std::max(ry[1], p.y);
        for (int i = 0; i < 1000; ++i) {
            Pts pl;
            for (int k = 2 + static_cast<int>(rng() % 4); k > 0; --k) {
                const unsigned u = rng() % 4, v = rng() % 4;
                pl.emplace_back(u < 2 ? rx[u] : std::round(anywhere(rng)), v < 2 ? ry[v] : std::round(anywhere(rng)));
            }
            lines.push_back(pl);
        }
        // The rectangle's edges on the grid, and back in mm as the pieces' points come back.
        double gx[2] = {HUGE_VAL, -HUGE_VAL}, gy[2] = {HUGE_VAL, -HUGE_VAL};
        for (const Cpt& p : r) {
            gx[0] = std::min(gx[0], on_grid(p.x, g.ox)), gx[1] = std::max(gx[1], on_grid(p.x, g.ox));
            gy[0] = std::min(gy[0], on_grid(p.y, g.oy)), gy[1] = std::max(gy[1], on_grid(p.y, g.oy));
        }
        const double x0 = gx[0] / g.units + g.ox, x1 = gx[1] / g.units + g.ox;
        const double y0 = gy[0] / g.units + g.oy, y1 = gy[1] / g.units + g.oy;
        size_t own_count = 0, lib_count = 0;
        double own_length = 0, lib_length = 0;
        int touching = 0;
        for (const Pts& line : lines) {
            const std::vector<ClipBoolResult> own = cut({line}, {r}, 0);
            const bool on_edge_line = std::any_of(line.begin(), line.end(), [&](const Cpt& p) {
                const double x = on_grid(p.x, g.ox), y = on_grid(p.y, g.oy);
                return x == gx[0] || x == gx[1] || y == gy[0] || y == gy[1];
            });
            // The first and last stretches on the grid, repeats passed over.
            std::vector<std::pair<double, double>> pts;
            for (const Cpt& p : line)
                if (pts.empty() || pts.back() != std::make_pair(on_grid(p.x, g.ox), on_grid(p.y, g.oy)))
                    pts.emplace_back(on_grid(p.x, g.ox), on_grid(p.y, g.oy));
            const size_t n = pts.size();
            const bool level_end = n >= 2 && (pts[0].second == pts[1].second || pts[n - 2].second == pts[n - 1].second);
            if (on_edge_line || level_end) {
                touching += on_edge_line;
                for (const ClipBoolResult& piece : own) {
                    ASSERT_GE(piece.points.size(), 2u);
                    for (size_t i = 0; i < piece.points.size(); ++i) {
                        const Cpt& p = piece.points[i];
                        EXPECT_TRUE(x0 <= p.x && p.x <= x1 && y0 <= p.y && p.y <= y1);
                        if (i == 0) continue;
                        const Cpt& q = piece.points[i - 1];
                        EXPECT_FALSE(p.x == q.x && p.y == q.y);
                        EXPECT_FALSE((p.x == q.x && (p.x == x0 || p.x == x1)) || (p.y == q.y && (p.y == y0 || p.y == y1)))
                            << "a stretch along an edge";
                    }
                }
                continue;
            }
            const std::vector<ClipBoolResult> lib = cut({line}, {r}, 1);
            expect_like_library(own, lib);
            own_count += own.size(), lib_count += lib.size();
            own_length += total_length(own), lib_length += total_length(lib);
        }
        EXPECT_GT(touching, 500);  // the edge rule was tried
        EXPECT_GT(lib_count, 1000u);
        EXPECT_EQ(own_count, lib_count);
        EXPECT_NEAR(own_length, lib_length, 1e-6 * lib_length);
    }
}

// A coordinate off the grid refuses the whole call, as the library's range does.
TEST(ClipOpenLines, OffTheGridRefusesAll) {
    std::vector<Pts> lines = {{{10, 10}, {20, 20}}, {{1e18, 10}, {20, 20}}};
    std::vector<const Pts*> l = {&lines[0], &lines[1]};
    const Pts area = rect(0, 0, 100, 100);
    std::vector<const Pts*> c = {&area};
    for (int plain : {0, 1}) {
        std::vector<ClipBoolResult> out = {{}};
        EXPECT_EQ(clip_open_lines(l, c, ClipGrid{}, plain, &out), 1);
        EXPECT_TRUE(out.empty());
    }
}

// Each result names its line, and says when it is that whole line, on each of the ways a line is
// cut: to a rectangle, known inside without the library, and by the library.
TEST(ClipOpenLines, ResultsNameTheirLineAndWhetherItIsWhole) {
    const std::vector<Pts> lines = {
        {{-10, 50}, {110, 50}},           // cut at both sides
        {{60, 60}, {64, 60}},             // far from the edges, inside
        {{200, 200}, {210, 200}},         // outside
        {{20, 20}, {30, 25}, {40, 22}},   // inside, up and down
        {{50, 50}, {50, 150}},            // cut at one side
    };
    const std::vector<std::vector<Pts>> clips = {{rect(0, 0, 100, 100)}, {ring_points(50, 50, 58, 64)}};
    for (const auto& clip : clips) {
        for (int plain : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "clip of " << clip[0].size() << " points, plain " << plain);
            const std::vector<ClipBoolResult> out = cut(lines, clip, plain);
            ASSERT_EQ(out.size(), 4u);
            const int line[4] = {0, 1, 3, 4}, whole[4] = {0, 1, 1, 0};
            for (size_t k = 0; k < out.size(); ++k) {
                EXPECT_EQ(out[k].line, line[k]) << k;
                EXPECT_EQ(out[k].whole, whole[k]) << k;
            }
        }
    }
}
