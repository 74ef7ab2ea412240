// A map of the plane onto itself, (x, y) -> (a x + c y + e, b x + d y + f): how a reader takes
// a file's own frames (an SVG transform, a DXF entity's plane, a block's placement) to the
// drawing.
#pragma once

#include <cmath>

#include "geometry/pline.h"

namespace vorn {

struct PlaneMap {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void apply(double& x, double& y) const {
        double nx = a * x + c * y + e, ny = b * x + d * y + f;
        x = nx;
        y = ny;
    }
    // This map after inner: inner is applied to a point first.
    PlaneMap after(const PlaneMap& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b, a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.e + c * in.f + e, b * in.e + d * in.f + f};
    }
    bool identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
    // A reflection turns every arc the other way round.
    bool mirrors() const { return a * d - b * c < 0; }
    // Circles stay circles (a turn, a reflection and one scale): arcs may stay arcs.
    bool keeps_circles() const {
        const double tol = 1e-9 * (std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d));
        return (std::fabs(a - d) <= tol && std::fabs(b + c) <= tol) || (std::fabs(a + d) <= tol && std::fabs(b - c) <= tol);
    }
};

inline PlaneMap moved_by(double x, double y) { return {1, 0, 0, 1, x, y}; }
inline PlaneMap scaled_by(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
inline PlaneMap turned_by(double radians) {
    const double co = std::cos(radians), si = std::sin(radians);
    return {co, si, -si, co, 0, 0};
}

// The polyline's vertices mapped; its arcs become points first where the map would make them
// ellipses, and turn the other way where it mirrors.
inline void map_pline(Cpline& pl, const PlaneMap& m) {
    if (!m.keeps_circles()) pl.smash_arcs(0);
    const bool mirror = m.mirrors();
    for (Cpt& p : pl.points) {
        m.apply(p.x, p.y);
        if (mirror) p.bulge = -p.bulge;
    }
    pl.box_dirty = 1;
}

}  // namespace vorn
