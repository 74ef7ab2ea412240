// Open lines cut to clip outlines: the path that leaves the library out for lines it need not
// see gives, line for line and vertex for vertex, what the library gives for each line alone.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/clip.h"
#include "geometry/pt.h"

namespace {

using Pts = std::vector<Cpt>;

Pts rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}}; }

Pts circle(double cx, double cy, double r, int n) {
    Pts pts;
    for (int i = 0; i < n; ++i) pts.emplace_back(cx + r * std::cos(2 * kPi * i / n), cy + r * std::sin(2 * kPi * i / n));
    return pts;
}

std::vector<ClipBoolResult> cut(const std::vector<Pts>& lines, const std::vector<Pts>& clips, int plain) {
    std::vector<const Pts*> l, c;
    for (const Pts& p : lines) l.push_back(&p);
    for (const Pts& p : clips) c.push_back(&p);
    ClipGrid grid;
    grid.units = 100;
    grid.ox = -31;
    grid.oy = -41;
    std::vector<ClipBoolResult> out;
    EXPECT_EQ(clip_open_lines(l, c, grid, plain, &out), 0);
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

struct Case {
    const char* name;
    Pts line;
    int results;  // pieces the work area 0..100 leaves of it; -1 where the library decides an edge case
};

const Case kWorkAreaCases[] = {
    {"inside, climbing", {{10, 10}, {20, 30}, {25, 60}}, 1},
    {"inside, falling", {{40, 90}, {35, 50}, {60, 20}, {61, 19.5}}, 1},
    {"inside, zigzag", {{10, 10}, {20, 30}, {30, 10}, {40, 30}}, 1},
    {"inside, level", {{70, 50}, {20, 50}}, 1},
    {"inside, level then climbing", {{20, 50}, {70, 50}, {80, 60}}, 1},
    {"inside, upright", {{50, 5}, {50, 95}}, 1},
    {"inside, repeated points", {{10, 10}, {10, 10}, {20, 20}, {20, 20.001}, {30, 35}}, 1},
    {"inside, back over itself", {{10, 10}, {20, 20}, {10, 10}}, 1},
    {"inside, one point", {{50, 50}}, 0},
    {"inside, one point twice", {{50, 50}, {50, 50}}, 0},
    {"outside, left", {{-20, 10}, {-10, 90}}, 0},
    {"outside, around a corner", {{-10, 50}, {-10, 110}, {50, 110}}, 0},
    {"crossing once", {{50, 50}, {150, 60}}, 1},
    {"crossing twice", {{-20, 30}, {50, 37}, {120, 30}}, 1},
    {"in, out and in again", {{10, 50}, {50, 120}, {90, 50}}, 2},
    {"touching with its end", {{50, 50}, {100, 50}}, 1},
    {"touching from outside", {{150, 50}, {100, 50}}, -1},
    {"touching at a corner", {{-10, 10}, {0, 0}, {10, -10}}, -1},
    {"lying on an edge", {{20, 0}, {80, 0}}, -1},
    {"lying on an edge and going on", {{0, 20}, {0, 80}, {50, 80}}, -1},
    {"near an edge, inside", {{0.01, 20}, {0.02, 80}}, 1},
    {"near an edge, outside", {{-0.01, 20}, {-0.02, 80}}, 0},
};

}  // namespace

TEST(ClipOpenLines, WorkAreaCases) {
    const std::vector<Pts> area = {rect(0, 0, 100, 100)};
    for (const Case& c : kWorkAreaCases) {
        SCOPED_TRACE(c.name);
        if (c.results >= 0) {
            EXPECT_EQ(cut({c.line}, area, 1).size(), static_cast<size_t>(c.results));
        }
        expect_same_cuts({c.line}, area);
    }
}

// Seeded lines over and around outlines whose edges the cells file: a square with a square hole
// (even-odd), a polygon of many edges, a star crossing itself. Coordinates on the grid's own
// hundredths, so that lines touch and lie on edges; level, upright and repeated points.
TEST(ClipOpenLines, SeededLinesOnSeveralOutlines) {
    const Pts star = {{50, 0}, {80, 95}, {0, 35}, {100, 35}, {20, 95}, {50, 0}};
    const std::vector<std::vector<Pts>> outlines = {
        {rect(0, 0, 100, 100), rect(30, 30, 70, 70)},
        {circle(50, 50, 45, 400)},
        {star},
        {rect(0, 0, 100, 100), rect(0, 0, 100, 100)},  // even-odd: nothing is inside
        {rect(0, 0, 100, 100)},                         // a work area: cut without the library
        {{{100, 20}, {100, 70}, {10.5, 70}, {10.5, 20}, {100, 20}}},  // the other way round
    };
    const unsigned seed = 4242;
    std::mt19937 rng(seed);
    SCOPED_TRACE(seed);
    for (const auto& clips : outlines) {
        std::vector<Pts> lines;
        for (int i = 0; i < 3000; ++i) {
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
        expect_same_cuts(lines, clips);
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
