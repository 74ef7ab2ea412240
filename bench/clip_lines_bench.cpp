// Open lines cut to a closed outline (the intersection of the drawing's lines with the work
// area): 100,000 lines (1,000 with VORN_BENCH_SHORT=1) of three points, all crossing a 100 mm
// square, and as many spread over and around it, most wholly inside or outside. The bound is
// GEOS's C API on the same lines and square in the same run, one call a line: the general
// intersection (GEOSIntersection_r) beside all cores, and the rectangle clip (GEOSClipByRect_r)
// beside one thread, with the real pieces (empty results not counted) and their length on both
// sides. One thread and the rectangle clip take the best of seven runs each, taken in turn, and
// the allocator keeps what a run frees: otherwise each run pays again for the pages the last
// gave back, on a virtual machine several times the cut itself: both sides are timed warm. The
// pieces and their length are checked, outside the timing, against the library called for
// every line clear of the edges, and on every line against GEOSClipByRect put in the terms of
// the program's rule for lines that meet the edges (check_every_line), each difference named.
// Counters: s on every core (or VORN_THREADS), the mean of the loop; s_1, s_2 and s_N the best of
// seven on 1, 2 and all threads, taken in turn; speedup = s_1 / s_N. Each count's timing bound
// holds it to one thread's time (with room for the spread of one thread's own runs), checked
// where that many cores were free of other work (bench/bound.h).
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
#include "bound.h"
#include "engine/engine.h"
#include "geometry/clip.h"
#include "geometry/path_group.h"
#include "platform/parallel.h"

namespace {

// The cores other work left this program, from its start on.
const FreeCores run_cores;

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

// ---- every line beside GEOSClipByRect ----
// Line by line, the program's pieces against GEOSClipByRect's on the same line, outside the
// timing. Where the counts differ, GEOS's answer is put in the terms of the program's rule one
// step at a time, and the first step after which they agree names the difference: a point where
// the line touches the rectangle, which GEOS returns as a piece of no length, is no cut; a
// stretch along an edge is no piece; a line touching an edge from inside stays whole (GEOS
// splits it there); the program's points lie on its grid (1/100 mm, truncated), so a vertex
// within a step of an edge is on it or across it there (GEOS then cut on the grid's points and
// rectangle); a piece shorter than a grid step is none. A difference none of these explains
// fails the run, as does a length beyond the crossings' rounding.
using Line = std::vector<Cpt>;

struct Differences {
    size_t same = 0, point_touch = 0, along_edge = 0, inside_touch = 0, on_grid = 0, grid_short = 0;
    size_t unexplained = 0, long_by = 0;
    size_t own = 0, geos = 0;
};

// The pieces of a GEOS result: its lines (a point, a piece of no length, kept apart as `points`).
std::vector<Line> geos_lines(GEOSContextHandle_t h, const GEOSGeometry* r, size_t* points) {
    std::vector<Line> out;
    if (!r || GEOSisEmpty_r(h, r)) return out;
    for (int k = 0, n = GEOSGetNumGeometries_r(h, r); k < n; ++k) {
        const GEOSGeometry* g = GEOSGetGeometryN_r(h, r, k);
        if (!g || GEOSisEmpty_r(h, g)) continue;
        if (GEOSGeomTypeId_r(h, g) != GEOS_LINESTRING) {
            ++*points;
            continue;
        }
        const GEOSCoordSequence* cs = GEOSGeom_getCoordSeq_r(h, g);
        unsigned size = 0;
        GEOSCoordSeq_getSize_r(h, cs, &size);
        Line l(size);
        for (unsigned i = 0; i < size; ++i) GEOSCoordSeq_getXY_r(h, cs, i, &l[i].x, &l[i].y);
        out.push_back(std::move(l));
    }
    return out;
}

double line_length(const Line& l) {
    double s = 0;
    for (size_t i = 1; i < l.size(); ++i) s += l[i].dist(l[i - 1].x, l[i - 1].y);
    return s;
}

struct Rect {
    double x0, y0, x1, y1;
};

// GEOSClipByRect of one line, its points kept apart.
std::vector<Line> geos_clip(GEOSContextHandle_t h, const Line& line, const Rect& r, size_t* points) {
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(line.size()), 2);
    for (size_t k = 0; k < line.size(); ++k) GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(k), line[k].x, line[k].y);
    GEOSGeometry* g = GEOSGeom_createLineString_r(h, s);
    GEOSGeometry* cut = GEOSClipByRect_r(h, g, r.x0, r.y0, r.x1, r.y1);
    std::vector<Line> out = geos_lines(h, cut, points);
    if (cut) GEOSGeom_destroy_r(h, cut);
    GEOSGeom_destroy_r(h, g);
    return out;
}

// Pieces whose every stretch runs along an edge of r dropped.
void drop_along_edges(std::vector<Line>* pieces, const Rect& r) {
    std::erase_if(*pieces, [&](const Line& l) {
        for (size_t i = 1; i < l.size(); ++i) {
            const Cpt &a = l[i - 1], &b = l[i];
            const bool upright = a.x == b.x && (a.x == r.x0 || a.x == r.x1);
            const bool level = a.y == b.y && (a.y == r.y0 || a.y == r.y1);
            if (!upright && !level) return false;
        }
        return true;
    });
}

// Consecutive pieces that meet (a touch from inside, where GEOS ends one and starts the next)
// joined.
void join_touches(std::vector<Line>* pieces) {
    std::vector<Line> joined;
    for (Line& l : *pieces) {
        if (!joined.empty() && !l.empty() && joined.back().back().x == l.front().x && joined.back().back().y == l.front().y)
            joined.back().insert(joined.back().end(), l.begin() + 1, l.end());
        else
            joined.push_back(std::move(l));
    }
    *pieces = std::move(joined);
}

Differences check_every_line(const Cpiece& lines) {
    const Cpiece clip = square();
    std::vector<const std::vector<Cpt>*> c = {&clip.at(0).points};
    ClipGrid grid;
    grid.units = 100;
    grid.ox = lines.min_x - 1;
    grid.oy = lines.min_y - 1;
    // A value on the program's grid, back in mm as its pieces' points come back.
    auto snap = [&](double v, double o) {
        return static_cast<double>(static_cast<long long>((v - o) * grid.units)) / grid.units + o;
    };
    const Rect exact{0, 0, 100, 100};
    const Rect on_grid{snap(0, grid.ox), snap(0, grid.oy), snap(100, grid.ox), snap(100, grid.oy)};
    GEOSContextHandle_t h = GEOS_init_r();
    Differences d;
    std::vector<ClipBoolResult> own;
    for (const auto& pl : lines.plines) {
        const Line& line = pl->points;
        const std::vector<const std::vector<Cpt>*> one = {&line};
        if (clip_open_lines(one, c, grid, 0, &own) != 0) {
            ++d.unexplained;
            continue;
        }
        double own_length = 0;
        for (const ClipBoolResult& r : own) own_length += line_length(r.points);
        size_t points = 0;
        std::vector<Line> geos = geos_clip(h, line, exact, &points);
        d.own += own.size();
        d.geos += geos.size() + points;
        // The rule on the grid's points must give the program's pieces on every line, and
        // their length but for the crossings' rounding to the grid (half a step's diagonal).
        Line snapped = line;
        for (Cpt& p : snapped) p = {snap(p.x, grid.ox), snap(p.y, grid.oy)};
        size_t grid_points = 0;
        std::vector<Line> ruled = geos_clip(h, snapped, on_grid, &grid_points);
        drop_along_edges(&ruled, on_grid);
        join_touches(&ruled);
        const size_t with_short = ruled.size();
        std::erase_if(ruled, [&](const Line& l) { return line_length(l) < 1.0 / grid.units; });
        double ruled_length = 0;
        for (const Line& l : ruled) ruled_length += line_length(l);
        if (ruled.size() != own.size()) {
            ++d.unexplained;
            continue;
        }
        if (std::fabs(ruled_length - own_length) > 0.0075 * 2 * static_cast<double>(own.size()) + 1e-9) ++d.long_by;
        // The first step of the rule after which GEOS's own answer has the program's count.
        auto count_is = [&](const std::vector<Line>& g) { return g.size() == own.size(); };
        if (points == 0 && count_is(geos)) ++d.same;
        else if (count_is(geos)) ++d.point_touch;
        else if (drop_along_edges(&geos, exact), count_is(geos)) ++d.along_edge;
        else if (join_touches(&geos), count_is(geos)) ++d.inside_touch;
        else if (with_short == own.size()) ++d.on_grid;
        else ++d.grid_short;
    }
    GEOS_finish_r(h);
    std::printf("%d lines one by one: pieces %zu against GEOSClipByRect's %zu; the same on %zu lines, else: "
                "a touch at a point %zu, along an edge %zu, a touch from inside %zu, a vertex within a grid "
                "step of an edge %zu, a piece within a grid step %zu; the rule on the grid's points: %zu lines "
                "apart in count, %zu in length\n",
                static_cast<int>(lines.count()), d.own, d.geos, d.same, d.point_touch, d.along_edge, d.inside_touch,
                d.on_grid, d.grid_short, d.unexplained, d.long_by);
    return d;
}

// One cut of the lines on `threads` threads (VORN_THREADS), the run's own count put back after.
double cut_seconds(const Cpiece& lines, const Cpiece& clip, const std::string& threads) {
    const char* given = std::getenv("VORN_THREADS");
    const std::string all = given ? given : "";
    setenv("VORN_THREADS", threads.c_str(), 1);
    Cpiece s = lines, c = clip, out;
    const auto t0 = clock_type::now();
    benchmark::DoNotOptimize(theEngine.clip_intersection(&s, &c, &out, 0, 6));
    const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    if (given) setenv("VORN_THREADS", all.c_str(), 1);
    else unsetenv("VORN_THREADS");
    return seconds;
}

// The thread counts of the speed-up row: one, two and all (VORN_THREADS, else the pool's own).
std::vector<std::string> row_counts() {
    const char* v = std::getenv("VORN_THREADS");
    const std::string all = v && *v ? v : std::to_string(vorn::thread_count());
    std::vector<std::string> counts = {"1", "2"};
    if (all != "1" && all != "2") counts.push_back(all);
    return counts;
}

void run(benchmark::State& state, const char* name, const Cpiece& lines) {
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
    // Each count's best of seven, the counts and GEOS taking turns, all warm: on a shared
    // machine fewer leave a neighbour's burst in one count's best.
    const std::vector<std::string> counts = row_counts();
    std::vector<double> best(counts.size(), HUGE_VAL);
    std::vector<double> ones;  // every cut on one thread
    double rect = HUGE_VAL;
    Pieces geos_pieces, rect_pieces, own;
    for (int k = 0; k < 7; ++k) {
        for (size_t i = 0; i < counts.size(); ++i) {
            const size_t c = (i + k) % counts.size();
            const double t = cut_seconds(lines, clip, counts[c]);
            best[c] = std::min(best[c], t);
            if (c == 0) ones.push_back(t);
        }
        rect = std::min(rect, geos_seconds(lines, true, &rect_pieces));
    }
    const double one = best[0], free = run_cores.free();
    // More threads never slower: each count's best against one thread's, with the spread of one
    // thread's own cuts (the median over the best, at least 5 %, and 0.1 ms for a cut too short
    // to time closer) as the room for the noise of a shared machine.
    std::sort(ones.begin(), ones.end());
    const double bound = std::max({1.05, ones[ones.size() / 2] / one, 1 + 1e-4 / one});
    std::string row;
    for (size_t c = 1; c < counts.size(); ++c) {
        char cell[128];
        std::snprintf(cell, sizeof cell, " | %s threads %.4f s, %.2fx one thread's speed", counts[c].c_str(), best[c],
                      one / best[c]);
        row += cell;
        state.counters["s_" + counts[c]] = best[c];
    }
    std::printf("%d lines, best of seven each, warm: one thread %.4f s%s\n", static_cast<int>(lines.count()), one,
                row.c_str());
    for (size_t c = 1; c < counts.size(); ++c)
        print_threads_bound((name + ("_" + counts[c]) + "_threads_of_one").c_str(), best[c] / one, bound,
                            std::stoi(counts[c]), free);
    Cpiece s = lines, c = clip, out;
    theEngine.clip_intersection(&s, &c, &out, 0, 6);
    if (!same_as_every_line_cut(lines)) state.SkipWithError("the pieces differ from the library's, line by line");
    const Differences apart = check_every_line(lines);
    if (apart.unexplained || apart.long_by) state.SkipWithError("a line's pieces differ from GEOS's beyond the rule");
    const double geos = geos_seconds(lines, false, &geos_pieces);
    for (const auto& pl : out.plines)
        if (pl->count() >= 2) ++own.count, own.length += pl->length();
    if (apart.own != own.count) state.SkipWithError("the lines cut one by one give other pieces than the whole cut");
    state.counters["paths"] = static_cast<double>(own.count);
    state.counters["geos_paths"] = static_cast<double>(geos_pieces.count);
    state.counters["rect_paths"] = static_cast<double>(rect_pieces.count);
    state.counters["rect_s"] = rect;
    state.counters["one_thread_of_rect"] = one / rect;
    state.counters["bound_of_rect"] = 1.0;
    std::printf("%d lines: one thread %.4f s, GEOSClipByRect %.4f s (both warm, best of seven): %.2f x (bound 1 x); pieces %zu against %zu, "
                "length %.6f against %.6f mm (%.2g relative)\n",
                static_cast<int>(lines.count()), one, rect, one / rect, own.count, rect_pieces.count, own.length,
                rect_pieces.length, std::fabs(own.length - rect_pieces.length) / std::max(rect_pieces.length, 1e-300));
    state.counters["s"] = seconds / runs;
    state.counters["s_1"] = one;
    state.counters["speedup"] = one / best.back();
    state.counters["geos_s"] = geos;
    state.counters["of_geos"] = seconds / runs / geos;
    state.counters["bound_of_geos"] = 1.0;
}

void BM_ClipLinesCrossing(benchmark::State& state) { run(state, "clip_crossing", crossing_lines()); }
void BM_ClipLinesSpread(benchmark::State& state) { run(state, "clip_spread", spread_lines()); }
BENCHMARK(BM_ClipLinesCrossing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLinesSpread)->Unit(benchmark::kMillisecond);

}  // namespace
