// The NC reader with its clean-ups on (isolated and near points), on G-code of 1, 4 and 16
// times 1 MiB (64 KiB with VORN_BENCH_SHORT=1): polylines of 5 to 40 points, each followed by
// a rapid move to a lone point, which the clean-ups remove with its piece. The bound is the
// HPGL reader with the same clean-ups on a file of the same polylines, read in the same run:
// NC within 2x of its time, and its time per vertex the same at every size. Both run with the
// heap thresholds the program sets at start-up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/text.h"

namespace {

using clock_type = std::chrono::steady_clock;

const size_t kBase = bench_size<size_t>(size_t(1) << 20, size_t(64) << 10);

struct Files {
    std::string nc, plt;
    double vertices = 0;  // of the polylines, both files
    int polylines = 0;
};

std::vector<std::string> g_written;  // removed when the program ends

// Both files of `scale` times the base size, written once per run.
const Files& files(int scale) {
    static Files made[17];
    Files& f = made[scale];
    if (!f.nc.empty()) return f;
    std::mt19937 rng(3);
    std::string nc, plt = "IN;";
    while (nc.size() < kBase * static_cast<size_t>(scale)) {
        int x = static_cast<int>(rng() % 96000), y = static_cast<int>(rng() % 60000);
        const int pen = static_cast<int>(1 + rng() % 8);
        nc += vorn::c_format("T%d\nG00 X%.3f Y%.3f\n", pen, x * 0.025, y * 0.025);
        plt += vorn::c_format("SP%d;PU%d,%d;PD", pen, x, y);
        const int n = 5 + static_cast<int>(rng() % 36);
        for (int i = 0; i < n; ++i) {
            x += static_cast<int>(rng() % 801) - 400, y += static_cast<int>(rng() % 801) - 400;
            nc += vorn::c_format("G01 X%.3f Y%.3f\n", x * 0.025, y * 0.025);
            plt += vorn::c_format(i ? ",%d,%d" : "%d,%d", x, y);
        }
        plt += ";PU;";
        f.vertices += n + 1;
        ++f.polylines;
        nc += vorn::c_format("G00 X%.3f Y%.3f\n", (x + 2000) * 0.025, (y + 2000) * 0.025);
    }
    const char* dir = std::getenv("TMPDIR");
    const std::string base = std::string(dir && *dir ? dir : "/tmp") + "/vorn_nc_bench_" + std::to_string(scale);
    if (vorn::write_file_atomic(base + ".nc", nc) && vorn::write_file_atomic(base + ".plt", plt)) {
        f.nc = base + ".nc";
        f.plt = base + ".plt";
        g_written.push_back(f.nc);
        g_written.push_back(f.plt);
    }
    return f;
}

// The drawing before goes without the undo snapshot a command would take.
void clear_quietly() {
    ++theEngine.m_no_edits;
    theEngine.new_document(nullptr);
    --theEngine.m_no_edits;
}

// Seconds of one read with the clean-ups, the drawing cleared first.
template <class Read>
double read_seconds(Read read, int* pieces) {
    clear_quietly();
    const auto t0 = clock_type::now();
    read();
    const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    *pieces = theEngine.piece_count();
    return s;
}

double nc_seconds(const Files& f, int* pieces) {
    return read_seconds([&] { theEngine.read_nc_gerber_cut(f.nc, 0, 1.0); }, pieces);
}
double plt_seconds(const Files& f, int* pieces) {
    return read_seconds([&] { theEngine.read_hpgl(f.plt, 1); }, pieces);
}

void BM_NcCleanups(benchmark::State& state) {
    vorn::keep_freed_heap();  // as the program starts
    Cengine& e = theEngine;
    e.m_add_file = 0;
    e.m_sync_projector = 0;
    e.m_auto_del_isolate = 1;
    e.m_auto_del_near = 1;
    e.m_smooth_del_mid = 1;
    e.m_auto_end_line = 0;
    const int scale = static_cast<int>(state.range(0));
    const Files& f = files(scale);
    if (f.nc.empty()) {
        state.SkipWithError("cannot write the test files");
        return;
    }
    double nc = 0, plt = 0;
    int nc_pieces = 0, plt_pieces = 0, runs = 0;
    for (auto _ : state) {
        nc += nc_seconds(f, &nc_pieces);
        state.PauseTiming();
        plt += plt_seconds(f, &plt_pieces);
        ++runs;
        state.ResumeTiming();
    }
    // The lone points went, and the polylines are all there.
    if (nc_pieces != f.polylines) state.SkipWithError("the clean-ups left other pieces than the polylines");
    state.counters["hpgl_pieces"] = plt_pieces;
    state.counters["vertices"] = f.vertices;
    state.counters["nc_ns_per_vertex"] = nc / runs / f.vertices * 1e9;
    state.counters["hpgl_ns_per_vertex"] = plt / runs / f.vertices * 1e9;
    state.counters["of_hpgl"] = nc / plt;
    state.counters["bound_of_hpgl"] = 2.0;
    clear_quietly();
}
BENCHMARK(BM_NcCleanups)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);

// The files are removed when the program ends.
struct Cleanup {
    ~Cleanup() {
        for (const std::string& p : g_written) std::remove(p.c_str());
    }
} cleanup;

}  // namespace
