// The end_edit tags the command under test left, in order, through the engine's end-of-edit hook.
// One record for every test of the folder: files batched together cannot each keep their own.
#pragma once

#include <vector>

inline std::vector<int> g_tags;
inline void record_tag(int tag) { g_tags.push_back(tag); }
