// Point clean-up over the polylines of one piece; the drawing-wide clean-ups that call it are
// in src/operations/cleanup.cpp.
#include "engine/engine.h"
#include "geometry/path_group.h"

int Cpiece::delete_near(double d) {
    // Each polyline is cleaned alone, in memory order (fastest on huge pieces); only the
    // removal of emptied ones goes from the back.
    bool emptied = false;
    for (auto& pl : plines) {
        if (!pl->all_finite()) continue;  // a coordinate that is no number: left as it was
        pl->delete_near(d);
        emptied = emptied || pl->points.empty();
    }
    if (!emptied) return 0;
    theEngine.drop_head_lists();  // they may point at the polylines that go
    for (int k = count() - 1; k >= 0; --k)
        if (at(k).points.empty()) remove_pline(k);
    return 0;
}
