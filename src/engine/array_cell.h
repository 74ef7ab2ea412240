// The array copy mode's cell as the engine enters and leaves the mode (Cengine::set_edit_mode);
// the mode's steps and searches over the cell are in shapes/array_mode.h.
#pragma once

class Cengine;

// Entering turns the whole drawing into one cell (1 when it has no polyline); reset clears the
// cell parameters and ends the mode's edit; taking the source copies the drawing as the cell.
int array_begin(Cengine& e);
int array_reset(Cengine& e);
int array_take_source(Cengine& e);
