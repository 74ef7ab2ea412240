// Break operations that separate pieces: every polyline of a piece becomes a piece of its own.
// Breaking polylines themselves (at corners, page lines, crossings) is done per piece elsewhere.
#include "engine/engine.h"
#include "geometry/path_group.h"

// The separated polylines stand in front of their piece in the order they were cut, so the
// cutting order of the drawing does not change.
int Cengine::break_at_pen_up(int only_selected) {
    for (int i = 0; i < piece_count(); ++i) {
        Cpiece* p = m_pieces[i].get();
        if (p->count() > 1) {
            if (only_selected && !p->all_plines_selected()) continue;
            for (int j = 1; j < p->count(); ++j) insert_piece_from_pline(i, p->at(j));
            drop_head_lists();
            p->plines.erase(p->plines.begin() + 1, p->plines.end());
            p->box_dirty = 1;
        }
        p->outer_first = 0;
    }
    return 0;
}
