// The left-out report of a job (src/machine/left_out.h).
#include "machine/left_out.h"

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "machine/transfer.h"
#include "platform/own_texts.h"

namespace {

// The polylines (and their points) that the transfers did not carry, by why: outside the work
// area, or on a page that was not sent. Pen 0 and the pens the operator holds back are never
// cut, so they are not missing here.
struct Unsent {
    int outside = 0, outside_points = 0, unsent = 0, unsent_points = 0;
};

Unsent unsent_lines(Cengine& e, const JobRecord& record) {
    Unsent l;
    for (const auto& piece : e.m_pieces) {
        // A piece partly outside the work area is held back whole.
        bool out = false;
        for (const auto& pl : piece->plines)
            for (const Cpt& p : pl->points)
                out = out || p.x < 0 || p.y < 0 || p.x > e.m_work_x + 1 || p.y > e.m_work_y + 1;
        for (const auto& pl : piece->plines) {
            if (pl->count() == 0 || pl->sp == 0 || pl->sp == e.m_no_send_sp) continue;
            if ((record.pen_filter == 1 || record.pen_filter == 3) && pl->sp == 1) continue;
            if (record.pen_filter == 2 && pl->sp != 1) continue;
            if (record.sent.count(pl.get())) continue;
            (out ? l.outside : l.unsent) += 1;
            (out ? l.outside_points : l.unsent_points) += pl->count();
        }
    }
    return l;
}

}  // namespace

std::string left_out_report(Cengine& e, const JobRecord& record) {
    std::string why;
    if (!record.sent.empty()) {
        const Unsent l = unsent_lines(e, record);
        if (l.outside) why += vorn::own_format(vorn::Own::left_out_outside, l.outside, l.outside_points);
        if (l.unsent)
            why += vorn::own_format(vorn::Own::left_out_on_unsent_page, why.empty() ? "" : ", ", l.unsent,
                                    l.unsent_points);
    }
    if (why.empty()) return why;
    return vorn::own_format(vorn::Own::sent_in_part, why.c_str());
}
