// The joined slit and V notch: a detour of the outline polyline itself into the piece and back
// (entry a, tip a+1, exit a+2). Separate notches and the U are recognised elsewhere.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/notch_window.h"
#include "geometry/pline.h"

namespace {

// Both legs from vertex a in the window and of about equal length; their lengths out.
bool legs_pass(const Cpline& pl, int a, double* l1, double* l2) {
    const Cpt& p = pl.points[a];
    const Cpt& t = pl.points[a + 1];
    const Cpt& q = pl.points[a + 2];
    *l1 = dist(p.x, p.y, t.x, t.y);
    *l2 = dist(t.x, t.y, q.x, q.y);
    const double lo = theEngine.m_notch_min_len, hi = theEngine.m_notch_max_len;
    return notch::leg_in_window(*l1, lo, hi) && notch::leg_in_window(*l2, lo, hi) && notch::legs_alike(*l1, *l2);
}

// An outline corner beside the tip of a V: it turns against the tip, by about half of it.
bool side_corner_passes(double e, double d) {
    double h = std::fabs(d) / 2, f = 0.2 * h;
    if (e * d > 0) return false;
    double ae = std::fabs(e);
    return !(ae < h - 40 || ae < f || ae > h + 40);
}

}  // namespace

bool Cpline::is_joined_slit(int a) {
    if (a < 0 || a >= count() - 2) return false;
    double l1, l2;
    if (!legs_pass(*this, a, &l1, &l2)) return false;
    double g = dist(points[a].x, points[a].y, points[a + 2].x, points[a + 2].y);
    return g / (l1 + l2) <= 0.1 && g <= theEngine.m_near_dist;
}

bool Cpline::is_joined_v(int a) {
    const int n = count();
    if (a < 0 || a >= n - 2) return false;
    double l1, l2;
    if (!legs_pass(*this, a, &l1, &l2)) return false;
    double d = corner_angle_deg(a + 1);
    double ad = std::fabs(d);
    if (ad < 180 - theEngine.m_notch_max_angle || ad > 180 - theEngine.m_notch_min_angle) return false;
    if (a > 0 && !side_corner_passes(corner_angle_deg(a), d)) return false;
    if (a + 2 == n - 1) return true;
    return side_corner_passes(corner_angle_deg(a + 2), d);
}

int Cpline::is_joined_v_notch(int a, int* end, int* kind) {
    if (a < 0 || a >= count() - 2) return 0;
    // Slits are told apart from narrow Vs only when the narrowest V allowed is nearly closed.
    if (theEngine.m_notch_min_angle < 2 && is_joined_slit(a)) {
        if (end) *end = a + 2;
        if (kind) *kind = 1;
        return 1;
    }
    if (!is_joined_v(a)) return 0;
    if (end) *end = a + 2;
    if (kind) *kind = 0;
    set_point_flag(a + 1, 1);
    set_point_flag(a + 2, 1);
    return 1;
}
