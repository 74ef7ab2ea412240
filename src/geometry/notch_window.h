// The notch window shared by the notch recognisers and reworks (notch.cpp, notch_part.cpp):
// which leg lengths and leg ratios make a notch, and the fixed length of a new I notch.
#pragma once

#include <cmath>

#include "engine/engine.h"
#include "geometry/geom.h"
#include "geometry/pline.h"

namespace notch {

// Legs up to a tenth longer than the longest notch still count: drawn notches overshoot.
constexpr double kLegSlack = 1.1;
// The two legs of a V, or the first and last leg of a U, may differ by this ratio.
constexpr double kMinLegRatio = 0.53;
constexpr double kMaxLegRatio = 1.8;

inline bool leg_in_window(double len, double min_len, double max_len) {
    return len >= min_len && len <= kLegSlack * max_len;
}

inline bool legs_alike(double a, double b) {
    if (!(b > 0)) return false;
    double r = a / b;
    return r >= kMinLegRatio && r <= kMaxLegRatio;
}

inline bool finite(const Cpt& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.bulge); }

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
