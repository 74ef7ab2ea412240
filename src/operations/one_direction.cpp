/*
 * Gives paths a common direction through two select-and-reverse passes over the engine's
 * selection.
 */
#include "operations/one_direction.h"

#include "engine/engine.h"

void cut_one_direction(Cengine& e, bool del_overlap) {
    if (del_overlap) {
        e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
        e.merge_collinear(e.m_overlap_dist, 0);
        e.del_overlap(e.m_overlap_dist, 0);
    }
    e.break_at_up(0, 0, 0);
    e.clear_selection();
    e.select_y_start_small();
    e.reverse_selected();
    e.clear_selection();
    // Runs second, so a path turned above turns back if its new start lies further left.
    e.select_x_start_small();
    e.reverse_selected();
    e.clear_selection();
}
