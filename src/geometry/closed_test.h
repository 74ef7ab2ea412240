// The closed test of a polyline (Cpline::is_closed) asked without its writes, for code that
// reads one drawing from several threads.
#pragma once

class Cpline;

// is_closed's answer, snapping and storing nothing.
int closes(const Cpline& pl, int lenient);

// Whether is_closed would change a bit of the path: the snap, or a last bulge stored back as +0.
bool closed_test_writes(const Cpline& pl, int lenient);

// point_in_polygon (1 inside, -1 on the outline, 0 outside) of a path whose closed test writes
// nothing, touching nothing.
int point_in_polygon_settled(const Cpline& pl, double x, double y);
