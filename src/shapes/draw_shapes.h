// The Draw menu's shape generators (shape_rows.cpp, shape_grids.cpp, shape_nets.cpp) and the
// "draw to end" placement of what they add (draw_placement.cpp). They add to theEngine's drawing;
// the commands that ask for their arguments are in commands/draw_commands.cpp.
#pragma once

class Cengine;

// Shape generators: 0 when they added something (or had nothing to check), 1 when they refused
// their arguments after a message, adding nothing. Counts above kMaxShapeCount per axis, shapes
// of more than kMaxShapePoints points and arguments that are no finite number are refused, so a
// typo cannot ask for unbounded memory.
inline constexpr int kMaxShapeCount = 10000;
inline constexpr double kMaxShapePoints = 1e7;
int draw_spiral(int pen, double cx, double cy, double r0, double k, double total, int count);
int add_ellipse_chain_x(int pen, double x1, double y1, double x2, double y2, int count, int open, int n);
int add_ellipse_chain_y(int pen, double x1, double y1, double x2, double y2, int count, int open, int n);
int draw_rect(int pen, double x1, double y1, double x2, double y2, double r, int cut, int mid_start);
int draw_round_rect(int pen, double x1, double y1, double x2, double y2, double r1, int cut, int mid_start,
                    int four_radii, double r2, double r3, double r4);
int draw_round_rect2(int pen, double x1, double y1, double x2, double y2, int count, double e, int cut, int half,
                     int open);
int draw_trapezoid(int pen, double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4);
int draw_grid(int pen, double width, double height, int cols, int rows, double d);
int draw_grid3(int mode, int pen, double cell_w, double cell_h, int cols, int rows);
int draw_line1(int pen, double width, double height, double margin, int count, int ellipse);
int draw_box1(int pen, double L, double W, double H);
int draw_box2(int pen, double L, double W, double H);
int draw_table1(int pen, double A, double B);
int draw_table2(int pen, double A, double B, double C, double D, double E, int flag);
int draw_table3(int pen, double A, double B, double C, double D, double E, double F);
int draw_pipe1(int pen, double b, double c, double d, double e);
int draw_pipe2(int pen, double L1, double c, double d);
// Each selected polyline of a pen crossed by two pen-7 lines through its box's centre, the
// polyline itself moved to pen 0. Always 0.
int get_cross(Cengine& e);

// "draw to end" for shapes drawn at their own origin: before the generator runs, where the
// drawing ends (whole: the target rounded to whole millimetres); after it, the pieces it added
// moved there together. The number of pieces added.
struct DrawEndMark {
    bool active = false;
    int first = 0;
    double x = 0, y = 0;
};
DrawEndMark mark_draw_end(Cengine& e, int whole);
int move_to_draw_end(Cengine& e, const DrawEndMark& mark);
