// Draw-menu generators of one polyline each: the spiral, rows of touching ellipses, rectangles
// with round or cut corners and rows of them, the trapezoid.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "shapes/draw_shapes.h"
#include "geometry/pline.h"
#include "shapes/shape_limits.h"

using namespace shape_limits;

namespace {

// The most points one flattened arc of a row gets from the builders (their cap of 720 steps),
// or the count asked for.
double arc_points(int n) { return std::max(n, 720) + 1.0; }

// The arcs of a row of ellipses: the forward pass takes even cells from even0 to even1 and odd
// ones from odd0 to odd1, a wave; the return pass closes every ellipse from the other side.
struct ChainArcs {
    double even0, even1, odd0, odd1;          // forward pass
    double back_odd0, back_odd1, back_even0, back_even1;  // return pass
};

// The forward pass runs from cell 0 to the last through one half of each ellipse, and the return
// pass comes back through the other halves, so a closed row is one continuous line. With open set
// only the wave is drawn.
int add_chain(int pen, double cx, double cy, double step_x, double step_y, double rx, double ry, int count, int open,
              int n, const ChainArcs& a) {
    // The estimate counts both passes even for an open row, so it errs high: 10 cells with n up to
    // 720 give 2 * 10 * 721 = 14420 points. It is worked in doubles, so a large count cannot
    // overflow it.
    if (!count_ok(count, 1) || !points_ok(2.0 * count * arc_points(n))) return refuse();
    leave_page_display();
    Built out(1);
    Cpline& pl = out[0];
    pl.sp = pen;
    for (int i = 0; i < count; ++i) {
        const bool even = i % 2 == 0;
        pl.make_ellipse_arc(cx + i * step_x, cy + i * step_y, rx, ry, n, 0, even ? a.even0 : a.odd0,
                            even ? a.even1 : a.odd1);
    }
    if (!open)
        for (int i = count - 1; i >= 0; --i) {
            // Parity is taken from the cell index, not from the order of the visit, so each cell
            // gets the half its forward arc left out.
            const bool even = i % 2 == 0;
            pl.make_ellipse_arc(cx + i * step_x, cy + i * step_y, rx, ry, n, 0, even ? a.back_even0 : a.back_odd0,
                                even ? a.back_even1 : a.back_odd1);
        }
    return out.add();
}

}  // namespace

int draw_spiral(int pen, double cx, double cy, double r0, double k, double total, int count) {
    // Dividing the total angle by a full turn limits the number of turns, whatever the sign of
    // total; the point count is tested apart from it.
    if (!finite({cx, cy, r0, k, total}) || std::fabs(total) / k2Pi > kMaxShapeCount || !points_ok(count))
        return refuse();
    leave_page_display();
    Built out(1);
    out[0].sp = pen;
    out[0].make_spiral(cx, cy, r0, k, total, count);
    return out.add();
}

// The two corners give the box of the first ellipse, and its width is also the step, so neighbours
// touch. Corners at x 0 and 10 with count 3 give centres at 5, 15 and 25 with a radius of 5. The
// row grows towards larger x whichever corner comes first.
int add_ellipse_chain_x(int pen, double x1, double y1, double x2, double y2, int count, int open, int n) {
    if (!finite({x1, y1, x2, y2})) return refuse();
    const double g = std::fabs(x1 - x2);
    // Each forward arc starts at angle pi, the left end, and stops at 0 or 2 pi, the right end,
    // which is where the next cell starts.
    static const ChainArcs arcs{kPi, k2Pi, kPi, 0, k2Pi, kPi, 0, kPi};
    return add_chain(pen, (x1 + x2) / 2, (y1 + y2) / 2, g, 0, g / 2, std::fabs(y1 - y2) / 2, count, open, n, arcs);
}

int add_ellipse_chain_y(int pen, double x1, double y1, double x2, double y2, int count, int open, int n) {
    if (!finite({x1, y1, x2, y2})) return refuse();
    const double g = std::fabs(y1 - y2);
    // The top is written 5/2 pi where the arc must pass through 2 pi, and 1/2 pi where it must
    // pass through pi; swapping them would put the arc on the other side.
    static const ChainArcs arcs{k3HalfPi, 5 * kHalfPi, k3HalfPi, kHalfPi, 5 * kHalfPi, k3HalfPi, kHalfPi, k3HalfPi};
    return add_chain(pen, (x1 + x2) / 2, (y1 + y2) / 2, 0, g, std::fabs(x1 - x2) / 2, g / 2, count, open, n, arcs);
}

int draw_rect(int pen, double x1, double y1, double x2, double y2, double r, int cut, int mid_start) {
    if (!finite({x1, y1, x2, y2, r})) return refuse();
    leave_page_display();
    Built out(1);
    out[0].sp = pen;
    if (out[0].make_rect(x1, y1, x2, y2, r, cut, mid_start)) return 1;  // after the builder's message
    return out.add();
}

int draw_round_rect(int pen, double x1, double y1, double x2, double y2, double r1, int cut, int mid_start,
                    int four_radii, double r2, double r3, double r4) {
    if (!finite({x1, y1, x2, y2, r1}) || (four_radii && !finite({r2, r3, r4}))) return refuse();
    leave_page_display();
    Built out(1);
    out[0].sp = pen;
    if (out[0].make_round_rect(x1, y1, x2, y2, r1, cut, mid_start, four_radii, r2, r3, r4)) return 1;
    return out.add();
}

int draw_round_rect2(int pen, double x1, double y1, double x2, double y2, int count, double e, int cut,
                              int half, int open) {
    if (!finite({x1, y1, x2, y2, e}) || !count_ok(count, 0)) return refuse();
    // A cell with arcs is reckoned as two of them and four more points, 2 * 721 + 4 = 1446, and
    // one with cut or tiny corners as 6. There are count + 1 cells, since count is the number
    // added to the first.
    const double cells = count + 1.0, per_cell = cut || std::fabs(e) < 0.1 ? 6 : 2 * arc_points(0) + 4;
    if (!points_ok(cells * (open ? 1 : 2) * per_cell)) return refuse();
    leave_page_display();
    const double m = std::fabs(x1 - x2);
    Built out(1);
    Cpline& pl = out[0];
    pl.sp = pen;
    for (int i = 0; i <= count; ++i)
        if (pl.make_meander_cell(x1 + i * m, y1, x2 + i * m, y2, e, cut, half, i % 2)) return 1;
    // Going back from the last cell carries the line on from where the forward pass stopped. The
    // last argument tells the builder the pass and parity: 0 and 1 going out, 3 and 2 coming back,
    // for even and odd cells.
    if (!open) {
        for (int j = count; j >= 0; --j)
            if (pl.make_meander_cell(x1 + j * m, y1, x2 + j * m, y2, e, cut, half, j % 2 ? 2 : 3)) return 1;
        if (!half) pl.add_point(x1, y1 + e);
    }
    return out.add();
}

int draw_trapezoid(int pen, double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                            double y4) {
    if (!finite({x1, y1, x2, y2, x3, y3, x4, y4})) return refuse();
    leave_page_display();
    Built out(1);
    Cpline& pl = out[0];
    pl.sp = pen;
    // The first corner is repeated to close the outline. The corners are joined in the order
    // given, and nothing requires two sides to be parallel.
    for (const Cpt& p : {Cpt{x1, y1, 0}, Cpt{x2, y2, 0}, Cpt{x3, y3, 0}, Cpt{x4, y4, 0}, Cpt{x1, y1, 0}})
        pl.add_point(p.x, p.y);
    return out.add();
}
