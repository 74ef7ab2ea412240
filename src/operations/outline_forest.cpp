// The sweep moves left to right with the segments it meets ordered by height. Lines that never
// cross keep that order, so a set of them stays sorted; the first pair found crossing, touching
// or too close (always neighbours in the order before they could swap) ends it without answer.
#include "operations/outline_forest.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>
#include <utility>

#include "platform/work.h"

namespace {

struct Seg {
    double x0, y0, x1, y1;  // the left end first (the lower one when upright)
    int line, k;            // the segment from point k - 1 to point k
    bool upright, rightward;
};

struct Place {
    double x, y;
};

struct Span {
    double lo, hi;
};

class Sweep {
public:
    Sweep(const std::vector<ForestLine>& lines, double apart) : lines_(lines), apart_(apart) {}
    // Where more than a thirty-second of the lines are set aside, the sweep ends without answer.

    std::optional<OutlineForest> run() {
        read();
        most_aside_ = static_cast<ptrdiff_t>(lines_.size() / 32 + 64);
        if (std::count(aside_.begin(), aside_.end(), 1) > most_aside_) return std::nullopt;
        // The first pass sets aside every line found meeting another; the second, over the rest,
        // then meets none, and places the lines set aside by their leftmost points alone.
        if (!pass(true) || !pass(false)) return std::nullopt;
        std::sort(near_.begin(), near_.end());
        near_.erase(std::unique(near_.begin(), near_.end()), near_.end());
        return OutlineForest{std::move(parent_), std::move(near_), std::move(aside_)};
    }

private:
    static constexpr int kProbe = -1;

    struct Less {
        Sweep* sweep;
        bool operator()(int a, int b) const { return sweep->below(a, b); }
    };

    // One sweep; `setting_aside`: a pair that meets is set aside and the sweep goes on, else it
    // ends the sweep without answer.
    bool pass(bool setting_aside) {
        setting_aside_ = setting_aside;
        const size_t n = lines_.size();
        if (starts_.empty() && !segs_.empty()) {
            starts_.reserve(segs_.size());
            ends_.reserve(segs_.size());
            for (size_t s = 0; s < segs_.size(); ++s) {
                starts_.push_back(static_cast<int>(s));
                if (!segs_[s].upright) ends_.push_back(static_cast<int>(s));
            }
            asks_.resize(n);
            for (size_t i = 0; i < n; ++i) asks_[i] = static_cast<int>(i);
            std::sort(starts_.begin(), starts_.end(), [&](int a, int b) { return segs_[a].x0 < segs_[b].x0; });
            std::sort(ends_.begin(), ends_.end(), [&](int a, int b) { return segs_[a].x1 < segs_[b].x1; });
            std::sort(asks_.begin(), asks_.end(), [&](int a, int b) { return left_[a].x < left_[b].x; });
        }
        const std::vector<int>&starts = starts_, &ends = ends_, &asks = asks_;
        parent_.assign(n, -1);
        near_.clear();
        at_.assign(segs_.size(), {});
        in_.assign(segs_.size(), 0);
        status_.emplace(Less{this});
        std::set<int, Less>& status = *status_;
        bad_ = false;
        std::vector<int> upright;
        size_t s = 0, e = 0, q = 0, steps = 0;
        const double inf = std::numeric_limits<double>::infinity();
        while (s < starts.size() || e < ends.size() || q < asks.size()) {
            const double x = std::min({s < starts.size() ? segs_[starts[s]].x0 : inf,
                                       e < ends.size() ? segs_[ends[e]].x1 : inf, q < asks.size() ? left_[asks[q]].x : inf});
            x_ = x;
            // Segments that end here leave first: one that ends where another begins never meets it.
            for (; e < ends.size() && segs_[ends[e]].x1 == x; ++e) {
                if ((++steps & 4095) == 0 && vorn::stop_requested()) return false;
                if (in_[ends[e]] && !erase(ends[e])) return false;
            }
            // A line's leftmost point lies where the segment over it says, before its own come in.
            for (; q < asks.size() && left_[asks[q]].x == x; ++q) {
                const int i = asks[q];
                if (aside_[i] && setting_aside) continue;
                probe_ = left_[i];
                probe_line_ = i;
                const auto above = status.upper_bound(kProbe);
                if (bad_) {
                    if (!met(meet_[0], meet_[1])) return false;
                    continue;
                }
                if (aside_[i]) {  // placed by its point alone: its own tests say the rest
                    if (above != status.end()) parent_[i] = region_below(*above);
                    continue;
                }
                const int below = above != status.begin() ? *std::prev(above) : kProbe;
                if (above != status.end() && !apart_from(*above, i)) {
                    if (!met(i, segs_[*above].line)) return false;
                    continue;
                }
                if (below != kProbe && !apart_from(below, i)) {
                    if (!met(i, segs_[below].line)) return false;
                    continue;
                }
                if (above != status.end()) parent_[i] = region_below(*above);
            }
            for (; s < starts.size() && segs_[starts[s]].x0 == x; ++s) {
                if ((++steps & 4095) == 0 && vorn::stop_requested()) return false;
                const int id = starts[s];
                if (aside_[segs_[id].line]) continue;
                const auto [it, fresh] = status.insert(id);
                if (!fresh) return false;
                at_[id] = it;
                in_[id] = 1;
                if (segs_[id].upright) upright.push_back(id);
                if (bad_) {
                    if (!met(meet_[0], meet_[1])) return false;
                    continue;
                }
                if (it != status.begin() && !apart(*std::prev(it), id) && !met(segs_[*std::prev(it)].line, segs_[id].line))
                    return false;
                if (in_[id] && std::next(at_[id]) != status.end() && !apart(id, *std::next(at_[id])) &&
                    !met(segs_[id].line, segs_[*std::next(at_[id])].line))
                    return false;
            }
            for (int id : upright)
                if (in_[id] && !erase(id)) return false;
            upright.clear();
        }
        return true;
    }

    // Lines a and b (-1: none) meet: in the first pass both are set aside, their segments taken
    // out; false in the second.
    bool met(int a, int b) {
        bad_ = false;
        if (!setting_aside_) return false;
        for (const int line : {a, b}) {
            if (line < 0 || aside_[line]) continue;
            aside_[line] = 1;
            if (++set_aside_ > most_aside_) return false;  // many meet: the pairs' pass is cheaper
            for (int id = first_seg_[line]; id < first_seg_[line + 1]; ++id)
                if (in_[id] && !erase(id)) return false;
        }
        return true;
    }

    // The segments of every line, its leftmost point and its turning sense; a line of fewer
    // than two points, an outline of no area and lines that share a point are set aside.
    void read() {
        const size_t lines = lines_.size();
        aside_.assign(lines, 0);
        first_seg_.assign(lines + 1, 0);
        // Sized once: on drawings of millions of points, doubling growth would hold up to twice
        // the segments and corners the sweep needs.
        size_t points = 0;
        for (const ForestLine& l : lines_) points += l.points->size();
        segs_.reserve(points);
        closed_.reserve(lines);
        last_.reserve(lines);
        ccw_.reserve(lines);
        left_.reserve(lines);
        std::vector<std::tuple<uint64_t, uint64_t, int>> corners;
        corners.reserve(points);
        for (size_t i = 0; i < lines; ++i) {
            const std::vector<Cpt>& p = *lines_[i].points;
            // An outline of three points goes there and back: read as its first segment.
            const bool closed = lines_[i].closed && p.size() > 3;
            const size_t n = lines_[i].closed && p.size() == 3 ? 2 : p.size();
            closed_.push_back(closed);
            last_.push_back(static_cast<int>(n) - 1);
            Cpt left = p.empty() ? Cpt{} : p[0];
            double area = 0;
            for (size_t k = 0; k < n; ++k) {
                if (closed && k == n - 1) break;  // its first point again
                // +0 for -0, so that one place has one key.
                corners.emplace_back(std::bit_cast<uint64_t>(p[k].x + 0.0), std::bit_cast<uint64_t>(p[k].y + 0.0),
                                     static_cast<int>(i));
                if (p[k].x < left.x || (p[k].x == left.x && p[k].y < left.y)) left = p[k];
            }
            for (size_t k = 1; k < n; ++k) {
                const Cpt& a = p[k - 1];
                const Cpt& b = p[k];
                area += a.x * b.y - b.x * a.y;
                const bool first = a.x < b.x || (a.x == b.x && a.y < b.y);
                const Cpt& l = first ? a : b;
                const Cpt& r = first ? b : a;
                segs_.push_back({l.x, l.y, r.x, r.y, static_cast<int>(i), static_cast<int>(k), l.x == r.x, a.x < b.x});
            }
            first_seg_[i + 1] = static_cast<int>(segs_.size());
            if (n < 2 || (closed && !(area != 0))) aside_[i] = 1;
            ccw_.push_back(area > 0);
            left_.push_back({left.x, left.y});
        }
        std::sort(corners.begin(), corners.end());
        for (size_t k = 1; k < corners.size(); ++k)
            if (std::get<0>(corners[k]) == std::get<0>(corners[k - 1]) && std::get<1>(corners[k]) == std::get<1>(corners[k - 1])) {
                aside_[std::get<2>(corners[k])] = 1;
                aside_[std::get<2>(corners[k - 1])] = 1;
            }
        set_aside_ = std::count(aside_.begin(), aside_.end(), 1);
    }

    Span span(int id) const {
        if (id == kProbe) return {probe_.y, probe_.y};
        const Seg& s = segs_[id];
        if (s.upright) return {s.y0, s.y1};
        if (x_ <= s.x0) return {s.y0, s.y0};
        if (x_ >= s.x1) return {s.y1, s.y1};
        const double y = s.y0 + (s.y1 - s.y0) * ((x_ - s.x0) / (s.x1 - s.x0));
        return {y, y};
    }

    // Segments k - 1 and k of one line, or its last and first when it closes: they share a point.
    bool adjacent(int a, int b) const {
        if (a == kProbe || b == kProbe) return false;
        const Seg& s = segs_[a];
        const Seg& t = segs_[b];
        if (s.line != t.line) return false;
        const int d = std::abs(s.k - t.k);
        return d == 1 || (closed_[s.line] && d == last_[s.line] - 1);
    }

    // The order at the sweep's place; two that meet there, other than at the point two
    // neighbours of one line share, mark the sweep as failed.
    bool below(int a, int b) {
        if (a == b) return false;
        const Span p = span(a), q = span(b);
        if (p.hi < q.lo) return true;
        if (q.hi < p.lo) return false;
        if (adjacent(a, b)) {
            const Seg& s = segs_[a];
            const Seg& t = segs_[b];
            if (!s.upright && !t.upright) {
                const double u = (s.y1 - s.y0) / (s.x1 - s.x0), v = (t.y1 - t.y0) / (t.x1 - t.x0);
                if (u != v) return u < v;
            } else if (p.lo != q.lo || p.hi != q.hi) {
                return p.lo < q.lo || (p.lo == q.lo && p.hi < q.hi);
            }
        }
        bad_ = true;
        meet_[0] = a == kProbe ? probe_line_ : segs_[a].line;
        meet_[1] = b == kProbe ? probe_line_ : segs_[b].line;
        return a < b;
    }

    static double orient(double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    }

    // The square of the distance.
    static double point_seg(double px, double py, const Seg& s) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = px - (s.x0 + t * dx), ey = py - (s.y0 + t * dy);
        return ex * ex + ey * ey;
    }

    // Whether line i's leftmost point keeps clear of segment id: false where it lies on it; a
    // pair nearer than `apart` is named for the caller's tests.
    bool apart_from(int id, int i) {
        const double d = point_seg(probe_.x, probe_.y, segs_[id]);
        if (!(d > 0)) return false;
        if (d < apart_ * apart_) near_.emplace_back(std::min(i, segs_[id].line), std::max(i, segs_[id].line));
        return true;
    }

    // Neighbours in the order keep clear of each other (those of one line sharing a point
    // aside): false where they meet; a pair nearer than `apart` is named.
    bool apart(int a, int b) {
        if (adjacent(a, b)) return true;
        const Seg& s = segs_[a];
        const Seg& t = segs_[b];
        const double d1 = orient(s.x0, s.y0, s.x1, s.y1, t.x0, t.y0), d2 = orient(s.x0, s.y0, s.x1, s.y1, t.x1, t.y1);
        const double d3 = orient(t.x0, t.y0, t.x1, t.y1, s.x0, s.y0), d4 = orient(t.x0, t.y0, t.x1, t.y1, s.x1, s.y1);
        if (!((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0)) && !((d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0))) return false;
        const double d = std::min({point_seg(t.x0, t.y0, s), point_seg(t.x1, t.y1, s), point_seg(s.x0, s.y0, t),
                                   point_seg(s.x1, s.y1, t)});
        if (!(d > 0)) return false;
        // A line near itself is no matter: only what lies near another's edges may be told apart
        // otherwise by the tests.
        if (d < apart_ * apart_ && s.line != t.line) near_.emplace_back(std::min(s.line, t.line), std::max(s.line, t.line));
        return true;
    }

    bool erase(int id) {
        std::set<int, Less>& status = *status_;
        const auto next = status.erase(at_[id]);
        in_[id] = 0;
        if (next == status.end() || next == status.begin()) return true;
        const int a = *std::prev(next), b = *next;
        return apart(a, b) || met(segs_[a].line, segs_[b].line);
    }

    // The closed line a point lies directly inside when this segment is the first over it.
    int region_below(int id) const {
        const Seg& s = segs_[id];
        const int o = s.line;
        // An outline turning anticlockwise has its inside left of each segment: below one that
        // runs leftward.
        if (closed_[o] && s.rightward != ccw_[o]) return o;
        return parent_[o];
    }

    const std::vector<ForestLine>& lines_;
    double apart_;
    std::vector<Seg> segs_;
    std::vector<Place> left_;
    std::vector<char> ccw_, closed_;
    std::vector<int> last_;  // a line's last point read
    std::vector<int> parent_;
    std::vector<std::pair<int, int>> near_;
    std::vector<std::set<int, Less>::iterator> at_;
    std::optional<std::set<int, Less>> status_;
    std::vector<char> in_, aside_;  // a segment in the status; a line set aside
    std::vector<int> first_seg_;    // line i's segments are first_seg_[i] to first_seg_[i + 1] - 1
    int meet_[2] = {-1, -1};        // the lines the order found meeting
    int probe_line_ = -1;
    std::vector<int> starts_, ends_, asks_;  // segments by left and right end, lines by leftmost point
    bool setting_aside_ = true;
    ptrdiff_t most_aside_ = 0, set_aside_ = 0;  // lines set aside: at most, and so far
    double x_ = 0;
    Place probe_{0, 0};
    bool bad_ = false;
};

}  // namespace

std::optional<OutlineForest> outline_forest(const std::vector<ForestLine>& lines, double apart) {
    return Sweep(lines, apart).run();
}
