// "pagepos.dat" in the log folder: the paging state and the page split's tables, written at
// every page step so the page run can be taken up again after a restart. Fixed layout of
// 8,432 bytes, little-endian.
#include "engine/engine.h"
#include "platform/binio.h"
#include "platform/files.h"

int Cengine::write_pagepos() {
    vorn::ByteWriter w;
    w.i32(1);
    w.i32(m_now_page);
    w.f64(m_page_step);
    w.f64(m_prev_page_end);
    w.i32(m_split_done);
    w.i32(m_page_count);
    w.f64(m_page_pos, kMaxPages);
    w.i32(m_page_plines, kMaxPages);
    for (const auto& beam : m_beam_plines) w.i32(beam, kMaxPages);
    return vorn::write_file_atomic(m_log_dir + "pagepos.dat", w.data()) ? 0 : 2;
}
