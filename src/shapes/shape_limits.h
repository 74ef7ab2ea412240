// What every Draw-menu generator checks before it builds anything: arguments that are finite
// numbers, counts inside the per-axis bound, shapes inside the point bound. A refusal shows
// "param error " and leaves the drawing and the undo ring alone.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/engine.h"
#include "geometry/pline.h"

namespace shape_limits {

// "param error " / "参数错误"; 1, the generators' refusal.
int refuse();
bool finite(std::initializer_list<double> args);
// lo <= n <= kMaxShapeCount.
bool count_ok(long long n, long long lo);
bool points_ok(double estimate);
// The generators leave page display before they draw.
void leave_page_display();

// The polylines of one shape, built aside: building and dropping them opens no edit, so a
// shape refused after it was built (a vertex no finite number) leaves the undo ring as it was.
class Built : public std::vector<Cpline> {
public:
    Built() { ++theEngine.m_no_edits; }
    explicit Built(size_t n) : Built() { resize(n); }
    ~Built() {
        clear();
        --theEngine.m_no_edits;
    }
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
    // Each non-empty polyline as a piece of its own, in order, the edit opened by the first;
    // refused (nothing added) when any vertex is no finite number.
    int add();
};

}  // namespace shape_limits
