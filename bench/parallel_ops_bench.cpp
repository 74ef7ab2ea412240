// The piece operations on one thread, on 2, 4 and 8 threads where the run has more, and on all
// cores, beside GEOS's C API on the same polygons, all timed in each iteration of the same run:
// offset in and three concentric copies of 10,000 closed outlines of 99 vertices, the difference
// of 5,000 outlines from 5,000 (one library call, serial), the cut of 100,000 open lines to a
// work area, the per-piece smoothing, arc fitting and compensation steps on the outlines, the
// near-point, mid-point and repeat clean-ups and the undo snapshot on such outlines with extra
// vertices and repeats, the drawing-wide steps of the after-open chain (gap linking, closing,
// the collinear merge, making pieces, the near and directional sorts, the consider-other
// overcut, the break at page lines) each alone, and the chain with every step on, on its
// drawing (bench/after_open_drawing.h). Each prints a row of the speed-up table: the one-thread
// time, the speed-up on each count with the serial share measured there (the run's time outside
// the worker pool's loops, over the one-thread time), the speed-up that share allows on that
// count (Amdahl's bound), the share the speed-up implies (Karp-Flatt), and GEOS on one thread;
// then, for each count, the timing bound "more threads never slower" (bench/bound.h): the
// count's fastest run over one thread's, at most 1 with the room the run's own spread gives,
// checked where that many cores were free of other work over the run.
// Every side is warm: a first untimed run goes before the timed ones. Counters: ms_1, ms_all
// (VORN_THREADS or every core the process may use), speedup = ms_1 / ms_all, speedup_N,
// best_of_one_N (the count's fastest run over one thread's), ms_geos, x_geos = ms_1 / ms_geos
// (one thread each). BM_SmallLoops sets loops of little work on the pool beside a bare
// loop. VORN_BENCH_SHORT=1 takes 100 outlines, the chain's drawing of 5,000 vertices and 100
// small loops, and five runs of each count: drawings below the work from which an operation
// goes to the pool (platform/parallel.h), so its bounds check that such an operation stays on
// the calling thread at one thread's speed; the full size is above it.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "after_open_drawing.h"
#include "bench_size.h"
#include "bound.h"
#include "drawings.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "platform/parallel.h"

namespace {

// The cores other work left this program, from its start on.
const FreeCores run_cores;

const int kOutlines = bench_size(10000, 100);
const int kBoolOutlines = bench_size(5000, 100);
constexpr int kRing = 100;  // vertices of an outline, the first repeated last
constexpr double kIn = 1.5;

// The threads "all cores" means: a VORN_THREADS given to the run, else every core it may use.
const std::string kAll = [] {
    const char* v = std::getenv("VORN_THREADS");
    return std::string(v && *v ? v : std::to_string(vorn::thread_count()));
}();

void threads(const std::string& n) { setenv("VORN_THREADS", n.c_str(), 1); }

// A closed anticlockwise 99-gon of radius r around (cx, cy), selected, pen 3; every third vertex
// pulled in, so smoothing, fitting and corners have work.
Cpline outline(double cx, double cy, double r) {
    Cpline pl;
    pl.sp = 3;
    pl.selected = 1;
    for (int i = 0; i < kRing - 1; ++i) {
        const double a = 2 * kPi * i / (kRing - 1), rr = i % 3 ? r : 0.97 * r;
        pl.points.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    pl.points.push_back(pl.points.front());
    pl.calc_box(1);
    return pl;
}

Pieces outlines(int n, double shift, double r) {
    std::vector<Cpline> v;
    for (int i = 0; i < n; ++i) v.push_back(outline((i % 100) * 30 + shift, (i / 100) * 30, r));
    return one_piece_each(v);
}

// The outlines above with, on every side, a vertex 0.05 mm past the corner and one on the middle
// of the chord, and after every second outline a copy of it reversed and moved by 0.1 mm: the
// work of the point and repeat clean-ups of the after-open chain.
Pieces cleanup_outlines(int n) {
    std::vector<Cpline> v;
    for (int i = 0; static_cast<int>(v.size()) < n; ++i) {
        const Cpline base = outline((i % 100) * 30, (i / 100) * 30, 10);
        Cpline pl = base;
        pl.points.clear();
        for (int k = 0; k + 1 < base.count(); ++k) {
            const Cpt &a = base.points[k], &b = base.points[k + 1];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            pl.points.push_back(a);
            pl.points.emplace_back(a.x + 0.05 * (b.x - a.x) / len, a.y + 0.05 * (b.y - a.y) / len);
            pl.points.emplace_back((a.x + b.x) / 2, (a.y + b.y) / 2);
        }
        pl.points.push_back(base.points.back());
        v.push_back(pl);
        if (i % 2 == 1 && static_cast<int>(v.size()) < n) {
            std::reverse(pl.points.begin(), pl.points.end());
            for (Cpt& q : pl.points) q.x += 0.1;
            v.push_back(pl);
        }
    }
    return one_piece_each(v);
}

void reset_engine() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    e.m_chord_tol = 0.02;
    e.m_sort_weight = 6;
    e.m_near_dist = 0.2;
    e.m_penup_link_gap = 0;
    e.m_overcut_dist = -1.5;
    e.m_overcut_angle = 30;
    e.m_up_angle = 30;
    e.m_compensated = 0;
}

// ---- GEOS ----
struct Geos {
    GEOSContextHandle_t ctx = GEOS_init_r();
    ~Geos() { GEOS_finish_r(ctx); }

    GEOSGeometry* polygon(const Cpline& pl) const {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(pl.count()), 2);
        for (int i = 0; i < pl.count(); ++i) GEOSCoordSeq_setXY_r(ctx, cs, i, pl.points[i].x, pl.points[i].y);
        return GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, cs), nullptr, 0);
    }
    std::vector<GEOSGeometry*> polygons(const Pieces& d) const {
        std::vector<GEOSGeometry*> v;
        for (const auto& p : d) v.push_back(polygon(p->at(0)));
        return v;
    }
    GEOSGeometry* multi(const Pieces& d) const {
        std::vector<GEOSGeometry*> v = polygons(d);
        return GEOSGeom_createCollection_r(ctx, GEOS_MULTIPOLYGON, v.data(), static_cast<unsigned>(v.size()));
    }
    void destroy(GEOSGeometry* g) const { GEOSGeom_destroy_r(ctx, g); }
};

// The library's mitre joins with the program's limit of 6; a result must have an area.
bool geos_offsets(const Geos& g, const std::vector<GEOSGeometry*>& polys, int copies) {
    bool ok = true;
    for (GEOSGeometry* p : polys)
        for (int k = 1; k <= copies; ++k) {
            GEOSGeometry* r = GEOSBufferWithStyle_r(g.ctx, p, -k * kIn, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 6.0);
            double area = 0;
            ok = ok && r && GEOSArea_r(g.ctx, r, &area) && area > 0;
            if (r) g.destroy(r);
        }
    return ok;
}

// ---- timing ----
double time_ms(const std::function<void()>& before, const std::function<void()>& run) {
    before();
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return ms_since(t0);
}

// The speed-up table's thread counts beside one thread: 2, 4 and 8 where the run has that many,
// and "all cores" when it is another. A count above the cores would only measure threads
// waiting for them.
const std::vector<std::string> kCounts = [] {
    std::vector<std::string> v;
    for (const char* n : {"2", "4", "8"})
        if (std::stoi(n) < std::stoi(kAll)) v.push_back(n);
    if (kAll != "1") v.push_back(kAll);
    return v;
}();

struct Figures {
    double one = 0, geos = 0;
    double best_one = HUGE_VAL;  // one thread's fastest run
    std::vector<double> ones;    // every run on one thread
    // The fastest run of each count, for the bound below.
    std::vector<double> best_at = std::vector<double>(kCounts.size(), HUGE_VAL);
    std::vector<double> at = std::vector<double>(kCounts.size(), 0.0);
    std::vector<double> serial_at = std::vector<double>(kCounts.size(), 0.0);  // ms outside the pool's loops
    int n = 0;

    double all() const {
        for (size_t c = 0; c < kCounts.size(); ++c)
            if (kCounts[c] == kAll) return at[c];
        return one;  // one thread is all there is
    }
    // The share of the one-thread time that stayed serial on p threads, from the speed-up
    // measured there (Karp-Flatt): what bounds the speed-up when it stops growing.
    static double serial_share(double speedup, int p) { return (1 / speedup - 1.0 / p) / (1 - 1.0 / p); }

    void report(benchmark::State& state, const char* name, double free_cores) const {
        struct Held {
            std::string name;
            double figure, limit;
            int threads;
        };
        std::vector<Held> bounds;
        state.counters["ms_1"] = one / n;
        state.counters["ms_all"] = all() / n;
        state.counters["speedup"] = one / all();
        std::string table;
        char cell[96];
        for (size_t c = 0; c < kCounts.size(); ++c) {
            const int p = std::stoi(kCounts[c]);
            const double speedup = one / at[c];
            state.counters["speedup_" + kCounts[c]] = speedup;
            const double serial = std::min(1.0, serial_at[c] / one);
            state.counters["serial_pct_" + kCounts[c]] = 100 * serial;
            std::snprintf(cell, sizeof cell, " | %d threads %.2fx (serial %.1f%%, bound %.2fx", p, speedup,
                          100 * serial, 1 / (serial + (1 - serial) / p));
            table += cell;
            // More threads never slower: the count's fastest run against one thread's, with room
            // for the noise the run measured itself (one thread's median run over its fastest,
            // at least 5 %, and 0.1 ms for a run too short to time closer): on a busy machine
            // identical work spreads that far.
            std::vector<double> sorted = ones;
            std::sort(sorted.begin(), sorted.end());
            const double median = (sorted[(sorted.size() - 1) / 2] + sorted[sorted.size() / 2]) / 2;
            const double bound = std::max({1.05, median / best_one, 1 + 0.1 / best_one});
            std::snprintf(cell, sizeof cell, "; best %.1f ms against one thread's %.1f ms", best_at[c], best_one);
            table += cell;
            std::string id = std::string(name) + "_" + kCounts[c] + "_threads_of_one";
            std::replace(id.begin(), id.end(), ' ', '_');
            bounds.push_back({id, best_at[c] / best_one, bound, p});
            state.counters["best_of_one_" + kCounts[c]] = best_at[c] / best_one;
            // No speed-up leaves no parallel share to tell apart.
            if (speedup > 1)
                std::snprintf(cell, sizeof cell, "; implied serial %.1f%%)", 100 * serial_share(speedup, p));
            else
                std::snprintf(cell, sizeof cell, ")");
            table += cell;
        }
        if (geos > 0) {
            state.counters["ms_geos"] = geos / n;
            state.counters["x_geos"] = one / geos;
            std::snprintf(cell, sizeof cell, " | GEOS on one thread %.0f ms: one thread %.2fx it", geos / n, one / geos);
            table += cell;
        }
        std::printf("%-20s one thread %8.1f ms%s\n", name, one / n, table.c_str());
        for (const Held& b : bounds) print_threads_bound(b.name.c_str(), b.figure, b.limit, b.threads, free_cores);
        threads(kAll);
    }
};

// One iteration: the operation on one thread and on each count of the table, and GEOS (when
// given), each from the same drawing (`prepare` readies the engine after the drawing is
// loaded); the iteration's time is the all-core run. Every run must leave the drawing of one
// thread. A first untimed run warms the heap, and the runs take turns at going first, so
// none always meets the heap another left.
void run_family(benchmark::State& state, const char* name, const Pieces& src, const std::function<void()>& op,
                const std::function<bool()>& geos, const std::function<void()>& prepare = [] {}) {
    reset_engine();
    Figures f;
    Pieces one_result;
    bool alike = true;
    double serial_ms = 0;  // of the last run
    auto run = [&](const std::string& n) {
        threads(n);
        double loops = 0;
        const double ms = time_ms(
            [&] {
                load_copy(src, true);
                prepare();
                loops = vorn::parallel_loop_seconds();
            },
            op);
        serial_ms = ms - 1000 * (vorn::parallel_loop_seconds() - loops);
        if (n == "1") {
            one_result.clear();
            for (const auto& p : theEngine.m_pieces) one_result.push_back(std::make_unique<Cpiece>(*p));
        }
        return ms;
    };
    run(kAll);
    std::vector<std::string> order = {"1"};
    order.insert(order.end(), kCounts.begin(), kCounts.end());
    for (auto _ : state) {
        std::vector<double> ms(order.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t i = (k + f.n) % order.size();
            ms[i] = run(order[i]);
            if (i > 0) f.serial_at[i - 1] += serial_ms;
            if (order[i] != "1") alike = alike && same_pieces(one_result, theEngine.m_pieces);
        }
        if (!alike) {
            state.SkipWithError("more threads and one thread differ");
            break;
        }
        f.one += ms[0];
        f.best_one = std::min(f.best_one, ms[0]);
        f.ones.push_back(ms[0]);
        double all = ms[0];
        for (size_t c = 0; c < kCounts.size(); ++c) {
            f.at[c] += ms[c + 1];
            f.best_at[c] = std::min(f.best_at[c], ms[c + 1]);
            if (kCounts[c] == kAll) all = ms[c + 1];
        }
        state.SetIterationTime(all / 1000);
        if (geos) {
            bool ok = true;
            f.geos += time_ms([] {}, [&] { ok = geos(); });
            if (!ok) {
                state.SkipWithError("GEOS gave no result");
                break;
            }
        }
        ++f.n;
    }
    if (f.n) f.report(state, name, run_cores.free());
    reset_engine();
}

void BM_OffsetIn(benchmark::State& state) {
    const Pieces src = outlines(kOutlines, 0, 10);
    Geos g;
    const std::vector<GEOSGeometry*> polys = g.polygons(src);
    run_family(
        state, "offset in", src, [] { theEngine.offset_pieces(-kIn, 0, 2, 1, 1, 0, 0, 0, 0); },
        [&] { return geos_offsets(g, polys, 1); });
    for (GEOSGeometry* p : polys) g.destroy(p);
}

void BM_ConcentricCopies(benchmark::State& state) {
    const Pieces src = outlines(kOutlines, 0, 10);
    Geos g;
    const std::vector<GEOSGeometry*> polys = g.polygons(src);
    run_family(
        state, "concentric copies", src, [] { theEngine.offset_pieces(-kIn, 0, 2, 1, 1, 0, 0, 0, 3); },
        [&] { return geos_offsets(g, polys, 3); });
    for (GEOSGeometry* p : polys) g.destroy(p);
}

// One call of the library on the two whole pieces: it stays on one thread (splitting it would
// change the order of the library's results), so ms_1 and ms_all are the same work.
void BM_Difference(benchmark::State& state) {
    const Pieces subject_rings = outlines(kBoolOutlines, 0, 10), clip_rings = outlines(kBoolOutlines, 8, 6);
    Cpiece subject, clip;
    for (const auto& p : subject_rings) subject.add_plines(*p, 0);
    for (const auto& p : clip_rings) clip.add_plines(*p, 0);
    Geos g;
    GEOSGeometry* gs = g.multi(subject_rings);
    GEOSGeometry* gc = g.multi(clip_rings);
    const Pieces none;
    run_family(
        state, "difference", none,
        [&] {
            Cpiece s = subject, c = clip, out;
            benchmark::DoNotOptimize(theEngine.clip_difference(&s, &c, &out, 1));
        },
        [&] {
            GEOSGeometry* r = GEOSDifference_r(g.ctx, gs, gc);
            const bool ok = r && GEOSGetNumGeometries_r(g.ctx, r) > 0;
            if (r) g.destroy(r);
            return ok;
        });
    g.destroy(gs);
    g.destroy(gc);
}

// Open lines cut to a work area, 100,000 lines of three points crossing a 100 mm square (as in
// clip_lines_bench): GEOSClipByRect on each line is the bound.
void BM_ClipLines(benchmark::State& state) {
    const int n = bench_size(100000, 1000);
    Cpiece lines, area;
    for (int i = 0; i < n; ++i) {
        const double y = -20 + 140.0 * i / n;
        Cpline pl;
        pl.sp = 3;
        pl.points = {{-20, y}, {50, y + 7}, {120, y}};
        lines.add_pline(pl, 1);
    }
    Cpline sq;
    sq.sp = 4;
    sq.points = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    area.add_pline(sq, 1);
    Geos g;
    std::vector<GEOSGeometry*> geoms;
    for (const auto& pl : lines.plines) {
        GEOSCoordSequence* cs = GEOSCoordSeq_create_r(g.ctx, 3, 2);
        for (int k = 0; k < 3; ++k) GEOSCoordSeq_setXY_r(g.ctx, cs, k, pl->points[k].x, pl->points[k].y);
        geoms.push_back(GEOSGeom_createLineString_r(g.ctx, cs));
    }
    const Pieces none;
    // The copies the cut takes are made, and its result freed, outside the timing.
    Cpiece s, c, out;
    run_family(
        state, "clip of lines", none, [&] { benchmark::DoNotOptimize(theEngine.clip_intersection(&s, &c, &out, 0, 6)); },
        [&] {
            bool ok = true;
            for (GEOSGeometry* l : geoms) {
                GEOSGeometry* r = GEOSClipByRect_r(g.ctx, l, 0, 0, 100, 100);
                ok = ok && r;
                if (r) g.destroy(r);
            }
            return ok;
        },
        [&] {
            s = lines;
            c = area;
            out = Cpiece();
        });
    for (GEOSGeometry* l : geoms) g.destroy(l);
}

// The per-piece steps with no GEOS counterpart: one thread is their bound.
void BM_Smooth(benchmark::State& state) {
    run_family(state, "smoothing", outlines(kOutlines, 0, 10), [] { theEngine.smooth(0, 0); }, nullptr);
}
void BM_FormArc(benchmark::State& state) {
    run_family(state, "arc fitting", outlines(kOutlines, 0, 10), [] { theEngine.form_arc(0, 0.3); }, nullptr);
}
void BM_ForwardCut(benchmark::State& state) {
    run_family(state, "compensation", outlines(kOutlines, 0, 10), [] { theEngine.forward_cut(0); }, nullptr);
}

// The clean-ups the after-open chain runs first, each with the undo snapshot it takes, and the
// snapshot alone.
void BM_NearPoints(benchmark::State& state) {
    run_family(state, "near points", cleanup_outlines(kOutlines), [] { theEngine.del_near_points(0.2); }, nullptr);
}
void BM_MidPoints(benchmark::State& state) {
    run_family(state, "mid points", cleanup_outlines(kOutlines), [] { theEngine.del_mid_points(0.02); }, nullptr);
}
void BM_RepeatedPolylines(benchmark::State& state) {
    run_family(state, "repeated polylines", cleanup_outlines(kOutlines),
               [] { theEngine.del_repeat_plines(0.5, 0, 0, 0.0); }, nullptr);
}
void BM_UndoSnapshot(benchmark::State& state) {
    run_family(state, "undo snapshot", cleanup_outlines(kOutlines), [] { theEngine.begin_edit(1); }, nullptr);
}

// The after-open chain with every step on, on the drawing of bench/after_open_bench.cpp.
void BM_AfterOpenChain(benchmark::State& state) {
    static const after_open_drawing::Drawing d = after_open_drawing::make_drawing();
    run_family(state, "after-open chain", d.pieces, [] { theEngine.after_open(0); }, nullptr, [] {
        theEngine.m_remarks = d.remarks;
        after_open_drawing::configure(theEngine);
    });
}

// The drawing-wide steps of the after-open chain, each alone on the chain's drawing: gap
// linking, closing, the collinear merge, making pieces, the two sorts, the consider-other
// overcut and the break at page lines (a work length of 300 mm puts four across the drawing).
void after_open_step(benchmark::State& state, const char* name, const std::function<void()>& op) {
    static const after_open_drawing::Drawing d = after_open_drawing::make_drawing();
    run_family(state, name, d.pieces, op, nullptr, [] {
        after_open_drawing::configure(theEngine);
        theEngine.m_overcut_dist = -1.5;
        theEngine.m_up_angle = 30;
        theEngine.m_work_x = 300;
        theEngine.m_page_len_setting = 0;
    });
}
void BM_GapLinking(benchmark::State& state) {
    after_open_step(state, "gap linking", [] { theEngine.link_gaps_all(0.2, kPi, 0, 0); });
}
void BM_CloseSmallGaps(benchmark::State& state) {
    after_open_step(state, "closing", [] { theEngine.close_small_gaps(0.2); });
}
void BM_CollinearMerge(benchmark::State& state) {
    after_open_step(state, "collinear merge", [] { theEngine.merge_collinear(0.1, 0); });
}
void BM_MakePiece(benchmark::State& state) {
    after_open_step(state, "making pieces", [] { theEngine.make_piece(); });
}
void BM_NearSort(benchmark::State& state) {
    after_open_step(state, "near sort", [] { theEngine.sort_pieces_near(0, 6, 1, 1); });
}
void BM_DirectionalSort(benchmark::State& state) {
    after_open_step(state, "directional sort", [] { theEngine.sort_pieces_directional(1, 6, 1); });
}
void BM_Overcut(benchmark::State& state) {
    after_open_step(state, "overcut", [] { theEngine.overcut(11, 0, 0); });
}
void BM_BreakAtPageLines(benchmark::State& state) {
    after_open_step(state, "break at page lines", [] { theEngine.break_long(0); });
}

// What a loop of small work costs on the pool: loops of 64 tasks (the runs of pieces a step
// hands the pool) of 50 or 400 steps of arithmetic each, one after another with a little serial
// work between them as a chain's steps leave it, through parallel_for on 8 threads beside the
// same tasks, called the same way, in a bare loop in the same run. Prints the microseconds a
// loop takes each way; counters us_pool, us_bare, x_bare.
void BM_SmallLoops(benchmark::State& state) {
    constexpr int kTasks = 64;
    const int work = static_cast<int>(state.range(0));
    const int loops = bench_size(4000, 100);
    std::vector<double> out(kTasks * 8);  // a cache line each
    std::vector<double> between(2000);
    const std::function<void(int)> task = [&](int t) {
        double s = t;
        for (int k = 0; k < work; ++k) s = s * 0.999 + k;
        out[t * 8] = s;
    };
    auto serial = [&] {
        for (size_t k = 1; k < between.size(); ++k) between[k] = between[k - 1] * 0.5 + static_cast<double>(k);
        benchmark::DoNotOptimize(between.data());
    };
    auto run = [&](bool pool) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int l = 0; l < loops; ++l) {
            serial();
            if (pool)
                vorn::parallel_for(kTasks, task);
            else
                for (int t = 0; t < kTasks; ++t) task(t);
            benchmark::DoNotOptimize(out.data());
        }
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e6 / loops;
    };
    threads("8");
    double pool = 0, bare = 0;
    for (auto _ : state) {
        bare = run(false);
        pool = run(true);
        state.SetIterationTime(pool * loops * 1e-6);
    }
    threads(kAll);
    std::printf("loops of %d tasks of %d steps, serial work between: %.1f us a loop on 8 threads | %.1f us "
                "in a bare loop: %.2f x\n",
                kTasks, work, pool, bare, pool / bare);
    state.counters["us_pool"] = pool;
    state.counters["us_bare"] = bare;
    state.counters["x_bare"] = pool / bare;
}

// The short mode's inputs take well under a millisecond: more runs give its bounds a fastest
// run that a moment of load did not slow.
const int kIterations = bench_short() ? 5 : 4;
BENCHMARK(BM_OffsetIn)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConcentricCopies)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Difference)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClipLines)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Smooth)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormArc)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardCut)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearPoints)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MidPoints)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepeatedPolylines)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoSnapshot)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AfterOpenChain)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GapLinking)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseSmallGaps)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollinearMerge)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakePiece)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NearSort)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectionalSort)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Overcut)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakAtPageLines)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallLoops)->Arg(50)->Arg(400)->UseManualTime()->Iterations(kIterations)->Unit(benchmark::kMillisecond);

}  // namespace
