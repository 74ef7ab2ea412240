// Vector primitives and the arcs of bulge segments: bulge to centre and back, the box of an
// arc, distance to an arc, arc against axis segments. Lines and corners are in geom.h.
#pragma once

#include <cmath>

// Inline: the clean-up and reading passes call these once or twice per vertex.
inline double dist2(double x1, double y1, double x2, double y2) {
    return (y2 - y1) * (y2 - y1) + (x2 - x1) * (x2 - x1);
}
inline double dist(double x1, double y1, double x2, double y2) { return std::sqrt(dist2(x1, y1, x2, y2)); }
inline double vec_len(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }
// atan2 in (-pi, pi]; NO_ANGLE for a vector shorter than 1e-7.
double vec_angle(double dx, double dy);
// Signed turn from a to b in [-pi, pi] (opposite vectors give +pi); NO_ANGLE when either is short.
double vec_angle_between(double ax, double ay, double bx, double by);
// The cosine of the turn from a to b of lengths la and lb, clamped to [-1, 1]: vec_angle_between
// takes its acos and signs it by the cross product; at exactly 1 the turn is exactly 0.
inline double vec_turn_cos(double ax, double ay, double bx, double by, double la, double lb) {
    double c = (ax * bx + ay * by) / (la * lb);
    return c < -1.0 ? -1.0 : 1.0 < c ? 1.0 : c;  // as std::clamp, a NaN passes through
}
// Counter-clockwise; quarter and half turns are exact.
int rotate_vec(double& x, double& y, double angle);
int rotate_point(double& x, double& y, double cx, double cy, double angle);

// Centre, radius and sweep of the arc from (x1, y1) to (x2, y2) with this bulge; each output
// is written only when given (the centre only with both). 1 and nothing written for a bulge
// below 1e-7 in magnitude.
int bulge_to_arc(double x1, double y1, double x2, double y2, double bulge, double* cx = nullptr,
                 double* cy = nullptr, double* radius = nullptr, double* sweep = nullptr);
// The bulge of the arc from start through a middle point to end about the centre.
double arc_to_bulge(double x1, double y1, double xm, double ym, double x2, double y2, double cx, double cy);
// Box of one arc segment, end points included.
int bulge_arc_box(double x1, double y1, double x2, double y2, double bulge, double& min_x, double& min_y,
                  double& max_x, double& max_y);
double dist_point_arc(double px, double py, double x1, double y1, double x2, double y2, double bulge);
// 1 when the arc (centre, radius, start angle, signed sweep) meets the horizontal segment at y
// from xa to xb, or the vertical one at x from ya to yb; touching at an end angle counts.
int arc_hits_hseg(double cx, double cy, double r, double start, double sweep, double y, double xa, double xb);
int arc_hits_vseg(double cx, double cy, double r, double start, double sweep, double x, double ya, double yb);
// 1 when the whole arc lies in the rectangle (corners in any order, edges included).
int arc_in_box(double x1, double y1, double x2, double y2, double bulge, double bx1, double by1, double bx2,
               double by2);

// Number of chords for flattening an arc of radius r and this sweep: finer for larger radii
// and for a smaller near distance, never below 6. radius_factor scales r (the import scale).
int arc_segment_count(double r, double sweep, double radius_factor, double near_dist);
