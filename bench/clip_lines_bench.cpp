// Open lines cut to a closed outline (the intersection of the drawing's lines with the work
// area): 100,000 lines (1,000 with VORN_BENCH_SHORT=1) of three points, all crossing a 100 mm
// square, and as many spread over and around it, most wholly inside or outside. The bound is
// GEOS's C API on the same lines and square in the same run, one call a line: the general
// intersection (GEOSIntersection_r) beside all cores, and the rectangle clip (GEOSClipByRect_r)
// beside one thread, with the real pieces (empty results not counted) and their length on both
// sides. One thread and the rectangle clip take the best of three runs each, taken in turn, and
// the allocator keeps what a run frees: otherwise each run pays again for the pages the last
// gave back, on a virtual machine several times the cut itself. The pieces and their length are
// checked against the library called for every line, outside the timing.
// Counters: s on every core (or VORN_THREADS), s_1 on one thread in the same run, speedup.
#include <benchmark/benchmark.h>

#include <geos_c.h>
#include <malloc.h>

#include <chrono>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/clip.h"
#include "geometry/path_group.h"

namespace {

using clock_type = std::chrono::steady_clock;

const int kLines = bench_size(100000, 1000);

Cpiece square() {
    Cpiece p;
    Cpline pl;
    pl.sp = 4;
    pl.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    p.add_pline(pl, 1);
    return p;
}

Cpiece crossing_lines() {
    Cpiece p;
    for (int i = 0; i < kLines; ++i) {
        double y = -20 + 140.0 * i / kLines;
        Cpline pl;
        pl.sp = 3;
        pl.points = {{-20, y}, {50, y + 7}, {120, y}};
        p.add_pline(pl, 1);
    }
    p.calc_box(1);
    return p;
}

// Lines up to 12 mm long anywhere from -25 to 125 mm: about a tenth cross the square's edges.
Cpiece spread_lines() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> at(-25, 125), step(-6, 6);
    Cpiece p;
    for (int i = 0; i < kLines; ++i) {
        Cpline pl;
        pl.sp = 3;
        const double x = at(rng), y = at(rng);
        pl.points = {{x, y}, {x + step(rng), y + step(rng)}, {x + step(rng), y + step(rng)}};
        // Ends that meet would make a closed polyline, which the intersection fills instead.
        if (std::fabs(pl.points[2].x - x) + std::fabs(pl.points[2].y - y) < 1) pl.points[2].x = x + 7;
        p.add_pline(pl, 1);
    }
    p.calc_box(1);
    return p;
}

// What a cut gave: its pieces (empty results not counted) and their total length.
struct Pieces {
    size_t count = 0;
    double length = 0;
};

// The pieces of one GEOS result, a line or a collection of lines.
void add_geos_pieces(GEOSContextHandle_t h, const GEOSGeometry* r, Pieces* p) {
    if (!r || GEOSisEmpty_r(h, r)) return;
    const int n = GEOSGetNumGeometries_r(h, r);
    for (int k = 0; k < n; ++k) {
        const GEOSGeometry* g = GEOSGetGeometryN_r(h, r, k);
        if (!g || GEOSisEmpty_r(h, g)) continue;
        double len = 0;
        GEOSLength_r(h, g, &len);
        ++p->count;
        p->length += len;
    }
}

// Seconds of GEOS cutting every line of `lines` to the square, one call a line: the general
// intersection (by_rect false) or the rectangle clip a user of GEOS picks for a work area.
double geos_seconds(const Cpiece& lines, bool by_rect, Pieces* pieces) {
    GEOSContextHandle_t h = GEOS_init_r();
    GEOSCoordSequence* ring = GEOSCoordSeq_create_r(h, 5, 2);
    const double sx[5] = {0, 100, 100, 0, 0}, sy[5] = {0, 0, 100, 100, 0};
    for (unsigned k = 0; k < 5; ++k) GEOSCoordSeq_setXY_r(h, ring, k, sx[k], sy[k]);
    GEOSGeometry* area = GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, ring), nullptr, 0);
    std::vector<GEOSGeometry*> geoms;
    for (const auto& pl : lines.plines) {
        GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(pl->count()), 2);
        for (int k = 0; k < pl->count(); ++k) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), pl->points[k].x, pl->points[k].y);
        geoms.push_back(GEOSGeom_createLineString_r(h, s));
    }
    std::vector<GEOSGeometry*> results;
    results.reserve(geoms.size());
    const auto t0 = clock_type::now();
    for (GEOSGeometry* g : geoms)
        results.push_back(by_rect ? GEOSClipByRect_r(h, g, 0, 0, 100, 100) : GEOSIntersection_r(h, g, area));
    const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
    *pieces = {};
    for (GEOSGeometry* r : results) {
        add_geos_pieces(h, r, pieces);
        if (r) GEOSGeom_destroy_r(h, r);
    }
    for (GEOSGeometry* g : geoms) GEOSGeom_destroy_r(h, g);
    GEOSGeom_destroy_r(h, area);
    GEOS_finish_r(h);
    return s;
}

// The cut of the lines, each line alone, on the operation's grid (100 units a mm from the
// lines' box minimum less 1): through the library (plain 1) or the program's own way.
Pieces cut_alone(const std::vector<const std::vector<Cpt>*>& lines, int plain) {
    const Cpiece clip = square();
    std::vector<const std::vector<Cpt>*> c = {&clip.at(0).points};
    ClipGrid grid;
    grid.units = 100;
    double x0 = HUGE_VAL, y0 = HUGE_VAL;
    for (const auto* l : lines)
        for (const Cpt& p : *l) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    grid.ox = x0 - 1;
    grid.oy = y0 - 1;
    std::vector<ClipBoolResult> cut;
    Pieces p;
    if (clip_open_lines(lines, c, grid, plain, &cut) != 0) return p;
    for (const ClipBoolResult& r : cut) {
        ++p.count;
        for (size_t i = 1; i < r.points.size(); ++i) p.length += r.points[i].dist(r.points[i - 1].x, r.points[i - 1].y);
    }
    return p;
}

// The pieces and their length are those of the library called for every line, within 1e-6
// relative, on the lines with no point on an edge's line on the grid: where one has, the
// library's answer hangs on the side of its sweep (a touch of the top edge from inside splits
// the line there, one of the bottom edge does not) and the program keeps one rule.
bool same_as_every_line_cut(const Cpiece& lines) {
    const double ox = lines.min_x - 1, oy = lines.min_y - 1;
    auto grid = [](double v, double o) { return static_cast<long long>((v - o) * 100); };
    std::vector<const std::vector<Cpt>*> clear;
    for (const auto& pl : lines.plines) {
        const bool on_edge = std::any_of(pl->points.begin(), pl->points.end(), [&](const Cpt& p) {
            const long long x = grid(p.x, ox), y = grid(p.y, oy);
            return x == grid(0, ox) || x == grid(100, ox) || y == grid(0, oy) || y == grid(100, oy);
        });
        if (!on_edge) clear.push_back(&pl->points);
    }
    const Pieces want = cut_alone(clear, 1), own = cut_alone(clear, 0);
    std::printf("%zu of %d lines clear of the edges' lines: pieces %zu against the library's %zu, length %.2g relative\n",
                clear.size(), static_cast<int>(lines.count()), own.count, want.count,
                std::fabs(own.length - want.length) / std::max(want.length, 1e-300));
    return own.count == want.count && std::fabs(own.length - want.length) <= 1e-6 * want.length;
}

// One cut of the lines on one thread, the pool's threads put back after.
double one_thread_seconds(const Cpiece& lines, const Cpiece& clip) {
    const char* given = std::getenv("VORN_THREADS");
    const std::string all = given ? given : "";
    setenv("VORN_THREADS", "1", 1);
    Cpiece s = lines, c = clip, out;
    const auto t0 = clock_type::now();
    benchmark::DoNotOptimize(theEngine.clip_intersection(&s, &c, &out, 0, 6));
    const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    if (given) setenv("VORN_THREADS", all.c_str(), 1);
    else unsetenv("VORN_THREADS");
    return seconds;
}

void run(benchmark::State& state, const Cpiece& lines) {
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    theEngine.new_document(nullptr);
    theEngine.m_chord_tol = 0.02;
    const Cpiece clip = square();
    double seconds = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Cpiece s = lines, c = clip;
        auto out = std::make_unique<Cpiece>();
        state.ResumeTiming();
        const auto t0 = clock_type::now();
        benchmark::DoNotOptimize(theEngine.clip_intersection(&s, &c, out.get(), 0, 6));
        seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
        ++runs;
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    double one = HUGE_VAL, rect = HUGE_VAL;
    Pieces geos_pieces, rect_pieces, own;
    for (int k = 0; k < 3; ++k) {
        one = std::min(one, one_thread_seconds(lines, clip));
        rect = std::min(rect, geos_seconds(lines, true, &rect_pieces));
    }
    Cpiece s = lines, c = clip, out;
    theEngine.clip_intersection(&s, &c, &out, 0, 6);
    if (!same_as_every_line_cut(lines)) state.SkipWithError("the pieces differ from the library's, line by line");
    const double geos = geos_seconds(lines, false, &geos_pieces);
    for (const auto& pl : out.plines)
        if (pl->count() >= 2) ++own.count, own.length += pl->length();
    state.counters["paths"] = static_cast<double>(own.count);
    state.counters["geos_paths"] = static_cast<double>(geos_pieces.count);
    state.counters["rect_paths"] = static_cast<double>(rect_pieces.count);
    state.counters["rect_s"] = rect;
    state.counters["one_thread_of_rect"] = one / rect;
    state.counters["bound_of_rect"] = 1.0;
    std::printf("%d lines: one thread %.4f s, GEOSClipByRect %.4f s: %.2f x (bound 1 x); pieces %zu against %zu, "
                "length %.6f against %.6f mm (%.2g relative)\n",
                static_cast<int>(lines.count()), one, rect, one / rect, own.count, rect_pieces.count, own.length,
                rect_pieces.length, std::fabs(own.length - rect_pieces.length) / std::max(rect_pieces.length, 1e-300));
    state.counters["s"] = seconds / runs;
    state.counters["s_1"] = one;
    state.counters["speedup"] = one / (seconds / runs);
    state.counters["geos_s"] = geos;
    state.counters["of_geos"] = seconds / runs / geos;
    state.counters["bound_of_geos"] = 1.0;
}

void BM_ClipLinesCrossing(benchmark::State& state) { run(state, crossing_lines()); }
void BM_ClipLinesSpread(benchmark::State& state) { run(state, spread_lines()); }
BENCHMARK(BM_ClipLinesCrossing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLinesSpread)->Unit(benchmark::kMillisecond);

}  // namespace
