// Point clean-up over the polylines of one piece; the drawing-wide clean-ups that call it are
// in src/operations/cleanup.cpp.
#include "engine/engine.h"
#include "geometry/path_group.h"

int Cpiece::delete_near(double d) {
    for (int k = count() - 1; k >= 0; --k) {
        Cpline& pl = at(k);
        if (!pl.all_finite()) continue;  // a coordinate that is no number: left as it was
        pl.delete_near(d);
        if (pl.points.empty()) {
            theEngine.drop_head_lists();  // they may point at the polyline that goes
            remove_pline(k);
        }
    }
    return 0;
}
