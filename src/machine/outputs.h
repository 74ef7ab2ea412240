// Helpers the job outputs share between their files.
#pragma once

#include <string>
#include <vector>

class Cengine;
struct Cline;

// True when every vertex and remark of the drawing is a finite number; else "graph data error"
// is shown and nothing may be written.
bool drawing_writable(Cengine& e);
// The same for a path list built from the drawing.
bool lines_writable(Cengine& e, const std::vector<Cline>& lines);

// The job-group layout (version 2) of a path list: the ".arr" file and the projector spool.
std::string arr_bytes(const std::vector<Cline>& lines);
// The File menu's built-in HPGL save of a path list: its own header ("SP1" before "PU"), 40
// units per mm, whole units or (two_decimals) two decimals.
std::string hpgl_save_text(const std::vector<Cline>& lines, bool two_decimals);
