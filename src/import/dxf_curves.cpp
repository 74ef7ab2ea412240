// The curves both DXF methods draw from an entity's values: an ellipse's parameters, a bulge's
// arc, and the points of a spline's spans. Each method makes its own chords of them.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "import/dxf.h"

namespace vorn {

bool DxfPairs::ellipse_shape(const DxfEllipse& el, EllipseShape* s) {
    double t0 = el.t0, t1 = el.t1;
    // Centre and major axis are world coordinates: a flipped extrusion only runs the parameters
    // the other way round.
    if (el.z < 0) {
        double f = -t1;
        t1 = -t0;
        t0 = f;
    }
    s->rot = std::atan2(el.rot_y, el.rot_x);
    s->a = vec_len(el.len_x, el.len_y);
    s->b = el.ratio * s->a;
    if (!(s->a > 0.01 || s->b > 0.01)) return false;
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
    return true;
}

void DxfPairs::spline_point(const DxfSpline& sp, int s, int p, double u, double* dx, double* dy) {
    const std::vector<double>&t = sp.knots, &px = sp.px, &py = sp.py;
    for (int i = 0; i <= p; ++i) dx[i] = px[s - p + i], dy[i] = py[s - p + i];
    for (int r = 1; r <= p; ++r)
        for (int i = s; i >= s - p + r; --i) {
            double al = (u - t[i]) / (t[i + p + 1 - r] - t[i]);
            int d = i - (s - p);
            dx[d] = (1 - al) * dx[d - 1] + al * dx[d];
            dy[d] = (1 - al) * dy[d - 1] + al * dy[d];
        }
}

int DxfPairs::span_chords(double len) const {
    double nn = std::trunc(len * e_.m_arc_radius_factor * 0.25 / std::max(e_.m_near_dist, 0.05));
    return static_cast<int>(std::clamp(nn, 0.0, double(spline_cap_)));
}

}  // namespace vorn
