// Z kinks and small spikes of digitised outlines: the per-vertex tests and their removal over
// the polylines of one piece. The drawing-wide operations are in src/operations/cleanup_ops.cpp.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

namespace {

// A turn this small (degrees) is no corner: two such turns cancel, and a spike needs a real
// kink at each foot.
constexpr double kFlatTurn = 5.0;

bool same_sign(double a, double b) { return (a > 0 && b > 0) || (a < 0 && b < 0); }

// Signed angle in degrees from u to v; 0 where either has no direction.
double turn_deg(double ux, double uy, double vx, double vy) {
    double a = vec_angle_between(ux, uy, vx, vy);
    return is_no_angle(a) ? 0 : rad_to_deg(a);
}

}  // namespace

int Cpline::is_z_node(int i, int* drop, double max_len, double min_angle, double max_angle, double max_error) {
    int n = count();
    if (i < 1 || i >= n - 2 || !all_finite()) return 0;
    if (seg_length(i) > max_len) return 0;
    const Cpt &a = points[i - 1], &b = points[i], &c = points[i + 1];
    if (dist_point_line(c.x, c.y, a.x, a.y, b.x, b.y) > max_error) return 0;
    double t1 = corner_angle_deg(i), t2 = corner_angle_deg(i + 1);
    auto in_window = [&](double t) { return std::fabs(t) >= min_angle && std::fabs(t) <= max_angle; };
    if (!in_window(t1) || !in_window(t2)) return 0;
    if (t1 * t2 > 0) return 0;
    if (drop) *drop = std::fabs(t1) >= std::fabs(t2) ? i : i + 1;
    return 1;
}

int Cpline::is_small_sharp(int i, double max_error, double max_angle, double after_angle) {
    int n = count();
    if (i <= 0 || i >= n - 2 || !all_finite()) return 0;
    const std::vector<Cpt>& v = points;
    if (dist_point_line(v[i + 1].x, v[i + 1].y, v[i].x, v[i].y, v[i + 2].x, v[i + 2].y) > max_error) return 0;
    double g = corner_angle_deg(i + 1);
    if (std::fabs(g) < 180 - max_angle) return 0;
    // Each foot must kink against the tip's turn, or the tip is a plain corner of the outline.
    auto foot_ok = [&](double t) { return std::fabs(t) >= kFlatTurn && !same_sign(t, g); };
    if (!foot_ok(corner_angle_deg(i))) return 0;
    if (i + 2 != n - 1 && !foot_ok(corner_angle_deg(i + 2))) return 0;
    double cx = v[i + 2].x - v[i].x, cy = v[i + 2].y - v[i].y;
    double before = turn_deg(v[i].x - v[i - 1].x, v[i].y - v[i - 1].y, cx, cy);
    if (std::fabs(before) > after_angle) return 0;
    double after = 0;
    if (i + 3 < n) after = turn_deg(cx, cy, v[i + 3].x - v[i + 2].x, v[i + 3].y - v[i + 2].y);
    if (std::fabs(after) > after_angle) return 0;
    // The chord would leave a bend nearly as sharp as the spike itself: that is a shape.
    double left = before + after;
    if (same_sign(left, g) && std::fabs(left) > 0.75 * std::fabs(g)) return 0;
    return 1;
}

int Cpiece::delete_z_shape(double max_len, double min_angle, double max_angle, double max_error, int del_two) {
    for (auto& p : plines) {
        Cpline& pl = *p;
        if (pl.count() <= 3 || pl.sp <= 1 || !pl.all_finite()) continue;
        for (int i = 1; i < pl.count() - 2;) {
            int drop = i;
            if (!pl.is_z_node(i, &drop, max_len, min_angle, max_angle, max_error)) {
                ++i;
                continue;
            }
            if (del_two && std::fabs(pl.corner_angle_deg(i) + pl.corner_angle_deg(i + 1)) < kFlatTurn) {
                pl.remove_points(i, 2);  // a step whose turns cancel: both corners go, i again
                continue;
            }
            pl.remove_points(drop, 1);
            ++i;
        }
    }
    return 0;
}

int Cpiece::delete_small_sharp(double max_error, double max_angle, double after_angle) {
    for (auto& p : plines) {
        Cpline& pl = *p;
        if (pl.count() < 5 || pl.sp <= 1 || !pl.all_finite()) continue;
        // The tip is never the second or the second-last vertex: end segments stay as drawn.
        for (int j = 1; j < pl.count() - 3;) {
            if (pl.is_small_sharp(j, max_error, max_angle, after_angle))
                pl.remove_points(j + 1, 1);
            else
                ++j;
        }
    }
    return 0;
}
