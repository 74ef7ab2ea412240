// Corner shaping for cutting: cutting closed paths outward at concave corners, V grooves in
// place of narrow square ones, right-corner steps and chamfers, rounding in an angle window.
// The rounding of one vertex is Cpline::reshape_vertex (corner.cpp).
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

// Degrees in radians, as the groove's corners are judged.
constexpr double k60 = 1.0471975511966;
constexpr double k120 = 2.0943951023932;
constexpr double k160 = 2.7925268031909334;
// Legs this close to an axis count as lying on it.
constexpr double kOnAxis = 0.06;

}  // namespace

int Cpiece::cut_outward(double limit_deg) {
    const double limit = std::fabs(limit_deg);
    delete_near(0.03);
    for (int c = count() - 1; c >= 0; --c) {
        Cpline& q = at(c);
        if (q.count() < 4 || q.sp < 2 || !q.all_finite() || !q.is_closed(1)) continue;
        const int w = q.direction();
        auto concave = [&](int i) {
            double d = q.corner_angle_deg(i);
            return std::fabs(d) > limit && w * d < 0;
        };
        int last = 0;
        bool split = false;
        const int k = c + 1;  // every part goes in here, so they end up in reverse order
        for (int i = 1; i <= q.count() - 1; ++i) {
            if (!concave(i)) continue;
            // Two concave corners in a row: each gets an arriving segment of its own. On an
            // arc the new vertex lies on the arc, so the outline keeps its shape.
            if (i < q.count() - 1 && concave(i + 1)) q.split_segment(i + 1, 0.5);
            insert_part(k, q, last, i - 1);
            insert_part(k, q, i, i - 1);
            last = i;
            split = true;
        }
        if (split) {
            insert_part(k, q, last, q.count() - 1);
            theEngine.drop_head_lists();
            remove_pline(c);
        }
    }
    return 0;
}

int Cpline::sharp_groove(double width) {
    if (count() < 5) return 1;
    if (!all_finite()) return 0;
    auto len = [&](int a, int b) { return dist(points[a].x, points[a].y, points[b].x, points[b].y); };
    for (int i = 2; i < count() - 2; ++i) {
        const int c = i - 1;  // the groove's bottom runs from c to i
        if (len(c, i) > width || len(c - 1, c) < 2 * width || len(i, i + 1) < 2 * width) continue;
        double tc = vertex_angle(c), ti = vertex_angle(i);
        if (std::fabs(tc) < k60 || std::fabs(tc) > k160) continue;
        if (std::fabs(ti) < k60 || std::fabs(ti) > k120) continue;
        if (std::fabs(tc + ti) < k160) continue;
        set_point_xy(c, (points[c].x + points[i].x) / 2, (points[c].y + points[i].y) / 2);
        remove_points(i, 1);
    }
    return 0;
}

int Cpline::cut_right_corner(int a, double b, double c, int chamfer) {
    if (b < 1 || c < 1) return 1;
    const int n = count();
    if (n < 3 || a < 0 || a >= n || !all_finite()) return 1;
    bool wrap = a == 0 || a == n - 1;
    if (wrap && !is_closed(1)) return 1;
    if (a == 0) a = n - 1;
    const int next = wrap ? 1 : a + 1;
    const Cpt p = points[a - 1], k = points[a], q = points[next];
    bool vertical;
    if (std::fabs(p.x - k.x) < kOnAxis) {
        vertical = true;
        if (!(std::fabs(q.y - k.y) < kOnAxis && std::fabs(q.x - k.x) >= b && std::fabs(p.y - k.y) >= c)) return 1;
    } else if (std::fabs(p.y - k.y) < kOnAxis) {
        vertical = false;
        if (!(std::fabs(q.x - k.x) < kOnAxis && std::fabs(q.y - k.y) >= c && std::fabs(p.x - k.x) >= b)) return 1;
    } else {
        return 1;
    }
    // Sizes run along X (b) and Y (c) whichever leg arrives.
    auto toward = [&](const Cpt& to, double d) {
        double l = dist(k.x, k.y, to.x, to.y);
        return Cpt(k.x + (to.x - k.x) * d / l, k.y + (to.y - k.y) * d / l);
    };
    const Cpt ca = toward(p, vertical ? c : b);
    const Cpt cb = toward(q, vertical ? b : c);
    set_point_xy(a, ca.x, ca.y);
    int at = a + 1;
    if (!chamfer) insert_point(at++, vertical ? cb.x : ca.x, vertical ? ca.y : cb.y);
    insert_point(at, cb.x, cb.y);
    if (wrap) set_point_xy(0, cb.x, cb.y);  // the path still closes, now at the cut's end
    delete_near(0.03);
    return 0;
}

int Cpline::round_corners(double size, double max_deg, double min_deg, int kind) {
    if (sp == 0 || count() <= 2 || !all_finite()) return 0;
    // From the end, so the vertices a rounding adds never shift the ones still to come.
    for (int k = count() - 1; k >= 1; --k) reshape_vertex(k, size, max_deg, min_deg, kind, 0);
    delete_near(0.015);
    return 0;
}

int Cpiece::round_corner(double size, double max_deg, double min_deg, int only_selected, int kind) {
    for (auto& p : plines)
        if (!only_selected || p->selected) p->round_corners(size, max_deg, min_deg, kind);
    return 0;
}
