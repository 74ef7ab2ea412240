// Lengthening and shortening the ends of a path (straight, bent in equal chords, sliding, the
// last segment's length, the overlap along a closed path's own track), for one polyline, a
// piece and the selected polylines of the drawing.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

// Piece and drawing extensions shorter than this are not worth a change.
constexpr double kMinExtend = 0.03;

// Moves vertex i by d along the direction from vertex anchor to it.
void move_end(Cpline& pl, int i, int anchor, double d) {
    const Cpt& a = pl.points[anchor];
    double x = pl.points[i].x, y = pl.points[i].y;
    extend_point(a.x, a.y, x, y, d);
    pl.set_point_xy(i, x, y);
}

// steps chords of length d, each turned by turn (radians) from the one before, starting from
// the end at vertex i in the direction from vertex from to it; at_front inserts them before
// vertex 0, else appends them. A zero-length end segment has no direction to bend.
void bend_end(Cpline& pl, int from, int i, double d, int steps, double turn, bool at_front) {
    double dx = pl.points[i].x - pl.points[from].x, dy = pl.points[i].y - pl.points[from].y;
    double len = vec_len(dx, dy);
    if (len < kNoDirection) return;
    dx /= len, dy /= len;
    double x = pl.points[i].x, y = pl.points[i].y;
    for (int s = 0; s < steps; ++s) {
        rotate_vec(dx, dy, turn);
        x += d * dx, y += d * dy;
        if (at_front) pl.insert_point(0, x, y);
        else pl.add_point(x, y);
    }
}

// The overlap of a closed path along its own points; -1 when refused.
int extend_track(Cpline& pl, double d) {
    if (d < 0) {
        theEngine.message("extend dist < 0", "extend dist < 0");
        return -1;
    }
    if (!pl.is_closed(1)) return -1;
    const double up = theEngine.m_up_angle;
    if (pl.corner_angle_abs_deg(0) > up) return -1;
    int n = pl.count();
    double sum = 0;
    for (int k = 0; k < n - 2; ++k) {
        if (pl.corner_angle_abs_deg(k) > up) break;
        Cpt p = pl.points[k + 1];
        pl.add_pt(p);
        sum += dist(pl.points[k].x, pl.points[k].y, p.x, p.y);
        if (sum >= d) break;
    }
    if (sum > d) move_end(pl, pl.count() - 1, pl.count() - 2, d - sum);
    return 0;
}

}  // namespace

int Cpline::extend(int mode, double dist, int steps, double angle) {
    if (std::fabs(dist) < kSamePoint) return 0;
    smash_arcs(0);
    theEngine.begin_edit(1);
    int n = count();
    if (n < 2) return 1;
    bool bent = std::fabs(angle) > kSamePoint;
    double turn = angle * kPi / 180;
    switch (mode) {
    case 0:
        if (steps > 0 && bent) bend_end(*this, n - 2, n - 1, dist, steps, turn, false);
        else move_end(*this, n - 1, n - 2, dist);
        break;
    case 1:
        // A single chord extends the start straight: the start bends only from two chords on.
        if (steps > 1 && bent) bend_end(*this, 1, 0, dist, steps, -turn, true);
        else move_end(*this, 0, 1, dist);
        break;
    case 2:
        if (steps > 0 && bent) {
            bend_end(*this, n - 2, n - 1, dist, steps, turn, false);
            bend_end(*this, 1, 0, dist, steps, -turn, true);
        } else {
            move_end(*this, 0, 1, dist);
            move_end(*this, n - 1, n - 2, dist);
        }
        break;
    case 3:
        if (dist >= 0) {
            move_end(*this, n - 1, n - 2, dist);
            move_end(*this, 0, 1, -dist);
        } else {
            move_end(*this, 0, 1, -dist);
            move_end(*this, n - 1, n - 2, dist);
        }
        break;
    case 4:
        move_end(*this, n - 1, n - 2, dist - seg_length_before(n - 1));
        break;
    case 10:
        if (extend_track(*this, dist) < 0) return -1;
        break;
    default:
        break;
    }
    box_dirty = 1;
    return 0;
}

int Cpiece::extend(int mode, double dist, int selected_only, int steps, double angle) {
    if (std::fabs(dist) < kMinExtend) return 0;
    for (auto& pl : plines)
        if (!selected_only || pl->selected) pl->extend(mode, dist, steps, angle);
    outer_first = 0;
    return 0;
}

int Cengine::extend_ends(int mode, int steps, double angle) {
    if (std::fabs(m_extend_dist) < kMinExtend) return 0;
    for (int i = static_cast<int>(m_pieces.size()) - 1; i >= 0; --i) m_pieces[i]->extend(mode, m_extend_dist, 1, steps, angle);
    return 0;
}
