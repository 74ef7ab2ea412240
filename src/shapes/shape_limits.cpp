// The Draw-menu generators' shared checks and the adding of what they built.
#include "shapes/shape_limits.h"

#include "shapes/draw_shapes.h"

#include <cmath>

namespace shape_limits {

// Refuses bad arguments with one message and adds finished shapes to theEngine's drawing, all of
// their polylines or none.
int refuse() {
    theEngine.message("param error ", "参数错误");
    return 1;
}

bool finite(std::initializer_list<double> args) {
    for (double v : args)
        if (!std::isfinite(v)) return false;
    return true;
}

bool count_ok(long long n, long long lo) { return n >= lo && n <= kMaxShapeCount; }

bool points_ok(double estimate) { return estimate <= kMaxShapePoints; }

void leave_page_display() {
    theEngine.m_paging_mode = 0;
    theEngine.m_send_lists_ready = 0;
}

int Built::add() {
    // Checked in a pass of its own, so a bad last polyline cannot leave earlier ones added.
    for (const Cpline& pl : *this)
        if (!pl.all_finite()) return refuse();
    // Lifts the constructor's hold while adding, so the edit can open; it is restored because the
    // destructor takes it off again.
    --theEngine.m_no_edits;
    for (Cpline& pl : *this) theEngine.add_pline(pl);
    ++theEngine.m_no_edits;
    return 0;
}

}  // namespace shape_limits
