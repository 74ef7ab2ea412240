// Breaking the polylines of one piece: at pen-up corners, outward turns of the outline, every
// vertex, and a vertical line. Linking loose ends again is in path_group_linking.cpp.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

// |turn| in degrees beyond this at a vertex is the tip of a V notch.
constexpr double kTipMin = 170, kTipMax = 190;

// Splits p (at index d) at vertex i: p keeps the later part i..n-1, and the earlier part
// 0..i is returned, for the caller to insert behind it.
Cpline split_at(Cpline& p, int i) {
    Cpline c(p);
    p.truncate_to(i - 1);
    c.truncate_from(i + 1);
    return c;
}

bool near_notch(Cpline& p, int i) {
    for (int k : {i + 1, i - 1, i}) {
        double a = p.corner_angle_abs_deg(k);
        if (a > kTipMin && a < kTipMax) return true;
    }
    return p.is_joined_v_notch(i, nullptr, nullptr) || p.is_joined_v_notch(i - 1, nullptr, nullptr) ||
           (i > 1 && p.is_joined_v_notch(i - 2, nullptr, nullptr));
}

}  // namespace

int Cpiece::break_at_up(int only_selected, int type, int extend) {
    const Cengine& e = theEngine;
    const bool notch_safe = e.m_special_mode == 17 || e.m_tool_type1 == 25 || e.m_tool_type1 == 26 ||
                            e.m_tool_type2 == 25 || e.m_tool_type2 == 26;
    const double lo = e.m_up_angle * kPi / 180, hi = e.m_up_angle_max * kPi / 180;
    const double ext = e.m_extend_dist;
    auto in_size = [&](double t) { return lo <= std::fabs(t) && std::fabs(t) <= hi; };
    auto in_window = [&](double t) { return in_size(t) && (type == 0 || (type == 1 && t >= 0) || (type == 2 && t <= 0)); };
    for (int d = 0; d < count(); ++d) {
        Cpline& p = at(d);
        if (only_selected && !p.selected) continue;
        if (p.sp == 0 || (p.sp == 1 && !(only_selected || e.m_beams == 1 || e.m_beams == 3))) continue;
        if (!p.all_finite()) continue;
        if (extend && p.is_closed(0)) {
            double t0 = p.vertex_angle(0);
            // Type 2 mirrors type 1: a closed path starting at a right turn opens there.
            if (in_size(t0) && (type == 0 || (type == 1 && t0 > 0) || (type == 2 && t0 < 0))) p.extend(2, ext, 0, 0);
        }
        for (int i = 1; i < p.count() - 1;) {
            if (!in_window(p.vertex_angle(i)) || (notch_safe && near_notch(p, i))) {
                ++i;
                continue;
            }
            Cpline c = split_at(p, i);
            if (extend) {
                p.extend(1, ext, 0, 0);
                c.extend(0, ext, 0, 0);
            }
            insert_pline(d + 1, c);
            i = 1;
        }
    }
    return 0;
}

int Cpiece::break_outward() {
    if (plines.empty()) return 0;
    Cpline& p = at(0);
    if (p.sp == 0 || p.sp == 1 || !p.all_finite()) return 0;
    const double up = theEngine.m_up_angle * kPi / 180;
    for (int i = 1; i < p.count() - 1;) {
        if (!(p.vertex_angle(i) <= -up)) {
            ++i;
            continue;
        }
        Cpline c = split_at(p, i);
        theEngine.begin_edit(1);
        insert_pline(1, c);
        i = 1;
    }
    return 0;
}

int Cpiece::break_at_vertex(int only_selected) {
    for (int d = 0; d < count(); ++d) {
        Cpline& p = at(d);
        const int n = p.count();
        if ((only_selected && !p.selected) || n < 3 || !p.all_finite()) continue;
        theEngine.begin_edit(1);
        // The segments before the last, first segment at the highest index; built in one
        // pass rather than by removing vertex 0 again and again.
        std::vector<std::unique_ptr<Cpline>> segs;
        for (int k = n - 3; k >= 0; --k) {
            auto s = std::make_unique<Cpline>();
            s->sp = p.sp;
            s->selected = p.selected;
            s->sort_key = p.sort_key;
            s->tag = p.tag;
            s->points.assign(p.points.begin() + k, p.points.begin() + k + 2);
            s->points[0].bulge = 0;
            s->calc_box(1);
            segs.push_back(std::move(s));
        }
        p.truncate_to(n - 3);
        plines.insert(plines.begin() + d + 1, std::make_move_iterator(segs.begin()), std::make_move_iterator(segs.end()));
        box_dirty = 1;
    }
    return 0;
}

int Cpiece::break_at_x(double x, int type, int only_index) {
    Cengine& e = theEngine;
    const double near = e.m_near_dist;
    const double g = std::max(near / 4, 0.03);
    const double page_end = e.page_end_x();
    const bool dual = e.m_beams == 2 || e.m_beams == 3;
    const double heads = 1.6 * e.m_head_distance;
    int breaks = 0;
    // Moves an end by -g along its segment; an end that no longer moves (it sits on the
    // next vertex) is removed instead, so a path running along the line cannot hold the
    // walk at one index for ever.
    auto shorten_end = [&](Cpline& p, int mode) {
        const int i = mode == 1 ? 0 : p.count() - 1;
        const Cpt before = p.point_at(i);
        p.extend(mode, -g, 0, 0);
        const Cpt after = p.point_at(mode == 1 ? 0 : p.count() - 1);
        if (p.count() >= 1 && after.x == before.x && after.y == before.y) {  // exact: nothing moved
            p.remove_points(i, 1);
            return false;
        }
        return true;
    };
    for (int f = count() - 1; f >= 0;) {
        if (only_index >= 1 && f != only_index) {
            --f;
            continue;
        }
        Cpline& p = at(f);
        p.calc_box(1);
        const double w = p.max_x - p.min_x;
        const bool skip = (dual && type == 0 && w < 0.6 * e.m_work_x - 1) ||
                          (dual && type == 3 && (w <= heads || (e.m_break_long_len > heads && w <= e.m_break_long_len))) ||
                          (!dual && (type == 0 || type == 3) && w < page_end - 1) || p.max_x <= x + 2 * near ||
                          p.min_x >= x - 2 * near || (type == 2 && p.sp == 7) || !p.all_finite();
        if (skip) {
            --f;
            continue;
        }
        // The crossing is found on chords: arcs first become the points that are cut.
        p.smash_arcs(0);
        const int n = p.count();
        int on = -1;
        for (int i = 0; i < n && on < 0; ++i)
            if (std::fabs(p.points[i].x - x) < 0.49 * g) on = i;
        if (on == 0 || on == n - 1) {
            if (shorten_end(p, on == 0 ? 1 : 0)) ++breaks;
            continue;
        }
        if (on > 0) {
            Cpline c(p);
            p.truncate_from(on + 1);
            p.extend(0, -g, 0, 0);
            c.truncate_to(on - 1);
            c.extend(1, -g, 0, 0);
            insert_pline(f, c);
            ++breaks;
            continue;
        }
        int j = -1;
        for (int k = 0; k + 1 < n && j < 0; ++k)
            if ((p.points[k].x - x) * (p.points[k + 1].x - x) < 0) j = k;
        if (j < 0) {
            --f;
            continue;
        }
        const Cpt a0 = p.points[j], b0 = p.points[j + 1];
        const double cy = a0.y + (b0.y - a0.y) * (x - a0.x) / (b0.x - a0.x);
        const double a = dist(a0.x, a0.y, x, cy), b = dist(x, cy, b0.x, b0.y);
        if (p.is_closed(0)) {
            // The crossing moves onto the first segment; the path opens with a hole of 2 g.
            p.rotate_start(j);
            p.extend(1, -(a + g), 0, 0);
            Cpt second = p.points[1];
            p.add_pt(second);
            p.extend(0, -(b + g), 0, 0);
            if (f == 0) outer_first = 0;
        } else {
            Cpline c(p);
            p.truncate_from(j + 2);
            p.extend(0, -(b + g), 0, 0);
            c.truncate_to(j - 1);
            c.extend(1, -(a + g), 0, 0);
            insert_pline(f, c);
        }
        ++breaks;
    }
    if (breaks > 0) delete_near(0.03);
    return breaks;
}
