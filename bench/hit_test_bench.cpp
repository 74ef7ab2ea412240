// The hover pick on a drawing of 1,000,000 vertices (10,000 closed polylines of 100 vertices on
// a grid, with a block of empty cells) at fit zoom, beside a plain in-order scan of every
// polyline measured in the same run, at three cursor points: empty space, the first piece and
// the last piece. Counters: pick_ns and scan_ns per call, and their ratio. A pick that differs
// from the scan's first hit fails the case. VORN_BENCH_SHORT=1 runs 100 polylines.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "bench_size.h"
#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

constexpr double kCell = 20;  // mm per grid cell
constexpr int kVertices = 100;

int side() { return bench_size(100, 10); }

// Wavy closed rings of 100 vertices, one per cell, except an empty 5 x 5 block of cells near
// the middle (3 x 3 in the short mode).
void load_drawing() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    e.m_has_arcs = 0;
    const int n = side();
    const int hole = n >= 20 ? 5 : 3;
    const int h0 = n / 2 - hole / 2;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            if (r >= h0 && r < h0 + hole && c >= h0 && c < h0 + hole) continue;
            Cpline pl;
            pl.sp = 3;
            double cx = c * kCell + kCell / 2, cy = r * kCell + kCell / 2;
            for (int k = 0; k < kVertices - 1; ++k) {
                double a = 6.2831853071796 * k / (kVertices - 1);
                double rad = 6 + 0.5 * std::sin(7 * a);
                pl.points.emplace_back(cx + rad * std::cos(a), cy + rad * std::sin(a));
            }
            pl.points.push_back(pl.points.front());
            pl.calc_box(1);
            auto pc = std::make_unique<Cpiece>();
            pc->plines.push_back(std::make_unique<Cpline>(pl));
            e.m_pieces.push_back(std::move(pc));
        }
    // Fit zoom: the whole grid in a 1000-pixel view.
    e.m_view_scale = 1000 / (n * kCell);
    e.m_view_org_x = e.m_view_org_y = e.m_view_off_x = e.m_view_off_y = 0;
}

struct Hit {
    int piece = -1, pline = -1, point = -1;
    bool operator==(const Hit&) const = default;
};

// The plain pick: every polyline of every piece in list order, first hit wins.
Hit plain_scan(int sx, int sy, int kind) {
    Cengine& e = theEngine;
    double x, y;
    e.screen_to_model(sx, sy, x, y);
    double tol = 7.8 / e.m_view_scale;
    for (int i = 0; i < e.piece_count(); ++i)
        for (int j = 0; j < e.m_pieces[i]->count(); ++j) {
            int k = e.m_pieces[i]->at(j).hit_test(x, y, tol, kind);
            if (k >= 0) return {i, j, k};
        }
    return {};
}

// Cursor at a model point; screen y runs downwards.
void cursor(int which, int& sx, int& sy) {
    const int n = side();
    double x, y;
    if (which == 0) {  // the middle of the empty block
        x = y = (n / 2) * kCell + kCell / 2;
    } else if (which == 1) {  // the right-hand vertex of the first ring
        x = kCell / 2 + 6, y = kCell / 2;
    } else {  // the same vertex of the last ring
        x = (n - 1) * kCell + kCell / 2 + 6, y = (n - 1) * kCell + kCell / 2;
    }
    const Cengine& e = theEngine;
    sx = static_cast<int>(std::lround((x - e.m_view_org_x) * e.m_view_scale + e.m_view_off_x));
    sy = static_cast<int>(std::lround(-((y - e.m_view_org_y) * e.m_view_scale + e.m_view_off_y)));
}

template <class F>
double ns_per_call(F&& f, int reps) {
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) f();
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / reps;
}

void BM_HoverPick(benchmark::State& state) {
    load_drawing();
    Cengine& e = theEngine;
    const int which = static_cast<int>(state.range(0));
    int sx, sy;
    cursor(which, sx, sy);
    const Hit want = plain_scan(sx, sy, 0);
    e.hit_test(sx, sy, 0);  // builds the box index once, as the first mouse move does
    Hit got{e.m_pick_piece, e.m_pick_pline, e.m_pick_point};
    if (!(got == want) || (which != 0 && want.piece < 0)) {
        state.SkipWithError("the pick differs from the plain scan");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(e.hit_test(sx, sy, 0));
    const int reps = bench_size(1000, 50);
    double pick = ns_per_call([&] { benchmark::DoNotOptimize(e.hit_test(sx, sy, 0)); }, reps);
    double scan = ns_per_call([&] { benchmark::DoNotOptimize(plain_scan(sx, sy, 0)); }, reps);
    state.counters["pick_ns"] = pick;
    state.counters["scan_ns"] = scan;
    state.counters["scan_over_pick"] = scan / pick;
    state.SetLabel(which == 0 ? "empty space" : which == 1 ? "first piece" : "last piece");
    e.new_document(nullptr);
}
BENCHMARK(BM_HoverPick)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
