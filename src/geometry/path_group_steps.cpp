// Small steps on a whole piece that readers and operations share: an elliptic arc added as a
// polyline, collinear mid points removed from every polyline, the cutting order reversed.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/path_group.h"

int Cpiece::add_ellipse_arc(int sp, double cx, double cy, double rx, double ry, int count, double rot, double a0,
                            double a1) {
    Cpline pl;
    pl.sp = sp;
    pl.make_ellipse_arc(cx, cy, rx, ry, count, rot, a0, a1);
    return add_pline(pl, 1);
}

// The twin of Cpiece::delete_near (path_group_cleanup.cpp).
int Cpiece::delete_line_mid(double e) {
    for (int k = count() - 1; k >= 0; --k) {
        Cpline& pl = at(k);
        // A path too short to lose a vertex, or of no cutting pen, is left as it is unread.
        if (pl.count() >= 3 && pl.sp >= 1) {
            if (!pl.all_finite()) continue;  // a coordinate that is no number: left as it was
            pl.delete_line_mid(e, 0);
        }
        if (pl.points.empty()) {
            theEngine.drop_head_lists();  // they may point at the polyline that goes
            remove_pline(k);
        }
    }
    return 0;
}
