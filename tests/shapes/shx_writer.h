// Test-side SHX writer: one glyph list written as each of the four compiled forms and as a
// shape source text, so the readers can be checked against each other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace shxw {

// No writer adds an end code, so bytes must already carry its closing 0, as in {1, 8, 2, 4, 2, 0}.
// An empty name is still written as one zero byte in the compiled forms.
struct Glyph {
    int code;
    std::string name;
    std::vector<uint8_t> bytes;
};

struct Font {
    std::string name = "Demo";
    // The compiled forms store these as single bytes, so values above 255 lose their high bits.
    // Only unifont and text write encoding, and only text writes kind.
    int above = 21, below = 7, modes = 2, encoding = 0, kind = 0;
    bool record = true;  // the compiled shapes form may go without a font record
    std::vector<Glyph> glyphs;
};

enum class Form { shapes10, shapes11, unifont, bigfont, text };

// Low byte first, and bits above the sixteenth are dropped: 0xD0D6 becomes D6 D0.
inline void put16(std::string& s, int v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void put32(std::string& s, int64_t v) {
    put16(s, static_cast<int>(v & 0xFFFF));
    put16(s, static_cast<int>((v >> 16) & 0xFFFF));
}
inline std::string raw(const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); }
// The explicit length matters: a plain "\0" literal would append nothing.
inline std::string zname(const std::string& n) { return n + std::string(1, '\0'); }

inline std::string shapes(const Font& f, bool v11) {
    std::string s = v11 ? "AutoCAD-86 shapes 1.1\r\n\x1a" : "AutoCAD-86 shapes 1.0\r\n\x1a";
    std::vector<std::pair<int, std::string>> entries;
    if (f.record) {
        std::string rec = zname(f.name);
        for (int v : {f.above, f.below, f.modes, 0}) rec.push_back(static_cast<char>(v));
        entries.emplace_back(0, rec);
    }
    for (const Glyph& g : f.glyphs) entries.emplace_back(g.code, zname(g.name) + raw(g.bytes));
    put16(s, 0);
    put16(s, 0);
    // The count includes the font record when there is one.
    put16(s, static_cast<int>(entries.size()));
    // The table holds sizes but no offsets, so the data must follow in this same order.
    for (auto& [code, data] : entries) {
        put16(s, code);
        put16(s, static_cast<int>(data.size()));
    }
    for (auto& e : entries) s += e.second;
    return s;
}

inline std::string unifont(const Font& f) {
    std::string s = "AutoCAD-86 unifont 1.0\r\n\x1a";
    // Unlike the other compiled forms, this count leaves out the font record.
    put32(s, static_cast<int64_t>(f.glyphs.size()));
    // The name, its zero byte and the six bytes pushed below: 11 for "Demo".
    put16(s, static_cast<int>(f.name.size()) + 1 + 6);
    s += zname(f.name);
    for (int v : {f.above, f.below, f.modes, f.encoding, 0, 0}) s.push_back(static_cast<char>(v));
    for (const Glyph& g : f.glyphs) {
        std::string data = zname(g.name) + raw(g.bytes);
        put16(s, g.code);
        put16(s, static_cast<int>(data.size()));
        s += data;
    }
    return s;
}

inline std::string bigfont(const Font& f) {
    std::string s = "AutoCAD-86 bigfont 1.0\r\n\x1a";
    put16(s, 0);
    put16(s, static_cast<int>(f.glyphs.size()) + 1);
    put16(s, 1);  // one lead-byte range, 0x81 to 0xFE
    put16(s, 0x81);
    put16(s, 0xFE);
    std::string rec = zname(f.name);
    for (int v : {f.above, f.below, f.modes, 0}) rec.push_back(static_cast<char>(v));
    std::vector<std::string> datas{rec};
    // The glyph's name is not written here; a lone zero byte stands in its place.
    for (const Glyph& g : f.glyphs) datas.push_back(std::string(1, '\0') + raw(g.bytes));
    // Offsets count from the start of the file. An entry takes 8 bytes (code 2, size 2, offset 4),
    // so with one glyph the 35 header bytes and two entries put the record at 51.
    size_t offset = s.size() + 8 * datas.size();
    for (size_t i = 0; i < datas.size(); ++i) {
        int code = i == 0 ? 0 : f.glyphs[i - 1].code;
        // High byte first, the reverse of put16: 0xD0D6 is written D0 D6.
        s.push_back(static_cast<char>((code >> 8) & 0xFF));
        s.push_back(static_cast<char>(code & 0xFF));
        put16(s, static_cast<int>(datas[i].size()));
        put32(s, static_cast<int64_t>(offset));
        offset += datas[i].size();
    }
    for (auto& d : datas) s += d;
    return s;
}

inline std::string text(const Font& f) {
    std::string s = "*0,4," + f.name + "\n";
    s += std::to_string(f.above) + "," + std::to_string(f.below) + "," + std::to_string(f.modes) + "," +
         std::to_string(f.encoding) + "," + std::to_string(f.kind) + "\n";
    for (const Glyph& g : f.glyphs) {
        char code[16];
        std::snprintf(code, sizeof code, "0%X", g.code);  // written as hex behind a leading 0
        // The size counts the shape bytes alone, whereas the compiled forms include the name and
        // its zero.
        s += "*" + std::string(code) + "," + std::to_string(g.bytes.size()) + "," + g.name + "\n";
        for (size_t i = 0; i < g.bytes.size(); ++i) s += std::to_string(g.bytes[i]) + (i + 1 < g.bytes.size() ? "," : "\n");
    }
    return s;
}

inline std::string write(const Font& f, Form form) {
    switch (form) {
    case Form::shapes10: return shapes(f, false);
    case Form::shapes11: return shapes(f, true);
    case Form::unifont: return unifont(f);
    case Form::bigfont: return bigfont(f);
    case Form::text: return text(f);
    }
    // Reached only when form holds a value outside the enumerators.
    return {};
}

}  // namespace shxw
