// The view's mouse through the headless dispatcher on a drawing of 1,000,000 segments (10,000
// closed rings of 100 segments), each beside the direct call it makes, measured in the same
// run: a hover move beside hit_test, a band release beside window_select, a drag-move step and
// a band move (with the repaint each asks for) beside the repaint of the drawing; a band move
// repaints no drawing ("redraws" 0). Counters: ns per event for both and their ratio.
// VORN_BENCH_SHORT=1 runs 100 rings.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "bench_size.h"
#include "engine/engine.h"
#include "commands/mouse_dispatch.h"
#include "geometry/path_group.h"
#include "platform/operator.h"

namespace {

constexpr double kCell = 20;
constexpr int kSegments = 100;

int side() { return bench_size(100, 10); }

void load_drawing() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    e.m_has_arcs = 0;
    const int n = side();
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            Cpline pl;
            pl.sp = 3;
            const double cx = c * kCell + kCell / 2, cy = r * kCell + kCell / 2;
            for (int k = 0; k < kSegments; ++k) {
                const double a = 6.2831853071796 * k / kSegments;
                pl.points.emplace_back(cx + 6 * std::cos(a), cy + 6 * std::sin(a));
            }
            pl.points.push_back(pl.points.front());
            pl.calc_box(1);
            auto pc = std::make_unique<Cpiece>();
            pc->plines.push_back(std::make_unique<Cpline>(pl));
            e.m_pieces.push_back(std::move(pc));
        }
    e.m_view_scale = 1000 / (n * kCell);
    e.m_view_org_x = e.m_view_org_y = e.m_view_off_x = 0;
    e.m_view_off_y = -1000;  // model y = 1000 - pixel y at scale 1
    e.m_sync_cursor = e.m_drag_move = e.m_add_select = 0;
    e.m_inside_click_select = 1;
}

using Clock = std::chrono::steady_clock;

// The second of two runs: the first warms caches, the pick's index and the painter.
template <class F>
double ns_per_call(F&& f, int calls) {
    for (int i = 0; i < calls; ++i) f(i);
    const auto t0 = Clock::now();
    for (int i = 0; i < calls; ++i) f(i);
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
}

void report(benchmark::State& state, double via, double direct) {
    state.counters["dispatch_ns"] = via;
    state.counters["direct_ns"] = direct;
    state.counters["ratio"] = direct > 0 ? via / direct : 0;
}

void BM_HoverMove(benchmark::State& state) {
    load_drawing();
    theEngine.set_edit_mode(3);
    vorn::MouseDispatch m(nullptr);
    theEngine.hit_test(0, 0, 0);  // the pick's index is built once, before either is timed
    const int calls = 200;
    double via = 0, direct = 0;
    for (auto _ : state) {
        via = ns_per_call([&](int i) { m.OnMouseMove(0, {100 + i % 800, 100 + i % 700}); }, calls);
        direct = ns_per_call([&](int i) { theEngine.hit_test(100 + i % 800, 100 + i % 700, 0); }, calls);
    }
    report(state, via, direct);
}
BENCHMARK(BM_HoverMove)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BandRelease(benchmark::State& state) {
    load_drawing();
    theEngine.set_edit_mode(0);
    vorn::MouseDispatch m(nullptr);
    const int calls = 5;
    double via = 0, direct = 0;
    for (auto _ : state) {
        via = ns_per_call(
            [&](int) {
                m.OnLButtonDown(vorn::kLeft, {100, 100});
                m.OnMouseMove(vorn::kLeft, {700, 600});
                m.OnLButtonUp(0, {700, 600});
            },
            calls);
        direct = ns_per_call(
            [&](int) {
                theEngine.clear_selection();
                theEngine.window_select(100, 100, 700, 600, 0);
                theEngine.selection_extents(1);
            },
            calls);
    }
    report(state, via, direct);
}
BENCHMARK(BM_BandRelease)->Unit(benchmark::kMillisecond)->Iterations(1);

// The repaint a mouse event asks for, as paint_bench times it: the drawing into a view-sized image.
void gui() {
    if (QGuiApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "mouse_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

void repaint_into(QImage& img) {
    img.fill(Qt::black);
    QPainter dc(&img);
    theEngine.paint_pieces(dc);
}

// Events through the dispatcher, each followed by the repaint it asked for, beside one repaint
// per event: a drag-move step costs its repaint, a band move none.
void events_beside_repaint(benchmark::State& state, vorn::MouseDispatch& m, int flags, vorn::ClientPoint from) {
    vorn::ScriptedOperator op;
    vorn::set_operator(&op);
    QImage img(1000, 1000, QImage::Format_RGB32);
    const int calls = bench_size(20, 5);
    double via = 0, direct = 0;
    for (auto _ : state) {
        via = ns_per_call(
            [&](int i) {
                const int before = op.redraws;
                m.OnMouseMove(flags, {from.x + 10 + i * 7, from.y});
                if (op.redraws != before) repaint_into(img);
            },
            calls);
        direct = ns_per_call([&](int) { repaint_into(img); }, calls);
    }
    report(state, via, direct);
    state.counters["redraws"] = op.redraws;
    vorn::set_operator(nullptr);
}

void BM_BandMove(benchmark::State& state) {
    gui();
    load_drawing();
    theEngine.set_edit_mode(0);
    vorn::MouseDispatch m(nullptr);
    m.OnLButtonDown(vorn::kLeft, {100, 100});
    events_beside_repaint(state, m, vorn::kLeft, {100, 100});
    m.OnLButtonUp(0, {100, 100});
}
BENCHMARK(BM_BandMove)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DragMoveStep(benchmark::State& state) {
    gui();
    load_drawing();
    Cengine& e = theEngine;
    e.set_edit_mode(0);
    e.m_drag_move = 1;
    e.m_pieces[0]->select(1);
    vorn::MouseDispatch m(nullptr);
    const vorn::ClientPoint at{static_cast<int>(kCell / 2 * e.m_view_scale),
                               static_cast<int>(1000 - kCell / 2 * e.m_view_scale)};
    m.OnLButtonDown(vorn::kLeft, at);
    events_beside_repaint(state, m, vorn::kLeft, at);
    m.OnLButtonUp(0, at);
    e.m_drag_move = 0;
}
BENCHMARK(BM_DragMoveStep)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
