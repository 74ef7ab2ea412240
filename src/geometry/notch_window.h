// What the notch recognisers and reworks share (notch.cpp, notch_part.cpp, notch_v.cpp): which
// leg lengths and ratios make a notch, what an outline is, and how a new notch polyline is made.
#pragma once

#include <cmath>
#include <initializer_list>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/pline.h"

namespace notch {

// Legs up to a tenth longer than the longest notch still count: drawn notches overshoot.
constexpr double kLegSlack = 1.1;
// The two legs of a V, or the first and last leg of a U, may differ by this ratio.
constexpr double kMinLegRatio = 0.53;
constexpr double kMaxLegRatio = 1.8;

// Outline polylines hold at least this many points and a pen from 3 on.
constexpr int kOutlinePoints = 4;
constexpr int kOutlinePen = 3;
// Parted notch polylines are pulled back from the outline by this share of the distance
// argument, so the knife does not cut the outline twice.
constexpr double kGapShare = 0.3;
// Mouth clearing beside a widened notch never walks back across the closing point of an
// outline below this index: the first points hold the outline's start.
constexpr int kMouthLowest = 5;
// Near points closer than this are merged before a scan: doubled points hide corners.
constexpr double kNearMerge = 0.03;

inline bool leg_in_window(double len, double min_len, double max_len) {
    return len >= min_len && len <= kLegSlack * max_len;
}

inline bool legs_alike(double a, double b) {
    if (!(b > 0)) return false;
    double r = a / b;
    return r >= kMinLegRatio && r <= kMaxLegRatio;
}

inline bool finite(const Cpt& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.bulge); }

// Chord length between vertices i and j.
inline double seg(const Cpline& pl, int i, int j) {
    return dist(pl.points[i].x, pl.points[i].y, pl.points[j].x, pl.points[j].y);
}

// A new notch polyline through these points (bulges dropped).
inline Cpline line(std::initializer_list<Cpt> pts, int pen, int selected) {
    Cpline pl;
    for (const Cpt& p : pts) pl.add_point(p.x, p.y);
    pl.sp = pen;
    pl.selected = selected;
    return pl;
}

// The special blade tools cut a slit on the slant.
inline bool slanted_slit() {
    const Cengine& e = theEngine;
    return e.m_special_mode == kSpecialBedINotch || e.m_tool_type1 == 25 || e.m_tool_type1 == 26 || e.m_tool_type2 == 25 ||
           e.m_tool_type2 == 26;
}

// Midpoint of two vertices, as a plain point.
inline Cpt mid(const Cpt& a, const Cpt& b) { return Cpt((a.x + b.x) / 2, (a.y + b.y) / 2); }

// An I notch runs from its tip (point 0) to its outline end (point 1); with the extend
// setting on, the tip is put at the fixed I notch length from the outline end.
inline void extend_i_notch(Cpline& pl, int extend) {
    if (!extend || pl.count() != 2) return;
    double x = pl.points[0].x, y = pl.points[0].y;
    if (set_point_dist(pl.points[1].x, pl.points[1].y, x, y, theEngine.m_i_notch_extend_len) == 0)
        pl.set_point_xy(0, x, y);
}

}  // namespace notch
