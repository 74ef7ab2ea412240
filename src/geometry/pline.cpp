// Cpline: construction, vertex editing, setters, the closed test, box, turning angles and the
// measures built on them, reversing and moving the start. Every change opens an edit first.
#include "geometry/pline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/closed_test.h"
#include "geometry/corner_sum.h"
#include "geometry/point_budget.h"

namespace {

bool valid_index(int i, int n) { return i >= 0 && i < n; }

// A stored vertex keeps a tiny bulge as given; only the has-arcs test looks through a copy.
void note_arc(Cpt p) {
    if (p.has_bulge()) theEngine.note_arcs();
}

}  // namespace

Cpline::Cpline(const Cpline& o)
    : selected(o.selected), sp(o.sp), points(o.points), sort_key(o.sort_key), tag(o.tag) {
    calc_box(1);
}

Cpline& Cpline::operator=(const Cpline& o) {
    if (this == &o) return *this;
    points = o.points;
    selected = o.selected;
    sp = o.sp;
    sort_key = o.sort_key;
    tag = o.tag;
    calc_box(1);
    return *this;
}

// Destroying a polyline, even a temporary one, counts as a change to the drawing; not while a
// read that ran out of memory unwinds: it is refused and gives the undo ring back as it was, and
// a snapshot taken now would ask for memory inside a destructor.
Cpline::~Cpline() {
    if (std::uncaught_exceptions() == 0) theEngine.begin_edit(1);
}

int Cpline::add_point(double x, double y) { return add_pt(Cpt(x, y)); }

int Cpline::add_arc_point(double x, double y, double bulge) { return add_pt(Cpt(x, y, bulge)); }

int Cpline::add_pt(const Cpt& ref) {
    const Cpt p = ref;  // ref may be one of our own vertices, which the push can move
    // A read past its point budget adds no more: it is refused as too large when it ends.
    if (!vorn::room_for(points.size() + 1)) return 1;
    theEngine.begin_edit(1);
    points.push_back(p);
    box_dirty = 1;
    note_arc(p);
    return 0;
}

int Cpline::insert_point(int index, double x, double y) { return insert_pt(index, Cpt(x, y)); }

int Cpline::insert_pt(int index, const Cpt& ref) {
    const Cpt p = ref;  // ref may be one of our own vertices, which the insert can move
    if (index < 0 || index > count()) return 1;
    theEngine.begin_edit(1);
    points.insert(points.begin() + index, p);
    box_dirty = 1;
    note_arc(p);
    return 0;
}

int Cpline::split_segment(int index, double t) {
    if (index < 1 || index >= count() || !(t > 0 && t < 1)) return 1;
    const Cpt a = points[index - 1];
    const Cpt b = points[index];
    Cpt m(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
    double cx, cy, sweep;
    double bulge_a = 0, bulge_b = b.bulge;
    if (is_arc_segment(index) && !bulge_to_arc(a.x, a.y, b.x, b.y, b.bulge, &cx, &cy, nullptr, &sweep)) {
        m.x = a.x, m.y = a.y;
        rotate_point(m.x, m.y, cx, cy, sweep * t);
        bulge_a = std::tan(sweep * t / 4);
        bulge_b = std::tan(sweep * (1 - t) / 4);
    }
    m.bulge = bulge_a;
    theEngine.begin_edit(1);
    points[index].bulge = bulge_b;
    points.insert(points.begin() + index, m);
    box_dirty = 1;
    return 0;
}

int Cpline::set_point(int index, double x, double y) { return set_pt(index, Cpt(x, y)); }

int Cpline::set_pt(int index, const Cpt& p) {
    if (!valid_index(index, count())) return 1;
    theEngine.begin_edit(1);
    points[index] = p;
    box_dirty = 1;
    note_arc(p);
    return 0;
}

int Cpline::set_point_xy(int index, double x, double y) {
    if (!valid_index(index, count())) return 1;
    theEngine.begin_edit(1);
    points[index].x = x;
    points[index].y = y;
    box_dirty = 1;
    return 0;
}

int Cpline::set_point_flag(int index, int flag) {
    if (!valid_index(index, count()) || points[index].flag == flag) return 1;
    theEngine.begin_edit(1);
    points[index].flag = flag;
    return 0;
}

int Cpline::set_bulge(int index, double bulge) {
    if (!valid_index(index, count()) || points[index].bulge == bulge) return 1;  // exact: unchanged value
    theEngine.begin_edit(410);
    points[index].bulge = bulge;
    if (std::fabs(bulge) > kStraightBulge) theEngine.note_arcs();
    return 0;
}

int Cpline::remove_points(int index, int n) {
    if (n < 1 || !valid_index(index, count())) return 1;
    theEngine.begin_edit(1);
    int end = std::min(count(), index + n);
    points.erase(points.begin() + index, points.begin() + end);
    box_dirty = 1;
    return 0;
}

int Cpline::truncate_from(int index) {
    if (!valid_index(index, count())) return 1;
    theEngine.begin_edit(1);
    points.erase(points.begin() + index, points.end());
    box_dirty = 1;
    return 0;
}

int Cpline::truncate_to(int index) {
    if (!valid_index(index, count())) return 1;
    theEngine.begin_edit(1);
    points.erase(points.begin(), points.begin() + index + 1);
    box_dirty = 1;
    return 0;
}

int Cpline::clear() {
    theEngine.begin_edit(1);
    points.clear();
    calc_box(1);
    return 0;
}

int Cpline::clear_point_flags() {
    for (Cpt& p : points) p.flag = 0;
    return 1;
}

int Cpline::append(const Cpline& o) {
    if (&o == this) return 1;
    theEngine.begin_edit(1);
    points.insert(points.end(), o.points.begin(), o.points.end());
    box_dirty = 1;
    return 0;
}

int Cpline::set_selected(int s) {
    if (selected == s) return 1;
    theEngine.begin_edit(kEditSelectionOnly);
    selected = s;
    return 0;
}

int Cpline::toggle_selected() {
    theEngine.begin_edit(kEditSelectionOnly);
    selected = 1 - selected;
    return 0;
}

// Pens 0..19 exist (12..19 only from the selection commands); anything else is refused rather
// than stored, so a bad pen can never reach a machine.
int Cpline::set_sp(int pen) {
    if (pen == sp || pen < 0 || pen > 19) return 1;
    theEngine.begin_edit(1);
    sp = pen;
    return 0;
}

int Cpline::set_sort_key(int key) {
    if (sort_key == key) return 1;
    theEngine.begin_edit(1);
    sort_key = key;
    return 0;
}

// The snap moves the last vertex only within the closing tolerance: no edit, box kept.
void Cpline::snap_last_to_first() {
    points[0].bulge = 0;
    points.back().x = points[0].x;
    points.back().y = points[0].y;
}

namespace {

// The sum of the coordinate differences, not the Euclidean gap: files rely on this test.
bool ends_meet(const std::vector<Cpt>& p, int lenient) {
    const double gap = std::fabs(p.front().x - p.back().x) + std::fabs(p.front().y - p.back().y);
    return gap < kCloseGap || (lenient && gap < kCloseGapLenient);
}

}  // namespace

int Cpline::is_closed(int lenient) {
    if (!closes(*this, lenient)) return 0;
    points.back().has_bulge();  // a bulge too small to matter is stored back as +0
    snap_last_to_first();
    return 1;
}

int closes(const Cpline& pl, int lenient) {
    const std::vector<Cpt>& points = pl.points;
    return pl.count() >= 3 && ends_meet(points, lenient) && !(std::fabs(points.back().bulge) > kStraightBulge);
}

bool closed_test_writes(const Cpline& pl, int lenient) {
    const std::vector<Cpt>& points = pl.points;
    if (pl.count() < 3 || !ends_meet(points, lenient)) return false;
    const Cpt& a = points.front();
    const Cpt& b = points.back();
    if (std::fabs(b.bulge) > kStraightBulge) return false;  // an arc: not closed, nothing stored
    if (!b.plainly_straight()) return true;                  // has_bulge stores it back as +0
    auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
    return !a.plainly_straight() || bits(b.x) != bits(a.x) || bits(b.y) != bits(a.y);
}

int Cpline::is_arc_segment(int index) {
    if (!valid_index(index, count())) return 0;
    if (index == 0) {
        points[0].bulge = 0;
        return 0;
    }
    return points[index].has_bulge();
}

int Cpline::arc_of_segment(int index, double* cx, double* cy, double* radius, double* sweep) {
    if (index < 1 || index >= count() || !points[index].has_bulge()) return 1;
    const Cpt& a = points[index - 1];
    const Cpt& b = points[index];
    bulge_to_arc(a.x, a.y, b.x, b.y, b.bulge, cx, cy, radius, sweep);
    return 0;
}

// Every step asks this of every polyline, so it runs without a branch per vertex: a number is
// not finite exactly when its exponent bits are all set, and a block's are gathered by OR.
int Cpline::all_finite() const {
    constexpr uint64_t kExponent = 0x7ff0000000000000;
    auto unfinite = [](double v) { return (std::bit_cast<uint64_t>(v) & kExponent) == kExponent; };
    const Cpt* p = points.data();
    const size_t n = points.size();
    for (size_t at = 0; at < n;) {
        const size_t end = std::min(n, at + 64);
        bool bad = false;
        for (; at < end; ++at) bad |= unfinite(p[at].x) | unfinite(p[at].y) | unfinite(p[at].bulge);
        if (bad) return 0;
    }
    return 1;
}

int Cpline::count_arcs() {
    if (points.empty()) return 0;
    points[0].bulge = 0;
    int arcs = 0;
    for (size_t i = 1; i < points.size(); ++i)
        if (!points[i].plainly_straight()) arcs += points[i].has_bulge();
    return arcs;
}

int Cpline::calc_box(int force) {
    if (!force && !box_dirty) return 1;
    min_x = min_y = kBoxStart, max_x = max_y = -kBoxStart;
    if (!points.empty()) {
        Cpt& p = points[0];
        if (!p.plainly_straight()) p.bulge = 0;  // written only to change it: boxing only reads the points
        min_x = std::min(min_x, p.x), min_y = std::min(min_y, p.y);
        max_x = std::max(max_x, p.x), max_y = std::max(max_y, p.y);
    }
    grow_box(1);
    return 0;
}

void Cpline::grow_box(int from) {
    // The box grows in locals, which the points cannot alias, and plainly straight vertices skip
    // the arc test: a drawing of a million vertices is boxed at memory speed.
    double bx0 = min_x, by0 = min_y, bx1 = max_x, by1 = max_y;
    const int n = count();
    for (int i = std::max(from, 1); i < n; ++i) {
        Cpt& b = points[i];
        if (!b.plainly_straight() && b.has_bulge()) {
            const Cpt& a = points[i - 1];
            double x0, y0, x1, y1;
            bulge_arc_box(a.x, a.y, b.x, b.y, b.bulge, x0, y0, x1, y1);
            bx0 = std::min(bx0, x0), by0 = std::min(by0, y0);
            bx1 = std::max(bx1, x1), by1 = std::max(by1, y1);
        } else {
            bx0 = std::min(bx0, b.x), by0 = std::min(by0, b.y);
            bx1 = std::max(bx1, b.x), by1 = std::max(by1, b.y);
        }
    }
    min_x = bx0, min_y = by0, max_x = bx1, max_y = by1;
    box_dirty = 0;
}

double Cpline::vertex_angle(int i) {
    int n = count();
    if (n < 3 || !valid_index(i, n)) return NO_ANGLE;
    int prev = i - 1, next = i + 1;
    bool arc_in, arc_out;
    double b_in = points[i].bulge;
    if (i == 0 || i == n - 1) {
        if (!is_closed(1)) return NO_ANGLE;
        prev = n - 2;
        next = 1;
        if (i == 0) {
            b_in = points[n - 1].bulge;
            arc_in = is_arc_segment(0);
            arc_out = is_arc_segment(1);
        } else {
            arc_in = is_arc_segment(n - 1);
            arc_out = points[1].has_bulge();
        }
    } else {
        arc_in = is_arc_segment(i);
        arc_out = is_arc_segment(i + 1);
    }
    const Cpt& v = points[i];
    double px = points[prev].x, py = points[prev].y;
    double nx = points[next].x, ny = points[next].y;
    if (arc_in || arc_out) {
        // Turn between the tangents: each neighbour swings about the vertex by half its sweep.
        rotate_point(px, py, v.x, v.y, 2 * std::atan(b_in));
        rotate_point(nx, ny, v.x, v.y, -2 * std::atan(points[next].bulge));
    }
    return vec_angle_between(v.x - px, v.y - py, nx - v.x, ny - v.y);
}

double Cpline::corner_angle_deg(int index) {
    double a = vertex_angle(index);
    return is_no_angle(a) ? 0 : rad_to_deg(a);
}

double Cpline::corner_angle_abs_deg(int index) { return std::fabs(corner_angle_deg(index)); }

// The turning of the corners plus the sweep of every arc segment: a shape made only of
// tangent arcs turns at no corner, yet clearly has a direction.
int Cpline::direction() {
    int n = count();
    if (n <= 2) return 0;
    CornerSum corners;
    for (const Cpt& p : points) {
        corners.add(p);
        if (!corners.straight()) break;
    }
    if (corners.straight()) return CornerSum::winding(corners.sum());
    double sum = 0;
    for (int i = 1; i <= n - 2; ++i) sum += corner_angle_deg(i);
    for (int i = 1; i < n; ++i)
        if (points[i].has_bulge()) sum += rad_to_deg(4 * std::atan(points[i].bulge));
    return CornerSum::winding(sum);
}

// Measuring and writing must neither change the drawing nor open an edit, so they flatten a copy.
std::vector<Cpt> Cpline::flattened(const std::vector<Cpt>& pts) {
    std::vector<Cpt> out;
    if (pts.empty()) return out;
    out.reserve(pts.size());
    out.emplace_back(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) {
        Cpt v = pts[i];
        if (v.has_bulge()) {
            const Cpt s = out.back();  // the arc starts at the vertex before, already in place
            double cx, cy, sweep;
            bulge_to_arc(s.x, s.y, v.x, v.y, v.bulge, &cx, &cy, nullptr, &sweep);
            Cpline::arc_points(cx, cy, s.x, s.y, sweep, out);
            v.bulge = 0;
        }
        out.push_back(v);
    }
    return out;
}

double Cpline::area() const {
    if (count() < 4) return 0;
    std::vector<Cpt> pts = flattened(points);
    double sum = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        const Cpt& a = pts[i];
        const Cpt& b = pts[(i + 1) % pts.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum / 2;
}

double Cpline::length() const { return length_to(count()); }

// A sum of sides never falls as a side is added, however it rounds: once it reaches d the
// whole does too, and a sum that is no number compares as the whole would.
bool Cpline::shorter_than(double d) const {
    double len = 0;
    for (int i = 1; i < count(); ++i) {
        len += dist(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        if (len >= d) return false;
    }
    return len < d;
}

double Cpline::length_to(int n) const {
    n = std::min(n, count());
    double len = 0;
    for (int i = 1; i < n; ++i) len += dist(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    return len;
}

double Cpline::length_between(int a, int b) {
    if (b >= count() || a < 0 || a >= b) return 0;
    double len = 0;
    for (int k = a + 1; k <= b; ++k) len += seg_length_before(k);
    return len;
}

double Cpline::seg_length(int index) {
    int n = count();
    if (n <= 1 || !valid_index(index, n)) return 0;
    if (index == n - 1) {
        if (!is_closed(1)) return 0;
        return dist(points[n - 1].x, points[n - 1].y, points[1].x, points[1].y);  // the first side again
    }
    return dist(points[index].x, points[index].y, points[index + 1].x, points[index + 1].y);
}

double Cpline::seg_length_before(int index) {
    int n = count();
    if (n <= 1 || !valid_index(index, n)) return 0;
    if (index == 0) {
        if (!is_closed(1)) return 0;
        return dist(points[n - 2].x, points[n - 2].y, points[0].x, points[0].y);
    }
    return dist(points[index - 1].x, points[index - 1].y, points[index].x, points[index].y);
}

double Cpline::gap_length() const {
    if (count() < 2) return 0;
    return dist(points.back().x, points.back().y, points[0].x, points[0].y);
}

double Cpline::span(int mode) {
    calc_box(1);
    double w = max_x - min_x, h = max_y - min_y;
    return mode == 0 ? std::max(w, h) : std::min(w, h);
}

int Cpline::set_close(double max_gap) {
    int n = count();
    if (n < 2) return 0;
    double d = dist(points[0].x, points[0].y, points[n - 1].x, points[n - 1].y);
    if (d < theEngine.m_near_dist && !points[n - 1].has_bulge()) {
        points[0].bulge = 0;
        points[n - 1] = points[0];
        return 0;
    }
    if (max_gap < kNoDirection || max_gap >= d) {
        Cpt first = points[0];
        add_pt(first);
    }
    return 0;
}

int Cpline::reverse() {
    theEngine.begin_edit(1);
    std::vector<Cpt> old;
    old.swap(points);
    int n = static_cast<int>(old.size());
    points.reserve(old.size());  // sorts reverse many polylines: one allocation each
    for (int i = n - 1; i >= 0; --i) {
        // The arc that ran from i to i+1 now ends at i and turns the other way. Subtracted from
        // +0, not negated: a straight segment stays +0 (a negated +0 is -0, which a copy, whose
        // box measuring cleans bulges, would no longer equal).
        double b = i == n - 1 ? 0 : 0.0 - old[i + 1].bulge;
        add_pt(Cpt(old[i].x, old[i].y, b));
    }
    box_dirty = 1;
    return 0;
}

int Cpline::rotate_start(int k) {
    if (!is_closed(0) || k == 0 || k >= count() - 1) return 1;
    if (k < 0) return 0;
    for (int j = 1; j <= k; ++j) {
        Cpt p = points[j];
        add_pt(p);
    }
    theEngine.begin_edit(1);
    points.erase(points.begin(), points.begin() + k);
    box_dirty = 1;
    return 0;
}
