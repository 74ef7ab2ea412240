// Making pieces of outlines nested about one centre, each holding all before it, at 1x, 4x and
// 16x: rings of 72 corners 0.1 mm apart, squares 0.1 mm apart (both the smallest first, the
// order that once cost the square of their count), and flowers of six petals meeting at their
// middle, each petal holding three rings, in rows. Each size prints its time per polyline beside
// that of 1x (linear growth keeps the ratio near 1) and beside a plain pass over the same
// drawing. VORN_BENCH_SHORT=1 runs 1x = 100 polylines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "growth.h"

namespace {

const int kOne = bench_size(2000, 100);

void add_piece(std::vector<Cpt> pts) {
    auto pc = std::make_unique<Cpiece>();
    auto pl = std::make_unique<Cpline>();
    pl->sp = 1;
    pl->points = std::move(pts);
    pl->calc_box(1);
    pc->plines.push_back(std::move(pl));
    theEngine.m_pieces.push_back(std::move(pc));
}

void ring(double x, double y, double r, int corners) {
    std::vector<Cpt> pts;
    for (int k = 0; k < corners; ++k) pts.emplace_back(x + r * std::cos(2 * kPi * k / corners), y + r * std::sin(2 * kPi * k / corners));
    pts.push_back(pts.front());
    add_piece(pts);
}

void nested_rings(int n) {
    for (int i = 0; i < n; ++i) ring(0, 0, 1 + 0.1 * i, 72);
}

void nested_squares(int n) {
    for (int i = 0; i < n; ++i) {
        const double h = 1 + 0.1 * i;
        add_piece({{-h, -h}, {h, -h}, {h, h}, {-h, h}, {-h, -h}});
    }
}

// Flowers 100 mm apart; a petal is a triangle from the middle, its rings within it.
void flowers(int n) {
    for (int f = 0, made = 0; made < n; ++f) {
        const double x = (f % 40) * 100.0, y = (f / 40) * 100.0;
        for (int p = 0; p < 6 && made < n; ++p) {
            const double a = kPi * p / 3, b = a + 0.6;
            add_piece({{x, y}, {x + 40 * std::cos(a), y + 40 * std::sin(a)}, {x + 40 * std::cos(b), y + 40 * std::sin(b)}, {x, y}});
            const double cx = x + 25 * std::cos(a + 0.3), cy = y + 25 * std::sin(a + 0.3);
            for (int k = 0; k < 3; ++k) ring(cx, cy, 1 + k, 24);
            made += 4;
        }
    }
}

const GrowthStep kSteps[] = {
    {"make_piece, nested rings", nested_rings, [] { theEngine.make_piece(); }},
    {"make_piece, nested squares", nested_squares, [] { theEngine.make_piece(); }},
    {"make_piece, petals meeting, rings in them", flowers, [] { theEngine.make_piece(); }},
};

void BM_NestedOutlines(benchmark::State& state) {
    growth_row(state, kSteps[state.range(0)], kOne, static_cast<int>(state.range(1)));
}

BENCHMARK(BM_NestedOutlines)
    ->ArgsProduct({{0, 1, 2}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
