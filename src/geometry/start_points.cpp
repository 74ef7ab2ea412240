// Where a closed Cpline starts: the sixteen start-point types and the start nearest a point,
// on one polyline and over a piece. Open polylines are never changed.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"

namespace {

constexpr double kStartMargin = 3e-4;  // keys closer than this tie, and the earlier vertex stays
constexpr double kNearStart = 0.015;   // near points removed before a start is chosen

double corner_deg(Cpline& pl, int i) { return std::fabs(pl.corner_angle_deg(i)); }
double raw_turn(Cpline& pl, int i) { return std::fabs(pl.vertex_angle(i)); }
bool is_corner(Cpline& pl, int i) { return corner_deg(pl, i) > theEngine.m_up_angle; }

// A vertex that ends an arc cannot be the start: after the rotation it would end the closing
// segment, and a closing arc fails the closed test, so every later step would see an open path.
bool start_refused(Cpline& pl, int k) { return k >= 1 && k < pl.count() && pl.points[k].has_bulge(); }

int start_at(Cpline& pl, int k) {
    if (start_refused(pl, k)) return 1;
    return pl.rotate_start(k);
}

// A new vertex in the middle of segment k (from vertex k-1 to k) becomes the start. On an arc
// the new vertex would end the first half of the arc, so nothing is inserted then.
int start_at_new_mid(Cpline& pl, int k) {
    if (k < 1 || k >= pl.count() || start_refused(pl, k)) return 1;
    pl.split_segment(k, 0.5);
    return pl.rotate_start(k);
}

// The new vertex at index k halfway along the chord from a to b (the backward edge of a start
// that already sits on the extreme line, once the forward edge has been handled).
int start_at_chord_mid(Cpline& pl, int k, const Cpt& a, const Cpt& b) {
    if (k < 1 || k > pl.count() || start_refused(pl, k)) return 1;
    pl.insert_pt(k, Cpt((a.x + b.x) / 2, (a.y + b.y) / 2));
    return pl.rotate_start(k);
}

double coord(const Cpt& p, bool by_x) { return by_x ? p.x : p.y; }

}  // namespace

int Cpline::change_start(int type) {
    if (!all_finite() || !is_closed(1)) return 1;
    calc_box(1);
    delete_near(kNearStart);
    int n = count();
    if (n < 3) return 0;
    const double w = theEngine.m_sort_weight;

    if (type == 30 || type == 31 || type == 32) {
        if (is_corner(*this, 0)) return 1;
        int found = 0;
        if (type == 30 || type == 32)
            for (int i = 1; i < n && !found; ++i)
                if (is_corner(*this, i)) found = i;
        if (type == 31) {
            for (int i = n - 1; i >= 1 && !found; --i)
                if (is_corner(*this, i)) found = i;
        } else if (type == 32) {
            // The corner before the start wins only when strictly nearer; ties go forward.
            for (int j = n - 1; j >= 1 && (found == 0 || n - 1 - j < found); --j)
                if (is_corner(*this, j)) {
                    found = j;
                    break;
                }
        }
        if (found) start_at(*this, found);
        return 0;
    }

    if (type == 23 && is_corner(*this, 0)) return 1;

    double first_len = seg_length(0), closing_len = seg_length_before(0);
    double ratio = closing_len > 0 ? first_len / closing_len : 0;
    double l0 = raw_turn(*this, 0) < 0.0001 && ratio > 0.8 && ratio < 1.2 ? first_len + closing_len : 0;

    auto key = [&](int i, bool* ok) -> double {
        const Cpt& p = points[i];
        *ok = true;
        switch (type) {
        case 1: return p.dist(min_x, min_y) * w - corner_deg(*this, i);
        case 2: return p.dist(max_x, min_y) * w - corner_deg(*this, i);
        case 3: return p.dist(max_x, max_y) * w - corner_deg(*this, i);
        case 4: return p.dist(min_x, max_y) * w - corner_deg(*this, i);
        case 11: return std::fabs(p.x - min_x);
        case 12: return std::fabs(p.y - min_y);
        case 13: return std::fabs(p.x - max_x);
        case 14: return std::fabs(p.y - max_y);
        case 20: return seg_length_before(i);
        case 21: *ok = is_corner(*this, i - 1); return seg_length_before(i);
        case 22: *ok = is_corner(*this, i); return seg_length_before(i);
        case 23: *ok = sp >= 2; return seg_length_before(i);
        case 29: {
            double t = corner_deg(*this, i);
            *ok = t < 175;
            return t;
        }
        }
        *ok = false;
        return 0;
    };
    const bool maximise = type >= 20 && type <= 29;
    const double margin = type == 29 ? 0.2 : maximise ? 2 : kStartMargin;
    double best = 0;
    switch (type) {
    case 1: case 2: case 3: case 4: case 11: case 12: case 13: case 14: {
        bool ok;
        best = key(0, &ok);
        break;
    }
    case 20: case 23: best = l0; break;
    case 21: best = is_corner(*this, 0) ? first_len : 0; break;
    case 22: best = is_corner(*this, 0) ? closing_len : 0; break;
    case 29: best = corner_deg(*this, 0); break;
    default: return 0;
    }
    int b = 0;
    for (int i = 1; i < n; ++i) {
        bool ok;
        double k = key(i, &ok);
        if (!ok) continue;
        if (maximise ? k > best + margin : k < best - margin) best = k, b = i;
    }

    const bool by_x = type == 11 || type == 13;
    if (b >= 1) {
        switch (type) {
        case 20:
        case 23:
            if (raw_turn(*this, 0) <= 0.0003 && best <= first_len + closing_len && ratio >= 0.8 && ratio <= 1.2)
                return 0;
            start_at_new_mid(*this, b);
            break;
        case 21: start_at(*this, b - 1); break;
        case 22: start_at(*this, b); break;
        case 11: case 12: case 13: case 14: {
            const double line = coord(points[b], by_x);
            auto on_line = [&](int i) { return std::fabs(coord(points[i], by_x) - line) < kStartMargin; };
            if (b >= n - 1 || !on_line(b + 1)) start_at(*this, b);
            else if (b < n - 2 && on_line(b + 2)) start_at(*this, b + 1);
            else start_at_new_mid(*this, b + 1);
            break;
        }
        default: start_at(*this, b); break;
        }
        return 0;
    }

    if (type < 11 || type > 14) return 0;
    const double r0 = raw_turn(*this, 0);
    if (!(r0 > 0.0001 && r0 < kPi)) return 0;
    const int big_n = n;
    double line = coord(points[0], by_x);
    auto on_line = [&](int i) {
        return i >= 0 && i < count() && std::fabs(coord(points[i], by_x) - line) < kStartMargin;
    };
    if (on_line(1)) {
        if (n > 2 && on_line(2)) start_at(*this, 1);
        else start_at_new_mid(*this, 1);
    }
    line = coord(points[0], by_x);
    if (big_n >= 3 && on_line(big_n - 2)) {
        if (on_line(big_n - 3)) start_at(*this, big_n - 2);
        else start_at_chord_mid(*this, big_n - 1, points[big_n - 2], points[0]);
    }
    return 0;
}

int Cpline::start_nearest_to(double x, double y) {
    if (!all_finite() || !is_closed(1)) return 1;
    calc_box(1);
    delete_near(kNearStart);
    int n = count();
    if (n < 1 || points[0].dist(x, y) < kStartMargin) return 1;
    double best = 88888888;
    int at = 0;
    for (int i = 0; i <= n - 2; ++i) {
        double d = points[i].dist(x, y);
        if (d < best - kStartMargin) best = d, at = i;
    }
    start_at(*this, at);
    return 0;
}

int Cpiece::change_start(int type, int only_selected) {
    for (auto& pl : plines)
        if (!only_selected || pl->selected) pl->change_start(type);
    return 0;
}

int Cpiece::start_nearest_to(double x, double y) {
    for (auto& pl : plines) pl->start_nearest_to(x, y);
    return 0;
}
