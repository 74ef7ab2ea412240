// The HPGL/PLT reader: a one-pass byte parser of the pen commands, arcs, circles, corner marks
// and labels plotters and cutters are sent, with the three commands of the SPLT dialect.
// The steps shared with the other readers are in frame.cpp.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "geometry/drawing_walk.h"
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
constexpr double kMaxSweepDeg = 720;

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
            case 'A': case 'C': case 'D': case 'G': case 'L': case 'M': case 'P': case 'S': case 'T': {
                int first = c_;
                next();
                if (command(first)) return 1;
                look_at_added();
                break;
            }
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
        if (aux) {
            wl_.sp = e_.m_print_sp;
            e_.add_pline_aux(wl_);
        } else {
            size_t before = e_.m_pieces.size();
            e_.add_pline(wl_);
            if (near_ > 0) known_clean_.look(e_.m_pieces, before, near_);
        }
    }
    void add_pen_point() { wl_.add_point(px_ * kUnit, py_ * kUnit); }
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

    // Returns 1 when the reading must stop.
    int command(int first) {
        int second = c_;
        switch (first) {
        case 'P':
            if (second == 'U') return take(), cmd_pu(), 0;
            if (second == 'D') return take(), cmd_pd(), 0;
            if (second == 'A') return take(), cmd_pa(), 0;
            break;
        case 'A':
            if (second == 'A') return take(), cmd_aa(), 0;
            if (second == 'T') return take(), cmd_marks(false), 0;
            break;
        case 'C':
            if (second == 'I') return take(), cmd_ci(), 0;
            break;
        case 'T':
            if (second == 'B') return take(), cmd_marks(true), 0;
            break;
        case 'M':
            if (second == 'K' && e_.m_splt) return take(), cmd_mk(), 0;
            break;
        case 'S':
            if (second == 'P') return take(), cmd_sp(0), 0;
            if (second == '#') return take(), cmd_sp(1), 0;
            if (second == 'I') return take(), cmd_si(), 0;
            break;
        case 'D':
            if (second == 'I') return take(), cmd_di(), 0;
            if (second == 'T') {
                take();
                if (c_ >= 0) term_ = c_, next();
                return 0;
            }
            break;
        case 'L':
            if (second == 'B') return take(), cmd_lb();
            if (e_.m_splt) return skipped_.carried_out(), cmd_l(), 0;
            skipped_.passed(first, second, term_);
            return 0;  // the byte after L is a command letter of its own
        case 'G':
            if (e_.m_splt) return skipped_.carried_out(), cmd_g(), 0;
            skipped_.passed(first, second, term_);
            return 0;
        }
        skipped_.passed(first, second, term_);
        if (second >= 0) {
            pass_over();
            next();  // an unknown second letter goes with its command
        }
        return 0;
    }

    void cmd_pu() {
        if (c_ == ',' || c_ == ' ') next();
        pen_up();
        double x, y;
        if (!number(&x)) return;
        px_ = x;
        skip_blanks_commas();
        if (number(&y)) py_ = y;
    }

    void cmd_pd() {
        if (c_ == ',' || c_ == ' ') next();
        if (c_ == 'A' && in_.peek() == 'A') {
            next();
            next();
            cmd_aa();
            return;
        }
        pen_down();
        for (;;) {
            double x, y;
            if (!number(&x)) return;
            px_ = x;
            skip_blanks_commas();
            if (!number(&y)) return;
            py_ = y;
            draw_to_pen();
            if (c_ != ',' && c_ != ' ' && c_ != ';') return;
            next();
        }
    }

    void cmd_pa() {
        if (c_ == ',') next();
        double x, y;
        if (!number(&x)) return;
        px_ = x;
        next();  // exactly one byte between x and y
        if (!number(&y)) return;
        py_ = y;
        if (down_) draw_to_pen();
        while (c_ == ',' || c_ == ' ') {
            next();
            if (!number(&x)) return;
            px_ = x;
            skip_blanks_commas();
            if (!number(&y)) return;
            py_ = y;
            if (down_) draw_to_pen();
        }
    }

    void cmd_aa() {
        double cx, cy, sweep;
        if (!number(&cx)) return;
        next();
        if (!number(&cy)) return;
        next();
        if (!number(&sweep)) return;
        pen_down();
        wl_.sp = pen_;
        // Sweeps past two turns only come from damaged files; flattening them would not end.
        sweep = std::clamp(sweep, -kMaxSweepDeg, kMaxSweepDeg);
        wl_.make_arc_sweep(cx * kUnit, cy * kUnit, px_ * kUnit, py_ * kUnit, sweep * kPi / 180, &wl_clean_);
        if (wl_.points.empty()) return;  // past the point budget: the read is refused
        const Cpt& end = wl_.points.back();
        px_ = end.x * 40;
        py_ = end.y * 40;
    }

    void cmd_ci() {
        double r;
        if (!number(&r, false, true)) return;
        next();
        double x = px_ * kUnit, y = py_ * kUnit, rr = r * kUnit;
        e_.add_ellipse(pen_, x - rr, y - rr, x + rr, y + rr, 0);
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
        if (digit(c_)) pen_ = c_ - '0' + plus;
        next();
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
        else e.message("format error! ", "格式不对");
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
