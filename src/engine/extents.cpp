// Extents of the drawing and the vertex count, recomputed at the end of every edit. The other
// document counts and the selection extents come with the document-list family.
#include <algorithm>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/drawing_walk.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/parallel.h"

// The boxes are measured on the pool in runs of pieces, each run gathering its own extents, and
// the runs' are joined in list order: of a +0 and a -0 the first stays, as in one walk.
int Cengine::update_extents(int force) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    const size_t n = m_pieces.size();
    const int runs = pool_run_count(n);
    std::vector<PieceExtents> part(static_cast<size_t>(std::max(runs, 1)));
    vorn::parallel_for(runs, [&](int r) {
        PieceExtents run;
        for (size_t i = pool_run_start(n, runs, r); i < pool_run_start(n, runs, r + 1); ++i) {
            prefetch_pieces(m_pieces, i);
            m_pieces[i]->calc_box(force);
            run.add(*m_pieces[i]);
        }
        part[r] = run;
    });
    PieceExtents ex;
    for (const PieceExtents& p : part) ex.join(p);
    return set_extents(*this, ex);
}

int set_extents_from_boxes(Cengine& e) {
    PieceExtents ex;
    for (const auto& p : e.m_pieces) ex.add(*p);
    return set_extents(e, ex);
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
