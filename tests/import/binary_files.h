// Binary fixtures built field by field in the tests, and a look at the drawing that shows
// whether a refused read left it as it was.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "geometry/cline.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/binio.h"

// Little-endian fields in the order given: .i(1).d(2.5).text16(u"AB").
class Bytes {
public:
    Bytes& i(int32_t v) {
        m_w.i32(v);
        return *this;
    }
    Bytes& d(double v) {
        m_w.f64(v);
        return *this;
    }
    Bytes& raw(std::string_view s) {
        m_w.bytes(s.data(), s.size());
        return *this;
    }
    const std::string& str() const { return m_w.data(); }

private:
    vorn::ByteWriter m_w;
};

// What a refusal must not change: pieces with their vertices, remarks, the path list and
// the undo ring.
struct DrawingLook {
    int pieces = 0, points = 0, remarks = 0, lines = 0, undo_count = 0, undo_head = 0, pending = 0;
    double first_x = 0;

    static DrawingLook take() {
        const Cengine& e = theEngine;
        DrawingLook d;
        d.pieces = e.piece_count();
        for (const auto& p : e.m_pieces) d.points += p->count_points();
        if (!e.m_pieces.empty() && !e.m_pieces[0]->plines.empty()) d.first_x = e.m_pieces[0]->at(0).points[0].x;
        d.remarks = static_cast<int>(e.m_remarks.size());
        d.lines = static_cast<int>(e.m_lines.size());
        d.undo_count = e.m_undo_count;
        d.undo_head = e.m_undo_head;
        d.pending = e.m_pending_edit;
        return d;
    }
    bool operator==(const DrawingLook&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const DrawingLook& d) {
    return os << d.pieces << " pieces, " << d.points << " points, " << d.remarks << " remarks, " << d.lines
              << " lines, undo " << d.undo_count << "/" << d.undo_head << ", pending " << d.pending;
}

// A drawing to refuse onto: one rectangle from (0, 20) to (100, 80), one remark, one stale
// path-list record, and an undo step.
inline void old_drawing() {
    Cengine& e = theEngine;
    Cpline pl;
    pl.points = {{0, 20}, {100, 20}, {100, 80}, {0, 80}, {0, 20}};
    Cpiece p(pl);
    e.add_piece(p);
    e.m_remarks.push_back(Cremark{0, 50, 50, 10, 0, "old"});
    e.end_edit(1);
    e.m_lines.push_back(Cline{});
}
