// Clean-up operations on the drawing: deleting a piece, cutting a segment out of a polyline,
// and the clean-ups the readers run after an import. Per-polyline point steps are in src/geometry/.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/drawing_walk.h"
#include "geometry/path_group.h"
#include "geometry/segment_cut.h"
#include "platform/parallel.h"
#include "platform/work.h"

int Cengine::delete_piece(int i) {
    if (i < 0 || i >= piece_count()) return 1;
    // Open the edit before the piece goes: the snapshot must see the drawing whole.
    begin_edit(1);
    drop_head_lists();
    auto doomed = std::move(m_pieces[i]);
    m_pieces.erase(m_pieces.begin() + i);
    doomed.reset();
    return 0;
}

int Cengine::delete_pieces_marked(const std::vector<char>& doomed) {
    const size_t n = std::min(doomed.size(), m_pieces.size());
    if (std::find(doomed.begin(), doomed.begin() + static_cast<std::ptrdiff_t>(n), 1) ==
        doomed.begin() + static_cast<std::ptrdiff_t>(n))
        return 0;
    begin_edit(1);
    drop_head_lists();
    // One at a time, every removal would move the rest of the list down.
    std::vector<std::unique_ptr<Cpiece>> gone;
    size_t kept = 0;
    for (size_t i = 0; i < m_pieces.size(); ++i) {
        if (i < n && doomed[i]) gone.push_back(std::move(m_pieces[i]));
        else m_pieces[kept++] = std::move(m_pieces[i]);
    }
    m_pieces.resize(kept);
    const int count = static_cast<int>(gone.size());
    gone.clear();
    return count;
}

int Cengine::delete_empty_pieces() {
    std::vector<char> doomed(m_pieces.size(), 0);
    for (size_t i = 0; i < m_pieces.size(); ++i) doomed[i] = m_pieces[i]->plines.empty() ? 1 : 0;
    return delete_pieces_marked(doomed);
}

int Cengine::drop_head_lists() {
    if (t_task_edits) return task_drop_head_lists(), 0;
    for (const auto& list : m_head_lists)
        if (!list.empty()) return free_head_lists(0);
    return 0;
}

int Cengine::remove_segment(int piece, int pline, int k, int new_piece) {
    set_paging_mode(0);
    if (piece < 0 || piece >= piece_count()) return 1;
    Cpiece& p = *m_pieces[piece];
    // Pline and segment out of range are refused the same way: a caller error changes nothing.
    if (pline < 0 || pline >= p.count()) return 1;
    Cpline& pl = p.at(pline);
    int n = pl.count();
    if (n < 3) {
        drop_head_lists();
        p.remove_pline(pline);
        if (p.plines.empty()) delete_piece(piece);
        return 0;
    }
    if (k < 1 || k > n - 1) return 1;
    if (std::optional<Cpline> lead = cut_segment(pl, k)) {
        if (new_piece == 1)
            insert_piece_from_pline(piece, *lead);
        else
            p.insert_pline(pline + 1, *lead);
    }
    return 0;
}

namespace {

// Removes from the drawing every polyline the test picks, then every empty piece, each list in
// one pass: a drawing of many emptied pieces would otherwise move its list once per piece.
// With only, the pieces marked there alone are looked at: the rest hold nothing the test picks.
template <class Test>
void remove_plines_if(Cengine& e, Test test, const std::vector<char>* only = nullptr) {
    std::vector<char> picked;
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        if (only && !(*only)[i]) continue;
        Cpiece& p = *e.m_pieces[i];
        picked.assign(p.plines.size(), 0);
        bool any = false;
        for (int k = p.count() - 1; k >= 0; --k) any = (picked[k] = test(p.at(k)) ? 1 : 0) || any;
        if (!any) continue;
        e.drop_head_lists();
        for (int k = p.count() - 1; k >= 0; --k)
            if (picked[k]) p.plines[k]->clear();  // the first opens the edit, on the whole drawing
        if (picked[0]) p.outer_first = 0;
        size_t kept = 0;
        for (size_t k = 0; k < p.plines.size(); ++k)
            if (!picked[k]) p.plines[kept++] = std::move(p.plines[k]);
        p.plines.resize(kept);
    }
    e.delete_empty_pieces();
}

}  // namespace

// The pieces that hold such a polyline are found on the pool in runs of pieces, reading only;
// the removal then visits them alone, from the last, as a walk over the whole drawing would.
int Cengine::del_isolated_points(double d) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    set_paging_mode(0);
    auto isolated = [d](const Cpline& pl) { return pl.count() == 1 || (pl.count() > 1 && pl.shorter_than(d)); };
    const size_t n = m_pieces.size();
    std::vector<char> holds(n, 0);
    const int runs = pool_run_count(n);
    vorn::parallel_for(runs, [&](int r) {
        for (size_t i = pool_run_start(n, runs, r); i < pool_run_start(n, runs, r + 1); ++i)
            for (const auto& pl : m_pieces[i]->plines)
                if (isolated(*pl)) {
                    holds[i] = 1;
                    break;
                }
    });
    remove_plines_if(*this, [&](Cpline& pl) { return isolated(pl); }, &holds);
    return 0;
}

// The hairline frame of a page: a straight two-point line, no wider (or no higher) than 0.2,
// spanning the whole drawing within 0.5 in the other direction.
int Cengine::del_full_span_lines() {
    update_extents(1);
    double w = m_ext_max_x - m_ext_min_x, h = m_ext_max_y - m_ext_min_y;
    remove_plines_if(*this, [w, h](Cpline& pl) {
        if (pl.count() != 2 || pl.is_closed(1)) return false;
        pl.calc_box(0);
        double pw = pl.max_x - pl.min_x, ph = pl.max_y - pl.min_y;
        return (pw <= 0.2 || ph <= 0.2) && (pw >= w - 0.5 || ph >= h - 0.5);
    });
    if (m_pieces.empty()) m_compensated = 0;
    return 0;
}

namespace {

// Boxes measured and not marked changed since (calc_box clears the marks, point edits set
// them).
bool boxes_marked_clean(const Cpiece& p) {
    if (p.box_dirty) return false;
    for (const auto& pl : p.plines)
        if (pl->box_dirty) return false;
    return true;
}

int del_near(Cengine& e, double d, bool measure, bool boxes_hold, const NearCleanPieces* known) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(e);
    // Each piece is cleaned alone, on the pool in runs of pieces; the extents are gathered in
    // the order of the walk, and only the removal of emptied pieces goes from the back. An
    // emptied piece adds nothing to the extents: gathering them before it goes is the same.
    // The pieces a reader found clean are not read at all: their extents are its. With the edit
    // closed, the pieces before the first that the walk changes are found and cleaned on the
    // pool too: the snapshot that change takes then holds them as one by one it would.
    static const NearCleanPieces kNoneKnown;
    const NearCleanPieces& k = boxes_hold && known ? *known : kNoneKnown;
    std::vector<Cpiece*> walk;
    walk.reserve(k.unsure.size() + e.m_pieces.size() - std::min(k.seen, e.m_pieces.size()));
    for (size_t i : k.unsure) walk.push_back(e.m_pieces[i].get());
    for (size_t i = k.seen; i < e.m_pieces.size(); ++i) walk.push_back(e.m_pieces[i].get());
    PieceExtents ex = k.extents;
    std::vector<char> emptied(walk.size(), 0);
    run_piece_runs(e, static_cast<int>(walk.size()), [&](int t) {
        Cpiece& p = *walk[t];
        prefetch_piece_points(p);
        bool unchanged = false;
        p.delete_near(d, &unchanged);
        emptied[t] = p.plines.empty() ? 1 : 0;
        // Measuring a piece again whose points are as they were measured gives the same boxes.
        if (measure && !(boxes_hold && unchanged && boxes_marked_clean(p))) p.calc_box(1);
    }, measure ? [&](int t) { ex.add(*walk[t]); } : std::function<void(int)>(),
       [&](int t) { return walk[t]->delete_near_edits(d); });
    if (std::find(emptied.begin(), emptied.end(), 1) != emptied.end()) e.delete_empty_pieces();
    if (measure) set_extents(e, ex);
    return 0;
}

}  // namespace

int Cengine::del_near_points(double d) { return del_near(*this, d, false, false, nullptr); }

int Cengine::del_near_points_measured(double d, bool boxes_hold, const NearCleanPieces* known) {
    return del_near(*this, d, true, boxes_hold, known);
}

// From the last piece to the first, as the removal of emptied polylines goes; each piece alone,
// on the pool in runs of pieces.
int Cengine::del_mid_points(double e) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    std::vector<Cpiece*> walk;
    walk.reserve(m_pieces.size());
    for (auto it = m_pieces.rbegin(); it != m_pieces.rend(); ++it) walk.push_back(it->get());
    // Each piece is asked whether it is left empty while it is in the cache: only then, or when
    // a stop left pieces unvisited, is the list walked again for the empty ones.
    std::vector<char> unsure(walk.size(), 1);
    run_piece_runs(*this, static_cast<int>(walk.size()), [&](int t) {
        if (vorn::stop_requested_in("del_mid_points")) return;
        prefetch_piece_points(*walk[t]);
        walk[t]->delete_line_mid(e);
        unsure[t] = walk[t]->plines.empty() ? 1 : 0;
    });
    if (std::find(unsure.begin(), unsure.end(), 1) != unsure.end()) delete_empty_pieces();
    return 0;
}

namespace {

// The first vertex where the path of the n points at v comes back to its start (from vertex 2
// on) or, failing that, passes again through its end (up to vertex n-4); 0 when it does neither.
// A return must lie within 0.03 and nearer than the first (or last) segment is long. One walk
// asks both: a read of long closed paths finds neither, and read them twice. Vertices past the
// margin are passed on their squared distance: no rounding of its root comes back within 0.03.
int return_to_start_vertex(const Cpt* v, int n) {
    constexpr double kBack = 0.03;
    constexpr double kFar2 = 0.0301 * 0.0301;
    const Cpt& p0 = v[0];
    const Cpt& q = v[n - 1];
    const double s0 = dist(p0.x, p0.y, v[1].x, v[1].y);
    const double sl = dist(q.x, q.y, v[n - 2].x, v[n - 2].y);
    auto back = [&](const Cpt& a, const Cpt& b, double seg) {
        const double d2 = dist2(a.x, a.y, b.x, b.y);
        if (d2 >= kFar2) return false;
        const double d = std::sqrt(d2);
        return d < kBack && d < seg;
    };
    const int start_last = std::min(std::max(2, n - 3), n - 1);  // the returns to the start
    const int end_last = std::min(std::max(1, n - 4), n - 2);     // the passes through the end
    int through_end = 0;
    for (int i = 1; i <= std::max(start_last, end_last); ++i) {
        if (i >= 2 && i <= start_last && back(p0, v[i], s0)) return i;
        if (through_end == 0 && i <= end_last && back(q, v[i], sl)) through_end = i;
    }
    return through_end;
}

// The split of a path of more than 3 points at v[s..t): the vertex where it returns, 0 for none.
int split_vertex(const std::vector<Cpt>& v, int s, int t) { return t - s > 3 ? return_to_start_vertex(v.data() + s, t - s) : 0; }

// The distance of the near-point clean-up before the split at returns to the start.
constexpr double kReturnNear = 0.033;

// A path that comes back to its start is cut there: the part up to the return becomes a piece
// in front of its own (cut again wherever it returns itself), and the rest is looked at again.
// Each path is walked once by index ranges: cutting a copy of the whole rest at every return
// made a path of millions of points take minutes. With may_split, only the pieces it marks are
// looked at: the others hold no path that returns.
void split_returns(Cengine& e, const std::vector<char>* may_split) {
    std::vector<std::unique_ptr<Cpiece>> list;
    bool split = false;
    for (size_t a = 0; a < e.m_pieces.size(); ++a) {
        Cpiece& p = *e.m_pieces[a];
        if (may_split && !(*may_split)[a]) {
            if (split) list.push_back(std::move(e.m_pieces[a]));
            continue;
        }
        for (auto& own : p.plines) {
            Cpline& pl = *own;
            const std::vector<Cpt>& v = pl.points;
            const int n = pl.count();
            int b = 0;  // the rest starts here
            for (int i; (i = split_vertex(v, b, n)) != 0; b += i) {
                if (!split) {
                    e.begin_edit(1);  // before the first change, as the snapshot must see the drawing whole
                    split = true;
                    // Room for a split in every eighth piece: a list that doubled would hold
                    // three lists of the drawing's size at once and keep twice its room.
                    list.reserve(e.m_pieces.size() + e.m_pieces.size() / 8 + 16);
                    for (size_t k = 0; k < a; ++k) list.push_back(std::move(e.m_pieces[k]));
                }
                // The part up to the return, cut again where it returns itself: left part first.
                std::vector<std::pair<int, int>> parts = {{b, b + i + 1}};
                while (!parts.empty()) {
                    const auto [s, t] = parts.back();
                    parts.pop_back();
                    if (const int j = split_vertex(v, s, t); j != 0) {
                        parts.push_back({s + j, t});
                        parts.push_back({s, s + j + 1});
                        continue;
                    }
                    auto head = std::make_unique<Cpline>();
                    head->selected = pl.selected;
                    head->sp = pl.sp;
                    head->sort_key = pl.sort_key;
                    head->tag = pl.tag;
                    head->points.assign(v.begin() + s, v.begin() + t);
                    auto piece = std::make_unique<Cpiece>();
                    piece->selected = pl.selected;
                    piece->tag = pl.tag;
                    piece->plines.push_back(std::move(head));
                    piece->calc_box(1);
                    list.push_back(std::move(piece));
                }
                if (vorn::stop_requested()) break;  // the program ends: the rest stays as it is
            }
            if (b > 0) {
                pl.points.erase(pl.points.begin(), pl.points.begin() + b);
                pl.box_dirty = 1;
            }
        }
        if (split) list.push_back(std::move(e.m_pieces[a]));
    }
    if (split) e.m_pieces.swap(list);
}

}  // namespace

int Cengine::split_at_return_to_start(int unused) {
    (void)unused;
    del_near_points(kReturnNear);
    split_returns(*this, nullptr);
    return 0;
}

// Each piece is cleaned at both distances, looked at for returns and measured in one visit,
// on the pool in runs of pieces: a large drawing is read from memory once, not four times.
// The edit is open, so no step waits for the first change.
int Cengine::del_near_and_split_read(double near) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    const size_t n = m_pieces.size();
    std::vector<char> emptied(n, 0), may_split(n, 0);
    run_piece_runs(*this, static_cast<int>(n), [&](int t) {
        Cpiece& p = *m_pieces[t];
        prefetch_piece_points(p);
        // Sides all longer than the larger distance are left as they are at both, read once.
        const bool clean = near <= kReturnNear && std::all_of(p.plines.begin(), p.plines.end(), [](const auto& pl) {
            return pl->near_clean(kReturnNear);
        });
        if (!clean) {
            p.delete_near(near);
            p.delete_near(kReturnNear);
        }
        emptied[t] = p.plines.empty() ? 1 : 0;
        for (const auto& pl : p.plines)
            if (split_vertex(pl->points, 0, pl->count()) != 0) may_split[t] = 1;
        if (!may_split[t]) p.calc_box(1);
    });
    if (std::find(emptied.begin(), emptied.end(), 1) != emptied.end()) {
        size_t kept = 0;
        for (size_t i = 0; i < n; ++i)
            if (!emptied[i]) may_split[kept++] = may_split[i];
        may_split.resize(kept);
        delete_pieces_marked(emptied);
    }
    std::vector<Cpiece*> split_ones;
    for (size_t i = 0; i < may_split.size(); ++i)
        if (may_split[i]) split_ones.push_back(m_pieces[i].get());
    split_returns(*this, &may_split);
    for (Cpiece* p : split_ones) p->calc_box(1);  // the parts cut off were measured as they were made
    return set_extents_from_boxes(*this);
}
