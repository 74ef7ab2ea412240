// Rounding the corner at one vertex of a polyline into a run of plain points, by radius,
// tangent length or error, optionally mirrored about its chord. The fillet geometry itself
// is in geom.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/pline.h"

namespace {

// A rounded corner never takes more points than a flattened full circle.
constexpr int kMaxArcPoints = 720;

// Divisions truncate; a quotient within 1e-9 below a whole number is that number, so a right
// angle measured as 89.999999999999 degrees still counts as 90.
double whole(double v) { return std::trunc(v + 1e-9); }

// Points of the arc, from the fillet's sweep and radius.
int arc_point_count(double inner, double r, double dist, double max_turn, double min_turn, int type) {
    double f = rad_to_deg(inner);
    double a = std::min(whole(f / 4), whole(inner * r / (theEngine.m_near_dist * 1.3)));
    double by_max = max_turn > 0 ? 1 + whole(f / (4 * max_turn)) : 1;
    a = std::max({a, by_max, 1 + whole(f / 20)});
    if (type == 2) a = std::min(a, whole(inner * r / dist));
    // A minimum turn of 0 or less bounds nothing, so it adds no points either.
    double by_min = min_turn > 0 ? whole(f / min_turn) + 1 : 0;
    double k = std::max({a, by_min, 4.0});
    return static_cast<int>(std::min(k, double(kMaxArcPoints)));
}

}  // namespace

int Cpline::reshape_vertex(int index, double dist, double max_turn, double min_turn, int type, int mirror) {
    int n = count();
    if (n < 3 || index < 0 || index >= n || type < 0 || type > 2) return 1;
    double e = corner_angle_abs_deg(index);
    if ((min_turn > 0 && e < min_turn) || e > max_turn) return 1;
    if (type == 0 && dist < 0.03) return 1;
    if (index == 0) {
        if (!is_closed(1)) return 1;
        index = n - 1;
    }
    int next = index + 1;
    if (index == n - 1) {
        if (!is_closed(1)) return 1;
        next = 1;
    }
    const Cpt v = points[index];
    double x1 = points[index - 1].x, y1 = points[index - 1].y;
    double cx = v.x, cy = v.y;
    double x2 = points[next].x, y2 = points[next].y;
    double inner = std::fabs(vec_angle_between(x1 - v.x, y1 - v.y, x2 - v.x, y2 - v.y));
    int failed = type == 0   ? fillet_by_radius(x1, y1, cx, cy, x2, y2, dist)
                 : type == 1 ? fillet_by_length(x1, y1, cx, cy, x2, y2, dist)
                             : fillet_by_lengths(x1, y1, cx, cy, x2, y2, theEngine.m_min_smooth_error, dist);
    if (failed) return 1;
    double r = type == 0 ? dist : ::dist(x1, y1, cx, cy);
    int k = arc_point_count(inner, r, dist, max_turn, min_turn, type);
    double sweep = vec_angle_between(x1 - cx, y1 - cy, x2 - cx, y2 - cy);
    auto arc_point = [&](int j) {
        double x = x1, y = y1;
        rotate_point(x, y, cx, cy, j * sweep / k);
        if (mirror) mirror_point(x, y, x1, y1, x2, y2);
        return Cpt(x, y);
    };
    if (index < n - 1) {
        set_pt(index, Cpt(x1, y1));
        for (int j = 1; j <= k; ++j) insert_pt(index + j, arc_point(j));
    } else {
        // The closing corner is rounded only when the arc is worth its points.
        if (type != 0 && r <= 1) return 1;
        set_pt(n - 1, Cpt(x1, y1));
        set_pt(0, Cpt(x2, y2));
        for (int j = 1; j <= k; ++j) add_pt(arc_point(j));
    }
    box_dirty = 1;
    return 0;
}
