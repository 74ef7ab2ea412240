// "pagepos.dat" in the log folder: the paging state and the page split's tables, written at
// every page step so the page run can be taken up again after a restart. Fixed layout of
// 8,432 bytes, little-endian.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "platform/binio.h"
#include "platform/files.h"

namespace {
constexpr size_t kPageposBytes = 8432;
}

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

int Cengine::read_pagepos() {
    std::string data;
    const std::string path = m_log_dir + "pagepos.dat";
    vorn::ReadResult rr = vorn::read_file(path, &data, kPageposBytes + 1);
    if (rr == vorn::ReadResult::missing) return 1;
    // Everything is read into a copy and checked whole: a damaged file changes nothing.
    vorn::ByteReader r(data);
    int32_t version = 0, now = 0, split = 0, count = 0;
    double step = 0, prev = 0;
    double pos[kMaxPages];
    int plines[kMaxPages];
    int beams[4][kMaxPages];
    bool ok = rr == vorn::ReadResult::ok && data.size() == kPageposBytes && r.i32(&version) && version == 1 &&
              r.i32(&now) && r.f64(&step) && r.f64(&prev) && r.i32(&split) && r.i32(&count) &&
              r.f64(pos, kMaxPages) && r.i32(plines, kMaxPages) && now >= -1 && now < kMaxPages && count >= 0 &&
              count <= kMaxPages;
    for (auto& b : beams) ok = ok && r.i32(b, kMaxPages);
    // Page positions are lengths on the table: a value that is no number is damage too.
    ok = ok && std::isfinite(step) && std::isfinite(prev) &&
         std::all_of(pos, pos + kMaxPages, [](double v) { return std::isfinite(v); });
    if (!ok) {
        message(("page position file is damaged: " + path).c_str(), ("分页信息文件损坏: " + path).c_str());
        return 2;
    }
    m_now_page = now;
    m_page_step = step;
    m_prev_page_end = prev;
    m_split_done = split;
    m_page_count = count;
    std::copy(pos, pos + kMaxPages, m_page_pos);
    std::copy(plines, plines + kMaxPages, m_page_plines);
    for (int b = 0; b < 4; ++b) std::copy(beams[b], beams[b] + kMaxPages, m_beam_plines[b]);
    return 0;
}
