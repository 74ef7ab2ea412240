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

// The text in GBK, cut to 999 bytes without splitting a double-byte character. A character
// that GBK lacks ("Ä") has no glyph in any font the generator loads: it goes into *lacking
// (UTF-8) instead of becoming a '?' in the cut.
std::string gbk_bytes(const std::string& utf8, std::string* lacking) {
    std::string g = vorn::utf8_to_gbk(utf8);
    if (std::count(g.begin(), g.end(), '?') != std::count(utf8.begin(), utf8.end(), '?')) {
        g.clear();
        for (size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const size_t len = std::min(utf8.size() - i, size_t(lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4));
            const std::string one = utf8.substr(i, len);
            i += len;
            std::string b = len == 1 ? one : vorn::utf8_to_gbk(one);
            // Bytes that are no UTF-8 (a GBK file read as UTF-8) are named as U+FFFD.
            if (b.find('?') != std::string::npos && one != "?")
                *lacking += vorn::code_page_to_utf8(one, "UTF-8") == one ? one : "\xEF\xBF\xBD";
            else g += b;
        }
    }
    size_t end = 0;
    while (end < g.size()) {
        size_t len = static_cast<unsigned char>(g[end]) >= 0x80 ? 2 : 1;
        if (end + len > kMaxLayoutTextBytes) break;
        end += len;
    }
    g.resize(std::min(end, g.size()));
    return g;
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

void report_missing_glyphs(int language) {
    MissingGlyphs& m = missing_glyphs();
    if (m.count == 0) return;
    const std::string& text = m.text;
    show_output_line(language >= 2 ? c_format("no font for %d characters: ", m.count) + text
                                   : c_format("%d个字符没有字体: ", m.count) + text);
    reset_missing_glyphs();
}

}  // namespace vorn

int Cengine::make_text(double x, double y, Cpiece* target) {
    m_paging_mode = 0;
    m_send_lists_ready = 0;
    if (m_text.empty()) return 0;
    std::string lacking;  // characters GBK has no code for, so no font here has them
    const std::string text = gbk_bytes(m_text, &lacking);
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
    std::string missing;  // the characters no loaded font has a glyph for, in GBK
    // False once the read's point budget is spent: a file of texts is refused as too large
    // before its strokes cost the later steps minutes.
    auto add = [&] {
        const bool room = vorn::take_points(vorn::kPointsPerTextStroke * scratch.plines.size());
        if (room && target) target->merge(scratch);
        else if (room) add_piece(scratch);
        scratch.clear();
        return room && !vorn::points_refused();
    };
    for (size_t i = 0; i < text.size();) {
        const int c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const int second = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
            i += 2;
            if (!big) {
                missing += text.substr(i - 2, 2);
                continue;
            }
            const BigFontKind& k = kBigFonts[big];
            shx_draw_char(m_big_font, scratch, m_text_pen, static_cast<uint16_t>(c + 256 * second), 0, 0, 1, 1);
            if (scratch.plines.empty()) {
                missing += text.substr(i - 2, 2);
                continue;
            }
            scratch.mirror_x(3, 0);
            scratch.move(px, py + m_big_font_offset * k.unit / 100 + k.lift);
            scratch.scale(h / k.unit, h / k.unit, 0, px, py);
            scratch.move(k.extra_x * h, k.extra_y * h);
            if (!add()) break;
            px += k.advance * h;
            continue;
        }
        ++i;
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
            scratch.move(px, py + m_ascii_font_offset * 98 / 100);
            scratch.scale(h / 98, h / 98, 0, px, py);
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

    if (!missing.empty() || !lacking.empty()) {
        vorn::MissingGlyphs& m = vorn::missing_glyphs();
        m.count += static_cast<int>(missing.size() / 2);
        for (size_t i = 0; i < lacking.size(); ++i) m.count += (static_cast<unsigned char>(lacking[i]) & 0xC0) != 0x80;
        if (m.text.size() < 200) m.text += vorn::gbk_to_utf8(missing) + lacking;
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
