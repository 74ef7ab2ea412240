// Draw-menu generators of flat patterns: box nets, table tops, pipe profiles; and the cross
// marks through selected polylines.
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "shapes/draw_shapes.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "shapes/shape_limits.h"

using namespace shape_limits;

namespace {

// Builds flat patterns from a few sizes and adds each as a set of polylines. The generators check
// that their arguments are finite, build everything aside in a Built and add it in one go, which
// checks the resulting vertices too. Single-outline shapes share one wrapper that takes the
// building step as a function. The cross marks work differently: they walk the drawing itself,
// changing pens and adding lines directly.
Cpline line(int pen, double x1, double y1, double x2, double y2) {
    Cpline pl;
    pl.sp = pen;
    pl.points = {Cpt(x1, y1), Cpt(x2, y2)};
    return pl;
}

// One table builder's outline, or the refusal of arguments that are no number.
template <class Build>
int add_one(int pen, std::initializer_list<double> args, Build build) {
    if (!finite(args)) return refuse();
    leave_page_display();
    Built out(1);
    out[0].sp = pen;
    build(out[0]);
    return out.add();
}

}  // namespace

int draw_box1(int pen, double L, double W, double H) {
    if (!finite({L, W, H})) return refuse();
    leave_page_display();
    Built out;
    // Pen 2 lines are listed before those of the caller's pen, and that is the order they enter
    // the drawing. With L 100, W 50 and H 20 the lines lie at y 20, 70 and 90, here from x 20 to
    // 120; the caller's pen continues them to 0 and 140.
    for (double y : {H, W + H, W + 2 * H}) out.push_back(line(2, H, y, L + H, y));
    out.emplace_back().sp = 2;
    out.back().make_box1(L, W, H, 1);
    for (double y : {H, W + H, W + 2 * H}) out.push_back(line(pen, 0, y, H, y));
    for (double y : {H, W + H, W + 2 * H}) out.push_back(line(pen, L + H, y, L + 2 * H, y));
    out.emplace_back().sp = pen;
    out.back().make_box1(L, W, H, 0);
    return out.add();
}

int draw_box2(int pen, double L, double W, double H) {
    if (!finite({L, W, H})) return refuse();
    leave_page_display();
    // The distances between them are H, W, H: W 40 and H 10 give 20, 30, 70, 80. The upright lines
    // further down span only the middle band, b to c.
    const double a = W / 2, b = W / 2 + H, c = 1.5 * W + H, d = 1.5 * W + 2 * H;
    Built out;
    for (double y : {a, b, c, d}) out.push_back(line(2, 2 * H, y, L + 2 * H, y));
    for (double x : {H, 2 * H, L + 2 * H, L + 3 * H}) out.push_back(line(2, x, b, x, c));
    out.emplace_back().sp = pen;
    out.back().make_box2(L, W, H, 0);
    return out.add();
}

int draw_table1(int pen, double A, double B) {
    if (!finite({A, B})) return refuse();
    leave_page_display();
    Built out(3);
    for (int type = 0; type < 3; ++type) {
        out[type].sp = pen;
        out[type].make_table1(A, B, type);
    }
    return out.add();
}

int draw_table2(int pen, double A, double B, double C, double D, double E, int flag) {
    return add_one(pen, {A, B, C, D, E}, [&](Cpline& pl) { pl.make_table2(A, B, C, D, E, flag); });
}

int draw_table3(int pen, double A, double B, double C, double D, double E, double F) {
    return add_one(pen, {A, B, C, D, E, F}, [&](Cpline& pl) { pl.make_table3(A, B, C, D, E, F); });
}

int draw_pipe1(int pen, double b, double c, double d, double e) {
    return add_one(pen, {b, c, d, e}, [&](Cpline& pl) {
        // Each corner is a counter-clockwise quarter of radius 3 from its own start point.
        auto corner = [&pl](double cx, double cy, double sx, double sy) { pl.make_arc_sweep(cx, cy, sx, sy, kHalfPi); };
        // The outline runs counter-clockwise and closes here. With b 100, c 40, d 80, e 10 it has
        // a lower arm from x 0 to 60, an upper arm from 40 to 100, each 10 thick, and an upright
        // from 40 to 60 joining them. The two inner corners stay sharp.
        pl.add_point(0, 3);
        corner(3, 3, 0, 3);
        pl.add_point(b - c - 3, 0);
        corner(b - c - 3, 3, b - c - 3, 0);
        pl.add_point(b - c, d - e);
        pl.add_point(b - 3, d - e);
        corner(b - 3, d - e + 3, b - 3, d - e);
        pl.add_point(b, d - 3);
        corner(b - 3, d - 3, b, d - 3);
        pl.add_point(c + 3, d);
        corner(c + 3, d - 3, c + 3, d);
        pl.add_point(c, e);
        pl.add_point(3, e);
        corner(3, e - 3, 3, e);
        pl.add_point(0, 3);
    });
}

int draw_pipe2(int pen, double L1, double c, double d) {
    if (!finite({L1, c, d})) return refuse();
    // Beyond 60 either way the bend has no arcsine.
    if (std::fabs(c) * 45 / 60 > 45) {
        theEngine.message("L1>(r1+r2)", "L1>(r1+r2)");
        return 1;
    }
    return add_one(pen, {L1, c, d}, [&](Cpline& pl) {
        // The two arcs together advance by c, which leaves a straight run of q at either end. L1
        // 200 and c 30 give q 85 and a turn of 30 degrees, so the bend goes from x 85 to 115.
        const double q = (L1 - c) / 2, t = std::asin(c / 60);
        pl.add_point(0, 0);
        pl.add_point(q, 0);
        pl.make_arc_sweep(q, 45, q, 0, t);
        // P is the end of the first arc, found by turning its start about the same centre.
        double px = q, py = 0;
        rotate_point(px, py, q, 45, t);
        // The second arc turns back about the point 15 beyond P, away from the first centre.
        pl.make_arc_sweep(q + (px - q) * 60 / 45, 45 + (py - 45) * 60 / 45, px, py, -t);
        // The lower edge has risen by 60 - 60 cos t after both arcs, about 8.04 for 30 degrees;
        // the upper edge lies d above it.
        const double y = py * 60 / 45 + d;
        pl.add_point(L1, py * 60 / 45);
        pl.add_point(L1, y);
        pl.add_point(L1 - q, y);
        // The way back along the upper edge swaps the radii, 45 here and 15 at the other bend.
        // With d 30 both arcs of a bend share one centre.
        pl.make_arc_sweep(L1 - q, y - 45, L1 - q, y, t);
        double ex = L1 - q, ey = y;
        rotate_point(ex, ey, L1 - q, y - 45, t);
        pl.make_arc_sweep(q, d + 15, ex, ey, -t);
        pl.add_point(0, d);
        pl.add_point(0, 0);
    });
}

int get_cross(Cengine& e) {
    // Counting down from the count at the start keeps the added lines, which become new pieces at
    // the end, out of the walk.
    for (int i = e.piece_count() - 1; i >= 0; --i)
        for (int k = e.m_pieces[i]->count() - 1; k >= 0; --k) {
            Cpline& pl = e.m_pieces[i]->at(k);
            // Polylines already crossed are on pen 0, so running it again does not cross them
            // twice.
            if (!pl.selected || pl.sp == 0) continue;
            pl.calc_box(1);
            // Copied out for the same reason as the pen is set early: pl is not touched once lines
            // are added.
            const double x0 = pl.min_x, y0 = pl.min_y, x1 = pl.max_x, y1 = pl.max_y;
            const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
            pl.set_sp(0);  // before the lines: adding them may move the piece list
            e.add_line(7, cx, y0, cx, y1);
            e.add_line(7, x0, cy, x1, cy);
        }
    return 0;
}
