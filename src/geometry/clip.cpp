// Conversions to and from the clipping library's integer grid and the calls made through it.
#include "geometry/clip.h"

#include <cmath>
#include <exception>

#include <clipper.hpp>

namespace {

// Differences of two grid values must fit 64 bits inside the library: the range it accepts.
constexpr double kGridLimit = static_cast<double>(ClipperLib::hiRange);

bool to_grid(double mm, double units, ClipperLib::cInt* out) {
    double v = mm * units;
    if (!std::isfinite(v) || std::fabs(v) >= kGridLimit) return false;
    *out = static_cast<ClipperLib::cInt>(v);  // truncated toward zero, as stored jobs were hit-tested
    return true;
}

}  // namespace

int clip_point_in_polygon(const std::vector<Cpt>& path, double x, double y, double units_per_mm, int* answer) {
    *answer = 0;
    ClipperLib::IntPoint pt;
    if (!to_grid(x, units_per_mm, &pt.X) || !to_grid(y, units_per_mm, &pt.Y)) return 1;
    ClipperLib::Path poly;
    poly.reserve(path.size());
    for (const Cpt& p : path) {
        ClipperLib::IntPoint q;
        if (!to_grid(p.x, units_per_mm, &q.X) || !to_grid(p.y, units_per_mm, &q.Y)) return 1;
        poly.push_back(q);
    }
    try {
        *answer = ClipperLib::PointInPolygon(pt, poly);
    } catch (const std::exception&) {
        *answer = 0;
        return 1;
    }
    return 0;
}
