// Deleting repeated polylines in a drawing of 100,000 open polylines (1,000,000 vertices), a
// third of them repeated (exact, reversed or moved within the tolerance), and deleting covered
// segments in a drawing of as many zig-zag strokes where some lines lie on others, beside a
// plain pass over the same drawing that reads every vertex and recomputes every box: the
// least any drawing-wide step costs. VORN_BENCH_SHORT=1 runs 1,000 polylines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "drawings.h"
#include "engine/engine.h"
#include "plain_pass.h"
#include "geometry/path_group.h"
#include "bench_size.h"

namespace {

int plines_wanted() { return bench_size(100000, 1000); }

// Strokes of 10 vertices on a grid of 10 x 5 mm cells; every third is a copy of the one
// before it, every other copy reversed or moved by 0.1 mm. Seeded shuffle of the order.
std::vector<std::unique_ptr<Cpiece>> drawing() {
    const int n = plines_wanted();
    std::vector<Cpline> v;
    v.reserve(n);
    for (int i = 0; v.size() < static_cast<size_t>(n); ++i) {
        Cpline pl;
        pl.sp = 3;
        double x0 = (i % 300) * 10.0, y0 = (i / 300) * 5.0;
        for (int k = 0; k < 10; ++k) pl.points.emplace_back(x0 + k * 0.9, y0 + (k % 2) * 0.3);
        v.push_back(pl);
        if (i % 2 == 0 && v.size() < static_cast<size_t>(n)) {
            Cpline cp = pl;
            if (i % 4 == 0) std::reverse(cp.points.begin(), cp.points.end());
            else
                for (Cpt& p : cp.points) p.x += 0.1;
            v.push_back(cp);
        }
    }
    std::mt19937 rng(11);
    std::shuffle(v.begin(), v.end(), rng);
    return one_piece_each(v);
}

// Zig-zag strokes of 10 vertices, segments 3.2 mm long, on a grid of 35 x 5 mm cells; every
// 100th polyline is a short line lying on a segment of the stroke before it, and every 50th
// stroke is a copy of the one before moved along by eight segments, so their end segments lie
// on each other. Seeded shuffle of the order.
std::vector<std::unique_ptr<Cpiece>> overlap_drawing() {
    const int n = plines_wanted();
    std::vector<Cpline> v;
    v.reserve(n);
    Cpt prev;  // the start of the stroke before
    for (int i = 0; v.size() < static_cast<size_t>(n); ++i) {
        Cpline pl;
        pl.sp = 3;
        double x0 = (i % 300) * 35.0, y0 = (i / 300) * 5.0;
        if (i % 50 == 49) x0 = prev.x + 8 * 3.2, y0 = prev.y;
        prev = {x0, y0};
        for (int k = 0; k < 10; ++k) pl.points.emplace_back(x0 + k * 3.2, y0 + (k % 2) * 0.5);
        v.push_back(pl);
        if (v.size() % 100 == 99 && v.size() < static_cast<size_t>(n)) {
            Cpline on;
            on.sp = 3;
            const Cpt &a = pl.points[4], &b = pl.points[5];
            on.points = {{a.x + (b.x - a.x) * 0.25, a.y + (b.y - a.y) * 0.25}, {a.x + (b.x - a.x) * 0.75, a.y + (b.y - a.y) * 0.75}};
            v.push_back(on);
        }
    }
    std::mt19937 rng(12);
    std::shuffle(v.begin(), v.end(), rng);
    return one_piece_each(v);
}

void load(const Pieces& d) { load_copy(d, false); }

void BM_PlainPass(benchmark::State& state) {
    load(drawing());
    for (auto _ : state) plain_pass();
    state.counters["polylines"] = static_cast<double>(theEngine.piece_count());
    theEngine.new_document(nullptr);
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

void BM_DelRepeatPlines(benchmark::State& state) {
    const auto src = drawing();
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load(src);
        state.ResumeTiming();
        theEngine.del_repeat_plines(0.2, 0, 0, 0);
        left = theEngine.piece_count();
        state.PauseTiming();
        theEngine.new_document(nullptr);
        state.ResumeTiming();
    }
    state.counters["polylines"] = static_cast<double>(src.size());
    state.counters["left"] = left;
}
BENCHMARK(BM_DelRepeatPlines)->Unit(benchmark::kMillisecond);

// The plain pass of BM_PlainPass over the loaded drawing, best of three, in milliseconds.
double plain_pass_ms() {
    double best = 1e300, sum = 0;
    for (int run = 0; run < 3; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        for (auto& pc : theEngine.m_pieces)
            for (auto& p : pc->plines) {
                p->calc_box(1);
                for (const Cpt& v : p->points) sum += v.x + v.y;
            }
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    benchmark::DoNotOptimize(sum);
    return best;
}

void BM_DelOverlap(benchmark::State& state) {
    const auto src = overlap_drawing();
    int points_before = 0, points_left = 0, left = 0;
    double best = 1e300;
    for (const auto& p : src) points_before += p->count_points();
    for (auto _ : state) {
        state.PauseTiming();
        load(src);
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        theEngine.del_overlap(0.2, 0);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        left = theEngine.piece_count();
        points_left = theEngine.count_points();
        theEngine.new_document(nullptr);
        state.ResumeTiming();
    }
    state.counters["polylines"] = static_cast<double>(src.size());
    state.counters["vertices"] = points_before;
    state.counters["vertices_left"] = points_left;
    state.counters["pieces_left"] = left;
    // Beside it, measured in the same run: the plain pass over the same drawing.
    load(src);
    const double plain = plain_pass_ms();
    theEngine.new_document(nullptr);
    state.counters["best_ms"] = best;
    state.counters["plain_pass_ms"] = plain;
    state.counters["ratio"] = plain > 0 ? best / plain : 0;
}
BENCHMARK(BM_DelOverlap)->Unit(benchmark::kMillisecond);

// Polylines of 2,000 vertices 0.05 mm apart along straight lines, each 0.001 mm off the line at
// random (seeded): every middle vertex is removable, so the mid-point removal meets one run as
// long as the polyline. VORN_BENCH_SHORT=1 runs 4 polylines of 500.
std::vector<std::unique_ptr<Cpiece>> long_run_drawing() {
    const int n = bench_size(200, 4), k = bench_size(2000, 500);
    std::mt19937 rng(13);
    std::uniform_real_distribution<double> off(-0.001, 0.001);
    std::vector<Cpline> v(n);
    for (int i = 0; i < n; ++i) {
        v[i].sp = 3;
        for (int j = 0; j < k; ++j) v[i].points.emplace_back(j * 0.05, i * 3.0 + off(rng));
    }
    return one_piece_each(v);
}

void BM_DelMidLongRuns(benchmark::State& state) {
    const auto src = long_run_drawing();
    int points_before = 0, points_left = 0;
    double best = 1e300;
    for (const auto& p : src) points_before += p->count_points();
    for (auto _ : state) {
        state.PauseTiming();
        load(src);
        theEngine.m_pending_edit = 10;  // the undo snapshot is no part of what is measured
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        theEngine.del_mid_points(0.02);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        points_left = theEngine.count_points();
        theEngine.new_document(nullptr);
        state.ResumeTiming();
    }
    load(src);
    const double plain = plain_pass_ms();
    theEngine.new_document(nullptr);
    state.counters["vertices"] = points_before;
    state.counters["vertices_left"] = points_left;
    state.counters["best_ms"] = best;
    state.counters["plain_pass_ms"] = plain;
    state.counters["ratio"] = plain > 0 ? best / plain : 0;
    std::printf("mid-point removal of %d vertices in runs of %d: %.2f ms, %.1f x the plain pass (%.3f ms)\n",
                points_before, points_before / static_cast<int>(src.size()), best, plain > 0 ? best / plain : 0, plain);
}
BENCHMARK(BM_DelMidLongRuns)->Unit(benchmark::kMillisecond);

}  // namespace
