// Cpline, one path of the drawing: vertices joined by straight or bulge segments, its pen,
// selection, cached box, sort key and tag. Transforms, hit tests and drawing come elsewhere.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/pt.h"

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
    // A copy of the vertex; a new (-1, -1) vertex for an index outside 0..n-1.
    Cpt point_at(int index) const { return index >= 0 && index < count() ? points[index] : Cpt(); }

    // Fields.
    int set_selected(int s);
    int toggle_selected();
    int set_sp(int pen);
    int set_sort_key(int key);

    // Queries and measures.
    int is_closed(int lenient);
    int is_arc_segment(int index);
    int arc_of_segment(int index, double* cx, double* cy, double* radius, double* sweep);
    int count_arcs();
    int calc_box(int force);
    double vertex_angle(int index);
    double corner_angle_deg(int index);
    double corner_angle_abs_deg(int index);
    int direction();
    double area() const;
    double length() const;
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
    // ---- end transforms ----


    // ---- Shape builders, size marks, ends and corners ----
    // ---- end shape builders ----

private:
    void snap_last_to_first();
};
