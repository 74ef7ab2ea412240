// The curves both DXF methods draw from an entity's values: an ellipse's parameters, a bulge's
// arc, and the points of a spline's spans. Each method makes its own chords of them.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "import/dxf.h"

namespace vorn {

bool DxfPairs::plane_group(DxfPlane* p) {
    switch (code_) {
    case 210: p->nx = num(); return true;
    case 220: p->ny = num(); return true;
    case 230: p->nz = num(); return true;
    default: return false;
    }
}

namespace {

struct Vec3 {
    double x, y, z;
};
Vec3 cross(const Vec3& a, const Vec3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
bool unit3(Vec3* v) {
    const double l = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    if (!(l > 0) || !std::isfinite(l)) return false;
    v->x /= l, v->y /= l, v->z /= l;
    return true;
}

// What the plane's tilt may be and still count as the drawing's: the file's own rounding.
constexpr double kFlatPlane = 1e-9;
const NotReadKind kOffPlane{"entities not in the drawing's plane, projected", "个实体不在图纸平面内, 已投影"};

}  // namespace

PlaneMap DxfPairs::plane_map(const DxfPlane& p) {
    Vec3 n{p.nx, p.ny, p.nz};
    if (!unit3(&n)) return {};  // no direction at all: taken as the drawing's
    // The arbitrary-axis rule: the x axis is the world's y or z axis crossed with the normal,
    // by how near the normal is to z; the y axis completes the frame.
    constexpr double kNearZ = 1.0 / 64;
    Vec3 ax = std::fabs(n.x) < kNearZ && std::fabs(n.y) < kNearZ ? cross({0, 1, 0}, n) : cross({0, 0, 1}, n);
    unit3(&ax);
    Vec3 ay = cross(n, ax);
    unit3(&ay);
    if (std::hypot(n.x, n.y) > kFlatPlane)
        skipped().add(kOffPlane.en, kOffPlane.zh);
    return {ax.x, ax.y, ay.x, ay.y, p.z * n.x, p.z * n.y};
}

bool DxfPairs::ellipse_shape(const DxfEllipse& el, EllipseShape* s) {
    s->a = std::sqrt(el.len_x * el.len_x + el.len_y * el.len_y + el.axis_z * el.axis_z);
    s->b = el.ratio * s->a;
    if (!(s->a > 0.01 || s->b > 0.01)) return false;
    double t0 = el.t0, t1 = el.t1;
    Vec3 n{el.plane.nx, el.plane.ny, el.plane.nz};
    if (!unit3(&n)) n = {0, 0, 1};
    s->frame = {};
    if (std::hypot(n.x, n.y) <= kFlatPlane) {
        // Centre and major axis are world coordinates: a flipped extrusion only runs the
        // parameters the other way round.
        if (n.z < 0) {
            double f = -t1;
            t1 = -t0;
            t0 = f;
        }
        s->cx = el.cx, s->cy = el.cy;
        s->rot = std::atan2(el.rot_y, el.rot_x);
    } else {
        // The minor axis is the extrusion crossed with the major one, projected with it.
        skipped().add(kOffPlane.en, kOffPlane.zh);
        Vec3 u{el.rot_x, el.rot_y, el.axis_z};
        if (!unit3(&u)) u = {1, 0, 0};
        const Vec3 v = cross(n, u);
        s->frame = {u.x, u.y, v.x, v.y, el.cx, el.cy};
        s->cx = s->cy = s->rot = 0;
    }
    if (t1 < t0) t1 += k2Pi;
    s->t0 = t0;
    s->t1 = t1;
    return true;
}

void DxfPairs::bulge_arc(double ax, double ay, double bx, double by, double b, double* cx, double* cy, double* r,
                         double* turn) {
    const double theta = 4 * std::atan(std::fabs(b));
    const double c = dist(ax, ay, bx, by);
    *r = c / 2 / std::sin(theta / 2);
    double vx = bx - ax, vy = by - ay;
    rotate_vec(vx, vy, b > 0 ? (kPi - theta) / 2 : -(kPi - theta) / 2);
    *cx = ax, *cy = ay;
    move_along(*cx, *cy, vx, vy, *r);
    *turn = theta;
}

bool DxfPairs::spline_whole(const DxfSpline& s) {
    const int m = s.knot_count, nc = s.control_count;
    if (m < 1 || nc < 1) return false;
    if (static_cast<int>(s.knots.size()) != m || static_cast<int>(s.px.size()) != nc ||
        static_cast<int>(s.py.size()) != nc)
        return false;
    // A knot vector that runs backwards describes no curve.
    for (int k = 1; k < m; ++k)
        if (s.knots[k] < s.knots[k - 1]) return false;
    if (s.weights.empty()) return true;
    // A weight of 0 or less would pull the curve to infinity or through the far side.
    if (static_cast<int>(s.weights.size()) != nc ||
        std::any_of(s.weights.begin(), s.weights.end(), [](double w) { return !(w > 0); })) {
        skipped().add("SPLINE with a weight of 0 or less", "权重不大于0的SPLINE");
        return false;
    }
    return true;
}

double DxfPairs::span_polygon(const DxfSpline& sp, int s) {
    double len = 0;
    for (int i = s; i > s - std::min(sp.degree, 3); --i) len += dist(sp.px[i], sp.py[i], sp.px[i - 1], sp.py[i - 1]);
    return len;
}

// De Boor's scheme on the weighted control points (w x, w y, w); without weights w is 1.
void DxfPairs::spline_point(const DxfSpline& sp, int s, double u, double* d, double* x, double* y) {
    const std::vector<double>&t = sp.knots, &px = sp.px, &py = sp.py, &w = sp.weights;
    const int p = sp.degree;
    double *dx = d, *dy = d + p + 1, *dw = d + 2 * (p + 1);
    for (int i = 0; i <= p; ++i) {
        const int c = s - p + i;
        dw[i] = w.empty() ? 1 : w[c];
        dx[i] = px[c] * dw[i], dy[i] = py[c] * dw[i];
    }
    for (int r = 1; r <= p; ++r)
        for (int i = s; i >= s - p + r; --i) {
            double al = (u - t[i]) / (t[i + p + 1 - r] - t[i]);
            int k = i - (s - p);
            dx[k] = (1 - al) * dx[k - 1] + al * dx[k];
            dy[k] = (1 - al) * dy[k - 1] + al * dy[k];
            dw[k] = (1 - al) * dw[k - 1] + al * dw[k];
        }
    *x = dx[p] / dw[p];
    *y = dy[p] / dw[p];
}

int DxfPairs::span_chords(double len) const {
    double nn = std::trunc(len * e_.m_arc_radius_factor * 0.25 / std::max(e_.m_near_dist, 0.05));
    return static_cast<int>(std::clamp(nn, 0.0, double(spline_cap_)));
}

// Cells of an array along a spacing of 0 would all fall on one place: that place is cut once.
uint64_t DxfRef::cell_count() const {
    return uint64_t(col_gap != 0 ? cols : 1) * uint64_t(row_gap != 0 ? rows : 1);
}

// P' = OCS(I + R(angle) (cell offset + S (P - B))): the array's spacing is measured in the
// block's turned frame and is not scaled.
std::vector<PlaneMap> DxfRef::cells(double bx, double by) const {
    const PlaneMap turn = turned_by(angle * kPi / 180);
    const PlaneMap block = scaled_by(sx, sy).after(moved_by(-bx, -by));
    const int nc = col_gap != 0 ? cols : 1, nr = row_gap != 0 ? rows : 1;
    std::vector<PlaneMap> out;
    out.reserve(static_cast<size_t>(nc) * static_cast<size_t>(nr));
    for (int j = 0; j < nr; ++j)
        for (int i = 0; i < nc; ++i)
            out.push_back(ocs.after(moved_by(x, y)).after(turn).after(moved_by(i * col_gap, j * row_gap)).after(block));
    return out;
}

// Depth first, with a stack of its own: a file may nest blocks tens of thousands deep. Each
// block and each reference is looked at once, so the work is what the file holds.
bool DxfPairs::nesting(const DxfBlocksByName& by_name, const std::vector<size_t>& ref_start,
                       const std::vector<uint32_t>& refs, Nesting* out) {
    const size_t n = by_name.next.size();
    enum State : char { kNew, kOpen, kComplete, kIncomplete };
    std::vector<State> state(n, kNew);
    out->order.clear();
    out->order.reserve(n);
    out->target.assign(refs.size(), -1);
    constexpr int kUnstarted = -2;  // the reference's candidates are not looked at yet
    struct Frame {
        size_t block, ref;
        int candidate = kUnstarted;  // the next block of the reference's name to look at, -1 none
        bool complete = true;
    };
    std::vector<Frame> stack;
    for (size_t root = 0; root < n; ++root) {
        if (state[root] != kNew) continue;
        stack.push_back({root, ref_start[root]});
        state[root] = kOpen;
        while (!stack.empty()) {
            Frame& f = stack.back();
            if (f.ref == ref_start[f.block + 1]) {
                state[f.block] = f.complete ? kComplete : kIncomplete;
                out->order.push_back(f.block);
                stack.pop_back();
                continue;
            }
            if (f.candidate == kUnstarted) f.candidate = by_name.first_of(refs[f.ref]);
            bool found = false;
            size_t open = n;  // a block to complete before this reference can be looked at again
            while (f.candidate >= 0) {
                const auto c = static_cast<size_t>(f.candidate);
                if (state[c] == kNew) {
                    open = c;
                    break;
                }
                if (!spend(1)) return false;
                f.candidate = by_name.next[c];
                if (state[c] == kComplete) {
                    out->target[f.ref] = static_cast<int>(c);
                    found = true;
                    break;
                }
            }
            if (open < n) {
                state[open] = kOpen;
                stack.push_back({open, ref_start[open]});
                continue;
            }
            if (!found) f.complete = false;
            ++f.ref;
            f.candidate = kUnstarted;
        }
    }
    return true;
}

}  // namespace vorn
