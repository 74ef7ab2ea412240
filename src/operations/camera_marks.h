// Bending the drawing onto marks a camera found on the material (bodies in camera_marks.cpp);
// the mark commands that gather the corners are in commands/transform_commands.cpp.
#pragma once

class Cengine;

// The whole drawing (or the selected polylines) bent onto four or six camera marks.
// 0 done; 1 refused: no selection, degenerate corners, a corner step above 0.1 radians or marks
// out of layout, each before anything moved.
int perspective_4pt(Cengine& e, const double sx[4], const double sy[4], const double tx[4], const double ty[4],
                    int selected_only);
int camera_adjust(Cengine& e, const double X[4], const double Y[4], const double U[4], const double V[4]);
int perspective_from_marks(Cengine& e, const double X[6], const double Y[6], const double U[6], const double V[6]);
// Every polyline skewed along x (along y): 0 done, -1 refused.
int perspective_x(Cengine& e, double a, double b, double c, double d);
int perspective_y(Cengine& e, double a, double b, double c, double d);
