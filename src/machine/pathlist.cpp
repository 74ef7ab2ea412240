// The path list (Cengine::m_lines) every file output is made from: one Cline per pen-up move
// or chord, built from the pieces for the whole drawing, for printing or for one projector
// zone, and its summary by group (Cengine::m_groups). The join that normalises it is in
// src/operations/linking.cpp.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "geometry/path_group.h"

namespace {

constexpr int kOutlineColors = 21;  // colour codes 1..21 of a piece outline for the projector

// The colour code a reader stored in a polyline's tag, bytes b0 (lowest) to b3.
int tag_color(Cengine& e, int32_t tag) {
    const uint32_t t = static_cast<uint32_t>(tag);
    return e.pen_from_code(t & 255, (t >> 8) & 255, (t >> 16) & 255, (t >> 24) & 255);
}

struct Emitter {
    std::vector<Cline>& out;
    double prev_x = 0, prev_y = 0;
    int group = 0;

    void record(int g, int kind, int pen, double x0, double y0, double x1, double y1) {
        Cline c;
        c.group = g, c.kind = kind, c.pen = pen;
        c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
        out.push_back(c);
    }
    // One pass: a move to point 0 (group g), then the chords (group g + 1). A polyline without
    // points has nowhere to move to and is left out.
    void pass(const Cpline& pl, int pen, int kind, int g_move, int g_cut, double dx = 0, double dy = 0) {
        const auto& p = pl.points;
        record(g_move, 0, pen, prev_x + dx, prev_y + dy, p[0].x + dx, p[0].y + dy);
        for (size_t i = 1; i < p.size(); ++i)
            record(g_cut, kind, pen, p[i - 1].x + dx, p[i - 1].y + dy, p[i].x + dx, p[i].y + dy);
        prev_x = p.back().x, prev_y = p.back().y;
    }
    void numbered_pass(const Cpline& pl, int pen, int kind, double dx = 0, double dy = 0) {
        pass(pl, pen, kind, group, group + 1, dx, dy);
        group += 2;
    }
};

bool is_outline_piece(Cpiece& p) { return p.outer_first == 1 || (p.count() == 1 && p.at(0).is_closed(1)); }

}  // namespace

int Cengine::build_path_list(int mode, int zone) {
    std::vector<Cline>().swap(m_lines);
    update_extents(1);
    Emitter em{m_lines};
    if (mode == 1) {
        bool paged = m_paging_on && m_page_step > 0.1;
        for (int i = 0; i < piece_count(); ++i) {
            if (!piece_in_work_area(i) || (paged && !piece_in_page(i))) continue;
            Cpiece& p = *m_pieces[i];
            for (int k = p.count() - 1; k >= 0; --k)
                if (p.at(k).sp == 1 && p.at(k).count() > 0) em.pass(p.at(k), 1, 1, i, i);
        }
        group_bounds(0, 1);
        return 0;
    }
    if (mode == 2) {
        int k = zone < 1 ? 1 : zone;
        for (int i = 0; i < piece_count(); ++i) {
            if (!piece_in_zone(i, k)) continue;
            Cpiece& p = *m_pieces[i];
            bool outline = is_outline_piece(p);
            for (int j = 0; j < p.count(); ++j) {
                const Cpline& pl = p.at(j);
                if (pl.count() == 0) continue;
                int pen = pl.sp;
                int t = j == 0 && outline ? tag_color(theEngine, pl.tag) : 0;
                if (t >= 1 && t <= kOutlineColors) pen += 100 * t;
                bool sel = pl.selected == 1;
                em.numbered_pass(pl, pen, sel ? 2 : 1);
                // The drag copy starts from the pass's own end, displaced like the copy.
                if (m_drag_active && sel) em.numbered_pass(pl, pl.sp, 3, m_drag_dx, m_drag_dy);
            }
        }
        if (k < 20) {
            double zx = m_zone_x1[k], zy = m_zone_y1[k];
            for (Cline& c : m_lines) c.x0 -= zx, c.x1 -= zx, c.y0 -= zy, c.y1 -= zy;
        }
        if (!m_lines.empty()) m_lines.front().x0 = m_lines.front().y0 = 0;
        return 0;
    }
    for (auto& pp : m_pieces) {
        Cpiece& p = *pp;
        for (int k = p.count() - 1; k >= 0; --k) {
            const Cpline& pl = p.at(k);
            if (pl.count() == 0) continue;
            if (pl.sp != 9) {
                em.numbered_pass(pl, pl.sp, 1);
                continue;
            }
            for (int tool : m_reserved_ints_25)  // the pen-9 expansion table
                if (tool != 0) em.numbered_pass(pl, tool, 1);
        }
    }
    group_bounds(0, 0);
    return 0;
}

int Cengine::group_bounds(int ignored, int keep) {
    (void)ignored;
    if (m_lines.empty()) return -100;
    if (keep == 0) join_lines();
    m_groups.clear();
    if (m_lines.empty()) return -100;
    constexpr double start = 100000;
    Cgroup run;
    double x0 = start, y0 = start, x1 = -start, y1 = -start;
    auto close_run = [&](const Cline& last) {
        run.group = last.group, run.kind = last.kind, run.pen = last.pen;
        run.x1 = last.x1, run.y1 = last.y1;
        run.min_x = x0, run.min_y = y0, run.max_x = x1, run.max_y = y1;
        m_groups.push_back(run);
    };
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Cline& c = m_lines[i];
        if (c.group < 0) message("group number error", "group number error");
        x0 = std::min(x0, c.x0), y0 = std::min(y0, c.y0), x1 = std::max(x1, c.x0), y1 = std::max(y1, c.y0);
        if (i == 0 || c.group != m_lines[i - 1].group) {
            if (i > 0) close_run(m_lines[i - 1]);
            run.x0 = c.x0, run.y0 = c.y0;
            x0 = x1 = c.x0, y0 = y1 = c.y0;
        }
    }
    const Cline& last = m_lines.back();
    x0 = std::min(x0, last.x1), y0 = std::min(y0, last.y1), x1 = std::max(x1, last.x1), y1 = std::max(y1, last.y1);
    close_run(last);
    return 0;
}
