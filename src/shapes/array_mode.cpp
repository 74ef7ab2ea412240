// Array-copy mode: every change rebuilds the drawing from the cell the mode entered with
// (engine/array_cell.cpp). The searches for gaps, turns and staggers are in array_search.
#include <algorithm>

#include "engine/engine.h"
#include "shapes/array_mode.h"
#include "geometry/path_group.h"
#include "shapes/array_limits.h"

// Turns come before the move because (cx, cy) is the centre of the unmoved cell. A kind of 0 turns
// nothing, and the source pieces stay untouched for the next rebuild.
int array_place_cell(Cengine& e, double x, double y, int col_kind, int row_kind, double cx, double cy) {
    for (const auto& src : e.m_array_source) {
        auto p = std::make_unique<Cpiece>(*src);
        vorn::apply_turn(*p, col_kind, cx, cy);
        vorn::apply_turn(*p, row_kind, cx, cy);
        p->move(x, y);
        e.m_pieces.push_back(std::move(p));
    }
    return 0;
}

int array_update(Cengine& e) {
    const int cols = std::max(e.m_array_cols, 1), rows = std::max(e.m_array_rows, 1);
    // Tested before the pieces are deleted, so a refusal leaves the drawing standing.
    if (!vorn::array_fits(double(cols) * rows, vorn::points_of(e.m_array_source))) {
        e.message("param error", "参数错误");
        return 1;
    }
    e.delete_all_pieces();
    e.begin_edit(1);
    const double cx = (e.m_array_cell[0] + e.m_array_cell[2]) / 2, cy = (e.m_array_cell[1] + e.m_array_cell[3]) / 2;
    for (int i = 0; i < cols; ++i) {
        // Integer division counts the gaps passed, even ones first: column 3 lies at 3 pitches + 2
        // even gaps + 1 odd gap.
        const double x = i * e.m_array_pitch_x + (i + 1) / 2 * e.m_array_gap_col_even + i / 2 * e.m_array_gap_col_odd;
        for (int j = 0; j < rows; ++j) {
            const double y = j * e.m_array_pitch_y + (j + 1) / 2 * e.m_array_gap_row_even + j / 2 * e.m_array_gap_row_odd;
            // Odd rows shift along x and odd columns along y; column 1, row 0 gets the y shift and
            // the column turn alone.
            array_place_cell(e, x + (j % 2 ? e.m_array_shift_x : 0), y + (i % 2 ? e.m_array_shift_y : 0),
                             i % 2 ? e.m_array_mirror_cols : 0, j % 2 ? e.m_array_mirror_rows : 0, cx, cy);
        }
    }
    return 0;
}
