// The consider-other overcut (type 11) on 100,000 closed polygons of 3 to 6 corners packed
// 9 mm apart, close enough that many overshoots reach a neighbour, beside a plain pass over
// the same drawing that reads every vertex and recomputes every box: the least any
// drawing-wide step costs. The marking asks only the polylines near each overshoot; the
// operation's tests check it against the plain overshoot test. VORN_BENCH_SHORT=1 runs 1,000.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench_size.h"
#include "drawings.h"
#include "engine/engine.h"
#include "plain_pass.h"
#include "geometry/path_group.h"

namespace {

std::vector<std::unique_ptr<Cpiece>> drawing() {
    const int n = bench_size(100000, 1000);
    const int columns = static_cast<int>(std::sqrt(static_cast<double>(n)));
    std::mt19937 rng(20);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::unique_ptr<Cpiece>> pieces;
    pieces.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double cx = (i % columns) * 9.0 + 3 * u(rng), cy = (i / columns) * 9.0 + 3 * u(rng);
        const double r = 2 + 3 * u(rng), a0 = u(rng) * 6.28;
        const int sides = 3 + i % 4;
        Cpline pl;
        pl.sp = 3;
        for (int k = 0; k <= sides; ++k) {
            const double a = a0 + k * 6.2831853071796 / sides;
            pl.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
        }
        pl.points.back() = pl.points.front();
        pl.calc_box(1);
        pieces.push_back(std::make_unique<Cpiece>(pl));
    }
    return pieces;
}

void load(const std::vector<std::unique_ptr<Cpiece>>& d) {
    load_copy(d, false);
    theEngine.m_overcut_dist = -3.5;
    theEngine.m_up_angle = 60;
    theEngine.m_near_dist = 0.01;
}

void BM_PlainPass(benchmark::State& state) {
    load(drawing());
    for (auto _ : state) plain_pass();
    state.counters["polylines"] = static_cast<double>(theEngine.piece_count());
    theEngine.new_document(nullptr);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_OvercutConsiderOther(benchmark::State& state) {
    const auto src = drawing();
    int plines = 0;
    // One run first: the heap grows to the size of the result once, outside the timing.
    load(src);
    theEngine.overcut(11, 0, 0);
    theEngine.new_document(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        load(src);
        state.ResumeTiming();
        theEngine.overcut(11, 0, 0);
        state.PauseTiming();
        plines = theEngine.count_plines(0);
        theEngine.new_document(nullptr);
        state.ResumeTiming();
    }
    state.counters["polylines"] = static_cast<double>(src.size());
    state.counters["after"] = plines;  // split-off pieces show how much the overshoots reached
}
BENCHMARK(BM_OvercutConsiderOther)->Unit(benchmark::kMillisecond);

}  // namespace
