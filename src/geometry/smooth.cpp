// Smoothing, fitting and point insertion on one Cpline. Only the shrink to a mark line lives
// here so far; the engine-wide operations that call these are in src/operations/.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/pline.h"

int Cpline::shrink_to_center(double len) {
    if (points.empty()) return 0;  // no box, so no centre to shrink to
    calc_box(1);
    const double cx = (min_x + max_x) / 2, cy = (min_y + max_y) / 2;
    // A length this small means "as long as the path was wide or tall".
    if (len < 0.0006) len = std::max(max_x - min_x, max_y - min_y);
    clear();
    add_point(cx, cy - len / 2);
    add_point(cx, cy + len / 2);
    return 0;
}
