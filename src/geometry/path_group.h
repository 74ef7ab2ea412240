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
    int32_t tag = 0;  // beside the flags: a piece then fits a smaller heap block
    double min_x = kBoxStart, min_y = kBoxStart, max_x = -kBoxStart, max_y = -kBoxStart;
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
    // Cpline::delete_near on every polyline in memory order; the polylines left without points
    // are then removed from the last. *unchanged, when asked, tells whether no point changed.
    int delete_near(double d, bool* unchanged = nullptr);
    // True when delete_near(d) begins an edit: a vertex goes (Cpline::delete_near_removes) or a
    // polyline without points.
    bool delete_near_edits(double d);
    // ---- end piece clean-up ----

    // ---- Notches ----
    // Joined notches parted out of outline polylines (4 points or more, pen 3 on) into
    // polylines of their own, pulled back from the outline by 0.3 x; joined V notches also
    // rounded, resized or inverted. -100 for a piece without polylines where stated.
    int part_t_notch(double x, double max_len, double min_len, int type);  // types 0, 5, 6; -100
    int part_u_notch(double x, int type);                                  // types 0, 5
    int part_v_notch(double x, int type);                                  // types 0 to 5; -100
    // The polyline steps on every polyline (move_i_notch: only the selected ones when asked).
    int notch_u_to_i(double max_len, double min_len, int extend, int pen);
    int notch_v_to_i(double max_len, double min_len, double max_angle, double min_angle, int extend, int pen);
    int move_i_notch(double d, int selected_only);
    // ---- end notches ----
    // ---- Overcut removal ----
    // Splits the overcut distance before every pen-up corner of polyline 0 (and with type 1
    // after every pen-down point) off as reversed pieces of pen 2 (pen 0 with uncut).
    int no_overcut(int type, int only_selected, int uncut);
    int straighten_plines(double x);
    // ---- end overcut removal ----

    // ---- Corner shaping ----
    // Closed polylines cut apart at concave corners sharper than |limit_deg| so the segment
    // arriving at each is cut from the corner outward.
    int cut_outward(double limit_deg);
    int round_corner(double size, double max_deg, double min_deg, int only_selected, int kind);
    // ---- end corner shaping ----

    // ---- Breaking and linking ----
    // Breaks keep the earlier part of a path at the higher index, so the cutting order along
    // the old path is unchanged. Polylines holding a coordinate that is no number are passed over.
    // At turns of m_up_angle..m_up_angle_max (type 0 any, 1 left, 2 right), optionally
    // overcut by m_extend_dist at every new end.
    int break_at_up(int only_selected, int type, int extend);
    // Polyline 0 at every right turn of at least the up angle.
    int break_outward();
    // Every polyline of 3 or more vertices into single segments.
    int break_at_vertex(int only_selected);
    // Every polyline crossing the vertical line at x, leaving a small gap each side; type 0
    // long lines at a page boundary, 1 every line, 2 at a mark, 3 half break. Breaks made.
    int break_at_x(double x, int type, int only_index);
    // Joins the end of an open polyline to the start (type 0) or end (1) of another of the
    // same pen, or their starts (2), nearest first, within gap_min..gap_max and, below 90
    // degrees, within max_angle (radians) of turn.
    int link_gaps(int type, double gap_max, double gap_min, double max_angle, int only_selected);
    // ---- end breaking and linking ----
    // ---- Start points, inner sorting and blade compensation ----
    int change_start(int type, int only_selected);
    int start_nearest_to(double x, double y);
    // Reorders the polylines by one of the criteria 0 to 15; always 0.
    int sort_inner(int criterion, double weight, int reverse_ok);
    int find_start_pline(int type);  // -1 when the sort range is empty
    int move_pline_to(int target, int source, int after);
    int reverse_order();
    int order_by_line(double x1, double y1, double x2, double y2, int reverse_ok);
    int backward_cut(int only_selected);
    int forward_cut(int only_selected);
    int corner_overcut(int mode);  // mode 1: selected polylines, broken at the corners
    // ---- end start points, inner sorting and blade compensation ----
    // ---- Offsets ----
    // The input's polylines offset as polygons by d (end types 0 closed polygon .. 4 open round,
    // joins 0 square, 1 round, 2 miter); the results are appended here as closed polylines of
    // `pen` (below 1: the input's first pen other than 0). result_mode 0 every path, 1 outlines
    // without holes. Returns the number appended.
    int offset_closed(Cpiece& input, double d, int end_type, int join_type, int result_mode, int pen);
    // ---- end offsets ----

    // ---- Smoothing and fitting ----
    // The polyline step on every polyline in index order, or on the selected ones; 0.
    int smooth_plines(int mode, int only_selected);
    int form_arc(int only_selected, double tol);
    int form_long_line(int only_selected, double tol);
    int insert_mid_points(double x, int type);
    // ---- end smoothing and fitting ----

    // ---- Piece steps the readers and operations share ----
    // A new polyline of pen sp (stored as given) holding the elliptic arc; angles in radians.
    int add_ellipse_arc(int sp, double cx, double cy, double rx, double ry, int count, double rot, double a0,
                        double a1);
    // Cpline::delete_line_mid(e, 0) on every polyline with finite coordinates, last to first;
    // emptied ones are removed.
    int delete_line_mid(double e);
    // ---- end piece steps ----
    // ---- Clean-up operations ----
    // Z kinks and spikes removed from every polyline of pen above 1 (more than 3, resp. at
    // least 5 points); polylines holding a non-finite coordinate are passed over.
    int delete_z_shape(double max_len, double min_angle, double max_angle, double max_error, int del_two);
    int delete_small_sharp(double max_error, double max_angle, double after_angle);
    // ---- end clean-up operations ----
    // ---- Pen-up to pen-down ----
    // A polyline whose end lies within m_penup_link_gap of the start of an earlier one takes
    // that one's points, so the pen-up move between them becomes a cut.
    int penup_to_pendown();
    // ---- end pen-up to pen-down ----
    // ---- Overcut removal operations ----
    // Splits polyline 0 at the marks the consider-other overcut left on its vertices (1 pen-up,
    // 10 pen-down, 11 both): walks stop at a marked vertex and move up to seven segments; the
    // split-off pieces get pen 2, or pen 0 with uncut. Always 0.
    int split_at_overcut_marks(int uncut);
    // ---- end overcut removal operations ----
    // ---- Text strokes ----
    // The strokes of one character of the built-in font moved by (x, y), as polylines of the
    // engine's text pen. code is a Unicode code point: true for space (nothing drawn), codes 33
    // to 126 and the font's further characters; false otherwise.
    bool AddChar(int code, double x, double y);
    // ---- end text strokes ----
};

// A new piece made of the polyline, which is left empty. box_known: the polyline's box was
// measured (calc_box(1)) since its points last changed, and the piece takes it unread.
std::unique_ptr<Cpiece> piece_taking(Cpline& pl, bool box_known = false);

// The piece and its polylines in fresh blocks, every field and point as they are (the copy
// constructors measure boxes again and make a single point two): a drawing put in a new order
// moves into such copies, so that a walk in that order reads the heap in order.
std::unique_ptr<Cpiece> exact_copy(const Cpiece& p);

