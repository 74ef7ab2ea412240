// The job-group file (".arr", ".tav") as written: the path list record for record, version 2
// (44-byte records: group, kind, pen, x0, y0, x1, y1). Its reader is import/arr.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "geometry/path_group.h"
#include "platform/binio.h"
#include "machine/outputs.h"
#include "platform/files.h"

// The path-list records as the file holds them: version 2, the count, then the records.
std::string arr_bytes(const std::vector<Cline>& lines) {
    vorn::ByteWriter w;
    w.data().reserve(8 + lines.size() * kArrRecordBytes);
    w.i32(2);
    w.i32(static_cast<int32_t>(lines.size()));
    for (const Cline& c : lines) {
        w.i32(c.group);
        w.i32(c.kind);
        w.i32(c.pen);
        w.f64(c.x0);
        w.f64(c.y0);
        w.f64(c.x1);
        w.f64(c.y1);
    }
    return std::move(w.data());
}

int Cengine::write_arr(const std::string& path) {
    build_path_list(0, 0);
    if (!lines_writable(*this, m_lines)) return 1;
    return vorn::write_file_atomic(path, arr_bytes(m_lines)) ? 0 : 2;
}
