// Continuous cutting's ticks on a four-head job of 1,000,000 vertices (20,000 rings of 50
// vertices, a quarter near each head): timer 1's continuous-cutting tick and timer 3's
// skipped-lines tick while the heads' points advance, each beside one plain pass over the four
// send lists measured in the same run. Counters: ms per tick, ms of the pass, and their ratio,
// which should stay at most 2. VORN_BENCH_SHORT=1 runs 200 rings.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

#include "bench_size.h"
#include "commands/conti_cut.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

constexpr int kVertices = 50;

int rings() { return bench_size(20000, 200); }

void make_job() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    e.m_work_x = 2400;
    e.m_work_y = 1500;
    e.m_paging_on = 0;
    e.m_beams = 4;
    e.m_beam2_mode = 0;
    e.m_head_distance = 400;
    e.m_head_distance_y = 300;
    const int n = rings();
    const int per_row = 100;
    for (int i = 0; i < n; ++i) {
        const double x = 5 + (i % per_row) * 23.5, y = 5 + (i / per_row) * (1400.0 / (n / per_row + 1));
        Cpline pl;
        pl.sp = 1;
        for (int k = 0; k < kVertices - 1; ++k) {
            const double a = 2 * kPi * k / (kVertices - 1);
            pl.points.emplace_back(x + 5 + 5 * std::cos(a), y + 2 + 2 * std::sin(a));
        }
        pl.points.push_back(pl.points.front());
        Cpiece p(pl);
        e.add_piece(p);
    }
    e.end_edit(1);
    for (int k = 1; k <= 4; ++k) {
        e.assign_beam(k);
        e.build_send_lists(1, k);
    }
    e.clear_selection();
}

// Reads every vertex of the four send lists once.
double plain_lists_ms() {
    double best = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        const auto t0 = std::chrono::steady_clock::now();
        double sum = 0;
        for (int k = 0; k < 4; ++k)
            for (const Cpline* pl : theEngine.m_head_lists[static_cast<size_t>(2 * k)])
                for (const Cpt& v : pl->points) sum += v.x + v.y;
        benchmark::DoNotOptimize(sum);
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

// The heads run: each reports a point a little further on every tick, busy, with code 3. They
// start spread over their lists (head k at k fifths), so the lookups walk real distances.
void start_points() {
    Cengine& e = theEngine;
    std::lock_guard<std::mutex> lock(e.m_lock_b);
    for (int k = 0; k < 4; ++k) e.m_head_status[k].w[11] = e.send_list_points(k + 1) * (k + 1) / 5;
}

void advance(int step) {
    Cengine& e = theEngine;
    std::lock_guard<std::mutex> lock(e.m_lock_b);
    for (int k = 0; k < 4; ++k) {
        Cengine::Cheadstatus& b = e.m_head_status[k];
        const int total = e.send_list_points(k + 1);
        b.w[7] = 3;
        b.w[3] = 1;
        b.w[12] = total;
        b.w[11] = total > 1 ? 1 + (b.w[11] + step) % (total - 1) : 0;
        e.m_head_busy[k + 1] = 1;
    }
}

void BM_ContiTicks(benchmark::State& state) {
    make_job();
    Cengine& e = theEngine;
    for (int k = 1; k <= 4; ++k)
        if (e.m_head_lists[static_cast<size_t>(2 * k - 2)].empty()) {
            state.SkipWithError("a head got no lines");
            return;
        }
    CvornDoc doc;
    int shown[4] = {3, 3, 3, 3}, waits[4] = {}, prev[4] = {};
    ContiView view;
    view.fbk_shown = shown;
    view.start_wait = waits;
    e.m_feedback = 1;
    e.m_paging_on = 1;
    e.m_one_page_send = 1;
    e.m_now_page = 0;
    e.m_sent_page = 0;
    e.m_send_heads = 1111;
    for (int k = 0; k < 4; ++k) e.m_poll_result[k] = 0;
    start_points();
    double conti = 0, skip = 0;
    int ticks = 0;
    for (auto _ : state) {
        advance(17);  // a third of a ring: no line is skipped
        e.m_conti_cutting = 1;
        auto t0 = std::chrono::steady_clock::now();
        conti_cut_tick(e, doc, view);
        auto t1 = std::chrono::steady_clock::now();
        skipped_lines_tick(e, prev);
        auto t2 = std::chrono::steady_clock::now();
        conti += std::chrono::duration<double, std::milli>(t1 - t0).count();
        skip += std::chrono::duration<double, std::milli>(t2 - t1).count();
        ++ticks;
        if (!e.m_conti_cutting) {
            state.SkipWithError("the run stopped");
            break;
        }
    }
    const double pass = plain_lists_ms();
    state.counters["conti_tick_ms"] = ticks ? conti / ticks : 0;
    state.counters["skip_tick_ms"] = ticks ? skip / ticks : 0;
    state.counters["plain_pass_ms"] = pass;
    state.counters["ticks_over_pass"] = pass > 0 && ticks ? (conti + skip) / ticks / pass : 0;
    state.counters["vertices"] =
        e.send_list_points(1) + e.send_list_points(2) + e.send_list_points(3) + e.send_list_points(4);
    e.m_conti_cutting = 0;
}
BENCHMARK(BM_ContiTicks)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
