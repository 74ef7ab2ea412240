// The two clean-up steps the shape builders, end extension and corner rounding finish with:
// near-point removal with the closing snap, and arcs written out as runs of points.
#pragma once

class Cpline;

// Removes vertices closer than d to their predecessor, keeping the sharper corner and both
// ends; 1 when the end was then snapped onto the start.
int drop_near_points(Cpline& pl, double d);
// Replaces every bulge segment by straight chords; 1 when an arc was replaced.
int arcs_to_points(Cpline& pl);
