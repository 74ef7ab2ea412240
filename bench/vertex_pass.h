// The bound the measures of one long path are shown beside: one loop that reads every vertex
// of the path (coordinates and bulge summed), the least any pass over it costs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "geometry/pline.h"

// The best of three loops over the path's vertices, in ms.
inline double vertex_pass_ms(const Cpline& pl) {
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        auto t0 = std::chrono::steady_clock::now();
        double sum = 0;
        for (const Cpt& v : pl.points) sum += v.x + v.y + v.bulge;
        benchmark::DoNotOptimize(sum);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The case's time per iteration (the Time column) stands beside this bound, taken in the same run.
inline void set_vertex_pass(benchmark::State& state, const Cpline& pl) {
    state.counters["vertex_pass_ms"] = vertex_pass_ms(pl);
}
