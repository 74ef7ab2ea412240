// Size marks cut into a path at a clicked position: square slots for tens, round-bottom slots
// for fives and halves, V marks for units. The walks they rest on are in hit.cpp.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/pline.h"

namespace {

constexpr double kAtVertex = 0.03;  // a click this near a vertex is taken to be on it

// A new vertex j + 1 at distance s (measured on the chord, as the walks measure) from vertex j
// toward vertex j + 1. On an arc it lies on the arc and both halves keep their own sweep, so
// the path keeps its shape; at either end it doubles that end.
void insert_along(Cpline& pl, int j, double s) {
    const Cpt a = pl.points[j], b = pl.points[j + 1];
    double len = dist(a.x, a.y, b.x, b.y);
    double t = len > 0 ? s / len : 0;
    if (t > 0 && t < 1) {
        pl.split_segment(j + 1, t);
    } else if (t >= 1) {
        pl.insert_pt(j + 1, b);  // the arc now ends at the copy; what follows it has no length
        pl.set_bulge(j + 2, 0);
    } else {
        pl.insert_pt(j + 1, Cpt(a.x, a.y));
    }
}

}  // namespace

// A walk that ends on the closing side of a closed path has no vertex j + 1 to aim at:
// refused like a walk that cannot be completed.
int Cpline::insert_point_ahead(double dist, int i, int* removed) {
    int j;
    double s;
    if (int rc = walk_forward(dist, i, 0, j, s)) return rc;
    if (j + 1 >= count()) return 1;
    insert_along(*this, j, s);
    if (j > i) {
        remove_points(i + 1, j - i);
        set_bulge(i + 1, 0);  // the stretch it passed becomes one straight segment
    }
    if (removed) *removed = j - i;
    return 0;
}

int Cpline::insert_point_behind(double dist, int i, int* removed) {
    int j;
    double s;
    if (int rc = walk_backward(dist, i, 0, j, s)) return rc;
    if (j + 1 >= count()) return 1;
    insert_along(*this, j, s);
    if (i > j) {
        remove_points(j + 2, i - j);
        set_bulge(j + 2, 0);
    }
    if (removed) *removed = i - j >= 2 ? i - j - 1 : 0;
    return 0;
}

int Cpline::make_mark(int i, int type, double depth, int side) {
    if (i < 0 || i + 1 >= count()) return 1;
    const Cpt p0 = points[i], p1 = points[i + 1];
    double len = dist(p0.x, p0.y, p1.x, p1.y);
    if (depth < len / 2) return 1;  // a mark is at least half as deep as it is wide
    double nx = p1.x - p0.x, ny = p1.y - p0.y;
    rotate_vec(nx, ny, side ? kHalfPi : -kHalfPi);
    const int n = count();
    if (type == 0 || type == 2) {
        Cpt a(p0.x, p0.y), b(p1.x, p1.y);
        move_along(a.x, a.y, nx, ny, depth);
        move_along(b.x, b.y, nx, ny, depth);
        if (type == 0) {
            insert_pt(i + 1, a);
            insert_pt(i + 2, b);
        } else {
            insert_pt(i + 1, Cpt((a.x + b.x) / 2, (a.y + b.y) / 2));
        }
    } else if (type == 1) {
        Cpt a(p0.x, p0.y), b(p1.x, p1.y);
        move_along(a.x, a.y, nx, ny, depth - len / 2);
        move_along(b.x, b.y, nx, ny, depth - len / 2);
        double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
        int k = std::max(8, static_cast<int>(len / theEngine.m_near_dist));
        for (int j = 0; j <= k; ++j) {
            Cpt q = a;
            rotate_point(q.x, q.y, cx, cy, j * (side ? -kPi : kPi) / k);
            insert_pt(i + 1 + j, q);
        }
    }
    // The mark replaces the segment: an arc's bulge must not bend its last side.
    if (count() > n) set_bulge(i + 1 + count() - n, 0);
    return 0;
}

int Cpline::insert_marks(int i, double along, int number, double width, double height, double gap,
                         double half_gap, int inner, int halves) {
    if (i < 0 || i + 1 >= count()) return 1;
    if (number < 1) {
        if (along > kAtVertex) {
            insert_point_ahead(along, i, nullptr);
            delete_near(kAtVertex);
        }
        return 0;
    }
    const int tens = number / 10, fives = number % 10 / 5, units = number % 5;
    const bool single_v = number == 1 && halves == 0;
    if (!single_v) {
        double run = 0;
        if (tens >= 1) run += tens * width + (tens - 1) * gap;
        if (fives >= 1) run += fives * width + (fives - 1) * gap + (tens >= 1 ? gap : 0);
        if (units >= 1) run += units * width + (units - 1) * gap + (tens + fives >= 1 ? gap : 0);
        if (halves >= 1) run += halves * width + (tens + fives + units >= 1 ? half_gap : 0);
        int j;
        double s;
        if (int rc = walk_forward(run, i, along, j, s)) return rc;
    }
    int dir = direction();
    int side = dir > 0 ? inner : dir < 0 ? !inner : 0;

    // The run check cannot see a walk that ends on the closing side of a closed path; a run
    // refused while it is laid out leaves the path as it was.
    const std::vector<Cpt> before = single_v ? std::vector<Cpt>() : points;
    int start = i;
    if (along > kAtVertex) {
        const Cpt& a = points[i];
        const Cpt& b = points[i + 1];
        if (dist(a.x, a.y, b.x, b.y) - along > kAtVertex) insert_along(*this, i, along);
        start = i + 1;
    }

    if (single_v) {
        int k = 0;
        if (int rc = insert_point_ahead(width / 2, start, nullptr)) return rc;
        if (int rc = insert_point_behind(width / 2, start, &k)) return rc;
        make_mark(start - k, 2, height, side);
    } else {
        // Lay the vertices out forward, then cut from the last mark back so that the indices
        // of the earlier marks stay valid.
        int at = start, marks = 0;
        auto lay = [&](int n, double lead) {
            for (int m = 0; m < n; ++m) {
                if (marks > 0) {
                    if (int rc = insert_point_ahead(lead, at++, nullptr)) return rc;
                }
                if (int rc = insert_point_ahead(width, at++, nullptr)) return rc;
                ++marks;
            }
            return 0;
        };
        int rc = lay(tens, gap);
        if (rc == 0) rc = lay(fives, gap);
        if (rc == 0) rc = lay(units, gap);
        if (rc == 0) rc = lay(halves, half_gap);
        if (rc != 0) {
            points = before;
            box_dirty = 1;
            return rc;
        }
        int first = start + 2 * (marks - 1);
        auto cut = [&](int n, int type) {
            for (int m = 0; m < n; ++m, first -= 2) make_mark(first, type, height, side);
        };
        cut(halves, 1);
        cut(units, 2);
        cut(fives, 1);
        cut(tens, 0);
    }
    delete_near(kSamePoint);
    return 0;
}
