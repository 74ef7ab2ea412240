// Offset operations and booleans of the drawing beside direct calls of the clipping library on
// the same integer paths in the same run: offset in and three concentric copies on 10,000
// selected closed pieces of 100 vertices (1,000,000 vertices; 100 pieces with
// VORN_BENCH_SHORT=1), the difference of a clip piece of 5,000 closed polylines from a subject
// piece of 5,000 (the open lines' intersection is in bench/clip_lines_bench.cpp). The direct
// calls are the bound, so this file (with bench/offset_fit_bench.cpp) includes the library.
// Each operation's paths are checked against the library's outside the timing. The same
// offsets of round shapes are also timed beside GEOS's buffer on one thread.
#include <benchmark/benchmark.h>

#include <clipper.hpp>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <memory>
#include <vector>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using ClipperLib::Path;
using ClipperLib::Paths;

const int kPieces = bench_size(10000, 100);
constexpr int kRing = 100;                // vertices of a piece's outline (the first repeated last)
constexpr double kOffsetUnits = 200;      // 4 / the default chord tolerance
constexpr double kBooleanUnits = 100;     // 2 / the default chord tolerance
constexpr double kIn = 1.5;

void reset_engine() {
    theEngine.new_document(nullptr);
    theEngine.m_chord_tol = 0.02;
    theEngine.m_sort_weight = 6;
    theEngine.m_near_dist = 0.2;
    theEngine.m_penup_link_gap = 0;  // the copies stay apart, each compared with the library's path
}

// A closed, anticlockwise outline of kRing vertices: a 99-gon of radius 10 around (cx, cy).
Cpline ring(double cx, double cy, double r, int sp) {
    Cpline pl;
    pl.sp = sp;
    pl.selected = 1;
    for (int i = 0; i < kRing - 1; ++i) {
        double a = 2 * kPi * i / (kRing - 1);
        pl.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    pl.points.push_back(pl.points.front());
    pl.calc_box(1);
    return pl;
}

std::vector<std::unique_ptr<Cpiece>> drawing() {
    std::vector<std::unique_ptr<Cpiece>> d;
    const int per_row = 100;
    for (int i = 0; i < kPieces; ++i) d.push_back(std::make_unique<Cpiece>(ring((i % per_row) * 30, (i / per_row) * 30, 10, 3)));
    return d;
}

void load(const std::vector<std::unique_ptr<Cpiece>>& src) {
    theEngine.new_document(nullptr);
    for (const auto& p : src) theEngine.m_pieces.push_back(std::make_unique<Cpiece>(*p));
}

Path grid_path(const Cpline& pl, double units, double ox, double oy) {
    Path path;
    path.reserve(pl.points.size());
    for (const Cpt& p : pl.points)
        path.emplace_back(static_cast<cInt>((p.x - ox) * units), static_cast<cInt>((p.y - oy) * units));
    return path;
}

// Each piece's outline on its own grid, as the piece offset makes it.
std::vector<Path> offset_paths(const std::vector<std::unique_ptr<Cpiece>>& src) {
    std::vector<Path> out;
    for (const auto& p : src) {
        const Cpline& pl = p->at(0);
        out.push_back(grid_path(pl, kOffsetUnits, pl.min_x - 1, pl.min_y - 1));
    }
    return out;
}

Paths direct_offset(const Path& path, double d) {
    ClipperLib::ClipperOffset co(2.0, 0.25);
    co.MiterLimit = 6.0;
    co.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    Paths res;
    co.Execute(res, d * kOffsetUnits);
    return res;
}

double path_area(const Path& p) { return std::fabs(ClipperLib::Area(p)) / (kOffsetUnits * kOffsetUnits); }

double path_length(const Path& p) {
    double len = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const IntPoint& a = p[i];
        const IntPoint& b = p[(i + 1) % p.size()];
        len += std::hypot(static_cast<double>(b.X - a.X), static_cast<double>(b.Y - a.Y));
    }
    return len / kOffsetUnits;
}

// After offset_pieces with `copies`: the results of piece i (at index 2i + 1 with keep 1)
// are the library's paths at k x d for k = 1 .. copies, as many, each of the same area within
// 0.02 % or, on a small ring, within a band of a grid unit along it. The offset builds inward
// offsets of convex outlines itself, its vertices the exact mitre points rounded once, so a
// vertex may sit a unit or two from the library's.
bool offsets_match(const std::vector<std::unique_ptr<Cpiece>>& src, const std::vector<Path>& paths, int copies) {
    if (theEngine.piece_count() != 2 * static_cast<int>(src.size())) return false;
    for (size_t i = 0; i < src.size(); ++i) {
        const Cpiece& r = *theEngine.m_pieces[2 * i + 1];
        std::vector<std::pair<double, double>> want;  // area, allowed gap
        std::vector<double> got;
        for (int k = 1; k <= copies; ++k)
            for (const Path& p : direct_offset(paths[i], -k * kIn))
                want.emplace_back(path_area(p), std::max(2e-4 * path_area(p), path_length(p) / kOffsetUnits));
        for (const auto& q : r.plines) got.push_back(std::fabs(q->area()));
        if (want.size() != got.size()) return false;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        for (size_t k = 0; k < got.size(); ++k)
            if (!(std::fabs(got[k] - want[k].first) <= want[k].second)) return false;
    }
    return true;
}

void run_offset(benchmark::State& state, int copies) {
    reset_engine();
    const auto src = drawing();
    for (auto _ : state) {
        state.PauseTiming();
        load(src);
        state.ResumeTiming();
        benchmark::DoNotOptimize(theEngine.offset_pieces(-kIn, 0, 2, 1, 1, 0, 0, 0, copies));
        theEngine.end_edit(1);
    }
    if (!offsets_match(src, offset_paths(src), copies)) state.SkipWithError("the results differ from the library's");
    state.counters["pieces"] = theEngine.piece_count();
    reset_engine();
}

void run_direct_offset(benchmark::State& state, int copies) {
    reset_engine();
    const auto paths = offset_paths(drawing());
    for (auto _ : state)
        for (const Path& p : paths)
            for (int k = 1; k <= copies; ++k) benchmark::DoNotOptimize(direct_offset(p, -k * kIn));
}

void BM_OffsetIn(benchmark::State& state) { run_offset(state, 1); }
void BM_OffsetInDirect(benchmark::State& state) { run_direct_offset(state, 1); }
// Three copies at 1.5, 3.0 and 4.5: the copies are sorted and joined as well.
void BM_ConcentricCopies(benchmark::State& state) { run_offset(state, 3); }
void BM_ConcentricCopiesDirect(benchmark::State& state) { run_direct_offset(state, 3); }
BENCHMARK(BM_OffsetIn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OffsetInDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcentricCopies)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcentricCopiesDirect)->Unit(benchmark::kMillisecond);

// ---- round shapes beside GEOS ----
// The offsets of the same rings on one thread, the library called directly and GEOS's buffer
// (mitre joins, limit 6) timed by turns in each round. On a ring every corner turns the same
// way, so an inward offset gives the library three points and a little loop per corner, and
// its clean-up sweep must cut every loop at a crossing; the program builds the inward offset
// of a convex ring from its mitre points instead, as GEOS builds its curve without the loops,
// so the library's time is no longer its floor. Areas must agree.
struct RoundFigures {
    double vorn = 0, direct = 0, geos = 0, area_gap = 0;
};

double total_area(const std::vector<std::unique_ptr<Cpiece>>& pieces, size_t from, size_t step) {
    double a = 0;
    for (size_t i = from; i < pieces.size(); i += step)
        for (const auto& pl : pieces[i]->plines) a += std::fabs(pl->area());
    return a;
}

void run_round_shapes(benchmark::State& state, int copies) {
    setenv("VORN_THREADS", "1", 1);
    reset_engine();
    const auto src = drawing();
    const auto paths = offset_paths(src);
    GEOSContextHandle_t ctx = GEOS_init_r();
    std::vector<GEOSGeometry*> polys;
    for (const auto& p : src) {
        const Cpline& pl = p->at(0);
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(pl.count()), 2);
        for (int i = 0; i < pl.count(); ++i) GEOSCoordSeq_setXY_r(ctx, cs, i, pl.points[i].x, pl.points[i].y);
        polys.push_back(GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, cs), nullptr, 0));
    }
    RoundFigures f;
    int n = 0;
    double geos_area = 0, vorn_area = 0;
    for (auto _ : state) {
        load(src);
        auto t0 = std::chrono::steady_clock::now();
        theEngine.offset_pieces(-kIn, 0, 2, 1, 1, 0, 0, 0, copies);
        f.vorn += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        theEngine.end_edit(1);
        vorn_area = total_area(theEngine.m_pieces, 1, 2);
        t0 = std::chrono::steady_clock::now();
        for (const Path& p : paths)
            for (int k = 1; k <= copies; ++k) benchmark::DoNotOptimize(direct_offset(p, -k * kIn));
        f.direct += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        geos_area = 0;
        t0 = std::chrono::steady_clock::now();
        for (GEOSGeometry* g : polys)
            for (int k = 1; k <= copies; ++k) {
                GEOSGeometry* r = GEOSBufferWithStyle_r(ctx, g, -k * kIn, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 6.0);
                double a = 0;
                if (r && GEOSArea_r(ctx, r, &a)) geos_area += a;
                if (r) GEOSGeom_destroy_r(ctx, r);
            }
        f.geos += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        ++n;
    }
    for (GEOSGeometry* g : polys) GEOSGeom_destroy_r(ctx, g);
    GEOS_finish_r(ctx);
    unsetenv("VORN_THREADS");
    reset_engine();
    if (!n) return;
    const double gap = std::fabs(vorn_area - geos_area) / geos_area;
    if (!(gap < 2e-4)) state.SkipWithError("the areas differ from GEOS's by 0.02 % or more");
    state.counters["ms_vorn"] = f.vorn / n;
    state.counters["ms_library"] = f.direct / n;
    state.counters["ms_geos"] = f.geos / n;
    state.counters["x_geos"] = f.vorn / f.geos;
    state.counters["library_x_geos"] = f.direct / f.geos;
    state.counters["area_gap_pct"] = 100 * gap;
    std::printf("%s of %d rings on one thread: %.1f ms = %.2fx GEOS's %.1f ms (goal at most 1.0x); the library "
                "alone %.1f ms = %.2fx GEOS; areas %.4f%% apart\n",
                copies > 1 ? "three concentric copies" : "offset in", kPieces, f.vorn / n, f.vorn / f.geos, f.geos / n,
                f.direct / n, f.direct / f.geos, 100 * gap);
}

void BM_RoundOffsetInAgainstGeos(benchmark::State& state) { run_round_shapes(state, 1); }
void BM_RoundConcentricCopiesAgainstGeos(benchmark::State& state) { run_round_shapes(state, 3); }
BENCHMARK(BM_RoundOffsetInAgainstGeos)->Unit(benchmark::kMillisecond)->Iterations(bench_size(3, 1));
BENCHMARK(BM_RoundConcentricCopiesAgainstGeos)->Unit(benchmark::kMillisecond)->Iterations(bench_size(3, 1));

// Subject: rings of radius 10 on a 30 mm grid; clip: rings of radius 6 set off by 8 mm, so
// each bites into its subject.
const int kBoolPieces = bench_size(5000, 100);

Cpiece rings(double shift, double r) {
    Cpiece p;
    for (int i = 0; i < kBoolPieces; ++i) {
        Cpline pl = ring((i % 100) * 30 + shift, (i / 100) * 30, r, 3);
        p.add_pline(pl, 1);
    }
    p.calc_box(1);
    return p;
}

struct Direct {
    Paths subject_closed, subject_open, clip;
    double ox, oy;
};

Direct direct_input(const Cpiece& subject, const Cpiece& clip) {
    Direct d;
    Cpiece s = subject;
    s.calc_box(1);
    d.ox = s.min_x - 1, d.oy = s.min_y - 1;
    for (const auto& pl : s.plines)
        (pl->is_closed(1) ? d.subject_closed : d.subject_open).push_back(grid_path(*pl, kBooleanUnits, d.ox, d.oy));
    for (const auto& pl : clip.plines) d.clip.push_back(grid_path(*pl, kBooleanUnits, d.ox, d.oy));
    return d;
}

Paths direct_difference(const Direct& d) {
    ClipperLib::Clipper c;
    c.AddPaths(d.subject_closed, ClipperLib::ptSubject, true);
    c.AddPaths(d.clip, ClipperLib::ptClip, true);
    Paths res;
    c.Execute(ClipperLib::ctDifference, res, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return res;
}

// Vertex for vertex, in order; closed results carry their first vertex again.
bool same_paths(const Cpiece& out, const Paths& want, const Direct& d, bool closed) {
    if (out.count() != static_cast<int>(want.size())) return false;
    for (int k = 0; k < out.count(); ++k) {
        const Cpline& pl = out.at(k);
        if (pl.count() != static_cast<int>(want[k].size()) + (closed ? 1 : 0)) return false;
        for (size_t i = 0; i < want[k].size(); ++i)
            if (pl.points[i].x != static_cast<double>(want[k][i].X) / kBooleanUnits + d.ox ||
                pl.points[i].y != static_cast<double>(want[k][i].Y) / kBooleanUnits + d.oy)
                return false;
    }
    return true;
}

void BM_Difference(benchmark::State& state) {
    reset_engine();
    const Cpiece subject = rings(0, 10), clip = rings(8, 6);
    for (auto _ : state) {
        state.PauseTiming();
        Cpiece s = subject, c = clip;
        auto out = std::make_unique<Cpiece>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(theEngine.clip_difference(&s, &c, out.get(), 1));
        state.PauseTiming();
        out.reset();
        state.ResumeTiming();
    }
    Cpiece s = subject, c = clip, out;
    theEngine.clip_difference(&s, &c, &out, 1);
    const Direct d = direct_input(subject, clip);
    if (!same_paths(out, direct_difference(d), d, true)) state.SkipWithError("the paths differ from the library's");
    state.counters["paths"] = out.count();
}

void BM_DifferenceDirect(benchmark::State& state) {
    const Direct d = direct_input(rings(0, 10), rings(8, 6));
    for (auto _ : state) benchmark::DoNotOptimize(direct_difference(d));
}
BENCHMARK(BM_Difference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DifferenceDirect)->Unit(benchmark::kMillisecond);


}  // namespace
