// One segment cut out of a polyline, as removing a segment and the gap linking's cut of a
// dead end do it.
#pragma once

#include <optional>

#include "geometry/pline.h"

// Segment k-1..k cut out of pl, which has three points or more (1 <= k <= count - 1): an end
// segment only shortens pl; an inner one leaves pl the part from point k on and answers the
// part up to point k - 1.
inline std::optional<Cpline> cut_segment(Cpline& pl, int k) {
    const int n = pl.count();
    if (k == 1) {
        pl.remove_points(0, 1);
        return std::nullopt;
    }
    if (k == n - 1) {
        pl.remove_points(n - 1, 1);
        return std::nullopt;
    }
    std::optional<Cpline> lead(pl);
    lead->truncate_from(k);
    pl.remove_points(0, k);
    return lead;
}
