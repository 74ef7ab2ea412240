// Pen-up moves inside one piece turned into cuts: a polyline whose end nearly meets the start of
// an earlier one runs on through it. The drawing-wide driver is in src/operations/segment_gaps.cpp.
#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

int Cpiece::penup_to_pendown() {
    const double reach = theEngine.m_penup_link_gap;
    for (int a = count() - 1; a >= 1; --a) {
        Cpline& q = at(a);
        if (q.points.empty() || !q.all_finite()) continue;
        for (int i = a - 1; i >= 0; --i) {
            Cpline& o = at(i);
            if (o.points.empty() || !o.all_finite()) continue;
            const Cpt& e = q.points.back();
            if (dist(e.x, e.y, o.points[0].x, o.points[0].y) >= reach) continue;
            q.append(o);
            theEngine.drop_head_lists();  // they may point at the polyline that goes
            remove_pline(i);
            --a;  // q moved down with the removal before it
            box_dirty = 1;
        }
    }
    return 0;
}
