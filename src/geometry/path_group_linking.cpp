// Linking loose ends inside one piece: the end of an open polyline is joined to the nearest
// fitting end of another of the same pen. The breaks this undoes are in path_group_breaking.cpp.
//
// The choice is the plain one (every other polyline a candidate, nearest gap wins, ties to the
// higher index); a grid of the candidates' ends finds the ones within the largest gap without
// visiting every polyline for every end, so a piece of 100,000 polylines links in well under a
// second. Removed polylines are only marked while the walk runs and leave the array at the end.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/link_gap.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

// Below this the nearest end wins whatever the turn.
constexpr double kAnyAngle = 1.5707963267949;
constexpr double kNoCandidate = 88888888;

// Polyline ids (their index when the walk began) by the cell of one of their end points.
// Cells are as wide as the largest gap, so an end within reach lies in the 3 x 3 cells around
// the asking point; never narrower than a ten-billionth of the coordinates, so a range of
// cells stays a few wide on drawings far from the origin. An infinite reach is one cell, and so
// are a few ends: every end is then a candidate, as an infinite reach makes it, which costs less
// than a table of cells for each small piece.
// The cells are one flat table, each holding the first id of a list threaded through the ids:
// every piece of a crowded sheet builds one, and a heap block for each cell cost more than the
// linking itself. A cell emptied keeps its slot; an id is in at most one cell at a time.
class EndGrid {
public:
    EndGrid(double reach, double extent, int ends, int ids)
        : reach_(reach),
          cell_(std::max({reach, 1e-6, 1e-10 * extent})),
          one_cell_(!std::isfinite(reach) || ends <= kFewEnds) {
        if (one_cell_) return;
        // Every join files one id anew, so the cells named over the walk are at most twice the
        // ids: a table of four times as many slots stays at most half full.
        size_t size = 16;
        while (size < 4 * static_cast<size_t>(ids)) size *= 2;
        slots_.assign(size, Slot{});
        next_.assign(ids, -1);
    }

    void add(int id, const Cpt& p) {
        if (one_cell_) {
            all_.push_back(id);
            return;
        }
        Slot& s = slot(key(p.x, p.y), true);
        next_[id] = s.head;
        s.head = id;
    }

    void remove(int id, const Cpt& p) {
        if (one_cell_) {
            auto at = std::find(all_.begin(), all_.end(), id);
            if (at == all_.end()) return;
            *at = all_.back();
            all_.pop_back();
            return;
        }
        Slot& s = slot(key(p.x, p.y), false);
        for (int* link = &s.head; *link >= 0; link = &next_[*link])
            if (*link == id) {
                *link = next_[id];
                return;
            }
    }

    // Every id whose point may lie within reach of (x, y), in no particular order. The range
    // is widened by a hair so rounding at a cell border never loses an end at exactly reach.
    // A reach that is no number finds nothing (no gap passes it anyway).
    void near(double x, double y, std::vector<int>& out) const {
        out.clear();
        if (std::isnan(reach_)) return;
        if (one_cell_) {
            out = all_;
            return;
        }
        const double slack = 1e-12 * (1 + std::fabs(x) + std::fabs(y) + reach_);
        const int64_t x0 = index(x - reach_ - slack), x1 = index(x + reach_ + slack);
        const int64_t y0 = index(y - reach_ - slack), y1 = index(y + reach_ + slack);
        for (int64_t i = x0; i <= x1; ++i)
            for (int64_t j = y0; j <= y1; ++j)
                for (int id = find(Key{i, j}); id >= 0; id = next_[id]) out.push_back(id);
    }

private:
    static constexpr int kFewEnds = 16;
    struct Key {
        int64_t x, y;
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key{0, 0};
        int head = -1;
        bool used = false;
    };
    // Mixed down to the low bits, which pick the slot.
    static size_t hash(const Key& k) {
        uint64_t h =
            static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ULL ^ (static_cast<uint64_t>(k.y) + 0x632BE59BD9B4E019ULL);
        h ^= h >> 31;
        h *= 0xBF58476D1CE4E5B9ULL;
        return h ^ (h >> 29);
    }
    int64_t index(double v) const { return static_cast<int64_t>(std::floor(std::clamp(v / cell_, -1e18, 1e18))); }
    Key key(double x, double y) const { return Key{index(x), index(y)}; }

    // The slot of cell k, claimed when `claim` and it has none; an unclaimed miss gives the empty
    // slot it would take, whose list is empty.
    Slot& slot(const Key& k, bool claim) {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (!s.used) {
                if (claim) s.used = true, s.key = k;
                return s;
            }
            if (s.key == k) return s;
        }
    }
    int find(const Key& k) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash(k) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (!s.used) return -1;
            if (s.key == k) return s.head;
        }
    }

    double reach_, cell_;
    bool one_cell_;
    std::vector<int> all_;  // the one cell's ids
    std::vector<Slot> slots_;
    std::vector<int> next_;  // the next id in the same cell, -1 at a cell's last
};

}  // namespace

int Cpiece::link_gaps(int type, double gap_max, double gap_min, double max_angle, int only_selected) {
    const Cengine& e = theEngine;
    const double near = e.m_near_dist;
    if (gap_max <= gap_min) gap_min = 0;
    const bool any_angle = max_angle >= kAnyAngle;
    // With a largest gap this small the two ends count as one point.
    const bool same_point = gap_max < 1.1 * near;
    const int n = count();
    if (n < 2) return 0;

    auto takes_part = [&](Cpline& p) {
        return p.sp != 0 && (p.selected || !only_selected) && p.count() > 1 && p.all_finite();
    };
    // The end of a candidate that meets N, and the end of N that meets it.
    auto far_end = [&](const Cpline& p) { return type == 1 ? p.points.back() : p.points.front(); };
    auto near_end = [&](const Cpline& p) { return type == 2 ? p.points.front() : p.points.back(); };

    std::vector<char> alive(n, 1);
    std::vector<char> gridded(n, 0);
    std::vector<char> boxed(n, 0);  // the box is exact over every vertex
    std::vector<Cpt> grid_at(n);
    double extent = 0;
    for (int k = 0; k < n; ++k) {
        Cpline& p = at(k);
        p.calc_box(0);
        if (!takes_part(p)) continue;
        gridded[k] = 1;
        grid_at[k] = far_end(p);
        extent = std::max({extent, std::fabs(p.min_x), std::fabs(p.max_x), std::fabs(p.min_y), std::fabs(p.max_y)});
    }
    EndGrid grid(gap_max, extent, static_cast<int>(std::count(gridded.begin(), gridded.end(), 1)), n);
    for (int k = 0; k < n; ++k)
        if (gridded[k]) grid.add(k, grid_at[k]);
    int lowest = 0;  // the lowest live id: polyline 0 of the piece
    bool removed = false;
    std::vector<int> found;

    for (int id = n - 1; id >= 0; --id) {
        if (!alive[id]) continue;
        Cpline& nl = at(id);
        // N is still as the walk found it: only N's own turn joins others to it.
        if (!gridded[id]) continue;
        while (!nl.is_closed(1)) {
            const Cpt q = near_end(nl);
            grid.near(q.x, q.y, found);
            std::sort(found.begin(), found.end(), std::greater<int>());  // the higher index is met first
            double best = kNoCandidate;
            int win = -1;
            for (int o : found) {
                if (o == id || !alive[o]) continue;
                Cpline& ol = at(o);
                if (e.boxes_apart(nl, ol, gap_max) || ol.count() <= 1 || ol.is_closed(1) || ol.sp != nl.sp) continue;
                const auto [b, g] = link_gap(type, nl, ol, near);
                if (!(gap_min <= b && b <= gap_max)) continue;
                if ((any_angle || g < max_angle) && b < best) best = b, win = o;
            }
            if (win < 0) break;

            Cpline& ol = at(win);
            if (gridded[id]) grid.remove(id, grid_at[id]);
            grid.remove(win, grid_at[win]);
            if (type == 1) ol.reverse();
            if (type == 2) nl.reverse();
            // The ends count as one: N keeps its last point (an arc ending there stays whole)
            // and O's first goes.
            if (same_point) ol.remove_points(0, 1);
            const int had = nl.count();
            if (ol.count() > had) {
                // A long chain joining a short start: the start goes in front of the chain's
                // storage, which N then takes over, instead of copying the chain.
                theEngine.begin_edit(1);
                ol.points.insert(ol.points.begin(), nl.points.begin(), nl.points.end());
                nl.points.swap(ol.points);
                nl.box_dirty = 1;
            } else {
                nl.append(ol);
            }
            // A reversed N, or one whose box was never recomputed here, is measured whole.
            if (type == 2 || !boxed[id])
                nl.calc_box(1);
            else
                nl.grow_box(had);
            boxed[id] = 1;
            alive[win] = 0;
            removed = true;
            if (win == lowest) {
                outer_first = 0;
                while (lowest < n && !alive[lowest]) ++lowest;
            }
            if (gridded[id]) {
                grid_at[id] = far_end(nl);
                grid.add(id, grid_at[id]);
            }
        }
    }
    if (removed) {
        theEngine.drop_head_lists();  // they may point at the polylines that go
        size_t w = 0;
        for (size_t k = 0; k < plines.size(); ++k)
            if (alive[k]) plines[w++] = std::move(plines[k]);
        plines.resize(w);
        box_dirty = 1;
    }
    return 0;
}
