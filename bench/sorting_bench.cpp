// Sorting the piece list of a large drawing: 100,000 pieces of 10 vertices scattered over a
// 4 m square (VORN_BENCH_SHORT=1: 2,000 pieces). Each figure is shown beside a plain pass over
// the same drawing (every vertex read, every box recomputed) measured in the same run, and
// beside the undo snapshot that opening the command's edit takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/engine.h"
#include "plain_pass.h"
#include "geometry/path_group.h"

namespace {

int piece_total() {
    const char* s = std::getenv("VORN_BENCH_SHORT");
    return s && *s && *s != '0' ? 2000 : 100000;
}

// Small closed decagons of pens 1 to 3, one in a hundred a registration mark.
std::vector<std::unique_ptr<Cpiece>> drawing() {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> pos(0, 4000), size(3, 15);
    std::vector<std::unique_ptr<Cpiece>> v;
    const int n = piece_total();
    v.reserve(n);
    for (int t = 0; t < n; ++t) {
        Cpline pl;
        double cx = pos(rng), cy = pos(rng), r = size(rng), a0 = pos(rng);
        for (int k = 0; k < 9; ++k) pl.points.emplace_back(cx + r * std::cos(a0 + k * 0.7), cy + r * std::sin(a0 + k * 0.7));
        pl.points.push_back(pl.points.front());
        pl.sp = t % 100 == 0 ? 7 : 1 + static_cast<int>(rng() % 3);
        pl.selected = t % 2;
        auto p = std::make_unique<Cpiece>(pl);
        p->tag = t;
        v.push_back(std::move(p));
    }
    return v;
}

const std::vector<std::unique_ptr<Cpiece>>& master() {
    static const auto m = drawing();
    return m;
}

void load_drawing() {
    theEngine.m_pieces.clear();
    for (const auto& p : master()) theEngine.m_pieces.push_back(std::make_unique<Cpiece>(*p));
    theEngine.m_pending_edit = 0;
    theEngine.reset_undo();
}

// Back to the seeded state without reallocating the drawing: the list order by tag, and the
// vertices of every polyline a sort reversed copied back into their own storage.
void restore_drawing() {
    auto& v = theEngine.m_pieces;
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a->tag < b->tag; });
    for (size_t i = 0; i < v.size(); ++i) {
        Cpline& pl = v[i]->at(0);
        const Cpline& m = master()[i]->at(0);
        if (pl.points.front().x != m.points.front().x || pl.points.front().y != m.points.front().y)
            std::copy(m.points.begin(), m.points.end(), pl.points.begin());
    }
    theEngine.m_pending_edit = 0;
    theEngine.reset_undo();
}

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void run(benchmark::State& state, const std::function<int()>& sort) {
    load_drawing();
    const double plain = plain_pass_ms();
    // The undo snapshot the first change of a command takes (the whole drawing copied): part
    // of every figure below, shown on its own as well.
    auto t_edit = std::chrono::steady_clock::now();
    theEngine.begin_edit(1);
    const double edit = ms_since(t_edit);
    restore_drawing();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore_drawing();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sort());
        total += ms_since(t0);
    }
    double mean = total / static_cast<double>(state.iterations());
    state.counters["pieces"] = static_cast<double>(theEngine.m_pieces.size());
    state.counters["sort_ms"] = mean;
    state.counters["plain_ms"] = plain;
    state.counters["ratio"] = mean / plain;
    state.counters["edit_ms"] = edit;
}

void BM_PlainPass(benchmark::State& state) {
    load_drawing();
    for (auto _ : state) benchmark::DoNotOptimize(plain_pass_ms());
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_NearSort(benchmark::State& state) {
    run(state, [] { return theEngine.sort_pieces_near(0, 6, 1, 1); });
}
BENCHMARK(BM_NearSort)->Unit(benchmark::kMillisecond);

void BM_Directional(benchmark::State& state) {
    int mode = static_cast<int>(state.range(0));
    run(state, [mode] { return theEngine.sort_pieces_directional(mode, 6, 1); });
}
BENCHMARK(BM_Directional)->Arg(1)->Arg(101)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_Zones(benchmark::State& state) {
    int type = static_cast<int>(state.range(0));
    run(state, [type] { return theEngine.sort_pieces_zones(type, 40, 1); });
}
BENCHMARK(BM_Zones)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);  // Z rows, S rows

void BM_OrderFirst(benchmark::State& state) {
    run(state, [] { return theEngine.order_first(); });
}
BENCHMARK(BM_OrderFirst)->Unit(benchmark::kMillisecond);

void BM_OrderLast(benchmark::State& state) {
    run(state, [] { return theEngine.order_last(); });
}
BENCHMARK(BM_OrderLast)->Unit(benchmark::kMillisecond);

}  // namespace
