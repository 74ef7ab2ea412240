// A PCE drawing of 1,000,000 vertices (version 4: bulges, tags, remarks) written by the
// program's writer and read back by its reader in the same run; the read should take at most
// twice the write. Disk: a plain read of the same file, the bound of any reader of it.
// VORN_BENCH_SHORT=1 makes the drawing 20,000 vertices.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/files.h"

namespace {

constexpr int kPointsPerPline = 50;

std::string temp_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// Pieces of four polylines of 50 vertices, one vertex in eight an arc; a remark per piece.
void make_drawing() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    std::mt19937 rng(3);
    const int plines = bench_size(1000000, 20000) / kPointsPerPline;
    ++e.m_no_edits;
    for (int k = 0; k < plines; k += 4) {
        auto piece = std::make_unique<Cpiece>();
        for (int j = 0; j < 4; ++j) {
            auto pl = std::make_unique<Cpline>();
            pl->sp = 1 + j;
            pl->tag = static_cast<int>(rng() % 16);
            double x = rng() % 2400, y = rng() % 1500;
            for (int i = 0; i < kPointsPerPline; ++i) {
                x += (rng() % 2001) / 100.0 - 10, y += (rng() % 2001) / 100.0 - 10;
                pl->points.emplace_back(x, y, rng() % 8 == 0 ? 0.25 : 0.0);
            }
            piece->plines.push_back(std::move(pl));
        }
        e.m_pieces.push_back(std::move(piece));
        e.m_remarks.push_back(Cremark{0, double(rng() % 2400), double(rng() % 1500), 10, 0, "尺码 M"});
    }
    --e.m_no_edits;
}

size_t size_of(const std::string& path) {
    std::string data;
    vorn::read_file(path, &data);
    return data.size();
}

void set_counters(benchmark::State& state, size_t bytes) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["vertices"] = static_cast<double>(bench_size(1000000, 20000));
}

void BM_PceWrite(benchmark::State& state) {
    make_drawing();
    const std::string path = temp_path("vorn_bench.pce");
    for (auto _ : state) benchmark::DoNotOptimize(theEngine.write_pce(path, 4, 0));
    set_counters(state, size_of(path));
}

void BM_PceRead(benchmark::State& state) {
    make_drawing();
    const std::string path = temp_path("vorn_bench.pce");
    theEngine.write_pce(path, 4, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(theEngine.read_pce(path, 0, 0));
        theEngine.end_edit(1);
    }
    set_counters(state, size_of(path));
    theEngine.new_document(nullptr);
}

void BM_PceDisk(benchmark::State& state) {
    make_drawing();
    const std::string path = temp_path("vorn_bench.pce");
    theEngine.write_pce(path, 4, 0);
    theEngine.new_document(nullptr);
    std::string data;
    for (auto _ : state) benchmark::DoNotOptimize(vorn::read_file(path, &data));
    set_counters(state, data.size());
}

BENCHMARK(BM_PceWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PceRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PceDisk)->Unit(benchmark::kMillisecond);

}  // namespace
