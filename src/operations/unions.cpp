// Unions of pieces: several pieces grouped into one, so they are ordered, moved and cut as
// one piece. Boolean operations on the shapes themselves go through geometry/clip.
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"

int Cengine::union_pieces(int i, int j) {
    if (i == j || i < 0 || j < 0 || i >= piece_count() || j >= piece_count()) return 0;
    set_paging_mode(0);
    m_pieces[i]->merge(*m_pieces[j]);
    delete_piece(j);
    return 0;
}

// The highest fully selected piece collects the others: its own polylines first, then those
// of the lower pieces from the nearest down. The emptied pieces go in one pass at the end: one
// at a time, each removal moved the rest of the list down.
int Cengine::union_selected() {
    int target = -1;
    std::vector<char> merged;
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (!p.all_plines_selected()) continue;
        if (p.outer_first) {
            begin_edit(1);
            p.outer_first = 0;
        }
        if (target < 0) {
            target = i;
            continue;
        }
        set_paging_mode(0);
        m_pieces[target]->merge(p);
        if (merged.empty()) merged.assign(m_pieces.size(), 0);
        merged[i] = 1;
    }
    delete_pieces_marked(merged);
    return 0;
}
