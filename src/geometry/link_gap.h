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
inline LinkGap link_gap(int type, const Cpline& m, const Cpline& o, double near) {
    auto turn = [](double ux, double uy, double vx, double vy) { return std::fabs(vec_angle_between(ux, uy, vx, vy)); };
    const int n = m.count(), k = o.count();
    // From a (the point before the end) through the end b, into c and on to d.
    Cpt a, b, c, d;
    if (type != 0 && type != 1) a = m.points[1], b = m.points[0];
    else a = m.points[n - 2], b = m.points[n - 1];
    if (type == 1) c = o.points[k - 1], d = o.points[k - 2];
    else c = o.points[0], d = o.points[1];
    const double g = dist(b.x, b.y, c.x, c.y);
    const double t = g < near ? turn(b.x - a.x, b.y - a.y, d.x - c.x, d.y - c.y)
                              : std::max(turn(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y),
                                         turn(c.x - b.x, c.y - b.y, d.x - c.x, d.y - c.y));
    return {g, t};
}
