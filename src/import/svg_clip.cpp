// The SVG reader's clip paths: clipPath elements kept as read, the clip-path references of
// groups, paths and uses, and at the read's end each piece drawn under a clip cut to the clip's
// region through the clipping library (src/geometry/clip.h). A region is built once for every
// element that uses the same clip in the same user space inside the same clips, so a page of
// thousands of paths under one clip cuts them in one call. Resolving at the end also takes a
// clip defined after the content it clips.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/worker_steps.h"
#include "geometry/clip.h"
#include "geometry/closed_test.h"
#include "geometry/path_group.h"
#include "geometry/point_budget.h"
#include "import/not_read.h"
#include "import/svg_reader.h"
#include "import/svg_scan.h"
#include "platform/parallel.h"
#include "platform/text.h"

namespace vorn::svg {

// Not file-local: the steps of apply_clips (SvgReader::ClipPass) keep them as members.
// A box of points, empty until one is added.
struct ClipBox {
    double x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool any() const { return x0 <= x1 && y0 <= y1; }
    void add(double x, double y) {
        if (!any()) x0 = x1 = x, y0 = y1 = y;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool overlaps(const ClipBox& b) const {
        return any() && b.any() && x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1;
    }
};

// A clip region on the page, or why it cannot be applied.
struct ClipRegion {
    std::vector<std::vector<Cpt>> rings;
    ClipBox box;
    const Outside* why = nullptr;
};

namespace {

// Grid units per millimetre the regions and the pieces under them are cut on.
constexpr double kClipUnitsPerMm = 200;
// Segments this close (mm) lie on one line: a few grid units, as the cut rounds their ends.
constexpr double kSameLine = 0.01;
// Strokes are cut to their region grown by this much (mm): one lying on the region's edge is then
// inside and kept (cut to the region itself, the library keeps some stretches along an edge and
// drops others). Besides the grid's rounding it takes a producer's own: a CAD program's fitted
// print clips to its page rounded to whole device dots, 0.06 mm inside the drawing's extreme
// lines.
constexpr double kOnEdge = 0.1;
// Points this many grid units apart are one: the grid's rounding, once each way.
constexpr double kNearUnits = 2;
// A stretch of a stroke found only once its segment is moved onto the region by kOnEdge is one
// along the region's edge when it is at least this long (mm): a line passing just outside a
// corner gives a shorter one (0.2 mm at 45 degrees), which shows nothing.
constexpr double kAlongEdge = 1;
// What a point of a clip's region costs of the read's point budget: each is united, and later
// met by every line near it, at the cost of several points read.
constexpr uint64_t kRegionPointCost = 8;
// A clipPath that carries a clip-path names another: past this many the chain is taken for a loop.
constexpr int kClipChain = 32;

using Rings = std::vector<std::vector<Cpt>>;

bool inverse_of(const Matrix& m, Matrix* out) {
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || det == 0) return false;
    *out = {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
    return true;
}

ClipBox box_of(const std::vector<Cpt>& ring, ClipBox b = {}) {
    for (const Cpt& p : ring) b.add(p.x, p.y);
    return b;
}

ClipBox box_of(const Rings& rings) {
    ClipBox b;
    for (const auto& r : rings) b = box_of(r, b);
    return b;
}

// The boolean of closed rings: the union of a (b empty), filled by the rule given, or a's
// region meeting b's; false when the library fails.
bool ring_boolean(const Rings& a, const Rings* b, bool evenodd, const ClipGrid& g, Rings* out) {
    std::vector<ClipBoolPath> paths;
    for (const auto& r : a) paths.push_back({&r, 1, 1});
    if (b)
        for (const auto& r : *b) paths.push_back({&r, 0, 1});
    std::vector<ClipBoolResult> res;
    if (clip_boolean(paths, b ? 0 : 1, evenodd ? 0 : 1, 0, g, &res)) return false;
    out->clear();
    for (ClipBoolResult& r : res) out->push_back(std::move(r.points));
    return true;
}

// A path filled without a stroke carries a pen of its own while the read runs (not_read.h).
bool filled(const Cpline& pl) { return is_fill_pen(pl.sp); }

bool near_point(const Cpt& a, const Cpt& b, double tol) {
    return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol;
}

// The same points in turn, either way round.
bool same_points(const std::vector<Cpt>& a, const std::vector<Cpt>& b) {
    const size_t n = a.size();
    if (b.size() != n) return false;
    auto along = [&](bool back) {
        for (size_t i = 0; i < n; ++i) {
            const Cpt& q = b[back ? n - 1 - i : i];
            if (a[i].x != q.x || a[i].y != q.y) return false;
        }
        return true;
    };
    return along(false) || along(true);
}

// A closed stroke whose start lies in the region is cut into pieces two of which meet there:
// they are one piece, as the stroke runs on through its start.
void join_at_start(const std::vector<Cpt>& line, double tol, std::vector<std::vector<Cpt>>* pieces) {
    const Cpt& s = line.front();
    auto at_start = [&](const std::vector<Cpt>& p) {
        return near_point(p.front(), s, tol) || near_point(p.back(), s, tol);
    };
    const auto i = std::find_if(pieces->begin(), pieces->end(), at_start);
    if (i == pieces->end()) return;
    const auto j = std::find_if(i + 1, pieces->end(), at_start);
    if (j == pieces->end()) return;
    if (near_point(i->front(), s, tol)) std::reverse(i->begin(), i->end());
    if (near_point(j->back(), s, tol)) std::reverse(j->begin(), j->end());
    i->insert(i->end(), j->begin() + 1, j->end());
    pieces->erase(j);
}

// A clip's region looked at point by point, for the ends of strokes cut to it grown by depth:
// whether a point is in it or on its edge (even-odd, as the cut fills it; off the grid is
// outside), whether it lies at least depth inside (each way along the axes: a segment from there
// to a point outside crosses the edge, never runs along it), and where such a segment leaves it.
class RegionProbe {
public:
    RegionProbe(const Rings& rings, double units, double depth) : units_(units), depth_(depth) {
        for (const auto& ring : rings) outlines_.emplace_back(ring, units);
        box_ = rings.size() == 1 ? box_of(rings[0]) : ClipBox{};
        upright_ = box_.any() && box_.x0 < box_.x1 && box_.y0 < box_.y1;
        unsigned corners = 0;  // a bit for each corner met
        for (size_t i = 0; upright_ && i < rings[0].size(); ++i) {
            const Cpt& p = rings[0][i];
            upright_ = (p.x == box_.x0 || p.x == box_.x1) && (p.y == box_.y0 || p.y == box_.y1);
            corners |= 1u << ((p.x == box_.x1) + 2 * (p.y == box_.y1));
        }
        upright_ = upright_ && corners == 15;
    }
    bool in(const Cpt& p) const {
        bool in = false;
        for (const ClipOutline& o : outlines_) {
            const int answer = o.locate(p.x, p.y);
            if (answer == -1) return true;
            in ^= answer == 1;
        }
        return in;
    }
    bool deep(const Cpt& p) const {
        const double g = depth_;
        return in(p) && in({p.x - g, p.y}) && in({p.x + g, p.y}) && in({p.x, p.y - g}) && in({p.x, p.y + g});
    }
    // Where the segment from a (deep in the region) to b (outside) leaves it: far cheaper
    // than the library's cut for the many ends that simply cross. A region of one upright
    // rectangle (a page, a pattern's cell, a converter's box) gives the crossing on its edge, the
    // other coordinate rounded to the grid as the cut rounds it; any other, by halving to a grid
    // unit.
    Cpt leaving(Cpt a, Cpt b) const {
        if (upright_) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            double t = 1;
            int side = -1;  // 0 x0, 1 x1, 2 y0, 3 y1
            auto limit = [&](double d, double from, double lo, double hi, int first) {
                if (d < 0 && (lo - from) / d < t) t = (lo - from) / d, side = first;
                if (d > 0 && (hi - from) / d < t) t = (hi - from) / d, side = first + 1;
            };
            limit(dx, a.x, box_.x0, box_.x1, 0);
            limit(dy, a.y, box_.y0, box_.y1, 2);
            if (side < 0) return b;
            auto on_grid = [&](double v) { return std::round(v * units_) / units_; };
            const double edge = side == 0 ? box_.x0 : side == 1 ? box_.x1 : side == 2 ? box_.y0 : box_.y1;
            return side < 2 ? Cpt{edge, on_grid(a.y + t * dy)} : Cpt{on_grid(a.x + t * dx), edge};
        }
        for (int i = 0; i < 64 && std::hypot(b.x - a.x, b.y - a.y) > 1 / units_; ++i) {
            const Cpt mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
            (in(mid) ? a : b) = mid;
        }
        return a;
    }

private:
    std::vector<ClipOutline> outlines_;
    double units_, depth_;
    ClipBox box_;
    bool upright_ = false;
};

// Straight segments of one pen that lie on one line, within tol, and overlap or meet are cut as
// one: the converter's page draws each cell of a tiling pattern whole, without the cell's
// bounds, so a hatch's lines run on into the next cells and lie there twice. Each joined run
// goes to its first segment, in the given order, the others are emptied; the segments changed
// are marked.
constexpr double kSameAngle = 1e-3;  // radians: directions in one such step are compared

std::vector<char> join_collinear(const std::vector<Cpline*>& segs, double tol) {
    struct Seg {
        int pen;
        long long angle;
        double offset;
        size_t i;
    };
    std::vector<Seg> v;
    std::vector<char> touched(segs.size(), 0);
    for (size_t i = 0; i < segs.size(); ++i) {
        const Cpt &a = segs[i]->points[0], &b = segs[i]->points[1];
        double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        if (!std::isfinite(len) || !(len > tol)) continue;
        dx /= len, dy /= len;
        if (dx < 0 || (dx == 0 && dy < 0)) dx = -dx, dy = -dy;
        v.push_back({segs[i]->sp, std::llround(std::atan2(dy, dx) / kSameAngle), dx * a.y - dy * a.x, i});
    }
    std::sort(v.begin(), v.end(), [](const Seg& p, const Seg& q) {
        return std::tie(p.pen, p.angle, p.offset, p.i) < std::tie(q.pen, q.angle, q.offset, q.i);
    });
    struct Span {
        double t0, t1;
        Cpt p0, p1;  // the points at t0 and t1
        size_t i;
        bool reversed;  // the segment runs from p1 to p0
    };
    std::vector<Span> spans;
    for (size_t g = 0; g < v.size();) {
        size_t h = g + 1;
        while (h < v.size() && v[h].pen == v[g].pen && v[h].angle == v[g].angle && v[h].offset - v[h - 1].offset <= tol) ++h;
        if (h - g > 1) {
            // Along the direction of the group's first segment.
            const Cpt &a = segs[v[g].i]->points[0], &b = segs[v[g].i]->points[1];
            const double len = std::hypot(b.x - a.x, b.y - a.y), ux = (b.x - a.x) / len, uy = (b.y - a.y) / len;
            spans.clear();
            for (size_t k = g; k < h; ++k) {
                const Cpt &p = segs[v[k].i]->points[0], &q = segs[v[k].i]->points[1];
                const double tp = p.x * ux + p.y * uy, tq = q.x * ux + q.y * uy;
                spans.push_back(tp <= tq ? Span{tp, tq, p, q, v[k].i, false} : Span{tq, tp, q, p, v[k].i, true});
            }
            std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) { return std::tie(p.t0, p.i) < std::tie(q.t0, q.i); });
            for (size_t r = 0; r < spans.size();) {
                Span run = spans[r];
                size_t n = r + 1;
                for (; n < spans.size() && spans[n].t0 <= run.t1 + tol; ++n) {
                    if (spans[n].t1 > run.t1) run.t1 = spans[n].t1, run.p1 = spans[n].p1;
                    run.i = std::min(run.i, spans[n].i);
                }
                if (n - r > 1) {
                    for (size_t k = r; k < n; ++k) {
                        segs[spans[k].i]->points.clear();
                        touched[spans[k].i] = 1;
                    }
                    // The run keeps the way its first segment ran.
                    const auto keep = std::find_if(spans.begin() + r, spans.begin() + n, [&](const Span& s) { return s.i == run.i; });
                    segs[run.i]->points = {run.p0, run.p1};
                    if (keep->reversed) std::swap(segs[run.i]->points[0], segs[run.i]->points[1]);
                }
                r = n;
            }
        }
        g = h;
    }
    return touched;
}

}  // namespace

bool SvgReader::clip_reference(std::string_view v, std::string* id) {
    id->clear();
    v = trimmed(v);
    if (v.empty() || v == "none") return false;
    if (v.size() > 5 && v.substr(0, 4) == "url(" && v.back() == ')') {
        v = trimmed(v.substr(4, v.size() - 5));
        if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
        if (!v.empty() && v.front() == '#') id->assign(v.substr(1));
    }
    return true;
}

int SvgReader::clip_for(std::string_view ref, const Matrix& user) {
    std::string id;
    if (!clip_reference(ref, &id)) return clip_;
    clip_uses_.push_back({std::move(id), user, clip_});
    return static_cast<int>(clip_uses_.size());
}

void SvgReader::clip_path_element() {
    std::string tag;
    for (int c = s_.get(); c != '>'; c = s_.get()) {
        if (c == -1) return;
        tag += static_cast<char>(c);
    }
    const std::string_view t = trimmed(tag);
    const bool empty = !t.empty() && t.back() == '/';
    in_clip_ = !empty;
    clip_def_ = nullptr;
    std::string_view v;
    if (!tag_attribute(t, "id", &v)) return;
    ClipDef& d = clip_defs_[std::string(v)];
    d = ClipDef{};
    if (tag_attribute(t, "transform", &v) && !trimmed(v).empty() && !matrix_value(trimmed(v), &d.m)) d.why = &kClipNotRead;
    d.bbox_units = tag_attribute(t, "clipPathUnits", &v) && trimmed(v) == "objectBoundingBox";
    d.clipped = tag_attribute(t, "clip-path", &v) && clip_reference(v, &d.clip);
    if (!empty) clip_def_ = &d;
}

void SvgReader::clip_shape(const char* name) {
    std::string tag;
    for (int c = s_.get(); c != '>'; c = s_.get()) {
        if (c == -1) return;
        tag += static_cast<char>(c);
    }
    if (!clip_def_) return;
    const std::string_view kind = name;
    if (kind != "rect") {
        clip_def_->why = kind == "text" ? &kClipOfText : &kClipNotRead;
        return;
    }
    const std::string_view t = trimmed(tag);
    std::string_view v;
    // Plain numbers only: a rect in other units, or with rounded corners, is not read.
    auto number = [&](const char* attr, double* out) {
        *out = 0;
        if (!tag_attribute(t, attr, &v)) return true;
        StoredBytes b{v};
        Cursor<StoredBytes> in(b);
        bool bad = false;
        if (!in.more()) return false;
        *out = in.number(&bad);
        return !bad && in.skip() == -1;
    };
    double x, y, w, h, rx, ry;
    if (!number("x", &x) || !number("y", &y) || !number("width", &w) || !number("height", &h) || !number("rx", &rx) ||
        !number("ry", &ry) || rx != 0 || ry != 0) {
        clip_def_->why = &kClipNotRead;
        return;
    }
    if ((tag_attribute(t, "display", &v) && trimmed(v) == "none") || !(w > 0) || !(h > 0)) return;
    Matrix m;
    if (tag_attribute(t, "transform", &v) && !trimmed(v).empty() && !matrix_value(trimmed(v), &m)) {
        clip_def_->why = &kClipNotRead;
        return;
    }
    const bool evenodd = tag_attribute(t, "clip-rule", &v) && trimmed(v) == "evenodd";
    clip_def_->children.push_back({c_format("M%.17g %.17gH%.17gV%.17gH%.17gZ", x, y, x + w, y + h, x), m, evenodd});
}

Matrix SvgReader::page_matrix() const {
    Matrix p;
    p.d = -1;
    if (!place_on_page_) return p;
    if (!(std::fabs(page_h_) < kNoMove)) p.f = page_h_;
    if (unit_ != 1 && !(std::fabs(unit_ - 1) < kNoDirection) && std::fabs(unit_) > kSamePoint) {
        p.a *= unit_;
        p.d *= unit_;
        p.f *= unit_;
    }
    return p;
}

// The steps of apply_clips, in the order they run: which uses some piece is drawn under (and
// the boxes of what is drawn, for clips in its units), each needed use's region, the cut of the
// pieces under each region, the names of what could not be cut, and the pieces put back in
// their places. What is decided of each piece is kept here until the last step.
class SvgReader::ClipPass {
public:
    explicit ClipPass(SvgReader& r) : r_(r), page_(r.page_matrix()), n_uses_(r.clip_uses_.size()) {
        grid_.units = kClipUnitsPerMm * (r.place_on_page_ ? 1 : r.unit_);
    }
    void run();

private:
    // The polylines drawn under one region, with the piece each is in (from first_ on) and
    // whether it is cut as a fill.
    struct Under {
        std::vector<const std::vector<Cpt>*> lines;
        std::vector<const Cpline*> pl;
        std::vector<size_t> piece;
        std::vector<char> filled;
    };
    // The pieces of each stroke under one region, by its place in Under.
    using StrokePieces = std::vector<std::vector<std::vector<Cpt>>>;
    // What becomes of each piece under a clip: kept as it is, taken back, or replaced by its
    // polylines inside.
    enum : unsigned char { kKeep, kDrop, kReplace };

    const ClipDef* def_of(const std::string& id) const {
        auto it = r_.clip_defs_.find(id);
        return it == r_.clip_defs_.end() ? nullptr : &it->second;
    }
    void find_needed();
    ClipRegion def_region(const ClipDef& d, const Matrix& place, int depth);
    bool build_regions();
    ClipRegion use_region(size_t u, int outer);
    Under gather(size_t r);
    void cut_under(size_t r);
    void find_outlined_fills();
    // kOnEdge in the drawing's units.
    double grown_by() const { return kOnEdge * kClipUnitsPerMm / grid_.units; }
    void keep_inside(const ClipRegion& region, const Under& under, std::vector<ClipBoolResult>& cut);
    void trim_ends(const ClipRegion& region, const Under& under, StrokePieces* pieces);
    void join_segments(const Under& under);
    void name_failures();
    void put_back();

    SvgReader& r_;
    const Matrix page_;
    ClipGrid grid_;
    const size_t n_uses_;
    // By use (1 .. n_uses_): needed, the box of what is drawn under it, whether its clip is in
    // that box's units, and the map of the page into its user space.
    std::vector<char> needed_, boxed_;
    std::vector<ClipBox> boxes_;
    std::vector<Matrix> to_user_;
    std::vector<ClipRegion> regions_;
    std::vector<int> region_of_;       // by use, -1 when not needed
    size_t first_ = 0, end_ = 0;       // the pieces drawn under any clip
    std::vector<unsigned char> fate_;  // by piece from first_ on
    std::vector<std::vector<Cpline>> replaced_;
    // A replaced piece's polylines that lie whole in the region, not copied unless it is replaced.
    std::vector<std::vector<const Cpline*>> kept_whole_;
    std::vector<std::vector<int>> named_;  // the uses whose content is taken back, by region
    int failed_rings_ = 0;                 // fills the library could not cut
    std::unordered_set<const Cpline*> outlined_fills_;  // cut as strokes (find_outlined_fills)
    bool changed_ = false;
};

void SvgReader::apply_clips() {
    if (clip_runs_.empty()) return;
    ClipPass(*this).run();
}

void SvgReader::ClipPass::run() {
    find_needed();
    if (!build_regions()) return;
    first_ = r_.clip_runs_.front().first, end_ = r_.clip_runs_.back().end;
    find_outlined_fills();
    fate_.assign(end_ - first_, kKeep);
    replaced_.resize(end_ - first_);
    kept_whole_.resize(end_ - first_);
    named_.resize(regions_.size());
    for (size_t r = 0; r < regions_.size(); ++r) cut_under(r);
    name_failures();
    if (!changed_ || std::all_of(fate_.begin(), fate_.end(), [](unsigned char f) { return f == kKeep; })) return;
    put_back();
}

// The uses some piece is drawn under, at once or through the uses around it, and the boxes of
// what is drawn under those whose clip is in the box's units, in their user space.
void SvgReader::ClipPass::find_needed() {
    needed_.assign(n_uses_ + 1, 0);
    boxes_.resize(n_uses_ + 1);
    boxed_.assign(n_uses_ + 1, 0);
    to_user_.resize(n_uses_ + 1);
    for (size_t u = 1; u <= n_uses_; ++u) {
        const ClipDef* d = def_of(r_.clip_uses_[u - 1].id);
        boxed_[u] = d && d->bbox_units && inverse_of(page_.after(r_.clip_uses_[u - 1].user), &to_user_[u]);
    }
    for (const ClipRun& run : r_.clip_runs_)
        for (int u = run.clip; u != 0; u = r_.clip_uses_[u - 1].outer) {
            needed_[u] = 1;
            if (!boxed_[u]) continue;
            for (size_t i = run.first; i < run.end; ++i)
                for (const auto& pl : r_.e_.m_pieces[i]->plines)
                    for (Cpt p : pl->points) {
                        double x = p.x, y = p.y;
                        to_user_[u].apply(x, y);
                        boxes_[u].add(x, y);
                    }
        }
}

// A clipPath's region placed by place (the user space onto the page), with the clips it carries
// in turn.
ClipRegion SvgReader::ClipPass::def_region(const ClipDef& d, const Matrix& place, int depth) {
    ClipRegion r;
    auto refused = [&r](const Outside* why) {
        r.rings.clear();
        r.why = why;
        return r;
    };
    if (d.why) return refused(d.why);
    std::vector<Rings> children;
    for (const ClipChild& c : d.children) {
        const Matrix m = place.after(d.m.after(c.m));
        Rings rings;
        PathState st;
        st.place = &m;
        st.keep = &rings;
        r_.path_data(StoredBytes{c.data}, st);
        r_.flush(st);
        if (st.outside || r_.number_error_) {
            r_.number_error_ = false;
            return refused(&kClipNotRead);
        }
        // Regions count against the read's points: a large clip named by many elements, each
        // in its own user space, is built as often, and past the budget the read is refused.
        uint64_t points = 0;
        for (const auto& ring : rings) points += ring.size();
        if (!vorn::take_points(points * kRegionPointCost)) return refused(&kClipFailed);
        Rings united;
        if (!ring_boolean(rings, nullptr, c.evenodd, grid_, &united)) return refused(&kClipFailed);
        children.push_back(std::move(united));
    }
    if (children.size() == 1) {
        r.rings = std::move(children[0]);
    } else {
        Rings all;
        for (Rings& c : children)
            all.insert(all.end(), std::make_move_iterator(c.begin()), std::make_move_iterator(c.end()));
        if (!all.empty() && !ring_boolean(all, nullptr, false, grid_, &r.rings)) return refused(&kClipFailed);
    }
    if (d.clipped) {
        const ClipDef* outer = def_of(d.clip);
        if (!outer) return refused(&kClipNotFound);
        if (depth >= kClipChain) return refused(&kClipNotRead);
        ClipRegion o = def_region(*outer, place, depth + 1);
        if (o.why) return o;
        Rings met;
        if (!ring_boolean(r.rings, &o.rings, false, grid_, &met)) return refused(&kClipFailed);
        r.rings = std::move(met);
    }
    return r;
}

// Each needed use's region, shared by the uses of one clip in one user space inside one region;
// false when the read ran out of points.
bool SvgReader::ClipPass::build_regions() {
    region_of_.assign(n_uses_ + 1, -1);
    std::map<std::tuple<std::string, std::array<double, 6>, int>, int> shared;
    for (size_t u = 1; u <= n_uses_; ++u) {
        if (!needed_[u]) continue;
        if (vorn::points_refused()) return false;
        const ClipUse& use = r_.clip_uses_[u - 1];
        const int outer = use.outer ? region_of_[use.outer] : -1;
        const Matrix& um = use.user;
        const auto key = std::make_tuple(use.id, std::array<double, 6>{um.a, um.b, um.c, um.d, um.e, um.f}, outer);
        if (!boxed_[u]) {
            auto it = shared.find(key);
            if (it != shared.end()) {
                region_of_[u] = it->second;
                continue;
            }
        }
        ClipRegion r = use_region(u, outer);
        r.box = box_of(r.rings);
        regions_.push_back(std::move(r));
        region_of_[u] = static_cast<int>(regions_.size()) - 1;
        if (!boxed_[u]) shared.emplace(key, region_of_[u]);
    }
    return true;
}

// The region of use u, met with the region outer (-1 none) it stands inside.
ClipRegion SvgReader::ClipPass::use_region(size_t u, int outer) {
    const ClipUse& use = r_.clip_uses_[u - 1];
    ClipRegion r;
    const ClipDef* d = def_of(use.id);
    if (!d) {
        r.why = &kClipNotFound;
    } else {
        Matrix place = page_.after(use.user);
        if (d->bbox_units) {
            // Unit square onto the box of what the element draws, in its user space.
            const ClipBox& b = boxes_[u];
            Matrix unit;
            unit.a = b.any() ? b.x1 - b.x0 : 0;
            unit.d = b.any() ? b.y1 - b.y0 : 0;
            unit.e = b.x0;
            unit.f = b.y0;
            place = place.after(unit);
        }
        r = def_region(*d, place, 0);
    }
    if (!r.why && outer >= 0) {
        if (regions_[outer].why) {
            r.why = regions_[outer].why;
        } else {
            Rings met;
            if (ring_boolean(r.rings, &regions_[outer].rings, false, grid_, &met))
                r.rings = std::move(met);
            else
                r.why = &kClipFailed;
        }
    }
    return r;
}

// The polylines drawn under region r; their pieces are taken back unless the cut says otherwise,
// and the uses are named when the region cannot be applied.
SvgReader::ClipPass::Under SvgReader::ClipPass::gather(size_t r) {
    Under under;
    for (const ClipRun& run : r_.clip_runs_) {
        if (region_of_[run.clip] != static_cast<int>(r)) continue;
        if (regions_[r].why) named_[r].push_back(run.clip);
        for (size_t i = run.first; i < run.end; ++i) {
            fate_[i - first_] = kDrop;
            for (const auto& pl : r_.e_.m_pieces[i]->plines) {
                under.lines.push_back(&pl->points);
                under.pl.push_back(pl.get());
                under.piece.push_back(i - first_);
            }
        }
    }
    return under;
}

void SvgReader::ClipPass::cut_under(size_t r) {
    Under under = gather(r);
    if (under.lines.empty()) return;
    changed_ = true;
    for (const Cpline* pl : under.pl) under.filled.push_back(filled(*pl) && !outlined_fills_.count(pl));
    const ClipRegion& region = regions_[r];
    std::vector<ClipBoolResult> cut;
    Rings grown;
    std::vector<const std::vector<Cpt>*> rings;
    int64_t vertices = 0;
    for (const auto& ring : region.rings) vertices += static_cast<int64_t>(ring.size());
    for (const std::vector<Cpt>* line : under.lines) vertices += static_cast<int64_t>(line->size());
    // A cut of a few lines stays on this thread, as the other pool operations do.
    const vorn::StayOnCaller small(kGeometryVertexWork * vertices);
    if (!region.why) {
        std::vector<ClipOffsetPath> outline;
        for (const auto& ring : region.rings) outline.push_back({&ring, 0});
        const bool failed = clip_offset(outline, 2, grown_by(), grid_, 0, &grown, 1) != 0;
        for (const auto& ring : grown) rings.push_back(&ring);
        if (failed || clip_open_lines(under.lines, rings, grid_, 0, &cut)) {
            regions_[r].why = &kClipFailed;
            for (const ClipRun& run : r_.clip_runs_)
                if (region_of_[run.clip] == static_cast<int>(r)) named_[r].push_back(run.clip);
        }
    }
    if (regions_[r].why) return;
    keep_inside(region, under, cut);
    join_segments(under);
}

// A fill whose outline the file strokes as well is cut as that stroke is, so that the two still
// draw one outline: the PDF converter writes the two apart, each under a clip of its own box.
void SvgReader::ClipPass::find_outlined_fills() {
    const auto& pieces = r_.e_.m_pieces;
    std::vector<const Cpline*> fills;
    for (size_t i = first_; i < end_; ++i)
        for (const auto& pl : pieces[i]->plines)
            if (filled(*pl) && !pl->points.empty()) fills.push_back(pl.get());
    if (fills.empty()) return;  // most drawings: their strokes need no index
    std::map<std::tuple<size_t, double, double>, std::vector<const Cpline*>> strokes;  // by count and an end
    auto key = [](const std::vector<Cpt>& p, bool back) {
        const Cpt& q = back ? p.back() : p.front();
        return std::make_tuple(p.size(), q.x, q.y);
    };
    for (size_t i = first_; i < pieces.size(); ++i)
        for (const auto& pl : pieces[i]->plines)
            if (!filled(*pl) && !pl->points.empty()) strokes[key(pl->points, false)].push_back(pl.get());
    for (const Cpline* f : fills)
        for (const bool back : {false, true}) {
            auto it = strokes.find(key(f->points, back));
            if (it != strokes.end() && std::any_of(it->second.begin(), it->second.end(),
                                                   [&](const Cpline* s) { return same_points(f->points, s->points); }))
                outlined_fills_.insert(f);
        }
}

// What of each polyline lies in the region. A stroke, open or closed, keeps the open pieces of
// it that lie in the region or on its edge. A fill whose outline is cut, or that may hold the
// region, keeps the outlines of its inside in the region, closed: the region's edge is the
// fill's edge there.
void SvgReader::ClipPass::keep_inside(const ClipRegion& region, const Under& under, std::vector<ClipBoolResult>& cut) {
    const auto& lines = under.lines;
    const auto& line_pl = under.pl;
    const auto& line_piece = under.piece;
    std::vector<char> whole(lines.size(), 0), met(lines.size(), 0);
    StrokePieces pieces(lines.size());
    for (ClipBoolResult& c : cut) {
        const size_t k = static_cast<size_t>(c.line);
        met[k] = 1;
        if (c.whole)
            whole[k] = 1;
        else if (!under.filled[k])
            pieces[k].push_back(std::move(c.points));
    }
    trim_ends(region, under, &pieces);
    for (size_t k = 0; k < lines.size(); ++k) {
        if (whole[k] || under.filled[k]) continue;
        if (pieces[k].size() > 1 && closes(*line_pl[k], 0))
            join_at_start(*lines[k], kNearUnits / grid_.units, &pieces[k]);
        for (std::vector<Cpt>& points : pieces[k]) {
            if (points.size() < 2) continue;
            Cpline pl;
            pl.sp = line_pl[k]->sp;
            pl.points = std::move(points);
            replaced_[line_piece[k]].push_back(std::move(pl));
        }
    }
    for (size_t k = 0; k < lines.size(); ++k) {
        const size_t i = line_piece[k];
        if (whole[k]) {
            // Straight segments may join others below; longer lines are copied only if needed.
            if (line_pl[k]->points.size() == 2)
                replaced_[i].push_back(*line_pl[k]);
            else
                kept_whole_[i].push_back(line_pl[k]);
            continue;
        }
        if (!under.filled[k]) continue;
        if (!met[k] && !box_of(*lines[k]).overlaps(region.box)) continue;
        Rings inside;
        if (!ring_boolean(Rings{*lines[k]}, &region.rings, false, grid_, &inside)) {
            ++failed_rings_;
            continue;
        }
        for (auto& ring : inside) {
            Cpline pl;
            pl.sp = line_pl[k]->sp;
            pl.points = std::move(ring);
            pl.points.push_back(pl.points.front());
            replaced_[i].push_back(std::move(pl));
        }
    }
    // A piece whose every polyline lies whole in the region stays as it is, unless it joins others.
    for (size_t k = 0; k < lines.size(); ++k) fate_[line_piece[k]] = kKeep;
    for (size_t k = 0; k < lines.size(); ++k)
        if (!whole[k]) fate_[line_piece[k]] = kReplace;
}

// Where a stroke crosses the region's edge, its piece of the grown region ends up to kOnEdge
// beyond it: such an end (one that is not the stroke's own) is brought back to where its segment
// leaves the region itself. A segment that does not simply cross is cut by the library: one that
// runs along the edge just outside is cut moved onto the region by kOnEdge, either way, and moved
// back (a stretch of at least kAlongEdge); one that leaves the region at its inner end ends
// there; a segment both of whose ends cross and that neither cut tells is kept when it is as long
// as kAlongEdge, else dropped; any other end stays, as does every end when a cut fails.
void SvgReader::ClipPass::trim_ends(const ClipRegion& region, const Under& under, StrokePieces* pieces) {
    const double tol = kNearUnits / grid_.units;
    struct End {
        std::vector<Cpt>* piece;
        bool back;  // the piece's last point, else its first
        bool both;  // a segment both of whose ends are crossings: the piece is the segment's cut
    };
    const RegionProbe probe(region.rings, grid_.units, grown_by());
    std::vector<std::vector<Cpt>> segs;  // each end's segment left to the cut, from its inner point
    std::vector<End> ends;
    for (size_t k = 0; k < pieces->size(); ++k) {
        const std::vector<Cpt>& line = *under.lines[k];
        auto crossing = [&](const Cpt& p) {
            return !near_point(p, line.front(), tol) && !near_point(p, line.back(), tol);
        };
        for (std::vector<Cpt>& p : (*pieces)[k]) {
            const size_t n = p.size();
            if (n < 2) continue;
            const bool first = crossing(p.front()), last = crossing(p.back());
            if (n == 2 && first && last) {
                const Cpt mid{(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2};
                if (probe.deep(mid) && !probe.in(p[0]) && !probe.in(p[1])) {
                    p = {probe.leaving(mid, p[0]), probe.leaving(mid, p[1])};
                } else {
                    segs.push_back(p);
                    ends.push_back({&p, false, true});
                }
                continue;
            }
            for (const bool back : {false, true}) {
                if (!(back ? last : first)) continue;
                const Cpt& inner = back ? p[n - 2] : p[1];
                Cpt& end = back ? p[n - 1] : p[0];
                if (probe.deep(inner) && !probe.in(end)) {
                    end = probe.leaving(inner, end);
                } else {
                    segs.push_back({inner, end});
                    ends.push_back({&p, back, false});
                }
            }
        }
    }
    std::vector<const std::vector<Cpt>*> rings;
    for (const auto& ring : region.rings) rings.push_back(&ring);
    // The pieces of each segment in the region, moved by (dx, dy) first and back after; false
    // when the cut fails.
    auto cut_moved = [&](const std::vector<std::vector<Cpt>>& moved,
                         std::vector<std::vector<std::vector<Cpt>>>* by_seg) {
        std::vector<const std::vector<Cpt>*> ptrs;
        for (const auto& m : moved) ptrs.push_back(&m);
        std::vector<ClipBoolResult> cut;
        if (clip_open_lines(ptrs, rings, grid_, 0, &cut)) return false;
        by_seg->assign(moved.size(), {});
        for (ClipBoolResult& c : cut)
            if (c.points.size() >= 2) (*by_seg)[static_cast<size_t>(c.line)].push_back(std::move(c.points));
        return true;
    };
    // An end set from the pieces of its segment moved by (dx, dy); false when they do not tell it.
    const double along = kAlongEdge * kClipUnitsPerMm / grid_.units;
    auto settle = [&](const End& e, const std::vector<Cpt>& seg, const std::vector<std::vector<Cpt>>& cut, double dx,
                      double dy) {
        auto back = [&](Cpt p) { return p.x -= dx, p.y -= dy, p; };
        // Moved, the stretch must be long enough to run along the edge.
        const double least = dx == 0 && dy == 0 ? 0 : along;
        auto short_of = [&](const Cpt& a, const Cpt& b) {
            return near_point(a, b, tol) || std::hypot(a.x - b.x, a.y - b.y) < least;
        };
        if (e.both) {
            if (cut.size() != 1 || short_of(cut[0].front(), cut[0].back())) return false;
            *e.piece = {back(cut[0].front()), back(cut[0].back())};
            return true;
        }
        const Cpt inner{seg[0].x + dx, seg[0].y + dy};
        for (const std::vector<Cpt>& q : cut) {
            const bool from_front = near_point(q.front(), inner, tol);
            if (!from_front && !near_point(q.back(), inner, tol)) continue;
            const Cpt& out = from_front ? q.back() : q.front();
            if (short_of(out, inner)) continue;
            (e.back ? e.piece->back() : e.piece->front()) = back(out);
            return true;
        }
        return false;
    };
    std::vector<std::vector<std::vector<Cpt>>> by_seg;
    if (segs.empty() || !cut_moved(segs, &by_seg)) return;
    std::vector<size_t> again;
    for (size_t s = 0; s < segs.size(); ++s)
        if (!settle(ends[s], segs[s], by_seg[s], 0, 0)) again.push_back(s);
    if (again.empty()) return;
    // Each left moved by kOnEdge to either side of it.
    const double g = grown_by();
    std::vector<std::vector<Cpt>> moved;
    std::vector<Cpt> shift;
    for (const size_t s : again) {
        const Cpt &a = segs[s][0], &b = segs[s][1];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        for (const double side : {g, -g}) {
            const Cpt d = len > 0 ? Cpt{-(b.y - a.y) / len * side, (b.x - a.x) / len * side} : Cpt{0, 0};
            moved.push_back({{a.x + d.x, a.y + d.y}, {b.x + d.x, b.y + d.y}});
            shift.push_back(d);
        }
    }
    if (!cut_moved(moved, &by_seg)) return;
    for (size_t i = 0; i < again.size(); ++i) {
        const size_t s = again[i];
        const End& e = ends[s];
        if (settle(e, segs[s], by_seg[2 * i], shift[2 * i].x, shift[2 * i].y) ||
            settle(e, segs[s], by_seg[2 * i + 1], shift[2 * i + 1].x, shift[2 * i + 1].y))
            continue;
        // A segment outside the region by no more than kOnEdge: along its edge when long, else
        // one passing a corner.
        if (e.both) {
            if (std::hypot(e.piece->back().x - e.piece->front().x, e.piece->back().y - e.piece->front().y) < along)
                e.piece->clear();
            continue;
        }
        if (!probe.in(segs[s][0])) continue;
        if (e.back)
            e.piece->pop_back();
        else
            e.piece->erase(e.piece->begin());
    }
}

// The straight segments left under one region that lie on one line are cut as one.
void SvgReader::ClipPass::join_segments(const Under& under) {
    std::vector<Cpline*> segs;
    std::vector<size_t> seg_piece;
    for (size_t k = 0; k < under.lines.size(); ++k) {
        const size_t i = under.piece[k];
        if (k > 0 && under.piece[k - 1] == i) continue;  // a piece's lines stand together
        for (Cpline& pl : replaced_[i])
            if (pl.points.size() == 2) segs.push_back(&pl), seg_piece.push_back(i);
    }
    const std::vector<char> joined = join_collinear(segs, kSameLine * (r_.place_on_page_ ? 1 : 1 / r_.unit_));
    for (size_t s = 0; s < segs.size(); ++s)
        if (joined[s]) fate_[seg_piece[s]] = kReplace;
}

void SvgReader::ClipPass::name_failures() {
    for (size_t r = 0; r < regions_.size(); ++r) {
        std::vector<int>& uses = named_[r];
        if (uses.empty()) continue;
        std::sort(uses.begin(), uses.end());
        const int n = static_cast<int>(std::unique(uses.begin(), uses.end()) - uses.begin());
        not_read().add(regions_[r].why->en, regions_[r].why->zh, n);
    }
    if (failed_rings_ > 0) not_read().add(kClipFailed.en, kClipFailed.zh, failed_rings_);
}

// The pieces from first_ on, each kept, taken back or replaced by what is left of it.
void SvgReader::ClipPass::put_back() {
    Cengine& e = r_.e_;
    r_.looks_ = nullptr;  // the pieces looked at are no longer where they were
    std::vector<std::unique_ptr<Cpiece>> tail;
    tail.reserve(e.m_pieces.size() - first_);
    for (size_t i = first_; i < e.m_pieces.size(); ++i) tail.push_back(std::move(e.m_pieces[i]));
    ++e.m_no_edits;
    e.m_pieces.resize(first_);
    --e.m_no_edits;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (i >= fate_.size() || fate_[i] == kKeep) {
            e.m_pieces.push_back(std::move(tail[i]));
            continue;
        }
        if (fate_[i] != kReplace) continue;
        for (Cpline& pl : replaced_[i])
            if (!pl.points.empty()) e.add_pline(pl);
        for (const Cpline* whole : kept_whole_[i]) {
            Cpline pl = *whole;
            e.add_pline(pl);
        }
    }
    ++e.m_no_edits;
    tail.clear();
    --e.m_no_edits;
}

}  // namespace vorn::svg
