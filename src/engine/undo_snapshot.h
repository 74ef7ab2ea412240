// A slot of the undo ring: a copy of the drawing's pieces kept flat, every vertex in one block and
// the pieces' and polylines' fields in two arrays. Taking and restoring it are in undo_snapshot.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "geometry/pt.h"
#include "platform/parallel.h"

class Cpiece;

// Taking a copy of millions of polylines one heap block at a time made the snapshot a serial
// step in front of every drawing-wide operation; this one allocates three blocks and fills them
// on the pool. What it holds is what a copy of each piece holds: the polylines that have points,
// a single point stored twice, and the vertices as a copied polyline keeps them (the first
// vertex's bulge and bulges too small to be arcs stored as 0).
class UndoSnapshot {
public:
    struct Piece {
        int32_t selected, outer_first, tag;
        int32_t lines;  // its polylines, the next records of `lines` in order
        size_t first_line;
    };
    struct Line {
        int32_t selected, sp, sort_key, tag;
        size_t first_point, points;
    };

    UndoSnapshot() = default;
    UndoSnapshot(const UndoSnapshot& o);
    UndoSnapshot& operator=(const UndoSnapshot& o);
    UndoSnapshot(UndoSnapshot&&) noexcept = default;
    UndoSnapshot& operator=(UndoSnapshot&&) noexcept = default;

    bool empty() const { return m_pieces.empty(); }
    size_t size() const { return m_pieces.size(); }
    // Gives the storage back, not only the contents.
    void clear();

    std::span<const Piece> pieces() const { return m_pieces; }
    std::span<const Line> lines_of(const Piece& p) const { return {m_lines.data() + p.first_line, size_t(p.lines)}; }
    std::span<const Cpt> points_of(const Line& l) const { return {m_points.get() + l.first_point, l.points}; }

    // The copy of the pieces; 1 and the snapshot left empty when a stop came while it was taken.
    int take(const std::vector<std::unique_ptr<Cpiece>>& from);
    // New pieces equal to those taken, made without opening an edit.
    std::vector<std::unique_ptr<Cpiece>> copy_pieces() const;

private:
    struct Free {
        void operator()(Cpt* p) const { std::free(p); }
    };
    // Records left unset until the pool's runs write them, as the vertices are.
    vorn::FilledVector<Piece> m_pieces;
    vorn::FilledVector<Line> m_lines;
    // Left unwritten until the pool's runs fill it: each thread first touches its own pages.
    std::unique_ptr<Cpt[], Free> m_points;
    size_t m_point_count = 0;
};
