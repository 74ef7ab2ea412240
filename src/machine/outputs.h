// Helpers the job outputs share between their files.
#pragma once

#include <string>
#include <vector>

struct Cline;

// The job-group layout (version 2) of a path list: the ".arr" file and the projector spool.
std::string arr_bytes(const std::vector<Cline>& lines);
// The File menu's built-in HPGL save of a path list: its own header ("SP1" before "PU"), 40
// units per mm, whole units or (two_decimals) two decimals.
std::string hpgl_save_text(const std::vector<Cline>& lines, bool two_decimals);
