// The closed test of a polyline (Cpline::is_closed) asked without its writes, for code that
// reads one drawing from several threads.
#pragma once

#include <memory>

class ClipOutline;
class Cpline;

// is_closed's answer, snapping and storing nothing.
int closes(const Cpline& pl, int lenient);

// Whether is_closed would change a bit of the path: the snap, or a last bulge stored back as +0.
bool closed_test_writes(const Cpline& pl, int lenient);

// point_in_polygon (1 inside, -1 on the outline, 0 outside) of a path whose closed test writes
// nothing, touching nothing.
int point_in_polygon_settled(const Cpline& pl, double x, double y);

// Cpline::contains asked of one outline for many polylines: the outline is tested closed once
// and put on the hit-test grid once, with its edges filed by height, so each polyline costs
// its own points, not the outline's again for every point. The answers are contains()'s as
// long as neither path nor box changes meanwhile.
class OutlineContains {
public:
    // Runs the outline's closed test (which may snap its end) as contains() does.
    explicit OutlineContains(Cpline& outline);
    // For an outline whose closed test writes nothing (closed_test_writes) and whose box is
    // current: only reads it, so that threads may each test against one of their own.
    OutlineContains(const Cpline& outline, double near);
    ~OutlineContains();
    OutlineContains(const OutlineContains&) = delete;
    OutlineContains& operator=(const OutlineContains&) = delete;

    bool closed() const { return closed_; }
    // contains()'s answer for a polyline of `count` points with this current box, whose first
    // segment's middle is (mx, my) (no number for fewer than two points), where these settle
    // it: 0 or 1; -1 where the polyline's points must be read. A caller that keeps them read
    // ahead in arrays so passes over most polylines without touching them.
    int contains_at(const double box[4], int count, double mx, double my);
    // contains(other) for a polyline whose box is current.
    int contains(const Cpline& other);

private:
    const Cpline& outline_;
    bool closed_;
    double near_;
    std::unique_ptr<ClipOutline> grid_;  // made at the first point tested
};
