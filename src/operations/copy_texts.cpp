// The selection copied by an offset, and text remarks placed in the piece whose outline holds
// them or given that piece's size. A piece's outline here is its polyline 0.
#include <cmath>
#include <cstdio>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

namespace {

// Offsets this small mean "leave the coordinate", up to this size "only move it in".
constexpr double kNoOffset = 3e-4;
constexpr double kEdgeOffset = 0.1;

// The last piece whose outline holds the point, -1 for none. Pieces without polylines have
// no outline and are passed over.
int piece_holding(Cengine& e, double x, double y) {
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *e.m_pieces[i];
        if (p.plines.empty() || !p.at(0).all_finite()) continue;
        if (p.at(0).point_in_polygon(x, y) != 0) return i;
    }
    return -1;
}

// One coordinate moved in from an edge of [lo, hi] by a (from the high edge when negative),
// centred when asked or when it left the range; |a| up to the edge offset leaves it.
double place_text(double v, double a, double lo, double hi, int centre) {
    if (std::fabs(a) <= kEdgeOffset) return v;
    v = a < 0 ? hi + a : lo + a;
    if (centre || v < lo || v > hi) v = (lo + hi) / 2;
    return v;
}

}  // namespace

int Cengine::copy_here(double dx, double dy, int keep_source) {
    begin_edit(1);
    const int pieces = piece_count();
    for (int i = 0; i < pieces; ++i) {
        Cpiece& src = *m_pieces[i];
        Cpiece np;
        if (src.count() > 0 && src.all_plines_selected()) np.outer_first = src.outer_first;
        for (auto& pl : src.plines) {
            if (pl->selected != 1) continue;
            Cpline c(*pl);
            if (keep_source)
                c.selected = 0;
            else
                pl->set_selected(0);
            c.move(dx, dy);
            np.add_pline(c, 1);
        }
        if (np.count() > 0) add_piece(np);
    }
    const size_t remarks = m_remarks.size();
    for (size_t r = 0; r < remarks; ++r) {
        if (m_remarks[r].selected != 1) continue;
        Cremark c = m_remarks[r];
        c.x += dx, c.y += dy;
        c.selected = keep_source ? 0 : 1;
        if (!keep_source) m_remarks[r].selected = 0;
        m_remarks.push_back(c);
    }
    return 0;
}

int Cengine::copy_operation(int code) {
    if (code != 3020) return 1;
    copy_here(0, 0, 0);
    return set_pen_selected(5, 1);
}

int Cengine::place_texts(double a, double b, int centre) {
    if (std::fabs(a) < kNoOffset && std::fabs(b) < kNoOffset) return 0;
    for (int r = static_cast<int>(m_remarks.size()) - 1; r >= 0; --r) {
        Cremark& t = m_remarks[r];
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) continue;
        const int i = piece_holding(*this, t.x, t.y);
        if (i < 0) continue;
        Cpline& o = m_pieces[i]->at(0);
        o.calc_box(0);
        const double x = place_text(t.x, a, o.min_x, o.max_x, centre);
        const double y = place_text(t.y, b, o.min_y, o.max_y, centre);
        if ((x != t.x || y != t.y) && o.point_in_polygon(x, y) != 0) {
            begin_edit(1);
            t.x = x, t.y = y;
        }
    }
    return 0;
}

int Cengine::text_add_piece_size(int newline_first) {
    for (int r = static_cast<int>(m_remarks.size()) - 1; r >= 0; --r) {
        Cremark& t = m_remarks[r];
        if (!std::isfinite(t.x) || !std::isfinite(t.y)) continue;
        const int i = piece_holding(*this, t.x, t.y);
        if (i < 0) continue;
        Cpiece& p = *m_pieces[i];
        p.calc_box(1);
        const double w = p.max_x - p.min_x + 0.01, h = p.max_y - p.min_y + 0.01;
        char buf[128];
        if (m_size_decimals)
            std::snprintf(buf, sizeof buf, newline_first ? "\n%.1f*%.1f\n" : " %.1f*%.1f\n", w + 0.005, h + 0.005);
        else
            std::snprintf(buf, sizeof buf, newline_first ? "\n%.0f*%.0f" : " %.0f*%.0f", w + 0.05, h + 0.05);
        if (t.text.find(buf) != std::string::npos) continue;
        begin_edit(1);
        t.text += buf;
    }
    return 0;
}
