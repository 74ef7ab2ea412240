// Counts and queries over the drawing, the page window along X, and the boxes of the selection.
// The drawing extents themselves are in extents.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

namespace {

// Sums f over every polyline that passes the test.
template <class Test, class F>
auto sum_plines(const std::vector<std::unique_ptr<Cpiece>>& pieces, Test test, F f) {
    decltype(f(std::declval<const Cpline&>())) total{};
    for (const auto& p : pieces)
        for (const auto& pl : p->plines)
            if (test(*pl)) total += f(*pl);
    return total;
}

int one(const Cpline&) { return 1; }
int points(const Cpline& pl) { return pl.count(); }

// Selection boxes start from +-4e7, not the geometry's +-4e11: the values callers compare with.
constexpr double kSelStart = 4e7;

}  // namespace

int Cengine::piece_count() const { return static_cast<int>(m_pieces.size()); }

int Cengine::find_piece(const Cpiece* piece) const {
    for (int i = 0; i < piece_count(); ++i)
        if (m_pieces[i].get() == piece) return i;
    return -1;
}

int Cengine::count_plines(int pens) const {
    return sum_plines(m_pieces, [pens](const Cpline& pl) { return !pens || pl.sp != 0; }, one);
}

int Cengine::count_selected_pieces() const {
    return static_cast<int>(std::count_if(m_pieces.begin(), m_pieces.end(),
                                          [](const auto& p) { return p->all_plines_selected() != 0; }));
}

int Cengine::count_selected_plines(int pens) const {
    return sum_plines(m_pieces, [pens](const Cpline& pl) { return pl.selected == 1 && (!pens || pl.sp != 0); }, one);
}

int Cengine::count_selected_points() const {
    return sum_plines(m_pieces, [](const Cpline& pl) { return pl.selected == 1; }, points);
}

int Cengine::count_selected_remarks() const {
    return static_cast<int>(std::count_if(m_remarks.begin(), m_remarks.end(),
                                          [](const Cremark& r) { return r.selected == 1; }));
}

int Cengine::count_plines_of_pen(int n) const {
    return sum_plines(m_pieces, [n](const Cpline& pl) { return pl.sp == n; }, one);
}

int Cengine::count_selected_plines_of_pen(int n) const {
    return sum_plines(m_pieces, [n](const Cpline& pl) { return pl.sp == n && pl.selected == 1; }, one);
}

int Cengine::count_points_of_pen(int n) const {
    return sum_plines(m_pieces, [n](const Cpline& pl) { return pl.sp == n; }, points);
}

double Cengine::length_of_pen(int n) const {
    return sum_plines(m_pieces, [n](const Cpline& pl) { return pl.sp == n; },
                      [](const Cpline& pl) { return pl.length(); });
}

int Cengine::count_arcs() {
    int n = 0;
    for (auto& p : m_pieces)
        for (auto& pl : p->plines) n += pl->count_arcs();
    if (n > 0) m_has_arcs = 1;
    return n;
}

int Cengine::total_area(int all) {
    double a = 0;
    for (const auto& p : m_pieces)
        for (int k = 0; k < (all ? p->count() : std::min(1, p->count())); ++k)
            if (p->at(k).sp >= 1) a += std::fabs(p->at(k).area());
    m_total_area = a;
    return 0;
}

int Cengine::find_key_index(int key) const {
    auto it = std::find(m_int_lists.begin(), m_int_lists.end(), key);
    return it == m_int_lists.end() ? 0 : static_cast<int>(it - m_int_lists.begin()) + 1;
}

// A stale pick (indices past the lists after an edit) answers as no pick at all.
Cpt Cengine::picked_point() const {
    if (m_pick_piece + m_pick_pline + m_pick_point < 0) return Cpt();
    if (m_pick_piece < 0 || m_pick_piece >= piece_count()) return Cpt();
    const Cpiece& p = *m_pieces[m_pick_piece];
    if (m_pick_pline < 0 || m_pick_pline >= p.count()) return Cpt();
    const Cpline& pl = p.at(m_pick_pline);
    if (m_pick_point < 0 || m_pick_point >= pl.count()) return Cpt();
    return Cpt(pl.points[m_pick_point].x, pl.points[m_pick_point].y);
}

int Cengine::picked_pen() const {
    if (m_pick_piece + m_pick_pline + m_pick_point < 0) return 0;
    if (m_pick_piece < 0 || m_pick_piece >= piece_count()) return 0;
    const Cpiece& p = *m_pieces[m_pick_piece];
    if (m_pick_pline < 0 || m_pick_pline >= p.count()) return 0;
    return p.at(m_pick_pline).sp;
}

// A page length shorter than 30 % of the work length, not shorter than the work length, or
// more than 70 % negative makes no sense for a page: it is reset and the whole length is used.
// A setting already reset is not written again: the long-line break reads it on the pool.
double Cengine::page_end_x() {
    double len = m_work_x;
    double s = m_page_len_setting;
    double page;
    if (s < -0.7 * len) {
        m_page_len_setting = 0;
        page = len;
    } else if (s < 0) {
        page = len + s;
    } else if (s < 0.3 * len || s >= len) {
        if (s != 0) m_page_len_setting = 0;
        page = len;
    } else {
        page = s;
    }
    return std::min(len, m_origin_x + page);
}

namespace {

// Box (and total length) of the selected polylines; false when nothing is selected.
bool box_of_selected(std::vector<std::unique_ptr<Cpiece>>& pieces, int force, double box[4], double* length) {
    double x0 = kSelStart, y0 = kSelStart, x1 = -kSelStart, y1 = -kSelStart, len = 0;
    for (auto& p : pieces)
        for (auto& pl : p->plines) {
            if (pl->selected != 1) continue;
            pl->calc_box(force);
            x0 = std::min(x0, pl->min_x), y0 = std::min(y0, pl->min_y);
            x1 = std::max(x1, pl->max_x), y1 = std::max(y1, pl->max_y);
            len += pl->length();
        }
    if (x0 > x1) {
        box[0] = box[1] = box[2] = box[3] = 0;
        if (length) *length = 0;
        return false;
    }
    box[0] = x0, box[1] = y0, box[2] = x1, box[3] = y1;
    if (length) *length = len;
    return true;
}

}  // namespace

int Cengine::selection_extents(int force) {
    double b[4];
    bool any = box_of_selected(m_pieces, force, b, &m_sel_length);
    m_sel_min_x = b[0], m_sel_min_y = b[1], m_sel_max_x = b[2], m_sel_max_y = b[3];
    return any ? 1 : 0;
}

int Cengine::selection_box(double& x0, double& y0, double& x1, double& y1, int selected) {
    x0 = y0 = kSelStart;
    x1 = y1 = -kSelStart;
    for (auto& p : m_pieces) {
        if (selected == 1 && !p->all_plines_selected()) continue;
        double a, b, c, d;
        p->get_box(a, b, c, d);
        x0 = std::min(x0, a), y0 = std::min(y0, b);
        x1 = std::max(x1, c), y1 = std::max(y1, d);
    }
    return 0;
}

int Cengine::selected_plines_box(double& x0, double& y0, double& x1, double& y1) {
    double b[4];
    box_of_selected(m_pieces, 1, b, nullptr);
    x0 = b[0], y0 = b[1], x1 = b[2], y1 = b[3];
    return 0;
}
