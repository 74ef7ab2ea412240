// The DXF entity parsers: LINE, POINT, CIRCLE, ARC, ELLIPSE, POLYLINE, LWPOLYLINE and SPLINE
// become one polyline each, in a block's piece or as a new piece of the drawing. TEXT and
// MTEXT are in dxf_text.cpp, sections and blocks in dxf_file.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/point_budget.h"
#include "import/dxf.h"

namespace vorn {

// Returns false, consuming nothing, when the current pair starts no entity this reader knows.
bool DxfReader::entity(DxfBlock* block) {
    if (code_ != 0) return false;
    wl_clean_ = 0;  // every entity starts a path of its own
    plane_ = {};
    if (value_ == "LINE") line(block);
    else if (value_ == "POINT") point(block);
    else if (value_ == "CIRCLE") circle(block);
    else if (value_ == "ARC") arc(block);
    else if (value_ == "ELLIPSE") ellipse(block);
    else if (value_ == "POLYLINE") polyline(block);
    else if (value_ == "LWPOLYLINE") lwpolyline(block);
    else if (value_ == "SPLINE") spline(block);
    else if (value_ == "TEXT") text(block, false);
    else if (value_ == "MTEXT") text(block, true);
    else if (value_ == "ATTRIB") attrib(false);
    else if (value_ == "ATTDEF" && !block) attrib(true);
    else return false;
    return true;
}

// What the add made is taken from the entity's plane to the drawing, its boxes measured again.
template <class Add>
void DxfReader::shape_added(DxfBlock* block, Add add) {
    if (block) {
        const size_t before = block->piece.plines.size();
        add();
        if (plane_.identity()) return;
        for (size_t k = before; k < block->piece.plines.size(); ++k) map_pline(*block->piece.plines[k], plane_);
        block->piece.box_dirty = 1;
        return;
    }
    const size_t before = e_.m_pieces.size();
    add();
    if (!plane_.identity())
        for (size_t k = before; k < e_.m_pieces.size(); ++k) {
            for (auto& pl : e_.m_pieces[k]->plines) map_pline(*pl, plane_);
            e_.m_pieces[k]->calc_box(1);
        }
    if (near_ > 0) known_clean_.look(e_.m_pieces, before, near_);
}

void DxfReader::store(DxfBlock* block) {
    if (wl_.points.empty()) return;
    shape_added(block, [&] {
        if (block) block->piece.add_pline(wl_, 1);
        else e_.add_pline(wl_);
    });
}

// Every entity starts from zero coordinates and no colour: nothing carries over from the one
// before. An entity cut off by the end of the data adds nothing.
void DxfReader::line(DxfBlock* block) {
    DxfLine l;
    if (!read_line(&l) || !shown(l.paint)) return;
    int p = pen(l.paint, block);
    if (p < 0) return;
    wl_.sp = p;
    wl_.add_point(l.x0, l.y0);
    wl_.add_point(l.x1, l.y1);
    store(block);
}

void DxfReader::point(DxfBlock* block) {
    DxfLine l;
    if (!read_point(&l) || !shown(l.paint)) return;
    int p = pen(l.paint, block);
    if (p < 0) return;
    wl_.sp = p;
    wl_.add_point(l.x0, l.y0);
    wl_.add_point(l.x0, l.y0);
    store(block);
}

void DxfReader::circle(DxfBlock* block) {
    DxfCircle c;
    if (!read_circle(&c) || !box_finite(c.cx, c.cy, c.r) || !shown(c.paint)) return;
    int p = pen(c.paint, block);
    if (p < 0 || c.r <= 0.01) return;
    plane_ = plane_map(c.plane);
    int n = segments(c.r, k2Pi);
    if (block) shape_added(block, [&] { block->piece.add_circle(p, c.cx, c.cy, c.r, n); });
    else shape_added(nullptr, [&] { e_.add_circle(p, c.cx, c.cy, c.r, n); });
}

void DxfReader::arc(DxfBlock* block) {
    DxfArc a;
    if (!read_arc(&a) || !box_finite(a.cx, a.cy, a.r) || !shown(a.paint)) return;
    int p = pen(a.paint, block);
    if (p < 0 || a.r <= 0.01) return;
    plane_ = plane_map(a.plane);
    if (a.a1 < a.a0) a.a1 += k2Pi;
    int n = segments(a.r, a.a1 - a.a0);
    if (block) shape_added(block, [&] { block->piece.add_arc(a.cx, a.cy, a.r, a.a0, a.a1, p, n); });
    // The drawing's arc tool cuts a pen-0 arc with its own pen: one past the pen table too.
    else shape_added(nullptr, [&] { e_.draw_arc2(a.cx, a.cy, a.r, a.a0, a.a1, p >= kPenPastTable ? 0 : p, n); });
}

// A flipped extrusion runs the parameters the other way round, inside blocks as in the drawing.
void DxfReader::ellipse(DxfBlock* block) {
    int p;
    EllipseShape sh;
    if (!ellipse_head(block, &p, &sh, &plane_)) return;
    const double rot = sh.rot, a = sh.a, b = sh.b, t0 = sh.t0;
    double t1 = sh.t1;
    if (t1 - t0 > kMaxSweep) t1 = t0 + kMaxSweep;
    int n = segments(std::max(a, b), t1 - t0);
    if (!block) {
        if (n < 60 && e_.m_near_dist <= 0.1) n = 60;
        shape_added(nullptr, [&] { e_.add_ellipse_arc_dxf(p, sh.cx, sh.cy, a, b, n, rot, t0, t1); });
        return;
    }
    shape_added(block, [&] { block->piece.add_ellipse_arc(p, sh.cx, sh.cy, a, b, n, rot, t0, t1); });
}

// The arc from A to B whose bulge is b; A becomes the arc's end, B itself up to rounding.
void DxfReader::bulge_segment(double& ax, double& ay, double bx, double by, double b, int pen) {
    double cx, cy, r, theta;
    bulge_arc(ax, ay, bx, by, b, &cx, &cy, &r, &theta);
    double sweep = 4 * std::atan(b);
    wl_.sp = pen;
    wl_.make_arc_sweep(cx, cy, ax, ay, sweep, &wl_clean_);
    rotate_point(ax, ay, cx, cy, sweep);
}

// The colour may change from vertex to vertex; a vertex whose pen is negative is passed over,
// and the polyline whose last pen is negative adds nothing.
void DxfReader::polyline(DxfBlock* block) {
    DxfPolyline& pl = poly_;
    pl.reset();
    const bool whole = read_polyline(&pl);
    if (whole && !shown(pl.head)) return;
    int last = pen(pl.paint, block);  // also for one cut short: it numbers the colours after it
    if (!whole || last < 0 || pl.v.empty()) return;
    plane_ = plane_map(pl.plane);
    const std::vector<DxfVertex>& v = pl.v;
    // Arcs stay bulges of a few points in arc mode.
    auto drawn = [&](size_t k) { return pen(v[k].paint, block) >= 0 && pen(v[k - 1].paint, block) >= 0; };
    if (e_.m_arc_mode != 1 && !room_for(wl_.points.size() + arc_points_at_least(v, kStraight, drawn))) return;
    double ax = v[0].x, ay = v[0].y;
    wl_.sp = pen(v[0].paint, block);
    wl_.add_point(ax, ay);
    for (size_t k = 1; k < v.size(); ++k) {
        int p = pen(v[k].paint, block);
        if (p < 0) continue;
        double b = v[k - 1].bulge;
        if (std::fabs(b) < kStraight) {
            wl_.sp = p;
            wl_.add_point(v[k].x, v[k].y);
            ax = v[k].x, ay = v[k].y;
        } else {
            bulge_segment(ax, ay, v[k].x, v[k].y, b, p);
        }
    }
    if (pl.flags & 1) {
        double b = v.back().bulge;
        if (std::fabs(b) < kStraight) {
            wl_.sp = last;
            wl_.add_point(v[0].x, v[0].y);
        } else {
            bulge_segment(ax, ay, v[0].x, v[0].y, b, last);
        }
    }
    store(block);
}

void DxfReader::lwpolyline(DxfBlock* block) {
    int p;
    if (!lwpolyline_head(block, &p, &plane_)) return;
    const DxfPolyline& pl = poly_;
    const std::vector<DxfVertex>& v = pl.v;
    double straight = block ? kStraight : 0.001;
    if (e_.m_arc_mode != 1 && !room_for(wl_.points.size() + arc_points_at_least(v, straight, [](size_t) { return true; })))
        return;
    double ax = v[0].x, ay = v[0].y;
    wl_.sp = p;
    wl_.add_point(ax, ay);
    for (size_t k = 1; k < v.size(); ++k) {
        double b = v[k - 1].bulge;
        if (std::fabs(b) < straight) {
            wl_.add_point(v[k].x, v[k].y);
            ax = v[k].x, ay = v[k].y;
        } else {
            bulge_segment(ax, ay, v[k].x, v[k].y, b, p);
        }
    }
    if (pl.flags & 1) {
        double b = v.back().bulge;
        if (std::fabs(b) < kStraight) wl_.add_point(v[0].x, v[0].y);
        else bulge_segment(ax, ay, v[0].x, v[0].y, b, p);
    }
    store(block);
}

void DxfReader::spline(DxfBlock* block) {
    int pn;
    std::vector<double> x, y;
    if (!spline_head(block, &pn, &x, &y)) return;
    wl_.sp = pn;
    if (!x.empty()) {
        for (size_t i = 0; i < x.size(); ++i) wl_.add_point(x[i], y[i]);
        store(block);
        return;
    }
    const DxfSpline& sp = spline_;
    const std::vector<double>&t = sp.knots, &px = sp.px, &py = sp.py;
    const int p = sp.degree, m = sp.knot_count, nc = sp.control_count;
    double eps = block ? 1e-6 : 1e-5;
    // A weighted curve is no control polygon whatever its degree.
    bool polygon = p == 1 || (sp.weights.empty() && p >= 6) ||
                   (p == 2 && t[0] > eps && t[m - 1] > eps && std::fabs(t[0] / t[m - 1] - 1) < 1e-4);
    if (polygon) {
        for (int i = 0; i < nc; ++i) wl_.add_point(px[i], py[i]);
        store(block);
        return;
    }
    const double near = e_.m_near_dist;
    std::vector<double> d(3 * (p + 1));
    spline_spans(sp, 1e-4, [&](int s, int k) {
        int n = std::max(span_chords(span_polygon(sp, s)), p == 2 ? 4 : 8);
        if (near <= 0.1) n = std::max(n, p == 2 ? 8 : 12);
        for (int j = 0; j <= n; ++j) {
            double qx, qy;
            spline_point(sp, s, t[s] + j * (t[k] - t[s]) / n, d.data(), &qx, &qy);
            wl_.add_point(qx, qy);
        }
    });
    store(block);
}

}  // namespace vorn
