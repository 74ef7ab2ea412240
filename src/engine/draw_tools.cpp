// The hover pick and the click state machine of the point-and-click drawing tools. Clicks come
// in as client pixels and are turned into model points by the stored view transform.
#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"

// Boxes of the polylines sorted into a grid over the drawing, so that the hover pick looks
// only at polylines whose box the cursor's tolerance square reaches; the hit is still the
// first in list order, since every polyline that could answer is tested, in that order.
struct Chit_index {
    uint64_t serial = 0;
    size_t pieces = 0;
    double x0 = 0, y0 = 0, cell = 1;
    int nx = 0, ny = 0;
    std::vector<std::pair<int, int>> owner;  // ordinal -> piece, polyline
    std::vector<int> start;                  // per cell: first entry in items (nx * ny + 1)
    std::vector<int> items;                  // ordinals, in list order within each cell
    std::vector<int> always;                 // boxes too large or not numbers: always tested
    std::vector<int> scratch;                // candidates of one pick, kept to spare allocations
};

namespace {

constexpr double kHoverPixels = 7.8;
constexpr int kMaxGrid = 1024;      // cells per axis
constexpr int kWideSpan = 64;       // a box over more cells than this is always tested
constexpr double kSamePos = 1;      // mm: a machine-head point this close to the last is a repeat

int cell_of(double v, double origin, double cell, int n) {
    double c = std::floor((v - origin) / cell);
    if (!(c >= 0)) return 0;
    return c >= n - 1 ? n - 1 : static_cast<int>(c);
}

std::shared_ptr<Chit_index> build_index(Cengine& e) {
    auto ix = std::make_shared<Chit_index>();
    ix->serial = e.m_edit_serial;
    ix->pieces = e.m_pieces.size();
    struct Box {
        double x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    double gx0 = kBoxStart, gy0 = kBoxStart, gx1 = -kBoxStart, gy1 = -kBoxStart;
    for (int i = 0; i < static_cast<int>(e.m_pieces.size()); ++i) {
        Cpiece& p = *e.m_pieces[i];
        for (int j = 0; j < p.count(); ++j) {
            Cpline& pl = p.at(j);
            pl.calc_box(0);
            ix->owner.emplace_back(i, j);
            boxes.push_back({pl.min_x, pl.min_y, pl.max_x, pl.max_y});
            const Box& b = boxes.back();
            if (std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1) &&
                b.x0 <= b.x1 && b.y0 <= b.y1) {
                gx0 = std::min(gx0, b.x0), gy0 = std::min(gy0, b.y0);
                gx1 = std::max(gx1, b.x1), gy1 = std::max(gy1, b.y1);
            }
        }
    }
    int n = static_cast<int>(boxes.size());
    if (gx0 > gx1) {  // no usable box at all
        for (int k = 0; k < n; ++k) ix->always.push_back(k);
        return ix;
    }
    int g = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, kMaxGrid);
    ix->x0 = gx0, ix->y0 = gy0;
    ix->cell = std::max({(gx1 - gx0) / g, (gy1 - gy0) / g, 1e-6});
    ix->nx = std::clamp(static_cast<int>((gx1 - gx0) / ix->cell) + 1, 1, kMaxGrid);
    ix->ny = std::clamp(static_cast<int>((gy1 - gy0) / ix->cell) + 1, 1, kMaxGrid);
    std::vector<int> count(static_cast<size_t>(ix->nx) * ix->ny + 1, 0);
    std::vector<std::array<int, 4>> span(n);
    for (int k = 0; k < n; ++k) {
        const Box& b = boxes[k];
        bool finite = std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1) &&
                      b.x0 <= b.x1 && b.y0 <= b.y1;
        auto& s = span[k];
        if (finite) {
            s = {cell_of(b.x0, ix->x0, ix->cell, ix->nx), cell_of(b.y0, ix->y0, ix->cell, ix->ny),
                 cell_of(b.x1, ix->x0, ix->cell, ix->nx), cell_of(b.y1, ix->y0, ix->cell, ix->ny)};
        }
        if (!finite || (s[2] - s[0] + 1) * (s[3] - s[1] + 1) > kWideSpan) {
            s = {0, 0, -1, -1};
            ix->always.push_back(k);
            continue;
        }
        for (int cy = s[1]; cy <= s[3]; ++cy)
            for (int cx = s[0]; cx <= s[2]; ++cx) ++count[static_cast<size_t>(cy) * ix->nx + cx];
    }
    ix->start.assign(count.size(), 0);
    for (size_t c = 1; c < count.size(); ++c) ix->start[c] = ix->start[c - 1] + count[c - 1];
    ix->items.resize(ix->start.back());
    std::vector<int> fill(ix->start.begin(), ix->start.end() - 1);
    for (int k = 0; k < n; ++k) {
        const auto& s = span[k];
        for (int cy = s[1]; cy <= s[3]; ++cy)
            for (int cx = s[0]; cx <= s[2]; ++cx) ix->items[fill[static_cast<size_t>(cy) * ix->nx + cx]++] = k;
    }
    return ix;
}

}  // namespace

void Cengine::screen_to_model(int sx, int sy, double& x, double& y) const {
    x = (sx - m_view_off_x) / m_view_scale + m_view_org_x;
    y = (-sy - m_view_off_y) / m_view_scale + m_view_org_y;
}

int Cengine::has_picked_vertex() const {
    if (m_pick_piece < 0 || m_pick_pline < 0 || m_pick_point < 0) return 0;
    if (m_pick_piece >= piece_count()) return 0;
    const Cpiece& p = *m_pieces[m_pick_piece];
    if (m_pick_pline >= p.count()) return 0;
    return m_pick_point < p.at(m_pick_pline).count() ? 1 : 0;
}

int Cengine::hit_test(int sx, int sy, int kind) {
    if (m_pieces.empty()) return 0;
    m_pick_piece = m_pick_pline = m_pick_point = -1;
    double x, y;
    screen_to_model(sx, sy, x, y);
    double tol = kHoverPixels / m_view_scale;
    auto try_pline = [&](int i, int j) {
        int k = m_pieces[i]->at(j).hit_test(x, y, tol, kind);
        if (k < 0) return false;
        m_pick_piece = i, m_pick_pline = j, m_pick_point = k;
        return true;
    };
    auto scan = [&]() {
        for (int i = 0; i < piece_count(); ++i)
            for (int j = 0; j < m_pieces[i]->count(); ++j)
                if (try_pline(i, j)) return 1;
        return 0;
    };
    // Arcs may bulge out of a box a caller left stale: then every polyline is tested.
    if (m_has_arcs != 0 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(tol)) return scan();
    // The first piece comes first in any case: one box test before the index is consulted.
    for (int j = 0; j < m_pieces[0]->count(); ++j)
        if (try_pline(0, j)) return 1;
    if (!m_hit_index || m_hit_index->serial != m_edit_serial || m_hit_index->pieces != m_pieces.size())
        m_hit_index = build_index(*this);
    Chit_index& ix = *m_hit_index;
    std::vector<int>& cand = ix.scratch;
    cand.assign(ix.always.begin(), ix.always.end());
    if (ix.nx > 0) {
        double qx0 = x - tol, qx1 = x + tol, qy0 = y - tol, qy1 = y + tol;
        double gx1 = ix.x0 + ix.cell * ix.nx, gy1 = ix.y0 + ix.cell * ix.ny;
        if (qx1 >= ix.x0 && qx0 <= gx1 && qy1 >= ix.y0 && qy0 <= gy1) {
            int c0 = cell_of(qx0, ix.x0, ix.cell, ix.nx), c1 = cell_of(qx1, ix.x0, ix.cell, ix.nx);
            int r0 = cell_of(qy0, ix.y0, ix.cell, ix.ny), r1 = cell_of(qy1, ix.y0, ix.cell, ix.ny);
            // Zoomed so far out that the square covers most of the grid: a plain scan is cheaper.
            if (static_cast<double>(c1 - c0 + 1) * (r1 - r0 + 1) * 4 > static_cast<double>(ix.nx) * ix.ny)
                return scan();
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c) {
                    size_t cell = static_cast<size_t>(r) * ix.nx + c;
                    cand.insert(cand.end(), ix.items.begin() + ix.start[cell], ix.items.begin() + ix.start[cell + 1]);
                }
        }
    }
    if (cand.size() > 1) {
        std::sort(cand.begin(), cand.end());
        cand.erase(std::unique(cand.begin(), cand.end()), cand.end());
    }
    for (int k : cand) {
        auto [i, j] = ix.owner[k];
        if (i > 0 && i < piece_count() && j < m_pieces[i]->count() && try_pline(i, j)) return 1;
    }
    return 0;
}

namespace {

// One click of a drawing tool at (x, y), model units, and the steps the tools share.
struct DrawClick {
    Cengine& e;
    double x = 0, y = 0;
    const double* p0 = e.m_click_points[0];  // the first click's point

    // Onto the vertex under the cursor, when there is one.
    bool snap() {
        if (!e.has_picked_vertex()) return false;
        const Cpt p = e.picked_point();
        x = p.x, y = p.y;
        return true;
    }
    // Keeps the click; its number, the last slot taken again once all are used.
    int store() {
        const int c = std::min(e.m_click_count, Cengine::kMaxClicks - 1);
        e.m_click_points[c][0] = x, e.m_click_points[c][1] = y;
        ++e.m_click_count;
        return c;
    }
    void rubber_at(double px, double py) {
        e.m_rubber_from[0] = e.m_rubber_to[0] = px;
        e.m_rubber_from[1] = e.m_rubber_to[1] = py;
    }
    void close_edit() { e.end_edit(1); }  // no-op answer 1 when nothing is open
    void finish_edit_first() {
        close_edit();
        e.reset_draw_state();
        e.clear_selection();
    }
    void finish_edit_last() {
        e.reset_draw_state();
        e.clear_selection();
        close_edit();
    }
};

// Modes 1, 4, 5 and 13: move (freely, along x, along y) or copy the selection by two clicks.
int move_click(DrawClick& k, int mode) {
    Cengine& e = k.e;
    k.snap();
    if (k.store() == 0) {
        e.m_move_preview = 1;
        e.m_move_offset[0] = e.m_move_offset[1] = 0;
        e.m_rubber_line = 1;
        k.rubber_at(k.x, k.y);
        return 0;
    }
    e.m_rubber_from[0] = k.p0[0], e.m_rubber_from[1] = k.p0[1];
    e.m_rubber_to[0] = k.x, e.m_rubber_to[1] = k.y;
    e.m_rubber_line = 0;
    double dx = k.x - k.p0[0], dy = k.y - k.p0[1];
    if (mode == 4) dy = 0;
    if (mode == 5) dx = 0;
    if (mode == 13) e.copy_here(dx, dy, 0);
    else e.move_selected(dx, dy);
    k.finish_edit_first();
    return 1;
}

// Modes 6 and 22: a line between two clicks in the pen of a vertex clicked, or (22) one of the
// set length along the axis nearest to the second click's direction.
int line_click(DrawClick& k, int mode) {
    Cengine& e = k.e;
    const bool snapped = k.snap();
    const int pen = snapped ? e.picked_pen() : 0;
    const int c = k.store();
    e.m_click_picks[c][0] = pen;
    if (c == 0) {
        e.m_rubber_line = 1;
        k.rubber_at(k.x, k.y);
        return 0;
    }
    e.m_rubber_line = 0;
    const int p1 = e.m_click_picks[0][0];
    const int use = pen >= 1 ? pen : p1 >= 1 ? p1 : 6;
    double ex = k.x, ey = k.y;
    if (mode == 22) {
        const double a = vec_angle(k.x - k.p0[0], k.y - k.p0[1]);
        const double len = e.m_axis_line_len;
        ex = k.p0[0], ey = k.p0[1];
        if (a > kHalfPi / 2 && a <= 3 * kHalfPi / 2) ey += len;
        else if (a > -kHalfPi / 2 && a <= kHalfPi / 2) ex += len;
        else if (a > -3 * kHalfPi / 2 && a <= -kHalfPi / 2) ey -= len;
        else ex -= len;
    }
    e.add_line(use, k.p0[0], k.p0[1], ex, ey);
    k.finish_edit_last();
    return 1;
}

// Mode 19: the vertex clicked first moves to the second click.
int vertex_click(DrawClick& k) {
    Cengine& e = k.e;
    const bool snapped = k.snap();
    if (!snapped && e.m_click_count == 0) return 0;
    const int c = k.store();
    if (snapped) {
        e.m_click_picks[c][0] = e.m_pick_piece;
        e.m_click_picks[c][1] = e.m_pick_pline;
        e.m_click_picks[c][2] = e.m_pick_point;
    } else {
        e.m_click_picks[c][0] = e.m_click_picks[c][1] = e.m_click_picks[c][2] = -1;
    }
    if (c == 0) {
        k.rubber_at(k.x, k.y);
        return 0;
    }
    e.m_rubber_line = 0;
    // The vertex of the first click must still exist: an undo in between may have taken it
    // away.
    const int i = e.m_click_picks[0][0], j = e.m_click_picks[0][1], v = e.m_click_picks[0][2];
    if (i >= 0 && i < e.piece_count() && j >= 0 && j < e.m_pieces[i]->count() && v >= 0 &&
        v < e.m_pieces[i]->at(j).count()) {
        e.begin_edit(1);
        e.m_pieces[i]->at(j).set_point_xy(v, k.x, k.y);
    }
    k.finish_edit_last();
    return 1;
}

// Mode 8: the click toggles the polyline under it; two selected ends make one extension.
int extend_click(Cengine& e, int sx, int sy) {
    int i = -1, j = -1, end = 0;
    if (!e.select_pline_at(sx, sy, &i, &j, &end)) return 0;
    if (!e.m_pieces[i]->at(j).selected) {
        if (e.count_selected_plines(0) < 1) e.reset_draw_state();
        return 0;
    }
    if (e.m_click_count >= 1 && e.m_click_picks[0][0] == i && e.m_click_picks[0][1] == j) return 0;
    const int c = std::min(e.m_click_count++, Cengine::kMaxClicks - 1);
    e.m_click_picks[c][0] = i, e.m_click_picks[c][1] = j, e.m_click_picks[c][2] = end;
    if (c == 1) {
        const int* a = e.m_click_picks[0];
        e.extend_end_to(a[0], a[1], a[2], i, j, end, e.m_extend_no_extend + 10 * e.m_extend_no_shorten);
        e.reset_draw_state();
        e.clear_selection();
        e.end_edit(1);
    }
    return 0;
}

// Mode 27: a centre, a first direction, then the turn to the third click's direction.
int rotate_click(DrawClick& k) {
    Cengine& e = k.e;
    k.snap();
    const int c = k.store();
    if (c == 0) {
        e.m_rubber_line = 0;
        k.rubber_at(k.x, k.y);
        return 0;
    }
    if (c == 1) {
        e.m_rotate_preview = 1;
        e.m_rotate_points[0] = k.p0[0], e.m_rotate_points[1] = k.p0[1];
        e.m_rotate_points[2] = e.m_rotate_points[4] = k.x;
        e.m_rotate_points[3] = e.m_rotate_points[5] = k.y;
        e.m_rubber_line = 1;
        k.rubber_at(k.x, k.y);
        return 0;
    }
    e.m_rubber_line = 0;
    const double* p1 = e.m_click_points[1];
    const double a = vec_angle_between(p1[0] - k.p0[0], p1[1] - k.p0[1], k.x - k.p0[0], k.y - k.p0[1]);
    e.rotate_selection(a, 1, k.p0[0], k.p0[1]);
    k.finish_edit_first();
    return 1;
}

// Modes 29 and 80: a polyline grown by clicks (29) or by the machine head's place (80).
int trace_click(DrawClick& k, int mode) {
    Cengine& e = k.e;
    if (mode == 29) {
        k.snap();
    } else {
        const Cengine::Chead1 h = e.head1();
        k.x = h.pos[0] - h.origin[0];
        k.y = h.pos[1] - h.origin[1];
    }
    e.m_rubber_line = 1;
    const int c = e.m_click_count++;
    if (c >= 1 && mode == 80 && std::fabs(k.x - e.m_rubber_from[0]) < kSamePos &&
        std::fabs(k.y - e.m_rubber_from[1]) < kSamePos) {
        e.m_click_count = c;  // the head did not move: nothing to add
        return 0;
    }
    if (c == 1) {
        e.add_line(6, e.m_rubber_from[0], e.m_rubber_from[1], k.x, k.y);
        k.close_edit();
    } else if (c >= 2 && !e.m_pieces.empty() && e.m_pieces.back()->count() > 0) {
        e.m_pieces.back()->at(0).add_point(k.x, k.y);
        k.close_edit();
    }
    k.rubber_at(k.x, k.y);
    return 0;
}

}  // namespace

int Cengine::on_draw_click(int sx, int sy) {
    const int mode = m_edit_mode;
    DrawClick k{*this};
    screen_to_model(sx, sy, k.x, k.y);
    switch (mode) {
        case 1: case 4: case 5: case 13: return move_click(k, mode);
        case 6: case 22: return line_click(k, mode);
        case 15: {  // a half circle over two clicks
            k.snap();
            if (k.store() == 0) {
                k.rubber_at(k.x, k.y);
                return 0;
            }
            m_rubber_line = 0;
            draw_arc((k.p0[0] + k.x) / 2, (k.p0[1] + k.y) / 2, k.p0[0], k.p0[1], kPi, 0);
            k.finish_edit_last();
            return 1;
        }
        case 12: {  // a rubber rectangle over two clicks
            k.snap();
            m_rubber_rect = 0;
            m_rubber_line = 1;
            if (k.store() == 0) {
                k.rubber_at(k.x, k.y);
                return 0;
            }
            m_rubber_from[0] = k.p0[0], m_rubber_from[1] = k.p0[1];
            m_rubber_to[0] = k.x, m_rubber_to[1] = k.y;
            m_rubber_rect = 1;
            m_rubber_line = 0;
            reset_draw_state();
            clear_selection();
            return 1;
        }
        case 19: return vertex_click(k);
        case 8: return extend_click(*this, sx, sy);
        case 27: return rotate_click(k);
        case 29: case 80: return trace_click(k, mode);
        default: return 0;
    }
}
