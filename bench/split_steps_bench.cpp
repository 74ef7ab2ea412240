// Steps that cut one thing into many, whose time must follow the drawing: the after-open chain
// on an HPGL of 1,000 and 4,000 labels drawn as text strokes (its repeat deletion breaks every
// label piece at its pen-ups), and the HPGL read of one path that returns to its start again
// and again, 1 M and 4 M coordinate pairs (the read cuts it at every return). Each case shows
// the plain pass over its result or a plain read of as many pairs beside it ("ratio"), and the
// larger case its "growth" over the smaller one: 4 is linear, 16 would be quadratic. The same
// figures in processor time ("_cpu") are not blurred by others' load on the machine.
// The reads start, as the program's first read does, on memory handed back to the system:
// where a page fault is dear they cost mostly the pages they fault in ("faults"). Read again
// on the pages the allocator kept ("warm_cpu_ms"), 1 M pairs take a fraction of that, while
// 4 M pairs need more than the allocator keeps and fault again: comparing a warm smaller case
// with a cold larger one is what once made the split look quadratic. Beside the read stands
// its memory bound, as many fresh pages written with nothing parsed ("touch_cpu_ms").
// VORN_BENCH_SHORT=1 runs 25 and 100 labels, 10,000 and 40,000 pairs.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_size.h"
#include "drawings.h"
#include "engine/engine.h"
#include "flows/after_open.h"
#include "import/frame.h"
#include "platform/heap.h"
#include "plain_pass.h"
#include "plt_fixture.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of the whole process (a step on several threads counts them all).
double cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Pages this process has faulted in so far.
long page_faults() {
    rusage r{};
    ::getrusage(RUSAGE_SELF, &r);
    return r.ru_minflt + r.ru_majflt;
}

// The best of wall and processor time of one run of a step, and the fewest pages it faulted in.
struct Best {
    double ms = 1e300, cpu = 1e300;
    long faults = -1;
    template <typename F>
    void time(F&& step) {
        const long f0 = page_faults();
        const double c0 = cpu_ms();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        ms = std::min(ms, ms_since(t0));
        cpu = std::min(cpu, cpu_ms() - c0);
        const long f = page_faults() - f0;
        faults = faults < 0 ? f : std::min(faults, f);
    }
};

// The freed heap handed back to the system, as it is when the program reads its first drawing.
void give_back_heap() { ::malloc_trim(0); }

// Processor time, in ms, to fault in and write this many fresh pages, nothing parsed: the
// least a step that faults them in costs.
double touch_cpu_ms(long pages) {
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t bytes = static_cast<size_t>(std::max(pages, 1L)) * page;
    give_back_heap();
    const double c0 = cpu_ms();
    char* p = static_cast<char*>(std::malloc(bytes));
    if (!p) return 0;
    std::memset(p, 1, bytes);  // not 0: a zero fill after malloc may become calloc and skip the writes
    benchmark::DoNotOptimize(p);
    const double ms = cpu_ms() - c0;
    std::free(p);
    return ms;
}

// The best times of each case, kept for the growth of the case four times its size.
std::map<std::pair<int, long>, Best>& best_of() {
    static std::map<std::pair<int, long>, Best> m;
    return m;
}

// The warm reads' processor time by size.
std::map<long, double>& warm_of() {
    static std::map<long, double> m;
    return m;
}

void report_growth(benchmark::State& state, int kind, long n, const Best& best) {
    best_of()[{kind, n}] = best;
    if (auto quarter = best_of().find({kind, n / 4}); quarter != best_of().end() && quarter->second.ms > 0) {
        state.counters["growth"] = best.ms / quarter->second.ms;
        state.counters["growth_cpu"] = best.cpu / quarter->second.cpu;
    }
}

void BM_AfterOpenLabels(benchmark::State& state) {
    Cengine& e = theEngine;
    const int labels = static_cast<int>(state.range(0));
    e.m_import_text_mode = 0;  // the labels drawn as strokes
    e.m_add_file = 0;
    for (int* on : after_open_switches(e)) *on = 0;
    e.m_auto_del_repeat = 1;
    vorn::read_hpgl_data(e, labels_plt(labels), 1);
    Pieces src;
    for (const auto& p : e.m_pieces) src.push_back(std::make_unique<Cpiece>(*p));
    const int plines = e.count_plines(0);
    Best best;
    double plain = 0;
    for (auto _ : state) {
        load_copy(src, true);
        best.time([&] { e.after_open(0); });
        state.SetIterationTime(best.ms / 1000);
        plain = plain_pass_ms();
    }
    state.counters["labels"] = labels;
    state.counters["polylines"] = plines;
    state.counters["pieces_after"] = e.piece_count();
    state.counters["chain_ms"] = best.ms;
    state.counters["chain_cpu_ms"] = best.cpu;
    state.counters["plain_pass_ms"] = plain;
    state.counters["ratio"] = plain > 0 ? best.ms / plain : 0;
    report_growth(state, 0, labels, best);
    e.new_document(nullptr);
}
BENCHMARK(BM_AfterOpenLabels)
    ->Arg(bench_size(1000, 25))
    ->Arg(bench_size(4000, 100))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_short() ? 1 : 2);

void BM_HpglSplitAtReturn(benchmark::State& state) {
    vorn::keep_freed_heap();  // as the program starts
    Cengine& e = theEngine;
    const long pairs = state.range(0);
    e.m_auto_del_near = 1;  // the read splits at returns as part of its near-point clean-up
    e.m_auto_del_isolate = 0;
    e.m_add_file = 0;
    const std::string returning = path_plt(pairs, true), plain_path = path_plt(pairs, false);
    Best best, plain, warm;
    int pieces = 0;
    for (auto _ : state) {
        give_back_heap();
        best.time([&] { vorn::read_hpgl_data(e, returning, 1); });
        pieces = e.piece_count();
        e.new_document(nullptr);
        warm.time([&] { vorn::read_hpgl_data(e, returning, 1); });
        e.new_document(nullptr);
        give_back_heap();
        plain.time([&] { vorn::read_hpgl_data(e, plain_path, 1); });
        e.new_document(nullptr);
        state.SetIterationTime(best.ms / 1000);
    }
    const double touch = touch_cpu_ms(best.faults);
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["pieces"] = pieces;
    state.counters["read_ms"] = best.ms;
    state.counters["read_cpu_ms"] = best.cpu;
    state.counters["warm_cpu_ms"] = warm.cpu;
    state.counters["faults"] = static_cast<double>(best.faults);
    state.counters["warm_faults"] = static_cast<double>(warm.faults);
    state.counters["touch_cpu_ms"] = touch;
    state.counters["plain_read_ms"] = plain.ms;
    state.counters["plain_read_cpu_ms"] = plain.cpu;
    state.counters["ratio"] = plain.ms > 0 ? best.ms / plain.ms : 0;
    state.counters["ratio_cpu"] = plain.cpu > 0 ? best.cpu / plain.cpu : 0;
    state.counters["ratio_to_touch_cpu"] = touch > 0 ? best.cpu / touch : 0;
    report_growth(state, 1, pairs, best);
    if (auto quarter = best_of().find({1, pairs / 4}); quarter != best_of().end() && quarter->second.faults > 0) {
        state.counters["growth_faults"] = static_cast<double>(best.faults) / static_cast<double>(quarter->second.faults);
        state.counters["growth_warm_cpu"] = warm_of()[pairs / 4] > 0 ? warm.cpu / warm_of()[pairs / 4] : 0;
    }
    warm_of()[pairs] = warm.cpu;
}
BENCHMARK(BM_HpglSplitAtReturn)
    ->Arg(bench_size(1000000L, 10000L))
    ->Arg(bench_size(4000000L, 40000L))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_short() ? 1 : 2);

}  // namespace
