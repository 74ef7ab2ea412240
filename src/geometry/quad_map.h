// Carrying a point from one quadrilateral onto another by scaling, corner-angle corrections
// and a final turn: the approximation of a projective map the camera corrections use.
#pragma once

// Corners run round the figure: 0 to 1 along X, 1 to 2 along Y, 3 opposite 1.
// 1 when the pair cannot be mapped (an edge shorter than 1e-7, three corners in a line, a
// corner step dividing by zero); the point is then left as it was. Otherwise 0 and (x, y)
// replaced by its image; a point that is no number stays as it was and also answers 1.
int map_quad_point(double& x, double& y, const double src_x[4], const double src_y[4], const double dst_x[4],
                   const double dst_y[4]);

// 1 when the four corners make a usable quadrilateral: finite, no edge shorter than 1e-7 and
// no three consecutive corners in a line.
int quad_usable(const double x[4], const double y[4]);
