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
