// Copying the import records: names bounded and terminated, pieces copied polyline by
// polyline (a one-vertex polyline arrives doubled, as every piece copy stores it).
#include "geometry/import_blocks.h"

#include <cstring>

void copy_block_name(char (&dst)[kBlockNameSize], const char* src) {
    if (dst == src) return;
    size_t n = strnlen(src, kBlockNameSize - 1);
    std::memmove(dst, src, n);
    dst[n] = '\0';
}

dxfsublock& dxfsublock::operator=(const dxfsublock& o) {
    if (this == &o) return *this;
    copy_block_name(name, o.name);
    insert_x = o.insert_x, insert_y = o.insert_y;
    rotation = o.rotation;
    scale_x = o.scale_x, scale_y = o.scale_y;
    return *this;
}

dxfblock::dxfblock(const dxfblock& o)
    : base_x(o.base_x), base_y(o.base_y), inserts(o.inserts), lines(o.lines), remarks(o.remarks) {
    copy_block_name(name, o.name);
    piece = o.piece;
}

dxfblock& dxfblock::operator=(const dxfblock& o) {
    if (this == &o) return *this;
    base_x = o.base_x, base_y = o.base_y;
    copy_block_name(name, o.name);
    lines = o.lines;
    piece = o.piece;
    inserts = o.inserts;
    remarks = o.remarks;
    return *this;
}

jsonblock::jsonblock(const jsonblock& o) { *this = o; }

jsonblock& jsonblock::operator=(const jsonblock& o) {
    if (this == &o) return *this;
    copy_block_name(fabric, o.fabric);
    copy_block_name(size, o.size);
    copy_block_name(name, o.name);
    holes = o.holes;
    bound = o.bound;
    inner_lines = o.inner_lines;
    cutoff = o.cutoff;
    return *this;
}
