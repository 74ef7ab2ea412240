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
