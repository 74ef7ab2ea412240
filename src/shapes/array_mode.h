// The array copy mode's steps and searches (array_mode.cpp, array_search.cpp) and the Edit menu's
// copies in columns and rows (array_copy.cpp), over the cell parameters Cengine holds
// (m_array_*, m_arrcopy_*). The array page of the side panel drives the mode.
#pragma once

#include "engine/array_cell.h"

class Cengine;
class Cpiece;

// Placing: the drawing rebuilt as cols x rows cells (1 and nothing changed when that many copies
// would pass the vertex budget); one cell's copies appended at (x, y).
int array_update(Cengine& e);
int array_place_cell(Cengine& e, double x, double y, int col_kind, int row_kind, double cx, double cy);
// Searches for the tightest gaps, the best turns and staggers, the counts that fit.
int array_auto_gap(Cengine& e, int which);
double array_min_gap(Cengine& e, Cpiece* band, int kind, int col_kind, int row_kind, double gap_a, double gap_b,
                     double shift_y, double shift_x);
int array_auto_mirror(Cengine& e, int allow_rotate, int allow_mirror);
int array_auto_stagger(Cengine& e, int which, double weight);
int array_auto_fill(Cengine& e, double length, double width, int remirror, int allow_rotate, int allow_mirror);
// The Edit menu's copies of the selection in columns and rows, and its fill of the work area.
int array_copy(Cengine& e);
int array_fill(Cengine& e);
