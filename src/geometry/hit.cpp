// Questions asked of one Cpline or Cpiece without changing it: hits, nearest vertex, boxes and
// rectangles, crossings, walks along the path and containment; plus clip_at_line, the one edit
// that follows from a crossing. Integer point-in-polygon goes through clip.h.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/clip.h"
#include "geometry/closed_test.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

namespace {

constexpr double kClipUnitsPerMm = 200;  // 0.005 mm: the grid hit tests have always used
// Polylines of more points than this ask first whether any edge of the outline meets their box.
constexpr int kSidedFrom = 4;
// Such a polyline's points are read this many apart, then the ones between.
constexpr int kSpreadReads = 8;
constexpr double kLevel = 3e-4;          // a segment rising less than this never crosses the ray
constexpr double kSharpTurn = 70;        // degrees: a walk does not run round a sharper corner

}  // namespace

int Cpline::hit_test(double x, double y, double tol, int segment_mode) {
    int n = count();
    if (n == 1 && points[0].dist(x, y) < tol) return 0;
    if (theEngine.m_has_arcs == 0) {  // arcs may bulge out of a stale box
        calc_box(0);
        if (x < min_x - tol || x > max_x + tol || y < min_y - tol || y > max_y + tol) return -1;
    }
    if (segment_mode == 0) {
        for (int i = 0; i < n; ++i) {
            double d = points[i].dist(x, y);
            if (d >= tol) continue;
            if (i == n - 1 || points[i + 1].dist(x, y) >= d) return i;
        }
        return -1;
    }
    if (n < 2) return -1;
    for (int k = 1; k < n; ++k) {
        const Cpt& a = points[k - 1];
        Cpt& b = points[k];
        bool hit = b.has_bulge() ? dist_point_arc(x, y, a.x, a.y, b.x, b.y, b.bulge) < tol
                                 : point_near_seg(x, y, a.x, a.y, b.x, b.y, tol) != 0;
        if (!hit) continue;
        double da = a.dist(x, y), db = b.dist(x, y);
        double len = dist(a.x, a.y, b.x, b.y);
        theEngine.m_hit_near_end = db < da ? 1 : 0;
        double hx = a.x, hy = a.y;
        if (da < tol) {
            theEngine.m_hit_along = 0;
        } else if (db < tol) {
            theEngine.m_hit_along = len;
            hx = b.x, hy = b.y;
        } else {
            theEngine.m_hit_along = len * da / (da + db);
            extend_point(b.x, b.y, hx, hy, -theEngine.m_hit_along);
        }
        theEngine.m_hit_x = hx;
        theEngine.m_hit_y = hy;
        return k;
    }
    return -1;
}

int Cpline::nearest_vertex(double x, double y, double reach, int& index, double& along) {
    calc_box(0);
    if (x < min_x - reach || x > max_x + reach || y < min_y - reach || y > max_y + reach) return 0;
    int n = count();
    int best = -1;
    double best_d = reach;
    for (int i = 0; i < n; ++i) {
        double d = points[i].dist(x, y);
        if (d < best_d) best = i, best_d = d;  // strictly nearer: the first wins ties
    }
    if (best >= 0) {
        index = best;
        along = 0;
        return 1;
    }
    for (int i = 0; i + 1 < n; ++i) {
        const Cpt& a = points[i];
        const Cpt& b = points[i + 1];
        if (x < std::min(a.x, b.x) - reach || x > std::max(a.x, b.x) + reach || y < std::min(a.y, b.y) - reach ||
            y > std::max(a.y, b.y) + reach)
            continue;
        double d = dist_point_seg(x, y, a.x, a.y, b.x, b.y);
        if (d < best_d) best = i, best_d = d;
    }
    if (best < 0) return 0;
    const Cpt& a = points[best];
    const Cpt& b = points[best + 1];
    double da = a.dist(x, y), db = b.dist(x, y);
    index = best;
    along = dist(a.x, a.y, b.x, b.y) * da / (da + db);
    return 1;
}

int Cpline::near_box(double x, double y, double margin) {
    calc_box(0);
    return point_in_box(x, y, min_x - margin, min_y - margin, max_x + margin, max_y + margin);
}

int Cpline::in_rect(double x1, double y1, double x2, double y2, int all) {
    int n = count();
    if (all) {
        for (int k = 0; k < n; ++k) {
            if (k == 0) points[0].bulge = 0;
            if (k > 0 && points[k].has_bulge()) {
                if (!arc_segment_in_rect(k, x1, y1, x2, y2)) return 0;
            } else if (!point_in_box(points[k].x, points[k].y, x1, y1, x2, y2)) {
                return 0;
            }
        }
        return 1;
    }
    for (int k = 0; k < n; ++k) {
        const Cpt& b = points[k];
        if (point_in_box(b.x, b.y, x1, y1, x2, y2)) return 1;
        if (k == 0) continue;
        if (points[k].has_bulge()) {
            if (arc_segment_hits_rect(k, x1, y1, x2, y2)) return 1;
            continue;
        }
        const Cpt& a = points[k - 1];
        if (seg_cross(a.x, a.y, b.x, b.y, x1, y1, x1, y2) || seg_cross(a.x, a.y, b.x, b.y, x2, y1, x2, y2) ||
            seg_cross(a.x, a.y, b.x, b.y, x1, y1, x2, y1) || seg_cross(a.x, a.y, b.x, b.y, x1, y2, x2, y2))
            return 1;
    }
    return 0;
}

int Cpline::arc_segment_in_rect(int k, double x1, double y1, double x2, double y2) {
    if (k < 1 || k >= count()) return 0;
    const Cpt& a = points[k - 1];
    const Cpt& b = points[k];
    return arc_in_box(a.x, a.y, b.x, b.y, b.bulge, x1, y1, x2, y2);
}

int Cpline::arc_segment_hits_rect(int k, double x1, double y1, double x2, double y2) {
    double cx, cy, r, sweep;
    if (arc_of_segment(k, &cx, &cy, &r, &sweep)) return 0;
    double start = vec_angle(points[k - 1].x - cx, points[k - 1].y - cy);
    return arc_hits_hseg(cx, cy, r, start, sweep, y1, x1, x2) || arc_hits_hseg(cx, cy, r, start, sweep, y2, x1, x2) ||
                   arc_hits_vseg(cx, cy, r, start, sweep, x1, y1, y2) || arc_hits_vseg(cx, cy, r, start, sweep, x2, y1, y2)
               ? 1
               : 0;
}

double Cpline::distance_to(double x, double y, int mode) {
    int n = count();
    if (mode == 0) {
        double best = 888888888.0;
        for (int k = 1; k < n; ++k) {
            const Cpt& a = points[k - 1];
            Cpt& b = points[k];
            double d = b.has_bulge() ? dist_point_arc(x, y, a.x, a.y, b.x, b.y, b.bulge)
                                     : dist_point_seg(x, y, a.x, a.y, b.x, b.y);
            best = std::min(best, d);
        }
        return best;
    }
    if (mode == 1) {
        double worst = 0;
        for (int k = 1; k < n; ++k)
            worst = std::max(worst, dist_point_seg(x, y, points[k - 1].x, points[k - 1].y, points[k].x, points[k].y));
        return worst;
    }
    return 0;
}

namespace {

// The end index of the first (or last) segment k of pl that the test accepts; 0 for none.
template <class Test>
int find_segment(const Cpline& pl, int first, Test test) {
    int found = 0;
    for (int k = 1; k < pl.count(); ++k) {
        if (!test(k, pl.points[k - 1], pl.points[k])) continue;
        found = k;
        if (first) break;
    }
    return found;
}

}  // namespace

int Cpline::segment_hits_line(double x1, double y1, double x2, double y2, int first) {
    return find_segment(*this, first, [&](int, const Cpt& a, const Cpt& b) {
        return seg_line_cross(x1, y1, x2, y2, a.x, a.y, b.x, b.y) != 0;
    });
}

int Cpline::segment_touches(double x1, double y1, double x2, double y2, int first) {
    return find_segment(*this, first, [&](int, const Cpt& a, const Cpt& b) {
        return seg_touch(a.x, a.y, b.x, b.y, x1, y1, x2, y2) != 0;
    });
}

// A path that merely starts or ends on the line does not cross it.
int Cpline::first_crossing(double x1, double y1, double x2, double y2, int first) {
    const int n = count();
    return find_segment(*this, first, [&](int k, const Cpt& a, const Cpt& b) {
        if (!seg_cross(a.x, a.y, b.x, b.y, x1, y1, x2, y2)) return false;
        if (k == 1 && dist_point_seg(a.x, a.y, x1, y1, x2, y2) < kNoDirection) return false;
        if (k == n - 1 && dist_point_seg(b.x, b.y, x1, y1, x2, y2) < kNoDirection) return false;
        return true;
    });
}

int Cpline::segment_hits_pline(Cpline& other, int first, int other_first, int* other_index) {
    return find_segment(*this, first, [&](int, const Cpt& a, const Cpt& b) {
        int j = other.segment_touches(a.x, a.y, b.x, b.y, other_first);
        if (j != 0 && other_index) *other_index = j;
        return j != 0;
    });
}

int Cpline::clip_at_line(int keep_after, double x1, double y1, double x2, double y2, int search) {
    if (count() < 2) return 0;
    smash_arcs(0);
    theEngine.begin_edit(1);
    int k = search ? first_crossing(x1, y1, x2, y2, 0) : 0;
    int n = count();
    if (keep_after) {
        if (k > 1) remove_points(0, k - 1);
        if (count() >= 2) line_cross(points[1].x, points[1].y, points[0].x, points[0].y, x1, y1, x2, y2);
    } else {
        if (k > 0 && k < n - 1) truncate_from(k + 1);
        n = count();
        if (n >= 2) line_cross(points[n - 2].x, points[n - 2].y, points[n - 1].x, points[n - 1].y, x1, y1, x2, y2);
    }
    box_dirty = 1;
    return 1;
}

int Cpline::next_corner(int start) {
    int n = count();
    for (int i = start + 1; i < n - 1; ++i)
        if (corner_angle_abs_deg(i) > theEngine.m_up_angle) return i;
    return n - 1;
}

int Cpline::walk_forward(double d, int i, double s, int& index, double& offset) {
    int n = count();
    double rest = seg_length(i) - s;
    if (d <= rest) {
        index = i, offset = s + d;
        return 0;
    }
    if (i >= n - 1) return 1;
    while (d > rest) {
        if (++i > n - 1) return 1;
        if (corner_angle_abs_deg(i) > kSharpTurn) return 1;
        rest += seg_length(i);
    }
    index = i, offset = d - (rest - seg_length(i));
    return 0;
}

int Cpline::walk_backward(double d, int i, double s, int& index, double& offset) {
    if (d <= s) {
        index = i, offset = s - d;
        return 0;
    }
    if (i < 1) return 1;
    while (d > s) {
        int j = i - 1;
        if (j < 0) return 1;
        if (corner_angle_abs_deg(i) > kSharpTurn) return 1;
        s += seg_length(j);
        i = j;
    }
    index = i, offset = s - d;
    return 0;
}

int Cpline::contains(Cpline& other) {
    OutlineContains test(*this);
    if (!test.closed()) return 0;
    other.calc_box(0);
    return test.contains(other);
}

OutlineContains::OutlineContains(Cpline& outline)
    : outline_(outline), closed_(outline.is_closed(1) != 0), near_(theEngine.m_near_dist) {
    if (closed_) outline.calc_box(0);
    keep_box();
}

OutlineContains::OutlineContains(const Cpline& outline, double near)
    : outline_(outline), closed_(closes(outline, 1) != 0), near_(near) {
    keep_box();
}

void OutlineContains::keep_box() {
    const Cpline& o = outline_;
    const double m = near_;
    grown_[0] = o.min_x - m, grown_[1] = o.min_y - m, grown_[2] = o.max_x + m, grown_[3] = o.max_y + m;
}

OutlineContains::~OutlineContains() = default;

int OutlineContains::contains_at(const double box[4], int count, double mx, double my) {
    if (!closed_) return 0;
    if (grown_[0] > box[0] || grown_[1] > box[1] || box[2] > grown_[2] || box[3] > grown_[3]) return 0;
    if (count == 0) return 0;
    if (count == 1) return 1;
    if (!grid_) grid_.emplace(outline_.points, kClipUnitsPerMm);
    if (grid_->locate(mx, my) == 0) return 0;
    // A polyline whose box no outline edge meets lies wholly on one side: its first point
    // answers for all (a box holds its points, and their middles).
    if (count > kSidedFrom && grid_->one_answer_in(box[0], box[1], box[2], box[3])) return 1;
    return count == 2 ? 1 : -1;
}

int OutlineContains::contains(const Cpline& other) {
    const int n = other.count();
    const double box[4] = {other.min_x, other.min_y, other.max_x, other.max_y};
    const double mx = n < 2 ? 0 : (other.points[0].x + other.points[1].x) / 2;
    const double my = n < 2 ? 0 : (other.points[0].y + other.points[1].y) / 2;
    if (const int known = contains_at(box, n, mx, my); known >= 0) return known;
    return middles_inside(other);
}

int OutlineContains::middles_inside(const Cpline& other, const SegmentRun* runs) {
    const int n = other.count();
    const std::vector<Cpt>& pts = other.points;
    const auto inside = [&](int k) {
        return grid_->locate((pts[k - 1].x + pts[k].x) / 2, (pts[k - 1].y + pts[k].y) / 2) != 0;
    };
    if (n <= kSidedFrom) {
        for (int k = 1; k < n; ++k)
            if (!inside(k)) return 0;
        return 1;
    }
    std::vector<SegmentRun> own;
    if (!runs) {
        segment_runs(other, own);
        runs = own.data();
    }
    // Every segment's middle must lie inside, in whatever order they are read: the first of
    // each run across the whole polyline first, so that one lying half outside is answered
    // after a few points. A run whose box no outline edge meets has one answer for all its
    // middles (they lie in that box), which its first has given.
    const int count = (n - 2) / kSpreadReads + 1;
    for (int r = 0; r < count; ++r)
        if (grid_->locate(runs[r].mx, runs[r].my) == 0) return 0;
    for (int r = 0; r < count; ++r) {
        const int first = 1 + r * kSpreadReads, last = std::min(n - 1, first + kSpreadReads - 1);
        const SegmentRun& run = runs[r];
        if (last == first || grid_->one_answer_in(run.x0, run.y0, run.x1, run.y1)) continue;
        for (int k = first + 1; k <= last; ++k)
            if (!inside(k)) return 0;
    }
    return 1;
}

void segment_runs(const Cpline& pl, std::vector<SegmentRun>& out) {
    const int n = pl.count();
    if (n <= kSidedFrom) return;
    const std::vector<Cpt>& pts = pl.points;
    for (int first = 1; first < n; first += kSpreadReads) {
        const int last = std::min(n - 1, first + kSpreadReads - 1);
        SegmentRun run{pts[first - 1].x, pts[first - 1].y, pts[first - 1].x, pts[first - 1].y,
                       (pts[first - 1].x + pts[first].x) / 2, (pts[first - 1].y + pts[first].y) / 2};
        bool numbers = true;  // a box would pass a NaN over
        for (int k = first - 1; k <= last; ++k) {
            numbers = numbers && !std::isnan(pts[k].x) && !std::isnan(pts[k].y);
            run.x0 = std::min(run.x0, pts[k].x), run.x1 = std::max(run.x1, pts[k].x);
            run.y0 = std::min(run.y0, pts[k].y), run.y1 = std::max(run.y1, pts[k].y);
        }
        if (!numbers) run.x0 = run.y0 = run.x1 = run.y1 = std::nan("");
        out.push_back(run);
    }
}

// A crossing count along a ray toward +x; a point on or next to the outline counts as inside.
int Cpline::contains_point(double x, double y) {
    if (!is_closed(1)) return 0;
    const int n = count();
    int inside = 0;
    for (int k = 1; k < n; ++k) {
        const Cpt& p = points[k - 1];
        const Cpt& q = points[k];
        if (std::fabs(p.x - x) + std::fabs(p.y - y) < kCloseGap) return 1;
        if (point_near_seg(x, y, p.x, p.y, q.x, q.y, kCloseGap)) return 1;
        if (x > p.x && x > q.x) continue;
        if (std::fabs(y - p.y) < kNoDirection) continue;  // counted at the segment that ends there
        if (std::fabs(y - q.y) < kNoDirection) {
            // The ray passes through Q: it crosses only when the path goes on to the other side.
            int j = k + 1 >= n ? 1 : k + 1;
            if (std::fabs(q.y - points[j].y) < kNoDirection) j = j + 1 >= n ? 1 : j + 1;
            if (q.x >= x && (points[j].y - y) * (y - p.y) > 0) inside ^= 1;
            continue;
        }
        if ((y > p.y && y > q.y) || (y < p.y && y < q.y)) continue;
        if (std::fabs(q.y - p.y) < kLevel) continue;
        if (x <= p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x)) inside ^= 1;
    }
    return inside;
}

int Cpline::point_in_polygon(double x, double y) {
    if (!is_closed(1)) return 0;
    return point_in_polygon_settled(*this, x, y);
}

int point_in_polygon_settled(const Cpline& pl, double x, double y) {
    if (!closes(pl, 1)) return 0;
    int answer = 0;
    clip_point_in_polygon(pl.points, x, y, kClipUnitsPerMm, &answer);
    return answer;
}

int Cpiece::is_on_screen() {
    const Cengine& e = theEngine;
    auto sx = [&](double x) { return (x - e.m_view_org_x) * e.m_view_scale + e.m_view_off_x; };
    auto sy = [&](double y) { return -((y - e.m_view_org_y) * e.m_view_scale + e.m_view_off_y); };
    if (sx(max_x) < 0 || sy(min_y) < 0 || sx(min_x) > e.m_view_width || sy(max_y) > e.m_view_height) return 0;
    return 1;
}

int Cpiece::hit_test(double x, double y, double tol) {
    for (auto& p : plines)
        if (p->hit_test(x, y, tol, 1) >= 1) return 1;
    return 0;
}

int Cpiece::in_rect(double x1, double y1, double x2, double y2, int all) {
    for (auto& p : plines) {
        int in = p->in_rect(x1, y1, x2, y2, all);
        if (all && !in) return 0;
        if (!all && in) return 1;
    }
    return all ? 1 : 0;
}

// The last containing polyline decides: a hole (winding against the outline) makes the point
// outside, an island inside a hole makes it inside again.
int Cpiece::contains_point(double x, double y) {
    if (plines.empty()) return 0;
    int d0 = plines[0]->direction();
    int result = 0;
    for (size_t i = 0; i < plines.size(); ++i)
        if (plines[i]->point_in_polygon(x, y) != 0) result = i == 0 || plines[i]->direction() == d0 ? 1 : 0;
    return result;
}
