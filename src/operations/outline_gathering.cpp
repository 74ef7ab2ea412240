// Making pieces: each closed outline gathers the polylines of other pieces that it contains, the
// outlines' pieces first, then every piece of several polylines; the test is geometry/closed_test.h.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/closed_test.h"
#include "geometry/holding_boxes.h"
#include "geometry/path_group.h"
#include "operations/drawing_passes.h"
#include "operations/outline_forest.h"
#include "operations/point_grids.h"
#include "operations/pool_passes.h"
#include "platform/parallel.h"
#include "platform/work.h"

namespace {

// Moves into piece `into` every polyline of the other pieces that its polyline 0 contains, the
// other pieces met from the last to the first and their polylines from the last (down) or the
// first (up). A containment test never depends on the moves, so the polylines a box query
// finds are tested in that order and moved. Emptied pieces are only marked gone.
// Moves change no polyline, so each one's box is read once into flat arrays, where a query's
// finds are sifted without touching the polylines; the outline is put on the hit-test grid
// once per gather. Polylines keep an order key within their piece (moves append, and taking
// some out keeps the others' order), so the finds are ordered by one sort without a search
// of their pieces.
// On the pool, the containment tests (nearly all of the work) are made ahead for a window of
// coming outlines and taken at their turns, which then only sift and move in list order. An
// answer depends only on the two paths, and during the pass only a closed test that writes
// (an end snapped, a bulge stored back) changes a path: such an outline is tested at its turn,
// and such a polyline by every outline at that outline's turn. A window's budget of answers is
// at most a fixed multiple of the polylines, and it holds at most three budgets (the answers
// it kept for outlines the last window did not reach, a share for each outline of few finds,
// the budget for those of more); an outline that finds more than the budget is tested at its
// turn. When outlines are gathered into others before their turns, so that what was tested
// for them goes unused, the windows shrink: nested outlines cost a few times the plain pass,
// not their depth times it, and strokes that all start at one point keep no more than a budget.
class Gathering {
public:
    // `down`: for the outlines' pass (a piece whose polyline 0 is a closed outline with a pen
    // gathers), else for the pieces' pass (so does a piece of more than one polyline).
    Gathering(Cengine& e, bool down) : e_(e), pool_(pool_pays(e)), grid_(1, 0) {
        const int n = e.piece_count();
        gone_.assign(n, 0);
        quiet_.assign(n, 0);
        // A closed test that finds no closed outline writes nothing, so the pass may leave such
        // a piece unread until a move changes it; when every piece is such, nothing is filed.
        std::vector<char> some(static_cast<size_t>(std::max(1, run_count(n))), 0);
        for_runs(n, pool_, [&](int b, int end) {
            char any = 0;
            for (int i = b; i < end; ++i) {
                const Cpiece& p = *e.m_pieces[i];
                quiet_[i] = p.plines.empty() || ((down || p.count() == 1) && (p.at(0).sp == 0 || !closes(p.at(0), 1)));
                any |= static_cast<char>(!quiet_[i]);
            }
            some[pool_ ? b / kPiecesPerTask : 0] = any;
        });
        idle_ = std::find(some.begin(), some.end(), 1) == some.end();
        if (idle_) return;
        next_key_.assign(n, 0);
        ahead_ = pool_ && vorn::thread_count() > 1;
        // Each polyline is read once, in runs on the pool: for the grid's smallest cell the
        // drawing's extent from its box as it stands, then for the cell size the box brought up
        // to date and its size, and, when finite, what is filed of it (box, numbers, whether its
        // closed test writes). Runs are joined in list order, as separate passes gave them.
        struct Read {
            Box box;
            Cpline* pl;
            int piece, k;
            char unsettled;
        };
        const int runs = pool_ ? run_count(n) : 1;
        std::vector<double> ext(static_cast<size_t>(std::max(1, runs)), 0.0);
        std::vector<vorn::FilledVector<double>> sizes(ext.size());
        std::vector<vorn::FilledVector<Read>> reads(ext.size());
        for_runs(n, pool_, [&](int b, int end) {
            const size_t r = pool_ ? static_cast<size_t>(b / kPiecesPerTask) : 0;
            double x = 0;
            for (int i = b; i < end; ++i) {
                const Cpiece& p = *e.m_pieces[i];
                next_key_[i] = p.count();
                for (int k = 0; k < p.count(); ++k) {
                    Cpline* pl = p.plines[k].get();
                    if (!pl->box_dirty && std::isfinite(pl->min_x) && std::isfinite(pl->max_x) && pl->min_x < pl->max_x + 1)
                        x = std::max({x, std::fabs(pl->min_x), std::fabs(pl->max_x), std::fabs(pl->min_y),
                                      std::fabs(pl->max_y)});
                    pl->calc_box(0);
                    const double size = std::max(pl->max_x - pl->min_x, pl->max_y - pl->min_y);
                    if (std::isfinite(size) && size >= 0) sizes[r].push_back(size);
                    if (pl->points.empty() || !pl->all_finite()) continue;
                    const char writes = closed_test_writes(*pl, 1) ? 1 : 0;
                    reads[r].push_back({{pl->min_x, pl->min_y, pl->max_x, pl->max_y}, pl, i, k, writes});
                }
            }
            ext[r] = x;
        });
        grid_ = PointGrid(median_size(sizes), *std::max_element(ext.begin(), ext.end()));
        // Polylines are numbered in the grid's order, cell by cell, so that the boxes a query's
        // finds are checked against lie together in memory rather than across the drawing. A
        // cell and the place in the list tell any two apart, so the order is the plain one.
        std::vector<size_t> at(reads.size() + 1, 0);
        for (size_t r = 0; r < reads.size(); ++r) at[r + 1] = at[r] + reads[r].size();
        struct Filed {
            int64_t cx, cy;
            int place, run;  // in the list order of the finite polylines; the run read it
            bool operator<(const Filed& o) const {
                return cx != o.cx ? cx < o.cx : cy != o.cy ? cy < o.cy : place < o.place;
            }
        };
        const int count = static_cast<int>(at.back());
        vorn::FilledVector<Filed> filed(static_cast<size_t>(count));
        vorn::parallel_for(static_cast<int>(reads.size()), [&](int r) {
            for (size_t j = 0; j < reads[r].size(); ++j) {
                const Box& b = reads[r][j].box;
                filed[at[r] + j] = {grid_.cell(b[0]), grid_.cell(b[1]), static_cast<int>(at[r] + j), r};
            }
        });
        vorn::sort_on_pool(filed, std::less<Filed>());
        lines_.resize(filed.size());
        owner_.resize(filed.size());
        key_.resize(filed.size());
        boxes_.resize(filed.size());
        unsettled_.resize(filed.size());
        mid_.resize(filed.size());
        count_.resize(filed.size());
        for_runs(count, pool_, [&](int b, int end) {
            for (int id = b; id < end; ++id) {
                const Filed& f = filed[id];
                const Read& rd = reads[f.run][static_cast<size_t>(f.place) - at[f.run]];
                lines_[id] = rd.pl;
                owner_[id] = rd.piece;
                key_[id] = rd.k;
                boxes_[id] = rd.box;
                unsettled_[id] = rd.unsettled;
                const std::vector<Cpt>& pts = rd.pl->points;
                count_[id] = rd.pl->count();
                mid_[id] = pts.size() < 2 ? Where{std::nan(""), std::nan("")}
                                          : Where{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2};
            }
        });
        // The ids are numbered cell by cell: the grid takes them in its own order as they are.
        grid_.add_all_in_order(count, pool_, [&](int id) { return CellKey{filed[id].cx, filed[id].cy}; });
        cap_ = kAheadPerPolyline * filed.size() + kAheadSlack;
        budget_ = std::max(kLeastBudget, cap_ / 4);
        span_ = kFirstSpan;
    }

    // The number of polylines moved; a stop asked while the finds are tested moves none of the
    // pieces not yet reached.
    int gather(int into, bool down) {
        Cpiece& to = *e_.m_pieces[into];
        Cpline& outline = to.at(0);
        const Ahead* ready = ahead_ ? answers_for(into, outline, down) : nullptr;
        hits_.clear();
        std::optional<OutlineContains> test;
        if (ready) {
            // Tested ahead: the outline is finite and closed, its closed test writes nothing.
            for (size_t k = ready->at; k < ready->end; ++k) {
                const int v = answers_[k], id = v >= 0 ? v : ~v;
                const int j = owner_[id];
                if (j != into && !gone_[j]) hits_.push_back({j, down ? -key_[id] : key_[id], id, v >= 0});
            }
        } else {
            if (!outline.all_finite() || !outline.is_closed(1)) return 0;
            test.emplace(outline);
            const Box o{outline.min_x, outline.min_y, outline.max_x, outline.max_y};
            finds(o, found_);
            for (int id : found_) {
                const int j = owner_[id];
                if (j == into || gone_[j]) continue;
                if (const int known = known_answer(*test, id); known != 0)
                    hits_.push_back({j, down ? -key_[id] : key_[id], id, known == 1});
            }
        }
        std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) {
            return a.piece != b.piece ? a.piece > b.piece : a.order < b.order;
        });
        int moved = 0;
        std::vector<int> take;
        for (size_t h = 0; h < hits_.size();) {
            const int j = hits_[h].piece;
            take.clear();
            for (; h < hits_.size() && hits_[h].piece == j; ++h) {
                if ((h & 1023) == 1023 && vorn::stop_requested()) return moved;
                if (hits_[h].inside) {
                    take.push_back(hits_[h].id);
                    continue;
                }
                if (!test) test.emplace(outline);
                if (test->contains(*lines_[hits_[h].id])) take.push_back(hits_[h].id);
            }
            if (take.empty()) continue;
            if (!e_.m_pending_edit && vorn::stop_requested()) return moved;  // no snapshot for nothing
            if (!e_.m_pending_edit) e_.begin_edit(1);
            e_.drop_head_lists();
            move_lines(*e_.m_pieces[j], to, into, take);
            moved += static_cast<int>(take.size());
            if (e_.m_pieces[j]->plines.empty()) gone_[j] = 1;
        }
        return moved;
    }

    // No piece can gather: the pass has nothing to do.
    bool idle() const { return idle_; }
    bool gone(int i) const { return gone_[i] != 0; }
    // The piece, as the pass found it and never touched by a move, cannot gather.
    bool quiet(int i) const { return quiet_[i] != 0; }
    void finish() {
        if (idle_) return;
        if (ahead_) {  // the last window's tally
            size_t used = 0, lost = 0;
            for (const Ahead& a : window_) {
                if (a.state == Ahead::kUsed) used += a.finds;
                else if (a.state == Ahead::kReady) lost += a.finds;
            }
            weigh(used, lost, false);
        }
        if (std::find(gone_.begin(), gone_.end(), 1) != gone_.end()) drop_gone(e_, gone_);
    }

private:
    using Box = std::array<double, 4>;
    struct Hit {
        int piece, order, id;
        bool inside;  // found contained ahead
    };
    // An outline of a window: its piece and polyline 0 when looked at, its finds, and where its
    // answers lie in answers_ (an id contained, or ~id to be tested at the turn).
    struct Ahead {
        enum State : char { kCounted, kReady, kUsed, kDropped, kOver };
        int piece;
        const Cpline* outline;
        size_t finds, at, end;
        State state;
    };
    // Answers a window may keep: this many per polyline, and a few more.
    static constexpr size_t kAheadPerPolyline = 2;
    static constexpr size_t kAheadSlack = 4096;
    // The least a shrunken window may still keep, and its outlines: first, at most and least.
    static constexpr size_t kLeastBudget = 1024;
    static constexpr int kFirstSpan = 64, kMostSpan = 4096, kLeastSpan = 4;

    // The polylines whose boxes lie in the outline box o grown by the near distance (only they
    // can be contained); reads only, so that threads may ask at once.
    void finds(const Box& o, std::vector<int>& out) {
        const double m = e_.m_near_dist;
        const double x0 = o[0] - m, y0 = o[1] - m, x1 = o[2] + m, y1 = o[3] + m;
        grid_.query(x0, y0, x1, y1, out);
        std::erase_if(out, [&](int id) {
            const Box& b = boxes_[id];
            return x0 > b[0] || y0 > b[1] || b[2] > x1 || b[3] > y1;
        });
    }

    // Whether the outline contains polyline id (1, 0) as far as what was read of it ahead tells,
    // without touching the polyline: most finds of a crowded sheet are answered so; -1 where
    // it must be read (also where its closed test writes, which may move its points).
    int known_answer(OutlineContains& test, int id) const {
        if (unsettled_[id]) return -1;
        return test.contains_at(boxes_[id].data(), count_[id], mid_[id].x, mid_[id].y);
    }

    // Whether the polyline 0 of piece i may gather at its turn as things stand, read without
    // a write: a window tests only such outlines (its own finiteness is read on the pool).
    bool may_gather(int i, bool down) const {
        if (gone_[i] || quiet_[i] || e_.m_pieces[i]->plines.empty()) return false;
        const Cpiece& p = *e_.m_pieces[i];
        const Cpline& pl = p.at(0);
        if (!(down ? pl.sp != 0 : p.count() > 1 || pl.sp != 0)) return false;
        return closes(pl, 1) && !closed_test_writes(pl, 1);
    }

    // The answers worked out ahead for the outline of piece `into`, when they are still its
    // own; a new window is planned once the turns have passed the last one.
    const Ahead* answers_for(int into, const Cpline& outline, bool down) {
        if (into >= planned_to_) plan(into, down);
        while (turn_ < window_.size() && window_[turn_].piece < into) ++turn_;
        if (turn_ == window_.size()) return nullptr;
        Ahead& a = window_[turn_];
        if (a.piece != into || a.state != Ahead::kReady || a.outline != &outline) return nullptr;
        a.state = Ahead::kUsed;
        return &a;
    }

    // Tallies the answers of a window taken at their turns (`used` finds) and thrown away
    // (`lost`), and sizes the next window by them.
    void weigh(size_t used, size_t lost, bool over) {
        vorn::gather_ahead_tally().thrown += static_cast<int64_t>(lost);
        vorn::gather_ahead_tally().kept += static_cast<int64_t>(used);
        // Answers thrown away halve the next window. It grows back only after one whose answers
        // were used and filled half its budget (or that held an outline over it), so that what
        // a grown window may throw away is bounded by what was used before it.
        if (lost > 0 && lost * 4 > used) {
            budget_ = std::max(kLeastBudget, budget_ / 2);
            span_ = std::max(kLeastSpan, span_ / 2);
        } else if (lost * 16 <= used) {
            if (over || 2 * used >= budget_) budget_ = std::min(cap_, budget_ * 2);
            span_ = std::min(kMostSpan, span_ * 2);
        }
    }

    // Whether the window's outline is still its piece's polyline 0.
    bool in_place(const Ahead& a) const {
        return !gone_[a.piece] && !e_.m_pieces[a.piece]->plines.empty() && &e_.m_pieces[a.piece]->at(0) == a.outline;
    }

    // The answers for outline a: its finds tested, or left to the turn where a test at the turn
    // is needed; a stop leaves the outline to its turn.
    void test_ahead(Ahead& a, const std::vector<int>& found, int* out) {
        OutlineContains test(*a.outline, e_.m_near_dist);
        int* w = out;
        for (size_t k = 0; k < found.size(); ++k) {
            const int id = found[k];
            if (lines_[id] == a.outline) continue;
            if ((k & 1023) == 1023 && vorn::stop_requested()) {
                a.state = Ahead::kDropped;
                return;
            }
            // A polyline of the outline's own piece is tested only if it leaves it first.
            if (unsettled_[id] || owner_[id] == a.piece) *w++ = ~id;
            else if (const int known = known_answer(test, id); known == 1 || (known < 0 && test.contains(*lines_[id])))
                *w++ = id;
        }
        a.end = a.at + static_cast<size_t>(w - out);
        a.state = Ahead::kReady;
    }

    // Weighs the last window and keeps of it the outlines not reached yet (with their answers),
    // then looks at the coming outlines from piece `from` on. On the pool, each new outline's
    // finds are read and, when they are few (a share of the budget), tested at once; the
    // outlines with more are tested in a second loop, the first of them up to the budget.
    void plan(int from, bool down) {
        std::vector<Ahead> next;
        vorn::FilledVector<int> kept;  // the answers of the outlines kept
        size_t used = 0, lost = 0;
        bool over = false;
        for (const Ahead& a : window_) {
            if (a.piece >= from && (a.state == Ahead::kCounted || a.state == Ahead::kReady) && in_place(a)) {
                next.push_back(a);
                if (a.state == Ahead::kReady) {
                    next.back().at = kept.size();
                    kept.insert(kept.end(), answers_.begin() + a.at, answers_.begin() + a.end);
                    next.back().end = kept.size();
                }
                continue;
            }
            if (a.state == Ahead::kUsed) used += a.finds;
            else if (a.state == Ahead::kReady) lost += a.finds;
            else if (a.state == Ahead::kOver) over = true;
        }
        if (!window_.empty()) weigh(used, lost, over);
        const size_t old = next.size();
        const int n = static_cast<int>(e_.m_pieces.size());
        scanned_to_ = std::max(scanned_to_, from);
        for (; scanned_to_ < n && static_cast<int>(next.size()) < span_; ++scanned_to_)
            if (may_gather(scanned_to_, down))
                next.push_back({scanned_to_, &e_.m_pieces[scanned_to_]->at(0), 0, 0, 0, Ahead::kCounted});
        window_ = std::move(next);
        turn_ = 0;
        // Every new outline has a share of the budget in answers_, after the answers kept.
        const size_t share = std::max<size_t>(1, budget_ / static_cast<size_t>(span_));
        const size_t fresh = window_.size() - old;
        answers_ = std::move(kept);
        const size_t base = answers_.size();
        answers_.resize(base + fresh * share);
        vorn::parallel_for(static_cast<int>(fresh), [&](int t) {
            Ahead& a = window_[old + t];
            if (!a.outline->all_finite()) {  // left to its turn, which passes it over
                a.state = Ahead::kDropped;
                return;
            }
            std::vector<int> found;
            finds({a.outline->min_x, a.outline->min_y, a.outline->max_x, a.outline->max_y}, found);
            a.finds = found.size();
            if (a.finds > share) return;
            a.at = base + static_cast<size_t>(t) * share;
            test_ahead(a, found, answers_.data() + a.at);
        });
        const auto tested = std::count_if(window_.begin() + static_cast<std::ptrdiff_t>(old), window_.end(),
                                          [](const Ahead& a) { return a.state == Ahead::kReady; });
        // The outlines with more finds, in order while the budget lasts: the window ends before
        // the first that does not fit, or, when nothing came before it, it is tested at its turn.
        size_t total = 0;
        bool before = false;
        planned_to_ = scanned_to_;
        std::vector<int> more;
        for (int t = 0; t < static_cast<int>(window_.size()); ++t) {
            Ahead& a = window_[t];
            if (a.state != Ahead::kCounted) {
                before = before || a.state == Ahead::kReady;
                continue;
            }
            if (total + a.finds > budget_) {
                if (!before) {
                    a.state = Ahead::kOver;
                    vorn::gather_ahead_tally().over_cap += 1;
                    planned_to_ = a.piece + 1;
                } else {
                    planned_to_ = a.piece;
                }
                break;
            }
            a.at = base + fresh * share + total;
            total += a.finds;
            more.push_back(t);
            before = true;
        }
        answers_.resize(base + fresh * share + total);
        vorn::gather_ahead_tally().ahead += static_cast<int64_t>(tested) + static_cast<int64_t>(more.size());
        vorn::parallel_for(static_cast<int>(more.size()), [&](int t) {
            Ahead& a = window_[more[t]];
            std::vector<int> found;
            finds({a.outline->min_x, a.outline->min_y, a.outline->max_x, a.outline->max_y}, found);
            test_ahead(a, found, answers_.data() + a.at);
        });
    }

    // What taking the polylines one by one (Cpiece::take_pline to the back, in this order)
    // does, in one pass over the piece they leave.
    void move_lines(Cpiece& from, Cpiece& to, int into, const std::vector<int>& take) {
        std::vector<std::pair<const Cpline*, size_t>> out;  // by address: which place in take
        out.reserve(take.size());
        for (size_t t = 0; t < take.size(); ++t) out.emplace_back(lines_[take[t]], t);
        std::sort(out.begin(), out.end());
        size_t w = 0;
        std::vector<std::unique_ptr<Cpline>> moving(take.size());
        for (size_t k = 0; k < from.plines.size(); ++k) {
            const Cpline* pl = from.plines[k].get();
            auto at = std::lower_bound(out.begin(), out.end(), std::make_pair(pl, size_t(0)));
            if (at == out.end() || at->first != pl) {
                from.plines[w++] = std::move(from.plines[k]);
                continue;
            }
            if (k == 0) from.outer_first = 0;
            moving[at->second] = std::move(from.plines[k]);
        }
        from.plines.resize(w);
        to.outer_first = 1;
        quiet_[into] = 0;
        quiet_[owner_[take[0]]] = 0;
        for (size_t t = 0; t < take.size(); ++t) {
            to.plines.push_back(std::move(moving[t]));
            owner_[take[t]] = into;
            key_[take[t]] = next_key_[into]++;
        }
        to.box_dirty = 1;
        from.box_dirty = 1;
    }

    // About the size of a typical polyline, so a query reads a few cells per polyline it finds:
    // the middle one of the sizes the runs read. Of a +0 and a -0 either may come: the near
    // distance and the grid's least cell are larger.
    double median_size(const std::vector<vorn::FilledVector<double>>& runs) const {
        size_t total = 0;
        for (const auto& r : runs) total += r.size();
        if (total == 0) return 1;
        return std::max(vorn::nth_on_pool(runs, total / 2), e_.m_near_dist);
    }

    Cengine& e_;
    bool pool_;
    bool idle_ = false;
    PointGrid grid_;
    vorn::FilledVector<Cpline*> lines_;
    vorn::FilledVector<int> owner_, key_;
    vorn::FilledVector<Box> boxes_;
    // The middle of each polyline's first segment (no number for fewer than two points): its
    // closed test writes only at its last point, so it holds for the pass.
    vorn::FilledVector<Where> mid_;
    vorn::FilledVector<int> count_;
    std::vector<int> next_key_;
    std::vector<char> gone_, quiet_;
    std::vector<int> found_;
    std::vector<Hit> hits_;
    // The answers worked out ahead (when the pool has several threads).
    bool ahead_ = false;
    vorn::FilledVector<char> unsettled_;  // its closed test writes
    size_t cap_ = 0, budget_ = 0;         // answers a window may keep: at most, and now
    int span_ = 0;                        // outlines a window looks at
    int planned_to_ = 0, scanned_to_ = 0;  // pieces before these were planned, looked at
    std::vector<Ahead> window_;
    size_t turn_ = 0;  // the first outline of the window whose turn has not passed
    vorn::FilledVector<int> answers_;
};

// The same gathering worked out from where each polyline ends, without making the moves: on a
// crowded sheet a polyline is moved by every outline that holds it in turn, so the moves grow
// as the outlines over a point times the polylines. An outline has its turn when no outline
// with a turn before it took it; a polyline ends in the last outline with a turn that holds
// it. Where it lies in that piece follows from where it lay before that turn, so only the
// turns that hold it are looked for, from the last back, as far as telling two apart needs.
// Only where no closed test writes: a test that snaps an end changes the answers after it.
class OwnerGathering {
public:
    OwnerGathering(Cengine& e, bool down) : e_(e), down_(down), near_(e.m_near_dist) {}

    // False, having changed nothing, where the moves must be made one by one.
    bool run() {
        const int n = e_.piece_count();
        bool any = false;
        for (int i = 0; i < n && !any; ++i) {
            const Cpiece& p = *e_.m_pieces[i];
            any = !p.plines.empty() && !((down_ || p.count() == 1) && (p.at(0).sp == 0 || !closes(p.at(0), 1)));
        }
        if (!any) return true;  // nothing can gather: not even a box is read
        for (const auto& p : e_.m_pieces)
            for (const auto& pl : p->plines)
                if (closed_test_writes(*pl, 1)) return false;
        vorn::gather_ahead_tally().by_owners += 1;
        read();
        if (by_forest()) {
            vorn::gather_ahead_tally().by_forest += 1;
            apply();
            return true;
        }
        if (!find_turns() || !settle_owners()) return true;
        apply();
        return true;
    }

private:
    using Box = std::array<double, 4>;
    static constexpr int kNoTurn = std::numeric_limits<int>::max();
    // A look that has walked this many outlines without an answer asks the index for the rest.
    static constexpr int kWalkAtMost = 64;
    // Outlines over a polyline's corner past which the grid, asked for what its outline holds,
    // would name a pile of polylines too.
    static constexpr int kPiledOver = 4 * kWalkAtMost;
    // The depths of a polyline's moves are asked one after another (0 when settling, then one
    // deeper for each depth it stays tied), and a look finds at most two: only the last two
    // found are kept, by depth, so that no chain holds memory of its own.
    struct Chain {
        int found = 0;        // the turns that move it found so far, from the last back
        int recent[2] = {};   // of them, the one at depth d in recent[d % 2]
        const std::vector<int>* cell = nullptr;
        int in_cell = 0, in_wide = 0;  // where the look for an earlier turn goes on
        int below = kNoTurn;           // or, asking the index, the turn it goes on below
        bool begun = false, done = false, by_index = false;
    };

    // Every polyline numbered in list order; only finite ones of some points take part.
    void read() {
        const int n = e_.piece_count();
        first_.assign(static_cast<size_t>(n) + 1, 0);
        for (int i = 0; i < n; ++i) first_[i + 1] = first_[i] + e_.m_pieces[i]->count();
        const int total = first_[n];
        lines_.resize(total);
        piece_.resize(total);
        boxes_.resize(total);
        count_.assign(total, 0);
        run_at_.assign(total, -1);
        piled_.assign(total, 0);
        mid_.resize(total);
        item_.assign(total, 0);
        floor_.assign(total, 0);
        std::vector<double> sizes;
        double extent = 0;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < e_.m_pieces[i]->count(); ++k) {
                const int g = first_[i] + k;
                Cpline* pl = e_.m_pieces[i]->plines[k].get();
                pl->calc_box(0);
                lines_[g] = pl;
                piece_[g] = i;
                boxes_[g] = {pl->min_x, pl->min_y, pl->max_x, pl->max_y};
                if (pl->points.empty() || !pl->all_finite()) continue;
                const std::vector<Cpt>& pts = pl->points;
                count_[g] = pl->count();
                mid_[g] = pts.size() < 2 ? Where{std::nan(""), std::nan("")}
                                         : Where{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2};
                item_[g] = 1;
                sizes.push_back(std::max(pl->max_x - pl->min_x, pl->max_y - pl->min_y));
                extent = std::max({extent, std::fabs(pl->min_x), std::fabs(pl->max_x), std::fabs(pl->min_y),
                                   std::fabs(pl->max_y)});
            }
        double cell = 1;
        if (!sizes.empty()) {
            std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
            cell = sizes[sizes.size() / 2];
        }
        cell = std::max(cell, near_);
        outlines_.emplace(cell, extent);
        items_.emplace(cell, extent);
        for (int g = 0; g < total; ++g)
            if (item_[g]) items_->add(g, boxes_[g][0], boxes_[g][1]);
        chains_.resize(total);
        tests_.assign(n, nullptr);
        grown_.resize(n);
        turn_.assign(n, -1);
        front_.assign(n, -1);
        lost_front_.assign(n, 0);
    }

    // The outline of turn k holds polyline g (g not that outline).
    bool holds(int k, int g) { return outline_holds(tests_[k], turn_[k], grown_[k], g); }

    // Whether line h's outline, whose box grown by the near distance is o, holds polyline g.
    bool outline_holds(OutlineContains*& test, int h, const Box& o, int g) {
        const Box& b = boxes_[g];
        if (o[0] > b[0] || o[1] > b[1] || b[2] > o[2] || b[3] > o[3]) return false;
        // Each outline's test is made once and kept: the looks ask the outlines near one cell
        // after another, and each outline again at every depth of the chains.
        if (!test) test = &made_.emplace_back(*lines_[h], near_);
        // Most are answered by what read() kept; the polyline's points are read only for the rest,
        // the first time in runs that are kept for its later tests.
        const int known = test->contains_at(b.data(), count_[g], mid_[g].x, mid_[g].y);
        if (known >= 0) return known != 0;
        if (run_at_[g] < 0) {
            run_at_[g] = static_cast<int>(runs_.size());
            segment_runs(*lines_[g], runs_);
        }
        return test->middles_inside(*lines_[g], runs_.data() + run_at_[g]) != 0;
    }

    // The latest turn before `before` whose outline holds polyline g, going on down from where
    // the chain's look left off; -1 when there is none.
    int earlier_turn(Chain& c, int g, int before) {
        const std::vector<int>& wide = outlines_->wide();
        if (!c.begun) {
            c.begun = true;
            c.cell = outlines_->cell_at(boxes_[g][0], boxes_[g][1]);
            c.in_cell = c.cell ? static_cast<int>(c.cell->size()) : 0;
            c.in_wide = static_cast<int>(wide.size());
        }
        if (c.by_index) return indexed_turn(c, g, before);
        // Most outlines walked past do not hold even the polyline's box: the walk tells so from
        // its own copy of the box, and keeps its places at hand until it stops.
        const Box b = boxes_[g];
        const int bottom = floor_[g], own = piece_[g];
        const int* cell = c.cell ? c.cell->data() : nullptr;
        int in_cell = c.in_cell, in_wide = c.in_wide;
        for (int walked = 0; in_cell > 0 || in_wide > 0; ++walked) {
            // Both lists hold turns in piece order: the later of their last entries first.
            const int a = in_cell > 0 ? cell[in_cell - 1] : -1;
            const int w = in_wide > 0 ? wide[in_wide - 1] : -1;
            const int k = a > w ? a : w;
            if (a > w) --in_cell;
            else --in_wide;
            if (k < bottom) {  // the turns from here down were asked already
                c.in_cell = c.in_wide = 0;
                return -1;
            }
            if (k >= before || (k == own && turn_[k] == g)) continue;  // its own outline
            const Box& o = grown_[k];
            if (!(o[0] > b[0] || o[1] > b[1] || b[2] > o[2] || b[3] > o[3]) && holds(k, g)) {
                c.in_cell = in_cell, c.in_wide = in_wide;
                return k;
            }
            if (walked >= kWalkAtMost) {
                c.in_cell = in_cell, c.in_wide = in_wide;
                c.by_index = true;
                piled_[g] = static_cast<int>(c.cell ? c.cell->size() : 0) + static_cast<int>(wide.size()) > kPiledOver;
                c.below = k;
                return indexed_turn(c, g, before);
            }
        }
        c.in_cell = in_cell, c.in_wide = in_wide;
        return -1;
    }

    // earlier_turn where many outlines lie over the polyline's corner and few hold it (outlines
    // piled over one place, or wider than the grid): the index names only those whose boxes hold
    // its box, in the walk's order, so the answers are the walk's. A crowded sheet's look most
    // often ends among the first outlines it walks, which is cheaper than the index.
    int indexed_turn(Chain& c, int g, int before) {
        if (!held_.built()) {
            // Every polyline that may be an outline, grown as its turn's box would be; once the
            // turns are found, only they, so that a look reads a smaller tree.
            for (int h = 0; h < static_cast<int>(lines_.size()) && !turns_found_; ++h) {
                const Box& o = boxes_[h];
                if (item_[h] && closes(*lines_[h], 1))
                    held_.file(h, {o[0] - near_, o[1] - near_, o[2] + near_, o[3] + near_});
            }
            if (turns_found_)
                for (int k : turns_) held_.file(turn_[k], grown_[k]);
            held_.build();
            for (int k : turns_) held_.number(turn_[k], k);
        }
        for (;;) {
            const int k = held_.latest_holding(boxes_[g], std::min(c.below, before));
            c.below = k < floor_[g] ? 0 : k;
            if (k < floor_[g]) return -1;
            if (k == piece_[g] && turn_[k] == g) continue;  // its own outline
            if (holds(k, g)) return k;
        }
    }

    // Whether a turn before `before` took polyline g away from where it lay.
    bool taken_before(int g, int before) {
        Chain c;
        return earlier_turn(c, g, before) >= 0;
    }

    // The turns in piece order, each from the polylines the turns before it left.
    bool find_turns() {
        const int n = e_.piece_count();
        for (int i = 0; i < n; ++i) {
            if ((i & 1023) == 1023 && vorn::stop_requested()) return false;
            const int b = first_[i], end = first_[i + 1];
            int g = b;
            for (; g < end && item_[g] && taken_before(g, i); ++g) lost_front_[i] = 1;
            if (g == end) continue;
            if (item_[g]) floor_[g] = i;
            front_[i] = g;
            const Cpline& pl = *lines_[g];
            if (!item_[g] || !closes(pl, 1)) continue;
            if (pl.sp == 0) {
                if (down_) continue;
                // A piece of more than one polyline gathers with an outline of pen 0 too.
                int more = g + 1;
                while (more < end && item_[more] && taken_before(more, i)) ++more;
                if (more == end) continue;
            }
            turn_[i] = g;
            const Box& o = boxes_[g];
            grown_[i] = {o[0] - near_, o[1] - near_, o[2] + near_, o[3] + near_};
            outlines_->add(i, grown_[i].data());
            turns_.push_back(i);
            if (held_.built()) held_.number(g, i);
        }
        turns_found_ = true;
        if (held_.built()) held_ = vorn::HoldingBoxes();  // built again of the turns alone
        return true;
    }

    // The turn at depth d of polyline g's moves (0 the last), or -1 past the first.
    int moved_by(int g, size_t d) {
        Chain& c = chains_[g];
        while (static_cast<size_t>(c.found) <= d && !c.done) {
            const int k = earlier_turn(c, g, kNoTurn);
            const int below = k == piece_[g] ? earlier_turn(c, g, kNoTurn) : k;
            // Its own piece's turn moves it only when a turn before took it away.
            if (k < 0 || below < 0) {
                c.done = true;
                break;
            }
            c.recent[c.found++ % 2] = k;
            if (below != k) c.recent[c.found++ % 2] = below;
        }
        return d < static_cast<size_t>(c.found) ? c.recent[d % 2] : -1;
    }

    // A run of the polylines a turn keeps, kept_[piece][lo, hi), whose chains agree down to the
    // depth being ordered.
    struct Tie {
        int piece;
        size_t lo, hi;
    };
    // Where a polyline stood before the move at one depth of its chain: the piece it came from,
    // and its place there when it was still where it was read (-1 when it came by a move).
    struct Step {
        int piece, place, g;
    };

    bool step_before(const Step& a, const Step& b, bool flip) const {
        if (a.piece != b.piece) return (a.piece > b.piece) != flip;
        const bool ha = a.place >= 0, hb = b.place >= 0;  // still where it was read
        if (ha != hb) return (down_ ? hb : ha) != flip;
        return ha && a.place != b.place && (down_ ? a.place > b.place : a.place < b.place) != flip;
    }

    // Orders the run t by where its polylines stood before the moves at depth d (d >= 1), as
    // the moves order them: by the piece each came from (the last first), those a piece was
    // read with before those moved into it, the read ones by their place. Taken from the last
    // (down), the order turns round with each move. The runs still tied go on to `next`.
    void order_at(const Tie& t, size_t d, std::vector<Tie>& next) {
        std::vector<int>& kept = kept_[t.piece];
        const bool flip = down_ && d % 2 == 0;
        steps_.clear();
        for (size_t j = t.lo; j < t.hi; ++j) {
            const int g = kept[j], k = moved_by(g, d);
            steps_.push_back({k >= 0 ? k : piece_[g], k >= 0 ? -1 : g - first_[piece_[g]], g});
        }
        std::sort(steps_.begin(), steps_.end(), [&](const Step& a, const Step& b) { return step_before(a, b, flip); });
        for (size_t j = 0; j < steps_.size();) {
            size_t end = j + 1;
            if (steps_[j].place < 0)
                while (end < steps_.size() && steps_[end].place < 0 && steps_[end].piece == steps_[j].piece) ++end;
            if (end - j > 1) next.push_back({t.piece, t.lo + j, t.lo + end});
            j = end;
        }
        for (size_t j = 0; j < steps_.size(); ++j) kept[t.lo + j] = steps_[j].g;
    }

    // The piece each polyline ends in and the polylines each turn keeps, in order.
    bool settle_owners() {
        kept_.assign(e_.piece_count(), {});
        last_.assign(lines_.size(), -1);
        // Looked at cell by cell, as the grid of their lower corners holds them, so that
        // neighbours ask the same outlines in turn, whose tests and boxes are then at hand; the
        // turns before the last, which the order of a piece of several needs, are looked for so too.
        std::vector<int> near;
        near.reserve(lines_.size());
        items_->each_in_order([&](int g) { near.push_back(g); });
        // A polyline's look may read a few hundred outlines on a crowded sheet: a stop is looked
        // for often enough to act within a fraction of a second.
        const char* step = down_ ? "settle_owners/outlines" : "settle_owners/pieces";
        for (size_t at = 0; at < near.size(); ++at) {
            if ((at & 255) == 255 && vorn::stop_requested_in(step)) return false;
            const int g = near[at], k = moved_by(g, 0);
            last_[g] = k;
            if (k >= 0) kept_[k].push_back(g);
        }
        // The pieces of several are ordered a depth at a time, each depth only within the runs
        // the depths above left tied, so each chain is read once per depth and only as deep as
        // telling it from the others needs. A piece's polylines lie within its outline and ask
        // the same outlines: it is ordered whole before the next.
        std::vector<std::pair<CellKey, int>> several;
        for (int i = 0; i < e_.piece_count(); ++i)
            if (kept_[i].size() > 1) {
                const Box& o = boxes_[turn_[i]];
                several.push_back({CellKey{items_->cell(o[0]), items_->cell(o[1])}, i});
            }
        std::sort(several.begin(), several.end(), [](const auto& a, const auto& b) {
            return std::tie(a.first.x, a.first.y, a.second) < std::tie(b.first.x, b.first.y, b.second);
        });
        std::vector<Tie> open, next;
        for (const auto& [cell, i] : several) {
            open.assign(1, {i, 0, kept_[i].size()});
            for (size_t d = 1; !open.empty(); ++d) {
                if (vorn::stop_requested()) return false;
                next.clear();
                for (const Tie& t : open) order_at(t, d, next);
                open.swap(next);
            }
        }
        return !vorn::stop_requested();
    }

    // Whether the turn of piece i moved anything in, also what a later turn took on.
    bool took_any(int i) {
        if (turn_[i] < 0) return false;
        if (!kept_[i].empty()) return true;
        // The last turn that holds a polyline keeps it and this one keeps none: only a polyline
        // whose last turn comes later may be held by it, and one such moved in answers.
        const auto took = [&](int g) {
            if (last_[g] <= i || g == turn_[i] || !holds(i, g)) return false;
            return piece_[g] != i || taken_before(g, i);
        };
        // The grid names every polyline with a corner under the outline's box, which for a
        // large or piled outline is a good part of the drawing: past a walk's worth of them the
        // polylines whose boxes its box holds are asked for instead.
        if (!piled_[turn_[i]]) {
            const Box& o = boxes_[turn_[i]];
            int walked = 0;
            bool over = false;
            const bool found = items_->find_in(o[0] - near_, o[1] - near_, o[2] + near_, o[3] + near_, [&](int g) {
                over = ++walked > kWalkAtMost;
                return over || took(g);
            });
            if (!over) return found;
        }
        if (!lines_box_.built()) {
            // A polyline that no turn holds is taken by none: a pile's strokes are mostly such.
            for (int g = 0; g < static_cast<int>(lines_.size()); ++g)
                if (item_[g] && last_[g] >= 0) lines_box_.file(g, boxes_[g]);
            lines_box_.build();
        }
        return lines_box_.find_held(grown_[i], took);
    }

    // Where every piece holds one polyline and no two polylines cross or come near, what holds
    // a polyline is the chain of closed outlines around it: the turns that move it are the
    // turns among its ancestors, and two chains differ first below the ancestor they share.
    // Then the owners and the order come from the forest in n log n; false, having changed
    // nothing, where the polylines must be looked at pair by pair.
    bool by_forest() {
        const int n = e_.piece_count();
        for (int i = 0; i < n; ++i)
            if (e_.m_pieces[i]->count() > 1) return false;
        std::vector<ForestLine> lines;
        std::vector<int> line_of;  // the polyline of each node
        node_.assign(lines_.size(), -1);
        for (size_t g = 0; g < lines_.size(); ++g) {
            if (!item_[g]) continue;
            node_[g] = static_cast<int>(lines.size());
            line_of.push_back(static_cast<int>(g));
            lines.push_back({&lines_[g]->points, closes(*lines_[g], 1) != 0});
        }
        auto forest = outline_forest(lines, kApart);
        if (!forest || forest->near.size() > 4 * lines.size() + 1024) return false;
        const int m = static_cast<int>(lines.size());
        kept_.assign(n, {});
        last_.assign(lines_.size(), -1);
        up_.assign(1, std::move(forest->parent));
        std::vector<int> order, in, out;
        walk_forest(m, order, in, out);
        // The turns in piece order: a piece's polyline has one when no turn before it holds it.
        std::vector<int> marks(static_cast<size_t>(m) + 1, 0);  // turns over each place of the walk
        const auto mark = [&](int at, int add) {
            for (++at; at <= m; at += at & -at) marks[at] += add;
        };
        const auto marked = [&](int at) {
            int sum = 0;
            for (++at; at > 0; at -= at & -at) sum += marks[at];
            return sum;
        };
        // What holds a line set aside, and what each one holds, is asked of the tests: the lines
        // whose boxes could hold it or that its box could hold.
        if (!aside_holders(forest->aside, line_of, lines, in, out)) return undo_forest();
        piece_turn_.assign(m, -1);
        for (int i = 0; i < n; ++i) {
            if (e_.m_pieces[i]->count() == 0) continue;
            const int g = first_[i], v = node_[g];
            const auto turned = [&](int u) { return piece_turn_[u] >= 0; };
            if (v >= 0 && ((up_[0][v] >= 0 && marked(in[up_[0][v]]) > 0) ||
                           std::any_of(extra_[v].begin(), extra_[v].end(), turned))) {
                lost_front_[i] = 1;
                continue;
            }
            front_[i] = g;
            if (v < 0 || !lines[v].closed || lines_[g]->sp == 0) continue;
            floor_[g] = i;
            turn_[i] = g;
            const Box& o = boxes_[g];
            grown_[i] = {o[0] - near_, o[1] - near_, o[2] + near_, o[3] + near_};
            turns_.push_back(i);
            piece_turn_[v] = i;
            mark(in[v], 1);
            mark(out[v], -1);
        }
        for (std::vector<int>& x : extra_) {
            std::vector<int> t;
            for (int u : x)
                if (piece_turn_[u] >= 0) t.push_back(piece_turn_[u]);
            std::sort(t.rbegin(), t.rend());
            x = std::move(t);
        }
        // Ancestor tables: 2^j steps up, and the latest turn among the 2^j nodes from a node up.
        most_.assign(1, piece_turn_);
        for (int j = 1; (1 << j) <= m; ++j) {
            const std::vector<int>& u = up_[j - 1];
            const std::vector<int>& t = most_[j - 1];
            std::vector<int> u2(m, -1), t2(t);
            for (int v = 0; v < m; ++v)
                if (u[v] >= 0) {
                    u2[v] = u[u[v]];
                    t2[v] = std::max(t[v], t[u[v]]);
                }
            up_.push_back(std::move(u2));
            most_.push_back(std::move(t2));
        }
        // The turns over each node (itself too), as a tree of piece numbers shared with its parent's.
        turns_over_.assign(m, 0);
        tree_.assign(1, {0, 0, 0});
        pieces_ = n;
        for (int v : order) {
            const int from = up_[0][v] < 0 ? 0 : turns_over_[up_[0][v]];
            turns_over_[v] = piece_turn_[v] < 0 ? from : add_turn(from, 0, n, piece_turn_[v]);
        }
        forest_ = true;
        forest_took_.assign(n, 0);
        // Lines nearer than the grid's reach may be told apart otherwise by the tests than by the
        // sweep: where one of them is a turn, its test must say what the forest says.
        for (const auto& [a, b] : forest->near) {
            const auto inside = [&](int x, int y) { return in[x] < in[y] && in[y] < out[x]; };
            if (piece_turn_[a] >= 0 && holds(piece_turn_[a], line_of[b]) != inside(a, b)) return undo_forest();
            if (piece_turn_[b] >= 0 && holds(piece_turn_[b], line_of[a]) != inside(b, a)) return undo_forest();
        }
        // The last turn over each polyline keeps it. The next turn over it holds it in every
        // reading of the drawing the sweep allows: one test each settles that the sweep read it
        // as the tests do, else the pairs decide after all.
        std::vector<int> below(m, -1);  // the latest last turn of a node's descendants
        std::vector<int> near_turn(m, -1);  // the nearest node over it with a turn
        for (int v : order)
            if (const int p = up_[0][v]; p >= 0) near_turn[v] = piece_turn_[p] >= 0 ? p : near_turn[p];
        for (int v = 0; v < m; ++v) {
            const int g = line_of[v];
            last_[g] = std::max(path_latest(up_[0][v], depth_[v]), extra_[v].empty() ? -1 : extra_[v][0]);
            if (last_[g] < 0) continue;
            if ((v & 255) == 255 && vorn::stop_requested()) return undo_forest();
            if (!forest->aside[v] && near_turn[v] >= 0 && !holds(piece_turn_[near_turn[v]], g)) return undo_forest();
            kept_[last_[g]].push_back(g);
            for (int t : extra_[v])
                if (last_[g] > t) forest_took_[t] = 1;
        }
        for (size_t k = order.size(); k-- > 0;) {
            const int v = order[k], p = up_[0][v];
            if (p >= 0) below[p] = std::max({below[p], below[v], last_[line_of[v]]});
        }
        for (int v = 0; v < m; ++v)
            if (piece_turn_[v] >= 0 && below[v] > piece_turn_[v]) forest_took_[piece_turn_[v]] = 1;
        for (int i = 0; i < n; ++i) {
            if ((i & 255) == 255 && vorn::stop_requested()) return undo_forest();
            if (kept_[i].empty()) continue;
            forest_took_[i] = 1;
            std::sort(kept_[i].begin(), kept_[i].end(), [&](int a, int b) { return forest_before(a, b); });
        }
        return true;
    }

    // The nodes with parents before children (order), their depths, and where each one's
    // subtree begins and ends in a walk of the forest.
    void walk_forest(int m, std::vector<int>& order, std::vector<int>& in, std::vector<int>& out) {
        std::vector<std::vector<int>> children(m);
        order.clear();
        order.reserve(m);
        for (int v = 0; v < m; ++v) {
            if (up_[0][v] < 0) order.push_back(v);
            else children[up_[0][v]].push_back(v);
        }
        depth_.assign(m, 0);
        for (size_t k = 0; k < order.size(); ++k)
            for (int c : children[order[k]]) {
                depth_[c] = depth_[order[k]] + 1;
                order.push_back(c);
            }
        in.assign(m, 0);
        out.assign(m, 0);
        int clock = 0;
        std::vector<std::pair<int, size_t>> walk;
        for (int root = 0; root < m; ++root) {
            if (up_[0][root] >= 0) continue;
            walk.push_back({root, 0});
            in[root] = clock++;
            while (!walk.empty()) {
                auto& [v, next] = walk.back();
                if (next < children[v].size()) {
                    const int c = children[v][next++];
                    in[c] = clock++;
                    walk.push_back({c, 0});
                } else {
                    out[v] = clock;
                    walk.pop_back();
                }
            }
        }
    }

    // Back to the state read() left, for the pass of pairs.
    bool undo_forest() {
        const int n = e_.piece_count();
        forest_ = false;
        turn_.assign(n, -1);
        front_.assign(n, -1);
        lost_front_.assign(n, 0);
        std::fill(floor_.begin(), floor_.end(), 0);
        std::fill(last_.begin(), last_.end(), -1);
        turns_.clear();
        kept_.assign(n, {});
        std::fill(tests_.begin(), tests_.end(), nullptr);
        return vorn::stop_requested();
    }

    // A node of the tree of piece numbers: how many of [lo, hi) it holds, and its halves.
    struct TurnNode {
        int count, low, high;
    };
    int add_turn(int from, int lo, int hi, int piece) {
        const TurnNode f = tree_[from];
        tree_.push_back({f.count + 1, f.low, f.high});
        const int made = static_cast<int>(tree_.size()) - 1;
        if (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            if (piece < mid) {
                const int c = add_turn(f.low, lo, mid, piece);
                tree_[made].low = c;
            } else {
                const int c = add_turn(f.high, mid, hi, piece);
                tree_[made].high = c;
            }
        }
        return made;
    }
    // The turns of tree t after piece p.
    int turns_after(int t, int lo, int hi, int p) const {
        if (t == 0 || hi - 1 <= p) return 0;
        if (lo > p) return tree_[t].count;
        const int mid = lo + (hi - lo) / 2;
        return turns_after(tree_[t].low, lo, mid, p) + turns_after(tree_[t].high, mid, hi, p);
    }
    // The latest turn of tree t before piece p, or -1.
    int turn_before(int t, int lo, int hi, int p) const {
        if (t == 0 || lo >= p) return -1;
        if (hi - lo == 1) return lo;
        const int mid = lo + (hi - lo) / 2;
        const int right = turn_before(tree_[t].high, mid, hi, p);
        return right >= 0 ? right : turn_before(tree_[t].low, lo, mid, p);
    }

    // The latest turn among `count` nodes from v up, or -1.
    int path_latest(int v, int count) const {
        int best = -1;
        for (int j = 0; count > 0 && v >= 0; ++j, count >>= 1)
            if (count & 1) {
                best = std::max(best, most_[j][v]);
                v = up_[j][v];
            }
        return best;
    }
    int lowest_common(int a, int b) const {
        if (depth_[a] < depth_[b]) std::swap(a, b);
        for (int j = static_cast<int>(up_.size()) - 1; j >= 0; --j)
            if (depth_[a] - (1 << j) >= depth_[b]) a = up_[j][a];
        if (a == b) return a;
        for (int j = static_cast<int>(up_.size()) - 1; j >= 0; --j)
            if (up_[j][a] != up_[j][b]) a = up_[j][a], b = up_[j][b];
        return up_[0][a];
    }

    // order_at's order of two polylines one turn keeps, at the first depth their chains differ.
    bool forest_before(int g, int h) const {
        const int a = up_[0][node_[g]], b = up_[0][node_[h]];
        const int l = a < 0 || b < 0 ? -1 : lowest_common(a, b);
        // The latest turn over each alone on the paths, and the tree of those over both.
        const int own_g = a < 0 ? -1 : path_latest(a, l < 0 ? depth_[a] + 1 : depth_[a] - depth_[l]);
        const int own_h = b < 0 ? -1 : path_latest(b, l < 0 ? depth_[b] + 1 : depth_[b] - depth_[l]);
        const int tree = l < 0 ? 0 : turns_over_[l];
        // The turns set aside over each (latest first): those over one alone, and over both.
        const std::vector<int>& eg = extra_[node_[g]];
        const std::vector<int>& eh = extra_[node_[h]];
        int only_g = -1, only_h = -1;
        for (int t : eg)
            if (only_g < 0 && std::find(eh.begin(), eh.end(), t) == eh.end()) only_g = t;
        for (int t : eh)
            if (only_h < 0 && std::find(eg.begin(), eg.end(), t) == eg.end()) only_h = t;
        const int mine_g = std::max(own_g, only_g), mine_h = std::max(own_h, only_h);
        const int top = std::max(mine_g, mine_h);
        const auto both_after = [&](int p) {
            int c = 0;
            for (int t : eg)
                c += t > p && std::find(eh.begin(), eh.end(), t) != eh.end();
            return c;
        };
        Step sg{piece_[g], g - first_[piece_[g]], g}, sh{piece_[h], h - first_[piece_[h]], h};
        size_t d = 0;
        if (top < 0) {
            d = static_cast<size_t>(tree_[tree].count + both_after(-1));
        } else {
            d = static_cast<size_t>(turns_after(tree, 0, pieces_, top) + both_after(top));
            const bool on_g = mine_g == top;
            const std::vector<int>& ey = on_g ? eh : eg;
            int next = std::max(turn_before(tree, 0, pieces_, top), on_g ? own_h : own_g);
            for (int t : ey)
                if (t < top) {
                    next = std::max(next, t);
                    break;
                }
            Step& mine = on_g ? sg : sh;
            Step& other = on_g ? sh : sg;
            mine = {top, -1, mine.g};
            if (next >= 0) other = {next, -1, other.g};
        }
        return step_before(sg, sh, down_ && d % 2 == 0);
    }

    // Whether the outline of line h holds line g, as holds() asks it of a turn.
    bool line_holds(int h, int g) {
        const Box& o = boxes_[h];
        return outline_holds(line_tests_[h], h, {o[0] - near_, o[1] - near_, o[2] + near_, o[3] + near_}, g);
    }

    // The closed lines set aside that hold each node (extra_), and for a line set aside the
    // check that the closed lines of the forest holding it are the ones over its leftmost point;
    // false where they are not, or where the tests would cost more than the pairs' pass.
    bool aside_holders(const std::vector<char>& aside, const std::vector<int>& line_of,
                       const std::vector<ForestLine>& lines, const std::vector<int>& in, const std::vector<int>& out) {
        const int m = static_cast<int>(line_of.size());
        extra_.assign(m, {});
        if (std::find(aside.begin(), aside.end(), 1) == aside.end()) return true;
        line_tests_.assign(lines_.size(), nullptr);
        size_t budget = 16 * static_cast<size_t>(m) + 100000;
        vorn::HoldingBoxes closed, all;
        for (int v = 0; v < m; ++v) {
            const Box& o = boxes_[line_of[v]];
            if (lines[v].closed) closed.file(v, {o[0] - near_, o[1] - near_, o[2] + near_, o[3] + near_});
            all.file(v, o);
        }
        closed.build();
        all.build();
        for (int v = 0; v < m; ++v)
            if (lines[v].closed) closed.number(v, v);
        std::vector<int> held;
        for (int v = 0; v < m; ++v) {
            if (!aside[v]) continue;
            if (vorn::stop_requested()) return false;
            const int g = line_of[v], r = up_[0][v];
            int holding = 0;
            for (int k = closed.latest_holding(boxes_[g], m); k >= 0; k = closed.latest_holding(boxes_[g], k)) {
                if (k == v) continue;
                if (budget-- == 0) return false;
                if (!line_holds(line_of[k], g)) continue;
                if (aside[k]) {
                    extra_[v].push_back(k);
                    continue;
                }
                if (r < 0 || !(in[k] <= in[r] && in[r] < out[k])) return false;  // not over its point
                ++holding;
            }
            if (holding != (r < 0 ? 0 : depth_[r] + 1)) return false;
            if (!lines[v].closed) continue;
            const Box& o = boxes_[g];
            held.clear();
            all.held_by({o[0] - near_, o[1] - near_, o[2] + near_, o[3] + near_}, held);
            for (int u : held) {
                if (u == v || aside[u]) continue;
                if (budget-- == 0) return false;
                if (line_holds(g, line_of[u])) extra_[u].push_back(v);
            }
        }
        return true;
    }

    void apply() {
        const int n = e_.piece_count();
        std::vector<std::unique_ptr<Cpline>> all(lines_.size());
        std::vector<char> gone(n, 0);
        bool changed = false;
        for (size_t g = 0; g < lines_.size(); ++g) changed |= item_[g] && last_[g] >= 0;
        if (!changed) return;
        // What each turn took is asked before anything moves: on a crowded sheet the asking
        // takes a while, and a stop then still finds the drawing as it was.
        std::vector<char> took(n, 0);
        for (int i = 0; i < n; ++i) {
            if ((i & 255) == 255 && vorn::stop_requested()) return;
            took[i] = forest_ ? forest_took_[i] != 0 : took_any(i);
        }
        if (!e_.m_pending_edit) e_.begin_edit(1);
        e_.drop_head_lists();
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < e_.m_pieces[i]->count(); ++k) all[first_[i] + k] = std::move(e_.m_pieces[i]->plines[k]);
        for (int i = 0; i < n; ++i) {
            Cpiece& p = *e_.m_pieces[i];
            const bool was = first_[i + 1] > first_[i];
            bool lost = false;
            p.plines.clear();
            for (int g = first_[i]; g < first_[i + 1]; ++g) {
                if (item_[g] && last_[g] >= 0) lost = true;
                else p.plines.push_back(std::move(all[g]));
            }
            for (int g : kept_[i]) p.plines.push_back(std::move(all[g]));
            const int f = front_[i];
            const bool lost_after = f >= 0 && item_[f] && last_[f] >= 0;
            if (lost_after) p.outer_first = 0;
            else if (took[i]) p.outer_first = 1;
            else if (lost_front_[i]) p.outer_first = 0;
            if (lost || took[i]) p.box_dirty = 1;
            gone[i] = was && p.plines.empty();
        }
        if (std::find(gone.begin(), gone.end(), 1) != gone.end()) drop_gone(e_, gone);
    }

    Cengine& e_;
    bool down_;
    double near_;
    std::vector<int> first_;  // piece i's polylines are numbered first_[i] to first_[i + 1] - 1
    std::vector<Cpline*> lines_;
    std::vector<int> piece_;  // the piece each was read in
    std::vector<Box> boxes_;
    std::vector<int> count_;  // points
    // The middle of the first segment (no number for fewer than two points), as contains_at
    // takes it.
    std::vector<Where> mid_;
    std::vector<int> run_at_;  // where its segment runs begin in runs_, once read
    std::vector<SegmentRun> runs_;
    std::vector<char> item_;
    // No turn below this one holds the polyline: a front polyline that no turn before its own
    // took, as its piece's turn found, whose later looks then stop there.
    std::vector<int> floor_;
    std::optional<BoxGrid> outlines_;  // the turns' boxes grown by the near distance, by piece
    std::vector<int> turns_;           // the pieces with turns, in order
    // The polylines' boxes grown, the turns' numbered: built at the first look that needs it.
    vorn::HoldingBoxes held_;
    bool turns_found_ = false;
    std::vector<char> piled_;          // a look for it went on in held_
    vorn::HoldingBoxes lines_box_;     // the polylines a turn holds, filed for a piled outline
    std::optional<PointGrid> items_;   // the polylines by their boxes' lower corners
    std::vector<Chain> chains_;
    std::vector<int> turn_;   // the outline of piece i's turn, or -1 where it has none
    std::vector<Box> grown_;  // its box grown by the near distance
    std::vector<int> front_;  // piece i's polyline 0 at its turn, or -1 where it was empty
    std::vector<char> lost_front_;  // piece i's first polyline was taken before its turn
    std::vector<std::vector<int>> kept_;
    std::vector<int> last_;  // the last turn that holds polyline g (its depth 0), or -1
    std::vector<Step> steps_;  // order_at's
    std::deque<OutlineContains> made_;
    std::vector<OutlineContains*> tests_;  // by turn, made at its first test
    // The forest's (by_forest): the hit tests' grid truncates to 0.005 mm, so lines nearer than
    // this may be told apart otherwise by the tests than by their numbers.
    static constexpr double kApart = 0.015;
    bool forest_ = false;                      // settled by by_forest
    std::vector<int> node_;                    // polyline g's node, or -1
    std::vector<std::vector<int>> up_, most_;  // by 2^j steps: the node there; the latest turn
    std::vector<int> depth_, piece_turn_;      // a node's depth, and its piece when it has a turn
    std::vector<int> turns_over_;              // the tree of the turns over a node, itself too
    std::vector<TurnNode> tree_;
    int pieces_ = 0;
    std::vector<char> forest_took_;
    std::vector<std::vector<int>> extra_;  // a node's holders set aside: nodes, then turns
    std::vector<OutlineContains*> line_tests_;  // by line, for line_holds
};

}  // namespace

int Cengine::make_piece() {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    set_paging_mode(0);
    close_small_gaps(m_near_dist);
    update_extents(1);
    if (vorn::stop_requested()) return 0;
    if (!OwnerGathering(*this, true).run()) {
        Gathering g(*this, true);
        for (int i = 0; i < piece_count() && !g.idle() && !vorn::stop_requested(); ++i) {
            if (g.gone(i) || g.quiet(i) || m_pieces[i]->plines.empty()) continue;
            Cpline& outline = m_pieces[i]->at(0);
            if (outline.sp == 0 || !outline.is_closed(1)) continue;
            g.gather(i, true);
        }
        g.finish();
    }
    if (vorn::stop_requested()) return 0;
    link_gaps_all(m_near_dist, m_merge_angle * kPi / 180, 0, 0);
    if (vorn::stop_requested()) return 0;
    close_small_gaps(m_near_dist);
    update_extents(1);
    if (vorn::stop_requested()) return 0;
    if (!OwnerGathering(*this, false).run()) {
        Gathering g(*this, false);
        for (int i = 0; i < piece_count() && !g.idle() && !vorn::stop_requested(); ++i) {
            if (g.gone(i) || g.quiet(i) || m_pieces[i]->plines.empty()) continue;
            Cpiece& p = *m_pieces[i];
            if (p.count() == 1 && (p.at(0).sp == 0 || !p.at(0).is_closed(1))) continue;
            g.gather(i, false);
        }
        g.finish();
    }
    return 0;
}
