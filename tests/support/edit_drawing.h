// The small drawing the Edit menu's commands are tested on: a 10 x 10 square of pen 1, an open
// three-point line of pen 4 and a circle of pen 2, 55 x 10 in all from (0, 0), every piece
// selected, no edit open and nothing to undo.
#pragma once

#include "engine/engine.h"
#include "engine_fixture.h"

inline void build_edit_drawing() {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    Cpiece square(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 1));
    e.add_piece(square);
    Cpiece line(make_pline({{20, 0, 0}, {25, 5, 0}, {30, 0, 0}}, 4));
    e.add_piece(line);
    e.add_circle(2, 50, 5, 5, 0);
    for (auto& p : e.m_pieces) p->select(1);
    e.end_edit(1);
    e.reset_undo();
}
