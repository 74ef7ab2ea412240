// Reordering the piece list for cutting: the greedy nearest-start chain, the directional
// chains that trade travel against a sweep direction, and the zone sorts in rows or columns.
// Every sort computes the whole new order first and rearranges the list once at the end.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <numeric>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/drawing_walk.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/parallel.h"
#include "platform/work.h"

namespace {

constexpr double kNearBest = 2e8;   // a link must be shorter than this to count
constexpr double kFirstBest = 2e7;  // first-piece, zone and remark searches start here

// Distance from a to the interval [lo, hi]; 0 inside.
double gap1(double a, double lo, double hi) { return a < lo ? lo - a : (a > hi ? a - hi : 0); }

// A piece the chain sorts can link: it has a cut start and end, no coordinate that is not a
// number, and is not a lone registration mark.
bool chain_sortable(const Cpiece& p, int mark_pen) {
    if (p.count() == 0) return false;
    for (const auto& pl : p.plines)
        if (pl->points.empty() || !pl->all_finite()) return false;
    int sp = p.at(0).sp;
    bool mark = sp == mark_pen || sp == 0;
    return !(mark && (p.count() == 1 || p.at(0).sp == p.at(p.count() - 1).sp));
}

bool zone_piece(const Cpiece& p, int mark_pen) {
    if (p.count() == 0) return false;
    for (const auto& pl : p.plines)
        if (pl->points.empty() || !pl->all_finite()) return false;
    return p.at(0).sp != mark_pen && p.at(0).sp != 0;
}

// How many links of a chain, or items of a search, go between two looks at a stop.
constexpr int kStopEvery = 256;

// Candidates whose key fields are equal have equal keys for every query, so they stand in a
// tree as one item, named by the group's first rank, and a query offers the group's lowest rank
// still there: the one the scan picks among equal keys. Items of one key each visited by every
// query made the chain quadratic in pieces that start at one point and share a box edge.
class TiedCandidates {
public:
    // ranks ascending; fields[r] holds the dims values a key reads of candidate r.
    void group(int n, const std::vector<int>& ranks, const std::vector<std::array<double, 3>>& fields, int dims) {
        group_of_.assign(n, -1), gone_.assign(n, 0);
        leaders_.clear();
        size_t cap = 16;
        while (cap < 2 * ranks.size()) cap *= 2;
        std::vector<int> slots(cap, -1);  // a group's first rank, by the hash of its fields
        auto same = [&](int a, int b) {
            for (int d = 0; d < dims; ++d)
                if (!(fields[a][d] == fields[b][d])) return false;  // exact: equal values, equal keys
            return true;
        };
        std::vector<int> size;
        for (int r : ranks) {
            uint64_t h = 0x9e3779b97f4a7c15u;
            for (int d = 0; d < dims; ++d) {
                const double v = fields[r][d] == 0 ? 0.0 : fields[r][d];  // -0 is 0
                h = (h ^ std::bit_cast<uint64_t>(v)) * 0xff51afd7ed558ccdu;
            }
            size_t at = (h ^ (h >> 29)) & (cap - 1);
            while (slots[at] >= 0 && !same(slots[at], r)) at = (at + 1) & (cap - 1);
            if (slots[at] < 0) {
                slots[at] = r;
                group_of_[r] = static_cast<int>(leaders_.size());
                leaders_.push_back(r);
                size.push_back(0);
            } else {
                group_of_[r] = group_of_[slots[at]];
            }
            ++size[group_of_[r]];
        }
        head_.resize(leaders_.size()), end_.resize(leaders_.size());
        int at = 0;
        for (size_t g = 0; g < leaders_.size(); ++g) head_[g] = end_[g] = at, at += size[g];
        members_.resize(ranks.size());
        for (int r : ranks) members_[end_[group_of_[r]]++] = r;
    }
    const std::vector<int>& leaders() const { return leaders_; }
    int lowest(int leader) const { return members_[head_[group_of_[leader]]]; }
    // Takes r out: the leader of its group when the group is left empty, else -1.
    int remove(int r) {
        const int g = r < static_cast<int>(group_of_.size()) ? group_of_[r] : -1;
        if (g < 0 || gone_[r]) return -1;
        gone_[r] = 1;
        while (head_[g] < end_[g] && gone_[members_[head_[g]]]) ++head_[g];
        return head_[g] == end_[g] ? leaders_[g] : -1;
    }

private:
    std::vector<int> group_of_, leaders_, members_, head_, end_;  // by rank, by group, ..., by group
    std::vector<char> gone_;
};

// A k-d tree over up to three features of the candidates, with deletion, for the chain
// sorts: a node is skipped when the lower bound of its box cannot reach the best key found.
// The exact key of every item that survives is computed as the scan would compute it, so the
// winner (smallest key, ties to the smallest rank) is the scan's own. Candidates of equal key
// fields are one item (TiedCandidates).
class KdTree {
public:
    struct Node {
        double lo[3], hi[3];
        int b, e, left, right, parent, alive;
    };

    // ranks ascending, below n; fields[r] the key_dims values the key reads of candidate r.
    void build(int n, const std::vector<int>& all, const std::vector<std::array<double, 3>>& feat, int dims,
               const std::vector<std::array<double, 3>>& fields, int key_dims) {
        dims_ = dims;
        ties_.group(n, all, fields, key_dims);
        leaf_of_.assign(n, -1);
        const std::vector<int>& ranks = ties_.leaders();
        // Each item carries its features and whether it is still in the tree, so the builds,
        // refits and walks read the items in place rather than through the ranks.
        items_.resize(ranks.size());
        for (size_t i = 0; i < ranks.size(); ++i)
            items_[i] = {feat[ranks[i]][0], feat[ranks[i]][1], feat[ranks[i]][2], ranks[i], 1};
        nodes_.clear();
        if (items_.empty()) return;
        const int m = static_cast<int>(items_.size());
        count_nodes(m);
        nodes_.resize(static_cast<size_t>(nodes_of(m)));
        // The top levels are split here and the subtrees below them made on the pool, each in
        // the places the one-thread preorder gives it: the same tree on any number of threads.
        const int threads = vorn::thread_count();
        const int grain = std::max(kLeaf, (m + threads - 1) / threads);
        std::vector<std::array<int, 4>> subs;  // node, first item, end, parent
        make_top(0, 0, m, -1, grain, subs);
        vorn::parallel_for(static_cast<int>(subs.size()), [&](int t) {
            const auto [id, b, e, parent] = subs[t];
            make(id, b, e, parent);
            for (int n = id; n < id + nodes_of(e - b); ++n)
                if (nodes_[n].left < 0)
                    for (int i = nodes_[n].b; i < nodes_[n].e; ++i) leaf_of_[items_[i].rank] = n;
        });
    }
    // The boxes shrink to the items left: a sweep removes the items on one side first, and a box
    // that kept them would bound every later query far below its true key.
    void remove(int r) {
        const int rank = ties_.remove(r);  // the item, once its last candidate went
        if (rank < 0) return;
        int n = leaf_of_[rank];
        if (n < 0) return;
        leaf_of_[rank] = -1;
        for (int i = nodes_[n].b; i < nodes_[n].e; ++i)
            if (items_[i].rank == rank) items_[i].live = 0;
        for (int a = n; a >= 0; a = nodes_[a].parent) --nodes_[a].alive;
        for (bool changed = true; n >= 0 && changed; n = nodes_[n].parent) changed = refit(n);
    }

    // lb(node) is a lower bound of the key over the node's box; visit(q, rank) evaluates one
    // item: the key of candidate q, offered for rank, the lowest of its equals still there.
    template <class LB, class Visit>
    void search(const LB& lb, const Visit& visit, const double& best, double tol) const {
        if (nodes_.empty()) return;
        auto item = [&](int q) { visit(q, ties_.lowest(q)); };
        walk(0, lb, item, best, tol);
    }

private:
    static constexpr int kLeaf = 8;
    struct Item {
        double f[3];
        int rank, live;
    };
    int dims_ = 2;
    mutable int looked_ = 0;  // items looked at since the last look at a stop
    mutable bool stopped_ = false;
    TiedCandidates ties_;
    std::vector<Item> items_;
    std::vector<Node> nodes_;
    std::vector<int> leaf_of_;

    std::vector<std::pair<int, int>> counts_;  // items of a subtree, its nodes; by items

    // The nodes of a subtree for every count of items one of this build can hold: the counts of
    // one level differ by at most one, so there are at most two a level.
    void count_nodes(int m) {
        std::vector<int> sizes, level{m};
        while (!level.empty()) {
            std::vector<int> next;
            for (int s : level) {
                sizes.push_back(s);
                if (s > kLeaf) next.push_back(s / 2), next.push_back(s - s / 2);
            }
            std::sort(next.begin(), next.end());
            next.erase(std::unique(next.begin(), next.end()), next.end());
            level.swap(next);
        }
        std::sort(sizes.begin(), sizes.end());
        sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
        counts_.clear();
        for (int s : sizes) counts_.emplace_back(s, s > kLeaf ? 1 + nodes_of(s / 2) + nodes_of(s - s / 2) : 1);
    }
    int nodes_of(int items) const {
        return std::lower_bound(counts_.begin(), counts_.end(), std::make_pair(items, 0))->second;
    }

    // Node n's box over its items still in the tree; whether it changed.
    bool refit(int n) {
        Node& nd = nodes_[n];
        double lo[3], hi[3];
        for (int d = 0; d < 3; ++d) lo[d] = HUGE_VAL, hi[d] = -HUGE_VAL;
        auto take = [&](const double* l, const double* h) {
            for (int d = 0; d < dims_; ++d) lo[d] = std::min(lo[d], l[d]), hi[d] = std::max(hi[d], h[d]);
        };
        if (nd.left < 0) {
            for (int i = nd.b; i < nd.e; ++i)
                if (items_[i].live) take(items_[i].f, items_[i].f);
        } else {
            for (int c : {nd.left, nd.right})
                if (nodes_[c].alive > 0) take(nodes_[c].lo, nodes_[c].hi);
        }
        bool changed = false;
        for (int d = 0; d < dims_; ++d) changed = changed || lo[d] != nd.lo[d] || hi[d] != nd.hi[d];
        std::copy(lo, lo + 3, nd.lo), std::copy(hi, hi + 3, nd.hi);
        return changed;
    }

    // Node id over items [b, e): its box, and for more than a leaf holds its split, with the
    // children's places (the left one next, the right one after the left one's subtree).
    Node split(int id, int b, int e, int parent) {
        Node nd{};
        nd.b = b, nd.e = e, nd.parent = parent, nd.alive = e - b, nd.left = nd.right = -1;
        for (int d = 0; d < 3; ++d) nd.lo[d] = HUGE_VAL, nd.hi[d] = -HUGE_VAL;
        for (int i = b; i < e; ++i)
            for (int d = 0; d < dims_; ++d) {
                double v = items_[i].f[d];
                nd.lo[d] = std::min(nd.lo[d], v), nd.hi[d] = std::max(nd.hi[d], v);
            }
        if (e - b > kLeaf) {
            int axis = 0;
            for (int d = 1; d < dims_; ++d)
                if (nd.hi[d] - nd.lo[d] > nd.hi[axis] - nd.lo[axis]) axis = d;
            int mid = (b + e) / 2;
            std::nth_element(items_.begin() + b, items_.begin() + mid, items_.begin() + e,
                             [&](const Item& x, const Item& y) { return x.f[axis] < y.f[axis]; });
            nd.left = id + 1;
            nd.right = id + 1 + nodes_of(mid - b);
        }
        return nd;
    }

    void make(int id, int b, int e, int parent) {
        const Node nd = split(id, b, e, parent);
        nodes_[id] = nd;
        if (nd.left < 0) return;
        make(nd.left, b, (b + e) / 2, id);
        make(nd.right, (b + e) / 2, e, id);
    }

    // The nodes over more than grain items; the subtrees below them are left to subs.
    void make_top(int id, int b, int e, int parent, int grain, std::vector<std::array<int, 4>>& subs) {
        if (e - b <= grain) {
            subs.push_back({id, b, e, parent});
            return;
        }
        const Node nd = split(id, b, e, parent);
        nodes_[id] = nd;
        make_top(nd.left, b, (b + e) / 2, id, grain, subs);
        make_top(nd.right, (b + e) / 2, e, id, grain, subs);
    }

    template <class LB, class Visit>
    void walk(int n, const LB& lb, const Visit& visit, const double& best, double tol) const {
        const Node& nd = nodes_[n];
        if (nd.alive == 0 || stopped_) return;
        if (nd.left < 0) {
            // Keys that differ by less than the margin are all looked at: a search among many
            // looks at a stop too, and once stopped every later search ends at once.
            if ((looked_ += nd.e - nd.b) >= kStopEvery) looked_ = 0, stopped_ = vorn::stop_requested();
            for (int i = nd.b; i < nd.e; ++i)
                if (items_[i].live) visit(items_[i].rank);
            return;
        }
        double a = lb(nodes_[nd.left]), c = lb(nodes_[nd.right]);
        int first = nd.left, second = nd.right;
        if (c < a) std::swap(first, second), std::swap(a, c);
        if (!(a > best + tol)) walk(first, lb, visit, best, tol);
        if (!(c > best + tol)) walk(second, lb, visit, best, tol);
    }
};

// The best candidate of one query: smallest key below the start value, ties to the lower rank.
struct Best {
    double key;
    int rank = -1;
    explicit Best(double start) : key(start) {}
    void offer(double k, int r) {
        if (k < key || (rank >= 0 && k == key && r < rank)) key = k, rank = r;
    }
};

// The chain both chain sorts share: the piece after P is pick(P) when P is sortable and a
// candidate exists, else the next piece of the remaining list; ranks are list positions. Empty
// after a stop, which it looks at as the step named (a test's hold lands inside the chain).
template <class Pick, class Remove>
std::vector<int> run_chain(int n, const std::vector<char>& sortable, const Pick& pick, const Remove& remove,
                           const char* step) {
    std::vector<int> next(n + 1), prev(n + 1), out;
    out.reserve(n);
    // n is the list's sentinel.
    for (int r = 0; r <= n; ++r) next[r] = r == n ? 0 : r + 1, prev[r] = r == 0 ? n : r - 1;
    if (n == 0) return out;
    next[n] = 0, prev[0] = n, prev[n] = n - 1;
    auto take = [&](int r) {
        next[prev[r]] = next[r], prev[next[r]] = prev[r];
        remove(r);
        out.push_back(r);
    };
    int cur = 0;
    take(cur);
    while (next[n] != n) {
        if (out.size() % kStopEvery == 0 && vorn::stop_requested_in(step)) return {};
        int w = sortable[cur] ? pick(cur) : -1;
        cur = w >= 0 ? w : next[n];
        take(cur);
    }
    return out;
}

// Whether a new order leaves a quarter or more of many pieces beside others than the heap holds
// them by: a walk in it then reads memory all over, which, once a drawing of small paths outgrows
// the caches, made the steps after a sort and the send up to three times as slow as in read order.
bool scatters(const std::vector<int>& order) {
    constexpr size_t kFrom = 4096;
    if (order.size() < kFrom) return false;
    size_t jumps = 0;
    for (size_t i = 1; i < order.size(); ++i) jumps += order[i] != order[i - 1] + 1;
    return jumps >= order.size() / 4;
}

}  // namespace

int Cengine::apply_piece_order(const std::vector<int>& order) {
    bool same = true;
    for (size_t i = 0; i < order.size() && same; ++i) same = order[i] == static_cast<int>(i);
    if (same) return 0;
    m_paging_mode = m_send_lists_ready = 0;
    begin_edit(1);
    std::vector<std::unique_ptr<Cpiece>> moved;
    moved.reserve(order.size());
    // The send lists point at the polylines (a job under way shows its progress on them): while
    // they hold any, the pieces keep their blocks.
    const bool listed = std::any_of(m_head_lists.begin(), m_head_lists.end(), [](const auto& l) { return !l.empty(); });
    if (!listed && scatters(order)) {
        // Copied whole before anything goes (for a while the drawing is held twice): short of
        // memory, the pieces only change places. The old blocks go in their own order, the heap's.
        try {
            for (int i : order) moved.push_back(exact_copy(*m_pieces[i]));
        } catch (const std::bad_alloc&) {
            moved.clear();
        }
    }
    if (moved.empty())
        for (int i : order) moved.push_back(std::move(m_pieces[i]));
    m_pieces.swap(moved);
    return 1;
}

int Cengine::sort_pieces_near(int type, double weight, int move_first, int same_pen_only) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    if (m_paging_mode) m_paging_mode = m_send_lists_ready = 0;
    if (type >= 1 && type <= 3) return sort_pieces_directional(19 + type, weight, move_first);
    if (type != 0) return 0;
    const int n = piece_count();
    if (n == 0) return 0;

    std::vector<char> ok(n);
    for (int i = 0; i < n; ++i) ok[i] = chain_sortable(*m_pieces[i], m_mark_pen);
    // The first piece: lowest right edge, then lowest top.
    int first = -1;
    double best = kNearBest;
    for (int i = 0; i < n; ++i) {
        if (!ok[i]) continue;
        Cpiece& p = *m_pieces[i];
        p.calc_box(0);
        double k = p.max_x * 100 + p.max_y;
        if (k < best) best = k, first = i;
    }
    std::vector<int> order(n);  // rank -> old index
    std::iota(order.begin(), order.end(), 0);
    if (move_first && first > 0) {
        order.erase(order.begin() + first);
        order.insert(order.begin(), first);
    }
    std::vector<char> sortable(n);
    for (int r = 0; r < n; ++r) sortable[r] = ok[order[r]];
    auto pl0 = [&](int r) -> Cpline& { return m_pieces[order[r]]->at(0); };

    // One pair of trees (start and end of polyline 0) per pen group.
    std::vector<std::array<double, 3>> starts(n), ends(n);
    std::map<int, std::vector<int>> groups;
    for (int r = 0; r < n; ++r) {
        if (!sortable[r]) continue;
        const Cpline& pl = pl0(r);
        starts[r] = {pl.points.front().x, pl.points.front().y, 0};
        ends[r] = {pl.points.back().x, pl.points.back().y, 0};
        groups[same_pen_only ? pl.sp : 0].push_back(r);
    }
    std::map<int, std::pair<KdTree, KdTree>> trees;
    for (auto& [sp, ranks] : groups) {
        auto& t = trees[sp];
        t.first.build(n, ranks, starts, 2, starts, 2);
        t.second.build(n, ranks, ends, 2, ends, 2);
    }
    auto remove = [&](int r) {
        if (!sortable[r]) return;
        auto& t = trees[same_pen_only ? pl0(r).sp : 0];
        t.first.remove(r), t.second.remove(r);
    };
    auto pick = [&](int r) {
        auto it = trees.find(same_pen_only ? pl0(r).sp : 0);
        if (it == trees.end()) return -1;
        const Cpt end = pl0(r).points.back();
        auto query = [&](const KdTree& t, const std::vector<std::array<double, 3>>& f) {
            Best b(kNearBest);
            auto lb = [&](const KdTree::Node& nd) {
                double dx = gap1(end.x, nd.lo[0], nd.hi[0]), dy = gap1(end.y, nd.lo[1], nd.hi[1]);
                return std::sqrt(dx * dx + dy * dy);
            };
            auto visit = [&](int q, int rank) { b.offer(dist(end.x, end.y, f[q][0], f[q][1]), rank); };
            t.search(lb, visit, b.key, 1e-9 * (1 + std::fabs(end.x) + std::fabs(end.y)));
            return b;
        };
        Best a = query(it->second.first, starts), b = query(it->second.second, ends);
        if (b.rank >= 0 && b.key < a.key - 2) {
            pl0(b.rank).reverse();
            return b.rank;
        }
        return a.rank;
    };
    std::vector<int> chain = run_chain(n, sortable, pick, remove, "sort_pieces_near");
    if (static_cast<int>(chain.size()) != n) return 0;  // stopped: no piece moves
    for (int& r : chain) r = order[r];
    apply_piece_order(chain);
    return 0;
}

namespace {

// What a directional step needs of a piece.
struct Dir {
    double minx, miny, maxx, maxy, cx, cy;
    double sx, sy;  // start of the cut: first vertex of the last polyline
    double ex, ey;  // end of the cut: last vertex of polyline 0
    double g;       // distance from the drawing's corner to the mode's box point
};

// The x (or y) box coordinate a mode ending in 0, 1 or 2 reads: centre, maximum, minimum.
double by_end(int mode, double c, double mx, double mn) { return mode % 10 == 1 ? mx : (mode % 10 == 2 ? mn : c); }

bool known_mode(int m) {
    static const int modes[] = {0,   1,   2,   10,  11,  12,  20,  21,  22,  50,  51,  52,  100, 101,
                                102, 150, 151, 152, 200, 201, 202, 210, 211, 212, 220, 221, 222};
    return std::find(std::begin(modes), std::end(modes), m) != std::end(modes);
}

// The key of candidate q after p, exactly as the step's table gives it.
double dir_key(int mode, const Dir& p, const Dir& q, double w, double dx, double dy) {
    double dX = std::fabs(q.sx - p.ex), dY = std::fabs(q.sy - p.ey);
    switch (mode / 10) {
    case 0: return dY + (by_end(mode, q.cx, q.maxx, q.minx) - by_end(mode, p.cx, p.maxx, p.minx)) * w;
    case 1: return std::fabs(q.sy - dy) + (by_end(mode, q.cx, q.maxx, q.minx) - by_end(mode, p.cx, p.maxx, p.minx)) * w;
    case 2:
        return (std::fabs(by_end(mode, q.cx, q.maxx, q.minx) - by_end(mode, p.cx, p.maxx, p.minx)) +
                std::fabs(q.cy - p.cy)) * w + (q.cx - p.cx);
    case 5: return dY + (by_end(mode, p.cx, p.maxx, p.minx) - by_end(mode, q.cx, q.maxx, q.minx)) * w;
    case 10: return dX + (by_end(mode, q.cy, q.maxy, q.miny) - by_end(mode, p.cy, p.maxy, p.miny)) * w;
    case 15: return dX + (by_end(mode, p.cy, p.maxy, p.miny) - by_end(mode, q.cy, q.maxy, q.miny)) * w;
    case 20: return (q.g - p.g) * w + (7 * dY + 3 * dX) / 10;
    case 21: return (q.g - p.g) * w + std::fabs(q.maxy - dy);
    default: return (q.g - p.g) * w + std::fabs(q.maxx - dx);  // 22x
    }
}

// Modes whose key is |a - e| + s (b - b of P) w, a a cut end's coordinate and b a box one:
// it is max(u - e, v + e) less s w (b of P) with u = a + s w b and v = s w b - a, so a tree on
// u and v bounds it at the corner of a box, where one on a and b misses the slant of the key's
// level lines and walks every node along them.
bool slanted(int mode, double w) {
    const int c = mode / 10;
    return (c == 0 || c == 1 || c == 5 || c == 10 || c == 15) && w <= 1e6;
}
double slant_sign(int mode) { return mode / 10 == 5 || mode / 10 == 15 ? -1 : 1; }
double slant_b(int mode, const Dir& q) {
    return mode / 10 >= 10 ? by_end(mode, q.cy, q.maxy, q.miny) : by_end(mode, q.cx, q.maxx, q.minx);
}

// The values a mode's key reads of a candidate (as many as key_dims gives): equal fields, equal
// keys.
std::array<double, 3> key_fields(int mode, const Dir& q) {
    switch (mode / 10) {
    case 0:
    case 1:
    case 5: return {q.sy, by_end(mode, q.cx, q.maxx, q.minx), 0};
    case 2: return {by_end(mode, q.cx, q.maxx, q.minx), q.cy, q.cx};
    case 10:
    case 15: return {q.sx, by_end(mode, q.cy, q.maxy, q.miny), 0};
    case 20: return {q.g, q.sx, q.sy};
    case 21: return {q.g, q.maxy, 0};
    default: return {q.g, q.maxx, 0};
    }
}
int key_dims(int mode) { return mode / 10 == 2 || mode / 10 == 20 ? 3 : 2; }

// The features a mode's tree is built on and the lower bound of its key over a box of them.
std::array<double, 3> dir_features(int mode, const Dir& q, double w) {
    if (!slanted(mode, w)) return key_fields(mode, q);
    const double a = mode / 10 >= 10 ? q.sx : q.sy, b = slant_sign(mode) * w * slant_b(mode, q);
    return {a + b, b - a, 0};
}

double dir_bound(int mode, const Dir& p, const KdTree::Node& nd, double w, double dx, double dy) {
    if (slanted(mode, w)) {
        const double e = mode / 10 == 1 ? dy : (mode / 10 >= 10 ? p.ex : p.ey);
        return std::max(nd.lo[0] - e, nd.lo[1] + e) - slant_sign(mode) * w * slant_b(mode, p);
    }
    switch (mode / 10) {
    case 0: return gap1(p.ey, nd.lo[0], nd.hi[0]) + (nd.lo[1] - by_end(mode, p.cx, p.maxx, p.minx)) * w;
    case 1: return gap1(dy, nd.lo[0], nd.hi[0]) + (nd.lo[1] - by_end(mode, p.cx, p.maxx, p.minx)) * w;
    case 5: return gap1(p.ey, nd.lo[0], nd.hi[0]) + (by_end(mode, p.cx, p.maxx, p.minx) - nd.hi[1]) * w;
    case 2:
        return (gap1(by_end(mode, p.cx, p.maxx, p.minx), nd.lo[0], nd.hi[0]) + gap1(p.cy, nd.lo[1], nd.hi[1])) * w +
               (nd.lo[2] - p.cx);
    case 10: return gap1(p.ex, nd.lo[0], nd.hi[0]) + (nd.lo[1] - by_end(mode, p.cy, p.maxy, p.miny)) * w;
    case 15: return gap1(p.ex, nd.lo[0], nd.hi[0]) + (by_end(mode, p.cy, p.maxy, p.miny) - nd.hi[1]) * w;
    case 20: return (nd.lo[0] - p.g) * w + (7 * gap1(p.ey, nd.lo[2], nd.hi[2]) + 3 * gap1(p.ex, nd.lo[1], nd.hi[1])) / 10;
    case 21: return (nd.lo[0] - p.g) * w + gap1(dy, nd.lo[1], nd.hi[1]);
    default: return (nd.lo[0] - p.g) * w + gap1(dx, nd.lo[1], nd.hi[1]);
    }
}

}  // namespace

int Cengine::sort_pieces_directional(int mode, double weight, int move_first) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    double w = weight >= 1 ? weight : 1;  // also a weight that is no number
    const double w3 = 3 * w;
    const int n = piece_count();

    if (n > 0 && known_mode(mode)) {
        std::vector<char> ok(n);
        std::vector<Dir> dir(n);
        // Each piece's features are its own, read on the pool in runs of pieces: first its box,
        // measured while its points are read for the test of what can be sorted, then, with the
        // extents gathered from the boxes, what is measured from their corner. The scale is the
        // largest of finite values, which no order of the runs changes. Each run keeps the first
        // of its best first-piece keys, and the runs' bests are met in order.
        constexpr int kRun = 256;
        const int runs = (n + kRun - 1) / kRun;
        // The passes over the pieces look at a stop before each; after a stop nothing they read is
        // used.
        vorn::parallel_for(runs, [&](int r) {
            for (int i = r * kRun; i < std::min(n, (r + 1) * kRun) && !vorn::stop_requested(); ++i) {
                Cpiece& p = *m_pieces[i];
                p.calc_box(1);
                if (!(ok[i] = chain_sortable(p, m_mark_pen))) continue;
                Dir& d = dir[i];
                d.minx = p.min_x, d.miny = p.min_y, d.maxx = p.max_x, d.maxy = p.max_y;
                d.cx = (p.min_x + p.max_x) / 2, d.cy = (p.min_y + p.max_y) / 2;
                const Cpt& s = p.at(p.count() - 1).points.front();
                const Cpt& e = p.at(0).points.back();
                d.sx = s.x, d.sy = s.y, d.ex = e.x, d.ey = e.y;
            }
        });
        if (vorn::stop_requested()) return 0;
        set_extents_from_boxes(*this);
        const double dx = m_ext_min_x, dy = m_ext_min_y;
        std::vector<double> run_scale(runs, std::fabs(dx) + std::fabs(dy) + 1);
        const bool largest = (mode >= 50 && mode < 100) || (mode >= 150 && mode < 200);
        struct First {
            double key;
            int index = -1;
        };
        std::vector<First> run_first(runs, First{largest ? -kFirstBest : kFirstBest});
        vorn::parallel_for(runs, [&](int r) {
            double& scale = run_scale[r];
            First& best = run_first[r];
            for (int i = r * kRun; i < std::min(n, (r + 1) * kRun) && !vorn::stop_requested(); ++i) {
                if (!ok[i]) continue;
                Dir& d = dir[i];
                d.g = mode % 10 == 1 ? dist(dx, dy, d.maxx, d.maxy)
                                     : (mode % 10 == 2 ? dist(dx, dy, d.minx, d.miny) : dist(dx, dy, d.cx, d.cy));
                for (double v : {d.minx, d.miny, d.maxx, d.maxy, d.sx, d.sy, d.ex, d.ey})
                    scale = std::max(scale, std::fabs(v));
                double k;
                if (mode < 50)
                    k = mode % 10 == 1 ? d.maxx * w3 + d.maxy : d.minx * w3 + d.miny;
                else if (mode < 100)
                    k = mode % 10 == 2 ? d.minx * w3 + d.miny : d.maxx * w3 + d.maxy;
                else if (mode < 200)
                    k = mode % 10 == 1 ? d.maxy * w3 + d.maxx : d.miny * w3 + d.minx;
                else
                    k = d.g;
                if (largest ? k > best.key : k < best.key) best.key = k, best.index = i;
            }
        });
        if (vorn::stop_requested()) return 0;
        double scale = run_scale.empty() ? 0 : *std::max_element(run_scale.begin(), run_scale.end());

        // The first piece.
        int first = -1;
        double best = largest ? -kFirstBest : kFirstBest;
        for (const First& f : run_first)
            if (f.index >= 0 && (largest ? f.key > best : f.key < best)) best = f.key, first = f.index;
        // Rank r is the piece at old index order(r): the list with the first piece moved ahead.
        const bool moved = move_first && first > 0;
        auto order = [&](int r) { return !moved ? r : (r == 0 ? first : (r <= first ? r - 1 : r)); };
        std::vector<char> sortable(n);
        std::vector<Dir> d(n);
        // A tree on slanted features still groups its candidates by the fields the key reads.
        const bool slant = slanted(mode, w);
        std::vector<std::array<double, 3>> feat(n), fields(slant ? n : 0);
        vorn::parallel_for(runs, [&](int run) {
            for (int r = run * kRun; r < std::min(n, (run + 1) * kRun) && !vorn::stop_requested(); ++r) {
                sortable[r] = ok[order(r)];
                d[r] = dir[order(r)];
                if (!sortable[r]) continue;
                feat[r] = dir_features(mode, d[r], w);
                if (slant) fields[r] = key_fields(mode, d[r]);
            }
        });
        std::vector<int> ranks;
        for (int r = 0; r < n; ++r)
            if (sortable[r]) ranks.push_back(r);
        if (vorn::stop_requested()) return 0;
        KdTree tree;
        tree.build(n, ranks, feat, key_dims(mode), slant ? fields : feat, key_dims(mode));
        // Rounding of the bound against the exact key stays far below this margin.
        const double tol = 1e-9 * scale * (w + 10);
        bool linked = false;
        auto pick = [&](int r) {
            const Dir& p = d[r];
            Best b(kNearBest);
            tree.search([&](const KdTree::Node& nd) { return dir_bound(mode, p, nd, w, dx, dy); },
                        [&](int q, int rank) { b.offer(dir_key(mode, p, d[q], w, dx, dy), rank); }, b.key, tol);
            linked = linked || b.rank >= 0;
            return b.rank;
        };
        auto remove = [&](int r) { tree.remove(r); };
        std::vector<int> chain = run_chain(n, sortable, pick, remove, "sort_pieces_directional");
        if (static_cast<int>(chain.size()) != n) return 0;  // stopped: the list stays as it was
        for (int& r : chain) r = order(r);
        // Any link found ends paging, even when the order stays as it was.
        if (linked && m_paging_mode) m_paging_mode = m_send_lists_ready = 0;
        apply_piece_order(chain);
    } else {
        update_extents(1);
    }

    // Remarks by x w + y; those whose key is no number or too large stay behind, in order.
    if (m_remarks.size() >= 2) {
        std::vector<int> ranked, rest;
        std::vector<double> key(m_remarks.size());
        for (size_t i = 0; i < m_remarks.size(); ++i) {
            key[i] = m_remarks[i].x * w + m_remarks[i].y;
            (key[i] < kFirstBest ? ranked : rest).push_back(static_cast<int>(i));
        }
        std::stable_sort(ranked.begin(), ranked.end(), [&](int a, int b) { return key[a] < key[b]; });
        ranked.insert(ranked.end(), rest.begin(), rest.end());
        bool same = true;
        for (size_t i = 0; i < ranked.size() && same; ++i) same = ranked[i] == static_cast<int>(i);
        if (!same) {
            begin_edit(1);
            std::vector<Cremark> moved;
            moved.reserve(ranked.size());
            for (int i : ranked) moved.push_back(std::move(m_remarks[i]));
            m_remarks.swap(moved);
        }
    }
    return 0;
}

int Cengine::sort_pieces_zones(int type, double gap, int edge) {
    if (!(gap >= 0.1)) gap = 0.1;
    update_extents(1);
    const int n = piece_count();
    if (n < 2 || type < 1 || type > 4) return 0;
    const bool rows = type == 1 || type == 3, s_pattern = type >= 3;

    struct Z {
        double band, lo, hi;  // band coordinate; box along the ordering axis
        int index;
    };
    std::vector<Z> rest;  // zone pieces not yet placed, in list order
    std::vector<int> others;
    for (int i = 0; i < n; ++i) {
        Cpiece& p = *m_pieces[i];
        if (!zone_piece(p, m_mark_pen)) {
            others.push_back(i);
            continue;
        }
        rest.push_back(rows ? Z{p.min_y, p.min_x, p.max_x, i} : Z{p.min_x, p.min_y, p.max_y, i});
    }
    auto key = [edge](const Z& z, bool reversed) {
        int e = reversed && edge == 1 ? 2 : (reversed && edge == 2 ? 1 : edge);
        return e == 1 ? z.hi : (e == 2 ? z.lo : (z.lo + z.hi) / 2);
    };

    std::vector<int> order;
    order.reserve(n);
    bool reversed = false, have_prev = false;
    double prev_hi = 0, prev_lo = 0;
    int prev_m = 0;
    while (!rest.empty() && static_cast<int>(order.size()) < n - 1) {
        // A band costs a pass over the pieces left; a stopped sort moves no piece.
        if (vorn::stop_requested_in("sort_pieces_zones")) return 0;
        double o = kFirstBest;
        for (const Z& z : rest)
            if (z.band < o) o = z.band;
        std::vector<Z> band, left;
        for (const Z& z : rest) (z.band >= o - 1e-7 && z.band < o + gap ? band : left).push_back(z);
        // A band that cannot form (no number, or beyond the search start) ends the sort.
        if (band.empty()) break;
        if (s_pattern) {
            int m = static_cast<int>(band.size());
            double hi = band[0].hi, lo = band[0].lo;
            for (const Z& z : band) hi = std::max(hi, z.hi), lo = std::min(lo, z.lo);
            if (have_prev && lo <= (prev_hi + prev_lo) / 2 && m >= prev_m / 2 && (prev_hi - prev_lo) / 2 <= hi - lo)
                reversed = !reversed;
            prev_hi = hi, prev_lo = lo, prev_m = m, have_prev = true;
        }
        // Taking the smallest (largest) key again and again is a stable sort; a key the
        // search cannot reach stays behind with the pieces not yet placed.
        std::vector<Z> taken, kept;
        for (const Z& z : band) {
            double k = key(z, reversed);
            (reversed ? k > -kFirstBest : k < kFirstBest) ? taken.push_back(z) : kept.push_back(z);
        }
        if (taken.empty()) break;
        std::stable_sort(taken.begin(), taken.end(), [&](const Z& a, const Z& b) {
            return reversed ? key(a, true) > key(b, true) : key(a, false) < key(b, false);
        });
        for (const Z& z : taken) order.push_back(z.index);
        if (!kept.empty()) {  // back into list order
            left.insert(left.end(), kept.begin(), kept.end());
            std::inplace_merge(left.begin(), left.end() - kept.size(), left.end(),
                               [](const Z& a, const Z& b) { return a.index < b.index; });
        }
        rest.swap(left);
    }
    // What was not placed follows in list order.
    std::vector<int> tail = others;
    for (const Z& z : rest) tail.push_back(z.index);
    std::sort(tail.begin(), tail.end());
    order.insert(order.end(), tail.begin(), tail.end());
    apply_piece_order(order);
    return 0;
}
