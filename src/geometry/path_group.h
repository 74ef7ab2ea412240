// Cpiece, a group of polylines that belong together (a pattern piece, or one object of a
// file), owning them; when outer_first is set polyline 0 is the outline around the others.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/pline.h"

// Polylines are cut from the last array element to the first, so the outline goes last.
// Adding always stores a heap copy; only take_pline moves a polyline between pieces.
class Cpiece {
public:
    int32_t box_dirty = 1;
    int32_t selected = 0;
    int32_t outer_first = 0;
    double min_x = kBoxStart, min_y = kBoxStart, max_x = -kBoxStart, max_y = -kBoxStart;
    int32_t tag = 0;
    std::vector<std::unique_ptr<Cpline>> plines;

    Cpiece() = default;
    explicit Cpiece(const Cpline& pl);
    Cpiece(const Cpiece& o);
    Cpiece& operator=(const Cpiece& o);
    ~Cpiece();

    int count() const { return static_cast<int>(plines.size()); }
    Cpline& at(int i) const { return *plines[i]; }

    int add_pline(Cpline& src, int clear_src);
    int add_plines(Cpiece& src, int clear_src);
    int insert_pline(int index, Cpline& src);
    int insert_part(int index, const Cpline& src, int a, int b);
    int add_segment(int sp, double x1, double y1, double x2, double y2);
    int add_reverse_line(int only_if_selected);

    int take_pline(Cpiece& src, int index, int at_front);
    int merge(Cpiece& src);

    int remove_pline(int index);
    int delete_selected();
    int clear();

    int select(int s);
    int unselect_all();
    int all_plines_selected() const;
    int set_selected_sp(int sp);
    int set_sp(int sp, int all);

    int calc_box(int force);
    int get_box(double& x0, double& y0, double& x1, double& y1);
    double get_min_x();
    double get_min_y();
    double get_max_x();
    double get_max_y();
    int count_points() const;

    // ---- Transforms, point clean-up, hit tests and arc flattening ----
    // Each applies the polyline step to every polyline; the polylines' boxes go dirty.
    int move(double dx, double dy);
    int rotate(double cx, double cy, double angle);
    int scale(double sx, double sy, int type, double px, double py);
    int mirror_x(int type, double y0);  // type 1 piece box centre, 2 each polyline's own, 3 the x-axis
    int mirror_y(int type, double x0);
    int incline_x(double angle, double y0);
    int incline_y(double angle, double x0);
    int transform(double a, double b, double c, double d, double e, double f);  // x' = a x + b y + e
    int smash_arcs(int selected_only);
    int move_corner_to(double x, double y, int type);

    int is_on_screen();
    int hit_test(double x, double y, double tol);
    int in_rect(double x1, double y1, double x2, double y2, int all);
    int contains_point(double x, double y);
    // ---- end transforms ----


    // ---- Shape builders, size marks, ends and corners ----
    // A new polyline of pen sp (stored as given) holding the arc or the full circle.
    int add_arc(double cx, double cy, double radius, double a0, double a1, int sp, int count);
    int add_circle(int sp, double cx, double cy, double radius, int count);
    // Cpline::extend on every polyline, or the selected ones; nothing when |dist| < 0.03.
    int extend(int mode, double dist, int selected_only, int steps, double angle);
    // ---- end shape builders ----

    // ---- Drawing ----
    int draw(QPainter& dc);  // 1 when skipped as off screen
    // ---- end drawing ----

    // ---- Piece clean-up ----
    // Cpline::delete_near on every polyline from the last to the first; a polyline left
    // without points is removed.
    int delete_near(double d);
    // ---- end piece clean-up ----

    // ---- Clean-up operations ----
    // Z kinks and spikes removed from every polyline of pen above 1 (more than 3, resp. at
    // least 5 points); polylines holding a non-finite coordinate are passed over.
    int delete_z_shape(double max_len, double min_angle, double max_angle, double max_error, int del_two);
    int delete_small_sharp(double max_error, double max_angle, double after_angle);
    // ---- end clean-up operations ----
};
