// The tally of what a read passed over (src/import/not_read.h).
#include "import/not_read.h"

#include <algorithm>
#include <iterator>

#include "engine/engine.h"
#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"

namespace vorn {

void NotRead::add(std::string_view en, std::string_view zh, int n) {
    for (NotReadKind& k : kinds)
        if (k.en == en) {
            k.count += n;
            return;
        }
    kinds.push_back({std::string(en), std::string(zh), n});
}

int NotRead::total() const {
    int n = 0;
    for (const NotReadKind& k : kinds) n += k.count;
    return n;
}

std::string NotRead::text(int language) const {
    std::string t;
    for (const NotReadKind& k : kinds) {
        if (!t.empty()) t += ", ";
        t += c_format("%d ", k.count) + (language >= 2 ? k.en : k.zh);
    }
    return t;
}

NotRead& not_read() {
    static NotRead n;
    return n;
}

void note_read(std::string_view en, std::string_view zh) {
    for (const NotReadKind& k : not_read().notes)
        if (k.en == en) return;
    not_read().notes.push_back({std::string(en), std::string(zh), 1});
}

std::string read_notes_text(int language) {
    std::string t;
    for (const NotReadKind& k : not_read().notes) t += "; " + (language >= 2 ? k.en : k.zh);
    return t;
}


namespace {

int g_dxf_units = 0;  // the last read's $INSUNITS; 0 none

}  // namespace

void reset_not_read() {
    not_read() = {};
    pen_zero() = {};
    g_dxf_units = 0;
}

void note_dxf_units(int insunits) { g_dxf_units = insunits; }

std::string units_text(int language) {
    const int u = g_dxf_units;
    if (u == 0 || u == 4) return {};
    // The codes of the DXF header, 1 to 24.
    static const OwnText kUnits[] = {
        {"inches", "英寸"},           {"feet", "英尺"},         {"miles", "英里"},
        {"millimetres", "毫米"},      {"centimetres", "厘米"},  {"metres", "米"},
        {"kilometres", "千米"},       {"microinches", "微英寸"}, {"mils", "密耳"},
        {"yards", "码"},              {"angstroms", "埃"},       {"nanometres", "纳米"},
        {"microns", "微米"},          {"decimetres", "分米"},    {"decametres", "十米"},
        {"hectometres", "百米"},      {"gigametres", "吉米"},    {"astronomical units", "天文单位"},
        {"light years", "光年"},      {"parsecs", "秒差距"},     {"US survey feet", "美国测量英尺"},
        {"US survey inches", "美国测量英寸"}, {"US survey yards", "美国测量码"}, {"US survey miles", "美国测量英里"},
    };
    const bool en = language >= 2;
    const bool known = u >= 1 && u <= static_cast<int>(std::size(kUnits));
    const std::string name = known ? (en ? kUnits[u - 1].en : kUnits[u - 1].zh) : (en ? "unknown" : "未知");
    return c_format(en ? "units: %s ($INSUNITS %d) not applied; the dxf rate setting scales"
                       : "单位: %s ($INSUNITS %d) 未采用; 由dxf比例设置缩放",
                    name.c_str(), u);
}

void report_not_read(int language) {
    NotRead& n = not_read();
    if (n.kinds.empty()) return;
    n.reported = (language >= 2 ? "not read: " : "未读取: ") + n.text(language);
    show_output_line(n.reported);
    n.kinds.clear();
}

int PenZero::layer_plines() const {
    int n = 0;
    for (const Layer& l : layers) n += l.plines;
    return n;
}

std::string PenZero::text(int language) const {
    const bool en = language >= 2;
    std::string t;
    if (color_plines > 0) {
        // The first few colours name the kind of drawing; a plot of a hundred colours needs no list.
        constexpr size_t kNamed = 4;
        std::string names;
        for (size_t i = 0; i < colors.size() && i < kNamed; ++i) {
            const int c = colors[i];
            if (i > 0) names += ", ";
            names += dxf_colors && c < 256 ? c_format(en ? "colour %d" : "颜色 %d", c) : c_format("#%06x", c & 0xffffff);
        }
        if (colors.size() > kNamed) names += ", ...";
        t += c_format(en ? "%d polylines in %d colours beyond the pen table (%s); 'other colours one pen' cuts them with pen %d"
                         : "%d 条线的 %d 种颜色超出笔表 (%s); 设置'其它颜色'后用笔%d切割",
                      color_plines, static_cast<int>(colors.size()), names.c_str(), one_pen);
    }
    std::string layer_part;
    int shown = 0;
    for (const Layer& l : layers) {
        if (l.plines == 0) continue;
        if (shown++ > 0) layer_part += ", ";
        layer_part += en ? c_format("%d polylines on layer '%s'", l.plines, l.name.c_str())
                         : c_format("图层 '%s' 上 %d 条线", l.name.c_str(), l.plines);
    }
    if (shown > 0) {
        if (!t.empty()) t += "; ";
        t += layer_part + (en ? (shown == 1 ? ", which has no colour" : ", which have no colour") : ", 图层没有颜色");
    }
    if (t.empty()) return t;
    return (en ? "pen 0, not cut: " : "笔0, 不切割: ") + t;
}

namespace {

// A layer's name as the output line can show it: a name in UTF-8 as it is, cut to 80 bytes at
// a character's start; control bytes and the bytes of another encoding as "?".
std::string shown_name(std::string_view name) {
    size_t n = std::min<size_t>(name.size(), 80);
    while (n > 0 && n < name.size() && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    name = name.substr(0, n);
    const bool utf8 = code_page_to_utf8(name, "UTF-8") == name;
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && !utf8)) out.push_back('?');
        else out.push_back(static_cast<char>(c));
    }
    return out;
}

}  // namespace

PenZero& pen_zero() {
    static PenZero p;
    return p;
}

int read_pen_for_color(Cengine& e, int color, bool dxf) {
    const int pen = e.pen_for_color(color);
    if (pen != 0 || color < 0 || e.m_other_colors_one_pen) return pen;
    // A key colour the operator sent to pen 0 is his choice, not the table's end.
    for (int k = 1; k <= 8; ++k)
        if (e.m_color_key[k] == color) return pen;
    PenZero& z = pen_zero();
    if (std::find(z.colors.begin(), z.colors.end(), color) == z.colors.end()) z.colors.push_back(color);
    z.one_pen = e.m_color_pen[0];
    z.dxf_colors = dxf;
    return kPenPastTable;
}

int read_pen_for_layer(Cengine& e, std::string_view layer) {
    const int pen = e.pen_for_color(-1);
    if (pen != 0 || e.m_other_colors_one_pen) return pen;
    PenZero& z = pen_zero();
    z.one_pen = e.m_color_pen[0];
    // The few layers a drawing has are named; past that many a file's further layers share one
    // entry, "...", so a file of endless layer names cannot make the line endless.
    constexpr size_t kNamedLayers = 16;
    size_t i = 0;
    while (i < z.layers.size() && z.layers[i].name != layer) ++i;
    if (i == z.layers.size()) {
        if (z.layers.size() > kNamedLayers) i = kNamedLayers;
        else z.layers.push_back({z.layers.size() == kNamedLayers ? "..." : shown_name(layer), 0});
    }
    return kPenNoColourLayer + static_cast<int>(i);
}

void settle_pen_zero(Cengine& e, size_t first) {
    PenZero& z = pen_zero();
    for (size_t i = first; i < e.m_pieces.size(); ++i)
        for (auto& pl : e.m_pieces[i]->plines) {
            if (pl->sp < kPenPastTable) continue;
            const size_t layer = static_cast<size_t>(pl->sp - kPenNoColourLayer);
            if (pl->sp == kPenPastTable) ++z.color_plines;
            else if (layer < z.layers.size()) ++z.layers[layer].plines;
            pl->sp = 0;
        }
}

}  // namespace vorn
