// Offsets and arc fitting on paths of 1,000,000 vertices (10,000 with VORN_BENCH_SHORT=1):
// the piece offset beside a direct call of the clipping library on the same integer path, and
// the vertex offset with loop removal and arc fitting beside one plain pass over the vertices.
// The direct library call is the bound the wrapper is measured against, so this file alone
// besides src/geometry/clip.cpp includes the library.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

int vertices() {
    const char* s = std::getenv("VORN_BENCH_SHORT");
    return s && std::strcmp(s, "1") == 0 ? 10000 : 1000000;
}

const int kVertices = vertices();
constexpr double kDist = 1.0;
constexpr double kUnits = 200;  // 4 / the default chord tolerance 0.02

// A closed square outline with a vertex every 0.1 mm (side 25 m at full size), counter-
// clockwise. The near-point removal before the offset keeps every vertex, so both calls see
// the same path. (A curved outline of a million vertices costs the library itself some 30 s
// a run; a polygon's straight sides keep the figures to a second.)
Cpline outline() {
    Cpline pl;
    pl.sp = 3;
    pl.points.reserve(kVertices + 1);
    const int side = kVertices / 4;
    const double step = 0.1, len = side * step;
    for (int i = 0; i < side; ++i) pl.points.emplace_back(i * step, 0);
    for (int i = 0; i < side; ++i) pl.points.emplace_back(len, i * step);
    for (int i = 0; i < side; ++i) pl.points.emplace_back(len - i * step, len);
    for (int i = 0; i < side; ++i) pl.points.emplace_back(0, len - i * step);
    pl.points.push_back(pl.points.front());
    return pl;
}

// An open square wave of 3 mm teeth 0.4 mm wide with 0.6 mm gaps: offset 1 to the left, every
// gap's two inner corners cross over and leave a loop to cut.
Cpline teeth() {
    Cpline pl;
    pl.sp = 3;
    pl.points.reserve(kVertices);
    const double xs[4] = {0, 0, 0.4, 0.4}, ys[4] = {0, 3, 3, 0};
    for (int i = 0; i < kVertices; ++i) pl.points.emplace_back(i / 4 + xs[i % 4], ys[i % 4]);
    return pl;
}

// Quarter arcs of radius 10 drawn as 30 chords each, turning left and right in turn, so every
// arc is a run of its own.
Cpline arcs() {
    Cpline pl;
    pl.sp = 3;
    pl.points.reserve(kVertices);
    double x = 0, y = 0, heading = 0;
    pl.points.emplace_back(x, y);
    const double step = 10 * 2 * std::sin(kPi / 120);  // chord of 3 degrees
    for (int i = 1; i < kVertices; ++i) {
        double turn = ((i - 1) / 30) % 2 ? -kPi / 60 : kPi / 60;
        heading += (i - 1) % 30 == 0 ? turn / 2 : turn;  // half a step at each arc's start
        x += step * std::cos(heading);
        y += step * std::sin(heading);
        pl.points.emplace_back(x, y);
    }
    return pl;
}

void reset_engine() {
    theEngine.new_document(nullptr);
    theEngine.m_chord_tol = 0.02;
    theEngine.m_smooth_error = 0.3;
    theEngine.m_smooth_max_angle = 85;
    theEngine.m_arc_max_seg = 350;
    theEngine.m_near_dist = 0.2;
    theEngine.m_up_angle = 60;
}

// The integer path the wrapper makes of the outline: origin one below the box minimum.
ClipperLib::Path grid_path(const Cpline& pl, double* ox, double* oy) {
    Cpline c = pl;
    c.calc_box(1);
    *ox = c.min_x - 1, *oy = c.min_y - 1;
    ClipperLib::Path path;
    path.reserve(pl.points.size());
    for (const Cpt& p : pl.points)
        path.emplace_back(static_cast<ClipperLib::cInt>((p.x - *ox) * kUnits),
                          static_cast<ClipperLib::cInt>((p.y - *oy) * kUnits));
    return path;
}

ClipperLib::Paths direct_offset(const ClipperLib::Path& path) {
    ClipperLib::ClipperOffset co(2.0, 0.25);
    co.MiterLimit = 6.0;
    co.AddPath(path, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
    ClipperLib::Paths out;
    co.Execute(out, kUnits * kDist);
    return out;
}

void BM_OffsetClosed(benchmark::State& state) {
    reset_engine();
    const Cpiece src(outline());
    for (auto _ : state) {
        state.PauseTiming();
        auto in = std::make_unique<Cpiece>(src);
        Cpiece out;
        state.ResumeTiming();
        benchmark::DoNotOptimize(out.offset_closed(*in, kDist, 0, 2, 0, 0));
        state.PauseTiming();
        in.reset();  // the input is the caller's; the results are freed in the timing, as the library's are
        state.ResumeTiming();
    }
    // Outside the timing: the wrapper returns exactly the library's paths, closed.
    Cpiece in = src, out;
    out.offset_closed(in, kDist, 0, 2, 0, 0);
    double ox, oy;
    ClipperLib::Paths want = direct_offset(grid_path(src.at(0), &ox, &oy));
    bool same = out.count() == static_cast<int>(want.size());
    for (int k = 0; same && k < out.count(); ++k) {
        const Cpline& pl = out.at(k);
        same = pl.count() == static_cast<int>(want[k].size()) + 1;
        for (size_t i = 0; same && i < want[k].size(); ++i)
            same = pl.points[i].x == static_cast<double>(want[k][i].X) / kUnits + ox &&
                   pl.points[i].y == static_cast<double>(want[k][i].Y) / kUnits + oy;
    }
    if (!same) state.SkipWithError("the wrapper's paths differ from the library's");
    state.counters["paths"] = out.count();
}
BENCHMARK(BM_OffsetClosed)->Unit(benchmark::kMillisecond);

void BM_ClipperOffsetDirect(benchmark::State& state) {
    reset_engine();
    double ox, oy;
    const ClipperLib::Path path = grid_path(outline(), &ox, &oy);
    for (auto _ : state) benchmark::DoNotOptimize(direct_offset(path));
}
BENCHMARK(BM_ClipperOffsetDirect)->Unit(benchmark::kMillisecond);

void BM_OffsetLeftWithLoops(benchmark::State& state) {
    reset_engine();
    const Cpline src = teeth();
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Cpline pl = src;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pl.offset_left(kDist));
        left = pl.count();
    }
    state.counters["vertices_left"] = left;
}
BENCHMARK(BM_OffsetLeftWithLoops)->Unit(benchmark::kMillisecond);

void BM_FormArc(benchmark::State& state) {
    reset_engine();
    const Cpline src = arcs();
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Cpline pl = src;
        state.ResumeTiming();
        benchmark::DoNotOptimize(pl.form_arc(0.3));
        left = pl.count();
    }
    state.counters["vertices_left"] = left;
}
BENCHMARK(BM_FormArc)->Unit(benchmark::kMillisecond);

// The bound: one loop reading every vertex.
void BM_PlainPass(benchmark::State& state) {
    const Cpline pl = arcs();
    for (auto _ : state) {
        double sum = 0;
        for (const Cpt& p : pl.points) sum += p.x + p.y + p.bulge;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PlainPass)->Unit(benchmark::kMillisecond);

}  // namespace
