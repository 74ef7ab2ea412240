// The overshoot test of a straightening pass that looks at the other lines, read through an
// index of the drawing instead of every polyline (Cengine::straighten).
#pragma once

#include <memory>

class Cengine;

// While it lives, Cengine::overshoot_hits asks it. The pass changes the polyline it straightens
// between tests, and the tests themselves close and box what they read: a test reads, in the
// drawing's order, the polylines filed near it and every one whose box is not current, so that
// it answers, closes and boxes exactly what reading the whole drawing would.
class OvershootScan {
public:
    // The scan of e's drawing as it is now, asked by e until it is destroyed.
    static std::unique_ptr<OvershootScan> begin(Cengine& e);
    virtual ~OvershootScan() = default;

    // Polyline k of piece i is the one being straightened now.
    virtual void set_current(int piece, int k) = 0;
    // Cengine::overshoot_hits's answer.
    virtual int hits(double px, double py, double ux, double uy, double len) = 0;
};
