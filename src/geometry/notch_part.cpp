// Notch steps over a piece: parting joined T and U notches out of the outline into polylines
// of their own, and the per-polyline I notch conversions and slides applied to every polyline.
// The joined V reworks are in notch_v.cpp; the per-polyline steps in notch.cpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/notch_window.h"
#include "geometry/path_group.h"

using notch::leg_in_window;
using notch::kGapShare;
using notch::kNearMerge;
using notch::kOutlinePen;
using notch::kOutlinePoints;
using notch::mid;
using notch::seg;

namespace {

// A joined T at j: stem j-1 -> j, bar j+1 -> j+2, then back along the stem to j-1.
bool t_at(const Cpline& pl, int j, double max_len, double min_len) {
    double stem = seg(pl, j - 1, j);
    return leg_in_window(stem, min_len, max_len) && leg_in_window(seg(pl, j + 1, j + 2), min_len / 2, max_len) &&
           seg(pl, j + 3, j) <= stem / 5 && seg(pl, j + 4, j - 1) <= stem / 5;
}

}  // namespace

int Cpiece::part_t_notch(double x, double max_len, double min_len, int type) {
    if (plines.empty()) return -100;
    const double gap = kGapShare * x;
    const int n0 = count();
    std::vector<Cpline*> parted;
    for (int k = 0; k < n0; ++k) {
        Cpline& pl = at(k);
        if (!pl.all_finite()) continue;
        bool six = pl.count() == 6;
        if (six ? pl.sp < kOutlinePen && !theEngine.m_notch_include_sp1 : pl.sp < kOutlinePen || type == 6) continue;
        for (int j = 1; j + 4 < pl.count();) {
            if (!t_at(pl, j, max_len, min_len)) {
                ++j;
                continue;
            }
            if (type != 5) {
                Cpline bar = notch::line({pl.points[j + 1], pl.points[j + 2]}, pl.sp, pl.selected);
                add_pline(bar, 1);
            }
            Cpline stem = type == 5 ? notch::line({pl.points[j + 3], pl.points[j + 4]}, theEngine.m_i_notch_sp, 0)
                                    : notch::line({pl.points[j + 3], pl.points[j + 4]}, pl.sp, pl.selected);
            stem.extend(0, -gap, 0, 0);
            add_pline(stem, 1);
            pl.remove_points(j, 5);
            parted.push_back(&pl);
        }
    }
    // A polyline that was a T by itself is used up; degenerate polylines it never touched stay.
    for (int k = count() - 1; k >= 0; --k)
        if (at(k).count() < 2 && std::find(parted.begin(), parted.end(), &at(k)) != parted.end()) remove_pline(k);
    box_dirty = 1;
    return 0;
}

int Cpiece::part_u_notch(double x, int type) {
    const double gap = kGapShare * x;
    const int n0 = count();
    for (int k = 0; k < n0; ++k) {
        Cpline& pl = at(k);
        if (!pl.all_finite()) continue;
        pl.delete_near(kNearMerge);
        if (pl.count() < kOutlinePoints || pl.sp < kOutlinePen) continue;
        for (int i = 0; i <= pl.count() - 4; ++i) {
            int g = 0;
            if (!pl.is_u_notch(i, &g, nullptr)) continue;
            if (i == 0 && g == pl.count() - 1) continue;  // the polyline is the U itself
            if (type == 5) {
                Cpline in = notch::line({mid(pl.points[i + 1], pl.points[g - 1]), mid(pl.points[i], pl.points[g])},
                                        theEngine.m_i_notch_sp, pl.selected);
                in.extend(0, -gap, 0, 0);
                notch::extend_i_notch(in, theEngine.m_i_notch_extend);
                add_pline(in, 1);
            } else {
                Cpline u;
                u.points.assign(pl.points.begin() + i, pl.points.begin() + g + 1);
                u.points[0].bulge = 0;
                u.sp = pl.sp;
                u.selected = pl.selected;
                u.extend(2, -gap, 0, 0);
                add_pline(u, 1);
            }
            pl.remove_points(i + 1, g - 1 - i);
            pl.set_bulge(i + 1, 0);  // the mouth closes with a straight segment
        }
    }
    box_dirty = 1;
    return 0;
}

int Cpiece::notch_u_to_i(double max_len, double min_len, int extend, int pen) {
    for (auto& pl : plines) pl->notch_u_to_i(max_len, min_len, extend, pen);
    return 0;
}

int Cpiece::notch_v_to_i(double max_len, double min_len, double max_angle, double min_angle, int extend,
                         int pen) {
    for (auto& pl : plines) pl->notch_v_to_i(max_len, min_len, max_angle, min_angle, extend, pen);
    return 0;
}

int Cpiece::move_i_notch(double d, int selected_only) {
    for (auto& pl : plines)
        if (!selected_only || pl->selected) pl->move_i_notch(d);
    return 0;
}
