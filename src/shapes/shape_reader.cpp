// The shape generators the file readers call: the DXF arc and ellipse arc, and the page end
// line added after an import. The simple generators of the Draw menu are in shape_add.cpp.
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

int Cengine::draw_arc2(double cx, double cy, double r, double a0, double a1, int pen, int count) {
    m_paging_mode = m_send_lists_ready = 0;
    if (pen == 0) {
        pen = picked_pen();
        if (m_pick_piece + m_pick_pline + m_pick_point < 0 || pen == 0) pen = 6;
    }
    Cpline pl;
    pl.sp = pen;
    pl.make_arc(cx, cy, r, a0, a1, count);
    return add_pline(pl);
}

int Cengine::add_ellipse_arc(int pen, double cx, double cy, double rx, double ry, int count, double rot, double a0,
                             double a1) {
    m_paging_mode = m_send_lists_ready = 0;
    Cpline pl;
    pl.sp = pen;
    pl.make_ellipse_arc(cx, cy, rx, ry, count, rot, a0, a1);
    return add_pline(pl);
}

int Cengine::add_ellipse_arc_dxf(int pen, double cx, double cy, double rx, double ry, int count, double rot,
                                 double a0, double a1) {
    return add_ellipse_arc(pen, cx, cy, rx, ry, count, rot, a0, a1);
}

int Cengine::add_page_end_line(int mode) {
    update_extents(1);
    double x = m_ext_max_x + m_end_line_gap;
    double ym = (m_ext_min_y + m_ext_max_y) / 2;
    Cpiece piece;
    if (mode == 0) {
        piece.add_segment(m_end_line_sp, x, ym + 2, x, 0);
        piece.add_segment(m_end_line_sp, x, ym, x, m_work_y);
    } else if (mode == 1) {
        piece.add_segment(m_end_line_sp, x, ym + 2, x, m_ext_min_y);
        piece.add_segment(m_end_line_sp, x, ym, x, m_ext_max_y);
    }
    add_piece(piece);
    return 0;
}
