// Separate I, T and V notches recognised in the drawing: a short polyline is a notch only
// where it sits on an outline, which these finders return with the place on it. They read
// the notch window of the settings and change nothing. Shapes on one polyline: geometry/notch.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"

namespace {

// The closest an end may lie to an outline and still be taken as touching it exactly.
constexpr double kTouch = 0.03;

bool finite_point(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Outline kinds of the finders: 1 three or more points, 2 closed, 3 closed and, in an
// outer-first piece, only its polyline 0; any other value every polyline.
bool of_kind(const Cpiece& piece, int j, Cpline& pl, int type) {
    switch (type) {
    case 1:
        return pl.count() >= 3;
    case 2:
        return pl.is_closed(1) != 0;
    case 3:
        return (!piece.outer_first || j == 0) && pl.is_closed(1) != 0;
    default:
        return true;
    }
}

// Absolute angle in degrees between two directions; -1 when either is too short to have one.
double angle_between_deg(double ax, double ay, double bx, double by) {
    double a = vec_angle_between(ax, ay, bx, by);
    return is_no_angle(a) ? -1 : std::fabs(rad_to_deg(a));
}

bool pen_may_notch(const Cengine& e, const Cpline& pl) { return pl.sp >= 2 - e.m_notch_include_sp1; }

bool length_in_window(const Cengine& e, double len, double min_len) {
    return len >= min_len && len <= 1.1 * e.m_notch_max_len;
}

void put(int* out, int v) {
    if (out) *out = v;
}

void put(double* out, double v) {
    if (out) *out = v;
}

}  // namespace

namespace {

// The first polyline of the kind, other than the one skipped, that passes strictly within
// tol of (x, y) and, when inside is given, contains that point (or has it on its outline).
int find_near(Cengine& e, double x, double y, double tol, int type, int skip_piece, int skip_pline,
              const Cpt* inside, int* piece, int* pline, int* vertex, double* along) {
    if (!finite_point(x, y) || !std::isfinite(tol) || (inside && !finite_point(inside->x, inside->y))) return 0;
    for (int i = 0; i < e.piece_count(); ++i) {
        Cpiece& p = *e.m_pieces[i];
        for (int j = 0; j < p.count(); ++j) {
            Cpline& pl = p.at(j);
            if ((i == skip_piece && j == skip_pline) || !pl.all_finite() || !of_kind(p, j, pl, type)) continue;
            if (inside && pl.point_in_polygon(inside->x, inside->y) == 0) continue;
            int v = 0;
            double s = 0;
            if (!pl.nearest_vertex(x, y, tol, v, s)) continue;
            put(piece, i), put(pline, j), put(vertex, v), put(along, s);
            return 1;
        }
    }
    return 0;
}

}  // namespace

int Cengine::find_outline_at(double ax, double ay, double bx, double by, double tol, int type, int skip_piece,
                             int skip_pline, int* piece, int* pline, int* vertex, double* along) {
    const Cpt inside(bx, by);
    const bool contain = type == 2 || type == 3;
    return find_near(*this, ax, ay, tol, type, skip_piece, skip_pline, contain ? &inside : nullptr, piece, pline,
                     vertex, along);
}

int Cengine::find_closed_at(double x, double y, double tol, int type, int skip_piece, int skip_pline, int* piece,
                            int* pline, int* vertex, double* along) {
    return find_near(*this, x, y, tol, type, skip_piece, skip_pline, nullptr, piece, pline, vertex, along);
}

int Cengine::is_i_notch(int piece, int pline, int* end, int* outline_piece, int* outline_pline, int* vertex,
                        double* along) {
    Cpline& pl = m_pieces[piece]->at(pline);
    if (pl.count() != 2 || !pl.all_finite() || !pen_may_notch(*this, pl)) return 0;
    const double len = pl.length();
    if (!length_in_window(*this, len, m_notch_min_len)) return 0;
    const bool strict = m_special_mode == kSpecialStrictINotch;

    // Tolerances from the tightest on; each is tried at end 0, then at end 1.
    double tols[3];
    int n = 0;
    tols[n++] = kTouch;
    if (m_near_dist < len / 4) tols[n++] = m_near_dist;
    if (!strict || len / 4 <= m_near_dist) tols[n++] = len / 4;

    int e = -1, op = -1, ol = -1, v = 0;
    double s = 0, t = 0;
    for (int k = 0; k < n && e < 0; ++k) {
        for (int at = 0; at < 2 && e < 0; ++at) {
            const Cpt& a = pl.points[at];
            const Cpt& b = pl.points[1 - at];
            if (find_outline_at(a.x, a.y, b.x, b.y, tols[k], 3, piece, pline, &op, &ol, &v, &s)) e = at, t = tols[k];
        }
    }
    if (e < 0) return 0;

    Cpline& o = m_pieces[op]->at(ol);
    if (s <= t) {
        if (std::fabs(o.corner_angle_deg(v)) > (strict ? 35 : 70)) return 0;
    } else if (v + 1 < o.count()) {
        double ang = angle_between_deg(pl.points[1].x - pl.points[0].x, pl.points[1].y - pl.points[0].y,
                                       o.points[v + 1].x - o.points[v].x, o.points[v + 1].y - o.points[v].y);
        double lo = strict ? 60 : 30, hi = strict ? 120 : 150;
        if (ang < lo || ang > hi) return 0;
    }
    put(end, e), put(outline_piece, op), put(outline_pline, ol), put(vertex, v), put(along, s);
    return 1;
}

int Cengine::is_t_notch(int piece, int pline, int* inner_is_p0, int* bar_piece, int* bar_pline, int* outline_piece,
                        int* outline_pline, int* vertex, double* along) {
    Cpline& stem = m_pieces[piece]->at(pline);
    if (stem.count() != 2 || !stem.all_finite() || !pen_may_notch(*this, stem)) return 0;
    const double c = stem.length();
    if (!length_in_window(*this, c, m_notch_min_len)) return 0;
    const double reach = 1.1 * m_notch_max_len;
    const Cpt p0 = stem.points[0], p1 = stem.points[1];

    for (int i = 0; i < piece_count(); ++i) {
        Cpiece& pc = *m_pieces[i];
        for (int j = 0; j < pc.count(); ++j) {
            Cpline& g = pc.at(j);
            if ((i == piece && j == pline) || g.count() != 2 || g.sp != stem.sp || !g.all_finite()) continue;
            if (!length_in_window(*this, g.length(), m_notch_min_len / 2)) continue;
            const double mx = (g.points[0].x + g.points[1].x) / 2, my = (g.points[0].y + g.points[1].y) / 2;
            const double ed = p0.dist(mx, my), jd = p1.dist(mx, my);
            if (ed > reach || jd > reach || (ed > c / 5 && jd > c / 5)) continue;
            double ang = angle_between_deg(p1.x - p0.x, p1.y - p0.y, g.points[1].x - g.points[0].x,
                                           g.points[1].y - g.points[0].y);
            if (ang < 80 || ang > 100) continue;
            const bool inner0 = ed <= jd;
            const Cpt& in = inner0 ? p0 : p1;
            const Cpt& out = inner0 ? p1 : p0;
            int op = -1, ol = -1, v = 0;
            double s = 0;
            if (!find_outline_at(out.x, out.y, in.x, in.y, kTouch, 2, piece, pline, &op, &ol, &v, &s) &&
                !find_outline_at(out.x, out.y, in.x, in.y, c / 3, 2, piece, pline, &op, &ol, &v, &s))
                continue;
            if (m_pieces[op]->at(ol).span(1) < 3 * c) continue;
            *inner_is_p0 = inner0 ? 1 : 0;
            *bar_piece = i;
            *bar_pline = j;
            put(outline_piece, op), put(outline_pline, ol), put(vertex, v), put(along, s);
            return 1;
        }
    }
    return 0;
}

int Cengine::is_v_notch(int piece, int pline, int* outline_piece, int* outline_pline, int* vertex, double* along) {
    Cpline& pl = m_pieces[piece]->at(pline);
    if (pl.count() != 3 || !pen_may_notch(*this, pl) || !pl.is_v_notch()) return 0;
    const double mx = (pl.points[0].x + pl.points[2].x) / 2, my = (pl.points[0].y + pl.points[2].y) / 2;
    const double depth = pl.points[1].dist(mx, my);
    int op = -1, ol = -1, v = 0;
    double s = 0;
    const double tols[3] = {m_near_dist, 3 * m_near_dist, depth / 3};
    bool found = false;
    for (double t : tols)
        if (!found) found = find_closed_at(mx, my, t, 3, piece, pline, &op, &ol, &v, &s) != 0;
    if (!found || m_pieces[op]->at(ol).span(1) < 3 * depth) return 0;
    put(outline_piece, op), put(outline_pline, ol), put(vertex, v), put(along, s);
    return 1;
}
