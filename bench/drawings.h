// What the drawing-wide benchmarks share: seeded polylines made into pieces, the engine's
// drawing reloaded from a master copy between iterations, and a bit-exact comparison of two
// results (a faster road must leave exactly the drawing of the plain one).
#pragma once

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"

using Pieces = std::vector<std::unique_ptr<Cpiece>>;

// One piece per polyline, each with its box, in the order given.
inline Pieces one_piece_each(std::vector<Cpline>& v) {
    Pieces pieces;
    pieces.reserve(v.size());
    for (Cpline& pl : v) {
        pl.calc_box(1);
        auto pc = std::make_unique<Cpiece>();
        pc->plines.push_back(std::make_unique<Cpline>(pl));
        pieces.push_back(std::move(pc));
    }
    return pieces;
}

// The engine's drawing replaced by a copy of d, without the snapshot a command would take;
// with undo_base the copy is also where undo leads back to, as after an open.
inline void load_copy(const Pieces& d, bool undo_base) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    e.m_pieces.reserve(d.size());
    for (const auto& p : d) e.m_pieces.push_back(std::make_unique<Cpiece>(*p));
    if (undo_base) {
        e.m_pending_edit = 0;
        e.reset_undo();
    }
}

inline int vertex_count(const Pieces& d) {
    int n = 0;
    for (const auto& p : d)
        for (const auto& pl : p->plines) n += static_cast<int>(pl->points.size());
    return n;
}

inline bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Same pieces, polylines, pens, selections and vertices to the last bit.
inline bool same_pieces(const Pieces& a, const Pieces& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const Cpiece &p = *a[i], &q = *b[i];
        if (p.plines.size() != q.plines.size()) return false;
        for (size_t k = 0; k < p.plines.size(); ++k) {
            const Cpline &s = *p.plines[k], &t = *q.plines[k];
            if (s.sp != t.sp || s.selected != t.selected || s.points.size() != t.points.size()) return false;
            for (size_t v = 0; v < s.points.size(); ++v) {
                const Cpt &m = s.points[v], &n = t.points[v];
                if (!same_bits(m.x, n.x) || !same_bits(m.y, n.y) || !same_bits(m.bulge, n.bulge) || m.flag != n.flag)
                    return false;
            }
        }
    }
    return true;
}

inline double ms_since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}
