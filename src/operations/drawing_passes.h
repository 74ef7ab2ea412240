// What the drawing-wide passes of linking, closing, making pieces and the collinear merge share:
// whether a pass pays for the pool, runs of pieces on it, the drawing's extent, dropping pieces.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "operations/pool_passes.h"
#include "platform/parallel.h"

// File-local to each pass's file, as they were when the passes shared one file.
namespace {

// Below this gap a candidate wins on a smaller turn alone.
constexpr double kSameEnd = 0.03;
// Pieces per task of the pool: enough that a task outweighs handing it out.
constexpr int kPiecesPerTask = 256;
// A drawing of this many pieces pays for the pool in any case; fewer are counted.
constexpr int kPoolFromPieces = 8192;

// A point of a pass's arrays: plain data, so that they are filled on the pool without first
// being cleared.
struct Where {
    double x, y;
};

// Whether a pass over the drawing's polylines should use the pool.
inline bool pool_pays(const Cengine& e) {
    if (e.piece_count() >= kPoolFromPieces) return true;
    const int64_t from = vorn::pool_pass_from_points();
    int64_t points = 0;
    for (const auto& p : e.m_pieces)
        for (const auto& pl : p->plines) points += pl->count();
    return points >= from;
}

inline int run_count(int n) { return (n + kPiecesPerTask - 1) / kPiecesPerTask; }

// f(b, e) over [0, n) in runs of kPiecesPerTask on the pool (run r from r * kPiecesPerTask), or
// f(0, n) on this thread when the pool does not pay; each f writes only what belongs to its
// own indices (or its run).
inline void for_runs(int n, bool pool, const std::function<void(int, int)>& f) {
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

// x grown by the largest coordinate of the piece's finite boxes, the measured ones only.
inline double grow_extent(double x, const Cpiece& p) {
    for (const auto& pl : p.plines)
        if (!pl->box_dirty && std::isfinite(pl->min_x) && std::isfinite(pl->max_x) && pl->min_x < pl->max_x + 1)
            x = std::max({x, std::fabs(pl->min_x), std::fabs(pl->max_x), std::fabs(pl->min_y), std::fabs(pl->max_y)});
    return x;
}

// The largest coordinate of the finite boxes: sets the grid's smallest cell. Read in runs of
// pieces; a largest value is the same whichever run found it first.
inline double drawing_extent(const Cengine& e, bool pool) {
    const int n = e.piece_count();
    std::vector<double> ext(static_cast<size_t>(std::max(1, run_count(n))), 0.0);
    for_runs(n, pool, [&](int b, int end) {
        double x = 0;
        for (int i = b; i < end; ++i) x = grow_extent(x, *e.m_pieces[i]);
        ext[pool ? b / kPiecesPerTask : 0] = x;
    });
    return *std::max_element(ext.begin(), ext.end());
}

// Drops the pieces marked gone, keeping the order of the others.
inline void drop_gone(Cengine& e, const std::vector<char>& gone) {
    size_t w = 0;
    for (size_t k = 0; k < e.m_pieces.size(); ++k)
        if (!gone[k]) e.m_pieces[w++] = std::move(e.m_pieces[k]);
    e.m_pieces.resize(w);
}

}  // namespace
