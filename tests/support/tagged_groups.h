// Pieces stored straight into the engine's list (no edit opened), each polyline carrying a tag
// that names it in the results, and the tags read back by piece or by selection.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"

namespace tagged {

using Pts = std::vector<Cpt>;
using Tags = std::vector<int>;

inline Cpiece& put_piece(std::vector<Pts> plines, std::vector<int> pens, int first_tag, int selected = 0) {
    auto pc = std::make_unique<Cpiece>();
    for (size_t k = 0; k < plines.size(); ++k) {
        auto pl = std::make_unique<Cpline>();
        pl->points = plines[k];
        pl->sp = pens[k < pens.size() ? k : pens.size() - 1];
        pl->tag = first_tag++;
        pl->selected = selected;
        pl->calc_box(1);
        pc->plines.push_back(std::move(pl));
    }
    pc->selected = selected;
    theEngine.m_pieces.push_back(std::move(pc));
    return *theEngine.m_pieces.back();
}

inline Cpiece& put(Pts pts, int sp, int tag = 0, int selected = 0) { return put_piece({pts}, {sp}, tag, selected); }

// Tags of the selected polylines in drawing order.
inline Tags selected_tags() {
    Tags t;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines)
            if (pl->selected) t.push_back(pl->tag);
    return t;
}

// Indices of the pieces whose own flag is set.
inline Tags selected_pieces() {
    Tags t;
    for (int i = 0; i < theEngine.piece_count(); ++i)
        if (theEngine.m_pieces[i]->selected) t.push_back(i);
    return t;
}

inline Pts rect(double x0, double y0, double x1, double y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

inline Pts line(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }

}  // namespace tagged
