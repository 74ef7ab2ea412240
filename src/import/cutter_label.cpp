// Garment size codes and the labels of cutter files (import/cutter_label.h).
#include "import/cutter_label.h"

#include <cstddef>
#include <initializer_list>

#include "engine/engine.h"

namespace {

// Longer forms come before the shorter forms they contain: the first row that matches wins.
struct SizeRow {
    // The code of a letter size fills the top byte alone, in steps of 0x04000000 from 5XS to 9XL.
    // The numeric sizes of label_size_code stay in the three bytes below, so the two kinds cannot
    // be confused.
    uint32_t code;
    std::initializer_list<const char*> contained;
    // Compared with the entire trimmed text only: a bare "S" or "M" searched for inside a label
    // would turn up in ordinary words.
    std::initializer_list<const char*> whole;
};

// "XXL-U" also holds "XL-U" and "L-U", so the L row stands last; placed before the XXL row it
// would give 0x5C000000 instead of 0x64000000.
const SizeRow kSizeRows[] = {
    {0x40000000u, {"XXXXXS-U", "5XS-U", "5S-U", "SIZE:XXXXXS", "Name:XXXXXS"}, {"XXXXXS", "5XS"}},
    {0x44000000u, {"XXXXS-U", "4XS-U", "4S-U", "SIZE:XXXXS", "Name:XXXXS"}, {"XXXXS", "4XS"}},
    {0x48000000u, {"XXXS-U", "3XS-U", "3S-U", "SIZE:XXXS", "Name:XXXS"}, {"XXXS", "3XS"}},
    {0x4C000000u, {"XXS-U", "2XS-U", "2S-U", "SIZE:XXS", "Name:XXS"}, {"XXS", "2XS"}},
    {0x50000000u, {"XS-U", "SIZE:XS", "Name:XS"}, {"XS"}},
    {0x54000000u, {"S-U", "SIZE:S", "Name:S"}, {"S"}},
    {0x58000000u, {"M-U", "SIZE:M", "Name:M"}, {"M"}},
    {0x80000000u, {"9XL-U", "SIZE:9XL", "Name:9XL"}, {"9XL"}},
    {0x7C000000u, {"8XL-U", "SIZE:8XL", "Name:8XL"}, {"8XL"}},
    {0x78000000u, {"7XL-U", "SIZE:7XL", "Name:7XL"}, {"7XL"}},
    {0x74000000u, {"6XL-U", "SIZE:6XL", "Name:6XL"}, {"6XL"}},
    {0x70000000u, {"XXXXXL-U", "xxxxxL-U", "5XL-U", "5L-U", "SIZE:5XL", "Name:5XL"}, {"5XL"}},
    {0x6C000000u, {"XXXXL-U", "xxxxL-U", "4XL-U", "4L-U", "SIZE:4XL", "Name:4XL"}, {"XXXXL", "4XL"}},
    {0x68000000u, {"XXXL-U", "xxxL-U", "3XL-U", "3L-U", "SIZE:3XL", "Name:3XL"}, {"XXXL", "3XL"}},
    {0x64000000u, {"XXL-U", "xxL-U", "2XL-U", "2L-U", "SIZE:XXL", "SIZE:2XL", "Name:2XL"}, {"XXL", "2XL"}},
    {0x60000000u, {"XL-U", "xL-U", "SIZE:XL", "Name:XL"}, {"XL"}},
    {0x5C000000u, {"L-U", "SIZE:L", "Name:L"}, {"L"}},
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The letter size whose contained pattern the text holds; 0 for none.
uint32_t contained_size(const std::string& text) {
    // The whole forms are not tried here, so a label that is just "M" gives 0.
    for (const SizeRow& row : kSizeRows)
        for (const char* p : row.contained)
            if (text.find(p) != std::string::npos) return row.code;
    return 0;
}

// Numbers of the numeric size forms are kept in one byte, as the code's bytes hold them.
uint8_t number_at(const std::string& t, std::initializer_list<size_t> positions) {
    uint8_t v = 0;
    // A position past the end or without a digit is passed over and does not end the number:
    // positions 0 to 2 of "92A" give 92.
    for (size_t i : positions)
        if (i < t.size() && t[i] >= '0' && t[i] <= '9') v = static_cast<uint8_t>(v * 10 + (t[i] - '0'));
    return v;
}

uint32_t body_letter(const std::string& t, size_t i) {
    if (i >= t.size()) return 0;
    switch (t[i]) {
    case 'Y': return 100;
    case 'A': return 101;
    case 'B': return 102;
    case 'C': return 103;
    default: return 0;
    }
}

}  // namespace

// Each row is tried in both its forms before the next row, on the text without its outer blanks;
// the match is case-sensitive, and 0 means no row fits.
uint32_t Cengine::garment_size_code(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    const std::string t = text.substr(b, e - b);
    for (const SizeRow& row : kSizeRows) {
        for (const char* p : row.contained)
            if (t.find(p) != std::string::npos) return row.code;
        for (const char* p : row.whole)
            if (t == p) return row.code;
    }
    return 0;
}

namespace vorn {

bool label_mark_text(const std::string& label, std::string* text) {
    size_t at = label.find("SIZE:");
    if (at != std::string::npos) {
        *text = label.substr(at + 5);
        return true;
    }
    size_t u = label.find("-U");
    if (u == std::string::npos) return false;
    size_t s = label.find('/');
    if (s != std::string::npos) {
        // The "-U" that counts is the one after the slash; an earlier one does not end the mark.
        size_t d = label.find("-U", s);
        if (d == std::string::npos) return false;
        // Three characters are kept before the slash: "AB 175/92A-U" gives "175/92A", with the
        // slash at index 3, where label_size_code looks for it.
        size_t from = s < 3 ? 0 : s - 3;
        *text = label.substr(from, d - s + 3);
        return true;
    }
    // "PANT 32-U" gives "32"; with no blank before the "-U" there is no mark.
    size_t blank = label.rfind(' ', u);
    if (blank == std::string::npos) return false;
    *text = label.substr(blank + 1, u - blank - 1);
    return true;
}

uint32_t label_size_code(const std::string& label, const std::string& t) {
    if (uint32_t letter = contained_size(label)) return letter;
    size_t slash = t.find('/');
    if (slash == 3) {
        uint32_t first = number_at(t, {0, 1, 2});
        uint32_t second = t.size() > 6 ? number_at(t, {4, 5, 6}) : number_at(t, {4, 5});
        // "175/92A" gives 101 * 65536 + 92 * 256 + 175 = 0x655CAF.
        return body_letter(t, 6) * 65536 + second * 256 + first;
    }
    if (slash == 2) return body_letter(t, 5) * 65536 + number_at(t, {3, 4}) * 256u + number_at(t, {0, 1});
    if (t.size() <= 1) return 0;
    uint32_t v = t.size() > 2 ? number_at(t, {0, 1, 2}) : number_at(t, {0, 1});
    // A lone number below 120 goes where the second number of a pair stands, a larger one where
    // the first does: "32" gives 8192, "175" gives 175.
    return v < 120 ? v * 256 : v;
}

std::string cut_label_bytes(const std::string& bytes, size_t max_bytes, bool utf8) {
    if (bytes.size() <= max_bytes) return bytes;
    size_t end = 0;
    if (utf8) {
        // bytes[max_bytes] exists, since shorter labels have already returned.
        end = max_bytes;
        // Back to the start of the character the cut would split.
        while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
    } else {
        // GBK: a byte from 0x81 on leads a pair.
        for (size_t i = 0; i < max_bytes;) {
            // Pairs are counted from the start because the second byte of a GBK pair can look like
            // a lead byte or like ASCII, so stepping back from the cut could not tell them apart.
            size_t len = static_cast<unsigned char>(bytes[i]) >= 0x81 ? 2 : 1;
            if (i + len > max_bytes) break;
            i += len;
            end = i;
        }
    }
    return bytes.substr(0, end);
}

}  // namespace vorn
