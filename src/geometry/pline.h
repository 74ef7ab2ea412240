// Cpline, one path of the drawing: vertices joined by straight or bulge segments, its pen,
// selection, cached box, sort key and tag. Transforms, hit tests and drawing come elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/pt.h"

class QPainter;

// Every change opens an edit on the engine first (kind 1; 310 for the selected flag alone;
// 410 for one bulge); the caller closes it. Segment i runs from vertex i-1 to vertex i and
// takes vertex i's bulge. Index arguments outside the stated ranges are caller errors.
class Cpline {
public:
    int32_t box_dirty = 1;
    int32_t selected = 0;
    int32_t sp = 0;
    std::vector<Cpt> points;
    double min_x = kBoxStart, min_y = kBoxStart, max_x = -kBoxStart, max_y = -kBoxStart;
    int32_t sort_key = 0;
    int32_t tag = 0;

    Cpline() = default;
    Cpline(const Cpline& o);
    Cpline& operator=(const Cpline& o);
    ~Cpline();

    int count() const { return static_cast<int>(points.size()); }

    // Vertex editing.
    int add_point(double x, double y);
    int add_arc_point(double x, double y, double bulge);
    int add_pt(const Cpt& p);
    int insert_point(int index, double x, double y);
    int insert_pt(int index, const Cpt& p);
    int set_point(int index, double x, double y);
    int set_pt(int index, const Cpt& p);
    int set_point_xy(int index, double x, double y);
    int set_point_flag(int index, int flag);
    int set_bulge(int index, double bulge);
    int remove_points(int index, int n);
    int truncate_from(int index);
    int truncate_to(int index);
    int clear();
    int clear_point_flags();
    int append(const Cpline& o);
    // Splits segment index (1..n-1) by a new vertex at fraction t (0 < t < 1) of its length; on
    // an arc the vertex lies on the arc at t of the sweep and both halves get the bulge of
    // their own sweep, so the shape is unchanged. 1 and nothing changed for a bad index or t.
    int split_segment(int index, double t);
    // A copy of the vertex; a new (-1, -1) vertex for an index outside 0..n-1.
    Cpt point_at(int index) const { return index >= 0 && index < count() ? points[index] : Cpt(); }

    // Fields.
    int set_selected(int s);
    int toggle_selected();
    int set_sp(int pen);
    int set_sort_key(int key);

    // Queries and measures.
    // 1 when every coordinate and bulge is a finite number. Files can carry NaN and infinities;
    // path steps pass over a polyline that holds one rather than compute with it.
    int all_finite() const;
    int is_closed(int lenient);
    int is_arc_segment(int index);
    int arc_of_segment(int index, double* cx, double* cy, double* radius, double* sweep);
    int count_arcs();
    int calc_box(int force);
    // Widens the box, exact over vertices 0..from-1, by the segments ending at from and after:
    // the values of a forced calc_box, without rereading a long chain at every join.
    void grow_box(int from);
    double vertex_angle(int index);
    double corner_angle_deg(int index);
    double corner_angle_abs_deg(int index);
    int direction();
    double area() const;
    double length() const;
    // length() < d, the sum left as soon as it reaches d: a long path answers at its first sides.
    bool shorter_than(double d) const;
    double length_to(int n) const;
    double length_between(int a, int b);
    double seg_length(int index);
    double seg_length_before(int index);
    double gap_length() const;
    double span(int mode);

    // Closing and orientation.
    int set_close(double max_gap);
    int reverse();
    int rotate_start(int k);

    // ---- Transforms, point clean-up, hit tests and arc flattening ----
    // Transforms in place. Mirrors negate every bulge; the others keep them, except project
    // (arcs become chords) and affine_map (arcs become points first).
    void move(double dx, double dy);
    int rotate(double cx, double cy, double angle);
    int scale(double sx, double sy, int type, double px, double py);  // type 1 box corner, 2 box centre
    int mirror_x(int type, double y0);  // type 2: about the polyline's own box centre
    int mirror_y(int type, double x0);
    int incline_x(double angle, double y0);
    int incline_y(double angle, double x0);
    int perspective_x(double a, double y0, double x1, double x2);
    int perspective_y(double a, double x0, double y1, double y2);
    int project(const double c[9]);
    int affine_map(double a, double b, double c, double d, double e, double f);
    // Bulge arcs replaced by straight points; 1 when at least one arc was replaced.
    int smash_arcs(int also_mid);
    int insert_arc_points(int index, double cx, double cy, double sx, double sy, double sweep);
    // The points of the arc from (sx, sy) about (cx, cy), appended without the start point;
    // the one flattening rule of measures and arc replacement. 1 and nothing appended when
    // the sweep or the radius is too small to flatten.
    static int arc_points(double cx, double cy, double sx, double sy, double sweep, std::vector<Cpt>& out);

    // Near and collinear points. A caller that has read the path may give a length no side of
    // it is shorter than: past both d and the collapse length no vertex can go, and only the
    // closing end is looked at.
    int delete_near(double d, double shortest = 0);
    // delete_near on a path of which the last call with the same d (or with another d, both
    // within the collapse length, which keep the same vertices) left *clean leading vertices
    // that this walk keeps where they are (each farther than the collapse distance and d from
    // the one before), with only points appended since: the walk starts after them. *clean
    // becomes that count for the result; all of them when no vertex moved or went (bulges
    // too small to be arcs may have become 0).
    int delete_near_from(double d, int* clean);
    // True when delete_near(d) removes a vertex, and so begins an edit: its walk up to that
    // vertex, which writes nothing but bulges too small to be arcs made 0, as the walk makes them.
    bool delete_near_removes(double d);
    // True when delete_near(d) is sure to leave the path as it is: every side longer than the
    // collapse length and d, the ends not within the closing distance. A read of the sides'
    // squares; false when unsure.
    bool near_clean(double d) const;
    int delete_line_mid(double tol, double factor);
    double size_factor();

    // Hit tests, crossings and containment. Segment k ends at vertex k; walks answer (vertex,
    // distance along the segment that starts there).
    int hit_test(double x, double y, double tol, int segment_mode);
    int nearest_vertex(double x, double y, double reach, int& index, double& along);
    int near_box(double x, double y, double margin);
    int in_rect(double x1, double y1, double x2, double y2, int all);
    int arc_segment_in_rect(int k, double x1, double y1, double x2, double y2);
    int arc_segment_hits_rect(int k, double x1, double y1, double x2, double y2);
    double distance_to(double x, double y, int mode);
    int segment_hits_line(double x1, double y1, double x2, double y2, int first);
    int segment_touches(double x1, double y1, double x2, double y2, int first);
    int first_crossing(double x1, double y1, double x2, double y2, int first);
    int segment_hits_pline(Cpline& other, int first, int other_first, int* other_index);
    int clip_at_line(int keep_after, double x1, double y1, double x2, double y2, int search);
    int next_corner(int start);
    int walk_forward(double d, int i, double s, int& index, double& offset);
    int walk_backward(double d, int i, double s, int& index, double& offset);
    int contains(Cpline& other);
    int contains_point(double x, double y);
    int point_in_polygon(double x, double y);  // 1 inside, -1 on the outline, 0 outside

    // Size marks cut into the path at a clicked position.
    int insert_marks(int i, double along, int number, double width, double height, double gap, double half_gap,
                     int inner, int halves);
    int make_mark(int i, int type, double depth, int side);
    int insert_point_ahead(double dist, int i, int* removed);
    int insert_point_behind(double dist, int i, int* removed);
    // ---- end transforms ----


    // ---- Shape builders, size marks, ends and corners ----
    // Builders append to the polyline (arcs join a path under construction); angles in radians.
    // Arcs are one bulge segment in arc mode, else runs of points; a sweep of 300 degrees or
    // more takes several bulge segments, and a decreasing angle pair runs clockwise.
    // clean, when given, is the count of delete_near_from for the near-point clean-up at the end:
    // a reader growing one path by many curves then walks only what each curve added.
    int add_quad_bezier(double x0, double y0, double cx, double cy, double x1, double y1, double factor,
                        int* clean = nullptr);
    int add_cubic_bezier(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x1,
                         double y1, double factor, int* clean = nullptr);
    int make_spiral(double cx, double cy, double r0, double k, double total, int count);
    // make_arc, make_arc_sweep: clean as for the Bezier curves.
    int make_arc(double cx, double cy, double r, double a0, double a1, int count, int* clean = nullptr);
    int make_arc_sweep(double cx, double cy, double sx, double sy, double sweep, int* clean = nullptr);
    int make_circle(double cx, double cy, double r);
    int make_ellipse_arc(double cx, double cy, double rx, double ry, int count, double rot, double a0, double a1);
    int make_ellipse_in_box(double x1, double y1, double x2, double y2, int count);
    int make_box1(double L, double W, double H, int type);
    int make_box2(double L, double W, double H, int type);
    int make_rect(double x1, double y1, double x2, double y2, double r, int cut, int mid_start);
    int make_round_rect(double x1, double y1, double x2, double y2, double r1, int cut, int mid_start,
                        int four_radii, double r2, double r3, double r4);
    int make_meander_cell(double x1, double y1, double x2, double y2, double e, int cut, int mid_start, int type);
    int make_table1(double a, double b, int type);
    int make_table2(double A, double B, double C, double D, double E, int flag);
    int make_table3(double A, double B, double C, double D, double E, double F);

    // Modes 0 end, 1 start, 2 both, 3 slide, 4 last segment length, 10 track past the start;
    // angle in degrees. 0 done, 1 fewer than 2 points, -1 the track extension refused.
    int extend(int mode, double dist, int steps, double angle);
    // type 0 by radius, 1 by tangent length, 2 by error; turns in degrees (min_turn <= 0: no
    // lower bound). 0 when the corner was rounded, 1 when nothing was written.
    int reshape_vertex(int index, double dist, double max_turn, double min_turn, int type, int mirror);
    // ---- end shape builders ----

    // ---- Smoothing, fitting and point insertion ----
    int shrink_to_center(double len);
    // ---- end smoothing ----

    // ---- Drawing ----
    // At the engine's view transform, shifted by (dx, dy) mm; extra widens pens and marks.
    int draw(QPainter& dc, double dx, double dy, int extra);
    int draw_arc_segment(QPainter& dc, int i, double dx, double dy, int extra);
    int fill_region(QPainter& dc, double dx, double dy);  // 1 when filling is switched off
    // ---- end drawing ----

    // ---- Joined notch tests ----
    // Read the notch window of the engine settings; change nothing but the flags named.
    // A slit: a, a+1 (tip), a+2 back within the near distance of a.
    bool is_joined_slit(int a);
    // A V detour of the outline: a (entry), a+1 (tip), a+2 (exit), corners of opposite turn.
    bool is_joined_v(int a);
    // 1 when a joined slit (kind 1, only with a minimum notch angle below 2 degrees) or V
    // (kind 0; its tip and exit get flag 1) starts at vertex a, with end = a+2; else 0.
    int is_joined_v_notch(int a, int* end, int* kind);
    // ---- end joined notch tests ----

    // ---- Notches ----
    // Notch shapes on one polyline; the notch window comes from the engine settings on every
    // call. A polyline holding a coordinate that is no number is no notch and is left alone.
    // A separate V: three points, legs and opening in the window (the pen is not tested).
    bool is_v_notch();
    // 1 when a joined U starts at vertex a, with end = its exit vertex and rounded = 1 unless
    // the U has four points; either pointer may be null.
    int is_u_notch(int a, int* end, int* rounded);
    // Separate U or V to an I notch running from the tip to the mouth midpoint: -100 for the
    // wrong point count, 1 refused by pen or legs, 0 otherwise (also when left unchanged).
    int notch_u_to_i(double max_len, double min_len, int extend, int pen);
    int notch_v_to_i(double max_len, double min_len, double max_angle, double min_angle, int extend, int pen);
    // Every joined U of an outline (pen 3 on) becomes a joined V; returns 0.
    int notch_u_to_v();
    // Slides every joined I spike back along the outline by |d| (only d <= -0.1 acts).
    int move_i_notch(double d);
    // Removes the nearly straight outline points beside the mouth s..e up to the overhang on
    // each side, moving s and e down with them; a closed outline is walked across its closing
    // point (no point below index lowest goes there). Returns the number of points removed.
    int clear_mouth(int* s, int* e, double overhang, int lowest);
    // ---- end notches ----
    // ---- Overcut removal ----
    // Drops gentle vertices within x of pen-up corners and of a start at a corner, so the
    // knife runs straight into and out of them; with the consider-other switch only where its
    // overshoot would reach another line. -100 fewer than 3 vertices, -1 pen below 2, 1 a
    // coordinate that is no number (nothing changed), else 0.
    int straighten(double x);
    // ---- end overcut removal ----

    // ---- Corner shaping ----
    // Narrow square grooves (bottom at most width, walls at least twice it) become Vs.
    // 1 with fewer than 5 vertices, else 0.
    int sharp_groove(double width);
    // An axis-parallel right corner at vertex (0: the closing vertex of a closed path) cut back
    // by size_x along X and size_y along Y, by a step or a chamfer. 1 refused, 0 done.
    int cut_right_corner(int vertex, double size_x, double size_y, int chamfer);
    // reshape_vertex on every corner from the last to the first; kind 0 radius, 1 tangent
    // length, 2 error.
    int round_corners(double size, double max_deg, double min_deg, int kind);
    // ---- end corner shaping ----
    // ---- Start points, inner sorting and blade compensation ----
    // Closed polylines only: 1 when open (or, for types 23 and 30 to 32, when the start is a
    // corner already); a start that would end an arc is refused and nothing changes.
    int change_start(int type);
    int start_nearest_to(double x, double y);  // 1 when open or already starting within 3e-4
    // The crossing of the first (first = 1) or last segment that crosses the line; 1 when found.
    int first_cross_point(double x1, double y1, double x2, double y2, double& x, double& y, int first);
    // Blade lag and lead; always 0, a polyline that does not qualify is left as it was.
    int backward_cut();
    int forward_cut();
    // Points where straight runs meet turns: mode / 10 == 1 spaces by the neighbouring segment,
    // mode % 10 == 1 multiplies the count after long segments.
    int insert_curve_points(int mode, double step, double total);
    // ---- end start points, inner sorting and blade compensation ----
    // ---- Offsets ----
    // The polyline moved d to the left or right of its travel, vertex by vertex (arcs become
    // points first), then its self-crossing loops cut out. 1 and unchanged when d < 3e-4, no
    // vertex is left or a coordinate is no number.
    int offset_left(double d);
    int offset_right(double d);
    // Cuts out the loops of up to int(5 d + 5) segments where two segments touch; 1 when one went.
    int remove_loops(double d);
    // ---- end offsets ----

    // ---- Smoothing and fitting ----
    // Steps pass over a polyline of pen 0 (dots: of a pen other than 1) or one holding a
    // coordinate that is no number, with the refusal code of each.
    int smooth(int mode);  // 0..99 mean smoothing, 100..199 cubic transition points
    int mean_smooth(double e);
    int insert_smooth_points(double a, double b);
    // Bezier controls c1 (next to vertex i) and c2 (next to vertex i+1) of segment i..i+1 and
    // their larger distance from it. 1 when i >= n-1, 2 when the segment or the one before it
    // ends in an arc.
    int spline_controls(double& c1x, double& c1y, double& c2x, double& c2y, double& dev, int i, double tension,
                        double limit);
    int form_arc(double tol);
    int fit_circle(double tol);
    // 0 arc (centre, radius), 1 no run, 2 single segment, 3 straight run, -1 refused, -2 the run
    // fits only a smaller tolerance; *end and *mid are the run's last and middle vertex.
    int fit_arc_run(int a, double tol, double& cx, double& cy, double& r, int* end, int* mid, double* err);
    // The circle through vertices a < b < e and, when err is given, the square root of the
    // largest radial deviation of the run. -1 bad indices, 1 collinear.
    int circle_fit_error(int a, int b, int e, double& r, double& cx, double& cy, double* err);
    int mid_index_by_length(int a, int b);
    int form_long_line(double tol);
    // type 0 points every x along long straight segments, type 10 dots every x between corners.
    int insert_mid_points(double x, int type);
    int point_at_length(double s, double* x, double* y);
    // ---- end smoothing and fitting ----
    // ---- Clean-up operations ----
    // Z kink: vertex i starts a short middle segment whose far end lies within max_error of the
    // line through i-1 and i, turning both ways within [min_angle, max_angle] degrees; *drop
    // names the sharper of the two corners. 1 when it qualifies, else 0 (non-finite: 0).
    int is_z_node(int i, int* drop, double max_len, double min_angle, double max_angle, double max_error);
    // Spike: vertex i+1 is a tip within max_error of the chord i..i+2, apex at most max_angle,
    // leaving kinks of at most after_angle at i and i+2. 1 when it qualifies, else 0.
    int is_small_sharp(int i, double max_error, double max_angle, double after_angle);
    // ---- end clean-up operations ----
    // ---- saving ----
    // The vertices with each arc replaced by the chord points smash_arcs places, on a copy:
    // neither the drawing nor the undo ring changes.
    static std::vector<Cpt> flattened(const std::vector<Cpt>& pts);
    // ---- end saving ----

private:
    void snap_last_to_first();
};

// The width and height of a polyline's box, brought up to date first (the size rules of the
// selections and the pen rules).
inline double box_width(Cpline& pl) {
    pl.calc_box(0);
    return pl.max_x - pl.min_x;
}
inline double box_height(Cpline& pl) {
    pl.calc_box(0);
    return pl.max_y - pl.min_y;
}
