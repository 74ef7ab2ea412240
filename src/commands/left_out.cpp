// The left-out count of a job that went out, shared by the operator's send and the unattended
// run, so both say the same thing in the same words.
#include "commands/left_out.h"

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "machine/transfer.h"
#include "platform/own_texts.h"

namespace vorn {

LeftOut left_out(Cengine& e, const JobRecord& record) {
    LeftOut l;
    if (record.sent.empty()) return l;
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

std::string left_out_line(const LeftOut& l) {
    if (l.lines() == 0) return "";
    std::string why;
    if (l.outside) why += own_format(Own::left_out_outside, l.outside, l.outside_points);
    if (l.unsent) why += own_format(Own::left_out_on_unsent_page, why.empty() ? "" : ", ", l.unsent, l.unsent_points);
    return own_format(Own::sent_in_part, why.c_str());
}

}  // namespace vorn
