// "draw to end" for shapes drawn at their own origin: what they added is moved, as one, to
// the right-hand end of the drawing, level with its lowest point.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "shapes/draw_shapes.h"
#include "geometry/path_group.h"

DrawEndMark mark_draw_end(Cengine& e, int whole) {
    DrawEndMark m;
    m.first = e.piece_count();
    if (!e.m_draw_to_end || m.first == 0) return m;
    e.update_extents(1);
    m.active = true;
    m.x = e.m_ext_max_x, m.y = e.m_ext_min_y;
    if (whole) m.x = std::trunc(m.x + 0.5), m.y = std::trunc(m.y + 0.5);
    return m;
}

int move_to_draw_end(Cengine& e, const DrawEndMark& mark) {
    const int added = std::max(e.piece_count() - mark.first, 0);
    if (!mark.active || added == 0) return added;
    double x0 = 4e7, y0 = 4e7;
    for (int i = mark.first; i < e.piece_count(); ++i) {
        e.m_pieces[i]->calc_box(1);
        x0 = std::min(x0, e.m_pieces[i]->min_x), y0 = std::min(y0, e.m_pieces[i]->min_y);
    }
    for (int i = mark.first; i < e.piece_count(); ++i) e.m_pieces[i]->move(mark.x - x0, mark.y - y0);
    return added;
}
