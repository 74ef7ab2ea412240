// The array copy mode's entry and exit: entering makes the whole drawing the cell the mode
// repeats; the mode's steps and searches over that cell are shapes code (shapes/array_mode.h).
#include "engine/array_cell.h"

#include <memory>

#include "engine/engine.h"
#include "geometry/path_group.h"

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

int array_begin(Cengine& e) {
    if (e.count_plines(0) < 1) return 1;
    e.close_to_axis();
    e.push_undo();
    close_open_edit(e);
    e.update_extents(1);
    e.m_array_cell[0] = e.m_ext_min_x, e.m_array_cell[1] = e.m_ext_min_y;
    e.m_array_cell[2] = e.m_ext_max_x, e.m_array_cell[3] = e.m_ext_max_y;
    e.m_array_pitch_x = e.m_ext_max_x - e.m_ext_min_x;
    e.m_array_pitch_y = e.m_ext_max_y - e.m_ext_min_y;
    clear_cell_parameters(e);
    e.m_array_clear_cols_first = 0, e.m_array_clear_rows_first = 1;
    e.m_array_remirror = 1;
    e.m_array_gap_weight = 20;
    // Everything done in the mode is one undo step: later edits take no snapshot.
    if (e.m_pending_edit == 0 || e.m_pending_edit == kEditSelectionOnly) e.m_pending_edit = 12;
    e.clear_selection();
    return array_take_source(e);
}

int array_reset(Cengine& e) {
    e.m_array_pitch_x = e.m_array_pitch_y = 0;
    clear_cell_parameters(e);
    close_open_edit(e);
    return 0;
}

int array_take_source(Cengine& e) {
    e.m_array_source.clear();
    for (const auto& p : e.m_pieces) e.m_array_source.push_back(std::make_unique<Cpiece>(*p));
    return 0;
}

