// The job-group file (".arr", ".tav") as read: version 2 records of 44 bytes (group, kind, pen,
// x0, y0, x1, y1), version 1 records with one more leading int; the records become the path
// list and the pieces are made from it. The writer is machine/arr_file.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "geometry/path_group.h"
#include "import/frame.h"
#include "platform/binio.h"
#include "platform/files.h"

namespace {

constexpr size_t kMaxArrBytes = size_t(1) << 30;

}  // namespace

int Cengine::read_arr(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        m_drawing_changed = 1;
        std::string data;
        if (vorn::read_bytes_shown(*this, path, &data, kMaxArrBytes) != 0) return -1;
        // The header and the whole record table are checked before the drawing is touched: a
        // short or unknown file leaves the current drawing as it was.
        vorn::ByteReader r(data);
        int32_t version = 0, n = 0;
        if (!r.i32(&version) || !r.i32(&n) || (version != 1 && version != 2)) {
            message("version error", "version error");
            return 1;
        }
        const size_t size = version == 1 ? kArrRecordBytes + 4 : kArrRecordBytes;
        if (n < 0 || r.remaining() / size < static_cast<size_t>(n)) {
            message("file too short", "文件不完整");
            return 1;
        }
        std::vector<Cline> lines(static_cast<size_t>(n));
        for (Cline& c : lines) {
            if (version == 1) r.skip(4);
            r.i32(&c.group);
            r.i32(&c.kind);
            r.i32(&c.pen);
            r.f64(&c.x0);
            r.f64(&c.y0);
            r.f64(&c.x1);
            r.f64(&c.y1);
            // A coordinate that is no number would spread through every measure of the drawing.
            if (!std::isfinite(c.x0) || !std::isfinite(c.y0) || !std::isfinite(c.x1) || !std::isfinite(c.y1)) {
                message("file data error", "文件数据错误");
                return 1;
            }
        }

        vorn::RefusableRead read = vorn::keep_for_plain_read(*this, m_add_file != 0);
        return vorn::refused_when_out_of_memory(*this, &read, [&]() -> int {
            double place_x = 0, place_y = 0;
            int before = 0;
            if (!m_add_file) {
                new_document(nullptr);
            } else {
                update_extents(1);
                place_x = m_ext_max_x;
                place_y = m_ext_min_y;
                before = piece_count();
            }
            m_lines = std::move(lines);
            pieces_from_lines();
            reset_page_state();

            if (m_add_file) {
                if (piece_count() == before) return 0;
                if (before > 0) place_x += m_add_file_gap;
                double lo_x = 40000000, lo_y = 40000000;
                for (int i = before; i < piece_count(); ++i) {
                    Cpiece& p = *m_pieces[i];
                    p.calc_box(1);
                    lo_x = std::min(lo_x, p.min_x);
                    lo_y = std::min(lo_y, p.min_y);
                }
                for (int i = before; i < piece_count(); ++i) m_pieces[i]->move(place_x - lo_x, place_y - lo_y);
            }
            if (m_pending_edit) {
                reset_page_state();
                update_extents(1);
                if (m_sync_projector) write_spool_arr();
                m_pending_edit = 0;
            }
            return 0;
        });
    });
}
