// Inner sort by nearest next start on one piece of 100,000 polylines (1,000,000 vertices),
// beside a plain pass over the same piece that reads every vertex and recomputes every box:
// the sort should stay within a small multiple of that pass. VORN_BENCH_SHORT=1 runs a piece
// of 2,000 polylines.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

constexpr int kVerticesPer = 10;

int polyline_count() {
    const char* s = std::getenv("VORN_BENCH_SHORT");
    return s && std::string(s) == "1" ? 2000 : 100000;
}

// Short zig-zags scattered over a square whose side grows with the count (about one stroke
// per 40 mm x 40 mm), seeded so every run sorts the same piece.
const Cpiece& scattered_piece() {
    static const Cpiece piece = [] {
        const int n = polyline_count();
        const double side = 40 * std::sqrt(static_cast<double>(n));
        std::mt19937 rng(20261212);
        std::uniform_real_distribution<double> at(0, side), step(-3, 3);
        Cpiece pc;
        for (int i = 0; i < n; ++i) {
            auto pl = std::make_unique<Cpline>();
            double x = at(rng), y = at(rng);
            for (int k = 0; k < kVerticesPer; ++k) {
                pl->points.emplace_back(x, y);
                x += 1 + std::abs(step(rng)), y += step(rng);
            }
            pl->sp = 3;
            pc.plines.push_back(std::move(pl));
        }
        return pc;
    }();
    return piece;
}

void BM_SortNearestStart(benchmark::State& state) {
    const Cpiece& src = scattered_piece();
    for (auto _ : state) {
        state.PauseTiming();
        Cpiece pc = src;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pc.sort_inner(0, 6, 1));
        state.PauseTiming();
        theEngine.end_edit(0);
        pc.plines.clear();  // freed outside the timing
        state.ResumeTiming();
    }
    state.counters["polylines"] = src.count();
    state.counters["vertices"] = src.count_points();
}
BENCHMARK(BM_SortNearestStart)->Unit(benchmark::kMillisecond);

// The bound: one loop over every vertex of the same piece, recomputing every polyline's box.
void BM_PlainPass(benchmark::State& state) {
    Cpiece pc = scattered_piece();
    for (auto _ : state) {
        double sum = 0;
        for (auto& pl : pc.plines) {
            pl->calc_box(1);
            for (const Cpt& p : pl->points) sum += p.x + p.y;
            sum += pl->min_x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["polylines"] = pc.count();
    state.counters["vertices"] = pc.count_points();
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

}  // namespace
