// Which closed polyline each polyline lies directly inside, for drawings whose polylines keep
// apart: one plane sweep instead of a containment test for every pair of nested outlines.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "geometry/pt.h"

// A polyline as the sweep reads it: its points (bulges are not read, as the hit tests' grid does
// not) and whether it is a closed outline whose last point is its first.
struct ForestLine {
    const std::vector<Cpt>* points;
    bool closed;
};

// For each line, the closed line it lies directly inside (the innermost holding it), or -1, and
// the pairs of lines that come nearer than `apart` where the sweep looks (its neighbours at each
// vertex), whose answers a caller must test. Lines that cross, touch or share a point with
// another, lines of fewer than two points and outlines of no area are set aside: only their
// leftmost points are placed, and a caller must test what holds them and what they hold. No
// answer where more than a thirty-second of the lines are set aside, or where a stop is asked.
struct OutlineForest {
    std::vector<int> parent;
    std::vector<std::pair<int, int>> near;  // the lower line first
    std::vector<char> aside;
};
std::optional<OutlineForest> outline_forest(const std::vector<ForestLine>& lines, double apart);
