// The older HPGL method: the file cut into statements at ';', commands found in a statement
// by their letters and numbers taken out as substrings. Relative plotting, arcs in steps of
// one degree, circles with a point count from the chord tolerance.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "geometry/point_budget.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "import/frame.h"
#include "import/hpgl_skipped.h"
#include "import/not_read.h"
#include "platform/text.h"
#include "platform/text_stream.h"

namespace {

// Turns HPGL text into polylines and labels in a Cengine. The parser's run() passes statements to
// statement(), which splits them into a word and its parameters for command() or label(). Pen
// position, pen number and modes persist from one statement to the next, while points gather in
// wl_ until finish() hands them to the engine. The stream reader at the bottom drives this: it
// opens a refusable read, runs the parser, then either refuses the read or scales, places and
// tidies the new pieces. A number out of range stops the parse through bad_number, so that flag
// has to be looked at before the result is used.
constexpr double kOldUnit = 0.025;        // mm per plotter unit
constexpr double kOldMaxSweepDeg = 720;   // a larger sweep only comes from a damaged file
constexpr char kOldEtx = 3;

// Letters that may continue a word. The run is taken greedily, so commands written together
// without parameters come out as one word, such as PUPA or PDAA, and command() has to list those
// joined forms itself.
bool is_word_letter(char c) {
    switch (c) {
    case 'S': case 'P': case 'D': case 'U': case 'A': case 'C': case 'I': case 'R': case 'L': case 'B': return true;
    default: return false;
    }
}
// There is no plus sign and no exponent letter here: either one ends the parameter list.
bool is_param(char c) { return (c >= '0' && c <= '9') || c == ',' || c == '.' || c == ' ' || c == '-'; }

class OldHpglParser {
public:
    OldHpglParser(Cengine& e, vorn::TextStream& in) : e_(e), in_(in) {}

    // Once set it stays set: the loops in pairs(), statement() and run() stop on it, and the
    // caller refuses the whole read.
    bool bad_number = false;
    // Zero at the end makes the caller refuse the file, so words that are passed over must not be
    // counted.
    int commands = 0;  // words of the table carried out
    // The instructions of the file this method does not read that would change the drawing.
    vorn::HpglSkipped skipped{vorn::HpglSkipped::Reader::old};

    void run() {
        std::string st;
        for (;;) {
            st.clear();
            int c = in_.get();
            if (c < 0) break;
            // The end of the stream closes a statement too, so a last command without its ';' is
            // still carried out.
            while (c >= 0 && c != ';') {
                st.push_back(static_cast<char>(c));
                c = in_.get();
            }
            // A label ends at its statement's end here, as label() takes it.
            skipped.passed_text(st, c, ';');
            if (c == ';') skipped.passed(c, -1, ';');
            statement(st);
            if (bad_number) return;
        }
    }
    // The caller runs this once more after run(), so that a polyline still open at the end of the
    // file is not lost.
    void finish() { e_.add_pline(wl_); }

private:
    Cengine& e_;
    vorn::TextStream& in_;
    double px_ = 0, py_ = 0;  // plotter units
    // Set by PD, and also by an arc or a circle, which draw whatever the pen state was.
    bool down_ = false;
    bool rel_ = false;
    int pen_ = 1;
    // Tells that wl_ has more than its starting point. PU hands the polyline over only then, so a
    // PD followed by PU with no movement leaves nothing behind.
    bool run_ = false;
    // Direction of the label baseline; the starting 1, 0 gives an angle of zero.
    double run_dx_ = 1, rise_ = 0;
    Cpline wl_;

    // A number as the C library reads one; a value no plotter holds ends the reading.
    double num(std::string_view s) {
        double v = vorn::lead_double(s);
        if (!std::isfinite(v) || std::fabs(v) > 1e15) {
            bad_number = true;
            return 0;
        }
        return v;
    }

    void append_pen() {
        wl_.add_point(px_ * kOldUnit, py_ * kOldUnit);
        wl_.sp = pen_;
    }

    void statement(const std::string& st) {
        size_t at = 0;
        while (at < st.size() && !bad_number) {
            // A word can start only at one of these letters; other characters are stepped over.
            // "SP1PU0,0" gives SP with "1", then PU with "0,0".
            size_t w = st.find_first_of("PSACLD", at);
            if (w == std::string::npos) return;
            size_t we = w;
            while (we < st.size() && is_word_letter(st[we])) ++we;
            size_t pe = we;
            while (pe < st.size() && is_param(st[pe])) ++pe;
            std::string_view word(st.data() + w, we - w);
            std::string_view params(st.data() + we, pe - we);
            if (word == "LB") {
                label(std::string_view(st).substr(we));
            } else if (!command(word, params)) {
                return;  // the command ends its statement
            }
            if (pe >= st.size()) return;
            at = pe;
        }
    }

    // false when the rest of the statement is not searched.
    bool command(std::string_view w, std::string_view p) {
        // A PU or PD without parameters still acts, but gives up the rest of its statement.
        bool ends_short = p.empty();
        if (w == "PU" || w == "PUPA") {
            ++commands;
            if (w == "PUPA") rel_ = false;
            if (down_ && run_) {
                finish();
                run_ = false;
            }
            // Drops a lone starting point, so the next PD begins from the new position.
            if (!wl_.points.empty()) wl_.clear();
            down_ = false;
            pairs(p, [&](double x, double y) { move(x, y); });
            return !ends_short;
        }
        if (w == "PD" || w == "PDPA") {
            ++commands;
            if (w == "PDPA") rel_ = false;
            // The stroke needs the place where the pen came down. From 0,0 the command PD400,0
            // gives points at 0 and 10 mm.
            if (!down_) wl_.add_point(px_ * kOldUnit, py_ * kOldUnit);
            down_ = true;
            pairs(p, [&](double x, double y) {
                move(x, y);
                append_pen();
                run_ = true;
            });
            return !ends_short;
        }
        if (w == "PA") {
            ++commands;
            rel_ = false;
            pairs(p, [&](double x, double y) {
                // The position is set directly rather than through move(), as PA has just made
                // coordinates absolute.
                px_ = x;
                py_ = y;
                if (down_) {
                    append_pen();
                    run_ = true;
                }
            });
            return true;
        }
        if (w == "PR") {
            ++commands;
            // Only the mode changes here. Later PU and PD pairs are added to the position by
            // move() until PA, PUPA or PDPA switches back.
            rel_ = true;
            return true;
        }
        if (w == "AA" || w == "PDAA") return arc(p);
        if (w == "CI" || w == "PDCI") {
            if (!p.empty()) circle(p);
            return true;
        }
        if (w == "SP") {
            ++commands;
            select_pen(p);
            return true;
        }
        if (w == "SI") {
            ++commands;
            if (!p.empty() && p[0] == ',') p.remove_prefix(1);
            size_t c = p.find(',');
            double h = 0;
            // The second number is the height. With no further comma the length passed to substr
            // is huge, and substr cuts it at the end of the text.
            if (c != std::string_view::npos) h = num(p.substr(c + 1, p.find(',', c + 1) - (c + 1)));
            // SI sizes are in centimetres, so 0.27 becomes 2.7 mm.
            e_.m_text_height = h * 10;
            return true;
        }
        if (w == "DI") {
            ++commands;
            if (!p.empty() && p[0] == ',') p.remove_prefix(1);
            size_t c = p.find(',');
            run_dx_ = num(p.substr(0, c));
            rise_ = c == std::string_view::npos ? 0 : num(p.substr(c + 1, p.find(',', c + 1) - (c + 1)));
            return true;
        }
        return true;
    }

    void move(double x, double y) {
        if (rel_) {
            px_ += x;
            py_ += y;
        } else {
            px_ = x;
            py_ = y;
        }
    }

    // The pairs of a PU, PD or PA list: commas between the numbers, blanks where no comma
    // is left; an x without its y is not used.
    template <class F>
    void pairs(std::string_view p, F each) {
        if (!p.empty() && p[0] == ',') p.remove_prefix(1);
        // The separator changes to a blank once no comma is left, and stays so for the rest of the
        // list. "100 200" is read as one pair; in "100,200,300" the 300 finds no partner and is
        // dropped.
        char sep = ',';
        size_t pos = 0;
        while (pos < p.size() && !bad_number) {
            size_t xe = p.find(sep, pos);
            if (xe == std::string_view::npos && sep == ',') {
                sep = ' ';
                xe = p.find(sep, pos);
            }
            if (xe == std::string_view::npos) return;
            double x = num(p.substr(pos, xe - pos));
            size_t ye = p.find(sep, xe + 1);
            double y = num(p.substr(xe + 1, ye == std::string_view::npos ? std::string_view::npos : ye - xe - 1));
            // Checked before the callback, so a pair with an unusable number never moves the pen.
            if (bad_number) return;
            each(x, y);
            if (ye == std::string_view::npos) return;
            pos = ye + 1;
        }
    }

    bool arc(std::string_view p) {
        size_t c1 = p.find(',');
        size_t c2 = c1 == std::string_view::npos ? c1 : p.find(',', c1 + 1);
        // Centre x, centre y and sweep are all required; with fewer the arc is not drawn and the
        // statement ends.
        if (c2 == std::string_view::npos) return false;
        ++commands;
        double cx = num(p.substr(0, c1));
        double cy = num(p.substr(c1 + 1, c2 - c1 - 1));
        double sweep = num(p.substr(c2 + 1, p.find(',', c2 + 1) - (c2 + 1)));
        if (bad_number) return false;
        wl_.add_point(px_ * kOldUnit, py_ * kOldUnit);
        down_ = true;
        sweep = std::clamp(sweep, -kOldMaxSweepDeg, kOldMaxSweepDeg);
        double total = std::fabs(sweep), dir = sweep > 0 ? 1 : -1;
        // The radius vector is kept from the start of the arc, because px_ and py_ are overwritten
        // in the loop. Turning this fixed vector by the full angle keeps rounding from building
        // up.
        double sx = px_ - cx, sy = py_ - cy;
        // Counted before it is flattened, a degree a point: past the budget nothing is made.
        if (!vorn::room_for(wl_.points.size() + static_cast<size_t>(total) + 1)) return true;
        for (int k = 1;; ++k) {
            // The last step is cut to the exact sweep: 2.5 degrees gives points at 1, 2 and 2.5. A
            // sweep of zero still gives one point, at the start.
            double a = std::min<double>(k, total) * dir * kPi / 180;
            px_ = cx + sx * std::cos(a) - sy * std::sin(a);
            py_ = cy + sx * std::sin(a) + sy * std::cos(a);
            append_pen();
            if (!(k < total)) break;
        }
        run_ = true;
        finish();
        return true;
    }

    void circle(std::string_view p) {
        ++commands;
        double r = num(p.substr(0, p.find(',')));
        if (bad_number) return;
        down_ = true;
        double count = std::trunc(3.1415926535898 * r * kOldUnit / e_.m_near_dist) - 1;
        // The negated test also catches NaN, which a zero radius with a zero tolerance would give,
        // before the cast to int. A radius of 400 units is 10 mm; with a tolerance of 0.5 that is
        // 62 - 1 = 61 segments.
        int n = !(count >= 60) ? 60 : count > 720 ? 720 : static_cast<int>(count);
        double cx = px_, cy = py_;
        if (!vorn::room_for(wl_.points.size() + static_cast<size_t>(n) + 1)) return;
        for (int i = 0; i <= n; ++i) {
            double a = i * 6.2831853071796 / n;
            // The last point is written without sine and cosine so that it equals the first
            // exactly and the outline closes.
            px_ = i == n ? cx + r : cx + r * std::cos(a);
            py_ = i == n ? cy : cy + r * std::sin(a);
            append_pen();
        }
        run_ = true;
        finish();
    }

    void select_pen(std::string_view p) {
        int pen = vorn::lead_int(p);
        // Pens 0 to 8 are kept; any other number, such as 12, becomes pen 1.
        if (pen < 0 || pen > 8) pen = 1;
        pen_ = pen;
        // A pen change in the middle of a stroke splits it: the part drawn so far is handed over
        // with its old pen, and the new part starts at the same position. The comparison has to
        // come before wl_.sp is overwritten.
        if (wl_.sp != pen && down_ && run_) {
            finish();
            run_ = false;
            wl_.add_point(px_ * kOldUnit, py_ * kOldUnit);
        }
        wl_.sp = pen;
    }

    void label(std::string_view rest) {
        ++commands;
        std::string_view text = rest.substr(0, rest.find(kOldEtx));
        e_.m_text = vorn::gbk_to_utf8(text);
        // atan2 takes the rise first: DI0,1 gives 90 degrees.
        e_.m_text_angle = std::atan2(rise_, run_dx_) * 180 / 3.1415926535898;
        // In the other text modes the engine's text and angle are still set, but no text is made.
        if (e_.m_import_text_mode == 0) e_.make_text(px_ * kOldUnit, py_ * kOldUnit, nullptr);
    }
};

}  // namespace

// Returns 0 when the file was read, 1 when its content was refused and -1 when it could not be
// opened or read.
int Cengine::read_hpgl_old(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        // Lives until the lambda returns, so it spans the opening and the whole parse.
        vorn::PointBudget budget(path);
        vorn::TextStream in;
        if (vorn::open_text_shown(*this, path, &in, false) != 0) return -1;
        return vorn::read_hpgl_old_stream(*this, in, path);
    });
}

int vorn::read_hpgl_old_data(Cengine& e, std::string_view data) {
    TextStream in(data);
    return read_hpgl_old_stream(e, in, "");
}

int vorn::read_hpgl_old_stream(Cengine& e, TextStream& in, const std::string& path) {
    RefusableRead read = begin_refusable_read(e);  // no keep-area step in this method
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        const ReadStart& start = read.start;

        auto parser = std::make_unique<OldHpglParser>(e, in);
        parser->run();
        const bool bad = parser->bad_number || in.failed() || parser->commands == 0;
        const bool no_commands = parser->commands == 0;
        if (!bad) parser->finish();
        // Taken out before the parser is discarded, as the report of unread instructions is made
        // only after the read is accepted.
        vorn::HpglSkipped skipped = std::move(parser->skipped);
        discard_quietly(parser);  // the working polyline is not the drawing
        if (bad) {
            refuse_read(e, read);
            // A stream failure is reported first, since it can also be the cause of there being no
            // commands.
            if (in.failed()) open_failed_message(e, path);
            else if (no_commands) e.message("file data error\n\nno HPGL command", "文件数据错误\n\n没有HPGL命令");
            else e.message("format error!", "格式不对");
            return in.failed() ? -1 : 1;
        }
        if (refuse_non_finite(e, read)) return 1;
        skipped.add_to_not_read();
        report_not_read(e.m_language);
        e.reset_draw_state();
        // Counting from first_piece leaves the pieces that were in the drawing before this read at
        // their size.
        e.scale_pieces(e.m_plt_rate, e.m_plt_rate, 0, 0, 0, 0, start.first_piece);
        // A false result ends the read here with 0, without the pen mapping and clean-up below.
        if (!place_or_mirror(e, start)) return 0;
        e.map_pens_on_import();
        if (e.m_auto_del_isolate) e.del_isolated_points(0.03);
        // Near points are removed in either case; the option only widens the distance from 0.0003
        // to 0.03.
        e.del_near_points(e.m_auto_del_near ? 0.03 : 0.0003);
        if (e.m_auto_del_near) e.split_at_return_to_start(0);
        close_read_edit(e);
        return 0;
    });
}
