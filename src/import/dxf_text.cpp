// The DXF text entities TEXT and MTEXT: stroke outlines through the text generator, remarks,
// or nothing, as the import text mode says; in a block's piece and remarks or the drawing's.
// ATTRIB values are not drawn: they are named on the read's "not read" line.
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/engine.h"
#include "geometry/remark.h"
#include "import/dxf.h"
#include "import/not_read.h"
#include "platform/text.h"

namespace vorn {

namespace {

constexpr size_t kMaxTextBytes = 999;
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

void DxfReader::text(dxfblock* block, bool mtext) {
    double x = 0, y = 0, h = 0, rotation = 0, dir_x = 1, dir_y = 0;
    DxfPaint paint;
    std::string chunks, last;  // an MTEXT's group-3 chunks; the group-1 value with its line feed
    next_pair();
    for (; !eof_ && code_ != 0; next_pair()) {
        switch (code_) {
        case 10: x = num(); break;
        case 20: y = num(); break;
        case 40:
            h = num();
            if (!mtext && e_.m_special_mode == kSpecialDxfTextHalved) h /= 2;
            break;
        case 50: rotation = num(); break;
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
            if (mtext) dir_x = num();
            break;
        case 21:
            if (mtext) dir_y = num();
            break;
        default: paint_group(&paint);
        }
    }
    if (eof_) return;
    const int style = e_.m_import_text_mode;
    if (style == 1 || h <= 0.01 || pen(paint, block) < 0) return;
    double angle = rotation;
    if (mtext && std::fabs(rotation) < 3e-4) {
        double d = std::atan2(dir_y, dir_x) * 180 / kPi;
        if (std::fabs(d) > 3e-4) angle = d;
    }
    e_.m_text_height = h;
    e_.m_text_angle = angle;
    e_.m_text = decode(e_, chunks + last, utf8_, code_page_);
    // Backslash codes are MTEXT's alone; a TEXT shows its backslashes.
    if (mtext) e_.strip_mtext_codes();
    e_.m_text = percent_codes(e_.m_text);
    e_.m_text_pen = 1;
    if (style == 0) {
        Cpiece* target = block ? &block->piece : nullptr;
        // A font that fails is reported and dropped: the second call draws in the built-in font.
        if (!e_.make_text(x, y, target)) e_.make_text(x, y, target);
    } else if (style == 2) {
        Cremark r;
        r.x = x;
        r.y = y;
        r.size = e_.m_text_height;
        r.angle = e_.m_text_angle;
        r.text = e_.m_text;
        if (block) block->remarks.push_back(r);
        else e_.m_remarks.push_back(r);
    }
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
