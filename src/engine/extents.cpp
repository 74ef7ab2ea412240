// Extents of the drawing and the vertex count, recomputed at the end of every edit. The other
// document counts and the selection extents come with the document-list family.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/piece_walk.h"
#include "geometry/remark.h"

int Cengine::update_extents(int force) {
    double x0 = kBoxStart, y0 = kBoxStart, x1 = -kBoxStart, y1 = -kBoxStart;
    m_point_total = 0;
    int points = 0;  // counted in the same walk: a second one over a large drawing is dear
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        prefetch_pieces(m_pieces, i);
        Cpiece* p = m_pieces[i].get();
        p->calc_box(force);
        x0 = std::min(x0, p->min_x), y0 = std::min(y0, p->min_y);
        x1 = std::max(x1, p->max_x), y1 = std::max(y1, p->max_y);
        points += p->count_points();
    }
    for (auto r = m_remarks.rbegin(); r != m_remarks.rend(); ++r) {
        x0 = std::min(x0, r->x), y0 = std::min(y0, r->y);
        x1 = std::max(x1, r->x), y1 = std::max(y1, r->y);
    }
    if (x0 > x1) {  // nothing found
        m_ext_min_x = m_ext_min_y = m_ext_max_x = m_ext_max_y = 0;
        return 0;
    }
    m_ext_min_x = x0, m_ext_min_y = y0, m_ext_max_x = x1, m_ext_max_y = y1;
    m_point_total = points;
    return 1;
}

int Cengine::count_points() const {
    int n = 0;
    for (const auto& p : m_pieces) n += p->count_points();
    return n;
}
