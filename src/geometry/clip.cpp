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

// Offsets add up to the miter limit times the delta to a coordinate: both stay far enough
// inside the range that every point the library makes still fits.
constexpr double kOffsetMiterLimit = 6.0;
constexpr double kOffsetArcTolerance = 0.25;  // grid units
constexpr double kOffsetLimit = kGridLimit / 16;

bool to_offset_grid(double mm, double origin, double units, ClipperLib::cInt* out) {
    double v = (mm - origin) * units;
    if (!std::isfinite(v) || std::fabs(v) >= kOffsetLimit) return false;
    *out = static_cast<ClipperLib::cInt>(v);  // truncated toward zero
    return true;
}

std::vector<Cpt> from_grid(const ClipperLib::Path& path, const ClipGrid& g) {
    std::vector<Cpt> pts;
    pts.reserve(path.size() + 1);
    for (const ClipperLib::IntPoint& q : path)
        pts.emplace_back(static_cast<double>(q.X) / g.units + g.ox, static_cast<double>(q.Y) / g.units + g.oy);
    return pts;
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

int clip_offset(const std::vector<ClipOffsetPath>& paths, int join_type, double delta_mm, const ClipGrid& grid,
                int result_mode, std::vector<std::vector<Cpt>>* out) {
    out->clear();
    if (join_type < 0 || join_type > 2 || (result_mode != 0 && result_mode != 1)) return 1;
    const double delta = delta_mm * grid.units;
    if (!std::isfinite(delta) || std::fabs(delta) >= kOffsetLimit) return 1;
    try {
        ClipperLib::ClipperOffset co(2.0, kOffsetArcTolerance);
        co.MiterLimit = kOffsetMiterLimit;
        for (const ClipOffsetPath& p : paths) {
            if (p.end_type < 0 || p.end_type > 4) return 1;
            // The library keeps a copy: each path is freed once added, so the memory it took
            // is there again for the library's own work on a large path.
            ClipperLib::Path path;
            path.reserve(p.points->size());
            for (const Cpt& v : *p.points) {
                ClipperLib::IntPoint q;
                if (!to_offset_grid(v.x, grid.ox, grid.units, &q.X) || !to_offset_grid(v.y, grid.oy, grid.units, &q.Y))
                    return 1;
                path.push_back(q);
            }
            co.AddPath(path, static_cast<ClipperLib::JoinType>(join_type), static_cast<ClipperLib::EndType>(p.end_type));
        }
        if (result_mode == 0) {
            ClipperLib::Paths res;
            co.Execute(res, delta);
            out->reserve(res.size());
            for (const ClipperLib::Path& r : res) out->push_back(from_grid(r, grid));
        } else {
            ClipperLib::PolyTree tree;
            co.Execute(tree, delta);
            if (tree.Total() == 0) return 0;
            for (ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext())
                if (!node->IsHole()) out->push_back(from_grid(node->Contour, grid));
        }
    } catch (const std::exception&) {
        out->clear();
        return 1;
    }
    return 0;
}

int clip_boolean(const std::vector<ClipBoolPath>& paths, int operation, int fill, int tree, const ClipGrid& grid,
                 std::vector<ClipBoolResult>* out) {
    out->clear();
    static const ClipperLib::ClipType kTypes[3] = {ClipperLib::ctIntersection, ClipperLib::ctUnion,
                                                   ClipperLib::ctDifference};
    if (operation < 0 || operation > 2 || (fill != 0 && fill != 1)) return 1;
    const ClipperLib::PolyFillType ft = fill ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
    try {
        ClipperLib::Clipper c;
        ClipperLib::Path path;
        for (const ClipBoolPath& p : paths) {
            if (!p.subject && !p.closed) return 1;
            path.clear();
            path.reserve(p.points->size());
            for (const Cpt& v : *p.points) {
                ClipperLib::IntPoint q;
                if (!to_grid(v.x - grid.ox, grid.units, &q.X) || !to_grid(v.y - grid.oy, grid.units, &q.Y)) {
                    out->clear();
                    return 1;
                }
                path.push_back(q);
            }
            // The library passes over a path too short for its kind; that is no failure.
            c.AddPath(path, p.subject ? ClipperLib::ptSubject : ClipperLib::ptClip, p.closed != 0);
        }
        if (tree) {
            ClipperLib::PolyTree res;
            if (!c.Execute(kTypes[operation], res, ft, ft)) return 1;
            out->reserve(static_cast<size_t>(res.Total()));
            for (ClipperLib::PolyNode* node = res.GetFirst(); node; node = node->GetNext())
                out->push_back({from_grid(node->Contour, grid), node->IsOpen() ? 1 : 0});
        } else {
            ClipperLib::Paths res;
            if (!c.Execute(kTypes[operation], res, ft, ft)) return 1;
            out->reserve(res.size());
            for (const ClipperLib::Path& r : res) out->push_back({from_grid(r, grid), 0});
        }
    } catch (const std::exception&) {
        out->clear();
        return 1;
    }
    return 0;
}
