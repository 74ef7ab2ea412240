// The DXF entity parsers: LINE, POINT, CIRCLE, ARC, ELLIPSE, POLYLINE, LWPOLYLINE and SPLINE
// become one polyline each, in a block's piece or as a new piece of the drawing. TEXT and
// MTEXT are in dxf_text.cpp, sections and blocks in dxf_file.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "import/dxf.h"

namespace vorn {

namespace {

constexpr double kStraight = 0.01;  // a bulge below this is a straight segment
// The widest sweep a flattening count is asked for: real arcs turn at most once round, and a
// count from a larger garbage sweep would only overflow.
constexpr double kMaxSweep = 4 * kPi;

}  // namespace

int DxfReader::segments(double r, double sweep) const {
    return e_.arc_segments(std::min(std::fabs(r), 1e9), std::min(std::fabs(sweep), kMaxSweep));
}

// Returns false, consuming nothing, when the current pair starts no entity this reader knows.
bool DxfReader::entity(dxfblock* block) {
    if (code_ != 0) return false;
    wl_clean_ = 0;  // every entity starts a path of its own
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
    else return false;
    return true;
}

template <class Add>
void DxfReader::shape_added(Add add) {
    size_t before = e_.m_pieces.size();
    add();
    if (near_ > 0) known_clean_.look(e_.m_pieces, before, near_);
}

void DxfReader::store(dxfblock* block) {
    if (wl_.points.empty()) return;
    if (block) block->piece.add_pline(wl_, 1);
    else shape_added([&] { e_.add_pline(wl_); });
}

// Every entity starts from zero coordinates and no colour: nothing carries over from the one
// before. An entity cut off by the end of the data adds nothing.
void DxfReader::line(dxfblock* block) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int color = -1;
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: x0 = num(); break;
        case 20: y0 = num(); break;
        case 11: x1 = num(); break;
        case 21: y1 = num(); break;
        default: color_group(&color);
        }
    }
    int pen = e_.pen_for_color(color);
    if (eof_ || pen < 0) return;
    wl_.sp = pen;
    wl_.add_point(x0, y0);
    wl_.add_point(x1, y1);
    store(block);
}

void DxfReader::point(dxfblock* block) {
    double x = 0, y = 0;
    int color = -1;
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        if (code_ == 10) x = num();
        else if (code_ == 20) y = num();
        else color_group(&color);
    }
    int pen = e_.pen_for_color(color);
    if (eof_ || pen < 0) return;
    wl_.sp = pen;
    wl_.add_point(x, y);
    wl_.add_point(x, y);
    store(block);
}

void DxfReader::circle(dxfblock* block) {
    double cx = 0, cy = 0, r = 0, z = 1;
    int color = -1;
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: cx = num(); break;
        case 20: cy = num(); break;
        case 40:
            r = num();
            if (r < 0.01) r = e_.m_mark_size / 2;  // a dot stands for a registration mark
            break;
        case 230: z = num(); break;
        default: color_group(&color);
        }
    }
    int pen = e_.pen_for_color(color);
    if (eof_ || pen < 0 || r <= 0.01) return;
    if (z < 0) cx = -cx;
    int n = segments(r, k2Pi);
    if (block) block->piece.add_circle(pen, cx, cy, r, n);
    else shape_added([&] { e_.add_circle(pen, cx, cy, r, n); });
}

void DxfReader::arc(dxfblock* block) {
    double cx = 0, cy = 0, r = 0, a0 = 0, a1 = 0, z = 1;
    int color = -1;
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: cx = num(); break;
        case 20: cy = num(); break;
        case 40: r = num(); break;
        case 50: a0 = num() * kPi / 180; break;
        case 51: a1 = num() * kPi / 180; break;
        case 230: z = num(); break;
        default: color_group(&color);
        }
    }
    int pen = e_.pen_for_color(color);
    if (eof_ || pen < 0 || r <= 0.01) return;
    if (z < 0) {
        double s = kPi - a1;
        a1 = kPi - a0;
        a0 = s;
        cx = -cx;
    }
    if (a1 < a0) a1 += k2Pi;
    int n = segments(r, a1 - a0);
    if (block) block->piece.add_arc(cx, cy, r, a0, a1, pen, n);
    else shape_added([&] { e_.draw_arc2(cx, cy, r, a0, a1, pen, n); });
}

// Centre and major axis are world coordinates: a flipped extrusion only runs the parameters
// the other way round, inside blocks as in the drawing.
void DxfReader::ellipse(dxfblock* block) {
    double cx = 0, cy = 0, rot_x = 1, rot_y = 0, len_x = 0, len_y = 0, ratio = 0, t0 = 0, t1 = 0, z = 1;
    int color = -1;
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: cx = num(); break;
        case 20: cy = num(); break;
        case 11: rot_x = len_x = num(); break;
        case 21: rot_y = len_y = num(); break;
        case 40: ratio = num(); break;
        case 41: t0 = num(); break;
        case 42: t1 = num(); break;
        case 230: z = num(); break;
        default: color_group(&color);
        }
    }
    int pen = e_.pen_for_color(color);
    if (eof_ || pen < 0) return;
    if (z < 0) {
        double s = -t1;
        t1 = -t0;
        t0 = s;
    }
    double rot = std::atan2(rot_y, rot_x);
    double a = vec_len(len_x, len_y), b = ratio * a;
    if (!(a > 0.01 || b > 0.01)) return;
    if (t1 < t0) t1 += k2Pi;
    if (t1 - t0 > kMaxSweep) t1 = t0 + kMaxSweep;
    int n = segments(std::max(a, b), t1 - t0);
    if (!block) {
        if (n < 60 && e_.m_near_dist <= 0.1) n = 60;
        shape_added([&] { e_.add_ellipse_arc_dxf(pen, cx, cy, a, b, n, rot, t0, t1); });
        return;
    }
    block->piece.add_ellipse_arc(pen, cx, cy, a, b, n, rot, t0, t1);
}

// The arc from A to B whose bulge is b; A becomes the arc's end, B itself up to rounding.
void DxfReader::bulge_segment(double& ax, double& ay, double bx, double by, double b, int pen) {
    double theta = 4 * std::atan(std::fabs(b));
    double c = dist(ax, ay, bx, by);
    double r = c / 2 / std::sin(theta / 2);
    double vx = bx - ax, vy = by - ay;
    rotate_vec(vx, vy, b > 0 ? (kPi - theta) / 2 : -(kPi - theta) / 2);
    double cx = ax, cy = ay;
    move_along(cx, cy, vx, vy, r);
    double sweep = 4 * std::atan(b);
    wl_.sp = pen;
    wl_.make_arc_sweep(cx, cy, ax, ay, sweep, &wl_clean_);
    rotate_point(ax, ay, cx, cy, sweep);
}

void DxfReader::polyline(dxfblock* block) {
    int flags = 0, color = -1, layer_no = -1;
    double cur_bulge = 0, prev_bulge = 0;
    double fx = 0, fy = 0, ax = 0, ay = 0;
    bool first = true;
    // Straight segments of a file without layer table take the layer number as their pen.
    auto straight_pen = [&] {
        if (!block && layers_.empty() && layer_no >= 1 && layer_no <= 9)
            return e_.m_other_colors_one_pen ? e_.m_color_pen[0] : layer_no;
        return e_.pen_for_color(color);
    };
    while (!eof_ && !at(0, "SEQEND")) {
        if (code_ == 70 && flags == 0) {
            flags = inum();
            next_pair();
        } else if (at(0, "VERTEX")) {
            double x = 0, y = 0;
            next_pair();
            for (; !eof_ && code_ != 0; next_pair()) {
                switch (code_) {
                case 10:
                    prev_bulge = cur_bulge;
                    cur_bulge = 0;
                    x = num();
                    break;
                case 20: y = num(); break;
                case 42: cur_bulge = num(); break;
                default:
                    color_group(&color);
                    if (code_ == 8 && !block && layers_.empty()) layer_no = inum();
                }
            }
            if (eof_) break;
            int pen = e_.pen_for_color(color);
            if (first) {
                fx = ax = x, fy = ay = y;
                wl_.sp = pen;
                wl_.add_point(x, y);
                first = false;
            } else if (pen >= 0) {
                if (std::fabs(prev_bulge) < kStraight) {
                    wl_.sp = straight_pen();
                    wl_.add_point(x, y);
                    ax = x, ay = y;
                } else {
                    bulge_segment(ax, ay, x, y, prev_bulge, pen);
                }
            }
        } else if (code_ == 0 && (value_ == "ENDSEC" || value_ == "ENDBLK")) {
            break;  // no SEQEND: the polyline is incomplete
        } else {
            next_pair();
        }
    }
    int pen = e_.pen_for_color(color);
    if (eof_ || !at(0, "SEQEND") || pen < 0 || first) {
        if (!wl_.points.empty()) wl_.clear();
        return;
    }
    if (flags & 1) {
        if (std::fabs(cur_bulge) < kStraight) {
            wl_.sp = straight_pen();
            wl_.add_point(fx, fy);
        } else {
            bulge_segment(ax, ay, fx, fy, cur_bulge, pen);
        }
    }
    store(block);
}

void DxfReader::lwpolyline(dxfblock* block) {
    int flags = 0, color = -1;
    std::vector<double>&xs = xs_, &ys = ys_, &bulges = bulges_;
    xs.clear(), ys.clear(), bulges.clear();
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 70:
            if (flags == 0) flags = inum();
            break;
        case 10:
            xs.push_back(num());
            bulges.push_back(0);
            break;
        case 20: ys.push_back(num()); break;
        case 42:
            if (!bulges.empty()) bulges.back() = num();  // a bulge before any vertex has none to go with
            break;
        default: color_group(&color);
        }
    }
    size_t n = std::min(xs.size(), ys.size());
    int pen = e_.pen_for_color(color);
    if (eof_ || n == 0 || pen < 0) return;
    double straight = block ? kStraight : 0.001;
    double ax = xs[0], ay = ys[0];
    wl_.sp = pen;
    wl_.add_point(ax, ay);
    for (size_t k = 1; k < n; ++k) {
        double b = bulges[k - 1];
        if (std::fabs(b) < straight) {
            wl_.sp = pen;
            wl_.add_point(xs[k], ys[k]);
            ax = xs[k], ay = ys[k];
        } else {
            bulge_segment(ax, ay, xs[k], ys[k], b, pen);
        }
    }
    if (flags & 1) {
        double b = bulges[n - 1];
        if (std::fabs(b) < kStraight) {
            wl_.sp = pen;
            wl_.add_point(xs[0], ys[0]);
        } else {
            bulge_segment(ax, ay, xs[0], ys[0], b, pen);
        }
    }
    store(block);
}

void DxfReader::spline(dxfblock* block) {
    int p = 0, m = 0, nc = 0, color = -1;
    std::vector<double>&t = knots_, &px = xs_, &py = ys_;
    t.clear(), px.clear(), py.clear();
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 71: p = inum(); break;
        case 72: m = inum(); break;
        case 73: nc = inum(); break;
        case 40: t.push_back(num()); break;
        case 10: px.push_back(num()); break;
        case 20: py.push_back(num()); break;
        default: color_group(&color);
        }
    }
    int pen = e_.pen_for_color(color);
    if (eof_ || pen < 0 || m < 1 || nc < 1) return;
    if (static_cast<int>(t.size()) != m || static_cast<int>(px.size()) != nc || static_cast<int>(py.size()) != nc)
        return;
    if (p <= 0) return;
    // A knot vector that runs backwards describes no curve.
    for (int k = 1; k < m; ++k)
        if (t[k] < t[k - 1]) return;
    wl_.sp = pen;
    double eps = block ? 1e-6 : 1e-5;
    bool polygon = p == 1 || p >= 6 ||
                   (p == 2 && t[0] > eps && t[m - 1] > eps && std::fabs(t[0] / t[m - 1] - 1) < 1e-4);
    if (polygon) {
        for (int i = 0; i < nc; ++i) wl_.add_point(px[i], py[i]);
        store(block);
        return;
    }
    double near = e_.m_near_dist, scale = e_.m_arc_radius_factor;
    double last = t[0];
    std::vector<double> dx(p + 1), dy(p + 1);
    for (int k = 1; k < m; ++k) {
        if (!(t[k] > last + 1e-4)) continue;
        int s = k - 1;
        // Only spans whose control points and knots all exist are evaluated.
        if (s - p < 0 || s >= nc || s + p >= m) continue;
        double L = dist(px[s], py[s], px[s - 1], py[s - 1]) + dist(px[s - 1], py[s - 1], px[s - 2], py[s - 2]);
        if (p >= 3) L += dist(px[s - 2], py[s - 2], px[s - 3], py[s - 3]);
        double nn = std::trunc(L * scale * 0.25 / std::max(near, 0.05));
        int n = static_cast<int>(std::clamp(nn, 0.0, double(spline_cap_)));
        n = std::max(n, p == 2 ? 4 : 8);
        if (near <= 0.1) n = std::max(n, p == 2 ? 8 : 12);
        for (int j = 0; j <= n; ++j) {
            double u = t[s] + j * (t[k] - t[s]) / n;
            for (int i = 0; i <= p; ++i) dx[i] = px[s - p + i], dy[i] = py[s - p + i];
            for (int r = 1; r <= p; ++r)
                for (int i = s; i >= s - p + r; --i) {
                    double al = (u - t[i]) / (t[i + p + 1 - r] - t[i]);
                    int d = i - (s - p);
                    dx[d] = (1 - al) * dx[d - 1] + al * dx[d];
                    dy[d] = (1 - al) * dy[d - 1] + al * dy[d];
                }
            wl_.add_point(dx[p], dy[p]);
            last = u;
        }
    }
    store(block);
}

}  // namespace vorn
