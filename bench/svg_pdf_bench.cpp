// Reading vector drawings that come as SVG or PDF, each beside its bound in the same run:
// - an SVG of short polylines (50 MB) beside an HPGL plot of the same polylines read by the
//   HPGL reader, both in vertices per second (the SVG read should keep at least half the rate).
//   A single read swings widely on a shared machine, so the SVG case reads the HPGL plot after
//   each of its own reads and gives the ratio of the two medians;
// - a PDF of about 1,000,000 vertices in one uncompressed content stream through the whole PDF
//   import (converter, page file, SVG reader) beside the converter alone on the same file, run
//   before each import: the ratio of the median wall times (the import should stay within 1.25);
// - the converter's page file of that PDF read alone, beside the converter alone: the share of
//   the import that comes after the converter;
// - a page of short polylines all under one clip (as the converter writes a PDF's clip around
//   the drawing), a rectangle or a round clip of 200 edges across the drawing, at 1, 4 and 16
//   times 1 MB, beside the same page without the clip read after each read: the ratio of the
//   median times, and the time per vertex, which must stay flat from 1 to 16 times.
// VORN_BENCH_SHORT=1 makes the files small.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text.h"
#include "bench_size.h"
#include "bound.h"

namespace {

std::string temp_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// Polylines of 5 to 40 points in a 2400 x 1500 mm area: the HPGL plot (plotter units) and the
// same polylines as SVG paths in millimetres; the vertex count of both.
struct Plot {
    std::string hpgl, svg;
    double vertices = 0;
};

const Plot& plot() {
    static const Plot p = [] {
        Plot r;
        const size_t size = bench_size<size_t>(size_t(50) << 20, size_t(256) << 10);
        std::mt19937 rng(1);
        r.hpgl = "IN;";
        r.svg = "<svg width=\"2400mm\" height=\"1500mm\">\n";
        while (r.svg.size() < size) {
            int x = rng() % 96000, y = rng() % 60000;
            int pen = int(1 + rng() % 8);
            r.hpgl += vorn::c_format("SP%d;PU%d,%d;PD", pen, x, y);
            r.svg += vorn::c_format("<path stroke=\"#%06x\" d=\"M%.3f %.3f", pen * 0x1f1f1f, x * 0.025, y * 0.025);
            int n = 5 + rng() % 36;
            for (int i = 0; i < n; ++i) {
                x += int(rng() % 801) - 400, y += int(rng() % 801) - 400;
                r.hpgl += vorn::c_format(i ? ",%d,%d" : "%d,%d", x, y);
                r.svg += vorn::c_format(" %.3f %.3f", x * 0.025, y * 0.025);
            }
            r.vertices += n + 1;
            r.hpgl += ";PU;";
            r.svg += "\"/>\n";
        }
        r.svg += "</svg>\n";
        return r;
    }();
    return p;
}

// The drawing of the iteration before goes without the undo snapshot the command would take.
void clear_quietly() {
    ++theEngine.m_no_edits;
    theEngine.new_document(nullptr);
    --theEngine.m_no_edits;
}

// Process CPU time in seconds, as the benchmark's own rates count it.
double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Writes both files once; empty paths when they cannot be written.
struct PlotFiles {
    std::string hpgl, svg;
};

const PlotFiles& plot_files() {
    static const PlotFiles f = [] {
        const Plot& p = plot();
        PlotFiles r{temp_path("vorn_bench_same.plt"), temp_path("vorn_bench.svg")};
        if (!vorn::write_file_atomic(r.hpgl, p.hpgl) || !vorn::write_file_atomic(r.svg, p.svg)) r = {};
        return r;
    }();
    return f;
}

// One read of the file in the given format into an empty drawing, in CPU seconds; the clearing
// of the drawing before is not timed.
double timed_read(benchmark::State& state, bool svg) {
    state.PauseTiming();
    clear_quietly();
    state.ResumeTiming();
    double t0 = cpu_seconds();
    int rc = svg ? theEngine.read_svg(plot_files().svg) : theEngine.read_hpgl(plot_files().hpgl, 0);
    double s = cpu_seconds() - t0;
    // A refused read (the point budget, a fault) would be timed as a fast one.
    if (rc != 0) state.SkipWithError(vorn::c_format("the %s file was refused (%d)", svg ? "SVG" : "HPGL", rc).c_str());
    return s;
}

void read_rate(benchmark::State& state, bool svg) {
    const Plot& p = plot();
    if (plot_files().svg.empty()) {
        state.SkipWithError("cannot write the files");
        return;
    }
    theEngine.m_auto_del_isolate = 0;
    theEngine.m_auto_del_near = 0;
    theEngine.m_plt_rate = 1;
    std::vector<double> own, hpgl;
    for (auto _ : state) {
        own.push_back(timed_read(state, svg));
        if (state.error_occurred()) break;
        if (!svg) continue;
        // The bound, read right after in the same conditions, untimed by the benchmark.
        state.PauseTiming();
        clear_quietly();
        double t0 = cpu_seconds();
        if (theEngine.read_hpgl(plot_files().hpgl, 0) != 0) {
            state.SkipWithError("the HPGL file was refused");
            break;
        }
        hpgl.push_back(cpu_seconds() - t0);
        state.ResumeTiming();
    }
    if (state.error_occurred()) {
        clear_quietly();
        return;
    }
    state.counters["vertices_per_s"] = benchmark::Counter(p.vertices * double(state.iterations()),
                                                          benchmark::Counter::kIsRate);
    state.counters["median_Mvertices_per_s"] = p.vertices / median(own) / 1e6;
    if (svg) {
        state.counters["hpgl_median_Mvertices_per_s"] = p.vertices / median(hpgl) / 1e6;
        state.counters["rate_vs_hpgl"] = median(hpgl) / median(own);
        // The SVG read should keep at least half the HPGL read's rate: its time within twice.
        print_timing_bound("svg_read_of_hpgl_read", median(own) / median(hpgl), 2);
    }
    clear_quietly();
}

void BM_ReadHpglSamePolylines(benchmark::State& state) { read_rate(state, false); }
void BM_ReadSvg50MB(benchmark::State& state) { read_rate(state, true); }

// A one-page PDF whose single uncompressed content stream strokes polylines of ten vertices.
std::string make_pdf() {
    const int vertices = bench_size(1000000, 5000);
    std::mt19937 rng(3);
    std::string content;
    for (int v = 0; v < vertices;) {
        int x = rng() % 5000 + 50, y = rng() % 7000 + 50;
        content += vorn::c_format("%d %d m\n", x, y);
        for (int i = 1; i < 10; ++i, ++v) {
            x += int(rng() % 41) - 20, y += int(rng() % 41) - 20;
            content += vorn::c_format("%d %d l\n", x, y);
        }
        ++v;
        content += "S\n";
    }
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> at;
    auto object = [&](const std::string& body) {
        at.push_back(pdf.size());
        pdf += vorn::c_format("%d 0 obj\n", int(at.size())) + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 5200 7200] /Contents 4 0 R >>");
    object(vorn::c_format("<< /Length %zu >>\nstream\n", content.size()) + content + "endstream");
    size_t xref = pdf.size();
    pdf += vorn::c_format("xref\n0 %d\n0000000000 65535 f \n", int(at.size() + 1));
    for (size_t a : at) pdf += vorn::c_format("%010zu 00000 n \n", a);
    pdf += vorn::c_format("trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%zu\n%%%%EOF\n", int(at.size() + 1), xref);
    return pdf;
}

const std::string& pdf_path() {
    static const std::string path = [] {
        std::string p = temp_path("vorn_bench.pdf");
        return vorn::write_file_atomic(p, make_pdf()) ? p : std::string();
    }();
    return path;
}

double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The converter alone on the file, in seconds of wall time; negative when it cannot run.
double mutool_alone_seconds() {
    static const std::string mutool = vorn::find_in_path("mutool");
    if (mutool.empty() || pdf_path().empty()) return -1;
    double t0 = wall_seconds();
    pid_t pid = vorn::start_process({mutool, "convert", "-O", "text=path", "-o", "vorn_bench_alone%d.svg", pdf_path()},
                                    temp_path(""));
    if (pid < 0 || !vorn::wait_process(pid, 1, 1 << 30)) return -1;
    return wall_seconds() - t0;
}

void BM_MutoolAlone(benchmark::State& state) {
    std::vector<double> times;
    for (auto _ : state) {
        double s = mutool_alone_seconds();
        if (s < 0) {
            state.SkipWithError("no mutool or no file");
            break;
        }
        times.push_back(s);
    }
    state.counters["median_ms"] = median(times) * 1e3;
    state.SetLabel("a fresh converter process each call");
}

// The whole import beside the converter alone, run right before it in each iteration: the
// ratio of the medians of the two wall times.
void BM_ImportPdf(benchmark::State& state) {
    if (pdf_path().empty()) {
        state.SkipWithError("cannot write the file");
        return;
    }
    theEngine.m_auto_del_isolate = 0;
    theEngine.m_auto_del_near = 0;
    std::vector<double> alone, import;
    for (auto _ : state) {
        state.PauseTiming();
        clear_quietly();
        double s = mutool_alone_seconds();
        state.ResumeTiming();
        if (s < 0) {
            state.SkipWithError("no mutool");
            break;
        }
        alone.push_back(s);
        double t0 = wall_seconds();
        if (theEngine.import_pdf(pdf_path()) != 0) {
            state.SkipWithError("the PDF was refused");
            break;
        }
        import.push_back(wall_seconds() - t0);
    }
    if (state.error_occurred()) {
        clear_quietly();
        return;
    }
    state.counters["median_ms"] = median(import) * 1e3;
    state.counters["mutool_median_ms"] = median(alone) * 1e3;
    state.counters["time_vs_mutool"] = median(alone) > 0 ? median(import) / median(alone) : 0;
    state.SetLabel("import in this process (warm after the first), its converter and the one alone fresh processes");
    if (median(alone) > 0) print_timing_figure("pdf_import_of_mutool_alone", median(import) / median(alone), 1.25);
    clear_quietly();
}

// The converter's page file of the same PDF, written once, read alone by the SVG reader: the
// part of the import after the converter. Each read follows a run of the converter alone, and
// the ratio of the medians of the two wall times is what the import adds to the converter.
const std::string& converter_page() {
    static const std::string page = [] {
        std::string out = temp_path("vorn_bench_alone1.svg");
        return mutool_alone_seconds() >= 0 && vorn::file_exists(out) ? out : std::string();
    }();
    return page;
}

void BM_ReadConverterPage(benchmark::State& state) {
    if (converter_page().empty()) {
        state.SkipWithError("no mutool or no file");
        return;
    }
    theEngine.m_auto_del_isolate = 0;
    theEngine.m_auto_del_near = 0;
    std::vector<double> alone, read, cpu;
    for (auto _ : state) {
        state.PauseTiming();
        clear_quietly();
        double s = mutool_alone_seconds();
        state.ResumeTiming();
        if (s < 0) {
            state.SkipWithError("no mutool");
            break;
        }
        alone.push_back(s);
        double t0 = wall_seconds(), c0 = cpu_seconds();
        if (theEngine.read_svg(converter_page()) != 0) {
            state.SkipWithError("the page file was refused");
            break;
        }
        read.push_back(wall_seconds() - t0);
        cpu.push_back(cpu_seconds() - c0);
    }
    if (state.error_occurred()) {
        clear_quietly();
        return;
    }
    state.counters["median_ms"] = median(read) * 1e3;
    state.counters["median_cpu_ms"] = median(cpu) * 1e3;
    state.counters["mutool_median_ms"] = median(alone) * 1e3;
    state.counters["read_vs_mutool"] = median(alone) > 0 ? median(read) / median(alone) : 0;
    state.SetLabel("read in this process (warm after the first), the converter alone a fresh process");
    clear_quietly();
}

// The polylines of a converter's page under one round clip, its edges crossing the drawing, with
// the clip or without it; the vertex count.
struct ClipPage {
    std::string clipped, plain;
    double vertices = 0;
};

ClipPage clip_page(int scale, bool round) {
    const size_t size = bench_size<size_t>(size_t(1) << 20, size_t(64) << 10) * static_cast<size_t>(scale);
    std::mt19937 rng(5);
    ClipPage p;
    std::string clip = "<clipPath id=\"clip_0\">\n<path d=\"M";
    if (!round) clip += "100 100H900V900H100";
    for (int i = 0; round && i < 200; ++i) {
        const double a = 2 * 3.14159265358979 * i / 200, r = 400 + 60 * std::sin(7 * a);
        clip += vorn::c_format(" %.3f %.3f", 500 + r * std::cos(a), 500 + r * std::sin(a));
    }
    clip += "Z\"/>\n</clipPath>\n";
    std::string paths;
    while (paths.size() < size) {
        double x = rng() % 1000, y = rng() % 1000;
        paths += vorn::c_format("<path transform=\"matrix(1,0,0,-1,0,1000)\" fill=\"none\" stroke=\"#000000\" d=\"M%.2f %.2f", x, y);
        const int n = 5 + rng() % 20;
        for (int i = 0; i < n; ++i) {
            x += int(rng() % 41) - 20, y += int(rng() % 41) - 20;
            paths += vorn::c_format(" %.2f %.2f", x, y);
        }
        p.vertices += n + 1;
        paths += "\"/>\n";
    }
    const std::string head = "<svg width=\"1000pt\" height=\"1000pt\" viewBox=\"0 0 1000 1000\">\n";
    p.clipped = head + "<defs>\n" + clip + "</defs>\n<g clip-path=\"url(#clip_0)\">\n" + paths + "</g>\n</svg>\n";
    p.plain = head + paths + "</svg>\n";
    return p;
}

void BM_ReadUnderOneClip(benchmark::State& state) {
    const ClipPage page = clip_page(static_cast<int>(state.range(0)), state.range(1) != 0);
    const std::string clipped = temp_path("vorn_bench_clipped.svg"), plain = temp_path("vorn_bench_unclipped.svg");
    if (!vorn::write_file_atomic(clipped, page.clipped) || !vorn::write_file_atomic(plain, page.plain)) {
        state.SkipWithError("cannot write the files");
        return;
    }
    theEngine.m_auto_del_isolate = 0;
    theEngine.m_auto_del_near = 0;
    std::vector<double> own, bound;
    for (auto _ : state) {
        state.PauseTiming();
        clear_quietly();
        state.ResumeTiming();
        double t0 = wall_seconds();
        if (theEngine.read_svg(clipped) != 0) {
            state.SkipWithError("the clipped page was refused");
            break;
        }
        own.push_back(wall_seconds() - t0);
        state.PauseTiming();
        clear_quietly();
        t0 = wall_seconds();
        if (theEngine.read_svg(plain) != 0) {
            state.SkipWithError("the page was refused");
            break;
        }
        bound.push_back(wall_seconds() - t0);
        state.ResumeTiming();
    }
    clear_quietly();
    if (state.error_occurred()) return;
    state.counters["median_ms"] = median(own) * 1e3;
    state.counters["unclipped_median_ms"] = median(bound) * 1e3;
    state.counters["clip_vs_unclipped"] = median(own) / median(bound);
    state.counters["ns_per_vertex"] = median(own) / page.vertices * 1e9;
}

BENCHMARK(BM_ReadHpglSamePolylines)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 7);
BENCHMARK(BM_ReadSvg50MB)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 7);
BENCHMARK(BM_MutoolAlone)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 7);
BENCHMARK(BM_ImportPdf)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 7);
BENCHMARK(BM_ReadConverterPage)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 7);
BENCHMARK(BM_ReadUnderOneClip)->ArgsProduct({{1, 4, 16}, {0, 1}})->ArgNames({"times", "round"})->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 7);

}  // namespace
