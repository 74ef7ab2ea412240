// The DXF text entities TEXT and MTEXT: stroke outlines through the text generator, remarks,
// or nothing, as the import text mode says; in a block's piece and remarks or the drawing's.
// ATTRIB values are not drawn: they are named on the read's "not read" line.
#include <cctype>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/engine.h"
#include "geometry/point_budget.h"
#include "geometry/remark.h"
#include "import/dxf.h"
#include "import/not_read.h"
#include "platform/text.h"

namespace vorn {

namespace {

constexpr size_t kMaxTextBytes = 999;
constexpr double kMinCap = 0.05;  // of the font's height: the stroke font's H is 0.735 of it
constexpr size_t kMaxMtextBytes = size_t(1) << 20;

int hex_value(std::string_view h) {
    int v = 0;
    for (char c : h) {
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

void append_utf8(std::string* out, int cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | cp >> 6));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | cp >> 12));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The code pages of \M+n escapes: n 1 to 5.
const char* const kEscapePages[] = {"CP932", "CP950", "CP949", "JOHAB", "GBK"};

// Writers that cannot put a character in the file's code page escape it: \U+XXXX its
// Unicode number, \M+nXXXX its two bytes in the CJK code page n. Both become the character;
// a doubled backslash stays as it is for the MTEXT codes.
std::string unescaped(const std::string& t) {
    if (t.find('\\') == std::string::npos) return t;
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\\' || i + 1 >= t.size()) {
            out.push_back(t[i]);
            continue;
        }
        std::string_view rest = std::string_view(t).substr(i + 1);
        if (rest.substr(0, 2) == "U+" && rest.size() >= 6) {
            int cp = hex_value(rest.substr(2, 4));
            if (cp > 0 && (cp < 0xD800 || cp > 0xDFFF)) {
                append_utf8(&out, cp);
                i += 6;
                continue;
            }
        } else if (rest.substr(0, 2) == "M+" && rest.size() >= 7 && rest[2] >= '1' && rest[2] <= '5') {
            int v = hex_value(rest.substr(3, 4));
            if (v > 0) {
                const char bytes[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
                std::string c = code_page_to_utf8(std::string_view(bytes, 2), kEscapePages[rest[2] - '1']);
                if (!c.empty() && c.find('?') == std::string::npos) {
                    out += c;
                    i += 7;
                    continue;
                }
            }
        } else if (rest[0] == '\\') {
            out += "\\\\";
            ++i;
            continue;
        }
        out.push_back(t[i]);
    }
    return out;
}

// The control codes of TEXT (and of MTEXT after its own): %%c, %%d and %%p the diameter, degree
// and plus-minus signs, %%u and %%o the underline and overline toggles (not drawn), %%% a
// percent sign and %%nnn the character of that number. Any other %% stays as written.
std::string percent_codes(const std::string& t) {
    if (t.find("%%") == std::string::npos) return t;
    std::string out;
    out.reserve(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '%' || i + 2 >= t.size() || t[i + 1] != '%') {
            out.push_back(t[i]);
            continue;
        }
        const char k = static_cast<char>(std::tolower(static_cast<unsigned char>(t[i + 2])));
        size_t digits = 0;
        int number = 0;
        while (digits < 3 && i + 2 + digits < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 2 + digits])))
            number = number * 10 + (t[i + 2 + digits++] - '0');
        if (k == 'c') out += "\u2300";
        else if (k == 'd') out += "\u00b0";
        else if (k == 'p') out += "\u00b1";
        else if (k == '%') out.push_back('%');
        else if (digits > 0 && number >= 32) append_utf8(&out, number);  // no control character
        else if (k != 'u' && k != 'o') {
            out.push_back(t[i]);
            continue;
        }
        i += 2 + (digits > 0 ? digits - 1 : 0);
    }
    return out;
}

// The MTEXT codes that would change the letters' size, spacing, slant or place (\H, \W, \T,
// \Q, \A, \p), which the strokes do not follow; an escaped backslash starts none.
int shaping_codes(const std::string& t) {
    int n = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '\\') continue;
        if (t[i + 1] != 0 && std::strchr("HWTQAp", t[i + 1])) ++n;
        ++i;  // the code's letter, or the escaped character
    }
    return n;
}

// Whether the stroke font stands in for a font file a style or an MTEXT switch names: for any
// but none and "txt", the plain one-stroke font CAD sets its texts in unless told, whose like
// the stroke font is.
bool font_stood_in(std::string_view file) {
    file = file.substr(0, file.find_last_not_of(' ') + 1);
    if (size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) file.remove_prefix(slash + 1);
    if (file.size() > 4 && iequals(file.substr(file.size() - 4), ".shx")) file.remove_suffix(4);
    return !file.empty() && !iequals(file, "txt");
}

// A style's name as styles are looked up: DXF names are the same in any case.
std::string style_key(std::string_view name) {
    std::string key(name);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Whether an MTEXT's font switches (\f a font family, \F a font file, up to "|" or ";") name a
// font the stroke font stands in for; an escaped backslash starts none.
bool font_switch_stood_in(const std::string& t) {
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != '\\') continue;
        if (t[i + 1] == 'f' || t[i + 1] == 'F') {
            const size_t end = t.find_first_of("|;", i + 2);
            if (font_stood_in(std::string_view(t).substr(i + 2, end == std::string::npos ? end : end - i - 2))) return true;
        }
        ++i;  // the code's letter, or the escaped character
    }
    return false;
}

const NotReadKind kFontStoodIn{"texts drawn in the stroke font in place of their own font", "个文字以笔画字体代替其自身字体绘制"};

bool valid_utf8(const std::string& bytes) {
    const std::string back = code_page_to_utf8(bytes, "UTF-8");
    return back == bytes;
}

// The entity's bytes in UTF-8: files of version AC1021 on hold UTF-8 by their format; older
// ones are in their $DWGCODEPAGE when that names another page than the system's, else in the
// import encoding: 0 the system code page (GBK), 1 UTF-8; any other encoding gives no text.
std::string decode(const Cengine& e, const std::string& bytes, bool utf8, const std::string& code_page) {
    if (utf8) return unescaped(bytes);
    if (e.m_import_encoding != 0 && e.m_import_encoding != 1) return {};
    // A file that says one page but holds UTF-8, read with the UTF-8 setting, stays as it was.
    if (!code_page.empty() && !(e.m_import_encoding == 1 && valid_utf8(bytes)))
        return unescaped(code_page_to_utf8(bytes, code_page.c_str()));
    return unescaped(e.m_import_encoding == 0 ? gbk_to_utf8(bytes) : bytes);
}

}  // namespace

std::string dxf_code_page(std::string_view name) {
    std::string n(name.substr(0, name.find_last_not_of(' ') + 1));
    for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n.rfind("ANSI_", 0) != 0) return {};
    const std::string page = n.substr(5);
    if (page == "936") return {};  // the system code page: the encoding setting decides
    static const char* const kPages[] = {"874", "932", "949", "950", "1250", "1251", "1252", "1253",
                                         "1254", "1255", "1256", "1257", "1258"};
    for (const char* p : kPages)
        if (page == p) return std::string("CP") + p;
    if (page == "1361") return "JOHAB";
    return {};
}

namespace {

// The lines of a text's box a justification may put on its point.
enum class TextLine { baseline, bottom, middle, top, box_middle };

}  // namespace

// The polylines a text drew since the marks, in the block's piece or as the drawing's pieces.
struct DxfReader::TextDrawn {
    DxfBlock* block;
    size_t first;  // the first new pline of the block, or the first new piece of the drawing
    size_t mark(const Cengine& e) const { return block ? block->piece.plines.size() : e.m_pieces.size(); }
    template <class F>
    void each(Cengine& e, size_t from, size_t to, F f) const {
        for (size_t k = from; k < to; ++k) {
            if (block) f(*block->piece.plines[k]);
            else
                for (auto& pl : e.m_pieces[k]->plines) f(*pl);
        }
    }
    template <class F>
    void each(Cengine& e, size_t from, F f) const {
        each(e, from, mark(e), f);
    }
};

// m_text at height h, upright at the origin; the ink it drew (empty when nothing).
DxfInk DxfReader::draw_upright(const TextDrawn& d, double h) {
    const size_t from = d.mark(e_);
    const double height = e_.m_text_height, angle = e_.m_text_angle;
    e_.m_text_height = h;
    e_.m_text_angle = 0;
    Cpiece* target = d.block ? &d.block->piece : nullptr;
    // A font that fails is reported and dropped: the second call draws in the built-in font.
    if (!e_.make_text(0, 0, target)) e_.make_text(0, 0, target);
    e_.m_text_height = height;
    e_.m_text_angle = angle;
    DxfInk ink;
    d.each(e_, from, [&](Cpline& pl) { ink.add(pl); });
    return ink;
}

// The lines of the font the texts are drawn in, at height 1: its baseline and cap height from
// an H, its descent from a g, and the advance of a blank between two words. Measured once a
// read, in a piece of its own. A DXF text's height is its capitals' (CAD draws an H that tall),
// so the texts are drawn at their height over the cap height measured here.
const DxfTextMetrics& DxfReader::text_metrics() {
    if (metrics_.measured) return metrics_;
    const std::string text = e_.m_text;
    DxfBlock scratch;
    const TextDrawn d{&scratch, 0};
    auto ink = [&](const char* t) {
        scratch.piece.clear();
        e_.m_text = t;
        return draw_upright(d, 1);
    };
    const DxfInk h = ink("H"), g = ink("g"), two = ink("H H");
    e_.m_text = text;
    // A font whose H is no taller than a stroke's rounding draws its texts at their height.
    if (!h.empty() && h.y1 - h.y0 > kMinCap) {
        metrics_.base = h.y0;
        metrics_.cap = h.y1 - h.y0;
        metrics_.descent = g.empty() ? 0 : std::max(0.0, h.y0 - g.y0);
        metrics_.blank = std::max(0.0, two.width() - 2 * h.width());
    }
    metrics_.measured = true;
    return metrics_;
}

namespace {

// The height in the text's frame of a line of its box whose baseline is at base.
double line_y(const DxfTextMetrics& m, double h, double base, TextLine line, double bottom) {
    switch (line) {
    case TextLine::baseline: return base;
    case TextLine::bottom: return bottom;
    case TextLine::middle: return base + m.cap * h / 2;
    case TextLine::top: return base + m.cap * h;
    case TextLine::box_middle: return (bottom + base + m.cap * h) / 2;
    }
    return base;
}

}  // namespace

// A TEXT: its box put where its justification says, from the first alignment point (left on
// the baseline), the second, or between the two (aligned and fit stretch it).
void DxfReader::place_text(const TextDrawn& d, const DxfText& t) {
    const DxfTextMetrics& m = text_metrics();
    const double h = t.height / m.cap;
    const size_t from = d.mark(e_);
    const DxfInk ink = draw_upright(d, h);
    if (ink.empty()) return;
    const double base = m.base * h;
    int halign = t.halign, valign = t.valign;
    if (halign < 0 || halign > 5) halign = 0;
    if (valign < 0 || valign > 3) valign = 0;
    const bool stretched = halign == 3 || halign == 5;
    // Left on the baseline is the first alignment point; every other justification the second.
    double px = t.x, py = t.y, angle = t.rotation * kPi / 180, kx = t.width, ky = 1;
    double rx = ink.x0, share = 0;
    TextLine line = static_cast<TextLine>(valign);
    if (halign == 1 || halign == 4) share = 0.5;
    if (halign == 2) share = 1;
    if (halign == 4) line = TextLine::box_middle;
    if (stretched) {
        line = TextLine::baseline;
        const double dx = t.x2 - t.x, dy = t.y2 - t.y, len = std::hypot(dx, dy);
        if (len > 1e-9 && ink.width() > 1e-9) {
            angle = std::atan2(dy, dx);
            kx = len / ink.width();
            // Aligned keeps the letters' proportions; fit keeps the height.
            ky = halign == 3 ? kx / t.width : 1;
        }
    } else if (halign != 0 || valign != 0) {
        px = t.x2, py = t.y2;
    }
    rx = ink.x0 + share * ink.width();
    const double ry = line_y(m, h, base, line, base - m.descent * h);
    const double mx = t.mirror_x ? -1 : 1, my = t.mirror_y ? -1 : 1;
    const PlaneMap slant{1, 0, std::tan(t.oblique * kPi / 180), 1, 0, 0};
    const PlaneMap place = plane_.after(moved_by(px, py))
                               .after(turned_by(angle))
                               .after(scaled_by(mx * kx, my * ky))
                               .after(moved_by(-rx, -ry))
                               .after(moved_by(0, base))
                               .after(slant)
                               .after(moved_by(0, -base));
    d.each(e_, from, [&](Cpline& pl) { map_pline(pl, place); });
}

// An MTEXT: its lines laid out as the box of its reference width (or of its widest line)
// wraps them, each line set in the box as its attachment says, and the box's attachment point
// put on the insertion point, along the text's direction.
void DxfReader::place_mtext(const TextDrawn& d, const DxfText& t, const std::string& text) {
    const DxfTextMetrics& m = text_metrics();
    const double h = t.height / m.cap;
    const double blank = m.blank * h, pitch = 5.0 / 3 * t.height * (t.spacing > 0 ? t.spacing : 1);
    struct Word {
        size_t from, to;  // its polylines (block) or pieces (drawing)
        DxfInk ink;
    };
    struct Line {
        std::vector<Word> words;
        double width = 0;
    };
    std::vector<Line> lines;
    const std::string saved = e_.m_text;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view para = std::string_view(text).substr(start, end - start);
        lines.emplace_back();
        size_t w0 = 0;
        double x = 0;  // where the next word starts on the current line
        while (w0 <= para.size()) {
            size_t w1 = para.find(' ', w0);
            if (w1 == std::string_view::npos) w1 = para.size();
            Word w{d.mark(e_), 0, {}};
            if (w1 > w0) {
                e_.m_text.assign(para.substr(w0, w1 - w0));
                w.ink = draw_upright(d, h);
                if (points_refused()) return;
            }
            w.to = d.mark(e_);
            Line* l = &lines.back();
            // A word that would pass the reference width starts the next line.
            if (t.width_ref > 0 && !l->words.empty() && x + w.ink.width() > t.width_ref + 1e-9) {
                lines.emplace_back();
                l = &lines.back();
                x = 0;
            }
            // The word's ink starts where the line has got to.
            const double dx = x - (w.ink.empty() ? 0 : w.ink.x0);
            d.each(e_, w.from, w.to, [&](Cpline& pl) { pl.move(dx, 0); });
            if (!w.ink.empty()) l->width = x + w.ink.width();
            l->words.push_back(w);
            x += w.ink.width() + blank;
            w0 = w1 + 1;
        }
        start = end + 1;
    }
    e_.m_text = saved;
    while (lines.size() > 1 && lines.back().width == 0) lines.pop_back();  // the value's own line end
    const int attach = t.attach >= 1 && t.attach <= 9 ? t.attach : 1;
    const double share = ((attach - 1) % 3) / 2.0;
    double box_w = t.width_ref;
    if (!(box_w > 0))
        for (const Line& l : lines) box_w = std::max(box_w, l.width);
    // The first line's cap top is the box's top; its bottom is the last line's baseline.
    const double top = 0, base0 = -m.cap * h, bottom = base0 - pitch * static_cast<double>(lines.size() - 1);
    const double ry = attach <= 3 ? top : attach <= 6 ? (top + bottom) / 2 : bottom;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const double dx = share * (box_w - l.width), dy = base0 - pitch * static_cast<double>(i) - m.base * h;
        if (!l.words.empty())
            d.each(e_, l.words.front().from, l.words.back().to, [&](Cpline& pl) { pl.move(dx, dy); });
    }
    const PlaneMap place = t.frame.after(moved_by(-share * box_w, -ry));
    d.each(e_, d.first, [&](Cpline& pl) { map_pline(pl, place); });
}

// A STYLE entry: its name (2) and the font file (3) its texts are set in.
void DxfPairs::read_style() {
    std::string name, font;
    for (next_pair(); !eof_ && code_ != 0; next_pair()) {
        if (code_ == 2 && name.empty()) name = style_key(value_);
        else if (code_ == 3) font = value_;
    }
    if (!eof_ && !name.empty()) styles_.try_emplace(std::move(name), font_stood_in(font));
}

void DxfReader::text(DxfBlock* block, bool mtext) {
    DxfText t;
    DxfPaint paint;
    std::string style_name = "STANDARD";  // a text without group 7
    bool second = false, direction = false, rotated = false;
    std::string chunks, last;  // an MTEXT's group-3 chunks; the group-1 value with its line feed
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: t.x = num(); break;
        case 20: t.y = num(); break;
        case 30: t.plane.z = num(); break;
        case 40:
            t.height = num();
            if (!mtext && e_.m_special_mode == kSpecialDxfTextHalved) t.height /= 2;
            break;
        case 50:
            t.rotation = num();
            rotated = true;
            break;
        case 51:
            if (!mtext) t.oblique = num();
            break;
        case 1:
            // A text is drawn to its first 999 bytes: a longer value is cut as it is read, not
            // copied whole through every step. An MTEXT's codes come out first, from up to 1 MiB.
            last.assign(value_.substr(0, mtext ? kMaxMtextBytes : kMaxTextBytes));
            last.push_back('\n');
            break;
        case 3:
            // A long text comes in chunks before its last part; they are kept in order.
            if (mtext && chunks.size() < kMaxMtextBytes) chunks.append(value_.substr(0, kMaxMtextBytes - chunks.size()));
            break;
        case 11:
            (mtext ? t.dir_x : t.x2) = num();
            second = direction = true;
            break;
        case 21:
            (mtext ? t.dir_y : t.y2) = num();
            second = direction = true;
            break;
        case 31:
            if (mtext) t.dir_z = num();
            break;
        case 41: (mtext ? t.width_ref : t.width) = num(); break;
        case 44:
            if (mtext) t.spacing = num();
            break;
        case 71:
            if (mtext) {
                t.attach = inum();
            } else {
                t.mirror_x = (inum() & 2) != 0;
                t.mirror_y = (inum() & 4) != 0;
            }
            break;
        case 72:
            if (!mtext) t.halign = inum();
            break;
        case 73:
            if (!mtext) t.valign = inum();
            break;
        case 7: style_name = style_key(value_); break;
        default:
            if (!plane_group(&t.plane)) paint_group(&paint);
        }
    }
    if (eof_) return;
    const int style = e_.m_import_text_mode;
    const bool drawn = style == 0 || style == 2;  // as outlines or remarks
    if (style == 1 || (drawn && !shown(paint)) || t.height <= 0.01 || pen(paint, block) < 0) return;
    if (!second) t.x2 = t.x, t.y2 = t.y;
    if (!(std::fabs(t.width) > 1e-9)) t.width = 1;
    double angle = t.rotation;
    if (mtext && std::fabs(t.rotation) < 3e-4) {
        double d = std::atan2(t.dir_y, t.dir_x) * 180 / kPi;
        if (std::fabs(d) > 3e-4) angle = d;
    }
    e_.m_text_height = t.height;
    e_.m_text_angle = angle;
    e_.m_text = decode(e_, chunks + last, utf8_, code_page_);
    // Backslash codes are MTEXT's alone; a TEXT shows its backslashes.
    if (mtext && style == 0) {
        if (int n = shaping_codes(e_.m_text); n > 0)
            skipped().add("MTEXT formatting codes not applied (height, width, spacing, slant, alignment, indent)",
                          "MTEXT格式代码未应用 (高度, 宽度, 间距, 倾斜, 对齐, 缩进)", n);
    }
    if (style == 0) {
        const auto st = styles_.find(style_name);
        if ((st != styles_.end() && st->second) || (mtext && font_switch_stood_in(e_.m_text)))
            skipped().add(kFontStoodIn.en, kFontStoodIn.zh);
    }
    if (mtext) e_.strip_mtext_codes();
    e_.m_text = percent_codes(e_.m_text);
    e_.m_text_pen = 1;
    // A TEXT's points are in its plane; an MTEXT's insertion point and direction are the
    // world's, its plane turning the lines' up.
    plane_ = plane_map(t.plane);
    double wx = t.x, wy = t.y;
    if (mtext) t.frame = mtext_frame(t, direction, rotated);
    if (style == 0) {
        TextDrawn d{block, block ? block->piece.plines.size() : e_.m_pieces.size()};
        std::string text = e_.m_text;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (mtext) {
            place_mtext(d, t, text);
        } else {
            e_.m_text = text;
            place_text(d, t);
        }
        e_.m_text = text;
        if (block) block->piece.box_dirty = 1;
        else
            for (size_t k = d.first; k < e_.m_pieces.size(); ++k) e_.m_pieces[k]->calc_box(1);
    } else if (style == 2) {
        Cremark r;
        if (!mtext) plane_.apply(wx, wy);
        r.x = wx;
        r.y = wy;
        r.size = e_.m_text_height;
        r.angle = e_.m_text_angle;
        r.text = e_.m_text;
        if (block) block->remarks.push_back(r);
        else e_.m_remarks.push_back(r);
    }
}

// The MTEXT's frame: x along its direction (given, or its rotation in its plane, else the
// world's x), y the plane's normal crossed with it, the origin its insertion point.
PlaneMap DxfReader::mtext_frame(const DxfText& t, bool direction, bool rotated) const {
    double n[3] = {t.plane.nx, t.plane.ny, t.plane.nz};
    double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(nl > 0) || !std::isfinite(nl)) n[0] = n[1] = 0, n[2] = nl = 1;
    for (double& c : n) c /= nl;
    double u[3];
    if (direction && std::fabs(t.rotation) < 3e-4) {
        u[0] = t.dir_x, u[1] = t.dir_y, u[2] = t.dir_z;
    } else if (!rotated) {
        u[0] = 1, u[1] = u[2] = 0;
    } else {
        // The rotation turns the plane's own x axis, the first column of its map (whose z
        // part the map leaves out: the axis lies in the plane, normal to n).
        const double r = t.rotation * kPi / 180, co = std::cos(r), si = std::sin(r);
        const PlaneMap& a = plane_;
        u[0] = a.a * co + a.c * si, u[1] = a.b * co + a.d * si;
        u[2] = std::fabs(n[2]) > 1e-12 ? -(n[0] * u[0] + n[1] * u[1]) / n[2] : 0;
    }
    double ul = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    if (!(ul > 0) || !std::isfinite(ul)) u[0] = 1, u[1] = u[2] = 0, ul = 1;
    for (double& c : u) c /= ul;
    const double vx = n[1] * u[2] - n[2] * u[1], vy = n[2] * u[0] - n[0] * u[2];
    return {u[0], u[1], vx, vy, t.x, t.y};
}

// Only what would have shown is named: an invisible attribute (flag 1), an empty value, or
// any when the text mode draws no texts, loses nothing. Its colour is not looked at, so the
// pens of the entities after it are numbered as without it. An ATTDEF standing in the drawing
// shows its tag.
void DxfPairs::attrib(bool definition) {
    bool invisible = false, empty = true;
    const int shown = definition ? 2 : 1;
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        if (code_ == 70) invisible = (inum() & 1) != 0;
        else if (code_ == shown) empty = value_.find_first_not_of(' ') == std::string_view::npos;
    }
    const int style = e_.m_import_text_mode;
    if (eof_ || invisible || empty || (style != 0 && style != 2)) return;
    if (definition) skipped().add("ATTDEF", "ATTDEF");
    else skipped().add("ATTRIB", "ATTRIB");
}

}  // namespace vorn
