// Selection with the mouse: a dragged rectangle (window or crossing) over pieces or single
// polylines, and a click on a piece or a polyline. Corners and clicks come in client pixels;
// the Shift state comes from the caller, the core reads no keyboard.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/engine.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

namespace {

// A drag shorter than this many pixels (|dx| + |dy|) is a click.
constexpr int kClickPixels = 6;
// The click tolerance in pixels.
constexpr double kClickReach = 6.0;

double model_x(const Cengine& e, double sx) { return (sx - e.m_view_off_x) / e.m_view_scale + e.m_view_org_x; }
double model_y(const Cengine& e, double sy) { return (-e.m_view_off_y - sy) / e.m_view_scale + e.m_view_org_y; }

bool finite_piece(const Cpiece& p) {
    return std::all_of(p.plines.begin(), p.plines.end(), [](const auto& pl) { return pl->all_finite(); });
}

struct Rect {
    double x1, y1, x2, y2;
};

// Step 2 and 3 of both rectangle selections: the model rectangle and whether items must lie
// wholly inside (Cad select dragged rightwards) or only touch it.
Rect model_rect(Cengine& e, int x1, int y1, int x2, int y2) {
    e.m_rect_all_inside = e.m_cad_select && x1 < x2 ? 1 : 0;
    return {model_x(e, x1), model_y(e, y1), model_x(e, x2), model_y(e, y2)};
}

bool select_remarks_in(Cengine& e, const Rect& r) {
    bool hit = false;
    for (Cremark& m : e.m_remarks)
        if (point_in_box(m.x, m.y, r.x1, r.y1, r.x2, r.y2)) m.selected = 1, hit = true;
    return hit;
}

}  // namespace

int Cengine::window_select(int x1, int y1, int x2, int y2, int shift) {
    if (std::abs(x1 - x2) + std::abs(y1 - y2) < kClickPixels) return select_piece_at(x1, y1, nullptr);
    const Rect r = model_rect(*this, x1, y1, x2, y2);
    const int state = shift && m_add_select ? 0 : 1;
    bool hit = false;
    for (auto& p : m_pieces) {
        if (!finite_piece(*p) || !p->in_rect(r.x1, r.y1, r.x2, r.y2, m_rect_all_inside)) continue;
        p->select(state);
        hit = true;
    }
    hit = select_remarks_in(*this, r) || hit;
    return hit ? 1 : 0;
}

int Cengine::window_select_plines(int x1, int y1, int x2, int y2, int shift) {
    if (std::abs(x1 - x2) + std::abs(y1 - y2) < kClickPixels)
        return select_pline_at(x1, y1, nullptr, nullptr, nullptr);
    const Rect r = model_rect(*this, x1, y1, x2, y2);
    const int state = shift && m_add_select ? 0 : 1;
    bool hit = false;
    for (auto& p : m_pieces)
        for (auto& pl : p->plines) {
            if (!pl->all_finite() || !pl->in_rect(r.x1, r.y1, r.x2, r.y2, m_rect_all_inside)) continue;
            pl->set_selected(state);
            hit = true;
        }
    hit = select_remarks_in(*this, r) || hit;
    return hit ? 1 : 0;
}

int Cengine::select_piece_at(int sx, int sy, int* piece) {
    const double x = model_x(*this, sx), y = model_y(*this, sy);
    const double tol = kClickReach / m_view_scale;
    const bool inside_click = m_inside_click_select == 1 && (m_edit_mode == 26 || m_edit_mode == 28);
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (p.count() == 0 || !finite_piece(p)) continue;
        int state;
        if (inside_click && p.at(0).contains_point(x, y))
            state = p.all_plines_selected() ? 0 : 1;
        else if (p.hit_test(x, y, tol))
            state = p.all_plines_selected() ? 0 : 1;
        else
            continue;
        p.select(state);
        if (piece) *piece = i;
        return 1;
    }
    return 0;
}

int Cengine::select_pline_at(int sx, int sy, int* piece, int* pline, int* end) {
    const double x = model_x(*this, sx), y = model_y(*this, sy);
    const double tol = kClickReach / m_view_scale;
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        for (int j = 0; j < p.count(); ++j) {
            Cpline& pl = p.at(j);
            if (!pl.all_finite()) continue;
            int k = pl.hit_test(x, y, tol, 1);
            if (k < 1) continue;
            pl.toggle_selected();
            if (piece) *piece = i;
            if (pline) *pline = j;
            if (end) {
                double d0 = pl.points.front().dist(x, y), d1 = pl.points.back().dist(x, y);
                // Closed or symmetric paths: the half of the path the click lies on decides.
                if (std::fabs(d0 - d1) < 1e-7)
                    *end = pl.length_to(k) < pl.length() / 2 ? 1 : 0;
                else
                    *end = d1 > d0 ? 1 : 0;
            }
            return 1;
        }
    }
    return 0;
}
