// The tally of what a read passed over (src/import/not_read.h).
#include "import/not_read.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"
#include "shapes/missing_glyphs.h"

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

namespace {

// The English kinds the readers name in words, with their plural; a kind that is a name (a
// DXF entity, an SVG element, an HPGL command) stays as the file spells it.
const std::pair<std::string_view, std::string_view> kKindsMany[] = {
    {"path ", "paths "},           {"character ", "characters "}, {"transform ", "transforms "},
    {"stroke ", "strokes "},       {"text without", "texts without"}, {"image that", "images that"},
    {"external reference", "external references"},
};

std::string kind_in_english(const std::string& en, int n) {
    if (n == 1) return en;
    for (const auto& [one, many] : kKindsMany)
        if (en.starts_with(one)) return std::string(many) + en.substr(one.size());
    return en;
}

}  // namespace

std::string NotRead::text(int language) const {
    std::string t;
    for (const NotReadKind& k : kinds) {
        if (!t.empty()) t += ", ";
        t += c_format("%d ", k.count) + (language >= 2 ? kind_in_english(k.en, k.count) : k.zh);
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
double g_dxf_rate = 1;  // the dxf rate setting that read scaled by

}  // namespace

void reset_not_read() {
    not_read() = {};
    reset_missing_glyphs();
    pen_zero() = {};
    g_dxf_units = 0;
    g_dxf_rate = 1;
}

void note_dxf_units(int insunits, double rate) {
    g_dxf_units = insunits;
    g_dxf_rate = rate;
}

std::string units_text(int language) {
    const int u = g_dxf_units;
    if (u == 0 || u == 4) return {};
    // The codes of the DXF header, 1 to 24, and how many millimetres each is.
    static constexpr double kMillimetres[] = {
        25.4, 304.8, 1609344, 1, 10, 1000, 1e6, 25.4e-6, 0.0254, 914.4, 1e-7, 1e-6, 1e-3, 100, 1e4, 1e5, 1e12,
        1.495978707e14, 9.4607304725808e18, 3.0856775814913673e19,
        1200e3 / 3937, 100e3 / 3937, 3600e3 / 3937, 6336e6 / 3937,  // the US survey foot is 1200/3937 m
    };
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
    static_assert(std::size(kMillimetres) == std::size(kUnits));
    const bool en = language >= 2;
    const bool known = u >= 1 && u <= static_cast<int>(std::size(kUnits));
    // A rate that makes the unit millimetres cuts the drawing at its size: nothing was lost.
    if (known && std::fabs(g_dxf_rate / kMillimetres[u - 1] - 1) < 1e-6) return {};
    const std::string name = known ? (en ? kUnits[u - 1].en : kUnits[u - 1].zh) : (en ? "unknown" : "未知");
    return c_format(en ? "units: %s ($INSUNITS %d) not applied; the dxf rate setting scales"
                       : "单位: %s ($INSUNITS %d) 未采用; 由dxf比例设置缩放",
                    name.c_str(), u);
}

void report_not_read(int language) {
    NotRead& n = not_read();
    // Text the fonts could not draw is left out of the cut like any element passed over.
    if (const MissingGlyphs& glyphs = missing_glyphs(); glyphs.count > 0) {
        n.add(glyphs.kind(2), glyphs.kind(0), glyphs.count);
        reset_missing_glyphs();
    }
    if (n.kinds.empty()) return;
    n.reported = (language >= 2 ? "not read: " : "未读取: ") + n.text(language);
    show_output_line(n.reported);
    n.kinds.clear();
}

void report_also_not_read(std::string_view en, std::string_view zh, int n, int language) {
    NotRead& t = not_read();
    t.add(en, zh, n);
    if (t.reported.empty()) return report_not_read(language);
    t.reported += ", " + t.text(language);
    t.kinds.clear();
    show_output_line(t.reported);
}

std::string opened_file_notes(int language) {
    std::string t = read_notes_text(language);
    for (const std::string& note : {not_read().reported, pen_zero().text(language), units_text(language)})
        if (!note.empty()) t += "; " + note;
    return t;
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
        const int n = static_cast<int>(colors.size());
        t += en ? count_text(color_plines, "polyline", "polylines") + " in " + count_text(n, "colour", "colours") +
                      c_format(" beyond the pen table (%s); 'other colours one pen' cuts them with pen %d", names.c_str(), one_pen)
                : c_format("%d 条线的 %d 种颜色超出笔表 (%s); 设置'其它颜色'后用笔%d切割", color_plines, n, names.c_str(), one_pen);
    }
    std::string layer_part;
    int shown = 0;
    for (const Layer& l : layers) {
        if (l.plines == 0) continue;
        if (shown++ > 0) layer_part += ", ";
        layer_part += en ? count_text(l.plines, "polyline", "polylines") + c_format(" on layer '%s'", l.name.c_str())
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

namespace {

// Two vertices this close (mm) in x and in y are one: far below what a blade tells apart, above
// the rounding of a converter that writes its numbers to a few places.
constexpr double kSameVertex = 0.01;
// The outlines a fill is compared with are looked up by vertex count and least corner, in cells
// of this size (mm, larger than kSameVertex) and their neighbours.
constexpr double kOutlineCell = 1.0;
// At most this many outlines are compared with one fill, and a ring is tried from at most this
// many starting vertices: a file of many alike shapes cannot make the read quadratic. A fill
// past them counts as one without an outline.
constexpr int kOutlineTries = 64;
constexpr int kRingStarts = 8;

bool same_vertex(const Cpt& a, const Cpt& b) {
    return std::fabs(a.x - b.x) <= kSameVertex && std::fabs(a.y - b.y) <= kSameVertex;
}

// Whether a fill of straight segments paints anything: not when all its vertices lie on one
// line (a line filled, as the PDF converter writes a stroked line's fill).
bool fill_paints(const Cpline& pl) {
    const std::vector<Cpt>& p = pl.points;
    if (p.size() < 3) return false;
    size_t far = 0;
    double d2 = 0;
    for (size_t i = 1; i < p.size(); ++i) {
        const double dx = p[i].x - p[0].x, dy = p[i].y - p[0].y;
        if (dx * dx + dy * dy > d2) d2 = dx * dx + dy * dy, far = i;
    }
    const double len = std::sqrt(d2);
    if (len <= kSameVertex) return false;
    const double ux = (p[far].x - p[0].x) / len, uy = (p[far].y - p[0].y) / len;
    return std::any_of(p.begin(), p.end(), [&](const Cpt& q) {
        return std::fabs((q.x - p[0].x) * uy - (q.y - p[0].y) * ux) > kSameVertex;
    });
}

// b has a's vertices: in a's order or against it, and when both are closed rings from any of
// their vertices on. Both are of straight segments.
bool same_vertices(const Cpline& a, const Cpline& b) {
    const std::vector<Cpt>& p = a.points;
    const std::vector<Cpt>& q = b.points;
    const size_t n = p.size();
    if (n == 0 || q.size() != n) return false;
    // p[i] against q from start on, m vertices round.
    auto along = [&](size_t start, bool back, size_t m) {
        for (size_t i = 0; i < m; ++i)
            if (!same_vertex(p[i], q[back ? (start + m - i) % m : (start + i) % m])) return false;
        return true;
    };
    const bool rings = n > 2 && same_vertex(p.front(), p.back()) && same_vertex(q.front(), q.back());
    if (!rings) return along(0, false, n) || along(n - 1, true, n);
    int starts = 0;
    for (size_t s = 0; s < n - 1 && starts < kRingStarts; ++s) {
        if (!same_vertex(p[0], q[s])) continue;
        ++starts;
        if (along(s, false, n - 1) || along(s, true, n - 1)) return true;
    }
    return false;
}

// The cell of a coordinate; clamped, so that a neighbour's is one more or less.
int64_t outline_cell(double v) { return static_cast<int64_t>(std::floor(std::clamp(v, -1e15, 1e15) / kOutlineCell)); }

// A vertex count and the cell of a least corner as one key; two that meet only share a list.
uint64_t outline_key(size_t count, int64_t cx, int64_t cy) {
    uint64_t h = count * 0x9E3779B97F4A7C15ull;
    h ^= static_cast<uint64_t>(cx) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(cy) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t outline_key(const Cpline& pl, int dx = 0, int dy = 0) {
    double x = pl.points.front().x, y = pl.points.front().y;
    for (const Cpt& p : pl.points) x = std::min(x, p.x), y = std::min(y, p.y);
    return outline_key(pl.points.size(), outline_cell(x) + dx, outline_cell(y) + dy);
}

// The filled polylines of pieces from first on take their colour's pen, but pen 0 where they
// paint nothing or only the background, or where a polyline of another pen draws their outline
// (the PDF converter writes a filled and stroked shape as a fill and an outline of one data).
// Arcs and numbers that are none are not compared: such a fill is cut, and such a polyline is
// no outline.
void settle_fills(Cengine& e, size_t first, PenZero& z) {
    std::vector<Cpline*> fills;
    for (size_t i = first; i < e.m_pieces.size(); ++i)
        for (auto& pl : e.m_pieces[i]->plines)
            if (is_fill_pen(pl->sp)) fills.push_back(pl.get());
    if (fills.empty()) return;  // most drawings: their outlines need no index
    std::unordered_map<uint64_t, std::vector<const Cpline*>> outlines;
    for (size_t i = first; i < e.m_pieces.size(); ++i)
        for (auto& pl : e.m_pieces[i]->plines)
            if (!is_fill_pen(pl->sp) && pl->sp != 0 && pl->count() > 0 && pl->all_finite() && pl->count_arcs() == 0)
                outlines[outline_key(*pl)].push_back(pl.get());
    for (Cpline* f : fills) {
        const int slot = f->sp - kPenFilled;
        f->sp = 0;
        const bool straight = f->all_finite() && f->count_arcs() == 0;
        if (straight && !fill_paints(*f)) continue;
        if (slot == kFillBackground) {
            ++z.background_plines;
            continue;
        }
        bool outlined = false;
        if (straight) {
            int tries = 0;
            for (int dx = -1; dx <= 1 && !outlined; ++dx)
                for (int dy = -1; dy <= 1 && !outlined; ++dy) {
                    auto it = outlines.find(outline_key(*f, dx, dy));
                    if (it == outlines.end()) continue;
                    for (const Cpline* o : it->second) {
                        if (outlined || ++tries > kOutlineTries) break;
                        outlined = same_vertices(*f, *o);
                    }
                }
        }
        if (!outlined) f->sp = read_pen_for_color(e, slot);
    }
    if (z.background_plines > 0)
        note_read(count_text(z.background_plines, "background fill", "background fills") +
                      " not cut (white, or covering the page)",
                  c_format("%d 个背景填充未切割 (白色或覆盖整页)", z.background_plines));
}

}  // namespace

void settle_pen_zero(Cengine& e, size_t first) {
    PenZero& z = pen_zero();
    settle_fills(e, first, z);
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
