// Rows that time a step at 1x, 4x and 16x of its input, for the steps that once grew with its
// square: each size prints its time per polyline beside that of 1x (linear growth keeps the
// ratio near 1) and beside a plain pass over the same drawing (plain_pass.h), the least any
// step over it costs.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "engine/engine.h"
#include "plain_pass.h"

struct GrowthStep {
    const char* name;
    void (*make)(int);  // puts a drawing of about n polylines into the engine
    void (*run)();
};

// The step on a fresh drawing made for one * times polylines, the best of the state's
// iterations; the 1x figure it is set beside is the same step's, kept by name.
inline void growth_row(benchmark::State& state, const GrowthStep& s, int one, int times) {
    static std::map<std::string, double> at_one;  // ns per polyline at 1x
    Cengine& e = theEngine;
    double best = 1e300, plain = 0;
    int polylines = 0, left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        e.new_document(nullptr);
        s.make(one * times);
        polylines = e.count_plines(0);
        plain = plain_pass_ms();
        e.m_pending_edit = 0;
        e.reset_undo();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        s.run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        left = e.count_plines(0);
        e.new_document(nullptr);
        state.ResumeTiming();
    }
    const double ns = best * 1e6 / polylines;
    if (times == 1) at_one[s.name] = ns;
    const double first = at_one.count(s.name) ? at_one[s.name] : ns;
    state.counters["polylines"] = polylines;
    state.counters["left"] = left;
    state.counters["ns_per_polyline"] = ns;
    state.counters["growth_of_linear"] = ns / first;
    state.counters["plain_pass_ms"] = plain;
    std::printf("%s at %dx (%d polylines): %.1f ms, %.0f ns a polyline = %.2f x the 1x figure (linear: 1); "
                "%.0f x a plain pass over the drawing (%.2f ms)\n",
                s.name, times, polylines, best, ns, ns / first, best / plain, plain);
}
