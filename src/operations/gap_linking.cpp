// Gap linking between pieces, closing, the collinear merge, make piece, pen-up moves turned into
// cuts and gaps cut into a segment: Cengine methods of this family. The per-piece linking is in
// src/geometry/path_group_linking.cpp, the per-piece pen-up step in path_group_penup.cpp.
//
// The walks keep the list-order results of the plain loops (every piece against every other,
// in list order, with their restarts); a grid of end points or box corners only finds the
// pieces a test could accept, which are then met in list order, so a drawing of 100,000
// polylines is linked or merged in well under a second. What each polyline answers alone (its
// box, numbers, keys, a search before any join) is read in runs on the pool, and the keys are
// sorted there (pool_passes.h), as is what a window of coming outlines contains; decisions and
// moves stay in list order on the calling thread.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/closed_test.h"
#include "geometry/link_gap.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/segment_cut.h"
#include "operations/pool_passes.h"
#include "platform/parallel.h"
#include "platform/work.h"

int64_t& vorn::pool_pass_from_points() {
    // A pass over fewer vertices takes less than waking the pool's threads and waiting for the
    // last of them, which on a busy machine is most of a millisecond: 1,000 random walks of
    // 120 vertices made pieces in twice the time on the pool (12 ms against 6), 4,000 walks
    // in two thirds of it (26 ms against 39), gap linking about even at both.
    static int64_t from = 400000;
    return from;
}

double vorn::nth_on_pool(const std::vector<FilledVector<double>>& parts, size_t k) {
    constexpr int kDigit = 11;
    constexpr size_t kBuckets = size_t(1) << kDigit;
    // Left to a plain selection: about what a pass over the values costs on the pool.
    constexpr size_t kFew = 4096;
    const int tasks = std::max(1, std::min(static_cast<int>(parts.size()), thread_count()));
    auto first_part = [&](int t) { return parts.size() * static_cast<size_t>(t) / static_cast<size_t>(tasks); };
    auto key = [](double v) { return std::bit_cast<uint64_t>(v) & ~(uint64_t{1} << 63); };  // -0 as +0
    uint64_t prefix = 0;  // the leading bits of the k-th's key found so far
    int known = 1;        // how many leading bits those are (the sign is 0)
    size_t left = 0;      // how many values share them
    for (const auto& p : parts) left += p.size();
    std::vector<uint32_t> counts(static_cast<size_t>(tasks) * kBuckets);
    auto shares = [&](uint64_t u) { return (u >> (64 - known)) == (prefix >> (64 - known)); };
    while (left > kFew && known < 64) {
        const int digit = std::min(kDigit, 64 - known), shift = 64 - known - digit;
        const uint64_t mask = (uint64_t{1} << digit) - 1;
        std::fill(counts.begin(), counts.end(), 0);
        parallel_for(tasks, [&](int t) {
            uint32_t* c = counts.data() + static_cast<size_t>(t) * kBuckets;
            for (size_t r = first_part(t); r < first_part(t + 1); ++r)
                for (const double v : parts[r]) {
                    const uint64_t u = key(v);
                    if (shares(u)) ++c[(u >> shift) & mask];
                }
        });
        for (uint64_t b = 0;; ++b) {
            size_t in = 0;
            for (int t = 0; t < tasks; ++t) in += counts[static_cast<size_t>(t) * kBuckets + b];
            if (k < in) {
                prefix |= b << shift;
                known += digit;
                left = in;
                break;
            }
            k -= in;
        }
    }
    std::vector<FilledVector<double>> found(static_cast<size_t>(tasks));
    parallel_for(tasks, [&](int t) {
        for (size_t r = first_part(t); r < first_part(t + 1); ++r)
            for (const double v : parts[r])
                if (shares(key(v))) found[t].push_back(v);
    });
    FilledVector<double> few;
    few.reserve(left);
    for (const auto& f : found) few.insert(few.end(), f.begin(), f.end());
    std::nth_element(few.begin(), few.begin() + static_cast<std::ptrdiff_t>(k), few.end());
    return few[k];
}

vorn::GatherAheadTally& vorn::gather_ahead_tally() {
    static GatherAheadTally tally;
    return tally;
}

namespace {

constexpr double kNoChoice = 88888888;
// A turn limit of 162 degrees or more accepts any turn.
constexpr double kAnyTurn = 2.8274333882308205;
// Below this gap a candidate wins on a smaller turn alone.
constexpr double kSameEnd = 0.03;
// Inner vertices turning less than this (degrees) lie in a straight run: no merge point.
constexpr double kStraightRun = 5.0;
// Pieces per task of the pool: enough that a task outweighs handing it out.
constexpr int kPiecesPerTask = 256;
// A polyline the walk has not searched for ahead of time.
constexpr int kNotSearched = -2;
// A drawing of this many pieces pays for the pool in any case; fewer are counted.
constexpr int kPoolFromPieces = 8192;

// Whether a pass over the drawing's polylines should use the pool.
bool pool_pays(const Cengine& e) {
    if (e.piece_count() >= kPoolFromPieces) return true;
    const int64_t from = vorn::pool_pass_from_points();
    int64_t points = 0;
    for (const auto& p : e.m_pieces)
        for (const auto& pl : p->plines) points += pl->count();
    return points >= from;
}

int run_count(int n) { return (n + kPiecesPerTask - 1) / kPiecesPerTask; }

// f(b, e) over [0, n) in runs of kPiecesPerTask on the pool (run r from r * kPiecesPerTask), or
// f(0, n) on this thread when the pool does not pay; each f writes only what belongs to its
// own indices (or its run).
void for_runs(int n, bool pool, const std::function<void(int, int)>& f) {
    if (!pool) {
        if (n > 0) f(0, n);
        return;
    }
    vorn::parallel_for(run_count(n), [&](int r) {
        const int b = r * kPiecesPerTask;
        f(b, std::min(n, b + kPiecesPerTask));
    });
}

// What fill(b, e, part) put in the parts of the runs, joined in run order into all: every run's
// finds in one array, as a plain loop over [0, n) would have pushed them. The caller may keep
// all's array from one pass to the next.
template <class T, class Fill>
void collect_runs(int n, bool pool, Fill fill, vorn::FilledVector<T>& all) {
    all.clear();
    if (!pool) {
        if (n > 0) fill(0, n, all);
        return;
    }
    std::vector<vorn::FilledVector<T>> parts(run_count(n));
    for_runs(n, pool, [&](int b, int e) { fill(b, e, parts[b / kPiecesPerTask]); });
    std::vector<size_t> at(parts.size() + 1, 0);
    for (size_t r = 0; r < parts.size(); ++r) at[r + 1] = at[r] + parts[r].size();
    all.resize(at.back());
    vorn::parallel_for(static_cast<int>(parts.size()),
                       [&](int r) { std::copy(parts[r].begin(), parts[r].end(), all.begin() + at[r]); });
}

template <class T, class Fill>
vorn::FilledVector<T> collect_runs(int n, bool pool, Fill fill) {
    vorn::FilledVector<T> all;
    collect_runs(n, pool, fill, all);
    return all;
}

struct CellKey {
    int64_t x, y;
    bool operator==(const CellKey&) const = default;
};
struct CellHash {
    size_t operator()(const CellKey& k) const {
        return std::hash<int64_t>()(k.x * 0x9E3779B97F4A7C15LL ^ (k.y + 0x632BE59BD9B4E019LL));
    }
};

// Ids by the cell of one point each (an end point, or a box corner). Cells never narrower than
// a ten-billionth of the coordinates, so a range of cells stays a few wide far from the origin.
// The points filed before the first query go into one sorted array (a drawing's worth of
// entries without an allocation each); later ones into a small map. Nothing is removed: a
// query may return ids whose point has moved, and may return an id twice; the caller tests
// what it finds and drops repeats.
class PointGrid {
public:
    PointGrid(double cell, double extent) { restart(cell, extent); }

    void add(int id, double x, double y) {
        CellKey k{index(x), index(y)};
        if (!sorted_) fixed_.push_back({k, id});
        else added_[k].push_back(id);
    }

    // Files id at the point unless its cell holds one already: for a grid only asked whether a
    // rectangle holds any point, where many points fall in one cell.
    void add_once(int id, double x, double y) {
        CellKey k{index(x), index(y)};
        if (!sorted_) fixed_.push_back({k, id});
        else if (auto& v = added_[k]; v.empty()) v.push_back(id);
    }

    // Empty again, with cells of a new size; its arrays are kept for what is filed next.
    void restart(double cell, double extent) {
        cell_ = std::max({cell, 1e-6, 1e-10 * extent});
        if (!std::isfinite(cell_)) cell_ = 1e300;
        sorted_ = false;
        fixed_.clear();
        columns_.clear();
        added_.clear();
    }

    // Files ids 0 to count - 1 of a grid still empty, id k at the point at(k) gives, in runs
    // on the pool when it pays.
    template <class At>
    void add_all(int count, bool pool, At at) {
        fixed_.resize(static_cast<size_t>(count));
        for_runs(count, pool, [&](int b, int e) {
            for (int k = b; k < e; ++k) {
                const auto p = at(k);
                fixed_[k] = {CellKey{index(p.x), index(p.y)}, k};
            }
        });
    }

    // As add_all, for ids whose cells cell(k) gives already in the order settle() sorts the
    // array into (by cell, then by id): filed as they stay, without a sort, and settled.
    template <class Cell>
    void add_all_in_order(int count, bool pool, Cell cell) {
        fixed_.resize(static_cast<size_t>(count));
        for_runs(count, pool, [&](int b, int e) {
            for (int k = b; k < e; ++k) fixed_[k] = {cell(k), k};
        });
        sorted_ = true;
        index_columns();
    }

    // The column or row of the grid a coordinate falls in.
    int64_t cell(double v) const { return index(v); }

    // The points filed so far are sorted into the array; queries from then on read the grid
    // only until the next add, so that several threads may query at once. Ids of one cell
    // come in the order of their numbers, so the array is the same however it was sorted.
    void settle() {
        if (sorted_) return;
        spare_.resize(fixed_.size());
        vorn::sort_on_pool(
            fixed_, [](const Entry& a, const Entry& b) { return less(a.k, b.k) || (a.k == b.k && a.id < b.id); },
            spare_.data());
        sorted_ = true;
        index_columns();
    }

    // Every id whose point may lie in the rectangle (a superset, in no order); a rectangle that
    // is no number finds nothing.
    void query(double x0, double y0, double x1, double y1, std::vector<int>& out) {
        out.clear();
        if (!(x0 <= x1 && y0 <= y1)) return;
        settle();
        const double slack = 1e-12 * (1 + std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1));
        const int64_t i0 = index(x0 - slack), i1 = index(x1 + slack);
        const int64_t j0 = index(y0 - slack), j1 = index(y1 + slack);
        auto in = [&](const CellKey& k) { return k.x >= i0 && k.x <= i1 && k.y >= j0 && k.y <= j1; };
        // A range wider than the grid holds: read what is there instead.
        if (static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1) >
            static_cast<double>(fixed_.size() + added_.size())) {
            for (const Entry& e : fixed_)
                if (in(e.k)) out.push_back(e.id);
            for (const auto& [k, v] : added_)
                if (in(k)) out.insert(out.end(), v.begin(), v.end());
            return;
        }
        for (int64_t i = i0; i <= i1; ++i) {
            // The cells of one column are neighbours in the array, and the column is found by
            // its number: a search of the whole array for each cost most of a gap linking pass.
            if (const Column* c = column(i)) {
                auto it = std::lower_bound(fixed_.begin() + c->begin, fixed_.begin() + c->end, j0,
                                           [](const Entry& e, int64_t j) { return e.k.y < j; });
                for (; it != fixed_.begin() + c->end && it->k.y <= j1; ++it) out.push_back(it->id);
            }
            if (added_.empty()) continue;
            for (int64_t j = j0; j <= j1; ++j) {
                auto a = added_.find(CellKey{i, j});
                if (a != added_.end()) out.insert(out.end(), a->second.begin(), a->second.end());
            }
        }
    }

private:
    struct Entry {
        CellKey k;
        int id;
    };
    // Where a column's entries lie in the sorted array; columns_ is an open-addressed table of
    // them (a power of two long, at most half full), empty slots marked by an empty range.
    struct Column {
        int64_t x = 0;
        size_t begin = 0, end = 0;
    };
    static bool less(const CellKey& a, const CellKey& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }
    int64_t index(double v) const { return static_cast<int64_t>(std::floor(std::clamp(v / cell_, -1e15, 1e15))); }
    size_t slot(int64_t x) const {
        return static_cast<size_t>((static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL) >> 20) & (columns_.size() - 1);
    }

    void index_columns() {
        size_t n = 0;
        for (size_t k = 0; k < fixed_.size(); ++k) n += k == 0 || fixed_[k].k.x != fixed_[k - 1].k.x;
        size_t size = 16;
        while (size < 2 * n) size *= 2;
        columns_.assign(size, Column{});
        for (size_t k = 0; k < fixed_.size();) {
            size_t e = k + 1;
            while (e < fixed_.size() && fixed_[e].k.x == fixed_[k].k.x) ++e;
            size_t s = slot(fixed_[k].k.x);
            while (columns_[s].end != 0) s = (s + 1) & (columns_.size() - 1);
            columns_[s] = {fixed_[k].k.x, k, e};
            k = e;
        }
    }
    const Column* column(int64_t x) const {
        for (size_t s = slot(x);; s = (s + 1) & (columns_.size() - 1)) {
            const Column& c = columns_[s];
            if (c.end == 0) return nullptr;
            if (c.x == x) return &c;
        }
    }

    double cell_ = 0;
    bool sorted_ = false;
    vorn::FilledVector<Entry> fixed_, spare_;  // spare_: room for the sort, kept by restart
    std::vector<Column> columns_;
    std::unordered_map<CellKey, std::vector<int>, CellHash> added_;
};

// Ids by the cells their boxes cover; a box covering more cells than kMaxCells is kept in a
// list every query meets. Cells as in PointGrid.
class BoxGrid {
public:
    BoxGrid(double cell, double extent) : cell_(std::max({cell, 1e-6, 1e-10 * extent})) {
        if (!std::isfinite(cell_)) cell_ = 1e300;
    }

    void add(int id, const double b[4]) {
        Range r = range(b);
        if (r.wide) {
            wide_.push_back(id);
            return;
        }
        for (int64_t i = r.i0; i <= r.i1; ++i)
            for (int64_t j = r.j0; j <= r.j1; ++j) cells_[CellKey{i, j}].push_back(id);
    }

    void remove(int id, const double b[4]) {
        Range r = range(b);
        if (r.wide) {
            std::erase(wide_, id);
            return;
        }
        for (int64_t i = r.i0; i <= r.i1; ++i)
            for (int64_t j = r.j0; j <= r.j1; ++j) take_out(id, i, j);
    }

    // From box a to box b: only the cells that differ change, so a chain growing along a row
    // costs its new cells, not all of them again.
    void move(int id, const double a[4], const double b[4]) {
        Range ra = range(a), rb = range(b);
        if (ra.wide || rb.wide) {
            remove(id, a);
            add(id, b);
            return;
        }
        auto in = [](const Range& r, int64_t i, int64_t j) { return i >= r.i0 && i <= r.i1 && j >= r.j0 && j <= r.j1; };
        for (int64_t i = ra.i0; i <= ra.i1; ++i)
            for (int64_t j = ra.j0; j <= ra.j1; ++j)
                if (!in(rb, i, j)) take_out(id, i, j);
        for (int64_t i = rb.i0; i <= rb.i1; ++i)
            for (int64_t j = rb.j0; j <= rb.j1; ++j)
                if (!in(ra, i, j)) cells_[CellKey{i, j}].push_back(id);
    }

    // Every id whose box may meet the area, each once, in no order.
    void query(const double b[4], std::vector<int>& out) const {
        out.assign(wide_.begin(), wide_.end());
        Range r = range(b);
        if (r.wide) {
            for (const auto& [k, v] : cells_) out.insert(out.end(), v.begin(), v.end());
        } else {
            for (int64_t i = r.i0; i <= r.i1; ++i)
                for (int64_t j = r.j0; j <= r.j1; ++j) {
                    auto it = cells_.find(CellKey{i, j});
                    if (it != cells_.end()) out.insert(out.end(), it->second.begin(), it->second.end());
                }
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

private:
    static constexpr double kMaxCells = 4096;
    struct Range {
        int64_t i0, i1, j0, j1;
        bool wide;
    };
    int64_t index(double v) const { return static_cast<int64_t>(std::floor(std::clamp(v / cell_, -1e15, 1e15))); }
    void take_out(int id, int64_t i, int64_t j) {
        auto it = cells_.find(CellKey{i, j});
        if (it == cells_.end()) return;
        auto at = std::find(it->second.begin(), it->second.end(), id);
        if (at == it->second.end()) return;
        *at = it->second.back();
        it->second.pop_back();
    }
    Range range(const double b[4]) const {
        const double slack = 1e-12 * (1 + std::fabs(b[0]) + std::fabs(b[1]) + std::fabs(b[2]) + std::fabs(b[3]));
        Range r{index(b[0] - slack), index(b[2] + slack), index(b[1] - slack), index(b[3] + slack), false};
        // A box that is no number, or spans too many cells, is met by every query.
        r.wide = !(b[0] <= b[2] && b[1] <= b[3]) ||
                 static_cast<double>(r.i1 - r.i0 + 1) * static_cast<double>(r.j1 - r.j0 + 1) > kMaxCells;
        return r;
    }

    double cell_;
    std::unordered_map<CellKey, std::vector<int>, CellHash> cells_;
    std::vector<int> wide_;
};

// What the measure of a join reads of a polyline offered to it (link_gap): its joining end, the
// point next to that end and its pen; the coordinates as bits, so that a +0 and a -0, which
// may turn differently, stay apart.
struct EndKey {
    uint64_t x, y, nx, ny;
    int sp;
    auto operator<=>(const EndKey&) const = default;
};

EndKey end_key(const Cpline& p, bool at_back, int sp) {
    const int n = p.count();
    const Cpt& c = at_back ? p.points[n - 1] : p.points[0];
    const Cpt& d = at_back ? p.points[n - 2] : p.points[1];
    return {std::bit_cast<uint64_t>(c.x), std::bit_cast<uint64_t>(c.y), std::bit_cast<uint64_t>(d.x),
            std::bit_cast<uint64_t>(d.y), sp};
}

// Polylines offering the same EndKey, in list order: those filed at the start, and those a join
// brought here since. A member that went, moved on or may not join is passed over for good:
// `skip` leads past such runs (each entry its own index while it may still count); a lone
// member needs none. The members filed at the start and their skips are runs of two arrays of
// the pass, so that a drawing of a hundred thousand strokes is not as many small allocations.
// A point of a pass's arrays: plain data, so that they are filled on the pool without first
// being cleared.
struct Where {
    double x, y;
};
Where where(const Cpt& p) { return {p.x, p.y}; }

// Plain data, so that the groups of a pass are made on the pool without first being cleared.
struct EndGroup {
    EndKey key;
    const int* ids;
    int* skip;
    size_t size;
    int joined;  // the set of EndGroups holding the members a join brought, or -1

    // The first member from index k of ids on that out(o) does not rule out for good.
    template <class Out>
    size_t alive_from(size_t k, Out out) {
        if (!skip) return k < size && !out(ids[k]) ? k : size;  // a lone member
        size_t r = k;
        while (r < size && (skip[r] != static_cast<int>(r) || out(ids[r]))) {
            if (skip[r] == static_cast<int>(r)) skip[r] = static_cast<int>(r) + 1;
            r = static_cast<size_t>(skip[r]);
        }
        while (k < r) {  // the way shortened for the next walk
            const size_t t = static_cast<size_t>(skip[k]);
            skip[k] = static_cast<int>(r);
            k = t;
        }
        return r;
    }
};

// The groups of a pass: those filed at its start, in one array filled on the pool, then those
// joins made; and the members joins brought to each.
class EndGroups {
public:
    // Room for n groups, to be filled before any is read; those of before are gone, their
    // array kept for the next pass when large enough.
    void start(size_t n) {
        if (room_ < n) {
            base_.reset();
            base_ = std::make_unique_for_overwrite<EndGroup[]>(n);
            room_ = n;
        }
        n_ = n;
        more_.clear();
        sets_.clear();
    }
    EndGroup& operator[](size_t c) { return c < n_ ? base_[c] : more_[c - n_]; }
    size_t size() const { return n_ + more_.size(); }
    void push_back(const EndGroup& g) { more_.push_back(g); }
    std::set<int>& joined(EndGroup& g) {
        if (g.joined < 0) {
            g.joined = static_cast<int>(sets_.size());
            sets_.emplace_back();
        }
        return sets_[g.joined];
    }

private:
    std::unique_ptr<EndGroup[]> base_;
    size_t n_ = 0, room_ = 0;
    std::vector<EndGroup> more_;
    std::vector<std::set<int>> sets_;
};

double abs_turn(double ux, double uy, double vx, double vy) { return std::fabs(vec_angle_between(ux, uy, vx, vy)); }

// Groups whose ends coincide to the bit, with one pen, as strokes that all start at one point
// make them: the grid holds them as one entry, and the directions their next points leave in
// are sorted once, so that a search there reads the few whose turn may win, not every group.
struct EndHub {
    Where at;
    int sp = 0;
    std::vector<int> groups;    // by the angle their direction leaves at (atan2), then by number
    std::vector<double> angle;  // of groups, in that order
    std::vector<int> odd;       // groups whose direction is too short or too long to sort by
    // Walking the order from k forward (next) or back (prev): k itself while its group may still
    // give a member, else a step toward one that may; compressed as it is read.
    std::vector<int> next, prev;
    size_t alive = 0;
};
// Coinciding groups from this many on make a hub; fewer are read one by one.
constexpr size_t kHubFrom = 16;
// Coordinates beyond this may overflow a turn's product: their groups are read one by one.
constexpr double kHubTame = 1e100;
// How far a computed turn may lie from the angle between the directions' atan2s (an acos near
// 0 or pi loses half its digits).
constexpr double kHubMargin = 1e-6;

int hub_step(std::vector<int>& link, int k) {
    int r = k;
    while (link[r] != r) r = link[r];
    while (link[k] != r) {
        const int t = link[k];
        link[k] = r;
        k = t;
    }
    return r;
}

// The hubs of a pass's groups (sorted by key, so that coinciding ones are neighbours); hub_of
// gives each group's hub or -1.
std::vector<EndHub> make_hubs(EndGroups& groups, int group_count, std::vector<int>& hub_of) {
    std::vector<EndHub> hubs;
    hub_of.assign(static_cast<size_t>(group_count), -1);
    std::vector<int> run;
    for (int g = 0; g < group_count;) {
        const EndKey& k = groups[g].key;
        int e = g + 1;
        while (e < group_count && groups[e].key.x == k.x && groups[e].key.y == k.y) ++e;
        const double x = std::bit_cast<double>(k.x), y = std::bit_cast<double>(k.y);
        if (static_cast<size_t>(e - g) < kHubFrom || !(std::fabs(x) < kHubTame && std::fabs(y) < kHubTame)) {
            g = e;
            continue;
        }
        run.clear();
        for (int c = g; c < e; ++c) run.push_back(c);
        std::stable_sort(run.begin(), run.end(), [&](int a, int b) { return groups[a].key.sp < groups[b].key.sp; });
        for (size_t r = 0; r < run.size();) {
            size_t q = r + 1;
            while (q < run.size() && groups[run[q]].key.sp == groups[run[r]].key.sp) ++q;
            if (q - r >= kHubFrom) {
                EndHub h;
                h.at = {x, y};
                h.sp = groups[run[r]].key.sp;
                std::vector<std::pair<double, int>> by_angle;
                for (size_t j = r; j < q; ++j) {
                    const EndKey& gk = groups[run[j]].key;
                    const double vx = std::bit_cast<double>(gk.nx) - x, vy = std::bit_cast<double>(gk.ny) - y;
                    if (vec_len(vx, vy) < kNoDirection || !(std::fabs(vx) < kHubTame && std::fabs(vy) < kHubTame))
                        h.odd.push_back(run[j]);
                    else by_angle.emplace_back(std::atan2(vy, vx), run[j]);
                }
                std::sort(by_angle.begin(), by_angle.end());
                for (const auto& [a, c] : by_angle) {
                    h.angle.push_back(a);
                    h.groups.push_back(c);
                }
                h.next.resize(h.groups.size());
                h.prev.resize(h.groups.size());
                for (size_t j = 0; j < h.groups.size(); ++j) h.next[j] = h.prev[j] = static_cast<int>(j);
                h.alive = h.groups.size();
                for (size_t j = r; j < q; ++j) hub_of[run[j]] = static_cast<int>(hubs.size());
                hubs.push_back(std::move(h));
            }
            r = q;
        }
        g = e;
    }
    return hubs;
}

// The largest coordinate of the finite boxes: sets the grid's smallest cell. Read in runs of
// pieces; a largest value is the same whichever run found it first.
double drawing_extent(const Cengine& e, bool pool) {
    const int n = e.piece_count();
    std::vector<double> ext(static_cast<size_t>(std::max(1, run_count(n))), 0.0);
    for_runs(n, pool, [&](int b, int end) {
        double x = 0;
        for (int i = b; i < end; ++i)
            for (const auto& pl : e.m_pieces[i]->plines)
                if (!pl->box_dirty && std::isfinite(pl->min_x) && std::isfinite(pl->max_x) && pl->min_x < pl->max_x + 1)
                    x = std::max({x, std::fabs(pl->min_x), std::fabs(pl->max_x), std::fabs(pl->min_y),
                                  std::fabs(pl->max_y)});
        ext[pool ? b / kPiecesPerTask : 0] = x;
    });
    return *std::max_element(ext.begin(), ext.end());
}

// set_close(d) would change the polyline (so an edit must be open first).
bool closing_changes(Cpline& p, double d, double near) {
    const int n = p.count();
    if (n < 2) return false;
    Cpt& a = p.points[0];
    Cpt& b = p.points[n - 1];
    double gap = dist(a.x, a.y, b.x, b.y);
    if (gap < near && !b.has_bulge()) return a.bulge != 0 || a.x != b.x || a.y != b.y || b.bulge != 0;
    return d < kNoDirection || d >= gap;
}

// Whether closing_changes(p, d, near) may return true or tidy the last bulge; reads only.
bool closing_may_change(const Cpline& p, double d, double near) {
    const int n = p.count();
    if (n < 2) return false;
    const Cpt& a = p.points[0];
    const Cpt& b = p.points[n - 1];
    const double gap = dist(a.x, a.y, b.x, b.y);
    if (gap < near && !(std::fabs(b.bulge) > kStraightBulge)) {
        if (!b.plainly_straight()) return true;  // tidied to +0
        return a.bulge != 0 || a.x != b.x || a.y != b.y;
    }
    return d < kNoDirection || d >= gap;
}

// Drops the pieces marked gone, keeping the order of the others.
void drop_gone(Cengine& e, const std::vector<char>& gone) {
    size_t w = 0;
    for (size_t k = 0; k < e.m_pieces.size(); ++k)
        if (!gone[k]) e.m_pieces[w++] = std::move(e.m_pieces[k]);
    e.m_pieces.resize(w);
}

// What the passes of one link_gaps_all (same gap, turn and selection) hand on to the next.
// Their arrays, kept from pass to pass: this machine is slow to give a process memory it has
// not touched yet (a pass over 11,000 pieces spent more time on that than on its work). And
// while none of them joins, what a pass found: one that joins nothing tidies what it tidies
// (boxes, closing ends) for good, so the next finds the same polylines able to join (filed as
// the last pass left it) and the same extent; and a pass of type 0 that joined nothing looks,
// on its own filing of the starts, for whether a pass of type 2 would join anything.
struct PassShare {
    struct Keyed {  // plain data, so that the array is filled on the pool without first being cleared
        EndKey key;
        int id;
    };
    bool kept = false;        // what follows holds for the drawing as it is
    bool type2_next = false;  // a pass of type 2 is to follow: a pass of type 0 looks for it
    bool type2_none = false;  // a pass of type 2 would join nothing
    std::vector<signed char> finite;
    double extent = 0;
    std::vector<char> filed;
    vorn::FilledVector<Where> filed_at;  // read only where filed
    std::vector<int> group_of;
    std::unique_ptr<int[]> members, skips;  // the groups' runs of members and skips
    size_t room = 0;                        // of members and skips
    EndGroups groups;
    vorn::FilledVector<Keyed> keys, spare;  // spare: room for the keys' sort
    std::optional<PointGrid> grid;
    std::vector<int> ahead;
    vorn::FilledVector<Where> asked_at;
};

// Pieces only go here, so the list order is the order of the pieces' first indices. A piece
// whose polyline 0 can take part is filed under the end it offers (its start for types 0 and 2,
// its end for type 1); M asks at the end it joins with.
int link_pass(Cengine& e, int type, double gap_max, double gap_min, double angle, int only_selected, PassShare& share) {
    e.set_paging_mode(0);
    if (gap_max <= gap_min) gap_min = 0;
    const int n = e.piece_count();
    if (n < 2 || type < 0 || type > 2) return 0;
    const double near_dist = e.m_near_dist;
    const bool any_turn = angle >= kAnyTurn;
    const bool one_point = gap_max < 1.1 * near_dist;

    auto first = [&e](int i) -> Cpline* {
        return e.m_pieces[i]->plines.empty() ? nullptr : e.m_pieces[i]->plines[0].get();
    };
    if (type == 2 && share.kept && share.type2_none) return 0;
    // Joins only put finite points together: a polyline's finiteness is read once.
    if (!share.kept) share.finite.assign(static_cast<size_t>(n), -1);
    std::vector<signed char>& finite = share.finite;
    const bool known = share.kept;  // which polylines may join, and the extent
    share.kept = false;             // until this pass has filed and walked without a join
    auto candidate = [&](int i) {
        Cpline* p = first(i);
        if (!p || p->sp == 0 || (only_selected && !p->selected) || p->count() <= 1 || p->is_closed(1)) return false;
        if (finite[i] < 0) finite[i] = p->all_finite() ? 1 : 0;
        return finite[i] == 1;
    };
    auto offered = [type](const Cpline& p) { return type == 1 ? p.points.back() : p.points.front(); };
    auto asking_in = [](int t, const Cpline& p) { return t == 2 ? p.points.front() : p.points.back(); };

    std::vector<char> gone(n, 0);
    std::vector<char>& filed = share.filed;
    vorn::FilledVector<Where>& filed_at = share.filed_at;
    std::vector<int>& group_of = share.group_of;
    EndGroups& groups = share.groups;
    const bool pool = pool_pays(e);
    const double reach = std::isfinite(gap_max) ? gap_max : 1e300;
    // The measure of a join reads of the other polyline only its joining end, the point next
    // to it and its pen. Polylines alike in these three (to the bit) are filed as one group
    // at that end: of a group only the first member that may join can win, since a later
    // one would have to turn less than one that turns the same. A drawing of a thousand
    // strokes from one point is then one group there, not a thousand candidates for every
    // stroke. Boxes, finiteness and these keys belong to each polyline alone: read on the
    // pool, and sorted there (a key and an index tell any two apart, so the order is the
    // plain sort's). Where the pass before found which polylines may join, only their keys
    // are read.
    if (!known) filed.assign(static_cast<size_t>(n), 0);
    filed_at.resize(static_cast<size_t>(n));
    using Keyed = PassShare::Keyed;
    vorn::FilledVector<Keyed>& keys = share.keys;
    auto file = [&](int b, int end, vorn::FilledVector<Keyed>& part) {
        for (int i = b; i < end && !vorn::stop_requested(); ++i) {
            Cpline* p = first(i);
            if (known ? !filed[i] : (!p || (p->calc_box(0), !candidate(i)))) continue;
            filed[i] = 1;
            filed_at[i] = where(offered(*p));
            part.push_back({end_key(*p, type == 1, p->sp), i});
        }
    };
    collect_runs<Keyed>(n, pool, file, keys);
    if (vorn::stop_requested()) return 0;  // nothing changed yet
    group_of.assign(static_cast<size_t>(n), -1);
    // The groups' runs of members and skips, filled once.
    const int filed_count = static_cast<int>(keys.size());
    if (share.room < keys.size()) {
        share.members.reset();
        share.skips.reset();
        share.members = std::make_unique_for_overwrite<int[]>(keys.size());
        share.skips = std::make_unique_for_overwrite<int[]>(keys.size());
        share.room = keys.size();
    }
    int* const members = share.members.get();
    int* const skips = share.skips.get();
    share.spare.resize(keys.size());
    vorn::sort_on_pool(
        keys, [](const Keyed& a, const Keyed& b) { return a.key < b.key || (a.key == b.key && a.id < b.id); },
        share.spare.data());
    // A group begins at each key unlike the one before; the runs count their beginnings,
    // so that each run knows the number of its first group, and then fill their groups.
    auto begins = [&](int k) { return k == 0 || !(keys[k].key == keys[k - 1].key); };
    auto run_of = [&](int b) { return pool ? b / kPiecesPerTask : 0; };
    std::vector<int> first_group(static_cast<size_t>(std::max(1, run_count(filed_count))) + 1, 0);
    for_runs(filed_count, pool, [&](int b, int end) {
        int c = 0;
        for (int k = b; k < end; ++k) c += begins(k);
        first_group[run_of(b) + 1] = c;
    });
    for (size_t r = 1; r < first_group.size(); ++r) first_group[r] += first_group[r - 1];
    groups.start(static_cast<size_t>(first_group.back()));
    for_runs(filed_count, pool, [&](int b, int end) {
        int g = first_group[run_of(b)] - 1;  // a run may begin inside the group before it
        for (int k = b; k < end; ++k) {
            if (begins(k)) groups[++g] = {keys[k].key, members + k, nullptr, 0, -1};
            members[k] = keys[k].id;
            group_of[keys[k].id] = g;
        }
    });
    const int group_count = static_cast<int>(groups.size());
    for_runs(group_count, pool, [&](int b, int end) {
        for (int g = b; g < end; ++g) {
            EndGroup& grp = groups[g];
            auto at = [&](const int* ids) { return static_cast<size_t>(ids - members); };
            const size_t from = at(grp.ids), to = g + 1 < group_count ? at(groups[g + 1].ids) : keys.size();
            grp.size = to - from;
            if (grp.size == 1) continue;  // a lone member needs no skips
            grp.skip = skips + from;
            for (size_t k = 0; k < grp.size; ++k) grp.skip[k] = static_cast<int>(k);
        }
    });
    if (!known) share.extent = drawing_extent(e, pool);
    if (share.grid) share.grid->restart(reach, share.extent);
    else share.grid.emplace(reach, share.extent);
    std::vector<int> hub_of;
    std::vector<EndHub> hubs = make_hubs(groups, group_count, hub_of);
    if (hubs.empty()) {
        share.grid->add_all(group_count, pool, [&](int g) { return filed_at[groups[g].ids[0]]; });
    } else {
        for (int g = 0; g < group_count; ++g)
            if (hub_of[g] < 0) share.grid->add(g, filed_at[groups[g].ids[0]].x, filed_at[groups[g].ids[0]].y);
        for (size_t h = 0; h < hubs.size(); ++h) share.grid->add(~static_cast<int>(h), hubs[h].at.x, hubs[h].at.y);
    }
    share.grid->settle();
    PointGrid& grid = *share.grid;
    const double extent = share.extent;
    // A polyline changed by a join goes to the group of its new end, found at that point.
    std::vector<int> found;
    auto refile = [&](int i) {
        filed[i] = 1;
        filed_at[i] = where(offered(*first(i)));
        const EndKey key = end_key(*first(i), type == 1, first(i)->sp);
        const Where& at = filed_at[i];
        grid.query(at.x, at.y, at.x, at.y, found);
        int g = -1;
        for (int c : found)
            if (c >= 0 && groups[c].key == key) g = c;  // a hub (negative) takes no member
        if (g < 0) {
            g = static_cast<int>(groups.size());
            groups.push_back({key, nullptr, nullptr, 0, -1});
            grid.add(g, at.x, at.y);
        }
        groups.joined(groups[g]).insert(i);
        group_of[i] = g;
    };

    // The partner M joins: of the candidates found near its asking end, each group's first
    // member that may join (first(c, id) gives it, or -1), met in list order; -1 for none.
    // dead(c): group c will never give a member again (asked only where first(c, id) gave none).
    auto search = [&](int t, int id, std::vector<int>& near, std::vector<int>& firsts, const auto& first_of,
                      const auto& dead) {
        Cpline& m = *first(id);
        const Cpt q = asking_in(t, m);
        grid.query(q.x - reach, q.y - reach, q.x + reach, q.y + reach, near);
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        firsts.clear();
        size_t hub_end = 0;  // near's hubs (negative) come first: those kept are moved to its front
        for (int c : near) {
            if (c < 0) {
                const EndHub& h = hubs[~c];
                if (h.sp == m.sp && gap_min <= dist(q.x, q.y, h.at.x, h.at.y) &&
                    dist(q.x, q.y, h.at.x, h.at.y) <= gap_max)
                    near[hub_end++] = ~c;
                continue;
            }
            if (groups[c].key.sp == m.sp)
                if (const int pick = first_of(c, id); pick >= 0) firsts.push_back(pick);
        }
        std::sort(firsts.begin(), firsts.end());
        // The plain choice over firsts: in list order, a later candidate must also turn less;
        // only a nearer one, or one within 0.03, wins.
        auto plain = [&] {
            double best_b = kNoChoice, best_g = kPi;
            int win = -1;
            for (int o : firsts) {
                const auto [b, g] = link_gap(t, m, *first(o), near_dist);
                if (!(gap_min <= b && b <= gap_max) || !(any_turn || g < angle)) continue;
                if ((b < best_b || b < kSameEnd) && g < best_g) best_b = b, best_g = g, win = o;
            }
            return win;
        };
        if (hub_end == 0) return plain();
        // Where every candidate that passes lies within 0.03, the plain choice is the first in
        // list order of those that turn least: a hub gives its own such candidate, read from
        // the directions near the one M turns least into, and the others are read as they are.
        const int n_m = m.count();
        const Cpt a = t != 0 && t != 1 ? m.points[1] : m.points[n_m - 2];
        const Cpt b = t != 0 && t != 1 ? m.points[0] : m.points[n_m - 1];
        const double ux = b.x - a.x, uy = b.y - a.y;
        bool fast = vec_len(ux, uy) >= kNoDirection && std::fabs(ux) < kHubTame && std::fabs(uy) < kHubTame;
        for (size_t k = 0; k < hub_end && fast; ++k) {
            const double gap = dist(q.x, q.y, hubs[near[k]].at.x, hubs[near[k]].at.y);
            fast = gap < near_dist && gap < kSameEnd;
        }
        double best_g = kPi;
        int win = -1;
        auto offer = [&](int o) {
            const auto [bo, g] = link_gap(t, m, *first(o), near_dist);
            if (!(gap_min <= bo && bo <= gap_max) || !(any_turn || g < angle)) return true;
            if (bo >= kSameEnd) return false;  // the plain choice must decide
            if (g < best_g || (g == best_g && o < win)) best_g = g, win = o;
            return true;
        };
        for (size_t k = 0; k < firsts.size() && fast; ++k) fast = offer(firsts[k]);
        if (!fast) {
            for (size_t k = 0; k < hub_end; ++k) {
                const EndHub& h = hubs[near[k]];
                for (const auto* list : {&h.odd, &h.groups})
                    for (int c : *list)
                        if (const int pick = first_of(c, id); pick >= 0) firsts.push_back(pick);
            }
            std::sort(firsts.begin(), firsts.end());
            return plain();
        }
        const double u_angle = std::atan2(uy, ux);
        for (size_t k = 0; k < hub_end; ++k) {
            EndHub& h = hubs[near[k]];
            for (int c : h.odd)
                if (const int pick = first_of(c, id); pick >= 0) offer(pick);
            const int count = static_cast<int>(h.groups.size());
            if (h.alive == 0) continue;
            const int start = static_cast<int>(std::lower_bound(h.angle.begin(), h.angle.end(), u_angle) - h.angle.begin());
            // Each way round from the direction M turns least into, while a group may still turn
            // no more than the best so far (or the limit).
            const double limit = any_turn ? kPi : std::min(kPi, angle);
            for (const int way : {1, -1}) {
                std::vector<int>& link = way > 0 ? h.next : h.prev;
                int j = way > 0 ? start % count : (start + count - 1) % count;
                for (int steps = 0; steps < count && h.alive > 0; ++steps) {
                    j = hub_step(link, j);
                    double apart = std::fabs(h.angle[j] - u_angle);
                    apart = std::min(apart, 2 * kPi - apart);
                    if (apart > std::min(limit, best_g) + kHubMargin) break;
                    const int c = h.groups[j];
                    if (const int pick = first_of(c, id); pick >= 0) {
                        offer(pick);
                    } else if (dead(c)) {
                        h.next[j] = (j + 1) % count;
                        h.prev[j] = (j + count - 1) % count;
                        --h.alive;
                    }
                    j = way > 0 ? (j + 1) % count : (j + count - 1) % count;
                }
            }
        }
        return win;
    };
    auto may_win = [&](const Cpline& m, int id, int o) { return o != id && !e.boxes_apart(m, *first(o), gap_max); };

    // Until a join, every search reads the drawing as the pass found it, where no member of a
    // group is out and none has joined: the searches run on the pool ahead of the walk, and
    // the walk takes a polyline's find as long as no join has touched an end within twice its
    // reach (a join changes the ends of the two polylines it joins, and only there).
    std::vector<int>& ahead = share.ahead;
    ahead.assign(static_cast<size_t>(n), kNotSearched);
    // Where each filed polyline asks, so that the walk meets a polyline no join touched
    // without reading it: until a join it stays as filed (a candidate exactly when searched).
    vorn::FilledVector<Where>& asked_at = share.asked_at;
    asked_at.resize(static_cast<size_t>(n));
    auto never_dead = [](int) { return false; };
    auto first_as_filed = [&](int c, int asker) {
        const EndGroup& grp = groups[c];
        const Cpline& m = *first(asker);
        for (size_t k = 0; k < grp.size; ++k)
            if (may_win(m, asker, grp.ids[k])) return grp.ids[k];
        return -1;
    };
    for_runs(n, pool, [&](int b, int end) {
        std::vector<int> near, firsts;
        for (int id = b; id < end && !vorn::stop_requested(); ++id)
            if (filed[id]) {
                asked_at[id] = where(asking_in(type, *first(id)));
                ahead[id] = search(type, id, near, firsts, first_as_filed, never_dead);
            }
    });
    if (vorn::stop_requested()) return 0;  // nothing changed yet
    const bool bounded = std::isfinite(4 * reach);
    PointGrid touched(reach, extent);
    bool any_join = false;
    std::vector<char> joined_here(n, 0);
    // For a polyline no join touched (joined_here is 0).
    auto still_ahead = [&](int id) {
        if (!any_join) return true;
        if (!bounded) return false;
        const Where q = asked_at[id];
        touched.query(q.x - 2 * reach, q.y - 2 * reach, q.x + 2 * reach, q.y + 2 * reach, found);
        return found.empty();
    };
    auto touch = [&](const Where& at) {
        any_join = true;
        if (bounded) touched.add_once(0, at.x, at.y);
    };

    bool changed = false;
    std::vector<int> near, firsts;
    int64_t work = 0, look_at = 0;  // candidates looked at: a stop is seen every few thousand
    for (int id = 0; id < n;) {
        if (++work >= look_at) {
            look_at = work + 4096;
            if (vorn::stop_requested()) break;  // each join left a whole drawing
        }
        // A polyline no join touched is a candidate as filed (its closed test already tidied
        // what it tidies), and is read only when its search must be made again.
        const bool as_filed = !joined_here[id];
        if (gone[id] || (as_filed ? ahead[id] == kNotSearched : !candidate(id))) {
            ++id;
            continue;
        }
        int win;
        if (as_filed && still_ahead(id)) {
            win = ahead[id];
        } else {
            Cpline& m = *first(id);
            // Gone, moved to another group, or unable to join: a polyline that may not join now
            // never may (only M changes, and M may join).
            auto first_of = [&](int c, int asker) {
                EndGroup& grp = groups[c];
                auto out = [&](int o) {
                    ++work;
                    return gone[o] || group_of[o] != c || !candidate(o);
                };
                int pick = -1;
                for (size_t k = grp.alive_from(0, out); k < grp.size; k = grp.alive_from(k + 1, out))
                    if (may_win(m, asker, grp.ids[k])) {
                        pick = grp.ids[k];
                        break;
                    }
                if (grp.joined < 0) return pick;
                std::set<int>& joined = groups.joined(grp);
                for (auto it = joined.begin(); it != joined.end() && (pick < 0 || *it < pick);) {
                    if (out(*it)) {
                        it = joined.erase(it);
                        continue;
                    }
                    if (may_win(m, asker, *it)) {
                        pick = *it;
                        break;
                    }
                    ++it;
                }
                return pick;
            };
            // A hub's group never gains a member (a join refiles away from hubs), so one whose
            // members are all out stays so.
            auto dead = [&](int c) {
                EndGroup& grp = groups[c];
                auto out = [&](int o) { return gone[o] || group_of[o] != c || !candidate(o); };
                return grp.joined < 0 && grp.alive_from(0, out) >= grp.size;
            };
            win = search(type, id, near, firsts, first_of, dead);
        }
        if (win < 0) {
            ++id;
            continue;
        }
        Cpline& m = *first(id);
        if (!changed) {
            if (vorn::stop_requested()) break;  // the snapshot copies the whole drawing: not for nothing
            e.begin_edit(1);  // before the first change: the snapshot must see the drawing whole
            e.drop_head_lists();
            changed = true;
        }
        Cpiece& mine = *e.m_pieces[id];
        Cpiece& theirs = *e.m_pieces[win];
        Cpline& ol = *first(win);
        touch(filed_at[win]);
        touch(filed_at[id]);
        if (type == 1) ol.reverse();
        if (type == 2) m.reverse();
        if (one_point) ol.points.erase(ol.points.begin());
        const int had = m.count();
        m.points.insert(m.points.end(), ol.points.begin(), ol.points.end());
        if (type == 2 || m.box_dirty) m.calc_box(1);
        else m.grow_box(had);
        mine.box_dirty = 1;
        while (theirs.count() > 1) mine.take_pline(theirs, 1, 1);
        filed[win] = 0;
        gone[win] = 1;
        refile(id);
        touch(filed_at[id]);
        joined_here[id] = 1;
        // M is examined again at its list index, unless the piece that went lay before it.
        if (win < id) ++id;
    }
    if (changed) {
        drop_gone(e, gone);
        share.type2_none = false;
        return 0;
    }
    if (vorn::stop_requested()) return 0;
    share.kept = true;
    if (type == 0 && share.type2_next) {
        // Type 2 files the same starts: whether any polyline would join there is asked of this
        // filing, each run stopping at the first that would.
        std::atomic<bool> any{false};
        for_runs(n, pool, [&](int b, int end) {
            std::vector<int> near, firsts;
            for (int id = b; id < end && !any.load(std::memory_order_relaxed) && !vorn::stop_requested(); ++id)
                if (filed[id] && search(2, id, near, firsts, first_as_filed, never_dead) >= 0) any = true;
        });
        share.type2_none = !any && !vorn::stop_requested();
    }
    return 0;
}

}  // namespace

int Cengine::link_gaps(int type, double gap_max, double gap_min, double angle, int only_selected) {
    PassShare alone;
    return link_pass(*this, type, gap_max, gap_min, angle, only_selected, alone);
}

int Cengine::link_gaps_in_pieces(int type, double gap_max, double gap_min, double angle, int only_selected) {
    set_paging_mode(0);
    // Each piece links its own polylines: from the last piece back, on the pool, or as the
    // pool's own plain loop does on this thread when the drawing is too small to pay for it.
    auto link = [&](Cpiece& p) {
        if (p.count() > 1) p.link_gaps(type, gap_max, gap_min, angle, only_selected);
    };
    if (pool_pays(*this)) {
        // A piece of one polyline has nothing to link: only the others are handed out.
        auto many = collect_runs<int>(piece_count(), true, [&](int b, int e, auto& part) {
            for (int i = b; i < e; ++i)
                if (m_pieces[i]->count() > 1) part.push_back(i);
        });
        std::reverse(many.begin(), many.end());
        std::vector<Cpiece*> work(many.size());
        for (size_t k = 0; k < many.size(); ++k) work[k] = m_pieces[many[k]].get();
        run_piece_steps(*this, static_cast<int>(work.size()), [&](int k) { link(*work[k]); });
        return 0;
    }
    for (int i = piece_count() - 1; i >= 0 && !vorn::stop_requested(); --i) link(*m_pieces[i]);
    return 0;
}

namespace {

// Closes, as set_close(d) does, every polyline may(pl) lets through whose ends' test says it
// changes. Which polylines may is each one's own question, asked on the pool; the test of the
// ends and the change follow in list order, so every write lands where the plain loop puts it
// (the ends' test tidies a bulge, which the undo snapshot must see as the plain loop left it).
template <class May>
void close_where(Cengine& e, double d, May may) {
    using At = std::pair<int, int>;
    const auto look = collect_runs<At>(e.piece_count(), pool_pays(e), [&](int b, int end, auto& part) {
        for (int i = b; i < end; ++i) {
            const Cpiece& p = *e.m_pieces[i];
            for (int k = 0; k < p.count(); ++k)
                if (may(*p.plines[k])) part.emplace_back(i, k);
        }
    });
    for (const auto& [i, k] : look) {
        Cpiece& p = *e.m_pieces[i];
        Cpline& pl = *p.plines[k];
        if (!closing_changes(pl, d, e.m_near_dist)) continue;
        e.begin_edit(1);
        pl.set_close(d);
        pl.box_dirty = 1;
        p.box_dirty = 1;
    }
}

}  // namespace

int Cengine::close_plines(double d, int only_selected) {
    close_where(*this, d, [&](const Cpline& pl) {
        return !(only_selected && !pl.selected) && closing_may_change(pl, d, m_near_dist) && pl.all_finite();
    });
    return 0;
}

int Cengine::close_small_gaps(double d) {
    // The ends are read first: most polylines are open far apart or closed already, and are
    // passed over without walking their vertices twice (finite, then long enough).
    close_where(*this, 0, [&](const Cpline& pl) {
        return pl.count() > 2 && pl.gap_length() < d && closing_may_change(pl, 0, m_near_dist) && pl.all_finite() &&
               pl.length() > 8 * d;
    });
    return 0;
}

int Cengine::link_gaps_all(double gap, double angle, int only_selected, int only_in_piece) {
    // Each pass leaves a whole drawing: a stop (a signal, a Cancel of the after-open chain)
    // is seen between them rather than after seconds of passes on a large drawing.
    if (!only_in_piece) {
        // A pass that joins nothing leaves the drawing as the next pass of its kind finds it
        // (what a pass tidies on its way, boxes and closing ends, it tidies for good): the
        // second pass of kind 0 is left out when none of the three before it joined, and
        // the passes hand on what they found (PassShare).
        bool joined = false;
        PassShare share;
        for (int k = 0; k < 4 && (k < 3 || joined); ++k) {
            if (vorn::stop_requested()) continue;
            share.type2_next = k == 0;
            const int pieces = piece_count();  // each join takes a piece away
            link_pass(*this, k == 3 ? 0 : k, gap, 0, angle, only_selected, share);
            joined = joined || piece_count() != pieces;
        }
    }
    for (int type : {0, 1, 2, 0})
        if (!vorn::stop_requested()) link_gaps_in_pieces(type, gap, 0, angle, only_selected);
    if (!vorn::stop_requested()) close_plines(gap, only_selected);
    return 0;
}

int Cengine::penup_to_pendown(int only_selected_pieces) {
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        if (only_selected_pieces && !p.all_plines_selected()) continue;
        p.penup_to_pendown();
    }
    return 0;
}

int Cengine::gap_in_segment(int piece, int pline, int a, int type, int new_piece, double gap) {
    if (piece < 0 || piece >= piece_count() || a <= 0) return 1;
    Cpiece& pc = *m_pieces[piece];
    // The polyline and the vertex are checked whatever the pick: an index out of range would
    // read past the arrays.
    if (pline < 0 || pline >= pc.count()) return 1;
    Cpline& pl = pc.at(pline);
    const int n = pl.count();
    if (n == 0 || a > n - 1 || !pl.all_finite()) return 1;
    if (m_pick_piece >= 0 && m_pick_pline >= 0 && m_pick_point >= 0 && m_pick_pline < pc.count() &&
        pc.at(m_pick_pline).count() < a + 1)
        return 1;
    const Cpt p0 = pl.points[a - 1], p1 = pl.points[a];
    const double len = dist(p0.x, p0.y, p1.x, p1.y);
    if (len == 0) return 1;
    m_cut_gap_pos = std::fabs(m_cut_gap_pos);
    if (len <= 2 * gap) {
        if (gap > kSameEnd) remove_segment(piece, pline, a, new_piece);
        return 0;
    }
    // The leading part goes in front of the polyline, which keeps the trailing part.
    auto place = [&](Cpline& lead) {
        if (new_piece == 1) insert_piece_from_pline(piece, lead);
        else pc.insert_pline(pline + 1, lead);
    };
    const double pos = m_cut_gap_pos;
    switch (type) {
        case 0: {
            if (!(len - kSameEnd > pos + gap)) return 0;
            Cpline lead(pl);
            lead.truncate_from(a + 1);
            pl.remove_points(0, a - 1);
            if (m_hit_near_end) {
                pl.extend(1, -(len - pos), 0, 0);
                lead.extend(0, -(pos + gap), 0, 0);
            } else {
                pl.extend(1, -(pos + gap), 0, 0);
                lead.extend(0, -(len - pos), 0, 0);
            }
            place(lead);
            break;
        }
        case 1:
            if (a == n - 1) {
                pl.extend(0, -gap, 0, 0);
                break;
            } else {
                Cpline lead(pl);
                lead.truncate_from(a + 1);
                lead.extend(0, -gap, 0, 0);
                pl.remove_points(0, a);
                place(lead);
            }
            break;
        case -1:
            if (a == 1) {
                pl.extend(1, -gap, 0, 0);
            } else {
                Cpline lead(pl);
                lead.truncate_from(a);
                pl.remove_points(0, a - 1);
                pl.extend(1, -gap, 0, 0);
                place(lead);
            }
            break;
        case 2:
            // Restarting at the end of an arc would make that arc the closing segment.
            if (!pl.is_closed(0) || pl.points[a].has_bulge()) return 1;
            if (pl.rotate_start(a)) return 1;
            break;
        case 3:
            pl.split_segment(a, 0.5);
            break;
        default:
            return 1;
    }
    pl.box_dirty = 1;
    pc.box_dirty = 1;
    return 0;
}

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

}  // namespace

int Cengine::make_piece() {
    set_paging_mode(0);
    close_small_gaps(m_near_dist);
    update_extents(1);
    {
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
    {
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

namespace {

// Where a merge applies: the vertex d of h, the vertex i of g and the case (1 to 3); 0 none.
struct MergePoint {
    int kind = 0, d = 0, i = 0;
};

MergePoint find_merge_point(Cpline& h, Cpline& g, double tol) {
    const int o = h.count() - 1, m = g.count() - 1;
    const double lim = tol / 500;
    auto near = [tol](const Cpt& p, const Cpt& a, const Cpt& b) { return point_near_seg(p.x, p.y, a.x, a.y, b.x, b.y, tol); };
    auto along = [](const Cpt& a0, const Cpt& a1, const Cpt& b0, const Cpt& b1) {
        return abs_turn(a1.x - a0.x, a1.y - a0.y, b1.x - b0.x, b1.y - b0.y);
    };
    for (int d = 0; d <= o; ++d) {
        const Cpt hd = h.points[d];
        if (hd.x < g.min_x - tol || hd.x > g.max_x + tol || hd.y < g.min_y - tol || hd.y > g.max_y + tol) continue;
        if (d != 0 && d != o && h.corner_angle_abs_deg(d) < kStraightRun) continue;
        for (int i = 0; i <= m; ++i) {
            const Cpt& gi = g.points[i];
            if (dist(hd.x, hd.y, gi.x, gi.y) > 4 * tol) {
                if (d >= 1 && i < m && near(gi, h.points[d - 1], hd) && near(hd, gi, g.points[i + 1])) return {1, d, i};
                if (d >= 1 && i >= 1 && near(gi, h.points[d - 1], hd) && near(hd, gi, g.points[i - 1])) return {2, d, i};
                if (d < o && i < m && near(gi, h.points[d + 1], hd) && near(hd, gi, g.points[i + 1])) return {3, d, i};
            } else {
                if (d >= 1 && i < m && along(h.points[d - 1], hd, gi, g.points[i + 1]) < lim) return {1, d, i};
                if (d >= 1 && i >= 1 && along(h.points[d - 1], hd, gi, g.points[i - 1]) < lim) return {2, d, i};
                if (d < o && i < m && along(h.points[d + 1], hd, gi, g.points[i + 1]) < lim &&
                    g.seg_length(i + 1) > h.seg_length(d + 1))
                    return {3, d, i};
            }
        }
    }
    return {};
}

}  // namespace

// Pieces are inserted here only right before a piece of the list (the parts split off h and g),
// so each piece of the list on entry keeps a slot holding it and the parts later put before
// it; the list is the slots read in turn. Polyline 0 of every piece is filed in the cells its
// box covers.
int Cengine::merge_collinear(double tol, int only_selected) {
    set_paging_mode(0);
    const int n0 = piece_count();
    if (n0 < 2 || !(tol >= 0) || !std::isfinite(tol)) {
        reset_page_state();
        return 0;
    }
    // Pieces of the list stay owned by it until the end; parts split off are owned here.
    struct Node {
        Cpiece* p = nullptr;  // null once the piece went
        std::unique_ptr<Cpiece> own;
        int slot = 0;
        bool filed = false;  // polyline 0 takes part; its pen and box are copied here
        int sp = 0;
        double box[4] = {0, 0, 0, 0};
    };
    std::vector<Node> nodes;
    nodes.reserve(2 * static_cast<size_t>(n0));
    std::vector<std::vector<int>> slots(n0);
    std::vector<double> sizes;
    for (int i = 0; i < n0; ++i) {
        Cpiece& p = *m_pieces[i];
        if (!p.plines.empty()) {
            p.at(0).calc_box(0);
            double s = std::max(p.at(0).max_x - p.at(0).min_x, p.at(0).max_y - p.at(0).min_y);
            if (std::isfinite(s) && s >= 0) sizes.push_back(s);
        }
    }
    double cell = 1;
    if (!sizes.empty()) {
        std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
        cell = std::max(sizes[sizes.size() / 2], tol);
    }
    BoxGrid grid(cell, drawing_extent(*this, pool_pays(*this)));

    for (int i = 0; i < n0; ++i) {
        nodes.push_back(Node{m_pieces[i].get(), nullptr, i});
        slots[i].push_back(i);
    }

    auto usable = [&](int id) -> Cpline* {
        Cpiece& p = *nodes[id].p;
        if (p.plines.empty()) return nullptr;
        Cpline& pl = p.at(0);
        if (pl.sp == 0 || (only_selected && !pl.selected) || pl.count() < 1 || !pl.all_finite()) return nullptr;
        return &pl;
    };
    auto unfile = [&](int id) {
        Node& nd = nodes[id];
        if (!nd.filed) return;
        grid.remove(id, nd.box);
        nd.filed = false;
    };
    auto file = [&](int id) {
        Cpline* pl = usable(id);
        if (!pl) {
            unfile(id);
            return;
        }
        pl->calc_box(0);
        Node& nd = nodes[id];
        const double box[4] = {pl->min_x, pl->min_y, pl->max_x, pl->max_y};
        if (nd.filed) grid.move(id, nd.box, box);
        else grid.add(id, box);
        nd.filed = true;
        nd.sp = pl->sp;
        std::copy(box, box + 4, nd.box);
    };
    for (int i = 0; i < n0; ++i) file(i);
    auto pos_in_slot = [&](int id) {
        const auto& s = slots[nodes[id].slot];
        return static_cast<int>(std::find(s.begin(), s.end(), id) - s.begin());
    };
    auto before = [&](int a, int b) {
        if (nodes[a].slot != nodes[b].slot) return nodes[a].slot < nodes[b].slot;
        return pos_in_slot(a) < pos_in_slot(b);
    };
    auto next_of = [&](int id) {
        int s = nodes[id].slot;
        int k = pos_in_slot(id) + 1;
        while (s < n0) {
            if (k < static_cast<int>(slots[s].size())) return slots[s][k];
            ++s, k = 0;
        }
        return -1;
    };
    // A new piece holding pl (left empty), put right before the piece `at`.
    auto new_before = [&](int at, Cpline& pl) {
        insert_piece_from_pline(piece_count(), pl);
        int id = static_cast<int>(nodes.size());
        nodes.push_back(Node{m_pieces.back().get(), std::move(m_pieces.back()), nodes[at].slot});
        m_pieces.pop_back();
        auto& s = slots[nodes[id].slot];
        s.insert(s.begin() + pos_in_slot(at), id);
        return id;
    };
    auto drop = [&](int id) {
        unfile(id);
        std::erase(slots[nodes[id].slot], id);
        nodes[id].p = nullptr;
    };
    // Segment k-1..k of polyline 0 of piece id cut out, as remove_segment (id, 0, k, 1) does.
    auto cut_segment = [&](int id, int k) {
        Cpiece& p = *nodes[id].p;
        Cpline& pl = p.at(0);
        int n = pl.count();
        if (n < 3) {
            p.remove_pline(0);
            if (p.plines.empty()) drop(id);
            else file(id);
            return;
        }
        if (std::optional<Cpline> lead = ::cut_segment(pl, k)) file(new_before(id, *lead));
        pl.calc_box(1);
        file(id);
    };

    std::vector<int> found;
    bool changed = false;
    int b = slots.empty() || slots[0].empty() ? -1 : slots[0][0];
    while (b >= 0) {
        Cpline* hp = usable(b);
        if (!hp) {
            b = next_of(b);
            continue;
        }
        Cpline& h = *hp;
        h.calc_box(0);
        const double area[4] = {h.min_x - tol, h.min_y - tol, h.max_x + tol, h.max_y + tol};
        grid.query(area, found);
        // The filed copies answer without reading the pieces: the walk stays in cache.
        std::erase_if(found, [&](int e) {
            const Node& nd = nodes[e];
            if (e == b || !nd.p || !nd.filed || nd.sp != h.sp) return true;
            return !box_overlap(h.min_x, h.min_y, h.max_x, h.max_y, nd.box[0], nd.box[1], nd.box[2], nd.box[3], tol);
        });
        std::sort(found.begin(), found.end(), before);
        MergePoint mp;
        int e = -1;
        for (int c : found) {
            mp = find_merge_point(h, nodes[c].p->at(0), tol);
            if (mp.kind) {
                e = c;
                break;
            }
        }
        if (!mp.kind) {
            b = next_of(b);
            continue;
        }
        if (!changed) {
            begin_edit(1);  // before the first change: the snapshot must see the drawing whole
            drop_head_lists();
            changed = true;
        }
        // h parts at d: 0..d goes in front as a piece of its own, h keeps d..o.
        const int o = h.count() - 1;
        int head = b;
        if (mp.d > 0 && mp.d < o) {
            Cpline lead(h);
            lead.truncate_from(mp.d + 1);
            h.remove_points(0, mp.d);
            h.calc_box(1);
            head = new_before(b, lead);
        }
        Cpline& g = nodes[e].p->at(0);
        if (mp.kind == 1 || mp.kind == 2) {
            const Cpt to = g.points[mp.kind == 1 ? mp.i + 1 : mp.i - 1];
            Cpline& part = nodes[head].p->at(0);
            part.set_point(part.count() - 1, to.x, to.y);
        } else {
            const Cpt to = g.points[mp.i + 1];
            h.set_point(0, to.x, to.y);
        }
        for (int id : {head, b}) {
            nodes[id].p->at(0).calc_box(1);
            nodes[id].p->box_dirty = 1;
            file(id);
        }
        cut_segment(e, mp.kind == 2 ? mp.i : mp.i + 1);
        b = head;  // the walk starts again at the piece now at h's old index
    }

    if (changed) {
        std::vector<std::unique_ptr<Cpiece>> list;
        for (const auto& s : slots)
            for (int id : s) list.push_back(id < n0 ? std::move(m_pieces[id]) : std::move(nodes[id].own));
        m_pieces.swap(list);
    }
    reset_page_state();
    return 0;
}
