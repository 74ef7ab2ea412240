// Bending the whole drawing onto marks a camera found on the material: the exact projective
// map of four corners, the approximate correction of scaling, corner angles and a turn, and
// the six-mark correction over two quadrilaterals. Degenerate corners are refused before
// anything moves, so no vertex ever gets a coordinate that is no number.
#include "operations/camera_marks.h"

#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/quad_map.h"

namespace {

constexpr double kMaxOblique = 0.1;  // radians a corner correction may turn
constexpr double kMarkSide = 15;     // mm: mark 4 beside mark 0 in X or Y
constexpr double kZeroSpan = 1e-9;

double mark_turn(double ax, double ay, double bx, double by) { return vec_angle_between(ax, ay, bx, by); }

// The corrections of camera_adjust, worked out on a copy of the corners before anything moves.
struct Ccamera_plan {
    double s1 = 1, s2 = 1;
    double p[4][2] = {};      // working corners as each step leaves them
    double steps[5][4] = {};  // (angle, line, from, to) of each corner step in order
    double r = 0;
};

void rotate_corner(double* c, double cx, double cy, double a) { rotate_point(c[0], c[1], cx, cy, a); }

Ccamera_plan plan_camera(const double X[4], const double Y[4], const double U[4], const double V[4]) {
    Ccamera_plan c;
    c.s1 = std::hypot(U[1] - U[0], V[1] - V[0]) / std::hypot(X[1] - X[0], Y[1] - Y[0]);
    c.s2 = std::hypot(U[2] - U[1], V[2] - V[1]) / std::hypot(X[2] - X[1], Y[2] - Y[1]);
    auto& P = c.p;
    for (int k = 0; k < 4; ++k) {
        P[k][0] = (X[k] - X[0]) * c.s1 + U[0];
        P[k][1] = (Y[k] - Y[0]) * c.s2 + V[0];
    }
    // Corner 1.
    double k1 = mark_turn(U[1] - U[0], V[1] - V[0], U[2] - U[1], V[2] - V[1]) -
                mark_turn(P[1][0] - P[0][0], P[1][1] - P[0][1], P[2][0] - P[1][0], P[2][1] - P[1][1]);
    c.steps[0][0] = k1, c.steps[0][1] = P[1][1], c.steps[0][2] = P[3][0], c.steps[0][3] = P[2][0];
    rotate_corner(P[2], P[2][0], P[1][1], k1);
    for (int pass = 0; pass < 2; ++pass) {
        // Corner 0.
        double k0 = mark_turn(U[1] - U[0], V[1] - V[0], U[3] - U[0], V[3] - V[0]) -
                    mark_turn(P[1][0] - P[0][0], P[1][1] - P[0][1], P[3][0] - P[0][0], P[3][1] - P[0][1]);
        double* s = c.steps[1 + 2 * pass];
        s[0] = k0, s[1] = P[0][1], s[2] = P[2][0], s[3] = P[3][0];
        rotate_corner(P[3], P[3][0], P[0][1], k0);
        // Top edge against bottom edge.
        double k3 = mark_turn(U[0] - U[1], V[0] - V[1], U[3] - U[2], V[3] - V[2]) -
                    mark_turn(P[0][0] - P[1][0], P[0][1] - P[1][1], P[3][0] - P[2][0], P[3][1] - P[2][1]);
        s = c.steps[2 + 2 * pass];
        s[0] = k3, s[1] = P[2][0], s[2] = P[0][1], s[3] = P[3][1];
        rotate_corner(P[3], P[2][0], P[3][1], k3);
    }
    c.r = mark_turn(P[1][0] - P[0][0], P[1][1] - P[0][1], U[1] - U[0], V[1] - V[0]);
    return c;
}

}  // namespace

int perspective_4pt(Cengine& e, const double sx[4], const double sy[4], const double tx[4], const double ty[4],
                    int selected_only) {
    if (selected_only && e.count_selected_pieces() < 1) {
        e.message("please select same line", "没有选中图形");
        return 1;
    }
    double c[9];
    if (!quad_usable(sx, sy) || !quad_usable(tx, ty) || perspective_solve(sx, sy, tx, ty, c)) return 1;
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *e.m_pieces[i];
        for (int j = p.count() - 1; j >= 0; --j) {
            Cpline& pl = p.at(j);
            if (selected_only && !pl.selected) continue;
            pl.project(c);
        }
    }
    return 0;
}

int camera_adjust(Cengine& e, const double X[4], const double Y[4], const double U[4], const double V[4]) {
    if (!quad_usable(X, Y) || !quad_usable(U, V)) return 1;
    // Every correction depends on the working corners alone: all are checked before the
    // drawing moves, so a refused step never leaves the drawing half corrected.
    Ccamera_plan c = plan_camera(X, Y, U, V);
    for (const auto& s : c.steps)  // a step spread over no width divides by zero
        if (!(std::fabs(s[3] - s[2]) >= kZeroSpan)) return 1;
    for (const auto& s : c.steps) {
        if (!std::isfinite(s[0]) || std::fabs(s[0]) > kMaxOblique) {
            e.message("oblique too large >0.1", "倾斜比例太大,不能超过0.1");
            return 1;
        }
    }
    e.move_all(-X[0], -Y[0]);
    if (c.s1 != 1 || c.s2 != 1)
        for (auto& p : e.m_pieces) p->scale(c.s1, c.s2, 0, 0, 0);
    e.move_all(U[0], V[0]);
    perspective_x(e, c.steps[0][0], c.steps[0][1], c.steps[0][2], c.steps[0][3]);
    for (int pass = 0; pass < 2; ++pass) {
        const double* s0 = c.steps[1 + 2 * pass];
        const double* s3 = c.steps[2 + 2 * pass];
        perspective_x(e, s0[0], s0[1], s0[2], s0[3]);
        perspective_y(e, s3[0], s3[1], s3[2], s3[3]);
    }
    e.rotate_all(c.r, U[0], V[0]);
    return 0;
}

namespace {

// The page display ends, then every polyline takes the skew; a slope a beyond kMaxOblique is
// refused with a message (-1).
template <class Skew>
int skew_all(Cengine& e, double a, Skew skew) {
    if (e.m_paging_mode) e.set_paging_mode(0);
    if (std::fabs(a) > kMaxOblique) {
        e.message("oblique too large >0.1", "倾斜比例太大,不能超过0.1");
        return -1;
    }
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines) skew(*pl);
    return 0;
}

}  // namespace

int perspective_x(Cengine& e, double a, double b, double c, double d) {
    return skew_all(e, a, [&](Cpline& pl) { pl.perspective_x(a, b, c, d); });
}

int perspective_y(Cengine& e, double a, double b, double c, double d) {
    return skew_all(e, a, [&](Cpline& pl) { pl.perspective_y(a, b, c, d); });
}

int perspective_from_marks(Cengine& e, const double X[6], const double Y[6], const double U[6], const double V[6]) {
    // Corner order of the two quadrilaterals, as mark numbers.
    static const int kAcrossY[2][4] = {{0, 1, 5, 4}, {4, 5, 2, 3}};
    static const int kAcrossX[2][4] = {{0, 4, 5, 3}, {4, 1, 2, 5}};
    const int(*quads)[4];
    bool across_y;
    if (std::fabs(X[4] - X[0]) < kMarkSide) {
        quads = kAcrossY, across_y = true;
    } else if (std::fabs(Y[4] - Y[0]) < kMarkSide) {
        quads = kAcrossX, across_y = false;
    } else {
        e.message("bmark6y error", "bmark6y error");
        return 1;
    }
    double q[2][4][4];  // quadrilateral, then source x, source y, target x, target y
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k) {
            int m = quads[h][k];
            q[h][0][k] = X[m], q[h][1][k] = Y[m], q[h][2][k] = U[m], q[h][3][k] = V[m];
        }
    // The corner steps divide by spans of the corners alone: a probe at a corner tells
    // whether every vertex can be mapped.
    for (auto& h : q) {
        double px = h[0][0], py = h[1][0];
        if (map_quad_point(px, py, h[0], h[1], h[2], h[3])) {
            e.message("bmark6y error", "bmark6y error");
            return 1;
        }
    }
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines)
            for (int i = 0; i < pl->count(); ++i) {
                double x = pl->points[i].x, y = pl->points[i].y;
                bool first = across_y ? y <= Y[4] : x <= X[4];
                auto& h = q[first ? 0 : 1];
                if (map_quad_point(x, y, h[0], h[1], h[2], h[3]) == 0) pl->set_point_xy(i, x, y);
            }
    return 0;
}
