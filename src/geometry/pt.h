// One vertex of a path, the bulge convention, and the constants and tolerances the whole
// geometry shares. Vector and arc functions on plain doubles are in arc.h and geom.h.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

// Pi and its multiples as 13-digit values: stored drawings and every angle comparison of the
// geometry were made with these, so full precision would move results across thresholds.
constexpr double kPi = 3.1415926535898;
constexpr double kDegToRad = kPi / 180;
constexpr double kHalfPi = 1.5707963267949;
constexpr double k3HalfPi = 4.7123889803847;
constexpr double k2Pi = 6.2831853071796;
constexpr double k5HalfPi = 7.8539816339745006;
constexpr double k3Pi = 9.4247779607694;
constexpr double k7HalfPi = 10.9955742875643;

// The angle of a vector too short to have a direction, and of an open end. It is an ordinary
// number: code that does not test for it computes with it as a small clockwise turn.
constexpr double NO_ANGLE = -0.0198338;
inline bool is_no_angle(double a) { return std::fabs(a + 0.0198338) < 1e-7; }

inline double rad_to_deg(double r) { return r * 180 / kPi; }

// Shared tolerances, in mm unless said.
constexpr double kNoRotation = 1e-9;   // rad: a smaller rotation is none
constexpr double kNoDirection = 1e-7;  // shorter vectors, bulges and determinants are degenerate
constexpr double kCollinear = 1e-6;    // determinant of three collinear points
constexpr double kNoMove = 1e-5;       // both offsets below: no move
constexpr double kStraightBulge = 3e-5;  // a bulge at most this is a straight segment
constexpr double kSamePoint = 3e-4;    // distance moves, extensions, scale factors
constexpr double kCloseGap = 0.03;     // |dx| + |dy| of the ends of a closed path; box slack
constexpr double kCloseGapLenient = 0.06;
constexpr double kBoxStart = 4e11;     // boxes restart inverted: min +4e11, max -4e11

// The bulge of a vertex shapes the segment that ENDS at it: tan(sweep / 4), positive
// counter-clockwise; vertex 0 has no incoming segment. A new vertex is (-1, -1), not the origin.
struct Cpt {
    double x = -1;
    double y = -1;
    double bulge = 0;
    int32_t flag = 0;

    Cpt() = default;
    Cpt(double px, double py) : x(px), y(py) {}
    Cpt(double px, double py, double b) : x(px), y(py), bulge(b) {}

    double dist(double px, double py) const { return std::sqrt((px - x) * (px - x) + (py - y) * (py - y)); }

    // The one test of "is this segment an arc". It cleans as it tests: a bulge too small to
    // matter is stored back as exactly 0, so later code sees a straight segment. A bulge that
    // is already +0 is not stored again: passes over millions of vertices stay read-only.
    int has_bulge() {
        if (std::fabs(bulge) > kStraightBulge) return 1;
        if (bulge != 0 || std::signbit(bulge)) bulge = 0;
        return 0;
    }
    // A bulge of exactly +0, the most common: straight, and has_bulge would change nothing. Passes
    // over millions of vertices test this first.
    bool plainly_straight() const { return std::bit_cast<uint64_t>(bulge) == 0; }
};
