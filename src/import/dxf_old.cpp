// The older DXF method: every entity cut into straight segments of the path list, blocks kept
// as segment lists, and the pieces chained from the segments once the whole file is read, so
// entities that meet end to start with one pen become one polyline. No text is read.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/cline.h"
#include "geometry/geom.h"
#include "import/dxf.h"
#include "import/frame.h"
#include "platform/text_stream.h"

namespace vorn {

namespace {

constexpr double kStraight = 0.01;  // a bulge below this is a straight segment
constexpr double kMaxSweep = 4 * kPi;

struct OldRef {
    std::string name;
    double x = 0, y = 0, angle = 0, sx = 1, sy = 1;
};

struct OldBlock {
    std::string name;
    double bx = 0, by = 0;
    std::vector<Cline> lines;
    std::vector<OldRef> refs;
};

// P' = I + R(angle) S (P - B), the scales with their signs, as the current method places
// references: a scaled block whose base point is off the origin lands where it is put.
Cline placed(Cline c, const OldRef& r, double bx, double by) {
    double a = r.angle * kPi / 180, co = std::cos(a), si = std::sin(a);
    auto put = [&](double& x, double& y) {
        double px = r.sx * (x - bx), py = r.sy * (y - by);
        x = r.x + co * px - si * py;
        y = r.y + si * px + co * py;
    };
    put(c.x0, c.y0);
    put(c.x1, c.y1);
    return c;
}

class OldDxfReader : public DxfPairs {
public:
    OldDxfReader(Cengine& e, TextStream& in) : DxfPairs(e, in) {}

    bool saw_section = false;
    bool placement_cut() const { return placement_cut_; }

    void run() {
        while (next_pair()) {
            if (at(2, "TABLES")) {
                saw_section = true;
                read_tables();
            }
            if (at(2, "BLOCKS")) {
                saw_section = true;
                read_blocks();
                flatten();
            }
            if (at(2, "ENTITIES")) {
                saw_section = true;
                out_ = &e_.m_lines;
                in_block_ = false;
                while (!eof_ && value_ != "ENDSEC") {
                    if (at(0, "INSERT")) read_insert();
                    else if (!entity()) next_pair();
                }
            }
        }
    }

private:
    std::vector<OldBlock> blocks_;
    std::vector<Cline>* out_ = nullptr;
    bool in_block_ = false;
    int group_ = 0;
    double cx_ = 0, cy_ = 0;  // the end of the last segment
    std::vector<double> xs_, ys_, bulges_, knots_;

    void start(double x, double y) {
        cx_ = x;
        cy_ = y;
    }
    void emit(double x, double y, int pen) {
        Cline c;
        c.group = group_;
        c.kind = 1;
        c.pen = pen;
        c.x0 = cx_;
        c.y0 = cy_;
        c.x1 = x;
        c.y1 = y;
        out_->push_back(c);
        cx_ = x;
        cy_ = y;
    }
    int segments(double r, double sweep) const {
        return e_.arc_segments(std::min(std::fabs(r), 1e9), std::min(std::fabs(sweep), kMaxSweep));
    }

    bool entity() {
        if (code_ != 0) return false;
        ++group_;
        if (value_ == "LINE") line();
        else if (value_ == "POINT") point();
        else if (value_ == "CIRCLE") circle();
        else if (value_ == "ARC") arc();
        else if (value_ == "ELLIPSE") ellipse();
        else if (value_ == "POLYLINE") polyline();
        else if (value_ == "LWPOLYLINE") lwpolyline();
        else if (value_ == "SPLINE") spline();
        else return false;
        return true;
    }

    // Each entity starts from zero values and no colour; one cut off by the end of the data
    // adds nothing.
    void line() {
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int color = -1;
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            switch (code_) {
            case 10: x0 = num(); break;
            case 20: y0 = num(); break;
            case 11: x1 = num(); break;
            case 21: y1 = num(); break;
            default: color_group(&color);
            }
        }
        int pen = e_.pen_for_color(color);
        if (eof_ || pen < 0) return;
        start(x0, y0);
        emit(x1, y1, pen);
    }

    void point() {
        double x = 0, y = 0;
        int color = -1;
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            if (code_ == 10) x = num();
            else if (code_ == 20) y = num();
            else color_group(&color);
        }
        int pen = e_.pen_for_color(color);
        if (eof_ || pen < 0) return;
        start(x, y);
        emit(x, y, pen);
    }

    void circle() {
        double x = 0, y = 0, r = 0;
        int color = -1;
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            switch (code_) {
            case 10: x = num(); break;
            case 20: y = num(); break;
            case 40:
                r = num();
                if (r < 0.01) r = e_.m_mark_size / 2;  // a dot stands for a registration mark
                break;
            default: color_group(&color);
            }
        }
        int pen = e_.pen_for_color(color);
        if (eof_ || pen < 0 || !(r > 0.01)) return;
        int n = segments(r, k2Pi);
        start(x + r, y);
        for (int i = 1; i <= n; ++i) {
            double a = i * k2Pi / n;
            if (i == n) emit(x + r, y, pen);
            else emit(x + r * std::cos(a), y + r * std::sin(a), pen);
        }
    }

    void arc() {
        double x = 0, y = 0, r = 0, a0 = 0, a1 = 0;
        int color = -1;
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            switch (code_) {
            case 10: x = num(); break;
            case 20: y = num(); break;
            case 40: r = num(); break;
            case 50: a0 = num() * kPi / 180; break;
            case 51: a1 = num() * kPi / 180; break;
            default: color_group(&color);
            }
        }
        int pen = e_.pen_for_color(color);
        if (eof_ || pen < 0 || !(r > 0.01)) return;
        if (a1 - a0 < 0) a1 += k2Pi;
        double sweep = std::min(a1 - a0, kMaxSweep);
        int n = segments(r, sweep);
        start(x + r * std::cos(a0), y + r * std::sin(a0));
        for (int i = 1; i <= n; ++i) {
            double t = a0 + i * sweep / n;
            emit(x + r * std::cos(t), y + r * std::sin(t), pen);
        }
    }

    void ellipse() {
        double x = 0, y = 0, mx = 1, my = 0, lx = 0, ly = 0, ratio = 0, t0 = 0, t1 = 0, z = 1;
        int color = -1;
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            switch (code_) {
            case 10: x = num(); break;
            case 20: y = num(); break;
            case 11: mx = lx = num(); break;
            case 21: my = ly = num(); break;
            case 40: ratio = num(); break;
            case 41: t0 = num(); break;
            case 42: t1 = num(); break;
            case 230: z = num(); break;
            default: color_group(&color);
            }
        }
        int pen = e_.pen_for_color(color);
        if (eof_ || pen < 0) return;
        if (z < 0) {
            double s = -t1;
            t1 = -t0;
            t0 = s;
        }
        double rot = std::atan2(my, mx);
        double a = vec_len(std::fabs(lx), std::fabs(ly)), b = ratio * a;
        if (!(a > 0.01 || b > 0.01)) return;
        if (t1 - t0 < 0) t1 += k2Pi;
        double sweep = std::min(t1 - t0, kMaxSweep);
        int n = segments(std::max(a, b), sweep);
        if (!in_block_ && e_.m_near_dist <= 0.1) n = std::max(n, 160);
        for (int i = 0; i <= n; ++i) {
            double t = t0 + i * sweep / n;
            double px = x + a * std::cos(t), py = y + b * std::sin(t);
            rotate_point(px, py, x, y, rot);
            if (i == 0) start(px, py);
            else emit(px, py, pen);
        }
    }

    // From the current point to (x, y) along the arc of bulge b, in chords.
    void bulge_to(double x, double y, double b, int pen) {
        double ax = cx_, ay = cy_;
        double theta = 4 * std::atan(std::fabs(b));
        double c = dist(ax, ay, x, y);
        double r = c / 2 / std::sin(theta / 2);
        double vx = x - ax, vy = y - ay;
        rotate_vec(vx, vy, b > 0 ? (kPi - theta) / 2 : -(kPi - theta) / 2);
        double ccx = ax, ccy = ay;
        move_along(ccx, ccy, vx, vy, r);
        int n = segments(r, theta);
        for (int k = 1; k <= n; ++k) {
            double px = ax, py = ay;
            rotate_point(px, py, ccx, ccy, (b > 0 ? 1 : -1) * k * theta / n);
            emit(px, py, pen);
        }
    }
    void to(double x, double y, double b, int pen) {
        if (std::fabs(b) < kStraight) emit(x, y, pen);
        else bulge_to(x, y, b, pen);
    }

    void lwpolyline() {
        int flags = 0, color = -1;
        xs_.clear(), ys_.clear(), bulges_.clear();
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            switch (code_) {
            case 70:
                if (flags == 0) flags = inum();
                break;
            case 10:
                xs_.push_back(num());
                bulges_.push_back(0);
                break;
            case 20: ys_.push_back(num()); break;
            case 42:
                if (!bulges_.empty()) bulges_.back() = num();  // before any vertex it has none to go with
                break;
            default: color_group(&color);
            }
        }
        size_t n = std::min(xs_.size(), ys_.size());  // vertices paired by the shorter list
        int pen = e_.pen_for_color(color);
        if (eof_ || n == 0 || pen < 0) return;
        start(xs_[0], ys_[0]);
        for (size_t k = 1; k < n; ++k) to(xs_[k], ys_[k], bulges_[k - 1], pen);
        if (flags & 1) to(xs_[0], ys_[0], bulges_[n - 1], pen);
    }

    void polyline() {
        int flags = 0, color = -1;
        double cur_bulge = 0, prev_bulge = 0, fx = 0, fy = 0;
        bool first = true;
        std::vector<Cline>* out = out_;
        std::vector<Cline> mine;  // the segments join the list only once SEQEND is read
        out_ = &mine;
        while (!eof_ && !at(0, "SEQEND")) {
            if (code_ == 70 && flags == 0) {
                flags = inum();
                next_pair();
            } else if (at(0, "VERTEX")) {
                double x = 0, y = 0;
                for (next_pair(); !eof_ && code_ != 0; next_pair()) {
                    switch (code_) {
                    case 10:
                        prev_bulge = cur_bulge;
                        cur_bulge = 0;
                        x = num();
                        break;
                    case 20: y = num(); break;
                    case 42: cur_bulge = num(); break;
                    default: color_group(&color);
                    }
                }
                if (eof_) break;
                int pen = e_.pen_for_color(color);
                if (first) {
                    start(x, y);
                    fx = x, fy = y;
                    first = false;
                } else if (pen >= 0) {
                    to(x, y, prev_bulge, pen);
                } else {
                    start(x, y);
                }
            } else if (code_ == 0 && (value_ == "ENDSEC" || value_ == "ENDBLK")) {
                break;  // no SEQEND: the polyline is incomplete
            } else {
                next_pair();
            }
        }
        out_ = out;
        int pen = e_.pen_for_color(color);
        if (eof_ || !at(0, "SEQEND") || first) return;
        out_->insert(out_->end(), mine.begin(), mine.end());
        if ((flags & 1) && pen >= 0) {
            if (in_block_) to(fx, fy, cur_bulge, pen);
            else emit(fx, fy, pen);  // the drawing's closing segment is always straight
        }
    }

    void spline() {
        int p = 0, m = 0, nc = 0, color = -1;
        std::vector<double>&t = knots_, &px = xs_, &py = ys_;
        t.clear(), px.clear(), py.clear();
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            switch (code_) {
            case 71: p = inum(); break;
            case 72: m = inum(); break;
            case 73: nc = inum(); break;
            case 40: t.push_back(num()); break;
            case 10: px.push_back(num()); break;
            case 20: py.push_back(num()); break;
            default: color_group(&color);
            }
        }
        int pen = e_.pen_for_color(color);
        if (eof_ || pen < 0 || m < 1 || nc < 1 || p != 3) return;
        if (static_cast<int>(t.size()) != m || static_cast<int>(px.size()) != nc || static_cast<int>(py.size()) != nc)
            return;
        for (int k = 1; k < m; ++k)
            if (t[k] < t[k - 1]) return;  // a knot vector that runs backwards describes no curve
        double near = e_.m_near_dist, scale = e_.m_arc_radius_factor;
        double last = t[0];
        bool started = false;
        double dx[4], dy[4];
        for (int j = 0; j < m; ++j) {
            if (!(t[j] > last + 0.001)) continue;
            int s = j - 1;
            // Only spans whose control points and knots all exist are drawn.
            if (s - 3 < 0 || s >= nc || s + 3 >= m) continue;
            double L = dist(px[s - 3], py[s - 3], px[s - 2], py[s - 2]) + dist(px[s - 2], py[s - 2], px[s - 1], py[s - 1]) +
                       dist(px[s - 1], py[s - 1], px[s], py[s]);
            double nn = std::trunc(L * scale * 0.25 / std::max(near, 0.05));
            int n = static_cast<int>(std::clamp(nn, 0.0, double(spline_cap_)));
            n = std::max(n, 8);
            if (near <= 0.1) n = std::max(n, 12);
            for (int k = started ? 1 : 0; k <= n; ++k) {
                double u = t[s] + k * (t[j] - t[s]) / n;
                for (int i = 0; i <= 3; ++i) dx[i] = px[s - 3 + i], dy[i] = py[s - 3 + i];
                for (int r = 1; r <= 3; ++r)
                    for (int i = s; i >= s - 3 + r; --i) {
                        double al = (u - t[i]) / (t[i + 4 - r] - t[i]);
                        int d = i - (s - 3);
                        dx[d] = (1 - al) * dx[d - 1] + al * dx[d];
                        dy[d] = (1 - al) * dy[d - 1] + al * dy[d];
                    }
                if (k == 0) start(dx[3], dy[3]);
                else emit(dx[3], dy[3], pen);
            }
            started = true;
            last = t[j];
        }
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
        bool named = false, based = false;
        while (!eof_ && value_ != "ENDBLK" && !at(0, "ENDSEC")) {
            if (code_ == 2 && !named) {
                b.name = value_;
                named = !b.name.empty();
                next_pair();
                continue;
            }
            if (!based && code_ == 10) b.bx = num();
            if (!based && code_ == 20) {
                b.by = num();
                based = true;
            }
            if (at(0, "INSERT")) {
                OldRef r;
                if (read_ref(&r)) b.refs.push_back(std::move(r));
            } else if (code_ != 0 || !entity()) {
                next_pair();
            }
        }
        out_ = nullptr;
        in_block_ = false;
        // A block cut off by the end of the data is incomplete and not kept.
        if (eof_ || value_ != "ENDBLK" || (b.lines.empty() && b.refs.empty())) return;
        blocks_.push_back(std::move(b));
    }

    // The groups of an INSERT; false when the data ended inside it.
    bool read_ref(OldRef* r) {
        for (next_pair(); !eof_ && code_ != 0; next_pair()) {
            switch (code_) {
            case 10: r->x = num(); break;
            case 20: r->y = num(); break;
            case 2: r->name = value_; break;
            case 50: r->angle = num(); break;
            case 41: r->sx = num(); break;
            case 42: r->sy = num(); break;
            default: break;
            }
        }
        return !eof_;
    }

    // References inside blocks, pass by pass: a block whose own references are all resolved
    // is copied into those that refer to it. The work budget bounds what nesting can ask for.
    void flatten() {
        std::unordered_map<std::string_view, std::vector<size_t>> by_name;
        for (size_t i = 0; i < blocks_.size(); ++i) by_name[blocks_[i].name].push_back(i);
        for (size_t pass = 0; pass < blocks_.size(); ++pass) {
            bool any = false;
            for (size_t bi = 0; bi < blocks_.size(); ++bi) {
                for (size_t r = 0; r < blocks_[bi].refs.size();) {
                    const OldRef ref = blocks_[bi].refs[r];
                    const OldBlock* t = nullptr;
                    if (auto it = by_name.find(ref.name); it != by_name.end()) {
                        for (size_t i : it->second) {
                            if (!spend(1)) return;
                            if (blocks_[i].refs.empty()) {
                                t = &blocks_[i];
                                break;
                            }
                        }
                    }
                    if (!t) {
                        ++r;
                        continue;
                    }
                    if (!spend(1 + t->lines.size())) return;
                    std::vector<Cline>& dst = blocks_[bi].lines;
                    dst.reserve(dst.size() + t->lines.size());
                    for (size_t k = 0, n = t->lines.size(); k < n; ++k) dst.push_back(placed(t->lines[k], ref, t->bx, t->by));
                    blocks_[bi].refs.erase(blocks_[bi].refs.begin() + static_cast<long>(r));
                    any = true;
                }
            }
            if (!any) break;  // the rest are missing or cyclic
        }
    }

    // A reference in the drawing: the first block of its name, placed.
    void read_insert() {
        OldRef r;
        if (!read_ref(&r)) return;
        for (const OldBlock& b : blocks_) {
            if (b.name != r.name) continue;
            if (!spend(1 + b.lines.size())) return;
            for (const Cline& c : b.lines) e_.m_lines.push_back(placed(c, r, b.bx, b.by));
            return;
        }
    }
};

}  // namespace

int read_dxf_old_data(Cengine& e, std::string_view data) {
    TextStream in(data);
    return read_dxf_old_stream(e, in, "");
}

int read_dxf_old_stream(Cengine& e, TextStream& in, const std::string& path) {
    e.m_key_colors_met.clear();
    e.m_other_colors.clear();
    RefusableRead read = begin_refusable_read(e);  // no keep-area step in this method
    const ReadStart& start = read.start;
    std::vector<Cline> old_lines = std::move(e.m_lines);
    e.m_lines.clear();

    auto reader = std::make_unique<OldDxfReader>(e, in);
    reader->run();
    const bool cut = reader->placement_cut();
    const bool no_section = !reader->saw_section;
    discard_quietly(reader);
    if (in.failed() || no_section) {
        e.m_lines = std::move(old_lines);
        refuse_read(e, read);
        if (in.failed()) {
            open_failed_message(e, path);
            return -1;
        }
        e.message("file data error\n\nno DXF section", "文件数据错误\n\n没有DXF段");
        return 1;
    }
    e.pieces_from_lines();
    if (refuse_non_finite(e, read)) {
        e.m_lines = std::move(old_lines);
        return 1;
    }
    read.kept.free();
    if (cut) e.message("format error! ", "格式不对");
    e.reset_draw_state();
    e.reset_page_state();
    double s = e.m_arc_radius_factor;
    e.scale_pieces(s, s, 0, 0, 0, 0, start.first_piece);
    if (!place_or_mirror(e, start)) return 0;
    if (e.m_auto_del_isolate) e.del_isolated_points(0.03);
    e.del_near_points(e.m_auto_del_near ? 0.03 : 3e-4);
    close_read_edit(e);
    return 0;
}

}  // namespace vorn

int Cengine::read_dxf_old(const std::string& path) {
    m_key_colors_met.clear();
    m_other_colors.clear();
    vorn::TextStream in;
    if (int rc = vorn::open_text_shown(*this, path, &in, true); rc != 0) return rc;
    return vorn::read_dxf_old_stream(*this, in, path);
}
