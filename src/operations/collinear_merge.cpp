// The collinear merge: where a polyline runs on along another within a tolerance, the two are cut
// so the shared stretch is cut once; the parts split off stand before the piece they came from.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/arc.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/segment_cut.h"
#include "operations/drawing_passes.h"
#include "operations/point_grids.h"

namespace {

// Inner vertices turning less than this (degrees) lie in a straight run: no merge point.
constexpr double kStraightRun = 5.0;

double abs_turn(double ux, double uy, double vx, double vy) { return std::fabs(vec_angle_between(ux, uy, vx, vy)); }

// Where a merge applies: the vertex d of h, the vertex i of g and the case (1 to 3); 0 none.
struct MergePoint {
    int kind = 0, d = 0, i = 0;
};

MergePoint find_merge_point(Cpline& h, Cpline& g, double tol) {
    const int o = h.count() - 1, m = g.count() - 1;
    const double lim = tol / 500;
    auto near = [tol](const Cpt& p, const Cpt& a, const Cpt& b) { return point_near_seg(p.x, p.y, a.x, a.y, b.x, b.y, tol); };
    auto along = [](const Cpt& a0, const Cpt& a1, const Cpt& b0, const Cpt& b1) {
        return abs_turn(a1.x - a0.x, a1.y - a0.y, b1.x - b0.x, b1.y - b0.y);
    };
    for (int d = 0; d <= o; ++d) {
        const Cpt hd = h.points[d];
        if (hd.x < g.min_x - tol || hd.x > g.max_x + tol || hd.y < g.min_y - tol || hd.y > g.max_y + tol) continue;
        if (d != 0 && d != o && h.corner_angle_abs_deg(d) < kStraightRun) continue;
        for (int i = 0; i <= m; ++i) {
            const Cpt& gi = g.points[i];
            if (dist(hd.x, hd.y, gi.x, gi.y) > 4 * tol) {
                if (d >= 1 && i < m && near(gi, h.points[d - 1], hd) && near(hd, gi, g.points[i + 1])) return {1, d, i};
                if (d >= 1 && i >= 1 && near(gi, h.points[d - 1], hd) && near(hd, gi, g.points[i - 1])) return {2, d, i};
                if (d < o && i < m && near(gi, h.points[d + 1], hd) && near(hd, gi, g.points[i + 1])) return {3, d, i};
            } else {
                if (d >= 1 && i < m && along(h.points[d - 1], hd, gi, g.points[i + 1]) < lim) return {1, d, i};
                if (d >= 1 && i >= 1 && along(h.points[d - 1], hd, gi, g.points[i - 1]) < lim) return {2, d, i};
                if (d < o && i < m && along(h.points[d + 1], hd, gi, g.points[i + 1]) < lim &&
                    g.seg_length(i + 1) > h.seg_length(d + 1))
                    return {3, d, i};
            }
        }
    }
    return {};
}

// The list of pieces the merge walks. Pieces are inserted here only right before a piece of the
// list (the parts split off h and g), so each piece of the list on entry keeps a slot holding it
// and the parts later put before it; the list is the slots read in turn. Polyline 0 of every
// piece is filed in the cells its box covers.
class MergeSlots {
public:
    // Pieces of the list stay owned by it until the end; parts split off are owned here.
    struct Node {
        Cpiece* p = nullptr;  // null once the piece went
        std::unique_ptr<Cpiece> own;
        int slot = 0;
        bool filed = false;  // polyline 0 takes part; its pen and box are copied here
        int sp = 0;
        double box[4] = {0, 0, 0, 0};
    };

    MergeSlots(Cengine& e, double tol, int only_selected)
        : e_(e), only_selected_(only_selected), n0(e.piece_count()), slots(n0), grid(grid_for(e, tol)) {
        nodes.reserve(2 * static_cast<size_t>(n0));
        for (int i = 0; i < n0; ++i) {
            nodes.push_back(Node{e.m_pieces[i].get(), nullptr, i});
            slots[i].push_back(i);
        }
        for (int i = 0; i < n0; ++i) file(i);
    }

    Cpline* usable(int id) {
        Cpiece& p = *nodes[id].p;
        if (p.plines.empty()) return nullptr;
        Cpline& pl = p.at(0);
        if (pl.sp == 0 || (only_selected_ && !pl.selected) || pl.count() < 1 || !pl.all_finite()) return nullptr;
        return &pl;
    }
    void unfile(int id) {
        Node& nd = nodes[id];
        if (!nd.filed) return;
        grid.remove(id, nd.box);
        nd.filed = false;
    }
    void file(int id) {
        Cpline* pl = usable(id);
        if (!pl) {
            unfile(id);
            return;
        }
        pl->calc_box(0);
        Node& nd = nodes[id];
        const double box[4] = {pl->min_x, pl->min_y, pl->max_x, pl->max_y};
        if (nd.filed) grid.move(id, nd.box, box);
        else grid.add(id, box);
        nd.filed = true;
        nd.sp = pl->sp;
        std::copy(box, box + 4, nd.box);
    }
    int pos_in_slot(int id) const {
        const auto& s = slots[nodes[id].slot];
        return static_cast<int>(std::find(s.begin(), s.end(), id) - s.begin());
    }
    bool before(int a, int b) const {
        if (nodes[a].slot != nodes[b].slot) return nodes[a].slot < nodes[b].slot;
        return pos_in_slot(a) < pos_in_slot(b);
    }
    int next_of(int id) const {
        int s = nodes[id].slot;
        int k = pos_in_slot(id) + 1;
        while (s < n0) {
            if (k < static_cast<int>(slots[s].size())) return slots[s][k];
            ++s, k = 0;
        }
        return -1;
    }
    // A new piece holding pl (left empty), put right before the piece `at`.
    int new_before(int at, Cpline& pl) {
        e_.insert_piece_from_pline(e_.piece_count(), pl);
        int id = static_cast<int>(nodes.size());
        nodes.push_back(Node{e_.m_pieces.back().get(), std::move(e_.m_pieces.back()), nodes[at].slot});
        e_.m_pieces.pop_back();
        auto& s = slots[nodes[id].slot];
        s.insert(s.begin() + pos_in_slot(at), id);
        return id;
    }
    void drop(int id) {
        unfile(id);
        std::erase(slots[nodes[id].slot], id);
        nodes[id].p = nullptr;
    }
    // Segment k-1..k of polyline 0 of piece id cut out, as remove_segment (id, 0, k, 1) does.
    void cut_segment(int id, int k) {
        Cpiece& p = *nodes[id].p;
        Cpline& pl = p.at(0);
        int n = pl.count();
        if (n < 3) {
            p.remove_pline(0);
            if (p.plines.empty()) drop(id);
            else file(id);
            return;
        }
        if (std::optional<Cpline> lead = ::cut_segment(pl, k)) file(new_before(id, *lead));
        pl.calc_box(1);
        file(id);
    }
    int first() const { return slots.empty() || slots[0].empty() ? -1 : slots[0][0]; }
    // The engine's list made of the slots.
    void hand_back() {
        std::vector<std::unique_ptr<Cpiece>> list;
        for (const auto& s : slots)
            for (int id : s) list.push_back(id < n0 ? std::move(e_.m_pieces[id]) : std::move(nodes[id].own));
        e_.m_pieces.swap(list);
    }

private:
    // Cells about the size of polyline 0 of a typical piece, never below the tolerance; the
    // boxes are brought up to date before the extent reads them.
    static BoxGrid grid_for(Cengine& e, double tol) {
        std::vector<double> sizes;
        for (int i = 0; i < e.piece_count(); ++i) {
            Cpiece& p = *e.m_pieces[i];
            if (!p.plines.empty()) {
                p.at(0).calc_box(0);
                double s = std::max(p.at(0).max_x - p.at(0).min_x, p.at(0).max_y - p.at(0).min_y);
                if (std::isfinite(s) && s >= 0) sizes.push_back(s);
            }
        }
        double cell = 1;
        if (!sizes.empty()) {
            std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
            cell = std::max(sizes[sizes.size() / 2], tol);
        }
        return BoxGrid(cell, drawing_extent(e, pool_pays(e)));
    }

    Cengine& e_;
    const int only_selected_;

public:
    const int n0;
    std::vector<Node> nodes;
    std::vector<std::vector<int>> slots;
    BoxGrid grid;
};

}  // namespace

int Cengine::merge_collinear(double tol, int only_selected) {
    const vorn::StayOnCaller small = stay_on_caller_if_small(*this);
    set_paging_mode(0);
    const int n0 = piece_count();
    if (n0 < 2 || !(tol >= 0) || !std::isfinite(tol)) {
        reset_page_state();
        return 0;
    }
    MergeSlots w(*this, tol, only_selected);
    using Node = MergeSlots::Node;

    std::vector<int> found;
    bool changed = false;
    int b = w.first();
    while (b >= 0) {
        Cpline* hp = w.usable(b);
        if (!hp) {
            b = w.next_of(b);
            continue;
        }
        Cpline& h = *hp;
        h.calc_box(0);
        const double area[4] = {h.min_x - tol, h.min_y - tol, h.max_x + tol, h.max_y + tol};
        w.grid.query(area, found);
        // The filed copies answer without reading the pieces: the walk stays in cache.
        std::erase_if(found, [&](int e) {
            const Node& nd = w.nodes[e];
            if (e == b || !nd.p || !nd.filed || nd.sp != h.sp) return true;
            return !box_overlap(h.min_x, h.min_y, h.max_x, h.max_y, nd.box[0], nd.box[1], nd.box[2], nd.box[3], tol);
        });
        std::sort(found.begin(), found.end(), [&](int x, int y) { return w.before(x, y); });
        MergePoint mp;
        int e = -1;
        for (int c : found) {
            mp = find_merge_point(h, w.nodes[c].p->at(0), tol);
            if (mp.kind) {
                e = c;
                break;
            }
        }
        if (!mp.kind) {
            b = w.next_of(b);
            continue;
        }
        if (!changed) {
            begin_edit(1);  // before the first change: the snapshot must see the drawing whole
            drop_head_lists();
            changed = true;
        }
        // h parts at d: 0..d goes in front as a piece of its own, h keeps d..o.
        const int o = h.count() - 1;
        int head = b;
        if (mp.d > 0 && mp.d < o) {
            Cpline lead(h);
            lead.truncate_from(mp.d + 1);
            h.remove_points(0, mp.d);
            h.calc_box(1);
            head = w.new_before(b, lead);
        }
        Cpline& g = w.nodes[e].p->at(0);
        if (mp.kind == 1 || mp.kind == 2) {
            const Cpt to = g.points[mp.kind == 1 ? mp.i + 1 : mp.i - 1];
            Cpline& part = w.nodes[head].p->at(0);
            part.set_point(part.count() - 1, to.x, to.y);
        } else {
            const Cpt to = g.points[mp.i + 1];
            h.set_point(0, to.x, to.y);
        }
        for (int id : {head, b}) {
            w.nodes[id].p->at(0).calc_box(1);
            w.nodes[id].p->box_dirty = 1;
            w.file(id);
        }
        w.cut_segment(e, mp.kind == 2 ? mp.i : mp.i + 1);
        b = head;  // the walk starts again at the piece now at h's old index
    }

    if (changed) w.hand_back();
    reset_page_state();
    return 0;
}
