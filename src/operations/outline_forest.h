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
// vertex), whose answers a caller must test. No answer where two lines cross, touch or share a
// point, where a line repeats a point or has fewer than two, or where a stop is asked: then a test of each pair must decide.
struct OutlineForest {
    std::vector<int> parent;
    std::vector<std::pair<int, int>> near;  // the lower line first
};
std::optional<OutlineForest> outline_forest(const std::vector<ForestLine>& lines, double apart);
