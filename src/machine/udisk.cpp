// The U-disk job file "ufile_%d.ufl": one head's job as 20-byte point records, then the beam
// split value and the page table. A paged job rewrites it at every page with all pages so far.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "machine/outputs.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {
constexpr size_t kUflRecord = 20;
}

int Cengine::write_ufl(int only_selected, int head, int file_number) {
    if (m_pieces.empty()) {
        message("the drawing is empty", "没图形");
        return -1;
    }
    if (!drawing_writable(*this)) return 1;
    update_extents(1);
    const bool single = !m_paging_on || m_one_page_send || m_mark_mode;
    if (m_beams > 1 || single) build_send_lists(only_selected, head);
    else collect_send_list(only_selected, head);
    const std::vector<Cpline*>& list = m_head_lists[static_cast<size_t>(2 * (head >= 2 && head <= 4 ? head : 1) - 1)];
    if (list.empty()) {
        message("have no graph", "幅面范围内没有图形");
        return 1;
    }
    if (m_first_page || single) {
        m_ufl_fill = 0;
        m_ufl_points.clear();
        m_ufl_page_ends.clear();
        m_ufl_page_pos.clear();
    }
    const int start_fill = m_ufl_fill;
    vorn::ByteWriter w;
    w.data().swap(m_ufl_points);
    for (const Cpline* pl : list) {
        if (pl->sp == 0) continue;
        for (size_t j = 0; j < pl->points.size(); ++j) {
            w.u8(j == 0 ? 0 : 1);
            w.u8(static_cast<uint8_t>(pl->sp & 0xFF));
            w.u16(0);
            w.f32(static_cast<float>(pl->points[j].x));
            w.f32(static_cast<float>(pl->points[j].y));
            w.f32(0.0f);
            w.f32(1.0f);
            if (++m_ufl_fill > kUflMaxPoints - 1) {
                // This page is taken back, so a later try starts from the pages before it.
                m_ufl_fill = start_fill;
                w.data().resize(static_cast<size_t>(start_fill) * kUflRecord);
                w.data().swap(m_ufl_points);
                message("too much points > 800000", "图形点数太多,超过控制器容量80万个点");
                return 1;
            }
        }
    }
    w.data().swap(m_ufl_points);

    const double P = m_page_step - m_close_to_axis * m_origin_x;
    auto add_page = [&](double pos) {
        if (static_cast<int>(m_ufl_page_ends.size()) >= kMaxPages) return;
        m_ufl_page_ends.push_back(m_ufl_fill);
        m_ufl_page_pos.push_back(pos);
    };
    if (m_paging_on && !m_last_page && !single) {
        add_page(P);  // an intermediate page: the count stays until the last page
    } else {
        // Two beams with two heads on each carry the split; every other layout (four heads
        // included) is refreshed the same way without it.
        const bool split_beams = m_beams == 1 || m_beams == 3;
        m_ufl_split = split_beams ? std::max(m_beam_split - m_split_base, 0.0) : 0.0;
        m_ufl_count = m_ufl_fill;
        if (m_paging_on) add_page(split_beams ? std::max(P, 0.0) : P);
        else m_ufl_page_ends.clear(), m_ufl_page_pos.clear();
    }

    vorn::ByteWriter f;
    const size_t n = std::min(static_cast<size_t>(m_ufl_count), m_ufl_points.size() / kUflRecord);
    f.i32(1);
    f.i32(static_cast<int32_t>(n));
    f.bytes(m_ufl_points.data(), n * kUflRecord);
    f.f64(m_ufl_split);
    f.f64(0.0);
    f.i32(0);
    const int m = static_cast<int>(m_ufl_page_ends.size());
    f.i32(m);
    if (m > 0) {
        f.i32(m_ufl_page_ends.data(), m);
        f.f64(m_ufl_page_pos.data(), m);
    }
    const std::string path = vorn::join_path(m_usb_dir, vorn::c_format("ufile_%d.ufl", file_number));
    return vorn::write_file_atomic(path, f.data()) ? 0 : 2;
}
