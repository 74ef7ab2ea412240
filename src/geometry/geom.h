// Free geometry on plain doubles: distances to lines and segments, crossings, boxes, moving a
// point along or across a direction, corner offsets and fillets, circles, Bezier points,
// mirroring and the perspective map. Arcs and vector primitives are in arc.h.
#pragma once

double dist_point_line(double px, double py, double ax, double ay, double bx, double by);
double dist_point_seg(double px, double py, double ax, double ay, double bx, double by);
int point_near_seg(double px, double py, double ax, double ay, double bx, double by, double tol);
int point_in_box(double px, double py, double ax, double ay, double bx, double by);
int box_overlap(double min_x1, double min_y1, double max_x1, double max_y1, double min_x2, double min_y2,
                double max_x2, double max_y2, double tol);
int box_apart(double min_x1, double min_y1, double max_x1, double max_y1, double min_x2, double min_y2,
              double max_x2, double max_y2, double tol);
int seg_box_overlap(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                    double tol);
// Crossing or touching (a T counts), and strict crossing; shared end points are neither.
int seg_touch(double px1, double py1, double px2, double py2, double qx1, double qy1, double qx2, double qy2);
int seg_cross(double px1, double py1, double px2, double py2, double qx1, double qy1, double qx2, double qy2);
// 1 when segment Q1Q2 reaches the line AB at B or beyond it in the direction A->B.
int seg_line_cross(double ax, double ay, double bx, double by, double qx1, double qy1, double qx2, double qy2);
// Crossing of line AB with line CD written over B; 1 and B unchanged when parallel or at A.
int line_cross(double ax, double ay, double& bx, double& by, double cx, double cy, double dx, double dy);

int extend_point(double ax, double ay, double& px, double& py, double d);
int set_point_dist(double ax, double ay, double& px, double& py, double len);
int move_along(double& px, double& py, double dx, double dy, double d);
int perp_offset_left(double& px, double& py, double ax, double ay, double d);
int perp_offset_right(double& px, double& py, double ax, double ay, double d);
int corner_offset_left(double x1, double y1, double& px, double& py, double x2, double y2, double d);
int corner_offset_right(double x1, double y1, double& px, double& py, double x2, double y2, double d);

// Corner roundings: on 0 the ends become the tangent points and the corner the arc centre.
// 1: the corner is nearly straight (above 176 degrees); 2: refused (legs too short).
int fillet_by_length(double& x1, double& y1, double& cx, double& cy, double& x2, double& y2, double t);
int fillet_by_lengths(double& x1, double& y1, double& cx, double& cy, double& x2, double& y2, double e1,
                      double e2);
int fillet_by_radius(double& x1, double& y1, double& cx, double& cy, double& x2, double& y2, double r);

int circle_3pt(double x1, double y1, double x2, double y2, double x3, double y3, double& r, double& cx,
               double& cy);
int mirror_point(double& px, double& py, double ax, double ay, double bx, double by);
int bezier2_point(double& x, double& y, double t, double x1, double y1, double x2, double y2, double x3,
                  double y3);
int bezier3_point(double& x, double& y, double t, double x1, double y1, double x2, double y2, double x3,
                  double y3, double x4, double y4);

// Projective map: u = (c0 x + c1 y + c2) / (c6 x + c7 y + c8), v likewise with c3..c5; c8 = 1.
int perspective_solve(const double x[4], const double y[4], const double u[4], const double v[4], double c[9]);
int perspective_apply(double x, double y, const double c[9], double& u, double& v);
// Gaussian elimination on rows of 9 doubles (coefficients and right-hand side).
int solve_linear(double* m, int rows, int vars, double* solution);
