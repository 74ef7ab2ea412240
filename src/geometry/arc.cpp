// Vector primitives and bulge arcs. The bulge convention itself is stated once, in pt.h.
// Callers pass the box and distance functions arc segments only; a near-zero bulge falls back
// to the chord.
#include "geometry/arc.h"

#include <algorithm>
#include <cmath>

#include "geometry/geom.h"
#include "geometry/pt.h"

// Turns a bulge segment into a centre, radius and signed sweep, and answers box, distance,
// crossing and flattening questions from those. bulge_to_arc is the common first step of the box
// and distance functions, and its non-zero return sends them to the chord. The axis-segment tests
// instead take a centre, radius and start angle directly, and compare crossing angles with a range
// shifted to begin within the first turn. Angles are in radians, and the functions share no state.
double vec_angle(double dx, double dy) {
    if (vec_len(dx, dy) < kNoDirection) return NO_ANGLE;
    return std::atan2(dy, dx);
}

double vec_angle_between(double ax, double ay, double bx, double by) {
    double la = vec_len(ax, ay), lb = vec_len(bx, by);
    // Must come before vec_turn_cos, which divides by la * lb: a zero length there would give NaN.
    if (la < kNoDirection || lb < kNoDirection) return NO_ANGLE;
    double a = std::acos(vec_turn_cos(ax, ay, bx, by, la, lb));  // the true pi of acos for opposite vectors, not the 13-digit one
    return ax * by - ay * bx < 0 ? -a : a;
}

int rotate_vec(double& x, double& y, double angle) {
    // Both old coordinates are saved first, because x is overwritten before y is computed from it.
    double ox = x, oy = y;
    if (std::fabs(angle) < kNoRotation) return 0;
    // Angles this close to a quarter or half turn only swap or negate coordinates, so
    // axis-parallel vectors stay exactly axis-parallel; cos and sin would leave a tiny residue.
    if (std::fabs(angle - kHalfPi) < kNoDirection) {
        x = -oy, y = ox;
    } else if (std::fabs(angle - kPi) < kNoDirection || std::fabs(angle + kPi) < kNoDirection) {
        x = -ox, y = -oy;
    } else if (std::fabs(angle - k3HalfPi) < kNoDirection || std::fabs(angle + kHalfPi) < kNoDirection) {
        x = oy, y = -ox;
    } else {
        double c = std::cos(angle), s = std::sin(angle);
        x = ox * c - oy * s;
        y = ox * s + oy * c;
    }
    return 0;
}

int rotate_point(double& x, double& y, double cx, double cy, double angle) {
    // Returning here keeps the point bit for bit; taking the centre off and adding it back could
    // round it.
    if (std::fabs(angle) < kNoRotation) return 0;
    double dx = x - cx, dy = y - cy;
    rotate_vec(dx, dy, angle);
    x = dx + cx;
    y = dy + cy;
    return 0;
}

int bulge_to_arc(double x1, double y1, double x2, double y2, double bulge, double* cx, double* cy,
                 double* radius, double* sweep) {
    if (std::fabs(bulge) < kNoDirection) return 1;
    if (sweep) *sweep = 4 * std::atan(bulge);
    // k is the cotangent of half the sweep: the centre sits k half-chords to the left of the
    // chord's midpoint, and a bulge beyond 1 in magnitude flips its side. From (0,0) to (2,0) with
    // bulge 0.5, k = 0.75, the centre is (1, 0.75) and the radius 1.25.
    double k = (1 / bulge - bulge) / 2;
    if (cx && cy) {
        *cx = (x1 + x2 - (y2 - y1) * k) / 2;
        *cy = (y1 + y2 + (x2 - x1) * k) / 2;
    }
    if (radius) {
        double c = dist(x1, y1, x2, y2);
        *radius = std::hypot(k * c / 2, c / 2);
    }
    return 0;
}

// Adds the signed turns start-to-middle and middle-to-end, so a sweep above half a turn is still
// measured. Each part must itself stay below half a turn: a part of 200 degrees would read as
// -160. Two quarter turns give tan(pi / 4) = 1.
double arc_to_bulge(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy) {
    double a1 = vec_angle_between(x1 - cx, y1 - cy, xm - cx, ym - cy);
    double a2 = vec_angle_between(xm - cx, ym - cy, x2 - cx, y2 - cy);
    return std::tan((a1 + a2) / 4);
}

int bulge_arc_box(double x1, double y1, double x2, double y2, double bulge, double& min_x, double& min_y,
                  double& max_x, double& max_y) {
    min_x = std::min(x1, x2), max_x = std::max(x1, x2);
    min_y = std::min(y1, y2), max_y = std::max(y1, y2);
    double cx, cy, r, sweep;
    // The box of the end points is already in place, so a near-straight segment is finished here,
    // before the unset cx, cy, r and sweep are read.
    if (bulge_to_arc(x1, y1, x2, y2, bulge, &cx, &cy, &r, &sweep)) return 0;
    double s = vec_angle(x1 - cx, y1 - cy);
    double lo = sweep < 0 ? s + sweep : s;
    double hi = sweep < 0 ? s : s + sweep;
    while (lo < 0) lo += k2Pi, hi += k2Pi;
    while (lo > k2Pi) lo -= k2Pi, hi -= k2Pi;
    // A bulge sweeps less than a full turn, so only these seven quarter angles can lie inside.
    static constexpr double kQuarter[8] = {0, kHalfPi, kPi, k3HalfPi, k2Pi, k5HalfPi, k3Pi, k7HalfPi};
    for (int k = 1; k <= 7; ++k) {
        // The end points are already boxed, so strict comparison loses nothing. For a start at -45
        // degrees and a sweep of 90, lo and hi become 315 and 405; only k = 4 (360) lies between
        // them, and max_x becomes cx + r.
        if (!(lo < kQuarter[k] && kQuarter[k] < hi)) continue;
        switch (k) {
            case 1: case 5: max_y = cy + r; break;
            case 2: case 6: min_x = cx - r; break;
            case 3: case 7: min_y = cy - r; break;
            case 4: max_x = cx + r; break;
        }
    }
    return 0;
}

// Measures the angle between the point's direction and the arc's middle direction. Within half the
// sweep the nearest arc point is on the same ray from the centre, otherwise it is the nearer end.
double dist_point_arc(double px, double py, double x1, double y1, double x2, double y2, double bulge) {
    double cx, cy, r, sweep;
    if (bulge_to_arc(x1, y1, x2, y2, bulge, &cx, &cy, &r, &sweep)) return dist_point_seg(px, py, x1, y1, x2, y2);
    double mx = x1 - cx, my = y1 - cy;
    rotate_vec(mx, my, sweep / 2);  // points at the middle of the arc
    double vx = px - cx, vy = py - cy;
    double lv = vec_len(vx, vy), lm = vec_len(mx, my);
    double u = NO_ANGLE;
    // The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN. A point at
    // the centre skips this, and either return below then yields about r.
    if (lv >= kNoDirection && lm >= kNoDirection) u = std::acos(std::clamp((vx * mx + vy * my) / (lv * lm), -1.0, 1.0));
    if (u < std::fabs(sweep / 2)) return std::fabs(lv - r);
    return std::min(dist(px, py, x1, y1), dist(px, py, x2, y2));
}

namespace {

// The angular range of an arc, shifted by whole turns so that 0 <= lo <= 2 pi.
void arc_range(double start, double sweep, double* lo, double* hi) {
    *lo = sweep > 0 ? start : start + sweep;
    *hi = sweep > 0 ? start + sweep : start;
    while (*lo < 0) *lo += k2Pi, *hi += k2Pi;
    while (*lo > k2Pi) *lo -= k2Pi, *hi -= k2Pi;
}

// The second try serves a range running past a full turn: with lo = 350 and hi = 370 degrees, a
// crossing at 5 degrees matches as 365.
bool in_range(double u, double lo, double hi) {
    return (lo <= u && u <= hi) || (lo <= u + k2Pi && u + k2Pi <= hi);
}

}  // namespace

// Finds where the full circle crosses the line at y, then asks of each crossing whether it lies
// both on the segment and within the sweep. A segment strictly between the two crossings therefore
// gives 0.
int arc_hits_hseg(double cx, double cy, double r, double start, double sweep, double y, double xa, double xb) {
    if (xa > xb) std::swap(xa, xb);
    if (y > cy + r || y < cy - r || xa > cx + r || xb < cx - r) return 0;
    double lo, hi;
    arc_range(start, sweep, &lo, &hi);
    // Rounding can make the difference slightly negative when the line just touches the circle;
    // max keeps sqrt from returning NaN.
    double s = std::sqrt(std::max(0.0, r * r - (y - cy) * (y - cy)));
    if (xa > cx + s || xb < cx - s) return 0;
    double left, right;
    if (cy < y) {
        // t is measured from the vertical. With centre (0,0), r = 5 and y = 3, s is 4 and t about
        // 53.13 degrees, so left is 143.13 and right 36.87.
        double t = std::acos(std::min(1.0, (y - cy) / r));
        left = kHalfPi + t, right = kHalfPi - t;
    } else {
        double t = std::acos(std::min(1.0, (cy - y) / r));
        left = k3HalfPi - t, right = k3HalfPi + t;
    }
    double lx = cx - s, rx = cx + s;
    if (xa <= lx && lx <= xb && in_range(left, lo, hi)) return 1;
    if (xa <= rx && rx <= xb && in_range(right, lo, hi)) return 1;
    return 0;
}

int arc_hits_vseg(double cx, double cy, double r, double start, double sweep, double x, double ya, double yb) {
    if (ya > yb) std::swap(ya, yb);
    if (x > cx + r || x < cx - r || ya > cy + r || yb < cy - r) return 0;
    double lo, hi;
    arc_range(start, sweep, &lo, &hi);
    double s = std::sqrt(std::max(0.0, r * r - (x - cx) * (x - cx)));
    if (ya > cy + s || yb < cy - s) return 0;
    double lower, upper;
    if (cx < x) {
        // Here t is measured from the horizontal: with centre (0,0), r = 5 and x = 3 it is about
        // 53.13 degrees, giving upper 53.13 and lower 306.87.
        double t = std::acos(std::min(1.0, (x - cx) / r));
        lower = k2Pi - t, upper = t;
    } else {
        double t = std::acos(std::min(1.0, (cx - x) / r));
        lower = kPi + t, upper = kPi - t;
    }
    double ly = cy - s, uy = cy + s;
    if (ya <= ly && ly <= yb && in_range(lower, lo, hi)) return 1;
    if (ya <= uy && uy <= yb && in_range(upper, lo, hi)) return 1;
    return 0;
}

int arc_in_box(double x1, double y1, double x2, double y2, double bulge, double bx1, double by1, double bx2,
               double by2) {
    if (!point_in_box(x1, y1, bx1, by1, bx2, by2) || !point_in_box(x2, y2, bx1, by1, bx2, by2)) return 0;
    double a, b, c, d;
    bulge_arc_box(x1, y1, x2, y2, bulge, a, b, c, d);
    // The box's minimum and maximum corners suffice: when both are in the rectangle, so is
    // everything between them.
    return point_in_box(a, b, bx1, by1, bx2, by2) && point_in_box(c, d, bx1, by1, bx2, by2) ? 1 : 0;
}

int arc_segment_count(double r, double sweep, double radius_factor, double near_dist) {
    double a = radius_factor * r;
    double b;  // chords per full circle
    // The pieces meet without a jump: 30 at a = 1, 120 at 5, 360 at 50 and 720 at 500. Changing
    // one piece means matching its neighbours.
    if (a < 1) b = 30;
    else if (a < 5) b = 30 + (a - 1) * 90 / 4;
    else if (a < 50) b = 120 + (a - 5) * 240 / 45;
    else if (a < 500) b = 360 + (a - 50) * 360 / 450;
    else b = 720;
    // The factor stops growing at a near distance of 0.1 and stops shrinking at 0.6; zero or a
    // negative distance takes the finest setting instead of dividing.
    double k = near_dist > 0 ? std::clamp(0.3 / near_dist, 0.5, 3.0) : 3.0;
    double d = b * std::fabs(sweep) / (2 * kPi) * k;
    // A count a rounding error below a whole number is that number: a quarter turn of radius
    // 1000 at near distance 0.2 is 720 x 0.25 x 1.5 = 270 chords, though 0.3 / 0.2 < 1.5.
    if (!(d >= 6)) return 6;  // also a NaN sweep from a damaged file
    // A sweep of many turns (only damaged input has one) must not overflow the count.
    constexpr double kMaxChords = 1 << 20;
    // The cap is compared while d is still a double, since converting a value beyond int's range
    // is undefined.
    return d >= kMaxChords ? static_cast<int>(kMaxChords) : static_cast<int>(d + 1e-9);
}
