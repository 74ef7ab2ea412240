// The projector spool files: the path list of each projector's zone ("prf%03d.arr") after
// every change of the drawing, and the mouse cursor ("cursor%03d.cur") while the operator
// works. Each projector shows the newest file of its own folder.
#include "engine/engine.h"
#include "geometry/cline.h"
#include "machine/outputs.h"
#include "platform/binio.h"
#include "platform/files.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/write_report.h"

namespace {

// Names cycle 1..99, then 0; the projectors get a moment to take the last file before the
// numbers start again.
int advance(int& counter) {
    if (counter >= 0 && counter <= 98) return ++counter;
    vorn::sleep_ms(250);
    return counter = 0;
}

std::string projector_folder(const Cengine& e, int k) {
    return vorn::join_path(e.m_projector_dir, std::string(1, static_cast<char>('0' + k))) + "/";
}

}  // namespace

int Cengine::write_spool_arr() {
    const std::string name = vorn::c_format("prf%03d.arr", advance(m_spool_counter));
    for (int k = 1; k <= m_projector_count; ++k) {
        build_path_list(2, k);
        if (!lines_writable(*this, m_lines)) return 1;
        vorn::write_file_reported(projector_folder(*this, k) + name, arr_bytes(m_lines));  // skipped when it fails
    }
    return 0;
}

int Cengine::write_spool_cursor() {
    const std::string name = vorn::c_format("cursor%03d.cur", advance(m_cursor_counter));
    for (int k = 1; k <= m_projector_count; ++k) {
        const double zx = k < 20 ? m_zone_x1[k] : 0, zy = k < 20 ? m_zone_y1[k] : 0;
        vorn::ByteWriter w;
        w.i32(1);
        w.f64(m_cursor_pt[0] - zx);
        w.f64(m_cursor_pt[1] - zy);
        w.i32(m_cursor_kind);
        w.f64(m_cursor_pt2[0] - zx);
        w.f64(m_cursor_pt2[1] - zy);
        vorn::write_file_reported(projector_folder(*this, k) + name, w.data());
    }
    return 0;
}
