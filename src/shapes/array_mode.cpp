// Entering and leaving array-copy mode: the whole drawing becomes the cell the mode repeats.
// Placing the copies and the searches for gaps, staggers and turns come with the mode's page.
#include "engine/engine.h"
#include "geometry/path_group.h"

namespace {

void clear_cell_parameters(Cengine& e) {
    e.m_array_cols = e.m_array_rows = 1;
    e.m_array_gap_col_even = e.m_array_gap_row_even = 0;
    e.m_array_gap_col_odd = e.m_array_gap_row_odd = 0;
    e.m_array_shift_x = e.m_array_shift_y = 0;
    e.m_array_mirror_rows = e.m_array_mirror_cols = 0;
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
    // Everything done in the mode is one undo step: later edits take no snapshot.
    if (m_pending_edit == 0 || m_pending_edit == 310) m_pending_edit = 12;
    clear_selection();
    m_array_source.clear();
    for (const auto& p : m_pieces) m_array_source.push_back(std::make_unique<Cpiece>(*p));
    return 0;
}

int Cengine::array_reset() {
    m_array_pitch_x = m_array_pitch_y = 0;
    clear_cell_parameters(*this);
    close_open_edit(*this);
    return 0;
}
