// The Industry menu's generators: a milling frame around the selected work, the concave
// template (a frame with rounded clip slots down one side and up to two holes) and the curtain
// panel with one or two zip doors. The menu commands fill their settings and close the edit.
#include <cmath>

#include "engine/engine.h"
#include "shapes/industry_templates.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

// Builds outlines as polylines and adds them to the engine's drawing: a rectangle around the
// selected work, that rectangle with slots cut into its left side, and a panel with door openings.
// The first two start from the selection's box widened by the stored margins and read their sizes
// from the m_concave_ settings; the panel takes its sizes as arguments. Refusals come before
// anything is added or turned. Work to be templated sideways is turned a quarter, framed upright,
// then turned back together with its new outlines.
constexpr double kQuarter = 1.5707963267949;  // radians; arcs and turns as stored templates had
constexpr double kLeastSize = 0.1;            // a slot distance, hole size or dy2 below this: none

void leave_template_page_display(Cengine& e) {
    e.m_paging_mode = 0;
    e.m_send_lists_ready = 0;
}

// Points are appended unless they repeat the last one: a radius of 0 leaves a square corner.
void to(Cpline& pl, double x, double y) {
    // Only the last point is compared, so an outline can still close on its first point.
    if (!pl.points.empty() && std::fabs(pl.points.back().x - x) < 1e-9 && std::fabs(pl.points.back().y - y) < 1e-9)
        return;
    pl.add_point(x, y);
}
// Adding the start point also draws the straight run up to the arc. A positive sweep turns
// counter-clockwise, a negative one clockwise.
void arc(Cpline& pl, double cx, double cy, double sx, double sy, double sweep) {
    to(pl, sx, sy);
    pl.make_arc_sweep(cx, cy, sx, sy, sweep);
}

// L, B, R, T include the margins; H2 is half the frame's height and G its mid-height. cx, cy is
// the centre of the work without margins, the point it is turned about.
struct Frame {
    double L, B, R, T, H2, G, cx, cy;
};

// The frame around the fully selected pieces with the margins added; false when none is.
bool frame_of_selection(Cengine& e, Frame* f) {
    double x0, y0, x1, y1;
    e.selection_box(x0, y0, x1, y1, 1);
    if (x0 > x1) return false;
    // Margins run left, bottom, right, top. Work from 0,0 to 100,60 with margins 10, 20, 30, 40
    // gives L -10, B -20, R 130, T 100, so H2 is 60 and G 40.
    const double* m = e.m_concave_margins;
    f->L = x0 - m[0], f->B = y0 - m[1], f->R = x1 + m[2], f->T = y1 + m[3];
    f->H2 = (f->T - f->B) / 2, f->G = (f->T + f->B) / 2;
    f->cx = (x0 + x1) / 2, f->cy = (y0 + y1) / 2;
    return true;
}

// Half the height is the limit because two corners share the right side.
bool corner_too_large(double r, const Frame& f) { return r > f.H2 || r > f.R - f.L; }

struct Slot {
    double r, w, d;
    int round;
};

// Continues an outline coming down the left side, with M the slot's mid-height. With r 2, w 10 and
// d 30 it leaves the side at M + 7, runs in at M + 5, reaches L + 30, and is back on the side at M
// - 7. The round end's centre lies h short of the depth so that its tip stops at d.
void add_slot(Cpline& pl, double L, double M, const Slot& s) {
    const double h = s.w / 2;
    arc(pl, L + s.r, M + h + s.r, L, M + h + s.r, kQuarter);
    to(pl, L + s.r, M + h);
    if (s.round) {
        arc(pl, L + s.d - h, M, L + s.d - h, M + h, -2 * kQuarter);
    } else {
        to(pl, L + s.d, M + h);
        to(pl, L + s.d, M - h);
    }
    to(pl, L + s.r, M - h);
    arc(pl, L + s.r, M - h - s.r, L + s.r, M - h, kQuarter);
    to(pl, L, M - h - s.r);
}

// A closed outline from its lower left corner. When round, the shorter size gives the diameter of
// the two end half circles, so equal sizes make a circle. It is marked selected so that the turn
// back in add_concave takes it along.
Cpline hole(double x0, double y0, double w, double h, int round) {
    Cpline pl;
    pl.sp = 5;
    pl.selected = 1;
    if (!round) {
        to(pl, x0, y0), to(pl, x0 + w, y0), to(pl, x0 + w, y0 + h), to(pl, x0, y0 + h), to(pl, x0, y0);
    } else if (w >= h) {
        to(pl, x0 + h / 2, y0);
        arc(pl, x0 + w - h / 2, y0 + h / 2, x0 + w - h / 2, y0, 2 * kQuarter);
        to(pl, x0 + h / 2, y0 + h);
        arc(pl, x0 + h / 2, y0 + h / 2, x0 + h / 2, y0 + h, 2 * kQuarter);
    } else {
        to(pl, x0, y0 + w / 2);
        arc(pl, x0 + w / 2, y0 + w / 2, x0, y0 + w / 2, 2 * kQuarter);
        to(pl, x0 + w, y0 + h - w / 2);
        arc(pl, x0 + w / 2, y0 + h - w / 2, x0 + w, y0 + h - w / 2, 2 * kQuarter);
        to(pl, x0, y0 + w / 2);
    }
    return pl;
}

}  // namespace

int add_frame(Cengine& e, int check) {
    leave_template_page_display(e);
    Frame f;
    if (!frame_of_selection(e, &f)) return 0;
    Cpline pl;
    pl.sp = 5;
    // The order fixes the indices used below: 3 is the lower right corner and 4 the closing point
    // at the upper right.
    to(pl, f.R, f.T), to(pl, f.L, f.T), to(pl, f.L, f.B), to(pl, f.R, f.B), pl.add_point(f.R, f.T);
    if (check) {
        if (corner_too_large(e.m_concave_corner_rt, f)) return e.message("rt too large", "error参数错误: rt 太大"), 1;
        if (corner_too_large(e.m_concave_corner_rb, f)) return e.message("rb too large", "error参数错误: rb 太大"), 1;
        // Vertex 4 goes first: points put in there cannot shift index 3.
        pl.reshape_vertex(4, e.m_concave_corner_rt, 170, 5, 0, 0);
        pl.reshape_vertex(3, e.m_concave_corner_rb, 170, 5, 0, 0);
    }
    e.add_pline(pl);
    return 0;
}

int add_concave(Cengine& e) {
    if (e.count_selected_plines(0) < 1) return e.message("please select some line", "没有选中图形"), 0;
    leave_template_page_display(e);
    Frame f;
    if (!frame_of_selection(e, &f)) return 0;
    const bool turned = e.m_concave_horizontal != 0;
    if (turned) {
        // The refusals judge the frame as it will be once the work is turned, so a refused
        // template leaves the work unturned.
        const double* m = e.m_concave_margins;
        // Half the work's own width and height, margins taken off again. They swap places about
        // the centre while the margins keep their sides: work 100 by 60 centred on 50,30 will span
        // 20 to 80 across and -20 to 80 up.
        const double hw = (f.R - m[2] - (f.L + m[0])) / 2, hh = (f.T - m[3] - (f.B + m[1])) / 2;
        f.L = f.cx - hh - m[0], f.R = f.cx + hh + m[2];
        f.B = f.cy - hw - m[1], f.T = f.cy + hw + m[3];
        f.H2 = (f.T - f.B) / 2, f.G = (f.T + f.B) / 2;
    }
    const double rt = e.m_concave_corner_rt, rb = e.m_concave_corner_rb;
    const double r = e.m_concave_slot_radius, w = e.m_concave_slot_width;
    const char* refusal = nullptr;
    const char* refusal_zh = nullptr;
    // The first failing check names the refusal. The sums below measure from G to the far edge of
    // the outermost slot: steps of 20, 20, 20 with w 10 and r 2 need 67 above G, and 74 below it,
    // where more room is asked.
    if (corner_too_large(rt, f)) refusal = "rt too large", refusal_zh = "error参数错误: rt 太大";
    else if (corner_too_large(rb, f)) refusal = "rb too large", refusal_zh = "error参数错误: rb 太大";
    else if (f.H2 < e.m_concave_st1 + e.m_concave_st2 + e.m_concave_st3 + w / 2 + r)
        refusal = "st3+st2+st1 too large", refusal_zh = "error参数错误: st3+st2+st1 太大";
    else if (f.H2 < e.m_concave_sb1 + e.m_concave_sb2 + e.m_concave_sb3 + w + 2 * r)
        refusal = "sb1+sb2+sb3 too large", refusal_zh = "error参数错误: sb1+sb2+sb3 太大";
    if (refusal) return e.message(refusal, refusal_zh), 1;
    if (turned) {
        // The frame is measured again from the work as it now lies; f.cx and f.cy then serve for
        // the turn back.
        e.rotate_selection(kQuarter, 1, f.cx, f.cy);
        frame_of_selection(e, &f);
    }
    const double L = f.L, B = f.B, R = f.R, T = f.T, G = f.G;
    Cpline pl;
    pl.sp = 5;
    // The turn back acts on the selection, so the outline has to belong to it.
    pl.selected = 1;
    to(pl, R - rt, T);
    to(pl, L, T);
    const Slot side{r, w, e.m_concave_slot_depth, e.m_concave_slot_round};
    // Each size of the middle slot falls back to the side slots' value when it is too small to
    // count; the round end is shared.
    const Slot mid{e.m_concave_mid_r > 0.2 ? e.m_concave_mid_r : r, e.m_concave_mid_w > 1 ? e.m_concave_mid_w : w,
                   e.m_concave_mid_d > 1 ? e.m_concave_mid_d : side.d, side.round};
    const double st1 = e.m_concave_st1, st2 = e.m_concave_st2, st3 = e.m_concave_st3;
    const double sb1 = e.m_concave_sb1, sb2 = e.m_concave_sb2, sb3 = e.m_concave_sb3;
    // Distances add up outwards from G, and the slots are added from the top down to keep the
    // outline in one run. A distance left out only drops its own slot: st1 0 and st2 15 still put
    // one at G + 15.
    if (st3 >= kLeastSize) add_slot(pl, L, G + st1 + st2 + st3, side);
    if (st2 >= kLeastSize) add_slot(pl, L, G + st1 + st2, side);
    if (st1 >= kLeastSize) add_slot(pl, L, G + st1, side);
    add_slot(pl, L, G, mid);
    if (sb1 >= kLeastSize) add_slot(pl, L, G - sb1, side);
    if (sb2 >= kLeastSize) add_slot(pl, L, G - sb1 - sb2, side);
    if (sb3 >= kLeastSize) add_slot(pl, L, G - sb1 - sb2 - sb3, side);
    to(pl, L, B);
    to(pl, R - rb, B);
    arc(pl, R - rb, B + rb, R - rb, B, kQuarter);
    to(pl, R, B + rb);
    to(pl, R, T - rt);
    arc(pl, R - rt, T - rt, R, T - rt, kQuarter);
    to(pl, R - rt, T);
    e.add_pline(pl);
    const double hw = e.m_concave_hole_w, hh = e.m_concave_hole_h;
    if (hw >= kLeastSize && hh >= kLeastSize) {
        const double x0 = L + e.m_concave_hole_dx;
        Cpline h1 = hole(x0, G + e.m_concave_hole_dy, hw, hh, e.m_concave_hole_round);
        e.add_pline(h1);
        if (e.m_concave_hole_dy2 >= kLeastSize) {
            // dy2 is measured from G down to this hole's top edge: with dy2 15 and height 20 it
            // spans G - 35 to G - 15.
            Cpline h2 = hole(x0, G - e.m_concave_hole_dy2 - hh, hw, hh, e.m_concave_hole_round);
            e.add_pline(h2);
        }
    }
    if (turned) e.rotate_selection(-kQuarter, 1, f.cx, f.cy);
    return 0;
}

int draw_curtain(Cengine& e, double X1, double Y1, double X2, double Y2, double dx, double f, double g, int two) {
    // Comparisons with NaN are false, so it would pass the size checks below.
    for (double v : {X1, Y1, X2, Y2, dx, f, g})
        if (!std::isfinite(v)) return e.message("param error", "参数错误"), 1;
    if (X2 < 2 * g) return e.message("x2 too small", "x2 太小"), 1;
    if (X1 < X2 + dx) return e.message("x1 too small", "x1 太小"), 1;
    if (Y2 < g) return e.message("y2 too small", "y2 太小"), 1;
    if (Y1 < Y2) return e.message("y1 too small", "y1 太小"), 1;
    leave_template_page_display(e);
    // 1: the door reaches the panel's left edge, 2: its right edge, 0: it stands free. A panel of
    // 1000 with dx 100 and X2 900 gives 2; a door filling the whole width counts as 1.
    const int m = dx < 1 ? 1 : X1 - dx - X2 < 1 ? 2 : 0;
    // D is the lower edge of the upper door, which hangs from the top: Y1 2000 and Y2 800 give
    // 1200.
    const double xR = dx + X2, D = Y1 - Y2;
    Cpiece piece;
    // Everything is gathered in one piece, so the panel enters the drawing as a whole.
    auto take = [&piece](Cpline& pl) {
        pl.sp = 4;
        piece.add_pline(pl, 1);
    };
    auto line = [&take](double x1, double y1, double x2, double y2) {
        Cpline seg;
        seg.add_point(x1, y1);
        seg.add_point(x2, y2);
        take(seg);
    };
    Cpline w;
    to(w, 0, 0), to(w, 0, Y1), to(w, X1, Y1), to(w, X1, 0), w.add_point(0, 0);
    take(w);
    Cpline o;
    if (m == 0) {
        line(xR - f, 0, xR, Y2 - g), line(dx + f, 0, dx, Y2 - g);
        // The door is left open along the panel's edge; a door at the side also loses the corner
        // there.
        to(o, dx, 0), arc(o, dx + g, Y2 - g, dx, Y2 - g, -kQuarter), to(o, xR - g, Y2);
        arc(o, xR - g, Y2 - g, xR - g, Y2, -kQuarter), to(o, xR, 0);
    } else if (m == 1) {
        line(xR - f, 0, xR, Y2 - g), line(0, Y2 - f, xR - g, Y2);
        to(o, 0, Y2), arc(o, xR - g, Y2 - g, xR - g, Y2, -kQuarter), to(o, xR, 0);
    } else {
        line(X1, Y2 - f, X1 - X2 + g, Y2), line(dx + f, 0, dx, Y2 - g);
        to(o, dx, 0), arc(o, dx + g, Y2 - g, dx, Y2 - g, -kQuarter), to(o, X1, Y2);
    }
    take(o);
    if (two) {
        Cpline u;
        if (m == 0) {
            line(xR - f, Y1, xR, D + g), line(dx + f, Y1, dx, D + g);
            to(u, xR, Y1), arc(u, xR - g, D + g, xR, D + g, -kQuarter), to(u, dx + g, D);
            arc(u, dx + g, D + g, dx + g, D, -kQuarter), to(u, dx, Y1);
        } else if (m == 1) {
            line(xR - f, Y1, xR, D + g), line(0, D + f, xR - g, D);
            to(u, xR, Y1), arc(u, xR - g, D + g, xR, D + g, -kQuarter), to(u, 0, D);
        } else {
            line(X1, D + f, X1 - X2 + g, D), line(dx + f, Y1, dx, D + g);
            to(u, X1, D), to(u, dx + g, D), arc(u, dx + g, D + g, dx + g, D, -kQuarter), to(u, dx, Y1);
        }
        take(u);
    }
    e.add_piece(piece);
    return 0;
}
