// Steps that cut one thing into many, whose time must follow the drawing: the after-open chain
// on an HPGL of 1,000 and 4,000 labels drawn as text strokes (its repeat deletion breaks every
// label piece at its pen-ups), and the HPGL read of one path that returns to its start again
// and again, 1 M and 4 M coordinate pairs (the read cuts it at every return). Each case shows
// the plain pass over its result or a plain read of as many pairs beside it ("ratio"), and the
// larger case its "growth" over the smaller one: 4 is linear, 16 would be quadratic.
// VORN_BENCH_SHORT=1 runs 25 and 100 labels, 10,000 and 40,000 pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "bench_size.h"
#include "drawings.h"
#include "engine/engine.h"
#include "flows/after_open.h"
#include "import/frame.h"
#include "plain_pass.h"

namespace {

double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The best time of each case, kept for the growth of the case four times its size.
std::map<std::pair<int, long>, double>& best_of() {
    static std::map<std::pair<int, long>, double> m;
    return m;
}

void report_growth(benchmark::State& state, int kind, long n, double best) {
    best_of()[{kind, n}] = best;
    if (auto quarter = best_of().find({kind, n / 4}); quarter != best_of().end() && quarter->second > 0)
        state.counters["growth"] = best / quarter->second;
}

// Labels of 60 characters in rows, as a label printer's HPGL gives them; each becomes a piece
// of the strokes of its text.
std::string labels_hpgl(int labels) {
    std::string s = "IN;SP1;SI0.3,0.4;";
    for (int i = 0; i < labels; ++i)
        s += "PU" + std::to_string(i % 20 * 8000) + "," + std::to_string(i / 20 * 800) +
             ";LBORDER " + std::to_string(100000 + i) + " SIZE XL COLOUR NAVY BATCH 2026-12 ROLL 07 LINE 3 OK\x03;";
    return s;
}

void BM_AfterOpenLabels(benchmark::State& state) {
    Cengine& e = theEngine;
    const int labels = static_cast<int>(state.range(0));
    e.m_import_text_mode = 0;  // the labels drawn as strokes
    e.m_add_file = 0;
    for (int* on : after_open_switches(e)) *on = 0;
    e.m_auto_del_repeat = 1;
    vorn::read_hpgl_data(e, labels_hpgl(labels), 1);
    Pieces src;
    for (const auto& p : e.m_pieces) src.push_back(std::make_unique<Cpiece>(*p));
    const int plines = e.count_plines(0);
    double best = 1e300, plain = 0;
    for (auto _ : state) {
        load_copy(src, true);
        const auto t0 = std::chrono::steady_clock::now();
        e.after_open(0);
        best = std::min(best, ms_since(t0));
        state.SetIterationTime(best / 1000);
        plain = plain_pass_ms();
    }
    state.counters["labels"] = labels;
    state.counters["polylines"] = plines;
    state.counters["pieces_after"] = e.piece_count();
    state.counters["chain_ms"] = best;
    state.counters["plain_pass_ms"] = plain;
    state.counters["ratio"] = plain > 0 ? best / plain : 0;
    report_growth(state, 0, labels, best);
    e.new_document(nullptr);
}
BENCHMARK(BM_AfterOpenLabels)
    ->Arg(bench_size(1000, 25))
    ->Arg(bench_size(4000, 100))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_short() ? 1 : 2);

// One pen-down run of pairs coordinate pairs: a 10 mm square traced round and round (each
// return to its start cuts it), or a zigzag that never returns (the plain read beside it).
std::string path_hpgl(long pairs, bool returning) {
    std::string s = "IN;SP1;PU0,0;PD";
    s.reserve(static_cast<size_t>(pairs) * 12 + 32);
    static const char* const square[4] = {"400,0", "400,400", "0,400", "0,0"};
    for (long i = 0; i < pairs; ++i) {
        if (i) s += ',';
        if (returning) s += square[i % 4];
        else s += std::to_string(i % 2000 * 40) + "," + std::to_string(i / 2000 * 40 + i % 2 * 20);
    }
    return s + ";";
}

void BM_HpglSplitAtReturn(benchmark::State& state) {
    Cengine& e = theEngine;
    const long pairs = state.range(0);
    e.m_auto_del_near = 1;  // the read splits at returns as part of its near-point clean-up
    e.m_auto_del_isolate = 0;
    e.m_add_file = 0;
    const std::string returning = path_hpgl(pairs, true), plain_path = path_hpgl(pairs, false);
    double best = 1e300, plain = 1e300;
    int pieces = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        vorn::read_hpgl_data(e, returning, 1);
        best = std::min(best, ms_since(t0));
        pieces = e.piece_count();
        e.new_document(nullptr);
        t0 = std::chrono::steady_clock::now();
        vorn::read_hpgl_data(e, plain_path, 1);
        plain = std::min(plain, ms_since(t0));
        e.new_document(nullptr);
        state.SetIterationTime(best / 1000);
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["pieces"] = pieces;
    state.counters["read_ms"] = best;
    state.counters["plain_read_ms"] = plain;
    state.counters["ratio"] = plain > 0 ? best / plain : 0;
    report_growth(state, 1, pairs, best);
}
BENCHMARK(BM_HpglSplitAtReturn)
    ->Arg(bench_size(1000000L, 10000L))
    ->Arg(bench_size(4000000L, 40000L))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_short() ? 1 : 2);

}  // namespace
