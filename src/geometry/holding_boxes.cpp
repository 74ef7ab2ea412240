// The k-d tree of HoldingBoxes: built once, searched branch and bound on number.
#include "geometry/holding_boxes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace vorn {

namespace {

constexpr int kHoldingLeafEntries = 8;
constexpr double kHoldingFar = std::numeric_limits<double>::infinity();
constexpr int kNoNumber = -1;
// A run of a side's order longer than this is left to the tree.
constexpr ptrdiff_t kRunAtMost = 48;
// Runs looked up before their lengths tell whether looking them up pays.
constexpr int kRunTrial = 64;
// How far below the least side a holder may lie, relative to the sizes of the numbers: far more
// than rounding can move a sum and a difference.
constexpr double kRunSlack = 1e-9;

// A side of the holding box that is no number holds whatever it is compared with; so does a
// side of the held box: the one as low, the other as high as can be.
double holding_side(double v) { return std::isnan(v) ? -kHoldingFar : v; }
double held_side(double v) { return std::isnan(v) ? kHoldingFar : v; }

}  // namespace

void HoldingBoxes::file(int id, const Box& b) {
    entries_.push_back(
        {{holding_side(b[0]), holding_side(b[1]), holding_side(-b[2]), holding_side(-b[3])}, id, kNoNumber});
}

void HoldingBoxes::build() {
    built_ = true;
    asked_once_ = listed_ = sides_sorted_ = runs_ = false;
    run_looks_ = run_long_ = 0;
    nodes_.clear();
    if (entries_.empty()) return;
    nodes_.reserve(2 * entries_.size() / kHoldingLeafEntries + 2);
    build(0, static_cast<int>(entries_.size()), -1);
    leaf_of_.assign(entries_.size(), -1);
    int most_id = 0;
    for (const Entry& e : entries_) most_id = std::max(most_id, e.id);
    at_.assign(static_cast<size_t>(most_id) + 1, -1);
    for (size_t k = 0; k < nodes_.size(); ++k)
        if (nodes_[k].left < 0)
            for (int i = nodes_[k].begin; i < nodes_[k].end; ++i) leaf_of_[i] = static_cast<int>(k);
    for (size_t i = 0; i < entries_.size(); ++i) at_[entries_[i].id] = static_cast<int>(i);
}

int HoldingBoxes::build(int begin, int end, int up) {
    const int at = static_cast<int>(nodes_.size());
    nodes_.push_back({});
    Node n;
    n.begin = begin;
    n.end = end;
    n.up = up;
    n.least = {kHoldingFar, kHoldingFar, kHoldingFar, kHoldingFar};
    n.most = {-kHoldingFar, -kHoldingFar, -kHoldingFar, -kHoldingFar};
    n.lowest = std::numeric_limits<int>::max();
    n.highest = kNoNumber;
    for (int i = begin; i < end; ++i)
        for (int d = 0; d < 4; ++d) {
            n.least[d] = std::min(n.least[d], entries_[i].p[d]);
            n.most[d] = std::max(n.most[d], entries_[i].p[d]);
        }
    if (end - begin > kHoldingLeafEntries) {
        // Split across the side that spreads most (an infinite spread counts as the most).
        int split = 0;
        double widest = -1;
        for (int d = 0; d < 4; ++d) {
            double spread = n.most[d] - n.least[d];
            if (std::isnan(spread)) spread = kHoldingFar;
            if (spread > widest) {
                widest = spread;
                split = d;
            }
        }
        const int mid = begin + (end - begin) / 2;
        std::nth_element(entries_.begin() + begin, entries_.begin() + mid, entries_.begin() + end,
                         [split](const Entry& x, const Entry& y) { return x.p[split] < y.p[split]; });
        n.left = build(begin, mid, at);
        n.right = build(mid, end, at);
    }
    nodes_[at] = n;
    return at;
}

void HoldingBoxes::number(int id, int number) {
    asked_once_ = listed_ = false;
    const int i = at_[id];
    entries_[i].number = number;
    for (int k = leaf_of_[i]; k >= 0; k = nodes_[k].up) {
        Node& n = nodes_[k];
        n.lowest = std::min(n.lowest, number);
        n.highest = std::max(n.highest, number);
    }
}

void HoldingBoxes::search(int node, const std::array<double, 4>& q, int below, int& best) const {
    const Node& n = nodes_[node];
    if (n.lowest >= below || n.highest <= best) return;
    if (n.least[0] > q[0] || n.least[1] > q[1] || n.least[2] > q[2] || n.least[3] > q[3]) return;
    if (n.left < 0) {
        for (int i = n.begin; i < n.end; ++i) {
            const Entry& e = entries_[i];
            if (e.number < below && e.number > best && e.p[0] <= q[0] && e.p[1] <= q[1] && e.p[2] <= q[2] &&
                e.p[3] <= q[3])
                best = e.number;
        }
        return;
    }
    // The side whose numbers reach higher first: the other is then often passed over whole.
    const bool left_first = nodes_[n.left].highest >= nodes_[n.right].highest;
    search(left_first ? n.left : n.right, q, below, best);
    search(left_first ? n.right : n.left, q, below, best);
}

void HoldingBoxes::sort_sides() {
    sides_sorted_ = true;
    runs_ = !entries_.empty();
    for (const Entry& e : entries_)
        runs_ = runs_ && std::isfinite(e.p[0]) && std::isfinite(e.p[1]) && std::isfinite(e.p[2]) && std::isfinite(e.p[3]);
    if (!runs_) return;
    for (int d = 0; d < 2; ++d) {
        std::vector<Side>& sides = sides_[d];
        sides.resize(entries_.size());
        least_less_[d] = kHoldingFar;
        for (size_t i = 0; i < entries_.size(); ++i) {
            const std::array<double, 4>& p = entries_[i].p;
            sides[i] = {p, static_cast<int>(i)};
            least_less_[d] = std::min(least_less_[d], p[d] + p[d + 2]);
        }
        std::sort(sides.begin(), sides.end(),
                  [d](const Side& a, const Side& b) { return a.p[d] != b.p[d] ? a.p[d] < b.p[d] : a.entry < b.entry; });
        side_at_[d].resize(sides.size());
        for (size_t i = 0; i < sides.size(); ++i) side_at_[d][i] = sides[i].p[d];
    }
}

bool HoldingBoxes::find_run(const std::array<double, 4>& q, Run& run) {
    if (!sides_sorted_) sort_sides();
    // Where most runs are long (boxes of many sizes, or crowded in both sides), the tree alone
    // answers, without the lookups first.
    if (!runs_ || (run_looks_ >= kRunTrial && 2 * run_long_ > run_looks_)) return false;
    ++run_looks_;
    // A holder p has p[d] <= q[d] and p[d + 2] <= q[d + 2], so p[d] >= least_less_[d] - q[d + 2].
    // The first side whose run is short enough.
    for (int d = 0; d < 2; ++d) {
        const double size = std::fabs(least_less_[d]) + std::fabs(q[d]) + std::fabs(q[d + 2]);
        if (!std::isfinite(size)) continue;
        const std::vector<double>& at = side_at_[d];
        const double lowest = least_less_[d] - q[d + 2] - kRunSlack * size;
        const auto lo = std::lower_bound(at.begin(), at.end(), lowest);
        const auto hi = std::upper_bound(lo, at.end(), q[d]);
        if (hi - lo <= kRunAtMost) {
            run = {&sides_[d], lo - at.begin(), hi - at.begin()};
            return true;
        }
    }
    ++run_long_;
    return false;
}

bool HoldingBoxes::search_run(const std::array<double, 4>& q, int below, int& best) {
    Run run;
    if (!find_run(q, run)) return false;
    for (ptrdiff_t k = run.from; k < run.to; ++k) {
        const Side& s = (*run.sides)[k];
        if (s.p[0] <= q[0] && s.p[1] <= q[1] && s.p[2] <= q[2] && s.p[3] <= q[3]) {
            const int number = entries_[s.entry].number;  // given after the sort
            if (number < below && number > best) best = number;
        }
    }
    return true;
}

bool HoldingBoxes::list_run(const std::array<double, 4>& q) {
    Run run;
    if (!find_run(q, run)) return false;
    for (ptrdiff_t k = run.from; k < run.to; ++k) {
        const Side& s = (*run.sides)[k];
        if (s.p[0] <= q[0] && s.p[1] <= q[1] && s.p[2] <= q[2] && s.p[3] <= q[3] &&
            entries_[s.entry].number != kNoNumber)
            holding_.push_back(entries_[s.entry].number);
    }
    return true;
}

void HoldingBoxes::list_holding(int node, const std::array<double, 4>& q) {
    const Node& n = nodes_[node];
    if (n.lowest > n.highest) return;
    if (n.least[0] > q[0] || n.least[1] > q[1] || n.least[2] > q[2] || n.least[3] > q[3]) return;
    if (n.left >= 0) {
        list_holding(n.left, q);
        list_holding(n.right, q);
        return;
    }
    for (int i = n.begin; i < n.end; ++i) {
        const Entry& e = entries_[i];
        if (e.number != kNoNumber && e.p[0] <= q[0] && e.p[1] <= q[1] && e.p[2] <= q[2] && e.p[3] <= q[3])
            holding_.push_back(e.number);
    }
}

int HoldingBoxes::latest_holding(const Box& b, int below) {
    if (nodes_.empty()) return kNoNumber;
    const std::array<double, 4> q{held_side(b[0]), held_side(b[1]), held_side(-b[2]), held_side(-b[3])};
    if (asked_once_ && q == asked_) {
        if (!listed_) {
            listed_ = true;
            holding_.clear();
            if (!list_run(q)) list_holding(0, q);
            std::sort(holding_.begin(), holding_.end(), std::greater<int>());
            answered_ = 0;
        }
        // Asked below its last answer, as a walk down asks, the next answer follows it.
        size_t k = answered_;
        if (k < holding_.size() && holding_[k] == below)
            while (k < holding_.size() && holding_[k] >= below) ++k;
        else
            k = static_cast<size_t>(std::upper_bound(holding_.begin(), holding_.end(), below, std::greater<int>()) -
                                    holding_.begin());
        answered_ = k;
        return k == holding_.size() ? kNoNumber : holding_[k];
    }
    asked_ = q;
    asked_once_ = true;
    listed_ = false;
    int best = kNoNumber;
    if (!search_run(q, below, best)) search(0, q, below, best);
    return best;
}

std::array<double, 4> HoldingBoxes::held_corner(const Box& o) {
    return {holding_side(o[0]), holding_side(o[1]), holding_side(-o[2]), holding_side(-o[3])};
}

void HoldingBoxes::held_by(const Box& o, std::vector<int>& out) const {
    out.clear();
    find_held(o, [&](int id) {
        out.push_back(id);
        return false;
    });
}

}  // namespace vorn
