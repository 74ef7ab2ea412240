// Helpers the job outputs share between their files.
#pragma once

#include <string>
#include <vector>

struct Cline;

// The job-group layout (version 2) of a path list: the ".arr" file and the projector spool.
std::string arr_bytes(const std::vector<Cline>& lines);
