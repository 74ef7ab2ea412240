// Writing the document as JSON for the dump tool and the readers' golden tests.
#include "document_json.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/text.h"

namespace {

// As printf's "%.6f" writes it (to_chars rounds the exact value the same way), without the
// locale machinery, which made the dump of a large drawing slow.
void put_number(std::string& j, double v, bool exact = false) {
    // The longest fixed form of a double has a sign, 309 digits, a point and six decimals, 317
    // characters, so to_chars can't run out of room and its error code goes unchecked.
    char buf[400];
    if (exact) {
        // No 0x prefix is written: 1.0 becomes 1p+0. The sign of a zero is kept here, unlike in
        // the fixed form below.
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::hex);
        j.append(buf, static_cast<size_t>(r.ptr - buf));
        return;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    std::string_view s(buf, static_cast<size_t>(r.ptr - buf));
    // A tiny negative such as -0.0000001 rounds to -0.000000; dropping the sign keeps it from
    // differing from a plain zero in a golden file.
    j += s == "-0.000000" ? std::string_view("0.000000") : s;
}

std::string number(double v, bool exact) {
    std::string s;
    put_number(s, v, exact);
    return s;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') out += '\\', out += static_cast<char>(c);
        else if (c == '\n') out += "\\n";
        else if (c < 0x20) out += vorn::c_format("\\u%04x", c);
        else out += static_cast<char>(c);
    }
    return out + "\"";
}

}  // namespace

std::string document_json(Cengine& e, bool exact) {
    // Must come before the m_ext_ fields are read at the end.
    e.update_extents(1);
    size_t points = 0;
    for (const auto& p : e.m_pieces) points += static_cast<size_t>(p->count_points());
    std::string j;
    // Only an estimate to spare reallocations: [10.000000, 0.000000, 0.000000] with its separator
    // takes 33 characters. Longer numbers just make the string grow.
    j.reserve(64 * e.m_pieces.size() + 36 * points);
    j += "{\n  \"pieces\": [";
    for (size_t i = 0; i < e.m_pieces.size(); ++i) {
        const Cpiece& p = *e.m_pieces[i];
        // The separator goes before every element but the first, so no list ends in a comma.
        j += i ? ",\n    {\"plines\": [" : "\n    {\"plines\": [";
        for (int k = 0; k < p.count(); ++k) {
            const Cpline& pl = p.at(k);
            j += k ? ",\n      " : "\n      ";
            j += "{\"pen\": " + std::to_string(pl.sp) + ", \"points\": [";
            for (int v = 0; v < pl.count(); ++v) {
                const Cpt& pt = pl.points[v];
                j += v ? ", [" : "[";
                put_number(j, pt.x, exact);
                j += ", ";
                put_number(j, pt.y, exact);
                j += ", ";
                put_number(j, pt.bulge, exact);
                j += "]";
            }
            j += "]}";
        }
        j += "]}";
    }
    // An empty list closes on its own line as [].
    j += e.m_pieces.empty() ? "],\n" : "\n  ],\n";
    j += "  \"remarks\": [";
    for (size_t i = 0; i < e.m_remarks.size(); ++i) {
        const Cremark& r = e.m_remarks[i];
        j += i ? ",\n    " : "\n    ";
        j += "{\"x\": " + number(r.x, exact) + ", \"y\": " + number(r.y, exact) +
             ", \"size\": " + number(r.size, exact) + ", \"angle\": " + number(r.angle, exact) +
             ", \"text\": " + quoted(r.text) + "}";
    }
    j += e.m_remarks.empty() ? "],\n" : "\n  ],\n";
    j += "  \"extents\": [" + number(e.m_ext_min_x, exact) + ", " + number(e.m_ext_min_y, exact) + ", " +
         number(e.m_ext_max_x, exact) + ", " + number(e.m_ext_max_y, exact) + "]\n}\n";
    return j;
}
