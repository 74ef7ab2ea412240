// Blade compensation on Cpline and Cpiece: backward cut against blade lag, forward cut against
// blade lead, and corner overcut of rounded corners drawn as runs of short chords. The checks
// of the settings and the once-per-drawing guard belong to the engine operations.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

namespace {

constexpr double kMinOvercut = 0.1;   // a smaller overcut distance compensates nothing
constexpr double kNearAfter = 0.015;  // near points removed after compensating
constexpr double kDeg = kPi / 180;

// The stored overcut distance takes the sign its step uses; a value beyond 0.1 on the wrong
// side is turned round and written back, so the setting follows the last step run.
double overcut_positive() {
    if (theEngine.m_overcut_dist < -kMinOvercut) theEngine.m_overcut_dist = -theEngine.m_overcut_dist;
    return theEngine.m_overcut_dist;
}
double overcut_negative() {
    if (theEngine.m_overcut_dist > kMinOvercut) theEngine.m_overcut_dist = -theEngine.m_overcut_dist;
    return theEngine.m_overcut_dist;
}

double box_span(Cpline& pl) {
    pl.calc_box(1);
    return std::max(pl.max_x - pl.min_x, pl.max_y - pl.min_y);
}

// A count from a measure, within lo..hi; a measure that is no number counts as lo.
int count_within(double v, int lo, int hi) {
    if (!(v >= lo)) return lo;
    return v >= hi ? hi : static_cast<int>(v);
}

// P moved from its place toward Q by t.
Cpt toward(const Cpt& p, const Cpt& q, double t) {
    Cpt r(p.x, p.y);
    move_along(r.x, r.y, q.x - p.x, q.y - p.y, t);
    return r;
}

}  // namespace

int Cpline::backward_cut() {
    // Every test comes before the arcs are flattened: a skipped polyline keeps its arcs.
    if (count() <= 2 || !all_finite()) return 0;
    if (sp < 2 || sp == theEngine.m_mark_pen) return 0;
    const double d = overcut_positive();
    if (!(d >= kMinOvercut) || !std::isfinite(d)) return 0;
    if (1.5 * d > box_span(*this)) return 0;
    theEngine.begin_edit(1);
    smash_arcs(0);
    Cpline q(*this);  // angles and anchors come from the shape as drawn
    const int n = count();
    const double max_turn = theEngine.m_overcut_angle;
    for (int i = 1; i <= n - 2; ++i) {
        if (std::fabs(q.corner_angle_deg(i)) > max_turn) continue;
        extend_point(q.points[i - 1].x, q.points[i - 1].y, points[i].x, points[i].y, d);
    }
    extend_point(q.points[n - 2].x, q.points[n - 2].y, points[n - 1].x, points[n - 1].y, d);
    box_dirty = 1;

    // A short curved lead-in at the start, so the trailing blade has swung round when the cut
    // reaches the first corner.
    if (std::fabs(q.corner_angle_deg(1)) <= max_turn && std::fabs(corner_angle_deg(1)) >= 5) {
        const int b = count_within(theEngine.m_near_dist > 0 ? d / theEngine.m_near_dist : 10, 3, 10);
        const double c = seg_length(0) / b;
        for (int k = 0; k < b; ++k) {
            double vx = points[0].x - points[1].x, vy = points[0].y - points[1].y;
            rotate_vec(vx, vy, vertex_angle(1) / (static_cast<double>(k) / b + 2.5));
            Cpt p(points[1].x, points[1].y);
            move_along(p.x, p.y, vx, vy, c);
            insert_pt(1, p);
        }
    }
    delete_near(kNearAfter);
    return 0;
}

int Cpline::forward_cut() {
    if (count() <= 2 || !all_finite()) return 0;
    if (sp < theEngine.m_comp_pen_min || sp > theEngine.m_comp_pen_max) return 0;
    const Cengine& e = theEngine;
    const bool special = e.m_special_mode == kSpecialBedINotch || e.m_tool_type1 == 25 || e.m_tool_type1 == 26 ||
                         e.m_tool_type2 == 25 || e.m_tool_type2 == 26;
    const double d = overcut_negative();
    if (!(d <= -kMinOvercut) || !std::isfinite(d)) return 0;
    if (std::fabs(2.5 * d) > box_span(*this)) return 0;
    // The transition points are laid a step apart that grows from the near distance; without
    // a positive one the step is 0 and every point laid makes room for another.
    const double near = e.m_near_dist;
    if (!(near > 0) || !std::isfinite(near)) return 0;
    theEngine.begin_edit(1);

    double g = std::sqrt(4 * near) * std::min(std::fabs(d) / 3, 4.0);
    if (g > std::fabs(d) / 2) g = std::fabs(d) / 2;
    if (g < 1.2 * near) g = 1.2 * near;
    if (!special) insert_curve_points(1, g, std::fabs(d));

    Cpline q(*this);
    const double big_g = std::sqrt(near / 0.2);
    const double t_min = 7.5 * big_g;
    const double max_turn = e.m_overcut_angle;
    int carried = 0;
    double carried_turn = 0;
    for (int m = 1; m < count() - 1; ++m) {
        const double w = std::fabs(q.corner_angle_deg(m));
        if (w > max_turn) continue;
        if (special && max_turn >= 3 && max_turn <= 170) {
            auto near_reversal = [](double a) { return a > 170 && a < 190; };
            if (near_reversal(w) || near_reversal(std::fabs(q.corner_angle_deg(m + 1))) ||
                near_reversal(std::fabs(q.corner_angle_deg(m - 1))))
                continue;
        }
        const double turn_now = std::fabs(corner_angle_deg(m));
        const double arc_len = std::fabs(q.vertex_angle(m)) * q.seg_length(m);
        if ((arc_len > 1.5 * near && w > t_min) || turn_now > t_min) {
            carried = count_within(turn_now / (5 * big_g), 0, 20);
            carried_turn = turn_now;
            int added = 0;
            while (added < carried && seg_length(m) >= 2 * g) {
                Cpt p = toward(points[m], points[m + 1], g);
                p.flag = points[m].flag;
                insert_pt(m + 1, p);
                q.insert_pt(m + 1, p);
                ++m;
                ++added;
            }
            m -= added;
        }
        const int lead = carried >= 1 ? carried : 0;
        const double extra = std::max(d / 2, -2.0) * carried_turn / 180 * lead / 22;
        extend_point(points[m - 1].x, points[m - 1].y, points[m].x, points[m].y, extra + d);
        box_dirty = 1;
        carried = lead - 1;
    }
    delete_near(kNearAfter);
    return 0;
}

int Cpline::insert_curve_points(int mode, double step, double total) {
    if (!all_finite()) return 0;
    const bool by_neighbour = mode / 10 == 1;
    const bool multiply = mode % 10 == 1;
    const double reach = 1.3 * total;
    const double up = theEngine.m_up_angle;
    // Spacing below this inserts nothing: after a zero-length segment the count has no bound.
    auto count_for = [&](double spacing) {
        if (!(spacing >= kSamePoint) || !std::isfinite(total)) return 0;
        double k = std::floor(total / spacing);
        return k > 0 && k < 1e6 ? static_cast<int>(k) : 0;
    };

    for (int i = 1; i <= count() - 2; ++i) {
        const double after = seg_length(i), before = seg_length_before(i);
        const double t = std::fabs(corner_angle_deg(i));
        if (t < 0.2 || t > up || points[i].has_bulge()) continue;
        const double spacing = by_neighbour ? after : step;
        if (before < reach + spacing || (before < 4 * after && t < 20) || (total < after && t < 20)) continue;
        const int k = count_for(spacing);
        if (k == 0) continue;
        const Cpt corner = points[i], prev = points[i - 1];
        for (int j = k; j >= 1; --j) {
            Cpt p = toward(corner, prev, j * spacing);
            p.flag = corner.flag;
            insert_pt(i, p);
            ++i;
        }
    }

    for (int f = 1; f <= count() - 2; ++f) {
        const double before = seg_length_before(f), after = seg_length(f);
        const double t = std::fabs(corner_angle_deg(f));
        if (t > up || points[f + 1].has_bulge()) continue;
        const double spacing = by_neighbour ? before : step;
        if (after < reach + spacing || (after < 4 * before && t < 20) || (total < before && t < 20)) continue;
        int k = count_for(spacing);
        if (k == 0) continue;
        if (multiply) {
            static const double kTimes[5][3] = {
                {2.5, 30, 10}, {3.5, 45, 15}, {4.5, 60, 25}, {5.5, 75, 40}, {6.5, 90, 60}};
            int factor = 1;
            for (int j = 0; j < 5; ++j)
                if (after > kTimes[j][0] * total + spacing && (t > kTimes[j][1] || after > kTimes[j][2] * total))
                    factor = j + 2;
            k *= factor;
        }
        const Cpt corner = points[f], next = points[f + 1];
        for (int j = 1; j <= k; ++j) insert_pt(f + j, toward(corner, next, j * spacing));
        f += k;
    }
    return 0;
}

int Cpiece::backward_cut(int only_selected) {
    for (auto& pl : plines)
        if (!only_selected || pl->selected) pl->backward_cut();
    return 0;
}

int Cpiece::forward_cut(int only_selected) {
    for (auto& pl : plines)
        if (!only_selected || pl->selected) pl->forward_cut();
    return 0;
}

int Cpiece::corner_overcut(int mode) {
    const double max_turn = theEngine.m_overcut_angle * kDeg;
    const double reversal_turn = 0.3490658503988667;  // 20 degrees
    int splits_left = 4 * count_points() + 16;         // each split leaves a shorter rest
    for (int r = count() - 1; r >= 0; --r) {
        Cpline& pl = *plines[r];
        if (pl.count() <= 2 || pl.sp <= 1 || (mode == 1 && !pl.selected) || !pl.all_finite()) continue;
        theEngine.begin_edit(1);
        const double d = overcut_negative();
        if (!std::isfinite(d)) return 0;
        const double ad = std::fabs(d);
        const double long_in = 1.01 * ad;
        bool split = false;
        for (int v = 1; v < pl.count() - 2 && !split;) {
            if (!(pl.seg_length_before(v) >= long_in && pl.seg_length_before(v + 1) <= long_in &&
                  std::fabs(pl.vertex_angle(v)) <= max_turn && std::fabs(pl.vertex_angle(v + 1)) <= max_turn)) {
                ++v;
                continue;
            }
            const int n = pl.count();
            int g = v + 1;
            double sum = 0, a = 0;
            bool sharp = false, reversal = false;
            for (;;) {
                const int t = g + 1;
                a = pl.vertex_angle(g);
                sum += a;
                sharp = std::fabs(a) > max_turn;
                reversal = std::fabs(a) > reversal_turn && a * sum < 0;
                bool far = false;
                if (!sharp && !reversal) {
                    double len = pl.seg_length_before(t);
                    far = len > 2.1 * ad || (mode == 1 && len > long_in);
                }
                if (sharp || reversal || far) break;
                g = t;
                if (t >= n - 1) break;
            }
            if (g - v < 3 || std::fabs(sum - a) < 20 * kDeg) {
                v = g + 1;
                continue;
            }
            Cpline q(pl);
            for (int k = v; k <= g; ++k)
                extend_point(pl.points[k - 1].x, pl.points[k - 1].y, pl.points[k].x, pl.points[k].y, d);
            pl.box_dirty = 1;
            // A run that reaches the last vertex has no segment after it to lead back onto, and
            // moving the last vertex would open a closed path: its end stays where it was.
            if (sharp || reversal || std::fabs(sum - a) < 30 * kDeg || g >= n - 1) {
                pl.points[g] = q.points[g];
                v = g + 1;
                continue;
            }
            if (mode != 1) {
                const double u_len = q.seg_length(g);
                int k = 1;  // one more for each of 3.1, 4.1, ..., 9.1 times |d| the edge exceeds
                for (int j = 0; j < 7; ++j) k += u_len > (3.1 + j) * ad ? 1 : 0;
                const int u = count_within(2 * k * ad / 3, 4, 24);
                Cpt prev = pl.points[g];
                for (int y = 1; y <= u; ++y) {
                    Cpt p = toward(q.points[g], q.points[g + 1], y * k * ad / u);
                    move_along(p.x, p.y, prev.x - p.x, prev.y - p.y, ad);
                    pl.insert_pt(g + y, p);
                    prev = p;
                }
                v = g + u + 1;
                continue;
            }
            if (splits_left-- <= 0) break;
            pl.points[g] = q.points[g];
            Cpline rest;
            rest.sp = q.sp;
            rest.selected = q.selected;
            rest.sort_key = q.sort_key;
            rest.tag = q.tag;
            rest.points.assign(q.points.begin() + g, q.points.end());
            rest.points[0].bulge = 0;
            pl.truncate_from(g + 1);
            pl.extend(0, 0.15 * ad, 0, 0);
            rest.extend(1, 0.05 * ad, 0, 0);
            const Cpt mark = rest.points[0];
            rest.extend(1, 0.6 * ad, 0, 0);
            rest.insert_pt(1, Cpt(mark.x, mark.y));
            insert_pline(r, rest);
            split = true;
        }
        if (split) ++r;  // the rest now at r is treated next
    }
    return 0;
}
