// The one door to the clipping library: paths cross into its integer grid here and nowhere
// else, with the range checked and the library's exceptions caught.
#pragma once

#include <vector>

#include "geometry/pt.h"

// Point in polygon on the grid of `units_per_mm` (coordinates truncated toward zero, bulges
// ignored): *answer is 1 inside, -1 on the outline, 0 outside. Returns 0, or 1 with *answer 0
// when a coordinate does not fit the grid (or is not a number).
int clip_point_in_polygon(const std::vector<Cpt>& path, double x, double y, double units_per_mm, int* answer);
