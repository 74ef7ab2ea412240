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

    std::optional<OutlineForest> run() {
        if (!read()) return std::nullopt;
        const size_t n = lines_.size();
        std::vector<int> starts(segs_.size()), ends, asks(n);
        for (size_t s = 0; s < segs_.size(); ++s) {
            starts[s] = static_cast<int>(s);
            if (!segs_[s].upright) ends.push_back(static_cast<int>(s));
        }
        for (size_t i = 0; i < n; ++i) asks[i] = static_cast<int>(i);
        std::sort(starts.begin(), starts.end(), [&](int a, int b) { return segs_[a].x0 < segs_[b].x0; });
        std::sort(ends.begin(), ends.end(), [&](int a, int b) { return segs_[a].x1 < segs_[b].x1; });
        std::sort(asks.begin(), asks.end(), [&](int a, int b) { return left_[a].x < left_[b].x; });
        parent_.assign(n, -1);
        at_.resize(segs_.size());
        std::set<int, Less> status(Less{this});
        std::vector<int> upright;
        size_t s = 0, e = 0, q = 0, steps = 0;
        const double inf = std::numeric_limits<double>::infinity();
        while (s < starts.size() || e < ends.size() || q < asks.size()) {
            const double x = std::min({s < starts.size() ? segs_[starts[s]].x0 : inf,
                                       e < ends.size() ? segs_[ends[e]].x1 : inf, q < asks.size() ? left_[asks[q]].x : inf});
            x_ = x;
            // Segments that end here leave first: one that ends where another begins never meets it.
            for (; e < ends.size() && segs_[ends[e]].x1 == x; ++e) {
                if ((++steps & 4095) == 0 && vorn::stop_requested()) return std::nullopt;
                if (!erase(status, ends[e])) return std::nullopt;
            }
            // A line's leftmost point lies where the segment over it says, before its own come in.
            for (; q < asks.size() && left_[asks[q]].x == x; ++q) {
                const int i = asks[q];
                probe_ = left_[i];
                const auto above = status.upper_bound(kProbe);
                if (bad_) return std::nullopt;
                if (above != status.end()) {
                    if (!apart_from(*above, i)) return std::nullopt;
                    parent_[i] = region_below(*above);
                }
                if (above != status.begin() && !apart_from(*std::prev(above), i)) return std::nullopt;
            }
            for (; s < starts.size() && segs_[starts[s]].x0 == x; ++s) {
                if ((++steps & 4095) == 0 && vorn::stop_requested()) return std::nullopt;
                const int id = starts[s];
                const auto [it, fresh] = status.insert(id);
                if (bad_ || !fresh) return std::nullopt;
                at_[id] = it;
                if (it != status.begin() && !apart(*std::prev(it), id)) return std::nullopt;
                if (std::next(it) != status.end() && !apart(id, *std::next(it))) return std::nullopt;
                if (segs_[id].upright) upright.push_back(id);
            }
            for (int id : upright)
                if (!erase(status, id)) return std::nullopt;
            upright.clear();
        }
        std::sort(near_.begin(), near_.end());
        near_.erase(std::unique(near_.begin(), near_.end()), near_.end());
        return OutlineForest{std::move(parent_), std::move(near_)};
    }

private:
    static constexpr int kProbe = -1;

    struct Less {
        Sweep* sweep;
        bool operator()(int a, int b) const { return sweep->below(a, b); }
    };

    // The segments of every line, its leftmost point and its turning sense; false where the
    // lines are unfit (a point repeated, too few points, an outline of no area).
    bool read() {
        std::vector<std::pair<uint64_t, uint64_t>> corners;
        for (size_t i = 0; i < lines_.size(); ++i) {
            const std::vector<Cpt>& p = *lines_[i].points;
            // An outline of three points goes there and back: read as its first segment.
            const bool closed = lines_[i].closed && p.size() > 3;
            const size_t n = lines_[i].closed && p.size() == 3 ? 2 : p.size();
            if (n < 2) return false;
            closed_.push_back(closed);
            last_.push_back(static_cast<int>(n) - 1);
            Cpt left = p[0];
            double area = 0;
            for (size_t k = 0; k < n; ++k) {
                if (closed && k == n - 1) break;  // its first point again
                // +0 for -0, so that one place has one key.
                corners.emplace_back(std::bit_cast<uint64_t>(p[k].x + 0.0), std::bit_cast<uint64_t>(p[k].y + 0.0));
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
            if (closed && !(area != 0)) return false;
            ccw_.push_back(area > 0);
            left_.push_back({left.x, left.y});
        }
        std::sort(corners.begin(), corners.end());
        return std::adjacent_find(corners.begin(), corners.end()) == corners.end();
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
        return a < b;
    }

    static double orient(double ax, double ay, double bx, double by, double cx, double cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    }

    static double point_seg(double px, double py, const Seg& s) {
        const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((px - s.x0) * dx + (py - s.y0) * dy) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(px - (s.x0 + t * dx), py - (s.y0 + t * dy));
    }

    // Whether line i's leftmost point keeps clear of segment id: false where it lies on it; a
    // pair nearer than `apart` is named for the caller's tests.
    bool apart_from(int id, int i) {
        const double d = point_seg(probe_.x, probe_.y, segs_[id]);
        if (!(d > 0)) return false;
        if (d < apart_) near_.emplace_back(std::min(i, segs_[id].line), std::max(i, segs_[id].line));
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
        if (d < apart_ && s.line != t.line) near_.emplace_back(std::min(s.line, t.line), std::max(s.line, t.line));
        return true;
    }

    bool erase(std::set<int, Less>& status, int id) {
        const auto it = at_[id];
        const auto next = status.erase(it);
        if (next != status.end() && next != status.begin() && !apart(*std::prev(next), *next)) return false;
        return !bad_;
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
    double x_ = 0;
    Place probe_{0, 0};
    bool bad_ = false;
};

}  // namespace

std::optional<OutlineForest> outline_forest(const std::vector<ForestLine>& lines, double apart) {
    return Sweep(lines, apart).run();
}
