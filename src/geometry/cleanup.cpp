// Near-point and mid-point removal on one Cpline. Both walk the vertex array once and compact
// it in place (kept vertices below a write index, unread ones from a read index on), so a
// path of a million vertices costs one pass, not one array shift per removed vertex.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/collapse.h"
#include "geometry/geom.h"
#include "geometry/pline.h"

namespace {

constexpr double kOnChord = 0.00033;  // a middle vertex this near the chord always goes
// The cosine of an angle of at most 0.28 (16 degrees) by its series to the 12th power: the
// terms left off are below 1e-18.
double small_angle_cos(double t) {
    const double u = t * t;
    return 1 - u / 2 * (1 - u / 12 * (1 - u / 30 * (1 - u / 56 * (1 - u / 90 * (1 - u / 132)))));
}

// The turn at v between prev and next, the tangents of arc segments swung in as
// Cpline::vertex_angle does for an inner vertex.
double turn(const Cpt& prev, Cpt& v, Cpt& next) {
    double b_in = v.bulge;
    bool arcs = v.has_bulge() | next.has_bulge();
    double px = prev.x, py = prev.y, nx = next.x, ny = next.y;
    if (arcs) {
        rotate_point(px, py, v.x, v.y, 2 * std::atan(b_in));
        rotate_point(nx, ny, v.x, v.y, -2 * std::atan(next.bulge));
    }
    return vec_angle_between(v.x - px, v.y - py, nx - v.x, ny - v.y);
}

// The turn at the last vertex of a path whose kept vertices are v[0..w) and whose last vertex
// is last: it has one only when the path closes (lenient test, which snaps the end).
double turn_at_end(std::vector<Cpt>& v, size_t w, Cpt& last) {
    if (w < 2) return NO_ANGLE;
    double gap = std::fabs(v[0].x - last.x) + std::fabs(v[0].y - last.y);
    if (gap >= kCloseGapLenient || last.has_bulge()) return NO_ANGLE;
    v[0].bulge = 0;
    last.x = v[0].x, last.y = v[0].y;
    return turn(v[w - 1], last, v[1]);
}

// An arc whose start vertex goes would span the longer segment before it: a 0.02 mm fillet
// would become a quarter circle over a whole edge. Such a short arc becomes its chord.
void straighten_short_arc(const Cpt& from, Cpt& arc_end, double d) {
    if (!arc_end.has_bulge()) return;
    double chord = dist(from.x, from.y, arc_end.x, arc_end.y);
    if (chord < d || chord <= kCollapsed) arc_end.bulge = 0;
}

bool mid_passes(const Cpt& a, const Cpt& m, const Cpt& e, double eff, double near2) {
    double w = dist_point_seg(m.x, m.y, a.x, a.y, e.x, e.y);
    if (w < kOnChord) return true;
    if (w > eff) return false;
    if (w <= eff / 4) return true;  // the bend below shrinks the tolerance at most four-fold
    // At a bend between long legs the vertex is a real corner: the tolerance shrinks.
    double c = 1;
    const double la = dist(a.x, a.y, m.x, m.y), lb = dist(m.x, m.y, e.x, e.y);
    if (la + lb > near2) {
        // The vertex passes when its bend is at most the angle whose tolerance is w, which is
        // compared as a cosine, not taken by acos. Within 1e-12 of that cosine (a thousand times
        // the rounding of both ways) the bend is measured as below, so the answer is always the
        // angle's.
        if (la >= kNoDirection && lb >= kNoDirection) {
            const double cs = vec_turn_cos(m.x - a.x, m.y - a.y, e.x - m.x, e.y - m.y, la, lb);
            const double q = eff / w, bound = small_angle_cos(q * q * kPi / 180);
            if (cs > bound + 1e-12) return true;
            if (cs < bound - 1e-12) return false;
        }
        double k = std::fabs(rad_to_deg(vec_angle_between(m.x - a.x, m.y - a.y, e.x - m.x, e.y - m.y)));
        if (k > 1) c = std::min(std::sqrt(k), 4.0);
    }
    return !(w > eff / c);
}

// The vertices a chord from the anchor skips, taken as a sleeve around the chord, so that a long
// run of removable vertices costs one test per chord end rather than one per skipped vertex. A
// vertex within a quarter of the tolerance of the chord passes mid_passes whatever its bend (that
// shrinks the tolerance at most four-fold); the directions from the anchor that keep a vertex
// within an eighth of it form an angular interval, and the sleeve is the intersection of these.
// A chord end inside it and beyond every vertex passes them all; the eighth's margin is far
// above the rounding of the distances computed (the coordinates are checked to allow it). Where
// the sleeve cannot say, each vertex is tested as before: the answer is always mid_passes's.
class ChordSleeve {
public:
    ChordSleeve(const Cpt& a, double eff) : m_a(a), m_eff(eff), m_scale(std::max(std::fabs(a.x), std::fabs(a.y))) {}

    void add(const Cpt& p) {
        m_scale = std::max({m_scale, std::fabs(p.x), std::fabs(p.y)});
        // exact: mid_passes's distance is never more than this one, the same sum of squares
        double d = dist(m_a.x, m_a.y, p.x, p.y);
        if (d <= m_eff / 4) return;
        const double dx = p.x - m_a.x, dy = p.y - m_a.y;
        if (m_far == 0) m_ref_x = dx, m_ref_y = dy;
        const double phi = direction(dx, dy), half = std::asin(m_eff / 8 / d);  // below 30 degrees
        m_lo = std::max(m_lo, phi - half);
        m_hi = std::min(m_hi, phi + half);
        m_far = std::max(m_far, d);
    }

    // True only when every vertex added passes mid_passes on the chord from the anchor to b.
    bool passes_all(const Cpt& b) const {
        if (m_far == 0) return true;
        if (!(std::max({m_scale, std::fabs(b.x), std::fabs(b.y)}) < m_eff * 1e10)) return false;
        // Every vertex's foot then lies on the chord, not beyond its end.
        if (!(m_far < dist(m_a.x, m_a.y, b.x, b.y) * (1 - 1e-6))) return false;
        const double t = direction(b.x - m_a.x, b.y - m_a.y);
        return t >= m_lo + kSlack && t <= m_hi - kSlack;
    }

private:
    static constexpr double kSlack = 1e-9;  // radians, far above the rounding of the directions

    // Directions as angles from the first vertex outside the quarter: all the sleeve holds lie
    // within 60 degrees of it, so they never wrap.
    double direction(double dx, double dy) const {
        return std::atan2(m_ref_x * dy - m_ref_y * dx, m_ref_x * dx + m_ref_y * dy);
    }

    const Cpt& m_a;
    double m_eff, m_scale;
    double m_ref_x = 0, m_ref_y = 0, m_far = 0;
    double m_lo = -kPi, m_hi = kPi;
};

// A run shorter than this is tested vertex by vertex: the sleeve's set-up costs more.
constexpr size_t kSleeveFrom = 8;

}  // namespace

int Cpline::delete_near(double d, double shortest) {
    // A side longer than both limits (whatever the rounding of its length) keeps its vertices:
    // when every side is, the walk would keep them all, so it starts past them.
    int clean = shortest > std::max(d, kCollapsed) * (1 + 1e-9) ? count() : 0;
    return delete_near_from(d, &clean);
}

bool Cpline::near_clean(double d) const {
    const std::vector<Cpt>& v = points;
    const size_t n = v.size();
    if (n < 2) return false;
    // The walk's lengths are square roots of these sums: past the margin no rounding of either
    // brings a side back to the limit.
    const double limit = std::max(d, kCollapsed) * (1 + 1e-9);
    const double limit2 = limit * limit;
    bool longer = true;
    for (size_t i = 1; i < n; ++i) longer &= dist2(v[i - 1].x, v[i - 1].y, v[i].x, v[i].y) > limit2;
    if (!longer) return false;
    // An end nearer the start than d / 3 is snapped onto it: that changes nothing only when
    // it already is the start, bit for bit, and neither has a bulge to clear.
    const Cpt& a = v[0];
    const Cpt& z = v[n - 1];
    if (n < 3 || !(std::fabs(a.x - z.x) + std::fabs(a.y - z.y) < d / 3)) return true;
    return std::bit_cast<uint64_t>(a.x) == std::bit_cast<uint64_t>(z.x) &&
           std::bit_cast<uint64_t>(a.y) == std::bit_cast<uint64_t>(z.y) && a.flag == z.flag && a.plainly_straight() &&
           z.plainly_straight();
}

namespace {

// The walk of delete_near_from over v from vertex w on: it keeps v[0..w) and compacts the rest
// in place, settled counting the leading vertices it leaves where they were. With kProbe it
// stops before the first removal, having written nothing (bulges too small to be arcs may have
// become 0, as the whole walk leaves them), and answers whether there is one.
template <bool kProbe>
bool walk_near(std::vector<Cpt>& v, double d, double up, size_t& w, size_t& settled) {
    const size_t n = v.size();
    size_t r = w;  // vertex b is v[r]; b itself equals w
    bool edited = false;
    // The array is still whole when the first removal opens the edit (w == r until then), so
    // the undo snapshot sees the path as it was.
    auto open_edit = [&] {
        if (!edited) theEngine.begin_edit(1);
        edited = true;
    };
    // Nothing is written until the first removal: a clean path is only read.
    auto keep = [&] {
        if (w != r) v[w] = v[r];
        ++w, ++r;
    };
    auto drop_b = [&] {  // examine the same index again
        if (kProbe) {
            edited = true;
            return;
        }
        open_edit();
        if (r + 1 < n) straighten_short_arc(v[r], v[r + 1], d);
        ++r;
    };
    auto drop_before_b = [&] {  // then go on with b + 1, as the walk's index counts on
        if (kProbe) {
            edited = true;
            return;
        }
        open_edit();
        straighten_short_arc(v[w - 1], v[r], d);
        --w;
        settled = std::min(settled, w);
        keep();
        if (r < n) keep();
    };
    while (n >= 2 && r < n && !(kProbe && edited)) {
        const bool last = r == n - 1;
        double s = dist(v[w - 1].x, v[w - 1].y, v[r].x, v[r].y);
        if (s <= kCollapsed) {
            if (!last && !v[r].has_bulge()) drop_b();
            else if (w >= 2 && !v[w - 1].has_bulge()) drop_before_b();
            else keep();
        } else if (s < d) {
            bool b_is_corner = false;
            if (w >= 2) {
                double tb = std::fabs(last ? turn_at_end(v, w, v[r]) : turn(v[w - 1], v[r], v[r + 1]));
                b_is_corner = tb > up && tb > std::fabs(turn(v[w - 2], v[w - 1], v[r]));
            }
            if (b_is_corner || last) {
                if (w >= 2 && !v[w - 1].has_bulge()) drop_before_b();
                else keep();
            } else {
                drop_b();
            }
        } else {
            if (settled == w) ++settled;
            keep();
        }
    }
    return edited;
}

size_t first_walked(int clean, size_t n) { return std::clamp<size_t>(static_cast<size_t>(std::max(clean, 1)), 1, std::max<size_t>(n, 1)); }

}  // namespace

// Up to the first vertex the walk changes, it only reads: every vertex before it is kept where
// it is, so a walk started there does the same as one started at vertex 1.
int Cpline::delete_near_from(double d, int* clean) {
    std::vector<Cpt>& v = points;
    size_t w = first_walked(*clean, v.size());
    size_t settled = w;  // v[0..settled) are final, each kept at a clean distance from the one before
    if (walk_near<false>(v, d, theEngine.m_up_angle * kPi / 180, w, settled)) {
        v.resize(w);
        box_dirty = 1;
    }
    const size_t m = v.size();
    *clean = static_cast<int>(std::min(settled, m));
    if (m >= 3 && std::fabs(v[0].x - v[m - 1].x) + std::fabs(v[0].y - v[m - 1].y) < d / 3 &&
        !v[m - 1].has_bulge()) {
        // exact: a last vertex already on the first stays where it was
        bool moved = v[m - 1].x != v[0].x || v[m - 1].y != v[0].y;
        v[0].bulge = 0;
        v[m - 1] = v[0];
        if (moved) *clean = static_cast<int>(std::min(settled, m - 1));
        return 1;
    }
    return 0;
}

bool Cpline::delete_near_removes(double d) {
    size_t w = first_walked(0, points.size()), settled = w;
    return walk_near<true>(points, d, theEngine.m_up_angle * kPi / 180, w, settled);
}

int Cpline::delete_line_mid(double tol, double factor) {
    if (count() < 3 || sp < 1 || tol < kNoDirection) return -100;
    const double near2 = 2 * theEngine.m_near_dist;
    if (factor < 0.1 || factor > 2) factor = size_factor();
    const double eff = tol * std::clamp(factor, 0.2, 1.0);
    std::vector<Cpt>& v = points;
    const size_t n = v.size();
    size_t w = 1, r = 1;  // the anchor is v[w - 1]; the vertex after it v[r]
    // Until the first removal every vertex stays where it is, unwritten: most paths of a drawing
    // already cleaned come out of a pass as they went in, and a write would only dirty them.
    auto keep_next = [&] {
        if (w != r) v[w] = v[r];
        ++w, ++r;
    };
    if (!v[0].plainly_straight()) v[0].bulge = 0;
    while (r + 1 < n) {
        const Cpt& a = v[w - 1];
        bool skip = (w > 1 && v[w - 1].has_bulge()) || v[r].has_bulge() || v[r + 1].has_bulge();
        size_t gone = 0;
        if (!skip) {
            size_t e = r + 1;
            ChordSleeve sleeve(a, eff);
            // The chord may not run past the end of an arc: the arc's own vertices must stay.
            for (; e < n && !v[e].has_bulge(); ++e) {
                if (e - r == kSleeveFrom)
                    for (size_t l = r; l < e; ++l) sleeve.add(v[l]);
                else if (e - r > kSleeveFrom)
                    sleeve.add(v[e - 1]);
                if (e - r >= kSleeveFrom && sleeve.passes_all(v[e])) continue;
                bool ok = true;
                for (size_t l = r; l < e && ok; ++l) ok = mid_passes(a, v[l], v[e], eff, near2);
                if (!ok) break;
            }
            gone = e - 1 - r;
        }
        if (gone > 0 && w == r) theEngine.begin_edit(1);  // first removal: the array is still whole
        r += gone;
        keep_next();
    }
    while (r < n) keep_next();
    // A path that kept every vertex keeps its box: the first bulge, now 0, is never boxed.
    if (w < n) {
        v.resize(w);
        box_dirty = 1;
    }
    return 0;
}

double Cpline::size_factor() {
    if (!is_closed(1)) return 1;
    calc_box(1);
    double a = std::max(max_x - min_x, max_y - min_y);
    if (a > 50) return 1;
    if (a < 10) return 0.2;
    return a / 50;
}
