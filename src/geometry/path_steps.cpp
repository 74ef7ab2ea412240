// Near-point removal and arc flattening on one polyline, in the form the builders of this
// folder rely on; the chord count of a flattened arc is arc_segment_count's.
#include "geometry/path_steps.h"

#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/pline.h"

namespace {

// Below this chord a segment has collapsed whatever the removal distance is.
constexpr double kCollapsed = 0.033;

double turn_abs(Cpline& pl, int i) { return std::fabs(pl.vertex_angle(i)); }

// Chords of one arc inserted before vertex index, whose predecessor is the arc's start.
void insert_arc_chords(Cpline& pl, int index, double cx, double cy, double sx, double sy, double sweep) {
    if (std::fabs(sweep) < kNoDirection) return;
    double r = dist(cx, cy, sx, sy);
    if (r < 0.03) return;
    int n = arc_segment_count(r, sweep, theEngine.m_arc_radius_factor, theEngine.m_near_dist);
    const Cpt start = pl.points[index - 1];
    int at = index;
    for (int j = 0; j <= n; ++j) {
        double x = sx, y = sy;
        rotate_point(x, y, cx, cy, j * sweep / n);
        if (j == 0 && start.x == sx && start.y == sy) continue;  // exact: the usual shared start
        if (j == n && std::fabs(sweep - k2Pi) < kNoDirection) x = start.x, y = start.y;  // no gap on a circle
        pl.insert_point(at++, x, y);
    }
    pl.box_dirty = 1;
}

}  // namespace

int drop_near_points(Cpline& pl, double d) {
    const double corner = theEngine.m_up_angle * kPi / 180;
    for (int b = 1; b < pl.count();) {
        const Cpt& p = pl.points[b - 1];
        double s = dist(p.x, p.y, pl.points[b].x, pl.points[b].y);
        bool last = b == pl.count() - 1;
        if (s <= kCollapsed) {
            if (!last && !pl.points[b].has_bulge()) {
                pl.remove_points(b, 1);
                continue;
            }
            if (b >= 2 && !pl.points[b - 1].has_bulge()) pl.remove_points(b - 1, 1);
            ++b;
        } else if (s < d) {
            if (b >= 2 && turn_abs(pl, b) > corner && turn_abs(pl, b) > turn_abs(pl, b - 1)) {
                if (!pl.points[b - 1].has_bulge()) pl.remove_points(b - 1, 1);
                ++b;
            } else if (last) {
                if (b >= 2 && !pl.points[b - 1].has_bulge()) pl.remove_points(b - 1, 1);
                ++b;
            } else {
                pl.remove_points(b, 1);
            }
        } else {
            ++b;
        }
    }
    int n = pl.count();
    if (n < 3) return 0;
    Cpt& first = pl.points[0];
    Cpt& end = pl.points[n - 1];
    if (std::fabs(first.x - end.x) + std::fabs(first.y - end.y) < d / 3 && !end.has_bulge()) {
        first.bulge = 0;
        end = first;
        return 1;
    }
    return 0;
}

int arcs_to_points(Cpline& pl) {
    if (pl.points.empty()) return 0;
    pl.points[0].bulge = 0;
    int replaced = 0;
    for (int i = 1; i < pl.count(); ++i) {
        if (!pl.points[i].has_bulge()) continue;
        double cx, cy, sweep;
        pl.arc_of_segment(i, &cx, &cy, nullptr, &sweep);
        pl.set_bulge(i, 0);
        const Cpt s = pl.points[i - 1];
        insert_arc_chords(pl, i, cx, cy, s.x, s.y, sweep);
        replaced = 1;
    }
    if (replaced) drop_near_points(pl, 0.5 * theEngine.m_near_dist);
    return replaced;
}
