// The measure both gap linkings (inside a piece and across the drawing) choose a partner by.
#pragma once

#include <algorithm>
#include <cmath>

#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/pline.h"

struct LinkGap {
    double gap;   // from m's joining end to o's
    double turn;  // radians the cut turns through at the join
};

// Join types: 0 m's end to o's start, 1 m's end to o's end, any other m's start to o's start. Ends that
// nearly meet (gap below near) turn once, from m's last direction into o's; a real gap turns
// into the gap and out of it, and the larger of the two counts. Both have two points or more.
// The same, o given by the joining end (cx, cy) and the point (dx, dy) next to it: all it reads of o.
inline LinkGap link_gap(int type, const Cpline& m, double cx, double cy, double dx, double dy, double near) {
    auto turn = [](double ux, double uy, double vx, double vy) { return std::fabs(vec_angle_between(ux, uy, vx, vy)); };
    const int n = m.count();
    // From a (the point before the end) through the end b, into c and on to d.
    Cpt a, b;
    if (type != 0 && type != 1) a = m.points[1], b = m.points[0];
    else a = m.points[n - 2], b = m.points[n - 1];
    const double g = dist(b.x, b.y, cx, cy);
    const double t = g < near ? turn(b.x - a.x, b.y - a.y, dx - cx, dy - cy)
                              : std::max(turn(b.x - a.x, b.y - a.y, cx - b.x, cy - b.y),
                                         turn(cx - b.x, cy - b.y, dx - cx, dy - cy));
    return {g, t};
}
inline LinkGap link_gap(int type, const Cpline& m, const Cpline& o, double near) {
    const int k = o.count();
    const Cpt& c = type == 1 ? o.points[k - 1] : o.points[0];
    const Cpt& d = type == 1 ? o.points[k - 2] : o.points[1];
    return link_gap(type, m, c.x, c.y, d.x, d.y, near);
}
