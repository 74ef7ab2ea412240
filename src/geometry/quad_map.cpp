// The point map between two quadrilaterals. Every divisor of the corner steps depends on the
// corners alone, so a pair that fails for one point fails for all and is refused whole.
#include "geometry/quad_map.h"

#include <cmath>

#include "geometry/arc.h"

namespace {

constexpr double kShortEdge = 1e-7;   // shorter vectors have no angle
constexpr double kFlatCorner = 1e-9;  // sine of a corner below this: the corners lie in a line
constexpr double kZeroSpan = 1e-9;    // a corner step spread over less than this divides by zero

double edge_turn(double ax, double ay, double bx, double by) { return vec_angle_between(ax, ay, bx, by); }

}  // namespace

int quad_usable(const double x[4], const double y[4]) {
    for (int k = 0; k < 4; ++k)
        if (!std::isfinite(x[k]) || !std::isfinite(y[k])) return 0;
    for (int k = 0; k < 4; ++k) {
        int a = (k + 3) % 4, b = (k + 1) % 4;
        double ux = x[k] - x[a], uy = y[k] - y[a];
        double vx = x[b] - x[k], vy = y[b] - y[k];
        double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        if (lu < kShortEdge || lv < kShortEdge) return 0;
        if (std::fabs(ux * vy - uy * vx) < kFlatCorner * lu * lv) return 0;
    }
    return 1;
}

int map_quad_point(double& x, double& y, const double src_x[4], const double src_y[4], const double dst_x[4],
                   const double dst_y[4]) {
    if (!quad_usable(src_x, src_y) || !quad_usable(dst_x, dst_y)) return 1;
    if (!std::isfinite(x) || !std::isfinite(y)) return 1;
    const double* dx = dst_x;
    const double* dy = dst_y;
    double kx = std::hypot(dx[1] - dx[0], dy[1] - dy[0]) / std::hypot(src_x[1] - src_x[0], src_y[1] - src_y[0]);
    double ky = std::hypot(dx[2] - dx[1], dy[2] - dy[1]) / std::hypot(src_x[2] - src_x[1], src_y[2] - src_y[1]);
    // Step 2: scale about source corner 0 and move it onto target corner 0.
    double sx[4], sy[4];
    for (int k = 0; k < 4; ++k) {
        sx[k] = dx[0] + (src_x[k] - src_x[0]) * kx;
        sy[k] = dy[0] + (src_y[k] - src_y[0]) * ky;
    }
    double px = dx[0] + (x - src_x[0]) * kx;
    double py = dy[0] + (y - src_y[0]) * ky;

    auto corner1 = [&]() {
        double a = edge_turn(dx[1] - dx[0], dy[1] - dy[0], dx[2] - dx[1], dy[2] - dy[1]) -
                   edge_turn(sx[1] - sx[0], sy[1] - sy[0], sx[2] - sx[1], sy[2] - sy[1]);
        double span = sx[2] - sx[3];
        if (std::fabs(span) < kZeroSpan) return false;
        rotate_point(px, py, px, sy[1], a * (px - sx[3]) / span);
        rotate_point(sx[2], sy[2], sx[2], sy[1], a);
        return true;
    };
    auto corner0 = [&]() {
        double a = edge_turn(dx[1] - dx[0], dy[1] - dy[0], dx[3] - dx[0], dy[3] - dy[0]) -
                   edge_turn(sx[1] - sx[0], sy[1] - sy[0], sx[3] - sx[0], sy[3] - sy[0]);
        double span = sx[3] - sx[2];
        if (std::fabs(span) < kZeroSpan) return false;
        rotate_point(px, py, px, sy[0], a * (px - sx[2]) / span);
        rotate_point(sx[3], sy[3], sx[3], sy[0], a);
        return true;
    };
    auto opposite = [&]() {
        double a = edge_turn(dx[0] - dx[1], dy[0] - dy[1], dx[3] - dx[2], dy[3] - dy[2]) -
                   edge_turn(sx[0] - sx[1], sy[0] - sy[1], sx[3] - sx[2], sy[3] - sy[2]);
        double span = sy[3] - sy[0];
        if (std::fabs(span) < kZeroSpan) return false;
        rotate_point(px, py, sx[2], py, a * (py - sy[0]) / span);
        rotate_point(sx[3], sy[3], sx[2], sy[3], a);
        return true;
    };
    if (!corner1() || !corner0() || !opposite() || !corner0() || !opposite()) return 1;
    rotate_point(px, py, dx[0], dy[0], edge_turn(sx[1] - sx[0], sy[1] - sy[0], dx[1] - dx[0], dy[1] - dy[0]));
    if (!std::isfinite(px) || !std::isfinite(py)) return 1;
    x = px;
    y = py;
    return 0;
}
