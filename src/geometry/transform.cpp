// Transforms of Cpline and Cpiece in place (move, rotate, scale, mirror, inclines, per-axis
// perspective, projective and affine maps) and the replacement of bulge arcs by points.
// Whole-drawing placement is in src/operations/placement.cpp.
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

void Cpline::move(double dx, double dy) {
    if (std::fabs(dx) < kNoMove && std::fabs(dy) < kNoMove) return;
    theEngine.begin_edit(1);
    for (Cpt& p : points) p.x += dx, p.y += dy;
    box_dirty = 1;
}

int Cpline::rotate(double cx, double cy, double angle) {
    theEngine.begin_edit(1);
    for (Cpt& p : points) rotate_point(p.x, p.y, cx, cy, angle);
    box_dirty = 1;
    return 0;
}

int Cpline::scale(double sx, double sy, int type, double px, double py) {
    if (std::fabs(sx - 1) < kNoDirection && std::fabs(sy - 1) < kNoDirection) return 0;
    theEngine.begin_edit(1);
    if (type == 1 || type == 2) {
        calc_box(1);
        px = type == 1 ? min_x : (min_x + max_x) / 2;
        py = type == 1 ? min_y : (min_y + max_y) / 2;
    }
    // A factor this small would collapse the axis: stored jobs rely on it being left alone.
    bool do_x = std::fabs(sx) > kSamePoint, do_y = std::fabs(sy) > kSamePoint;
    for (Cpt& p : points) {
        if (do_x) p.x = (p.x - px) * sx + px;
        if (do_y) p.y = (p.y - py) * sy + py;
    }
    box_dirty = 1;
    return 0;
}

int Cpline::mirror_x(int type, double y0) {
    theEngine.begin_edit(1);
    if (type == 2) {
        calc_box(1);
        y0 = (min_y + max_y) / 2;
    }
    for (Cpt& p : points) p.y = 2 * y0 - p.y, p.bulge = -p.bulge;
    box_dirty = 1;
    return 0;
}

int Cpline::mirror_y(int type, double x0) {
    theEngine.begin_edit(1);
    if (type == 2) {
        calc_box(1);
        x0 = (min_x + max_x) / 2;
    }
    for (Cpt& p : points) p.x = 2 * x0 - p.x, p.bulge = -p.bulge;
    box_dirty = 1;
    return 0;
}

// The inclines turn every vertex about its own foot on the reference line: a shear that also
// shortens the distance from the line by cos(angle).
int Cpline::incline_x(double angle, double y0) {
    theEngine.begin_edit(1);
    for (Cpt& p : points) rotate_point(p.x, p.y, p.x, y0, angle);
    box_dirty = 1;
    return 0;
}

int Cpline::incline_y(double angle, double x0) {
    theEngine.begin_edit(1);
    if (std::fabs(angle) < kNoMove) return -1;
    for (Cpt& p : points) rotate_point(p.x, p.y, x0, p.y, angle);
    box_dirty = 1;
    return 0;
}

// The angle grows linearly from 0 at x1 to a at x2. Equal reference positions would divide by
// zero and scatter NaN through the drawing: refused with 1.
int Cpline::perspective_x(double a, double y0, double x1, double x2) {
    theEngine.begin_edit(1);
    if (std::fabs(a) < kNoMove) return -1;
    if (std::fabs(x2 - x1) < kNoDirection) return 1;
    for (Cpt& p : points) rotate_point(p.x, p.y, p.x, y0, a * (p.x - x1) / (x2 - x1));
    box_dirty = 1;
    return 0;
}

int Cpline::perspective_y(double a, double x0, double y1, double y2) {
    theEngine.begin_edit(1);
    if (std::fabs(a) < kNoMove) return -1;
    if (std::fabs(y2 - y1) < kNoDirection) return 1;
    for (Cpt& p : points) rotate_point(p.x, p.y, x0, p.y, a * (p.y - y1) / (y2 - y1));
    box_dirty = 1;
    return 0;
}

// A map that sends any vertex to infinity is refused whole, before anything moves.
int Cpline::project(const double c[9]) {
    std::vector<Cpt> out;
    out.reserve(points.size());
    for (const Cpt& p : points) {
        double u, v;
        if (perspective_apply(p.x, p.y, c, u, v)) return 1;
        out.emplace_back(u, v);
    }
    for (int i = 0; i < count(); ++i) set_pt(i, out[i]);
    return 0;
}

int Cpline::affine_map(double a, double b, double c, double d, double e, double f) {
    theEngine.begin_edit(1);
    smash_arcs(0);
    for (Cpt& p : points) {
        double x = p.x, y = p.y;
        p.x = a * x + c * y + e;
        p.y = b * x + d * y + f;
    }
    box_dirty = 1;
    return 0;
}

int Cpline::arc_points(double cx, double cy, double sx, double sy, double sweep, std::vector<Cpt>& out) {
    if (std::fabs(sweep) < kNoDirection) return 1;
    double r = dist(cx, cy, sx, sy);
    if (r < kCloseGap) return 1;
    int n = theEngine.arc_segments(r, sweep);
    for (int j = 1; j <= n; ++j) {
        double x = sx, y = sy;
        rotate_point(x, y, cx, cy, j * sweep / n);
        out.emplace_back(x, y);
    }
    if (std::fabs(sweep - k2Pi) < kNoDirection) out.back() = Cpt(sx, sy);  // a circle closes exactly
    return 0;
}

int Cpline::insert_arc_points(int index, double cx, double cy, double sx, double sy, double sweep) {
    if (index < 1 || index > count()) return 1;
    std::vector<Cpt> run;
    const Cpt& before = points[index - 1];
    if (before.x != sx || before.y != sy) run.emplace_back(sx, sy);  // exact: the usual start is that vertex
    if (arc_points(cx, cy, sx, sy, sweep, run)) return 1;
    theEngine.begin_edit(1);
    points.insert(points.begin() + index, run.begin(), run.end());
    box_dirty = 1;
    return 0;
}

// One pass that builds the new vertex list: inserting arc by arc would move the tail of a
// long path once per arc.
int Cpline::smash_arcs(int also_mid) {
    if (points.empty()) return 0;
    points[0].bulge = 0;
    bool any = false;
    for (size_t i = 1; i < points.size() && !any; ++i) any = points[i].has_bulge();
    if (!any) return 0;
    theEngine.begin_edit(410);
    std::vector<Cpt> out;
    out.reserve(points.size() * 2);
    out.push_back(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        Cpt v = points[i];
        if (v.has_bulge()) {
            const Cpt s = points[i - 1];
            double cx, cy, sweep;
            bulge_to_arc(s.x, s.y, v.x, v.y, v.bulge, &cx, &cy, nullptr, &sweep);
            v.bulge = 0;
            arc_points(cx, cy, s.x, s.y, sweep, out);
        }
        out.push_back(v);
    }
    points.swap(out);
    box_dirty = 1;
    delete_near(0.5 * theEngine.m_near_dist);
    if (also_mid) delete_line_mid(0.2 * theEngine.m_min_smooth_error, 0);
    return 1;
}

int Cpiece::move(double dx, double dy) {
    for (auto& p : plines) p->move(dx, dy);
    return 0;
}

int Cpiece::rotate(double cx, double cy, double angle) {
    for (auto& p : plines) p->rotate(cx, cy, angle);
    return 0;
}

int Cpiece::scale(double sx, double sy, int type, double px, double py) {
    for (auto& p : plines) p->scale(sx, sy, type, px, py);
    return 0;
}

int Cpiece::mirror_x(int type, double y0) {
    if (type == 1) {
        calc_box(1);
        y0 = (min_y + max_y) / 2;
    } else if (type == 3) {
        y0 = 0;
    }
    for (auto& p : plines) p->mirror_x(type, y0);
    return 0;
}

int Cpiece::mirror_y(int type, double x0) {
    if (type == 1) {
        calc_box(1);
        x0 = (min_x + max_x) / 2;
    } else if (type == 3) {
        x0 = 0;
    }
    for (auto& p : plines) p->mirror_y(type, x0);
    return 0;
}

int Cpiece::incline_x(double angle, double y0) {
    for (auto& p : plines) p->incline_x(angle, y0);
    return 0;
}

int Cpiece::incline_y(double angle, double x0) {
    for (auto& p : plines) p->incline_y(angle, x0);
    return 0;
}

int Cpiece::transform(double a, double b, double c, double d, double e, double f) {
    for (auto& p : plines)
        for (int i = 0; i < p->count(); ++i) {
            const Cpt v = p->points[i];
            p->set_point_xy(i, a * v.x + b * v.y + e, c * v.x + d * v.y + f);
        }
    return 0;
}

int Cpiece::smash_arcs(int selected_only) {
    for (auto& p : plines)
        if (!selected_only || p->selected) p->smash_arcs(0);
    return 0;
}

// The piece box keeps the values from before the move: callers recompute with force.
int Cpiece::move_corner_to(double x, double y, int type) {
    calc_box(1);
    double dx, dy;
    if (type == 0) dx = x - min_x, dy = y - min_y;
    else if (type == 1) dx = x - min_x, dy = y - max_y;
    else if (type == 2) dx = x - min_x, dy = 0;
    else return 0;
    for (auto& p : plines) p->move(dx, dy);
    return 0;
}
