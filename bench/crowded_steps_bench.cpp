// The after-open steps that once grew with the square of a crowded drawing, each at 1x, 4x and
// 16x its input: linking strokes that all start at one point (IN;SP1; then PU0,0;PD9,9; over and
// over), deleting a square repeated over and over, making pieces of closed walks lying over
// each other (rows of tiles of the same density), straightening zigzags among outlines and
// strokes, each turn's overshoot tested against the other lines, and breaking I notches off
// outline tails that each ask whether another path starts at their corner. Each size prints its
// time per polyline beside that of 1x (linear growth keeps the ratio near 1) and beside a plain
// pass over the same drawing (plain_pass.h), the least any step over it costs. VORN_BENCH_SHORT=1
// runs 1x = 200 polylines.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "growth.h"

namespace {

const int kOne = bench_size(5000, 200);

void add_piece(std::vector<Cpt> pts, int sp = 1) {
    auto pc = std::make_unique<Cpiece>();
    auto pl = std::make_unique<Cpline>();
    pl->sp = sp;
    pl->points = std::move(pts);
    pl->calc_box(1);
    pc->plines.push_back(std::move(pl));
    theEngine.m_pieces.push_back(std::move(pc));
}

// 40 plotter units a millimetre, as the HPGL reader makes them.
void strokes_from_one_point(int n) {
    for (int i = 0; i < n; ++i) add_piece({{0, 0}, {9 / 40.0, 9 / 40.0}});
}

void repeated_squares(int n) {
    for (int i = 0; i < n; ++i) add_piece({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
}

// Tiles of 100 x 100 mm, each with 40 closed walks of 12 steps lying over each other and 40
// short lines among them: a larger drawing is more tiles, not a denser one.
void overlapping_walks(int n) {
    std::mt19937 rng(85);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int tile = 0; 80 * tile < n; ++tile) {
        const double x0 = (tile % 20) * 100.0, y0 = (tile / 20) * 100.0;
        for (int k = 0; k < 40; ++k) {
            std::vector<Cpt> walk;
            double x = x0 + real(20, 80), y = y0 + real(20, 80);
            for (int s = 0; s < 12; ++s) {
                walk.emplace_back(x, y);
                x += real(-15, 15), y += real(-15, 15);
            }
            walk.push_back(walk.front());
            add_piece(walk);
            const double a = x0 + real(10, 90), b = y0 + real(10, 90);
            add_piece({{a, b}, {a + real(1, 4), b + real(0, 1)}});
        }
    }
}

// Tiles of 100 x 100 mm, each with 20 zigzags of short legs and sharp turns, 10 closed outlines
// about them and 10 strokes across: every turn's overshoot is tested against its neighbours.
void corners_in_tiles(int n) {
    std::mt19937 rng(29);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    for (int tile = 0; 40 * tile < n; ++tile) {
        const double x0 = (tile % 20) * 100.0, y0 = (tile / 20) * 100.0;
        for (int k = 0; k < 20; ++k) {
            std::vector<Cpt> zigzag;
            double x = x0 + real(10, 70), y = y0 + real(10, 90);
            for (int s = 0; s < 10; ++s) {
                zigzag.emplace_back(x, y);
                x += real(0.5, 4), y += (s % 2 ? 1 : -1) * real(0.5, 4);
            }
            add_piece(zigzag, 2);  // a cutting pen: straightened
        }
        for (int k = 0; k < 10; ++k) {
            std::vector<Cpt> outline;
            const double cx = x0 + real(15, 85), cy = y0 + real(15, 85), r = real(3, 12);
            for (int s = 0; s < 12; ++s)
                outline.emplace_back(cx + r * std::cos(s * kPi / 6), cy + r * std::sin(s * kPi / 6));
            outline.push_back(outline.front());
            add_piece(outline);
            const double a = x0 + real(5, 95), b = y0 + real(5, 95);
            add_piece({{a, b}, {a + real(-10, 10), b + real(-10, 10)}});
        }
    }
}

// Outlines (pen 3) whose last 5 mm turn square at the corner, in rows of a hundred; every other
// one has a line starting 0.1 mm from its corner, so half the tails break and half ask in vain
// (the search of the whole drawing the plain loop made for each).
void outline_tails(int n) {
    for (int k = 0, made = 0; made < n; ++k) {
        const double x = (k % 100) * 40.0, y = (k / 100) * 20.0;
        add_piece({{x, y}, {x + 20, y}, {x + 20, y + 10}, {x + 15, y + 10}}, 3);
        ++made;
        if (k % 2 == 0 && made < n) {
            add_piece({{x + 20.1, y + 10}, {x + 30, y + 10}}, 4);
            ++made;
        }
    }
}

const GrowthStep kSteps[] = {
    {"link_gaps_all, strokes from one point", strokes_from_one_point,
     [] { theEngine.link_gaps_all(theEngine.m_near_dist, kPi, 0, 0); }},
    {"del_repeat_plines, one square repeated", repeated_squares,
     [] { theEngine.del_repeat_plines(theEngine.m_overlap_dist, 0, 0, 0.0); }},
    {"make_piece, overlapping closed walks", overlapping_walks, [] { theEngine.make_piece(); }},
    {"straighten, looking at the other lines", corners_in_tiles, [] {
         theEngine.m_consider_other = 1;
         theEngine.straighten(3.85);
     }},
    {"break_i_notch, outline tails", outline_tails, [] { theEngine.break_i_notch(0); }},
};

void BM_CrowdedStep(benchmark::State& state) {
    growth_row(state, kSteps[state.range(0)], kOne, static_cast<int>(state.range(1)));
}

BENCHMARK(BM_CrowdedStep)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
