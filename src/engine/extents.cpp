// Extents of the drawing and the vertex count, recomputed at the end of every edit. The other
// document counts and the selection extents come with the document-list family.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/drawing_walk.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/parallel.h"

int Cengine::update_extents(int force) {
    // A piece's box is its own: the boxes are made on the pool in runs of pieces, then
    // gathered in list order.
    constexpr int kRun = 256;
    const int n = piece_count();
    vorn::parallel_for((n + kRun - 1) / kRun, [&](int r) {
        for (int i = r * kRun; i < std::min(n, (r + 1) * kRun); ++i) {
            prefetch_pieces(m_pieces, static_cast<size_t>(i));
            m_pieces[i]->calc_box(force);
        }
    });
    PieceExtents ex;
    for (const auto& p : m_pieces) ex.add(*p);
    return set_extents(*this, ex);
}

int set_extents(Cengine& e, const PieceExtents& ex) {
    double x0 = ex.x0, y0 = ex.y0, x1 = ex.x1, y1 = ex.y1;
    e.m_point_total = 0;
    for (auto r = e.m_remarks.rbegin(); r != e.m_remarks.rend(); ++r) {
        x0 = std::min(x0, r->x), y0 = std::min(y0, r->y);
        x1 = std::max(x1, r->x), y1 = std::max(y1, r->y);
    }
    if (x0 > x1) {  // nothing found
        e.m_ext_min_x = e.m_ext_min_y = e.m_ext_max_x = e.m_ext_max_y = 0;
        return 0;
    }
    e.m_ext_min_x = x0, e.m_ext_min_y = y0, e.m_ext_max_x = x1, e.m_ext_max_y = y1;
    e.m_point_total = ex.points;
    return 1;
}

int Cengine::count_points() const {
    int n = 0;
    for (const auto& p : m_pieces) n += p->count_points();
    return n;
}
