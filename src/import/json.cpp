// JSON garment patterns: blocks (outline, inner lines, cut-offs, holes and their three texts)
// and top-level objects that place one block each by its texts with a matrix and a shift.
// The scanner reads one byte at a time and never steps back; keys are matched letter by
// letter wherever they stand, texts are bytes of the system code page kept as they are (a
// GBK trail byte 0x5C is no escape), and a key given twice appends to its text.
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/point_budget.h"
#include "engine/engine.h"
#include "geometry/import_blocks.h"
#include "import/cutter_label.h"
#include "import/frame.h"
#include "import/markup_scan.h"
#include "import/not_read.h"
#include "platform/text.h"

namespace {

constexpr double kMaxValue = 1e12;  // beyond any table: only a damaged file holds such numbers
constexpr int kMaxExponent = 400;   // past a double's range either way
// Every placement copies its block: a short file of many placements of one large block would
// otherwise fill the memory. No real marker holds this many vertices.
constexpr long kMaxPlacedPoints = 4000000;

bool separator(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '"'; }
bool digit(int c) { return c >= '0' && c <= '9'; }

// The garment size code of a block's size or name text: the numeric forms (2n, 2n + 1 for a
// half size) in bits 24 to 31; else, for size texts, the letter sizes of the size table.
uint32_t size_tag(const char* t, bool name_mode) {
    if (t[0] >= '1' && t[0] <= '9') {
        unsigned n = static_cast<unsigned>(t[0] - '0');
        const char* suffix = t + 1;
        if (digit(static_cast<unsigned char>(t[1]))) {
            n = 10 * n + static_cast<unsigned>(t[1] - '0');
            suffix = t + 2;
        }
        unsigned code = 0;
        if (suffix[0] == 0 || (suffix[0] == '#' && suffix[1] == 0)) code = 2 * n;
        else if (suffix[0] == 't' && suffix[1] == 0) code = 2 * n + 1;
        else if (suffix[0] == '.' && (suffix[1] == 0 || suffix[2] == 0)) code = 2 * n + 1;
        if (code != 0) return code << 24;
    }
    if (name_mode) return 0;
    return Cengine::garment_size_code(vorn::gbk_to_utf8(t));
}

class JsonReader {
public:
    JsonReader(Cengine& e, vorn::TextStream& in, int mode) : e_(e), in_(in), name_mode_(mode == 1) {}

    // What went wrong, when something did.
    const char* fault_en = nullptr;
    const char* fault_zh = nullptr;
    int objects = 0;

    void run() {
        next();
        while (c_ != -1 && !fault_en) {
            if (c_ == '{') top_object();
            else next();  // separators, brackets around the objects, anything else
        }
        if (!fault_en && objects == 0) fail("no top-level object", "没有顶层对象");
    }

private:
    Cengine& e_;
    vorn::TextStream& in_;
    bool name_mode_;
    int c_ = -1;  // the current byte, -1 at the end
    std::vector<std::unique_ptr<jsonblock>> blocks_;
    // The first block of each fabric, name and size: a placement finds it without a search.
    std::unordered_map<std::string, const jsonblock*> first_block_;

    static std::string texts_key(const char* fabric, const char* name, const char* size) {
        std::string k = fabric;
        k.push_back('\0');
        k += name;
        k.push_back('\0');
        return k += size;
    }

    // The placement of the current top-level object.
    char fabric_[kBlockNameSize] = {}, name_[kBlockNameSize] = {}, size_[kBlockNameSize] = {};
    double rxx_ = 1, rxy_ = 0, ryx_ = 0, ryy_ = 1, x_ = 0, y_ = 0;
    int pen_ = 0;
    long placed_points_ = 0;

    void next() { c_ = in_.get(); }
    void skip_separators() {
        while (separator(c_)) next();
    }
    void fail(const char* en, const char* zh) {
        if (fault_en) return;
        fault_en = en;
        fault_zh = zh;
        c_ = -1;
    }
    // The data ended where more had to come: every loop ends on this.
    bool ended() {
        if (c_ != -1) return false;
        fail("the file ends inside an object, array or text", "文件在对象、数组或文字内结束");
        return true;
    }

    // The letters of a key after its first one, an optional quote, the colon; true with the
    // value's first byte current. On a mismatch the byte that failed is current.
    bool key(const char* rest) {
        for (const char* p = rest; *p; ++p) {
            next();
            if (c_ != static_cast<unsigned char>(*p)) return false;
        }
        return key_end();
    }
    bool key_end() {
        next();
        if (c_ == '"') next();
        if (c_ != ':') return false;
        next();
        return true;
    }

    // A text after its colon: the bytes up to the next quote, appended to what dst holds, kept
    // to 999 bytes of whole characters.
    void text(char (&dst)[kBlockNameSize]) {
        if (c_ != '"') return;
        std::string t = dst;
        for (next(); c_ != '"'; next()) {
            if (ended()) return;
            if (t.size() < kBlockNameSize && c_ != 0) t.push_back(static_cast<char>(c_));
        }
        next();
        t = vorn::cut_label_bytes(t, kBlockNameSize - 1, false);
        std::memcpy(dst, t.c_str(), t.size() + 1);
    }

    double bounded(double v) {
        if (!(std::fabs(v) <= kMaxValue)) {
            fail("a number out of range", "数值超出范围");
            return 0;
        }
        return v;
    }
    // Digits as they come; past the bound they only show the file is damaged.
    double digits() {
        double v = 0;
        for (; digit(c_); next())
            if (v <= kMaxValue * 10) v = v * 10 + (c_ - '0');
        return v;
    }
    // The pen: a minus sign passed over, decimal digits.
    int integer() {
        if (c_ == '-') next();
        double v = bounded(digits());
        return v > 2147483647.0 ? 0 : static_cast<int>(v);
    }
    double plain() {
        bool negative = c_ == '-';
        if (negative) next();
        double v = digits();
        if (c_ == '.') {
            next();
            double f = 0.1;
            for (; digit(c_); next()) {
                v += (c_ - '0') * f;
                f *= 0.1;
            }
        }
        return bounded(negative ? -v : v);
    }
    // A plain number and an optional lower-case exponent.
    double with_exponent() {
        double v = plain();
        if (c_ != 'e') return v;
        next();
        bool negative = c_ == '-';
        if (negative) next();
        int x = 0;
        for (; digit(c_); next())
            if (x < kMaxExponent) x = x * 10 + (c_ - '0');
        if (v == 0) return 0;
        return bounded(v * std::pow(10.0, negative ? -x : x));
    }

    // "Flip" and "Ro..." values: passed over up to a comma or the brace that ends the object.
    void skip_value() {
        while (c_ != ',' && c_ != '}')
            if (ended()) return;
            else next();
    }

    void top_object() {
        ++objects;
        fabric_[0] = name_[0] = size_[0] = 0;
        rxx_ = 1, rxy_ = 0, ryx_ = 0, ryy_ = 1, x_ = 0, y_ = 0;
        next();
        for (;;) {
            skip_separators();
            if (ended()) return;
            switch (c_) {
            case '}':
                place();
                next();
                return;
            case 'B':
                if (key("locks")) blocks();
                break;
            case 'F':
                next();
                if (c_ == 'a') {
                    if (key("bric")) text(fabric_);
                } else if (c_ == 'l') {
                    if (key("ip")) skip_value();
                }
                break;
            case 'N':
                if (key("ame")) text(name_);
                break;
            case 'S':
                if (key("ize")) text(size_);
                break;
            case 'X':
                if (key_end()) x_ = with_exponent();
                break;
            case 'Y':
                if (key_end()) y_ = with_exponent();
                break;
            case 'R': matrix_or_skip(); break;
            default: next(); break;  // starts no key: dropped
            }
        }
    }

    void matrix_or_skip() {
        next();
        if (c_ == 'o') {
            skip_value();
            return;
        }
        skip_separators();
        if (c_ != 'x' && c_ != 'y') return;
        const bool first_x = c_ == 'x';
        next();
        skip_separators();
        if (c_ != 'x' && c_ != 'y') return;
        const bool second_x = c_ == 'x';
        if (!key_end()) return;
        double& target = first_x ? (second_x ? rxx_ : rxy_) : (second_x ? ryx_ : ryy_);
        target = with_exponent();
    }

    void blocks() {
        if (c_ != '[') return;
        next();
        for (;;) {
            skip_separators();
            if (ended()) return;
            if (c_ == ']') {
                next();
                return;
            }
            if (c_ != '{') {
                next();
                continue;
            }
            block();
            if (c_ == -1) return;
            next();
            if (c_ != ']') next();  // the byte between two blocks, normally the comma
            else {
                next();
                return;
            }
        }
    }

    // At its opening brace; returns at its closing brace, the block stored.
    void block() {
        auto b = std::make_unique<jsonblock>();
        next();
        for (;;) {
            skip_separators();
            if (ended()) return;
            bool matched = false;
            switch (c_) {
            case '}':
                first_block_.try_emplace(texts_key(b->fabric, b->name, b->size), b.get());
                blocks_.push_back(std::move(b));
                return;
            case 'F': matched = key("abric") && (text(b->fabric), true); break;
            case 'N': matched = key("ame") && (text(b->name), true); break;
            case 'S': matched = key("ize") && (text(b->size), true); break;
            case 'B': matched = key("ound") && (curve_object_value(b->bound), true); break;
            case 'I': matched = key("nnerLine") && (curve_array(b->inner_lines, false), true); break;
            case 'C': matched = key("utoff") && (curve_array(b->cutoff, false), true); break;
            case 'H': matched = key("ole") && (curve_array(b->holes, true), true); break;
            default: next(); continue;
            }
            if (!matched && c_ != '}') next();  // the byte that failed is dropped
        }
    }

    // After a value of Bound or of the arrays: the byte that follows is dropped unless it is
    // the brace that ends the block.
    void after_role() {
        if (c_ != -1 && c_ != '}') next();
    }

    void curve_object_value(Cpiece& role) {
        if (c_ != '{') return;
        pen_ = 0;
        next();
        if (c_ != '}') next();  // the byte after Bound's brace, normally the quote of a key
        curve_object(role);
        if (c_ == -1) return;
        next();
        after_role();
    }

    void curve_array(Cpiece& role, bool holes) {
        if (c_ != '[') return;
        pen_ = 0;
        next();
        for (;;) {
            skip_separators();
            if (ended()) return;
            if (c_ == ']') break;
            if (c_ != '{') {
                next();
                continue;
            }
            next();
            if (holes) hole(role);
            else curve_object(role);
            if (c_ == -1) return;
            next();
        }
        next();
        after_role();
    }

    // After its opening brace; returns at its closing brace.
    void curve_object(Cpiece& role) {
        for (;;) {
            skip_separators();
            if (ended() || c_ == '}') return;
            if (c_ == 'p') {
                // After a lone p the byte is looked at again: it may start "Curve".
                if (key("en")) pen_ = integer();
                continue;
            }
            if (c_ == 'C') {
                if (key("urve")) curve(role);
                else if (c_ != '}') next();
                continue;
            }
            next();
        }
    }

    // The numbers of a curve, pair by pair, up to its closing bracket; an odd last number is
    // a vertex at y 0. Blanks and line breaks between numbers are separators, and a byte that
    // cannot start a number is dropped, so every step takes a byte.
    void curve(Cpiece& role) {
        if (c_ != '[') return;
        next();
        Cpline pl;
        auto blanks = [this] {
            while (c_ == ' ' || c_ == '\t' || c_ == '\r' || c_ == '\n') next();
        };
        for (;;) {
            blanks();
            if (ended()) break;
            if (c_ == ']') break;
            if (!digit(c_) && c_ != '-' && c_ != '.') {
                next();
                continue;
            }
            double x = plain();
            blanks();
            if (c_ == ',') next();
            blanks();
            double y = c_ == ']' ? 0 : plain();
            blanks();
            if (c_ == ',') next();
            pl.sp = pen_;
            pl.add_pt(Cpt(x, y));
        }
        if (c_ == ']') {
            next();
            role.add_pline(pl, 1);
        }
    }

    // One hole element, after its opening brace; returns at its closing brace.
    void hole(Cpiece& role) {
        double x = 0, y = 0, r = 0;
        bool has_radius = false;
        for (;;) {
            skip_separators();
            if (ended()) return;
            bool matched = true;
            switch (c_) {
            case '}': {
                if (has_radius) add_hole(role, x, y, r);
                return;
            }
            case 'p':
                if ((matched = key("en"))) pen_ = integer();
                break;
            case 'X':
                if ((matched = key_end())) x = plain();
                break;
            case 'Y':
                if ((matched = key_end())) y = plain();
                break;
            case 'R':
                if ((matched = key("adius"))) {
                    r = plain();
                    has_radius = true;
                }
                break;
            default: next(); continue;
            }
            if (!matched && c_ != '}') next();
        }
    }

    void add_hole(Cpiece& role, double x, double y, double r) {
        Cpline pl;
        if (r > 2.5) pl.make_circle(x, y, r);
        else pl.make_ellipse_arc(x, y, r, r, r > 1.5 ? 16 : 8, 0, 0, 2 * std::numbers::pi);
        pl.sp = pen_;
        role.add_pline(pl, 1);
    }

    // The block the object's texts select, with its matrix and shift; then its label.
    void place() {
        auto found = first_block_.find(texts_key(fabric_, name_, size_));
        const jsonblock* b = found == first_block_.end() ? nullptr : found->second;
        if (!b) return;
        placed_points_ += b->bound.count_points() + b->inner_lines.count_points() + b->cutoff.count_points() +
                          b->holes.count_points();
        if (placed_points_ > kMaxPlacedPoints) {
            fail("the placements make more than 4000000 points", "放置后的点数超过4000000");
            return;
        }
        Cpiece outline(b->bound);
        if (outline.count() > 0) {
            uint32_t tag = size_tag(name_mode_ ? b->name : b->size, name_mode_);
            if (tag != 0) outline.at(0).tag = static_cast<int>(tag);
        }
        outline.calc_box(1);
        e_.m_text_angle = 0;
        e_.m_text_pen = 0;
        e_.m_text = vorn::gbk_to_utf8(name_mode_ ? b->name : b->size);
        Cpiece label;
        const double h = e_.m_text_height;
        if (!e_.m_text.empty() && outline.count() > 0) {
            e_.make_text((outline.min_x + outline.max_x) / 2 - h / 2, (outline.min_y + outline.max_y) / 2 - h / 2,
                         &label);
        } else if (!e_.m_text.empty()) {
            e_.make_text(-h / 2, -h / 2, &label);  // no outline: its empty box is about the origin
        }
        e_.m_text_pen = 1;
        add(outline);
        Cpiece inner(b->inner_lines), cutoff(b->cutoff), holes(b->holes);
        add(inner);
        add(cutoff);
        add(holes);
        add(label);
    }

    void add(Cpiece& p) {
        p.transform(rxx_, rxy_, ryx_, ryy_, x_, y_);
        e_.add_piece(p);
    }
};

}  // namespace

int Cengine::read_json(const std::string& path, int mode) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        vorn::PointBudget budget(path);
        return vorn::read_text_shown(*this, path, [&](vorn::TextStream& in) {
            return vorn::read_json_stream(*this, in, mode, path);
        });
    });
}

int vorn::read_json_data(Cengine& e, std::string_view data, int mode) {
    TextStream in(data);
    return read_json_stream(e, in, mode, "");
}

int vorn::read_json_stream(Cengine& e, TextStream& in, int mode, const std::string& path) {
    if (e.m_special_mode == kSpecialJsonSizeInName) mode = 1;
    if (refused_utf16(e, in)) return 1;
    RefusableRead read = begin_markup_read(e);
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        auto reader = std::make_unique<JsonReader>(e, in, mode);
        reader->run();
        const char* en = reader->fault_en;
        const char* zh = reader->fault_zh;
        discard_quietly(reader);  // the blocks are not the drawing
        if (in.failed() || en) {
            refuse_read(e, read);
            if (in.failed()) {
                open_failed_message(e, path);
                return -1;
            }
            data_error_message(e, en, zh);
            return 1;
        }
        if (!finish_markup_read(e, read, 1.0)) return 1;
        report_not_read(e.m_language);  // the labels' characters without a glyph
        return 0;
    });
}
