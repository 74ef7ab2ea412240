// The largest projector grid the Draw menu accepts (450 x 450 cells, crosses of arm 40, one
// piece for one head: 811,800 arms), beside two bounds measured in the same run: a bare loop
// that builds as many two-point polylines into one piece (the least any generator of them
// costs) and a plain pass over the grid it drew. VORN_BENCH_SHORT=1 draws 45 x 45.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "bench_size.h"
#include "engine/engine.h"
#include "shapes/draw_shapes.h"
#include "geometry/path_group.h"
#include "plain_pass.h"

namespace {

// The bare loop: arms two-point polylines into one piece, best of three, in ms.
double bare_loop_ms(int arms) {
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        auto t0 = std::chrono::steady_clock::now();
        Cpiece piece;
        piece.plines.reserve(arms);
        for (int k = 0; k < arms; ++k) {
            auto pl = std::make_unique<Cpline>();
            pl->sp = 1;
            pl->points = {Cpt(k, 0), Cpt(k, 40)};
            piece.plines.push_back(std::move(pl));
        }
        benchmark::DoNotOptimize(piece.plines.data());
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

void BM_ProjectorGrid(benchmark::State& state) {
    const int n = bench_size(450, 45);
    Cengine& e = theEngine;
    e.m_beams = 0;
    double best = 1e300;
    int arms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.new_document(nullptr);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        draw_grid(1, 2000, 1000, n, n, 40);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        arms = e.m_pieces.empty() ? 0 : e.m_pieces[0]->count();
    }
    // Beside it, measured in the same run over the grid it drew.
    const double plain = plain_pass_ms();
    e.new_document(nullptr);
    const double bare = bare_loop_ms(arms);
    state.counters["arms"] = arms;
    state.counters["best_ms"] = best;
    state.counters["bare_loop_ms"] = bare;
    state.counters["plain_pass_ms"] = plain;
    state.counters["ratio"] = bare > 0 ? best / bare : 0;
}
BENCHMARK(BM_ProjectorGrid)->Unit(benchmark::kMillisecond);

}  // namespace
