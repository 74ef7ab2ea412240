// Walking the pieces of a large drawing in order: a hint to the cache for what the walk will
// reach, so that it waits on memory far less than once per pointer it follows, and the extents
// a walk gathers on its way.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "geometry/path_group.h"

class Cengine;

// A polyline's points asked for whole (up to `most` bytes) at once: a walk over a dense drawing
// otherwise waits on each line of every array in turn, until the processor's own prefetching
// has seen a stride. The bytes asked for.
inline size_t prefetch_points(const std::vector<Cpt>& pts, size_t most = 4096) {
    constexpr size_t kLine = 64;
    const char* from = reinterpret_cast<const char*>(pts.data());
    const size_t bytes = std::min(pts.size() * sizeof(Cpt), most);
    for (size_t b = 0; b < bytes; b += kLine) __builtin_prefetch(from + b);
    return bytes;
}

// Before the walk takes piece i: each piece ahead is asked one step further along the chain
// piece -> polyline array -> first polyline -> its points the nearer it is, every step
// reading only what an earlier hint brought in. Only a hint: nothing changes. It reads the
// pieces ahead, which on the pool may be another thread's: only a walk that changes no
// polyline or vertex array may use it there.
inline void prefetch_pieces(const std::vector<std::unique_ptr<Cpiece>>& v, size_t i) {
    constexpr size_t kPiece = 12, kArray = 8, kPline = 4, kPoints = 2;
    size_t n = v.size();
    if (i + kPiece < n) __builtin_prefetch(v[i + kPiece].get());
    if (i + kArray < n) __builtin_prefetch(v[i + kArray]->plines.data());
    if (i + kPline < n && !v[i + kPline]->plines.empty()) __builtin_prefetch(v[i + kPline]->plines[0].get());
    if (i + kPoints < n && !v[i + kPoints]->plines.empty()) prefetch_points(v[i + kPoints]->plines[0]->points);
}

// Before a walk that changes pieces works on p: the points of its first polylines (8 KiB at
// most) asked for at once, so that their misses overlap. It reads p alone, the walker's own.
inline void prefetch_piece_points(const Cpiece& p) {
    size_t left = 8192;
    for (size_t k = 0; k < p.plines.size() && left > 0; ++k) left -= prefetch_points(p.plines[k]->points, left);
}

// The drawing's extents as a walk over the pieces gathers them: each piece's box (as it
// stands) and point count, in the pieces' order.
struct PieceExtents {
    double x0 = kBoxStart, y0 = kBoxStart, x1 = -kBoxStart, y1 = -kBoxStart;
    int points = 0;

    void add(const Cpiece& p) {
        x0 = std::min(x0, p.min_x), y0 = std::min(y0, p.min_y);
        x1 = std::max(x1, p.max_x), y1 = std::max(y1, p.max_y);
        points += p.count_points();
    }
    // The extents of the pieces after those of this walk's, gathered by a walk of their own: as
    // one walk over both would have gathered them (of two equal coordinates the first stays).
    void join(const PieceExtents& o) {
        x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0);
        x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
        points += o.points;
    }
};

// What a reader found, while each polyline it added was in the cache, of the near-point
// clean-up after the read (Cpline::near_clean): the pieces [0, seen) it leaves as they are,
// except those listed (ascending), which it looks at as ever; and the extents of the pieces it
// leaves, gathered as they were added.
struct NearCleanPieces {
    size_t seen = 0;
    std::vector<size_t> unsure;
    PieceExtents extents;

    // After a step that added pieces beyond the first before, while they are in the cache: a
    // lone piece of one polyline is looked at for the clean-up at near; any other is unsure,
    // as are the pieces added by other means since the last look.
    void look(const std::vector<std::unique_ptr<Cpiece>>& pieces, size_t before, double near) {
        for (; seen < pieces.size(); ++seen) {
            const Cpiece& p = *pieces[seen];
            bool lone = seen == before && pieces.size() == before + 1 && p.plines.size() == 1;
            if (lone && p.plines[0]->near_clean(near)) extents.add(p);
            else unsure.push_back(seen);
        }
    }
};

// The engine's extents and point total from a walk over all its pieces, the remarks added;
// update_extents' result (extents.cpp).
int set_extents(Cengine& e, const PieceExtents& ex);
// update_extents(1)'s result from the pieces' boxes as they stand, reading no point: for a step
// that measured every piece (calc_box(1)) after its last change to it, while its points were in
// the cache. Gathered in list order, as one walk gathers them.
int set_extents_from_boxes(Cengine& e);
