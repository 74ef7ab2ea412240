// Gap linking (as 1006 and 1050), link short gap (1087), the collinear merge and make piece on a
// drawing of 100,000 open polylines (1,000,000 vertices) with near-touching ends, repeats,
// overlapping straight lines and closed outlines around inner lines; each figure is printed
// beside a plain pass over the same drawing (one loop reading every vertex and recomputing every
// box) measured in the same run, with the ratio. VORN_BENCH_SHORT=1 runs 1,000 polylines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench_size.h"
#include "drawings.h"
#include "engine/engine.h"
#include "plain_pass.h"
#include "geometry/path_group.h"

namespace {

constexpr double kPiRad = 3.1415926535898;

// Rows of 10 x 5 mm cells. Most cells hold a zigzag stroke of 10 vertices ending just short of
// the next cell's start (gaps of 0 to 0.5 mm, so chains form along a row); one in eight is a
// straight line overlapping the one before it, one in ten is repeated, and one in twenty gets a
// closed outline drawn around it. Seeded shuffle of the order.
std::vector<std::unique_ptr<Cpiece>> drawing() {
    const int n = bench_size(100000, 1000);
    const double gaps[] = {0, 0.01, 0.02, 0.1, 0.5};
    std::vector<Cpline> v;
    v.reserve(n + n / 10);
    std::mt19937 rng(17);
    for (int i = 0; static_cast<int>(v.size()) < n; ++i) {
        const double x0 = (i % 300) * 10.0, y0 = (i / 300) * 5.0;
        Cpline pl;
        pl.sp = 1 + (i / 300) % 3;
        if (i % 8 == 7) {
            for (int k = 0; k < 10; ++k) pl.points.emplace_back(x0 - 4 + k * 1.4, y0 + 2.5);
        } else {
            const double gap = gaps[rng() % 5];
            for (int k = 0; k < 10; ++k) pl.points.emplace_back(x0 + k * (10 - gap) / 9, y0 + (k % 2) * 0.3);
        }
        v.push_back(pl);
        if (i % 10 == 3) v.push_back(pl);
        if (i % 20 == 5) {
            Cpline sq;
            sq.sp = pl.sp;
            sq.points = {{x0 - 0.5, y0 - 0.5}, {x0 + 10.5, y0 - 0.5}, {x0 + 10.5, y0 + 3}, {x0 - 0.5, y0 + 3}, {x0 - 0.5, y0 - 0.5}};
            v.push_back(sq);
        }
    }
    std::shuffle(v.begin(), v.end(), rng);
    return one_piece_each(v);
}

const std::vector<std::unique_ptr<Cpiece>>& master() {
    static const auto d = drawing();
    return d;
}

void load() {
    load_copy(master(), true);
}

void run(benchmark::State& state, const std::function<void()>& op) {
    load();
    const double plain = plain_pass_ms();
    // The undo snapshot the first change of an operation takes (the whole drawing copied):
    // part of every figure below, shown on its own as well.
    auto t_edit = std::chrono::steady_clock::now();
    theEngine.begin_edit(1);
    const double edit = ms_since(t_edit);
    double total = 0;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        op();
        total += ms_since(t0);
        left = theEngine.piece_count();
    }
    const double mean = total / static_cast<double>(state.iterations());
    state.counters["polylines"] = static_cast<double>(master().size());
    state.counters["pieces_left"] = left;
    state.counters["op_ms"] = mean;
    state.counters["plain_ms"] = plain;
    state.counters["ratio"] = mean / plain;
    state.counters["edit_ms"] = edit;
    theEngine.new_document(nullptr);
}

void BM_PlainPass(benchmark::State& state) {
    load();
    for (auto _ : state) benchmark::DoNotOptimize(plain_pass_ms());
    theEngine.new_document(nullptr);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Merge1006(benchmark::State& state) {
    run(state, [] {
        Cengine& e = theEngine;
        e.link_gaps_all(e.m_near_dist, e.m_merge_angle * kPiRad / 180, 0, 0);
        e.close_small_gaps(e.m_near_dist);
    });
}
void BM_Merge1050(benchmark::State& state) {
    run(state, [] {
        theEngine.link_gaps_all(0.03, kPiRad, 0, 0);
        theEngine.close_small_gaps(0.03);
    });
}
void BM_LinkShortGap1087(benchmark::State& state) {
    run(state, [] {
        Cengine& e = theEngine;
        for (int t : {0, 1, 2, 0}) e.link_gaps(t, e.m_link_gap, 0, e.m_link_angle * kPiRad / 180, 0);
        e.close_small_gaps(e.m_link_gap);
    });
}
void BM_MergeCollinear(benchmark::State& state) {
    run(state, [] { theEngine.merge_collinear(theEngine.m_overlap_dist, 0); });
}
void BM_MakePiece(benchmark::State& state) {
    run(state, [] { theEngine.make_piece(); });
}
const int kIterations = bench_size(2, 1);
BENCHMARK(BM_Merge1006)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_Merge1050)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_LinkShortGap1087)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_MergeCollinear)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(BM_MakePiece)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace
