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
// step in front of every drawing-wide operation; this one allocates a few blocks and fills them
// on the pool. What it holds is what a copy of each piece holds: the polylines that have points,
// a single point stored twice, and the vertices as a copied polyline keeps them (the first
// vertex's bulge and bulges too small to be arcs stored as 0).
// It is the largest copy an unattended job makes, taken by the first change of the drawing as
// read, so it is kept small: bulges and flags only for polylines that have any, and coordinates
// that are whole multiples of a file unit (HPGL's 0.025 mm, whole or decimal units) as 32-bit
// integers; each is taken so only where it gives back the same double.
class UndoSnapshot {
public:
    struct Piece {
        int32_t selected, outer_first, tag;
        int32_t lines;  // its polylines, the next records of `lines` in order
        size_t first_line;
    };
    static constexpr int32_t kDoubles = -1;          // Line::unit: the coordinates as doubles
    static constexpr size_t kNoExtras = SIZE_MAX;    // Line::first_extra: every bulge and flag 0
    struct Line {
        int32_t selected, sp, sort_key, tag;
        size_t points;
        // Where its coordinates start: among the pairs of doubles (unit kDoubles) or of whole
        // numbers of that unit of the table.
        size_t first;
        int32_t unit;
        size_t first_extra;  // its bulges and flags, or kNoExtras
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
    // The vertices of a polyline as they come back.
    std::vector<Cpt> points_of(const Line& l) const;
    // Bytes of its coordinate, bulge and flag blocks.
    size_t point_bytes() const;

    // The copy of the pieces; 1 and the snapshot left empty when a stop came while it was taken.
    int take(const std::vector<std::unique_ptr<Cpiece>>& from);
    // New pieces equal to those taken, made without opening an edit.
    std::vector<std::unique_ptr<Cpiece>> copy_pieces() const;

    struct Doubles {
        double x, y;
    };
    struct Whole {
        int32_t x, y;
    };
    struct Extra {
        double bulge;
        int32_t flag;
    };

private:
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    template <class T>
    using Block = std::unique_ptr<T[], Free>;
    void fill_points(const Line& l, Cpt* to) const;

    // Records left unset until the pool's runs write them, as the blocks are.
    vorn::FilledVector<Piece> m_pieces;
    vorn::FilledVector<Line> m_lines;
    // Left unwritten until the pool's runs fill them: each thread first touches its own pages.
    Block<Doubles> m_doubles;
    Block<Whole> m_whole;
    Block<Extra> m_extras;
    size_t m_doubles_count = 0, m_whole_count = 0, m_extras_count = 0;
};
