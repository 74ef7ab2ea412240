// The Edit menu's array copy: the selection copied in columns and rows by a gap or a step, up
// or down, optionally dropping the edges copied rectangles share; and its fill of the work area.
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "shapes/array_mode.h"
#include "geometry/path_group.h"
#include "shapes/array_limits.h"

namespace {

constexpr int kMaxTypedCount = 1000;  // the dialog's range per axis
constexpr double kLeastSide = 3e-4;   // a fill of a thinner selection would count without end
constexpr double kLeastRectSide = 1;

// 2: refused for its numbers, before any copy.
int refuse_params(const Cengine& e) { return e.message("param error", "参数错误"), 2; }

// The orientation of a closed rectangle that starts at its lower-left corner: +1 running right
// first, -1 up first, 0 when it is no such rectangle.
int rectangle_orientation(const Cpiece& last) {
    if (last.count() != 1 || last.at(0).count() != 5) return 0;
    const auto& p = last.at(0).points;
    if (p[2].x - p[0].x < kLeastRectSide || p[2].y - p[0].y < kLeastRectSide) return 0;
    if (p[1].y - p[0].y < kLeastRectSide) return 1;
    if (p[1].x - p[0].x < kLeastRectSide) return -1;
    return 0;
}

// The edges a copy shares with its left and lower neighbours: for orientation +1 point 0
// closes the left edge and point 4 the bottom edge; running up first swaps them.
void drop_shared_edges(Cpline& pl, int col, int row, int orientation) {
    if (col > 0 && row > 0) {
        pl.remove_points(4, 1);
        pl.remove_points(0, 1);
    } else if (col > 0) {
        pl.remove_points(orientation > 0 ? 4 : 0, 1);
    } else if (row > 0) {
        pl.remove_points(orientation > 0 ? 0 : 4, 1);
    }
}

// The copies of step (sx, sy): one pass collects the selection, then each copy is appended,
// so the growing drawing is never walked again.
int copy_grid(Cengine& e, int count_x, int count_y, int from_fill) {
    const int n = e.count_selected_plines(0);
    if (n < 1) return e.message("please select some line", "要先选中图形"), 1;
    const int dir = e.m_arrcopy_direction;
    const bool whole_last = !e.m_pieces.empty() && e.m_pieces.back()->count() > 0 &&
                            e.m_pieces.back()->all_plines_selected();
    if (dir == 2 && (n != 1 || !whole_last))
        return e.message("please select last one line", "要选中排序的最后一个图形"), 1;
    double sx = e.m_arrcopy_step_x, sy = e.m_arrcopy_step_y;
    if (e.m_arrcopy_mode == 0) {
        double x0, y0, x1, y1;
        e.selected_plines_box(x0, y0, x1, y1);
        sx = e.m_arrcopy_gap_x + x1 - x0;
        sy = e.m_arrcopy_gap_y + y1 - y0;
        if (!(sx > 0) || !(sy > 0)) return refuse_params(e);
    }
    if (!from_fill && (count_x < 1 || count_x > kMaxTypedCount || count_y < 1 || count_y > kMaxTypedCount))
        return refuse_params(e);
    // Checked before any copy, so a refusal leaves the drawing as it was.
    int orientation = 0;
    if (dir >= 2 && (orientation = rectangle_orientation(*e.m_pieces.back())) == 0)
        return e.message("is not a right rectangle", "需要下刀点在左下角的矩形"), 1;

    std::vector<Cpiece> sources;
    double points = 0;
    for (auto& p : e.m_pieces) {
        Cpiece np;
        if (p->count() > 0 && p->all_plines_selected()) np.outer_first = p->outer_first;
        for (auto& pl : p->plines)
            if (pl->selected == 1) {
                Cpline c(*pl);
                c.selected = 0;
                np.add_pline(c, 1);
            }
        if (np.count() > 0) points += np.count_points(), sources.push_back(std::move(np));
    }
    if (count_x < 1 || count_y < 1) return e.clear_selection(), 0;
    if (!vorn::array_fits(double(count_x) * count_y - 1, points)) return refuse_params(e);
    const double sign = dir == 1 ? -1 : 1;
    e.begin_edit(1);
    e.m_pieces.reserve(e.m_pieces.size() + (size_t(count_x) * count_y - 1) * sources.size());
    for (int i = 0; i < count_x; ++i)
        for (int j = 0; j < count_y; ++j) {
            if (i == 0 && j == 0) continue;
            for (const Cpiece& s : sources) {
                auto c = std::make_unique<Cpiece>(s);
                c->move(i * sx, sign * j * sy);
                if (dir == 2) drop_shared_edges(c->at(0), i, j, orientation);
                e.m_pieces.push_back(std::move(c));
            }
        }
    e.clear_selection();
    return 0;
}

}  // namespace

int array_copy(Cengine& e) { return copy_grid(e, e.m_arrcopy_count_x, e.m_arrcopy_count_y, 0) ? 1 : 0; }

int array_fill(Cengine& e) {
    if (e.count_selected_plines(0) < 1) return e.message("please select some line", "要先选中图形"), 1;
    double x0, y0, x1, y1;
    e.selected_plines_box(x0, y0, x1, y1);
    const double w = x1 - x0, h = y1 - y0;
    if (!(w > kLeastSide) || !(h > kLeastSide)) return refuse_params(e), 1;
    e.m_arrcopy_mode = 0;
    // The counts ignore the gaps: with a gap the last copies may reach past the work area.
    const double nx = std::trunc((e.m_work_x - 0.1) / w), ny = std::trunc((e.m_work_y - 0.1) / h);
    if (nx > 1e9 || ny > 1e9) return refuse_params(e), 1;
    e.m_arrcopy_count_x = static_cast<int>(nx);
    e.m_arrcopy_count_y = static_cast<int>(ny);
    // Copies made leave the selection cleared already; a refusal for its numbers keeps it.
    const int r = copy_grid(e, e.m_arrcopy_count_x, e.m_arrcopy_count_y, 1);
    if (r == 2) return 1;
    if (r == 1) e.clear_selection();
    return 0;
}
