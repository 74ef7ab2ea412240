// Sorting the piece list of a large drawing: 100,000 pieces of 10 vertices scattered over a
// 4 m square (VORN_BENCH_SHORT=1: 2,000 pieces). Each figure is shown beside a plain pass over
// the same drawing (every vertex read, every box recomputed) measured in the same run, and
// beside the undo snapshot that opening the command's edit takes. Then the sorts that once grew
// with the square of their input, each at 1x, 4x and 16x (VORN_BENCH_SHORT=1: 1x = 100
// polylines; growth.h): the bar sort on a rack of bars, the inner sort it runs, on one piece
// of many strokes, and the chain sorts on pieces that all start at one point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "growth.h"
#include "plain_pass.h"
#include "geometry/path_group.h"

namespace {

int piece_total() {
    const char* s = std::getenv("VORN_BENCH_SHORT");
    return s && *s && *s != '0' ? 2000 : 100000;
}

// Small closed decagons of pens 1 to 3, one in a hundred a registration mark.
std::vector<std::unique_ptr<Cpiece>> drawing() {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(0, 4000), size(3, 15);
    std::vector<std::unique_ptr<Cpiece>> v;
    const int n = piece_total();
    v.reserve(n);
    for (int t = 0; t < n; ++t) {
        Cpline pl;
        double cx = pos(rng), cy = pos(rng), r = size(rng), a0 = pos(rng);
        for (int k = 0; k < 9; ++k) pl.points.emplace_back(cx + r * std::cos(a0 + k * 0.7), cy + r * std::sin(a0 + k * 0.7));
        pl.points.push_back(pl.points.front());
        pl.sp = t % 100 == 0 ? 7 : 1 + static_cast<int>(rng() % 3);
        pl.selected = t % 2;
        auto p = std::make_unique<Cpiece>(pl);
        p->tag = t;
        v.push_back(std::move(p));
    }
    return v;
}

const std::vector<std::unique_ptr<Cpiece>>& master() {
    static const auto m = drawing();
    return m;
}

void load_drawing() {
    theEngine.m_pieces.clear();
    for (const auto& p : master()) theEngine.m_pieces.push_back(std::make_unique<Cpiece>(*p));
    theEngine.m_pending_edit = 0;
    theEngine.reset_undo();
}

// Back to the seeded state without reallocating the drawing: the list order by tag, and the
// vertices of every polyline a sort reversed copied back into their own storage.
void restore_drawing() {
    auto& v = theEngine.m_pieces;
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a->tag < b->tag; });
    for (size_t i = 0; i < v.size(); ++i) {
        Cpline& pl = v[i]->at(0);
        const Cpline& m = master()[i]->at(0);
        if (pl.points.front().x != m.points.front().x || pl.points.front().y != m.points.front().y)
            std::copy(m.points.begin(), m.points.end(), pl.points.begin());
    }
    theEngine.m_pending_edit = 0;
    theEngine.reset_undo();
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void run(benchmark::State& state, const std::function<int()>& sort) {
    load_drawing();
    const double plain = plain_pass_ms();
    // The undo snapshot the first change of a command takes (the whole drawing copied): part
    // of every figure below, shown on its own as well.
    auto t_edit = std::chrono::steady_clock::now();
    theEngine.begin_edit(1);
    const double edit = ms_since(t_edit);
    restore_drawing();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore_drawing();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sort());
        total += ms_since(t0);
    }
    double mean = total / static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(theEngine.m_pieces.size());
    state.counters["sort_ms"] = mean;
    state.counters["plain_ms"] = plain;
    state.counters["ratio"] = mean / plain;
    state.counters["edit_ms"] = edit;
}

void BM_PlainPass(benchmark::State& state) {
    load_drawing();
    for (auto _ : state) benchmark::DoNotOptimize(plain_pass_ms());
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NearSort(benchmark::State& state) {
    run(state, [] { return theEngine.sort_pieces_near(0, 6, 1, 1); });
}
BENCHMARK(BM_NearSort)->Unit(benchmark::kMillisecond);

void BM_Directional(benchmark::State& state) {
    int mode = static_cast<int>(state.range(0));
    run(state, [mode] { return theEngine.sort_pieces_directional(mode, 6, 1); });
}
BENCHMARK(BM_Directional)->Arg(1)->Arg(101)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Zones(benchmark::State& state) {
    int type = static_cast<int>(state.range(0));
    run(state, [type] { return theEngine.sort_pieces_zones(type, 40, 1); });
}
BENCHMARK(BM_Zones)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);  // Z rows, S rows

void BM_OrderFirst(benchmark::State& state) {
    run(state, [] { return theEngine.order_first(); });
}
BENCHMARK(BM_OrderFirst)->Unit(benchmark::kMillisecond);

void BM_OrderLast(benchmark::State& state) {
    run(state, [] { return theEngine.order_last(); });
}
BENCHMARK(BM_OrderLast)->Unit(benchmark::kMillisecond);

// ---- Growth ----

const int kGrowthOne = bench_size(2000, 100);

void add_stroke(double x0, double y0, double x1, double y1) {
    Cpline pl;
    pl.points = {{x0, y0}, {x1, y1}};
    pl.sp = 1;
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
}

// Cells of 40 mm, each with a vertical and a horizontal bar set off a little at random (so no
// two are collinear), every bar a piece of its own and the pieces in shuffled order, as a file
// of bars drawn in any order reads.
void bar_rack(int n) {
    std::mt19937 rng(41);
    std::uniform_real_distribution<double> jitter(0, 1);
    const int side = static_cast<int>(std::ceil(std::sqrt(n / 2.0)));
    for (int c = 0; 2 * c < n; ++c) {
        const double x0 = 40.0 * (c % side) + jitter(rng), y0 = 40.0 * (c / side) + jitter(rng);
        add_stroke(x0 + 5, y0 + 5, x0 + 5, y0 + 35);
        add_stroke(x0 + 10, y0 + 20, x0 + 35, y0 + 20);
    }
    std::shuffle(theEngine.m_pieces.begin(), theEngine.m_pieces.end(), rng);
}

// One piece of short strokes scattered over a square that grows with the count (about one a
// 10 mm x 10 mm), in the order they were made.
void stroke_piece(int n) {
    std::mt19937 rng(42);
    const double side = 10 * std::sqrt(static_cast<double>(n));
    std::uniform_real_distribution<double> at(0, side), step(-3, 3);
    auto pc = std::make_unique<Cpiece>();
    for (int i = 0; i < n; ++i) {
        auto pl = std::make_unique<Cpline>();
        const double x = at(rng), y = at(rng);
        pl->points = {{x, y}, {x + step(rng), y + step(rng)}};
        pl->sp = 1;
        pl->selected = 1;
        pl->calc_box(1);
        pc->plines.push_back(std::move(pl));
    }
    theEngine.m_pieces.push_back(std::move(pc));
}

// Pieces that go out along a ray left of the origin and back, each a piece of its own, as the
// read cuts a polyline that keeps returning to one point: every cut starts and ends at the
// origin, and all share the box edge x = 0.
void returns_to_one_point(int n) {
    for (int i = 0; i < n; ++i) {
        const double a = kPi / 2 + std::fmod(i * 2.399963, kPi), r = 500 + i % 7 * 25;
        Cpline pl;
        pl.points = {{0, 0}, {std::round(r * std::cos(a)), std::round(r * std::sin(a))}, {0, 0}};
        pl.sp = 1;
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
    }
}

const GrowthStep kGrowth[] = {
    {"sort_bars, a rack of bars", bar_rack, [] { theEngine.sort_bars(0, 0, 0); }},
    {"inner sort 5 (lowest first, as the bar sort), one piece of strokes", stroke_piece,
     [] { theEngine.sort_key_ops(5, theEngine.m_sort_weight, 1, 0); }},
    {"inner sort 14 (highest first), one piece of strokes", stroke_piece,
     [] { theEngine.sort_key_ops(14, theEngine.m_sort_weight, 1, 0); }},
    {"directional sort 1 (by right edges), pieces from one point", returns_to_one_point,
     [] { theEngine.sort_pieces_directional(1, 6, 1); }},
    {"directional sort 201 (from the corner, by upper right), pieces from one point", returns_to_one_point,
     [] { theEngine.sort_pieces_directional(201, 6, 1); }},
    {"near sort, pieces from one point", returns_to_one_point, [] { theEngine.sort_pieces_near(0, 6, 1, 1); }},
};

void BM_SortGrowth(benchmark::State& state) {
    growth_row(state, kGrowth[state.range(0)], kGrowthOne, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_SortGrowth)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 4, 16}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace
