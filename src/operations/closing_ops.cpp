// Closing polylines: each end brought onto its start within a distance, and the small gaps closed
// before pieces are made; which polylines change is read on the pool, the changes in list order.
#include <utility>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "operations/drawing_passes.h"

namespace {

// set_close(d) would change the polyline (so an edit must be open first).
bool closing_changes(Cpline& p, double d, double near) {
    const int n = p.count();
    if (n < 2) return false;
    Cpt& a = p.points[0];
    Cpt& b = p.points[n - 1];
    double gap = dist(a.x, a.y, b.x, b.y);
    if (gap < near && !b.has_bulge()) return a.bulge != 0 || a.x != b.x || a.y != b.y || b.bulge != 0;
    return d < kNoDirection || d >= gap;
}

// Whether closing_changes(p, d, near) may return true or tidy the last bulge; reads only.
bool closing_may_change(const Cpline& p, double d, double near) {
    const int n = p.count();
    if (n < 2) return false;
    const Cpt& a = p.points[0];
    const Cpt& b = p.points[n - 1];
    const double gap = dist(a.x, a.y, b.x, b.y);
    if (gap < near && !(std::fabs(b.bulge) > kStraightBulge)) {
        if (!b.plainly_straight()) return true;  // tidied to +0
        return a.bulge != 0 || a.x != b.x || a.y != b.y;
    }
    return d < kNoDirection || d >= gap;
}

// Closes, as set_close(d) does, every polyline may(pl) lets through whose ends' test says it
// changes. Which polylines may is each one's own question, asked on the pool; the test of the
// ends and the change follow in list order, so every write lands where the plain loop puts it
// (the ends' test tidies a bulge, which the undo snapshot must see as the plain loop left it).
template <class May>
void close_where(Cengine& e, double d, May may) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(e);
    using At = std::pair<int, int>;
    const auto look = collect_runs<At>(e.piece_count(), pool_pays(e), [&](int b, int end, auto& part) {
        for (int i = b; i < end; ++i) {
            const Cpiece& p = *e.m_pieces[i];
            for (int k = 0; k < p.count(); ++k)
                if (may(*p.plines[k])) part.emplace_back(i, k);
        }
    });
    for (const auto& [i, k] : look) {
        Cpiece& p = *e.m_pieces[i];
        Cpline& pl = *p.plines[k];
        if (!closing_changes(pl, d, e.m_near_dist)) continue;
        e.begin_edit(1);
        pl.set_close(d);
        pl.box_dirty = 1;
        p.box_dirty = 1;
    }
}

}  // namespace

int Cengine::close_plines(double d, int only_selected) {
    close_where(*this, d, [&](const Cpline& pl) {
        return !(only_selected && !pl.selected) && closing_may_change(pl, d, m_near_dist) && pl.all_finite();
    });
    return 0;
}

int Cengine::close_small_gaps(double d) {
    // The ends are read first: most polylines are open far apart or closed already, and are
    // passed over without walking their vertices twice (finite, then long enough).
    close_where(*this, 0, [&](const Cpline& pl) {
        return pl.count() > 2 && pl.gap_length() < d && closing_may_change(pl, 0, m_near_dist) && pl.all_finite() &&
               pl.length() > 8 * d;
    });
    return 0;
}
