// Offset operations of the drawing: selected polylines moved sideways, pieces offset as
// polygons (in, out, concentric copies) and offset by pen. The per-polyline and per-piece
// offsets they call are in src/geometry/offset.cpp.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

constexpr double kOffsetNear = 0.03;  // near points removed around a piece offset
constexpr double kLeastSideOffset = 3e-4;

bool treated(const Cpline& pl, int only_selected) { return pl.sp > 1 && (!only_selected || pl.selected); }

bool has_selected(const Cpiece& p) {
    return std::any_of(p.plines.begin(), p.plines.end(), [](const auto& pl) { return pl->selected != 0; });
}

using Pieces = std::vector<std::unique_ptr<Cpiece>>;

// The list made again in one pass: before[i] goes in before piece i, after[i] after it, and
// the pieces doomed marks go. Inserting and removing one at a time would move the rest of the
// list each time.
void splice(Cengine& e, std::vector<Pieces>& before, std::vector<Pieces>& after, const std::vector<char>& doomed) {
    size_t total = e.m_pieces.size();
    for (size_t i = 0; i < e.m_pieces.size(); ++i) total += before[i].size() + after[i].size();
    Pieces list, gone;
    list.reserve(total);
    for (size_t i = 0; i < e.m_pieces.size(); ++i) {
        for (auto& p : before[i]) list.push_back(std::move(p));
        (doomed[i] ? gone : list).push_back(std::move(e.m_pieces[i]));
        for (auto& p : after[i]) list.push_back(std::move(p));
    }
    e.m_pieces.swap(list);
}

// The same, the edit opened and the send lists (which may point into doomed pieces) dropped
// first.
void rebuild_list(Cengine& e, std::vector<Pieces>& before, std::vector<Pieces>& after, const std::vector<char>& doomed) {
    if (std::find(doomed.begin(), doomed.end(), 1) != doomed.end()) {
        e.begin_edit(1);
        e.drop_head_lists();
    }
    splice(e, before, after, doomed);
}

// A result piece as a copy of it would go into the drawing (empty polylines left out, a lone
// point doubled, every box made anew, edits opened), without the copy; nothing when it holds
// no point.
std::unique_ptr<Cpiece> settled(Cengine& e, std::unique_ptr<Cpiece> r) {
    if (r->count_points() == 0) return nullptr;
    e.begin_edit(1);
    std::erase_if(r->plines, [](const auto& pl) { return pl->points.empty(); });
    for (auto& pl : r->plines) {
        e.begin_edit(1);
        if (pl->count() == 1) {
            const Cpt p = pl->points[0];
            pl->add_pt(p);
        }
        pl->calc_box(1);
    }
    r->calc_box(1);
    return r;
}

}  // namespace

namespace {

int offset_selected(Cengine& e, double d, bool left) {
    if (!(d >= kLeastSideOffset)) return 0;  // also a distance that is no number
    int done = 0;
    const size_t n = e.m_pieces.size();
    std::vector<Pieces> before(n), after(n);
    for (size_t i = 0; i < n; ++i) {
        Cpiece& p = *e.m_pieces[i];
        for (int j = 0; j < p.count(); ++j) {
            Cpline& pl = p.at(j);
            if (!pl.selected) continue;
            Cpline copy = pl;
            // A line that could not move leaves no reference copy beside itself.
            if ((left ? pl.offset_left(d) : pl.offset_right(d)) != 0) continue;
            copy.selected = 0;
            copy.sp = 0;
            e.begin_edit(1);
            before[i].push_back(std::make_unique<Cpiece>(copy));
            done = 1;
        }
    }
    if (done) rebuild_list(e, before, after, std::vector<char>(n, 0));
    return done;
}

}  // namespace

int Cengine::offset_left(double d) { return offset_selected(*this, d, true); }

int Cengine::offset_right(double d) { return offset_selected(*this, d, false); }

int Cengine::insert_piece(int index, Cpiece& piece) {
    if (piece.count_points() == 0) return 1;
    if (index < 0 || index > piece_count()) return 1;  // a caller's error changes nothing
    begin_edit(1);
    m_pieces.insert(m_pieces.begin() + index, std::make_unique<Cpiece>(piece));
    piece.clear();
    return 0;
}

int Cengine::offset_pieces(double d, int end_type, int join_type, int keep, int only_selected, int result_mode,
                           int pen, int as_one, int copies) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this, kGeometryVertexWork);
    if (!(std::fabs(d) >= 0.03) || !std::isfinite(d)) return 0;
    if (as_one == 1) {
        // One input from the whole drawing: a coordinate that is no number refuses it all
        // before the near points go.
        for (const auto& p : m_pieces)
            for (const auto& pl : p->plines)
                if (treated(*pl, only_selected) && !pl->all_finite()) return 0;
    }
    del_near_points(kOffsetNear);
    if (as_one != 0 && as_one != 1) return 0;

    if (as_one == 1) {
        Cpiece in;
        for (const auto& p : m_pieces)
            for (const auto& pl : p->plines)
                if (treated(*pl, only_selected)) in.plines.push_back(std::make_unique<Cpline>(*pl));
        if (in.plines.empty()) return 0;
        Cpiece out;
        if (out.offset_closed(in, d, end_type, join_type, result_mode, pen) == 0) return 0;
        out.delete_near(kOffsetNear);
        add_piece(out);
        if (keep == 1) {
            for (auto& p : m_pieces) p->set_selected_sp(0);
            clear_selection();
        } else if (keep == 2) {
            delete_selected();
        }
        return 1;
    }

    const int n = std::max(copies, 1);
    // Each step offsets its own piece into its own result; the merges insert the results and
    // apply `keep` in list order, so the list is walked as one loop walks it.
    std::vector<Cpiece*> work;
    work.reserve(m_pieces.size());
    for (const auto& p : m_pieces) work.push_back(p.get());
    std::vector<std::unique_ptr<Cpiece>> results(work.size());
    auto step = [&](int k) {
        Cpiece& p = *work[k];
        if (only_selected && !has_selected(p)) return;
        Cpline* largest = nullptr;
        double largest_area = 0;
        bool finite = true;
        for (auto& pl : p.plines) {
            if (!treated(*pl, only_selected)) continue;
            if (!pl->all_finite()) finite = false;
            pl->calc_box(1);
            double area = (pl->max_x - pl->min_x) * (pl->max_y - pl->min_y);
            if (!largest || area > largest_area) largest = pl.get(), largest_area = area;
        }
        if (!largest || !finite || largest->points.empty()) return;  // a piece holding no number is passed over
        const Cpt start = largest->points.front();
        Cpiece in;
        for (auto& pl : p.plines) {
            if (!treated(*pl, only_selected)) continue;
            if (pl.get() != largest) pl->start_nearest_to(start.x, start.y);
            in.plines.push_back(std::make_unique<Cpline>(*pl));
        }

        auto r = std::make_unique<Cpiece>();
        for (int c = 1; c <= n; ++c)
            if (r->offset_closed(in, c * d, end_type, join_type, result_mode, pen) == 0) break;
        if (r->plines.empty()) return;  // the first offset gave nothing: the piece stays
        if (keep == 0 && copies > 1)
            for (auto& pl : p.plines)
                if (treated(*pl, only_selected)) r->plines.push_back(std::make_unique<Cpline>(*pl));
        r->delete_near(kOffsetNear);
        r->start_nearest_to(start.x, start.y);
        if (copies > 1) {
            r->sort_inner(4, m_sort_weight, 0);
            r->penup_to_pendown();
            r->sort_inner(4, m_sort_weight, 0);
        }
        r->outer_first = p.outer_first;
        results[k] = std::move(r);
    };
    // Each result goes in after its piece in one rebuild of the list at the end: put in one at a
    // time, each moved the rest of the list along (a serial cost that grew with the square of
    // the pieces) and was copied whole.
    int made_any = 0;
    std::vector<Pieces> none(work.size()), after(work.size());
    std::vector<char> doomed(work.size(), 0);
    auto merge = [&](int k) {
        if (!results[k]) return;
        made_any = 1;
        Cpiece& p = *work[k];
        if (auto r = settled(*this, std::move(results[k]))) after[k].push_back(std::move(r));
        if (keep == 1) {
            p.set_selected_sp(0);
            p.unselect_all();
        } else if (keep == 2 || (keep == 0 && copies > 1)) {
            p.delete_selected();
            if (p.plines.empty()) {
                begin_edit(1);
                drop_head_lists();
                doomed[k] = 1;
            }
        }
    };
    run_piece_steps(*this, static_cast<int>(work.size()), step, merge);
    if (made_any) splice(*this, none, after, doomed);
    return made_any;
}

namespace {

// Outlines of the pen turned one way and the inner lines of its pieces the other: clockwise
// = 1 makes outlines clockwise and inner lines anticlockwise (types 4 and 6), 0 the reverse.
void orient_pen(Cengine& e, int pen, bool outlines_clockwise) {
    e.make_piece();
    e.clear_selection();
    e.select_closed_outlines(0);
    e.m_refine_select = 1;
    e.select_by_pen(pen, -1, -1);
    e.m_refine_select = 1;
    outlines_clockwise ? e.select_anticlockwise(0) : e.select_clockwise(0);
    e.reverse_selected();
    e.clear_selection();
    e.select_by_pen(pen, -1, -1);
    e.m_refine_select = 1;
    e.select_inner_lines(0, 0, 10000, 1, 9, 0);
    e.m_refine_select = 1;
    outlines_clockwise ? e.select_clockwise(0) : e.select_anticlockwise(0);
    e.reverse_selected();
    e.clear_selection();
    e.select_by_pen(pen, -1, -1);
}

}  // namespace

int Cengine::offset_eccentric(int type) {
    if (m_pen_offset_done == 1) {
        message("already done,please reopen graph",
                "已经补偿过了,要在信息菜单里面清除标志,或者重新打开图形,或者点新建清除图形,重新来");
        return 0;
    }
    int pens[3];
    for (int k = 0; k < 3; ++k) pens[k] = m_pen_offset_sp[k] < 1 ? 0 : m_pen_offset_sp[k];
    if (pens[1] == pens[0]) pens[1] = 0;
    if (pens[2] == pens[0] || pens[2] == pens[1]) pens[2] = 0;
    for (int k = 0; k < 3; ++k) {
        const double d = m_pen_offset_dist[k];
        if (!pens[k] || !(d >= kLeastSideOffset) || !std::isfinite(d)) continue;
        clear_selection();
        select_by_pen(pens[k], -1, -1);
        if (count_selected_plines(0) == 0) continue;
        if (type == 1) {
            offset_left(d);
        } else if (type == 2) {
            offset_right(d);
        } else if (type >= 3 && type <= 6) {
            orient_pen(*this, pens[k], type == 4 || type == 6);
            offset_pieces(type >= 5 ? -d : d, 0, 2, 1, 1, 0, 0, 0, 0);
        }
        if (m_pen_offset_clean) del_near_points(m_near_dist / 2);
        m_pen_offset_done = 1;
    }
    return 0;
}
