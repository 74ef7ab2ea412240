// Grids of ids by cell for the drawing-wide passes: one point per id (PointGrid) or the cells a
// box covers (BoxGrid); a query gives every id that may lie in a rectangle, and maybe more.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "operations/drawing_passes.h"
#include "operations/pool_passes.h"

namespace {

struct CellKey {
    int64_t x, y;
    bool operator==(const CellKey&) const = default;
};

// The side of a grid's cells: never narrower than a ten-billionth of the coordinates, so a range
// of cells stays a few wide far from the origin; a side that is no finite number makes one cell.
inline double grid_cell(double cell, double extent) {
    const double side = std::max({cell, 1e-6, 1e-10 * extent});
    return std::isfinite(side) ? side : 1e300;
}

// The column or row of a grid of cells of that side a coordinate falls in. Far coordinates go to
// the outermost columns; one that is no number to the lowest, as a NaN has no integer.
inline int64_t grid_index(double v, double cell) {
    const double q = v / cell;
    return static_cast<int64_t>(q >= -1e15 ? std::floor(std::min(q, 1e15)) : -1e15);
}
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
        else add_late(k).push_back(id);
    }

    // Empty again, with cells of a new size; its arrays are kept for what is filed next.
    void restart(double cell, double extent) {
        cell_ = grid_cell(cell, extent);
        sorted_ = false;
        fixed_.clear();
        rows_.clear();
        columns_.clear();
        starts_.clear();
        added_.clear();
        added_bits_.clear();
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
        if (!sort_by_columns())
            vorn::sort_on_pool(fixed_, in_order, spare_.data());
        sorted_ = true;
        index_columns();
    }

    // Every id by cell and then by number, for a grid that had all its points before it was
    // first asked: the order settle() sorts them into, read without another sort.
    template <class Each>
    void each_in_order(Each each) {
        settle();
        for (const Entry& e : fixed_) each(e.id);
    }

    // Every id whose point may lie in the rectangle (a superset, in no order); a rectangle that
    // is no number finds nothing.
    void query(double x0, double y0, double x1, double y1, std::vector<int>& out) {
        out.clear();
        find_in(x0, y0, x1, y1, [&](int id) {
            out.push_back(id);
            return false;
        });
    }

    // Whether found(id) is true of an id query() would give, asked of them in query()'s order
    // until one answers: a caller that wants one such id reads no more of a crowded rectangle.
    template <class Found>
    bool find_in(double x0, double y0, double x1, double y1, Found found) {
        if (!(x0 <= x1 && y0 <= y1)) return false;
        settle();
        const double slack = 1e-12 * (1 + std::fabs(x0) + std::fabs(x1) + std::fabs(y0) + std::fabs(y1));
        const int64_t i0 = index(x0 - slack), i1 = index(x1 + slack);
        const int64_t j0 = index(y0 - slack), j1 = index(y1 + slack);
        auto in = [&](const CellKey& k) { return k.x >= i0 && k.x <= i1 && k.y >= j0 && k.y <= j1; };
        // A range wider than the grid holds: read what is there instead.
        if (static_cast<double>(i1 - i0 + 1) * static_cast<double>(j1 - j0 + 1) >
            static_cast<double>(fixed_.size() + added_.size())) {
            for (const Entry& e : fixed_)
                if (in(e.k) && found(e.id)) return true;
            for (const auto& [k, v] : added_)
                if (in(k))
                    for (int id : v)
                        if (found(id)) return true;
            return false;
        }
        for (int64_t i = i0; i <= i1; ++i) {
            // The cells of one column are neighbours in the array, and the column is found by
            // its number: a search of the whole array for each cost most of a gap linking pass.
            // Its rows are searched in rows_, three to a line of the cache where fixed_ has one.
            size_t b, e;
            if (column(i, b, e)) {
                for (size_t k = static_cast<size_t>(std::lower_bound(rows_.begin() + b, rows_.begin() + e, j0) - rows_.begin());
                     k < e && rows_[k] <= j1; ++k)
                    if (found(fixed_[k].id)) return true;
            }
            if (added_.empty()) continue;
            for (int64_t j = j0; j <= j1; ++j) {
                if (!may_be_added(CellKey{i, j})) continue;
                auto a = added_.find(CellKey{i, j});
                if (a != added_.end())
                    for (int id : a->second)
                        if (found(id)) return true;
            }
        }
        return false;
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
    static bool in_order(const Entry& a, const Entry& b) { return less(a.k, b.k) || (a.k == b.k && a.id < b.id); }

    // Sorts the entries as settle() does where their columns lie close: counted into their
    // columns, and each column's few sorted alone, as a sort of the whole array read it from
    // memory a dozen times over. False, and nothing done, where the columns lie far apart.
    bool sort_by_columns() {
        if (fixed_.empty()) return false;
        int64_t lo = fixed_[0].k.x, hi = lo;
        for (const Entry& e : fixed_) lo = std::min(lo, e.k.x), hi = std::max(hi, e.k.x);
        const size_t span = static_cast<size_t>(hi - lo) + 1;
        if (span > 2 * fixed_.size() + 64) return false;
        starts_.assign(span + 1, 0);
        for (const Entry& e : fixed_) ++starts_[static_cast<size_t>(e.k.x - lo) + 1];
        for (size_t c = 1; c <= span; ++c) starts_[c] += starts_[c - 1];
        for (const Entry& e : fixed_) spare_[starts_[static_cast<size_t>(e.k.x - lo)]++] = e;
        // Each column's end is now where the next began.
        for (size_t c = 0, b = 0; c < span; b = starts_[c++])
            std::sort(spare_.begin() + static_cast<std::ptrdiff_t>(b), spare_.begin() + static_cast<std::ptrdiff_t>(starts_[c]), in_order);
        fixed_.swap(spare_);
        return true;
    }
    int64_t index(double v) const { return grid_index(v, cell_); }
    size_t slot(int64_t x) const {
        return static_cast<size_t>((static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL) >> 20) & (columns_.size() - 1);
    }

    void index_columns() {
        rows_.resize(fixed_.size());
        size_t n = 0;
        for (size_t k = 0; k < fixed_.size(); ++k) {
            n += k == 0 || fixed_[k].k.x != fixed_[k - 1].k.x;
            rows_[k] = fixed_[k].k.y;
        }
        // Columns that fill most of their span are found by place: neighbouring columns, which a
        // query asks of together, are then neighbours in memory rather than anywhere in a table.
        first_x_ = fixed_.empty() ? 0 : fixed_.front().k.x;
        const size_t span = fixed_.empty() ? 0 : static_cast<size_t>(fixed_.back().k.x - first_x_) + 1;
        starts_.clear();
        columns_.clear();
        if (!fixed_.empty() && span <= 4 * n + 64) {
            starts_.resize(span + 1);
            size_t k = 0;
            for (size_t c = 0; c <= span; ++c) {
                while (k < fixed_.size() && fixed_[k].k.x < first_x_ + static_cast<int64_t>(c)) ++k;
                starts_[c] = k;
            }
            return;
        }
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
    // The cells filed late, as bits by hash: a query reads the map only for a cell whose bit is
    // set, as most cells it asks of hold none (joins file thousands of ends far from where the
    // searches ask) and a map of many cells misses the cache on each look.
    std::vector<int>& add_late(const CellKey& k) {
        if (added_bits_.empty() || 16 * (added_.size() + 1) > 64 * added_bits_.size()) {
            added_bits_.assign(std::max<size_t>(16, 2 * added_bits_.size()), 0);
            for (const auto& [c, v] : added_) mark_added(c);
        }
        mark_added(k);
        return added_[k];
    }
    size_t added_bit(const CellKey& k) const {
        const uint64_t h = (static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL) ^ (static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4FULL);
        return static_cast<size_t>(h ^ (h >> 29)) & (64 * added_bits_.size() - 1);
    }
    void mark_added(const CellKey& k) {
        const size_t b = added_bit(k);
        added_bits_[b >> 6] |= uint64_t{1} << (b & 63);
    }
    bool may_be_added(const CellKey& k) const {
        const size_t b = added_bit(k);
        return added_bits_[b >> 6] >> (b & 63) & 1;
    }

    // Where column x's entries lie in the sorted array, [b, e); false for none.
    bool column(int64_t x, size_t& b, size_t& e) const {
        if (!starts_.empty()) {
            if (x < first_x_ || x - first_x_ >= static_cast<int64_t>(starts_.size()) - 1) return false;
            b = starts_[x - first_x_], e = starts_[x - first_x_ + 1];
            return b < e;
        }
        if (columns_.empty()) return false;
        for (size_t s = slot(x);; s = (s + 1) & (columns_.size() - 1)) {
            const Column& c = columns_[s];
            if (c.end == 0) return false;
            if (c.x == x) {
                b = c.begin, e = c.end;
                return true;
            }
        }
    }

    double cell_ = 0;
    bool sorted_ = false;
    vorn::FilledVector<Entry> fixed_, spare_;  // spare_: room for the sort, kept by restart
    vorn::FilledVector<int64_t> rows_;          // of fixed_'s entries, once sorted
    std::vector<Column> columns_;               // or, where the columns lie close, starts_
    std::vector<size_t> starts_;                // column first_x_ + c at [starts_[c], starts_[c + 1])
    int64_t first_x_ = 0;
    std::unordered_map<CellKey, std::vector<int>, CellHash> added_;
    std::vector<uint64_t> added_bits_;  // a power of two words, at least 16 bits per cell filed late
};

// The cells (squares of a side given) of the points added, for a pass that asks for nearly every
// polyline whether a few cells about its end hold one: an open-addressed table of blocks of 8 by
// 8 cells, a bit a cell, so that a question reads a block or four rather than a slot a cell.
// Cells as in PointGrid.
class CellSet {
public:
    CellSet(double cell, double extent) : cell_(grid_cell(cell, extent)) {}

    void add(double x, double y) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        const int64_t i = index(x), j = index(y);
        put({i >> 3, j >> 3}, uint64_t{1} << (8 * (i & 7) + (j & 7)));
    }
    void clear() {
        if (count_ == 0) return;
        std::fill(slots_.begin(), slots_.end(), Block{});
        count_ = 0;
    }
    // Whether a cell the rectangle meets holds one: true for every such point, and perhaps for
    // some near it.
    bool any_in(double x0, double y0, double x1, double y1) const {
        if (count_ == 0) return false;
        const int64_t i0 = index(x0), i1 = index(x1), j0 = index(y0), j1 = index(y1);
        if (i1 - i0 > 8 || j1 - j0 > 8) return true;  // not for a rectangle of many cells
        for (int64_t bi = i0 >> 3; bi <= i1 >> 3; ++bi)
            for (int64_t bj = j0 >> 3; bj <= j1 >> 3; ++bj) {
                const uint64_t bits = block_bits({bi, bj});
                if (bits == 0) continue;
                // The rectangle's cells in the block: rows r0 to r1 of columns c0 to c1.
                const int64_t r0 = std::max(i0, 8 * bi) - 8 * bi, r1 = std::min(i1, 8 * bi + 7) - 8 * bi;
                const int64_t c0 = std::max(j0, 8 * bj) - 8 * bj, c1 = std::min(j1, 8 * bj + 7) - 8 * bj;
                const uint64_t row = (uint64_t{2} << c1) - (uint64_t{1} << c0);
                uint64_t mask = 0;
                for (int64_t r = r0; r <= r1; ++r) mask |= row << (8 * r);
                if (bits & mask) return true;
            }
        return false;
    }

private:
    struct Block {
        CellKey k{kEmpty, 0};  // column and row of 8 by 8 cells
        uint64_t bits = 0;     // cell (8 i + j) of the block's rows i and columns j
    };
    static constexpr int64_t kEmpty = INT64_MIN;  // never a block: index() clamps
    int64_t index(double v) const { return grid_index(v, cell_); }
    size_t slot(const CellKey& k) const {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL ^ static_cast<uint64_t>(k.y) * 0xC2B2AE3D27D4EB4FULL;
        h ^= h >> 29;
        return static_cast<size_t>(h) & (slots_.size() - 1);
    }
    uint64_t block_bits(const CellKey& k) const {
        for (size_t s = slot(k);; s = (s + 1) & (slots_.size() - 1)) {
            if (slots_[s].k == k) return slots_[s].bits;
            if (slots_[s].k.x == kEmpty) return 0;
        }
    }
    void put(const CellKey& k, uint64_t bits) {
        for (size_t s = slot(k);; s = (s + 1) & (slots_.size() - 1)) {
            if (slots_[s].k == k) {
                slots_[s].bits |= bits;
                return;
            }
            if (slots_[s].k.x == kEmpty) {
                slots_[s] = {k, bits};
                ++count_;
                return;
            }
        }
    }
    void grow() {
        std::vector<Block> had = std::move(slots_);
        slots_.assign(std::max<size_t>(64, 2 * had.size()), Block{});
        count_ = 0;
        for (const Block& b : had)
            if (b.k.x != kEmpty) put(b.k, b.bits);
    }

    double cell_;
    size_t count_ = 0;  // blocks
    std::vector<Block> slots_;
};

// Ids by the cells their boxes cover; a box covering more cells than kMaxCells is kept in a
// list every query meets. Cells as in PointGrid.
class BoxGrid {
public:
    BoxGrid(double cell, double extent) : cell_(grid_cell(cell, extent)) {}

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

    // The ids filed in the cell of one point, in the order they were added (none: nullptr), and
    // those every query meets; together they hold every id whose box holds the point.
    const std::vector<int>* cell_at(double x, double y) const {
        auto it = cells_.find(CellKey{index(x), index(y)});
        return it == cells_.end() ? nullptr : &it->second;
    }
    const std::vector<int>& wide() const { return wide_; }

private:
    static constexpr double kMaxCells = 4096;
    struct Range {
        int64_t i0, i1, j0, j1;
        bool wide;
    };
    int64_t index(double v) const { return grid_index(v, cell_); }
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

}  // namespace
