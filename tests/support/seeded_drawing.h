// The seeded drawings that the indexed operations are compared with their plain loops on:
// lines grouped into pieces in order, and the engine's drawing replaced by a copy of one.
#pragma once

#include <memory>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"

using Pieces = std::vector<std::unique_ptr<Cpiece>>;

// Each piece takes the next line and as many more as more() says, while lines are left.
template <class More>
Pieces group_lines(std::vector<Cpline>& lines, More more) {
    Pieces pieces;
    for (size_t k = 0; k < lines.size();) {
        auto pc = std::make_unique<Cpiece>();
        for (int in = 1 + more(); in > 0 && k < lines.size(); --in) {
            lines[k].calc_box(1);
            pc->plines.push_back(std::make_unique<Cpline>(lines[k++]));
        }
        pieces.push_back(std::move(pc));
    }
    return pieces;
}

// The engine's drawing replaced by a copy of d, without an undo snapshot.
inline void load_copy(const Pieces& d) {
    theEngine.new_document(nullptr);
    for (const auto& p : d) theEngine.m_pieces.push_back(std::make_unique<Cpiece>(*p));
}
