// SHX font readers: the compiled shapes, unifont and big-font files and the shape source text.
// Every read is checked against the file image; a damaged font loads what stands before the damage.
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "platform/text.h"
#include "shapes/shxfont.h"

namespace {

constexpr size_t kMaxFontBytes = size_t(64) << 20;
constexpr size_t kMaxFontName = 512;   // a font name this long is taken for a broken file
constexpr size_t kMaxGlyphName = 255;  // the same for a glyph name
constexpr size_t kTableStep = 1024;    // the glyph table grows by this many slots

// A view of the file image with little-endian reads. The reads do no range check themselves, so
// has() must cover a position first, and the image must outlive the view.
class Bytes {
public:
    explicit Bytes(std::string_view d) : d_(d) {}
    size_t size() const { return d_.size(); }
    // The subtraction comes after the test of pos, so neither side can wrap as pos + n could. In
    // 40 bytes, has(38, 4) fails because only 2 are left.
    bool has(size_t pos, size_t n) const { return pos <= d_.size() && n <= d_.size() - pos; }
    uint8_t u8(size_t pos) const { return static_cast<uint8_t>(d_[pos]); }
    int u16(size_t pos) const { return u8(pos) | u8(pos + 1) << 8; }
    int s16(size_t pos) const { return static_cast<int16_t>(u16(pos)); }
    int64_t s32(size_t pos) const { return static_cast<int32_t>(static_cast<uint32_t>(u16(pos)) | u16(pos + 2) << 16); }
    const uint8_t* at(size_t pos) const { return reinterpret_cast<const uint8_t*>(d_.data()) + pos; }

private:
    std::string_view d_;
};

// A glyph goes to its direct slot (replacing an earlier one) or after the direct slots.
void add_glyph(Cshxfont& f, int code, const uint8_t* bytes, size_t n, std::string name) {
    auto g = std::make_unique<fontchrlink>();
    // The code is kept as a signed 16-bit number, so 0x8170 is stored as -32400; shx_find_char
    // casts the code it looks for in the same way.
    g->code = static_cast<int16_t>(code);
    g->bytes.assign(bytes, bytes + n);
    g->name = std::move(name);
    // A repeated code from 1 to 255 replaces the earlier glyph, but any other repeated code is
    // appended, and the lookup then finds the first one.
    if (code >= 1 && code <= 255) {
        f.glyphs[code] = std::move(g);
        return;
    }
    if (f.glyphs.size() == f.glyphs.capacity()) f.glyphs.reserve(f.glyphs.size() + kTableStep);
    f.glyphs.push_back(std::move(g));
}

// The name of n bytes at pos, up to the first zero.
std::string zero_ended(const Bytes& b, size_t pos, size_t n) {
    const uint8_t* s = b.at(pos);
    const void* z = std::memchr(s, 0, n);
    size_t len = z ? static_cast<const uint8_t*>(z) - s : n;
    return std::string(reinterpret_cast<const char*>(s), len);
}

void read_shapes(Cshxfont& f, const Bytes& b) {
    // The reads up to byte 29 need no has() because shx_load_bytes turns away data under 40 bytes.
    f.kind = b.u8(20) == '1' ? 1 : 0;
    f.name = "Shape Definition";
    f.above = 1;
    int n = b.s16(28);
    // The shape data follow an index of 4-byte entries, code and length, that starts at byte 30;
    // with 3 entries the data start at 42. No offsets are stored, so pos must move past every
    // entry, skipped ones too.
    size_t pos = 30 + 4 * static_cast<size_t>(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        size_t ix = 30 + 4 * static_cast<size_t>(i);
        if (!b.has(ix, 4)) return;
        int code = b.s16(ix);
        size_t len = b.u16(ix + 2);
        if (!b.has(pos, len)) return;
        if (code == 0) {
            if (i == 0) {
                // The font record: the name, then above, below, modes and one more byte.
                if (len < 4) return;
                // The last four bytes of the record are set aside before the name is read. With
                // len 20 the name has up to 16 bytes, and above, below and modes stand at pos +
                // 16, 17 and 18.
                std::string name = zero_ended(b, pos, len - 4);
                if (name.size() >= kMaxFontName) return;
                f.name = name;
                f.above = b.u8(pos + len - 4);
                f.below = b.u8(pos + len - 3);
                f.modes = b.u8(pos + len - 2);
            }
            pos += len;
            continue;
        }
        // A name ended by 0 or 0xFF stands before the shape codes, and k ends just past that byte.
        // Without one k reaches len, and the entry gives no glyph.
        size_t k = 0;
        while (k < len) {
            uint8_t c = b.u8(pos + k++);
            if (c == 0 || c == 0xFF) break;
        }
        size_t name_len = k > 0 && (b.u8(pos + k - 1) == 0 || b.u8(pos + k - 1) == 0xFF) ? k - 1 : k;
        if (name_len >= kMaxGlyphName) return;
        if (k < len) add_glyph(f, code, b.at(pos + k), len - k, std::string(reinterpret_cast<const char*>(b.at(pos)), name_len));
        pos += len;
    }
}

void read_unifont(Cshxfont& f, const Bytes& b) {
    f.kind = 2;
    size_t m = b.u16(29);
    // A size under 6 would make m - 6 wrap round to a huge length. The range tested reaches up to
    // the first glyph entry at 31 + m.
    if (m < 6 || !b.has(25, m + 6)) return;
    std::string name = zero_ended(b, 31, m - 6);
    if (name.size() >= kMaxFontName) return;
    f.name = name;
    // With m = 26 the name takes bytes 31 to 50, these four values bytes 51 to 54, and the glyphs
    // start at 57.
    f.above = b.u8(25 + m);
    f.below = b.u8(26 + m);
    f.modes = b.u8(27 + m);
    f.encoding = b.u8(28 + m);
    size_t pos = 31 + m;
    while (pos + 4 < b.size()) {
        int code = b.u16(pos);
        size_t g = b.u16(pos + 2);
        pos += 4;
        if (!b.has(pos, g)) return;
        const uint8_t* s = b.at(pos);
        const void* z = std::memchr(s, 0, g);
        size_t name_len = z ? static_cast<const uint8_t*>(z) - s : g;
        std::string gname;
        size_t skip = 0;
        // A zero in the last place is the end code of a shape without a name, so it must stay with
        // the glyph. For 6 bytes with a zero at index 1, the name has 1 byte and the shape the
        // last 4.
        if (z && name_len + 1 < g) {  // a zero that is not the last byte ends a name
            skip = name_len + 1;
            if (name_len >= kMaxGlyphName) return;
            gname.assign(reinterpret_cast<const char*>(s), name_len);
        }
        add_glyph(f, code, s + skip, g - skip, gname);
        pos += g;
    }
}

void read_bigfont(Cshxfont& f, const Bytes& b) {
    f.kind = 3;
    size_t s = b.u16(27);
    int r = b.s16(29);
    f.range_count = static_cast<uint8_t>(r);
    size_t nr = r > 0 ? static_cast<size_t>(r) : 0;
    if (!b.has(31, 4 * nr)) return;
    for (size_t i = 0; i < f.range_count && i < nr; ++i) {
        f.ranges.push_back(b.u8(31 + 4 * i));
        f.ranges.push_back(b.u8(33 + 4 * i));
    }
    // The index starts after all nr ranges, not just those kept in range_count, which holds only
    // the low byte of r. Two ranges put it at 31 + 8 = 39.
    size_t index = 31 + 4 * nr;
    for (size_t i = 0; i < s; ++i) {
        size_t ix = index + 8 * i;
        if (!b.has(ix, 8)) return;
        // The two code bytes stand high byte first, unlike the other numbers here: 0x81 and 0x40
        // make 0x8140.
        int b0 = b.u8(ix), b1 = b.u8(ix + 1);
        size_t n = b.u16(ix + 2);
        int64_t off = b.s32(ix + 4);
        // An entry that points outside the file ends the load, as an index past the end does.
        if (off < 0 || !b.has(static_cast<size_t>(off), n)) return;
        size_t at = static_cast<size_t>(off);
        if (i == 0) {
            std::string name = zero_ended(b, at, n);
            if (name.size() >= kMaxFontName) return;
            f.name = name;
            // The values after the name are optional, and each is read only if the entry is long
            // enough; width also needs one more byte behind it.
            size_t after = name.size() + 1;
            if (after < n) f.above = b.u8(at + after);
            if (after + 1 < n) f.below = b.u8(at + after + 1);
            if (after + 2 < n) f.modes = b.u8(at + after + 2);
            if (after + 4 < n) f.width = b.u8(at + after + 3);
        }
        if (b0 == 0 && b1 == 0) continue;
        // Zero bytes ahead of the shape are dropped. An entry of zeros alone still gives a glyph,
        // with no bytes.
        size_t k = 0;
        while (k < n && b.u8(at + k) == 0) ++k;
        add_glyph(f, b0 * 256 + b1, b.at(at + k), n - k, std::string());
    }
}

bool is_blank_line(const std::string& s) {
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// The lines of a shape text: CR dropped, LF or a zero byte ends a line, 0xFF ends the text;
// comments from ';' and parentheses removed, blank lines left out.
std::vector<std::string> text_lines(std::string_view d) {
    std::vector<std::string> lines;
    std::string cur;
    bool comment = false;
    auto flush = [&] {
        if (!is_blank_line(cur)) lines.push_back(cur);
        cur.clear();
        comment = false;
    };
    for (char ch : d) {
        auto c = static_cast<unsigned char>(ch);
        if (c == 0xFF) break;
        if (c == '\n' || c == 0) {
            flush();
            continue;
        }
        // An overlong line is split at 511 characters and goes on as the next one. The split comes
        // before the character is examined, so a ';' at that place still starts a comment.
        if (cur.size() >= 511) flush();
        if (c == '\r' || c == '(' || c == ')') continue;
        if (c == ';') comment = true;
        if (!comment) cur.push_back(ch);
    }
    // The last line may end without a line break.
    flush();
    return lines;
}

constexpr int kMaxGlyphBytes = 32767;  // what a glyph's byte count holds

bool read_text_form(Cshxfont& f, std::string_view d) {
    std::vector<std::string> lines = text_lines(d);
    size_t i = 0;
    for (; i < lines.size(); ++i) {
        // The header is the first line with two commas, and the font's name is what follows the
        // second; lines before it are passed over.
        size_t c1 = lines[i].find(',');
        size_t c2 = c1 == std::string::npos ? c1 : lines[i].find(',', c1 + 1);
        if (c2 == std::string::npos) continue;
        f.name = lines[i].substr(c2 + 1);
        while (!f.name.empty() && std::isspace(static_cast<unsigned char>(f.name.back()))) f.name.pop_back();
        ++i;
        break;
    }
    if (i < lines.size()) {
        // The line after the header gives above, below, modes, encoding and kind in that order.
        // Values it lacks become 0, and each is cut to one byte.
        const char* p = lines[i].c_str();
        uint8_t* info[5] = {&f.above, &f.below, &f.modes, &f.encoding, &f.kind};
        for (uint8_t* v : info) *v = static_cast<uint8_t>(*p ? shx_parse_value(&p) : 0);
        ++i;
    }
    fontchrlink* open = nullptr;
    size_t filled = 0;
    for (; i < lines.size(); ++i) {
        const char* p = lines[i].c_str();
        if (*p == '*') {
            // Forgetting the last glyph here makes the data lines of a skipped header go nowhere
            // instead of into the glyph before it.
            open = nullptr;
            ++p;
            while (*p == ' ' || *p == '\t') ++p;
            int code = 0;
            if (std::isdigit(static_cast<unsigned char>(*p)) || *p == '-' || *p == '+') {
                code = shx_parse_value(&p);
            } else {
                const char* e = std::strchr(p, ',');
                std::string_view word(p, e ? static_cast<size_t>(e - p) : std::strlen(p));
                while (!word.empty() && std::isspace(static_cast<unsigned char>(word.back()))) word.remove_suffix(1);
                // Only these three names are known; any other leaves the code 0, and the glyph is
                // skipped.
                if (shx_name_compare(word, "DEGREE_SIGN") == 0) code = 176;
                else if (shx_name_compare(word, "PLUS_OR_MINUS_SIGN") == 0) code = 177;
                else if (shx_name_compare(word, "DIAMETER_SYMBOL") == 0) code = 8709;
                p = e ? e + 1 : p + word.size();
                while (*p == ' ' || *p == '\t') ++p;
            }
            code &= 0xFFFF;
            if (code == 0) continue;
            int count = *p ? shx_parse_value(&p) : 0;
            // A bad count fails the whole load and shx_load_bytes empties the font, whereas the
            // compiled readers keep the glyphs read so far.
            if (count <= 0 || count > kMaxGlyphBytes) return false;
            // The glyph gets its full length in zeros first, and the data lines overwrite them.
            // Missing values thus stay 0, a code that draws nothing, and surplus ones are ignored.
            std::vector<uint8_t> zeros(static_cast<size_t>(count), 0);
            add_glyph(f, code, zeros.data(), zeros.size(), std::string());
            open = code >= 1 && code <= 255 ? f.glyphs[code].get() : f.glyphs.back().get();
            filled = 0;
            continue;
        }
        if (!open) continue;
        while (*p && filled < open->bytes.size()) {
            const char* before = p;
            // A negative value is stored as its low byte, -3 as 0xFD, which the interpreter reads
            // back as signed where it expects a move.
            open->bytes[filled++] = static_cast<uint8_t>(shx_parse_value(&p));
            if (p == before) break;
        }
    }
    return true;
}

bool starts_with(std::string_view d, std::string_view head) { return d.substr(0, head.size()) == head; }

}  // namespace

bool shx_load_bytes(Cshxfont& font, std::string_view data) {
    font.clear();
    if (data.size() < 40) return false;
    font.glyphs.reserve(256 + kTableStep);
    // The 256 empty slots must exist before any reader runs: add_glyph writes straight into them,
    // and the lookup takes index 256 as the first appended glyph.
    font.glyphs.resize(256);
    Bytes b(data);
    const std::string_view tail("\r\n\x1a", 3);
    if (starts_with(data, "AutoCAD-86 shapes 1.")) {
        read_shapes(font, b);
    } else if (starts_with(data, "AutoCAD-86 unifont 1.0") && data.substr(22, 3) == tail) {
        read_unifont(font, b);
    } else if (starts_with(data, "AutoCAD-86 bigfont 1.0") && data.substr(22, 3) == tail) {
        read_bigfont(font, b);
    } else if (!read_text_form(font, data)) {
        font.clear();
        return false;
    }
    return true;
}

bool shx_load(Cshxfont& font, const std::string& path) {
    std::string data;
    if (vorn::read_file(path, &data, kMaxFontBytes) != vorn::ReadResult::ok) {
        font.clear();
        return false;
    }
    return shx_load_bytes(font, data);
}

const fontchrlink* shx_find_char(const Cshxfont& font, uint16_t code) {
    if (code >= 1 && code <= 255) return static_cast<size_t>(code) < font.glyphs.size() ? font.glyphs[code].get() : nullptr;
    // Codes outside the direct slots are searched one by one, so a lookup takes time in proportion
    // to the appended glyphs.
    for (size_t i = 256; i < font.glyphs.size(); ++i)
        if (font.glyphs[i] && font.glyphs[i]->code == static_cast<int16_t>(code)) return font.glyphs[i].get();
    return nullptr;
}

int shx_parse_value(const char** pp) {
    const char* p = *pp;
    while (*p == ' ' || *p == '\t') ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') neg = *p++ == '-';
    int v = 0;
    // A 0 marks hexadecimal only with a hex digit behind it: 012 is 18, while a lone 0 is decimal.
    // At most four digits after the 0 are read.
    if (*p == '0' && std::isxdigit(static_cast<unsigned char>(p[1]))) {
        ++p;
        int digits = 0;
        while (digits < 4 && std::isxdigit(static_cast<unsigned char>(*p))) {
            int c = std::tolower(static_cast<unsigned char>(*p++));
            v = v * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
            ++digits;
        }
        // A minus sets the top bit of the byte, or of the 16-bit word past two digits, and does
        // not negate: -02C gives 0xAC.
        if (neg) v |= digits <= 2 ? 0x80 : 0x8000;
    } else {
        while (std::isdigit(static_cast<unsigned char>(*p)) && v < 100000000) v = v * 10 + (*p++ - '0');
        if (neg) v = -v;
    }
    while (*p && *p != ',') ++p;
    // Anything between the number and the comma is dropped, so the next call starts on the next
    // value.
    if (*p == ',') ++p;
    while (*p == ' ' || *p == '\t') ++p;
    *pp = p;
    return v;
}

int shx_name_compare(std::string_view a, std::string_view b) { return vorn::iequals(a, b) ? 0 : 1; }

// The name returned is spelt as on the disk, which matters where file names are case-sensitive. A
// folder that cannot be listed ends the loop through ec, without an exception, and gives the plain
// join.
std::string shx_font_path(const std::string& dir, std::string_view name) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (vorn::iequals(file, name)) return vorn::join_path(dir, file);
    }
    return vorn::join_path(dir, name);
}
