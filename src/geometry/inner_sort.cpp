// The cutting order of the polylines inside one Cpiece: the sixteen inner-sort criteria, the
// polyline cut first, ordering along a drawn line, and the small reordering steps. Polylines
// are cut from the last array element to the first, so every sort fills the array from its end.
#include <algorithm>
#include <climits>
#include <limits>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"

namespace {

constexpr double kSortMargin = 0.03;  // a later candidate must beat the best by this much
constexpr double kStartTie = 1e-7;    // margin of the first-cut choice
constexpr double kReverseGain = 1;    // a reversal must save more than 1 mm of travel
constexpr double kNoBest = 2e8;

// Polylines without vertices or with a coordinate that is no number are passed over: never
// a candidate, never moved on purpose, never converted to integers.
bool usable(const Cpline& pl) { return pl.count() > 0 && pl.all_finite(); }

const Cpt& first_pt(const Cpline& pl) { return pl.points.front(); }
const Cpt& last_pt(const Cpline& pl) { return pl.points.back(); }

// Travel from the end of j to the start (dA) and to the end (dB) of k.
double travel_a(const Cpline& j, const Cpline& k) {
    return dist(last_pt(j).x, last_pt(j).y, first_pt(k).x, first_pt(k).y);
}
double travel_b(const Cpline& j, const Cpline& k) {
    return dist(last_pt(j).x, last_pt(j).y, last_pt(k).x, last_pt(k).y);
}

// Points with a fixed rank each, for one question asked over and over: the highest-ranked point
// still alive that lies nearer than t to a given point. A k-d tree whose nodes know their box
// and their highest live rank, so the search goes to the high ranks first and stops early.
class RankTree {
public:
    struct Item {
        double x, y;
        int rank;
    };

    // Ranks lie in 0..ranks-1.
    RankTree(std::vector<Item> items, int ranks)
        : items_(std::move(items)), leaf_of_(ranks, -1), dead_(ranks, 0) {
        if (!items_.empty()) build(0, static_cast<int>(items_.size()), -1);
    }

    // Marks the rank taken, whether or not it has a point in the tree.
    void kill(int rank) {
        if (rank < 0 || rank >= static_cast<int>(leaf_of_.size())) return;
        dead_[rank] = 1;
        if (leaf_of_[rank] < 0) return;
        int node = leaf_of_[rank];
        leaf_of_[rank] = -1;
        Node& leaf = nodes_[node];
        leaf.max_rank = -1;
        for (int i = leaf.lo; i < leaf.hi; ++i)
            if (!dead_[items_[i].rank]) leaf.max_rank = std::max(leaf.max_rank, items_[i].rank);
        for (int p = leaf.parent; p >= 0; p = nodes_[p].parent)
            nodes_[p].max_rank = std::max(nodes_[nodes_[p].left].max_rank, nodes_[nodes_[p].right].max_rank);
    }

    // The highest live rank below `below` whose point is nearer than t to (px, py), or -1.
    int best_within(double px, double py, double t, int below) const {
        if (nodes_.empty() || !(t > 0)) return -1;
        int found = -1;
        const double reach2 = (t + slack(t)) * (t + slack(t));
        stack_.assign(1, 0);
        while (!stack_.empty()) {
            const Node& nd = nodes_[stack_.back()];
            stack_.pop_back();
            if (nd.max_rank <= found || box_dist2(nd, px, py) > reach2) continue;
            if (nd.left < 0) {
                for (int i = nd.lo; i < nd.hi; ++i) {
                    const Item& it = items_[i];
                    if (it.rank <= found || it.rank >= below || dead_[it.rank]) continue;
                    if (dist(px, py, it.x, it.y) < t) found = it.rank;
                }
                continue;
            }
            // The child with the higher ranks is searched first: pushed last.
            bool left_first = nodes_[nd.left].max_rank > nodes_[nd.right].max_rank;
            stack_.push_back(left_first ? nd.right : nd.left);
            stack_.push_back(left_first ? nd.left : nd.right);
        }
        return found;
    }

    // The smallest distance from (px, py) to a live point; +inf when none is left.
    double nearest(double px, double py) const {
        double best = std::numeric_limits<double>::infinity();
        if (nodes_.empty()) return best;
        stack_.assign(1, 0);
        while (!stack_.empty()) {
            const Node& nd = nodes_[stack_.back()];
            stack_.pop_back();
            if (nd.max_rank < 0 || box_dist2(nd, px, py) > (best + slack(best)) * (best + slack(best))) continue;
            if (nd.left < 0) {
                for (int i = nd.lo; i < nd.hi; ++i)
                    if (!dead_[items_[i].rank]) best = std::min(best, dist(px, py, items_[i].x, items_[i].y));
                continue;
            }
            // The nearer child is searched first: pushed last.
            bool left_first = box_dist2(nodes_[nd.left], px, py) < box_dist2(nodes_[nd.right], px, py);
            stack_.push_back(left_first ? nd.right : nd.left);
            stack_.push_back(left_first ? nd.left : nd.right);
        }
        return best;
    }

private:
    struct Node {
        int lo, hi, left = -1, right = -1, parent = -1, max_rank = -1;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    };
    static constexpr int kLeaf = 8;

    std::vector<Item> items_;
    std::vector<Node> nodes_;
    std::vector<int> leaf_of_;  // by rank; -1 once dead
    std::vector<char> dead_;
    mutable std::vector<int> stack_;  // the searches' work list, kept to spare an allocation each

    // A box farther than t by more than rounding can hold no point nearer than t.
    static double slack(double t) { return 1e-9 * (1 + std::fabs(t)); }
    static double box_dist2(const Node& nd, double px, double py) {
        double dx = std::max({nd.x0 - px, 0.0, px - nd.x1});
        double dy = std::max({nd.y0 - py, 0.0, py - nd.y1});
        return dx * dx + dy * dy;
    }

    int build(int lo, int hi, int parent) {
        int id = static_cast<int>(nodes_.size());
        nodes_.push_back(Node{lo, hi});
        Node nd{lo, hi};
        nd.parent = parent;
        nd.x0 = nd.y0 = kBoxStart;
        nd.x1 = nd.y1 = -kBoxStart;
        for (int i = lo; i < hi; ++i) {
            nd.x0 = std::min(nd.x0, items_[i].x), nd.x1 = std::max(nd.x1, items_[i].x);
            nd.y0 = std::min(nd.y0, items_[i].y), nd.y1 = std::max(nd.y1, items_[i].y);
            nd.max_rank = std::max(nd.max_rank, items_[i].rank);
        }
        if (hi - lo > kLeaf) {
            int mid = (lo + hi) / 2;
            bool by_x = nd.x1 - nd.x0 >= nd.y1 - nd.y0;
            std::nth_element(items_.begin() + lo, items_.begin() + mid, items_.begin() + hi,
                             [by_x](const Item& a, const Item& b) { return by_x ? a.x < b.x : a.y < b.y; });
            nd.left = build(lo, mid, id);
            nd.right = build(mid, hi, id);
        } else {
            for (int i = lo; i < hi; ++i) leaf_of_[items_[i].rank] = id;
        }
        nodes_[id] = nd;
        return id;
    }
};

// Start of the sort range: an outline-first piece keeps its closed outline at index 0.
int range_start(Cpiece& pc) {
    return pc.count() > 0 && pc.outer_first == 1 && pc.at(0).is_closed(1) ? 1 : 0;
}

// The box centre of the piece over the polylines that can be measured.
void usable_centre(Cpiece& pc, double& cx, double& cy) {
    pc.calc_box(1);
    double x0 = kBoxStart, y0 = kBoxStart, x1 = -kBoxStart, y1 = -kBoxStart;
    for (const auto& p : pc.plines) {
        if (!usable(*p)) continue;
        x0 = std::min(x0, p->min_x), y0 = std::min(y0, p->min_y);
        x1 = std::max(x1, p->max_x), y1 = std::max(y1, p->max_y);
    }
    cx = (x0 + x1) / 2;
    cy = (y0 + y1) / 2;
}

// Moves the polyline at `from` to index `to` (from > to or from < to), opening the edit first.
void move_to_index(Cpiece& pc, int from, int to) {
    if (from == to) return;
    theEngine.begin_edit(1);
    std::unique_ptr<Cpline> p = std::move(pc.plines[from]);
    pc.plines.erase(pc.plines.begin() + from);
    pc.plines.insert(pc.plines.begin() + to, std::move(p));
}

// The least key of the live candidates over each span of ranks, for the chains whose key is the
// candidate's own: a segment tree whose leaves are the ranks. A rank taken out, or with no key,
// holds +inf, which no threshold of the chains passes.
class KeyTree {
public:
    // keys[r] is rank r's key; a NaN key, like the plain scan's comparisons, never wins.
    explicit KeyTree(const std::vector<double>& keys) {
        while (leaves_ < keys.size()) leaves_ *= 2;
        min_.assign(2 * leaves_, kInf);
        for (size_t r = 0; r < keys.size(); ++r) min_[leaves_ + r] = std::isnan(keys[r]) ? kInf : keys[r];
        for (size_t v = leaves_ - 1; v >= 1; --v) min_[v] = std::min(min_[2 * v], min_[2 * v + 1]);
    }

    double least() const { return min_[1]; }

    void kill(int rank) {
        size_t v = leaves_ + static_cast<size_t>(rank);
        min_[v] = kInf;
        for (v /= 2; v >= 1; v /= 2) min_[v] = std::min(min_[2 * v], min_[2 * v + 1]);
    }

    // The highest rank below `below` whose key is less than t, or -1. The walk starts at the leaf
    // just below and climbs only as far as the answer lies, so the next record of a scan, which
    // is often close, costs little more than the step to it.
    int last_below(double t, int below) const {
        if (below <= 0) return -1;
        size_t v = leaves_ + static_cast<size_t>(below) - 1;
        while (!(min_[v] < t)) {
            while (v % 2 == 0) v /= 2;  // a left child: what lies left of it lies left of its parent
            if (v == 1) return -1;
            --v;  // the subtree just left of v's
        }
        while (v < leaves_) v = min_[2 * v + 1] < t ? 2 * v + 1 : 2 * v;
        return static_cast<int>(v - leaves_);
    }

private:
    static constexpr double kInf = std::numeric_limits<double>::infinity();
    size_t leaves_ = 1;
    std::vector<double> min_;  // node v covers children 2v and 2v+1; leaf of rank r at leaves_ + r
};

// The order of a chain over the candidates' ranks 0..m-1 (rank r at array index b + r) that
// starts with rank m-1: next(j) names the rank cut after rank j, or -1 when none won and the
// highest rank left follows, as it already lies next; kill(r) takes r out of next's searches.
// seq[k] is the rank that ends at index b + m-1-k.
template <class Next, class Kill>
std::vector<int> chain_order(int m, Next next, Kill kill) {
    std::vector<char> taken(m, 0);
    std::vector<int> seq;
    seq.reserve(m);
    int top = m - 1;  // highest rank not yet taken
    auto take = [&](int r) {
        taken[r] = 1;
        kill(r);
        seq.push_back(r);
        while (top >= 0 && taken[top]) --top;
    };
    take(m - 1);
    while (top >= 0) {
        const int r = next(seq.back());
        take(r >= 0 ? r : top);
    }
    return seq;
}

// Puts the chain's order in place at once, opening the edit first: nothing moved before, so the
// snapshot sees what one move at a time would have shown it at the first move.
void place_chain(Cpiece& pc, int b, const std::vector<int>& seq) {
    const int n = pc.count(), m = static_cast<int>(seq.size());
    bool same = true;
    for (int j = 0; j < m && same; ++j) same = seq[j] == m - 1 - j;
    if (same) return;
    theEngine.begin_edit(1);
    std::vector<std::unique_ptr<Cpline>> old(m);
    for (int r = 0; r < m; ++r) old[r] = std::move(pc.plines[b + r]);
    for (int j = 0; j < m; ++j) pc.plines[n - 1 - j] = std::move(old[seq[j]]);
}

// The winner k of a chain step follows j reversed when its end lies nearer j's end than its
// start by more than the gain.
void reverse_if_nearer(const Cpline& jl, Cpline& kl) {
    if (travel_b(jl, kl) < travel_a(jl, kl) - kReverseGain) kl.reverse();
}

// Criterion 0 over any number of polylines: the chain of nearest next starts. Each step's two
// searches (nearest start, nearest end, each keeping the earlier-scanned candidate unless a
// later one is nearer by the margin) are answered by rank trees: the candidates keep their
// relative order while the chain takes them out, so a candidate's rank is its original index,
// and a margin search is a run of "highest rank nearer than the best so far less the margin".
void nearest_start_chain(Cpiece& pc, int b) {
    const int m = pc.count() - b;  // candidates get ranks 0..m-1, rank r at array index b + r
    if (m < 2) return;
    std::vector<char> ok(m);
    std::vector<RankTree::Item> starts, ends;
    for (int r = 0; r < m; ++r) {
        const Cpline& pl = pc.at(b + r);
        ok[r] = usable(pl);
        if (!ok[r]) continue;
        starts.push_back({first_pt(pl).x, first_pt(pl).y, r});
        ends.push_back({last_pt(pl).x, last_pt(pl).y, r});
    }
    RankTree by_start(std::move(starts), m), by_end(std::move(ends), m);
    // The records of a margin search have falling keys. Any point nearer than X - 0.03 that
    // has the highest rank among those nearer than X is a record whatever came before it (all
    // before it were X or more away), and nothing X or more away can follow it: so the search
    // may start there, with X a little above the nearest distance.
    auto margin_search = [&](const RankTree& tree, const Cpt& p, bool from_end, double& best) {
        auto key = [&](int r) {
            const Cpline& k = pc.at(b + r);
            const Cpt& q = from_end ? last_pt(k) : first_pt(k);
            return dist(p.x, p.y, q.x, q.y);
        };
        int won = -1, below = m;
        best = kNoBest;
        const double nearest = tree.nearest(p.x, p.y);
        for (double reach = 0.1; nearest + reach < kNoBest - kSortMargin; reach *= 4) {
            const double x = nearest + reach;
            int r = tree.best_within(p.x, p.y, x, m);
            if (r >= 0 && key(r) < x - kSortMargin) {
                best = key(r);
                won = below = r;
                break;
            }
        }
        for (;;) {
            int r = tree.best_within(p.x, p.y, best - kSortMargin, below);
            if (r < 0) return won;
            best = key(r);
            won = below = r;
        }
    };
    auto next = [&](int j) {
        if (!ok[j]) return -1;
        const Cpt end = last_pt(pc.at(b + j));
        double best_a, best_b;
        int wa = margin_search(by_start, end, false, best_a);
        int wb = margin_search(by_end, end, true, best_b);
        if (wb >= 0 && best_b < best_a - kReverseGain) {
            pc.at(b + wb).reverse();
            return wb;
        }
        return wa;
    };
    auto kill = [&](int r) {
        by_start.kill(r);
        by_end.kill(r);
    };
    place_chain(pc, b, chain_order(m, next, kill));
}

// The key of the criteria that look at the candidate alone (1, 3, 5, 8, 9, 14, 15).
double own_key(const Cpline& kl, int criterion) {
    switch (criterion) {
    case 1: return kl.min_x * 100 + kl.min_y;
    case 3: return kl.max_x * 100 + kl.min_y;
    case 5: return kl.min_y * 100 + kl.min_x;
    case 8: case 14: return kl.max_y * 100 + kl.min_x;
    case 9: return kl.sort_key;
    case 15: return kl.max_x * 100 + kl.min_y;
    }
    return 0;
}

// The chain of criteria 1, 3, 5, 8, 9, 14 and 15, the same as a plain scan that keeps the best
// key unless a later-scanned one beats it by the margin: as for criterion 0, each replacement is
// "the highest rank below the last whose key beats the best by the margin", here asked of a key
// tree. 14 and 15 keep the greatest key: stored negated, as -(x + c) is exactly -x - c.
void own_key_chain(Cpiece& pc, int criterion, int reverse_ok, int b) {
    const int m = pc.count() - b;
    if (m < 2) return;
    const bool maximise = criterion == 14 || criterion == 15;
    std::vector<char> ok(m);
    std::vector<double> keys(m, std::numeric_limits<double>::infinity());
    for (int r = 0; r < m; ++r) {
        Cpline& kl = pc.at(b + r);
        ok[r] = usable(kl);
        if (!ok[r]) continue;
        kl.calc_box(0);
        const double key = own_key(kl, criterion);
        keys[r] = maximise ? -key : key;
    }
    KeyTree tree(keys);
    // As for the nearest start: a candidate whose key is below X - 0.03 and that has the highest
    // rank among those below X is a record whatever came before it, so the scan may start there.
    auto margin_search = [&] {
        const double least = tree.least();
        // -inf (coordinates near the largest number, times 100) beats every key but its own kind:
        // the highest ranked one wins and nothing after it. Only -inf lies below the lowest number.
        if (least == -std::numeric_limits<double>::infinity())
            return tree.last_below(std::numeric_limits<double>::lowest(), m);
        int won = -1, below = m;
        double best = kNoBest;
        // A first reach too small to move a key of huge size would only be quadrupled until it does.
        for (double reach = std::max(0.1, std::fabs(least) * 1e-15); least + reach < kNoBest - kSortMargin;
             reach *= 4) {
            const double x = least + reach;
            int r = tree.last_below(x, m);
            if (r >= 0 && keys[r] < x - kSortMargin) {
                best = keys[r];
                won = below = r;
                break;
            }
        }
        for (int r; (r = tree.last_below(best - kSortMargin, below)) >= 0;) best = keys[r], won = below = r;
        return won;
    };
    auto next = [&](int j) {
        if (!ok[j]) return -1;
        const int won = margin_search();
        if (won >= 0 && reverse_ok) reverse_if_nearer(pc.at(b + j), pc.at(b + won));
        return won;
    };
    place_chain(pc, b, chain_order(m, next, [&](int r) { tree.kill(r); }));
}

// The chain of criteria 2, 4, 6 and 13, whose key depends on the polyline cut just before, as
// a plain scan.
void near_key_chain(Cpiece& pc, int criterion, double weight, int reverse_ok, int b) {
    const bool always_reverse = criterion == 2 || criterion == 13;
    double cx = 0, cy = 0;
    if (criterion == 6) usable_centre(pc, cx, cy);
    std::vector<char> ok(pc.count());  // by array index, moved along with the polylines
    for (int i = 0; i < pc.count(); ++i) ok[i] = usable(pc.at(i));
    for (int i = pc.count() - 1; i >= b + 1; --i) {
        Cpline& jl = pc.at(i);
        if (!ok[i]) continue;
        double best = kNoBest;
        int won = -1;
        for (int k = i - 1; k >= b; --k) {
            if (!ok[k]) continue;
            Cpline& kl = pc.at(k);
            kl.calc_box(0);
            double da = travel_a(jl, kl);
            double near = reverse_ok ? std::min(da, travel_b(jl, kl)) : da;
            double key = 0;
            switch (criterion) {
            case 2: key = kl.min_x * weight + near; break;
            case 4: key = kl.length() * 100 + da; break;
            case 6: key = kl.distance_to(cx, cy, 1) * 100 + da; break;
            case 13: key = kl.min_y * weight + near; break;
            }
            if (key < best - kSortMargin) best = key, won = k;
        }
        if (won < 0) continue;
        if (always_reverse || reverse_ok) reverse_if_nearer(jl, pc.at(won));
        move_to_index(pc, won, i - 1);
        std::rotate(ok.begin() + won, ok.begin() + won + 1, ok.begin() + i);
    }
}

// Criterion 7: what lies inside another polyline is cut before it.
void contained_first(Cpiece& pc, int b) {
    pc.calc_box(1);
    const int n = pc.count();
    // Containment of nearly equal shapes need not be exact; this bounds the moves if it is not.
    long long budget = 4LL * n * n + 16;
    for (int i = b + 1; i < n - 1 && budget > 0; --budget) {
        Cpline& p = pc.at(i);
        int found = -1;
        if (usable(p)) {
            double p0 = p.span(0), p1 = p.span(1);
            for (int k = i - 1; k >= b && found < 0; --k) {
                Cpline& kl = pc.at(k);
                if (usable(kl) && kl.span(0) < p0 && kl.span(1) < p1 && p.contains(kl)) found = k;
            }
        }
        if (found < 0) {
            ++i;
            continue;
        }
        move_to_index(pc, found, i);  // P moves down to i-1, K lies right after it
        --i;
    }
    for (auto& pl : pc.plines) pl->set_sort_key(0);
    for (int k = n - 1; k >= 2 && budget > 0; --budget) {
        Cpline& p = pc.at(k);
        if (p.sort_key != 0 || !usable(p)) {
            --k;
            continue;
        }
        int l = -1;
        for (int c = n - 1; c >= 0 && l < 0; --c)
            if (c != k && usable(pc.at(c)) && pc.at(c).contains(p)) l = c;
        p.set_sort_key(1);
        if (l < 0) {
            --k;
            continue;
        }
        pc.at(l).set_sort_key(1);
        if (k == l + 1) {
            --k;
            continue;
        }
        move_to_index(pc, k, l < k ? l + 1 : l);
        if (l > k) --k;  // else position k now holds another polyline: look at it again
    }
}

}  // namespace

int Cpline::first_cross_point(double x1, double y1, double x2, double y2, double& x, double& y, int first) {
    int k = first_crossing(x1, y1, x2, y2, first);
    if (k == 0) return 0;
    const Cpt& a = points[k - 1];
    double bx = points[k].x, by = points[k].y;
    if (line_cross(a.x, a.y, bx, by, x1, y1, x2, y2)) return 0;
    x = bx;
    y = by;
    return 1;
}

int Cpiece::find_start_pline(int type) {
    calc_box(1);
    const int b = range_start(*this);
    double cx = 0, cy = 0;
    if (type == 5) usable_centre(*this, cx, cy);
    double best = kNoBest;
    int won = -1;
    for (int i = count() - 1; i >= b; --i) {
        Cpline& pl = at(i);
        if (!usable(pl)) continue;
        double key = 0;
        switch (type) {
        case 1: key = pl.min_x * 1000 + pl.min_y; break;
        case 2: key = pl.max_x * 1000 + pl.min_y; break;
        case 3: key = pl.length(); break;
        case 4: key = pl.min_y * 1000 + pl.min_x; break;
        case 5: key = pl.distance_to(cx, cy, 1); break;
        case 6: key = pl.max_y * 1000 + pl.min_x; break;
        case 7: key = pl.sort_key; break;
        case 8: key = -(pl.max_y * 1000 + pl.min_x); break;
        case 9: key = -(pl.max_x * 1000 + pl.min_y); break;
        default: return -1;
        }
        if (key < best - kStartTie) best = key, won = i;
    }
    return won;
}

int Cpiece::sort_inner(int criterion, double weight, int reverse_ok) {
    if (weight < 1) weight = 1;
    const int n = count();
    if (n < 3) return 0;
    const int b = range_start(*this);
    static const int kStartRule[16] = {0, 1, 1, 2, 3, 4, 5, 0, 6, 7, 0, 0, 0, 4, 8, 9};
    switch (criterion) {
    case 0:
        nearest_start_chain(*this, b);
        return 0;
    case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 13: case 14: case 15: {
        int s = find_start_pline(kStartRule[criterion]);
        if (s >= 0) move_to_index(*this, s, n - 1);
        if (criterion == 2 || criterion == 4 || criterion == 6 || criterion == 13)
            near_key_chain(*this, criterion, weight, reverse_ok, b);
        else
            own_key_chain(*this, criterion, reverse_ok, b);
        return 0;
    }
    case 7:
        contained_first(*this, b);
        return 0;
    case 10: case 11: case 12:
        for (int j = 0; j < 20; ++j) {
            int s = criterion == 10 ? j : criterion == 11 ? 19 - j : theEngine.m_sp_order[j];
            for (int i = b; i < count(); ++i)
                if (plines[i]->sp == s && usable(*plines[i])) move_pline_to(0, i, 0);
        }
        return 0;
    }
    return 0;
}

int Cpiece::move_pline_to(int target, int source, int after) {
    const int n = count();
    if (target < 0 || target >= n || source < 0 || source >= n) return 1;
    if (source == target || (after && source == target + 1) || (!after && target == source + 1)) return 1;
    theEngine.begin_edit(1);
    const Cpline* first = plines[0].get();
    std::unique_ptr<Cpline> p = std::move(plines[source]);
    plines.erase(plines.begin() + source);
    if (source < target) --target;
    plines.insert(plines.begin() + (after ? target + 1 : target), std::move(p));
    if (plines[0].get() != first) outer_first = 0;  // the outline is no longer first
    return 0;
}

int Cpiece::reverse_order() {
    theEngine.begin_edit(1);
    std::reverse(plines.begin(), plines.end());
    if (count() > 1) outer_first = 0;
    return 0;
}

int Cpiece::order_by_line(double x1, double y1, double x2, double y2, int reverse_ok) {
    int crossed = 0;
    for (int i = count() - 1; i >= 0; --i) {
        Cpline& pl = *plines[i];
        if (!usable(pl)) continue;
        double x, y;
        int key = 0;
        if (pl.first_cross_point(x1, y1, x2, y2, x, y, 1)) {
            double d = std::trunc(100 * dist(x1, y1, x, y));
            if (std::isfinite(d) && d < INT_MAX) {
                key = static_cast<int>(d);
                crossed = 1;
            }
        }
        pl.set_sort_key(key);
    }
    if (!crossed) return 0;
    sort_inner(9, theEngine.m_sort_weight, reverse_ok);
    return 1;
}
