// Draw-menu generators of grids and evenly spaced lines: grid lines or crosses over a work
// rectangle, a grid of cells, an outline with inner lines.
#include <vector>

#include "engine/engine.h"
#include "shapes/draw_shapes.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "shapes/shape_limits.h"

using namespace shape_limits;

namespace {

// Turns grid arguments into straight segments or polylines and adds them to the drawing. The two
// grid generators check their arguments, fill a list of segments and hand it to one adder, which
// groups them by the head layout, so the order they are listed in decides the order in the
// drawing. The outline with inner lines goes through Built instead, because its outline can be an
// ellipse.
struct Segment {
    double x1, y1, x2, y2;
};

// One head gets every line in one piece, holding them last line first as a piece cut from its
// end expects; other layouts get each line as a piece of its own, in order.
int add_grid_lines(int pen, const std::vector<Segment>& lines) {
    Cengine& e = theEngine;
    // No empty piece is added; draw_grid3 ends here for a mode it does not draw.
    if (lines.empty()) return 0;
    if (e.m_beams != 0) {
        for (const Segment& s : lines) e.add_line(pen, s.x1, s.y1, s.x2, s.y2);
        return 0;
    }
    Cpiece piece;
    piece.plines.reserve(lines.size());
    for (auto s = lines.rbegin(); s != lines.rend(); ++s) {
        auto pl = std::make_unique<Cpline>();
        pl->sp = pen;
        pl->points = {Cpt(s->x1, s->y1), Cpt(s->x2, s->y2)};
        piece.plines.push_back(std::move(pl));
    }
    return e.add_piece(piece);
}

}  // namespace

int draw_grid(int pen, double width, double height, int cols, int rows, double d) {
    if (!finite({width, height, d}) || !count_ok(cols, 1) || !count_ok(rows, 1)) return refuse();
    const double nodes = (cols + 1.0) * (rows + 1.0);
    // A cross has up to four arms of two points, hence 8 a node; a full line has two points. At
    // 1000 by 1000 cells crosses come to about 8 million and pass, at 10000 by 10000 about 800
    // million and are refused, while full lines there need just 40004.
    if (!points_ok(d >= 1 ? 8 * nodes : 2.0 * (cols + rows + 2))) return refuse();
    const double px = width / cols, py = height / rows;
    std::vector<Segment> lines;
    if (d < 1) {
        for (int i = 0; i <= cols; ++i) lines.push_back({i * px, 0.001, i * px, height});
        for (int j = 0; j <= rows; ++j) lines.push_back({0.001, j * py, width, j * py});
    } else {
        lines.reserve(static_cast<size_t>(4 * nodes));
        for (int i = 0; i <= cols; ++i)
            for (int j = 0; j <= rows; ++j) {
                const double x = i * px, y = j * py;
                // Each arm runs from its tip to the node, and the tests drop arms that would leave
                // the work rectangle: the node at 0,0 keeps two, and a grid of 2 by 1 cells gets
                // 14 in all.
                if (i > 0) lines.push_back({x - d, y, x, y});
                if (j > 0) lines.push_back({x, y - d, x, y});
                if (i < cols) lines.push_back({x + d, y, x, y});
                if (j < rows) lines.push_back({x, y + d, x, y});
            }
    }
    return add_grid_lines(pen, lines);
}

int draw_grid3(int mode, int pen, double cell_w, double cell_h, int cols, int rows) {
    // The count limits alone keep this within the point bound, as it draws full lines only.
    if (!finite({cell_w, cell_h}) || !count_ok(cols, 1) || !count_ok(rows, 1)) return refuse();
    const double W = cols * cell_w, H = rows * cell_h;
    std::vector<Segment> lines;
    auto verticals = [&](int from, int to) {
        for (int i = from; i <= to; ++i) lines.push_back({i * cell_w, 0.001, i * cell_w, H});
    };
    auto horizontals = [&](int from, int to) {
        for (int j = from; j <= to; ++j) lines.push_back({0.001, j * cell_h, W, j * cell_h});
    };
    if (mode == 0) {
        verticals(0, cols);
        horizontals(0, rows);
    } else if (mode == 10) {
        // The four sides follow one another head to tail; the inner lines then skip the edges, so
        // a single column adds no vertical.
        lines = {{0.001, 0.001, W, 0.001}, {W, 0.001, W, H}, {W, H, 0.001, H}, {0.001, H, 0.001, 0.001}};
        // The closer lines first.
        if (cell_w < cell_h) {
            verticals(1, cols - 1);
            horizontals(1, rows - 1);
        } else {
            horizontals(1, rows - 1);
            verticals(1, cols - 1);
        }
    }
    return add_grid_lines(pen, lines);
}

int draw_line1(int pen, double width, double height, double margin, int count, int ellipse) {
    if (!finite({width, height, margin}) || !count_ok(count, 1)) return refuse();
    leave_page_display();
    // Less than 1 left between the margins: nothing is drawn, and no message is shown.
    if (width < 2 * margin + 1 || height < 2 * margin + 1) return 0;
    Built out(1);
    out[0].sp = pen;
    if (ellipse) out[0].make_ellipse_in_box(0, 0, width, height, 0);
    else out[0].points = {Cpt(0, 0), Cpt(0, height), Cpt(width, height), Cpt(width, 0), Cpt(0, 0)};
    for (int i = 0; i <= count; ++i) {
        // count is the number of gaps, so there is one line more: width 100, margin 10 and count 4
        // give x 10, 30, 50, 70, 90.
        const double x = (width - 2 * margin) / count * i + margin;
        Cpline line;
        // Inner lines are on pen 1 whatever the outline's pen. In an ellipse they run the full
        // height of its box, the margin applying sideways only.
        line.sp = 1;
        line.points = ellipse ? std::vector<Cpt>{Cpt(x, 0), Cpt(x, height)}
                              : std::vector<Cpt>{Cpt(x, margin), Cpt(x, height - margin)};
        out.push_back(line);
    }
    return out.add();
}
