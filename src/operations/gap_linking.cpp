// Gap linking between pieces: the passes that join polyline 0 of one piece to another's across
// the drawing, and linking all gaps; each piece's own linking is geometry/path_group_linking.cpp.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/drawing_walk.h"
#include "geometry/geom.h"
#include "geometry/link_gap.h"
#include "geometry/path_group.h"
#include "operations/drawing_passes.h"
#include "operations/point_grids.h"
#include "operations/pool_passes.h"
#include "platform/parallel.h"
#include "platform/work.h"

namespace {

constexpr double kNoChoice = 88888888;
// A turn limit of 162 degrees (in the program's own pi) or more accepts any turn.
constexpr double kAnyTurn = 162 * kPi / 180;
// A polyline the walk has not searched for ahead of time: not filed, or filed but not yet
// reached by the windows searched ahead.
constexpr int kNotSearched = -2;
// A filed polyline not searched ahead, since a join had touched its end already.
constexpr int kSearchAgain = -3;

// What the measure of a join reads of a polyline offered to it (link_gap): its joining end, the
// point next to that end and its pen; the coordinates as bits, so that a +0 and a -0, which
// may turn differently, stay apart.
struct EndKey {
    uint64_t x, y, nx, ny;
    int sp;
    auto operator<=>(const EndKey&) const = default;
};

EndKey end_key(const Cpline& p, bool at_back, int sp) {
    const int n = p.count();
    const Cpt& c = at_back ? p.points[n - 1] : p.points[0];
    const Cpt& d = at_back ? p.points[n - 2] : p.points[1];
    return {std::bit_cast<uint64_t>(c.x), std::bit_cast<uint64_t>(c.y), std::bit_cast<uint64_t>(d.x),
            std::bit_cast<uint64_t>(d.y), sp};
}

// Polylines offering the same EndKey, in list order: those filed at the start, and those a join
// brought here since. A member that went, moved on or may not join is passed over for good:
// `skip` leads past such runs (each entry its own index while it may still count); a lone
// member needs none. The members filed at the start and their skips are runs of two arrays of
// the pass, so that a drawing of a hundred thousand strokes is not as many small allocations.
// Plain data, so that the groups of a pass are made on the pool without first being cleared.
struct EndGroup {
    EndKey key;
    const int* ids;
    int* skip;
    size_t size;
    int joined;  // the set of EndGroups holding the members a join brought, or -1

    // The first member from index k of ids on that out(o) does not rule out for good.
    template <class Out>
    size_t alive_from(size_t k, Out out) {
        if (!skip) return k < size && !out(ids[k]) ? k : size;  // a lone member
        size_t r = k;
        while (r < size && (skip[r] != static_cast<int>(r) || out(ids[r]))) {
            if (skip[r] == static_cast<int>(r)) skip[r] = static_cast<int>(r) + 1;
            r = static_cast<size_t>(skip[r]);
        }
        while (k < r) {  // the way shortened for the next walk
            const size_t t = static_cast<size_t>(skip[k]);
            skip[k] = static_cast<int>(r);
            k = t;
        }
        return r;
    }
};

// The groups of a pass: those filed at its start, in one array filled on the pool, then those
// joins made; and the members joins brought to each.
class EndGroups {
public:
    // Room for n groups, to be filled before any is read; those of before are gone, their
    // array kept for the next pass when large enough.
    void start(size_t n) {
        if (room_ < n) {
            base_.reset();
            base_ = std::make_unique_for_overwrite<EndGroup[]>(n);
            room_ = n;
        }
        n_ = n;
        more_.clear();
        sets_.clear();
    }
    EndGroup& operator[](size_t c) { return c < n_ ? base_[c] : more_[c - n_]; }
    size_t size() const { return n_ + more_.size(); }
    void push_back(const EndGroup& g) { more_.push_back(g); }
    std::set<int>& joined(EndGroup& g) {
        if (g.joined < 0) {
            g.joined = static_cast<int>(sets_.size());
            sets_.emplace_back();
        }
        return sets_[g.joined];
    }

private:
    std::unique_ptr<EndGroup[]> base_;
    size_t n_ = 0, room_ = 0;
    std::vector<EndGroup> more_;
    std::vector<std::set<int>> sets_;
};

Where where(const Cpt& p) { return {p.x, p.y}; }

// What a search reads of M, the polyline asking: the point before its asking end (a), that end
// (b) and its pen.
struct Asker {
    Where a, b;
    int sp;
};
Asker asker_of(const Cpline& m, int t) {
    const int n = m.count();
    if (t == 2) return {where(m.points[1]), where(m.points[0]), m.sp};
    return {where(m.points[n - 2]), where(m.points[n - 1]), m.sp};
}

// Groups whose ends coincide to the bit, with one pen, as strokes that all start at one point
// make them: the grid holds them as one entry, and the directions their next points leave in
// are sorted once. Over that order a tree keeps the least of each stretch of groups' first
// members still in, so that the first member whose turn lies within a window of directions is
// found without reading the others.
struct EndHub {
    Where at;
    int sp = 0;
    std::vector<int> groups;    // by the angle their direction leaves at (atan2), then by number
    std::vector<double> angle;  // of groups, in that order
    std::vector<Where> next;    // the point each group's direction leaves for, in that order
    std::vector<int> odd;       // groups whose direction is too short or too long to sort by
    // The tree: leaf k (at groups.size() + k) holds the member a group gives first, as its number
    // and then k (hub_leaf), or kNoLeaf once it gives none; each inner node the least of its two.
    std::vector<int64_t> least;

    int64_t least_in(size_t lo, size_t hi) const {  // of the places [lo, hi)
        int64_t r = kNoLeaf;
        for (lo += groups.size(), hi += groups.size(); lo < hi; lo >>= 1, hi >>= 1) {
            if (lo & 1) r = std::min(r, least[lo++]);
            if (hi & 1) r = std::min(r, least[--hi]);
        }
        return r;
    }
    void set_leaf(size_t k, int64_t v) {
        k += groups.size();
        least[k] = v;
        for (; k > 1; k >>= 1) least[k >> 1] = std::min(least[k], least[k ^ 1]);
    }
    static constexpr int64_t kNoLeaf = INT64_MAX;
    // Whether a member may still come of it (a group's members only ever go).
    bool gives() const { return !odd.empty() || (!groups.empty() && least[1] != kNoLeaf); }

    // The first place from k on whose group gives a member, or groups.size() for none; the
    // last before k, or groups.size(). Nearby places are read one by one, then the tree halves.
    size_t live_from(size_t k) const {
        const size_t count = groups.size();
        for (size_t end = std::min(count, k + 8); k < end; ++k)
            if (least[count + k] != kNoLeaf) return k;
        if (k >= count || least_in(k, count) == kNoLeaf) return count;
        size_t lo = k, hi = count;  // [k, hi) holds one
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (least_in(k, mid) != kNoLeaf) hi = mid;
            else lo = mid;
        }
        return lo;
    }
    size_t live_before(size_t k) const {
        const size_t count = groups.size();
        for (size_t end = k > 8 ? k - 8 : 0; k > end; --k)
            if (least[count + k - 1] != kNoLeaf) return k - 1;
        if (k == 0 || least_in(0, k) == kNoLeaf) return count;
        size_t lo = 0, hi = k;  // [lo, k) holds one
        while (hi - lo > 1) {
            const size_t mid = lo + (hi - lo) / 2;
            if (least_in(mid, k) != kNoLeaf) lo = mid;
            else hi = mid;
        }
        return lo;
    }
};
// What a search reads of every hub near it, side by side: a search meets some fifty hubs where
// strokes crowd, and reading each hub's own arrays for these misses the cache at every one.
struct HubGlance {
    double x, y;
    int64_t least;  // the tree's root, or kNoLeaf where the hub has no sorted group
    int sp;
    bool odd;  // whether the hub has groups it could not sort
    bool gives() const { return odd || least != EndHub::kNoLeaf; }
};
int64_t hub_leaf(int member, size_t place) { return static_cast<int64_t>(member) << 32 | static_cast<int64_t>(place); }
// Coinciding groups from this many on make a hub; fewer are read one by one.
constexpr size_t kHubFrom = 4;
// Coordinates beyond this may overflow a turn's product: their groups are read one by one.
constexpr double kHubTame = 1e100;
// How far a computed turn may lie from the angle between the directions' atan2s (an acos near
// 0 or pi loses half its digits).
constexpr double kHubMargin = 1e-6;

// Whether a group's direction, from its end at (x, y) to its key's next point, can be sorted
// by angle: not too short, nor so long that a turn's product may overflow.
bool sortable_direction(const EndKey& k, double x, double y) {
    const double vx = std::bit_cast<double>(k.nx) - x, vy = std::bit_cast<double>(k.ny) - y;
    return !(vec_len(vx, vy) < kNoDirection) && std::fabs(vx) < kHubTame && std::fabs(vy) < kHubTame;
}

// What making hubs works in, kept from pass to pass with the hubs themselves: where strokes
// crowd at one point its hub holds them all, and arrays that large taken anew from the system
// each pass cost more than filling them.
struct HubRoom {
    std::vector<int> run, members;
    std::vector<std::pair<double, int>> by_angle;
};

// Fills hub h (its point and pen set) with groups cs: by the angle each direction leaves at,
// then by number, those that cannot be sorted in h.odd; first(c) is group c's first member,
// or -1 for none. Each sorted group's place goes to place_of.
template <class First>
void fill_hub(EndHub& h, EndGroups& groups, const std::vector<int>& cs, First first, std::vector<int>& place_of,
              HubRoom& room) {
    h.odd.clear();
    h.angle.clear();
    h.groups.clear();
    h.next.clear();
    std::vector<std::pair<double, int>>& by_angle = room.by_angle;
    by_angle.clear();
    for (int c : cs) {
        const EndKey& gk = groups[c].key;
        if (!sortable_direction(gk, h.at.x, h.at.y)) h.odd.push_back(c);
        else by_angle.emplace_back(std::atan2(std::bit_cast<double>(gk.ny) - h.at.y, std::bit_cast<double>(gk.nx) - h.at.x), c);
    }
    std::sort(by_angle.begin(), by_angle.end());
    for (const auto& [a, c] : by_angle) {
        h.angle.push_back(a);
        h.groups.push_back(c);
        h.next.push_back({std::bit_cast<double>(groups[c].key.nx), std::bit_cast<double>(groups[c].key.ny)});
    }
    const size_t count = h.groups.size();
    h.least.assign(2 * count, EndHub::kNoLeaf);
    for (size_t j = 0; j < count; ++j) {
        const int m = first(h.groups[j]);
        if (m >= 0) h.least[count + j] = hub_leaf(m, j);
        place_of[h.groups[j]] = static_cast<int>(j);
    }
    for (size_t j = count; j-- > 1;) h.least[j] = std::min(h.least[2 * j], h.least[2 * j + 1]);
}

// The hubs of a pass's groups (sorted by key, so that coinciding ones are neighbours), made in
// those of the pass before; hub_of gives each group's hub or -1, place_of its place in its
// hub's order.
void make_hubs(EndGroups& groups, int group_count, std::vector<EndHub>& hubs, std::vector<int>& hub_of,
               std::vector<int>& place_of, HubRoom& room) {
    size_t made = 0;
    hub_of.assign(static_cast<size_t>(group_count), -1);
    place_of.assign(static_cast<size_t>(group_count), -1);
    std::vector<int>& run = room.run;
    std::vector<int>& members = room.members;
    for (int g = 0; g < group_count;) {
        const EndKey& k = groups[g].key;
        int e = g + 1;
        while (e < group_count && groups[e].key.x == k.x && groups[e].key.y == k.y) ++e;
        const double x = std::bit_cast<double>(k.x), y = std::bit_cast<double>(k.y);
        if (static_cast<size_t>(e - g) < kHubFrom || !(std::fabs(x) < kHubTame && std::fabs(y) < kHubTame)) {
            g = e;
            continue;
        }
        run.clear();
        for (int c = g; c < e; ++c) run.push_back(c);
        std::stable_sort(run.begin(), run.end(), [&](int a, int b) { return groups[a].key.sp < groups[b].key.sp; });
        for (size_t r = 0; r < run.size();) {
            size_t q = r + 1;
            while (q < run.size() && groups[run[q]].key.sp == groups[run[r]].key.sp) ++q;
            if (q - r >= kHubFrom) {
                if (made == hubs.size()) hubs.emplace_back();
                EndHub& h = hubs[made];
                h.at = {x, y};
                h.sp = groups[run[r]].key.sp;
                members.assign(run.begin() + static_cast<std::ptrdiff_t>(r), run.begin() + static_cast<std::ptrdiff_t>(q));
                fill_hub(h, groups, members, [&](int c) { return groups[c].ids[0]; }, place_of, room);
                for (int c : members) hub_of[c] = static_cast<int>(made);
                ++made;
            }
            r = q;
        }
        g = e;
    }
    hubs.resize(made);
}

// The walks keep the list-order results of the plain loops (every piece against every other,
// in list order, with their restarts); a grid of end points or box corners only finds the
// pieces a test could accept, which are then met in list order, so a drawing of 100,000
// polylines is linked or merged in well under a second. What each polyline answers alone (its
// box, numbers, keys, a search before any join) is read in runs on the pool, and the keys are
// sorted there (pool_passes.h), as is what a window of coming outlines contains; decisions and
// moves stay in list order on the calling thread.
//
// What the passes of one link_gaps_all (same gap, turn and selection) hand on to the next.
// Their arrays, kept from pass to pass: this machine is slow to give a process memory it has
// not touched yet (a pass over 11,000 pieces spent more time on that than on its work). And
// while none of them joins, what a pass found: one that joins nothing tidies what it tidies
// (boxes, closing ends) for good, so the next finds the same polylines able to join (filed as
// the last pass left it) and the same extent; and a pass of type 0 that joined nothing looks,
// on its own filing of the starts, for whether a pass of type 2 would join anything.
struct PassShare {
    // A box as a filed polyline had it: the searches before any join read these, side by side,
    // rather than each polyline's own.
    struct FiledBox {
        double min_x, min_y, max_x, max_y;
    };
    struct Keyed {  // plain data, so that the array is filled on the pool without first being cleared
        EndKey key;
        int id;
    };
    bool kept = false;        // what follows holds for the drawing as it is
    bool type2_next = false;  // a pass of type 2 is to follow: a pass of type 0 looks for it
    bool type2_none = false;  // a pass of type 2 would join nothing
    std::vector<signed char> finite;
    double extent = 0;
    std::vector<char> filed;
    vorn::FilledVector<Where> filed_at;  // read only where filed
    vorn::FilledVector<FiledBox> filed_box;  // each filed polyline's box as filed
    std::vector<int> group_of;
    std::unique_ptr<int[]> members, skips;  // the groups' runs of members and skips
    size_t room = 0;                        // of members and skips
    EndGroups groups;
    vorn::FilledVector<Keyed> keys, spare;  // spare: room for the keys' sort
    std::optional<PointGrid> grid;
    std::vector<int> ahead;
    // The hubs of the last pass and their arrays, refilled by the next.
    std::vector<EndHub> hubs;
    std::vector<int> hub_of, place_of;
    HubRoom hub_room;
    // Each filed polyline as it asks in this pass, filed with its key: the searches before a
    // join read these side by side, rather than each polyline's points.
    vorn::FilledVector<Asker> askers;
};

// What one search needs besides the pass, kept by its caller from one search to the next.
struct LinkSearchRoom {
    // Where the search may take its next candidate from: one candidate, or a hub's members.
    struct Source {
        double b, g;      // the gap; the turn of pick
        int pick;         // the least member found whose turn was below the bound then asked
        int hub;          // or -1 for one candidate
        double from;      // a hub's members' turns are measured from this direction (atan2)
        double floor;     // the turn into the gap every member shares, where two
        bool two;         // turns are measured into the gap and out of it
    };
    std::vector<int> near, firsts;
    std::vector<Source> sources;
    std::vector<std::pair<int, int>> queue;      // (least member it may give, source)
    std::vector<int64_t> ready;                  // the sources as first found: member << 32 | source
    std::vector<std::pair<size_t, size_t>> passed;  // (hub source, place) passed over
    std::vector<size_t> mine;
};

// Pieces only go here, so the list order is the order of the pieces' first indices. A piece
// whose polyline 0 can take part is filed under the end it offers (its start for types 0 and 2,
// its end for type 1); M asks at the end it joins with. The pass's fields keep the names its
// steps share.
class LinkPass {
public:
    LinkPass(Cengine& e, int type, double gap_max, double gap_min, double angle, int only_selected, PassShare& share)
        : e(e), type(type), gap_max(gap_max), gap_min(gap_min), angle(angle), only_selected(only_selected),
          share(share), n(e.piece_count()), near_dist(e.m_near_dist), any_turn(angle >= kAnyTurn),
          one_point(gap_max < 1.1 * near_dist), reach(std::isfinite(gap_max) ? gap_max : 1e300),
          finite(share.finite), filed(share.filed), filed_at(share.filed_at), filed_box(share.filed_box),
          group_of(share.group_of),
          groups(share.groups), keys(share.keys), ahead(share.ahead), askers(share.askers),
          hub_of(share.hub_of), place_of(share.place_of), hubs(share.hubs) {}

    int run() {
        // Joins only put finite points together: a polyline's finiteness is read once.
        if (!share.kept) share.finite.assign(static_cast<size_t>(n), -1);
        known = share.kept;  // which polylines may join, and the extent
        share.kept = false;  // until this pass has filed and walked without a join
        gone.assign(n, 0);
        pool = pool_pays(e);
        if (!file_ends()) return 0;
        make_groups();
        return finish(walk());
    }

private:
    using Keyed = PassShare::Keyed;

    Cpline* first(int i) const { return e.m_pieces[i]->plines.empty() ? nullptr : e.m_pieces[i]->plines[0].get(); }
    bool candidate(int i) {
        Cpline* p = first(i);
        if (!p || p->sp == 0 || (only_selected && !p->selected) || p->count() <= 1 || p->is_closed(1)) return false;
        if (finite[i] < 0) finite[i] = p->all_finite() ? 1 : 0;
        return finite[i] == 1;
    }
    Cpt offered(const Cpline& p) const { return type == 1 ? p.points.back() : p.points.front(); }
    bool may_win(const Cpline& m, int id, int o) const { return o != id && !e.boxes_apart(m, *first(o), gap_max); }

    // The measure of a join reads of the other polyline only its joining end, the point next
    // to it and its pen. Polylines alike in these three (to the bit) are filed as one group
    // at that end: of a group only the first member that may join can win, since a later
    // one would have to turn less than one that turns the same. A drawing of a thousand
    // strokes from one point is then one group there, not a thousand candidates for every
    // stroke. Boxes, finiteness and these keys belong to each polyline alone: read on the
    // pool, and sorted there (a key and an index tell any two apart, so the order is the
    // plain sort's). Where the pass before found which polylines may join, only their keys
    // are read.
    bool file_ends() {
        if (!known) filed.assign(static_cast<size_t>(n), 0);
        filed_at.resize(static_cast<size_t>(n));
        filed_box.resize(static_cast<size_t>(n));
        askers.resize(static_cast<size_t>(n));
        // The drawing's extent is read in the same walk, each run's in its own place: a second
        // walk over every piece costs a large drawing its trip from memory again.
        if (!known) extents.assign(static_cast<size_t>(std::max(1, run_count(n))), 0.0);
        auto file = [&](int b, int end, vorn::FilledVector<Keyed>& part) {
            double x = 0;
            for (int i = b; i < end && !vorn::stop_requested(); ++i) {
                Cpline* p = first(i);
                const bool passed = known ? !filed[i] : (!p || (p->calc_box(0), !candidate(i)));
                if (!known) x = grow_extent(x, *e.m_pieces[i]);
                if (passed) continue;
                filed[i] = 1;
                filed_at[i] = where(offered(*p));
                filed_box[i] = {p->min_x, p->min_y, p->max_x, p->max_y};
                askers[i] = asker_of(*p, type);
                part.push_back({end_key(*p, type == 1, p->sp), i});
            }
            if (!known) extents[pool ? b / kPiecesPerTask : 0] = x;
        };
        collect_runs<Keyed>(n, pool, file, keys);
        return !vorn::stop_requested();  // nothing changed yet where it stopped
    }

    void make_groups() {
        group_of.assign(static_cast<size_t>(n), -1);
        // The groups' runs of members and skips, filled once.
        const int filed_count = static_cast<int>(keys.size());
        if (share.room < keys.size()) {
            share.members.reset();
            share.skips.reset();
            share.members = std::make_unique_for_overwrite<int[]>(keys.size());
            share.skips = std::make_unique_for_overwrite<int[]>(keys.size());
            share.room = keys.size();
        }
        int* const members = share.members.get();
        int* const skips = share.skips.get();
        share.spare.resize(keys.size());
        vorn::sort_on_pool(
            keys, [](const Keyed& a, const Keyed& b) { return a.key < b.key || (a.key == b.key && a.id < b.id); },
            share.spare.data());
        // A group begins at each key unlike the one before; the runs count their beginnings,
        // so that each run knows the number of its first group, and then fill their groups.
        auto begins = [&](int k) { return k == 0 || !(keys[k].key == keys[k - 1].key); };
        auto run_of = [&](int b) { return pool ? b / kPiecesPerTask : 0; };
        std::vector<int> first_group(static_cast<size_t>(std::max(1, run_count(filed_count))) + 1, 0);
        for_runs(filed_count, pool, [&](int b, int end) {
            int c = 0;
            for (int k = b; k < end; ++k) c += begins(k);
            first_group[run_of(b) + 1] = c;
        });
        for (size_t r = 1; r < first_group.size(); ++r) first_group[r] += first_group[r - 1];
        groups.start(static_cast<size_t>(first_group.back()));
        for_runs(filed_count, pool, [&](int b, int end) {
            int g = first_group[run_of(b)] - 1;  // a run may begin inside the group before it
            for (int k = b; k < end; ++k) {
                if (begins(k)) groups[++g] = {keys[k].key, members + k, nullptr, 0, -1};
                members[k] = keys[k].id;
                group_of[keys[k].id] = g;
            }
        });
        const int group_count = static_cast<int>(groups.size());
        for_runs(group_count, pool, [&](int b, int end) {
            for (int g = b; g < end; ++g) {
                EndGroup& grp = groups[g];
                auto at = [&](const int* ids) { return static_cast<size_t>(ids - members); };
                const size_t from = at(grp.ids), to = g + 1 < group_count ? at(groups[g + 1].ids) : keys.size();
                grp.size = to - from;
                if (grp.size == 1) continue;  // a lone member needs no skips
                grp.skip = skips + from;
                for (size_t k = 0; k < grp.size; ++k) grp.skip[k] = static_cast<int>(k);
            }
        });
        if (!known) share.extent = *std::max_element(extents.begin(), extents.end());
        if (share.grid) share.grid->restart(reach, share.extent);
        else share.grid.emplace(reach, share.extent);
        make_hubs(groups, group_count, hubs, hub_of, place_of, share.hub_room);
        glance.clear();
        for (size_t h = 0; h < hubs.size(); ++h) glance_at(h);
        // A group's end is its key's, read in the groups' order rather than each first member's.
        auto end_of = [&](int g) {
            const EndKey& k = groups[g].key;
            return Where{std::bit_cast<double>(k.x), std::bit_cast<double>(k.y)};
        };
        if (hubs.empty()) {
            share.grid->add_all(group_count, pool, end_of);
        } else {
            for (int g = 0; g < group_count; ++g)
                if (hub_of[g] < 0) share.grid->add(g, end_of(g).x, end_of(g).y);
            for (size_t h = 0; h < hubs.size(); ++h) share.grid->add(~static_cast<int>(h), hubs[h].at.x, hubs[h].at.y);
        }
        share.grid->settle();
        grid = &*share.grid;
    }

    // A polyline changed by a join goes to the group of its new end, found at that point.
    void refile(int i) {
        filed[i] = 1;
        filed_at[i] = where(offered(*first(i)));
        const EndKey key = end_key(*first(i), type == 1, first(i)->sp);
        const Where& at = filed_at[i];
        grid->query(at.x, at.y, at.x, at.y, found);
        int g = -1;
        size_t loose = 0;  // groups filed one by one at this point with this pen
        for (int c : found) {
            if (c < 0) continue;  // a hub takes no member
            const EndKey& k = groups[c].key;
            if (k == key) g = c;
            loose += k.x == key.x && k.y == key.y && k.sp == key.sp;
        }
        const bool fresh = g < 0;
        if (fresh) {
            g = static_cast<int>(groups.size());
            groups.push_back({key, nullptr, nullptr, 0, -1});
        }
        groups.joined(groups[g]).insert(i);
        group_of[i] = g;
        if (fresh) file_late(g, loose);
    }

    // Where joins bring many new groups to one point (strokes whose far ends meet, each join
    // leaving its end at another's start), a search there would read them all: past the first
    // few (`loose` are filed one by one there), they are kept in hubs of up to 1, 2, 4, ...
    // groups, a new one merged with those of the sizes below it, so that a search reads a few
    // hubs and each group is sorted into one a few times.
    struct LatePoint {
        std::vector<int> hubs;  // at k a hub of at most 2^k groups, or one left empty
    };

    void file_late(int g, size_t loose) {
        hub_of.resize(groups.size(), -1);
        place_of.resize(groups.size(), -1);
        const EndKey key = groups[g].key;
        const Where at{std::bit_cast<double>(key.x), std::bit_cast<double>(key.y)};
        const bool tame_at = std::fabs(at.x) < kHubTame && std::fabs(at.y) < kHubTame;
        if (loose + 1 < kHubFrom || !tame_at || !sortable_direction(key, at.x, at.y)) {
            grid->add(g, at.x, at.y);
            return;
        }
        LatePoint& p = late[{key.x, key.y, key.sp}];
        std::vector<int> carry{g};
        size_t level = 0;
        for (; level < p.hubs.size() && !hubs[p.hubs[level]].groups.empty(); ++level) {
            EndHub& h = hubs[p.hubs[level]];
            carry.insert(carry.end(), h.groups.begin(), h.groups.end());
            h.groups.clear();
            h.least.clear();
            glance_at(static_cast<size_t>(p.hubs[level]));
        }
        // A group none of whose members is still in never gives one again: it is left out.
        std::erase_if(carry, [&](int c) {
            if (first_member(c) >= 0) return false;
            hub_of[c] = place_of[c] = -1;
            return true;
        });
        if (carry.empty()) return;
        if (level == p.hubs.size()) {
            p.hubs.push_back(static_cast<int>(hubs.size()));
            EndHub& h = hubs.emplace_back();
            h.at = at;
            h.sp = key.sp;
            grid->add(~p.hubs.back(), at.x, at.y);
        }
        fill_hub(hubs[p.hubs[level]], groups, carry, [&](int c) { return first_member(c); }, place_of, share.hub_room);
        for (int c : carry) hub_of[c] = p.hubs[level];
        glance_at(static_cast<size_t>(p.hubs[level]));
    }

    // Hub h's glance, after a change to its groups or their first members.
    void glance_at(size_t h) {
        const EndHub& hub = hubs[h];
        if (glance.size() < hubs.size()) glance.resize(hubs.size());
        glance[h] = {hub.at.x, hub.at.y, hub.groups.empty() ? EndHub::kNoLeaf : hub.least[1], hub.sp, !hub.odd.empty()};
    }

    // The first member of group c that is still in, or -1.
    int first_member(int c) {
        EndGroup& grp = groups[c];
        auto out = [&](int o) { return gone[o] || group_of[o] != c || (joined_here[o] && !candidate(o)); };
        const size_t k = grp.alive_from(0, out);
        int pick = k < grp.size ? grp.ids[k] : -1;
        if (grp.joined < 0) return pick;
        std::set<int>& joined = groups.joined(grp);
        for (auto it = joined.begin(); it != joined.end() && (pick < 0 || *it < pick);) {
            if (!out(*it)) return *it;
            it = joined.erase(it);
        }
        return pick;
    }

    // The partner M joins: of the candidates found near its asking end, each group's first
    // member that may join (first(c, id) gives it, or -1), met in list order; -1 for none.
    template <class FirstOf>
    int search(int t, const Asker& m, int id, LinkSearchRoom& room, const FirstOf& first_of) {
        std::vector<int>& near = room.near;
        std::vector<int>& firsts = room.firsts;
        const Where q = m.b;
        grid->query(q.x - reach, q.y - reach, q.x + reach, q.y + reach, near);
        // The grid files each once. Its hubs (negative) go first, those that give no member left
        // out; neither their order nor the groups' is of account, as the sources they give are
        // met by their members, and the groups' first members are sorted.
        std::erase_if(near, [&](int c) { return c < 0 && !glance[~c].gives(); });
        std::partition(near.begin(), near.end(), [](int c) { return c < 0; });
        firsts.clear();
        size_t hub_end = 0;  // those hubs kept are moved to near's front
        for (int c : near) {
            if (c < 0) {
                const HubGlance& h = glance[~c];
                if (h.sp == m.sp && gap_min <= dist(q.x, q.y, h.x, h.y) && dist(q.x, q.y, h.x, h.y) <= gap_max)
                    near[hub_end++] = ~c;
                continue;
            }
            // The gap and the turn are the group's: one out of range, or turning too far, is not
            // asked for its members (where far ends crowd, most groups near meet M head on).
            const EndKey& k = groups[c].key;
            const double b = dist(q.x, q.y, std::bit_cast<double>(k.x), std::bit_cast<double>(k.y));
            if (k.sp == m.sp && gap_min <= b && b <= gap_max && turns_within(m, k))
                if (const int pick = first_of(c, id); pick >= 0) firsts.push_back(pick);
        }
        std::sort(firsts.begin(), firsts.end());
        // The plain choice over firsts: in list order, a later candidate must also turn less;
        // only a nearer one, or one within 0.03, wins.
        auto plain = [&] {
            double best_b = kNoChoice, best_g = kPi;
            int win = -1;
            for (int o : firsts) {
                const auto [b, g] = link_gap(t, m.a, m.b, *first(o), near_dist);
                if (!(gap_min <= b && b <= gap_max) || !(any_turn || g < angle)) continue;
                if ((b < best_b || b < kSameEnd) && g < best_g) best_b = b, best_g = g, win = o;
            }
            return win;
        };
        auto every_first = [&] {  // the hubs' groups read one by one
            for (size_t k = 0; k < hub_end; ++k) {
                const EndHub& h = hubs[near[k]];
                for (const auto* list : {&h.odd, &h.groups})
                    for (int c : *list)
                        if (const int pick = first_of(c, id); pick >= 0) firsts.push_back(pick);
            }
            std::sort(firsts.begin(), firsts.end());
            return plain();
        };
        if (hub_end == 0) return plain();
        const double ux = m.b.x - m.a.x, uy = m.b.y - m.a.y;
        if (!tame(ux, uy)) return every_first();
        const int win = search_sources(t, id, room, first_of, m, q, ux, uy, hub_end);
        return win == kReadEveryFirst ? every_first() : win;
    }

    // Whether M's join to a member of the group of key k turns less than the limit, measured
    // as the plain choice measures it: of the member it reads only what the key holds.
    bool turns_within(const Asker& m, const EndKey& k) const {
        if (any_turn) return true;
        const double x = std::bit_cast<double>(k.x), y = std::bit_cast<double>(k.y);
        return link_gap(m.a, m.b, x, y, std::bit_cast<double>(k.nx), std::bit_cast<double>(k.ny), near_dist).turn < angle;
    }

    // A direction the hubs' order can measure turns from.
    static bool tame(double x, double y) {
        return vec_len(x, y) >= kNoDirection && std::fabs(x) < kHubTame && std::fabs(y) < kHubTame;
    }

    // What search_sources gives where a direction is too short or too huge to measure turns
    // from: the hubs' groups are then read one by one.
    static constexpr int kReadEveryFirst = -2;

    // The search of M (its last direction ux, uy, asking at q) where hubs are near: near's first
    // hub_end are those hubs, firsts the other candidates' first members.
    template <class FirstOf>
    int search_sources(int t, int id, LinkSearchRoom& room, const FirstOf& first_of, const Asker& m, const Where q, double ux,
                       double uy, size_t hub_end) {
        const std::vector<int>& near = room.near;
        const std::vector<int>& firsts = room.firsts;
        // The plain choice changes only where it takes a candidate: it takes next, of the
        // candidates whose gap may still win (nearer than the last taken, or within 0.03), the
        // first in list order that turns less. Any such one before the last taken would have
        // been taken then, so the next is the least of each source's first that turns less.
        // A hub is one source, its gap and the direction turns are measured from shared by all
        // its members; a queue of the sources by the least member each may still give meets
        // them in list order, and a source is read again only when it comes up. No member is the
        // least of two sources at once, so the sources as first found are sorted once rather
        // than each pushed and popped: only those read again go through the queue.
        using Source = LinkSearchRoom::Source;
        std::vector<Source>& sources = room.sources;
        std::vector<std::pair<int, int>>& queue = room.queue;
        std::vector<int64_t>& ready = room.ready;
        sources.clear();
        queue.clear();
        ready.clear();
        room.passed.clear();
        bool finding = true;  // while the sources are first found
        auto later = [](const std::pair<int, int>& x, const std::pair<int, int>& y) { return x.first > y.first; };
        auto enqueue = [&](int member, size_t s) {
            if (finding) {
                ready.push_back(static_cast<int64_t>(member) << 32 | static_cast<int64_t>(s));
                return;
            }
            queue.emplace_back(member, static_cast<int>(s));
            std::push_heap(queue.begin(), queue.end(), later);
        };
        auto one = [&](int o) {  // a candidate read as it is
            const auto [bo, g] = link_gap(t, m.a, m.b, *first(o), near_dist);
            if (!(gap_min <= bo && bo <= gap_max) || !(any_turn || g < angle)) return;
            sources.push_back({bo, g, o, -1, 0, -1, false});
            enqueue(o, sources.size() - 1);
        };
        for (int o : firsts) one(o);
        const double u_angle = std::atan2(uy, ux);
        for (size_t k = 0; k < hub_end; ++k) {
            const HubGlance& h = glance[near[k]];
            if (h.odd)
                for (int c : hubs[near[k]].odd)
                    if (const int pick = first_of(c, id); pick >= 0) one(pick);
            if (h.least == EndHub::kNoLeaf) continue;
            // Within near_dist a member turns from M's direction into its own; farther, into the
            // gap and out of it, so that the turn into the gap is a floor all members share.
            const double bo = dist(q.x, q.y, h.x, h.y);
            Source s{bo, 0, -1, near[k], u_angle, -1, false};
            if (!(bo < near_dist)) {
                const double wx = h.x - q.x, wy = h.y - q.y;
                if (!tame(wx, wy)) return kReadEveryFirst;
                s.from = std::atan2(wy, wx);
                s.floor = std::fabs(vec_angle_between(ux, uy, wx, wy));
                s.two = true;
            }
            sources.push_back(s);
            enqueue(static_cast<int>(h.least >> 32), sources.size() - 1);
        }
        if (const std::optional<int> win = least_turn_near(id, first_of, m, sources); win) return *win;
        // Hub source si's least member whose turn is below y: kept in the source, false for none.
        // The tree gives the least member within the directions that may turn less (with a
        // margin); one whose measured turn is not below y, or whose group gives another member
        // to M, is passed over for the rest of the search (y only falls).
        std::vector<size_t>& mine = room.mine;
        auto hub_first = [&](size_t si, double y) {
            const EndHub& h = hubs[sources[si].hub];
            if (sources[si].two && !(sources[si].floor < y)) return false;
            const size_t count = h.groups.size();
            const double half = y + 2 * kHubMargin, from = sources[si].from;
            auto at = [&](double v) { return static_cast<size_t>(std::lower_bound(h.angle.begin(), h.angle.end(), v) - h.angle.begin()); };
            auto past = [&](double v) { return static_cast<size_t>(std::upper_bound(h.angle.begin(), h.angle.end(), v) - h.angle.begin()); };
            constexpr double kRound = 2 * std::numbers::pi;
            std::pair<size_t, size_t> runs[2] = {{0, count}, {0, 0}};
            if (half < std::numbers::pi) {
                if (from - half < -std::numbers::pi) runs[0] = {at(from - half + kRound), count}, runs[1] = {0, past(from + half)};
                else if (from + half > std::numbers::pi) runs[0] = {at(from - half), count}, runs[1] = {0, past(from + half - kRound)};
                else runs[0] = {at(from - half), past(from + half)};
            }
            for (;;) {
                mine.clear();
                for (const auto& [s, place] : room.passed)
                    if (s == si) mine.push_back(place);
                std::sort(mine.begin(), mine.end());
                int64_t least = EndHub::kNoLeaf;
                for (auto [lo, hi] : runs) {
                    for (auto it = std::lower_bound(mine.begin(), mine.end(), lo); it != mine.end() && *it < hi; ++it) {
                        least = std::min(least, h.least_in(lo, *it));
                        lo = *it + 1;
                    }
                    if (lo < hi) least = std::min(least, h.least_in(lo, hi));
                }
                if (least == EndHub::kNoLeaf) return false;
                const int member = static_cast<int>(least >> 32);
                const size_t place = static_cast<size_t>(least & 0xffffffff);
                // The turn as the group's key gives it (kept in the hub's order), so that a member
                // is read only once it may win.
                const double g = link_gap(m.a, m.b, h.at.x, h.at.y, h.next[place].x, h.next[place].y, near_dist).turn;
                if (g < y && (any_turn || g < angle)) {
                    const int pick = first_of(h.groups[place], id);
                    if (pick == member) {
                        sources[si].pick = pick, sources[si].g = g;
                        return true;
                    }
                    if (pick >= 0) one(pick);  // its group gives another member: read as it is
                }
                room.passed.emplace_back(si, place);
            }
        };
        finding = false;
        std::sort(ready.begin(), ready.end());
        double best_b = kNoChoice, best_g = kPi;
        int win = -1;
        for (size_t r = 0; r < ready.size() || !queue.empty();) {
            int key, s;
            if (!queue.empty() && (r == ready.size() || queue.front().first < static_cast<int>(ready[r] >> 32))) {
                std::pop_heap(queue.begin(), queue.end(), later);
                std::tie(key, s) = queue.back();
                queue.pop_back();
            } else {
                key = static_cast<int>(ready[r] >> 32), s = static_cast<int>(ready[r] & 0xffffffff);
                ++r;
            }
            const size_t si = static_cast<size_t>(s);
            if (!(sources[si].b < best_b || sources[si].b < kSameEnd)) continue;  // and never will again
            const double y = any_turn ? best_g : std::min(best_g, angle);
            if (sources[si].pick != key || !(sources[si].g < y)) {
                if (sources[si].hub < 0 || !hub_first(si, y)) continue;
                if (sources[si].pick != key) {
                    enqueue(sources[si].pick, si);
                    continue;
                }
            }
            best_b = sources[si].b, best_g = sources[si].g, win = sources[si].pick;
            if (sources[si].hub >= 0) enqueue(key, si);
        }
        return win;
    }

    // Where every source lies within kSameEnd of M's end and turns once (sources as
    // search_sources made them), a candidate taken keeps out every farther one after it, and
    // only those that turn less follow: the plain choice ends on the first of those that turn
    // least. A hub gives that one from its directions nearest M's own. Nothing where a source
    // lies farther, or a hub cannot tell its least turn without reading more of its members.
    template <class FirstOf>
    std::optional<int> least_turn_near(int id, const FirstOf& first_of, const Asker& m,
                                       const std::vector<LinkSearchRoom::Source>& sources) {
        int win = -1;
        double win_g = any_turn ? kPi : std::min(kPi, angle);  // turns must lie below both
        auto take = [&](double g, int o) {
            if (g < win_g || (g == win_g && o < win)) win_g = g, win = o;
        };
        // Any source farther is enough to give up, before a hub is read.
        for (const LinkSearchRoom::Source& s : sources)
            if (!(s.b < kSameEnd) || s.two) return std::nullopt;
        for (const LinkSearchRoom::Source& s : sources) {
            if (s.hub < 0) {
                take(s.g, s.pick);
                continue;
            }
            const EndHub& h = hubs[s.hub];
            const size_t count = h.groups.size();
            auto apart = [&](size_t k) {  // from s.from, round the circle
                const double d = std::fabs(h.angle[k] - s.from);
                return std::min(d, 2 * std::numbers::pi - d);
            };
            const size_t p = static_cast<size_t>(std::lower_bound(h.angle.begin(), h.angle.end(), s.from) - h.angle.begin());
            size_t right = h.live_from(p), left = h.live_before(p);
            if (right == count) right = h.live_from(0);
            if (left == count) left = h.live_before(count);
            if (right == count) continue;  // every group's members are out
            // A turn lies within 2 kHubMargin of the directions' angle between (see hub_first):
            // any direction farther than this from M's turns more than the nearest does.
            const double band = std::min(apart(right), apart(left)) + 4 * kHubMargin;
            size_t places[kNearestMost];
            size_t found = 0;
            auto gather = [&](size_t k, auto step) {
                for (size_t seen = 0; seen < count && apart(k) <= band; ++seen, k = step(k)) {
                    if (std::find(places, places + found, k) != places + found) return true;  // round the circle
                    if (found == kNearestMost) return false;
                    places[found++] = k;
                }
                return true;
            };
            auto next = [&](size_t k) { const size_t r = h.live_from(k + 1); return r < count ? r : h.live_from(0); };
            auto before = [&](size_t k) { const size_t l = h.live_before(k); return l < count ? l : h.live_before(count); };
            if (!gather(right, next) || !gather(left, before)) return std::nullopt;
            for (size_t j = 0; j < found; ++j) {
                const size_t k = places[j];
                const int pick = first_of(h.groups[k], id);
                if (pick < 0) return std::nullopt;  // the nearest gives none: others may count
                take(link_gap(m.a, m.b, h.at.x, h.at.y, h.next[k].x, h.next[k].y, near_dist).turn, pick);
            }
        }
        return win;
    }
    // The most directions a hub reads for least_turn_near.
    static constexpr size_t kNearestMost = 16;

    // Until a join, every search reads the drawing as the pass found it, where no member of a
    // group is out and none has joined: the searches run on the pool ahead of the walk, and
    // the walk takes a polyline's find as long as no join has touched an end within twice its
    // reach (a join changes the ends of the two polylines it joins, and only there, so such a
    // search reads what it would have read at the start). They run a window of the list at a
    // time, and one whose end a join touched already is left to the walk: where every stroke
    // asks at one point, a join there would throw all their searches away.
    bool search_ahead(int from, int to, const CellSet* touched) {
        auto as_filed = [this](int c, int asker) { return first_as_filed(c, asker); };
        for_runs(to - from, pool, [&](int b, int end) {
            LinkSearchRoom room;
            for (int id = from + b; id < from + end && !vorn::stop_requested(); ++id) {
                if (!filed[id] || joined_here[id]) continue;
                const Asker& m = askers[id];
                ahead[id] = touched && touched_near(*touched, m.b) ? kSearchAgain : search(type, m, id, room, as_filed);
            }
        });
        return !vorn::stop_requested();
    }

    // Whether a join touched an end within twice the reach of q (touched holds none where the
    // reach has no bound: any join then counts).
    bool touched_near(const CellSet& touched, const Where& q) const {
        if (!std::isfinite(4 * reach)) return true;
        return touched.any_in(q.x - 2 * reach, q.y - 2 * reach, q.x + 2 * reach, q.y + 2 * reach);
    }

    // may_win as the drawing was filed: the asker is filed too.
    int first_as_filed(int c, int asker) const {
        const EndGroup& grp = groups[c];
        const PassShare::FiledBox& m = filed_box[asker];
        for (size_t k = 0; k < grp.size; ++k) {
            const int o = grp.ids[k];
            const PassShare::FiledBox& b = filed_box[o];
            if (o != asker && !box_apart(m.min_x, m.min_y, m.max_x, m.max_y, b.min_x, b.min_y, b.max_x, b.max_y, gap_max))
                return o;
        }
        return -1;
    }

    // Polyline id as it asks in a pass of type 2, read of its key in this pass of type 0: both
    // at its start, the key holding the point next to it and its pen.
    Asker start_asker(int id) const {
        const EndKey& k = groups[group_of[id]].key;
        return {{std::bit_cast<double>(k.nx), std::bit_cast<double>(k.ny)}, {std::bit_cast<double>(k.x), std::bit_cast<double>(k.y)}, k.sp};
    }

    // The search of polyline id made again, as a join left the drawing; `work` counts the
    // members looked at.
    int search_again(int id, int64_t& work, LinkSearchRoom& room) {
        Cpline& m = *first(id);
        // Only a join changes a polyline here, and only the one it joins to (joined_here): any
        // other is as filed, a candidate with its filed box, and is not read again.
        auto may_win_now = [&](int asker, int o) {
            if (joined_here[o]) return may_win(m, asker, o);
            const PassShare::FiledBox& b = filed_box[o];
            return o != asker && !box_apart(m.min_x, m.min_y, m.max_x, m.max_y, b.min_x, b.min_y, b.max_x, b.max_y, gap_max);
        };
        // Gone, moved to another group, or unable to join: a polyline that may not join now
        // never may (only M changes, and M may join).
        auto first_of = [&](int c, int asker) {
            EndGroup& grp = groups[c];
            auto out = [&](int o) {
                ++work;
                return gone[o] || group_of[o] != c || (joined_here[o] && !candidate(o));
            };
            int pick = -1;
            for (size_t k = grp.alive_from(0, out); k < grp.size; k = grp.alive_from(k + 1, out))
                if (may_win_now(asker, grp.ids[k])) {
                    pick = grp.ids[k];
                    break;
                }
            if (grp.joined < 0) return pick;
            std::set<int>& joined = groups.joined(grp);
            for (auto it = joined.begin(); it != joined.end() && (pick < 0 || *it < pick);) {
                if (out(*it)) {
                    it = joined.erase(it);
                    continue;
                }
                if (may_win_now(asker, *it)) {
                    pick = *it;
                    break;
                }
                ++it;
            }
            return pick;
        };
        return search(type, asker_of(m, type), id, room, first_of);
    }

    // A hub's group after a join took a member from it: its leaf holds the first member still
    // in. A hub's group never gains a member (a join refiles to a group found in the grid, or
    // to a new one).
    void settle_leaf(int c) {
        if (c < 0 || static_cast<size_t>(c) >= place_of.size() || place_of[c] < 0) return;  // not in a hub's order
        const int pick = first_member(c);
        const size_t place = static_cast<size_t>(place_of[c]);
        hubs[hub_of[c]].set_leaf(place, pick >= 0 ? hub_leaf(pick, place) : EndHub::kNoLeaf);
        glance_at(static_cast<size_t>(hub_of[c]));
    }

    // Walks the pieces in list order, joining each to its partner; whether anything changed.
    bool walk() {
        const bool bounded = std::isfinite(4 * reach);
        // Where joins touched ends, and where since the window searched ahead last began: a
        // window's searches are made only where nothing was touched before, so the walk asks
        // only of what was touched since (a few cells, mostly none).
        CellSet touched(reach, share.extent), lately(reach, share.extent);
        bool any_join = false;
        joined_here.assign(static_cast<size_t>(n), 0);
        ahead.assign(static_cast<size_t>(n), kNotSearched);
        // For a polyline no join touched (joined_here is 0) and searched ahead.
        auto still_ahead = [&](int id) {
            if (!any_join) return true;
            if (ahead[id] == kSearchAgain) return false;
            // Where it asks, as filed: until a join it stays so (a candidate exactly when searched).
            return !touched_near(lately, askers[id].b);
        };
        auto touch = [&](const Where& at) {
            any_join = true;
            if (bounded) touched.add(at.x, at.y), lately.add(at.x, at.y);
        };
        // The windows searched ahead double from one run of the pool.
        int ahead_to = 0, window = kPiecesPerTask;
        auto search_window = [&] {
            const int from = ahead_to;
            ahead_to = static_cast<int>(std::min<int64_t>(n, int64_t{from} + window));
            window = static_cast<int>(std::min<int64_t>(int64_t{window} * 2, n));
            lately.clear();
            return search_ahead(from, ahead_to, any_join ? &touched : nullptr);
        };

        bool changed = false;
        LinkSearchRoom room;
        int64_t work = 0, look_at = 0;  // candidates looked at: a stop is seen every few thousand
        for (int id = 0; id < n;) {
            if (++work >= look_at) {
                look_at = work + 4096;
                // Each join left a whole drawing. (A test's hold waits here once a join was made.)
                if (changed ? vorn::stop_requested_in("link_gaps_all") : vorn::stop_requested()) break;
            }
            if (id >= ahead_to && !search_window()) break;  // what was joined so far is whole
            // A polyline no join touched is a candidate as filed (its closed test already tidied
            // what it tidies), and is read only when its search must be made again.
            const bool as_filed = !joined_here[id];
            if (gone[id] || (as_filed ? ahead[id] == kNotSearched : !candidate(id))) {
                ++id;
                continue;
            }
            int win;
            if (as_filed && still_ahead(id)) {
                win = ahead[id];
            } else {
                win = search_again(id, work, room);
            }
            if (win < 0) {
                ++id;
                continue;
            }
            Cpline& m = *first(id);
            if (!changed) {
                if (vorn::stop_requested()) break;  // the snapshot copies the whole drawing: not for nothing
                e.begin_edit(1);  // before the first change: the snapshot must see the drawing whole
                e.drop_head_lists();
                changed = true;
            }
            Cpiece& mine = *e.m_pieces[id];
            Cpiece& theirs = *e.m_pieces[win];
            Cpline& ol = *first(win);
            touch(filed_at[win]);
            touch(filed_at[id]);
            if (type == 1) ol.reverse();
            if (type == 2) m.reverse();
            if (one_point) ol.points.erase(ol.points.begin());
            const int had = m.count();
            m.points.insert(m.points.end(), ol.points.begin(), ol.points.end());
            if (type == 2 || m.box_dirty) m.calc_box(1);
            else m.grow_box(had);
            mine.box_dirty = 1;
            while (theirs.count() > 1) mine.take_pline(theirs, 1, 1);
            filed[win] = 0;
            gone[win] = 1;
            const int left = group_of[id];
            refile(id);
            settle_leaf(group_of[win]);
            settle_leaf(left);
            touch(filed_at[id]);
            joined_here[id] = 1;
            // M is examined again at its list index, unless the piece that went lay before it.
            if (win < id) ++id;
        }
        return changed;
    }

    int finish(bool changed) {
        if (changed) {
            drop_gone(e, gone);
            share.type2_none = false;
            return 0;
        }
        if (vorn::stop_requested()) return 0;
        share.kept = true;
        if (type == 0 && share.type2_next) {
            // Type 2 files the same starts: whether any polyline would join there is asked of this
            // filing, each run stopping at the first that would.
            std::atomic<bool> any{false};
            auto as_filed = [this](int c, int asker) { return first_as_filed(c, asker); };
            for_runs(n, pool, [&](int b, int end) {
                LinkSearchRoom room;
                for (int id = b; id < end && !any.load(std::memory_order_relaxed) && !vorn::stop_requested(); ++id)
                    if (filed[id] && search(2, start_asker(id), id, room, as_filed) >= 0) any = true;
            });
            share.type2_none = !any && !vorn::stop_requested();
        }
        return 0;
    }

    Cengine& e;
    const int type;
    const double gap_max, gap_min, angle;
    const int only_selected;
    PassShare& share;
    const int n;
    const double near_dist;
    const bool any_turn, one_point;
    const double reach;
    bool known = false, pool = false;
    std::vector<char> gone;
    std::vector<double> extents;  // of file_ends' runs, where the pass files afresh
    std::vector<signed char>& finite;
    std::vector<char>& filed;
    vorn::FilledVector<Where>& filed_at;
    vorn::FilledVector<PassShare::FiledBox>& filed_box;
    std::vector<int>& group_of;
    EndGroups& groups;
    vorn::FilledVector<Keyed>& keys;
    std::vector<int>& ahead;
    vorn::FilledVector<Asker>& askers;
    PointGrid* grid = nullptr;
    std::vector<int> found;
    std::vector<int>& hub_of;
    std::vector<int>& place_of;
    std::vector<char> joined_here;  // of the walk: the polylines a join changed
    std::vector<EndHub>& hubs;
    std::vector<HubGlance> glance;  // of hubs, in their order
    std::map<std::tuple<uint64_t, uint64_t, int>, LatePoint> late;  // by point and pen
};

int link_pass(Cengine& e, int type, double gap_max, double gap_min, double angle, int only_selected, PassShare& share) {
    e.set_paging_mode(0);
    if (gap_max <= gap_min) gap_min = 0;
    const int n = e.piece_count();
    if (n < 2 || type < 0 || type > 2) return 0;
    if (type == 2 && share.kept && share.type2_none) return 0;
    return LinkPass(e, type, gap_max, gap_min, angle, only_selected, share).run();
}

}  // namespace

int Cengine::link_gaps(int type, double gap_max, double gap_min, double angle, int only_selected) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    PassShare alone;
    return link_pass(*this, type, gap_max, gap_min, angle, only_selected, alone);
}

namespace {

// Each piece links its own polylines: from the last piece back, on the pool, or as the pool's
// own plain loop does on this thread when the drawing is too small to pay for it. A piece of one
// polyline has nothing to link: only the others are handed out, found once into `many` while
// it holds none and kept there for the next kinds of linking (a piece's own linking never gives
// it more polylines, and no piece comes or goes).
void link_in_pieces(Cengine& e, int type, double gap_max, double gap_min, double angle, int only_selected,
                    std::optional<std::vector<Cpiece*>>& many) {
    e.set_paging_mode(0);
    auto link = [&](Cpiece& p) {
        if (p.count() < 2) return;
        prefetch_piece_points(p);
        p.link_gaps(type, gap_max, gap_min, angle, only_selected);
    };
    if (pool_pays(e)) {
        if (!many) {
            auto found = collect_runs<int>(e.piece_count(), true, [&](int b, int end, auto& part) {
                for (int i = b; i < end; ++i)
                    if (e.m_pieces[i]->count() > 1) part.push_back(i);
            });
            many.emplace(found.size());
            for (size_t k = 0; k < found.size(); ++k) (*many)[k] = e.m_pieces[found[found.size() - 1 - k]].get();
        }
        run_piece_steps(e, static_cast<int>(many->size()), [&](int k) { link(*(*many)[k]); });
        return;
    }
    for (int i = e.piece_count() - 1; i >= 0 && !vorn::stop_requested(); --i) link(*e.m_pieces[i]);
}

}  // namespace

int Cengine::link_gaps_in_pieces(int type, double gap_max, double gap_min, double angle, int only_selected) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    std::optional<std::vector<Cpiece*>> many;
    link_in_pieces(*this, type, gap_max, gap_min, angle, only_selected, many);
    return 0;
}

int Cengine::link_gaps_all(double gap, double angle, int only_selected, int only_in_piece) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    // Each pass leaves a whole drawing: a stop (a signal, a Cancel of the after-open chain)
    // is seen between them rather than after seconds of passes on a large drawing.
    if (!only_in_piece) {
        // A pass that joins nothing leaves the drawing as the next pass of its kind finds it
        // (what a pass tidies on its way, boxes and closing ends, it tidies for good): the
        // second pass of kind 0 is left out when none of the three before it joined, and
        // the passes hand on what they found (PassShare).
        bool joined = false;
        PassShare share;
        for (int k = 0; k < 4 && (k < 3 || joined); ++k) {
            if (vorn::stop_requested()) continue;
            share.type2_next = k == 0;
            const int pieces = piece_count();  // each join takes a piece away
            link_pass(*this, k == 3 ? 0 : k, gap, 0, angle, only_selected, share);
            joined = joined || piece_count() != pieces;
        }
    }
    std::optional<std::vector<Cpiece*>> many;  // the pieces of more than one polyline, once found
    for (int type : {0, 1, 2, 0})
        if (!vorn::stop_requested()) link_in_pieces(*this, type, gap, 0, angle, only_selected, many);
    if (!vorn::stop_requested()) close_plines(gap, only_selected);
    return 0;
}
