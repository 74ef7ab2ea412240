// The one check every writer of a drawing makes before it writes a byte: a coordinate that is
// no number would be written as "nan" or "inf", or as bits that the program's own readers refuse.
#include <cmath>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/outputs.h"

namespace {

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

bool refuse(Cengine& e) {
    e.message("graph data error", "图形数据错误");
    return false;
}

}  // namespace

bool drawing_writable(Cengine& e) {
    for (const auto& p : e.m_pieces)
        for (const auto& pl : p->plines)
            if (!pl->all_finite()) return refuse(e);
    for (const Cremark& r : e.m_remarks)
        if (!finite(r.x, r.y) || !finite(r.size, r.angle)) return refuse(e);
    return true;
}

bool lines_writable(Cengine& e, const std::vector<Cline>& lines) {
    for (const Cline& c : lines)
        if (!finite(c.x0, c.y0) || !finite(c.x1, c.y1)) return refuse(e);
    return true;
}
