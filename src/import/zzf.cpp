// The ZZF path-list reader (Cengine::read_zzf): version 1001, a record count, then 20-byte
// records of kind and end point. The records become path-list records and the engine
// rebuilds pieces from them. The file is checked whole before the drawing changes.
#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "import/frame.h"
#include "platform/binio.h"
#include "platform/files.h"

namespace {

constexpr int32_t kZzfVersion = 1001;
constexpr size_t kRecord = 20;  // int32 kind, double x, double y

}  // namespace

int Cengine::read_zzf(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        std::string data;
        if (vorn::read_bytes_shown(*this, path, &data) != 0) return -1;
        return vorn::read_zzf_data(*this, data);
    });
}

int vorn::read_zzf_data(Cengine& e, std::string_view data) {
    ByteReader in(data);
    int32_t version = 0, count = 0;
    if (!in.i32(&version) || version != kZzfVersion) {
        e.message("version error", "version error");
        return 1;
    }
    // A count beyond the whole records present (or a short last record) is a damaged file:
    // it would add moves to (0, 0) without bound.
    if (!in.i32(&count) || count < 0 || in.remaining() / kRecord < static_cast<size_t>(count)) {
        e.message("file data error", "文件数据错误");
        return 1;
    }
    std::vector<Cline> lines(static_cast<size_t>(count));
    double x = 0, y = 0;  // the first record starts at the origin
    for (Cline& c : lines) {
        c.pen = 4;
        c.x0 = x;
        c.y0 = y;
        in.i32(&c.kind);
        in.f64(&c.x1);
        in.f64(&c.y1);
        if (!std::isfinite(c.x1) || !std::isfinite(c.y1)) {
            e.message("file data error", "文件数据错误");
            return 1;
        }
        x = c.x1;
        y = c.y1;
    }

    RefusableRead read = keep_for_plain_read(e, e.m_add_file && e.m_special_mode != kSpecialFlipYOnOpen && e.m_special_mode != kSpecialFlipXOnOpen);
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        ReadStart start = begin_plain_read(e, true, nullptr);
        // Records a send or a spool write left in the path list are not part of this file.
        e.m_lines = std::move(lines);
        e.pieces_from_lines();
        e.reset_page_state();
        if (e.m_add_file) {
            if (e.m_pieces.empty()) return 0;
            place_beside(e, start, false);
        } else if (e.m_special_mode == kSpecialFlipYOnOpen) {
            e.mirror_all_x_about_zero();
        } else if (e.m_special_mode == kSpecialFlipXOnOpen) {
            e.mirror_all_y_about_zero();
        }
        if (e.m_pending_edit) {
            e.reset_page_state();
            e.update_extents(1);
            if (e.m_sync_projector) e.write_spool_arr();
            e.m_pending_edit = 0;
        }
        return 0;
    });
}
