// Writing the document as JSON for the dump tool and the readers' golden tests.
#include "document_json.h"

#include <cmath>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "geometry/remark.h"
#include "platform/text.h"

namespace {

std::string number(double v) {
    std::string s = vorn::c_format("%.6f", v);
    return s == "-0.000000" ? "0.000000" : s;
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

std::string document_json(Cengine& e) {
    e.update_extents(1);
    std::string j = "{\n  \"pieces\": [";
    for (size_t i = 0; i < e.m_pieces.size(); ++i) {
        const Cpiece& p = *e.m_pieces[i];
        j += i ? ",\n    {\"plines\": [" : "\n    {\"plines\": [";
        for (int k = 0; k < p.count(); ++k) {
            const Cpline& pl = p.at(k);
            j += k ? ",\n      " : "\n      ";
            j += "{\"pen\": " + std::to_string(pl.sp) + ", \"points\": [";
            for (int v = 0; v < pl.count(); ++v) {
                const Cpt& pt = pl.points[v];
                j += v ? ", [" : "[";
                j += number(pt.x) + ", " + number(pt.y) + ", " + number(pt.bulge) + "]";
            }
            j += "]}";
        }
        j += "]}";
    }
    j += e.m_pieces.empty() ? "],\n" : "\n  ],\n";
    j += "  \"remarks\": [";
    for (size_t i = 0; i < e.m_remarks.size(); ++i) {
        const Cremark& r = e.m_remarks[i];
        j += i ? ",\n    " : "\n    ";
        j += "{\"x\": " + number(r.x) + ", \"y\": " + number(r.y) + ", \"size\": " + number(r.size) +
             ", \"angle\": " + number(r.angle) + ", \"text\": " + quoted(r.text) + "}";
    }
    j += e.m_remarks.empty() ? "],\n" : "\n  ],\n";
    j += "  \"extents\": [" + number(e.m_ext_min_x) + ", " + number(e.m_ext_min_y) + ", " + number(e.m_ext_max_x) +
         ", " + number(e.m_ext_max_y) + "]\n}\n";
    return j;
}
