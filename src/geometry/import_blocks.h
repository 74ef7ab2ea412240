// The records the JSON reader collects before flattening them into pieces: objects by role,
// with their names. The reader is elsewhere.
#pragma once

#include "geometry/path_group.h"

// Names are 8-bit text as read, at most 999 bytes and a terminator; every copy is cut to fit.
constexpr int kBlockNameSize = 1000;
void copy_block_name(char (&dst)[kBlockNameSize], const char* src);

struct jsonblock {
    char fabric[kBlockNameSize] = {};
    char size[kBlockNameSize] = {};
    char name[kBlockNameSize] = {};
    Cpiece holes;
    Cpiece bound;
    Cpiece inner_lines;
    Cpiece cutoff;

    jsonblock() = default;
    jsonblock(const jsonblock& o);
    jsonblock& operator=(const jsonblock& o);
};
