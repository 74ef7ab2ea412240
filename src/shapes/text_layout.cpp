// Text as cutting paths: GBK characters in a big SHX font, single bytes in an ASCII SHX font
// or the built-in stroke font, laid out along a line and turned about the insertion point.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/point_budget.h"
#include "platform/message.h"
#include "platform/status.h"
#include "platform/text.h"
#include "shapes/missing_glyphs.h"
#include "shapes/shxfont.h"
#include "shapes/stroke_font.h"

namespace {

constexpr size_t kMaxLayoutTextBytes = 999;

struct BigFontKind {
    const char* file;
    double unit, lift, extra_x, extra_y, advance;  // extras and advance in text heights
};
const BigFontKind kBigFonts[5] = {{nullptr, 1, 0, 0, 0, 0},
                                  {"gbcbig.shx", 91, -95.55, 0, 0, 0.725},
                                  {"HTJ_S.SHX", 100, -98, 0, 0, 1},
                                  {"HMKXHT.SHX", 120, 4.8, 0.5, -0.05, 1.2},
                                  {"HZXY.SHX", 120, -117.6, 0, -0.02, 1.2}};

struct AsciiFontKind {
    const char* file;
    double unit, gap;  // gap between characters in twentieths of the height
};
const AsciiFontKind kAsciiFonts[3] = {{nullptr, 98, 4}, {"SIMPLEX8.SHX", 21, 5.9}, {"txt.shx", 6, 6.666}};

// Where the upper-left corner of a glyph of these characters goes, per font (built-in,
// "SIMPLEX8.SHX", "txt.shx"); other characters keep theirs at 0.
struct DropClass {
    const char* chars;
    double drop[3];
};
const DropClass kDrops[] = {
    {"acegmnopqrsuvwxyz", {-32.666666666666664, -7, -2}},
    {":;=~", {-32.666666666666664, -10.5, -2}},
    {"+", {-16.333333333333332, -7, -1}},
    {"<>", {-16.333333333333332, -7, 0}},
    {"*", {-16.333333333333332, -4.2, -1}},
    {"!#%&?@0123456789", {0, -4.2, 0}},
    {"-", {-49, -15.75, -3}},
    {",.", {-81.66666666666667, -23.1, -5}},
    {"_", {-114.33333333333333, -26.25, -7}},
};

bool drop_of(int c, int font, double* drop) {
    for (const DropClass& d : kDrops)
        if (c != 0 && std::strchr(d.chars, c)) {
            *drop = d.drop[font];
            return true;
        }
    return false;
}

// One character of the text: its code for the fonts (a byte below 0x80, or GBK lead byte +
// 256 * trail byte; -1 where GBK has none, so no SHX font here has it) and the character itself
// in UTF-8, for the built-in font's further glyphs and for naming it.
struct TextChar {
    int code;
    std::string utf8;
};

size_t utf8_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The code point of one UTF-8 character; -1 when the bytes are no UTF-8 character.
int code_point_of(const std::string& utf8) {
    const auto* b = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    if (n == 1) return b[0] < 0x80 ? b[0] : -1;
    if (n < 2 || n > 4 || n != utf8_length(b[0])) return -1;
    int c = b[0] & (0x7F >> n);
    for (size_t i = 1; i < n; ++i) {
        if ((b[i] & 0xC0) != 0x80) return -1;
        c = (c << 6) | (b[i] & 0x3F);
    }
    return c;
}

// The text as characters, cut to 999 GBK bytes without splitting a character. A character
// that GBK lacks ("Ä") gets code -1 instead of becoming a '?' in the cut; bytes that are no
// UTF-8 (a GBK file read as UTF-8) are one such character, named as U+FFFD.
std::vector<TextChar> text_chars(const std::string& utf8) {
    std::vector<TextChar> out;
    const std::string g = vorn::utf8_to_gbk(utf8);
    // When the whole text converts, its GBK goes with its characters one by one.
    const bool whole = std::count(g.begin(), g.end(), '?') == std::count(utf8.begin(), utf8.end(), '?');
    size_t bytes = 0, at = 0;
    for (size_t i = 0; i < utf8.size();) {
        const size_t len = std::min(utf8.size() - i, utf8_length(static_cast<unsigned char>(utf8[i])));
        std::string one = utf8.substr(i, len);
        i += len;
        std::string b = len == 1 ? one : whole ? std::string() : vorn::utf8_to_gbk(one);
        if (whole) {
            // Code page 936 keeps a few single bytes past 0x7F (the euro sign is 0x80).
            const auto lead = static_cast<unsigned char>(at < g.size() ? g[at] : 0);
            b = g.substr(at, lead < 0x81 || lead == 0xFF ? 1 : 2);
            at += b.size();
        }
        int code = static_cast<unsigned char>(one[0]);
        if (code >= 0x80) {
            const bool pair = b.size() == 2 && b.find('?') == std::string::npos;
            code = pair ? static_cast<unsigned char>(b[0]) + 256 * static_cast<unsigned char>(b[1]) : -1;
            if (!pair && vorn::code_page_to_utf8(one, "UTF-8") != one) one = "\xEF\xBF\xBD";
        }
        bytes += code >= 0 && code < 0x80 ? 1 : 2;
        if (bytes > kMaxLayoutTextBytes) break;
        out.push_back({code, std::move(one)});
    }
    return out;
}

// Loads the holder on first use; false (after the message) when the file cannot be read or
// the table is smaller than min_slots.
bool ready_font(Cshxfont& font, const std::string& dir, const char* file, int min_slots, bool big) {
    std::string path = shx_font_path(dir, file);
    if (!font.loaded() && !shx_load(font, path)) {
        vorn::message_box(big ? path + "  error" : "asci shx  error");
        return false;
    }
    if (font.glyph_count() < min_slots) {
        vorn::message_box(big ? "shx gbk count error" : "asci shx  error");
        return false;
    }
    return true;
}

}  // namespace

namespace vorn {

MissingGlyphs& missing_glyphs() {
    static MissingGlyphs m;
    return m;
}

void reset_missing_glyphs() { missing_glyphs() = {}; }

void MissingGlyphs::add(const std::string& utf8) {
    ++count;
    constexpr size_t kNamed = 20;
    if (std::find(chars.begin(), chars.end(), utf8) != chars.end()) return;
    if (chars.size() < kNamed) chars.push_back(utf8);
    else more = true;
}

std::string MissingGlyphs::kind(int language) const {
    if (count == 0) return {};
    std::string t = language >= 2 ? "characters without a glyph:" : "个字符没有字形:";
    for (const std::string& c : chars) t += " " + c;
    if (more) t += " \u2026";
    return t;
}

void report_missing_glyphs(int language) {
    const MissingGlyphs& m = missing_glyphs();
    if (m.count == 0) return;
    show_output_line(c_format(language >= 2 ? "%d " : "%d", m.count) + m.kind(language));
    reset_missing_glyphs();
}

}  // namespace vorn

int Cengine::make_text(double x, double y, Cpiece* target) {
    m_paging_mode = 0;
    m_send_lists_ready = 0;
    if (m_text.empty()) return 0;
    const std::vector<TextChar> text = text_chars(m_text);
    const size_t first_new = target ? target->plines.size() : m_pieces.size();

    const int big = m_big_font_choice >= 1 && m_big_font_choice <= 4 ? m_big_font_choice : 0;
    if (big && !ready_font(m_big_font, m_exe_dir, kBigFonts[big].file, 3000, true)) {
        m_big_font_choice = 0;
        return 0;
    }
    const int ascii = m_ascii_font_choice == 1 || m_ascii_font_choice == 2 ? m_ascii_font_choice : 0;
    if (ascii && !ready_font(m_ascii_font, m_exe_dir, kAsciiFonts[ascii].file, 100, false)) {
        m_ascii_font_choice = 0;
        return 0;
    }

    const double h = m_text_height;
    double px = x, py = y;
    int line = 0;
    Cpiece scratch;
    // False once the read's point budget is spent: a file of texts is refused as too large
    // before its strokes cost the later steps minutes.
    auto add = [&] {
        const bool room = vorn::take_points(vorn::kPointsPerTextStroke * scratch.plines.size());
        if (room && target) target->merge(scratch);
        else if (room) add_piece(scratch);
        scratch.clear();
        return room && !vorn::points_refused();
    };
    // A glyph of the built-in font in the scratch piece, placed on the grid about the line's
    // upper-left corner: to the pen position, at the text's height.
    auto place_built_in = [&] {
        scratch.move(px, py + m_ascii_font_offset * 98 / 100);
        scratch.scale(h / 98, h / 98, 0, px, py);
    };
    for (const TextChar& ch : text) {
        const int c = ch.code;
        if (c >= 0x80 && big) {
            const BigFontKind& k = kBigFonts[big];
            shx_draw_char(m_big_font, scratch, m_text_pen, static_cast<uint16_t>(c), 0, 0, 1, 1);
            if (!scratch.plines.empty()) {
                scratch.mirror_x(3, 0);
                scratch.move(px, py + m_big_font_offset * k.unit / 100 + k.lift);
                scratch.scale(h / k.unit, h / k.unit, 0, px, py);
                scratch.move(k.extra_x * h, k.extra_y * h);
                if (!add()) break;
                px += k.advance * h;
                continue;
            }
        }
        if (c >= 0x80 || c < 0) {
            // Past ASCII, what the big font lacks the built-in font may have.
            const vorn::StrokeExtra* extra = vorn::stroke_extra(code_point_of(ch.utf8));
            if (!extra) {
                vorn::missing_glyphs().add(ch.utf8);
                continue;
            }
            scratch.AddChar(extra->code, 0, 0);
            double drop = 0;
            drop_of(extra->base, 0, &drop);
            scratch.reverse_order();
            scratch.move(-extra->left, drop - extra->top);
            place_built_in();
            px += (extra->right - extra->left) * h / 98 + kAsciiFonts[0].gap * h / 20;
            if (!add()) break;
            continue;
        }
        double drop = 0;
        const bool dropped = drop_of(c, ascii, &drop);
        if (ascii == 0) {
            if (c == '\n') {
                // Each line its own baseline below the one before.
                ++line;
                px = x;
                py = y - line * 0.9 * h * 100 / 98;
                continue;
            }
            if (c == ' ') {
                px += 6 * h / 20;
                continue;
            }
            scratch.AddChar(c, 0, 0);
            if (scratch.plines.empty()) continue;
            scratch.reverse_order();
            scratch.move_corner_to(0, dropped ? drop : 0, 1);
            place_built_in();
        } else {
            const AsciiFontKind& k = kAsciiFonts[ascii];
            shx_draw_char(m_ascii_font, scratch, m_text_pen, static_cast<uint16_t>(c), 0, 0, 1, 1);
            if (scratch.plines.empty()) continue;
            scratch.move_corner_to(0, 0, 0);
            scratch.mirror_x(3, 0);
            if (dropped) scratch.move_corner_to(0, drop, 1);
            scratch.move(px, py + m_ascii_font_offset * k.unit / 100);
            scratch.scale(h / k.unit, h / k.unit, 0, px, py);
        }
        scratch.calc_box(1);
        px += scratch.max_x - scratch.min_x + kAsciiFonts[ascii].gap * h / 20;
        if (!add()) break;
    }

    const double angle = m_text_angle * kPi / 180;
    if (target) {
        for (size_t k = first_new; k < target->plines.size(); ++k) {
            target->plines[k]->move(0, 1.2 * h);
            target->plines[k]->rotate(x, y, angle);
        }
        target->box_dirty = 1;
    } else {
        for (size_t k = first_new; k < m_pieces.size(); ++k) {
            m_pieces[k]->move(0, 1.2 * h);
            m_pieces[k]->rotate(x, y, angle);
            m_pieces[k]->box_dirty = 1;
        }
    }
    return 1;
}

int Cengine::add_size_text(double h, double dx, double dy, double placement) {
    m_paging_mode = 0;
    m_send_lists_ready = 0;
    vorn::reset_missing_glyphs();
    for (size_t k = m_pieces.size(); k-- > 0;) {
        Cpiece& p = *m_pieces[k];
        p.calc_box(1);
        char buf[80];
        std::snprintf(buf, sizeof buf, "%.0f-%.0f", p.max_x - p.min_x, p.max_y - p.min_y);
        double x = p.min_x + 0.1 * h, y = p.min_y + 1.2 * h;
        if (placement == 1 || placement == 3) x = (p.min_x + p.max_x) / 2 - std::strlen(buf) * h * 0.85 / 2;
        if (placement == 2 || placement == 3) y = (p.min_y + p.max_y) / 2 + 0.6 * h;
        m_text = buf;
        make_text(x + dx, y + dy, &p);
    }
    vorn::report_missing_glyphs(m_language);
    return 0;
}

namespace {

// The codes that take a value up to the next ";": colour (C, c), font (f, F), height (H), width
// (W), tracking (T), oblique (Q), alignment (A) and paragraph (p).
bool takes_value(char code) { return code != 0 && std::strchr("AcCfFHpQTW", code) != nullptr; }

// A stacked fraction "1/2", "1#2" or "1^2" (the caret's form may put a space before the lower
// part) as the text "1/2".
void append_stack(std::string_view body, std::string* out) {
    const size_t split = body.find_first_of("/#^");
    if (split == std::string_view::npos) {
        out->append(body);
        return;
    }
    std::string_view lower = body.substr(split + 1);
    if (body[split] == '^' && !lower.empty() && lower[0] == ' ') lower.remove_prefix(1);
    out->append(body.substr(0, split)).append("/").append(lower);
}

}  // namespace

int Cengine::strip_mtext_codes() {
    // One pass, so a text of a megabyte of codes costs its length: braces only group, toggles
    // go, a code with a value goes through its ";" and keeps the text after it; escaped
    // characters stay as characters. A code cut off by the text's end goes without taking
    // the text behind it, and an unknown one stays as written, so no letter is lost.
    const std::string& t = m_text;
    std::string out;
    out.reserve(t.size());
    size_t semi = 0;  // the first ";" at or after the code's value, found again only once passed
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '{' || c == '}') continue;
        if (c != '\\' || i + 1 >= t.size()) {
            out.push_back(c);
            continue;
        }
        const char code = t[i + 1];
        if (semi != std::string::npos && semi < i + 2) semi = t.find(';', i + 2);
        if (code == '\\' || code == '{' || code == '}') {
            out.push_back(code);
        } else if (code == 'P' || code == 'N') {  // paragraph and column breaks
            out.push_back('\n');
        } else if (code == '~') {
            out.push_back(' ');  // no break: the text is never wrapped, so a plain space
        } else if (code != 0 && std::strchr("LlOoKkX", code)) {
            // underline, overline and strike-through on and off; a dimension's line break mark
        } else if (code == 'S' && semi != std::string::npos) {
            append_stack(std::string_view(t).substr(i + 2, semi - i - 2), &out);
            i = semi - 1;
        } else if (code == 'S' || takes_value(code)) {
            if (semi != std::string::npos) i = semi - 1;
        } else {
            out.push_back(c);
            out.push_back(code);
        }
        ++i;
    }
    m_text = std::move(out);
    return 0;
}
