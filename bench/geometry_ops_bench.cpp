// Geometry operations on paths of 1,000,000 vertices (10,000 with VORN_BENCH_SHORT=1): point in
// polygon through the integer grid, near-point removal, arc flattening and the area of a path of
// arcs, the steps readers and picking run on every file. Each stands beside vertex_pass_ms, one
// bare loop over the same path's vertices in the same run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/engine.h"
#include "geometry/pline.h"
#include "bench_size.h"
#include "vertex_pass.h"

namespace {

const int kVertices = bench_size(1000000, 10000);

// A closed wavy ring of radius about 1000 mm.
Cpline ring() {
    Cpline pl;
    pl.points.reserve(kVertices);
    for (int i = 0; i < kVertices - 1; ++i) {
        double a = 2 * kPi * i / (kVertices - 1);
        double r = 1000 + 5 * std::sin(a * 997);
        pl.points.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    pl.points.push_back(pl.points.front());
    return pl;
}

// A staircase of 1 mm steps in which every tenth step is an arc of 45 degrees (radius 1.3 mm).
Cpline arc_path() {
    Cpline pl;
    pl.points.reserve(kVertices);
    for (int i = 0; i < kVertices; ++i) pl.points.emplace_back(i, (i / 2) % 2, i % 10 == 5 ? 0.2 : 0.0);
    return pl;
}

// An open zigzag whose every other step is shorter than the near distance.
Cpline near_path() {
    Cpline pl;
    pl.points.reserve(kVertices);
    double x = 0;
    for (int i = 0; i < kVertices; ++i) {
        x += i % 2 ? 0.05 : 1.0;
        pl.points.emplace_back(x, i % 4 < 2 ? 0.0 : 0.5);
    }
    return pl;
}

void BM_PointInPolygon(benchmark::State& state) {
    Cpline pl = ring();
    for (auto _ : state) benchmark::DoNotOptimize(pl.point_in_polygon(3, 4));
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_PointInPolygon)->Unit(benchmark::kMillisecond);

void BM_DeleteNear(benchmark::State& state) {
    const Cpline src = near_path();
    for (auto _ : state) {
        state.PauseTiming();
        Cpline pl = src;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pl.delete_near(0.2));
    }
    set_vertex_pass(state, src);
}
BENCHMARK(BM_DeleteNear)->Unit(benchmark::kMillisecond);

void BM_SmashArcs(benchmark::State& state) {
    const Cpline src = arc_path();
    for (auto _ : state) {
        state.PauseTiming();
        Cpline pl = src;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pl.smash_arcs(0));
    }
    set_vertex_pass(state, src);
}
BENCHMARK(BM_SmashArcs)->Unit(benchmark::kMillisecond);

void BM_FlattenedArea(benchmark::State& state) {
    const Cpline pl = arc_path();
    for (auto _ : state) benchmark::DoNotOptimize(pl.area());
    set_vertex_pass(state, pl);
}
BENCHMARK(BM_FlattenedArea)->Unit(benchmark::kMillisecond);

}  // namespace
