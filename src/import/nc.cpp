// The reader of NC files (G-code in millimetres) and of garment cutter files (.gbr, .ger, .cut:
// M and D codes in tenths of a millimetre, punches and piece labels). One byte scanner serves
// both; the first G0 to G3 or M14/M15 decides which grammar the file uses. A circuit board's
// RS-274X Gerber, which shares the .gbr extension, is told by its '%' parameters and refused.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "geometry/point_budget.h"
#include "engine/engine.h"
#include "geometry/arc.h"
#include "geometry/path_group.h"
#include "import/cutter_label.h"
#include "import/digits.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "platform/text.h"
#include "platform/text_stream.h"

namespace {

constexpr double kTenth = 0.1;       // mm per file unit
constexpr size_t kMaxNcLabel = 999;    // label bytes kept; the rest up to its '*' is dropped
constexpr double kMaxNcValue = 1e12;   // past any table: only a damaged file holds such numbers

enum Mode { undecided = 0, cutter = 1, gcode = 2 };

class NcParser {
public:
    NcParser(Cengine& e, vorn::TextStream& in, int dialect, int first_piece)
        : e_(e), in_(in), dialect_(dialect), first_piece_(first_piece) {}

    // Statements read, the G code that was refused after cutter statements (-1 none), and
    // whether a number was out of range (the file is then refused).
    int statements = 0;
    // G02 and G03 the parser cuts as a straight segment (by radius in absolute mode, without a
    // centre, or with one it cannot take): named, as they are not cut as written.
    int straight_arcs = 0;
    int refused_g = -1;
    bool bad_number = false;
    // A '%' block of the format (%FS), the unit (%MO) or an aperture (%AD, %AM) was met.
    bool gerber = false;
    // Paths of G-code cut before any tool word, with the pen 1 they were given.
    int untooled_paths = 0;
    uint32_t size_code = 0;

    void run() {
        next();
        while (c_ >= 0 && refused_g < 0 && !bad_number && !gerber) {
            switch (c_) {
            case 0:
                next();
                if (c_ == 0) return;
                break;
            case 'X': coordinate_word(); break;
            case 'Y': y_statement(); break;
            case 'D': d_statement(); break;
            case 'M': m_statement(); break;
            case 'H': tool_statement(false); break;
            case 'T': tool_statement(true); break;
            case 'G': g_statement(); break;
            case 'L': l_statement(); break;
            case '%': percent(); break;
            default: next();  // line feeds, blanks and bytes of no statement
            }
        }
    }
    void store() {
        if (pen_defaulted_ && mode_ == gcode && pl_.sp == 1 && pl_.count() > 1) ++untooled_paths;
        e_.add_pline(pl_);
        pl_clean_ = 0;
    }

private:
    Cengine& e_;
    vorn::TextStream& in_;
    int dialect_;
    int first_piece_;
    int c_ = -1;
    Mode mode_ = undecided;
    bool open_ = false;
    double x_ = 0, y_ = 0;    // the last values read for X and Y, tenths of a mm
    double lx_ = 0, ly_ = 0;  // the position
    int tool_ = 1;
    int tool_zero_ = 0;
    bool tool_word_ = false;      // an H or T statement with its digit was read
    bool pen_defaulted_ = false;  // G-code began without one, and its paths took pen 1
    bool inc_ = false;
    Cpline pl_;
    int pl_clean_ = 0;  // pl_'s vertices its last arc's near-point clean-up left settled
    void clear_path() {
        pl_.clear();
        pl_clean_ = 0;
    }

    // G-code is read word by word, as the language has it: blanks and tabs anywhere in a line
    // and comments, in parentheses or after ';' to the line's end, are passed over, and a letter
    // in lower case is its capital. The cutter grammar keeps its blanks ("L " begins a label)
    // and its labels' letters, so this holds in G-code mode, and in an NC file from its start.
    bool gcode_words() const { return mode_ == gcode || (mode_ == undecided && dialect_ == 0); }
    void next() {
        c_ = in_.get();
        if (gcode_words()) settle();
    }
    // Passes over blanks and comments from the current character on and takes its capital.
    void settle() {
        for (;;) {
            if (c_ == ' ' || c_ == '\t') {
                c_ = in_.get();
            } else if (c_ == '(') {
                while (c_ >= 0 && c_ != ')' && c_ != '\n') c_ = in_.get();
                if (c_ == ')') c_ = in_.get();
            } else if (c_ == ';') {
                while (c_ >= 0 && c_ != '\n') c_ = in_.get();
            } else {
                break;
            }
        }
        if (c_ >= 'a' && c_ <= 'z') c_ -= 'a' - 'A';
    }
    static bool digit(int c) { return c >= '0' && c <= '9'; }
    void skip_blanks() {
        while (c_ == ' ' || c_ == '\t') next();
    }
    void skip_comma() {
        if (c_ == ',') next();
    }
    // Up to a line feed, '*', NUL (unless nul_goes_on) or the end, which stays current.
    void pass_rest(bool nul_ends = true) {
        while (c_ >= 0 && c_ != '\n' && c_ != '*' && !(c_ == 0 && nul_ends)) next();
    }

    // An optional '-', digits, an optional fraction; scaled to tenths of a mm in G-code mode.
    // false when no digit stands here.
    bool number(double* v) {
        bool neg = false;
        if (c_ == '-') {
            neg = true;
            next();
        }
        if (!digit(c_)) return false;
        double x = 0;
        while (digit(c_)) {
            x = x * 10 + (c_ - '0');
            next();
        }
        if (c_ == '.') {
            next();
            vorn::add_fraction_digits(x, c_, [this] { next(); });
        }
        if (mode_ == gcode) x *= 10;
        if (!(x < kMaxNcValue)) {
            bad_number = true;
            c_ = -1;
            return false;
        }
        *v = neg ? -x : x;
        return true;
    }

    void add(double x, double y) { pl_.add_point(x * kTenth, y * kTenth); }
    void add_xy() { add(x_, y_); }
    void close_path() {
        if (open_) store();
        open_ = false;
    }
    void end_path_statement() {
        close_path();
        pass_rest();
    }
    // An M code that ends the path; in G-code the words after it on its line are still read
    // (the tool of "M06 T2").
    void end_m_statement() {
        close_path();
        if (!gcode_words()) pass_rest();
    }

    void begin_cutter() {
        pen_defaulted_ = false;
        if (mode_ == gcode) {
            // Only what this read added goes: an appended drawing stays.
            untooled_paths = 0;
            ++e_.m_no_edits;
            e_.free_head_lists(0);
            if (e_.piece_count() > first_piece_) e_.m_pieces.resize(static_cast<size_t>(first_piece_));
            --e_.m_no_edits;
            clear_path();
            open_ = false;
        }
        mode_ = cutter;
    }

    int hole_pen(int which) const {
        if (dialect_ == 0) return e_.m_hole_sp;
        return which == 3 ? e_.m_gbr_m43_sp : which == 4 ? e_.m_gbr_m44_sp : e_.m_gbr_m45_sp;
    }
    double hole_dia(int which) const {
        return which == 3 ? e_.m_gbr_m43_dia : which == 4 ? e_.m_gbr_m44_dia : e_.m_gbr_m45_dia;
    }
    void punch(int which) {
        clear_path();
        pl_.make_circle(x_ * kTenth, y_ * kTenth, hole_dia(which) / 2);
        pl_.sp = hole_pen(which);
        pl_.tag = static_cast<int32_t>(size_code);
        store();
    }

    void coordinate_word() {
        bool was_open = open_;
        next();
        skip_comma();
        double v;
        if (!number(&v)) return;
        ++statements;
        x_ = v;
        if (c_ == 'Y') {
            next();
            if (number(&v)) {
                y_ = v;
                if (open_ || mode_ == cutter) add_xy();
                lx_ = x_;
                ly_ = y_;
                if (c_ != 'M') return;
                // A code right after the pair: only the punches M43 to M45 are carried out.
                next();
                int d = c_;
                if (d < 0) return;
                next();
                if (d != '4' || c_ < '3' || c_ > '5') return;
                int which = c_ - '0';
                next();
                if (mode_ == cutter && !was_open) punch(which);
                return;
            }
        }
        if (mode_ == gcode) {
            if (open_) add_xy();
            lx_ = x_;
            ly_ = y_;
        }
    }

    void y_statement() {
        next();
        double v;
        if (!number(&v)) return;
        ++statements;
        y_ = v;
        if (open_) add_xy();
        lx_ = x_;
        ly_ = y_;
    }

    void d_statement() {
        next();
        if (mode_ != cutter) return;
        if (c_ == '1') {
            next();
            ++statements;
            if (!open_) {
                add_xy();
                pl_.sp = e_.m_gbr_d1_sp;
            }
            open_ = true;
        } else if (c_ == '2') {
            next();
            ++statements;
            skip_comma();
            if (open_) store();
            clear_path();
            open_ = false;
        } else if (c_ >= 0) {
            next();
        }
    }

    void m_statement() {
        next();
        if (c_ == '1') {
            next();
            int d = c_;
            if (digit(d)) next();
            ++statements;
            switch (d) {
            case '4':
                begin_cutter();
                if (!open_) {
                    add_xy();
                    pl_.sp = e_.m_gbr_m14_sp;
                    pl_.tag = static_cast<int32_t>(size_code);
                }
                open_ = true;
                return;
            case '5':
                begin_cutter();
                skip_comma();
                if (open_) store();
                open_ = false;
                return;
            case '7':
            case '8': return;
            case '9':
                pl_.tag = static_cast<int32_t>(size_code);
                pl_.sp = 4;
                store();
                pen_defaulted_ = false;
                add_xy();
                pl_.sp = e_.m_i_notch_sp;
                open_ = true;
                return;
            default: end_m_statement(); return;
            }
        }
        if (c_ == '4') {
            next();
            if (mode_ != cutter) return;
            ++statements;
            if (c_ == '3' || c_ == '4') return punch_list(c_ - '0');
            if (digit(c_)) next();
            end_path_statement();
            return;
        }
        if (digit(c_)) ++statements;
        end_m_statement();
    }

    bool list_gap() { return c_ == '*' || c_ == ' ' || c_ == '\n'; }

    // M43 or M44 with a list of coordinate pairs: one path of pen 4, or a punch at the single
    // pair that follows.
    void punch_list(int which) {
        next();
        if (!open_) {
            add_xy();
            pl_.sp = 4;
            pl_.tag = static_cast<int32_t>(size_code);
        }
        open_ = true;
        for (int i = 0; i < 2 && list_gap(); ++i) next();
        if (c_ != 'X') return;
        next();
        skip_comma();
        double v;
        if (!number(&v)) return;
        x_ = v;
        if (c_ != 'Y') return;
        next();
        if (!number(&v)) return;
        y_ = v;
        if (list_gap()) next();
        lx_ = x_;
        ly_ = y_;
        if (c_ == 'X') {
            add_xy();
            pl_.sp = 4;
            pl_.tag = static_cast<int32_t>(size_code);
            return;  // the scanner reads on from this X as a coordinate word
        }
        store();
        open_ = false;
        punch(which);
    }

    void tool_statement(bool t) {
        next();
        if (c_ < 0) return;
        if (digit(c_)) {
            tool_word_ = true;
            tool_ = c_ - '0';
            if (t && tool_ == 0) tool_zero_ = 1;
            ++statements;
        }
        next();
        if (open_ && pl_.sp != tool_) {
            store();
            add_xy();
        }
        pl_.sp = t ? tool_ + tool_zero_ : tool_;
        pen_defaulted_ = false;
    }

    void l_statement() {
        next();
        if (mode_ != cutter) return;
        if (c_ != ' ') {
            if (c_ >= 0) next();
            return;
        }
        next();
        ++statements;
        label();
    }

    // A piece label up to its '*': a size mark drawn when asked for, and the size code of the
    // paths that follow.
    void label() {
        if (open_) store();
        clear_path();
        open_ = false;
        e_.m_text.clear();
        std::string bytes;
        while (c_ >= 0 && c_ != '*') {
            // One byte beyond what is kept tells the cut where the last whole character ends.
            if (bytes.size() <= kMaxNcLabel) bytes.push_back(static_cast<char>(c_));
            next();
        }
        bool utf8 = e_.m_import_encoding == 1;
        bytes = vorn::cut_label_bytes(bytes, kMaxNcLabel, utf8);
        std::string label;
        if (e_.m_import_encoding == 0) label = vorn::gbk_to_utf8(bytes);
        else if (utf8) label = bytes;
        std::string mark;
        if (e_.m_show_nc_label && vorn::label_mark_text(label, &mark)) {
            e_.m_text = mark;
            e_.m_text_height = 15.0;
            e_.m_text_angle = 0;
            e_.m_text_pen = e_.m_text_mark_sp;
            e_.make_text(lx_ * kTenth, ly_ * kTenth, nullptr);
            e_.m_text_pen = 1;
        }
        size_code = vorn::label_size_code(label, e_.m_text);
    }

    // RS-274X opens with its extended parameters in '%' blocks; G-code's own '%' (a tape's
    // start and end) stands alone on its line.
    void percent() {
        next();
        const int a = c_, b = in_.peek();
        gerber = (a == 'F' && b == 'S') || (a == 'M' && b == 'O') || (a == 'A' && (b == 'D' || b == 'M'));
    }

    // A G code's number in any spelling: G1, G01 and G001 are one command, as exporters write
    // them. A G followed by no digit passes that character over.
    void g_statement() {
        next();
        if (c_ < 0) return;
        if (!digit(c_)) {
            next();
            return;
        }
        int code = 0;
        while (digit(c_)) {
            if (code < 1000) code = code * 10 + (c_ - '0');  // past every code there is
            next();
        }
        if (code == 90 || code == 91) {
            inc_ = code == 91;
            ++statements;
            return;
        }
        if (code > 3) return;
        if (mode_ == cutter) {
            refused_g = code;
            return;
        }
        if (mode_ != gcode && !tool_word_ && pl_.sp == 0) {
            // A single-tool exporter writes no tool word: its moves are cut with the first pen.
            pl_.sp = 1;
            pen_defaulted_ = true;
        }
        mode_ = gcode;
        settle();  // the character after the code was read in the mode before
        ++statements;
        switch (code) {
        case 0: g00(); break;
        case 1: g01(); break;
        default: arc(code == 2); break;
        }
    }

    // X (with an optional comma) and Y of a G statement, blanks between them passed over.
    void read_xy(bool* has_x, bool* has_y, double* vx, double* vy) {
        *has_x = *has_y = false;
        if (c_ == 'X') {
            next();
            skip_comma();
            *has_x = number(vx);
            skip_blanks();
        }
        if (c_ == 'Y') {
            next();
            *has_y = number(vy);
        }
    }

    // One coordinate given: the other keeps its last value, in either mode.
    void one_coordinate(bool has_x, double vx, double vy) {
        if (has_x) x_ = vx;
        else y_ = vy;
        add_xy();
        lx_ = x_;
        ly_ = y_;
    }
    void both_coordinates(double vx, double vy) {
        x_ = vx;
        y_ = vy;
        if (inc_) {
            lx_ += vx;
            ly_ += vy;
        } else {
            lx_ = vx;
            ly_ = vy;
        }
        add(lx_, ly_);
    }

    void g00() {
        if (open_) store();
        open_ = false;
        bool hx, hy;
        double vx = 0, vy = 0;
        read_xy(&hx, &hy, &vx, &vy);
        if (hx || hy) clear_path();
        if (hx && hy) both_coordinates(vx, vy);
        else if (hx || hy) one_coordinate(hx, vx, vy);
        pass_rest();
    }

    void g01() {
        bool hx, hy;
        double vx = 0, vy = 0;
        bool z = c_ == 'Z';
        read_xy(&hx, &hy, &vx, &vy);
        if (hx && hy) {
            open_ = true;
            both_coordinates(vx, vy);
        } else if (hx || hy) {
            open_ = true;
            one_coordinate(hx, vx, vy);
        } else if (z) {
            open_ = true;
            add_xy();
            lx_ = x_;
            ly_ = y_;
        }
        pass_rest(!(hx && !hy));
    }

    void arc(bool clockwise) {
        if (c_ != 'X') return;
        next();
        skip_comma();
        double vx, vy;
        if (!number(&vx)) return;
        skip_blanks();
        bool hy = false;
        if (c_ == 'Y') {
            next();
            hy = number(&vy);
        }
        if (!hy) {
            x_ = vx;
            open_ = true;
            ++straight_arcs;
            add_xy();
            lx_ = x_;
            ly_ = y_;
            pass_rest(false);
            return;
        }
        x_ = vx;
        y_ = vy;
        skip_blanks();
        if (c_ == 'Z') {
            // Engraving exporters write the depth between the end and the centre: G02 X Y Z I J.
            next();
            double z;
            number(&z);
            skip_blanks();
        }
        double r = 0, i = 0, j = 0;
        if (c_ == 'R') {
            next();
            if (number(&r)) {
                open_ = true;
                if (inc_) {
                    quarter(clockwise, r);
                } else {
                    ++straight_arcs;
                    straight_to(x_, y_);
                }
                pass_rest();
                return;
            }
        } else if (c_ == 'I') {
            next();
            bool hi = number(&i);
            skip_blanks();
            if (hi && c_ == 'J') {
                next();
                if (number(&j)) {
                    skip_blanks();
                    pass_rest(false);
                    open_ = true;
                    if (inc_) quarter(clockwise, 0);
                    else centre_arc(clockwise, i, j);
                    return;
                }
            }
        }
        pass_rest(false);
        open_ = true;
        ++straight_arcs;
        straight_to(x_, y_);
    }

    void straight_to(double x, double y) {
        add(x, y);
        lx_ = x;
        ly_ = y;
    }

    // An incremental arc is a quarter circle when the increments and the radius agree, else a
    // straight segment.
    void quarter(bool clockwise, double r) {
        double X = x_, Y = y_;
        double sx = lx_, sy = ly_;
        if (std::fabs(std::fabs(X) - std::fabs(Y)) < 0.0003 && std::fabs(std::fabs(X) - std::fabs(r)) < 0.0003) {
            double cx, cy;
            bool up = Y > 0, right = X > 0;
            if (!clockwise) {
                if (up && right) cx = sx, cy = sy + r;
                else if (up) cx = sx - r, cy = sy;
                else if (right) cx = sx + r, cy = sy;
                else cx = sx, cy = sy - r;
            } else {
                if (up && right) cx = sx + r, cy = sy;
                else if (up) cx = sx, cy = sy + r;
                else if (right) cx = sx, cy = sy - r;
                else cx = sx - r, cy = sy;
            }
            pl_.make_arc_sweep(cx * kTenth, cy * kTenth, sx * kTenth, sy * kTenth, (clockwise ? -90 : 90) * kPi / 180,
                               &pl_clean_);
        } else {
            ++straight_arcs;
            add(sx + X, sy + Y);
        }
        lx_ = sx + X;
        ly_ = sy + Y;
    }

    void centre_arc(bool clockwise, double i, double j) {
        if (std::fabs(i) > 0.03 || std::fabs(j) > 0.03) {
            double cx = lx_ + i, cy = ly_ + j;
            double a0 = vec_angle(lx_ - cx, ly_ - cy);
            double a1 = vec_angle(x_ - cx, y_ - cy);
            double r = dist(lx_, ly_, cx, cy);
            if (clockwise && a1 > a0) a1 -= 2 * kPi;
            if (!clockwise && a0 > a1) a1 += 2 * kPi;
            pl_.make_arc(cx * kTenth, cy * kTenth, r * kTenth, a0, a1, 0, &pl_clean_);
        } else {
            ++straight_arcs;
            add_xy();
        }
        lx_ = x_;
        ly_ = y_;
    }
};

}  // namespace

int Cengine::read_nc_gerber_cut(const std::string& path, int dialect, double scale) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        vorn::PointBudget budget(path);
        vorn::TextStream in;
        if (int rc = vorn::open_text_shown(*this, path, &in, true); rc != 0) return rc;
        return vorn::read_nc_stream(*this, in, dialect, scale, path);
    });
}

int vorn::read_nc_data(Cengine& e, std::string_view data, int dialect, double scale) {
    TextStream in(data);
    return read_nc_stream(e, in, dialect, scale, "");
}

int vorn::read_nc_stream(Cengine& e, TextStream& in, int dialect, double scale, const std::string& path) {
    if (refused_utf16(e, in)) return 1;
    RefusableRead read = begin_refusable_read(e);  // no keep-area step in this method
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        const ReadStart& start = read.start;
        e.m_text_angle = 0;

        auto parser = std::make_unique<NcParser>(e, in, dialect, start.first_piece);
        parser->run();
        const int refused_g = parser->refused_g;
        const bool gerber = parser->gerber && !in.failed();
        const bool bad = parser->bad_number || in.failed() || parser->statements == 0 || gerber;
        const bool empty = parser->statements == 0 && !in.failed();
        const uint32_t size_code = parser->size_code;
        const int straight_arcs = parser->straight_arcs;
        const int untooled_paths = parser->untooled_paths;
        if (refused_g < 0 && !bad) parser->store();
        discard_quietly(parser);  // the current path is not the drawing
        if (refused_g >= 0 || bad) {
            refuse_read(e, read);
            if (in.failed()) {
                open_failed_message(e, path);
                return -1;
            }
            if (refused_g == 0) e.message("NC type 2 error", "NC type 2 error,G00之前出现过M14 M15");
            else if (refused_g == 1) e.message("NC type 2 error", "NC type 2 error,G01之前出现过M14 M15");
            else if (refused_g > 1) e.message("NC type 2 error", "NC type 2 error");
            else if (gerber)
                data_error_message(e,
                                   "an RS-274X Gerber file (a circuit board's photoplot: %FS, %MO, apertures) is not "
                                   "a cutter file",
                                   "RS-274X Gerber文件 (电路板光绘: %FS, %MO, 光圈) 不是切割文件");
            else if (empty) data_error_message(e, "no statement of an NC or cutter file", "没有NC或切割文件的语句");
            else data_error_message(e, "a number out of range", "数值超出范围");
            return refused_g >= 0 ? -2 : 1;
        }
        if (refuse_non_finite(e, read)) return 1;
        if (untooled_paths > 0) note_read("no tool word (T or H): cut with pen 1", "没有刀具指令 (T或H): 用笔1切割");
        if (straight_arcs > 0)
            not_read().add("G02/G03 arcs cut as straight segments", "G02/G03圆弧按直线切割", straight_arcs);
        report_not_read(e.m_language);  // the label marks' characters without a glyph
        if (std::fabs(scale - 1) > 1e-7) e.scale_pieces(scale, scale, 0, 0, 0, 0, start.first_piece);
        else if (dialect == 1) e.scale_pieces(e.m_gbr_line_scale, e.m_gbr_line_scale, 0, 0, 0, 0, start.first_piece);
        e.scale_pieces(e.m_plt_rate, e.m_plt_rate, 0, 0, 0, 0, start.first_piece);
        if (!place_or_mirror(e, start)) return 0;
        e.map_pens_on_import();
        if (e.m_auto_del_isolate) e.del_isolated_points(0.03);
        e.del_near_points(e.m_auto_del_near ? 0.03 : 0.0003);
        if (e.m_auto_end_line) e.add_page_end_line(1);
        if (size_code != 0) e.m_fill_closed_outer = 1;
        close_read_edit(e);
        return 0;
    });
}
