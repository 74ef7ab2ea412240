// Drawings whose cost once grew with the square of their size, each at 1x, 4x and 16x:
// - linking all gaps of rays from one point (n rays of seeded directions and lengths, every
//   start at the origin), 1,000, 4,000 and 16,000 rays;
// - removing the repeats among the same rays (a quarter of them share the cell of their box's
//   lower corner);
// - linking all gaps of a fan: as many strokes, each from a start of its own on the 0.025 mm
//   grid within 0.2 mm of the origin, so that starts lie within the gap of one another without
//   meeting;
// - linking all gaps of a fan whose strokes come in pairs with one far end, so that each pair
//   joined end to end leaves its new end among the starts;
// - making pieces of a crowded sheet: n closed outlines of 24 to 60 points with as many curves
//   of 20 points, scattered over one 720 x 710 mm field, 1,000, 4,000 and 16,000 of each.
// "growth" is each case's processor time (the least of the runs) over the 1x case's, printed
// beside "linear" (4, 16), and each beside "plain_pass_ms", one pass over the same drawing that
// reads every vertex. VORN_BENCH_SHORT=1 runs 250, 1,000 and 4,000.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "plain_pass.h"
#include "platform/heap.h"

namespace {

double cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int base_size() { return bench_size(1000, 250); }

void add(Cengine& e, std::vector<Cpt> points) {
    Cpline pl;
    pl.sp = 1;
    pl.points = std::move(points);
    e.add_pline(pl);
}

void load_rays(int n) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * unit(rng), r = 10 + 9990 * unit(rng);
        add(e, {{0, 0}, {r * std::cos(a), r * std::sin(a)}});
    }
    e.end_edit(20);
}

// A start on the 0.025 mm grid within 0.2 mm of the origin.
Cpt fan_start(std::mt19937& rng) {
    std::uniform_int_distribution<int> step(-8, 8);
    int sx, sy;
    do sx = step(rng), sy = step(rng);
    while (sx * sx + sy * sy > 64);
    return {sx * 0.025, sy * 0.025};
}

void load_fan(int n) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < n; ++k) {
        const Cpt s = fan_start(rng);
        const double x = s.x, y = s.y, a = 2 * M_PI * unit(rng), r = 10 + 990 * unit(rng);
        add(e, {{x, y}, {x + r * std::cos(a), y + r * std::sin(a)}});
    }
    e.end_edit(20);
}

// Strokes in pairs from starts on the fan's grid whose far ends meet exactly: joined end to end,
// each pair leaves its new end at a start, where the ends of the pairs joined before gather.
void load_meeting_fan(int n) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < n / 2; ++k) {
        const Cpt a = fan_start(rng), b = fan_start(rng);
        const double t = 2 * M_PI * unit(rng), r = 10 + 990 * unit(rng);
        const Cpt far{a.x + r * std::cos(t), a.y + r * std::sin(t)};
        add(e, {a, far});
        add(e, {b, far});
    }
    e.end_edit(20);
}

void load_sheet(int n) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int k = 0; k < n; ++k) {
        const double x = 720 * unit(rng), y = 710 * unit(rng), r = 3 + 57 * unit(rng);
        std::vector<Cpt> ring, curve;
        const int m = 24 + k % 37;
        for (int j = 0; j < m; ++j) ring.push_back({x + r * std::cos(2 * M_PI * j / m), y + r * std::sin(2 * M_PI * j / m)});
        ring.push_back(ring.front());
        add(e, ring);
        const double cx = 720 * unit(rng), cy = 710 * unit(rng), cr = 1 + 10 * unit(rng);
        for (int j = 0; j < 20; ++j) curve.push_back({cx + cr * std::cos(0.2 * j), cy + cr * std::sin(0.2 * j)});
        add(e, curve);
    }
    e.end_edit(20);
}

std::map<int, double>& first_cpu() {
    static std::map<int, double> m;
    return m;
}

template <class Load, class Step>
void grow(benchmark::State& state, int which, Load load, Step step) {
    vorn::keep_freed_heap();  // as the program starts
    const int n = static_cast<int>(state.range(0));
    double ms = 1e300, bound = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load(n);
        state.ResumeTiming();
        const double c0 = cpu_ms();
        step(theEngine);
        ms = std::min(ms, cpu_ms() - c0);
        state.PauseTiming();
        bound = plain_pass_ms();
        state.ResumeTiming();
    }
    state.counters["n"] = n;
    state.counters["pieces"] = theEngine.piece_count();
    state.counters["cpu_ms"] = ms;
    state.counters["plain_pass_ms"] = bound;
    if (n == base_size()) first_cpu()[which] = ms;
    if (const auto f = first_cpu().find(which); f != first_cpu().end() && f->second > 0) {
        state.counters["growth"] = ms / f->second;
        state.counters["linear"] = static_cast<double>(n) / base_size();
    }
    theEngine.new_document(nullptr);
}

void BM_RaysFromOnePoint(benchmark::State& state) {
    grow(state, 0, load_rays, [](Cengine& e) { e.link_gaps_all(e.m_near_dist, M_PI, 0, 0); });
}
void BM_RepeatsAmongRays(benchmark::State& state) {
    grow(state, 2, load_rays, [](Cengine& e) { e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0); });
}
void BM_LooseFan(benchmark::State& state) {
    grow(state, 3, load_fan, [](Cengine& e) { e.link_gaps_all(e.m_near_dist, M_PI, 0, 0); });
}
void BM_FanWhoseFarEndsMeet(benchmark::State& state) {
    grow(state, 4, load_meeting_fan, [](Cengine& e) { e.link_gaps_all(e.m_near_dist, M_PI, 0, 0); });
}
void BM_CrowdedSheetPieces(benchmark::State& state) {
    grow(state, 1, load_sheet, [](Cengine& e) { e.make_piece(); });
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int k : {1, 4, 16}) b->Arg(base_size() * k);
    b->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 3);
}
BENCHMARK(BM_RaysFromOnePoint)->Apply(sizes);
BENCHMARK(BM_RepeatsAmongRays)->Apply(sizes);
BENCHMARK(BM_LooseFan)->Apply(sizes);
BENCHMARK(BM_FanWhoseFarEndsMeet)->Apply(sizes);
BENCHMARK(BM_CrowdedSheetPieces)->Apply(sizes);

}  // namespace
