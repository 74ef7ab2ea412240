// The pieces a path list makes, built record by record: pieces_from_lines hands it the joined
// list, and a reader that makes cuts alone hands it each cut as it is made, so that the pieces
// come out as the joined list would make them without the list being held at all.
#pragma once

#include <cstdint>

#include "geometry/cline.h"
#include "geometry/pline.h"

class Cengine;

// A pen-up move from (x0, y0) to (x1, y1).
Cline move_record(int pen, double x0, double y0, double x1, double y1);
// The joining rule: a move goes between two cuts that do not meet, or whose pens differ.
bool move_between(const Cline& a, const Cline& b);

class LineChain {
public:
    explicit LineChain(Cengine& e) : e_(e) {}

    // The next record of a joined list (a move or a cut).
    void joined(const Cline& r);
    // The next cut of a list of cuts alone, not yet joined: the move joining would put before
    // it comes first.
    void cut(const Cline& r);
    // Adds the last path.
    void finish() { add(); }
    // The points the pieces added so far took from the read's budget.
    uint64_t taken() const { return taken_; }

private:
    Cengine& e_;
    Cpline cur_;
    Cline prev_;
    bool any_ = false;
    uint64_t taken_ = 0;

    void add();
};
