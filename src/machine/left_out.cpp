// The left-out report of a job (src/machine/left_out.h).
#include "machine/left_out.h"

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "import/not_read.h"
#include "machine/transfer.h"
#include "platform/own_texts.h"

namespace {

// The polylines (and their points) that the transfers did not carry, by why: outside the work
// area, or on a page that was not sent. Pen 0 and the pens the operator holds back are never
// cut, so they are not missing here; pen 0 by rule is the read's part of the report.
struct Unsent {
    int outside = 0, outside_points = 0, unsent = 0, unsent_points = 0;
};

// A piece partly outside the work area is held back whole.
bool piece_outside(const Cengine& e, const Cpiece& piece) {
    for (const auto& pl : piece.plines)
        for (const Cpt& p : pl->points)
            if (p.x < 0 || p.y < 0 || p.x > e.m_work_x + 1 || p.y > e.m_work_y + 1) return true;
    return false;
}

Unsent unsent_lines(Cengine& e, const JobRecord& record) {
    Unsent l;
    for (const auto& piece : e.m_pieces) {
        // Where the piece lies is asked only once one of its polylines is found missing: a job
        // that went out whole reads no vertex here.
        int out = -1;
        for (const auto& pl : piece->plines) {
            if (pl->count() == 0 || pl->sp == 0 || pl->sp == e.m_no_send_sp) continue;
            if ((record.pen_filter == 1 || record.pen_filter == 3) && pl->sp == 1) continue;
            if (record.pen_filter == 2 && pl->sp != 1) continue;
            if (record.sent.count(pl.get())) continue;
            if (out < 0) out = piece_outside(e, *piece) ? 1 : 0;
            (out ? l.outside : l.unsent) += 1;
            (out ? l.outside_points : l.unsent_points) += pl->count();
        }
    }
    return l;
}

// A count as the language writes it: the English names the thing, singular or plural; the
// Chinese text carries its own measure word around the bare number.
std::string counted(int language, int n, const char* one, const char* many) {
    return language > 1 ? vorn::count_text(n, one, many) : std::to_string(n);
}

}  // namespace

std::string left_out_report(Cengine& e, const JobRecord& record) {
    const int lang = e.m_language;
    std::string why;
    if (!record.sent.empty()) {
        Unsent l = unsent_lines(e, record);
        l.outside += e.m_dropped_plines;
        l.outside_points += e.m_dropped_points;
        if (l.outside)
            why += vorn::own_format_for(lang, vorn::Own::left_out_outside,
                                        counted(lang, l.outside, "polyline", "polylines").c_str(),
                                        counted(lang, l.outside_points, "point", "points").c_str());
        if (l.unsent)
            why += vorn::own_format_for(lang, vorn::Own::left_out_on_unsent_page, why.empty() ? "" : ", ",
                                        counted(lang, l.unsent, "polyline", "polylines").c_str(),
                                        counted(lang, l.unsent_points, "point", "points").c_str());
    }
    // What the read drew on pen 0 by rule, or passed over, was never in the job at all; a DXF
    // unit the read did not apply left the job at another size than drawn.
    for (const std::string& read : {vorn::pen_zero().text(lang), vorn::not_read().reported, vorn::units_text(lang)})
        if (!read.empty()) why += (why.empty() ? "" : "; ") + read;
    if (why.empty()) return why;
    return vorn::own_format_for(lang, vorn::Own::sent_in_part, why.c_str());
}
