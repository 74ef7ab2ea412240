// Shape builders of Cpline (Bezier curves, spiral, arcs, circles, ellipses, box nets,
// rectangles, meander cells, table tops) and the piece adders built on them. The engine's
// generators that add these shapes to the drawing are in src/shapes/.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "geometry/point_budget.h"

namespace {

// One bulge segment stays below this sweep (300 degrees): near a full turn tan(sweep / 4)
// runs away, and at 2 pi it is a sliver of the wrong sense with a garbage radius.
constexpr double kMaxBulgeSweep = 5.235987755983;
// Radii from which a flattened arc gets the full point count, per mm of near distance.
constexpr double kFullCountRadius = 166.66666666666669;

int bulge_segments(double sweep) {
    int n = 1;
    while (std::fabs(sweep) / n >= kMaxBulgeSweep) ++n;
    return n;
}

int clamp_count(double v, int lo, int hi) { return static_cast<int>(std::clamp(v, double(lo), double(hi))); }

// The points a Bezier curve is flattened into, by the length of its control polygon: more for
// a finer near distance.
int bezier_points(double len, double factor) {
    const double near = theEngine.m_near_dist;
    int n = clamp_count(len * factor * 0.25 / std::max(near, 0.05), 8, 360);
    if (near <= 0.1 && n < 12) n = 12;
    return n;
}

// A curve's point count is known before it is flattened: one that would pass the read's point
// budget is not made at all (the read is then refused as too large).
bool room_for_curve(const Cpline& pl, int n) { return vorn::room_for(pl.points.size() + static_cast<size_t>(n) + 1); }

// One block for a whole curve of n steps: a read of many arcs otherwise spends its time growing
// them, and an array built to its size becomes a piece as it is. Still doubling where a path is
// built of many curves in turn.
void reserve_for_curve(Cpline& pl, int n) {
    const size_t need = pl.points.size() + static_cast<size_t>(n) + 1;
    if (pl.points.capacity() < need) pl.points.reserve(std::max(need, 2 * pl.points.capacity()));
}

const char* const kParamErrorEn = "param error ";
const char* const kParamErrorZh = "参数错误";

int param_error() {
    theEngine.message(kParamErrorEn, kParamErrorZh);
    return 1;
}

// A corner of a meander cell: the tangent point on the incoming edge, then the quarter arc of
// radius e about (cx, cy) from a0 to a1, or the chamfer to the tangent point on the outgoing edge.
void cell_corner(Cpline& pl, double cx, double cy, double e, double a0, double a1, int cut) {
    pl.add_point(cx + e * std::cos(a0), cy + e * std::sin(a0));
    if (cut) pl.add_point(cx + e * std::cos(a1), cy + e * std::sin(a1));
    else pl.make_arc(cx, cy, e, a0, a1, 0);
}

void add_points(Cpline& pl, std::initializer_list<Cpt> pts) {
    for (const Cpt& p : pts) pl.add_point(p.x, p.y);
}

// A rectangle with a quarter arc at each corner, counter-clockwise from the bottom edge; r holds
// the radii of the bottom-right, top-right, top-left and bottom-left corners. With mid_start it
// starts and ends at mid_x on the bottom edge, else at the bottom-right corner's tangent point.
void round_corner_outline(Cpline& pl, double x1, double y1, double x2, double y2, const double (&r)[4],
                          double mid_x, int mid_start) {
    if (mid_start) pl.add_point(mid_x, y1);
    pl.add_point(x2 - r[0], y1);
    pl.make_arc(x2 - r[0], y1 + r[0], r[0], -kHalfPi, 0, 0);
    pl.add_point(x2, y2 - r[1]);
    pl.make_arc(x2 - r[1], y2 - r[1], r[1], 0, kHalfPi, 0);
    pl.add_point(x1 + r[2], y2);
    pl.make_arc(x1 + r[2], y2 - r[2], r[2], kHalfPi, kPi, 0);
    pl.add_point(x1, y1 + r[3]);
    pl.make_arc(x1 + r[3], y1 + r[3], r[3], kPi, k3HalfPi, 0);
    pl.add_point(mid_start ? mid_x : x2 - r[0], y1);
}

}  // namespace

int Cpline::add_quad_bezier(double x0, double y0, double cx, double cy, double x1, double y1, double factor,
                            int* clean) {
    double len = dist(x0, y0, cx, cy) + dist(cx, cy, x1, y1);
    const int n = bezier_points(len, factor);
    if (!room_for_curve(*this, n)) return 1;
    add_point(x0, y0);
    for (int j = 1; j < n; ++j) {
        double s = double(j) / n, t = 1 - s;
        add_point(t * t * x0 + 2 * s * t * cx + s * s * x1, t * t * y0 + 2 * s * t * cy + s * s * y1);
    }
    add_point(x1, y1);
    int none = 0;
    delete_near_from(0.015, clean ? clean : &none);
    return 0;
}

int Cpline::add_cubic_bezier(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x1,
                             double y1, double factor, int* clean) {
    double len = dist(x0, y0, c1x, c1y) + dist(c1x, c1y, c2x, c2y) + dist(c2x, c2y, x1, y1);
    const int n = bezier_points(len, factor);
    if (!room_for_curve(*this, n)) return 1;
    add_point(x0, y0);
    for (int j = 1; j < n; ++j) {
        double s = double(j) / n, t = 1 - s;
        double a = t * t * t, b = 3 * s * t * t, c = 3 * s * s * t, d = s * s * s;
        add_point(a * x0 + b * c1x + c * c2x + d * x1, a * y0 + b * c1y + c * c2y + d * y1);
    }
    add_point(x1, y1);
    int none = 0;
    delete_near_from(0.015, clean ? clean : &none);
    return 0;
}

int Cpline::make_spiral(double cx, double cy, double r0, double k, double total, int count) {
    if (count < 3 && count >= 0)
        count = clamp_count(std::fabs(total) * 0.5 / kPi * 180 * 0.3 / theEngine.m_near_dist, 0, 1 << 20);
    if (count < 1) return 0;  // no step to take: an angle too small for one point
    if (!room_for_curve(*this, count)) return 1;
    for (int i = 0; i <= count; ++i) {
        double t = i * total / count, r = r0 + k * t;
        add_point(cx + r * std::cos(t), cy + r * std::sin(t));
    }
    delete_near(kSamePoint);
    return 0;
}

int Cpline::make_arc(double cx, double cy, double r, double a0, double a1, int count, int* clean) {
    int none = 0;
    if (!clean) clean = &none;
    if (theEngine.m_arc_mode == 1) {
        // A decreasing pair is the clockwise arc: corner and reader arcs ask for it so.
        double sweep = a1 - a0;
        if (points.empty()) add_point(cx + r * std::cos(a0), cy + r * std::sin(a0));
        int n = bulge_segments(sweep);
        double bulge = std::tan(sweep / n / 4);
        for (int i = 1; i <= n; ++i) {
            double a = i == n ? a1 : a0 + i * sweep / n;
            add_arc_point(cx + r * std::cos(a), cy + r * std::sin(a), bulge);
        }
        delete_near_from(kSamePoint, clean);
        return 0;
    }
    double near = theEngine.m_near_dist;
    int m = clamp_count(108 / near, 300, 720);  // points per full turn
    int lr = static_cast<int>(near * kFullCountRadius);
    if (r > 0.01) {
        double sw = std::fabs(a1 - a0);
        double v = r < lr ? sw * (m * r / lr) * 0.5 / kPi : sw * m * 0.5 / kPi;
        int n = clamp_count(count > 1 ? count : std::trunc(v), 4, 720);
        if (!room_for_curve(*this, n)) return 1;
        reserve_for_curve(*this, n);
        for (int i = 0; i <= n; ++i) {
            double a = a0 + i * (a1 - a0) / n;
            add_point(cx + r * std::cos(a), cy + r * std::sin(a));
        }
    }
    delete_near_from(std::min(r / 10, 0.03), clean);
    return 0;
}

int Cpline::make_arc_sweep(double cx, double cy, double sx, double sy, double sweep, int* clean) {
    int none = 0;
    if (!clean) clean = &none;
    theEngine.begin_edit(1);
    if (theEngine.m_arc_mode == 1) {
        add_point(sx, sy);
        int n = bulge_segments(sweep);
        double bulge = std::tan(sweep / n / 4);
        for (int i = 1; i <= n; ++i) {
            double x = sx, y = sy;
            rotate_point(x, y, cx, cy, i * sweep / n);
            add_arc_point(x, y, bulge);
        }
        delete_near_from(0.03, clean);
        return 0;
    }
    if (std::fabs(sweep) < kNoDirection) return 1;
    double r = dist(cx, cy, sx, sy);
    if (r < 0.03) return 1;
    int n = arc_segment_count(r, std::fabs(sweep), theEngine.m_arc_radius_factor, theEngine.m_near_dist);
    if (!room_for_curve(*this, n)) return 1;
    for (int i = 0; i <= n; ++i) {
        // exact: the start is only dropped when the path already ends on it
        if (i == 0 && !points.empty() && points.back().x == sx && points.back().y == sy) continue;
        double x = sx, y = sy;
        rotate_point(x, y, cx, cy, i * sweep / n);
        add_point(x, y);
    }
    delete_near_from(0.03, clean);
    return 0;
}

int Cpline::make_circle(double cx, double cy, double r) {
    make_arc_sweep(cx, cy, cx + r, cy, k2Pi);
    delete_near(0.03);
    box_dirty = 1;
    return 0;
}

int Cpline::make_ellipse_arc(double cx, double cy, double rx, double ry, int count, double rot, double a0,
                             double a1) {
    if (theEngine.m_arc_mode == 1 && std::fabs(rx - ry) < kSamePoint) {
        double b0 = a0 + rot, b1 = a1 + rot;
        if (std::fabs(b1 - b0) < kMaxBulgeSweep) {
            make_arc(cx, cy, rx, b0, b1, 0);
        } else {
            double mid = (b0 + b1) / 2;
            make_arc(cx, cy, rx, b0, mid, 0);
            make_arc(cx, cy, rx, mid, b1, 0);
        }
    } else {
        double near = theEngine.m_near_dist;
        double sweep = a1 - a0, sw = std::fabs(sweep);
        int m = clamp_count(sw * 0.5 / kPi * 180 * 0.3 / near, 72, 720);
        int lr = static_cast<int>(near * kFullCountRadius);
        if (rx > 0.01 && ry > 0.01) {
            double big = std::max(rx, ry);
            // Bounded before the conversion: a sweep of many turns would not fit an int.
            if (big < lr) m = static_cast<int>(std::clamp(m * big / lr * sw * 0.5 / kPi, 0.0, 720.0));
            m = std::clamp(m, 20, 720);
            int n = count > 2 ? count : m;
            if (!room_for_curve(*this, n)) return 1;
            reserve_for_curve(*this, n);
            for (int i = 0; i <= n; ++i) {
                double t = a0 + i * sweep / n;
                double x = cx + rx * std::cos(t), y = cy + ry * std::sin(t);
                rotate_point(x, y, cx, cy, rot);
                add_point(x, y);
            }
        }
    }
    // A large ellipse's sides are all long: read once without a root each, it is left as it is.
    if (!near_clean(0.03)) delete_near(0.03);
    return 0;
}

int Cpline::make_ellipse_in_box(double x1, double y1, double x2, double y2, int count) {
    return make_ellipse_arc((x1 + x2) / 2, (y1 + y2) / 2, std::fabs(x1 - x2) / 2, std::fabs(y1 - y2) / 2, count, 0,
                            0, k2Pi);
}

int Cpline::make_box1(double L, double W, double H, int type) {
    if (L <= 2 * H || W <= 2 * H) return 1;
    if (type == 0)
        add_points(*this, {{0, 0}, {L + 2 * H, 0}, {L + 2 * H, 2 * W + 2 * H}, {L + H, 2 * W + 2 * H},
                           {L + H, 2 * W + 3 * H}, {H, 2 * W + 3 * H}, {H, 2 * W + 2 * H}, {0, 2 * W + 2 * H}, {0, 0}});
    else if (type == 1)
        add_points(*this, {{H, 0}, {H, 2 * W + 2 * H}, {L + H, 2 * W + 2 * H}, {L + H, 0}});
    delete_near(0.03);
    return 0;
}

int Cpline::make_box2(double L, double W, double H, int type) {
    if (L <= 2 * H || W <= 2 * H) return 1;
    if (type == 0)
        add_points(*this, {{2 * H, 0}, {L + 2 * H, 0}, {L + 2 * H, W / 2 + H}, {L + 4 * H, W / 2 + H},
                           {L + 4 * H, 1.5 * W + H}, {L + 2 * H, 1.5 * W + H}, {L + 2 * H, 2 * W + 2 * H},
                           {2 * H, 2 * W + 2 * H}, {2 * H, 1.5 * W + H}, {0, 1.5 * W + H}, {0, W / 2 + H},
                           {2 * H, W / 2 + H}, {2 * H, 0}});
    delete_near(0.03);
    return 0;
}

int Cpline::make_rect(double x1, double y1, double x2, double y2, double r, int cut, int mid_start) {
    r = std::fabs(r);
    if (2 * r > std::fabs(x1 - x2) + 0.03 || 2 * r > std::fabs(y1 - y2) + 0.03) return param_error();
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    double w = x2 - x1, h = y2 - y1;
    double xm = (x1 + x2) / 2, ym = (y1 + y2) / 2;
    if (r < 0.1) {
        add_points(*this, {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}});
    } else if (cut) {
        add_points(*this, {{x1 + r, y1}, {x2 - r, y1}, {x2, y1 + r}, {x2, y2 - r}, {x2 - r, y2}, {x1 + r, y2},
                           {x1, y2 - r}, {x1, y1 + r}, {x1 + r, y1}});
    } else if (std::fabs(w - h) < kNoDirection && std::fabs(w - 2 * r) < kNoDirection) {
        return make_ellipse_in_box(x1, y1, x2, y2, 0);
    } else if (h < w && std::fabs(h - 2 * r) < kNoDirection) {
        add_point(mid_start ? xm : x1 + r, y1);
        add_point(x2 - r, y1);
        make_arc(x2 - r, y1 + r, r, -kHalfPi, kHalfPi, 0);
        add_point(x1 + r, y2);
        make_arc(x1 + r, y2 - r, r, kHalfPi, k3HalfPi, 0);
        delete_near(0.03);
        if (mid_start) add_point(xm, y1);
        return 0;
    } else if (h > w && std::fabs(w - 2 * r) < kNoDirection) {
        add_point(x1, mid_start ? ym : y2 - r);
        add_point(x1, y1 + r);
        make_arc(x1 + r, y1 + r, r, -kPi, 0, 0);
        add_point(x2, y2 - r);
        make_arc(x2 - r, y2 - r, r, 0, kPi, 0);
        if (mid_start) add_point(x1, ym);
    } else {
        round_corner_outline(*this, x1, y1, x2, y2, {r, r, r, r}, xm, mid_start);
    }
    delete_near(0.03);
    return 0;
}

int Cpline::make_round_rect(double x1, double y1, double x2, double y2, double r1, int cut, int mid_start,
                            int four_radii, double r2, double r3, double r4) {
    if (!four_radii) return make_rect(x1, y1, x2, y2, r1, cut, mid_start);
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    double w = x2 - x1, h = y2 - y1;
    r1 = std::fabs(r1), r2 = std::fabs(r2), r3 = std::fabs(r3), r4 = std::fabs(r4);
    if (r1 + r2 > w + 0.03 || r2 + r3 > h + 0.03 || r3 + r4 > w + 0.03 || r1 + r4 > h + 0.03)
        return param_error();
    if (cut) {
        add_points(*this, {{x1 + r1, y1}, {x2 - r2, y1}, {x2, y1 + r2}, {x2, y2 - r3}, {x2 - r3, y2}, {x1 + r4, y2},
                           {x1, y2 - r4}, {x1, y1 + r1}, {x1 + r1, y1}});
        return 0;
    }
    // exact: only a square whose four corners are all half its side is a circle
    if (w == h && w == 2 * r1 && w == 2 * r2 && w == 2 * r3 && w == 2 * r4)
        return make_ellipse_in_box(x1, y1, x2, y2, 0);
    round_corner_outline(*this, x1, y1, x2, y2, {r2, r3, r4, r1}, ((x1 + r1) + (x2 - r2)) / 2, mid_start);
    delete_near(0.03);
    return 0;
}

int Cpline::make_meander_cell(double x1, double y1, double x2, double y2, double e, int cut, int mid_start,
                              int type) {
    e = std::fabs(e);
    if (2 * e > std::fabs(x1 - x2) + 0.03 || 2 * e > std::fabs(y1 - y2) + 0.03) return param_error();
    double f = std::min(x1, x2), g = std::max(x1, x2), h = std::min(y1, y2), l = std::max(y1, y2);
    double m = (y1 + y2) / 2;
    double w = g - f, ht = l - h;
    if (type < 0 || type > 3) return 0;
    // Types 0 and 1 run left to right, 2 and 3 right to left; 0 and 2 along the bottom.
    double sx = type < 2 ? f : g, ex = type < 2 ? g : f;
    if (e < 0.1) {
        double level = type == 0 || type == 2 ? h : l;
        if (mid_start) add_point(sx, m);
        else if (type == 2) add_point(g, l);
        add_point(sx, level);
        add_point(ex, level);
        if (mid_start) add_point(ex, m);
        else if (type == 0) add_point(g, l);
    } else if (!cut && std::fabs(w - ht) < 0.03 && std::fabs(w - 2 * e) < 0.03) {
        static const double from[4] = {kPi, kPi, k2Pi, 0}, to[4] = {k2Pi, 0, kPi, kPi};
        make_ellipse_arc((f + g) / 2, m, w / 2, ht / 2, 0, 0, from[type], to[type]);
    } else {
        if (mid_start) add_point(sx, m);
        else if (type == 2) add_point(g, l - e);
        switch (type) {
        case 0:
            cell_corner(*this, f + e, h + e, e, kPi, k3HalfPi, cut);
            cell_corner(*this, g - e, h + e, e, -kHalfPi, 0, cut);
            break;
        case 1:
            cell_corner(*this, f + e, l - e, e, kPi, kHalfPi, cut);
            cell_corner(*this, g - e, l - e, e, kHalfPi, 0, cut);
            break;
        case 2:
            cell_corner(*this, g - e, h + e, e, 0, -kHalfPi, cut);
            cell_corner(*this, f + e, h + e, e, k3HalfPi, kPi, cut);
            break;
        default:
            cell_corner(*this, g - e, l - e, e, 0, kHalfPi, cut);
            cell_corner(*this, f + e, l - e, e, kHalfPi, kPi, cut);
            break;
        }
        if (mid_start) add_point(ex, m);
        else if (type == 0) add_point(g, l - e);
    }
    delete_near(0.03);
    return 0;
}

int Cpline::make_table1(double a, double b, int type) {
    if (a == b) return 1;  // exact: a leaf as wide as the table leaves no cap
    double d = std::max(a, b), w = std::min(a, b);
    double c = std::asin(w / d), q = std::sqrt(d * d - w * w) / 2;
    if (type == 0) {
        add_point(-q, -w / 2);
        add_point(q, -w / 2);
        make_arc_sweep(0, 0, q, -w / 2, 2 * c);
        add_point(-q, w / 2);
        make_arc_sweep(0, 0, -q, w / 2, 2 * c);
    } else if (type == 1) {
        add_point(q, -w / 2);
        add_point(-q, -w / 2);
        make_arc_sweep(0, 0, -q, -w / 2, kPi - 2 * c);
    } else if (type == 2) {
        add_point(q, w / 2);
        make_arc_sweep(0, 0, q, w / 2, kPi - 2 * c);
        add_point(q, w / 2);
    }
    delete_near(0.03);
    return 0;
}

int Cpline::make_table2(double A, double B, double C, double D, double E, int flag) {
    if (A < C + E || B < D + E) return 1;
    if (flag) {
        add_points(*this, {{0, 0}, {A, 0}, {A, B}, {A - C, B}, {A - C, B - D + E}});
        make_arc(A - C - E, B - D + E, E, k2Pi, k3HalfPi, 0);
        add_points(*this, {{0, B - D}, {0, 0}});
    } else {
        add_points(*this, {{0, 0}, {A, 0}, {A, B - D}, {C + E, B - D}});
        make_arc(C + E, B - D + E, E, k3HalfPi, kPi, 0);
        add_points(*this, {{C, B}, {0, B}, {0, 0}});
    }
    delete_near(0.03);
    return 0;
}

int Cpline::make_table3(double A, double B, double C, double D, double E, double F) {
    if (A < C + E || B < D || B < F) return 1;
    add_points(*this, {{0, 0}, {A, 0}, {A, B - F}, {A - E, B - F}, {A - E, B}, {C, B}, {C, B - D}, {0, B - D}, {0, 0}});
    delete_near(0.03);
    return 0;
}

int Cpiece::add_arc(double cx, double cy, double radius, double a0, double a1, int sp, int count) {
    Cpline pl;
    pl.sp = sp;
    pl.make_arc(cx, cy, radius, a0, a1, count);
    return add_pline(pl, 1);
}

int Cpiece::add_circle(int sp, double cx, double cy, double radius, int count) {
    Cpline pl;
    pl.sp = sp;
    pl.make_ellipse_arc(cx, cy, radius, radius, count, 0, 0, k2Pi);
    return add_pline(pl, 1);
}
