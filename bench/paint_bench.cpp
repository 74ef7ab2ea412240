// Painting a drawing of 1,000,000 segments at the fit zoom into a 1920 x 1080 image, beside a
// bare QPainter::drawPolyline of the same screen points: what the thinning of sub-pixel steps
// and the per-polyline pens cost or save against the library's own line drawing. The same
// paint on a high-DPI screen of ratio 2 (four times the pixels) stands beside ratio 1 in the
// same run: its bound is four times the ratio-1 time. VORN_BENCH_SHORT=1 paints 10,000 segments.
#include <benchmark/benchmark.h>
#include "bench_size.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/engine.h"
#include "engine/paint.h"
#include "geometry/path_group.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
const int kPieces = bench_size(10000, 100);  // 1,000,000 segments in all
constexpr int kSegments = 100;

// Fonts need the application object; the offscreen platform needs no display.
void gui() {
    static int argc = 1;
    static char name[] = "paint_bench";
    static char* argv[] = {name, nullptr};
    if (QGuiApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

// A 100 x 100 grid of closed wavy rings over the 2400 x 1500 work area, every pen in turn,
// one ring in ten selected; the view fitted as the view's own fit does it.
void build_drawing() {
    static bool done = false;
    if (done) return;
    done = true;
    Cengine& e = theEngine;
    e.m_work_x = 2400;
    e.m_work_y = 1500;
    for (int i = 0; i < kPieces; ++i) {
        double cx = 12 + 24 * (i % 100), cy = 7.5 + 15 * (i / 100);
        Cpline pl;
        pl.sp = i % 12;
        pl.selected = i % 10 == 0;
        for (int k = 0; k <= kSegments; ++k) {
            double a = 2 * kPi * (k % kSegments) / kSegments;
            double r = 6 + 0.8 * std::sin(7 * a);
            pl.points.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a), 0.0);
        }
        auto piece = std::make_unique<Cpiece>();
        piece->plines.push_back(std::make_unique<Cpline>(pl));
        e.m_pieces.push_back(std::move(piece));
    }
    e.update_extents(1);
    e.m_view_width = kWidth;
    e.m_view_height = kHeight;
    e.m_view_org_x = e.m_view_org_y = 0;
    e.m_view_off_x = 150;
    e.m_view_off_y = 40 - kHeight;
    e.m_view_scale = std::min((kHeight - 60.0) / e.m_work_y, (kWidth - 120.0) / e.m_work_x);
}

void BM_PaintPieces(benchmark::State& state) {
    gui();
    build_drawing();
    theEngine.m_show_penup = 1;
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter dc(&img);
        theEngine.paint_pieces(dc);
    }
    state.counters["segments"] = kPieces * kSegments;
}
BENCHMARK(BM_PaintPieces)->Unit(benchmark::kMillisecond);

// One paint of the drawing as the view does it on a screen of this device pixel ratio; ms.
double paint_at_ratio(double ratio) {
    QImage img(int(kWidth * ratio), int(kHeight * ratio), QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::black);
    const auto t0 = std::chrono::steady_clock::now();
    {
        QPainter dc(&img);
        vorn::DevicePixels device(theEngine, dc, ratio);
        theEngine.paint_pieces(dc);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PaintPiecesRatio2(benchmark::State& state) {
    gui();
    build_drawing();
    theEngine.m_show_penup = 1;
    double best1 = 1e300, best2 = 1e300;
    for (auto _ : state) {
        best2 = std::min(best2, paint_at_ratio(2));
        state.PauseTiming();
        best1 = std::min(best1, paint_at_ratio(1));
        state.ResumeTiming();
    }
    state.counters["ratio2_ms"] = best2;
    state.counters["ratio1_ms"] = best1;
    state.counters["times_ratio1"] = best1 > 0 ? best2 / best1 : 0;
    state.counters["bound_times"] = 4;  // four times the pixels
}
BENCHMARK(BM_PaintPiecesRatio2)->Unit(benchmark::kMillisecond);

void BM_BareDrawPolyline(benchmark::State& state) {
    gui();
    build_drawing();
    const Cengine& e = theEngine;
    std::vector<QPolygon> polys;
    for (const auto& piece : e.m_pieces) {
        QPolygon poly;
        for (const Cpt& p : piece->at(0).points) poly << QPoint(e.screen_x(p.x), e.screen_y(p.y));
        polys.push_back(poly);
    }
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        img.fill(Qt::black);
        QPainter dc(&img);
        dc.setPen(QColor(255, 0, 0));
        for (const QPolygon& poly : polys) dc.drawPolyline(poly);
    }
    state.counters["segments"] = kPieces * kSegments;
}
BENCHMARK(BM_BareDrawPolyline)->Unit(benchmark::kMillisecond);

}  // namespace
