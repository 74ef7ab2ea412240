// Conversions to and from the clipping library's integer grid and the calls made through it.
#include "geometry/clip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <numeric>

#include <clipper.hpp>

#include "platform/parallel.h"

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

// An offset's path on its grid; false when a point is off it.
bool to_offset_path(const std::vector<Cpt>& pts, const ClipGrid& g, ClipperLib::Path* out) {
    out->clear();
    out->reserve(pts.size());
    for (const Cpt& v : pts) {
        ClipperLib::IntPoint q;
        if (!to_offset_grid(v.x, g.ox, g.units, &q.X) || !to_offset_grid(v.y, g.oy, g.units, &q.Y)) return false;
        out->push_back(q);
    }
    return true;
}

// A boolean's path on its grid (the origin taken off first); false when a point is off it.
bool to_bool_grid(const std::vector<Cpt>& pts, const ClipGrid& g, ClipperLib::Path* out) {
    out->clear();
    out->reserve(pts.size());
    for (const Cpt& v : pts) {
        ClipperLib::IntPoint q;
        if (!to_grid(v.x - g.ox, g.units, &q.X) || !to_grid(v.y - g.oy, g.units, &q.Y)) return false;
        out->push_back(q);
    }
    return true;
}

Cpt from_grid_point(const ClipperLib::IntPoint& q, const ClipGrid& g) {
    return {static_cast<double>(q.X) / g.units + g.ox, static_cast<double>(q.Y) / g.units + g.oy};
}

std::vector<Cpt> from_grid(const ClipperLib::Path& path, const ClipGrid& g) {
    std::vector<Cpt> pts;
    pts.reserve(path.size() + 1);
    for (const ClipperLib::IntPoint& q : path) pts.push_back(from_grid_point(q, g));
    return pts;
}


// ---- inward offsets of convex outlines ----
// The library offsets a closed path by shifting each edge along its normal and, at every corner
// the offset turns into (each corner of an inward offset of a convex outline), adding a little
// loop through the corner itself; a sweep then unites the path and cuts the loops away. On a
// round outline that is three points and a crossing for every vertex, most of the offset's
// time. The loops are known before the sweep: where no edge is swallowed and the corners'
// mitre points make one convex turn, every loop lies in the wedge beyond its corner, outside
// that polygon, and the union is the polygon of mitre points. Anything else (an outward
// corner, a swallowed edge, a turn lost to rounding) goes to the library.

using ClipperLib::cInt;
using ClipperLib::IntPoint;
using Wide = __int128;  // exact products of grid differences, which may pass 64 bits

// The library's rounding of a double to the grid: halves away from zero.
cInt round_grid(double v) { return static_cast<cInt>(v < 0 ? v - 0.5 : v + 0.5); }

struct Unit {
    double x = 0, y = 0;
};

// The unit normal to the right of a -> b (outward on an anticlockwise outline), as the library
// makes it.
Unit edge_normal(const IntPoint& a, const IntPoint& b) {
    const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
    const double f = 1.0 / std::sqrt(dx * dx + dy * dy);
    return {dy * f, -dx * f};
}

// > 0 when c lies to the left of a -> b, 0 on its line.
Wide grid_turn(const IntPoint& a, const IntPoint& b, const IntPoint& c) {
    return static_cast<Wide>(b.X - a.X) * (c.Y - a.Y) - static_cast<Wide>(b.Y - a.Y) * (c.X - a.X);
}

Wide dot(const IntPoint& a, const IntPoint& b, const IntPoint& c, const IntPoint& d) {
    return static_cast<Wide>(b.X - a.X) * (d.X - c.X) + static_cast<Wide>(b.Y - a.Y) * (d.Y - c.Y);
}

// The library's closed path as it keeps it: the closing repeats and consecutive repeats
// dropped, turned anticlockwise (positive area) when it was not.
ClipperLib::Path kept_outline(const ClipperLib::Path& src) {
    size_t high = src.size();
    while (high > 1 && src[high - 1] == src[0]) --high;
    ClipperLib::Path p;
    p.reserve(high);
    for (size_t i = 0; i < high; ++i)
        if (p.empty() || p.back() != src[i]) p.push_back(src[i]);
    if (p.size() >= 3 && ClipperLib::Area(p) < 0) std::reverse(p.begin(), p.end());
    return p;
}

// The polygon without its repeats and its vertices in line with their neighbours (as the
// library's results drop them); false when it is not convex, wound once.
bool convex_once(const ClipperLib::Path& v, ClipperLib::Path* poly) {
    poly->clear();
    poly->reserve(v.size());
    for (size_t j = 0; j < v.size(); ++j) {
        const IntPoint& prev = poly->empty() ? v.back() : poly->back();
        const IntPoint& next = v[(j + 1) % v.size()];
        if (v[j] == prev) continue;
        const Wide t = grid_turn(prev, v[j], next);
        if (t < 0) return false;
        if (t == 0) {
            if (dot(prev, v[j], v[j], next) < 0) return false;  // a spike
            continue;
        }
        poly->push_back(v[j]);
    }
    const size_t m = poly->size();
    if (m < 3) return false;
    // Every turn to the left, and the sides' way passes east once: one turn in all.
    int rounds = 0;
    for (size_t j = 0; j < m; ++j) {
        const IntPoint& a = (*poly)[(j + m - 1) % m];
        const IntPoint& b = (*poly)[j];
        const IntPoint& c = (*poly)[(j + 1) % m];
        if (grid_turn(a, b, c) <= 0) return false;
        if (b.Y < a.Y && c.Y >= b.Y) ++rounds;
    }
    return rounds == 1;
}

// The inward offset by delta (< 0, grid units) of one closed outline, into *out; false when
// the outline is not one this shortcut knows the library's answer for.
bool convex_inward_offset(const ClipperLib::Path& src, double delta, ClipperLib::Path* out) {
    const ClipperLib::Path p = kept_outline(src);
    const size_t n = p.size();
    if (n < 3 || !(delta < 0)) return false;
    std::vector<Unit> normals(n);
    for (size_t j = 0; j < n; ++j) normals[j] = edge_normal(p[j], p[(j + 1) % n]);
    ClipperLib::Path v(n);
    for (size_t j = 0, k = n - 1; j < n; k = j++) {
        const Unit& a = normals[k];
        const Unit& b = normals[j];
        const double sin_a = a.x * b.y - b.x * a.y, cos_a = a.x * b.x + a.y * b.y;
        // A corner the offset turns into, or one that turns too little for the library to join.
        const bool slight = std::fabs(sin_a * delta) < 1.0 && cos_a > 0;
        if (!slight && !(sin_a * delta < 0)) return false;
        // The mitre point, |delta| from both edges' lines; a corner turning nearly a half turn
        // has none worth taking.
        if (!(1 + cos_a > 1e-6)) return false;
        const double f = delta / (1 + cos_a);
        v[j] = {round_grid(static_cast<double>(p[j].X) + (a.x + b.x) * f),
                round_grid(static_cast<double>(p[j].Y) + (a.y + b.y) * f)};
    }
    // Each side keeps the way of its edge: a side turned back is an edge the offset swallowed.
    for (size_t j = 0, k = n - 1; j < n; k = j++)
        if (dot(v[k], v[j], p[k], p[j]) < 0) return false;
    return convex_once(v, out);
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

namespace {

// Grid coordinates below this multiply exactly in 64 bits (and in a double's 53).
constexpr long long kExactGrid = 1LL << 25;

// The vote of one edge a -> b for a point, as the library's point-in-polygon counts it: -1 the
// point lies on the edge, 1 the ray toward +x crosses it, 0 neither. The library's answer is
// -1 when any edge says so, else the parity of the crossings, whatever the edges' order. Read
// for every edge of a point's band, it is kept inline: a call cost about as much as the vote.
[[gnu::always_inline]] inline int edge_vote(long long ax, long long ay, long long bx, long long by, long long px,
                                            long long py) {
    if (by == py && (bx == px || (ay == py && ((bx > px) == (ax < px))))) return -1;
    if ((ay < py) == (by < py)) return 0;
    if (ax >= px && bx > px) return 1;
    if (ax < px && bx <= px) return 0;
    // The library's own sign of the cross product, in doubles, so that the answers agree.
    const double d = static_cast<double>(ax - px) * static_cast<double>(by - py) -
                     static_cast<double>(bx - px) * static_cast<double>(ay - py);
    if (d == 0) return -1;
    return (d > 0) == (by > ay) ? 1 : 0;
}

}  // namespace

ClipOutline::ClipOutline(const std::vector<Cpt>& path, double units_per_mm) : units_(units_per_mm) {
    std::vector<ClipperLib::IntPoint> poly;
    poly.reserve(path.size());
    for (const Cpt& p : path) {
        ClipperLib::IntPoint q;
        if (!to_grid(p.x, units_, &q.X) || !to_grid(p.y, units_, &q.Y)) return;
        poly.push_back(q);
    }
    ok_ = true;
    const size_t n = poly.size();
    if (n < 3) return;  // the library calls fewer than three points outside
    std::vector<Edge> edges;
    edges.reserve(n);
    long long lo = poly[0].Y, hi = poly[0].Y;
    for (size_t i = 0; i < n; ++i) {
        const ClipperLib::IntPoint& a = poly[i];
        const ClipperLib::IntPoint& b = poly[i + 1 == n ? 0 : i + 1];
        edges.push_back({a.X, a.Y, b.X, b.Y});
        lo = std::min(lo, a.Y), hi = std::max(hi, a.Y);
    }
    y0_ = lo;
    small_ = std::all_of(poly.begin(), poly.end(), [](const ClipperLib::IntPoint& q) {
        return std::llabs(q.X) < kExactGrid && std::llabs(q.Y) < kExactGrid;
    });
    // About one band per edge; fewer where edges span so many bands that filing them would
    // cost more than reading the outline whole a few times.
    const __int128 span = static_cast<__int128>(hi) - lo + 1;
    for (size_t bands = std::max<size_t>(1, n);; bands = std::max<size_t>(1, bands / 4)) {
        band_height_ = static_cast<long long>((span + static_cast<__int128>(bands) - 1) / static_cast<__int128>(bands));
        band_inverse_ = 1.0 / static_cast<double>(band_height_);
        // Both lie within the grid's range, a quarter of the type's: the difference fits.
        const auto band = [&](long long y) { return static_cast<size_t>((y - y0_) / band_height_); };
        size_t entries = 0;
        for (const Edge& e : edges) entries += band(std::max(e.ay, e.by)) - band(std::min(e.ay, e.by)) + 1;
        if (entries > 8 * n + 64 && bands > 1) continue;
        const size_t count = band(hi) + 1;
        band_start_.assign(count + 1, 0);
        for (const Edge& e : edges)
            for (size_t b = band(std::min(e.ay, e.by)), last = band(std::max(e.ay, e.by)); b <= last; ++b)
                ++band_start_[b + 1];
        for (size_t b = 0; b < count; ++b) band_start_[b + 1] += band_start_[b];
        // Each band keeps its own copies of its edges, in the outline's order, so that a point's
        // test reads one run of memory; an outline near the origin keeps them in 32 bits.
        const auto file = [&](auto& out) {
            using Side = decltype(out[0].ax);
            out.resize(entries);
            std::vector<int> fill(band_start_.begin(), band_start_.end() - 1);
            for (const Edge& e : edges)
                for (size_t b = band(std::min(e.ay, e.by)), last = band(std::max(e.ay, e.by)); b <= last; ++b)
                    out[fill[b]++] = {static_cast<Side>(e.ax), static_cast<Side>(e.ay), static_cast<Side>(e.bx),
                                      static_cast<Side>(e.by)};
        };
        if (small_) file(small_edges_);
        else file(wide_edges_);
        if (small_) {
            first_start_.assign(count + 1, 0);
            for (const Edge& e : edges) ++first_start_[band(std::min(e.ay, e.by)) + 1];
            for (size_t b = 0; b < count; ++b) first_start_[b + 1] += first_start_[b];
            first_edges_.resize(n);
            std::vector<int> fill(first_start_.begin(), first_start_.end() - 1);
            for (const Edge& e : edges)
                first_edges_[fill[band(std::min(e.ay, e.by))]++] = {
                    static_cast<int32_t>(e.ax), static_cast<int32_t>(e.ay), static_cast<int32_t>(e.bx),
                    static_cast<int32_t>(e.by)};
        }
        return;
    }
}

int ClipOutline::locate(double x, double y) const {
    ClipperLib::IntPoint pt;
    if (!ok_ || !to_grid(x, units_, &pt.X) || !to_grid(y, units_, &pt.Y)) return 0;
    if (band_start_.empty() || pt.Y < y0_) return 0;
    // Both lie within the grid's range, a quarter of the type's: the difference fits.
    const long long b = grid_quotient(pt.Y - y0_, band_height_, band_inverse_);
    if (b + 1 >= static_cast<long long>(band_start_.size())) return 0;
    const auto votes = [&](const auto& edges) {
        int inside = 0;
        for (int k = band_start_[static_cast<size_t>(b)], end = band_start_[static_cast<size_t>(b) + 1]; k < end; ++k) {
            const auto& e = edges[k];
            const int v = edge_vote(e.ax, e.ay, e.bx, e.by, pt.X, pt.Y);
            if (v < 0) return -1;
            inside ^= v;
        }
        return inside;
    };
    return small_ ? votes(small_edges_) : votes(wide_edges_);
}

bool ClipOutline::one_answer_in(double x0, double y0, double x1, double y1) const {
    ClipperLib::IntPoint lo, hi;
    if (!ok_ || !to_grid(x0, units_, &lo.X) || !to_grid(y0, units_, &lo.Y) || !to_grid(x1, units_, &hi.X) ||
        !to_grid(y1, units_, &hi.Y) || lo.X > hi.X || lo.Y > hi.Y)
        return false;
    if (band_start_.empty()) return true;
    if (!small_ || std::llabs(lo.X) >= kExactGrid || std::llabs(lo.Y) >= kExactGrid ||
        std::llabs(hi.X) >= kExactGrid || std::llabs(hi.Y) >= kExactGrid)
        return false;
    // The crossings an edge adds to a point's count change only where a point crosses the edge:
    // a rectangle no edge meets lies wholly inside or wholly outside.
    const long long bands = static_cast<long long>(band_start_.size()) - 1;
    const long long b0 = lo.Y < y0_ ? 0 : grid_quotient(lo.Y - y0_, band_height_, band_inverse_);
    const long long b1 =
        hi.Y < y0_ ? -1 : std::min<long long>(bands - 1, grid_quotient(hi.Y - y0_, band_height_, band_inverse_));
    if (b0 > b1) return true;
    const auto meets = [&](const SmallEdge& s) {
        const Edge e{s.ax, s.ay, s.bx, s.by};
        if (std::max(e.ax, e.bx) < lo.X || std::min(e.ax, e.bx) > hi.X || std::max(e.ay, e.by) < lo.Y ||
            std::min(e.ay, e.by) > hi.Y)
            return false;
        const long long dx = e.bx - e.ax, dy = e.by - e.ay;
        int above = 0, below = 0;
        for (const long long px : {lo.X, hi.X})
            for (const long long py : {lo.Y, hi.Y}) {
                const long long c = dx * (py - e.ay) - dy * (px - e.ax);
                above += c > 0;
                below += c < 0;
            }
        return above < 4 && below < 4;
    };
    // Every edge that reaches band b0 is among its edges; the others that reach b1 begin above.
    const auto b = [](long long v) { return static_cast<size_t>(v); };
    for (int k = band_start_[b(b0)], end = band_start_[b(b0) + 1]; k < end; ++k)
        if (meets(small_edges_[k])) return false;
    for (int k = first_start_[b(b0) + 1], end = first_start_[b(b1) + 1]; k < end; ++k)
        if (meets(first_edges_[k])) return false;
    return true;
}

int clip_convex_inward(const std::vector<Cpt>& path, double delta_mm, const ClipGrid& grid, std::vector<Cpt>* out) {
    out->clear();
    const double delta = delta_mm * grid.units;
    if (!std::isfinite(delta) || std::fabs(delta) >= kOffsetLimit) return 1;
    ClipperLib::Path p, inward;
    if (!to_offset_path(path, grid, &p) || !convex_inward_offset(p, delta, &inward)) return 1;
    *out = from_grid(inward, grid);
    return 0;
}

int clip_offset(const std::vector<ClipOffsetPath>& paths, int join_type, double delta_mm, const ClipGrid& grid,
                int result_mode, std::vector<std::vector<Cpt>>* out, int plain) {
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
            if (!to_offset_path(*p.points, grid, &path)) return 1;
            // A lone closed outline offset inward: every join type gives its inside corners
            // the same loop, so the shortcut serves them all.
            ClipperLib::Path inward;
            if (!plain && paths.size() == 1 && p.end_type == 0 && convex_inward_offset(path, delta, &inward)) {
                out->push_back(from_grid(inward, grid));
                return 0;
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
            if (!to_bool_grid(*p.points, grid, &path)) {
                out->clear();
                return 1;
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

namespace {

struct GridBox {
    cInt x0, y0, x1, y1;
    bool overlaps(const GridBox& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
};

GridBox segment_box(const IntPoint& a, const IntPoint& b) {
    return {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// The library sorts its edges by where they cross each scan line, rounded to the grid: a line
// kept this many units from every clip edge, across and along, never meets one in its sweep.
constexpr cInt kClearUnits = 2;

// The clip paths' edges, each grown by the clearance, filed by the cells of a grid over the
// clip's box; and a box wholly inside the clip that no grown edge enters, when there is one.
class EdgeCells {
public:
    explicit EdgeCells(const ClipperLib::Paths& clips) : m_clips(clips) {
        size_t count = 0;
        m_box = {ClipperLib::hiRange, ClipperLib::hiRange, -ClipperLib::hiRange, -ClipperLib::hiRange};
        for (const ClipperLib::Path& c : clips)
            for (size_t i = 0; i < c.size(); ++i) {
                GridBox b = segment_box(c[i], c[(i + 1) % c.size()]);
                b = {b.x0 - kClearUnits, b.y0 - kClearUnits, b.x1 + kClearUnits, b.y1 + kClearUnits};
                m_edges.push_back(b);
                m_box = {std::min(m_box.x0, b.x0), std::min(m_box.y0, b.y0), std::max(m_box.x1, b.x1),
                         std::max(m_box.y1, b.y1)};
                ++count;
            }
        if (count == 0) return;
        // About four cells an edge, so that a cell holds few edges on an outline of many.
        const int side = static_cast<int>(std::clamp(std::ceil(2 * std::sqrt(static_cast<double>(count))), 1.0, 1024.0));
        m_nx = m_ny = side;
        m_w = std::max(1.0, (static_cast<double>(m_box.x1) - static_cast<double>(m_box.x0)) / side);
        m_h = std::max(1.0, (static_cast<double>(m_box.y1) - static_cast<double>(m_box.y0)) / side);
        std::vector<uint32_t> counts(static_cast<size_t>(m_nx) * m_ny + 1, 0);
        for (const GridBox& b : m_edges) for_cells(b, [&](size_t c) { ++counts[c + 1]; });
        for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
        m_start = counts;
        m_ids.resize(counts.back());
        for (uint32_t e = 0; e < m_edges.size(); ++e) for_cells(m_edges[e], [&](size_t c) { m_ids[counts[c]++] = e; });
        m_state = std::make_unique<std::atomic<signed char>[]>(static_cast<size_t>(m_nx) * m_ny);
        for (size_t c = 0; c < static_cast<size_t>(m_nx) * m_ny; ++c) m_state[c].store(-1, std::memory_order_relaxed);

        // The clip's box less its grown edges: inside it when no grown edge enters and its middle is inside.
        const GridBox in = {m_box.x0 + 2 * kClearUnits + 1, m_box.y0 + 2 * kClearUnits + 1,
                            m_box.x1 - 2 * kClearUnits - 1, m_box.y1 - 2 * kClearUnits - 1};
        if (in.x0 <= in.x1 && in.y0 <= in.y1 &&
            std::none_of(m_edges.begin(), m_edges.end(), [&](const GridBox& b) { return b.overlaps(in); }) &&
            inside({std::midpoint(in.x0, in.x1), std::midpoint(in.y0, in.y1)})) {
            m_inner = in;
            m_has_inner = true;
        }
    }

    enum class Where { outside, inside, near };

    // Where a line lies: wholly outside or inside the clip, no grown edge touching a segment's
    // box, or near an edge.
    Where locate(const ClipperLib::Path& line) const {
        if (m_edges.empty()) return Where::outside;
        GridBox box = segment_box(line[0], line[0]);
        for (const IntPoint& p : line)
            box = {std::min(box.x0, p.X), std::min(box.y0, p.Y), std::max(box.x1, p.X), std::max(box.y1, p.Y)};
        if (!box.overlaps(m_box)) return Where::outside;
        if (m_has_inner && box.x0 >= m_inner.x0 && box.x1 <= m_inner.x1 && box.y0 >= m_inner.y0 && box.y1 <= m_inner.y1)
            return Where::inside;
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const GridBox s = segment_box(line[i], line[i + 1]);
            if (!s.overlaps(m_box)) continue;
            bool near = false;
            for_cells(s, [&](size_t c) {
                for (uint32_t k = m_start[c]; k < m_start[c + 1] && !near; ++k) near = m_edges[m_ids[k]].overlaps(s);
            });
            if (near) return Where::near;
        }
        // No edge comes near: the line is on one side, that of its first point.
        const IntPoint& p = line[0];
        if (!GridBox{p.X, p.Y, p.X, p.Y}.overlaps(m_box)) return Where::outside;
        const size_t c = cell(p);
        if (m_start[c] != m_start[c + 1]) return inside(p) ? Where::inside : Where::outside;
        // A cell no edge enters is all on one side: its answer serves every line starting in it.
        // Threads that meet the cell at once store the same answer.
        signed char state = m_state[c].load(std::memory_order_relaxed);
        if (state < 0) {
            state = inside(p) ? 1 : 0;
            m_state[c].store(state, std::memory_order_relaxed);
        }
        return state ? Where::inside : Where::outside;
    }

private:
    // Even-odd over the clip paths, as the library fills them.
    bool inside(const IntPoint& p) const {
        int n = 0;
        for (const ClipperLib::Path& c : m_clips) n += ClipperLib::PointInPolygon(p, c) != 0;
        return n % 2 == 1;
    }

    int index(cInt v, cInt origin, double size, int n) const {
        const double k = std::floor((static_cast<double>(v) - static_cast<double>(origin)) / size);
        return static_cast<int>(std::clamp(k, 0.0, static_cast<double>(n - 1)));
    }
    size_t cell(const IntPoint& p) const {
        return static_cast<size_t>(index(p.Y, m_box.y0, m_h, m_ny)) * m_nx + index(p.X, m_box.x0, m_w, m_nx);
    }
    template <class F>
    void for_cells(const GridBox& b, F f) const {
        const int i0 = index(b.x0, m_box.x0, m_w, m_nx), i1 = index(b.x1, m_box.x0, m_w, m_nx);
        const int j0 = index(b.y0, m_box.y0, m_h, m_ny), j1 = index(b.y1, m_box.y0, m_h, m_ny);
        for (int j = j0; j <= j1; ++j)
            for (int i = i0; i <= i1; ++i) f(static_cast<size_t>(j) * m_nx + i);
    }

    const ClipperLib::Paths& m_clips;
    std::vector<GridBox> m_edges;
    GridBox m_box{}, m_inner{};
    bool m_has_inner = false;
    int m_nx = 0, m_ny = 0;
    double m_w = 1, m_h = 1;
    std::vector<uint32_t> m_start, m_ids;
    std::unique_ptr<std::atomic<signed char>[]> m_state;
};

double slope(const IntPoint& bot, const IntPoint& top) {
    return static_cast<double>(top.X - bot.X) / static_cast<double>(top.Y - bot.Y);
}

// Whether the one bound of a line that only climbs or only falls (falling: y shrinks along it)
// is the library's left one. The library's bottom is the greatest y. The line's edge there and
// the edge closing the path (the library keeps the path as a ring and never outputs that edge)
// begin the bound; their slopes decide which of them is the left one. A left bound's output
// runs from the bottom up, a right one's from the top down.
bool bound_is_left(const ClipperLib::Path& line, bool down) {
    const size_t n = line.size();
    const IntPoint& first = line.front();
    const IntPoint& last = line.back();
    const double closing = down ? slope(first, last) : slope(last, first);
    const double edge = down ? slope(line[0], line[1]) : slope(line[n - 1], line[n - 2]);
    return down ? !(edge < closing) : closing < edge;
}

// What the library gives back for an open line (consecutive repeats already dropped) that lies
// inside the clip, when that is known without it: a line with at least one point shorter
// than two comes back as nothing; a straight level line reversed; a line that only climbs or
// only falls whole, in the direction its one bound takes in the sweep: from its lowest end
// when that bound is the left one, else from its highest. Otherwise false.
bool known_inside_answer(const ClipperLib::Path& line, bool* none, bool* reversed) {
    *none = line.size() < 2;
    *reversed = false;
    if (*none) return true;
    const size_t n = line.size();
    if (n == 2 && line[0].Y == line[1].Y) {
        *reversed = true;
        return true;
    }
    bool up = true, down = true;
    for (size_t i = 1; i < n; ++i) {
        up = up && line[i].Y > line[i - 1].Y;
        down = down && line[i].Y < line[i - 1].Y;
    }
    if (!up && !down) return false;
    // From the bottom when left: the first point when falling, the last when climbing.
    *reversed = bound_is_left(line, down) == up;
    return true;
}

void drop_repeats(ClipperLib::Path* p) {
    p->erase(std::unique(p->begin(), p->end()), p->end());
}

// ---- open lines cut to one upright rectangle ----
// A work area or a page is one rectangle with its edges on the axes. Each segment is cut to it
// on the grid (Liang-Barsky), with no library object and nothing kept between lines but the
// pieces. What lies in the rectangle's open inside is kept: a stretch along an edge, and a touch
// of an edge or a corner from outside, are not (the library keeps some of those and drops
// others, by the side of the sweep they fall on); a vertex on an edge between two kept
// stretches joins them into one piece. A crossing rounds to the grid as the library rounds it.
// The pieces keep the line's direction and come in its order; a piece that rounds to one grid
// point is none, as in the library.

struct GridRect {
    cInt x0, y0, x1, y1;
    bool holds(const IntPoint& p) const { return x0 <= p.X && p.X <= x1 && y0 <= p.Y && p.Y <= y1; }
};

// The clip as one rectangle with its edges on the axes, when it is one.
bool as_grid_rect(const ClipperLib::Paths& clips, GridRect* r) {
    if (clips.size() != 1) return false;
    ClipperLib::Path p = clips[0];
    drop_repeats(&p);
    if (p.size() == 5 && p.front() == p.back()) p.pop_back();
    if (p.size() != 4) return false;
    *r = {p[0].X, p[0].Y, p[0].X, p[0].Y};
    for (const IntPoint& q : p) *r = {std::min(r->x0, q.X), std::min(r->y0, q.Y), std::max(r->x1, q.X), std::max(r->y1, q.Y)};
    if (r->x0 >= r->x1 || r->y0 >= r->y1) return false;
    for (size_t i = 0; i < 4; ++i) {
        const IntPoint &a = p[i], &b = p[(i + 1) % 4], &c = p[(i + 2) % 4];
        const bool level = a.Y == b.Y, next_level = b.Y == c.Y;
        if ((a.X == b.X) == level || level == next_level) return false;  // edges turn a right angle each corner
        if ((a.X != r->x0 && a.X != r->x1) || (a.Y != r->y0 && a.Y != r->y1)) return false;
    }
    return true;
}

// Where a -> b crosses the upright line at x (or, swapped, the level line at y), rounded.
cInt crossing_at(cInt ax, cInt ay, double dx, double dy, cInt x) {
    return ay + round_grid(static_cast<double>(x - ax) * dy / dx);
}

// The stretch of a -> b (two points apart) inside the rectangle: false when none of it lies in
// the open inside; else *from and *to, a and b themselves where they lie in the closed
// rectangle, else its crossings of the edges. The parameters along the segment are quotients
// of whole numbers, so a touch at a corner compares equal from both edges.
bool stretch_in_rect(const GridRect& r, const IntPoint& a, const IntPoint& b, IntPoint* from, IntPoint* to) {
    // Most segments lie wholly inside, or beyond one edge's line (on it counts as beyond).
    if ((a.X <= r.x0 && b.X <= r.x0) || (a.X >= r.x1 && b.X >= r.x1) || (a.Y <= r.y0 && b.Y <= r.y0) ||
        (a.Y >= r.y1 && b.Y >= r.y1))
        return false;
    if (r.holds(a) && r.holds(b)) {
        *from = a;
        *to = b;
        return true;
    }
    const double dx = static_cast<double>(b.X - a.X), dy = static_cast<double>(b.Y - a.Y);
    double t0 = 0, t1 = 1;
    // The edges that give t0 and t1: upright (at x) or level (at y), and where.
    bool in_upright = true, out_upright = true;
    cInt in_at = 0, out_at = 0;
    auto limit = [&](double d, cInt p, cInt lo, cInt hi, bool upright) {
        if (d == 0) return lo < p && p < hi;  // parallel: inside only strictly between the edges
        const cInt near = d > 0 ? lo : hi, far = d > 0 ? hi : lo;
        const double enter = static_cast<double>(near - p) / d, leave = static_cast<double>(far - p) / d;
        if (enter > t0) t0 = enter, in_upright = upright, in_at = near;
        if (leave < t1) t1 = leave, out_upright = upright, out_at = far;
        return true;
    };
    if (!limit(dx, a.X, r.x0, r.x1, true) || !limit(dy, a.Y, r.y0, r.y1, false) || !(t0 < t1)) return false;
    auto crossing = [&](bool upright, cInt at) -> IntPoint {
        if (upright) return {at, crossing_at(a.X, a.Y, dx, dy, at)};
        return {crossing_at(a.Y, a.X, dy, dx, at), at};
    };
    *from = r.holds(a) ? a : crossing(in_upright, in_at);
    *to = r.holds(b) ? b : crossing(out_upright, out_at);
    return true;
}

// One line cut to the rectangle, its pieces appended to *out; false when a point is off the grid.
bool cut_to_rect(const GridRect& r, const std::vector<Cpt>& line, const ClipGrid& g, std::vector<ClipBoolResult>* out) {
    const size_t n = line.size();
    IntPoint a, b, from, to, last;
    bool open = false;  // the last piece ends at a and may go on
    auto end_piece = [&] {
        if (open && out->back().points.size() < 2) out->pop_back();
        open = false;
    };
    auto add = [&](const IntPoint& p) {
        if (p == last) return;
        out->back().points.push_back(from_grid_point(p, g));
        last = p;
    };
    for (size_t i = 0; i < n; ++i) {
        if (!to_grid(line[i].x - g.ox, g.units, &b.X) || !to_grid(line[i].y - g.oy, g.units, &b.Y)) return false;
        if (i == 0 || b == a) {
            a = b;
            continue;
        }
        if (!stretch_in_rect(r, a, b, &from, &to)) {
            end_piece();
        } else {
            if (!open) {
                out->push_back({{}, 1});
                // Room for a short line's piece at once; a long line's pieces grow as they need,
                // so that a line crossing the edges often does not hold the rest of it each time.
                out->back().points.reserve(std::min<size_t>(n - i + 1, 64));
                out->back().points.push_back(from_grid_point(from, g));
                last = from;
                open = true;
            }
            add(to);
            if (to != b) end_piece();
        }
        a = b;
    }
    end_piece();
    return true;
}

// One line cut by the library alone with the clip paths.
bool cut_by_library(ClipperLib::Clipper& c, const ClipperLib::Paths& clips, const ClipperLib::Path& line,
                    const ClipGrid& g, std::vector<ClipBoolResult>* out) {
    c.Clear();
    c.AddPaths(clips, ClipperLib::ptClip, true);
    c.AddPath(line, ClipperLib::ptSubject, false);
    ClipperLib::PolyTree res;
    if (!c.Execute(ClipperLib::ctIntersection, res, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) return false;
    for (ClipperLib::PolyNode* node = res.GetFirst(); node; node = node->GetNext())
        out->push_back({from_grid(node->Contour, g), node->IsOpen() ? 1 : 0});
    return true;
}

// Runs of lines per thread: enough that a run of lines near many clip edges does not leave the
// other threads idle, few enough that a run's library object and results cost little.
constexpr size_t kRunsPerThread = 8;

// One line cut as clip_open_lines cuts it, its results appended; false when it does not fit the
// grid or the library fails. *line is left holding its grid points, except where the line was
// cut to a rectangle, which needs none.
bool cut_one_line(const std::vector<Cpt>& pts, const ClipperLib::Paths& clip_paths, const EdgeCells& cells,
                  const GridRect* rect, const ClipGrid& grid, int plain, ClipperLib::Clipper& c,
                  ClipperLib::Path* line, std::vector<ClipBoolResult>* out) {
    if (rect && !plain) return cut_to_rect(*rect, pts, grid, out);
    if (!to_bool_grid(pts, grid, line)) return false;
    if (line->empty()) return true;
    if (!plain) {
        const EdgeCells::Where w = cells.locate(*line);
        if (w == EdgeCells::Where::outside) return true;
        bool none = false, reversed = false;
        if (w == EdgeCells::Where::inside) {
            ClipperLib::Path kept = *line;
            drop_repeats(&kept);
            if (known_inside_answer(kept, &none, &reversed)) {
                if (none) return true;
                if (reversed) std::reverse(kept.begin(), kept.end());
                out->push_back({from_grid(kept, grid), 1});
                return true;
            }
        }
    }
    return cut_by_library(c, clip_paths, *line, grid, out);
}

// The one result holds the line's grid points without their repeats, either way round.
bool whole_line(const ClipBoolResult& r, ClipperLib::Path* line, const ClipGrid& g) {
    drop_repeats(line);
    if (!r.open || r.points.size() != line->size()) return false;
    auto same = [&](bool back) {
        for (size_t i = 0; i < line->size(); ++i) {
            const Cpt q = from_grid_point((*line)[back ? line->size() - 1 - i : i], g);
            if (q.x != r.points[i].x || q.y != r.points[i].y) return false;  // exact: both come from one grid point
        }
        return true;
    };
    return same(false) || same(true);
}

// Lines [begin, end) cut as clip_open_lines cuts them, the results appended in line order;
// false when a line does not fit the grid or the library fails.
bool cut_line_run(const std::vector<const std::vector<Cpt>*>& lines, size_t begin, size_t end,
                  const ClipperLib::Paths& clip_paths, const EdgeCells& cells, const GridRect* rect, const ClipGrid& grid,
                  int plain, std::vector<ClipBoolResult>* out) {
    ClipperLib::Clipper c;
    ClipperLib::Path line;
    for (size_t k = begin; k < end; ++k) {
        const size_t at = out->size();
        if (!cut_one_line(*lines[k], clip_paths, cells, rect, grid, plain, c, &line, out)) return false;
        for (size_t i = at; i < out->size(); ++i) (*out)[i].line = static_cast<int>(k);
        if (out->size() != at + 1) continue;
        if (rect && !plain && !to_bool_grid(*lines[k], grid, &line)) return false;
        (*out)[at].whole = whole_line((*out)[at], &line, grid);
    }
    return true;
}

}  // namespace

int clip_open_lines(const std::vector<const std::vector<Cpt>*>& lines,
                    const std::vector<const std::vector<Cpt>*>& clips, const ClipGrid& grid, int plain,
                    std::vector<ClipBoolResult>* out) {
    out->clear();
    try {
        ClipperLib::Paths clip_paths(clips.size());
        for (size_t i = 0; i < clips.size(); ++i)
            if (!to_bool_grid(*clips[i], grid, &clip_paths[i])) return 1;
        EdgeCells cells(clip_paths);
        GridRect rect;
        const GridRect* one_rect = as_grid_rect(clip_paths, &rect) ? &rect : nullptr;
        // Lines go to the pool in runs of consecutive lines, each run with its own library
        // object and results, joined in line order: the answer of one thread whatever the count.
        // One thread cuts them all in one run, straight into *out; so does the rectangle's own
        // cut, whose few arithmetic steps a line cost less than the results' memory, which
        // threads of their own would take from heaps of their own and the caller hand back.
        const int threads = one_rect && !plain ? 1 : vorn::thread_count();
        if (threads == 1) {
            // Most lines give one piece: room for that many at once costs only the pages the
            // pieces fill, where growing by doubling would fill each page again on every move.
            out->reserve(lines.size());
            if (!cut_line_run(lines, 0, lines.size(), clip_paths, cells, one_rect, grid, plain, out)) {
                out->clear();
                return 1;
            }
            return 0;
        }
        const size_t runs = std::min<size_t>(lines.size(), static_cast<size_t>(threads) * kRunsPerThread);
        std::vector<std::vector<ClipBoolResult>> cut(runs);
        std::vector<char> failed(runs, 0);
        vorn::parallel_for(static_cast<int>(runs), [&](int r) {
            const size_t begin = lines.size() * r / runs, end = lines.size() * (r + 1) / runs;
            failed[r] = !cut_line_run(lines, begin, end, clip_paths, cells, one_rect, grid, plain, &cut[r]);
        });
        if (std::find(failed.begin(), failed.end(), 1) != failed.end()) return 1;
        size_t total = 0;
        for (const auto& c : cut) total += c.size();
        out->reserve(total);
        for (auto& c : cut) out->insert(out->end(), std::make_move_iterator(c.begin()), std::make_move_iterator(c.end()));
    } catch (const std::exception&) {
        out->clear();
        return 1;
    }
    return 0;
}
