// Reading 50 MB drawing files: an HPGL plot of many short polylines and a DXF of polylines,
// lines and arcs, both made here with a fixed seed, each by the current and by the older
// method, a DXF sheet of small holes (the most points a byte a real DXF makes), an SVG of the
// HPGL file's polylines (in mm), and an NC file of the same polylines (G00 and G01 in mm) beside
// the HPGL read in vertices per second, and a 240 MB PCE file of empty pieces (millions of
// records that add nothing to the drawing). Reported as bytes (MB) per second:
// - Read: opening the file and every step after reading, with the usual clean-ups on;
// - ReadOnly: the reader with the optional clean-ups off;
// - Disk: a plain read of the same file through a buffer, the bound of any reader of it.
// The rate of a read row is that of warm re-reads (the drawing's pages faulted in by the read
// before); the first read of each case, from a heap given back to the system as a fresh
// process's, is timed apart: first_read_MBps, and in the row's label.
// Every read case also gives the memory its first read held at the peak, beside the file's size
// and beside the drawing it left (its blocks as the allocator holds them: the points, and each
// path's polyline, piece and arrays): peak_per_drawing is the share the read held above the
// drawing, drawing_per_file the bound of any reader that builds this drawing, and
// vertex_bytes_per_file the part of it that is the vertices alone (32 bytes each).
// The ReadOnly figures also have the memory bound beside them (the drawing's blocks taken and
// written, nothing parsed); the DXF reader's the work bound too: its numbers parsed, a sine and
// cosine for every vertex its arcs add, and the drawing's memory written, summed.
// Each file must read whole: a read refused (by the point budget or a fault) fails its case
// rather than being timed. The points a byte of file made stand beside each rate, and
// budget_memory_MB beside the peak: the memory the point budget asks to be available for the
// drawing (kBytesPerPoint a point). The holes sheet is read with the clean-ups on and off: its
// 126 million points ask for 16.2 GB, almost four times its peak, so where less is free it is
// refused as too large either way (the clean-ups take nothing from the budget).
// VORN_BENCH_SHORT=1 makes the files 256 KiB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/point_budget.h"
#include "import/not_read.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/heap.h"
#include "platform/text.h"
#include "platform/text_stream.h"
#include "bench_size.h"
#include "bound.h"
#include "other_program.h"

namespace {

size_t file_size() { return bench_size<size_t>(size_t(50) << 20, size_t(256) << 10); }

std::string temp_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// Polylines of 5 to 40 points in a 2400 x 1500 mm area, each with its pen, in plotter units;
// with nc, the same polylines as G-code in mm (T for the pen, G00 to the start, G01 on).
std::string make_plot(bool nc) {
    std::mt19937 rng(1);
    std::string s = "IN;", g;
    s.reserve(file_size() + 4096);
    if (nc) g.reserve(file_size() + 4096);
    while (s.size() < file_size()) {
        int x = rng() % 96000, y = rng() % 60000;
        int pen = int(1 + rng() % 8);
        s += vorn::c_format("SP%d;PU%d,%d;PD", pen, x, y);
        if (nc) g += vorn::c_format("T%d\nG00 X%.3f Y%.3f\n", pen, x * 0.025, y * 0.025);
        int n = 5 + rng() % 36;
        for (int i = 0; i < n; ++i) {
            x += int(rng() % 801) - 400, y += int(rng() % 801) - 400;
            s += vorn::c_format(i ? ",%d,%d" : "%d,%d", x, y);
            if (nc) g += vorn::c_format("G01 X%.3f Y%.3f\n", x * 0.025, y * 0.025);
        }
        s += ";PU;";
    }
    return nc ? g : s;
}
std::string make_hpgl() { return make_plot(false); }
std::string make_nc() { return make_plot(true); }

// The plot's polylines, in the same order from the same seed, as SVG paths in millimetres, as
// many as its own size holds.
std::string make_svg() {
    std::mt19937 rng(1);
    std::string s = "<svg width=\"2400mm\" height=\"1500mm\">\n";
    s.reserve(file_size() + 4096);
    while (s.size() < file_size()) {
        int x = rng() % 96000, y = rng() % 60000;
        int pen = int(1 + rng() % 8);
        s += vorn::c_format("<path stroke=\"#%06x\" d=\"M%.3f %.3f", pen * 0x1f1f1f, x * 0.025, y * 0.025);
        int n = 5 + rng() % 36;
        for (int i = 0; i < n; ++i) {
            x += int(rng() % 801) - 400, y += int(rng() % 801) - 400;
            s += vorn::c_format(" %.3f %.3f", x * 0.025, y * 0.025);
        }
        s += "\"/>\n";
    }
    return s + "</svg>\n";
}

std::string make_dxf() {
    std::mt19937 rng(2);
    std::string s = "0\nSECTION\n2\nENTITIES\n";
    s.reserve(file_size() + 4096);
    auto coord = [&](double base) { return base + (rng() % 20000) / 1000.0; };
    while (s.size() < file_size()) {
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

// A sheet of holes as a CAD program writes it in R12 (a handle and a layer each): circles of
// 1.5 to 10 mm radius, as many as the size holds. Curves this small in this little text are the
// most points a byte that real drawings of the format make.
std::string make_dxf_holes() {
    std::mt19937 rng(4);
    std::string s = "  0\nSECTION\n  2\nENTITIES\n";
    s.reserve(file_size() + 4096);
    for (unsigned handle = 0x100; s.size() < file_size(); ++handle)
        s += vorn::c_format("  0\nCIRCLE\n  5\n%X\n  8\n0\n 10\n%.3f\n 20\n%.3f\n 30\n0.0\n 40\n%.3f\n", handle,
                            (rng() % 2400000) / 1000.0, (rng() % 1500000) / 1000.0, 1.5 + (rng() % 8501) / 1000.0);
    return s + "  0\nENDSEC\n  0\nEOF\n";
}

// Version 1 PCE: a piece count, that many pieces of no polyline, and one piece of one line; 240 MB.
std::string make_pce_empty() {
    const size_t size = bench_size<size_t>(size_t(240) << 20, size_t(256) << 10);
    const int32_t empty = int32_t((size - 60) / 12);
    vorn::ByteWriter w;
    w.data().reserve(size + 64);
    w.i32(1);
    w.i32(empty + 1);
    for (int32_t i = 0; i < empty; ++i) w.i32(1), w.i32(0), w.i32(0);
    const int head[] = {1, 0, 1, 1, 1, 2};
    const double line[] = {0, 0, 10, 10};
    w.i32(head, 6);
    w.f64(line, 4);
    return std::move(w.data());
}

// The file of one format, written once per run.
const std::string& bench_file(const char* name, std::string (*make)(), size_t* size) {
    static std::string paths[6];
    static size_t sizes[6];
    int k = make == make_hpgl        ? 0
            : make == make_dxf       ? 1
            : make == make_nc        ? 2
            : make == make_svg       ? 4
            : make == make_pce_empty ? 5
                                     : 3;
    if (paths[k].empty()) {
        std::string data = make();
        std::string path = temp_path(name);
        if (vorn::write_file_atomic(path, data)) paths[k] = path, sizes[k] = data.size();
    }
    *size = sizes[k];
    return paths[k];
}

// The drawing of the iteration before goes without the undo snapshot the command would take.
void clear_quietly() {
    ++theEngine.m_no_edits;
    theEngine.new_document(nullptr);
    --theEngine.m_no_edits;
}

// Resident memory of this process in kB: now (VmRSS) or its peak (VmHWM).
long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    size_t n = std::char_traits<char>::length(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0) return std::atol(line.c_str() + n + 1);
    return -1;
}

// The points the memory available now leaves a read room for (kBytesPerPoint each): the budget
// of a file too large for its size to be the limit.
double memory_room_points() {
    vorn::PointBudget budget(std::numeric_limits<uint64_t>::max());
    return double(vorn::g_points_left);
}

// Process CPU time, as the benchmark rates are: page faults count as the process's time.
double cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Starts a fresh peak: the kernel sets the peak to the present resident size.
void reset_peak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
}

// The memory bound: the time to take from the system and first write blocks of the sizes the
// drawing holds (pieces, their arrays, polylines, points), nothing parsed. Where page faults
// are dear this bounds any reader that builds the drawing.
double touch_seconds(const std::vector<size_t>& blocks) {
    clear_quietly();
    malloc_trim(0);
    std::vector<void*> held;
    held.reserve(blocks.size());
    double t0 = cpu_seconds();
    for (size_t n : blocks) {
        void* p = std::malloc(n);
        std::memset(p, 1, n);  // not 0: malloc and a zero fill would become calloc, which may skip the writes
        held.push_back(p);
    }
    double s = cpu_seconds() - t0;
    for (void* p : held) std::free(p);
    return s;
}

// The parse bound of a DXF file: its lines taken pair by pair through the readers' stream and
// every value line read as a number, nothing built.
double dxf_parse_seconds(const std::string& path) {
    double t0 = cpu_seconds();
    vorn::TextStream in;
    if (in.open(path) != vorn::ReadResult::ok) return 0;
    double sum = 0;
    for (std::string_view code, value; in.line(&code) && in.line(&value);) sum += vorn::lead_double(value);
    benchmark::DoNotOptimize(sum);
    return cpu_seconds() - t0;
}

// The flattening bound: one sine and cosine, of a changing angle, for each vertex the drawing
// holds beyond the file's own (each such vertex was rotated into place).
double sincos_seconds(size_t n) {
    double t0 = cpu_seconds(), sum = 0;
    for (size_t i = 0; i < n; ++i) {
        double a = double(i % 4096) * 1.5e-3 + 0.01;
        sum += std::cos(a) * std::sin(a);
    }
    benchmark::DoNotOptimize(sum);
    return cpu_seconds() - t0;
}

size_t dxf_file_vertices(const std::string& path) {
    vorn::TextStream in;
    if (in.open(path) != vorn::ReadResult::ok) return 0;
    size_t n = 0;
    // The code line is looked at before the value line is read: reading may move the buffer.
    for (std::string_view line; in.line(&line);) {
        bool vertex = line == "10";
        if (!in.line(&line)) break;
        n += vertex;
    }
    return n;
}

std::vector<size_t> drawing_blocks() {
    std::vector<size_t> v;
    for (const auto& p : theEngine.m_pieces) {
        v.push_back(sizeof(Cpiece));
        v.push_back(p->plines.capacity() * sizeof(void*));
        for (const auto& pl : p->plines) {
            v.push_back(sizeof(Cpline));
            v.push_back(pl->points.capacity() * sizeof(Cpt));
        }
    }
    return v;
}

// A block as the allocator holds it: its usable size and the size word before it.
double held(const void* p) { return p ? double(malloc_usable_size(const_cast<void*>(p)) + sizeof(size_t)) : 0; }

// The drawing's own memory as it stands: the piece list, and each piece, its array of
// polylines, each polyline and its array of points.
double drawing_bytes() {
    double b = held(theEngine.m_pieces.data());
    for (const auto& p : theEngine.m_pieces) {
        b += held(p.get()) + held(p->plines.data());
        for (const auto& pl : p->plines) b += held(pl.get()) + held(pl->points.data());
    }
    return b;
}

void set_cleanups(int on) {
    theEngine.m_add_file = 0;
    theEngine.m_sync_projector = 0;
    theEngine.m_auto_del_isolate = on;
    theEngine.m_auto_del_near = on;
    theEngine.m_smooth_del_mid = on;
    theEngine.m_auto_end_line = 0;
}

template <class Read>
void run(benchmark::State& state, const char* name, std::string (*make)(), Read read, bool cleanups,
         const char* method = "current") {
    size_t size = 0;
    const std::string& path = bench_file(name, make, &size);
    if (path.empty()) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    vorn::keep_freed_heap();  // as the program starts
    set_cleanups(cleanups ? 1 : 0);
    // A refused read (the point budget, a fault) would be timed as a fast one. Where memory is
    // short the budget's memory term, not a fault, may be why: the message gives its room.
    double memory_room = 0;
    auto refused = [&](int rc) {
        state.SkipWithError(vorn::c_format("%s was refused (%d): a real drawing must read whole; the memory "
                                           "available at the start had room for %.0f million points",
                                           name, rc, memory_room / 1e6)
                                .c_str());
        clear_quietly();
    };
    // The first read, untimed by the loop: from a heap given back to the system it faults in
    // every page of its drawing as a fresh process's read does (the file itself is in the page
    // cache). Its rate and its peak are reported apart; the loop's re-reads find the pages of
    // the drawing before, as a repeated open does, so the rate of the row is warm.
    clear_quietly();
    malloc_trim(0);
    reset_peak();
    const long base = status_kb("VmRSS:");
    memory_room = memory_room_points();
    const auto t0 = std::chrono::steady_clock::now();
    if (int rc = read(path); rc != 0) return refused(rc);
    const double first_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double peak_kb = double(status_kb("VmHWM:") - base);
    double drawing = 0, vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        clear_quietly();
        state.ResumeTiming();
        int rc = read(path);
        benchmark::DoNotOptimize(rc);
        state.PauseTiming();
        if (rc != 0) {
            refused(rc);
            break;
        }
        drawing = drawing_bytes();
        vertices = 0;
        for (const auto& p : theEngine.m_pieces) vertices += p->count_points();
        state.ResumeTiming();
    }
    if (state.error_occurred()) return;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    state.counters["vertices_per_s"] =
        benchmark::Counter(vertices * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["points_per_byte"] = vertices / double(size);
    state.counters["file_MB"] = double(size) / (1 << 20);
    state.counters["first_read_MBps"] = double(size) / (1 << 20) / first_s;
    state.SetLabel(vorn::c_format("warm re-reads; first read (drawing's pages cold) %.1f MB/s",
                                  double(size) / (1 << 20) / first_s));
    state.counters["peak_MB"] = peak_kb / 1024;
    state.counters["peak_per_file"] = peak_kb * 1024 / double(size);
    state.counters["drawing_MB"] = drawing / (1 << 20);
    state.counters["drawing_per_file"] = drawing / double(size);
    state.counters["vertex_bytes_per_file"] = vertices * sizeof(Cpt) / double(size);
    state.counters["peak_per_drawing"] = drawing > 0 ? peak_kb * 1024 / drawing : 0;
    state.counters["budget_memory_MB"] = vertices * double(vorn::kBytesPerPoint) / (1 << 20);
    // The point budget refuses a drawing by the memory it asks for each point: a read that held
    // more at its peak would pass the budget and still run out. A file of mostly empty pieces
    // (points asking for less than the file's size) is not a drawing the budget weighs.
    if (vertices * double(vorn::kBytesPerPoint) >= double(size))
        print_bound(vorn::c_format("peak_MB_within_point_budget/%s/%s/%s", name, method, cleanups ? "cleanups" : "read_only")
                        .c_str(),
                    peak_kb / 1024, vertices * double(vorn::kBytesPerPoint) / (1 << 20));
    if (!cleanups) {
        double touch = touch_seconds(drawing_blocks());
        state.counters["touch_bound_MBps"] = double(size) / (1 << 20) / touch;
        if (make == make_dxf) {
            // The work no DXF reader of this file can skip, measured here: its numbers parsed,
            // the sines and cosines of its arcs' points, the drawing's memory written.
            double parse = dxf_parse_seconds(path);
            size_t file_vertices = dxf_file_vertices(path);
            double flatten = sincos_seconds(vertices > double(file_vertices) ? size_t(vertices) - file_vertices : 0);
            state.counters["parse_bound_MBps"] = double(size) / (1 << 20) / parse;
            state.counters["work_bound_MBps"] = double(size) / (1 << 20) / (touch + parse + flatten);
        }
    }
    clear_quietly();
}

// The disk-cache bound: the file read through a buffer of the readers' size, nothing else.
void disk(benchmark::State& state, const char* name, std::string (*make)()) {
    size_t size = 0;
    const std::string& path = bench_file(name, make, &size);
    std::vector<char> buf(64 << 10);
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t got = 0;
        for (ssize_t n; (n = ::read(fd, buf.data(), buf.size())) > 0;) got += size_t(n);
        ::close(fd);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

int read_plt(const std::string& p) { return theEngine.read_hpgl(p, 1); }
int read_dxf(const std::string& p) { return theEngine.read_dxf(p); }
int read_plt_old(const std::string& p) { return theEngine.read_hpgl_old(p); }
int read_dxf_old(const std::string& p) { return theEngine.read_dxf_old(p); }
int read_nc(const std::string& p) { return theEngine.read_nc_gerber_cut(p, 0, 1.0); }
int read_svg(const std::string& p) { return theEngine.read_svg(p); }
int read_pce(const std::string& p) { return theEngine.read_pce(p, 0, 0); }

void BM_DiskHpgl(benchmark::State& state) { disk(state, "vorn_bench.plt", make_hpgl); }
void BM_ReadHpgl(benchmark::State& state) { run(state, "vorn_bench.plt", make_hpgl, read_plt, true); }
void BM_ReadOnlyHpgl(benchmark::State& state) { run(state, "vorn_bench.plt", make_hpgl, read_plt, false); }
void BM_DiskDxf(benchmark::State& state) { disk(state, "vorn_bench.dxf", make_dxf); }
void BM_ReadDxf(benchmark::State& state) { run(state, "vorn_bench.dxf", make_dxf, read_dxf, true); }
void BM_ReadOnlyDxf(benchmark::State& state) { run(state, "vorn_bench.dxf", make_dxf, read_dxf, false); }
void BM_ReadDxfHoles(benchmark::State& state) { run(state, "vorn_bench_holes.dxf", make_dxf_holes, read_dxf, true); }
void BM_ReadOnlyDxfHoles(benchmark::State& state) {
    run(state, "vorn_bench_holes.dxf", make_dxf_holes, read_dxf, false);
}
void BM_ReadSvg(benchmark::State& state) { run(state, "vorn_bench.svg", make_svg, read_svg, true); }
void BM_ReadOnlySvg(benchmark::State& state) { run(state, "vorn_bench.svg", make_svg, read_svg, false); }
// The older methods on the same files, and the NC reader on the HPGL file's polylines: each
// beside the current reader's rate of the same run.
void BM_ReadHpglOld(benchmark::State& state) { run(state, "vorn_bench.plt", make_hpgl, read_plt_old, true, "older"); }
void BM_ReadDxfOld(benchmark::State& state) { run(state, "vorn_bench.dxf", make_dxf, read_dxf_old, true, "older"); }
void BM_ReadNc(benchmark::State& state) { run(state, "vorn_bench.nc", make_nc, read_nc, true); }
void BM_DiskPceEmpty(benchmark::State& state) { disk(state, "vorn_bench_empty.pce", make_pce_empty); }
void BM_ReadPceEmpty(benchmark::State& state) {
    run(state, "vorn_bench_empty.pce", make_pce_empty, read_pce, true);
}

// A number of an encoded polyline (PE): the sign in the lowest bit, base-64 digits from the
// lowest, the last one from the upper range.
std::string encoded(int v) {
    unsigned u = v >= 0 ? 2u * unsigned(v) : 2u * unsigned(-v) + 1;
    std::string s;
    for (; u >= 64; u /= 64) s += char(63 + u % 64);
    return s + char(191 + u);
}

// The plot's polylines again, 12.5 MB of them, each after an absolute pen-up move: drawn with
// relative moves (PR) or as encoded polylines (PE), as HP-GL/2 drivers write most of a page.
std::string make_moves(bool pe) {
    std::mt19937 rng(1);
    std::string s = "IN;";
    const size_t size = bench_size<size_t>(size_t(25) << 19, size_t(256) << 10);
    s.reserve(size + 4096);
    while (s.size() < size) {
        int x = rng() % 96000, y = rng() % 60000;
        int pen = int(1 + rng() % 8);
        s += vorn::c_format(pe ? "SP%d;PA;PU%d,%d;PE" : "SP%d;PA;PU%d,%d;PR;PD", pen, x, y);
        int n = 5 + rng() % 36;
        for (int i = 0; i < n; ++i) {
            int dx = int(rng() % 801) - 400, dy = int(rng() % 801) - 400;
            s += pe ? encoded(dx) + encoded(dy) : vorn::c_format(i ? ",%d,%d" : "%d,%d", dx, dy);
        }
        s += pe ? ";" : ";PU;";
    }
    return s;
}

// The read (the program's after-read steps on, as a hot folder's) beside hp2xx turning the
// same file into EPS as a whole process, timed in turns in one run; range(0): 1 PE, 0 PR.
void BM_ReadHpglBesideHp2xx(benchmark::State& state) {
    const bool pe = state.range(0) == 1;
    const std::string path = temp_path(pe ? "vorn_bench_pe.plt" : "vorn_bench_pr.plt");
    const std::string data = make_moves(pe);
    if (!vorn::write_file_atomic(path, data)) {
        state.SkipWithError("cannot write the test file");
        return;
    }
    set_cleanups(1);
    const std::string eps = path + ".eps";
    double ours = 0, theirs = 0;
    int runs = 0;
    for (auto _ : state) {
        clear_quietly();
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = read_plt(path);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rc != 0 || !vorn::not_read().reported.empty()) {
            state.SkipWithError("the file did not read whole");
            break;
        }
        const double other = other_program_seconds("/usr/bin/hp2xx", {"hp2xx", "-q", "-m", "eps", "-f", eps.c_str(), path.c_str()});
        if (other <= 0) {
            state.SkipWithError("hp2xx is not installed (scripts/setup.sh installs it) or failed");
            break;
        }
        theirs += other;
        ++runs;
    }
    clear_quietly();
    std::filesystem::remove(eps);
    std::filesystem::remove(path);
    if (runs == 0) return;
    const double mb = double(data.size()) / (1 << 20);
    state.counters["file_MB"] = mb;
    state.counters["read_s"] = ours / runs;
    state.counters["hp2xx_s"] = theirs / runs;
    state.counters["read_of_hp2xx"] = ours / theirs;
    std::printf("%.1f MB of %s: read %.3f s, hp2xx %.3f s\n", mb, pe ? "PE" : "PR", ours / runs, theirs / runs);
    print_timing_bound(pe ? "hpgl_pe_read_of_hp2xx" : "hpgl_pr_read_of_hp2xx", ours / theirs, 0.3);
}

BENCHMARK(BM_DiskHpgl)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHpgl)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);
BENCHMARK(BM_ReadOnlyHpgl)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 3);
BENCHMARK(BM_DiskDxf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadDxf)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);
BENCHMARK(BM_ReadOnlyDxf)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 3);
BENCHMARK(BM_ReadDxfHoles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadOnlyDxfHoles)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadSvg)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);
BENCHMARK(BM_ReadOnlySvg)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 3);
BENCHMARK(BM_ReadHpglBesideHp2xx)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 3);
BENCHMARK(BM_ReadHpglOld)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);
BENCHMARK(BM_ReadDxfOld)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);
BENCHMARK(BM_ReadNc)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);
BENCHMARK(BM_DiskPceEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPceEmpty)->Unit(benchmark::kMillisecond)->Iterations(bench_short() ? 1 : 2);

// The files are removed when the program ends.
struct Cleanup {
    ~Cleanup() {
        std::remove(temp_path("vorn_bench.plt").c_str());
        std::remove(temp_path("vorn_bench.dxf").c_str());
        std::remove(temp_path("vorn_bench.nc").c_str());
        std::remove(temp_path("vorn_bench_holes.dxf").c_str());
        std::remove(temp_path("vorn_bench.svg").c_str());
        std::remove(temp_path("vorn_bench_empty.pce").c_str());
    }
} cleanup;

}  // namespace
