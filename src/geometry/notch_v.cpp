// Joined V notches of a piece's outlines reworked in place: parted into V or I notches,
// rounded, resized (with the slanted slit of the special blade tools) or inverted. The joined V
// test is Cpline::is_joined_v_notch; the other notch steps are in notch.cpp and notch_part.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/notch_window.h"
#include "geometry/path_group.h"

using notch::kGapShare;
using notch::kNearMerge;
using notch::kOutlinePen;
using notch::kOutlinePoints;
using notch::mid;
using notch::seg;

namespace {

// After parting, an exit this close to the entry is one point: no zero-length segment stays.
constexpr double kSlitGap = 0.03;
// Rounding window of the V corners, degrees.
constexpr double kRoundMaxTurn = 170;
constexpr double kRoundMinTurn = 5;
// The resize settings are clamped to what a notch can be, and written back.
constexpr double kMaxResize = 25;
constexpr double kMinResizeHeight = 0.1;
// A mouth widened by more than this clears the outline points beside it first.
constexpr double kClearBeyond = 1;
// A resized mouth narrower than this is one point.
constexpr double kZeroWidth = 3e-4;
// With a zero resize width and the slanted slit, vertices turning less are no notch entries.
constexpr double kSlitEntryTurn = 15;
constexpr double kSlitTurn = kPi / 4;

// Removes the tip a+1 of the V at a; an exit left on the entry goes too.
void remove_tip(Cpline& pl, int a) {
    pl.remove_points(a + 1, 1);
    if (a + 1 >= pl.count()) return;
    pl.set_bulge(a + 1, 0);
    if (seg(pl, a, a + 1) < kSlitGap) pl.remove_points(a + 1, 1);
}

// Resizes the joined V at *a to the resize settings; *a moves down with the points removed
// beside a widened mouth. closed: the outline was closed when the scan began.
void resize_v(Cpline& pl, int* a, double x, bool closed) {
    Cengine& eng = theEngine;
    eng.m_v_resize_width = std::clamp(eng.m_v_resize_width, 0.0, kMaxResize);
    eng.m_v_resize_height = std::clamp(eng.m_v_resize_height, kMinResizeHeight, kMaxResize);
    const double width = eng.m_v_resize_width, height = eng.m_v_resize_height;
    const Cpt entry0 = pl.points[*a], exit0 = pl.points[*a + 2];
    const double dx = exit0.x - entry0.x, dy = exit0.y - entry0.y;
    const double tip_turn = pl.corner_angle_deg(*a + 1);
    double over = (vec_len(dx, dy) - width) / 2;
    if (over < -kClearBeyond) {
        int s = *a, e = *a + 2;
        pl.clear_mouth(&s, &e, -over, notch::kMouthLowest);
        *a = s;
    }
    const int i = *a, n = pl.count();
    const int last = n - 1;
    Cpt in = pl.points[i], out = pl.points[i + 2];
    // An open outline has no vertex before its first point or after its last: a mouth end
    // there stays where it is.
    int prev = i > 0 ? i - 1 : closed ? n - 2 : -1;
    int next = i + 2 < last ? i + 3 : closed ? 1 : -1;
    if (prev >= 0) extend_point(pl.points[prev].x, pl.points[prev].y, in.x, in.y, over);
    if (next >= 0) extend_point(pl.points[next].x, pl.points[next].y, out.x, out.y, over);
    Cpt m = mid(in, out);
    if (width < kZeroWidth) in = out = m;
    Cpt tip = m;
    double len = vec_len(dx, dy);
    if (len >= kNoDirection) {
        double ux = dx / len, uy = dy / len;
        rotate_vec(ux, uy, tip_turn > 0 ? -kHalfPi : kHalfPi);
        tip.x += height * ux, tip.y += height * uy;
    } else {
        // Mouth points on one another give no mouth direction: keep the old tip's.
        double tx = pl.points[i + 1].x, ty = pl.points[i + 1].y;
        set_point_dist(m.x, m.y, tx, ty, height);
        tip.x = tx, tip.y = ty;
    }
    pl.set_pt(i, Cpt(in.x, in.y));
    pl.set_point_xy(i + 1, tip.x, tip.y);
    pl.set_point_xy(i + 2, out.x, out.y);
    if (closed && i + 2 == last) pl.set_point_xy(0, out.x, out.y);
    if (closed && i == 0) pl.set_point_xy(last, in.x, in.y);
    if (notch::slanted_slit()) {
        double mouth = std::fabs(out.x - in.x) + std::fabs(out.y - in.y);
        double depth = std::fabs(tip.x - in.x) + std::fabs(tip.y - in.y);
        if (mouth < x / 10 && depth > x / 3) {
            rotate_point(tip.x, tip.y, in.x, in.y, pl.corner_angle_deg(i) < 0 ? kSlitTurn : -kSlitTurn);
            pl.set_point_xy(i + 1, tip.x, tip.y);
        }
    }
}

// Rounds the V at a: exit, tip, then entry, and flags every point from a+1 to the end of the
// rounded exit. Returns the index the scan goes on from.
int round_v(Cpline& pl, int a) {
    double leg1 = seg(pl, a, a + 1), leg2 = seg(pl, a + 1, a + 2);
    double w = std::min(theEngine.m_v_round_dist, std::min(leg1, leg2) / 3);
    int exit_end = a + 2;
    int n = pl.count();
    if (!(a > 0 && a + 2 == n - 1) && pl.reshape_vertex(a + 2, w, kRoundMaxTurn, kRoundMinTurn, 1, 0) == 0)
        exit_end += pl.count() - n;
    n = pl.count();
    if (pl.reshape_vertex(a + 1, w, kRoundMaxTurn, kRoundMinTurn, 1, 0) == 0) exit_end += pl.count() - n;
    n = pl.count();
    if (a > 0 && pl.reshape_vertex(a, w, kRoundMaxTurn, kRoundMinTurn, 1, 0) == 0) exit_end += pl.count() - n;
    for (int k = a + 1; k <= exit_end && k < pl.count(); ++k) pl.set_point_flag(k, 1);
    return a + 2;
}

}  // namespace

int Cpiece::part_v_notch(double x, int type) {
    if (plines.empty()) return -100;
    delete_near(kNearMerge);
    const double gap = kGapShare * x;
    const int pen = theEngine.m_i_notch_sp;
    const bool skip_flat = notch::slanted_slit() && type == 2 && theEngine.m_v_resize_width < 0.1;
    const int n0 = count();
    for (int k = 0; k < n0; ++k) {
        Cpline& pl = at(k);
        if (pl.count() < kOutlinePoints || pl.sp < kOutlinePen || !pl.all_finite()) continue;
        const bool closed = pl.is_closed(1);
        for (int a = 0; a <= pl.count() - 3;) {
            int end = 0, kind = 0;
            if ((skip_flat && pl.corner_angle_abs_deg(a) < kSlitEntryTurn) || !pl.is_joined_v_notch(a, &end, &kind)) {
                ++a;
                continue;
            }
            const Cpt entry = pl.points[a], tip = pl.points[a + 1], exit = pl.points[a + 2];
            switch (type) {
            case 0: {
                Cpline v = notch::line({entry, tip, exit}, pen, pl.selected);
                v.extend(2, -gap, 0, 0);
                add_pline(v, 1);
                remove_tip(pl, a);
                break;
            }
            case 1:
                a = round_v(pl, a);
                break;
            case 2:
                resize_v(pl, &a, x, closed);
                a += 2;
                break;
            case 3:
                for (const Cpt& end_pt : {exit, entry}) {
                    Cpline i_notch = notch::line({tip, end_pt}, pen, pl.selected);
                    i_notch.extend(2, -gap, 0, 0);
                    add_pline(i_notch, 1);
                }
                remove_tip(pl, a);
                break;
            case 4: {
                Cpt m = mid(entry, exit);
                pl.set_point_xy(a + 1, 2 * m.x - tip.x, 2 * m.y - tip.y);
                ++a;
                break;
            }
            case 5: {
                Cpline i_notch = notch::line({tip, mid(entry, exit)}, pen, pl.selected);
                i_notch.extend(0, -gap, 0, 0);
                notch::extend_i_notch(i_notch, theEngine.m_i_notch_extend);
                add_pline(i_notch, 1);
                remove_tip(pl, a);
                break;
            }
            default:
                ++a;
                break;
            }
        }
    }
    box_dirty = 1;
    return 0;
}
