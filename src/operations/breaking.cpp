// Break operations that separate pieces: every polyline of a piece becomes a piece of its own.
// Breaking polylines themselves (at corners, page lines, crossings) is done per piece elsewhere.
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "platform/work.h"

namespace {

// A piece of the polyline alone, as a piece is made of a loose polyline: a single point kept as a
// zero-length segment, the piece taking the polyline's selection and tag.
std::unique_ptr<Cpiece> piece_of(std::unique_ptr<Cpline> pl) {
    if (pl->count() == 1) {
        const Cpt only = pl->points[0];
        pl->add_pt(only);
    }
    auto p = std::make_unique<Cpiece>();
    p->selected = pl->selected;
    p->tag = pl->tag;
    p->plines.push_back(std::move(pl));
    p->calc_box(1);
    return p;
}

}  // namespace

// The separated polylines stand in front of their piece, the last one first, so the cutting
// order of the drawing does not change. The list is made again in one pass: inserting each
// polyline in place moved the rest of the list each time, and a drawing of a million strokes
// in one piece took minutes.
int Cengine::break_at_pen_up(int only_selected) {
    auto breaks = [only_selected](const Cpiece& p) { return p.count() > 1 && !(only_selected && !p.all_plines_selected()); };
    size_t total = 0;
    bool any = false, adds = false, flagged = false;
    for (const auto& p : m_pieces) {
        total += 1;
        flagged = flagged || (p->count() <= 1 && p->outer_first != 0);
        if (!breaks(*p)) continue;
        any = true;
        total += p->plines.size() - 1;
        for (size_t j = 1; j < p->plines.size() && !adds; ++j) adds = !p->plines[j]->points.empty();
    }
    if (!any) {
        // Read once already: a drawing of single polylines is not walked again for nothing.
        if (flagged)
            for (auto& p : m_pieces)
                if (p->count() <= 1) p->outer_first = 0;
        return 0;
    }
    if (adds) begin_edit(1);
    drop_head_lists();
    std::vector<std::unique_ptr<Cpiece>> list;
    list.reserve(total);
    // Labels broken at their pen-ups make millions of pieces: after a stop the rest of the
    // pieces go into the list as they are.
    bool stopped = false;
    for (auto& p : m_pieces) {
        stopped = stopped || vorn::stop_requested();
        if (!stopped && breaks(*p)) {
            for (size_t j = p->plines.size() - 1; j >= 1; --j)
                if (!p->plines[j]->points.empty()) list.push_back(piece_of(std::move(p->plines[j])));
            p->plines.erase(p->plines.begin() + 1, p->plines.end());
            p->box_dirty = 1;
        }
        // A piece of several polylines left whole (not all selected) keeps its outline flag.
        if (p->count() <= 1) p->outer_first = 0;
        list.push_back(std::move(p));
    }
    m_pieces.swap(list);
    return 0;
}
