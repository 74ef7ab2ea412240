// Free geometry on plain doubles. Thresholds are the shared ones of pt.h; where a function
// compares a product of cross products with a length tolerance, that is the behaviour stored
// jobs were cut with and is kept as it stands.
#include "geometry/geom.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/arc.h"
#include "geometry/pt.h"

double dist_point_line(double px, double py, double ax, double ay, double bx, double by) {
    double len = dist(ax, ay, bx, by);
    if (len < kNoDirection) return std::min(dist(px, py, ax, ay), dist(px, py, bx, by));
    return std::fabs((px - ax) * (by - ay) - (py - ay) * (bx - ax)) / len;
}

namespace {

// Whether the unsigned angle between two vectors (the magnitude of vec_angle_between's) is
// past a right angle. Its acos is taken only where the cosine is too near 0 for its sign alone to
// answer: the answer is the same, at a fraction of the cost, in the passes over every vertex.
// A cosine of 0 or more never is: its acos is at most pi/2 rounded, below kHalfPi's 13 digits,
// so the lengths are measured only for the vectors that turn back.
bool past_right_angle(double ax, double ay, double bx, double by) {
    if (!(ax * bx + ay * by < 0)) return false;
    double la = vec_len(ax, ay), lb = vec_len(bx, by);
    if (la < kNoDirection || lb < kNoDirection) return std::fabs(NO_ANGLE) > kHalfPi;
    double c = vec_turn_cos(ax, ay, bx, by, la, lb);
    if (c > 1e-6) return false;  // acos(c) is then below pi/2 by about c
    if (c < -1e-6) return true;
    return std::acos(c) > kHalfPi;
}

}  // namespace

double dist_point_seg(double px, double py, double ax, double ay, double bx, double by) {
    double m = std::min(dist(px, py, ax, ay), dist(px, py, bx, by));
    double len = dist(ax, ay, bx, by);
    if (m < kSamePoint || len < kNoDirection) return m;
    if (past_right_angle(px - ax, py - ay, bx - ax, by - ay)) return m;  // before A
    if (past_right_angle(px - bx, py - by, ax - bx, ay - by)) return m;  // beyond B
    return std::min(m, std::fabs((px - ax) * (by - ay) - (py - ay) * (bx - ax)) / len);
}

int point_near_seg(double px, double py, double ax, double ay, double bx, double by, double tol) {
    if (px < std::min(ax, bx) - tol || px > std::max(ax, bx) + tol || py < std::min(ay, by) - tol ||
        py > std::max(ay, by) + tol)
        return 0;
    return dist_point_seg(px, py, ax, ay, bx, by) < tol ? 1 : 0;
}

int point_in_box(double px, double py, double ax, double ay, double bx, double by) {
    return (ax - px) * (bx - px) <= 0 && (ay - py) * (by - py) <= 0 ? 1 : 0;
}

int box_overlap(double min_x1, double min_y1, double max_x1, double max_y1, double min_x2, double min_y2,
                double max_x2, double max_y2, double tol) {
    return max_x1 >= min_x2 - tol && max_x2 >= min_x1 - tol && max_y1 >= min_y2 - tol && max_y2 >= min_y1 - tol
               ? 1
               : 0;
}

int box_apart(double min_x1, double min_y1, double max_x1, double max_y1, double min_x2, double min_y2,
              double max_x2, double max_y2, double tol) {
    return 1 - box_overlap(min_x1, min_y1, max_x1, max_y1, min_x2, min_y2, max_x2, max_y2, tol);
}

int seg_box_overlap(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                    double tol) {
    return box_overlap(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), std::min(x3, x4),
                       std::min(y3, y4), std::max(x3, x4), std::max(y3, y4), tol);
}

namespace {

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// The side products of two segments: l > 0 when Q1 and Q2 lie strictly on opposite sides of
// the line P1P2, d > 0 likewise for P1 and P2 against Q1Q2. False when a segment is too short
// or the boxes are apart.
bool side_products(double px1, double py1, double px2, double py2, double qx1, double qy1, double qx2,
                   double qy2, double* l, double* d) {
    if (vec_len(px2 - px1, py2 - py1) < kNoDirection || vec_len(qx2 - qx1, qy2 - qy1) < kNoDirection) return false;
    if (!seg_box_overlap(px1, py1, px2, py2, qx1, qy1, qx2, qy2, kCloseGap)) return false;
    double d1x = px2 - px1, d1y = py2 - py1;
    *l = -cross(d1x, d1y, qx2 - px1, qy2 - py1) * cross(d1x, d1y, qx1 - px1, qy1 - py1);
    double d2x = qx2 - qx1, d2y = qy2 - qy1;
    *d = -cross(d2x, d2y, px2 - qx1, py2 - qy1) * cross(d2x, d2y, px1 - qx1, py1 - qy1);
    return true;
}

}  // namespace

int seg_touch(double px1, double py1, double px2, double py2, double qx1, double qy1, double qx2, double qy2) {
    double l, d;
    if (!side_products(px1, py1, px2, py2, qx1, qy1, qx2, qy2, &l, &d)) return 0;
    return (l > 0 && d >= -kCloseGap) || (l >= -kCloseGap && d > 0) ? 1 : 0;
}

int seg_cross(double px1, double py1, double px2, double py2, double qx1, double qy1, double qx2, double qy2) {
    double l, d;
    if (!side_products(px1, py1, px2, py2, qx1, qy1, qx2, qy2, &l, &d)) return 0;
    return l > 0 && d > 0 ? 1 : 0;
}

int seg_line_cross(double ax, double ay, double bx, double by, double qx1, double qy1, double qx2, double qy2) {
    if (vec_len(bx - ax, by - ay) < kNoDirection || vec_len(qx2 - qx1, qy2 - qy1) < kNoDirection) return 0;
    double dx = bx - ax, dy = by - ay;
    double l = -cross(dx, dy, qx2 - ax, qy2 - ay) * cross(dx, dy, qx1 - ax, qy1 - ay);
    if (l < 0) return 0;
    // Without a crossing point (parallel lines, or the crossing is A) there is nothing at or
    // beyond B: answering from the untouched B would claim a crossing at B.
    double xx = bx, xy = by;
    if (line_cross(ax, ay, xx, xy, qx1, qy1, qx2, qy2)) return 0;
    return (xx - bx) * (bx - ax) >= 0 && (xy - by) * (by - ay) >= 0 ? 1 : 0;
}

int line_cross(double ax, double ay, double& bx, double& by, double cx, double cy, double dx, double dy) {
    double det = (dy - cy) * (bx - ax) - (dx - cx) * (by - ay);
    if (std::fabs(det) < kNoDirection) return 1;  // absolute: very short directions count as parallel
    double k2 = (dy - cy) * cx - (dx - cx) * cy;
    double k1 = (by - ay) * ax - (bx - ax) * ay;
    double x = ((bx - ax) * k2 - (dx - cx) * k1) / det;
    double y = ((by - ay) * k2 - (dy - cy) * k1) / det;
    if (std::fabs(x - ax) + std::fabs(y - ay) < kNoDirection) return 1;
    bx = x;
    by = y;
    return 0;
}

int extend_point(double ax, double ay, double& px, double& py, double d) {
    if (std::fabs(d) < kSamePoint) return 0;
    double len = dist(ax, ay, px, py);
    if (len < kSamePoint) return 1;
    double to = len + d;
    if (to <= kNoDirection) {
        px = ax, py = ay;
        return 0;
    }
    px = ax + (px - ax) * to / len;
    py = ay + (py - ay) * to / len;
    return 0;
}

int set_point_dist(double ax, double ay, double& px, double& py, double len) {
    double now = dist(ax, ay, px, py);
    if (len < 0.01 || now < 0.001 || std::fabs(now - len) < kSamePoint) return 1;
    px = ax + (px - ax) * len / now;
    py = ay + (py - ay) * len / now;
    return 0;
}

int move_along(double& px, double& py, double dx, double dy, double d) {
    if (std::fabs(d) < kNoDirection) return 0;
    if (std::fabs(dx) + std::fabs(dy) < kNoDirection) return -1;
    double len = vec_len(dx, dy);
    px += d * dx / len;
    py += d * dy / len;
    return 0;
}

namespace {

// Moves P by d across the direction P->A, turned by +pi/2 (left) or -pi/2 (right).
int perp_offset(double& px, double& py, double ax, double ay, double d, double turn) {
    if (std::fabs(d) < kSamePoint) return 0;
    double vx = ax - px, vy = ay - py;
    if (std::fabs(vx) + std::fabs(vy) < kNoDirection) return -1;
    rotate_vec(vx, vy, turn);
    return move_along(px, py, vx, vy, d);
}

int corner_offset(double x1, double y1, double& px, double& py, double x2, double y2, double d, double turn) {
    if (std::fabs(d) < kSamePoint) return 0;
    double vx = px - x1, vy = py - y1;
    if (std::fabs(vx) + std::fabs(vy) < kNoDirection || std::fabs(x2 - px) + std::fabs(y2 - py) < kNoDirection)
        return -1;
    double h = vec_angle_between(vx, vy, x2 - px, y2 - py);
    double wx = vx, wy = vy;
    rotate_vec(wx, wy, h / 2 + turn);
    // A turn near a half turn makes the shift grow without bound; callers limit the distance.
    double e = d / std::cos(h / 2);
    if (std::fabs(e) < kNoDirection || std::fabs(wx) + std::fabs(wy) < kNoDirection) return 0;
    double lw = vec_len(wx, wy);
    px += e * wx / lw;
    py += e * wy / lw;
    return 0;
}

}  // namespace

int perp_offset_left(double& px, double& py, double ax, double ay, double d) {
    return perp_offset(px, py, ax, ay, d, kHalfPi);
}

int perp_offset_right(double& px, double& py, double ax, double ay, double d) {
    return perp_offset(px, py, ax, ay, d, -kHalfPi);
}

int corner_offset_left(double x1, double y1, double& px, double& py, double x2, double y2, double d) {
    return corner_offset(x1, y1, px, py, x2, y2, d, kHalfPi);
}

int corner_offset_right(double x1, double y1, double& px, double& py, double x2, double y2, double d) {
    return corner_offset(x1, y1, px, py, x2, y2, d, -kHalfPi);
}

namespace {

constexpr double kNearlyStraight = 3.0717794835100274;  // 176 degrees: no rounding

// Opening angle of the corner C between its legs to P1 and P2 (NO_ANGLE's size for a short leg).
double corner_theta(double x1, double y1, double cx, double cy, double x2, double y2) {
    return std::fabs(vec_angle_between(x2 - cx, y2 - cy, x1 - cx, y1 - cy));
}

// Puts P at distance t from C on the leg C->P (onto C for a tiny t or leg).
void to_leg_dist(double cx, double cy, double& px, double& py, double t) {
    double lx = px - cx, ly = py - cy;
    if (t <= kNoDirection || std::fabs(lx) + std::fabs(ly) < kNoDirection) {
        px = cx, py = cy;
        return;
    }
    double len = vec_len(lx, ly);
    px = cx + lx * t / len;
    py = cy + ly * t / len;
}

// Moves C by s along the bisector, the sum of the two leg vectors.
void to_centre(double x1, double y1, double& cx, double& cy, double x2, double y2, double s) {
    double sx = (x1 - cx) + (x2 - cx), sy = (y1 - cy) + (y2 - cy);
    if (std::fabs(s) < kNoDirection || std::fabs(sx) + std::fabs(sy) < kNoDirection) return;
    move_along(cx, cy, sx, sy, s);
}

}  // namespace

int fillet_by_length(double& x1, double& y1, double& cx, double& cy, double& x2, double& y2, double t) {
    double theta = corner_theta(x1, y1, cx, cy, x2, y2);
    if (theta > kNearlyStraight) return 1;
    double l1 = dist(cx, cy, x1, y1), l2 = dist(cx, cy, x2, y2);
    if (t > l1 || t > l2) return 2;
    if (!(std::fabs(l1 - t) < kSamePoint || l1 < kSamePoint)) to_leg_dist(cx, cy, x1, y1, t);
    if (!(std::fabs(l2 - t) < kSamePoint || l2 < kSamePoint)) to_leg_dist(cx, cy, x2, y2, t);
    to_centre(x1, y1, cx, cy, x2, y2, t / std::cos(theta / 2));
    return 0;
}

int fillet_by_radius(double& x1, double& y1, double& cx, double& cy, double& x2, double& y2, double r) {
    double theta = corner_theta(x1, y1, cx, cy, x2, y2);
    if (theta > kNearlyStraight) return 1;
    double tn = std::tan(theta / 2);
    if (std::fabs(tn) < kNoDirection) return 2;
    double t = std::fabs(tn - 1) < kNoDirection ? r : r / tn;
    if (dist(cx, cy, x1, y1) < t || dist(cx, cy, x2, y2) < t) return 2;
    to_leg_dist(cx, cy, x1, y1, t);
    to_leg_dist(cx, cy, x2, y2, t);
    to_centre(x1, y1, cx, cy, x2, y2, r / std::sin(theta / 2));
    return 0;
}

int fillet_by_lengths(double& x1, double& y1, double& cx, double& cy, double& x2, double& y2, double e1,
                      double e2) {
    if (e1 < kNoDirection || e2 < kNoDirection) return 2;
    double theta = corner_theta(x1, y1, cx, cy, x2, y2);
    if (theta > kNearlyStraight) return 1;
    double l1 = dist(cx, cy, x1, y1), l2 = dist(cx, cy, x2, y2);
    double k = 1 / std::cos(theta / 2) - std::tan(theta / 2);
    if (std::fabs(k) < kNoDirection) return 2;
    double t1 = e1 / k, t2 = e2 / k;  // tangent lengths that give those errors
    if ((t1 > l1 / 2 && t2 > l1 / 2) || (t1 > l2 / 2 && t2 > l2 / 2)) return 2;
    double t = std::min(std::max(t1, t2), std::min(l1 / 2, l2 / 2));
    extend_point(cx, cy, x1, y1, -(l1 - t));
    extend_point(cx, cy, x2, y2, -(l2 - t));
    to_centre(x1, y1, cx, cy, x2, y2, t / std::cos(theta / 2));
    return 0;
}

int circle_3pt(double x1, double y1, double x2, double y2, double x3, double y3, double& r, double& cx,
               double& cy) {
    double det = (x1 - x3) * (y1 - y2) - (y1 - y3) * (x1 - x2);
    if (std::fabs(det) < kCollinear) {
        r = 0;
        return 1;
    }
    double h = (y1 * y1 - y2 * y2 + x1 * x1 - x2 * x2) / 2;
    double l = (y1 * y1 - y3 * y3 + x1 * x1 - x3 * x3) / 2;
    cx = -(h * (y1 - y3) - l * (y1 - y2)) / det;
    cy = -(l * (x1 - x2) - h * (x1 - x3)) / det;
    r = std::hypot(x1 - cx, y1 - cy);
    return 0;
}

int mirror_point(double& px, double& py, double ax, double ay, double bx, double by) {
    double a = vec_angle_between(px - ax, py - ay, bx - ax, by - ay);
    if (std::fabs(2 * a) < kNoRotation) return 0;
    double vx = px - ax, vy = py - ay;
    rotate_vec(vx, vy, 2 * a);
    px = ax + vx;
    py = ay + vy;
    return 0;
}

int bezier2_point(double& x, double& y, double t, double x1, double y1, double x2, double y2, double x3,
                  double y3) {
    double s = 1 - t;
    x = t * t * x1 + 2 * t * s * x2 + s * s * x3;
    y = t * t * y1 + 2 * t * s * y2 + s * s * y3;
    return 0;
}

int bezier3_point(double& x, double& y, double t, double x1, double y1, double x2, double y2, double x3,
                  double y3, double x4, double y4) {
    double s = 1 - t;
    x = t * t * t * x1 + 3 * t * t * s * x2 + 3 * t * s * s * x3 + s * s * s * x4;
    y = t * t * t * y1 + 3 * t * t * s * y2 + 3 * t * s * s * y3 + s * s * s * y4;
    return 0;
}

// Coincident or collinear corners give no map: refused with 1 and c left as it was, so no
// caller can spread NaN coordinates through the drawing.
int perspective_solve(const double x[4], const double y[4], const double u[4], const double v[4], double c[9]) {
    double m[8 * 9];
    for (int k = 0; k < 4; ++k) {
        double* a = m + (2 * k) * 9;
        double* b = m + (2 * k + 1) * 9;
        const double ra[9] = {x[k], y[k], 1, 0, 0, 0, -x[k] * u[k], -y[k] * u[k], u[k]};
        const double rb[9] = {0, 0, 0, x[k], y[k], 1, -x[k] * v[k], -y[k] * v[k], v[k]};
        std::copy(ra, ra + 9, a);
        std::copy(rb, rb + 9, b);
    }
    double sol[8];
    if (solve_linear(m, 8, 8, sol)) return 1;
    std::copy(sol, sol + 8, c);
    c[8] = 1;
    return 0;
}

// A point on the map's vanishing line has no image: 1, and u, v unchanged.
int perspective_apply(double x, double y, const double c[9], double& u, double& v) {
    double w = c[6] * x + c[7] * y + c[8];
    double pu = (c[0] * x + c[1] * y + c[2]) / w;
    double pv = (c[3] * x + c[4] * y + c[5]) / w;
    if (!std::isfinite(pu) || !std::isfinite(pv)) return 1;
    u = pu;
    v = pv;
    return 0;
}

int solve_linear(double* m, int rows, int vars, double* solution) {
    constexpr int kStride = 9;
    constexpr double kTiny = 1e-12;
    constexpr double kSingular = 1e-12;  // relative to the largest coefficient
    const int n = rows;
    // A pivot lost in the rounding of the largest coefficient means a singular system.
    double scale = 0;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < vars; ++c) scale = std::max(scale, std::fabs(m[i * kStride + c]));
    for (int i = 0; i < n && i < vars; ++i) {
        int pivot = i;
        double best = std::fabs(m[i * kStride + i]);
        for (int j = i + 1; j < n; ++j) {
            if (std::fabs(m[j * kStride + i]) > best + kTiny) {  // the first of equal candidates wins
                pivot = j;
                best = std::fabs(m[j * kStride + i]);
            }
        }
        if (pivot != i)
            for (int c = 0; c < kStride; ++c) std::swap(m[i * kStride + c], m[pivot * kStride + c]);
        if (!(std::fabs(m[i * kStride + i]) > scale * kSingular)) return 1;
        for (int j = i + 1; j < n; ++j) {
            double a = m[j * kStride + i];
            if (std::fabs(a) < kTiny) continue;
            double f = -a / m[i * kStride + i];
            for (int c = i; c <= n; ++c) m[j * kStride + c] += f * m[i * kStride + c];
        }
    }
    for (int k = n - 1; k >= 0; --k) {
        double s = m[k * kStride + n];
        for (int c = k + 1; c < n; ++c) s -= m[k * kStride + c] * solution[c];
        solution[k] = s / m[k * kStride + k];
        if (!std::isfinite(solution[k])) return 1;
    }
    return 0;
}
