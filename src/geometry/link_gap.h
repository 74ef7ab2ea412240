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
// From a (the point before m's joining end) through that end b, into o's joining end c = (cx, cy)
// and on to the point d = (dx, dy) next to it: all it reads of either (of a and b only x and y).
template <class Pt>
inline LinkGap link_gap(const Pt& a, const Pt& b, double cx, double cy, double dx, double dy, double near) {
    auto turn = [](double ux, double uy, double vx, double vy) { return std::fabs(vec_angle_between(ux, uy, vx, vy)); };
    const double g = dist(b.x, b.y, cx, cy);
    const double t = g < near ? turn(b.x - a.x, b.y - a.y, dx - cx, dy - cy)
                              : std::max(turn(b.x - a.x, b.y - a.y, cx - b.x, cy - b.y),
                                         turn(cx - b.x, cy - b.y, dx - cx, dy - cy));
    return {g, t};
}
// The same, m given whole and o by its joining end (cx, cy) and the point (dx, dy) next to it.
inline LinkGap link_gap(int type, const Cpline& m, double cx, double cy, double dx, double dy, double near) {
    const int n = m.count();
    if (type != 0 && type != 1) return link_gap(m.points[1], m.points[0], cx, cy, dx, dy, near);
    return link_gap(m.points[n - 2], m.points[n - 1], cx, cy, dx, dy, near);
}
// The same, m given by a and b, o whole.
template <class Pt>
inline LinkGap link_gap(int type, const Pt& a, const Pt& b, const Cpline& o, double near) {
    const int k = o.count();
    const Cpt& c = type == 1 ? o.points[k - 1] : o.points[0];
    const Cpt& d = type == 1 ? o.points[k - 2] : o.points[1];
    return link_gap(a, b, c.x, c.y, d.x, d.y, near);
}
inline LinkGap link_gap(int type, const Cpline& m, const Cpline& o, double near) {
    const int n = m.count();
    if (type != 0 && type != 1) return link_gap(type, m.points[1], m.points[0], o, near);
    return link_gap(type, m.points[n - 2], m.points[n - 1], o, near);
}
