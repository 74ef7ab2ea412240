// The bound the drawing-wide operations are shown beside: one loop over the engine's drawing
// that reads every vertex and recomputes every polyline's box, the least any such step costs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "engine/engine.h"
#include "geometry/path_group.h"

inline void plain_pass() {
    double sum = 0;
    for (auto& pc : theEngine.m_pieces)
        for (auto& p : pc->plines) {
            p->calc_box(1);
            for (const Cpt& v : p->points) sum += v.x + v.y;
        }
    benchmark::DoNotOptimize(sum);
}

// The best of three passes, in ms.
inline double plain_pass_ms() {
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        auto t0 = std::chrono::steady_clock::now();
        plain_pass();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}
