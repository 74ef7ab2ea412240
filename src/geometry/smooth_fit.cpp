// Smoothing and fitting on one Cpline: mean smoothing, cubic transition points, arc and whole
// circle fitting, long straight lines, mid points and dots; the Cpiece steps run them over a
// piece. The shrink to a mark is in smooth.cpp, the curve points beside the other insertions.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/pt.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"

namespace {

constexpr double kOffChord = 0.00033;  // nearer the chord than this a vertex is on it
constexpr double kLengthAtVertex = 0.0003;   // a length this near a vertex's lands on it
// Spacings below this would insert points without end (or divide by nothing).
constexpr double kMinSpacing = 0.03;

// The bulge stored at a vertex shapes the segment that ends there, so this asks about the segment
// before p and never about the one after it. At point 0 no segment ends, which is why several
// callers test i > 0 first.
bool is_arc_end(const Cpt& p) { return std::fabs(p.bulge) > kStraightBulge; }

}  // namespace

// The hundreds of mode choose the method: 0 to 99 moves vertices, 100 to 199 adds new ones. Any
// other mode changes nothing and still answers 0.
int Cpline::smooth(int mode) {
    if (mode >= 0 && mode <= 99) return mean_smooth(theEngine.m_smooth_error);
    if (mode >= 100 && mode <= 199) return insert_smooth_points(theEngine.m_min_smooth_error, theEngine.m_smooth_error);
    return 0;
}

// Pulls each gentle inner vertex toward its neighbours. The first and last points never move, so
// an open path keeps its ends. The near points go before the count is taken, so a path refused for
// having fewer than five points may already have been thinned.
int Cpline::mean_smooth(double e) {
    if (sp == 0 || !all_finite()) return 1;
    delete_near(theEngine.m_near_dist * 0.25);
    // The settings can only widen these limits: below 25 degrees, a length of 1 or a deviation of
    // 0.01 the fixed floor applies.
    const double max_turn = std::max(theEngine.m_smooth_max_angle, 25.0) * kDegToRad;
    const double max_seg = std::max(theEngine.m_smooth_max_seg, 1.0);
    const double dev = std::max(e, 0.01);
    const int n = count();
    if (n < 5) return 1;
    Cpline c(*this);  // every move reads the shape as it was
    const std::vector<Cpt>& q = c.points;
    for (int k = 1; k <= n - 2; ++k) {
        // The tests are written as "not below the limit" so that a value that is no number also
        // skips the vertex.
        if (!(std::fabs(c.vertex_angle(k)) < max_turn)) continue;
        if (!(dist(q[k - 1].x, q[k - 1].y, q[k].x, q[k].y) < max_seg)) continue;
        if (!(dist(q[k].x, q[k].y, q[k + 1].x, q[k + 1].y) < max_seg)) continue;
        if (!(dist_point_seg(q[k].x, q[k].y, q[k - 1].x, q[k - 1].y, q[k + 1].x, q[k + 1].y) < dev)) continue;
        if (is_arc_end(q[k])) continue;
        // Weights 2, 3, 2 over 7: a vertex 0.07 off two neighbours that lie on a line ends 0.03
        // off it. The neighbours are read from the copy, so the result does not depend on the
        // order of the loop.
        set_point_xy(k, (2 * q[k - 1].x + 3 * q[k].x + 2 * q[k + 1].x) / 7,
                     (2 * q[k - 1].y + 3 * q[k].y + 2 * q[k + 1].y) / 7);
    }
    return 0;
}

// Replaces gently bending segments by points on a cubic curve through the same vertices; the old
// vertices all stay. Angles and controls are read from the copy c, so points added to one segment
// do not influence the next.
int Cpline::insert_smooth_points(double a, double b) {
    if (sp == 0 || count() <= 2 || !all_finite()) return 1;
    a = std::max(a, 0.0003);
    const double limit = std::max(b, theEngine.m_near_dist) * 1.5;
    const double max_seg = theEngine.m_smooth_max_seg;
    const double max_turn = theEngine.m_smooth_max_angle * kDegToRad;
    const double min_seg = 1.1 * theEngine.m_near_dist;
    Cpline c(*this);
    const int n = c.count();
    const bool closed = c.is_closed(1);
    // Runs from the last segment to the first: an insertion at i + 1 shifts only later indices, so
    // i means the same vertex in c and in points.
    for (int i = n - 2; i >= 0; --i) {
        const Cpt p = c.points[i], q = c.points[i + 1];
        double len = dist(p.x, p.y, q.x, q.y);
        if (len > max_seg || len < min_seg) continue;
        if (i > 0 && std::fabs(c.vertex_angle(i)) > max_turn) continue;
        if (i == 0 && closed && std::fabs(c.vertex_angle(0)) > max_turn) continue;
        if (i < n - 2 && std::fabs(c.vertex_angle(i + 1)) > max_turn) continue;
        // The segment's own shape is vertex i+1's bulge: an arc keeps its shape.
        if ((i > 0 && is_arc_end(p)) || is_arc_end(q)) continue;
        double c1x, c1y, c2x, c2y, dev;
        // A segment whose controls stay within 1.5 * a of it is as good as straight and gets no
        // points.
        if (c.spline_controls(c1x, c1y, c2x, c2y, dev, i, 0.5, limit) || dev < 1.5 * a) continue;
        // The number of pieces grows with length against the limit, and k pieces need k - 1 new
        // points. With limit 0.3 a segment of length 5 passes 16 * 0.3 = 4.8 but not 24 * 0.3 =
        // 7.2, so k is 7 and six points go in.
        int k = len > 24 * limit ? 8 : len > 16 * limit ? 7 : len > 12 * limit ? 6 : len > 8 * limit ? 5 : 4;
        std::vector<Cpt> run;
        for (int j = k - 1; j >= 1; --j) {
            double x, y;
            bezier3_point(x, y, static_cast<double>(j) / k, p.x, p.y, c1x, c1y, c2x, c2y, q.x, q.y);
            run.emplace_back(x, y);
        }
        // Called only once a segment is really about to change, so a path with nothing to smooth
        // starts no edit.
        theEngine.begin_edit(1);
        points.insert(points.begin() + i + 1, run.begin(), run.end());
        box_dirty = 1;
    }
    return 0;
}

// Finds the two inner control points of the cubic for segment i to i + 1, and in dev the larger
// distance of the two from that segment. Answers 1 for an index without a segment, 2 when the
// segment or the one before it is an arc; the outputs are then not set.
int Cpline::spline_controls(double& c1x, double& c1y, double& c2x, double& c2y, double& dev, int i, double tension,
                            double limit) {
    const int n = count();
    if (i < 0 || i >= n - 1) return 1;
    if ((i > 0 && is_arc_end(points[i])) || is_arc_end(points[i + 1])) return 2;
    const Cpt p = points[i], q = points[i + 1];
    const bool closed = is_closed(1);
    // The last point of a closed path repeats point 0, so the neighbour across the seam is n - 2
    // on one side and 1 on the other. An open end has none.
    const Cpt* before = i > 0 ? &points[i - 1] : closed ? &points[n - 2] : nullptr;
    const Cpt* after = i + 2 < n ? &points[i + 2] : closed ? &points[1] : nullptr;
    const double pq = dist(p.x, p.y, q.x, q.y);
    // One control: from `from` toward `to`'s side along the direction (dx, dy), its distance
    // from the segment limited.
    auto control = [&](const Cpt& from, const Cpt& to, const Cpt* other, double& cx, double& cy) {
        // Without a neighbour the control lies on the segment itself and adds no bend.
        double dx = to.x - from.x, dy = to.y - from.y, reach = pq * 0.5 * tension;
        if (other) {
            dx = to.x - other->x, dy = to.y - other->y;
            double side = dist(other->x, other->y, from.x, from.y);
            double sum = pq + side;
            // The direction is the chord between the neighbours, and the reach is shared out by
            // segment length. On a straight run spaced 10 apart with tension 0.5 it is 20 * 0.5 *
            // 10 / 20 * 0.5 = 2.5, the same as at an open end. Two segments without length would
            // divide by zero, hence the 0.
            reach = sum < kNoDirection ? 0 : vec_len(dx, dy) * 0.5 * pq / sum * tension;
        }
        cx = from.x, cy = from.y;
        move_along(cx, cy, dx, dy, reach);
        double d = dist_point_seg(cx, cy, p.x, p.y, q.x, q.y);
        // The distance from the segment shrinks in proportion to the reach, because the control
        // starts at an end of it: with d 0.8 and limit 0.4 the reach is halved. A limit of 0.0003
        // or less means no limit.
        if (limit > 0.0003 && d > limit) {
            cx = from.x, cy = from.y;
            move_along(cx, cy, dx, dy, reach * limit / d);
            d = limit;
        }
        return d;
    };
    double d1 = control(p, q, before, c1x, c1y);
    double d2 = control(q, p, after, c2x, c2y);
    dev = std::max(d1, d2);
    return 0;
}

// Tries the whole path as a circle first, then walks it from the start, taking the run fit_arc_run
// offers at each vertex and going on from its end. The path is rebuilt from the copy c, so the
// fits read the polyline and not the arcs already made.
int Cpline::form_arc(double tol) {
    if (sp == 0 || count() < 5 || !all_finite()) return 1;
    delete_line_mid(0.0003, 0);
    if (fit_circle(2 * tol) == 0) return 0;
    Cpline c(*this);
    const int n = c.count();
    theEngine.begin_edit(1);
    points.clear();
    points.reserve(n);
    points.push_back(c.points[0]);
    for (int a = 0; a < n - 1;) {
        double cx = 0, cy = 0, r = 0, err = 0;
        int end = a + 1, mid = a + 1;
        // A run that misses the tolerance is tried again tighter: a shorter arc may fit.
        double f = 1;
        int res = c.fit_arc_run(a, tol, cx, cy, r, &end, &mid, &err);
        // The factor falls by a tenth each time, so there are at most nine retries, the last at
        // about 0.387 * tol.
        while (res == -2 && f >= 0.4) {
            f *= 0.9;
            res = c.fit_arc_run(a, tol * f, cx, cy, r, &end, &mid, &err);
        }
        // No tolerance gave an arc from here: the next vertex is kept with its own bulge and the
        // search moves one on.
        if (res < 0) {
            points.push_back(c.points[a + 1]);
            ++a;
            continue;
        }
        Cpt e = c.points[end];
        // Only 0 makes an arc. For 1 and 2 end is a + 1, so the segment is copied as it was. For 3
        // no circle exists, and one straight segment replaces the run.
        if (res == 0) {
            const Cpt &s = c.points[a], &m = c.points[mid];
            e.bulge = arc_to_bulge(s.x, s.y, m.x, m.y, e.x, e.y, cx, cy);
        }
        points.push_back(e);
        a = end;
    }
    box_dirty = 1;
    delete_near(0.015);
    theEngine.note_arcs();
    return 0;
}

// Replaces a closed path by two half circles when it is round within tol; 0 means replaced, 1 left
// alone.
int Cpline::fit_circle(double tol) {
    const int n = count();
    if (sp == 0 || n <= 5 || !all_finite() || !is_closed(1)) return 1;
    const int m = n - 1;
    double r, cx, cy, err;
    // Two overlapping spans cover the whole ring: with 13 points m is 12, and the triples are 0,
    // 4, 8 and 4, 8, 12. A single triple of 0, middle and m would not do, as 0 and m are the same
    // place.
    if (circle_fit_error(0, m / 3, 2 * m / 3, r, cx, cy, &err) || err > tol) return 1;
    if (circle_fit_error(m / 3, 2 * m / 3, m, r, cx, cy, &err) || err > tol) return 1;
    const int d = direction();
    if (d == 0) return 1;
    const Cpt p0 = points[0];
    double x = p0.x, y = p0.y;
    rotate_point(x, y, cx, cy, kPi);
    theEngine.begin_edit(1);
    points.clear();
    points.push_back(p0);
    // A bulge is the tangent of a quarter of the sweep, so a half turn is tan(45 degrees) = 1, and
    // the sign of the direction gives its sense.
    points.emplace_back(x, y, static_cast<double>(d));
    points.emplace_back(p0.x, p0.y, static_cast<double>(d));
    points[0].bulge = 0;
    box_dirty = 1;
    theEngine.note_arcs();
    return 0;
}

// Extends a run from vertex a as long as one circle fits, and reports its last vertex in end.
// Answers 0 with the circle set, 1 or 2 when only a single segment is left, 3 when no circle
// passes through the run, -2 when the run misses the tolerance, -1 for a bad index.
int Cpline::fit_arc_run(int a, double tol, double& cx, double& cy, double& r, int* end, int* mid, double* err) {
    const int n = count();
    if (a < 0 || a >= n - 1) return -1;
    const double max_seg = std::max(theEngine.m_arc_max_seg, 5.0);
    const double max_turn = theEngine.m_smooth_max_angle;
    int e = a;
    double sum = 0;
    for (int i = a + 1; i < n; ++i) {
        const Cpt& v = points[i];
        if (is_arc_end(v) || v.flag == 1 || seg_length_before(i) > max_seg) {
            e = i - 1;
            break;
        }
        double t = corner_angle_deg(i);
        if (std::fabs(t) > max_turn) {
            // A sharp corner may end a run but not lie inside it. The span up to it has not been
            // tested here, so the check after the loop can still fail and answer -2.
            e = i;
            break;
        }
        sum += t;
        // The total turn allowed grows with the run: 45 degrees for the first two vertices, 60 at
        // the third, 100 at the fifth, and 240 from the twelfth on.
        double allowed = i - a < 3 ? 45 : std::min(20.0 * (i - a), 240.0);
        if (std::fabs(sum) > allowed) {
            e = i - 1;
            break;
        }
        if (i - a < 2) {
            e = i - 1;
        } else {
            double rr, x, y, dev;
            int fit = circle_fit_error(a, mid_index_by_length(a, i), i, rr, x, y, &dev);
            // Points in a line have no circle yet; the loop goes on, since later vertices may bend
            // the run.
            if (fit == 1) {
                e = i - 1;
            } else if (fit != 0 || dev > tol) {
                e = i - 1;
                break;
            } else {
                e = i;
            }
        }
    }
    if (e == a) {
        *end = a + 1;
        return 1;
    }
    if (e == a + 1) {
        *end = e;
        return 2;
    }
    *end = e;
    *mid = mid_index_by_length(a, e);
    double rr, x, y, dev = 0;
    int fit = circle_fit_error(a, *mid, e, rr, x, y, &dev);
    if (fit == 1) {
        if (err) *err = 2 * tol;
        return 3;
    }
    if (fit == 0 && dev <= tol) {
        cx = x, cy = y, r = rr;
        if (err) *err = dev;
        return 0;
    }
    if (err) *err = dev;
    return -2;
}

// Lays a circle through vertices a, b and e and measures how far the path between them strays from
// it. Answers -1 unless a < b < e are valid indices, and 1 when no circle passes through the
// three. A null err skips the measuring.
int Cpline::circle_fit_error(int a, int b, int e, double& r, double& cx, double& cy, double* err) {
    if (!(a >= 0 && a < b && b < e && e < count())) return -1;
    const std::vector<Cpt>& v = points;
    if (circle_3pt(v[a].x, v[a].y, v[b].x, v[b].y, v[e].x, v[e].y, r, cx, cy)) return 1;
    if (!err) return 0;
    double worst = 0;
    for (int k = a + 1; k <= e; ++k) {
        // Edge middles count too, so a coarse polygon with its corners on the circle can fail: an
        // edge of 2 at radius 10 has its middle 0.05 inside, which gives an err of 0.22. Because
        // of the root, a tolerance of 0.3 admits a distance of 0.09, and doubling a tolerance
        // admits four times the distance.
        double mx = (v[k - 1].x + v[k].x) / 2, my = (v[k - 1].y + v[k].y) / 2;
        worst = std::max(worst, std::fabs(dist(cx, cy, mx, my) - r));
        if (k != b && k != e) worst = std::max(worst, std::fabs(dist(cx, cy, v[k].x, v[k].y) - r));
    }
    // Compared with the tolerance as a root: stored fits were made so.
    *err = std::sqrt(worst);
    return 0;
}

// Walks in from both ends, always on the side that is shorter so far, until the two meet near half
// the length. With segments of 1, 1 and 4 from a it answers a + 2, where the mean index would be a
// + 1.
int Cpline::mid_index_by_length(int a, int b) {
    if (a + 2 >= b) return (a + b) / 2;
    int front = a, back = b;
    double lf = 0, lb = 0;
    while (front < back) {
        if (lf <= lb) {
            lf += dist(points[front].x, points[front].y, points[front + 1].x, points[front + 1].y);
            ++front;
        } else {
            lb += dist(points[back - 1].x, points[back - 1].y, points[back].x, points[back].y);
            --back;
        }
    }
    return front;
}

// From each vertex i, finds the farthest vertex whose chord keeps all points between within
// tolerance, then removes those points. Answers -100 when the path or tolerance is unfit,
// otherwise 0, whether or not anything was removed.
int Cpline::form_long_line(double tol) {
    if (count() < 3 || sp < 1 || !(tol >= kNoDirection) || !all_finite()) return -100;
    const double lmin = std::max(theEngine.m_long_line_min, 10 * tol);
    const double max_turn = theEngine.m_long_line_angle;
    auto dir_deg = [&](int from, int to, int from2, int to2) {
        const std::vector<Cpt>& v = points;
        return std::fabs(rad_to_deg(vec_angle_between(v[to].x - v[from].x, v[to].y - v[from].y,
                                                      v[to2].x - v[from2].x, v[to2].y - v[from2].y)));
    };
    for (int i = 0; i < count() - 2; ++i) {
        const int n = count();
        std::vector<Cpt>& v = points;
        if ((i > 0 && is_arc_end(v[i])) || is_arc_end(v[i + 1])) continue;
        if (is_arc_end(v[i + 2])) continue;
        if (!(corner_angle_abs_deg(i) <= max_turn || seg_length(i + 1) <= lmin)) continue;
        bool marked = false;
        int fail = n;
        for (int j = i + 2; j < n; ++j) {
            // The chord grows only over straight segments: an arc between two points of a
            // straight run must keep its shape.
            if (is_arc_end(v[j])) {
                fail = j;
                break;
            }
            const double w = dist(v[i].x, v[i].y, v[j].x, v[j].y);
            // Longer chords get a little more room: at twice lmin the factor is 1.19, and from
            // about 2.86 times lmin it stays at 1.3.
            const double allow = w > lmin ? tol * std::min(std::pow(w / lmin, 0.25), 1.3) : tol;
            bool ok = true, real = false;
            for (int k = i + 1; k < j && ok; ++k) {
                double off = dist_point_seg(v[k].x, v[k].y, v[i].x, v[i].y, v[j].x, v[j].y);
                if (off < kOffChord) continue;
                if (off > allow) ok = false;
                else if (w > lmin) real = true;
            }
            if (!ok) {
                fail = j;
                break;
            }
            // Set only when a chord longer than lmin has a vertex visibly off it; a run already
            // straight is left as it is.
            if (real) marked = true;
        }
        int o = fail - 1;
        if (!marked || o <= i + 2) continue;
        // Draws the end back from o while the last leg bends too sharply to belong to the line. A
        // sharp bend right after the first leg gives up the whole chord from i.
        while (o > i + 1) {
            if (corner_angle_abs_deg(o - 1) > max_turn && seg_length_before(o - 1) > lmin) {
                --o;
            } else if (dir_deg(i + 1, o, i, i + 1) > max_turn && dist(v[i + 1].x, v[i + 1].y, v[o].x, v[o].y) > lmin) {
                marked = false;
                break;
            } else if (dir_deg(o - 1, o, i, o - 1) > max_turn && dist(v[o - 1].x, v[o - 1].y, v[i].x, v[i].y) > lmin) {
                --o;
            } else {
                break;
            }
        }
        if (marked && o > i + 2 && dist(v[i].x, v[i].y, v[o - 1].x, v[o - 1].y) > lmin)
            remove_points(i + 1, o - 1 - i);
    }
    return 0;
}

// Lengths are measured along the chords from point 0, arcs included. Answers 1 with the point set,
// or 0 with x and y untouched when s is negative or beyond the end by more than the tolerance.
int Cpline::point_at_length(double s, double* x, double* y) {
    double acc = 0;
    for (int k = 1; k < count(); ++k) {
        const Cpt &a = points[k - 1], &b = points[k];
        double len = dist(a.x, a.y, b.x, b.y);
        double before = acc;
        acc += len;
        if (std::fabs(acc - s) <= kLengthAtVertex) {
            *x = b.x, *y = b.y;
            return 1;
        }
        if (s >= before && s < acc) {
            double px = b.x, py = b.y;
            // The negative amount draws b back toward a: on a segment of 10 with s 3 along it, b
            // moves by -7.
            extend_point(a.x, a.y, px, py, (s - before) - len);
            *x = px, *y = py;
            return 1;
        }
    }
    return 0;
}

// Type 0 adds points to long straight segments and keeps the old vertices; type 10 replaces the
// path by dots spaced between its corners. Both answer 1 when refused.
int Cpline::insert_mid_points(double x, int type) {
    if (type == 10 ? sp != 1 : sp == 0) return 1;
    // A damaged settings file can hold a spacing of 0 or no number at all.
    if (!(x >= kMinSpacing) || !std::isfinite(x) || !all_finite()) return 1;
    if (type == 0) {
        std::vector<Cpt> out;
        out.reserve(points.size());
        bool changed = false;
        for (int i = 0; i < count(); ++i) {
            out.push_back(points[i]);
            if (i + 1 >= count() || is_arc_end(points[i + 1])) continue;  // arcs keep their shape
            const Cpt b = points[i + 1];
            Cpt from = points[i];
            double len = dist(from.x, from.y, b.x, b.y);
            // Stopping at 1.2 * x keeps the last gap above 0.2 * x. With x 2 a length of 5 gets
            // points at 2 and 4 and ends with a gap of 1.
            while (len > 1.2 * x) {
                double px = b.x, py = b.y;
                extend_point(from.x, from.y, px, py, x - len);
                from = Cpt(px, py);
                out.push_back(from);
                changed = true;
                len = dist(from.x, from.y, b.x, b.y);
            }
        }
        if (changed) {
            theEngine.begin_edit(1);
            points.swap(out);
            box_dirty = 1;
        }
        return 0;
    }
    if (type != 10) return 1;
    const int n = count();
    if (n < 2) return 0;
    std::vector<Cpt> dots{Cpt(points[0].x, points[0].y)};
    const double adjust = theEngine.m_dot_adjust_dist;
    for (int s = 0; s < n - 1;) {
        const int c = next_corner(s);
        if (c <= s) break;
        const double run = length_between(s, c);
        // A stretch this short gets no dots, and its corner is dropped too unless it is the end of
        // the path.
        if (run <= 1.5 * x) {
            if (c == n - 1) dots.emplace_back(points[c].x, points[c].y);
        } else {
            // The spacing is rounded to fit the stretch: a run of 10.4 with x 2 gives 5 steps of
            // 2.08. As the run exceeds 1.5 * x, there are at least two steps.
            const int steps = static_cast<int>(std::floor(run / x + 0.5));
            const double step = run / steps;
            const int ends = std::min(theEngine.m_dot_adjust_count, steps / 2);
            // The first steps grow by adjust and as many at the end shrink by it, so the sum stays
            // the run. With 5 steps of 2, adjust 0.5 and one end step, the dots fall at 2.5, 4.5,
            // 6.5 and 8.5, then the corner at 10. The 0.85 bound keeps the shortened steps above
            // zero.
            const bool adjusted = adjust < 0.85 * step && steps >= 2 * ends;
            const double base = length_to(s + 1);
            double along = 0;
            for (int j = 1; j < steps; ++j) {
                double st = step;
                if (adjusted && j <= ends) st += adjust;
                else if (adjusted && j > steps - ends) st -= adjust;
                along += st;
                double px, py;
                if (point_at_length(base + along, &px, &py)) dots.emplace_back(px, py);
            }
            dots.emplace_back(points[c].x, points[c].y);
        }
        s = c;
    }
    if (dots.size() > 1) {
        theEngine.begin_edit(1);
        points.swap(dots);
        box_dirty = 1;
    }
    return 0;
}

// The answers of the single paths are dropped here and in the steps below: a path that refuses
// does not stop the others, and the result is always 0.
int Cpiece::smooth_plines(int mode, int only_selected) {
    for (auto& pl : plines)
        if (!only_selected || pl->selected) pl->smooth(mode);
    return 0;
}

int Cpiece::form_arc(int only_selected, double tol) {
    for (auto& pl : plines)
        if (!only_selected || pl->selected) pl->form_arc(tol);
    return 0;
}

int Cpiece::form_long_line(int only_selected, double tol) {
    for (auto& pl : plines)
        if (!only_selected || pl->selected) pl->form_long_line(tol);
    return 0;
}

// Unlike the other steps this one takes no selection and runs over every path of the piece.
int Cpiece::insert_mid_points(double x, int type) {
    for (auto& pl : plines) pl->insert_mid_points(x, type);
    return 0;
}
