// The closed test of a polyline (Cpline::is_closed) asked without its writes, for code that
// reads one drawing from several threads.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "geometry/clip.h"

class Cpline;

// is_closed's answer, snapping and storing nothing.
int closes(const Cpline& pl, int lenient);

// Whether is_closed would change a bit of the path: the snap, or a last bulge stored back as +0.
bool closed_test_writes(const Cpline& pl, int lenient);

// point_in_polygon (1 inside, -1 on the outline, 0 outside) of a path whose closed test writes
// nothing, touching nothing.
int point_in_polygon_settled(const Cpline& pl, double x, double y);

// A run of a polyline's segments as OutlineContains reads them: the box of the run's points (no
// numbers where one has none) and the middle of its first segment. A run whose box no outline
// edge meets is answered by that middle alone.
struct SegmentRun {
    double x0, y0, x1, y1;
    double mx, my;
};

// The runs of pl's segments, appended to out; none for a polyline of so few points that its
// segments are read one by one.
void segment_runs(const Cpline& pl, std::vector<SegmentRun>& out);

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
    // contains(other) where contains_at left it to the points (-1): whether every segment's
    // middle lies inside or on the outline. `runs`: other's segment_runs, read ahead by a caller
    // that keeps them, or null to read them here.
    int middles_inside(const Cpline& other, const SegmentRun* runs = nullptr);

private:
    // The outline's box grown by the near distance, read once: the answers hold while the box
    // stays as it was.
    void keep_box();

    const Cpline& outline_;
    bool closed_;
    double near_;
    double grown_[4];
    std::optional<ClipOutline> grid_;  // made at the first point tested
};
