// The text batch file: records "F=name N=count G=gap" ended by a line feed or ';' name DXF or
// PLT files of the projector folder; each is added beside the drawing and its piece repeated
// until count pieces stand, stacked along Y and continued in a new column.
#include <climits>
#include <string>

#include "engine/engine.h"
#include "import/frame.h"
#include "platform/text.h"
#include "platform/text_stream.h"

namespace {

// Decimal digits from the stream, saturating at INT_MAX; *next is the byte after them.
int read_number(vorn::TextStream& in, int* next) {
    long long v = 0;
    int c = in.get();
    while (c >= '0' && c <= '9') {
        v = v * 10 + (c - '0');
        if (v > INT_MAX) v = INT_MAX;
        c = in.get();
    }
    *next = c;
    return static_cast<int>(v);
}

bool ends_name(int c) { return c < 0 || c == '\r' || c == ' ' || c == ',' || c == ';' || c == '\n'; }

}  // namespace

int Cengine::run_txt_batch(const std::string& path) {
    vorn::TextStream in;
    if (int rc = vorn::open_text(path, &in)) {
        vorn::open_failed_message(*this, path);
        return rc;
    }
    std::string name;  // as the file holds it, in the system code page
    int count = 0, gap = 0;
    auto carry_out = [&] {
        if (count < 2 || name.empty()) return;
        if (count > kMaxBatchPieces) return;
        const std::string full = vorn::join_path(m_projector_dir, vorn::gbk_to_utf8(name));
        m_add_file = 1;
        m_add_file_gap = gap;
        const std::string ending = name.size() >= 3 ? name.substr(name.size() - 3) : name;
        const int before = piece_count();
        int rc = -2;
        if (vorn::iequals(ending, "dxf")) rc = read_dxf(full);
        else if (vorn::iequals(ending, "plt")) rc = read_hpgl(full, 0);
        // Only a piece this read added is repeated, never an older one.
        if (rc != 0 || piece_count() <= before) return;
        Cpiece& p = *m_pieces.back();
        clear_selection();
        p.select(1);
        p.calc_box(1);
        const double y0 = p.min_y, w = p.max_x - p.min_x, h = p.max_y - p.min_y, g = gap;
        double c = y0;
        for (int k = 1; k < count; ++k) {
            if (m_work_y > c + 2 * h + g) {
                copy_here(0, h + g, 0);
                c += h + g;
            } else {
                copy_here(w + g, y0 - c, 0);
                c = y0;
            }
        }
    };

    int c = in.get();
    while (c >= 0) {
        if (c == 'F' || c == 'N' || c == 'G') {
            const int field = c;
            c = in.get();
            if (c != '=') {
                // The byte after a lone letter is passed over too, unless it ends the record.
                if (c != '\n' && c != ';' && c >= 0) c = in.get();
                continue;
            }
            if (field == 'F') {
                name.clear();
                c = in.get();
                while (!ends_name(c)) {
                    name += static_cast<char>(c);
                    c = in.get();
                }
            } else if (field == 'N') {
                count = read_number(in, &c);
            } else {
                gap = read_number(in, &c);
            }
            continue;
        }
        if (c == '\n' || c == ';') {
            carry_out();
            name.clear();
            count = gap = 0;
        }
        c = in.get();
    }

    if (m_pending_edit) {
        reset_draw_state();
        update_extents(1);
        if (m_sync_projector) write_spool_arr();
        m_pending_edit = 0;
    }
    return 0;
}
