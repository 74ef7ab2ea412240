// Breaking the polylines of one piece: at pen-up corners, outward turns of the outline, every
// vertex, and a vertical line. Linking loose ends again is in path_group_linking.cpp.
#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/closed_test.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "platform/work.h"

namespace {

// |turn| in degrees beyond this at a vertex is the tip of a V notch.
constexpr double kTipMin = 170, kTipMax = 190;

// Splits p (at index d) at vertex i: p keeps the later part i..n-1, and the earlier part
// 0..i is returned, for the caller to insert behind it.
Cpline split_at(Cpline& p, int i) {
    Cpline c(p);
    p.truncate_to(i - 1);
    c.truncate_from(i + 1);
    return c;
}

bool near_notch(Cpline& p, int i) {
    for (int k : {i + 1, i - 1, i}) {
        double a = p.corner_angle_abs_deg(k);
        if (a > kTipMin && a < kTipMax) return true;
    }
    return p.is_joined_v_notch(i, nullptr, nullptr) || p.is_joined_v_notch(i - 1, nullptr, nullptr) ||
           (i > 1 && p.is_joined_v_notch(i - 2, nullptr, nullptr));
}


// The least and greatest x of any run of a fixed list of vertices, each asked in O(log n): the
// rest of a long path that break_at_x cuts shrinks from both ends, and its box is asked after
// every cut.
class XRange {
public:
    explicit XRange(const std::vector<Cpt>& v) : m_(v.size()), lo_(2 * m_), hi_(2 * m_) {
        for (size_t i = 0; i < m_; ++i) lo_[m_ + i] = hi_[m_ + i] = v[i].x;
        for (size_t i = m_ - 1; m_ > 1 && i > 0; --i) {
            lo_[i] = std::min(lo_[2 * i], lo_[2 * i + 1]);
            hi_[i] = std::max(hi_[2 * i], hi_[2 * i + 1]);
        }
    }
    // Widens [*lo, *hi] by the x of vertices a..b-1.
    void widen(size_t a, size_t b, double* lo, double* hi) const {
        for (a += m_, b += m_; a < b; a /= 2, b /= 2) {
            if (a & 1) {
                *lo = std::min(*lo, lo_[a]), *hi = std::max(*hi, hi_[a]);
                ++a;
            }
            if (b & 1) {
                --b;
                *lo = std::min(*lo, lo_[b]), *hi = std::max(*hi, hi_[b]);
            }
        }
    }

private:
    size_t m_;
    std::vector<double> lo_, hi_;
};

// The first index from some index on that answers a question about vertices that never change,
// below a limit that only falls: asked again from a later index it goes on from where it
// stopped, so a walk over the whole list costs one pass.
template <class Test>
class NextFrom {
public:
    explicit NextFrom(Test test) : test_(test) {}
    // The first k in [from, limit) with test(k), else limit.
    int find(int from, int limit) {
        if (from < from_ || from > found_) {
            from_ = from;
            found_ = from;
            while (found_ < limit && !test_(found_)) ++found_;
        }
        return std::min(found_, limit);
    }

private:
    Test test_;
    int from_ = INT_MAX, found_ = -1;
};


// One polyline cut at every crossing of the vertical line at x, as break_at_x has always cut
// it: the first vertex on the line (an end is shortened, an inner one splits there) or else the
// first segment across it splits with a gap of g each side, a closed path opening there; each
// time the later part is looked at again. The later part is a range of the polyline's own list,
// s..t: a cut copies only the earlier part out and moves one end of the range, and only the
// range's two ends ever change, so the rest is asked of tables made once.
class LineCut {
public:
    LineCut(Cpline& p, double x, double g) : p_(p), x_(x), g_(g), on_tol_(0.49 * g) { restart(); }

    int size() const { return t_ - s_ + 1; }
    // The range's box in x; an empty range has the box of an empty polyline.
    void box(double* lo, double* hi) const {
        *lo = kBoxStart, *hi = -kBoxStart;
        if (size() <= 0) return;
        for (int i : {s_, t_}) *lo = std::min(*lo, pts()[i].x), *hi = std::max(*hi, pts()[i].x);
        if (t_ - s_ > 1) range_->widen(s_ + 1, t_, lo, hi);
    }
    // The inner vertices are as they were when the walk began, and were finite then.
    bool ends_finite() const {
        if (size() <= 0) return true;
        for (int i : {s_, t_})
            if (!std::isfinite(pts()[i].x) || !std::isfinite(pts()[i].y) || !std::isfinite(pts()[i].bulge)) return false;
        return true;
    }

    // One cut or shortening; false when the range holds no vertex on the line and no crossing.
    // *broke counts it as break_at_x always counted.
    bool step(int* broke) {
        const int on = first_on();
        if (on >= 0 && (on == s_ || on == t_)) {
            if (shorten_end(on == s_)) ++*broke;
            return true;
        }
        if (on >= 0) {
            // The earlier part ends g short of the vertex, the later part starts g past it.
            cut_off(on);
            parts_.back()->extend(0, -g_, 0, 0);
            move_toward(on, on + 1, -g_);
            s_ = on;
            ++*broke;
            return true;
        }
        const int j = first_crossing();
        if (j < 0) return false;
        const Cpt a0 = pts()[j], b0 = pts()[j + 1];
        const double cy = a0.y + (b0.y - a0.y) * (x_ - a0.x) / (b0.x - a0.x);
        const double a = dist(a0.x, a0.y, x_, cy), b = dist(x_, cy, b0.x, b0.y);
        if (closed()) {
            // The crossing moves onto the first segment; the path opens with a hole of 2 g.
            const int k = j - s_;
            settle();
            p_.is_closed(0);
            p_.rotate_start(k);
            p_.extend(1, -(a + g_), 0, 0);
            Cpt second = p_.points[1];
            p_.add_pt(second);
            p_.extend(0, -(b + g_), 0, 0);
            restart();
            opened_ = true;
        } else {
            cut_off(j + 1);
            parts_.back()->extend(0, -(b + g_), 0, 0);
            move_toward(j, j + 1, -(a + g_));
            s_ = j;
        }
        ++*broke;
        return true;
    }

    // The range becomes the polyline, its parts cut off are handed over, the last cut first.
    std::vector<std::unique_ptr<Cpline>> finish() {
        settle(false);
        std::reverse(parts_.begin(), parts_.end());
        return std::move(parts_);
    }
    bool cut_any() const { return !parts_.empty(); }
    bool opened() const { return opened_; }

private:
    std::vector<Cpt>& pts() const { return p_.points; }
    bool on_line(int i) const { return std::fabs(pts()[i].x - x_) < on_tol_; }
    bool crosses(int k) const { return (pts()[k].x - x_) * (pts()[k + 1].x - x_) < 0; }

    void restart() {
        s_ = 0;
        t_ = p_.count() - 1;
        range_.emplace(pts());
        next_on_.emplace(OnTest{this});
        next_cross_.emplace(CrossTest{this});
    }

    // The range's ends are looked at as they are now; the vertices between them through the
    // tables.
    int first_on() {
        if (size() <= 0) return -1;
        if (on_line(s_)) return s_;
        if (const int k = next_on_->find(s_ + 1, t_); k < t_) return k;
        return t_ > s_ && on_line(t_) ? t_ : -1;
    }
    int first_crossing() {
        if (size() < 2) return -1;
        if (crosses(s_)) return s_;
        if (t_ - s_ < 2) return -1;
        if (const int k = next_cross_->find(s_ + 1, t_ - 1); k < t_ - 1) return k;
        return crosses(t_ - 1) ? t_ - 1 : -1;
    }
    // Closed as Cpline::is_closed(0) tells it of the range alone.
    bool closed() const {
        if (s_ == 0 && t_ == p_.count() - 1) return closes(p_, 0);
        if (size() < 3) return false;
        Cpline ends;
        ends.points = {pts()[s_], pts()[s_ + 1], pts()[t_]};
        return closes(ends, 0);
    }

    // Vertex i moved by d along the direction from vertex anchor to it, as Cpline::extend moves
    // an end.
    void move_toward(int i, int anchor, double d) {
        theEngine.begin_edit(1);
        extend_point(pts()[anchor].x, pts()[anchor].y, pts()[i].x, pts()[i].y, d);
    }
    // The end moved by -g; an end that no longer moves (it sits on the next vertex) is
    // removed instead, so a path running along the line cannot hold the walk at one index
    // for ever.
    bool shorten_end(bool front) {
        const int i = front ? s_ : t_;
        const Cpt before = pts()[i];
        if (size() >= 2) move_toward(i, front ? s_ + 1 : t_ - 1, -g_);
        const Cpt& after = pts()[i];
        if (after.x == before.x && after.y == before.y) {  // exact: nothing moved
            theEngine.begin_edit(1);
            if (front) ++s_;
            else --t_;
            return false;
        }
        return true;
    }
    // Vertices s..last, copied out as a polyline of the same pen and flags.
    void cut_off(int last) {
        auto part = std::make_unique<Cpline>();
        part->selected = p_.selected;
        part->sp = p_.sp;
        part->sort_key = p_.sort_key;
        part->tag = p_.tag;
        part->points.assign(pts().begin() + s_, pts().begin() + last + 1);
        part->calc_box(1);
        parts_.push_back(std::move(part));
    }
    // The polyline becomes the range, holding no more memory than it needs; the walk goes on
    // over it only when asked (the tables cost a pass over the rest of a long path).
    void settle(bool go_on = true) {
        if (s_ == 0 && t_ == p_.count() - 1) return;
        theEngine.begin_edit(1);
        std::vector<Cpt>& v = pts();
        v.erase(v.begin() + std::max(t_ + 1, s_), v.end());
        v.erase(v.begin(), v.begin() + s_);
        v.shrink_to_fit();
        p_.box_dirty = 1;
        if (go_on) restart();
    }

    struct OnTest {
        const LineCut* c;
        bool operator()(int i) const { return c->on_line(i); }
    };
    struct CrossTest {
        const LineCut* c;
        bool operator()(int k) const { return c->crosses(k); }
    };

    Cpline& p_;
    const double x_, g_, on_tol_;
    int s_ = 0, t_ = -1;
    std::optional<XRange> range_;
    std::optional<NextFrom<OnTest>> next_on_;
    std::optional<NextFrom<CrossTest>> next_cross_;
    std::vector<std::unique_ptr<Cpline>> parts_;  // the earlier parts, first cut first
    bool opened_ = false;
};

}  // namespace

int Cpiece::break_at_up(int only_selected, int type, int extend) {
    const Cengine& e = theEngine;
    const bool notch_safe = e.m_special_mode == kSpecialBedINotch || e.m_tool_type1 == 25 || e.m_tool_type1 == 26 ||
                            e.m_tool_type2 == 25 || e.m_tool_type2 == 26;
    const double lo = e.m_up_angle * kPi / 180, hi = e.m_up_angle_max * kPi / 180;
    const double ext = e.m_extend_dist;
    auto in_size = [&](double t) { return lo <= std::fabs(t) && std::fabs(t) <= hi; };
    auto in_window = [&](double t) { return in_size(t) && (type == 0 || (type == 1 && t >= 0) || (type == 2 && t <= 0)); };
    for (int d = 0; d < count(); ++d) {
        Cpline& p = at(d);
        if (only_selected && !p.selected) continue;
        if (p.sp == 0 || (p.sp == 1 && !(only_selected || e.m_beams == 1 || e.m_beams == 3))) continue;
        if (!p.all_finite()) continue;
        if (extend && p.is_closed(0)) {
            double t0 = p.vertex_angle(0);
            // Type 2 mirrors type 1: a closed path starting at a right turn opens there.
            if (in_size(t0) && (type == 0 || (type == 1 && t0 > 0) || (type == 2 && t0 < 0))) p.extend(2, ext, 0, 0);
        }
        for (int i = 1; i < p.count() - 1;) {
            if (!in_window(p.vertex_angle(i)) || (notch_safe && near_notch(p, i))) {
                ++i;
                continue;
            }
            Cpline c = split_at(p, i);
            if (extend) {
                p.extend(1, ext, 0, 0);
                c.extend(0, ext, 0, 0);
            }
            insert_pline(d + 1, c);
            i = 1;
        }
    }
    return 0;
}

int Cpiece::break_outward() {
    if (plines.empty()) return 0;
    Cpline& p = at(0);
    if (p.sp == 0 || p.sp == 1 || !p.all_finite()) return 0;
    const double up = theEngine.m_up_angle * kPi / 180;
    for (int i = 1; i < p.count() - 1;) {
        if (!(p.vertex_angle(i) <= -up)) {
            ++i;
            continue;
        }
        Cpline c = split_at(p, i);
        theEngine.begin_edit(1);
        insert_pline(1, c);
        i = 1;
    }
    return 0;
}

int Cpiece::break_at_vertex(int only_selected) {
    for (int d = 0; d < count(); ++d) {
        Cpline& p = at(d);
        const int n = p.count();
        if ((only_selected && !p.selected) || n < 3 || !p.all_finite()) continue;
        theEngine.begin_edit(1);
        // The segments before the last, first segment at the highest index; built in one
        // pass rather than by removing vertex 0 again and again.
        std::vector<std::unique_ptr<Cpline>> segs;
        for (int k = n - 3; k >= 0; --k) {
            auto s = std::make_unique<Cpline>();
            s->sp = p.sp;
            s->selected = p.selected;
            s->sort_key = p.sort_key;
            s->tag = p.tag;
            s->points.assign(p.points.begin() + k, p.points.begin() + k + 2);
            s->points[0].bulge = 0;
            s->calc_box(1);
            segs.push_back(std::move(s));
        }
        p.truncate_to(n - 3);
        plines.insert(plines.begin() + d + 1, std::make_move_iterator(segs.begin()), std::make_move_iterator(segs.end()));
        box_dirty = 1;
    }
    return 0;
}

int Cpiece::break_at_x(double x, int type, int only_index) {
    Cengine& e = theEngine;
    const double near = e.m_near_dist;
    const double g = std::max(near / 4, 0.03);
    const double page_end = e.page_end_x();
    const bool dual = e.m_beams == 2 || e.m_beams == 3;
    const double heads = 1.6 * e.m_head_distance;
    int breaks = 0;
    auto skip = [&](double min_x, double max_x) {
        const double w = max_x - min_x;
        return (dual && type == 0 && w < 0.6 * e.m_work_x - 1) ||
               (dual && type == 3 && (w <= heads || (e.m_break_long_len > heads && w <= e.m_break_long_len))) ||
               (!dual && (type == 0 || type == 3) && w < page_end - 1) || max_x <= x + 2 * near ||
               min_x >= x - 2 * near;
    };
    // A polyline's parts stand behind it, so walking down from the last one never meets them.
    const int lo = only_index >= 1 ? only_index : 0;
    for (int f = only_index >= 1 ? std::min(only_index, count() - 1) : count() - 1; f >= lo && !vorn::stop_requested(); --f) {
        Cpline& p = at(f);
        p.calc_box(1);
        if (skip(p.min_x, p.max_x) || (type == 2 && p.sp == 7) || !p.all_finite()) continue;
        // The crossing is found on chords: arcs first become the points that are cut.
        p.smash_arcs(0);
        LineCut cut(p, x, g);
        // Each part left is looked at again as a polyline of its own; a stop ends the walk
        // with the parts cut so far whole.
        for (double x0, x1; cut.step(&breaks) && !vorn::stop_requested_in("break_long");) {
            cut.box(&x0, &x1);
            if (skip(x0, x1) || !cut.ends_finite()) break;
        }
        if ((cut.opened() || cut.cut_any()) && f == 0) outer_first = 0;
        std::vector<std::unique_ptr<Cpline>> parts = cut.finish();
        plines.insert(plines.begin() + f + 1, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
        box_dirty = 1;
    }
    if (breaks > 0) delete_near(0.03);
    return breaks;
}
