// Questions other operations ask of the whole drawing: does a segment cross a line, are two
// boxes apart, does a point lie inside a closed path. Per-polyline tests are in src/geometry/.
#include "engine/engine.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

int Cengine::segment_hits_any_pline(double x1, double y1, double x2, double y2) {
    for (auto& piece : m_pieces)
        for (auto& p : piece->plines) {
            Cpline& pl = *p;
            pl.calc_box(0);
            // A strict crossing needs overlapping boxes; the slack is the crossing test's own.
            if (seg_box_overlap(x1, y1, x2, y2, pl.min_x, pl.min_y, pl.max_x, pl.max_y, kCloseGap) == 0) continue;
            if (!pl.all_finite()) continue;
            if (pl.first_crossing(x1, y1, x2, y2, 1) != 0) return 1;
        }
    return 0;
}

int Cengine::boxes_apart(const Cpline& a, const Cpline& b, double d) const {
    return box_apart(a.min_x, a.min_y, a.max_x, a.max_y, b.min_x, b.min_y, b.max_x, b.max_y, d);
}

int Cengine::point_inside_any_pline(double x, double y) {
    for (auto& piece : m_pieces)
        for (auto& p : piece->plines) {
            Cpline& pl = *p;
            if (!pl.near_box(x, y, 0) || !pl.all_finite()) continue;
            if (pl.point_in_polygon(x, y) == 1) return 1;
        }
    return 0;
}

int Cengine::overshoot_hits(double px, double py, double ux, double uy, double len) {
    constexpr double kOwnSegments = 0.03;
    double ex = px + len * ux, ey = py + len * uy;
    if (point_inside_any_pline(ex, ey)) return 1;
    return segment_hits_any_pline(px + kOwnSegments * ux, py + kOwnSegments * uy, ex, ey);
}
