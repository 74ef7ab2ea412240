// Reading 50 MB drawing files: an HPGL plot of many short polylines and a DXF of polylines,
// lines and arcs, both made here with a fixed seed. Reported as bytes (MB) per second,
// opening the file and every step after reading included.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/text.h"
#include "bench_size.h"

namespace {

const size_t kSize = bench_size<size_t>(50u << 20, 200u << 10);

std::string temp_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// Polylines of 5 to 40 points in a 2400 x 1500 mm area, each with its pen, in plotter units.
std::string make_hpgl() {
    std::mt19937 rng(1);
    std::string s = "IN;";
    s.reserve(kSize + 4096);
    while (s.size() < kSize) {
        int x = rng() % 96000, y = rng() % 60000;
        s += vorn::c_format("SP%d;PU%d,%d;PD", int(1 + rng() % 8), x, y);
        int n = 5 + rng() % 36;
        for (int i = 0; i < n; ++i) {
            x += int(rng() % 801) - 400, y += int(rng() % 801) - 400;
            s += vorn::c_format(i ? ",%d,%d" : "%d,%d", x, y);
        }
        s += ";PU;";
    }
    return s;
}

std::string make_dxf() {
    std::mt19937 rng(2);
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    s.reserve(kSize + 4096);
    auto coord = [&](double base) { return base + (rng() % 20000) / 1000.0; };
    while (s.size() < kSize) {
        switch (rng() % 10) {
        case 0:
            s += vorn::c_format("0\nLINE\n8\n0\n62\n%d\n10\n%.3f\n20\n%.3f\n11\n%.3f\n21\n%.3f\n", int(1 + rng() % 9),
                                coord(0), coord(0), coord(100), coord(100));
            break;
        case 1:
            s += vorn::c_format("0\nARC\n8\n0\n10\n%.3f\n20\n%.3f\n40\n%.3f\n50\n%d\n51\n%d\n", coord(500), coord(500),
                                coord(5), int(rng() % 360), int(rng() % 360));
            break;
        default: {
            int n = 5 + rng() % 60;
            s += vorn::c_format("0\nLWPOLYLINE\n8\n0\n62\n%d\n90\n%d\n70\n%d\n", int(1 + rng() % 9), n, int(rng() % 2));
            double x = coord(0), y = coord(0);
            for (int i = 0; i < n; ++i) {
                x += coord(-10), y += coord(-10);
                s += vorn::c_format("10\n%.3f\n20\n%.3f\n", x, y);
                if (rng() % 8 == 0) s += "42\n0.25\n";
            }
        }
        }
    }
    return s + "0\nENDSEC\n0\nEOF\n";
}

template <class Read>
void run(benchmark::State& state, const char* name, std::string (*make)(), Read read) {
    std::string path = temp_path(name);
    std::string data = make();
    if (!vorn::write_file_atomic(path, data)) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    theEngine.m_add_file = 0;
    theEngine.m_sync_projector = 0;
    for (auto _ : state) {
        int rc = read(path);
        benchmark::DoNotOptimize(rc);
        state.PauseTiming();
        theEngine.new_document(nullptr);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    std::remove(path.c_str());
}

void BM_ReadHpgl50MB(benchmark::State& state) {
    run(state, "vorn_bench.plt", make_hpgl, [](const std::string& p) { return theEngine.read_hpgl(p, 1); });
}
BENCHMARK(BM_ReadHpgl50MB)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);

void BM_ReadDxf50MB(benchmark::State& state) {
    run(state, "vorn_bench.dxf", make_dxf, [](const std::string& p) { return theEngine.read_dxf(p); });
}
BENCHMARK(BM_ReadDxf50MB)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);

}  // namespace
