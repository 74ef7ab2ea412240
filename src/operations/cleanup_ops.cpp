// Clean-up operations that compare polylines with each other or remove whole shapes: repeated
// polylines, covered segments, closed shapes of the same span, Z kinks, spikes, the selection
// and the sheet frame. Piece deletion and the point clean-ups are in cleanup.cpp; the
// per-vertex Z and spike tests in src/geometry/kinks.cpp.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/closed_test.h"
#include "geometry/drawing_walk.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "operations/pline_removal.h"
#include "operations/pool_passes.h"
#include "platform/parallel.h"
#include "platform/work.h"

int remove_pline_at(Cengine& e, int i, int k) {
    e.drop_head_lists();  // the send lists may point at the polyline that goes
    Cpiece& p = *e.m_pieces[i];
    p.remove_pline(k);
    if (!p.plines.empty()) return 0;
    e.delete_piece(i);
    return 1;
}

namespace {

// Ends of a polyline that meet within this L1 distance count as one point when comparing.
double l1(const Cpt& a, const Cpt& b) { return std::fabs(a.x - b.x) + std::fabs(a.y - b.y); }

// What the repeat test reads of a polyline before it measures anything: taken ahead on the pool
// and tested there, so the walk in list order compares a piece only with the few that pass.
// Plain members only: the search's arrays of them are written first on the pool.
struct RepeatKey {
    double min_x, min_y, max_x, max_y;
    double mid_x, mid_y;  // the middle vertex of a polyline of three
    int sp, count;
    bool selected;
};

RepeatKey repeat_key(Cpline& p) {
    p.calc_box(0);
    RepeatKey k{p.min_x, p.min_y, p.max_x, p.max_y, 0, 0, p.sp, p.count(), p.selected != 0};
    if (k.count == 3) k.mid_x = p.points[1].x, k.mid_y = p.points[1].y;
    return k;
}

// The tests of is_repeat that come before its closed test; nothing the search changes (short of
// extending a polyline) changes their answer.
bool may_repeat(const RepeatKey& p, const RepeatKey& q, double tol) {
    if (q.sp != p.sp) return false;
    int n = q.count;
    if (n < 5 && p.count != n) return false;
    if (n < 2) return false;
    if (n == 3 && std::fabs(p.mid_x - q.mid_x) + std::fabs(p.mid_y - q.mid_y) > 2 * tol) return false;
    return !(std::fabs(p.min_x - q.min_x) > tol || std::fabs(p.min_y - q.min_y) > tol ||
             std::fabs(p.max_x - q.max_x) > tol || std::fabs(p.max_y - q.max_y) > tol);
}

// What the repeat test measures of a polyline, for one that no comparison can change: its closed
// test's snap moves no coordinate, and its direction cleans no bulge. Taken ahead on the pool;
// a polyline extended meanwhile is measured on the spot again.
struct RepeatMeasure {
    double len, area;
    int dir;
    bool known, has_area, has_dir;
    bool settled;  // known, and the closed test writes nothing: closed is its answer
    bool closed;
    double first_x, first_y, last_x, last_y;  // where it is settled nothing in the search moves them
};

// The length, when the closed test's snap would move no coordinate.
RepeatMeasure measure_length(const Cpline& p) {
    RepeatMeasure m{};
    if (p.count() < 2) return m;
    m.closed = closes(p, 1);
    if (m.closed) {
        const Cpt &a = p.points.front(), &b = p.points.back();
        auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
        if (bits(a.x) != bits(b.x) || bits(a.y) != bits(b.y)) return m;
    }
    m.known = true;
    m.settled = !closed_test_writes(p, 1);
    m.first_x = p.points.front().x, m.first_y = p.points.front().y;
    m.last_x = p.points.back().x, m.last_y = p.points.back().y;
    m.len = p.length();
    return m;
}

// is_repeat answers no for the pair at its closed test, its length or, for open ones, its ends,
// having written nothing to either: taken ahead, the pair need not be compared in the walk.
bool told_apart(const RepeatMeasure& p, const RepeatMeasure& q, double tol) {
    if (!p.settled || !q.settled) return false;
    if (p.closed != q.closed || std::fabs(p.len - q.len) > tol) return true;
    const Cpt s(p.first_x, p.first_y);
    return !p.closed && l1(s, {q.first_x, q.first_y}) > 2 * tol && l1(s, {q.last_x, q.last_y}) > 2 * tol;
}

// The area of a closed polyline, or the direction of an open one when it writes nothing: no
// bulge too small to matter is left to clean (the forced boxes cleaned them all already).
void measure_shape(const Cpline& p, RepeatMeasure& m) {
    if (!m.known) return;
    if (closes(p, 1)) {
        m.area = std::fabs(p.area());
        m.has_area = true;
    } else if (std::all_of(p.points.begin() + 1, p.points.end(),
                           [](const Cpt& v) { return v.plainly_straight() || std::fabs(v.bulge) > kStraightBulge; })) {
        m.dir = const_cast<Cpline&>(p).direction();
        m.has_dir = true;
    }
}

// q repeats p: same pen, same point count when short, same box, length and closure, the same
// ends (either way round for an open line), and for a closed one the same area. Both are filed
// in the repeat search, so every number of them is finite: a candidate is not read whole again.
// A measure taken ahead (mp, mq when known) stands for the polyline's own.
bool is_repeat(Cpline& p, Cpline& q, double tol, const RepeatMeasure* mp = nullptr,
               const RepeatMeasure* mq = nullptr) {
    if (!may_repeat(repeat_key(p), repeat_key(q), tol)) return false;
    const int n = q.count();
    int closed = p.is_closed(1);
    if (closed != q.is_closed(1)) return false;
    if (mp && !mp->known) mp = nullptr;
    if (mq && !mq->known) mq = nullptr;
    double len = mp ? mp->len : p.length();
    if (std::fabs(len - (mq ? mq->len : q.length())) > tol) return false;
    if (closed) {
        auto area = [](const Cpline& pl, const RepeatMeasure* m) { return m && m->has_area ? m->area : std::fabs(pl.area()); };
        if (n > 3 && std::fabs(area(p, mp) - area(q, mq)) > tol * len) return false;
        return true;
    }
    auto dir = [](Cpline& pl, const RepeatMeasure* m) { return m && m->has_dir ? m->dir : pl.direction(); };
    const Cpt& s = p.points.front();
    if (l1(s, q.points.front()) <= 2 * tol) return dir(p, mp) == dir(q, mq);
    if (l1(s, q.points.back()) <= 2 * tol) {
        int d = dir(p, mp);
        return d == 0 || d != dir(q, mq);
    }
    return false;
}

// Both ends of the segment a-b lie more than tol beyond the same side of the box of q.
bool beyond_box(const Cpt& a, const Cpt& b, const Cpline& q, double tol) {
    return (a.x < q.min_x - tol && b.x < q.min_x - tol) || (a.x > q.max_x + tol && b.x > q.max_x + tol) ||
           (a.y < q.min_y - tol && b.y < q.min_y - tol) || (a.y > q.max_y + tol && b.y > q.max_y + tol);
}

// Grid cells of the repeat search are clamped to this: neighbouring cells stay neighbours and
// the packed key stays in range, whatever the coordinates.
constexpr double kMaxCell = 2147483000.0;

// The segment of q lying on top of a segment of p (the first of p's segments that has one);
// -1 when there is none or q is not compared with p at all.
int covered_in(Cpline& p, Cpline& q, double tol, int only_selected, double min_len) {
    if ((only_selected && !q.selected) || q.sp != p.sp || q.count() < 2 || !q.all_finite()) return -1;
    q.calc_box(0);
    if (!box_overlap(p.min_x, p.min_y, p.max_x, p.max_y, q.min_x, q.min_y, q.max_x, q.max_y, tol)) return -1;
    bool self = &q == &p;
    // A polyline retracing itself is judged tighter than two lines lying on each other.
    double t = self ? 0.03 : tol;
    int n = p.count(), m = q.count();
    for (int w = 1; w < n; ++w) {
        const Cpt &a = p.points[w - 1], &b = p.points[w];
        if (beyond_box(a, b, q, tol)) continue;
        if (p.seg_length_before(w) < min_len && n > 3) continue;
        for (int l = 1; l < m; ++l) {
            if (self && l == w) continue;
            if (q.seg_length_before(l) < min_len && m > 3) continue;
            const Cpt &c = q.points[l], &d = q.points[l - 1];
            if (point_near_seg(c.x, c.y, a.x, a.y, b.x, b.y, t) && point_near_seg(d.x, d.y, a.x, a.y, b.x, b.y, t))
                return l;
        }
    }
    return -1;
}

struct Covered {
    int j = -1, k = -1, l = -1;
};

// The polylines of the drawing filed by box in a grid, so the search for a segment lying on
// top of another looks only at polylines near it. Each carries an order key (its piece's key,
// then its place in the piece) so candidates are tried in drawing order, as a walk over the
// whole list would meet them. Boxes only shrink while segments are cut, so a polyline stays
// filed in every cell it can still reach.
class OverlapIndex {
public:
    OverlapIndex(Cengine& e, double tol) : e_(e), tol_(tol) {
        // Cells as wide and as tall as the boxes are on average: long thin strokes share a
        // cell with few others.
        double sum_w = 0, sum_h = 0;
        int n = 0;
        for (auto& pc : e.m_pieces)
            for (auto& pl : pc->plines)
                if (pl->count() >= 2 && pl->all_finite()) {
                    pl->calc_box(0);
                    sum_w += pl->max_x - pl->min_x;
                    sum_h += pl->max_y - pl->min_y;
                    ++n;
                }
        const double least = std::max(1.0, 2 * (std::isfinite(tol) ? tol : 0));
        cell_x_ = std::max(n ? sum_w / n : 1.0, least);
        cell_y_ = std::max(n ? sum_h / n : 1.0, least);
        // A tolerance that is no number, or negative, makes the box test meet all or none.
        all_ = !(tol >= 0 && std::isfinite(tol));
        where_.reserve(n);
        order_.reserve(e.m_pieces.size());
        relabel();
        // The polylines there at the start are filed in one sorted array; the few a cut adds
        // later go into a hash map.
        for (auto& pc : e.m_pieces)
            for (int k = 0; k < pc->count(); ++k) file(pc->plines[k].get(), pc.get(), k);
        std::sort(flat_.begin(), flat_.end());
        for (size_t i = 0; i < flat_.size();) {
            size_t end = i;
            while (end < flat_.size() && flat_[end].first == flat_[i].first) ++end;
            ranges_.emplace(flat_[i].first, std::make_pair(i, end));
            i = end;
        }
        started_ = true;
    }

    // A new piece now stands at index j (its polyline cut off the front of another).
    void added_piece(int j) {
        Cpiece* pc = e_.m_pieces[j].get();
        const int64_t next = order_.at(e_.m_pieces[j + 1].get());
        const int64_t prev = j > 0 ? order_.at(e_.m_pieces[j - 1].get()) : next - kSpacing;
        const int64_t mid = prev + (next - prev) / 2;
        if (mid == prev || mid == next)
            relabel();
        else
            order_[pc] = mid;
        for (int k = 0; k < pc->count(); ++k) file(pc->plines[k].get(), pc, k);
    }
    void removed(const Cpline* pl) { where_.erase(pl); }

    // The first segment of the drawing (pieces and polylines in list order) lying on top of a
    // segment of p; j = -1 when there is none.
    Covered find(Cpline& p, int only_selected, double min_len) {
        p.calc_box(0);
        std::vector<Cand>& cand = cand_;
        cand.clear();
        // The box test rounds its sums its own way: a hair more than tol keeps every
        // polyline it would pass.
        auto wider = [](double v, double d) { return v + d + 1e-9 * (1 + std::fabs(v)) * (d < 0 ? -1 : 1); };
        const double x0 = wider(p.min_x, -tol_), y0 = wider(p.min_y, -tol_), x1 = wider(p.max_x, tol_),
                     y1 = wider(p.max_y, tol_);
        const int64_t cx0 = cell_of(x0, cell_x_), cy0 = cell_of(y0, cell_y_), cx1 = cell_of(x1, cell_x_),
                      cy1 = cell_of(y1, cell_y_);
        if (all_ || too_many(cx0, cy0, cx1, cy1)) {
            for (auto& [pl, w] : where_) cand.push_back({w.order, w.local, const_cast<Cpline*>(pl)});
        } else {
            for (Cpline* pl : big_) add(cand, pl);
            for (int64_t cx = cx0; cx <= cx1; ++cx)
                for (int64_t cy = cy0; cy <= cy1; ++cy) {
                    const uint64_t kk = key(cx, cy);
                    if (auto r = ranges_.find(kk); r != ranges_.end())
                        for (size_t i = r->second.first; i < r->second.second; ++i) add(cand, flat_[i].second);
                    if (grid_.empty()) continue;
                    auto it = grid_.find(kk);
                    if (it != grid_.end())
                        for (Cpline* pl : it->second) add(cand, pl);
                }
        }
        std::sort(cand.begin(), cand.end(), [](const Cand& a, const Cand& b) {
            return a.order != b.order ? a.order < b.order : a.local != b.local ? a.local < b.local : a.pl < b.pl;
        });
        cand.erase(std::unique(cand.begin(), cand.end(), [](const Cand& a, const Cand& b) { return a.pl == b.pl; }),
                   cand.end());
        for (const Cand& c : cand) {
            int l = covered_in(p, *c.pl, tol_, only_selected, min_len);
            if (l < 0) continue;
            const Cpiece* pc = where_.at(c.pl).piece;
            int j = 0;
            while (e_.m_pieces[j].get() != pc) ++j;
            int k = 0;
            while (pc->plines[k].get() != c.pl) ++k;
            return {j, k, l};
        }
        return {};
    }

private:
    struct Where {
        const Cpiece* piece;
        int local;
        int64_t order;  // the piece's key
    };
    struct Cand {
        int64_t order;
        int local;
        Cpline* pl;
    };
    static constexpr int64_t kSpacing = int64_t(1) << 32;
    static constexpr int64_t kMaxCells = 256;

    static int64_t cell_of(double v, double cell) {
        return static_cast<int64_t>(std::clamp(std::floor(v / cell), -kMaxCell, kMaxCell));
    }
    static bool too_many(int64_t cx0, int64_t cy0, int64_t cx1, int64_t cy1) {
        return cx1 - cx0 >= kMaxCells || cy1 - cy0 >= kMaxCells || (cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kMaxCells;
    }
    static uint64_t key(int64_t kx, int64_t ky) {
        return (static_cast<uint64_t>(kx + (int64_t(1) << 31)) << 32) | static_cast<uint64_t>(ky + (int64_t(1) << 31));
    }
    void relabel() {
        int64_t k = 0;
        for (auto& pc : e_.m_pieces) order_[pc.get()] = (k++) * kSpacing;
        for (auto& [pl, w] : where_) w.order = order_.at(w.piece);
    }
    // Only polylines that can ever be compared are filed (the test is repeated on each).
    void file(Cpline* pl, const Cpiece* pc, int local) {
        if (pl->count() < 2 || !pl->all_finite()) return;
        where_[pl] = {pc, local, order_.at(pc)};
        pl->calc_box(0);
        const int64_t cx0 = cell_of(pl->min_x, cell_x_), cy0 = cell_of(pl->min_y, cell_y_),
                      cx1 = cell_of(pl->max_x, cell_x_), cy1 = cell_of(pl->max_y, cell_y_);
        if (too_many(cx0, cy0, cx1, cy1)) {
            big_.push_back(pl);
            return;
        }
        for (int64_t cx = cx0; cx <= cx1; ++cx)
            for (int64_t cy = cy0; cy <= cy1; ++cy) {
                if (started_)
                    grid_[key(cx, cy)].push_back(pl);
                else
                    flat_.emplace_back(key(cx, cy), pl);
            }
    }
    // A filed pointer may belong to a polyline that went (and its memory to a new one): only
    // those still in the drawing count, and a reused one is tested like any other.
    void add(std::vector<Cand>& cand, Cpline* pl) const {
        auto it = where_.find(pl);
        if (it != where_.end()) cand.push_back({it->second.order, it->second.local, pl});
    }

    Cengine& e_;
    double tol_;
    double cell_x_ = 1, cell_y_ = 1;
    bool all_ = false;
    std::vector<Cand> cand_;  // kept between searches
    bool started_ = false;
    std::vector<std::pair<uint64_t, Cpline*>> flat_;
    std::unordered_map<uint64_t, std::pair<size_t, size_t>> ranges_;  // a cell's run in flat_
    std::unordered_map<uint64_t, std::vector<Cpline*>> grid_;
    std::vector<Cpline*> big_;
    std::unordered_map<const Cpline*, Where> where_;
    std::unordered_map<const Cpiece*, int64_t> order_;
};

// The box of q lies within the box of p (to 0.0003) and reaches each side of it within tol.
bool same_span(const Cpline& p, const Cpline& q, double tol) {
    constexpr double kInside = 0.0003;
    return q.min_x >= p.min_x - kInside && q.min_y >= p.min_y - kInside && q.max_x <= p.max_x + kInside &&
           q.max_y <= p.max_y + kInside && q.min_x - p.min_x <= tol && q.min_y - p.min_y <= tol &&
           p.max_x - q.max_x <= tol && p.max_y - q.max_y <= tol;
}

}  // namespace

namespace {

// The search of del_repeat_plines. Repeats are looked up in a grid of box corners: a repeat's box
// matches p's within tol on every side, so it lies in p's cell or a neighbour. The list order
// never changes here (pieces only go), so the loops over list indices run over piece numbers
// with the same results. The steps: each piece's first polyline filed and measured on the pool,
// the cells sorted, the partners found ahead where nothing the walk does can change them, the
// walk in list order taking the repeats out, and the pieces left put back.
class RepeatSearch {
public:
    RepeatSearch(Cengine& e, double tol, int only_selected, int extend, double extend_dist)
        : e_(e),
          tol_(tol),
          only_selected_(only_selected),
          extend_dist_(extend_dist),
          may_extend_(extend == 1 && std::fabs(extend_dist) > 0.03),
          n_(e.piece_count()),
          cell_(std::max(tol, kLeastCell)),
          filing_(n_, -1),
          filed_(std::make_unique_for_overwrite<Filed[]>(static_cast<size_t>(n_))),
          compared_(n_, 0),
          min_len_(e.m_overlap_min_len),
          runs_(pool_run_count(static_cast<size_t>(n_))),
          filed_at_(runs_ + 1, 0) {}
    void run();

private:
    // Pieces by the cell of their box's lower corner, in one array sorted by cell: the three
    // cells of a column of neighbours lie side by side in it. Within a cell they are sorted by
    // the cell of their upper corner, so rays from one point, all in one cell, are told apart.
    // A piece filed again once the array is sorted (its box grew) goes to a small map, and only
    // its newest place counts.
    struct Cell {
        uint64_t key, upper;
        int piece;
        bool operator<(const Cell& o) const {
            return key != o.key ? key < o.key : upper != o.upper ? upper < o.upper : piece < o.piece;
        }
    };
    struct Refiled {
        int piece, filing;
        uint64_t upper;
    };
    // The runs of cells_ by cell, found by hash: a piece's neighbours cost the same to find in a
    // drawing of any size. Linear probing in a table at most half full of runs, each told by its
    // first cell.
    class Runs {
    public:
        void start(const Cell* cells, size_t runs) {
            cells_ = cells;
            slots_.assign(std::bit_ceil(2 * runs + 2), Slot{-1, -1});
            mask_ = slots_.size() - 1;
        }
        void add(int begin, int end) {
            size_t i = slot(cells_[begin].key);
            while (slots_[i].begin >= 0) i = (i + 1) & mask_;
            slots_[i] = {begin, end};
        }
        // The run's [begin, end) in cells_, or {-1, -1}.
        std::pair<int, int> find(uint64_t key) const {
            for (size_t i = slot(key);; i = (i + 1) & mask_) {
                const Slot& s = slots_[i];
                if (s.begin < 0) return {-1, -1};
                if (cells_[s.begin].key == key) return {s.begin, s.end};
            }
        }

    private:
        struct Slot {
            int begin, end;  // begin -1: empty
        };
        size_t slot(uint64_t key) const {
            const uint64_t h = key * 0x9E3779B97F4A7C15ULL;
            return static_cast<size_t>(h ^ (h >> 31)) & mask_;
        }
        const Cell* cells_ = nullptr;
        std::vector<Slot> slots_;
        size_t mask_ = 0;
    };
    // Each piece's first polyline as it is before any is compared, measured on the pool: whether
    // it is filed (every number finite: else it is never a repeat, never compared), its cell,
    // whether it is long enough to look for its repeats, and what the repeat test reads of it.
    // Only a comparison changes a polyline that is not being visited (the closed test snaps its
    // end), so one compared before its visit and not measured ahead is measured again then.
    // One record per piece, first written on the pool: a drawing of millions of pieces is not
    // cleared on one thread first.
    struct Filed {
        RepeatKey key;
        RepeatMeasure measure;
        uint64_t cell, upper;  // the cells of its box's corners
        int run, from, to;     // its partners in ahead_[run] (below); run -1: not found ahead
        bool finite, long_enough;
        bool shaped;  // its shape is measured after the search ahead
    };
    // Millions of pieces (labels broken at their pen-ups) take seconds here: a stop is looked at
    // before anything changed and every few thousand pieces between the removals.
    static constexpr int kStopEvery = 4096;
    // Without an extension nothing the walk does changes which pieces pass may_repeat, so each
    // piece's partners that pass are found ahead on the pool, in list order, and the walk tries
    // only those. Linear in the drawing: a piece with more neighbours than kAheadLooks (counting,
    // past kFineFrom, only those whose upper corner is near its own too), or more partners than
    // kAheadKept, keeps none and is compared in the walk with all those neighbours.
    static constexpr size_t kAheadLooks = 512, kAheadKept = 16, kFineFrom = 8;
    // Runs of a cell up to this long are read through rather than halved.
    static constexpr std::ptrdiff_t kReadThrough = 32;
    // The cells are as small as the tolerance allows, so that the ends of rays crowding one
    // circle do not all become neighbours, but no smaller than this: cells are counted in 32
    // bits, and the far cells of a drawing hundreds of kilometres wide must not crowd into one.
    static constexpr double kLeastCell = 0.05;

    double cell_of(double v) const { return std::clamp(std::floor(v / cell_), -kMaxCell, kMaxCell); }
    static uint64_t key(double kx, double ky) {
        return (static_cast<uint64_t>(static_cast<int64_t>(kx) + (int64_t(1) << 31)) << 32) |
               static_cast<uint64_t>(static_cast<int64_t>(ky) + (int64_t(1) << 31));
    }
    // The packed halves of two upper corners' cells differ by at most one each.
    static bool near_upper(uint64_t u, uint64_t v) {
        auto off = [](uint64_t x, uint64_t y) { return x > y ? x - y : y - x; };
        return off(u >> 32, v >> 32) <= 1 && off(u & 0xffffffffu, v & 0xffffffffu) <= 1;
    }
    Cpline* first_of(int i) const { return e_.m_pieces[i]->plines.empty() ? nullptr : e_.m_pieces[i]->plines[0].get(); }
    void refile(int i);
    void unfile(int i) {
        if (filing_[i] >= 0) ++filing_[i];  // its places so far no longer count
    }
    void each_in_run(int r, auto&& f) const {
        const int end = static_cast<int>(pool_run_start(n_, runs_, r + 1));
        for (int i = static_cast<int>(pool_run_start(n_, runs_, r)); i < end; ++i) f(i);
    }
    using CellRun = std::pair<const Cell*, const Cell*>;
    size_t cells_about(double kx, double ky, CellRun (&runs)[9]) const;
    // cells_about for pieces taken in the cells' order: where each of the cells about a piece
    // begins only moves on, so a stretch of pieces reads cells_ in a few streams and asks no
    // hash. Four bounds a column: the three cells of a column lie side by side in cells_.
    class Sweep {
    public:
        Sweep(const Cell* begin, const Cell* end) : begin_(begin), end_(end) {}
        // The key's cell's runs and its neighbours', as cells_about gives them; keys never
        // smaller than the last one asked.
        size_t cells_about(uint64_t cell, CellRun (&runs)[9]);

    private:
        const Cell* const begin_;
        const Cell* const end_;
        const Cell* at_[3][4] = {};
        bool started_ = false;
    };
    void each_near(double kx, double ky, double ux, double uy, auto&& f) const;
    void each_near_in(const CellRun& run, double ux, double uy, auto&& f) const;
    void near_pieces(const Cpline& p, int after, std::vector<int>& found);
    void index_cells();

    void file_pieces();
    void sort_cells();
    void find_ahead(int r);
    // The neighbours gathered for the piece before: one shape repeated many times has them all
    // alike, and gathers them once.
    struct Near {
        std::vector<int> at;  // places in cells_
        uint64_t cell = 0, upper = 0;
        bool known = false, too_many = false, crowded = false;
    };
    void partners_ahead(int at, int r, Near& near, Sweep& sweep);
    void walk();
    bool compare_with_candidates(int c);
    bool start_removing();
    void remove_from_list(int i);
    void drop_gone();

    Cengine& e_;
    const double tol_;
    const int only_selected_;
    const double extend_dist_;
    const bool may_extend_;
    const int n_;
    const double cell_;
    std::unordered_map<uint64_t, std::vector<Refiled>> refiled_;  // by the lower corner's cell
    std::vector<int> filing_;  // how often each piece was filed after the first; -1 not filed
    const std::unique_ptr<Filed[]> filed_;
    std::vector<char> compared_;
    const double min_len_;
    const int runs_;
    std::vector<int> filed_at_;  // where each run's filed pieces begin in cells_
    std::unique_ptr<Cell[]> cells_;
    Cell* cells_end_ = nullptr;
    std::unique_ptr<RepeatKey[]> cell_keys_;  // filed_[cells_[k].piece].key at k
    Runs cell_runs_;  // cells_'s runs by cell, once a piece is looked up in the walk
    bool indexed_ = false;
    int ahead_runs_ = 0;  // the stretches of cells_ searched ahead
    std::vector<std::vector<int>> ahead_;  // each stretch's partners, piece after piece
    std::vector<char> shaped_in_;  // whether a stretch marked any piece for measuring its shape
    std::vector<char> gone_;
    std::vector<int> next_, prev_;  // the list of pieces still there
    std::vector<int> cand_;
    int visited_ = 0;
    bool removed_any_ = false;
};

void RepeatSearch::run() {
    file_pieces();
    if (vorn::stop_requested()) return;
    sort_cells();
    if (!may_extend_) vorn::parallel_for(ahead_runs_, [&](int r) { find_ahead(r); });
    if (vorn::stop_requested()) return;
    // Most drawings cleaned once have no piece left to measure: their records are not read again.
    if (!may_extend_ && std::find(shaped_in_.begin(), shaped_in_.end(), 1) != shaped_in_.end()) {
        // The shapes are measured in list order, each polyline read where it lies in memory.
        vorn::parallel_for(runs_, [&](int r) {
            each_in_run(r, [&](int i) {
                if (filed_[i].shaped) measure_shape(*first_of(i), filed_[i].measure);
            });
        });
    }
    walk();
    if (removed_any_) drop_gone();
}

void RepeatSearch::refile(int i) {
    Cpline* q = first_of(i);
    if (!q || !q->all_finite()) return;  // never a repeat, never compared
    q->calc_box(0);
    refiled_[key(cell_of(q->min_x), cell_of(q->min_y))].push_back(
        {i, ++filing_[i], key(cell_of(q->max_x), cell_of(q->max_y))});
}

// Each piece is measured where it is filed, while its points are in the cache, and the extents
// are gathered from the boxes there, each run's joined in list order as one walk gathers them; a
// stop leaves pieces unmeasured, and the boxes are measured after it.
void RepeatSearch::file_pieces() {
    std::vector<PieceExtents> extents(static_cast<size_t>(runs_));
    vorn::parallel_for(runs_, [&](int r) {
        each_in_run(r, [&](int i) {
            // A pass over every point of the drawing: after a stop nothing filed is read.
            if (vorn::stop_requested()) return;
            e_.m_pieces[i]->calc_box(1);
            extents[r].add(*e_.m_pieces[i]);
            Filed& f = filed_[i];
            f = Filed{};
            f.run = -1;
            Cpline* q = first_of(i);
            if (!q || !q->all_finite()) return;
            f.key = repeat_key(*q);
            f.cell = key(cell_of(q->min_x), cell_of(q->min_y));
            f.upper = key(cell_of(q->max_x), cell_of(q->max_y));
            f.finite = true;
            ++filed_at_[r + 1];
            if (q->sp == 0) return;  // never looked for, never a repeat
            f.measure = measure_length(*q);
            f.long_enough = (f.measure.known ? f.measure.len : q->length()) >= min_len_;
        });
    });
    if (vorn::stop_requested()) {
        e_.update_extents(1);
        return;
    }
    PieceExtents all;
    for (const PieceExtents& part : extents) all.join(part);
    set_extents(e_, all);
}

void RepeatSearch::sort_cells() {
    for (int r = 0; r < runs_; ++r) filed_at_[r + 1] += filed_at_[r];
    cells_ = std::make_unique_for_overwrite<Cell[]>(static_cast<size_t>(filed_at_[runs_]));
    cells_end_ = cells_.get() + filed_at_[runs_];
    vorn::parallel_for(runs_, [&](int r) {
        int k = filed_at_[r];
        each_in_run(r, [&](int i) {
            if (!filed_[i].finite) return;
            cells_[k++] = {filed_[i].cell, filed_[i].upper, i};
            filing_[i] = 0;
        });
    });
    // Piece numbers tell every two cells apart: the pool's sort gives std::sort's order.
    vorn::sort_on_pool(cells_.get(), static_cast<size_t>(cells_end_ - cells_.get()), std::less<Cell>());
    const int count = static_cast<int>(cells_end_ - cells_.get());
    // The keys in the cells' order for the search ahead: a piece's neighbours are then read
    // side by side, not each from its own place in a drawing-wide array.
    if (!may_extend_) cell_keys_ = std::make_unique_for_overwrite<RepeatKey[]>(static_cast<size_t>(count));
    ahead_runs_ = may_extend_ ? 0 : pool_run_count(static_cast<size_t>(count));
    ahead_.resize(static_cast<size_t>(ahead_runs_));
    shaped_in_.assign(static_cast<size_t>(ahead_runs_), 0);
    vorn::parallel_for(ahead_runs_, [&](int r) {
        const size_t end = pool_run_start(static_cast<size_t>(count), ahead_runs_, r + 1);
        for (size_t k = pool_run_start(static_cast<size_t>(count), ahead_runs_, r); k < end; ++k)
            cell_keys_[k] = filed_[cells_[k].piece].key;
    });
}

// Most pieces of a drawing without an extension find their partners ahead: the cells are
// indexed by hash only when the walk looks a piece up.
void RepeatSearch::index_cells() {
    if (indexed_) return;
    indexed_ = true;
    const int count = static_cast<int>(cells_end_ - cells_.get());
    size_t cells = 0;
    for (int k = 0; k < count; ++k) cells += k == 0 || cells_[k].key != cells_[k - 1].key;
    cell_runs_.start(cells_.get(), cells);
    for (int k = 0, b = 0; k < count; k = b) {
        for (b = k + 1; b < count && cells_[b].key == cells_[k].key;) ++b;
        cell_runs_.add(k, b);
    }
}

// The runs in cells_ of the cell (kx, ky) and its eight neighbours, empty where a cell holds
// none; how many pieces they hold.
size_t RepeatSearch::cells_about(double kx, double ky, CellRun (&runs)[9]) const {
    size_t count = 0;
    for (int d = 0; d < 9; ++d) {
        const auto [from, to] = cell_runs_.find(key(kx + d / 3 - 1, ky + d % 3 - 1));
        runs[d] = from < 0 ? CellRun{cells_end_, cells_end_} : CellRun{cells_.get() + from, cells_.get() + to};
        count += static_cast<size_t>(runs[d].second - runs[d].first);
    }
    return count;
}

size_t RepeatSearch::Sweep::cells_about(uint64_t cell, CellRun (&runs)[9]) {
    // The packed key of the cell dx, dy away is the key plus dx << 32 plus dy: the cells are
    // far enough from the ends of 32 bits.
    for (int dx = 0; dx < 3; ++dx)
        for (int dy = 0; dy < 4; ++dy) {
            const uint64_t to = cell + (static_cast<uint64_t>(dx) << 32) + static_cast<uint64_t>(dy) -
                                (uint64_t(1) << 32) - 1;
            const Cell*& at = at_[dx][dy];
            if (!started_) at = std::partition_point(begin_, end_, [to](const Cell& c) { return c.key < to; });
            while (at != end_ && at->key < to) ++at;
        }
    started_ = true;
    size_t count = 0;
    for (int d = 0; d < 9; ++d) {
        runs[d] = {at_[d / 3][d % 3], at_[d / 3][d % 3 + 1]};
        count += static_cast<size_t>(runs[d].second - runs[d].first);
    }
    return count;
}

// Calls f on each range of cells whose lower corner lies in p's cell or a neighbour and whose
// upper corner does too: a repeat's box matches p's within tol on every side.
void RepeatSearch::each_near(double kx, double ky, double ux, double uy, auto&& f) const {
    CellRun runs[9];
    cells_about(kx, ky, runs);
    for (const CellRun& run : runs) each_near_in(run, ux, uy, f);
}

// each_near within one cell's run, which is sorted by upper cell: the three upper cells of a
// column of neighbours are neighbours in that order, so each such range is found by halving
// the run, however crowded the cell (the outer bounds in the whole run, the others between).
void RepeatSearch::each_near_in(const CellRun& run, double ux, double uy, auto&& f) const {
    auto below = [](uint64_t v) { return [v](const Cell& c) { return c.upper < v; }; };
    auto up_to = [](uint64_t v) { return [v](const Cell& c) { return c.upper <= v; }; };
    const Cell* first = std::partition_point(run.first, run.second, below(key(ux - 1, uy - 1)));
    const Cell* last = std::partition_point(first, run.second, up_to(key(ux + 1, uy + 1)));
    for (int ex = -1; ex <= 1 && first != last; ++ex) {
        const Cell* from = ex < 0 ? first : std::partition_point(first, last, below(key(ux + ex, uy - 1)));
        const Cell* to = ex > 0 ? last : std::partition_point(from, last, up_to(key(ux + ex, uy + 1)));
        if (from != to) f(from, to);
        first = to;
    }
}

// One stretch of cells_'s pieces' partners that pass, in the cells' order: the neighbours of
// pieces side by side there lie side by side too, where a piece's own in list order lie
// anywhere in a drawing too large for the caches. Which polylines have their shapes measured
// is marked here.
void RepeatSearch::find_ahead(int r) {
    const size_t count = static_cast<size_t>(cells_end_ - cells_.get());
    const int end = static_cast<int>(pool_run_start(count, ahead_runs_, r + 1));
    Near near;
    Sweep sweep(cells_.get(), cells_end_);
    for (int at = static_cast<int>(pool_run_start(count, ahead_runs_, r)); at < end; ++at) {
        // A crowded drawing keeps this pass busy for a while: after a stop the walk is not
        // begun, so what is left undone here is never read.
        if (vorn::stop_requested()) return;
        partners_ahead(at, r, near, sweep);
    }
}

void RepeatSearch::partners_ahead(int at_c, int r, Near& near, Sweep& sweep) {
    std::vector<int>& kept = ahead_[r];
    const Cell& cell = cells_[at_c];
    const int c = cell.piece;
    Filed& fc = filed_[c];
    const RepeatKey& kc = cell_keys_[at_c];
    if (!near.known || near.cell != cell.key || near.upper != cell.upper) {
        near.at.clear();
        near.cell = cell.key, near.upper = cell.upper, near.known = true;
        CellRun runs[9];
        const size_t looks = sweep.cells_about(cell.key, runs);
        // Many rays from one point share the cell of their lower corner, and the lower corners
        // of rays along an axis crowd its cells as the drawing grows: only the neighbours whose
        // upper corner is near too can pass, so the partners kept are the same, and a piece reads
        // a number of them that does not grow with the drawing. Past kAheadLooks none are kept.
        near.too_many = false;
        auto gather = [&](const Cell* from, const Cell* to) {
            near.too_many = near.too_many || near.at.size() + static_cast<size_t>(to - from) > kAheadLooks;
            if (!near.too_many)
                for (const Cell* it = from; it != to; ++it) near.at.push_back(static_cast<int>(it - cells_.get()));
        };
        // A short run is read through: the cells each_near_in would halve it into, in its order.
        const double ux = cell_of(kc.max_x), uy = cell_of(kc.max_y);
        for (const CellRun& run : runs)
            if (looks <= kFineFrom) gather(run.first, run.second);
            else if (run.second - run.first > kReadThrough) each_near_in(run, ux, uy, gather);
            else
                for (const Cell* it = run.first; it != run.second; ++it)
                    if (near_upper(cell.upper, it->upper)) gather(it, it + 1);
        near.crowded = looks > kAheadLooks;
    }
    if (near.too_many) {
        fc.shaped = true;
        shaped_in_[r] = 1;
        return;
    }
    bool partnered = false;
    const size_t from = kept.size();
    // Whether c is long enough may change when the closed test snaps it: not asked here.
    const bool looks_for = kc.sp != 0 && !(only_selected_ && !kc.selected);
    for (int at : near.at) {
        const int i = cells_[at].piece;
        if (i == c) continue;
        const RepeatKey& ki = cell_keys_[at];
        const RepeatMeasure& mi = filed_[i].measure;
        const bool passes = may_repeat(kc, ki, tol_) && !told_apart(fc.measure, mi, tol_);
        if (passes && looks_for && !(only_selected_ && !ki.selected)) kept.push_back(i);
        partnered = partnered || passes || (may_repeat(ki, kc, tol_) && !told_apart(mi, fc.measure, tol_));
    }
    fc.shaped = partnered || near.crowded;
    if (fc.shaped) shaped_in_[r] = 1;
    if (kept.size() - from > kAheadKept) {
        kept.resize(from);
        return;
    }
    std::sort(kept.begin() + static_cast<std::ptrdiff_t>(from), kept.end());
    fc.run = r, fc.from = static_cast<int>(from), fc.to = static_cast<int>(kept.size());
}

// The pieces after `after`, still there, with both corners filed in p's cells or their
// neighbours, in list order.
void RepeatSearch::near_pieces(const Cpline& p, int after, std::vector<int>& found) {
    index_cells();
    found.clear();
    const double kx = cell_of(p.min_x), ky = cell_of(p.min_y), ux = cell_of(p.max_x), uy = cell_of(p.max_y);
    each_near(kx, ky, ux, uy, [&](const Cell* a, const Cell* b) {
        for (const Cell* it = a; it != b; ++it)
            if (it->piece > after && !gone_[it->piece] && filing_[it->piece] == 0) found.push_back(it->piece);
    });
    if (!refiled_.empty()) {
        const uint64_t u = key(ux, uy);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                auto r = refiled_.find(key(kx + dx, ky + dy));
                if (r == refiled_.end()) continue;
                for (const Refiled& f : r->second)
                    if (f.piece > after && !gone_[f.piece] && filing_[f.piece] == f.filing && near_upper(u, f.upper))
                        found.push_back(f.piece);
            }
    }
    std::sort(found.begin(), found.end());
}

// The pieces in list order, each compared with its candidates after it; what went stays gone
// after a stop.
void RepeatSearch::walk() {
    gone_.assign(n_, 0);
    next_.resize(n_), prev_.resize(n_);
    for (int i = 0; i < n_; ++i) next_[i] = i + 1, prev_[i] = i - 1;
    for (int c = 0; c < n_; c = next_[c]) {
        if (++visited_ % kStopEvery == 0 && vorn::stop_requested_in("del_repeat_plines")) break;
        // Pen and selection are as filed: only a filed piece is compared (its key is read).
        Filed& fc = filed_[c];
        if (!fc.finite || fc.key.sp == 0 || (only_selected_ && !fc.key.selected)) continue;
        if (fc.run >= 0 && fc.from == fc.to) continue;  // no partner
        Cpline& p = *first_of(c);
        if (compared_[c] && !fc.measure.known ? p.length() < min_len_ : !fc.long_enough) continue;
        p.calc_box(0);
        if (fc.run >= 0)
            cand_.assign(ahead_[fc.run].begin() + fc.from, ahead_[fc.run].begin() + fc.to);
        else
            near_pieces(p, -1, cand_);
        if (!compare_with_candidates(c)) break;
    }
}

// Takes out the candidates that repeat piece c; false on a stop.
bool RepeatSearch::compare_with_candidates(int c) {
    Filed& fc = filed_[c];
    Cpline& p = *first_of(c);
    int skip = -1;  // the piece that moved into the place of the one removed last
    for (size_t k = 0; k < cand_.size(); ++k) {
        // One shape repeated a million times is one piece's candidates.
        if (++visited_ % kStopEvery == 0 && vorn::stop_requested_in("del_repeat_plines")) return false;
        int i = cand_[k];
        if (gone_[i]) continue;
        if (skip >= 0 && i >= skip) {
            bool skipped = i == skip;
            skip = -1;
            if (skipped) continue;
        }
        if (i == c) continue;
        Cpline& q = *first_of(i);
        if (only_selected_ && !q.selected) continue;
        compared_[i] = 1;
        if (!is_repeat(p, q, tol_, &fc.measure, &filed_[i].measure)) continue;
        if (may_extend_ && !p.is_closed(1)) {
            p.extend(2, extend_dist_, 1, 0);
            fc.measure = RepeatMeasure{};
            p.calc_box(0);
            unfile(c);
            refile(c);
            near_pieces(p, i, cand_);  // the grown box meets other pieces after this one
            k = static_cast<size_t>(-1);
        }
        if (!start_removing()) return false;
        remove_from_list(i);
        skip = next_[i] < n_ ? next_[i] : -1;
    }
    return true;
}

// Before the first piece goes: the snapshot must see them all; false on a stop, since the
// snapshot copies the whole drawing: not for nothing.
bool RepeatSearch::start_removing() {
    if (removed_any_) return true;
    if (vorn::stop_requested()) return false;
    e_.begin_edit(1);
    e_.drop_head_lists();
    removed_any_ = true;
    return true;
}

void RepeatSearch::remove_from_list(int i) {
    gone_[i] = 1;
    if (prev_[i] >= 0) next_[prev_[i]] = next_[i];
    if (next_[i] < n_) prev_[next_[i]] = prev_[i];
}

void RepeatSearch::drop_gone() {
    std::vector<std::unique_ptr<Cpiece>> kept;
    kept.reserve(n_);
    for (int i = 0; i < n_; ++i)
        if (!gone_[i]) kept.push_back(std::move(e_.m_pieces[i]));
    e_.m_pieces.swap(kept);
}

}  // namespace

int Cengine::del_repeat_plines(double tol, int only_selected, int extend, double extend_dist) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    set_paging_mode(0);
    break_at_pen_up(0);
    if (!vorn::stop_requested()) {
        // A tolerance that is no number would make every closed shape of a pen a repeat. The
        // search measures the boxes and extents as it files the pieces.
        if (piece_count() >= 2 && std::isfinite(tol)) RepeatSearch(*this, tol, only_selected, extend, extend_dist).run();
        else update_extents(1);
    }
    reset_page_state();
    return 0;
}

// The covered segments are looked up in a grid of polyline boxes (OverlapIndex) and tried in
// list order, so the cuts are those of a walk over the whole drawing for every polyline.
int Cengine::del_overlap(double tol, int only_selected) {
    set_paging_mode(0);
    smash_arcs(0);
    del_near_points(0.033);
    update_extents(1);
    OverlapIndex index(*this, tol);
    // Every cut removes one segment of the drawing, so the restarts end.
    for (int a = 0; a < piece_count(); ++a) {
        for (int k = 0; k < m_pieces[a]->count(); ++k) {
            Cpline& p = m_pieces[a]->at(k);
            if ((only_selected && !p.selected) || p.sp == 0 || p.count() < 2 || !p.all_finite()) continue;
            Covered cv = index.find(p, only_selected, m_overlap_min_len);
            if (cv.j < 0) continue;
            Cpline& q = m_pieces[cv.j]->at(cv.k);
            const int m = q.count();
            if (m > 2) {
                remove_segment(cv.j, cv.k, cv.l, 1);
                if (cv.l > 1 && cv.l < m - 1) index.added_piece(cv.j);  // the part before the cut
            } else {
                index.removed(&q);
                if (remove_pline_at(*this, cv.j, cv.k) && cv.j < a) --a;
            }
            k = -1;  // the scan starts again at polyline 0 of piece a
            if (a >= piece_count()) break;
        }
    }
    reset_page_state();
    return 0;
}

int Cengine::del_same_span(double tol) {
    set_paging_mode(0);
    // Outlines drawn as loose strokes are joined first, so they count as the closed shapes they are.
    for (int type : {0, 1, 0}) link_gaps(type, 0.03, 0, kPi, 0);
    break_at_pen_up(0);
    update_extents(1);
    for (int e = 0; e < piece_count(); ++e) {
        if (m_pieces[e]->plines.empty()) continue;
        Cpline& p = m_pieces[e]->at(0);
        if (!p.all_finite() || !p.is_closed(1)) continue;
        p.calc_box(0);
        for (int i = 0; i < piece_count(); ++i) {
            if (i == e || m_pieces[i]->plines.empty()) continue;
            Cpline& q = m_pieces[i]->at(0);
            if (q.sp != p.sp || !q.all_finite() || !q.is_closed(1)) continue;
            q.calc_box(0);
            if (!same_span(p, q, tol)) continue;
            if (remove_pline_at(*this, i, 0) && i < e) --e;
        }
    }
    reset_page_state();
    return 0;
}

int Cengine::del_z_nodes(double max_len, double min_angle, double max_angle, double max_error, int del_two) {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i)
        m_pieces[i]->delete_z_shape(max_len, min_angle, max_angle, max_error, del_two);
    return 0;
}

int Cengine::del_sharp_corner(double max_error, double max_angle, double after_angle) {
    set_paging_mode(0);
    for (int i = piece_count() - 1; i >= 0; --i) m_pieces[i]->delete_small_sharp(max_error, max_angle, after_angle);
    return 0;
}

// The operator's own choice: a selected polyline goes even when it holds non-finite numbers.
int Cengine::delete_selected() {
    std::vector<char> doomed(m_pieces.size(), 0);
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (std::none_of(p.plines.begin(), p.plines.end(), [](const auto& q) { return q->selected != 0; }))
            continue;
        drop_head_lists();
        p.delete_selected();
        doomed[i] = p.plines.empty() ? 1 : 0;
    }
    delete_pieces_marked(doomed);
    for (int r = static_cast<int>(m_remarks.size()) - 1; r >= 0; --r) {
        if (!m_remarks[r].selected) continue;
        begin_edit(1);
        m_remarks.erase(m_remarks.begin() + r);
    }
    if (m_pieces.empty()) {
        m_compensated = 0;
        m_pen_offset_done = 0;
        delete_aux_pieces();
    }
    return 0;
}

// A sheet frame: a closed five-point rectangle about as large as the whole drawing and tall.
int Cengine::del_outer_frame() {
    constexpr double kFrameSlack = 100.0;
    del_mid_points(0.0003);
    update_extents(1);
    double w = m_ext_max_x - m_ext_min_x, h = m_ext_max_y - m_ext_min_y;
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        for (int k = p.count() - 1; k >= 0; --k) {
            Cpline& pl = p.at(k);
            if (pl.count() != 5 || !pl.all_finite() || !pl.is_closed(1)) continue;
            pl.calc_box(0);
            double pw = pl.max_x - pl.min_x, ph = pl.max_y - pl.min_y;
            if (pw >= w - kFrameSlack && ph >= h - kFrameSlack && ph >= m_outer_frame_min)
                if (remove_pline_at(*this, i, k)) break;
        }
    }
    if (m_pieces.empty()) m_compensated = 0;
    return 0;
}

int Cengine::same_shape_shifted(const Cpline& a, const Cpline& b, int refuse) const {
    if (refuse || a.count() != b.count() || a.count() == 0) return 0;
    if (!a.all_finite() || !b.all_finite()) return 0;
    double sx = b.points[0].x - a.points[0].x, sy = b.points[0].y - a.points[0].y;
    for (int i = 0; i < a.count(); ++i) {
        if (std::fabs(b.points[i].x - a.points[i].x - sx) > m_near_dist) return 0;
        if (std::fabs(b.points[i].y - a.points[i].y - sy) > m_near_dist) return 0;
    }
    return 1;
}
