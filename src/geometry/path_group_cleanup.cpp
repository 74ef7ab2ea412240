// Point clean-up over the polylines of one piece; the drawing-wide clean-ups that call it are
// in src/operations/cleanup.cpp.
#include "engine/engine.h"
#include "geometry/path_group.h"

// A removal and a polyline without points to take out begin an edit; the end snapped onto the
// start begins none.
bool Cpiece::delete_near_edits(double d) {
    for (auto& pl : plines)
        if (pl->all_finite() && (pl->points.empty() || pl->delete_near_removes(d))) return true;
    return false;
}

int Cpiece::delete_near(double d, bool* unchanged) {
    // Each polyline is cleaned alone, in memory order (fastest on huge pieces); only the
    // removal of emptied ones goes from the back.
    bool emptied = false, same = true;
    for (auto& pl : plines) {
        if (!pl->all_finite()) continue;  // a coordinate that is no number: left as it was
        int settled = 0;  // all of them: the walk only read
        pl->delete_near_from(d, &settled);
        same = same && settled == pl->count();
        emptied = emptied || pl->points.empty();
    }
    if (unchanged) *unchanged = same && !emptied;
    if (!emptied) return 0;
    theEngine.drop_head_lists();  // they may point at the polylines that go
    for (int k = count() - 1; k >= 0; --k)
        if (at(k).points.empty()) remove_pline(k);
    return 0;
}
