// Pens given in bulk: the pen of the selection, the size rules, drill holes found under their
// crosses and small drawn shapes taken as text strokes. Import re-maps and colour pens are in
// pens.cpp.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"

namespace {

constexpr int kPenRules = 20;
// The two lines of a cross mark meet at about a right angle.
constexpr double kCrossMinDeg = 80;
// The band is symmetric about 90, so the direction a line was drawn in does not matter: reversing
// one line turns 85 degrees into 95, which still fits.
constexpr double kCrossMaxDeg = 100;

// Reads points 0 and 1 unchecked, so call it only once the polyline is known to have two points.
Cpt midpoint(const Cpline& pl) {
    return Cpt((pl.points[0].x + pl.points[1].x) / 2, (pl.points[0].y + pl.points[1].y) / 2);
}

}  // namespace

// Only a selected value of exactly 1 counts. With keep_selection 0 the selection is cleared even
// when no polyline took the pen.
int Cengine::set_pen_selected(int pen, int keep_selection) {
    bool any = false;
    for (auto& p : m_pieces)
        for (auto& pl : p->plines)
            if (pl->selected == 1) {
                pl->set_sp(pen);
                any = true;
            }
    if (any) reset_page_state();
    if (!keep_selection) clear_selection();
    return 0;
}

// Rules run in table order, each from a cleared selection, so a polyline matched by two rules ends
// with the later rule's pen.
int Cengine::assign_pens_by_size() {
    for (int k = 0; k < kPenRules; ++k) {
        const int kind = m_pen_rule_kind[k], closed = m_pen_rule_closed[k];
        // A rule needs a size kind or a closed condition; kind 0 with closed 2 still runs, on the
        // closed condition alone.
        if (!m_pen_rule_on[k] || (kind != 1 && kind != 2 && closed != 1 && closed != 2)) continue;
        clear_selection();
        const bool sized = kind == 1 || kind == 2;
        if (sized) {
            select_mid(kind == 1 ? 0 : 2, m_pen_rule_min[k], m_pen_rule_max[k]);
            // Raised only between the size pick and the closed pick; a rule without a size calls
            // select_closed with it at 0.
            m_refine_select = 1;
        }
        if (closed == 1 || closed == 2) select_closed(closed == 2 ? 1 : 0);
        m_refine_select = 0;
        set_pen_selected(m_pen_rule_pen[k], 0);
    }
    return 0;
}

// Returns 1 with the first partner in drawing order, or 0 with the outputs untouched. The partner
// must have the same pen and pass the same length test.
int Cengine::find_cross_mark(int piece, int pline, double size, int* piece_out, int* pline_out) {
    Cpline& a = m_pieces[piece]->at(pline);
    auto fits = [&](Cpline& pl) {
        if (pl.count() != 2 || pl.sp == 0 || !pl.all_finite()) return false;
        double len = pl.length();
        return len >= m_near_dist && len <= size;
    };
    if (!fits(a)) return 0;
    const Cpt am = midpoint(a);
    // The smaller limit wins: with m_notch_max_len 3 and m_near_dist 1, the midpoints may lie 3.3
    // apart, not 4.
    const double reach = std::fmin(1.1 * m_notch_max_len, 4 * m_near_dist);
    for (int i = 0; i < piece_count(); ++i)
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& b = m_pieces[i]->at(j);
            if ((i == piece && j == pline) || b.sp != a.sp || !fits(b)) continue;
            if (am.dist(midpoint(b).x, midpoint(b).y) > reach) continue;
            double r = vec_angle_between(a.points[1].x - a.points[0].x, a.points[1].y - a.points[0].y,
                                         b.points[1].x - b.points[0].x, b.points[1].y - b.points[0].y);
            if (is_no_angle(r)) continue;
            double deg = std::fabs(rad_to_deg(r));
            if (deg < kCrossMinDeg || deg > kCrossMaxDeg) continue;
            if (piece_out) *piece_out = i;
            if (pline_out) *pline_out = j;
            return 1;
        }
    return 0;
}

int Cengine::find_hole_near(double x, double y, double size, double dist, int* piece_out, int* pline_out) {
    // A NaN centre would make the distance comparison below false, and the first small closed path
    // would pass as a match.
    if (!std::isfinite(x) || !std::isfinite(y)) return 0;
    for (int i = 0; i < piece_count(); ++i)
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& pl = m_pieces[i]->at(j);
            if (pl.sp == 0 || !pl.all_finite() || !pl.is_closed(1)) continue;
            if (box_width(pl) > size || box_height(pl) > size) continue;
            const double cx = (pl.min_x + pl.max_x) / 2, cy = (pl.min_y + pl.max_y) / 2;
            if (Cpt(cx, cy).dist(x, y) > dist) continue;
            if (piece_out) *piece_out = i;
            if (pline_out) *pline_out = j;
            return 1;
        }
    return 0;
}

// Returns the number of holes given the pen. Both searches must succeed before any pen changes, so
// a cross without a hole keeps its pen.
int Cengine::select_holes(int pen, double size, int skip) {
    set_paging_mode(0);
    update_extents(1);
    int count = 0;
    if (skip) return 0;
    for (int i = 0; i < piece_count(); ++i)
        for (int j = 0; j < m_pieces[i]->count(); ++j) {
            Cpline& pl = m_pieces[i]->at(j);
            if (pl.sp < 2) continue;
            int ci = -1, cj = -1, hi = -1, hj = -1;
            if (!find_cross_mark(i, j, size, &ci, &cj)) continue;
            pl.calc_box(0);
            const double cx = (pl.min_x + pl.max_x) / 2, cy = (pl.min_y + pl.max_y) / 2;
            if (!find_hole_near(cx, cy, size, 3 * m_near_dist, &hi, &hj)) continue;
            // Pen 0 on both lines keeps the loop from counting the cross again when it reaches the
            // partner.
            pl.set_sp(0);
            m_pieces[ci]->at(cj).set_sp(0);
            m_pieces[hi]->at(hj).set_sp(pen);
            ++count;
        }
    return count;
}

int Cengine::select_text_marks(int pen, double size, int skip) {
    set_paging_mode(0);
    update_extents(1);
    for (auto& p : m_pieces)
        for (auto& pl : p->plines) {
            if (skip) continue;
            // The strokes sought already have pen 1, so there is nothing to change; with no
            // polylines this is not reached and the result is 0.
            if (pen == 1) return 1;
            if (pl->sp == 1 && pl->all_finite() && box_width(*pl) <= size && box_height(*pl) <= size) pl->set_sp(pen);
        }
    return 0;
}

int Cengine::pen_operation(int code) {
    // Codes 3031 to 3050 give pens 0 to 19; any other code returns 1 and leaves the selection
    // alone.
    if (code < 3031 || code > 3050) return 1;
    return set_pen_selected(code - 3031, 0);
}
