// The engine's simple shape generators: a line, an L corner mark, an arc by sweep, a circle or
// regular polygon, an ellipse; each becomes a new piece at the end of the drawing. The
// geometry comes from the Cpline builders in src/geometry/shapes.cpp.
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "shapes/shape_limits.h"

namespace {
using shape_limits::leave_page_display;

// The pen of the picked polyline; 0 when nothing (or nothing that exists) is picked.
int picked_polyline_pen() {
    const Cengine& e = theEngine;
    if (e.m_pick_piece + e.m_pick_pline + e.m_pick_point < 0) return 0;
    if (e.m_pick_piece < 0 || e.m_pick_piece >= static_cast<int>(e.m_pieces.size())) return 0;
    const Cpiece& pc = *e.m_pieces[e.m_pick_piece];
    if (e.m_pick_pline < 0 || e.m_pick_pline >= pc.count()) return 0;
    return pc.at(e.m_pick_pline).sp;
}

}  // namespace

int Cengine::add_line(int pen, double x1, double y1, double x2, double y2) {
    leave_page_display();
    Cpline pl;
    pl.sp = pen;
    pl.add_point(x1, y1);
    pl.add_point(x2, y2);
    return add_pline(pl);
}

int Cengine::add_corner_mark(int pen, double x1, double y1, double x2, double y2, double x3, double y3) {
    leave_page_display();
    Cpline pl;
    pl.sp = pen;
    pl.add_point(x1, y1);
    pl.add_point(x2, y2);
    pl.add_point(x3, y3);
    return add_pline(pl);
}

int Cengine::draw_arc(double cx, double cy, double sx, double sy, double sweep, int pen) {
    leave_page_display();
    if (pen == 0) {
        pen = picked_polyline_pen();
        if (pen == 0) pen = 6;
    }
    Cpline pl;
    pl.sp = pen;
    pl.make_arc_sweep(cx, cy, sx, sy, sweep);
    return add_pline(pl);
}

int Cengine::add_circle(int pen, double cx, double cy, double r, int sides) {
    leave_page_display();
    Cpline pl;
    pl.sp = pen;
    pl.make_ellipse_in_box(cx - r, cy - r, cx + r, cy + r, sides);
    add_pline(pl);
    return 0;
}

int Cengine::add_ellipse(int pen, double x1, double y1, double x2, double y2, int segments) {
    leave_page_display();
    Cpline pl;
    pl.sp = pen;
    pl.make_ellipse_in_box(x1, y1, x2, y2, segments);
    return add_pline(pl);
}
