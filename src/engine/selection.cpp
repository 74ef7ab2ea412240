// Selection commands of the engine: the predicate selections over polylines with their adding
// and refine ("select in sel") modes, the selections that start from a selected polyline and
// the piece steppers. Rectangle and click selection are in selection_window.cpp.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <utility>

#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

// What a predicate says about one polyline.
enum Verdict { kLeave = -1, kNo = 0, kYes = 1 };

// Does nothing when paging is already off, so a selection command can call it unconditionally
// before it touches any flag.
void paging_off(Cengine& e) {
    if (e.m_paging_mode) e.set_paging_mode(0);  // also drops the send lists
}

// The common pattern: a plain command adds what the predicate accepts, a refined one keeps
// only the selected polylines it accepts. pred(piece, pline, polyline) gives a Verdict; a
// polyline holding a coordinate that is no number is never accepted.
template <class Pred>
int select_where(Cengine& e, int first_only, bool whole_pieces, Pred pred) {
    // Paging goes off before the first flag changes. The refine mode is read once here and cleared
    // after the loop, so it applies to one command only and the next one is a plain selection
    // again.
    paging_off(e);
    const int refine = e.m_refine_select;
    for (int i = 0; i < e.piece_count(); ++i) {
        Cpiece& p = *e.m_pieces[i];
        // Taking the minimum with the count makes an empty piece give zero rounds, so at(0) is
        // never asked of it.
        const int n = first_only ? std::min(1, p.count()) : p.count();
        for (int j = 0; j < n; ++j) {
            Cpline& pl = p.at(j);
            // A refined run skips unselected polylines before the predicate sees them, so a yes
            // can only confirm a flag that is already set.
            if (refine && !pl.selected) continue;
            // The predicate is not called for a polyline with a non-finite coordinate. It counts
            // as kNo, which a plain run ignores and a refined run turns into deselection.
            int v = pl.all_finite() ? pred(i, j, pl) : kNo;
            // kLeave matches neither branch, so the flag stays as it was in both modes. In a plain
            // run kNo has the same effect; the two differ only when refining.
            if (v == kYes)
                pl.set_selected(1);
            else if (v == kNo && refine)
                pl.set_selected(0);
        }
        // Once its last polyline is selected, the piece is selected as a whole too. The count test
        // keeps empty pieces out, whatever all_plines_selected() answers for them.
        if (whole_pieces && !first_only && p.count() > 0 && p.all_plines_selected()) p.select(1);
    }
    e.m_refine_select = 0;
    return 0;
}

// Wraps a yes/no predicate for select_where(). It cannot answer kLeave, so a refined run decides
// every selected polyline one way or the other.
template <class Pred>
int select_plines_where(Cengine& e, Pred pred) {
    return select_where(e, 0, true, [&](int, int, Cpline& pl) { return pred(pl) ? kYes : kNo; });
}

// Like select_plines_where(), but tests only polyline 0 of each piece, and the piece is not
// selected as a whole afterwards.
template <class Pred>
int select_first_where(Cengine& e, Pred pred) {
    return select_where(e, 1, false, [&](int, int, Cpline& pl) { return pred(pl) ? kYes : kNo; });
}

// The one selected polyline the same-length and identical selections start from.
Cpline* only_selected_pline(Cengine& e) {
    // Null stands for none selected as well as for several. Both callers answer it with a message
    // and return 1.
    if (e.count_selected_plines(0) != 1) return nullptr;
    for (auto& p : e.m_pieces)
        for (auto& pl : p->plines)
            if (pl->selected) return pl.get();
    return nullptr;
}

// Horizontal in the drawing's sense: flat within the near distance yet long, or clearly wider
// than high. Vertical passes the height as w.
bool flat_along(double w, double h, double d, double ratio) {
    // The comparison with the ratio is strict: at ratio 3 and height 2 a width of 6 fails and 6.1
    // passes. A single point, with width and height 0, fails too.
    return (std::fabs(h) < d && std::fabs(w) > d * ratio) || w > h * ratio;
}

int select_flat(Cengine& e, double ratio, bool vertical) {
    // A ratio below 2 is raised to 2, so no polyline counts as both horizontal and vertical: a 5
    // by 5 box fails both ways, since 5 is not above 10.
    ratio = std::max(ratio, 2.0);
    e.update_extents(1);
    // The layout codes 1 and 3 keep pen 0 for the head's own marks.
    const bool skip_pen0 = e.m_beams == 1 || e.m_beams == 3;
    const double d = e.m_near_dist;
    return select_where(e, 0, true, [&](int, int, Cpline& pl) {
        // kLeave rather than kNo, so a refined run keeps the flag of a selected pen 0 polyline
        // instead of clearing it.
        if (skip_pen0 && pl.sp == 0) return kLeave;
        double w = box_width(pl), h = box_height(pl);
        // With the sides exchanged, the horizontal test answers the vertical question: a box 1
        // wide and 8 high is judged as 8 by 1.
        if (vertical) std::swap(w, h);
        return flat_along(w, h, d, ratio) ? kYes : kNo;
    });
}

// One end lies before the other along X (axis 0) or Y (1) by more than the near distance.
int select_end_before(Cengine& e, int axis, bool start_first) {
    return select_plines_where(e, [&](Cpline& pl) {
        // front() and back() are undefined on an empty vector, so a polyline without points has to
        // be refused first.
        if (pl.count() == 0) return false;
        const Cpt& a = start_first ? pl.points.front() : pl.points.back();
        const Cpt& b = start_first ? pl.points.back() : pl.points.front();
        // The margin leaves a gap between the two directions: with a near distance of 0.1, ends at
        // x 10 and 10.05 match neither the start-small nor the end-small command.
        return axis == 0 ? a.x < b.x - e.m_near_dist : a.y < b.y - e.m_near_dist;
    });
}

}  // namespace

int Cengine::invert_selection() {
    paging_off(*this);
    // An unselected polyline takes the result of all_finite() as its new flag, so one with a bad
    // coordinate stays unselected. The refine mode is neither read nor cleared here.
    for (auto& p : m_pieces)
        for (auto& pl : p->plines) pl->set_selected(pl->selected ? 0 : pl->all_finite());
    return 0;
}

// A polyline matches if its pen equals one of the three numbers; a caller wanting fewer pens can
// repeat a number.
int Cengine::select_by_pen(int a, int b, int c) {
    return select_plines_where(*this, [&](Cpline& pl) { return pl.sp == a || pl.sp == b || pl.sp == c; });
}

// Mode 0 compares the whole length, mode 2 the value of span(0). Another mode answers kLeave and
// changes no polyline's flag by itself. The limit is exclusive here and inclusive in
// select_short(), so at x = 50 a length of exactly 50 is short, not long.
int Cengine::select_long(int mode, double x) {
    return select_where(*this, 0, true, [&](int, int, Cpline& pl) {
        if (mode == 0) return pl.length() > x ? kYes : kNo;
        if (mode == 2) return pl.span(0) > x ? kYes : kNo;
        return kLeave;
    });
}

int Cengine::select_short(int mode, double x) {
    return select_where(*this, 0, true, [&](int, int, Cpline& pl) {
        if (mode == 0) return pl.length() <= x ? kYes : kNo;
        // Mode 1 takes only polylines of exactly two points, so a short path with more vertices is
        // not caught.
        if (mode == 1) return pl.count() == 2 && pl.length() <= x ? kYes : kNo;
        if (mode == 2) return pl.span(0) <= x ? kYes : kNo;
        return kLeave;
    });
}

int Cengine::select_mid(int mode, double a, double b) {
    return select_where(*this, 0, true, [&](int, int, Cpline& pl) {
        if (mode != 0 && mode != 2) return kLeave;
        double v = mode == 0 ? pl.length() : pl.span(0);
        // Both limits are exclusive: with 10 and 20, neither a length of 10 nor one of 20 is
        // accepted. If a is not below b nothing matches, and a refined run then clears the
        // selection.
        return a < v && v < b ? kYes : kNo;
    });
}

// Only the value 1 asks for open polylines; any other value asks for closed ones.
int Cengine::select_closed(int open) {
    return select_plines_where(*this, [&](Cpline& pl) { return (pl.is_closed(1) != 0) == (open != 1); });
}

// The limit is exclusive, here and in select_closed_short(), so a length equal to the setting is
// not accepted.
int Cengine::select_closed_long() {
    return select_plines_where(*this, [&](Cpline& pl) { return pl.is_closed(1) && pl.length() > m_long_size; });
}

int Cengine::select_closed_short() {
    return select_plines_where(*this, [&](Cpline& pl) { return pl.is_closed(1) && pl.length() < m_short_size; });
}

int Cengine::select_outer_frames(int make) {
    // The pieces are made before the scan because the scan looks only at the first polyline of
    // each piece, so the grouping decides which polylines are tested.
    if (make == 1) make_piece();
    return select_first_where(*this,
                              [&](Cpline& pl) { return pl.is_closed(1) && pl.length() > m_long_size && pl.sp > 0; });
}

int Cengine::select_closed_outlines(int make) {
    if (make) make_piece();
    return select_first_where(*this, [&](Cpline& pl) { return pl.is_closed(1) != 0; });
}

// Selects the polylines after the first in pieces whose first polyline is closed. It has its own
// loop because polyline 0 is treated differently from the rest, so paging and the refine mode are
// handled here as select_where() does it.
int Cengine::select_inner_lines(int filter, double a, double b, int p, int q, int make) {
    if (make) make_piece();
    // The bounds are put in order so that no range is empty: a = 20 with b = 15 becomes 20 to 21,
    // and a b below 1 becomes 10000.
    if (b < 1) b = 10000;
    if (a < 0) a = 0;
    if (a + 1 > b) b = a + 1;
    if (q < 1) q = 8;  // a pen bound: the length bound b stays as it is
    // The lower pen bound is at least 1 and the upper one lies above it: p = 9 with q = 0 first
    // gives q = 8, then 10.
    p = std::max(p, 1);
    q = std::max(q, p + 1);
    paging_off(*this);
    const int refine = m_refine_select;
    for (auto& piece : m_pieces) {
        Cpiece& pc = *piece;
        // A piece needs a closed first polyline and at least one more to have inner lines. When
        // refining, any other piece loses its whole selection.
        if (pc.count() < 2 || !pc.at(0).is_closed(1)) {
            if (refine) pc.select(0);
            continue;
        }
        // The outline is never part of the result, so a refined run drops it; a plain run leaves
        // its flag alone.
        if (refine) pc.at(0).set_selected(0);
        for (int j = 1; j < pc.count(); ++j) {
            Cpline& pl = pc.at(j);
            if (refine && !pl.selected) continue;
            double len = pl.length();
            // Without the filter every finite inner line is accepted. With it, both the length
            // range and the pen range include their ends.
            bool ok = pl.all_finite() && (!filter || (a <= len && len <= b && p <= pl.sp && pl.sp <= q));
            if (ok)
                pl.set_selected(1);
            else if (refine)
                pl.set_selected(0);
        }
    }
    m_refine_select = 0;
    return 0;
}

// Only a direction() of exactly 1 passes here and only -1 in select_clockwise(), so a polyline
// with any other answer is in neither selection.
int Cengine::select_anticlockwise(int closed_only) {
    return select_plines_where(*this,
                               [&](Cpline& pl) { return pl.direction() == 1 && (!closed_only || pl.is_closed(1)); });
}

int Cengine::select_clockwise(int closed_only) {
    return select_plines_where(*this,
                               [&](Cpline& pl) { return pl.direction() == -1 && (!closed_only || pl.is_closed(1)); });
}

int Cengine::select_i_notches() {
    selection_extents(1);
    // The notch test works from the piece and polyline indexes, not the polyline itself. Its
    // output pointers are null because only the yes or no is used.
    return select_where(*this, 0, true, [&](int i, int j, Cpline&) {
        return is_i_notch(i, j, nullptr, nullptr, nullptr, nullptr, nullptr) ? kYes : kNo;
    });
}

int Cengine::select_v_notches() {
    selection_extents(1);
    return select_where(*this, 0, true, [&](int i, int j, Cpline&) {
        return is_v_notch(i, j, nullptr, nullptr, nullptr, nullptr) ? kYes : kNo;
    });
}

// The bar of each accepted stem is selected with it; pieces are not selected as a whole. A
// refined run keeps a bar met after its stem: the bar is no stem itself, yet belongs to a T.
int Cengine::select_t_notches() {
    selection_extents(1);
    std::set<std::pair<int, int>> bars;
    return select_where(*this, 0, false, [&](int i, int j, Cpline&) {
        int inner = 0, bar_piece = -1, bar_pline = -1;
        // A bar selected through its stem and visited later in the scan fails the stem test
        // itself. kNo would clear it again in a refined run, so a recorded bar answers kLeave.
        if (!is_t_notch(i, j, &inner, &bar_piece, &bar_pline, nullptr, nullptr, nullptr, nullptr))
            return bars.count({i, j}) ? kLeave : kNo;
        // Relies on is_t_notch() having filled both indexes when it accepts; the starting value -1
        // is no valid index.
        m_pieces[bar_piece]->at(bar_pline).set_selected(1);
        bars.insert({bar_piece, bar_pline});
        return kYes;
    });
}

int Cengine::select_horizontal(double ratio) { return select_flat(*this, ratio, false); }

int Cengine::select_vertical(double ratio) { return select_flat(*this, ratio, true); }

int Cengine::select_isolated(int check_length, double a, double b) {
    // The two lengths may come in either order, and both ends of the range are included.
    const double lo = std::min(a, b), hi = std::max(a, b);
    return select_plines_where(*this, [&](Cpline& pl) {
        if (pl.count() != 2) return false;
        if (check_length != 1) return true;
        double len = pl.length();
        return lo <= len && len <= hi;
    });
}

int Cengine::select_x_start_small() { return select_end_before(*this, 0, true); }

int Cengine::select_x_end_small() { return select_end_before(*this, 0, false); }

int Cengine::select_y_start_small() { return select_end_before(*this, 1, true); }

int Cengine::select_y_end_small() { return select_end_before(*this, 1, false); }

// Recognises a circle by size alone: length, width and height must each be within 8 percent of
// nominal. For a mark size of 10 that is 9.2 to 10.8 for the sides and about 28.9 to 33.9 for the
// length, so a 10 by 10 square of length 40 fails.
int Cengine::select_circle_marks() {
    const double d = m_mark_size;
    const double ring = std::numbers::pi * d;
    auto within = [](double v, double nominal) { return 0.92 * nominal < v && v < 1.08 * nominal; };
    return select_first_where(*this, [&](Cpline& pl) {
        return within(pl.length(), ring) && within(box_width(pl), d) && within(box_height(pl), d) && pl.sp > 0;
    });
}

int Cengine::select_same_length() {
    Cpline* ref = only_selected_pline(*this);
    // The refusal comes before select_where(), so the refine mode stays set for the next attempt.
    if (!ref) {
        message("please select only one line", "先选中一条线 ");
        return 1;
    }
    const double big_l = ref->length(), big_g = ref->gap_length();
    const int big_n = ref->count();
    const double near3 = 3 * m_near_dist;
    return select_plines_where(*this, [&](Cpline& pl) {
        int n = pl.count();
        // Integer division makes this range narrow: for 20 points it accepts 19 to 21, for 10
        // points only 10. Up to 9 points the counts must be equal.
        bool count_ok = big_n > 9 ? big_n * 9 / 10 < n && n < big_n * 11 / 10 : n == big_n;
        double g = pl.gap_length();
        // A gap below three near distances is compared by absolute difference. A larger one must
        // agree within 5 percent and by less than 1: for 40 the second limit decides, giving 39 to
        // 41.
        bool gap_ok = near3 > big_g ? std::fabs(g - big_g) < near3
                                    : 0.95 * big_g < g && g < 1.05 * big_g && std::fabs(g - big_g) < 1;
        return count_ok && gap_ok && std::fabs(pl.length() - big_l) < m_same_len_tol;
    });
}

int Cengine::select_identical() {
    Cpline* ref = only_selected_pline(*this);
    if (!ref) {
        message("please select only one line", "先选中一条线 ");
        return 1;
    }
    // The reference is compared as it was before the selection changes any flag.
    const Cpline reference = *ref;
    return select_plines_where(*this, [&](Cpline& pl) { return same_shape_shifted(reference, pl, 0) != 0; });
}

int Cengine::select_nearby(int same_pen) {
    if (count_selected_plines(0) == 0) {
        message("please select one line", "先选中一条线 ");
        return 1;
    }
    // The sort keys serve as processed marks here, so they must start at 0. Keys set earlier are
    // lost.
    clear_sort_keys();
    update_extents(1);
    const double d = m_nearby_dist;
    auto small = [&](Cpline& q) { return q.all_finite() && box_width(q) <= d && box_height(q) <= d; };
    auto centre = [](Cpline& q, double& x, double& y) {
        q.calc_box(0);
        x = (q.min_x + q.max_x) / 2, y = (q.min_y + q.max_y) / 2;
    };
    // Every selected polyline is processed once (its sort key turns 1); a new selection at or
    // before the piece being processed starts the scan again, so chains spread in any order.
    for (int i = 0; i < piece_count(); ++i) {
        bool again = false;
        Cpiece& p = *m_pieces[i];
        for (int j = 0; j < p.count() && !again; ++j) {
            Cpline& pl = p.at(j);
            if (!pl.selected || pl.sort_key != 0) continue;
            // The size limit applies to the polylines being added, not to the selected one they
            // are measured from. A selected polyline with bad coordinates is only marked as
            // processed.
            if (pl.all_finite()) {
                double px, py;
                centre(pl, px, py);
                for (int k = 0; k < piece_count(); ++k) {
                    for (auto& q : m_pieces[k]->plines) {
                        if (q.get() == &pl || q->selected || (same_pen && q->sp != pl.sp) || !small(*q)) continue;
                        double qx, qy;
                        centre(*q, qx, qy);
                        // Distance runs between box centres and is strict: with a limit of 10, an
                        // offset of 6 and 8 is exactly 10 and not taken.
                        if (std::hypot(qx - px, qy - py) >= d) continue;
                        q->set_selected(1);
                        if (k <= i) again = true;
                    }
                }
            }
            pl.set_sort_key(1);
        }
        // The loop's increment turns -1 into 0. The restarts end because each needs a newly
        // selected polyline and nothing is deselected here.
        if (again) i = -1;
    }
    m_refine_select = 0;
    return 0;
}

int Cengine::select_in_rect(double x1, double y1, double x2, double y2) {
    paging_off(*this);
    update_extents(1);
    const int refine = m_refine_select;
    for (auto& p : m_pieces) {
        if (refine && !p->all_plines_selected()) continue;
        if (p->count() == 0 || !std::all_of(p->plines.begin(), p->plines.end(),
                                            [](const auto& pl) { return pl->all_finite(); }))
            continue;
        // The corners must come ordered, since they are not swapped here. The slack of 0.001 still
        // accepts a piece that touches the border with a rounding error.
        if (p->min_x >= x1 - 0.001 && p->max_x <= x2 + 0.001 && p->min_y >= y1 - 0.001 && p->max_y <= y2 + 0.001)
            p->select(1);
    }
    m_refine_select = 0;
    return 0;
}

// Positions count from 0 and both ends are included. A range without a valid index, such as -1 to
// -1, selects nothing, which select_prev_piece() uses.
int Cengine::select_by_sequence(int from, int to) {
    paging_off(*this);
    const int refine = m_refine_select;
    for (int i = 0; i < piece_count(); ++i) {
        Cpiece& p = *m_pieces[i];
        bool inside = from <= i && i <= to;
        if (refine) {
            if (p.all_plines_selected() && !inside) p.select(0);
        } else if (inside) {
            p.select(1);
        }
    }
    m_refine_select = 0;
    return 0;
}

int Cengine::select_next_piece(int mode) {
    // Searches from the end, so the step goes on from the last wholly selected piece. With none
    // found i ends at -1, and the increment makes it the first piece.
    int i = piece_count() - 1;
    while (i >= 0 && !m_pieces[i]->all_plines_selected()) --i;
    ++i;
    // Past the last piece the remembered position is used: with five pieces and piece 4 reached by
    // stepping, it stays on 4.
    if (i >= piece_count()) i = m_step_piece;
    m_step_piece = i;
    // select_by_sequence() adds to the selection, so the old one has to be cleared first.
    clear_selection();
    if (mode == 0) return select_by_sequence(i, i);
    if (mode == 1) return select_by_sequence(0, i);
    return 0;
}

int Cengine::select_prev_piece(int mode) {
    const int n = piece_count();
    int found = -1;
    // Mode 0 steps back from the first selected piece, other modes from the last. In mode 1 a
    // selection of 0 to 3 thus shrinks to 0 to 2.
    if (mode == 0) {
        for (int i = 0; i < n && found < 0; ++i)
            if (m_pieces[i]->all_plines_selected()) found = i;
    } else {
        for (int i = n - 1; i >= 0 && found < 0; --i)
            if (m_pieces[i]->all_plines_selected()) found = i;
    }
    int k = found - 1;
    // With nothing selected, or piece 0 found, there is no earlier piece. The remembered position
    // is used if it is above 0; otherwise -1 leaves everything unselected.
    if (found < 0 || k < 0) k = m_step_piece > 0 ? m_step_piece : -1;
    m_step_piece = k;
    clear_selection();
    if (mode == 0) return select_by_sequence(k, k);
    if (mode == 1) return select_by_sequence(0, k);
    return 0;
}
