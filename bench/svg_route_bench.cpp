// An SVG outside the reader's subset (shapes stroked in styles, groups with transforms, relative
// path data) at 1, 4 and 16 MB, opened as a file is opened and run through the after-open steps
// of an unattended job: the SVG library's converter, the PDF converter, the page's read and the
// steps. Each size prints, in the same run and on the same file:
// - "route_ms", the median wall time of the whole job, and "read_ms" of its part up to the
//   after-open steps;
// - "rsvg_ms" and "mutool_ms", the two converters alone as the route runs them, and
//   "route_vs_tools", what the job takes over their sum (the bound: the job cannot beat them);
// - "route_cpu_ms" and "tools_cpu_ms", the processor time of the job (with its converters) and
//   of the two converters alone, which a loaded machine inflates less than their wall times;
// - "inkscape_ms", Inkscape's own export of the file to PDF, when Inkscape is installed (it is
//   not part of the set-up; the column is 0 and a note says so otherwise);
// - "growth", the job's time over the 1 MB file's, beside "linear", the growth the size alone
//   explains (4, 16), and "tools_growth", the two converters' time over theirs at 1 MB.
// VORN_BENCH_SHORT=1 runs files of 64, 256 and 1024 KB once each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"

namespace {

std::string scratch(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// An SVG of about bytes bytes on a 1000 x 700 mm page: rects, circles and relative paths stroked
// in a style, a hundred at a time in a group that moves them onto a tile of their own, 60 tiles
// a row, so that a larger file is more of the same drawing beside it (16 MB fills 840 x 560 mm).
// Two ways of growing would measure something else:
// - packed into one area, every outline holds ever more shapes, and the after-open steps, whose
//   work is the pairs of shapes that lie within each other's box (an outline gathering what it
//   contains, a line found repeated), grow with the square of the file;
// - strewn sparsely over the page, the SVG library's PDF output grows with the square of the
//   shapes (4,000 small rects: 1 s within 100 mm, 13 s across 1 m, in the library alone).
// On tiles the shapes lie as densely at every size (a shape's box holds about 3 others), and the
// tiles touch.
std::string make_svg(size_t bytes) {
    constexpr int kTile = 14, kTilesPerRow = 60;
    std::mt19937 rng(7);
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" height=\"700mm\" viewBox=\"0 0 1000 700\">\n";
    static const char* kColours[] = {"#ff0000", "#0000ff", "#00ff00", "#000000"};
    for (int tile = 0; s.size() < bytes; ++tile) {
        s += vorn::c_format("<g transform=\"translate(%d,%d)\">\n", tile % kTilesPerRow * kTile, tile / kTilesPerRow * kTile);
        for (int i = 0; i < 100; ++i) {
            const char* colour = kColours[rng() % 4];
            const int x = int(rng() % kTile), y = int(rng() % kTile);
            switch (i % 3) {
            case 0:
                s += vorn::c_format("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" style=\"fill:none;stroke:%s\"/>\n", x, y,
                                    int(1 + rng() % 9), int(1 + rng() % 9), colour);
                break;
            case 1:
                s += vorn::c_format("<circle cx=\"%d\" cy=\"%d\" r=\"%d\" style=\"fill:none;stroke:%s\"/>\n", x, y,
                                    int(1 + rng() % 5), colour);
                break;
            default:
                s += vorn::c_format("<path d=\"m %d,%d l 3,1 2,4 -4,2 z\" style=\"fill:none;stroke:%s\"/>\n", x, y, colour);
            }
        }
        s += "</g>\n";
    }
    return s + "</svg>\n";
}

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Processor seconds of this process and of the children it has waited for, user and system: on a
// shared machine the wall times of one run wait on other work, processor time does not.
double cpu_seconds() {
    double t = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        t += double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    }
    return t;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A program run to its end in dir, in seconds of wall time; negative when it failed.
double run_seconds(const std::vector<std::string>& argv, const std::string& dir) {
    const double t0 = wall_seconds();
    const pid_t pid = vorn::start_process(argv, dir);
    if (pid < 0 || !vorn::wait_process(pid, 1, 1 << 30)) return -1;
    return wall_seconds() - t0;
}

// The files of each size, written once.
const std::string& svg_file(int kb) {
    static std::map<int, std::string> files;
    auto [at, fresh] = files.try_emplace(kb);
    if (fresh) {
        const std::string path = scratch(vorn::c_format("vorn_bench_route_%d.svg", kb));
        if (vorn::write_file_atomic(path, make_svg(size_t(kb) << 10))) at->second = path;
    }
    return at->second;
}

// The job's and the converters' medians by size, for the growth over the smallest size run.
struct RouteMedians {
    double job, tools;
};
std::map<int, RouteMedians>& route_medians() {
    static std::map<int, RouteMedians> m;
    return m;
}

void BM_SvgRouteWholeJob(benchmark::State& state) {
    const int kb = static_cast<int>(state.range(0));
    const std::string& svg = svg_file(kb);
    const std::string rsvg = vorn::find_in_path("rsvg-convert"), mutool = vorn::find_in_path("mutool");
    const std::string inkscape = vorn::find_in_path("inkscape");
    if (svg.empty() || rsvg.empty() || mutool.empty()) {
        state.SkipWithError("no file, no rsvg-convert or no mutool");
        return;
    }
    theEngine.m_auto_del_isolate = 0;
    theEngine.m_auto_del_near = 0;
    const std::string pdf = scratch("vorn_bench_route.pdf"), ink_pdf = scratch("vorn_bench_route_inkscape.pdf");
    const std::string ink_home = scratch("vorn_bench_inkscape_home");
    std::vector<double> route, read_t, rsvg_t, mutool_t, ink_t, route_cpu, tools_cpu;
    for (auto _ : state) {
        state.PauseTiming();
        ++theEngine.m_no_edits;
        theEngine.new_document(nullptr);
        --theEngine.m_no_edits;
        // The tools alone on the same file, as the route runs them, right before the job.
        const double c0 = cpu_seconds();
        const double r = run_seconds({rsvg, "-f", "pdf", "-o", pdf, svg}, scratch(""));
        const double m =
            run_seconds({mutool, "convert", "-O", "text=path", "-o", "vorn_bench_route%d.svg", pdf, "1"}, scratch(""));
        tools_cpu.push_back(cpu_seconds() - c0);
        if (!inkscape.empty()) {
            std::filesystem::create_directories(ink_home);
            setenv("HOME", ink_home.c_str(), 1);
            ink_t.push_back(run_seconds({inkscape, "--export-type=pdf", "--export-filename=" + ink_pdf, svg}, scratch("")));
        }
        state.ResumeTiming();
        if (r < 0 || m < 0) {
            state.SkipWithError("a converter failed alone");
            break;
        }
        rsvg_t.push_back(r);
        mutool_t.push_back(m);
        const double t0 = wall_seconds(), c1 = cpu_seconds();
        if (theEngine.read_by_extension(svg, static_cast<int>(ImportFrom::open)) != 0) {
            state.SkipWithError("the SVG was refused");
            break;
        }
        read_t.push_back(wall_seconds() - t0);
        theEngine.after_open(0);
        route.push_back(wall_seconds() - t0);
        route_cpu.push_back(cpu_seconds() - c1);
    }
    if (state.error_occurred()) return;
    const double job = median(route), tools = median(rsvg_t) + median(mutool_t);
    state.counters["MB"] = kb / 1024.0;
    state.counters["route_ms"] = job * 1e3;
    state.counters["read_ms"] = median(read_t) * 1e3;  // the job up to the after-open steps
    state.counters["rsvg_ms"] = median(rsvg_t) * 1e3;
    state.counters["mutool_ms"] = median(mutool_t) * 1e3;
    state.counters["route_vs_tools"] = tools > 0 ? job / tools : 0;
    state.counters["route_cpu_ms"] = median(route_cpu) * 1e3;
    state.counters["tools_cpu_ms"] = median(tools_cpu) * 1e3;
    state.counters["inkscape_ms"] = median(ink_t) * 1e3;
    if (inkscape.empty()) state.SetLabel("inkscape not installed: its column is 0");
    route_medians()[kb] = {job, tools};
    const auto& [base, first] = *route_medians().begin();
    state.counters["growth"] = job / first.job;
    state.counters["linear"] = double(kb) / base;
    state.counters["tools_growth"] = first.tools > 0 ? tools / first.tools : 0;
    ++theEngine.m_no_edits;
    theEngine.new_document(nullptr);
    --theEngine.m_no_edits;
}

BENCHMARK(BM_SvgRouteWholeJob)
    ->Arg(bench_size(1024, 64))
    ->Arg(bench_size(4096, 256))
    ->Arg(bench_size(16384, 1024))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench_short() ? 1 : 3);

}  // namespace
