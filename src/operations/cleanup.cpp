// Clean-up operations on the drawing: deleting a piece, cutting a segment out of a polyline.
// The per-polyline point clean-ups are geometry steps in src/geometry/.
#include "engine/engine.h"
#include "geometry/piece.h"

int Cengine::delete_piece(int i) {
    if (i < 0 || i >= piece_count()) return 1;
    // Open the edit before the piece goes: the snapshot must see the drawing whole.
    begin_edit(1);
    // The send lists point into the pieces; they would dangle once this one is freed.
    for (const auto& list : m_head_lists)
        if (!list.empty()) {
            free_head_lists(0);
            break;
        }
    auto doomed = std::move(m_pieces[i]);
    m_pieces.erase(m_pieces.begin() + i);
    doomed.reset();
    return 0;
}

int Cengine::remove_segment(int piece, int pline, int k, int new_piece) {
    set_paging_mode(0);
    if (piece < 0 || piece >= piece_count()) return 1;
    Cpiece& p = *m_pieces[piece];
    // Pline and segment out of range are refused the same way: a caller error changes nothing.
    if (pline < 0 || pline >= p.count()) return 1;
    Cpline& pl = p.at(pline);
    int n = pl.count();
    if (n < 3) {
        p.remove_pline(pline);
        if (p.plines.empty()) delete_piece(piece);
        return 0;
    }
    if (k < 1 || k > n - 1) return 1;
    if (k == 1) {
        pl.remove_points(0, 1);
    } else if (k == n - 1) {
        pl.remove_points(n - 1, 1);
    } else {
        Cpline lead(pl);
        lead.truncate_from(k);
        pl.remove_points(0, k);
        if (new_piece == 1)
            insert_piece_from_pline(piece, lead);
        else
            p.insert_pline(pline + 1, lead);
    }
    return 0;
}
