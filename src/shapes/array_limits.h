// What array copies share: the vertex budget every way of making copies answers to, and the
// turn kinds a copy can take about the cell centre.
#pragma once

#include <memory>
#include <vector>

#include "geometry/path_group.h"

namespace vorn {

// Vertices all copies together may hold: a count of copies from a fill of a tiny piece, a
// flow or a search would otherwise ask for gigabytes before anything is drawn.
constexpr double kMaxArrayPoints = 50'000'000;

inline double points_of(const std::vector<std::unique_ptr<Cpiece>>& pieces) {
    double n = 0;
    for (const auto& p : pieces) n += p->count_points();
    return n;
}

// True when `copies` copies of `points` vertices stay within the budget.
inline bool array_fits(double copies, double points) {
    return copies >= 0 && copies * points <= kMaxArrayPoints;
}

// Turn kinds 1 rotation by half a turn, 2 mirror across y = cy, 3 mirror across x = cx.
inline void apply_turn(Cpiece& p, int kind, double cx, double cy) {
    // Kept at the value stored arrays were laid out with.
    constexpr double kHalfTurn = 3.1415926535898;
    if (kind == 1) p.rotate(cx, cy, kHalfTurn);
    else if (kind == 2) p.mirror_x(0, cy);
    else if (kind == 3) p.mirror_y(0, cx);
}

}  // namespace vorn
