// The records the DXF and JSON readers collect before flattening them into pieces: blocks with
// their inserts, lines, geometry and texts, and JSON objects by role. The readers are elsewhere.
#pragma once

#include <vector>

#include "geometry/cline.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"

// Names are 8-bit text as read, at most 999 bytes and a terminator; every copy is cut to fit.
constexpr int kBlockNameSize = 1000;
void copy_block_name(char (&dst)[kBlockNameSize], const char* src);

// One INSERT of another block inside a block.
struct dxfsublock {
    char name[kBlockNameSize] = {};
    double insert_x = 0, insert_y = 0;
    double rotation = 0;  // degrees
    double scale_x = 0, scale_y = 0;

    dxfsublock() = default;
    dxfsublock(const dxfsublock& o) { *this = o; }
    dxfsublock& operator=(const dxfsublock& o);
};

struct dxfblock {
    char name[kBlockNameSize] = {};
    double base_x = 0, base_y = 0;
    std::vector<dxfsublock> inserts;
    std::vector<Cline> lines;
    Cpiece piece;
    std::vector<Cremark> remarks;

    dxfblock() = default;
    dxfblock(const dxfblock& o);
    dxfblock& operator=(const dxfblock& o);
};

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
