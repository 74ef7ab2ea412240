// Notch conversions over the whole drawing: separate notches turned into I notches of the notch
// pen or into V notches joined into their outlines, joined notches parted, reshaped and moved,
// and I notches drawn as outline tails broken off. Recognition: notch_recognition.cpp; the
// steps on one piece or polyline: geometry/notch*.cpp.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/notch_window.h"
#include "geometry/path_group.h"
#include "operations/pline_removal.h"
#include "operations/point_grids.h"

using notch::leg_in_window;
using notch::mid;
using notch::seg;

namespace {

// The backward walk of the mouth clearing from the end of a closed outline keeps the first
// points: they hold the outline's start.
constexpr int kJoinLowest = 3;
// A tip of a slit made from an I turns by this much about the entry (slanted slit blades).
constexpr double kSlitTurn = kPi / 4;
// Broken-off I notches stop short of the outline by this share of the near distance.
constexpr double kBreakGapShare = 0.3;
// The right-angle tolerance of the I notch breaking is kept at or below this.
constexpr double kMaxAngleErr = 50;
// Near points merged before breaking: doubled points hide the short last segment.
constexpr double kBreakMerge = 0.03;

// remove_pline_at inside an edit of its own.
int drop_pline(Cengine& e, int i, int k) {
    e.begin_edit(kEditGeometry);
    return remove_pline_at(e, i, k);
}

// The point at distance d from P toward A (extend_point moves P along A->P).
Cpt toward(const Cpt& a, const Cpt& p, double d) {
    double x = p.x, y = p.y;
    extend_point(a.x, a.y, x, y, -d);
    return Cpt(x, y);
}

// Joins a V of mouth width w and tip t into outline o at (v, s), s the distance from vertex v
// toward v+1; strict: a base exactly at the near distance still gets a vertex of its own.
// Returns the index of the entry (the tip follows it), or -1 when nothing was joined.
int join_v(Cpline& o, int v, double s, double w, const Cpt& t, bool strict) {
    const Cengine& e = theEngine;
    int n = o.count();
    if (v < 0 || v >= n || !o.all_finite()) return -1;
    const bool closed = o.is_closed(1) != 0;
    int b = v;
    if (strict ? s >= e.m_near_dist : s > e.m_near_dist) {
        double len = v + 1 < n ? seg(o, v, v + 1) : 0;
        if (len > 0 && s < len && o.split_segment(v + 1, s / len) == 0) b = v + 1;
    }
    if (w / 2 > e.m_near_dist) {
        int sb = b, eb = b;
        o.clear_mouth(&sb, &eb, w / 2, kJoinLowest);
        b = sb;
    }
    n = o.count();
    if (closed && b == n - 1) b = 0;  // the closing point is point 0 again
    if (b > 0 && b < n - 1) {
        const Cpt old = o.points[b];
        Cpt in = toward(o.points[b - 1], old, w / 2);
        Cpt out = toward(o.points[b + 1], old, w / 2);
        o.set_point_xy(b, in.x, in.y);
        o.insert_point(b + 1, out.x, out.y);
        o.insert_point(b + 1, t.x, t.y);
        return b;
    }
    if (b == 0 && closed && n >= 3) {
        const Cpt old = o.points[0];
        Cpt in = toward(o.points[n - 2], old, w / 2);
        Cpt out = toward(o.points[1], old, w / 2);
        o.set_point_xy(0, in.x, in.y);
        o.set_point_xy(n - 1, in.x, in.y);
        o.insert_point(1, out.x, out.y);
        o.insert_point(1, t.x, t.y);
        return 0;
    }
    return -1;  // an end of an open outline has no side to join on
}

// Point t on the ray from a through it, at distance h from a.
Cpt on_ray(const Cpt& a, Cpt t, double h) {
    set_point_dist(a.x, a.y, t.x, t.y, h);
    return Cpt(t.x, t.y);
}

// The absolute angle in degrees between two segments' directions; -1 when one has none.
double cross_angle_deg(const Cpline& a, const Cpline& b) {
    double r = vec_angle_between(a.points[1].x - a.points[0].x, a.points[1].y - a.points[0].y,
                                 b.points[1].x - b.points[0].x, b.points[1].y - b.points[0].y);
    return is_no_angle(r) ? -1 : std::fabs(rad_to_deg(r));
}

// Whether q starts within near of c: what a tail's corner asks of every polyline before its
// I notch breaks off.
bool starts_within(const Cpline& q, const Cpt& c, double near) {
    return q.count() > 0 && c.dist(q.points[0].x, q.points[0].y) <= near;
}

// The first points of the drawing's polylines by cells of the near distance, kept as the I tail
// breaking changes them, so that a corner reads a few cells rather than the whole drawing. A
// candidate is tested with starts_within as the plain scan tests it, so the answers agree: the
// grid only has to offer every polyline that may pass. It does, as find_in widens the rectangle
// by 1e-12 of its coordinates, more than the rounding (and the squares' underflow) by which a
// start just past the near distance in x or y can still measure within it.
class FirstPointGrid {
public:
    explicit FirstPointGrid(const Cengine& e) : near_(e.m_near_dist), grid_(0, 0) {
        double extent = 0;
        for (int i = 0; i < e.piece_count(); ++i) {
            first_.push_back(static_cast<int>(lines_.size()));
            for (const auto& pl : e.m_pieces[i]->plines) {
                lines_.push_back(filed(*pl));
                const Filed& f = lines_.back();
                if (f.has && std::isfinite(f.x) && std::isfinite(f.y))
                    extent = std::max({extent, std::fabs(f.x), std::fabs(f.y)});
            }
        }
        first_.push_back(static_cast<int>(lines_.size()));
        grid_.restart(near_, extent);
        for (int id = 0; id < static_cast<int>(lines_.size()); ++id)
            if (lines_[id].has) grid_.add(id, lines_[id].x, lines_[id].y);
    }

    // Piece i after its delete_near, which was as filed until then (only its own turn changes
    // it). The merge keeps first points and drops only empty polylines, but what it changed is
    // filed again all the same: a stale start would be a wrong answer, a dropped one freed memory.
    void refile(int i, const Cpiece& p) {
        const int b = first_[i], n = first_[i + 1] - b;
        const bool same = p.count() == n;  // delete_near only drops polylines
        for (int k = 0; k < n; ++k) {
            Filed& f = lines_[b + k];
            if (same && f.pl == p.plines[k].get() && unmoved(f, *f.pl)) continue;
            f.pl = nullptr;
            if (same) add(p.at(k));
        }
        if (!same)
            for (const auto& pl : p.plines) add(*pl);
    }

    // The polylines p gained from index `from` on.
    void add_from(const Cpiece& p, int from) {
        for (int k = from; k < p.count(); ++k) add(p.at(k));
    }

    bool any_near(const Cpt& c) {
        return grid_.find_in(c.x - near_, c.y - near_, c.x + near_, c.y + near_, [&](int id) {
            const Cpline* q = lines_[id].pl;
            return q && starts_within(*q, c, near_);
        });
    }

private:
    struct Filed {
        const Cpline* pl;  // null once its polyline changed or went
        double x, y;       // its first point as filed, when it had one
        bool has;
    };
    static Filed filed(const Cpline& pl) {
        if (pl.points.empty()) return {&pl, 0, 0, false};
        return {&pl, pl.points[0].x, pl.points[0].y, true};
    }
    static bool unmoved(const Filed& f, const Cpline& pl) {
        auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        const Filed now = filed(pl);
        return now.has == f.has && bits(now.x) == bits(f.x) && bits(now.y) == bits(f.y);
    }
    void add(const Cpline& pl) {
        const int id = static_cast<int>(lines_.size());
        lines_.push_back(filed(pl));
        if (lines_.back().has) grid_.add(id, lines_.back().x, lines_.back().y);
    }

    double near_;
    std::vector<Filed> lines_;  // by id
    std::vector<int> first_;    // piece i's polylines as first filed: ids first_[i] to first_[i + 1] - 1
    PointGrid grid_;
};

}  // namespace

int Cengine::part_t_notch(int type) {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i)
        m_pieces[i]->part_t_notch(m_near_dist, m_notch_max_len, m_notch_min_len, type);
    return 0;
}

int Cengine::part_u_notch(int type) {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->part_u_notch(m_near_dist, type);
    return 0;
}

int Cengine::part_v_notch(int type) {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->part_v_notch(m_near_dist, type);
    return 0;
}

int Cengine::notch_u_to_i() {
    for (int i = piece_count() - 1; i >= 0; --i)
        m_pieces[i]->notch_u_to_i(m_notch_max_len, m_notch_min_len, m_i_notch_extend, m_i_notch_sp);
    return 0;
}

int Cengine::notch_u_to_v() {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i)
        for (auto& pl : m_pieces[i]->plines) pl->notch_u_to_v();
    return 0;
}

int Cengine::move_i_notch(double d, int selected_only) {
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->move_i_notch(d, selected_only);
    return 0;
}

// The conversions visit a piece again from its first polyline after each change: stepping the
// piece index back and breaking restarts the outer loop at the same place, which holds the
// next piece when the changed one went.
int Cengine::notch_i_to_v() {
    selection_extents(1);
    const double w = m_i_to_v_width, h = m_i_to_v_height;
    for (int i = 0; i < piece_count(); ++i) {
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& pl = m_pieces[i]->at(j);
            int end = 0, op = -1, ol = -1, v = 0;
            double s = 0;
            if (!is_i_notch(i, j, &end, &op, &ol, &v, &s)) {
                if (m_special_mode == kSpecialStrictINotch && pl.count() == 2 && pl.length() < notch::kLegSlack * m_notch_max_len)
                    pl.set_sp(0);
                continue;
            }
            const Cpt outer = pl.points[end];
            Cpt tip = on_ray(outer, pl.points[1 - end], h);
            Cpline& o = m_pieces[op]->at(ol);
            int a = join_v(o, v, s, w, tip, false);
            if (a >= 0 && notch::slanted_slit()) {
                const Cpt in = o.points[a], out = o.points[a + 2];
                double mouth = std::fabs(out.x - in.x) + std::fabs(out.y - in.y);
                double depth = std::fabs(tip.x - in.x) + std::fabs(tip.y - in.y);
                if (mouth < m_near_dist / 10 && depth > m_near_dist / 3) {
                    rotate_point(tip.x, tip.y, in.x, in.y, o.corner_angle_deg(a) < 0 ? kSlitTurn : -kSlitTurn);
                    o.set_point_xy(a + 1, tip.x, tip.y);
                }
            }
            drop_pline(*this, i, j);
            --i;
            break;
        }
    }
    reset_page_state();
    return 0;
}

int Cengine::notch_t_to_v() {
    selection_extents(1);
    const double w = m_t_to_v_width, h = m_t_to_v_height;
    for (int i = 0; i < piece_count(); ++i) {
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            int inner0 = 0, bp = -1, bl = -1, op = -1, ol = -1, v = 0;
            double s = 0;
            if (!is_t_notch(i, j, &inner0, &bp, &bl, &op, &ol, &v, &s)) continue;
            Cpline& stem = m_pieces[i]->at(j);
            const Cpt outer = stem.points[inner0 ? 1 : 0];
            Cpt tip = on_ray(outer, stem.points[inner0 ? 0 : 1], h);
            join_v(m_pieces[op]->at(ol), v, s, w, tip, true);
            // The bar goes first; the stem's indices follow what it took along.
            if (bp == i && bl < j) --j;
            if (drop_pline(*this, bp, bl) && bp < i) --i;
            drop_pline(*this, i, j);
            --i;
            break;
        }
    }
    reset_page_state();
    return 0;
}

int Cengine::notch_v_to_v() {
    selection_extents(1);
    for (int i = 0; i < piece_count(); ++i) {
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            int op = -1, ol = -1, v = 0;
            double s = 0;
            if (!is_v_notch(i, j, &op, &ol, &v, &s)) continue;
            Cpline& pl = m_pieces[i]->at(j);
            const Cpt tip = pl.points[1];
            join_v(m_pieces[op]->at(ol), v, s, seg(pl, 0, 2), Cpt(tip.x, tip.y), false);
            drop_pline(*this, i, j);
            --i;
            break;
        }
    }
    reset_page_state();
    return 0;
}

int Cengine::notch_t_to_i(int no_outer) {
    part_t_notch(6);
    selection_extents(1);
    const double reach = notch::kLegSlack * m_notch_max_len;
    for (int i = 0; i < piece_count(); ++i) {
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& stem = m_pieces[i]->at(j);
            if (stem.sp == m_i_notch_sp || stem.sp < 2 - m_notch_include_sp1) continue;
            int inner0 = 0, bp = -1, bl = -1;
            if (!no_outer) {
                if (!is_t_notch(i, j, &inner0, &bp, &bl, nullptr, nullptr, nullptr, nullptr)) continue;
            } else {
                if (stem.count() != 2 || !stem.all_finite()) continue;
                const double c = stem.length();
                if (!leg_in_window(c, m_notch_min_len, m_notch_max_len)) continue;
                const Cpt p0 = stem.points[0], p1 = stem.points[1];
                for (int bi = 0; bi < piece_count() && bp < 0; ++bi) {
                    for (int bj = 0; bj < m_pieces[bi]->count() && bp < 0; ++bj) {
                        Cpline& g = m_pieces[bi]->at(bj);
                        if ((bi == i && bj == j) || g.count() != 2 || g.sp != stem.sp || g.sp == m_i_notch_sp ||
                            !g.all_finite() || !leg_in_window(g.length(), m_notch_min_len / 2, m_notch_max_len))
                            continue;
                        const Cpt m = mid(g.points[0], g.points[1]);
                        const double d0 = p0.dist(m.x, m.y), d1 = p1.dist(m.x, m.y);
                        if (d0 > reach || d1 > reach || (d0 > c / 5 && d1 > c / 5)) continue;
                        double ang = cross_angle_deg(stem, g);
                        if (ang < 80 || ang > 100) continue;
                        bp = bi, bl = bj, inner0 = d0 <= d1 ? 1 : 0;
                    }
                }
                if (bp < 0) continue;
            }
            if (!inner0) stem.reverse();
            stem.set_sp(m_i_notch_sp);
            if (m_i_notch_extend) {
                Cpt tip = on_ray(stem.points[1], stem.points[0], m_i_notch_extend_len);
                stem.set_point_xy(0, tip.x, tip.y);
            }
            if (drop_pline(*this, bp, bl) && bp < i) --i;
            --i;
            break;
        }
    }
    reset_page_state();
    return 0;
}

int Cengine::v_notch_to_i(int no_outer) {
    set_paging_mode(0);
    selection_extents(1);
    if (no_outer) {
        for (int i = piece_count() - 1; i >= 0; --i)
            m_pieces[i]->notch_v_to_i(m_notch_max_len, m_notch_min_len, m_notch_max_angle, m_notch_min_angle,
                                      m_i_notch_extend, m_i_notch_sp);
    } else {
        for (int i = 0; i < piece_count(); ++i) {
            for (int j = 0; j < m_pieces[i]->count(); ++j) {
                if (!is_v_notch(i, j, nullptr, nullptr, nullptr, nullptr)) continue;
                begin_edit(1);  // opens one unless a geometry edit is pending
                Cpline& pl = m_pieces[i]->at(j);
                const Cpt m = mid(pl.points[0], pl.points[2]);
                pl.set_point_xy(2, m.x, m.y);
                pl.set_sp(m_i_notch_sp);
                if (m_i_notch_extend) {
                    Cpt tip = on_ray(m, pl.points[1], m_i_notch_extend_len);
                    pl.set_point_xy(1, tip.x, tip.y);
                }
                pl.remove_points(0, 1);
            }
        }
    }
    reset_page_state();
    return 0;
}

int Cengine::break_i_notch(int head) {
    set_paging_mode(0);
    // A tail asks whether any polyline starts at its corner. A near distance below 0 or of no
    // finite size has no cells: every polyline is asked then, as it always was.
    const bool by_cells = !head && m_near_dist >= 0 && std::isfinite(m_near_dist);
    std::optional<FirstPointGrid> firsts;  // made at the first question, as most drawings ask none
    auto starts_near = [&](const Cpt& c) {
        if (by_cells) {
            if (!firsts) firsts.emplace(*this);
            return firsts->any_near(c);
        }
        for (int a = piece_count() - 1; a >= 0; --a)
            for (int b = m_pieces[a]->count() - 1; b >= 0; --b)
                if (starts_within(m_pieces[a]->at(b), c, m_near_dist)) return true;
        return false;
    };
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (p.plines.empty()) continue;
        if (std::fabs(m_i_notch_angle_err) > kMaxAngleErr) m_i_notch_angle_err = kMaxAngleErr;
        p.delete_near(kBreakMerge);
        if (firsts) firsts->refile(i, p);
        const double err = m_i_notch_angle_err;
        auto square = [&](Cpline& pl, int k) {
            double t = pl.corner_angle_abs_deg(k);
            return t > 90 - err && t < 90 + err;
        };
        for (int j = p.count() - 1; j >= 0; --j) {
            Cpline& pl = p.at(j);
            const int n = pl.count();
            if (pl.sp < 3 || n < 3 || !pl.all_finite()) continue;
            int from = 0, to = 1;  // the notch runs from the loose end to the corner
            if (head) {
                if (!leg_in_window(seg(pl, 0, 1), m_notch_min_len, m_notch_max_len) || !square(pl, 1)) continue;
            } else {
                if (!leg_in_window(seg(pl, n - 2, n - 1), m_notch_min_len, m_notch_max_len) || !square(pl, n - 2))
                    continue;
                if (!starts_near(pl.points[n - 2])) continue;
                from = n - 1, to = n - 2;
            }
            const Cpt loose = pl.points[from];
            Cpt corner = toward(loose, pl.points[to], kBreakGapShare * m_near_dist);
            Cpline notch_line = notch::line({loose, corner}, m_i_notch_sp, pl.selected);
            pl.remove_points(from, 1);  // a tail loses its last point: its first stays as filed
            const int had = p.count();
            p.add_pline(notch_line, 0);
            if (firsts) firsts->add_from(p, had);
        }
    }
    return 0;
}

int Cengine::notch_operation(int code) {
    switch (code) {
    case 1025:
    case 1026:
        m_i_notch_extend = code == 1026;
        part_v_notch(5);
        return v_notch_to_i(m_notch_no_outer);
    case 1027:
    case 1028:
        m_i_notch_extend = code == 1028;
        part_u_notch(5);
        return notch_u_to_i();
    case 1029:
    case 1030:
        m_i_notch_extend = code == 1030;
        part_t_notch(5);
        return notch_t_to_i(m_notch_no_outer);
    case 1031:
        return notch_i_to_v();
    case 1032:
        return notch_u_to_v();
    case 1033:
        return notch_t_to_v();
    case 1034:
        return part_v_notch(1);
    case 1035:
        return part_v_notch(2);
    case 1036:
        return notch_v_to_v();
    case 1091:
    case 1092:
        return break_i_notch(code == 1092);
    case 1093:
        return move_i_notch(m_overcut_dist, 0);
    default:
        return 1;
    }
}
