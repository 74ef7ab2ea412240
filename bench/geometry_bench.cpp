// Polyline measures on a path of 1,000,000 vertices (10,000 with VORN_BENCH_SHORT=1): length,
// box, direction, area, arcs counted, the closed test and a copy, the costs every operation over
// a large drawing pays. Each stands beside vertex_pass_ms, one bare loop over the same vertices
// in the same run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "geometry/pline.h"
#include "bench_size.h"
#include "vertex_pass.h"

namespace {

const int kVertices = bench_size(1000000, 10000);

// A closed wavy ring: every vertex turns, and every hundredth segment is an arc.
const Cpline& big_ring() {
    static const Cpline ring = [] {
        Cpline pl;
        pl.points.reserve(kVertices);
        for (int i = 0; i < kVertices - 1; ++i) {
            double a = 2 * kPi * i / (kVertices - 1);
            double r = 1000 + 5 * std::sin(a * 997);
            pl.points.emplace_back(r * std::cos(a), r * std::sin(a), i % 100 == 50 ? 0.01 : 0.0);
        }
        pl.points.push_back(pl.points.front());
        pl.points.back().bulge = 0;
        return pl;
    }();
    return ring;
}

void BM_Length(benchmark::State& state) {
    const Cpline& pl = big_ring();
    for (auto _ : state) benchmark::DoNotOptimize(pl.length());
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_Length)->Unit(benchmark::kMillisecond);

void BM_CalcBox(benchmark::State& state) {
    Cpline pl = big_ring();
    for (auto _ : state) benchmark::DoNotOptimize(pl.calc_box(1));
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_CalcBox)->Unit(benchmark::kMillisecond);

void BM_Direction(benchmark::State& state) {
    Cpline pl = big_ring();
    for (auto _ : state) benchmark::DoNotOptimize(pl.direction());
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_Direction)->Unit(benchmark::kMillisecond);

void BM_Area(benchmark::State& state) {
    const Cpline& pl = big_ring();
    for (auto _ : state) benchmark::DoNotOptimize(pl.area());
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_Area)->Unit(benchmark::kMillisecond);

void BM_CountArcs(benchmark::State& state) {
    Cpline pl = big_ring();
    for (auto _ : state) benchmark::DoNotOptimize(pl.count_arcs());
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_CountArcs)->Unit(benchmark::kMillisecond);

void BM_IsClosed(benchmark::State& state) {
    Cpline pl = big_ring();
    for (auto _ : state) benchmark::DoNotOptimize(pl.is_closed(0));
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_IsClosed);

void BM_Copy(benchmark::State& state) {
    const Cpline& pl = big_ring();
    for (auto _ : state) {
        Cpline copy(pl);
        benchmark::DoNotOptimize(copy.points.data());
    }
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond);

}  // namespace
