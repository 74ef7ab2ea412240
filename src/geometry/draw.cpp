// Polylines and pieces draw themselves at the engine's view transform: pen colour by pen and
// selection, arcs as chord chains fine for the zoom, start, direction and vertex marks, fills
// and the move and rotate previews. The order of the whole drawing is in engine/paint.cpp.
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "engine/paint.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

constexpr double kDeg30 = 0.52359877559829882;
constexpr int kMaxArcChords = 20000;  // one arc never makes more chords, whatever the zoom
constexpr int kMaxMarkLength = 1000;  // pixels; a damaged vertex flag cannot make a huge mark

// Results are whole pixels, so neighbouring vertices can fall on the same point when zoomed out;
// the vertex skipping in Cpline::draw measures its steps in these pixels.
QPoint screen_point(const Cengine& e, double x, double y) { return QPoint(e.screen_x(x), e.screen_y(y)); }

// Two strokes from p along the model direction (ux, uy) turned by +-30 degrees, len pixels.
void draw_arrow(QPainter& dc, QPoint p, double ux, double uy, int len) {
    double l = std::hypot(ux, uy);
    if (l <= 0) return;
    // Scaled to device pixels first and capped after, so the cap holds on a high-density screen
    // too. A negative length becomes 0.
    len = std::clamp(vorn::device_px(len), 0, kMaxMarkLength);
    double sx = ux / l, sy = -uy / l;  // screen y grows downwards
    for (double a : {kDeg30, -kDeg30}) {
        double c = std::cos(a), s = std::sin(a);
        // The casts cut towards zero: for direction (1, 0) and len 11 the strokes end at p + (9,
        // 5) and p + (9, -5), from 9.53 and 5.5.
        double vx = sx * c - sy * s, vy = sx * s + sy * c;
        dc.drawLine(p, QPoint(p.x() + int(vx * len), p.y() + int(vy * len)));
    }
}

// Width 0 or 1 gives one device pixel whatever the screen density; only wider pens are scaled.
QPen gdi_pen(QColor c, int width, Qt::PenStyle style = Qt::SolidLine) {
    QPen pen(c, width > 1 ? vorn::device_px(width) : 1, style);
    pen.setCapStyle(Qt::RoundCap);  // wide solid lines end round, as the screen pens did
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A run of straight segments drawn in one call; runs are cut where the antialias choice or
// the pen changes, so the result is the same as drawing segment by segment.
struct LineRun {
    QPolygon pts;
    bool aa = false;
    void flush(QPainter& dc) {
        // A lone point draws nothing, and an empty run may be flushed freely.
        if (pts.size() >= 2) {
            dc.setRenderHint(QPainter::Antialiasing, aa);
            // Smoothed lines through pixel centres, so a level line stays one pixel sharp.
            if (aa) dc.translate(0.5, 0.5);
            dc.drawPolyline(pts);
            if (aa) dc.translate(-0.5, -0.5);
        }
        pts.clear();
    }
    // The run does not record a pen: flush draws with the one set on dc at that moment, so callers
    // must flush before they change it. A segment that does not start where the run ends also cuts
    // it.
    void add(QPainter& dc, QPoint from, QPoint to, bool antialias) {
        if (!pts.isEmpty() && (antialias != aa || pts.back() != from)) flush(dc);
        aa = antialias;
        if (pts.isEmpty()) pts << from;
        pts << to;
    }
};

}  // namespace

// Returns 1 when the piece is skipped as off screen, 0 once drawn. Only edit mode 0 skips; the
// other modes draw every piece.
int Cpiece::draw(QPainter& dc) {
    const Cengine& e = theEngine;
    calc_box(0);
    if (e.m_edit_mode == 0 && !is_on_screen()) return 1;

    // Filling comes before the lines so that they stay visible on top of it. fill_region returns 0
    // only when it painted.
    bool filled = false;
    if (outer_first && !plines.empty())
        filled = plines[0]->fill_region(dc, 0, 0) == 0;
    else if (plines.size() == 1 && plines[0]->is_closed(1))
        filled = plines[0]->fill_region(dc, 0, 0) == 0;

    const int n = count();
    // Backwards, so that polyline 0 ends up above the others. As an unfilled outer path it gets
    // extra = 1, a line one step wider.
    for (int j = n - 1; j >= 0; --j) {
        Cpline& pl = *plines[j];
        pl.draw(dc, 0, 0, j == 0 && outer_first && !filled ? 1 : 0);
        if (!e.m_show_inner_sequence || pl.points.empty()) continue;
        // With 4 polylines, the one at index 0 is numbered 1 in mode 2 and 4 in the other modes.
        int number = e.m_inner_number_mode == 2 ? j + 1 : n - j;
        dc.setFont(pl.selected ? vorn::point_font("Courier New", 150, 600) : vorn::point_font("Courier New", 120, 400));
        dc.setPen(QColor(100, 160, 250));
        int s = vorn::device_px((e.m_show_start ? 1 : 0) + (e.m_show_nodes ? 1 : 0));
        QPoint p = screen_point(e, pl.points[0].x, pl.points[0].y);
        vorn::text_out(dc, p.x() + s, p.y() + s, std::to_string(number));
    }
    return 0;
}

int Cpline::draw(QPainter& dc, double dx, double dy, int extra) {
    const Cengine& e = theEngine;
    const int n = count();
    if (n == 0) return 0;
    dc.save();
    const double scale = e.m_view_scale;
    const long N = e.m_point_total;
    auto pt = [&](int k) { return screen_point(e, points[k].x + dx, points[k].y + dy); };
    // The vertex count is tested first, so length() is measured only for paths of at most 4
    // points.
    const bool is_short = e.m_antialias && n < 5 && length() < 3;

    // Start and direction mark.
    if ((e.m_show_start || e.m_show_nodes) && n >= 2) {
        // 1000 exceeds every threshold T below (10 at most), so the mark is drawn unless a crowded
        // drawing makes it worth measuring the path, roughly, in pixels.
        double L = 1000;
        if (N > 100000 && !selected) {
            L = 0;
            for (int k = 1; k < n; ++k)
                L += std::fabs(points[k].x - points[k - 1].x) + std::fabs(points[k].y - points[k - 1].y);
            L *= scale;
        }
        double T = N > 300000 ? 5 : 3;
        if (e.m_show_nodes) T *= 2;
        if (L > T) {
            // Points backwards, from the second vertex to the first: the strokes trail behind the
            // start, and their tip at vertex 0 shows the direction of travel.
            double ux = points[0].x - points[1].x, uy = points[0].y - points[1].y;
            double cx, cy, r, sweep;
            if (points[1].has_bulge() && arc_of_segment(1, &cx, &cy, &r, &sweep) == 0) {
                ux = points[0].x - cx;
                uy = points[0].y - cy;
                // The radius turned a quarter against the sweep is the backward tangent. With
                // centre (0, 0), start (1, 0) and a positive sweep it gives (0, -1), while the
                // path sets off along (0, 1).
                rotate_vec(ux, uy, sweep > 0 ? -kHalfPi : kHalfPi);
            }
            if (std::fabs(ux) + std::fabs(uy) > kSamePoint && e.m_pen_arrow) {
                dc.setPen(*e.m_pen_arrow);
                dc.setRenderHint(QPainter::Antialiasing, false);
                draw_arrow(dc, pt(0), ux, uy, extra + 3 * selected + 5 * points[0].flag + 10);
            }
        }
    }

    // The drawing pen.
    QColor color;
    int width;
    if (selected) {
        bool finished = e.m_send_lists_ready && e.m_sel_color_index > 0;
        color = vorn::to_qcolor(e.pen_color(finished ? e.m_sel_color_index : sp, 1));
        width = extra + (finished ? 2 : 3);
    } else {
        color = vorn::to_qcolor(e.pen_color(sp, 0));
        width = extra + 1;
    }
    const QPen pen = gdi_pen(color, width);
    QPen aa_pen = pen;
    // Straight segments alone take this colour; arcs are drawn with the unchanged pen.
    if (e.m_edit_mode == 26 && !selected && e.m_paint_index < e.m_click_sort_next)
        aa_pen.setColor(vorn::to_qcolor(e.pen_color(0, 0)));
    const bool plain_zoom = (N > 120000 && scale < 1.2) || (N > 60000 && scale < 0.6) || (N > 30000 && scale < 0.3);
    const bool plain = !e.m_antialias || is_short || plain_zoom;

    LineRun run;
    dc.setPen(plain ? pen : aa_pen);
    QPoint R = pt(0);
    for (int k = 0; k < n; ++k) {
        QPoint Q = pt(k);
        int step = std::abs(Q.x() - R.x()) + std::abs(Q.y() - R.y());
        // R stays at the last vertex kept, so the next straight segment starts there and small
        // steps add up until they are long enough to draw.
        if ((N > 300000 && step <= 2) || (N > 150000 && step <= 1 && !selected)) continue;
        bool arc = k >= 1 && std::fabs(points[k].bulge) > kSamePoint;
        if (arc) {
            run.flush(dc);
            dc.setPen(pen);
            draw_arc_segment(dc, k, dx, dy, extra);
            dc.setPen(plain ? pen : aa_pen);
        } else if (k >= 1) {
            run.add(dc, R, Q, !plain);
        }
        R = Q;
        if (k >= 1 && e.m_show_nodes && !arc) {
            double wx = points[k - 1].x - points[k].x, wy = points[k - 1].y - points[k].y;
            if (std::fabs(wx) + std::fabs(wy) > kSamePoint && e.m_pen_solid) {
                // The pending lines must go out before the pen changes, or they would take the
                // mark's pen.
                run.flush(dc);
                dc.setPen(*e.m_pen_solid);
                dc.setRenderHint(QPainter::Antialiasing, false);
                draw_arrow(dc, Q, wx, wy, extra + 5 * points[k].flag + 3 * selected + 8);
                dc.setPen(plain ? pen : aa_pen);
            }
        }
    }
    run.flush(dc);

    // Previews of a move or rotation of the selection: straight lines through every vertex.
    if (selected && (e.m_move_preview || e.m_rotate_preview)) {
        dc.setRenderHint(QPainter::Antialiasing, false);
        dc.setPen(gdi_pen(vorn::to_qcolor(e.pen_color(7, 0)), 1, Qt::DotLine));
        QPolygon poly;
        if (e.m_move_preview) {
            for (const Cpt& p : points)
                poly << screen_point(e, p.x + e.m_move_offset[0], p.y + e.m_move_offset[1]);
            dc.drawPolyline(poly);
        }
        if (e.m_rotate_preview) {
            const double* r = e.m_rotate_points;
            // The turn about (r[0], r[1]) that takes the direction of the second point to that of
            // the third: centre (0, 0), then (1, 0) and (0, 1), is a quarter turn.
            double a = vec_angle_between(r[2] - r[0], r[3] - r[1], r[4] - r[0], r[5] - r[1]);
            // A point too close to the centre gives no direction; the preview then shows the path
            // unturned.
            if (a == NO_ANGLE) a = 0;
            poly.clear();
            for (const Cpt& p : points) {
                double x = p.x, y = p.y;
                rotate_point(x, y, r[0], r[1], a);
                poly << screen_point(e, x, y);
            }
            dc.drawPolyline(poly);
        }
    }
    dc.restore();
    return 0;
}

int Cpline::draw_arc_segment(QPainter& dc, int i, double dx, double dy, int extra) {
    const Cengine& e = theEngine;
    double cx, cy, r, sweep;
    if (i < 1 || i >= count() || arc_of_segment(i, &cx, &cy, &r, &sweep) != 0) return 0;
    const double sx = points[i - 1].x, sy = points[i - 1].y;
    double m0 = std::fabs(sweep) * r * e.m_view_scale / 3;  // a chord about every 3 pixels
    // The cap is compared as a double, before the cast, so a huge zoom cannot overflow the int. A
    // quarter circle of radius 100 at scale 1 is 157 pixels long and gets 52 chords.
    int m = m0 >= kMaxArcChords ? kMaxArcChords : std::max(2, int(m0));
    QPolygon poly(m + 1);
    poly[0] = screen_point(e, sx + dx, sy + dy);
    for (int j = 1; j <= m; ++j) {
        double x = sx, y = sy;
        // Each point is turned afresh from the start vertex, so rounding does not build up along
        // the arc; j = m gives the full sweep.
        rotate_point(x, y, cx, cy, j * sweep / m);
        poly[j] = screen_point(e, x + dx, y + dy);
    }
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.drawPolyline(poly);

    if (e.m_show_nodes) {
        double wx = points[i].x - cx, wy = points[i].y - cy;
        rotate_vec(wx, wy, sweep > 0 ? -kHalfPi : kHalfPi);
        if (std::fabs(wx) + std::fabs(wy) > kSamePoint) {
            QPen keep = dc.pen();
            dc.setPen(gdi_pen(QColor(150, 200, 250), 1));
            draw_arrow(dc, screen_point(e, points[i].x + dx, points[i].y + dy), wx, wy, extra + 3 * selected + 8);
            dc.setPen(keep);
        }
    }
    return 0;
}

int Cpline::fill_region(QPainter& dc, double dx, double dy) {
    Cengine& e = theEngine;
    if (!e.m_fill_closed_outer) return 1;
    // The tag holds four one-byte codes, lowest byte first: 0x04030201 is passed as 1, 2, 3, 4. An
    // index outside 1 to 29 takes fill colour 21.
    int index = Cengine::pen_from_code(tag & 255, (tag >> 8) & 255, (tag >> 16) & 255, (tag >> 24) & 255);
    uint32_t c = index >= 1 && index <= 29 ? e.m_fill_colors[index] : e.m_fill_colors[21];
    // Once anything is filled, pen 0 turns light grey so its lines show on the fills.
    e.m_pen_colors[0] = e.m_sel_pen_colors[0] = vorn::rgb(170, 170, 170);
    QPolygon poly;
    for (const Cpt& p : points) poly << screen_point(e, p.x + dx, p.y + dy);
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing, false);
    dc.setPen(Qt::NoPen);
    dc.setBrush(vorn::to_qcolor(c));
    // By the odd-even rule, an area that a self-crossing outline encloses twice stays unfilled.
    dc.drawPolygon(poly, Qt::OddEvenFill);
    dc.restore();
    return 0;
}
