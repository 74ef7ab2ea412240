// Linking loose ends inside one piece of 100,000 polylines (1,000,000 vertices), beside a plain
// pass over the same piece that reads every vertex and recomputes every box: the least any
// step over the piece costs. VORN_BENCH_SHORT=1 runs 1,000 polylines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "bench_size.h"

namespace {

int plines_wanted() { return bench_size(100000, 1000); }

// Rows of strokes of 10 vertices; each stroke starts 0.5 mm after the one before it ends, so
// every row links into one path. Strokes lie in the piece in a shuffled (seeded) order.
Cpiece strokes() {
    const int n = plines_wanted();
    constexpr int kPerRow = 100;
    std::vector<std::unique_ptr<Cpline>> v;
    v.reserve(n);
    for (int i = 0; i < n; ++i) {
        auto pl = std::make_unique<Cpline>();
        pl->sp = 3;
        double x0 = (i % kPerRow) * 10.0, y0 = (i / kPerRow) * 5.0;
        for (int k = 0; k < 10; ++k) pl->points.emplace_back(x0 + k, y0 + (k % 2) * 0.3);
        pl->points.back().x = x0 + 9.5;
        pl->calc_box(1);
        v.push_back(std::move(pl));
    }
    std::mt19937 rng(7);
    std::shuffle(v.begin(), v.end(), rng);
    Cpiece pc;
    pc.plines = std::move(v);
    return pc;
}

void BM_PlainPass(benchmark::State& state) {
    Cpiece pc = strokes();
    for (auto _ : state) {
        double sum = 0;
        for (auto& p : pc.plines) {
            p->calc_box(1);
            for (const Cpt& v : p->points) sum += v.x + v.y;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["polylines"] = static_cast<double>(pc.count());
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_LinkGaps(benchmark::State& state) {
    const Cpiece src = strokes();
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Cpiece pc(src);
        state.ResumeTiming();
        pc.link_gaps(0, 2.0, 0, 3.1415926535898, 0);
        left = pc.count();
        state.PauseTiming();
        pc.clear();
        state.ResumeTiming();
    }
    state.counters["polylines"] = static_cast<double>(src.count());
    state.counters["left"] = left;
}
BENCHMARK(BM_LinkGaps)->Unit(benchmark::kMillisecond);

}  // namespace
