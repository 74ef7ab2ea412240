// Start points and inner sorts for the whole drawing or the selection, and the bar sort that
// prepares drawings of long straight bars: vertical bars first, then horizontal ones.
#include "engine/engine.h"
#include "geometry/path_group.h"

int Cengine::change_start(int type, int only_selected) {
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->change_start(type, only_selected);
    return 0;
}

int Cengine::sort_key_ops(int criterion, double weight, int reverse_ok, int only_selected) {
    if (m_paging_mode) m_paging_mode = m_send_lists_ready = 0;
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (only_selected && !p.all_plines_selected()) continue;
        p.sort_inner(criterion, weight, reverse_ok);
    }
    return 0;
}

int Cengine::sort_bars(int one_direction, int keep_vertical_place, int link_after) {
    const double d = m_overlap_dist;
    del_repeat_plines(d, 0, 0, 0);
    del_overlap(d, 0);
    merge_collinear(d, 0);
    del_overlap(d, 0);

    // Every turn sharper than 80 degrees becomes a break, so frames fall apart into bars.
    const double up_angle = m_up_angle;
    m_up_angle = 80;
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->break_at_up(0, 0, 0);
    m_up_angle = up_angle;
    break_at_pen_up(0);

    // Horizontal bars first, then the vertical ones in front of them: the list is cut from
    // the front, so vertical bars are cut first, each group from the bottom up.
    for (int vertical = 0; vertical <= 1; ++vertical) {
        clear_selection();
        if (vertical) select_vertical(40);
        else select_horizontal(40);
        union_selected();
        if (!vertical || !keep_vertical_place) order_first();
        sort_key_ops(5, m_sort_weight, 1, 1);
        if (one_direction == 1) {
            m_refine_select = 1;
            if (vertical) select_y_start_small();
            else select_x_start_small();
            reverse_selected();
            clear_selection();
        }
    }

    if (link_after) link_gaps_all(m_near_dist, kPi, 0, 0);
    if (m_ext_max_x - m_ext_min_x > m_work_x) break_at_pen_up(0);
    update_extents(1);
    return 0;
}
