// The HPGL/PLT reader: a one-pass byte parser of the pen commands, arcs, circles, corner marks
// and labels plotters and cutters are sent, with the three commands of the SPLT dialect.
// The steps shared with the other readers are in frame.cpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "geometry/drawing_walk.h"
#include "geometry/geom.h"
#include "geometry/path_group.h"
#include "geometry/point_budget.h"
#include "geometry/remark.h"
#include "import/digits.h"
#include "import/frame.h"
#include "import/hpgl_skipped.h"
#include "import/not_read.h"
#include "platform/text.h"
#include "platform/text_stream.h"
#include "shapes/missing_glyphs.h"

namespace {

constexpr double kUnit = 0.025;   // mm per plotter unit
constexpr int kMaxLabel = 500;    // a label this long is taken for a broken file
constexpr int kEtx = 3;
constexpr int kEsc = 27;
constexpr double kMaxSweepDeg = 720;
// The scaling points before IP sets them, plotter units: a sheet of 840 x 1188 mm, as the
// common plot viewer takes them, so that SC alone scales as files expect when checked there.
constexpr double kDefaultP2x = 33600, kDefaultP2y = 47520;
constexpr double kDefaultChordDeg = 5;
// Fewer points make no visible arc; more come only from damaged files.
constexpr double kMinChordDeg = 0.5, kMaxChordDeg = 180;

// Where a point in the file's units lands, in mm: the scaling (user units to plotter units),
// the rotation, then 0.025 mm a unit. Plain: none of them, x * kUnit as always.
struct Placement {
    bool plain = true;
    double xx = kUnit, xy = 0, x0 = 0, yx = 0, yy = kUnit, y0 = 0;
    [[gnu::always_inline]] void to_mm(double x, double y, double* X, double* Y) const {
        if (plain) {
            *X = x * kUnit;
            *Y = y * kUnit;
            return;
        }
        *X = xx * x + xy * y + x0;
        *Y = yx * x + yy * y + y0;
    }
    // A mirror turns arcs the other way.
    bool mirrors() const { return xx * yy - xy * yx < 0; }
};

// One of the four rotations RO takes, as (cos, sin).
void right_angle(int degrees, double* c, double* s) {
    const int q = degrees / 90;
    *c = q == 0 ? 1 : q == 2 ? -1 : 0;
    *s = q == 1 ? 1 : q == 3 ? -1 : 0;
}

class HpglParser {
public:
    // near > 0: each polyline added is looked at for the near-point clean-up at that distance
    // while its points are in the cache (known_clean).
    HpglParser(Cengine& e, vorn::TextStream& in, int mode, double near)
        : e_(e), in_(in), mode_(mode), near_(near), looked_(e.m_pieces.size()) {}

    // 0 at the end of the data; 1 when a label stopped the reading; 2 when a number was no
    // finite value.
    int run() {
        next();
        // Past the point budget the read is refused as too large whatever follows.
        while (c_ >= 0 && !vorn::points_refused()) {
            switch (c_) {
            case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': case 'I': case 'L': case 'M':
            case 'P': case 'R': case 'S': case 'T': case 'W':
            case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'i': case 'l': case 'm':
            case 'p': case 'r': case 's': case 't': case 'w': {
                int first = c_;
                next();
                if (command(first)) return 1;
                look_at_added();
                break;
            }
            case kEsc: escape(); break;
            case '@':  // a job-language line (@PJL ...), to its end
                if (in_.peek() == 'P') job_line();
                else pass_over(), next();
                break;
            case '"': quoted(); break;
            default:
                pass_over();
                next();
            }
        }
        return bad_number_ ? 2 : 0;
    }

    Cpline& working() { return wl_; }
    void finish() { finish_into(mode_ == 2); }
    // The pieces that the clean-up at near leaves as they are.
    NearCleanPieces& known_clean() { return known_clean_; }
    // The instructions passed over that would have changed the drawing.
    vorn::HpglSkipped& skipped() { return skipped_; }
    // Every piece the read added was looked at and holds finite values only.
    bool added_all_finite() {
        look_at_added();
        return finite_so_far_;
    }

private:
    Cengine& e_;
    vorn::TextStream& in_;
    int mode_;
    double near_;
    NearCleanPieces known_clean_;
    vorn::HpglSkipped skipped_{vorn::HpglSkipped::Reader::current};
    size_t looked_;              // the pieces before this one were looked at for finite values
    bool finite_so_far_ = true;  // and held nothing else
    int c_ = -1;  // the current byte; -1 at the end
    bool bad_number_ = false;
    int pen_ = 1;
    int down_ = 0;
    double px_ = 0, py_ = 0;  // plotter units
    int term_ = ';';
    Cpline wl_;
    int wl_clean_ = 0;  // wl_'s vertices its last arc's near-point clean-up left settled
    // Scaling and placement, plotter units: the scaling points, SC's parameters (type -1: no
    // scaling), the rotation; place_ is what they make.
    double p1x_ = 0, p1y_ = 0, p2x_ = kDefaultP2x, p2y_ = kDefaultP2y;
    int sc_type_ = -1;
    double sc_[4] = {0, 1, 0, 1}, sc_left_ = 50, sc_bottom_ = 50;
    int rotation_ = 0;
    Placement place_;
    bool relative_ = false;  // PR: pairs move from the pen position
    int chord_mode_ = 0;     // CT: 0 the chord of arcs is an angle, 1 a distance
    // Polygon mode: the subpolygons collected since PM0, cut by the first EP or FP after it.
    bool polygon_mode_ = false;
    bool polygon_cut_ = false;
    std::vector<Cpline> polygon_;
    bool left_polygon_ = false;  // wl_ holds only the pen position PM2 left it
    bool windowed_ = false;  // IW: only what lies in window_ (x0, y0, x1, y1 in mm) is cut
    double window_[4] = {0, 0, 0, 0};

    void next() { c_ = in_.get(); }
    // The current byte goes by unread; the byte after it is looked at only after a letter.
    [[gnu::always_inline]] void pass_over() {
        skipped_.passed(c_, vorn::HpglSkipped::letter(c_) ? in_.peek() : -1, term_);
    }
    // A command this reader carries out: its second letter is taken.
    [[gnu::always_inline]] void take() {
        skipped_.carried_out();
        next();
    }
    static bool digit(int c) { return c >= '0' && c <= '9'; }

    // A number begins with a digit, after an optional '-' when signed; the byte that ends it
    // stays current. false, with nothing consumed, when no number stands here. Hundreds of
    // digits, an exponent, "nan" or "inf" stop the reading, and the file is refused.
    [[gnu::always_inline]] bool number(double* v, bool sign = true, bool frac = true) {
        bool neg = false;
        if (sign && c_ == '-' && digit(in_.peek())) {
            neg = true;
            next();
        }
        if (!digit(c_)) {
            // "nan" or "inf" in place of a coordinate: a vertex that cannot be drawn.
            int p = in_.peek();
            if (((c_ == 'n' || c_ == 'N') && (p == 'a' || p == 'A')) || (c_ == 'i' && p == 'n')) stop_bad();
            return false;
        }
        // Over the first 15 digits x * 10 + digit stays an integer below 2^53, which doubles
        // hold exactly: an integer sum gives the same value without their latency. Longer
        // runs go on in doubles, rounding as they always have.
        uint64_t m = 0;
        int k = 0;
        double x = 0;
        auto add = [&](unsigned d) {
            if (k < 15) {
                m = m * 10 + d;
                if (++k == 15) x = static_cast<double>(m);
            } else {
                x = x * 10 + d;
            }
        };
        add(static_cast<unsigned>(c_ - '0'));
        c_ = in_.get_digits(add);
        if (k < 15) x = static_cast<double>(m);
        if (frac && c_ == '.') {
            next();
            vorn::add_fraction_digits(x, c_, [this] { next(); });
        }
        // An exponent is no HPGL number; a value must still be one once scaled to millimetres.
        bool exponent = (c_ == 'e' || c_ == 'E') && (digit(in_.peek()) || in_.peek() == '-' || in_.peek() == '+');
        if (!std::isfinite(x * kUnit * e_.m_plt_rate) || exponent) {
            stop_bad();
            return false;
        }
        *v = neg ? -x : x;
        return true;
    }
    void stop_bad() {
        bad_number_ = true;
        c_ = -1;
    }
    bool uint(double* v) { return number(v, false, false); }
    void skip_blanks_commas() {
        while (c_ == ' ' || c_ == ',') next();
    }

    // The pieces each command added are looked at for values that are no finite number while
    // their points are in the cache: the read's own check need not walk the drawing again.
    void look_at_added() {
        const auto& pieces = e_.m_pieces;
        if (pieces.size() < looked_) {  // pieces were taken back: what stays is not vouched for
            finite_so_far_ = false;
            looked_ = pieces.size();
        }
        for (; looked_ < pieces.size(); ++looked_)
            for (const auto& pl : pieces[looked_]->plines) finite_so_far_ = finite_so_far_ && pl->all_finite();
    }

    void finish_into(bool aux) {
        wl_clean_ = 0;  // adding the polyline empties it
        if (polygon_mode_ || (left_polygon_ && wl_.points.size() == 1)) {
            if (polygon_mode_ && wl_.points.size() >= 2) polygon_.push_back(wl_);
            wl_.clear();
            left_polygon_ = false;
            return;
        }
        left_polygon_ = false;
        if (windowed_) return add_windowed(aux);
        add_working(aux);
    }
    void add_working(bool aux) {
        if (aux) {
            wl_.sp = e_.m_print_sp;
            e_.add_pline_aux(wl_);
        } else {
            size_t before = e_.m_pieces.size();
            e_.add_pline(wl_);
            if (near_ > 0) known_clean_.look(e_.m_pieces, before, near_);
        }
    }

    // The parts of the working polyline inside the window (IW), each added as a polyline of
    // its own; one that loses anything outside it is named.
    void add_windowed(bool aux) {
        Cpline whole;
        std::swap(whole, wl_);
        const int pen = whole.sp;
        bool lost = whole.points.size() == 1 && !inside_window(whole.points[0]);
        auto end_part = [&] {
            if (wl_.points.size() >= 2) add_working(aux);
            wl_.clear();
            wl_.sp = pen;
        };
        wl_.sp = pen;
        for (size_t i = 0; i + 1 < whole.points.size(); ++i) {
            Cpt a = whole.points[i], b = whole.points[i + 1];
            double t0 = 0, t1 = 1;
            if (!clip_to_window(a, b, &t0, &t1)) {
                lost = true;
                end_part();
                continue;
            }
            if (t0 > 0) lost = true, end_part();
            if (wl_.points.empty()) wl_.add_point(a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0);
            wl_.add_point(a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1);
            if (t1 < 1) lost = true, end_part();
        }
        if (whole.points.size() == 1 && !lost) {
            wl_ = whole;
            add_working(aux);
        }
        end_part();
        if (lost) refused("IW", "drawing outside the window, not cut", "窗口外的图形, 不切割");
    }

    bool inside_window(const Cpt& p) const {
        return p.x >= window_[0] && p.x <= window_[2] && p.y >= window_[1] && p.y <= window_[3];
    }

    // Liang and Barsky's clip of the segment from a to b: false when no length of it lies in
    // the window, else the part from t0 to t1.
    bool clip_to_window(const Cpt& a, const Cpt& b, double* t0, double* t1) const {
        const double d[2] = {b.x - a.x, b.y - a.y}, p[2] = {a.x, a.y};
        for (int k = 0; k < 2; ++k) {
            const double lo = window_[k], hi = window_[k + 2];
            if (d[k] == 0) {
                if (p[k] < lo || p[k] > hi) return false;
                continue;
            }
            double ta = (lo - p[k]) / d[k], tb = (hi - p[k]) / d[k];
            if (ta > tb) std::swap(ta, tb);
            *t0 = std::max(*t0, ta);
            *t1 = std::min(*t1, tb);
        }
        return *t0 < *t1;
    }

    // IW x1,y1,x2,y2 in plotter units (turned with RO); no parameters: no window.
    void cmd_iw() {
        double v[4];
        const int n = params(v, 4);
        // What was drawn before is cut in the window it was drawn in.
        if (down_ && !polygon_mode_ && wl_.points.size() > 1) {
            finish();
            add_pen_point();
        }
        if (n == 0) {
            windowed_ = false;
            return;
        }
        if (n != 4) return;
        double c, s;
        right_angle(rotation_, &c, &s);
        const double ax = (c * v[0] - s * v[1]) * kUnit, ay = (s * v[0] + c * v[1]) * kUnit;
        const double bx = (c * v[2] - s * v[3]) * kUnit, by = (s * v[2] + c * v[3]) * kUnit;
        window_[0] = std::min(ax, bx), window_[1] = std::min(ay, by);
        window_[2] = std::max(ax, bx), window_[3] = std::max(ay, by);
        windowed_ = true;
    }
    void add_pen_point() {
        double x, y;
        place_.to_mm(px_, py_, &x, &y);
        wl_.add_point(x, y);
    }
    // A coordinate of a pair: absolute, or from the pen position after PR.
    void to_x(double x) { px_ = relative_ ? px_ + x : x; }
    void to_y(double y) { py_ = relative_ ? py_ + y : y; }
    void draw_to_pen() {
        add_pen_point();
        wl_.sp = pen_;
    }
    void pen_down() {
        if (!down_) add_pen_point();
        down_ = 1;
    }
    void pen_up() {
        if (down_) finish();
        if (!wl_.points.empty()) wl_.clear();
        wl_clean_ = 0;
        down_ = 0;
    }

    static int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

    // Returns 1 when the reading must stop. Mnemonics are read in either letter case; the
    // SPLT dialect's own commands in capitals only.
    int command(int first) {
        const int second = c_, a = upper(first), b = upper(second);
        const bool capitals = first == a && second == b;
        // Letters in lower case with a third after them are words of a text, not a command
        // (but a label's text may follow LB at once).
        const int after = capitals ? -1 : in_.peek();
        const bool word = after >= 'a' && after <= 'z' && !(a == 'L' && b == 'B');
        if (int known = word ? -1 : carry_out(a, b, capitals); known >= 0) return known;
        skipped_.passed(first, second, term_);
        // The letters this reader always took as commands take an unknown second letter with
        // them; after any other the second letter may begin a command of its own.
        if (second >= 0 && first == a && std::strchr("ACDMPST", a) != nullptr) {
            pass_over();
            next();
        }
        return 0;
    }

    // -1 when a and b make no command read here; else as command().
    int carry_out(int a, int b, bool capitals) {
        switch (a) {
        case 'P':
            if (b == 'U') return take(), cmd_pu(), 0;
            if (b == 'D') return take(), cmd_pd(), 0;
            if (b == 'A') return take(), cmd_plot(false), 0;
            if (b == 'R') return take(), cmd_plot(true), 0;
            if (b == 'E') return take(), cmd_pe(), 0;
            if (b == 'M') return take(), cmd_pm(), 0;
            break;
        case 'A':
            if (b == 'A') return take(), cmd_aa(false), 0;
            if (b == 'R') return take(), cmd_aa(true), 0;
            if (b == 'T') return take(), cmd_marks(false), 0;
            break;
        case 'C':
            if (b == 'I') return take(), cmd_ci(), 0;
            if (b == 'T') return take(), cmd_ct(), 0;
            break;
        case 'T':
            if (b == 'B') return take(), cmd_marks(true), 0;
            break;
        case 'M':
            if (b == 'K' && e_.m_splt && capitals) return take(), cmd_mk(), 0;
            break;
        case 'S':
            if (b == 'P') return take(), cmd_sp(0), 0;
            if (b == '#') return take(), cmd_sp(1), 0;
            if (b == 'I') return take(), cmd_si(), 0;
            if (b == 'C') return take(), cmd_sc(), 0;
            break;
        case 'D':
            if (b == 'I') return take(), cmd_di(), 0;
            if (b == 'F') return take(), reset(false), 0;
            if (b == 'T') {
                take();
                if (c_ >= 0) term_ = c_, next();
                return 0;
            }
            break;
        case 'L':
            if (b == 'B') return take(), cmd_lb();
            if (e_.m_splt && capitals) return skipped_.carried_out(), cmd_l(), 0;
            break;
        case 'G':
            if (e_.m_splt && capitals) return skipped_.carried_out(), cmd_g(), 0;
            break;
        default: return carry_out_more(a, b);
        }
        return -1;
    }

    int carry_out_more(int a, int b) {
        switch (a) {
        case 'I':
            if (b == 'N') return take(), reset(true), 0;
            if (b == 'P') return take(), cmd_ip(), 0;
            if (b == 'R') return take(), cmd_ir(), 0;
            if (b == 'W') return take(), cmd_iw(), 0;
            break;
        case 'R':
            if (b == 'O') return take(), cmd_ro(), 0;
            if (b == 'T') return take(), cmd_rt(), 0;
            if (b == 'A') return take(), cmd_rect(false), 0;
            if (b == 'R') return take(), cmd_rect(true), 0;
            break;
        case 'E':
            if (b == 'A') return take(), cmd_rect(false), 0;
            if (b == 'R') return take(), cmd_rect(true), 0;
            if (b == 'W') return take(), cmd_wedge(), 0;
            if (b == 'P') return take(), cut_polygon(false), 0;
            break;
        case 'W':
            if (b == 'G') return take(), cmd_wedge(), 0;
            break;
        case 'F':
            if (b == 'P') return take(), cut_polygon(true), 0;
            break;
        case 'B':
            if (b == 'Z') return take(), cmd_bezier(false), 0;
            if (b == 'R') return take(), cmd_bezier(true), 0;
            break;
        }
        return -1;
    }

    static bool separator(int c) { return c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t'; }
    void skip_separators() {
        while (separator(c_)) next();
    }
    void skip_blanks() {
        while (c_ == ' ' || c_ == '\n' || c_ == '\r' || c_ == '\t') next();
    }
    // Up to max numbers, separated by blanks, line breaks and commas: how many were read.
    int params(double* v, int max) {
        int n = 0;
        skip_separators();
        while (n < max && number(&v[n])) {
            ++n;
            skip_separators();
        }
        return n;
    }

    void cmd_pu() {
        if (c_ == ',' || c_ == ' ') next();
        skip_blanks();
        pen_up();
        double x, y;
        if (!number(&x)) return;
        to_x(x);
        skip_separators();
        if (number(&y)) to_y(y);
    }

    void cmd_pd() {
        if (c_ == ',' || c_ == ' ') next();
        skip_blanks();
        if (c_ == 'A' && in_.peek() == 'A') {
            next();
            next();
            cmd_aa(false);
            return;
        }
        pen_down();
        for (;;) {
            double x, y;
            if (!number(&x)) return;
            to_x(x);
            skip_separators();
            if (!number(&y)) return;
            to_y(y);
            draw_to_pen();
            if (c_ != ';' && !separator(c_)) return;
            next();
            skip_separators();
        }
    }

    // PA and PR: the pairs after them, and those of later PU and PD, are absolute or relative.
    void cmd_plot(bool relative) {
        relative_ = relative;
        skip_blanks();
        if (c_ == ',') next();
        double x, y;
        if (!number(&x)) return;
        to_x(x);
        next();  // one byte between x and y, and any blanks after it
        skip_blanks();
        if (!number(&y)) return;
        to_y(y);
        if (down_) draw_to_pen();
        while (separator(c_)) {
            skip_separators();
            if (!number(&x)) return;
            to_x(x);
            skip_separators();
            if (!number(&y)) return;
            to_y(y);
            if (down_) draw_to_pen();
        }
    }

    // AA cx,cy,sweep[,chord] and AR with the centre from the pen position.
    void cmd_aa(bool relative) {
        double cx, cy, sweep;
        if (!number(&cx)) return;
        next();
        skip_blanks();
        if (!number(&cy)) return;
        next();
        skip_blanks();
        if (!number(&sweep)) return;
        if (relative) cx += px_, cy += py_;
        double chord = 0;
        if (c_ == ',' && (digit(in_.peek()) || in_.peek() == '-')) {
            next();
            if (!number(&chord)) return;
        }
        pen_down();
        arc_about(cx, cy, sweep, chord);
    }

    // RT dxi,dyi,dxe,dye[,chord]: an arc from the pen position through the first point to the
    // second, both given from the pen position; with the pen up the pen only moves to the end.
    // Three points on a line make a line to the end, an end on the start a whole circle through
    // the middle point.
    void cmd_rt() {
        double v[5] = {0, 0, 0, 0, 0};
        const int n = params(v, 5);
        if (n == 0) return;
        if (n < 4) {
            refused("RT", "three-point arc without its two points", "三点圆弧缺少两个点");
            return;
        }
        const double sx = px_, sy = py_, ix = sx + v[0], iy = sy + v[1], ex = sx + v[2], ey = sy + v[3];
        if (!down_) {
            px_ = ex, py_ = ey;
            return;
        }
        if (wl_.points.empty()) add_pen_point();
        double r, cx, cy, sweep;
        if (ex == sx && ey == sy) {
            if (ix == sx && iy == sy) return;
            cx = (sx + ix) / 2, cy = (sy + iy) / 2, sweep = 360;
        } else if (circle_3pt(sx, sy, ix, iy, ex, ey, r, cx, cy) != 0 || !std::isfinite(cx) || !std::isfinite(cy)) {
            // On a line, or so nearly that the centre lies past what a double holds.
            px_ = ex, py_ = ey;
            draw_to_pen();
            return;
        } else {
            // The turn from the start to the end the way that passes the middle point.
            const double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
            const double left = std::remainder(a1 - a0 - kPi, 2 * kPi) + kPi;  // in [0, 2 pi]
            const bool ccw = (ix - sx) * (ey - iy) - (iy - sy) * (ex - ix) > 0;
            sweep = (ccw ? left : left - 2 * kPi) * 180 / kPi;
        }
        arc_about(cx, cy, sweep, v[4]);
    }

    // An arc with the pen down from the pen position about (cx, cy), sweep degrees, onto the
    // working polyline; the pen position moves to its end.
    void arc_about(double cx, double cy, double sweep, double chord) {
        wl_.sp = pen_;
        // Sweeps past two turns only come from damaged files; flattening them would not end.
        sweep = std::clamp(sweep, -kMaxSweepDeg, kMaxSweepDeg);
        if (place_.plain && chord == 0) {
            wl_.make_arc_sweep(cx * kUnit, cy * kUnit, px_ * kUnit, py_ * kUnit, sweep * kPi / 180, &wl_clean_);
            if (wl_.points.empty()) return;  // past the point budget: the read is refused
            const Cpt& end = wl_.points.back();
            px_ = end.x * 40;
            py_ = end.y * 40;
            return;
        }
        Cpline arc;
        make_arc(&arc, cx, cy, sweep, chord);
        append_placed(arc, 1);
    }

    // The chord angle of an arc of radius r in degrees: given (CT0), from a distance (CT1), or
    // the default.
    double chord_degrees(double chord, double r) const {
        if (chord == 0) return kDefaultChordDeg;
        chord = std::fabs(chord);
        if (chord_mode_ == 1) chord = chord < r ? 2 * std::acos(1 - chord / r) * 180 / kPi : kMaxChordDeg;
        return std::clamp(chord, kMinChordDeg, kMaxChordDeg);
    }

    // An arc from the pen position about (cx, cy) in file units, as millimetres before their
    // placement (x * kUnit); the pen position moves to its end.
    void make_arc(Cpline* arc, double cx, double cy, double sweep, double chord) {
        const double r = std::hypot(px_ - cx, py_ - cy);
        if (chord == 0 && e_.m_arc_mode != 1) {
            arc->make_arc_sweep(cx * kUnit, cy * kUnit, px_ * kUnit, py_ * kUnit, sweep * kPi / 180);
        } else {
            const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / chord_degrees(chord, r) - 1e-9)));
            // Past the point budget the read is refused as too large.
            if (!vorn::room_for(wl_.points.size() + static_cast<size_t>(n) + 1)) return;
            const double a0 = std::atan2(py_ - cy, px_ - cx);
            for (int i = 0; i <= n; ++i) {
                const double a = a0 + sweep * kPi / 180 * i / n;
                arc->add_point((cx + r * std::cos(a)) * kUnit, (cy + r * std::sin(a)) * kUnit);
            }
        }
        if (arc->points.empty()) return;
        px_ = arc->points.back().x / kUnit;
        py_ = arc->points.back().y / kUnit;
    }

    // The points of a polyline made in file units (x * kUnit) from its point from on, placed,
    // onto the working polyline.
    void append_placed(const Cpline& made, size_t from) {
        const bool mirror = place_.mirrors();
        for (size_t i = from; i < made.points.size(); ++i) {
            Cpt p = made.points[i];
            place_.to_mm(p.x / kUnit, p.y / kUnit, &p.x, &p.y);
            if (mirror) p.bulge = -p.bulge;
            wl_.add_pt(p);
        }
    }

    void cmd_ci() {
        double r;
        if (!number(&r, false, true)) return;
        double chord = 0;
        if (c_ == ',' && digit(in_.peek())) {
            next();
            if (!number(&chord)) return;
        } else {
            next();
        }
        if (place_.plain && chord == 0 && !polygon_mode_ && !windowed_) {
            double x = px_ * kUnit, y = py_ * kUnit, rr = r * kUnit;
            e_.add_ellipse(pen_, x - rr, y - rr, x + rr, y + rr, 0);
            return;
        }
        // The circle is a polyline of its own; the pen stays at its centre.
        const double cx = px_, cy = py_;
        Cpline made;
        px_ += r;
        make_arc(&made, cx, cy, 360, chord);
        px_ = cx;
        py_ = cy;
        add_shape(made);
    }

    // A closed shape made in file units (x * kUnit): placed, with the current pen, as a piece
    // of its own, or a subpolygon in polygon mode. The working polyline is not touched.
    void add_shape(const Cpline& made) {
        if (made.points.size() < 2) return;
        Cpline placed;
        std::swap(placed, wl_);
        append_placed(made, 0);
        std::swap(placed, wl_);
        add_placed_shape(placed);
    }

    // CT0: the chord of arcs is an angle in degrees; CT1: a distance.
    void cmd_ct() {
        double v = 0;
        params(&v, 1);
        chord_mode_ = v == 1 ? 1 : 0;
    }

    // IN resets scaling, rotation, relative plotting, polygon mode, the window and the chord; DF
    // all of them but the scaling points and the rotation.
    void reset(bool all) {
        if (polygon_mode_) close_subpolygon();
        polygon_mode_ = false;
        polygon_.clear();
        relative_ = false;
        chord_mode_ = 0;
        sc_type_ = -1;
        windowed_ = false;
        if (all) {
            p1x_ = p1y_ = 0;
            p2x_ = kDefaultP2x;
            p2y_ = kDefaultP2y;
            rotation_ = 0;
        }
        place();
    }

    // IP: no parameters the default points, two move P1 and P2 with it, four set both.
    void cmd_ip() {
        double v[4];
        const int n = params(v, 4);
        if (n == 0) return set_points(0, 0, kDefaultP2x, kDefaultP2y);
        if (n == 2) return set_points(v[0], v[1], v[0] + p2x_ - p1x_, v[1] + p2y_ - p1y_);
        if (n == 4) return set_points(v[0], v[1], v[2], v[3]);
        refused("IP", "scaling points: 2 or 4 numbers", "缩放参考点: 需要 2 或 4 个数");
    }

    // IR: the scaling points in percent of the sheet.
    void cmd_ir() {
        double v[4];
        const int n = params(v, 4);
        if (n == 0) return set_points(0, 0, kDefaultP2x, kDefaultP2y);
        double w = p2x_ - p1x_, h = p2y_ - p1y_;
        double x1 = v[0] * kDefaultP2x / 100, y1 = n >= 2 ? v[1] * kDefaultP2y / 100 : p1y_;
        if (n == 4) return set_points(x1, y1, v[2] * kDefaultP2x / 100, v[3] * kDefaultP2y / 100);
        if (n == 2) return set_points(x1, y1, x1 + w, y1 + h);
        refused("IR", "scaling points: 2 or 4 numbers", "缩放参考点: 需要 2 或 4 个数");
    }

    void set_points(double x1, double y1, double x2, double y2) {
        if (x1 == x2 || y1 == y2) {
            refused("IP", "scaling points that span no area", "缩放参考点不成面积");
            return;
        }
        p1x_ = x1, p1y_ = y1, p2x_ = x2, p2y_ = y2;
        place();
    }

    // SC: no parameters ends the scaling; xmin,xmax,ymin,ymax[,type[,left,bottom]], or with
    // type 2 xmin,xfactor,ymin,yfactor,2.
    void cmd_sc() {
        double v[7];
        const int n = params(v, 7);
        if (n == 0) {
            sc_type_ = -1;
            return place();
        }
        const int type = n >= 5 ? static_cast<int>(v[4]) : 0;
        if (n < 4 || type < 0 || type > 2) {
            refused("SC", "scaling: 4 to 7 numbers and type 0, 1 or 2", "缩放: 需要 4 到 7 个数, 类型 0, 1 或 2");
            return;
        }
        const bool zero = type == 2 ? v[1] == 0 || v[3] == 0 : v[0] == v[1] || v[2] == v[3];
        if (zero) {
            refused("SC", "scaling of zero size", "缩放范围为零");
            return;
        }
        sc_type_ = type;
        std::copy(v, v + 4, sc_);
        sc_left_ = type == 1 && n >= 7 ? v[5] : 50;
        sc_bottom_ = type == 1 && n >= 7 ? v[6] : 50;
        place();
    }

    void cmd_ro() {
        double v = 0;
        params(&v, 1);
        if (v != 0 && v != 90 && v != 180 && v != 270) {
            refused("RO", "rotation by other than 0, 90, 180 or 270 degrees", "旋转角度不是 0, 90, 180 或 270");
            return;
        }
        rotation_ = static_cast<int>(v);
        place();
    }

    // The placement from the scaling and the rotation.
    void place() {
        double ax = 1, bx = 0, ay = 1, by = 0;  // user units to plotter units
        if (sc_type_ >= 0) scale_factors(&ax, &bx, &ay, &by);
        double c, s;
        right_angle(rotation_, &c, &s);
        place_.plain = sc_type_ < 0 && rotation_ == 0;
        place_.xx = kUnit * c * ax;
        place_.xy = -kUnit * s * ay;
        place_.x0 = kUnit * (c * bx - s * by);
        place_.yx = kUnit * s * ax;
        place_.yy = kUnit * c * ay;
        place_.y0 = kUnit * (s * bx + c * by);
    }

    void scale_factors(double* ax, double* bx, double* ay, double* by) const {
        const double w = p2x_ - p1x_, h = p2y_ - p1y_;
        if (sc_type_ == 2) {
            *ax = sc_[1];
            *ay = sc_[3];
            *bx = p1x_ - sc_[0] * *ax;
            *by = p1y_ - sc_[2] * *ay;
            return;
        }
        *ax = w / (sc_[1] - sc_[0]);
        *ay = h / (sc_[3] - sc_[2]);
        double lx = 0, ly = 0;  // isotropic: the room the smaller factor leaves, shared out
        if (sc_type_ == 1) {
            const double k = std::min(std::fabs(*ax), std::fabs(*ay));
            *ax = std::copysign(k, *ax);
            *ay = std::copysign(k, *ay);
            lx = (w - *ax * (sc_[1] - sc_[0])) * sc_left_ / 100;
            ly = (h - *ay * (sc_[3] - sc_[2])) * sc_bottom_ / 100;
        }
        *bx = p1x_ + lx - sc_[0] * *ax;
        *by = p1y_ + ly - sc_[2] * *ay;
    }

    // EA, ER, and RA, RR (fills, cut along their outline): a rectangle from the pen position to
    // the opposite corner, absolute or from the pen position. The pen does not move.
    void cmd_rect(bool relative) {
        double v[2];
        if (params(v, 2) < 2) return;
        const double x = relative ? px_ + v[0] : v[0], y = relative ? py_ + v[1] : v[1];
        Cpline made;
        for (auto [u, w] : {std::pair{px_, py_}, {x, py_}, {x, y}, {px_, y}, {px_, py_}}) made.add_point(u * kUnit, w * kUnit);
        add_shape(made);
    }

    // EW and WG (a fill, cut along its outline): r, start angle, sweep[, chord] about the pen
    // position, from the centre along the arc and back.
    void cmd_wedge() {
        double v[4] = {0, 0, 0, 0};
        const int n = params(v, 4);
        if (n < 3) return;
        const double cx = px_, cy = py_;
        const double a = v[1] * kPi / 180;
        const double sweep = std::clamp(v[2], -360.0, 360.0);
        Cpline made;
        made.add_point(cx * kUnit, cy * kUnit);
        px_ = cx + v[0] * std::cos(a);
        py_ = cy + v[0] * std::sin(a);
        make_arc(&made, cx, cy, sweep, n == 4 ? v[3] : 0);
        made.add_point(cx * kUnit, cy * kUnit);
        px_ = cx;
        py_ = cy;
        add_shape(made);
    }

    // PM0 starts a polygon, PM1 closes a subpolygon, PM2 the polygon.
    void cmd_pm() {
        double v = 0;
        params(&v, 1);
        if (v == 0) {
            if (down_ && wl_.points.size() > 1) finish();
            wl_.clear();
            if (down_) add_pen_point();
            polygon_.clear();
            polygon_cut_ = false;
            polygon_mode_ = true;
            return;
        }
        if (!polygon_mode_ || (v != 1 && v != 2)) return;
        close_subpolygon();
        polygon_mode_ = v == 1;
        left_polygon_ = !polygon_mode_;
    }

    // With the pen down the subpolygon is closed back to its start, as the plot viewers draw
    // it; one a pen lift ended stays open.
    void close_subpolygon() {
        if (down_ && wl_.points.size() >= 2) {
            const Cpt first = wl_.points.front();
            if (wl_.points.back().x != first.x || wl_.points.back().y != first.y) wl_.add_point(first.x, first.y);
        }
        finish_into(false);
        wl_.clear();
        if (down_) add_pen_point();
    }

    // EP and FP: each subpolygon cut once with the pen in use; a fill along its closed outline.
    void cut_polygon(bool fill) {
        skip_separators();
        if (polygon_mode_ || polygon_cut_) return;
        polygon_cut_ = true;
        std::vector<Cpline> outlines;
        std::swap(outlines, polygon_);
        for (Cpline& p : outlines) {
            const Cpt first = p.points.front();
            if (fill && (p.points.back().x != first.x || p.points.back().y != first.y)) p.add_point(first.x, first.y);
            add_placed_shape(p);
        }
        std::swap(outlines, polygon_);
    }

    // A shape already in millimetres, as add_shape.
    void add_placed_shape(const Cpline& made) {
        Cpline kept;
        std::swap(kept, wl_);
        const int kept_clean = wl_clean_;
        const bool kept_left = left_polygon_;
        wl_ = made;
        wl_.sp = pen_;
        finish_into(mode_ == 2);
        wl_.clear();
        std::swap(kept, wl_);
        wl_clean_ = kept_clean;
        left_polygon_ = kept_left;
    }

    // BZ and BR: cubic curves from the pen position, three pairs each (BR's from the start of
    // each curve); with the pen up the pen only moves to the end.
    void cmd_bezier(bool relative) {
        for (;;) {
            double v[6];
            const int n = params(v, 6);
            if (n == 0) return;
            if (n < 6) {
                refused(relative ? "BR" : "BZ", "Bezier curve with fewer than 3 points after the start",
                        "贝塞尔曲线起点后少于 3 个点");
                return;
            }
            if (relative)
                for (int i = 0; i < 6; i += 2) v[i] += px_, v[i + 1] += py_;
            if (down_) {
                double p[8];
                place_.to_mm(px_, py_, &p[0], &p[1]);
                for (int i = 0; i < 6; i += 2) place_.to_mm(v[i], v[i + 1], &p[i + 2], &p[i + 3]);
                Cpline made;
                made.add_cubic_bezier(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], 1);
                if (wl_.points.empty()) wl_.add_point(p[0], p[1]);
                for (size_t i = 1; i < made.points.size(); ++i) wl_.add_pt(made.points[i]);
                wl_.sp = pen_;
            }
            px_ = v[4];
            py_ = v[5];
        }
    }

    // PE: encoded pairs, relative to the pen position unless "=" comes before one, drawn unless
    // "<" does; ":" selects a pen, ">" gives the fractional bits, "7" switches to base 32.
    // A flag's eighth bit is not looked at.
    void cmd_pe() {
        bool seven = false, up = false, absolute = false;
        double scale = 1;
        while (c_ >= 0 && c_ != ';') {
            double x, y;
            const int flag = c_ == 255 || c_ < 191 ? c_ & 0x7f : c_;
            if (pe_ignored(c_)) {
                next();
            } else if (flag == ':') {
                next();
                if (!pe_number(seven, &x)) return pe_cut_short();
                if (!polygon_mode_) select_pen(static_cast<int>(x));
            } else if (flag == '<' || flag == '=' || flag == '7') {
                up = up || flag == '<';
                absolute = absolute || flag == '=';
                seven = seven || flag == '7';
                next();
            } else if (flag == '>') {
                next();
                if (!pe_number(seven, &x)) return pe_cut_short();
                scale = std::ldexp(1.0, -std::clamp(static_cast<int>(x), -26, 26));
            } else {
                if (!pe_number(seven, &x) || !pe_number(seven, &y)) return pe_cut_short();
                pe_move(x * scale, y * scale, up, absolute);
                up = absolute = false;
            }
        }
    }

    // Blanks, control characters, delete and the bytes 128 to 160 and 255 may stand anywhere in
    // the data.
    static bool pe_ignored(int c) { return c <= ' ' || c == 127 || (c >= 128 && c <= 160) || c == 255; }

    void pe_move(double x, double y, bool up, bool absolute) {
        if (up) pen_up();
        else pen_down();
        px_ = absolute ? x : px_ + x;
        py_ = absolute ? y : py_ + y;
        if (!up) draw_to_pen();
    }

    void pe_cut_short() {
        refused("PE", "encoded polyline cut short", "编码折线不完整");
        while (c_ >= 0 && c_ != ';') next();
    }

    // A number of PE: base-64 digits (base 32 after "7") from the lowest, the last one from the
    // upper range; the lowest bit is the sign. false when it ends before its last digit.
    bool pe_number(bool seven, double* v) {
        uint64_t value = 0;
        int shift = 0;
        const int bits = seven ? 5 : 6;
        for (;;) {
            int c = c_;
            if (seven && c > 127) c &= 0x7f;
            int digit;
            bool last;
            if (c >= 63 && c < (seven ? 95 : 127)) {
                last = false, digit = c - 63;
            } else if (seven ? c >= 95 && c <= 126 : c >= 191 && c <= 254) {
                last = true, digit = c - (seven ? 95 : 191);
            } else if (c_ >= 0 && c_ != ';' && pe_ignored(c_)) {
                next();
                continue;
            } else {
                return false;
            }
            if (shift > 50) return false;  // past what a coordinate can be
            value |= static_cast<uint64_t>(digit) << shift;
            shift += bits;
            next();
            if (last) break;
        }
        const double half = static_cast<double>(value >> 1);
        *v = value & 1 ? -half : half;
        return true;
    }

    void refused(const char* name, const char* en, const char* zh) { skipped_.refused(name, en, zh); }

    // The escape sequences of printer languages around the plot, passed over; between ESC%#A
    // and the return to HPGL (ESC%#B, ESC E) the bytes are the printer's, not the plot's.
    void escape() {
        int kind = escape_sequence();
        while (kind == 'A' && c_ >= 0) {
            while (c_ >= 0 && c_ != kEsc) pass_over(), next();
            kind = escape_sequence();
        }
    }

    // Passes one sequence over: 'A' it enters the printer language, 'B' or 'E' it leaves it,
    // 0 any other.
    int escape_sequence() {
        if (c_ != kEsc) return 0;
        pass_over(), next();
        const int first = c_;
        if (first < 0) return 0;
        pass_over(), next();
        if (first < '!' || first > '/') return first == 'E' ? 'E' : 0;
        if (first == '.') {  // a plotter's own: ESC . letter, parameters, ':'
            if (c_ >= 0) pass_over(), next();
            while (c_ == ';' || digit(c_)) pass_over(), next();
            if (c_ == ':') pass_over(), next();
            return 0;
        }
        int64_t value = 0;
        for (int n = 0; c_ >= 0 && n < 32; ++n) {
            const int c = c_;
            pass_over(), next();
            if (digit(c) && value < (int64_t{1} << 40)) value = value * 10 + (c - '0');
            else if (c >= 'a' && c <= 'z') value = 0;  // a combined sequence goes on
            else if (c >= '@' && c <= '^') {
                if (c == 'W' || c == 'V')
                    for (; value > 0 && c_ >= 0; --value) pass_over(), next();  // binary data
                return first == '%' && (c == 'A' || c == 'B') ? c : 0;
            }
        }
        return 0;
    }

    void job_line() {
        while (c_ >= 0 && c_ != '\n') pass_over(), next();
    }

    // A quoted comment or name: no command in it.
    void quoted() {
        pass_over(), next();
        while (c_ >= 0 && c_ != '"') pass_over(), next();
        if (c_ >= 0) pass_over(), next();
    }

    // AT w,h and TB n,w,h: four L marks of 10 mm on the rectangle from the origin.
    void cmd_marks(bool tb) {
        double n, w, h;
        if (tb) {
            if (!uint(&n)) return;
            next();
        }
        if (!uint(&w)) return;
        next();
        if (!uint(&h)) return;
        double W = w * kUnit, H = h * kUnit;
        double o = tb ? 0 : 0.001, t = tb ? 10 : 10.001;
        e_.add_corner_mark(7, o, t, o, o, t, o);
        e_.add_corner_mark(7, W - 10, o, W, o, W, t);
        e_.add_corner_mark(7, W, H - 10, W, H, W - 10, H);
        e_.add_corner_mark(7, t, H, o, H, o, H - 10);
    }

    void cmd_mk() {
        double a, b, c, d;
        if (!uint(&a)) return;
        next();
        if (!uint(&b)) return;
        next();
        if (!uint(&c)) return;
        next();
        if (!uint(&d)) return;
        double x0 = a + 0.001, y0 = b + 0.001, x1 = c * kUnit, y1 = d * kUnit;
        e_.add_corner_mark(7, x0, y0 + 10, x0, y0, x0 + 10, y0);
        e_.add_corner_mark(7, x1 - 10, y0, x1, y0, x1, y0 + 10);
        e_.add_corner_mark(7, x1, y1 - 10, x1, y1, x1 - 10, y1);
        e_.add_corner_mark(7, x0 + 10, y1, x0, y1, x0, y1 - 10);
    }

    void cmd_sp(int plus) {
        if (c_ < 0) return;
        int pen = pen_;
        if (digit(c_)) pen = c_ - '0' + plus;
        next();
        select_pen(pen);
    }

    void select_pen(int pen) {
        pen_ = pen;
        if (wl_.sp == pen_) return;
        if (down_) {
            finish();
            add_pen_point();
        }
        down_ = 0;
        wl_.sp = pen_;
    }

    void cmd_si() {
        double w, h;
        if (!number(&w)) return;
        if (c_ == ',') next();
        if (!number(&h)) return;
        e_.m_text_height = h * 10;
        next();
    }

    void cmd_di() {
        double run, rise;
        if (!number(&run)) return;
        if (c_ == ',') next();
        if (!number(&rise)) return;
        e_.m_text_angle = std::atan2(rise, run) * 180 / kPi;
        next();
    }

    int cmd_lb() {
        if (e_.m_import_text_mode == 1) {
            while (c_ >= 0 && c_ != term_ && c_ != kEtx) next();
            next();
            return 0;
        }
        std::string label;
        for (;;) {
            if (c_ == term_ || c_ == kEtx) break;
            if (c_ < 0 || static_cast<int>(label.size()) >= kMaxLabel) return label_failure(label);
            label.push_back(static_cast<char>(c_));
            if (static_cast<int>(label.size()) >= kMaxLabel) return label_failure(label);
            next();
        }
        e_.m_text = vorn::gbk_to_utf8(label);
        if (e_.m_import_text_mode == 0) e_.make_text(px_ * kUnit, py_ * kUnit, nullptr);
        if (e_.m_import_text_mode == 2) {
            Cremark r;
            r.x = px_ * kUnit;
            r.y = py_ * kUnit;
            r.size = e_.m_text_height;
            r.angle = e_.m_text_angle;
            r.text = e_.m_text;
            e_.m_remarks.push_back(r);
        }
        next();
        return 0;
    }

    int label_failure(const std::string& label) {
        if (mode_ == 0) {
            std::string got = vorn::gbk_to_utf8(label);
            std::string en = "LB text error,please ignore text\n\nLB" + got;
            std::string zh = "文字信息有错误, 配置选项里面请改成 忽略文件中的文字\n\nLB" + got;
            e_.message(en.c_str(), zh.c_str());
        }
        return 1;
    }

    // SPLT: G moves with the pen up, L draws; integers in plotter units.
    void cmd_g() {
        if (down_) finish_into(false);
        if (!wl_.points.empty()) wl_.clear();
        wl_clean_ = 0;
        down_ = 0;
        double x, y;
        if (!number(&x, true, false)) return;
        px_ = x;
        next();
        if (number(&y, true, false)) py_ = y;
    }

    void cmd_l() {
        double x, y;
        if (!number(&x, true, false)) return;
        pen_down();
        px_ = x;
        next();
        if (!number(&y, true, false)) return;
        py_ = y;
        draw_to_pen();
    }
};

// The read past the steps before it; refused reads give back what read kept.
int read_hpgl_body(Cengine& e, vorn::TextStream& in, int mode, const std::string& path, vorn::RefusableRead& read) {
    using namespace vorn;
    const ReadStart& start = read.start;
    e.m_text_angle = 0;
    // Into a cleared document, unscaled, unmoved, unmirrored and without the isolated-point
    // step, every piece still has the boxes it was given when it was added, and the points.
    bool boxes_hold = mode != 2 && e.m_add_file == 0 && e.m_plt_rate == 1 && e.m_special_mode != kSpecialFlipYOnOpen &&
                      e.m_special_mode != kSpecialFlipXOnOpen && !e.m_auto_del_isolate;
    double near = e.m_auto_del_near ? 0.03 : 0.0003;

    auto parser = std::make_unique<HpglParser>(e, in, mode, boxes_hold ? near : 0);
    int stopped = parser->run();
    if (stopped == 0 && !in.failed()) parser->finish();
    NearCleanPieces known_clean = std::move(parser->known_clean());
    HpglSkipped skipped = std::move(parser->skipped());
    const bool finite = parser->added_all_finite();
    discard_quietly(parser);  // the working polyline is not the drawing
    const int unusable = stopped == 0 && !in.failed() ? read_unusable(e, start, finite) : 0;
    if (stopped == 2 || in.failed() || unusable) {
        // Half a drawing would be taken for the whole one: the file is refused.
        refuse_read(e, read);
        if (mode == 2) e.delete_aux_pieces();
        if (mode != 0) return in.failed() ? -1 : 1;
        if (in.failed()) open_failed_message(e, path);
        else if (unusable) unusable_message(e, unusable);
        else e.message("format error!", "格式不对");
        return in.failed() ? -1 : 1;
    }
    // A print file read beside the document is no drawing of the operator's to report on.
    if (mode != 2) {
        skipped.add_to_not_read();
        report_not_read(e.m_language);
    }
    if (stopped) return 1;
    if (mode == 2) return 0;
    e.scale_pieces(e.m_plt_rate, e.m_plt_rate, 0, 0, 0, 0, start.first_piece);
    if (e.m_pieces.empty()) {
        if (mode == 0) no_graph_message(e, path);
        return 1;
    }
    if (e.m_add_file && e.m_add_file_remain_workrect != 1) place_beside(e, start, false);
    else if (e.m_special_mode == kSpecialFlipYOnOpen) e.mirror_all_x_about_zero();
    else if (e.m_special_mode == kSpecialFlipXOnOpen) e.mirror_all_y_about_zero();
    e.map_pens_on_import();
    if (e.m_auto_del_isolate) e.del_isolated_points(0.03);
    // When the clean-up is the last change before the open edit closes, it measures the boxes
    // and extents the close would otherwise measure in a pass of its own; so does the split at
    // returns to the start, in the one walk it then shares with the clean-up.
    const bool open = e.m_pending_edit != 0 && e.m_pending_edit != kEditSelectionOnly;
    const bool last = !e.m_auto_del_near && !e.m_auto_end_line && e.m_pending_edit != 0;
    const bool one_walk = e.m_auto_del_near && !e.m_auto_end_line && open;
    if (last) e.del_near_points_measured(near, boxes_hold, &known_clean);
    else if (one_walk) e.del_near_and_split_read(near);
    else e.del_near_points(near);
    if (e.m_auto_del_near && !one_walk) e.split_at_return_to_start(0);
    if (e.m_auto_end_line) e.add_page_end_line(1);
    close_read_edit(e, last || one_walk);
    return 0;
}

}  // namespace

int Cengine::read_hpgl(const std::string& path, int mode) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&] {
        vorn::PointBudget budget(path);
        vorn::TextStream in;
        if (vorn::open_text(path, &in) != 0) {
            if (mode == 0) vorn::open_failed_message(*this, path);
            return -1;
        }
        return vorn::read_hpgl_stream(*this, in, mode, path);
    });
}

int vorn::read_hpgl_data(Cengine& e, std::string_view data, int mode) {
    TextStream in(data);
    return read_hpgl_stream(e, in, mode, "");
}

int vorn::read_hpgl_stream(Cengine& e, TextStream& in, int mode, const std::string& path) {
    if (mode != 2 && refused_utf16(e, in, mode != 0)) return 1;
    if (mode == 2) e.delete_aux_pieces();
    reset_missing_glyphs();
    RefusableRead read = keep_for_read(e, mode == 2);
    return refused_when_out_of_memory(e, &read, [&] {
        read.start = begin_read(e, mode == 2);
        return read_hpgl_body(e, in, mode, path, read);
    });
}
