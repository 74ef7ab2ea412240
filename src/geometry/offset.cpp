// Offsets: a polyline moved sideways vertex by vertex with its self-crossing loops cut out,
// and the polylines of a piece offset as polygons through the clipping library (clip.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/clip.h"
#include "geometry/corner_sum.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

constexpr double kOffsetNear = 0.03;  // vertices nearer than this are merged around an offset
// A corner turning nearly a half turn would move without bound along its bisector; it moves
// at most this many distances, the miter limit the polygon offsets use too.
constexpr double kCornerShiftLimit = 6.0;

// Moves p as corner_offset_left/right does, the shift capped at kCornerShiftLimit x |d|.
void capped_corner(const Cpt& a, Cpt& p, const Cpt& b, double d, bool left) {
    double x = p.x, y = p.y;
    int r = left ? corner_offset_left(a.x, a.y, x, y, b.x, b.y, d) : corner_offset_right(a.x, a.y, x, y, b.x, b.y, d);
    if (r) return;  // a zero-length neighbour segment: no bisector, the vertex stays
    const double cap = kCornerShiftLimit * std::fabs(d);
    double mx = x - p.x, my = y - p.y;
    double len = vec_len(mx, my);
    if (std::isfinite(len) && len <= cap) {
        p.x = x, p.y = y;
        return;
    }
    if (!std::isfinite(len)) {  // an exact half turn: the bisector is the way back, turned to the side
        double h = vec_angle_between(p.x - a.x, p.y - a.y, b.x - p.x, b.y - p.y);
        mx = p.x - a.x, my = p.y - a.y;
        rotate_vec(mx, my, h / 2 + (left ? kHalfPi : -kHalfPi));
        len = vec_len(mx, my);
        if (len < kNoDirection) return;
    }
    p.x += mx * cap / len;
    p.y += my * cap / len;
}

// What one read of a polyline tells the piece offset before anything changes: whether every
// number is finite; whether every bulge after the first is +0 (flattening the arcs and the box
// then find nothing to clean); the box of its points as calc_box makes it; its shortest side
// and its corner sum, which near-point removal and the winding take while the points stay.
struct PlineScan {
    bool finite = true;
    double min_x = kBoxStart, min_y = kBoxStart, max_x = -kBoxStart, max_y = -kBoxStart;
    double shortest = 0;
    CornerSum corners;
    bool unchanged = false;  // set once nothing but the first bulge has changed since
};

PlineScan scan_pline(const Cpline& pl) {
    PlineScan s;
    const std::vector<Cpt>& v = pl.points;
    double shortest2 = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < v.size(); ++i) {
        const Cpt& p = v[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.bulge)) {
            s.finite = false;
            return s;
        }
        s.corners.add(p);
        if (i > 0) shortest2 = std::min(shortest2, dist2(v[i - 1].x, v[i - 1].y, p.x, p.y));
        s.min_x = std::min(s.min_x, p.x), s.min_y = std::min(s.min_y, p.y);
        s.max_x = std::max(s.max_x, p.x), s.max_y = std::max(s.max_y, p.y);
    }
    s.shortest = std::sqrt(shortest2);
    return s;
}

int offset_side(Cpline& pl, double d, bool left) {
    // A distance whose capped corner shift is no number would put vertices nowhere.
    if (!(d >= kSamePoint) || !std::isfinite(kCornerShiftLimit * d) || pl.points.empty() || !pl.all_finite())
        return 1;
    theEngine.begin_edit(1);
    pl.delete_near(kOffsetNear);
    if (pl.smash_arcs(1)) pl.delete_near(kOffsetNear);
    const int n = pl.count();
    if (n < 2) return 1;
    const std::vector<Cpt> c = pl.points;
    std::vector<Cpt>& v = pl.points;
    for (int i = 1; i <= n - 2; ++i) capped_corner(c[i - 1], v[i], c[i + 1], d, left);
    if (pl.is_closed(1)) {
        capped_corner(c[n - 2], v[0], c[1], d, left);
        v[n - 1].x = v[0].x, v[n - 1].y = v[0].y;
    } else if (left) {
        perp_offset_left(v[0].x, v[0].y, c[1].x, c[1].y, d);
        perp_offset_right(v[n - 1].x, v[n - 1].y, c[n - 2].x, c[n - 2].y, d);
    } else {
        perp_offset_right(v[0].x, v[0].y, c[1].x, c[1].y, d);
        perp_offset_left(v[n - 1].x, v[n - 1].y, c[n - 2].x, c[n - 2].y, d);
    }
    pl.box_dirty = 1;
    pl.delete_near(kOffsetNear);
    if (pl.remove_loops(d)) pl.delete_near(kOffsetNear);
    return 0;
}

}  // namespace

int Cpline::offset_left(double d) { return offset_side(*this, d, true); }

int Cpline::offset_right(double d) { return offset_side(*this, d, false); }

// One pass per loop width: the kept vertices sit below a write index w (the path's vertices
// 0 .. i+1) and the unread ones from a read index r on (the path's vertices i+2 ...), so a
// cut loop costs no shift of the tail.
int Cpline::remove_loops(double d) {
    if (!std::isfinite(d) || !all_finite()) return 0;
    std::vector<Cpt>& v = points;
    const size_t n = v.size();
    if (n < 4) return 0;
    // Widest loop looked for, in segments; no loop can be wider than the path.
    const double widest = 5 * d + 5;
    const size_t w_max = widest >= static_cast<double>(n) ? n : widest < 1 ? 0 : static_cast<size_t>(widest);
    bool removed = false;
    for (size_t m = w_max; m >= 1; --m) {
        if (m + 2 >= v.size()) continue;
        const size_t count = v.size();
        size_t w = 2, r = 2;  // i = w - 2
        while (m < count - r) {
            const size_t i = w - 2;
            const Cpt& p1 = v[i];
            Cpt& p2 = v[i + 1];
            const Cpt& q1 = v[r + m - 1];
            const Cpt& q2 = v[r + m];
            if (seg_touch(p1.x, p1.y, p2.x, p2.y, q1.x, q1.y, q2.x, q2.y)) {
                if (!removed && w == r) theEngine.begin_edit(1);  // the array is still whole
                removed = true;
                double x = p2.x, y = p2.y;
                line_cross(p1.x, p1.y, x, y, q1.x, q1.y, q2.x, q2.y);
                p2.x = x, p2.y = y;
                r += m;
            }
            v[w++] = v[r++];
        }
        while (r < count) v[w++] = v[r++];
        v.resize(w);
    }
    if (removed) box_dirty = 1;
    return removed ? 1 : 0;
}

int Cpiece::offset_closed(Cpiece& input, double d, int end_type, int join_type, int result_mode, int pen) {
    if (result_mode != 0 && result_mode != 1) return 0;
    if (end_type < 0 || end_type > 4 || join_type < 0 || join_type > 2 || !std::isfinite(d)) return 0;
    std::vector<PlineScan> scans;
    scans.reserve(input.plines.size());
    for (const auto& pl : input.plines) {
        scans.push_back(scan_pline(*pl));
        if (!scans.back().finite) return 0;  // refused before anything changes
    }
    double units = 4 / theEngine.m_chord_tol;
    if (std::isnan(units)) units = 200;  // the scale of the default chord tolerance
    ClipGrid grid;
    grid.units = std::clamp(units, 100.0, 400.0);
    // Arcs flattened and boxes made; a straight polyline needs neither pass again, only the
    // first bulge cleared as both would.
    for (size_t k = 0; k < input.plines.size(); ++k) {
        Cpline& pl = *input.plines[k];
        const PlineScan& s = scans[k];
        if (!s.corners.straight()) {
            pl.smash_arcs(0);
            pl.calc_box(1);
            continue;
        }
        if (!pl.points.empty()) pl.points[0].bulge = 0;
        pl.min_x = s.min_x, pl.min_y = s.min_y, pl.max_x = s.max_x, pl.max_y = s.max_y;
        pl.box_dirty = 0;
    }
    input.box_dirty = 1;
    input.calc_box(0);  // the union of the boxes just made
    grid.ox = input.min_x - 1;
    grid.oy = input.min_y - 1;

    std::vector<ClipOffsetPath> paths;
    int default_pen = 0;
    size_t largest = 0;
    double largest_area = 0;
    for (size_t k = 0; k < input.plines.size(); ++k) {
        Cpline* pl = input.plines[k].get();
        PlineScan& s = scans[k];
        if (pl->sp == 0) continue;
        if (default_pen == 0) default_pen = pl->sp;
        const Cpt last = pl->points.empty() ? Cpt() : pl->points.back();
        int closed = pl->is_closed(1);
        if (end_type <= 1 && !closed) continue;
        theEngine.begin_edit(1);
        // The sides read above still stand unless arcs were flattened or the closed test moved
        // the end; while they stand, their shortest tells the removal whether to look at all.
        const size_t count = pl->points.size();
        const bool same = s.corners.straight() && count && pl->points.back().x == last.x &&
                          pl->points.back().y == last.y;
        pl->delete_near(kOffsetNear, same ? s.shortest : 0);
        // The box from above still holds unless a vertex moved: a removal marks it dirty, a
        // snapped end (here or by the closed test) does not, and an end that was already in
        // place leaves the box as it was.
        const bool moved = pl->points.empty() || pl->points.back().x != last.x || pl->points.back().y != last.y;
        if (moved) pl->box_dirty = 1;
        pl->calc_box(0);
        s.unchanged = s.corners.straight() && !moved && pl->points.size() == count;
        double area = (pl->max_x - pl->min_x) * (pl->max_y - pl->min_y);
        // The first path is the largest until a larger one comes: open straight paths all
        // have an empty box and must not leave the winding unknown.
        if (paths.empty() || area > largest_area) largest = k, largest_area = area;
        paths.push_back({&pl->points, closed && end_type == 3 ? 1 : end_type});
    }
    if (paths.empty()) return 0;
    const PlineScan& ls = scans[largest];
    const int winding = ls.unchanged ? CornerSum::winding(ls.corners.sum()) : input.plines[largest]->direction();
    const bool reversed = winding < 0;

    std::vector<std::vector<Cpt>> result;
    if (clip_offset(paths, join_type, d, grid, result_mode, &result)) return 0;
    const int result_pen = pen >= 1 ? pen : default_pen;
    int made = 0;
    for (std::vector<Cpt>& pts : result) {
        if (pts.empty()) continue;
        auto pl = std::make_unique<Cpline>();
        pl->sp = result_pen;
        pl->points.swap(pts);
        Cpt first = pl->points.front();
        pl->points.push_back(first);
        if (reversed) std::reverse(pl->points.begin(), pl->points.end());  // straight points only
        pl->calc_box(1);
        theEngine.begin_edit(1);
        plines.push_back(std::move(pl));
        ++made;
    }
    if (made) box_dirty = 1;
    return made;
}
