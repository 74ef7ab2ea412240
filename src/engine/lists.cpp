// Adding, inserting and reordering the pieces of the drawing, rebuilding pieces from the path
// list, and the mark-line helpers. Counts and boxes are in counts.cpp, clearing in edits.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/point_budget.h"
#include "engine/line_chain.h"
#include "geometry/cline.h"
#include "geometry/path_group.h"

namespace {

// |dx| + |dy|: the distance the path list measures its joints with.
double l1(double x0, double y0, double x1, double y1) { return std::fabs(x1 - x0) + std::fabs(y1 - y0); }

}  // namespace

Cline move_record(int pen, double x0, double y0, double x1, double y1) {
    Cline r;
    r.kind = 0;
    r.pen = pen;
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
    return r;
}

bool move_between(const Cline& a, const Cline& b) {
    return a.kind != 0 && b.kind != 0 && (std::fabs(b.x0 - a.x1) + std::fabs(b.y0 - a.y1) >= 0.006 || a.pen != b.pen);
}

void LineChain::add() {
    const size_t n = cur_.points.size();
    if (e_.add_pline(cur_) == 0) taken_ += n;
}

// A move ends the path before it and starts one at its end; a cut that starts away from the
// end of the record before it does the same at its start. A cut adds its end unless it is too
// short to matter.
void LineChain::joined(const Cline& r) {
    if (r.kind == 0) {
        add();
        cur_.add_point(r.x1, r.y1);
    } else {
        if (any_ && l1(prev_.x1, prev_.y1, r.x0, r.y0) > kCloseGap) {
            add();
            cur_.add_point(r.x0, r.y0);
        }
        if (l1(r.x0, r.y0, r.x1, r.y1) > kCloseGap) cur_.add_point(r.x1, r.y1);
        cur_.sp = r.pen;  // the record's pen as it stands, even one no menu offers
    }
    prev_ = r;
    any_ = true;
}

void LineChain::cut(const Cline& r) {
    if (!any_) joined(move_record(r.pen, 0, 0, r.x0, r.y0));
    else if (move_between(prev_, r)) joined(move_record(r.pen, prev_.x1, prev_.y1, r.x0, r.y0));
    joined(r);
}

int Cengine::add_piece(Cpiece& piece) {
    if (piece.plines.empty() || piece.count_points() == 0) return 1;
    if (!vorn::take_points(static_cast<uint64_t>(piece.count_points()))) return piece.clear(), 1;
    begin_edit(1);
    m_pieces.push_back(std::make_unique<Cpiece>(piece));
    piece.clear();
    return 0;
}

int Cengine::add_piece_plines(Cpiece& piece) {
    if (piece.plines.empty() || piece.count_points() == 0) return 1;
    begin_edit(1);
    for (auto& pl : piece.plines) add_pline(*pl);
    piece.clear();
    return 0;
}

int Cengine::add_pline(Cpline& pl) {
    if (pl.points.empty()) return 1;
    if (!vorn::take_points(pl.points.size())) return pl.clear(), 1;
    begin_edit(1);
    m_pieces.push_back(piece_taking(pl));
    return 0;
}

// Helper pieces are not the drawing: building them must neither open an edit nor snapshot.
int Cengine::add_pline_aux(Cpline& pl) {
    if (pl.points.empty()) return 1;
    if (!vorn::take_points(pl.points.size())) return pl.clear(), 1;
    ++m_no_edits;
    m_aux_pieces.push_back(piece_taking(pl));
    --m_no_edits;
    return 0;
}

int Cengine::insert_piece_from_pline(int index, Cpline& pl) {
    if (pl.points.empty() || index < 0 || index > piece_count()) return 1;
    begin_edit(1);
    m_pieces.insert(m_pieces.begin() + index, piece_taking(pl));
    return 0;
}

int Cengine::move_piece_order(int anchor, int moved, int after) {
    int n = piece_count();
    if (anchor < 0 || moved < 0 || anchor >= n || moved >= n) return -1;
    if (anchor == moved || moved == (after ? anchor + 1 : anchor - 1)) return 1;
    m_paging_mode = m_send_lists_ready = 0;
    begin_edit(1);
    auto p = std::move(m_pieces[moved]);
    m_pieces.erase(m_pieces.begin() + moved);
    if (moved < anchor) --anchor;
    m_pieces.insert(m_pieces.begin() + anchor + (after ? 1 : 0), std::move(p));
    return 0;
}

// Indices come from a pick or a hit test; one outside the list changes nothing (-1).
int Cengine::move_pline_to_piece(int target, int source, int n, int second) {
    int count = piece_count();
    if (target < 0 || source < 0 || target >= count || source >= count) return -1;
    m_paging_mode = m_send_lists_ready = 0;
    Cpiece& src = *m_pieces[source];
    if (target != source && n >= 0 && n < src.count()) begin_edit(1);  // take_pline opens none
    if (m_pieces[target]->take_pline(src, n, second) != 0) return 0;
    if (!src.plines.empty()) return 0;
    delete_piece(source);
    return 1;
}

int Cengine::pieces_from_lines() {
    if (join_lines() == -100) {  // nothing but moves, or nothing at all: no edit to open
        m_lines.clear();
        return 0;
    }
    LineChain chain(*this);
    for (const Cline& r : m_lines) chain.joined(r);
    chain.finish();
    m_lines.clear();
    m_lines.shrink_to_fit();
    return 0;
}

// The array is reversed in place: with no outline first there is no polyline that must stay last.
int Cengine::reverse_group_order() {
    for (auto& p : m_pieces) {
        if (p->count() < 2 || p->outer_first == 1 || !p->all_plines_selected()) continue;
        p->reverse_order();
    }
    return 0;
}

int Cengine::reverse_selected() {
    for (auto& p : m_pieces)
        for (auto& pl : p->plines)
            if (pl->selected == 1) pl->reverse();
    return 0;
}

int Cengine::shrink_to_center(double size) {
    for (auto& p : m_pieces)
        for (auto& pl : p->plines)
            if (pl->selected == 1) pl->shrink_to_center(size);
    return 0;
}

int Cengine::mark_line_corners(int circles, double inset) {
    constexpr int kMarkPen = 7;
    constexpr double kCircleRadius = 2.5, kLeg = 10.0;
    m_paging_mode = 0;
    m_send_lists_ready = 0;
    update_extents(1);
    const double x0 = m_ext_min_x, y0 = m_ext_min_y, x1 = m_ext_max_x, y1 = m_ext_max_y;
    if (circles) {
        add_circle(kMarkPen, x0 + inset, y0 + inset, kCircleRadius, 0);
        add_circle(kMarkPen, x1 - inset, y0 + inset, kCircleRadius, 0);
        add_circle(kMarkPen, x1 - inset, y1 - inset, kCircleRadius, 0);
        add_circle(kMarkPen, x0 + inset, y1 - inset, kCircleRadius, 0);
    } else {
        // Each L runs from one side through the corner to the other side.
        add_corner_mark(kMarkPen, x0, y0 + kLeg, x0, y0, x0 + kLeg, y0);
        add_corner_mark(kMarkPen, x1 - kLeg, y0, x1, y0, x1, y0 + kLeg);
        add_corner_mark(kMarkPen, x1, y1 - kLeg, x1, y1, x1 - kLeg, y1);
        add_corner_mark(kMarkPen, x0 + kLeg, y1, x0, y1, x0, y1 - kLeg);
    }
    return 0;
}

int Cengine::mark_line_span_long() {
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& piece = *m_pieces[i];
        for (int k = piece.count() - 1; k >= 0; --k) {
            Cpline& src = piece.at(k);
            if (src.sp == 0 || src.selected != 1) continue;
            src.calc_box(1);
            double cx = (src.min_x + src.max_x) / 2, cy = (src.min_y + src.max_y) / 2;
            Cpline mark;
            mark.sp = 7;
            if (src.max_x - src.min_x > src.max_y - src.min_y) {
                mark.add_point(src.min_x, cy);
                mark.add_point(src.max_x, cy);
            } else {
                mark.add_point(cx, src.min_y);
                mark.add_point(cx, src.max_y);
            }
            add_pline(mark);
            src.set_sp(0);
        }
    }
    return 0;
}

// Keeps one registration mark per page window across X (and one window across Y): the marks in
// between are disabled (pen 0) and selected so the operator sees what went.
int Cengine::reduce_mark_lines(int y_too) {
    double w = page_end_x();
    break_at_pen_up(0);
    update_extents(1);

    auto marks = [this]() {
        std::vector<Cpline*> v;
        for (auto& p : m_pieces)
            if (p->count() > 0 && p->at(0).sp == 7) {
                p->at(0).calc_box(0);
                v.push_back(&p->at(0));
            }
        return v;
    };
    auto disable = [](Cpline* pl) {
        pl->set_sp(0);
        pl->set_selected(1);
    };

    std::vector<Cpline*> m = marks();
    if (m.empty()) return -1;
    double e = (*std::min_element(m.begin(), m.end(), [](auto a, auto b) { return a->min_x < b->min_x; }))->min_x;
    double f = -888888888;
    while (m_ext_max_x - 50 > e) {
        for (Cpline* pl : m)
            if (pl->sp == 7 && pl->min_x < e + w) f = std::max(f, pl->min_x);
        for (Cpline* pl : m)
            if (pl->sp == 7 && pl->min_x > e + 15 && pl->min_x < f - 15) disable(pl);
        if (f > e) {
            e = f;
            continue;
        }
        // No further mark within this window: the next window starts at the next mark beyond
        // the gap, and the pass ends when there is none.
        double next = 0;
        bool found = false;
        for (Cpline* pl : m)
            if (pl->sp == 7 && pl->min_x > e && (!found || pl->min_x < next)) next = pl->min_x, found = true;
        if (!found) break;
        e = f = next;
    }

    if (y_too == 1) {
        m = marks();
        if (!m.empty()) {
            double g0 = m[0]->min_y;
            for (Cpline* pl : m) g0 = std::min(g0, pl->min_y);
            double g1 = g0;
            for (Cpline* pl : m)
                if (pl->min_y < m_work_y + g0) g1 = std::max(g1, pl->min_y);
            for (Cpline* pl : m)
                if (pl->min_y > g0 + 15 && pl->min_y < g1 - 15) disable(pl);
        }
    }
    return 0;
}
