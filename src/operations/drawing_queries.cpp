// Questions other operations ask of the whole drawing: does a segment cross a line, are two
// boxes apart, does a point lie inside a closed path. Per-polyline tests are in src/geometry/.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/engine.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "operations/overshoot_scan.h"
#include "operations/point_grids.h"

int Cengine::segment_hits_any_pline(double x1, double y1, double x2, double y2) {
    for (auto& piece : m_pieces)
        for (auto& p : piece->plines) {
            Cpline& pl = *p;
            pl.calc_box(0);
            // A strict crossing needs overlapping boxes; the slack is the crossing test's own.
            if (seg_box_overlap(x1, y1, x2, y2, pl.min_x, pl.min_y, pl.max_x, pl.max_y, kCloseGap) == 0) continue;
            if (!pl.all_finite()) continue;
            if (pl.first_crossing(x1, y1, x2, y2, 1) != 0) return 1;
        }
    return 0;
}

int Cengine::boxes_apart(const Cpline& a, const Cpline& b, double d) const {
    return box_apart(a.min_x, a.min_y, a.max_x, a.max_y, b.min_x, b.min_y, b.max_x, b.max_y, d);
}

int Cengine::point_inside_any_pline(double x, double y) {
    for (auto& piece : m_pieces)
        for (auto& p : piece->plines) {
            Cpline& pl = *p;
            if (!pl.near_box(x, y, 0) || !pl.all_finite()) continue;
            if (pl.point_in_polygon(x, y) == 1) return 1;
        }
    return 0;
}

namespace {

// The start of an overshoot not tested, so that the vertex's own segments never count.
constexpr double kOwnSegments = 0.03;

}  // namespace

int Cengine::overshoot_hits(double px, double py, double ux, double uy, double len) {
    if (m_overshoot_scan) return m_overshoot_scan->hits(px, py, ux, uy, len);
    double ex = px + len * ux, ey = py + len * uy;
    if (point_inside_any_pline(ex, ey)) return 1;
    return segment_hits_any_pline(px + kOwnSegments * ux, py + kOwnSegments * uy, ex, ey);
}

namespace {

// Cells about the size of a typical polyline: an overshoot is a few millimetres long.
double scan_cell(const Cengine& e, double* extent) {
    std::vector<double> sizes;
    *extent = 0;
    for (const auto& pc : e.m_pieces)
        for (const auto& p : pc->plines) {
            if (p->box_dirty) continue;
            const double s = std::max(p->max_x - p->min_x, p->max_y - p->min_y);
            if (!std::isfinite(s) || s < 0) continue;
            sizes.push_back(s);
            *extent = std::max({*extent, std::fabs(p->min_x), std::fabs(p->max_x), std::fabs(p->min_y),
                                std::fabs(p->max_y)});
        }
    if (sizes.empty()) return 1;
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    return std::max(sizes[sizes.size() / 2], kCloseGap);
}

// The polylines by the boxes they hold, numbered in the drawing's order. A box changes only
// when calc_box finds it not current: until a test has boxed such a polyline, every test reads
// it; then it is filed under its new box.
class IndexedScan final : public OvershootScan {
public:
    using Box = std::array<double, 4>;

    explicit IndexedScan(Cengine& e) : e_(e), grid_(1, 0) {
        double extent = 0;
        grid_ = BoxGrid(scan_cell(e, &extent), extent);
        first_.push_back(0);
        for (const auto& pc : e.m_pieces) {
            for (const auto& p : pc->plines) lines_.push_back(p.get());
            first_.push_back(static_cast<int>(lines_.size()));
        }
        filed_.resize(lines_.size());
        unboxed_.assign(lines_.size(), 0);
        for (int id = 0; id < static_cast<int>(lines_.size()); ++id) {
            if (lines_[id]->box_dirty) {
                unboxed_[id] = 1;
                waiting_.push_back(id);
                continue;
            }
            filed_[id] = box_of(*lines_[id]);
            grid_.add(id, filed_[id].data());
        }
        e_.m_overshoot_scan = this;
    }
    ~IndexedScan() override { e_.m_overshoot_scan = nullptr; }

    void set_current(int piece, int k) override {
        // The one before may have changed after its last test.
        if (current_ >= 0 && lines_[current_]->box_dirty) unbox(current_);
        current_ = first_[piece] + k;
    }

    // The two reads of overshoot_hits: the end point inside a closed polyline, then the run
    // crossing a line, each polyline asked as point_inside_any_pline and segment_hits_any_pline
    // ask it.
    int hits(double px, double py, double ux, double uy, double len) override {
        if (current_ >= 0 && lines_[current_]->box_dirty) unbox(current_);
        const double ex = px + len * ux, ey = py + len * uy;
        const bool inside = read_near({ex, ey, ex, ey}, [&](int id) {
            Cpline& pl = *lines_[id];
            const bool near = pl.near_box(ex, ey, 0);
            boxed(id);
            return near && pl.all_finite() && pl.point_in_polygon(ex, ey) == 1;
        });
        if (inside) return 1;
        const double sx = px + kOwnSegments * ux, sy = py + kOwnSegments * uy;
        Box run = {std::min(sx, ex) - kCloseGap, std::min(sy, ey) - kCloseGap, std::max(sx, ex) + kCloseGap,
                   std::max(sy, ey) + kCloseGap};
        // A run that is no number is filed nowhere: every polyline is read, as the whole read does.
        if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(sx) || !std::isfinite(sy))
            run.fill(std::nan(""));
        const bool crosses = read_near(run, [&](int id) {
            Cpline& pl = *lines_[id];
            pl.calc_box(0);
            boxed(id);
            if (seg_box_overlap(sx, sy, ex, ey, pl.min_x, pl.min_y, pl.max_x, pl.max_y, kCloseGap) == 0) return false;
            return pl.all_finite() && pl.first_crossing(sx, sy, ex, ey, 1) != 0;
        });
        return crosses ? 1 : 0;
    }

private:
    static Box box_of(const Cpline& pl) { return {pl.min_x, pl.min_y, pl.max_x, pl.max_y}; }

    // A polyline a test has just boxed: filed under its box from now on.
    void boxed(int id) {
        if (!unboxed_[id] || lines_[id]->box_dirty) return;
        const Box now = box_of(*lines_[id]);
        if (unboxed_[id] == 1) grid_.add(id, now.data());
        else if (now != filed_[id]) grid_.move(id, filed_[id].data(), now.data());
        filed_[id] = now;
        unboxed_[id] = 0;
        waiting_.erase(std::lower_bound(waiting_.begin(), waiting_.end(), id));
    }

    // A polyline whose points changed since it was last boxed.
    void unbox(int id) {
        if (unboxed_[id]) return;
        unboxed_[id] = 2;
        waiting_.insert(std::lower_bound(waiting_.begin(), waiting_.end(), id), id);
    }

    // Calls read(id) for every polyline filed where it may meet the area and every one waiting
    // to be boxed, in the drawing's order, until read returns true; whether it did.
    template <class Read>
    bool read_near(const Box& area, Read read) {
        grid_.query(area.data(), found_);
        wait_ = waiting_;  // reading boxes polylines, which leave the list
        size_t a = 0, w = 0;
        while (a < found_.size() || w < wait_.size()) {
            int id;
            if (w == wait_.size() || (a < found_.size() && found_[a] < wait_[w])) id = found_[a++];
            else if (a == found_.size() || wait_[w] < found_[a]) id = wait_[w++];
            else id = found_[a++], ++w;
            if (read(id)) return true;
        }
        return false;
    }

    Cengine& e_;
    BoxGrid grid_;
    std::vector<Cpline*> lines_;
    std::vector<int> first_;  // piece i's polylines are numbered from first_[i]
    std::vector<Box> filed_;
    // 0 boxed, 1 not boxed since the pass began (not filed), 2 changed since it was filed.
    std::vector<char> unboxed_;
    std::vector<int> waiting_;  // the polylines not boxed, in order
    std::vector<int> found_, wait_;
    int current_ = -1;
};

}  // namespace

std::unique_ptr<OvershootScan> OvershootScan::begin(Cengine& e) { return std::make_unique<IndexedScan>(e); }
