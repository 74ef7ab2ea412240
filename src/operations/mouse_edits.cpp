// The edits behind the view's click modes: they take the vertex or segment the hover pick
// holds, or find the one under the click, and apply one change there. A pick is used only
// while it names an existing vertex; one left over from before an edit or an undo counts as
// no pick, and indices passed in that name nothing change nothing.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

namespace {

// In screen pixels, and used twice: as the reach of a click around a polyline, and as the size
// under which a dragged rectangle still counts as a click.
constexpr double kClickPixels = 6;
constexpr double kSameLength = 1;     // mm: selected lines this close in length change start alike
constexpr double kPushClearance = 0.001;
constexpr double kOffsetGap = 0.02;  // a smaller nesting gap pushes the piece itself

// The piece index is tested before m_pieces is read with it, so any pair of ints may be passed in,
// including the -1 of a cleared pick.
bool valid_pline(const Cengine& e, int i, int j) {
    return i >= 0 && i < e.piece_count() && j >= 0 && j < e.m_pieces[i]->count();
}

bool valid_vertex(const Cengine& e, int i, int j, int k) {
    return valid_pline(e, i, j) && k >= 0 && k < e.m_pieces[i]->at(j).count();
}

// The first polyline under the point, pieces and polylines in list order: piece, polyline and
// the hit index (segment mode: end vertex of the hit segment), or false.
bool find_hit(Cengine& e, double x, double y, int segment_mode, int& pi, int& pj, int& pk) {
    // The tolerance is divided into model units, so the reach on screen stays the same at each
    // zoom: at a scale of 2 it is 3 units, at 0.5 it is 12.
    double tol = kClickPixels / e.m_view_scale;
    for (int i = 0; i < e.piece_count(); ++i)
        for (int j = 0; j < e.m_pieces[i]->count(); ++j) {
            int k = e.m_pieces[i]->at(j).hit_test(x, y, tol, segment_mode);
            if (k >= 0) {
                pi = i, pj = j, pk = k;
                return true;
            }
        }
    return false;
}

}  // namespace

// Returns 1 once a segment was found and handed on and 0 when there was none; the result of
// gap_in_segment is not looked at.
int Cengine::segment_edit_at(int sx, int sy, int type, double gap) {
    if (m_pieces.empty()) return 0;
    if (has_picked_vertex()) {
        gap_in_segment(m_pick_piece, m_pick_pline, m_pick_point, type, 0, gap);
        // The pick is used up by the edit, since its indices may name another vertex afterwards.
        m_pick_piece = m_pick_pline = -1;
        return 1;
    }
    double x, y;
    screen_to_model(sx, sy, x, y);
    int i, j, k;
    if (!find_hit(*this, x, y, 1, i, j, k)) return 0;
    int how = type;
    if (type == 1) {
        // Split at the end of the segment nearer the click.
        const Cpline& pl = m_pieces[i]->at(j);
        // The segment hit test gives the end vertex of the segment, so k - 1 is its start.
        const Cpt& a = pl.points[k - 1];
        const Cpt& b = pl.points[k];
        // On a segment from (0,0) to (10,0), a click at (8,0) is 8 from a and 2 from b and gives
        // 1. A click at (3,0) gives -1, and so does a tie in the middle.
        how = dist(x, y, a.x, a.y) > dist(x, y, b.x, b.y) ? 1 : -1;
    }
    gap_in_segment(i, j, k, how, 0, gap);
    return 1;
}

int Cengine::change_start_at(int sx, int sy) {
    if (m_pieces.empty()) return 0;
    int i, j, k;
    if (has_picked_vertex()) {
        i = m_pick_piece, j = m_pick_pline, k = m_pick_point;
        m_pick_piece = -1;
    } else {
        double x, y;
        screen_to_model(sx, sy, x, y);
        if (!find_hit(*this, x, y, 1, i, j, k)) return 0;
    }
    Cpline& target = m_pieces[i]->at(j);
    // Count, length and selection are read before the edit, because the other polylines are
    // compared with the target as it was, and gap_in_segment works on that same polyline.
    int n = target.count();
    double len = target.length();
    int selected = target.selected;
    gap_in_segment(i, j, k, 2, 0, 0);
    if (selected) {
        for (int a = 0; a < piece_count(); ++a)
            for (int b = 0; b < m_pieces[a]->count(); ++b) {
                if (a == i && b == j) continue;
                Cpline& pl = m_pieces[a]->at(b);
                // An equal vertex count keeps k within range in the other polyline. With a target
                // length of 400, a selected polyline of 400.8 also gets the new start, one of
                // 401.5 does not.
                if (!pl.selected || pl.count() != n || std::fabs(pl.length() - len) > kSameLength) continue;
                gap_in_segment(a, b, k, 2, 0, 0);
            }
    }
    return 1;
}

int Cengine::pen_up_segment_at(int sx, int sy) {
    if (m_pieces.empty()) return 0;
    if (has_picked_vertex()) {
        remove_segment(m_pick_piece, m_pick_pline, m_pick_point, 0);
        m_pick_piece = -1;
        return 1;
    }
    double x, y;
    screen_to_model(sx, sy, x, y);
    int i, j, k;
    if (!find_hit(*this, x, y, 1, i, j, k)) return 0;
    remove_segment(i, j, k, 0);
    return 1;
}

// A click here looks for a vertex (mode 0), not a segment. Types 0 and 3 round the corner and
// differ only in the last argument; the others cut it, type 1 passing 0 and type 2 passing 1. A
// result of 1 says a vertex was found, not that its shape changed.
int Cengine::reshape_picked_vertex(int sx, int sy, int type) {
    if (m_pieces.empty()) return 0;
    int i, j, k;
    if (has_picked_vertex()) {
        i = m_pick_piece, j = m_pick_pline, k = m_pick_point;
        m_pick_piece = m_pick_pline = -1;
    } else {
        double x, y;
        screen_to_model(sx, sy, x, y);
        if (!find_hit(*this, x, y, 0, i, j, k)) return 0;
    }
    Cpline& pl = m_pieces[i]->at(j);
    if (type == 0 || type == 3)
        pl.reshape_vertex(k, m_round_radius, 170, 5, 0, type == 3 ? 1 : 0);
    else
        pl.cut_right_corner(k, m_chamfer_size[0], m_chamfer_size[1], type - 1);
    return 1;
}

// Returns 0 after a deletion and 1 when the indices name no vertex, the reverse of the click
// handlers.
int Cengine::delete_vertex(int i, int j, int k) {
    if (i < 0 || i >= piece_count()) return 1;
    if (!valid_vertex(*this, i, j, k)) return 1;
    Cpline& pl = m_pieces[i]->at(j);
    int last = pl.count() - 1;
    // A closed polyline holds its start point twice, so both copies must go: A B C D A becomes B C
    // D whether the first or the last vertex was named. The last is removed first, which leaves
    // index 0 in place.
    if (k == 0 && pl.is_closed(1)) {
        pl.remove_points(last, 1);
    } else if (k == last && pl.is_closed(1)) {
        pl.remove_points(last, 1);
        k = 0;
    }
    pl.remove_points(k, 1);
    if (pl.count() < 2) delete_piece(i);
    return 0;
}

int Cengine::delete_picked_vertex() {
    if (m_pieces.empty() || !has_picked_vertex()) return 0;
    delete_vertex(m_pick_piece, m_pick_pline, m_pick_point);
    m_pick_piece = -1;
    return 1;
}

int Cengine::erase_in_rect(int x1, int y1, int x2, int y2) {
    // Both sides must be short: 5 by 3 pixels deletes the picked vertex, 5 by 40 is taken as a
    // rectangle.
    if (std::abs(x1 - x2) < kClickPixels && std::abs(y1 - y2) < kClickPixels) return delete_picked_vertex();
    double ax, ay, bx, by;
    screen_to_model(x1, y1, ax, ay);
    screen_to_model(x2, y2, bx, by);
    int removed = 0;
    for (int i = 0; i < piece_count(); ++i) {
        Cpiece& p = *m_pieces[i];
        for (int j = 0; j < p.count(); ++j) {
            Cpline& pl = p.at(j);
            // Running backwards keeps the indices of the vertices still to be tested unchanged by
            // a removal.
            for (int k = pl.count() - 1; k >= 0; --k) {
                const Cpt& v = pl.points[k];
                if (point_in_box(v.x, v.y, ax, ay, bx, by)) {
                    pl.remove_points(k, 1);
                    removed = 1;
                }
            }
            // The next polyline moves into slot j, so j steps back to visit it. Emptied pieces
            // stay until both loops are done, which keeps i valid.
            if (pl.count() < 2) p.remove_pline(j--);
        }
    }
    delete_empty_pieces();
    return removed;
}

// A nonzero end means the start of the polyline, zero its last point. The options are decimal
// digits: 1 forbids extending, 10 forbids shortening, 11 both. Shortening is tried first, and 1 is
// returned only when a clip was made.
int Cengine::extend_end_to(int i, int j, int end, int i2, int j2, int end2, int options) {
    if (!valid_pline(*this, i, j) || !valid_pline(*this, i2, j2)) return 0;
    Cpline& s = m_pieces[i]->at(j);
    Cpline& t = m_pieces[i2]->at(j2);
    if (s.is_closed(1) || s.count() < 2 || t.count() < 2) return 0;
    int no_extend = options % 10;
    int no_shorten = options / 10 % 10;
    if (!no_shorten) {
        int m = 0;
        if (s.segment_hits_pline(t, end, end2, &m) && m >= 1 && m < t.count()) {
            const Cpt& a = t.points[m - 1];
            const Cpt& b = t.points[m];
            s.clip_at_line(end, a.x, a.y, b.x, b.y, 1);
            return 1;
        }
    }
    if (no_extend) return 0;
    int n = s.count();
    // The line runs from the inner neighbour to the end point: with four points, from 1 to 0 at
    // the start and from 2 to 3 at the far end.
    const Cpt& from = end ? s.points[1] : s.points[n - 2];
    const Cpt& to = end ? s.points[0] : s.points[n - 1];
    int m = t.segment_hits_line(from.x, from.y, to.x, to.y, end2);
    if (m < 1) return 0;
    const Cpt a = t.points[m - 1];
    const Cpt b = t.points[m];
    s.clip_at_line(end, a.x, a.y, b.x, b.y, 0);
    return 1;
}

int Cengine::extend_both_ends_to(int i, int j, int i2, int j2) {
    if (!valid_pline(*this, i, j) || !valid_pline(*this, i2, j2)) return 0;
    Cpline& s = m_pieces[i]->at(j);
    Cpline& t = m_pieces[i2]->at(j2);
    if (s.is_closed(1) || s.count() < 2 || t.count() < 2) return 0;
    // Both searches use the end segments as they are before either end moves.
    int n = s.count();
    // Held as copies, because with two points both ends share one segment, and clipping the start
    // would change the line the other end is extended along.
    const Cpt s0 = s.points[0], s1 = s.points[1], sl = s.points[n - 1], sp = s.points[n - 2];
    int m0 = t.segment_hits_line(s1.x, s1.y, s0.x, s0.y, 0);
    int m1 = t.segment_hits_line(sp.x, sp.y, sl.x, sl.y, 0);
    // The ends are independent: one that finds no segment on the target stays where it is.
    if (m0 >= 1) {
        const Cpt a = t.points[m0 - 1], b = t.points[m0];
        s.clip_at_line(1, a.x, a.y, b.x, b.y, 0);
    }
    if (m1 >= 1) {
        const Cpt a = t.points[m1 - 1], b = t.points[m1];
        s.clip_at_line(0, a.x, a.y, b.x, b.y, 0);
    }
    return 0;
}

int Cengine::extend_selected_to(int i, int j) {
    if (!valid_pline(*this, i, j)) return 0;
    for (int a = piece_count() - 1; a >= 0; --a)
        for (int b = m_pieces[a]->count() - 1; b >= 0; --b) {
            // The target itself is skipped, so it keeps its shape while the others are extended to
            // it.
            if ((a == i && b == j) || !m_pieces[a]->at(b).selected) continue;
            extend_both_ends_to(a, b, i, j);
        }
    return 0;
}

int Cengine::order_selected_by_line(int i, int j, int reverse) {
    if (!valid_pline(*this, i, j) || m_pieces[i]->at(j).count() < 1) return 0;
    const Cpline& line = m_pieces[i]->at(j);
    // Only the first and last vertex of the guide count; those between have no effect on the
    // order.
    const Cpt a = line.points.front(), b = line.points.back();
    for (int p = piece_count() - 1; p >= 0; --p) {
        // The guide's own piece is left alone even when fully selected, as are pieces selected
        // only in part.
        if (p == i || !m_pieces[p]->all_plines_selected()) continue;
        m_pieces[p]->order_by_line(a.x, a.y, b.x, b.y, reverse);
    }
    return 0;
}

int Cengine::add_size_marks(int i, int j, int k, double along) {
    if (!valid_vertex(*this, i, j, k)) return -1;
    int r = m_pieces[i]->at(j).insert_marks(k, along, m_size_mark_count, m_size_mark_width, m_size_mark_height,
                                            m_size_mark_gap, m_size_mark_half_gap, m_size_mark_inner,
                                            m_size_mark_halves);
    if (r != 0) message("dist is not enough", "剩余长度不够 ");
    return r;
}

// Moves the one fully selected piece toward lower x (direction 0) or lower y (direction 1) until
// it meets another piece or the zero line. Refusals with a message return 1; an unknown direction
// returns 0 and moves nothing.
int Cengine::push_piece_to_side(double gap, int direction) {
    int chosen = -1, selected = 0;
    for (int i = 0; i < piece_count(); ++i)
        if (m_pieces[i]->all_plines_selected()) {
            if (selected++ == 0) chosen = i;
        }
    if (selected == 0) return 1;
    if (selected > 1) {
        message("please select one piece", "只能选中一片");
        return 1;
    }
    Cpiece& piece = *m_pieces[chosen];
    if (piece.count() == 0 || !piece.at(0).is_closed(1)) {
        message("please select closed", "要选封闭的片");
        return 1;
    }
    if (direction != 0 && direction != 1) return 0;
    Cpiece q;
    if (gap > kOffsetGap) {
        Cpiece copy(piece);
        q.offset_closed(copy, gap, 0, 1, 1, 6);
    } else {
        q = piece;
    }
    q.calc_box(1);
    update_extents(1);
    Cpiece obstacles;
    for (int i = 0; i < piece_count(); ++i) {
        if (i == chosen) continue;
        Cpiece& p = *m_pieces[i];
        p.calc_box(1);
        // Obstacles must overlap q across the direction of travel and begin before its far edge.
        // For q at x 50 to 80 and y 10 to 30, a piece at x 0 to 20 and y 25 to 60 counts; one
        // starting at y 30 does not, as touching edges are no overlap.
        bool in_band = direction == 0
                           ? p.min_x < q.max_x && p.min_y < q.max_y && p.max_y > q.min_y
                           : p.min_y < q.max_y && p.min_x < q.max_x && p.max_x > q.min_x;
        if (in_band) obstacles.add_plines(p, 0);
    }
    // Without a contact the box of q ends at 0.001: min_x 50 gives 49.999 to travel. A box already
    // below zero comes back, as -5 gives -5.001 and so a move of +5.001.
    double l = (direction == 0 ? q.min_x : q.min_y) - kPushClearance;
    double free_distance = 0;
    if (obstacles.count() > 0 &&
        slide_until_touch(obstacles, q, direction == 0 ? -1 : 0, direction == 0 ? 0 : -1, &free_distance) == 0)
        l = free_distance;
    if (direction == 0)
        piece.move(-l, 0);
    else
        piece.move(0, -l);
    return 0;
}
