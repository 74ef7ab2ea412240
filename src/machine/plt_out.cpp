// HPGL-style text: the PLT file of the path list (export and print jobs) and the plotter text
// of head 1's send list that a USB send hands to the machine, 40 plotter units per mm.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "machine/outputs.h"
#include "platform/files.h"
#include "platform/text.h"

namespace {

// Turns millimetre geometry into two kinds of text. write_plt and hpgl_save_text write one command
// per line from path records, sharing move_text. build_plotter_text writes a compact stream from
// head 1's polylines and gathers it in m_usb_job, page after page, so the pages of a run must be
// built in order, from the first to the last. write_plt has coordinates tested for finiteness
// before any text is formed.
constexpr double kUnits = 40.0;
constexpr const char* kPltHead = "IN;\nPU;\nSP1;\n";
constexpr const char* kPltTail = "PU;\nSP0;\nPG;\n";
constexpr size_t kLabelBytes = 2000;

std::string move_text(const Cline& c, bool two_decimals) {
    const char* fmt = c.kind != 0 ? (two_decimals ? "PD%.2f,%.2f;\n" : "PD%.0f,%.0f;\n")
                                  : (two_decimals ? "PU%.2f,%.2f;\n" : "PU%.0f,%.0f;\n");
    // Only the end point is written, as the pen already stands at the start: an x1 of 12.5 gives
    // 500.
    return vorn::c_format(fmt, c.x1 * kUnits, c.y1 * kUnits);
}

// The moves of every record, with an "SP" line wherever the pen changes (pen 1 to start).
void append_moves(std::string& text, const std::vector<Cline>& lines, bool two_decimals) {
    // Matches the SP1 in both file headers, so a list that uses only pen 1 gets no further SP
    // line.
    int pen = 1;
    for (const Cline& c : lines) {
        if (c.pen != pen) {
            text += vorn::c_format("SP%d;\n", c.pen);
            pen = c.pen;
        }
        text += move_text(c, two_decimals);
    }
}

}  // namespace

std::string hpgl_save_text(const std::vector<Cline>& lines, bool two_decimals) {
    std::string text = "IN;\nSP1;\nPU;\n";
    append_moves(text, lines, two_decimals);
    return text + kPltTail;
}

int Cengine::write_plt(const std::string& path, int print) {
    if (m_lines.empty() && m_remarks.empty()) return -1;
    if (!lines_writable(*this, m_lines)) return 1;
    // Remarks are tested only for a print, because the export branch does not write them.
    if (print) {
        for (const Cremark& r : m_remarks)
            if (!std::isfinite(r.x) || !std::isfinite(r.y)) {
                message("graph data error", "图形数据错误");
                return 1;
            }
    }
    std::string text = kPltHead;
    if (!print) {
        append_moves(text, m_lines, m_special_mode == kSpecialPltTwoDecimals);
        text += kPltTail;
        return vorn::write_file_atomic(path, text) ? 0 : 2;
    }
    const bool split = m_print_type == 0 && (m_work_x >= 5400 || m_work_y >= 2600);
    std::string base = path;
    if (split) {
        size_t at = path.find(".plt");
        // The base loses its extension so that a number can follow: "job.plt" gives "job_0.plt",
        // and so on.
        if (at != std::string::npos) base = path.substr(0, at);
    }
    for (const Cremark& r : m_remarks) {
        text += vorn::c_format("PU%.0f,%.0f;\n", r.x * kUnits, r.y * kUnits);
        std::string label = vorn::utf8_to_gbk(r.text);
        // The limit applies after conversion, so it counts GBK bytes and not characters.
        if (label.size() > kLabelBytes) label.resize(kLabelBytes);
        // DT makes "#" the label terminator, which the closing "#" then uses.
        text += "DT#;\nLB" + label + "#\n";
    }
    int file = 0;
    bool cut_since_start = false;
    int group = m_lines.empty() ? 0 : m_lines.front().group;
    for (const Cline& c : m_lines) {
        if (c.pen != 1) continue;
        if (split && c.group != group) {
            // A group change starts a new file only after a cut. Where a move and its chords carry
            // different group numbers, this keeps them together.
            if (cut_since_start) {
                if (!vorn::write_file_atomic(base + vorn::c_format("_%d.plt", file), text + kPltTail)) return 2;
                ++file;
                text = kPltHead;
                cut_since_start = false;
            }
            group = c.group;
        }
        text += move_text(c, false);
        if (c.kind != 0) cut_since_start = true;
    }
    text += kPltTail;
    // The "e" marks the last file of a split: three groups with cuts give _0, _1 and _2e. A failed
    // write returns 2 and leaves the earlier files in place.
    const std::string last = split ? base + vorn::c_format("_%de.plt", file) : path;
    return vorn::write_file_atomic(last, text) ? 0 : 2;
}

int Cengine::build_plotter_text(int dialect) {
    (void)dialect;  // the one dialect the machines take
    if (m_pieces.empty()) {
        message("the drawing is empty", "没图形");
        return 255;
    }
    update_extents(1);
    const bool whole = m_beams > 1 || !m_paging_on || m_one_page_send || m_mark_mode;
    if (whole) build_send_lists(0, 1);
    else collect_send_list(0, 1);
    const std::vector<Cpline*>& list = m_head_lists[1];
    if (list.empty()) {
        message("have no graph", "幅面范围内没有图形");
        return 1;
    }
    std::string t;
    // A job of one page, or the first page of a run, starts the text afresh; later pages add to it
    // without a second VM1.
    if (m_first_page || !m_paging_on || m_one_page_send || m_mark_mode) {
        m_usb_job.clear();
        t = "VM1;S#0;PU0,0;";
    }
    // The smaller of drawing and bed: an extent of 1500 on a bed of 1000 gives 40000.
    t += vorn::c_format("I%.0f,%.0f;", std::min(m_ext_max_x, double(m_work_x)) * kUnits,
                        std::min(m_ext_max_y, double(m_work_y)) * kUnits);
    t += "PU0,0;PD0,0,60,0;";
    int pen = 1;
    for (const Cpline* pl : list) {
        // Skipping polylines without points also keeps the p[0] below valid.
        if (pl->sp == 0 || pl->points.empty()) continue;
        if (pl->sp != pen) {
            // Pens are numbered from 0 here, so pen 3 becomes S#2; the opening S#0 agrees with pen
            // starting at 1.
            t += vorn::c_format("S#%d;", pl->sp - 1);
            pen = pl->sp;
        }
        const auto& p = pl->points;
        t += vorn::c_format("PU%.0f,%.0f;", p[0].x * kUnits, p[0].y * kUnits);
        // Repeating the first point gives PD a coordinate pair even for a polyline of one point;
        // the others follow after commas.
        t += vorn::c_format("PD%.0f,%.0f", p[0].x * kUnits, p[0].y * kUnits);
        for (size_t i = 1; i < p.size(); ++i) t += vorn::c_format(",%.0f,%.0f", p[i].x * kUnits, p[i].y * kUnits);
        t += ";";
    }
    // GR carries the step less m_origin_x: a step of 800 with an origin of 50 gives PU32000,0 and
    // GR30000.
    if (m_beams == 0 || m_beams == 2) {
        if (m_paging_on)
            t += vorn::c_format("PU%.0f,0;@;GR%.0f;", m_page_step * kUnits, (m_page_step - m_origin_x) * kUnits);
        else
            t += m_vm_return_home ? "PU0,0;@;" : "@;";
    }
    // Mirrors the opening condition with the last page in place of the first, so a run gets one
    // VM0 at its end.
    if (m_last_page || !m_paging_on || m_one_page_send || m_mark_mode) t += "VM0; ";
    m_usb_job += t;
    return 0;
}
