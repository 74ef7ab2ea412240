// The groups of the DXF entities as both DXF methods read them (numbers, colours and layers,
// each entity's values), and the curve through a spline's fit points. What each method makes
// of an entity is in dxf_entities.cpp and dxf_old.cpp.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/collapse.h"
#include "import/dxf.h"
#include "platform/text.h"

namespace vorn {

namespace {

// A read names at most this many kinds; further kinds a file invents are counted together.
constexpr size_t kMaxNamedKinds = 24;

const NotReadKind kUnknownKind{"entity of unknown kind", "未知类型的实体"};
const NotReadKind kOtherKind{"entity of another kind", "其他类型的实体"};

// Counts n entities of kind: named as the file writes it when that is a short printable
// name, else as one of unknown kind, so no garbage of a broken file reaches the output line.
void count_kind(NotRead& t, std::string_view kind, int n) {
    kind = kind.substr(0, kind.find_last_not_of(' ') + 1);
    const bool printable = !kind.empty() && kind.size() <= 40 &&
                           std::all_of(kind.begin(), kind.end(), [](char c) { return c > ' ' && c < 127; });
    const bool known = std::any_of(t.kinds.begin(), t.kinds.end(), [&](const NotReadKind& k) { return k.en == kind; });
    if (!printable) t.add(kUnknownKind.en, kUnknownKind.zh, n);
    else if (!known && t.kinds.size() >= kMaxNamedKinds) t.add(kOtherKind.en, kOtherKind.zh, n);
    else t.add(kind, kind, n);
}

// A block's tally joins another: the kinds it named as the file wrote them, within the cap;
// the reader's own texts (one for each language) as they are.
void merge_kinds(NotRead& into, const NotRead& from) {
    for (const NotReadKind& k : from.kinds) {
        if (k.en != k.zh || k.en == kUnknownKind.en || k.en == kOtherKind.en) into.add(k.en, k.zh, k.count);
        else count_kind(into, k.en, k.count);
    }
}

}  // namespace

void DxfPairs::passed_over() {
    if (code_ != 0) return;
    // Sequence parts and section marks are not entities; a viewport frames the drawing and
    // holds nothing to cut; a block's attribute definitions show as each reference's ATTRIB.
    static constexpr std::string_view kNothingToCut[] = {"VIEWPORT", "SEQEND", "VERTEX", "SECTION", "ENDSEC",
                                                         "EOF",      "BLOCK",  "ENDBLK", "TABLE",   "ENDTAB"};
    for (std::string_view k : kNothingToCut)
        if (value_ == k) return;
    if (value_ == "ATTDEF" && reading_block_) return;
    const int style = e_.m_import_text_mode;
    if ((value_ == "TEXT" || value_ == "MTEXT") && style != 0 && style != 2) return;
    count_kind(skipped(), value_, 1);
}

uint32_t DxfNames::id(std::string_view name) {
    const size_t hash = std::hash<std::string_view>{}(name);
    const auto tag = static_cast<uint32_t>(static_cast<uint64_t>(hash) >> 32);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask; !slots_.empty(); i = (i + 1) & mask) {
        const uint64_t s = slots_[i];
        if (s == 0) break;
        if (static_cast<uint32_t>(s >> 32) == tag && names_[static_cast<uint32_t>(s) - 1] == name)
            return static_cast<uint32_t>(s) - 1;
    }
    // At most half the slots are taken, so a probe ends soon at an empty one.
    if (2 * (names_.size() + 1) > slots_.size()) {
        slots_.assign(std::max<size_t>(1024, 2 * slots_.size()), 0);
        for (size_t k = 0; k < names_.size(); ++k)
            put(std::hash<std::string_view>{}(names_[k]), static_cast<uint32_t>(k));
    }
    names_.emplace_back(name);
    const auto number = static_cast<uint32_t>(names_.size() - 1);
    put(hash, number);
    return number;
}

void DxfNames::put(size_t hash, uint32_t number) {
    const size_t mask = slots_.size() - 1;
    size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = static_cast<uint64_t>(static_cast<uint64_t>(hash) >> 32) << 32 | (uint64_t(number) + 1);
}

uint32_t DxfPairs::name_id(std::string_view name) {
    const uint32_t id = names_.id(name);
    if (id == name_skips_.size()) name_skips_.emplace_back();
    return id;
}

void DxfPairs::start_block() {
    block_.skipped = {};
    block_.places.clear();
    reading_block_ = true;
}

void DxfPairs::end_block(uint32_t name) {
    reading_block_ = false;
    NameSkips& b = name_skips_[name];
    b.defined = true;
    if (!block_.skipped.kinds.empty()) {
        if (b.skipped < 0) {
            b.skipped = static_cast<int>(skip_tallies_.size());
            skip_tallies_.emplace_back();
        }
        merge_kinds(skip_tallies_[static_cast<size_t>(b.skipped)], block_.skipped);
    }
    for (uint32_t p : block_.places) {
        const int at = static_cast<int>(places_.size());
        places_.push_back({p});
        if (b.last_place >= 0) places_[static_cast<size_t>(b.last_place)].next = at;
        else b.first_place = at;
        b.last_place = at;
    }
    block_.skipped = {};
    block_.places.clear();
}

void DxfPairs::name_placed(uint32_t name) {
    todo_.assign(1, name);
    while (!todo_.empty()) {
        NameSkips& b = name_skips_[todo_.back()];
        todo_.pop_back();
        if (!b.defined || b.named) continue;
        b.named = true;
        if (b.skipped >= 0) merge_kinds(not_read(), skip_tallies_[static_cast<size_t>(b.skipped)]);
        for (int p = b.first_place; p >= 0; p = places_[static_cast<size_t>(p)].next) todo_.push_back(places_[static_cast<size_t>(p)].name);
    }
}

void DxfBlocksByName::build(const std::vector<uint32_t>& names, size_t name_count) {
    first.assign(name_count, -1);
    next.assign(names.size(), -1);
    for (size_t i = names.size(); i-- > 0;) {
        next[i] = first[names[i]];
        first[names[i]] = static_cast<int>(i);
    }
}

double DxfPairs::num() {
    size_t used = 0;
    double v = lead_double(value_, &used);
    std::string_view rest = value_.substr(std::min(used, value_.size()));
    if (used > 0 && std::isfinite(v) && rest.find_first_not_of(" \t") == std::string_view::npos) return v;
    // "nan", "1e999", "abc" or "12,5" in place of a coordinate would draw a line that is not
    // in the drawing: the read stops here and is refused.
    bad_number_ = true;
    eof_ = true;
    return 0;
}

bool DxfPairs::box_finite(double cx, double cy, double r) {
    if (std::isfinite(std::fabs(cx) + std::fabs(cy) + 2 * std::fabs(r))) return true;
    bad_number_ = true;
    eof_ = true;
    return false;
}

int DxfPairs::inum() const {
    double v = lead_double(value_);
    return std::isfinite(v) && v <= 2e9 && v >= -2e9 ? static_cast<int>(v) : 0;
}

void DxfPairs::paint_group(DxfPaint* p) const {
    if (code_ == 62) {
        int v = inum();
        if (v >= 1 && v <= 255) {
            p->color = v;
            p->own = true;
            p->by_block = false;
        } else if (v == 0) {
            p->by_block = true;
        }
    } else if (code_ == 420) {
        int v = inum();
        if (v >= 1) {
            p->color = v;
            p->own = true;
            p->by_block = false;
        }
    } else if (code_ == 8) {
        p->layer0 = value_ == "0";
        const auto l = layer_colors_.find(value_);
        const bool listed = l != layer_colors_.end();
        p->hidden = listed && l->second.hidden;
        if (layer_colors_.empty()) p->layer_no = inum();
        // A file without table gives layers 1 to 9 their own pens.
        const bool numbered = layer_colors_.empty() && p->layer_no >= 1 && p->layer_no <= 9;
        if (p->color < 0 && !numbered) p->color = listed ? l->second.color : kUnlistedLayerColor;
        // -1: no colour of its own yet and none in its layer's entry (an off layer's is negative).
        p->layer_pen = p->color == -1 && !numbered ? read_pen_for_layer(e_, value_) : -1;
    }
}

int DxfPairs::unlayered_pen() const {
    const auto l = layer_colors_.find(std::string_view("0"));
    if (l == layer_colors_.end()) return read_pen_for_color(e_, kUnlistedLayerColor, true);
    return l->second.color == -1 ? read_pen_for_layer(e_, "0") : read_pen_for_color(e_, l->second.color, true);
}

namespace {

const NotReadKind kHiddenLayer{"entities on layers switched off, frozen or not plotted, not cut",
                               "个实体在关闭、冻结或不打印的图层上, 不切割"};

}  // namespace

bool DxfPairs::shown(const DxfPaint& p) {
    bool hidden = p.hidden;
    if (p.layer0) {
        // An entity without group 8 is on layer "0" too.
        const auto l = layer_colors_.find(std::string_view("0"));
        hidden = !reading_block_ && l != layer_colors_.end() && l->second.hidden;
    }
    if (hidden) skipped().add(kHiddenLayer.en, kHiddenLayer.zh);
    return !hidden;
}

int DxfPairs::pen(const DxfPaint& p, bool in_block) const {
    if (in_block && (p.by_block || (p.layer0 && !p.own))) return kByBlockPen;
    // A file without layer table names its pens by layer: one pen for a layer, whatever the
    // entity's type.
    if (!p.own && p.color < 0 && layer_colors_.empty() && p.layer_no >= 1 && p.layer_no <= 9)
        return e_.m_other_colors_one_pen ? e_.m_color_pen[0] : p.layer_no;
    if (!p.own && p.color == -1) return p.layer_pen >= 0 ? p.layer_pen : unlayered_pen();
    return read_pen_for_color(e_, p.color, true);
}

bool DxfPairs::ref_pen(const DxfRef& r, bool in_block, int* out) const {
    *out = pen(r.paint, in_block);
    return *out >= 0;
}

int DxfPairs::segments(double r, double sweep) const {
    return e_.arc_segments(std::min(std::fabs(r), 1e9), std::min(std::fabs(sweep), kMaxSweep));
}

// An arc whose chords are all well past the clean-up's collapse length keeps all its new points
// but the few about its ends, whichever method draws it.
uint64_t DxfPairs::arc_points_at_least(const std::vector<DxfVertex>& v, double straight,
                                       const std::function<bool(size_t)>& drawn) const {
    uint64_t n = 0;
    for (size_t k = 1; k < v.size(); ++k) {
        const double b = v[k - 1].bulge;
        if (!(std::fabs(b) >= straight) || !drawn(k)) continue;
        const double sweep = std::fabs(4 * std::atan(b));
        const double r = dist(v[k - 1].x, v[k - 1].y, v[k].x, v[k].y) * (1 + b * b) / (4 * std::fabs(b));
        if (!(sweep >= kNoDirection) || !(r >= 1)) continue;
        const int chords = segments(r, sweep);
        // A count at a threshold may come out one lower from the arc's rounded start.
        if (chords > 8 && 2 * r * std::sin(sweep / (2 * (chords + 1))) > 4 * kCollapsed) n += chords - 4;
    }
    return n;
}

bool DxfPairs::read_line(DxfLine* l) {
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: l->x0 = num(); break;
        case 20: l->y0 = num(); break;
        case 11: l->x1 = num(); break;
        case 21: l->y1 = num(); break;
        default: paint_group(&l->paint);
        }
    }
    return !eof_;
}

bool DxfPairs::read_point(DxfLine* l) {
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        if (code_ == 10) l->x0 = l->x1 = num();
        else if (code_ == 20) l->y0 = l->y1 = num();
        else paint_group(&l->paint);
    }
    return !eof_;
}

bool DxfPairs::read_circle(DxfCircle* c) {
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: c->cx = num(); break;
        case 20: c->cy = num(); break;
        case 40:
            c->r = num();
            if (c->r < 0.01) c->r = e_.m_mark_size / 2;  // a dot stands for a registration mark
            break;
        case 30: c->plane.z = num(); break;
        default:
            if (!plane_group(&c->plane)) paint_group(&c->paint);
        }
    }
    return !eof_;
}

bool DxfPairs::read_arc(DxfArc* a) {
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: a->cx = num(); break;
        case 20: a->cy = num(); break;
        case 40: a->r = num(); break;
        case 50: a->a0 = num() * kPi / 180; break;
        case 51: a->a1 = num() * kPi / 180; break;
        case 30: a->plane.z = num(); break;
        default:
            if (!plane_group(&a->plane)) paint_group(&a->paint);
        }
    }
    return !eof_;
}

bool DxfPairs::read_ellipse(DxfEllipse* el) {
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: el->cx = num(); break;
        case 20: el->cy = num(); break;
        case 11: el->rot_x = el->len_x = num(); break;
        case 21: el->rot_y = el->len_y = num(); break;
        case 40: el->ratio = num(); break;
        case 41: el->t0 = num(); break;
        case 42: el->t1 = num(); break;
        case 31: el->axis_z = num(); break;
        default:
            if (!plane_group(&el->plane)) paint_group(&el->paint);
        }
    }
    return !eof_;
}

bool DxfPairs::read_lwpolyline(DxfPolyline* pl) {
    std::vector<DxfVertex>& v = pl->v;
    std::vector<double>& ys = pl->ys;
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 70:
            if (pl->flags == 0) pl->flags = inum();
            break;
        case 10: v.push_back({num(), 0, 0, {}}); break;
        case 20: ys.push_back(num()); break;
        case 42:
            if (!v.empty()) v.back().bulge = num();  // a bulge before any vertex has none to go with
            break;
        case 38: pl->plane.z = num(); break;
        default:
            if (!plane_group(&pl->plane)) paint_group(&pl->paint);
        }
    }
    // The k-th x goes with the k-th y; the shorter list decides the count.
    v.resize(std::min(v.size(), ys.size()));
    for (size_t k = 0; k < v.size(); ++k) v[k].y = ys[k];
    return !eof_;
}

// A VERTEX's group 10 passes the bulge read so far on to the segment before it, as DXF
// gives a bulge with the vertex its segment starts from. The vertices belong to their
// POLYLINE: what they carry of layer and colour goes on from the POLYLINE's own, and a vertex
// that carries neither takes the POLYLINE's (writers that put them only there lost them).
bool DxfPairs::read_polyline(DxfPolyline* pl) {
    DxfPaint own;  // the POLYLINE's groups before its first VERTEX
    bool in_header = true;
    DxfPaint paint;
    double cur = 0, prev = 0;
    while (!eof_ && !at(0, "SEQEND")) {
        if (code_ == 70 && pl->flags == 0) {
            pl->flags = inum();
            next_pair();
        } else if (at(0, "VERTEX")) {
            if (in_header) {
                // A vertex's layer still decides its colour where the POLYLINE gave none.
                paint = own;
                if (!own.own) paint.color = -1;
            }
            in_header = false;
            DxfVertex vx{0, 0, 0, {}};
            bool carries = false;
            for (next_pair(); !eof_ && code_ != 0; next_pair()) {
                switch (code_) {
                case 10:
                    prev = cur;
                    cur = 0;
                    vx.x = num();
                    break;
                case 20: vx.y = num(); break;
                case 42: cur = num(); break;
                default:
                    carries = carries || code_ == 8 || code_ == 62 || code_ == 420;
                    paint_group(&paint);
                }
            }
            if (eof_) break;
            vx.paint = carries ? paint : own;
            if (!pl->v.empty()) pl->v.back().bulge = prev;
            pl->v.push_back(vx);
        } else if (code_ == 0 && (value_ == "ENDSEC" || value_ == "ENDBLK")) {
            break;  // no SEQEND: the polyline is incomplete
        } else {
            if (in_header && code_ == 30) pl->plane.z = num();
            else if (in_header && code_ != 0 && !plane_group(&pl->plane)) paint_group(&own);
            next_pair();
        }
    }
    // A 3D polyline's vertices are the world's own; a mesh's vertices are no path.
    if (pl->flags & 8) pl->plane = {};
    pl->head = own;
    if ((pl->flags & (16 | 64)) && !eof_ && at(0, "SEQEND")) {
        skipped().add("POLYLINE mesh", "POLYLINE网格");
        pl->v.clear();
    }
    if (!pl->v.empty()) pl->v.back().bulge = cur;
    pl->paint = pl->v.empty() ? own : pl->v.back().paint;
    return !eof_ && at(0, "SEQEND");
}

bool DxfPairs::read_spline(DxfSpline* s) {
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 71: s->degree = inum(); break;
        case 72: s->knot_count = inum(); break;
        case 73: s->control_count = inum(); break;
        case 40: s->knots.push_back(num()); break;
        case 41: s->weights.push_back(num()); break;
        case 10: s->px.push_back(num()); break;
        case 20: s->py.push_back(num()); break;
        case 11: s->fx.push_back(num()); break;
        case 21: s->fy.push_back(num()); break;
        case 12: s->t0x = num(), s->has_t0 = true; break;
        case 22: s->t0y = num(), s->has_t0 = true; break;
        case 13: s->t1x = num(), s->has_t1 = true; break;
        case 23: s->t1y = num(), s->has_t1 = true; break;
        default: paint_group(&s->paint);
        }
    }
    return !eof_;
}

bool DxfPairs::lwpolyline_head(bool in_block, int* p, PlaneMap* plane) {
    poly_.reset();
    if (!read_lwpolyline(&poly_) || !shown(poly_.paint)) return false;
    *p = pen(poly_.paint, in_block);
    if (poly_.v.empty() || *p < 0) return false;
    *plane = plane_map(poly_.plane);
    return true;
}

bool DxfPairs::ellipse_head(bool in_block, int* p, EllipseShape* sh, PlaneMap* plane) {
    DxfEllipse el;
    if (!read_ellipse(&el) || !shown(el.paint)) return false;
    *p = pen(el.paint, in_block);
    if (*p < 0 || !ellipse_shape(el, sh)) return false;
    *plane = sh->frame;
    return true;
}

bool DxfPairs::spline_head(bool in_block, int* p, std::vector<double>* x, std::vector<double>* y) {
    DxfSpline& sp = spline_;
    sp = {};
    x->clear(), y->clear();
    if (!read_spline(&sp) || !shown(sp.paint)) return false;
    *p = pen(sp.paint, in_block);
    if (*p < 0) return false;
    if (sp.control_count == 0 && sp.px.empty() && sp.py.empty() && !sp.fx.empty()) {
        fit_points(sp, x, y);
        return !x->empty();
    }
    return spline_whole(sp) && sp.degree > 0;
}

bool DxfPairs::read_ref(DxfRef* r) {
    bool named = false;
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: r->x = num(); break;
        case 20: r->y = num(); break;
        case 2:
            r->name = name_id(value_);
            named = true;
            break;
        case 50: r->angle = num(); break;
        case 41: r->sx = num(); break;
        case 42: r->sy = num(); break;
        case 30: r->plane.z = num(); break;
        // Past these counts an array is refused by the point budget in any case.
        case 70: r->cols = std::clamp(inum(), 1, 1 << 20); break;
        case 71: r->rows = std::clamp(inum(), 1, 1 << 20); break;
        case 44: r->col_gap = num(); break;
        case 45: r->row_gap = num(); break;
        default:
            if (!plane_group(&r->plane)) paint_group(&r->paint);
        }
    }
    if (eof_) return false;
    if (!named) r->name = name_id("");
    r->ocs = plane_map(r->plane);
    return true;
}

namespace {

// |a x b| of two plane vectors.
double cross_len(double ax, double ay, double bx, double by) { return std::fabs(ax * by - ay * bx); }

// The direction of the curve at the first (end false) or last fit point, from the five
// points nearest to it as CAD programs estimate it when the file gives none: differences q
// extended past the ends by reflection, weighted by how sharply they turn.
void estimated_tangent(const std::vector<double>& x, const std::vector<double>& y, bool end, double* tx, double* ty) {
    const int n = static_cast<int>(x.size()) - 1;  // n >= 2
    // q(k) = P(k) - P(k-1) for 1..n; q(0), q(-1) and q(n+1), q(n+2) each twice its neighbour
    // less the next one over. Stored from index -1 on.
    std::vector<double> qx(n + 4), qy(n + 4);
    for (int k = 1; k <= n; ++k) qx[k + 1] = x[k] - x[k - 1], qy[k + 1] = y[k] - y[k - 1];
    for (int k : {0, -1}) qx[k + 1] = 2 * qx[k + 2] - qx[k + 3], qy[k + 1] = 2 * qy[k + 2] - qy[k + 3];
    for (int k : {n + 1, n + 2}) qx[k + 1] = 2 * qx[k] - qx[k - 1], qy[k + 1] = 2 * qy[k] - qy[k - 1];
    int k = end ? n : 0;
    double q0x = qx[k], q0y = qy[k], q1x = qx[k + 1], q1y = qy[k + 1];
    double q2x = qx[k + 2], q2y = qy[k + 2], q3x = qx[k + 3], q3y = qy[k + 3];
    double v1 = cross_len(q0x, q0y, q1x, q1y), v2 = cross_len(q2x, q2y, q3x, q3y);
    double a = v1 + v2 > 0 ? v1 / (v1 + v2) : 0.5;
    *tx = (1 - a) * q1x + a * q2x;
    *ty = (1 - a) * q1y + a * q2y;
}

bool unit(double* x, double* y) {
    double l = std::hypot(*x, *y);
    if (!(l > 0) || !std::isfinite(l)) return false;
    *x /= l, *y /= l;
    return true;
}

}  // namespace

// The cubic through the fit points with continuous curvature, parametrised by chord length,
// whose end directions are the given tangents or estimated ones: the curve CAD programs draw
// for such a spline. Each span is a cubic Bezier sampled as a control-point span is.
void DxfPairs::fit_points(const DxfSpline& s, std::vector<double>* ox, std::vector<double>* oy) const {
    ox->clear(), oy->clear();
    std::vector<double> x, y;
    size_t count = std::min(s.fx.size(), s.fy.size());
    for (size_t i = 0; i < count; ++i) {
        if (!x.empty() && std::hypot(s.fx[i] - x.back(), s.fy[i] - y.back()) < 1e-9) continue;
        x.push_back(s.fx[i]);
        y.push_back(s.fy[i]);
    }
    const int n = static_cast<int>(x.size()) - 1;
    if (n < 1) return;
    std::vector<double> h(n);
    for (int k = 0; k < n; ++k) h[k] = std::hypot(x[k + 1] - x[k], y[k + 1] - y[k]);
    double t0x = s.t0x, t0y = s.t0y, t1x = s.t1x, t1y = s.t1y;
    bool given = s.has_t0 && s.has_t1 && unit(&t0x, &t0y) && unit(&t1x, &t1y);
    if (!given) {
        if (n == 1) {
            t0x = t1x = x[1] - x[0], t0y = t1y = y[1] - y[0];
        } else {
            estimated_tangent(x, y, false, &t0x, &t0y);
            estimated_tangent(x, y, true, &t1x, &t1y);
        }
        if (!unit(&t0x, &t0y) || !unit(&t1x, &t1y)) return;
    }
    // The derivatives at the fit points (per unit of chord length): the ends given, the inner
    // ones from the tridiagonal system of equal second derivatives, solved by elimination.
    std::vector<double> dx(n + 1), dy(n + 1), c(n + 1);
    dx[0] = t0x, dy[0] = t0y, dx[n] = t1x, dy[n] = t1y;
    if (n >= 2) {
        std::vector<double> rx(n + 1), ry(n + 1);
        for (int k = 1; k < n; ++k) {
            double a = h[k], b = 2 * (h[k - 1] + h[k]), cc = h[k - 1];
            rx[k] = 3 * (h[k] * (x[k] - x[k - 1]) / h[k - 1] + h[k - 1] * (x[k + 1] - x[k]) / h[k]);
            ry[k] = 3 * (h[k] * (y[k] - y[k - 1]) / h[k - 1] + h[k - 1] * (y[k + 1] - y[k]) / h[k]);
            if (k == 1) rx[k] -= a * dx[0], ry[k] -= a * dy[0];
            if (k == n - 1) rx[k] -= cc * dx[n], ry[k] -= cc * dy[n];
            if (k > 1) {
                double m = a / c[k - 1];  // c holds the eliminated diagonal
                b -= m * h[k - 2];
                rx[k] -= m * rx[k - 1], ry[k] -= m * ry[k - 1];
            }
            c[k] = b;
        }
        for (int k = n - 1; k >= 1; --k) {
            double upper = k < n - 1 ? h[k - 1] : 0;
            dx[k] = (rx[k] - upper * (k < n - 1 ? dx[k + 1] : 0)) / c[k];
            dy[k] = (ry[k] - upper * (k < n - 1 ? dy[k + 1] : 0)) / c[k];
        }
    }
    double near = e_.m_near_dist, scale = e_.m_arc_radius_factor;
    for (int k = 0; k < n; ++k) {
        double bx[4] = {x[k], x[k] + h[k] * dx[k] / 3, x[k + 1] - h[k] * dx[k + 1] / 3, x[k + 1]};
        double by[4] = {y[k], y[k] + h[k] * dy[k] / 3, y[k + 1] - h[k] * dy[k + 1] / 3, y[k + 1]};
        double L = 0;
        for (int i = 0; i < 3; ++i) L += std::hypot(bx[i + 1] - bx[i], by[i + 1] - by[i]);
        double nn = std::trunc(L * scale * 0.25 / std::max(near, 0.05));
        int m = static_cast<int>(std::clamp(nn, 0.0, double(spline_cap_)));
        m = std::max(m, 8);
        if (near <= 0.1) m = std::max(m, 12);
        for (int j = k == 0 ? 0 : 1; j <= m; ++j) {
            double u = double(j) / m, v = 1 - u;
            double w0 = v * v * v, w1 = 3 * v * v * u, w2 = 3 * v * u * u, w3 = u * u * u;
            ox->push_back(w0 * bx[0] + w1 * bx[1] + w2 * bx[2] + w3 * bx[3]);
            oy->push_back(w0 * by[0] + w1 * by[1] + w2 * by[2] + w3 * by[3]);
        }
    }
}

}  // namespace vorn
