// The older DXF method: every entity cut into straight segments, blocks kept as segment lists,
// and the drawing's segments chained into pieces as they are made, as the joined path list
// would chain them, so entities that meet end to start with one pen become one polyline. No
// text is read: texts, like every other entity outside the method, are named on the read's
// "not read" line.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "geometry/point_budget.h"
#include "engine/engine.h"
#include "engine/line_chain.h"
#include "geometry/arc.h"
#include "geometry/cline.h"
#include "geometry/geom.h"
#include "import/dxf.h"
#include "import/frame.h"
#include "platform/text_stream.h"

namespace vorn {

namespace {

struct OldBlock {
    uint32_t name = 0;  // by its number
    double bx = 0, by = 0;
    std::vector<Cline> lines;
    std::vector<DxfRef> refs;
};

// A segment of a block where one cell of a reference places it, as the current method places
// references.
Cline placed(Cline c, const PlaneMap& m, int pen) {
    m.apply(c.x0, c.y0);
    m.apply(c.x1, c.y1);
    if (c.pen == kByBlockPen) c.pen = pen;
    return c;
}

class OldDxfReader : public DxfPairs {
public:
    OldDxfReader(Cengine& e, TextStream& in) : DxfPairs(e, in), chain_(e) {}

    bool saw_section = false;

    // The drawing's last path, once the data ended.
    void finish() { chain_.finish(); }

    void run() {
        while (next_pair()) {
            if (at(9, "$INSUNITS") && next_pair()) note_dxf_units(inum(), e_.m_arc_radius_factor);
            if (at(2, "TABLES")) {
                saw_section = true;
                read_tables();
            }
            if (at(2, "BLOCKS")) {
                saw_section = true;
                read_blocks();
                flatten();  // which indexes the blocks by name for the drawing's references
                if (points_refused()) return;
            }
            if (at(2, "ENTITIES")) {
                saw_section = true;
                out_ = nullptr;
                in_block_ = false;
                while (!eof_ && value_ != "ENDSEC") {
                    if (at(0, "INSERT")) {
                        read_insert();
                    } else if (!entity()) {
                        passed_over();
                        next_pair();
                    }
                    if (points_refused()) return;  // refused as too large, whatever follows
                }
            }
        }
    }

private:
    std::vector<OldBlock> blocks_;
    std::vector<Cline>* out_ = nullptr;  // a block's segments; null for the drawing's
    // The drawing's segments become its pieces as they are made, as the joined path list
    // would make them: the list itself, 64 bytes a segment, is never held.
    LineChain chain_;
    uint64_t drawn_ = 0;  // segments the drawing was given
    bool in_block_ = false;
    int group_ = 0;
    double cx_ = 0, cy_ = 0;  // the end of the last segment, in the drawing
    PlaneMap plane_;          // the current entity's plane
    DxfBlocksByName by_name_;  // made again after each BLOCKS section

    // Points come in the entity's own plane.
    void start(double x, double y) {
        plane_.apply(x, y);
        cx_ = x;
        cy_ = y;
    }
    // A curve's segments are counted before it is flattened: one that would pass the read's
    // point budget is not made (the read is then refused as too large).
    bool room(int n) const {
        if (out_) return vorn::room_for(out_->size() + static_cast<size_t>(n));
        // The pieces made so far took their points from the budget already: the segments are
        // measured against what it held before them.
        const uint64_t want = drawn_ + static_cast<uint64_t>(n);
        return vorn::room_for(want > chain_.taken() ? want - chain_.taken() : 0);
    }
    // A polyline's arcs counted before the first is drawn (arc_points_at_least).
    bool room_for_arcs(uint64_t n) const { return room(static_cast<int>(std::min<uint64_t>(n, INT_MAX))); }
    void draw(const Cline& c) {
        chain_.cut(c);
        ++drawn_;
    }
    void emit(double x, double y, int pen) {
        plane_.apply(x, y);
        Cline c;
        c.group = group_;
        c.kind = 1;
        c.pen = pen;
        c.x0 = cx_;
        c.y0 = cy_;
        c.x1 = x;
        c.y1 = y;
        if (out_) out_->push_back(c);
        else draw(c);
        cx_ = x;
        cy_ = y;
    }

    bool entity() {
        if (code_ != 0) return false;
        ++group_;
        plane_ = {};
        if (value_ == "LINE") line(false);
        else if (value_ == "POINT") line(true);
        else if (value_ == "CIRCLE") circle();
        else if (value_ == "ARC") arc();
        else if (value_ == "ELLIPSE") ellipse();
        else if (value_ == "POLYLINE") polyline();
        else if (value_ == "LWPOLYLINE") lwpolyline();
        else if (value_ == "SPLINE") spline();
        else if (value_ == "ATTRIB") attrib(false);
        else if (value_ == "ATTDEF" && !in_block_) attrib(true);
        else return false;
        return true;
    }

    // Each entity starts from zero values and no colour; one cut off by the end of the data
    // adds nothing. A POINT is a segment of length 0.
    void line(bool point) {
        DxfLine l;
        if (!(point ? read_point(&l) : read_line(&l)) || !shown(l.paint)) return;
        int p = pen(l.paint, in_block_);
        if (p < 0) return;
        start(l.x0, l.y0);
        emit(l.x1, l.y1, p);
    }

    void circle() {
        DxfCircle c;
        if (!read_circle(&c) || !shown(c.paint)) return;
        int p = pen(c.paint, in_block_);
        const double x = c.cx, y = c.cy, r = c.r;
        if (p < 0 || !(r > 0.01)) return;
        plane_ = plane_map(c.plane);
        int n = segments(r, k2Pi);
        if (!room(n)) return;
        start(x + r, y);
        for (int i = 1; i <= n; ++i) {
            double a = i * k2Pi / n;
            if (i == n) emit(x + r, y, p);
            else emit(x + r * std::cos(a), y + r * std::sin(a), p);
        }
    }

    void arc() {
        DxfArc a;
        if (!read_arc(&a) || !shown(a.paint)) return;
        int p = pen(a.paint, in_block_);
        const double x = a.cx, y = a.cy, r = a.r;
        if (p < 0 || !(r > 0.01)) return;
        plane_ = plane_map(a.plane);
        double a0 = a.a0, a1 = a.a1;
        if (a1 - a0 < 0) a1 += k2Pi;
        double sweep = std::min(a1 - a0, kMaxSweep);
        int n = segments(r, sweep);
        if (!room(n)) return;
        start(x + r * std::cos(a0), y + r * std::sin(a0));
        for (int i = 1; i <= n; ++i) {
            double t = a0 + i * sweep / n;
            emit(x + r * std::cos(t), y + r * std::sin(t), p);
        }
    }

    void ellipse() {
        int p;
        EllipseShape sh;
        if (!ellipse_head(in_block_, &p, &sh, &plane_)) return;
        const double x = sh.cx, y = sh.cy;
        const double rot = sh.rot, a = sh.a, b = sh.b, t0 = sh.t0;
        double sweep = std::min(sh.t1 - t0, kMaxSweep);
        int n = segments(std::max(a, b), sweep);
        if (!in_block_ && e_.m_near_dist <= 0.1) n = std::max(n, 160);
        if (!room(n)) return;
        for (int i = 0; i <= n; ++i) {
            double t = t0 + i * sweep / n;
            double px = x + a * std::cos(t), py = y + b * std::sin(t);
            rotate_point(px, py, x, y, rot);
            if (i == 0) start(px, py);
            else emit(px, py, p);
        }
    }

    // From the current point to (x, y) along the arc of bulge b, in chords; ax, ay is the
    // current point in the entity's plane.
    void bulge_to(double ax, double ay, double x, double y, double b, int pen) {
        double ccx, ccy, r, theta;
        bulge_arc(ax, ay, x, y, b, &ccx, &ccy, &r, &theta);
        int n = segments(r, theta);
        if (!room(n)) return;
        for (int k = 1; k <= n; ++k) {
            double px = ax, py = ay;
            rotate_point(px, py, ccx, ccy, (b > 0 ? 1 : -1) * k * theta / n);
            emit(px, py, pen);
        }
    }
    // From vertex a to (x, y).
    void to(const DxfVertex& a, double x, double y, double b, int pen) {
        if (std::fabs(b) < kStraight) emit(x, y, pen);
        else bulge_to(a.x, a.y, x, y, b, pen);
    }

    void lwpolyline() {
        int p;
        if (!lwpolyline_head(in_block_, &p, &plane_)) return;
        const DxfPolyline& pl = poly_;
        const std::vector<DxfVertex>& v = pl.v;
        if (!room_for_arcs(arc_points_at_least(v, kStraight, [](size_t) { return true; }))) return;
        start(v[0].x, v[0].y);
        for (size_t k = 1; k < v.size(); ++k) to(v[k - 1], v[k].x, v[k].y, v[k - 1].bulge, p);
        if (pl.flags & 1) to(v.back(), v[0].x, v[0].y, v.back().bulge, p);
    }

    // The segments join the list only once SEQEND is read; a vertex whose pen is negative
    // starts the next segment without one to it.
    void polyline() {
        DxfPolyline& pl = poly_;
        pl.reset();
        if (!read_polyline(&pl) || !shown(pl.head) || pl.v.empty()) return;
        plane_ = plane_map(pl.plane);
        const std::vector<DxfVertex>& v = pl.v;
        auto drawn = [&](size_t k) { return pen(v[k].paint, in_block_) >= 0; };
        if (!room_for_arcs(arc_points_at_least(v, kStraight, drawn))) return;
        start(v[0].x, v[0].y);
        for (size_t k = 1; k < v.size(); ++k) {
            int p = pen(v[k].paint, in_block_);
            if (p >= 0) to(v[k - 1], v[k].x, v[k].y, v[k - 1].bulge, p);
            else start(v[k].x, v[k].y);
        }
        int p = pen(pl.paint, in_block_);
        if ((pl.flags & 1) && p >= 0) {
            if (in_block_) to(v.back(), v[0].x, v[0].y, v.back().bulge, p);
            else emit(v[0].x, v[0].y, p);  // the drawing's closing segment is always straight
        }
    }

    void spline() {
        int pn;
        std::vector<double> x, y;
        if (!spline_head(in_block_, &pn, &x, &y)) return;
        if (!x.empty()) {
            for (size_t i = 0; i < x.size(); ++i) {
                if (i == 0) start(x[i], y[i]);
                else emit(x[i], y[i], pn);
            }
            return;
        }
        const DxfSpline& sp = spline_;
        const std::vector<double>& t = sp.knots;
        const int p = sp.degree;
        const double near = e_.m_near_dist;
        bool started = false;
        std::vector<double> d(3 * (p + 1));
        bool full = false;
        spline_spans(sp, 0.001, [&](int s, int j) {
            if (full) return;
            int n = std::max(span_chords(span_polygon(sp, s)), 8);
            if (near <= 0.1) n = std::max(n, 12);
            if (!room(n + 1)) {
                full = true;
                return;
            }
            for (int k = started ? 1 : 0; k <= n; ++k) {
                double qx, qy;
                spline_point(sp, s, t[s] + k * (t[j] - t[s]) / n, d.data(), &qx, &qy);
                if (k == 0) start(qx, qy);
                else emit(qx, qy, pn);
            }
            started = true;
        });
    }

    void read_blocks() {
        while (!eof_ && value_ != "ENDSEC") {
            if (at(0, "BLOCK")) read_block();
            else next_pair();
        }
    }

    void read_block() {
        next_pair();
        OldBlock b;
        out_ = &b.lines;
        in_block_ = true;
        block_body(
            &b.name, &b.bx, &b.by,
            [&] {
                DxfRef r;
                if (read_ref(&r) && shown(r.paint)) {
                    block_places(r.name);
                    b.refs.push_back(std::move(r));
                }
            },
            [&] { return entity(); });
        out_ = nullptr;
        in_block_ = false;
        // A block cut off by the end of the data is incomplete and not kept.
        if (eof_ || value_ != "ENDBLK" || (b.lines.empty() && b.refs.empty())) return;
        blocks_.push_back(std::move(b));
    }

    // References inside blocks: each block completed once, after the blocks it copies. The
    // point budget bounds what nesting can ask for.
    void flatten() {
        std::vector<uint32_t> names(blocks_.size());
        std::vector<size_t> ref_start{0};
        std::vector<uint32_t> refs;
        ref_start.reserve(blocks_.size() + 1);
        for (size_t i = 0; i < blocks_.size(); ++i) {
            names[i] = blocks_[i].name;
            for (const DxfRef& r : blocks_[i].refs) refs.push_back(r.name);
            ref_start.push_back(refs.size());
        }
        by_name_.build(names, name_count());
        Nesting nest;
        if (!nesting(by_name_, ref_start, refs, &nest)) return;
        for (size_t bi : nest.order) {
            OldBlock& b = blocks_[bi];
            std::vector<DxfRef> left;
            for (size_t r = 0; r < b.refs.size(); ++r) {
                const int ti = nest.target[ref_start[bi] + r];
                if (ti < 0) {
                    left.push_back(std::move(b.refs[r]));
                    continue;
                }
                const OldBlock& t = blocks_[static_cast<size_t>(ti)];
                const DxfRef& ref = b.refs[r];
                if (!spend(times(ref.cell_count(), 1 + 2 * t.lines.size()))) return;  // a segment holds two points
                const int pen = this->pen(ref.paint, true);
                for (const PlaneMap& m : ref.cells(t.bx, t.by))
                    for (const Cline& c : t.lines)
                        if (c.pen != kByBlockPen || pen >= 0) b.lines.push_back(placed(c, m, pen));
            }
            b.refs = std::move(left);
        }
    }

    // A reference in the drawing: the first block of its name, placed.
    void read_insert() {
        DxfRef r;
        if (!read_ref(&r) || !shown(r.paint)) return;
        name_placed(r.name);
        const int pen = this->pen(r.paint, false);
        const int first = by_name_.first_of(r.name);
        if (first < 0) return;
        const OldBlock& b = blocks_[static_cast<size_t>(first)];
        if (!spend(times(r.cell_count(), 1 + 2 * b.lines.size()))) return;
        for (const PlaneMap& m : r.cells(b.bx, b.by))
            for (const Cline& c : b.lines)
                if (c.pen != kByBlockPen || pen >= 0) draw(placed(c, m, pen));
    }
};

}  // namespace

int read_dxf_old_data(Cengine& e, std::string_view data) {
    PointBudget budget(data.size(), kDxfPointsPerByte);
    TextStream in(data);
    return read_dxf_old_stream(e, in, "");
}

int read_dxf_old_stream(Cengine& e, TextStream& in, const std::string& path) {
    e.m_key_colors_met.clear();
    e.m_other_colors.clear();
    reset_not_read();
    if (refused_utf16(e, in)) return 1;
    RefusableRead read = begin_refusable_read(e);  // no keep-area step in this method
    const ReadStart& start = read.start;
    std::vector<Cline> old_lines = std::move(e.m_lines);
    e.m_lines.clear();
    const int rc = refused_when_out_of_memory(e, &read, [&]() -> int {
        auto reader = std::make_unique<OldDxfReader>(e, in);
        reader->run();
        reader->finish();
        const bool no_section = !reader->saw_section;
        const bool bad_number = reader->bad_number(), cut_short = reader->cut_short();
        discard_quietly(reader);
        settle_pen_zero(e, static_cast<size_t>(start.first_piece));
        // Past the point budget the file is refused whole, never sent in part.
        if (points_refused()) {
            refuse_read(e, read);
            unusable_message(e, 1);
            return 1;
        }
        if (in.failed() || bad_number || cut_short || no_section) {
            refuse_read(e, read);
            if (!no_section || in.failed()) return dxf_refusal(e, in, bad_number, path);
            e.message("file data error\n\nno DXF section", "文件数据错误\n\n没有DXF段");
            return 1;
        }
        e.reset_draw_state();
        e.reset_page_state();
        double s = e.m_arc_radius_factor;
        e.scale_pieces(s, s, 0, 0, 0, 0, start.first_piece);
        if (!place_or_mirror(e, start)) return 0;
        if (e.m_auto_del_isolate) e.del_isolated_points(0.03);
        e.del_near_points(e.m_auto_del_near ? 0.03 : 3e-4);
        // Huge values may only overflow in the steps after reading: the result is what is checked.
        if (refuse_non_finite(e, read)) return 1;
        close_read_edit(e);
        return 0;
    });
    // Only a read that went through replaces the path list and names what it passed over.
    if (rc == 0) {
        report_not_read(e.m_language);
    } else {
        e.m_lines = std::move(old_lines);
        reset_not_read();
    }
    return rc;
}

}  // namespace vorn

int Cengine::read_dxf_old(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        vorn::PointBudget budget(path, vorn::kDxfPointsPerByte);
        m_key_colors_met.clear();
        m_other_colors.clear();
        vorn::TextStream in;
        if (int rc = vorn::open_text_shown(*this, path, &in, true); rc != 0) return rc;
        return vorn::read_dxf_old_stream(*this, in, path);
    });
}
