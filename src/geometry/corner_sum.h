// The corner sum that gives a polyline its winding (Cpline::direction), gathered vertex by
// vertex so that a pass reading the vertices anyway can take it along.
#pragma once

#include <cmath>
#include <limits>

#include "geometry/arc.h"
#include "geometry/pt.h"

// Each interior corner's turn is computed as Cpline::vertex_angle computes it and added in the
// same order, so the sum is the very number direction() sums. It holds only while every bulge
// after the first vertex is +0 (straight()): an arc turns along its sweep, and vertex_angle
// cleans a bulge too small to count, so such a path goes the long way. A corner whose turn is
// exactly zero adds nothing and is passed by: a side too short to have a direction, or a
// cosine that clamps to 1. The quotient dot / (la x lb) of two finite positive normal numbers
// rounds to 1 or more exactly when dot >= la x lb, so a straight-on corner costs neither the
// division nor the acos: long digitised runs are mostly such corners.
class CornerSum {
public:
    void add(const Cpt& p) {
        if (count_ > 0) {
            if (p.bulge != 0 || std::signbit(p.bulge)) straight_ = false;
            const double bx = p.x - px_, by = p.y - py_;
            const double lb = vec_len(bx, by);
            if (count_ > 1 && !(la_ < kNoDirection || lb < kNoDirection)) {
                const double len2 = la_ * lb;
                if (!(ax_ * bx + ay_ * by >= len2 && len2 <= std::numeric_limits<double>::max())) {
                    double a = std::acos(vec_turn_cos(ax_, ay_, bx, by, la_, lb));
                    if (ax_ * by - ay_ * bx < 0) a = -a;
                    if (!is_no_angle(a)) sum_ += rad_to_deg(a);
                }
            }
            ax_ = bx, ay_ = by, la_ = lb;
        }
        px_ = p.x, py_ = p.y;
        ++count_;
    }
    bool straight() const { return straight_; }
    double sum() const { return sum_; }

    // The winding of a corner sum in degrees: 1 counter-clockwise, -1 clockwise, 0 undecided.
    static int winding(double sum) { return sum > 0.01 ? 1 : sum < -0.01 ? -1 : 0; }

private:
    long long count_ = 0;
    double px_ = 0, py_ = 0;  // the vertex before
    double ax_ = 0, ay_ = 0, la_ = 0;  // the side that ends there, and its length
    double sum_ = 0;
    bool straight_ = true;
};
