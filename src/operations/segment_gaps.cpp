// Pen-up moves turned into cuts, and a gap cut into one segment of a polyline, its leading part
// put before it or in a piece of its own; each piece's own pen-up step is path_group_penup.cpp.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "operations/drawing_passes.h"

int Cengine::penup_to_pendown(int only_selected_pieces) {
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (only_selected_pieces && !p.all_plines_selected()) continue;
        p.penup_to_pendown();
    }
    return 0;
}

int Cengine::gap_in_segment(int piece, int pline, int a, int type, int new_piece, double gap) {
    if (piece < 0 || piece >= piece_count() || a <= 0) return 1;
    Cpiece& pc = *m_pieces[piece];
    // The polyline and the vertex are checked whatever the pick: an index out of range would
    // read past the arrays.
    if (pline < 0 || pline >= pc.count()) return 1;
    Cpline& pl = pc.at(pline);
    const int n = pl.count();
    if (n == 0 || a > n - 1 || !pl.all_finite()) return 1;
    if (m_pick_piece >= 0 && m_pick_pline >= 0 && m_pick_point >= 0 && m_pick_pline < pc.count() &&
        pc.at(m_pick_pline).count() < a + 1)
        return 1;
    const Cpt p0 = pl.points[a - 1], p1 = pl.points[a];
    const double len = dist(p0.x, p0.y, p1.x, p1.y);
    if (len == 0) return 1;
    m_cut_gap_pos = std::fabs(m_cut_gap_pos);
    if (len <= 2 * gap) {
        if (gap > kSameEnd) remove_segment(piece, pline, a, new_piece);
        return 0;
    }
    // The leading part goes in front of the polyline, which keeps the trailing part.
    auto place = [&](Cpline& lead) {
        if (new_piece == 1) insert_piece_from_pline(piece, lead);
        else pc.insert_pline(pline + 1, lead);
    };
    const double pos = m_cut_gap_pos;
    switch (type) {
        case 0: {
            if (!(len - kSameEnd > pos + gap)) return 0;
            Cpline lead(pl);
            lead.truncate_from(a + 1);
            pl.remove_points(0, a - 1);
            if (m_hit_near_end) {
                pl.extend(1, -(len - pos), 0, 0);
                lead.extend(0, -(pos + gap), 0, 0);
            } else {
                pl.extend(1, -(pos + gap), 0, 0);
                lead.extend(0, -(len - pos), 0, 0);
            }
            place(lead);
            break;
        }
        case 1:
            if (a == n - 1) {
                pl.extend(0, -gap, 0, 0);
                break;
            } else {
                Cpline lead(pl);
                lead.truncate_from(a + 1);
                lead.extend(0, -gap, 0, 0);
                pl.remove_points(0, a);
                place(lead);
            }
            break;
        case -1:
            if (a == 1) {
                pl.extend(1, -gap, 0, 0);
            } else {
                Cpline lead(pl);
                lead.truncate_from(a);
                pl.remove_points(0, a - 1);
                pl.extend(1, -gap, 0, 0);
                place(lead);
            }
            break;
        case 2:
            // Restarting at the end of an arc would make that arc the closing segment.
            if (!pl.is_closed(0) || pl.points[a].has_bulge()) return 1;
            if (pl.rotate_start(a)) return 1;
            break;
        case 3:
            pl.split_segment(a, 0.5);
            break;
        default:
            return 1;
    }
    pl.box_dirty = 1;
    pc.box_dirty = 1;
    return 0;
}
