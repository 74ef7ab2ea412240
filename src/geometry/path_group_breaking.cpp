// Breaking the polylines of one piece: at pen-up corners, outward turns of the outline, every
// vertex, and vertical lines, the page lines all in one walk (line_breaking.h). Linking loose
// ends again is in path_group_linking.cpp.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/closed_test.h"
#include "geometry/collapse.h"
#include "geometry/geom.h"
#include "geometry/line_breaking.h"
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
// every cut. The tree's leaves are blocks of vertices, read directly at the ends of a run, so
// it costs a fraction of the path's own memory.
class XRange {
public:
    explicit XRange(const std::vector<Cpt>& v) : v_(v), m_((v.size() + kBlock - 1) / kBlock), lo_(2 * m_), hi_(2 * m_) {
        for (size_t k = 0; k < m_; ++k) {
            double lo = kBoxStart, hi = -kBoxStart;
            for (size_t i = k * kBlock; i < std::min(v.size(), (k + 1) * kBlock); ++i)
                lo = std::min(lo, v[i].x), hi = std::max(hi, v[i].x);
            lo_[m_ + k] = lo, hi_[m_ + k] = hi;
        }
        for (size_t i = m_ - 1; m_ > 1 && i > 0; --i) {
            lo_[i] = std::min(lo_[2 * i], lo_[2 * i + 1]);
            hi_[i] = std::max(hi_[2 * i], hi_[2 * i + 1]);
        }
    }
    // Widens [*lo, *hi] by the x of vertices a..b-1, which must be as they were when it was made.
    void widen(size_t a, size_t b, double* lo, double* hi) const {
        auto read = [&](size_t i, size_t j) {
            for (; i < j; ++i) *lo = std::min(*lo, v_[i].x), *hi = std::max(*hi, v_[i].x);
        };
        const size_t ka = (a + kBlock - 1) / kBlock, kb = b / kBlock;
        if (ka >= kb) return read(a, b);
        read(a, ka * kBlock);
        read(kb * kBlock, b);
        for (size_t i = ka + m_, j = kb + m_; i < j; i /= 2, j /= 2) {
            if (i & 1) {
                *lo = std::min(*lo, lo_[i]), *hi = std::max(*hi, hi_[i]);
                ++i;
            }
            if (j & 1) {
                --j;
                *lo = std::min(*lo, lo_[j]), *hi = std::max(*hi, hi_[j]);
            }
        }
    }

private:
    static constexpr size_t kBlock = 32;
    const std::vector<Cpt>& v_;
    size_t m_;
    std::vector<double> lo_, hi_;
};

// Which of the lines from one to before another each vertex lies on and each segment
// crosses, found in one pass over the path: each vertex looks up only the lines about its own
// x. Asked for the first of either at or after an index, per line, in O(log n).
class LineHits {
public:
    LineHits(const std::vector<Cpt>& v, const XLines& lines, size_t from, size_t until, double on_tol)
        : until_(std::min(until, lines.size())) {
        const int n = static_cast<int>(v.size());
        if (from >= until_) return;
        size_t at = from;  // the last answer: a path mostly moves little from one vertex to the next
        auto first = [&](double x, bool strict) { return at = lines.first_from(from, at, x, strict); };
        // The window's lines lie from x0 to x1: what lies wholly beside it is not looked up.
        const double x0 = lines.at(from), x1 = lines.at(until_ - 1);
        for (int i = 0; i < n; ++i) {
            // The test is |v.x - x| < on_tol; rounding of the reach cannot pass a line it holds.
            const double reach = 2 * on_tol + std::fabs(v[i].x) * 1e-15;
            if (v[i].x + reach >= x0 && v[i].x - reach <= x1)
                for (size_t l = first(v[i].x - reach, false); l < until_ && lines.at(l) <= v[i].x + reach; ++l)
                    if (std::fabs(v[i].x - lines.at(l)) < on_tol) on_.push_back({l, i});
            if (i + 1 == n) break;
            // A product below zero needs x strictly between the ends, and is checked as cut does.
            const double a = v[i].x, b = v[i + 1].x;
            if (std::max(a, b) > x0 && std::min(a, b) < x1)
                for (size_t l = first(std::min(a, b), true); l < until_ && lines.at(l) < std::max(a, b); ++l)
                    if ((a - lines.at(l)) * (b - lines.at(l)) < 0) cross_.push_back({l, i});
        }
        std::sort(on_.begin(), on_.end());
        std::sort(cross_.begin(), cross_.end());
    }
    // The lines it knows end before this one.
    size_t until() const { return until_; }
    // The first vertex on line l in [from, limit), else limit.
    int first_on(size_t l, int from, int limit) const { return first(on_, l, from, limit); }
    // The first segment k (vertex k to k + 1) across line l in [from, limit), else limit.
    int first_cross(size_t l, int from, int limit) const { return first(cross_, l, from, limit); }

private:
    using Hit = std::pair<size_t, int>;
    static int first(const std::vector<Hit>& hits, size_t l, int from, int limit) {
        auto it = std::lower_bound(hits.begin(), hits.end(), Hit{l, from});
        return it != hits.end() && it->first == l && it->second < limit ? it->second : limit;
    }
    size_t until_;
    std::vector<Hit> on_, cross_;
};


// One polyline cut at every crossing of each line in turn, as break_at_x has always cut it:
// the first vertex on the line (an end is shortened, an inner one splits there) or else the
// first segment across it splits with a gap of g each side, a closed path opening there; each
// time the later part is looked at again. The later part is a range of the polyline's own list,
// s..t, from one line to the next: a cut copies only the earlier part out and moves one end of
// the range, and only the range's two ends ever change, so the rest is asked of tables made
// once for all the lines. The polyline holds the range alone once settled.
class LineCut {
public:
    LineCut(Cpline& p, const XLines& lines, size_t line, double g)
        : p_(p), lines_(lines), line_(line), x_(lines.at(line)), g_(g), on_tol_(0.49 * g) {
        restart();
    }

    // The next line, the parts of the last one handed over.
    void to_line(size_t line) {
        line_ = line;
        x_ = lines_.at(line);
        opened_ = false;
    }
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

    // The parts cut off at this line, the last cut first.
    std::vector<std::unique_ptr<Cpline>> take_parts() {
        std::vector<std::unique_ptr<Cpline>> out;
        out.swap(parts_);
        std::reverse(out.begin(), out.end());
        return out;
    }
    bool cut_any() const { return !parts_.empty(); }
    bool opened() const { return opened_; }

    // Cpline::delete_near(d) on the range where its ends tell all it does, true then: every
    // inner segment is longer than the collapse length, so the walk can only drop vertices
    // right behind the first (which then moves up) and the one before the last, and snap the
    // last onto the first. False and nothing done when the whole path must be walked.
    bool clean_near(double d) {
        std::vector<Cpt>& v = pts();
        if (d > kCollapsed || size() < 4 || !straight_ || !v[s_].plainly_straight() || !v[t_].plainly_straight())
            return false;
        if (auto it = std::lower_bound(short_.begin(), short_.end(), s_ + 1); it != short_.end() && *it <= t_ - 2)
            return false;
        auto collapsed = [&](int i, int k) { return dist(v[i].x, v[i].y, v[k].x, v[k].y) <= kCollapsed; };
        int r = s_ + 1;
        while (r < t_ && collapsed(s_, r)) ++r;
        bool edited = false;
        if (r > s_ + 1) {
            theEngine.begin_edit(1);
            edited = true;
            v[r - 1] = v[s_];
            s_ = r - 1;
        }
        // With a vertex kept after the first, the last one's neighbour goes when they collapse.
        if (r < t_ && collapsed(t_ - 1, t_)) {
            if (!edited) theEngine.begin_edit(1);
            v[t_ - 1] = v[t_];
            --t_;
        }
        if (size() >= 3 && std::fabs(v[s_].x - v[t_].x) + std::fabs(v[s_].y - v[t_].y) < d / 3) {
            v[s_].bulge = 0;
            v[t_] = v[s_];
        }
        return true;
    }

    // The polyline becomes the range, holding no more memory than it needs.
    void settle() {
        if (s_ == 0 && t_ == p_.count() - 1) return;
        theEngine.begin_edit(1);
        std::vector<Cpt>& v = pts();
        v.erase(v.begin() + std::max(t_ + 1, s_), v.end());
        v.erase(v.begin(), v.begin() + s_);
        v.shrink_to_fit();
        p_.box_dirty = 1;
        s_ = 0;
        t_ = p_.count() - 1;
    }

private:
    std::vector<Cpt>& pts() const { return p_.points; }
    bool on_line(int i) const { return std::fabs(pts()[i].x - x_) < on_tol_; }
    bool crosses(int k) const { return (pts()[k].x - x_) * (pts()[k + 1].x - x_) < 0; }

    void restart() {
        s_ = 0;
        t_ = p_.count() - 1;
        const std::vector<Cpt>& v = pts();
        range_.emplace(v);
        hits_.reset();
        // A long path's first window is wide: each window costs a look at every vertex.
        window_ = std::max<size_t>(64, v.size() / 64);
        short_.clear();
        straight_ = true;
        for (int i = 0; i + 1 < p_.count(); ++i) {
            if (dist(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y) <= kCollapsed) short_.push_back(i);
            straight_ = straight_ && v[i].plainly_straight();
        }
    }

    // The tables of a window of lines from this one on, twice as wide each time the walk
    // passes its end: a path that restarts at every line (a short one, cleaned up after each
    // cut, or the rest of a ring cut twice) then costs what it crosses near that line, not
    // every line ahead. The inner vertices they are read from are as they were at the restart.
    const LineHits& hits() {
        if (!hits_ || line_ >= hits_->until()) {
            hits_.emplace(pts(), lines_, line_, line_ + window_, on_tol_);
            window_ = std::min(2 * window_, lines_.size());
        }
        return *hits_;
    }

    // The range's ends are looked at as they are now; the vertices between them through the
    // tables.
    int first_on() {
        if (size() <= 0) return -1;
        if (on_line(s_)) return s_;
        if (const int k = hits().first_on(line_, s_ + 1, t_); k < t_) return k;
        return t_ > s_ && on_line(t_) ? t_ : -1;
    }
    int first_crossing() {
        if (size() < 2) return -1;
        if (crosses(s_)) return s_;
        if (t_ - s_ < 2) return -1;
        if (const int k = hits().first_cross(line_, s_ + 1, t_ - 1); k < t_ - 1) return k;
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

    Cpline& p_;
    const XLines& lines_;
    size_t line_;
    double x_;
    const double g_, on_tol_;
    int s_ = 0, t_ = -1;
    std::optional<XRange> range_;
    std::optional<LineHits> hits_;
    size_t window_ = 64;
    std::vector<int> short_;  // the segments k..k+1 no longer than the collapse length
    bool straight_ = true;    // every bulge +0
    std::vector<std::unique_ptr<Cpline>> parts_;  // the earlier parts, first cut first
    bool opened_ = false;
};

// Whether two vertex lists are the same to the bit.
bool same_points(const std::vector<Cpt>& a, const std::vector<Cpt>& b) {
    auto bits = [](double d) { return std::bit_cast<uint64_t>(d); };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const Cpt& p, const Cpt& q) {
        return bits(p.x) == bits(q.x) && bits(p.y) == bits(q.y) && bits(p.bulge) == bits(q.bulge) && p.flag == q.flag;
    });
}

// The stretches of x that the segments of the piece's finite polylines reach (an arc by its
// box), merged, each widened by margin and by far more than rounding; the polylines that are
// not finite are never cut. A vertical line outside all of them meets no polyline.
using XSpans = std::vector<std::pair<double, double>>;
XSpans x_reach(const Cpiece& pc, double margin) {
    constexpr double kAll = std::numeric_limits<double>::infinity();
    XSpans spans;
    for (const auto& pl : pc.plines) {
        if (!pl->all_finite()) continue;
        const std::vector<Cpt>& v = pl->points;
        for (size_t i = 0; i < v.size(); ++i) {
            double lo, hi;
            segment_x_span(v, i, &lo, &hi);
            const double wide = margin + 1e-9 * std::max(std::fabs(lo), std::fabs(hi));
            // An arc whose box overflowed may reach anywhere.
            if (!(std::isfinite(lo - wide) && std::isfinite(hi + wide))) lo = -kAll, hi = kAll;
            spans.emplace_back(lo - wide, hi + wide);
        }
    }
    std::sort(spans.begin(), spans.end());
    XSpans merged;
    for (const auto& s : spans) {
        if (merged.empty() || s.first > merged.back().second) merged.push_back(s);
        else merged.back().second = std::max(merged.back().second, s.second);
    }
    return merged;
}

}  // namespace

void segment_x_span(const std::vector<Cpt>& v, size_t i, double* lo, double* hi) {
    *lo = *hi = v[i].x;
    if (i == 0) return;
    *lo = std::min(*lo, v[i - 1].x), *hi = std::max(*hi, v[i - 1].x);
    if (v[i].bulge != 0) {
        double x0, y0, x1, y1;
        bulge_arc_box(v[i - 1].x, v[i - 1].y, v[i].x, v[i].y, v[i].bulge, x0, y0, x1, y1);
        *lo = std::min(*lo, x0), *hi = std::max(*hi, x1);
    }
}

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

size_t XLines::first_from(size_t from, size_t hint, double x, bool strict) const {
    auto below = [&](size_t i) { return strict ? !(at(i) > x) : at(i) < x; };
    // Galloping from the hint, then halving: the answer lies in [lo, hi].
    const size_t h = std::clamp(hint, from, n_);
    size_t lo = from, hi = h;
    if (h < n_ && below(h)) {
        lo = h + 1, hi = n_;
        for (size_t step = 1; lo + step - 1 < n_; step *= 2) {
            const size_t probe = lo + step - 1;
            if (!below(probe)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        for (size_t step = 1; hi - from >= step; step *= 2) {
            if (below(hi - step)) {
                lo = hi - step + 1;
                break;
            }
            hi -= step;
        }
    }
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (below(mid)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

int Cpiece::break_at_x(double x, int type, int only_index) { return break_at_lines(*this, XLines({x}), type, only_index); }

namespace {

// The walk of break_at_lines over one piece, line after line: each polyline is read once for all
// the lines. A polyline being cut carries its walk (a LineCut) from line to line; of the others
// it is known whether box and finiteness must be read again and whether the clean-up is known to
// leave them as they are. Whatever ends the walk, a stop or memory running out, the piece gets
// its paths back whole.
class PageLineWalk {
public:
    PageLineWalk(Cpiece& pc, const XLines& lines, int type, bool boxes_measured);
    ~PageLineWalk() {
        if (!order_.empty()) give_back();
    }
    // The breaks made at every line; with only_index, that polyline alone is cut.
    int run(int only_index);

private:
    struct Path {
        explicit Path(std::unique_ptr<Cpline> p) : pl(std::move(p)) {}
        std::unique_ptr<Cpline> pl;
        std::unique_ptr<LineCut> cut;
        bool fresh = true;
        bool finite = false;
        bool clean = false;
        bool unclean_listed = false;
        int passes = 0;  // clean-ups since it last changed otherwise
        // Set aside until line `wake`, in waiting_[wake] at `slot`.
        bool waiting = false;
        size_t wake = 0;
        std::list<std::list<Path>::iterator>::iterator slot;
    };
    using Order = std::list<Path>;
    static constexpr double kNear = 0.03;  // the clean-up after each line that broke

    void take_paths(int only_index);
    bool cuts_none();
    bool skip(double x, double min_x, double max_x, bool* for_good) const;
    size_t next_near(size_t l);
    void list_unclean(Order::iterator it) {
        if (!it->unclean_listed) unclean_.push_back(it), it->unclean_listed = true;
    }
    void set_aside(Order::iterator it, size_t wake);
    void take_back(Order::iterator it);
    void wake_up(size_t l);
    int cut_at(size_t l);
    void cut_path(std::list<Order::iterator>::iterator o, size_t l, double x, int* breaks);
    void clean_up();
    bool clean_path(Path& t);
    void drop_emptied();
    void give_back();

    Cengine& e_;
    Cpiece& pc_;
    const XLines& lines_;
    const int type_;
    const double near_, g_, page_end_;
    const bool dual_;
    const double heads_;
    const bool boxes_measured_;
    // The piece's polylines in order; those a later line may still cut, in the same order; and
    // those the clean-up must still look at. A polyline past every later line leaves the first
    // list, and one the clean-up leaves as it is the second, so that a line costs what it cuts.
    Order order_;
    std::list<Order::iterator> open_, unclean_;
    // The uncut polylines of the open list that no line before the key can change: each is
    // looked at again only at the line that may cut it or leave it behind, or after the
    // clean-up changed it, so that a line costs what it crosses, not the piece's size.
    std::map<size_t, std::list<Order::iterator>> waiting_;
    // A line that no segment comes near does nothing, so with more lines than vertices only
    // those near a segment are walked: a drawing may lie across a billion page lines. The
    // margin is far beyond what a cut or a clean-up moves a vertex.
    bool by_reach_;
    XSpans reach_;
    size_t r_ = 0;
};

PageLineWalk::PageLineWalk(Cpiece& pc, const XLines& lines, int type, bool boxes_measured)
    : e_(theEngine),
      pc_(pc),
      lines_(lines),
      type_(type),
      near_(e_.m_near_dist),
      g_(std::max(near_ / 4, 0.03)),
      page_end_(e_.page_end_x()),
      dual_(e_.m_beams == 2 || e_.m_beams == 3),
      heads_(1.6 * e_.m_head_distance),
      boxes_measured_(boxes_measured) {
    // A piece's points are counted only when the lines are more than a few.
    by_reach_ = lines.size() > 2 && lines.size() > static_cast<size_t>(pc.count_points()) + 2;
    if (by_reach_) reach_ = x_reach(pc, 1 + 4 * g_);
}

// The piece's polylines move into the walk (the destructor gives them back from here on).
void PageLineWalk::take_paths(int only_index) {
    for (auto& pl : pc_.plines) order_.emplace_back(std::move(pl));
    pc_.plines.clear();
    // With only_index, that polyline alone, when there is one.
    for (auto it = order_.begin(); it != order_.end(); ++it)
        if (only_index < 1 || std::distance(order_.begin(), it) == only_index) open_.push_back(it);
    for (auto it = order_.begin(); it != order_.end(); ++it) list_unclean(it);
}

// Skipped at this line; *for_good when at every later one too: the lines only move right, and
// the box of a path that is not cut never grows.
bool PageLineWalk::skip(double x, double min_x, double max_x, bool* for_good) const {
    const double w = max_x - min_x;
    *for_good = (dual_ && type_ == 0 && w < 0.6 * e_.m_work_x - 1) ||
                (dual_ && type_ == 3 && (w <= heads_ || (e_.m_break_long_len > heads_ && w <= e_.m_break_long_len))) ||
                (!dual_ && (type_ == 0 || type_ == 3) && w < page_end_ - 1) || max_x <= x + 2 * near_;
    return *for_good || min_x >= x - 2 * near_;
}

void PageLineWalk::set_aside(Order::iterator it, size_t wake) {
    std::list<Order::iterator>& w = waiting_[wake];
    it->slot = w.insert(w.end(), it);
    it->waiting = true;
    it->wake = wake;
}

void PageLineWalk::take_back(Order::iterator it) {
    const auto w = waiting_.find(it->wake);
    w->second.erase(it->slot);
    if (w->second.empty()) waiting_.erase(w);
    it->waiting = false;
}

// The polylines set aside until line l or before join the open list, to be looked at there.
void PageLineWalk::wake_up(size_t l) {
    while (!waiting_.empty() && waiting_.begin()->first <= l) {
        for (const Order::iterator it : waiting_.begin()->second) {
            it->waiting = false;
            open_.push_front(it);
        }
        waiting_.erase(waiting_.begin());
    }
}

// The first line from l on within the reach, else lines_.size().
size_t PageLineWalk::next_near(size_t l) {
    while (l < lines_.size()) {
        const double x = lines_.at(l);
        while (r_ < reach_.size() && reach_[r_].second < x) ++r_;
        if (r_ == reach_.size()) return lines_.size();
        if (x >= reach_[r_].first) return l;
        l = lines_.first_from(l, l, reach_[r_].first, false);
    }
    return l;
}

// Whether no line can cut any polyline, found as the walk would find it at each line: most
// pieces lie between two page lines, and walking them would only move their polylines into the
// walk's lists and back. Each polyline is measured as the walk's first line measures it (boxes
// just measured stand as they are); its vertices are read for their finiteness only when a line
// comes near its box.
bool PageLineWalk::cuts_none() {
    constexpr size_t kFewLines = 4;  // more are walked: a long path may pass between many
    if (by_reach_ || lines_.size() > kFewLines) return false;
    for (const auto& pl : pc_.plines) {
        pl->calc_box(boxes_measured_ ? 0 : 1);
        if (type_ == 2 && pl->sp == 7) continue;
        bool near = false;
        for (size_t l = 0; l < lines_.size() && !near; ++l) {
            bool for_good;
            near = !skip(lines_.at(l), pl->min_x, pl->max_x, &for_good);
            if (for_good) break;
        }
        if (near && pl->all_finite()) return false;
    }
    return true;
}

int PageLineWalk::run(int only_index) {
    if (lines_.size() == 0 || (only_index < 1 && cuts_none())) return 0;
    take_paths(only_index);
    int total = 0;
    bool last_clean = false;  // the last line broke: the whole piece is cleaned as always
    for (size_t l = 0; l < lines_.size() && !vorn::stop_requested(); ++l) {
        if (by_reach_) l = next_near(l);
        if (l == lines_.size()) break;
        const int breaks = cut_at(l);
        total += breaks;
        if (breaks == 0) continue;
        // After the last line the paths are whole again and cleaned as always; between lines
        // only what changed is looked at.
        if (l + 1 == lines_.size() || vorn::stop_requested()) {
            last_clean = true;
            break;
        }
        clean_up();
    }
    if (last_clean) {
        give_back();
        pc_.delete_near(kNear);
    }
    return total;
}

// The breaks at line l. A polyline's parts stand behind it, so walking down from the last one
// never meets them.
int PageLineWalk::cut_at(size_t l) {
    const double x = lines_.at(l);
    int breaks = 0;
    wake_up(l);
    for (auto o = open_.end(); o != open_.begin() && !vorn::stop_requested();) {
        --o;
        const Order::iterator it = *o;
        Path& t = *it;
        Cpline& p = *t.pl;
        double x0 = p.min_x, x1 = p.max_x;
        if (t.cut) {
            t.cut->box(&x0, &x1);
        } else if (t.fresh) {
            p.calc_box(1);
            x0 = p.min_x, x1 = p.max_x;
            t.finite = p.all_finite();
            t.fresh = false;
        }
        bool gone = (type_ == 2 && p.sp == 7) || !(t.cut ? t.cut->ends_finite() : t.finite);
        if (gone || skip(x, x0, x1, &gone)) {
            if (!gone && !t.cut) {
                // Unchanged, it is skipped up to the first line that may cut it or pass it by
                // (woken a little early, where rounding could tell otherwise).
                const double first = std::min(x1 - 2 * near_, x0 + 2 * near_);
                const double at = first - 1e-9 * (1 + std::fabs(first));
                set_aside(it, lines_.first_from(l + 1, l + 1, at, false));
                o = open_.erase(o);
                continue;
            }
            if (!gone) continue;
            // Past every later line: it is cleaned up as any other path from now on.
            if (t.cut) {
                t.cut->settle();
                t.cut.reset();
                t.fresh = true;
                t.clean = false;
                t.passes = 0;
                list_unclean(it);
            }
            o = open_.erase(o);
            continue;
        }
        cut_path(o, l, x, &breaks);
    }
    return breaks;
}

// The polyline at o crosses line l, at x: its walk goes on there, and the parts it leaves stand
// behind it, in the order and in the open list.
void PageLineWalk::cut_path(std::list<Order::iterator>::iterator o, size_t l, double x, int* breaks) {
    const Order::iterator it = *o;
    Path& t = *it;
    if (t.cut) {
        t.cut->to_line(l);
    } else {
        // The crossing is found on chords: arcs first become the points that are cut.
        t.pl->smash_arcs(0);
        t.cut = std::make_unique<LineCut>(*t.pl, lines_, l, g_);
        t.clean = false;
        t.passes = 0;
        list_unclean(it);
    }
    LineCut& cut = *t.cut;
    // Each part left is looked at again as a polyline of its own; a stop ends the walk with the
    // parts cut so far whole.
    for (double c0, c1; cut.step(breaks) && !vorn::stop_requested_in("break_long");) {
        cut.box(&c0, &c1);
        bool never;
        if (skip(x, c0, c1, &never) || !cut.ends_finite()) break;
    }
    if ((cut.opened() || cut.cut_any()) && it == order_.begin()) pc_.outer_first = 0;
    const Order::iterator behind = std::next(it);
    const auto open_behind = std::next(o);
    for (std::unique_ptr<Cpline>& part : cut.take_parts()) {
        const Order::iterator at = order_.emplace(behind, std::move(part));
        open_.insert(open_behind, at);
        list_unclean(at);
    }
    pc_.box_dirty = 1;
}

// The clean-up of Cpiece::delete_near, asking of each path only what may have changed.
void PageLineWalk::clean_up() {
    bool emptied = false;
    for (auto u = unclean_.begin(); u != unclean_.end();) {
        Path& t = **u;
        if (t.cut) {
            if (!t.cut->ends_finite() || t.cut->clean_near(kNear)) {
                ++u;
                continue;
            }
            t.cut->settle();
            t.cut.reset();
            t.fresh = true;
            t.finite = true;
            t.clean = false;
            t.passes = 0;
        } else if (t.fresh) {
            t.finite = t.pl->all_finite();
        }
        if (!t.finite) {
            t.unclean_listed = false;
            u = unclean_.erase(u);
            continue;
        }
        emptied = clean_path(t) || emptied;
        // Changed, it is looked at again at the next line, as every open path is.
        if (t.fresh && t.waiting && t.wake != 0) {
            take_back(*u);
            set_aside(*u, 0);
        }
        if (t.clean) {
            t.unclean_listed = false;
            u = unclean_.erase(u);
        } else {
            ++u;
        }
    }
    if (emptied) drop_emptied();
}

// One pass of the clean-up over a path, true when it emptied it. The first pass is told clean by
// a read of its sides; a path that read cannot vouch for is compared with itself before the
// next, so it is walked once more at most.
bool PageLineWalk::clean_path(Path& t) {
    Cpline& p = *t.pl;
    int settled = 0;
    if (t.passes++ == 0) {
        p.delete_near_from(kNear, &settled);
        t.clean = p.near_clean(kNear);
        t.fresh = true;
    } else {
        const std::vector<Cpt> before = p.points;
        p.delete_near_from(kNear, &settled);
        t.clean = same_points(before, p.points);
        t.fresh = t.fresh || !t.clean;
    }
    return p.points.empty();
}

void PageLineWalk::drop_emptied() {
    e_.drop_head_lists();  // they may point at the polylines that go
    auto empty = [](Order::iterator it) { return it->pl->points.empty(); };
    open_.remove_if(empty);
    unclean_.remove_if(empty);
    for (auto it = order_.begin(); it != order_.end();) {
        if (!it->pl->points.empty()) {
            ++it;
            continue;
        }
        if (it->waiting) take_back(it);
        if (it == order_.begin()) pc_.outer_first = 0;
        it->pl->clear();
        it = order_.erase(it);
    }
}

void PageLineWalk::give_back() {
    pc_.plines.clear();
    for (Path& p : order_) {
        if (p.cut) p.cut->settle();
        pc_.plines.push_back(std::move(p.pl));
    }
    order_.clear();
}

}  // namespace

int break_at_lines(Cpiece& pc, const XLines& lines, int type, int only_index, bool boxes_measured) {
    return PageLineWalk(pc, lines, type, boxes_measured).run(only_index);
}
