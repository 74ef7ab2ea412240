// Steps whose cost once grew with the square of their input, each at 1x, 4x and 16x of it, and
// the PDF converter's limits:
// - breaking at page lines: one path swinging across a page line, 1,000, 4,000 and 16,000
//   crossings (once a whole copy of the path at every crossing), beside a plain pass over the
//   same drawing;
// - breaking one long path at page lines: 24,000, 96,000 and 384,000 points 20 mm apart across
//   200, 800 and 3,200 page lines (once the rest of the path read again at every line);
// - the DXF layer look-up: 1,000, 4,000 and 16,000 layers and twice as many group 8 naming them
//   (once a scan of the layer list for each), beside the same file with comments (group 999)
//   in place of the names, which the reader only passes over;
// - DXF blocks nested 16,000, 64,000 and 256,000 deep around one line, listed outermost first
//   (once a pass over every block for each level, later a few cache misses a name), by both
//   DXF methods, beside the same file with each block's reference as a comment;
// - DXF arrays: 4,000, 16,000 and 64,000 INSERTs of a 3 x 3 array of a block of four lines, by
//   both methods, beside the same file with the array counts as comments (one cell each).
// "growth" is each case's processor time (the least of three runs) over the 1x case's, printed
// beside "linear", the growth the input alone explains (4, 16); "peak_mb" is the memory the step
// took beyond what the process held before it.
// - the PDF converter stopped at its limits: a PDF drawing forms nested eight deep (processor
//   time), one asking for the raster of a 40,000-pixel image (memory) and one drawing the same
//   line eight million times (its page), each "refused_ms" beside "plain_ms", the converter's
//   whole import of a PDF of one line, and the limit it met.
// VORN_BENCH_SHORT=1 runs 250, 1,000 and 4,000 crossings, layers, nested blocks and arrays, a
// long path of 6,000, 24,000 and 96,000 points, and the image PDF alone.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "import/frame.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/message.h"
#include "platform/process.h"
#include "platform/text.h"
#include "plain_pass.h"

namespace {

double cpu_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time of the process and of the children it has waited for: the converter's.
double cpu_with_children_ms() {
    double ms = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        ::getrusage(who, &u);
        ms += (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    }
    return ms;
}

// Resident memory of the process now, in MB.
double resident_mb() {
    std::string statm;
    if (vorn::read_file("/proc/self/statm", &statm, 4096) != vorn::ReadResult::ok) return 0;
    unsigned long long size = 0, resident = 0;
    std::sscanf(statm.c_str(), "%llu %llu", &size, &resident);
    return static_cast<double>(resident) * 4096 / (1 << 20);
}

// The 1x case's processor time of each step, for the growth of the larger ones.
std::map<int, double>& first_cpu() {
    static std::map<int, double> m;
    return m;
}

void growth(benchmark::State& state, int step, int scale, int base, double ms) {
    if (scale == base) first_cpu()[step] = ms;
    const auto first = first_cpu().find(step);
    if (first == first_cpu().end() || first->second <= 0) return;
    state.counters["growth"] = ms / first->second;
    state.counters["linear"] = static_cast<double>(scale) / base;
}

int base_size() { return bench_size(1000, 250); }
int long_path_size() { return bench_size(24000, 6000); }
// Nested blocks and array references: the 1x read takes some 10 to 20 ms, above start-up and
// noise, and the 16x one stays within what the heap keeps between reads.
int nested_size() { return bench_size(16000, 250); }
int array_size() { return bench_size(4000, 250); }

// A drawing of the one path of pen 1 whose vertices are given, on a page of 2400 mm and one
// beam: page lines every 2390 mm.
void load_path(std::vector<Cpt> v) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    e.m_work_x = 2400;
    e.m_page_len_setting = 0;
    e.m_beams = 0;
    Cpline pl;
    pl.sp = 1;
    pl.points = std::move(v);
    e.add_pline(pl);
    e.end_edit(20);
}

// One path along y that swings 100 mm either side of the page line at 2390 mm n times, its
// ends a page apart so that the page break looks at it.
void load_swinging_path(int n) {
    std::vector<Cpt> v{Cpt(0, 0)};
    for (int i = 1; i <= n; ++i) v.push_back(Cpt(i % 2 ? 2490 : 2290, i * 2.0));
    v.push_back(Cpt(4800, 2.0 * n + 2));
    load_path(std::move(v));
}

// One path of n points 20 mm apart rising and falling 4 mm: n / 120 page lines across it.
void load_long_path(int n) {
    std::vector<Cpt> v;
    for (int i = 0; i < n; ++i) v.push_back(Cpt(i * 20.0, (i % 2) * 4.0));
    load_path(std::move(v));
}

// break_long(0) on the drawing load(n) makes; counted as `what`.
void break_long_growth(benchmark::State& state, void (*load)(int), int step, const char* what) {
    vorn::keep_freed_heap();
    const int n = static_cast<int>(state.range(0));
    double ms = 1e300, mb = 0, bound = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load(n);
        const double before = resident_mb();
        state.ResumeTiming();
        const double c0 = cpu_ms();
        theEngine.break_long(0);
        ms = std::min(ms, cpu_ms() - c0);
        mb = std::max(mb, resident_mb() - before);
        state.PauseTiming();
        bound = plain_pass_ms();
        state.ResumeTiming();
    }
    state.counters[what] = n;
    state.counters["pieces"] = theEngine.piece_count();
    state.counters["cpu_ms"] = ms;
    state.counters["peak_mb"] = mb;
    state.counters["plain_pass_ms"] = bound;
    growth(state, step, n, step == 0 ? base_size() : long_path_size(), ms);
    theEngine.new_document(nullptr);
}

void BM_BreakAtPageLines(benchmark::State& state) { break_long_growth(state, load_swinging_path, 0, "crossings"); }
void BM_BreakLongPathAtPageLines(benchmark::State& state) { break_long_growth(state, load_long_path, 2, "points"); }

// A layer table of n layers and one LINE naming them 2n times, or the same pairs as comments.
std::string layers_dxf(int n, bool names) {
    std::string s = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n";
    for (int i = 0; i < n; ++i) s += vorn::c_format("0\nLAYER\n2\nL%d\n62\n%d\n", i, 1 + i % 7);
    s += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n";
    for (int i = 0; i < 2 * n; ++i) s += vorn::c_format(names ? "8\nL%d\n" : "999\nL%d\n", n - 1 - i % n);
    return s + "10\n0\n20\n0\n11\n10\n21\n10\n0\nENDSEC\n0\nEOF\n";
}

double read_ms(const std::string& data) {
    theEngine.new_document(nullptr);
    const double c0 = cpu_ms();
    benchmark::DoNotOptimize(vorn::read_dxf_data(theEngine, data));
    return cpu_ms() - c0;
}

void BM_DxfLayerLookup(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string named = layers_dxf(n, true), passed = layers_dxf(n, false);
    double ms = 1e300, bound = 1e300;
    for (auto _ : state) {
        ms = std::min(ms, read_ms(named));
        state.PauseTiming();
        bound = std::min(bound, read_ms(passed));
        state.ResumeTiming();
    }
    state.counters["layers"] = n;
    state.counters["cpu_ms"] = ms;
    state.counters["comments_cpu_ms"] = bound;
    growth(state, 1, n, base_size(), ms);
    theEngine.new_document(nullptr);
}

void sizes(benchmark::internal::Benchmark* b) {
    for (int k : {1, 4, 16}) b->Arg(base_size() * k);
    // The least of three runs: the first of a size also pays for pages the allocator had not.
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_BreakAtPageLines)->Apply(sizes);
BENCHMARK(BM_BreakLongPathAtPageLines)->Apply([](benchmark::internal::Benchmark* b) {
    for (int k : {1, 4, 16}) b->Arg(long_path_size() * k);
    b->Unit(benchmark::kMillisecond)->Iterations(3);
});
BENCHMARK(BM_DxfLayerLookup)->Apply(sizes);

double read_method_ms(const std::string& data, bool old) {
    theEngine.new_document(nullptr);
    const double c0 = cpu_ms();
    benchmark::DoNotOptimize(old ? vorn::read_dxf_old_data(theEngine, data) : vorn::read_dxf_data(theEngine, data));
    return cpu_ms() - c0;
}

// n blocks, B(n) holding B(n-1) down to B0 holding one line, listed from the outermost, and an
// INSERT of the outermost; refs false writes each reference as a comment.
std::string nested_dxf(int n, bool refs) {
    std::string s = "0\nSECTION\n2\nBLOCKS\n";
    for (int i = n; i >= 1; --i)
        s += vorn::c_format(refs ? "0\nBLOCK\n2\nB%d\n10\n0\n20\n0\n0\nINSERT\n2\nB%d\n10\n1\n20\n0\n0\nENDBLK\n"
                                 : "0\nBLOCK\n2\nB%d\n10\n0\n20\n0\n999\nB%d\n999\n1\n999\n0\n0\nENDBLK\n",
                            i, i - 1);
    s += "0\nBLOCK\n2\nB0\n10\n0\n20\n0\n0\nLINE\n62\n1\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDBLK\n0\nENDSEC\n";
    return s + vorn::c_format("0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nB%d\n0\nENDSEC\n0\nEOF\n", n);
}

// n INSERTs of a 3 x 3 array of a square; arrays false writes the counts as comments.
std::string arrays_dxf(int n, bool arrays) {
    std::string s = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSQ\n10\n0\n20\n0\n0\nLWPOLYLINE\n70\n1\n"
                    "10\n0\n20\n0\n10\n5\n20\n0\n10\n5\n20\n5\n10\n0\n20\n5\n0\nENDBLK\n0\nENDSEC\n"
                    "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < n; ++i)
        s += vorn::c_format(arrays ? "0\nINSERT\n2\nSQ\n10\n%d\n20\n%d\n70\n3\n71\n3\n44\n6\n45\n6\n"
                                   : "0\nINSERT\n2\nSQ\n10\n%d\n20\n%d\n999\n3\n999\n3\n999\n6\n999\n6\n",
                            i % 100 * 20, i / 100 * 20);
    return s + "0\nENDSEC\n0\nEOF\n";
}

// Reads the file make(n, true) makes by the method, beside make(n, false).
void placement_growth(benchmark::State& state, std::string (*make)(int, bool), int step, int base) {
    vorn::keep_freed_heap();
    const int n = static_cast<int>(state.range(0));
    const bool old = state.range(1) != 0;
    const std::string file = make(n, true), bound_file = make(n, false);
    double ms = 1e300, bound = 1e300;
    for (auto _ : state) {
        ms = std::min(ms, read_method_ms(file, old));
        state.PauseTiming();
        bound = std::min(bound, read_method_ms(bound_file, old));
        state.ResumeTiming();
    }
    state.counters["size"] = n;
    state.counters["kb"] = static_cast<double>(file.size()) / 1024;
    state.counters["cpu_ms"] = ms;
    state.counters["comments_cpu_ms"] = bound;
    growth(state, step + (old ? 1 : 0), n, base, ms);
    theEngine.new_document(nullptr);
}

void BM_DxfNestedBlocks(benchmark::State& state) { placement_growth(state, nested_dxf, 10, nested_size()); }
void BM_DxfArrays(benchmark::State& state) { placement_growth(state, arrays_dxf, 20, array_size()); }

// Sizes 1x, 4x, 16x of base, the current method (0) and the older one (1).
void method_sizes(benchmark::internal::Benchmark* b, int base) {
    for (int old : {0, 1})
        for (int k : {1, 4, 16}) b->Args({base * k, old});
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

BENCHMARK(BM_DxfNestedBlocks)->Apply([](benchmark::internal::Benchmark* b) { method_sizes(b, nested_size()); });
BENCHMARK(BM_DxfArrays)->Apply([](benchmark::internal::Benchmark* b) { method_sizes(b, array_size()); });

// ---- the PDF converter's limits ----

std::string scratch() {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/vorn_limits_bench/";
}

// The hostile PDFs come from the tests' generator, the plain one is its one line drawn once.
std::string hostile_pdf(const std::string& name) {
    const std::string cmd = "python3 " VORN_SOURCE_DIR "/tests/data/import/make_hostile_files.py '" + scratch() +
                            "' --only " + name + " > /dev/null";
    return std::system(cmd.c_str()) == 0 ? scratch() + name : std::string();
}

// Keeps the last message instead of showing it.
class LastMessage : public vorn::MessageSink {
public:
    int show(const std::string& text, int) override {
        last = text;
        return 0;
    }
    std::string last;
};

double import_ms(const std::string& pdf, std::string* said) {
    LastMessage sink;
    theEngine.m_language = 2;
    vorn::MessageSink* old = vorn::set_message_sink(&sink);
    theEngine.new_document(nullptr);
    const double c0 = cpu_with_children_ms();
    theEngine.import_pdf(pdf);
    const double ms = cpu_with_children_ms() - c0;
    vorn::set_message_sink(old);
    *said = sink.last;
    return ms;
}

void BM_PdfLimits(benchmark::State& state) {
    static const char* const kFiles[] = {"pdf_image.pdf", "pdf_nested_forms.pdf", "pdf_lines.pdf"};
    const std::string pdf = hostile_pdf(kFiles[state.range(0)]);
    const std::string plain = VORN_SOURCE_DIR "/tests/data/import/pstoedit_sample.pdf";
    if (pdf.empty() || vorn::find_in_path("mutool").empty()) {
        state.SkipWithError("no python3 or no mutool");
        return;
    }
    std::string said, plain_said;
    double ms = 0;
    for (auto _ : state) ms = import_ms(pdf, &said);
    state.counters["refused_ms"] = ms;
    state.counters["plain_ms"] = import_ms(plain, &plain_said);
    state.SetLabel(said);
    theEngine.new_document(nullptr);
}

BENCHMARK(BM_PdfLimits)->DenseRange(0, bench_short() ? 0 : 2)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
