// Notches on one polyline: recognising a separate V and a joined U, turning separate U and V
// notches into I notches, a joined U into a joined V, sliding joined I spikes, and clearing
// the outline beside a widened mouth. The joined V and slit tests are in their own file; the
// steps over a whole piece are in notch_part.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/notch_window.h"
#include "geometry/pline.h"

using notch::finite;
using notch::leg_in_window;
using notch::legs_alike;
using notch::mid;
using notch::seg;

namespace {

// A joined U turns back by about a half turn: more than this sum of turns is a U bottom done.
constexpr double kUTurnedBack = 160;
constexpr double kUTurnMax = 200;
// Outline corners beside a widened mouth that turn more than this stay: they shape the piece.
constexpr double kMouthCornerKeep = 30;
// A mouth clearing walk passes at most this many outline points on each side.
constexpr int kMouthMaxPoints = 9;

// Absolute turn from p0->p1 to p1->p2 in degrees; an unmeasurable turn counts as none.
double chord_turn_deg(const Cpt& p0, const Cpt& p1, const Cpt& p2) {
    double t = vec_angle_between(p1.x - p0.x, p1.y - p0.y, p2.x - p1.x, p2.y - p1.y);
    return is_no_angle(t) ? 0 : std::fabs(rad_to_deg(t));
}

// The opening of a separate V lies strictly inside the window of the angles given.
bool v_opening_in_window(const Cpline& pl, double max_angle, double min_angle) {
    double t = chord_turn_deg(pl.points[0], pl.points[1], pl.points[2]);
    return t > 180 - max_angle && t < 180 - min_angle;
}

bool v_legs_in_window(const Cpline& pl, double max_len, double min_len) {
    double l1 = dist(pl.points[0].x, pl.points[0].y, pl.points[1].x, pl.points[1].y);
    double l2 = dist(pl.points[1].x, pl.points[1].y, pl.points[2].x, pl.points[2].y);
    return leg_in_window(l1, min_len, max_len) && leg_in_window(l2, min_len, max_len) && legs_alike(l1, l2);
}

// An outline corner beside a U mouth: turning 40 to 140 degrees, against the U's turn.
bool u_mouth_corner(Cpline& pl, int i, double sum) {
    double c = pl.corner_angle_deg(i);
    return std::fabs(c) >= 40 && std::fabs(c) < 140 && c * sum <= 0;
}

}  // namespace

bool Cpline::is_v_notch() {
    if (count() != 3 || !all_finite()) return false;
    const Cengine& e = theEngine;
    return v_legs_in_window(*this, e.m_notch_max_len, e.m_notch_min_len) &&
           v_opening_in_window(*this, e.m_notch_max_angle, e.m_notch_min_angle);
}

int Cpline::is_u_notch(int a, int* end, int* rounded) {
    const int n = count();
    if (a < 0 || a >= n - 3) return 0;
    if (!finite(points[a]) || !finite(points[a + 1])) return 0;
    const double max_len = theEngine.m_notch_max_len;
    const double long_leg = notch::kLegSlack * max_len;
    if (a > 0) {
        double t = std::fabs(corner_angle_deg(a));
        if (t < 40 || t > 140) return 0;
    }
    const double c = seg(*this, a, a + 1);
    if (c > long_leg) return 0;
    double sum = 0, run = 0;
    int g = 0;
    for (int j = a + 1; j < n - 1; ++j) {
        if (!finite(points[j + 1])) return 0;
        double l = seg(*this, j, j + 1);
        if (l > long_leg) return 0;
        double t = corner_angle_deg(j);
        if (std::fabs(t) > 110 || (std::fabs(t) > 40 && t * sum < 0)) return 0;
        sum += t;
        run += l;
        if (run > 4 * max_len || run > 6 * c) return 0;
        if (std::fabs(sum) > kUTurnMax) return 0;
        if (std::fabs(sum) > kUTurnedBack) {
            if (j + 1 < n - 1) {
                // A rounded bottom may still be turning: go on while the next corner is small
                // or turns the same way and the total stays below the limit.
                double b = corner_angle_deg(j + 1);
                if (std::fabs(b + sum) < kUTurnMax && (std::fabs(b) < 20 || b * sum > 0)) {
                    g = 0;
                    continue;
                }
            }
            // A zero-length last leg gives no ratio: no U.
            if (!(l > 0)) return 0;
            double r = c / l;
            if (r > 3.3 || r < 0.3 || run < 2 * theEngine.m_notch_min_len || run > 3.5 * (c + l)) return 0;
            if (seg(*this, a, j + 1) > 3 * max_len) return 0;
            g = j + 1;
        }
        if (g < 1) continue;
        if (g < n - 1 && !u_mouth_corner(*this, g, sum)) return 0;
        if (a > 0 && !u_mouth_corner(*this, a, sum)) return 0;
        if (std::fabs(sum) > kUTurnedBack && std::fabs(sum) < kUTurnMax) {
            if (end) *end = g;
            if (rounded) *rounded = g - a != 3;
            return 1;
        }
    }
    return 0;
}

int Cpline::notch_u_to_i(double max_len, double min_len, int extend, int pen) {
    const int n = count();
    if (n <= 3) return -100;
    if (!all_finite() || sp == pen || sp < 2) return 1;
    double first = seg(*this, 0, 1), last = seg(*this, n - 2, n - 1);
    if (!leg_in_window(first, min_len, max_len) || !leg_in_window(last, min_len, max_len) ||
        !legs_alike(first, last))
        return 1;
    double total = length();
    if (total > 5 * max_len || total < 2 * min_len) return 1;
    // The legs of a U run in and back out: antiparallel within 10 degrees.
    double t = vec_angle_between(points[1].x - points[0].x, points[1].y - points[0].y,
                                 points[n - 1].x - points[n - 2].x, points[n - 1].y - points[n - 2].y);
    if (is_no_angle(t) || std::fabs(rad_to_deg(t)) <= 170) return 0;
    Cpt tip = mid(points[1], points[n - 2]);
    Cpt mouth = mid(points[0], points[n - 1]);
    set_sp(pen);
    truncate_from(2);
    set_pt(0, tip);
    set_pt(1, mouth);
    notch::extend_i_notch(*this, extend);
    return 0;
}

int Cpline::notch_v_to_i(double max_len, double min_len, double max_angle, double min_angle, int extend,
                         int pen) {
    if (count() != 3) return -100;
    if (!all_finite() || sp == pen || sp < 2 - theEngine.m_notch_include_sp1) return 1;
    if (!v_legs_in_window(*this, max_len, min_len)) return 1;
    if (!v_opening_in_window(*this, max_angle, min_angle)) return 0;
    set_pt(2, mid(points[0], points[2]));
    set_sp(pen);
    remove_points(0, 1);
    notch::extend_i_notch(*this, extend);
    return 0;
}

int Cpline::clear_mouth(int* s, int* e, double overhang, int lowest) {
    int n = count();
    if (n < 3 || *s < 0 || *e < *s || *e >= n || !all_finite()) return 0;
    const bool closed = is_closed(1);
    int removed = 0;
    // The outline's own ends are never removed: a closed outline stays closed and an open one
    // keeps its length.
    auto keeps = [&](int i) { return std::fabs(corner_angle_deg(i)) > kMouthCornerKeep; };
    if (*e < n - 1) {
        int c = 0;
        double run = 0;
        for (; c < kMouthMaxPoints; ++c) {
            int k = *e + c + 1;
            if (k >= n - 1 || keeps(k)) break;
            run += seg(*this, k - 1, k);
            if (run > overhang) break;
        }
        if (c > 0) remove_points(*e + 1, c);
        removed += c;
    } else if (closed) {
        int c = 0;
        double run = 0;
        for (; c < kMouthMaxPoints; ++c) {
            int k = c + 1;
            if (k >= *s || keeps(k)) break;
            run += seg(*this, k - 1, k);
            if (run > overhang) break;
        }
        if (c > 0) remove_points(1, c);
        *s -= c;
        *e -= c;
        removed += c;
    }
    n = count();
    if (*s > 0) {
        int c = 0;
        double run = 0;
        for (; c < kMouthMaxPoints; ++c) {
            int k = *s - c - 1;
            if (k <= 0 || keeps(k)) break;
            run += seg(*this, k, k + 1);
            if (run > overhang) break;
        }
        if (c > 0) remove_points(*s - c, c);
        *s -= c;
        *e -= c;
        removed += c;
    } else if (closed) {
        // The mouth starts at the closing point: walk back from the last point, keeping the
        // points near the start that the mouth itself and its outline need.
        int c = 0;
        double run = 0;
        for (; c < kMouthMaxPoints; ++c) {
            int k = n - 2 - c;
            if (k < lowest || k <= *e || keeps(k)) break;
            run += seg(*this, k, k + 1);
            if (run > overhang) break;
        }
        if (c > 0) remove_points(n - 1 - c, c);
        removed += c;
    }
    return removed;
}

int Cpline::notch_u_to_v() {
    if (count() < notch::kOutlinePoints || sp < notch::kOutlinePen || !all_finite()) return 0;
    const double width = theEngine.m_u_to_v_width, height = theEngine.m_u_to_v_height;
    for (int i = 0; i < count() - 3;) {
        int g = 0;
        if (!is_u_notch(i, &g, nullptr)) {
            ++i;
            continue;
        }
        if (i == 0 && g == count() - 1) break;  // the polyline is the U itself
        Cpt m = mid(points[i], points[g]);
        Cpt tip = mid(points[i + 1], points[g - 1]);
        set_point_dist(m.x, m.y, tip.x, tip.y, height);
        remove_points(i + 1, g - 1 - i);
        set_bulge(i + 1, 0);
        int s = i, e = i + 1;
        double mouth = seg(*this, s, e);
        if (width - mouth > 2) clear_mouth(&s, &e, (width - mouth) / 2, notch::kMouthLowest);
        // A mouth end at an end of the outline stays where it is.
        if (s > 0) {
            double x = m.x, y = m.y;
            extend_point(points[s - 1].x, points[s - 1].y, x, y, -width / 2);
            set_point_xy(s, x, y);
        }
        if (e < count() - 1) {
            double x = m.x, y = m.y;
            extend_point(points[e + 1].x, points[e + 1].y, x, y, -width / 2);
            set_point_xy(e, x, y);
        }
        insert_pt(e, tip);
        i = s + 1;
    }
    return 0;
}

int Cpline::move_i_notch(double d) {
    if (d > -0.1 || !all_finite()) return 0;
    d = std::fabs(d);
    delete_line_mid(3e-4, 0);
    const int n = count();
    if (n <= 3) return 0;
    for (int a = 1; a + 1 < n - 1; ++a) {
        if (corner_angle_abs_deg(a + 1) < 170) continue;
        double len = seg(*this, a - 1, a);
        // The spike may slide at most to 0.1 short of the vertex before it, and no further
        // along the rest of the outline either.
        if (d >= len) d = len - 0.1;
        if (d < 0.1) continue;
        double ux = (points[a - 1].x - points[a].x) / len, uy = (points[a - 1].y - points[a].y) / len;
        for (int k = a; k <= a + 2; ++k) set_point_xy(k, points[k].x + d * ux, points[k].y + d * uy);
    }
    return 0;
}
