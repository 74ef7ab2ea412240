// Break operations over the whole drawing: at pen-up corners, outward turns and vertices (the
// per-piece steps), at page lines, the work-area edge, registration marks and half width, and
// where polylines cross or touch each other.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/drawing_walk.h"
#include "geometry/geom.h"
#include "geometry/line_breaking.h"
#include "geometry/path_group.h"
#include "platform/text.h"
#include "platform/work.h"

namespace {

constexpr double kMarkMaxWidth = 25;  // a pen-7 shape wider than this is no registration mark
constexpr double kMarkSame = 6;       // marks whose left edges lie this close give one position
constexpr double kCrossTol = 1e-7;
constexpr double kMaxPagesTravelled = 1 << 15;  // beside one a vertex of the drawing

double sq_dist(const Cpt& a, double x, double y) { return (a.x - x) * (a.x - x) + (a.y - y) * (a.y - y); }

// The registration mark positions: the left edge minus 1 of every pen-7 polyline, marks close
// together merged into the leftmost. The list grows as needed: a sheet may carry any number.
// false when a pen-7 shape is too wide to be a mark.
bool collect_marks(Cengine& e, std::vector<double>& marks) {
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *e.m_pieces[i];
        for (int k = p.count() - 1; k >= 0; --k) {
            Cpline& pl = p.at(k);
            if (pl.sp != 7 || pl.points.empty() || !pl.all_finite()) continue;
            pl.calc_box(1);
            if (pl.max_x - pl.min_x > kMarkMaxWidth) return false;
            auto near = std::find_if(marks.begin(), marks.end(),
                                     [&](double m) { return std::fabs(m - pl.min_x) < kMarkSame; });
            if (near == marks.end())
                marks.push_back(pl.min_x - 1);
            else
                *near = std::min(*near, pl.min_x - 1);
        }
    }
    return true;
}

// x at 54 % of a box's width from its left edge.
double half_break_x(double min_x, double max_x) { return (54 * max_x + 46 * min_x) / 100; }

// Splits a at segment k by the point (x, y) into s (vertices 0..k, the last moved to the
// point) and a (vertices k-1.., the first moved to it); at_vertex splits at vertex k itself.
void split_for_cross(Cpline& a, Cpline& s, int k, double x, double y, bool at_vertex) {
    const int n = a.count();
    if (k + 1 < n) s.remove_points(k + 1, n - k - 1);
    if (at_vertex) {
        a.remove_points(0, k);
        return;
    }
    s.set_point_xy(k, x, y);
    if (k > 1) a.remove_points(0, k - 1);
    a.set_point_xy(0, x, y);
}

// Every polyline of p but the first as a piece of its own, in the order they stand in front of
// p: the last polyline first. p keeps its first polyline. With boxes_known the boxes of p's
// polylines are up to date and the parts keep them.
std::vector<std::unique_ptr<Cpiece>> split_off(Cpiece& p, bool boxes_known) {
    theEngine.begin_edit(1);
    std::vector<std::unique_ptr<Cpiece>> parts;
    parts.reserve(p.count() - 1);
    for (int j = p.count() - 1; j >= 1; --j)
        if (!p.at(j).points.empty()) parts.push_back(piece_taking(p.at(j), boxes_known));
    p.plines.erase(p.plines.begin() + 1, p.plines.end());
    p.box_dirty = 1;
    p.outer_first = 0;
    return parts;
}

// How far the polylines of one piece travel along x at most, added to travel, from their boxes
// alone (no segment travels further than its polyline's box is wide): read in the time of the
// polylines, not of their vertices. The boxes must be up to date.
void add_travel_at_most(const Cpiece& p, double& travel) {
    for (const auto& pl : p.plines)
        if (pl->count() > 1) travel += (pl->count() - 1) * (pl->max_x - pl->min_x);
}

double pages_travelled_at_most(const Cengine& e, double h) {
    double travel = 0;
    for (const auto& p : e.m_pieces) add_travel_at_most(*p, travel);
    return travel / h;
}

// How far the finite polylines of the drawing travel along x, in pages of h (an arc by the
// width of its box): a page line cuts a segment only where it travels across it, so the cuts
// number at most this and a few for each segment's ends.
double pages_travelled(const Cengine& e, double h) {
    double travel = 0;
    for (const auto& p : e.m_pieces)
        for (const auto& pl : p->plines) {
            if (!pl->all_finite()) continue;
            const std::vector<Cpt>& v = pl->points;
            for (size_t i = 1; i < v.size(); ++i) {
                if (v[i].plainly_straight()) {
                    travel += std::fabs(v[i].x - v[i - 1].x);
                } else {
                    double lo, hi;
                    segment_x_span(v, i, &lo, &hi);
                    travel += hi - lo;
                }
            }
        }
    return travel / h;
}

// Where anything can ever be sent: a piece is sent only when its box lies at or past the
// origin on both axes and within the work area across the pages (engine/pages.cpp); along the
// pages it may run any length. A margin is kept beyond, far past the pages' own tolerances.
struct SendReach {
    double lo_x, lo_y, hi_x, hi_y;
};

SendReach send_reach(const Cengine& e) {
    constexpr double kMargin = 10;
    constexpr double kAny = std::numeric_limits<double>::infinity();
    SendReach r{-kMargin, -kMargin, kAny, kAny};
    if (e.m_page_along_y) r.hi_x = e.m_work_x + std::max(e.m_cross_slack, 0.0) + kMargin;
    else r.hi_y = e.m_work_y + std::max(e.m_cross_slack, 0.0) + kMargin;
    return r;
}

// The sides a segment lies wholly beyond, as bits (1 X-, 2 X+, 4 Y-, 8 Y+); an arc by its box.
int beyond_reach(const std::vector<Cpt>& v, size_t i, const SendReach& r) {
    double x0 = std::min(v[i - 1].x, v[i].x), x1 = std::max(v[i - 1].x, v[i].x);
    double y0 = std::min(v[i - 1].y, v[i].y), y1 = std::max(v[i - 1].y, v[i].y);
    if (v[i].bulge != 0) {
        double ax0, ay0, ax1, ay1;
        bulge_arc_box(v[i - 1].x, v[i - 1].y, v[i].x, v[i].y, v[i].bulge, ax0, ay0, ax1, ay1);
        x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
    return (x1 < r.lo_x ? 1 : 0) | (x0 > r.hi_x ? 2 : 0) | (y1 < r.lo_y ? 4 : 0) | (y0 > r.hi_y ? 8 : 0);
}

// The runs of vertices [first, last] of v joined by segments within reach, each of two or more
// vertices, into runs (one array for the whole walk); a closed path's run across its start is
// one run. Empty when all lie within reach (the path stays as it is); *sides gathers the sides
// of the segments left out.
void runs_within_reach(const std::vector<Cpt>& v, const SendReach& r, int* sides,
                       std::vector<std::pair<int, int>>& runs) {
    runs.clear();
    const int n = static_cast<int>(v.size());
    bool any_out = false;
    int start = -1;
    for (int i = 1; i < n; ++i) {
        if (const int b = beyond_reach(v, static_cast<size_t>(i), r)) {
            *sides |= b;
            any_out = true;
            if (start >= 0) runs.emplace_back(start, i - 1);
            start = -1;
        } else if (start < 0) {
            start = i - 1;
        }
    }
    if (!any_out) return;
    if (start >= 0) runs.emplace_back(start, n - 1);
    const bool closed = n > 2 && v[0].x == v[n - 1].x && v[0].y == v[n - 1].y;
    if (closed && runs.size() > 1 && runs.front().first == 0 && runs.back().second == n - 1) {
        // The last run goes on through the start into the first.
        runs.back().second = n - 1 + runs.front().second;
        runs.erase(runs.begin());
    }
    if (runs.empty()) runs.emplace_back(-1, -1);  // nothing within reach: the path goes
}

// The vertices [first, last] (first < last) of pl as pl itself, measured: what
// Cpiece::insert_part makes of them, without a new polyline.
void keep_run(Cpline& pl, int first, int last) {
    pl.points.erase(pl.points.begin() + last + 1, pl.points.end());
    pl.points.erase(pl.points.begin(), pl.points.begin() + first);
    pl.calc_box(1);
}

// What drop_beyond_reach gathers of the pieces it leaves, in list order, while each is in the
// cache: the drawing's extents and point count, and the travel of add_travel_at_most.
struct LeftPieces {
    PieceExtents extents;
    double travel = 0;
    bool measured = false;  // every piece was measured: a stop came before none
};

// What lies wholly where nothing is ever sent is dropped before the drawing is broken at page
// lines: a curve of a hundred metres would otherwise be cut at every page line it travels
// across, each cut a piece the send then leaves out. Each polyline keeps its runs of segments
// within reach, the first in its place and the others after it; the sides something was
// dropped beyond, as bits of beyond_reach. Each piece is measured (calc_box(1)) as it is left,
// while its points are in the cache, and gathered into *left.
int drop_beyond_reach(Cengine& e, LeftPieces* left) {
    const SendReach r = send_reach(e);
    int sides = 0;
    bool edited = false;
    std::vector<char> emptied(e.m_pieces.size(), 0);
    std::vector<std::pair<int, int>> runs;
    // One pass over the vertices; the tests' hold in break_long stays in the cutting, after it.
    int pi = 0;
    for (; pi < e.piece_count() && !vorn::stop_requested(); ++pi) {
        Cpiece& p = *e.m_pieces[pi];
        const bool had_plines = p.count() > 0;
        for (int k = p.count() - 1; k >= 0; --k) {
            Cpline& pl = p.at(k);
            if (pl.count() < 2 || !pl.all_finite()) continue;
            runs_within_reach(pl.points, r, &sides, runs);
            if (runs.empty()) continue;
            if (!edited) e.begin_edit(1), e.drop_head_lists(), edited = true;
            const int n = pl.count();
            // A polyline that would be cut is left out, wholly or in part: the job then went out
            // in part, as when the send holds a piece back outside the work area.
            if (pl.sp != 0 && pl.sp != e.m_no_send_sp) {
                int kept = 0;
                for (const auto& [first, last] : runs)
                    if (first >= 0) kept += last - first + 1;
                e.m_dropped_plines += 1;
                e.m_dropped_points += std::max(n - kept, 0);
            }
            // The first run stays in the polyline itself when it ends before the start: a copy
            // and a free for each path cut at the edge fill the heap with holes that every later
            // allocation searches.
            const bool first_in_place = runs[0].first >= 0 && runs[0].second < n;
            int at = k + 1;
            for (size_t j = first_in_place ? 1 : 0; j < runs.size(); ++j) {
                const auto [first, last] = runs[j];
                if (first < 0) break;
                p.insert_part(at, pl, first, std::min(last, n - 1));
                if (last >= n) {  // on through the start
                    Cpline& part = p.at(at);
                    part.points.insert(part.points.end(), pl.points.begin() + 1, pl.points.begin() + (last - n + 2));
                    part.calc_box(1);
                }
                ++at;
            }
            if (first_in_place) {
                keep_run(pl, runs[0].first, runs[0].second);
                if (k == 0) p.outer_first = 0;
            } else {
                p.remove_pline(k);
            }
            p.box_dirty = 1;
        }
        p.calc_box(1);
        emptied[pi] = had_plines && p.count() == 0 ? 1 : 0;
        // An emptied piece adds nothing: gathering it before it goes is the same.
        left->extents.add(p);
        add_travel_at_most(p, left->travel);
    }
    left->measured = pi == e.piece_count();
    e.delete_pieces_marked(emptied);
    return sides;
}

// A side something was dropped beyond is named as the send names the part outside it, unless
// what stays still passes that side and the send will name it itself.
void name_dropped_sides(Cengine& e, int sides, const LeftPieces& left) {
    if (sides == 0) return;
    if (left.measured) set_extents(e, left.extents);
    else e.update_extents(1);
    const SendReach r = send_reach(e);
    const struct {
        int bit;
        const char* side;
        bool still_out;
    } named[] = {{8, "Y+", e.m_ext_max_y > r.hi_y}, {4, "Y-", e.m_ext_min_y < r.lo_y},
                 {2, "X+", e.m_ext_max_x > r.hi_x}, {1, "X-", e.m_ext_min_x < r.lo_x}};
    for (const auto& n : named) {
        if (!(sides & n.bit) || (n.still_out && e.piece_count() > 0)) continue;
        const char* gap = !e.m_paging_on && n.side[0] == 'Y' ? " " : "";
        e.message(vorn::c_format(" out of range %s: the part outside will not be sent", n.side).c_str(),
                  vorn::c_format("有图形超出范围%s%s,超出部分不会发送", gap, n.side).c_str());
    }
}

}  // namespace

int Cengine::break_at_up(int only_selected, int type, int extend) {
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->break_at_up(only_selected, type, extend);
    return 0;
}

int Cengine::break_outward() {
    for (int i = piece_count() - 1; i >= 0; --i)
        if (m_pieces[i]->count() > 0) m_pieces[i]->break_outward();
    return 0;
}

int Cengine::break_at_vertex(int only_selected) {
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->break_at_vertex(only_selected);
    return 0;
}

// The separated polylines stand in front of the piece in the order they were cut.
int Cengine::split_piece(int index) {
    if (index < 0 || index >= piece_count()) return 1;
    Cpiece* p = m_pieces[index].get();
    if (p->count() < 2) return 1;
    std::vector<std::unique_ptr<Cpiece>> parts = split_off(*p, false);
    m_pieces.insert(m_pieces.begin() + index, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    drop_head_lists();
    return 0;
}

int Cengine::break_long(int type) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    const bool dual = m_beams == 2 || m_beams == 3;
    double h = page_end_x() - 10;
    if (dual && m_inner_number_mode != 5) h = std::min(std::trunc((m_work_x - 10) / 2.0), h);
    // A short work length or an origin setting can leave no room between page lines.
    if (!(h >= 1)) return 1;
    LeftPieces left;
    if (type == 0 || type == 1) {
        const int sides = drop_beyond_reach(*this, &left);
        name_dropped_sides(*this, sides, left);
    }
    if (left.measured) set_extents(*this, left.extents);
    else update_extents(1);
    const double q0 = m_ext_min_x / h, q1 = m_ext_max_x / h;
    // Page-line numbers are ints; extents that are no numbers or lie beyond them break nothing.
    if (!std::isfinite(q0) || !std::isfinite(q1) || q0 <= INT_MIN || q1 >= INT_MAX) return 1;
    const int l0 = static_cast<int>(q0), l1 = static_cast<int>(q1);
    // Each cut leaves a polyline of its own: a drawing whose paths travel across more pages
    // than it has vertices, and some thirty thousand more, would be broken into far more than
    // it holds (a path across millions of pages), and is not broken at them.
    if (type == 0 || type == 1) {
        // The boxes (just brought up to date) settle it for any drawing of polylines narrower
        // than a page; only the others walk their vertices.
        const double allowed = kMaxPagesTravelled + (left.measured ? left.extents.points : count_points());
        const double at_most = left.measured ? left.travel / h : pages_travelled_at_most(*this, h);
        if (!(at_most <= allowed) && !(pages_travelled(*this, h) <= allowed)) {
            message("too many page lines cross the drawing: it is not broken at them",
                    "图形跨越的分页线太多, 没有在分页线处打断");
            return 1;
        }
    }

    std::vector<double> marks;
    if (type == 2 && !collect_marks(*this, marks)) {
        message("mark error", "mark标记点太大,");
        return 1;
    }

    // The walk over the pieces measured every polyline, and each part split off below keeps
    // the boxes just measured: the lines need not read them again.
    const bool boxes_measured = left.measured;
    // Whether piece p broke at a line, each broken part left as a polyline of its own in it.
    auto break_piece = [&](Cpiece& p) {
        bool broken = false;
        if (type == 2) {
            for (double m : marks)
                if (m_ext_min_x + 100 < m && m < m_ext_max_x - 60 && p.break_at_x(m, 2, -1) != 0) broken = true;
        } else if (type == 0 || type == 1) {
            // Page lines outside the piece's box break nothing; only those across it are tried.
            // Every piece comes here measured, or with only its own box to gather again from
            // boxes measured: a drawing is not read once more for each page line pass.
            p.calc_box(0);
            long long from = l0, to = l1;
            const double lo = std::floor((p.min_x + type) / h), hi = std::ceil((p.max_x + type) / h);
            if (p.min_x > p.max_x) {
                to = from - 1;  // no polyline with a box
            } else if (std::isfinite(lo) && std::isfinite(hi)) {
                from = static_cast<long long>(std::clamp(lo, static_cast<double>(l0), static_cast<double>(l1) + 1));
                to = static_cast<long long>(std::clamp(hi, static_cast<double>(l0) - 1, static_cast<double>(l1)));
            }
            if (break_at_lines(p, XLines(from, to, h, type), type, -1, boxes_measured) != 0) broken = true;
        } else if (type == 3 && dual) {
            for (int k = p.count() - 1; k >= 0; --k) {
                Cpline& pl = p.at(k);
                if (!pl.all_finite() || pl.points.empty()) continue;
                pl.calc_box(1);
                if (p.break_at_x(half_break_x(pl.min_x, pl.max_x), 3, k) != 0) {
                    broken = true;
                    break;
                }
            }
        } else if (type == 3) {
            p.calc_box(1);
            double x = half_break_x(p.min_x, p.max_x);
            if (std::isfinite(x) && p.break_at_x(x, 3, -1) != 0) broken = true;
        }
        return broken;
    };
    // A piece's parts are examined again, each before the piece's own first polyline: a half
    // break repeats until no part is wide enough. They are kept beside the piece they came
    // from and join the drawing at the end, in front of it: inserting each split into the
    // list would move every later piece again. Each piece breaks alone, on the pool in runs of
    // pieces, its parts in a list of its own; the pieces of the drawing stay where they are
    // until the parts join.
    const size_t n = m_pieces.size();
    std::vector<std::vector<std::unique_ptr<Cpiece>>> parts(n);
    auto join_parts = [&] {
        size_t added = 0;
        for (const auto& list : parts) added += list.size();
        if (added == 0) return;
        drop_head_lists();
        std::vector<std::unique_ptr<Cpiece>> all;
        all.reserve(m_pieces.size() + added);
        for (size_t i = 0; i < m_pieces.size(); ++i) {
            if (i < parts.size())
                for (auto& part : parts[i]) all.push_back(std::move(part));
            all.push_back(std::move(m_pieces[i]));
        }
        m_pieces.swap(all);
        parts.clear();
    };
    // Whatever ends the walk, a stop or memory running out, no part is lost.
    struct JoinAtEnd {
        decltype(join_parts)& join;
        ~JoinAtEnd() { join(); }
    } join_at_end{join_parts};
    const bool split = !(type == 3 && dual && m_inner_number_mode == 5);
    // A stop leaves every piece whole as broken so far; the after-open chain puts the drawing
    // back as it was opened.
    run_piece_runs(*this, static_cast<int>(n), [&](int v) {
        std::vector<std::unique_ptr<Cpiece>>& out = parts[v];
        // The pieces of the one at v still to examine, the next at the back; null stands for
        // the piece at v itself, which comes last.
        std::vector<std::unique_ptr<Cpiece>> todo;
        // Stopped or out of memory: what was not examined keeps its order.
        struct Drain {
            std::vector<std::unique_ptr<Cpiece>>& todo;
            std::vector<std::unique_ptr<Cpiece>>& out;
            ~Drain() {
                for (auto it = todo.rbegin(); it != todo.rend(); ++it)
                    if (*it) out.push_back(std::move(*it));
            }
        } drain{todo, out};
        todo.push_back(nullptr);
        while (!todo.empty() && !vorn::stop_requested()) {
            Cpiece& p = todo.back() ? *todo.back() : *m_pieces[v];
            if (!break_piece(p)) {
                if (todo.back()) out.push_back(std::move(todo.back()));
                todo.pop_back();
                continue;
            }
            if (type == 3) p.link_gaps(0, 0.015, 0, kPi, 0);
            p.calc_box(1);
            if (!split) continue;
            // Its parts come first, the last polyline's first.
            std::vector<std::unique_ptr<Cpiece>> cut = split_off(p, true);
            for (auto it = cut.rbegin(); it != cut.rend(); ++it) todo.push_back(std::move(*it));
        }
    });
    join_parts();
    reset_page_state();
    return 0;
}

int Cengine::break_at_cross(int insert_point, int only_selected) {
    for (int i = 0; i < piece_count(); ++i) {
        if (only_selected && !m_pieces[i]->all_plines_selected()) continue;
        while (break_piece_at_cross(i, only_selected) != 0) {
        }
    }
    if (insert_point == 1)
        for (auto& p : m_pieces)
            if (p->all_plines_selected()) {
                p->link_gaps(0, 0.03, 0, kPi, 0);
                p->delete_near(0.03);
            }
    return 0;
}

int Cengine::break_piece_at_cross(int index, int only_selected) {
    if (index < 0 || index >= piece_count()) return 1;
    Cpiece& pc = *m_pieces[index];
    for (int ai = 0; ai < pc.count(); ++ai) {
        Cpline& a = pc.at(ai);
        if (a.count() < 2 || !a.all_finite()) continue;
        // Breaks segment k at (x, y), or vertex k, and puts the earlier part after a. A point
        // on an inner vertex of a breaks there: moving the vertex next to it onto the point
        // would leave a segment of no length at the new end.
        auto do_break = [&](int k, double x, double y, bool at_vertex) {
            if (!at_vertex) {
                const int n = a.count();
                if (k < n - 1 && std::sqrt(sq_dist(a.points[k], x, y)) < kCrossTol)
                    at_vertex = true;
                else if (k - 1 > 0 && std::sqrt(sq_dist(a.points[k - 1], x, y)) < kCrossTol)
                    at_vertex = true, --k;
            }
            Cpline s = a;
            split_for_cross(a, s, k, x, y, at_vertex);
            pc.insert_pline(ai + 1, s);
            return 1;
        };
        for (auto& pj : m_pieces)
            for (auto& bp : pj->plines) {
                Cpline& b = *bp;
                if (&b == &a || b.count() < 2 || (only_selected && !b.selected) || !b.all_finite()) continue;
                const int n = a.count(), m = b.count();
                const Cpt &first = a.points[0], &last = a.points[n - 1];
                // Segments of b crossing a.
                for (int l = 1; l < m; ++l) {
                    const Cpt &c = b.points[l - 1], &d = b.points[l];
                    int k = a.first_crossing(c.x, c.y, d.x, d.y, 0);
                    if (k < 1) continue;
                    double x = a.points[k].x, y = a.points[k].y;
                    if (line_cross(a.points[k - 1].x, a.points[k - 1].y, x, y, c.x, c.y, d.x, d.y) != 0) continue;
                    if ((k == 1 && sq_dist(first, x, y) < kCrossTol) || (k == n - 1 && sq_dist(last, x, y) < kCrossTol))
                        continue;
                    return do_break(k, x, y, false);
                }
                // Vertices of b lying on a segment of a (a T).
                for (int g = 0; g < m; ++g) {
                    const Cpt& v = b.points[g];
                    int k = a.hit_test(v.x, v.y, kCrossTol, 1);
                    if (k < 1) continue;
                    const Cpt &ak0 = a.points[k - 1], &ak = a.points[k];
                    double x = ak.x, y = ak.y;
                    const Cpt& other = g == 0 ? b.points[1] : b.points[g - 1];
                    int refused = line_cross(ak0.x, ak0.y, x, y, other.x, other.y, v.x, v.y);
                    if (refused && g > 0 && g < m - 1) {
                        x = ak.x, y = ak.y;
                        refused = line_cross(ak0.x, ak0.y, x, y, b.points[g + 1].x, b.points[g + 1].y, v.x, v.y);
                    }
                    if (refused) continue;
                    if ((k == 1 && std::sqrt(sq_dist(first, x, y)) < kCrossTol) ||
                        (k == n - 1 && std::sqrt(sq_dist(last, x, y)) < kCrossTol))
                        continue;
                    return do_break(k, x, y, false);
                }
                // Vertices of b lying on an inner vertex of a.
                for (int g = 0; g < m; ++g) {
                    int k = a.hit_test(b.points[g].x, b.points[g].y, kCrossTol, 0);
                    if (k > 0 && k < n - 1) return do_break(k, 0, 0, true);
                }
            }
    }
    return 0;
}
