// Reading one long path of curves: an SVG path of cubic curves, an HPGL run of arcs (AA) and
// an AI path of curves, of 4,000, 16,000 and 64,000 curves each, every read beside the HPGL
// reader's time for a plain polyline of as many vertices as the curves became, read in the
// same run. Reading time must follow the file: 64,000 curves within 5 times the time of 16,000
// ("growth" of the 64,000 case; 4 is linear), and the ratio to the plain read stays flat.
// "faults" counts the pages each read faulted in: memory the allocator gave back and took
// again, which grows faster than the file. On a machine others load, the processor time of
// this process ("_cpu" counters; the faults' time included) shows the growth that the wall
// clock blurs. VORN_BENCH_SHORT=1 reads 1,000 and 4,000 curves.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "import/frame.h"
#include "import/svg_ai.h"
#include "platform/heap.h"
#include "platform/text.h"
#include "bench_size.h"

namespace {

enum Format { kSvg, kHpglArcs, kAi };

// A wavy path of n curves along x, each curve 4 mm long.
std::string make_path(Format f, int n) {
    std::string s;
    switch (f) {
    case kSvg:
        s = "<svg width=\"1000mm\" height=\"1000mm\">\n<path stroke=\"#000000\" d=\"M0 0";
        for (int i = 0; i < n; ++i) {
            double x = i * 4.0;
            s += vorn::c_format(" C%.1f 3 %.1f -3 %.1f 0", x + 1, x + 3, x + 4);
        }
        return s + "\"/>\n</svg>\n";
    case kHpglArcs:
        // Half circles of radius 2 mm (80 units) alternately up and down.
        s = "IN;SP1;PU0,0;PD;";
        for (int i = 0; i < n; ++i) s += vorn::c_format("AA%d,0,%d;", i * 160 + 80, i % 2 ? 180 : -180);
        return s + "PU;";
    case kAi:
        s = "0 0 m\n";
        for (int i = 0; i < n; ++i) {
            int x = i * 12;
            s += vorn::c_format("%d 9 %d -9 %d 0 c\n", x + 3, x + 9, x + 12);
        }
        return s;
    }
    return s;
}

int read(Format f, const std::string& data) {
    theEngine.new_document(nullptr);
    switch (f) {
    case kSvg: return vorn::read_svg_data(theEngine, data);
    case kHpglArcs: return vorn::read_hpgl_data(theEngine, data, 0);
    case kAi: return vorn::read_ai_lines(theEngine, data, '\n');
    }
    return 1;
}

size_t vertices() {
    size_t n = 0;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) n += pl->points.size();
    return n;
}

// One HPGL polyline of n vertices that no clean-up shortens.
std::string plain_hpgl(size_t n) {
    std::string s = "IN;SP1;PU0,0;PD";
    for (size_t i = 1; i < n; ++i) s += vorn::c_format(i > 1 ? ",%zu,%d" : "%zu,%d", i * 8, i % 2 ? 8 : 0);
    return s + ";PU;";
}

long minor_faults() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Took {
    double ms, cpu_ms;
};

Took ms_of(Format f, const std::string& data) {
    const double c0 = cpu_ms();
    auto t0 = std::chrono::steady_clock::now();
    int rc = read(f, data);
    benchmark::DoNotOptimize(rc);
    return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(), cpu_ms() - c0};
}

// The medians of each case's reads (wall clock, processor), kept for the growth of the next.
std::map<std::pair<int, int>, Took>& medians() {
    static std::map<std::pair<int, int>, Took> m;
    return m;
}

void BM_LongPath(benchmark::State& state) {
    vorn::keep_freed_heap();  // as the program starts
    const Format f = static_cast<Format>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    theEngine.m_auto_del_near = 1;
    theEngine.m_auto_del_isolate = 0;
    theEngine.m_add_file = 0;
    const std::string data = make_path(f, n);
    read(f, data);
    const size_t v = vertices();
    const std::string plain = plain_hpgl(v);
    std::vector<double> own, own_cpu, bound, bound_cpu, faults;
    for (auto _ : state) {
        const long f0 = minor_faults();
        const Took a = ms_of(f, data);
        faults.push_back(static_cast<double>(minor_faults() - f0));
        const Took b = ms_of(kHpglArcs, plain);  // the same reader entry, plain vertices only
        state.SetIterationTime(a.ms / 1000);
        own.push_back(a.ms);
        own_cpu.push_back(a.cpu_ms);
        bound.push_back(b.ms);
        bound_cpu.push_back(b.cpu_ms);
    }
    auto median = [](std::vector<double> x) {
        std::sort(x.begin(), x.end());
        return x[x.size() / 2];
    };
    const Took m{median(own), median(own_cpu)};
    const double mb = median(bound), mb_cpu = median(bound_cpu);
    medians()[{f, n}] = m;
    state.counters["curves"] = n;
    state.counters["vertices"] = static_cast<double>(v);
    state.counters["read_ms"] = m.ms;
    state.counters["plain_hpgl_ms"] = mb;
    state.counters["ratio"] = m.ms / mb;
    state.counters["read_cpu_ms"] = m.cpu_ms;
    state.counters["plain_hpgl_cpu_ms"] = mb_cpu;
    state.counters["faults"] = median(faults);
    auto quarter = medians().find({f, n / 4});
    if (quarter != medians().end()) {
        state.counters["growth"] = m.ms / quarter->second.ms;
        state.counters["growth_cpu"] = m.cpu_ms / quarter->second.cpu_ms;
    }
    theEngine.new_document(nullptr);
}

void cases(benchmark::internal::Benchmark* b) {
    const std::vector<int> sizes = bench_short() ? std::vector<int>{1000, 4000} : std::vector<int>{4000, 16000, 64000};
    for (int f : {kSvg, kHpglArcs, kAi})
        for (int n : sizes) b->Args({f, n});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 5);
}

BENCHMARK(BM_LongPath)->Apply(cases);

}  // namespace
