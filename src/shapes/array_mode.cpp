// Array-copy mode: entering makes the whole drawing the cell the mode repeats, every change
// rebuilds the drawing from it. The searches for gaps, turns and staggers are in array_search.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "shapes/array_limits.h"

namespace {

void clear_cell_parameters(Cengine& e) {
    e.m_array_cols = e.m_array_rows = 1;
    e.m_array_gap_col_even = e.m_array_gap_row_even = 0;
    e.m_array_gap_col_odd = e.m_array_gap_row_odd = 0;
    e.m_array_shift_x = e.m_array_shift_y = 0;
    e.m_array_mirror_rows = e.m_array_mirror_cols = 0;
    e.m_array_separate_col_gaps = e.m_array_separate_row_gaps = 0;
}

// An open edit is closed in place: paging state, extents, spool files; the pick starts afresh.
void close_open_edit(Cengine& e) {
    if (e.m_pending_edit == 0) return;
    e.m_pick_piece = e.m_pick_pline = e.m_pick_point = -1;
    e.end_edit(1);
}

}  // namespace

int Cengine::array_begin() {
    if (count_plines(0) < 1) return 1;
    close_to_axis();
    push_undo();
    close_open_edit(*this);
    update_extents(1);
    m_array_cell[0] = m_ext_min_x, m_array_cell[1] = m_ext_min_y;
    m_array_cell[2] = m_ext_max_x, m_array_cell[3] = m_ext_max_y;
    m_array_pitch_x = m_ext_max_x - m_ext_min_x;
    m_array_pitch_y = m_ext_max_y - m_ext_min_y;
    clear_cell_parameters(*this);
    m_array_clear_cols_first = 0, m_array_clear_rows_first = 1;
    m_array_remirror = 1;
    m_array_gap_weight = 20;
    // Everything done in the mode is one undo step: later edits take no snapshot.
    if (m_pending_edit == 0 || m_pending_edit == kEditSelectionOnly) m_pending_edit = 12;
    clear_selection();
    return array_take_source();
}

int Cengine::array_reset() {
    m_array_pitch_x = m_array_pitch_y = 0;
    clear_cell_parameters(*this);
    close_open_edit(*this);
    return 0;
}

int Cengine::array_take_source() {
    m_array_source.clear();
    for (const auto& p : m_pieces) m_array_source.push_back(std::make_unique<Cpiece>(*p));
    return 0;
}

int Cengine::array_place_cell(double x, double y, int col_kind, int row_kind, double cx, double cy) {
    for (const auto& src : m_array_source) {
        auto p = std::make_unique<Cpiece>(*src);
        vorn::apply_turn(*p, col_kind, cx, cy);
        vorn::apply_turn(*p, row_kind, cx, cy);
        p->move(x, y);
        m_pieces.push_back(std::move(p));
    }
    return 0;
}

int Cengine::array_update() {
    const int cols = std::max(m_array_cols, 1), rows = std::max(m_array_rows, 1);
    if (!vorn::array_fits(double(cols) * rows, vorn::points_of(m_array_source))) {
        message("param error", "参数错误");
        return 1;
    }
    delete_all_pieces();
    begin_edit(1);
    const double cx = (m_array_cell[0] + m_array_cell[2]) / 2, cy = (m_array_cell[1] + m_array_cell[3]) / 2;
    for (int i = 0; i < cols; ++i) {
        const double x = i * m_array_pitch_x + (i + 1) / 2 * m_array_gap_col_even + i / 2 * m_array_gap_col_odd;
        for (int j = 0; j < rows; ++j) {
            const double y = j * m_array_pitch_y + (j + 1) / 2 * m_array_gap_row_even + j / 2 * m_array_gap_row_odd;
            array_place_cell(x + (j % 2 ? m_array_shift_x : 0), y + (i % 2 ? m_array_shift_y : 0),
                             i % 2 ? m_array_mirror_cols : 0, j % 2 ? m_array_mirror_rows : 0, cx, cy);
        }
    }
    return 0;
}
