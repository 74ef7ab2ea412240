// Overcut removal over the whole drawing: the consider-other marking, straightening, short
// strokes split out, cuts turned toward sharp points, registration marks and open-line
// clean-up. The per-piece splits are in src/geometry/overcut.cpp.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/closed_test.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "operations/overshoot_scan.h"
#include "platform/parallel.h"

namespace {

// A closed path starting at a turn of at least 10 degrees starts at a corner.
constexpr double kStartCornerTurn = 0.17453292519943334;

// The overshoot test of Cengine::overshoot_hits, asked of the polylines whose boxes lie near
// the overshoot only. A uniform grid of boxes keeps the marking of a large drawing linear;
// the per-polyline tests are the plain test's own, so the answers are the same.
class OvershootIndex {
public:
    explicit OvershootIndex(Cengine& e) {
        for (auto& pc : e.m_pieces)
            for (auto& p : pc->plines) {
                if (p->points.empty() || !p->all_finite()) continue;  // never hit, never contains
                p->calc_box(0);
                lines_.push_back(p.get());
            }
        if (lines_.empty()) return;
        x0_ = y0_ = kBoxStart, x1_ = y1_ = -kBoxStart;
        for (const Cpline* p : lines_) {
            x0_ = std::min(x0_, p->min_x), y0_ = std::min(y0_, p->min_y);
            x1_ = std::max(x1_, p->max_x), y1_ = std::max(y1_, p->max_y);
        }
        // About one cell per polyline over the drawing's box, at most kMaxSide a side.
        const double w = x1_ - x0_, h = y1_ - y0_;
        double cell = std::sqrt(std::max(w * h, 1e-6) / static_cast<double>(lines_.size()));
        cell = std::max({cell, w / kMaxSide, h / kMaxSide, 1e-3});
        inv_ = 1 / cell;
        nx_ = std::min(kMaxSide, static_cast<int>(w * inv_) + 1);
        ny_ = std::min(kMaxSide, static_cast<int>(h * inv_) + 1);
        std::vector<int> counts(static_cast<size_t>(nx_) * ny_ + 1, 0);
        auto each_cell = [&](const Cpline& p, auto&& f) {
            int cx0 = col(p.min_x), cx1 = col(p.max_x), cy0 = row(p.min_y), cy1 = row(p.max_y);
            for (int y = cy0; y <= cy1; ++y)
                for (int x = cx0; x <= cx1; ++x) f(y * nx_ + x);
        };
        for (const Cpline* p : lines_) each_cell(*p, [&](int c) { ++counts[c + 1]; });
        for (size_t c = 1; c < counts.size(); ++c) counts[c] += counts[c - 1];
        start_ = counts;
        items_.resize(counts.back());
        for (int k = 0; k < static_cast<int>(lines_.size()); ++k)
            each_cell(*lines_[k], [&](int c) { items_[counts[c]++] = k; });
        seen_.assign(lines_.size(), 0);
        settled_ = std::none_of(lines_.begin(), lines_.end(), [](const Cpline* p) { return closed_test_writes(*p, 1); });
    }

    // Whether no closed test the overshoot tests make changes a polyline: then every test sees
    // the drawing as it is now, whatever ran before it, and hits_settled answers as hits does.
    bool settled() const { return settled_; }

    // The knife running on from (px, py) along the unit vector (ux, uy) for len.
    bool hits(double px, double py, double ux, double uy, double len) {
        if (lines_.empty()) return false;
        constexpr double kOwnSegments = 0.03;  // the vertex's own segments never count
        const double ex = px + len * ux, ey = py + len * uy;
        const double sx = px + kOwnSegments * ux, sy = py + kOwnSegments * uy;
        // Wider than the box slack of the plain tests, so no polyline they look at is missed.
        constexpr double kReach = 1.0;
        const int cx0 = col(std::min(px, ex) - kReach), cx1 = col(std::max(px, ex) + kReach);
        const int cy0 = row(std::min(py, ey) - kReach), cy1 = row(std::max(py, ey) + kReach);
        ++stamp_;
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) {
                const int c = y * nx_ + x;
                for (int k = start_[c]; k < start_[c + 1]; ++k) {
                    const int i = items_[k];
                    if (seen_[i] == stamp_) continue;
                    seen_[i] = stamp_;
                    Cpline& pl = *lines_[i];
                    pl.calc_box(0);
                    // Both tests need the box within the slack of the overshoot's: its end
                    // point lies on it. Most neighbours end here.
                    if (!seg_box_overlap(sx, sy, ex, ey, pl.min_x, pl.min_y, pl.max_x, pl.max_y, kCloseGap)) continue;
                    if (pl.near_box(ex, ey, 0) && pl.point_in_polygon(ex, ey) == 1) return true;
                    if (pl.first_crossing(sx, sy, ex, ey, 1) != 0)
                        return true;
                }
            }
        return false;
    }

    // hits on a settled drawing, writing nothing, so threads share the index. A polyline filed
    // in several cells is asked in the first cell it shares with the overshoot's, so once.
    bool hits_settled(double px, double py, double ux, double uy, double len) const {
        if (lines_.empty()) return false;
        constexpr double kOwnSegments = 0.03;
        const double ex = px + len * ux, ey = py + len * uy;
        const double sx = px + kOwnSegments * ux, sy = py + kOwnSegments * uy;
        constexpr double kReach = 1.0;
        const int cx0 = col(std::min(px, ex) - kReach), cx1 = col(std::max(px, ex) + kReach);
        const int cy0 = row(std::min(py, ey) - kReach), cy1 = row(std::max(py, ey) + kReach);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x) {
                const int c = y * nx_ + x;
                for (int k = start_[c]; k < start_[c + 1]; ++k) {
                    Cpline& pl = *lines_[items_[k]];  // read only: its box is made, first_crossing reads
                    if (std::max(col(pl.min_x), cx0) != x || std::max(row(pl.min_y), cy0) != y) continue;
                    if (!seg_box_overlap(sx, sy, ex, ey, pl.min_x, pl.min_y, pl.max_x, pl.max_y, kCloseGap)) continue;
                    if (point_in_box(ex, ey, pl.min_x, pl.min_y, pl.max_x, pl.max_y) &&
                        point_in_polygon_settled(pl, ex, ey) == 1)
                        return true;
                    if (pl.first_crossing(sx, sy, ex, ey, 1) != 0) return true;
                }
            }
        return false;
    }

private:
    static constexpr int kMaxSide = 2048;
    int col(double x) const { return cell_of(x - x0_, nx_); }
    int row(double y) const { return cell_of(y - y0_, ny_); }
    int cell_of(double d, int n) const {
        double c = std::floor(d * inv_);
        return c < 0 ? 0 : c >= n ? n - 1 : static_cast<int>(c);
    }

    std::vector<Cpline*> lines_;
    std::vector<int> start_, items_;
    std::vector<unsigned> seen_;
    unsigned stamp_ = 0;
    bool settled_ = false;
    double x0_ = 0, y0_ = 0, x1_ = 0, y1_ = 0, inv_ = 1;
    int nx_ = 1, ny_ = 1;
};

// The overshoot of length len at vertex `at` along the direction from vertex `from` to it;
// a segment too short to have a direction overshoots nowhere.
template <class Hits>
bool overshoot(const Hits& hits, const Cpline& s, int at, int from, double len) {
    const Cpt& a = s.points[from];
    const Cpt& b = s.points[at];
    const double l = dist(a.x, a.y, b.x, b.y);
    if (!(l >= kNoDirection)) return false;
    return hits(b.x, b.y, (b.x - a.x) / l, (b.y - a.y) / l, len);
}

// Whether vertex i of s turns enough to be looked at: the start of a closed path by
// kStartCornerTurn, the others by up.
bool sharp_corner(Cpline& s, int i, double up) {
    return std::fabs(s.vertex_angle(i)) >= (i == 0 ? kStartCornerTurn : up);
}

// The marks at corner i of s, given to set(vertex, flag): its pen-up (1) or, when down, pen-down
// (10) overshoot reaches another line; both give 11. The start's pen-up run-on is that of the
// last vertex.
template <class Hits, class Set>
void mark_corner(const Hits& hits, const Cpline& s, int i, bool down, double len, Set set) {
    const int n = s.count();
    if (i == 0) {
        if (overshoot(hits, s, n - 1, n - 2, len)) set(n - 1, 1);
        if (down && overshoot(hits, s, 0, 1, len)) set(0, 10);
        return;
    }
    const int f = (overshoot(hits, s, i, i - 1, len) ? 1 : 0) + (down && overshoot(hits, s, i, i + 1, len) ? 10 : 0);
    if (f) set(i, f);
}

// Marks the corners of s that mark_corner finds, type 11 looking at the pen-down run-on too.
void mark_overcuts(OvershootIndex& idx, Cpline& s, int type, double len, double up) {
    s.clear_point_flags();
    auto hits = [&idx](double px, double py, double ux, double uy, double l) { return idx.hits(px, py, ux, uy, l); };
    for (int i = 0; i <= s.count() - 2; ++i)
        if (sharp_corner(s, i, up)) mark_corner(hits, s, i, type == 11, len, [&s](int v, int f) { s.points[v].flag = f; });
}

// mark_overcuts of every polyline in `lines` on a settled drawing, in parallel. The angle tests,
// which store bulges back as +0, run first on this thread; the overshoot tests, which only read,
// on the pool; their marks are set in order once all have run.
void mark_overcuts_settled(const OvershootIndex& idx, const std::vector<Cpline*>& lines, int type, double len,
                           double up) {
    std::vector<std::vector<int>> corners(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        Cpline& s = *lines[k];
        s.clear_point_flags();
        for (int i = 0; i <= s.count() - 2; ++i)
            if (sharp_corner(s, i, up)) corners[k].push_back(i);
    }
    auto hits = [&idx](double px, double py, double ux, double uy, double l) {
        return idx.hits_settled(px, py, ux, uy, l);
    };
    std::vector<std::vector<std::pair<int, int>>> marks(lines.size());
    vorn::parallel_for(static_cast<int>(lines.size()), [&](int k) {
        for (int i : corners[k])
            mark_corner(hits, *lines[k], i, type == 11, len, [&](int v, int f) { marks[k].emplace_back(v, f); });
    });
    for (size_t k = 0; k < lines.size(); ++k)
        for (const auto& [v, f] : marks[k]) lines[k]->points[v].flag = f;
}

Cpline slice(const Cpline& src, int a, int b) {
    Cpline r;
    r.sp = src.sp;
    r.selected = src.selected;
    r.points.assign(src.points.begin() + a, src.points.begin() + b + 1);
    r.points[0].bulge = 0;  // the bulge of a first vertex shapes no segment
    return r;
}

}  // namespace

int Cengine::overcut(int type, int only_selected, int uncut) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this, kGeometryVertexWork);
    if (m_overcut_dist > 0.1) m_overcut_dist = -m_overcut_dist;
    if (m_overcut_dist > -0.1) {
        message("overcut dist must < -0.1", "过切长度要小于 -0.1");
        return -1;
    }
    const double d = m_overcut_dist;
    uncut = uncut == 1 ? 1 : 0;
    del_near_points(m_near_dist);
    if (type == 0 || type == 1) {
        for_each_piece(*this, true, [&](Cpiece& p) { p.no_overcut(type, only_selected, uncut); });
        return 0;
    }
    selection_extents(1);
    // Phase 1 marks; phase 2 splits only what phase 1 examined, so flags other steps leave on
    // vertices (the joined-notch tests mark notch tips) never split a polyline.
    std::vector<char> examined(m_pieces.size(), 0);
    OvershootIndex idx(*this);
    const double up = m_up_angle * kPi / 180;
    const bool settled = idx.settled() && vorn::thread_count() > 1;
    std::vector<Cpline*> to_mark;
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& pc = *m_pieces[i];
        if (pc.plines.empty()) continue;
        Cpline& s = pc.at(0);
        if ((only_selected && !s.selected) || s.sp < 3 || !s.all_finite() || !s.is_closed(1)) continue;
        examined[i] = 1;
        if (settled) to_mark.push_back(&s);
        else mark_overcuts(idx, s, type, std::fabs(d), up);
    }
    // The closed tests snap ends, which the pieces marked before saw unsnapped: the marking runs
    // in parallel only where no snap moves anything.
    if (settled) mark_overcuts_settled(idx, to_mark, type, std::fabs(d), up);
    // The splits are each piece's own.
    std::vector<Cpiece*> marked;
    for (int i = piece_count() - 1; i >= 0; --i)
        if (examined[i]) marked.push_back(m_pieces[i].get());
    run_piece_steps(*this, static_cast<int>(marked.size()), [&](int k) { marked[k]->split_at_overcut_marks(uncut); });
    return 0;
}

int Cengine::straighten(double x) {
    if (x < 0.03) return 0;
    // Looking at the other lines, each polyline's overshoot test reads every piece: those after
    // it already straightened, those before it not yet. Only that order gives the result, so
    // the loop stays on one thread, its tests reading the drawing through an index; alone, each
    // piece changes only itself.
    if (!m_consider_other) {
        for_each_piece(*this, true, [x](Cpiece& p) { p.straighten_plines(x); });
        return 0;
    }
    const std::unique_ptr<OvershootScan> scan = OvershootScan::begin(*this);
    for (int i = piece_count() - 1; i >= 0; --i)
        for (int k = m_pieces[i]->count() - 1; k >= 0; --k) {
            scan->set_current(i, k);
            m_pieces[i]->at(k).straighten(x);
        }
    return 0;
}

int Cengine::find_overcut_lines(double length) {
    for (int i = 0; i < piece_count(); ++i) {
        Cpiece& pc = *m_pieces[i];
        for (int j = pc.count() - 1; j >= 0; --j) {
            if (pc.at(j).sp <= 1 || !pc.at(j).all_finite()) continue;
            for (int a = 0;;) {
                Cpline& pl = pc.at(j);
                const int b = pl.next_corner(a);
                if (b >= pl.count() - 1) break;
                if (pl.length_between(a, b) < length) {
                    split_out_part(i, j, a, b, m_i_notch_sp, 0);
                    a = 0;  // polyline j is now the part after b
                } else {
                    a = b;
                }
            }
        }
    }
    return 0;
}

int Cengine::split_out_part(int piece, int pline, int a, int b, int pen, int as_pieces) {
    if (piece < 0 || piece >= piece_count()) return 1;
    Cpiece& pc = *m_pieces[piece];
    if (pline < 0 || pline >= pc.count()) return 1;
    Cpline& s = pc.at(pline);
    const int n = s.count();
    if (n <= 1 || a < 0 || b > n - 1 || a >= b) return 1;
    begin_edit(1);
    Cpline mid = slice(s, a, b);
    if (pen != 0) mid.sp = pen;
    Cpline end = slice(s, b, n - 1);
    s.truncate_from(a + 1);
    const bool start_left = s.count() > 1;
    if (as_pieces == 0) {
        const bool end_goes = end.count() > 1;
        pc.insert_pline(pline, mid);
        if (end_goes) pc.insert_pline(pline, end);
        if (!start_left) pc.remove_pline(pline + (end_goes ? 2 : 1));
        return 0;
    }
    if (end.count() > 1) insert_piece_from_pline(piece + 1, end);
    insert_piece_from_pline(piece + 1, mid);
    if (!start_left) {
        pc.remove_pline(pline);
        if (pc.plines.empty()) delete_piece(piece);
    }
    return 0;
}

int Cengine::cut_toward_sharp(double limit_deg) {
    m_paging_mode = m_send_lists_ready = 0;
    const double limit = limit_deg * kPi / 180;
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& pc = *m_pieces[i];
        for (int k = pc.count() - 1; k >= 0; --k) {
            Cpline& s = pc.at(k);
            Cpline& h = pc.at(k > 0 ? k - 1 : pc.count() - 1);
            const int n = s.count();
            if (n < 2 || h.count() < 2 || !s.all_finite() || !h.all_finite()) continue;
            const Cpt& e = s.points[n - 1];
            const Cpt& f = h.points[0];
            if (std::fabs(e.x - f.x) + std::fabs(e.y - f.y) > 1) continue;
            const double turn = vec_angle_between(e.x - s.points[n - 2].x, e.y - s.points[n - 2].y,
                                                  h.points[1].x - f.x, h.points[1].y - f.y);
            if (std::fabs(turn) > limit) h.reverse();
        }
    }
    return 0;
}

int Cengine::cut_mark_points(int pen, double size, int same_size) {
    m_paging_mode = m_send_lists_ready = 0;
    if (pen == 7) return 1;
    for (int i = piece_count() - 1; i >= 0; --i) {
        // Circles go in at the end of the list: the pieces still to visit keep their indices.
        for (int k = m_pieces[i]->count() - 1; k >= 0; --k) {
            Cpline& pl = m_pieces[i]->at(k);
            if (!pl.all_finite()) continue;
            if (pl.sp != 7 || !pl.is_closed(1)) {
                pl.set_sp(0);
                continue;
            }
            const double span = pl.span(0);
            if (span > 30 || span < 1) {
                pl.set_sp(0);
                continue;
            }
            const double cx = (pl.min_x + pl.max_x) / 2, cy = (pl.min_y + pl.max_y) / 2;
            add_circle(pen, cx, cy, same_size ? span / 2 : size / 2, 0);
        }
    }
    return 0;
}

int Cengine::only_closed() {
    update_extents(0);
    double c = m_ext_max_x;
    const double t = std::min(0.2 * (m_ext_max_x - m_ext_min_x), 100.0);
    bool lowered = false;
    std::vector<char> doomed(m_pieces.size(), 0);
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& pc = *m_pieces[i];
        if (pc.plines.empty()) continue;
        Cpline& s = pc.at(0);
        if (!s.all_finite() || s.is_closed(0)) continue;  // a path that is no number is passed over
        if (s.count() > 0 && s.points.front().x > m_ext_max_x - t && s.points.back().x > m_ext_max_x - t) {
            s.set_sp(0);
            s.calc_box(0);
            c = std::min(c, s.min_x);
            lowered = true;
        } else {
            doomed[i] = 1;
        }
    }
    delete_pieces_marked(doomed);
    if (lowered)
        for (auto& pc : m_pieces)
            if (!pc->plines.empty() && pc->get_min_x() >= c) pc->set_sp(0, 0);
    return 0;
}
