// The SVG reader's tiling patterns, as the PDF converter writes a PDF's hatches: a group of paths
// in the defs (the tile), a pattern element that places it in a cell by a use, and a rect
// filled with the pattern. Each cell the rect meets is drawn and cut to the cell and the rect,
// as a PDF paints a tiling pattern. The clips that do the cutting are in svg_clip.cpp.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "import/not_read.h"
#include "import/svg_reader.h"
#include "import/svg_scan.h"
#include "platform/text.h"

namespace vorn::svg {

namespace {

// At most this many cells are drawn in one read, each with a clip of its own: a pattern of
// cells far smaller than what it fills is no hatch a blade could cut, and is passed over and
// named (an A0 sheet takes some 1,600 cells of matplotlib's 72 pt hatch).
constexpr double kMostCells = 1 << 16;
// The pattern's content is read up to its end tag within this many bytes.
constexpr size_t kMostPatternBytes = size_t(1) << 16;

const Outside kPatternNotRead{"rect filled with a pattern not read", "填充了未读取图案的rect"};

// A plain number of an attribute; false for anything else.
bool plain_number(std::string_view t, double* v) {
    t = trimmed(t);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), *v);
    return r.ec == std::errc() && r.ptr == t.data() + t.size() && std::isfinite(*v);
}

// The number of a tag's attribute, def when the tag has none; false for one that is no number.
bool number_attribute(std::string_view tag, std::string_view name, double def, double* v) {
    std::string_view text;
    if (!tag_attribute(tag, name, &text)) {
        *v = def;
        return true;
    }
    return plain_number(text, v);
}

// The tag from after its name up to its '>' (taken), "" at the end of the data.
std::string rest_of_tag(MarkupScanner& s) {
    std::string tag;
    for (int c = s.get(); c != '>'; c = s.get()) {
        if (c == -1) return {};
        tag += static_cast<char>(c);
    }
    return tag;
}

}  // namespace

void SvgReader::tile_group(std::string_view t, bool transformed) {
    if (tile_) return;  // a group inside a tile is part of it
    std::string_view id;
    if (!tag_attribute(t, "id", &id) || trimmed(id).empty()) return;
    tile_ = &tiles_[std::string(trimmed(id))];
    *tile_ = Tile{};
    tile_depth_ = groups_.size();
    if (transformed) tile_->why = &kPatternNotRead;
}

void SvgReader::tile_part(const std::string& data, const Outside* outside) {
    const Outside* why = outside;
    const int pen = why ? 0 : path_pen(&why);
    if (why) {
        tile_->why = &kPatternNotRead;
        return;
    }
    // A fill in a tile paints the pattern's ground (a hatch's face colour), whose outline the
    // filled shape draws: only its strokes are cut.
    if (pen != 0 && !is_fill_pen(pen)) tile_->parts.push_back({data, has_matrix_ ? m_ : Matrix{}, pen});
}

void SvgReader::pattern_element() {
    const std::string tag = rest_of_tag(s_);
    const std::string_view t = trimmed(tag);
    std::string_view id, v;
    Pattern p;
    const bool has_id = tag_attribute(t, "id", &id) && !trimmed(id).empty();
    // Cells in the user space of what the pattern fills, the tile placed by its use alone.
    p.ok = number_attribute(t, "x", 0, &p.x) && number_attribute(t, "y", 0, &p.y) &&
           number_attribute(t, "width", 0, &p.w) && number_attribute(t, "height", 0, &p.h) && p.w > 0 && p.h > 0 &&
           tag_attribute(t, "patternUnits", &v) && trimmed(v) == "userSpaceOnUse" &&
           !(tag_attribute(t, "patternContentUnits", &v) && trimmed(v) != "userSpaceOnUse") &&
           !tag_attribute(t, "patternTransform", &v) && !tag_attribute(t, "viewBox", &v) &&
           !tag_attribute(t, "href", &v);
    if (!t.empty() && t.back() == '/') p.ok = false;
    // Its content: groups with a matrix around one use of a tile, nothing else.
    int uses = 0;
    for (size_t bytes = 0; p.ok;) {
        if (!s_.skip_to('<')) {
            p.ok = false;
            break;
        }
        const std::string inner = rest_of_tag(s_);
        bytes += inner.size();
        const std::string_view in = trimmed(inner);
        if (in.substr(0, 8) == "/pattern") break;
        if (bytes > kMostPatternBytes) {
            p.ok = false;
        } else if (in.substr(0, 2) == "g " || in == "g") {
            Matrix m;
            if (tag_attribute(in, "transform", &v) && !matrix_value(trimmed(v), &m)) p.ok = false;
            p.content = p.content.after(m);
        } else if (in.substr(0, 4) == "use ") {
            std::string_view href;
            double x = 0, y = 0;
            p.ok = ++uses == 1 && (tag_attribute(in, "xlink:href", &href) || tag_attribute(in, "href", &href)) &&
                   trimmed(href).substr(0, 1) == "#" && number_attribute(in, "x", 0, &x) &&
                   number_attribute(in, "y", 0, &y) && !tag_attribute(in, "transform", &v);
            if (p.ok) {
                p.tile = std::string(trimmed(href).substr(1));
                Matrix at;
                at.e = x, at.f = y;
                p.content = p.content.after(at);
            }
        } else if (in != "/g") {
            p.ok = false;
        }
    }
    p.ok = p.ok && uses == 1;
    if (has_id) patterns_[std::string(trimmed(id))] = p;
}

void SvgReader::rect_element() {
    const std::string tag = rest_of_tag(s_);
    if (in_defs_) return;
    if (passed_groups_ > 0) {
        passed_content(false);
        return;
    }
    const std::string_view t = trimmed(tag);
    std::string_view v;
    const StyleFacts style = tag_attribute(t, "style", &v) ? style_facts(v) : StyleFacts{};
    // The fill's value: the style's over the attribute's.
    std::string_view fill;
    if (!tag_attribute(t, "fill", &fill)) fill = {};
    for (std::string_view rest = tag_attribute(t, "style", &v) ? v : std::string_view(); !rest.empty();) {
        const std::string_view decl = rest.substr(0, rest.find(';'));
        rest.remove_prefix(std::min(rest.size(), decl.size() + 1));
        const size_t colon = decl.find(':');
        if (colon != std::string_view::npos && trimmed(decl.substr(0, colon)) == "fill") fill = decl.substr(colon + 1);
    }
    std::string pattern_id;
    auto it = clip_reference(fill, &pattern_id) ? patterns_.find(pattern_id) : patterns_.end();
    if (it == patterns_.end()) {
        not_read().add("rect", "rect");
        return;
    }
    const int own_visibility = style.visibility >= 0                        ? style.visibility
                               : tag_attribute(t, "visibility", &v) ? visibility_value(v) : -1;
    const bool hidden = style.display_none || (tag_attribute(t, "display", &v) && trimmed(v) == "none") ||
                        (own_visibility >= 0 ? own_visibility : groups_.empty() ? 1 : groups_.back().visibility) == 0;
    if (hidden) {
        not_drawn(kHidden);
        return;
    }
    Matrix m;
    double x = 0, y = 0, w = 0, h = 0;
    const bool placed = (!tag_attribute(t, "transform", &v) || matrix_value(trimmed(v), &m)) &&
                        number_attribute(t, "x", 0, &x) && number_attribute(t, "y", 0, &y) &&
                        number_attribute(t, "width", 0, &w) && number_attribute(t, "height", 0, &h) &&
                        !tag_attribute(t, "rx", &v) && !tag_attribute(t, "ry", &v) && !tag_attribute(t, "mask", &v) &&
                        style.mask.empty();
    const Matrix user = has_view_ ? view_.after(m) : m;
    const int outer = clip_;
    std::string_view clip = style.clip_path;
    if (clip.empty() && !tag_attribute(t, "clip-path", &clip)) clip = {};
    if (!clip.empty()) clip_ = clip_for(clip, user);
    if (!placed || !(w > 0) || !(h > 0) || !draw_pattern(it->second, user, x, y, x + w, y + h)) not_drawn(kPatternNotRead);
    clip_ = outer;
}

bool SvgReader::draw_pattern(const Pattern& p, const Matrix& user, double x0, double y0, double x1, double y1) {
    auto tile = tiles_.find(p.tile);
    if (!p.ok || tile == tiles_.end() || tile->second.why) return false;
    const double i0 = std::floor((x0 - p.x) / p.w), i1 = std::ceil((x1 - p.x) / p.w);
    const double j0 = std::floor((y0 - p.y) / p.h), j1 = std::ceil((y1 - p.y) / p.h);
    if (!((i1 - i0) * (j1 - j0) + hatch_cells_ <= kMostCells)) return false;
    // Counted in whole cells: a cell index too large for its spacing could not be stepped.
    const int ni = static_cast<int>(i1 - i0), nj = static_cast<int>(j1 - j0);
    const int outer = clip_;
    const size_t first = e_.m_pieces.size();
    for (int kj = 0; kj < nj; ++kj)
        for (int ki = 0; ki < ni; ++ki) {
            const double cx = p.x + (i0 + ki) * p.w, cy = p.y + (j0 + kj) * p.h;
            const double bx0 = std::max(x0, cx), by0 = std::max(y0, cy);
            const double bx1 = std::min(x1, cx + p.w), by1 = std::min(y1, cy + p.h);
            if (!(bx0 < bx1) || !(by0 < by1)) continue;
            // The cell cut to the rect is the clip of what the cell draws, inside the clip in force.
            ClipDef cell;
            cell.children.push_back({c_format("M %.17g %.17g L %.17g %.17g L %.17g %.17g L %.17g %.17g Z", bx0, by0, bx1,
                                              by0, bx1, by1, bx0, by1),
                                     Matrix{}, false});
            std::string id = "\x01pattern cell " + std::to_string(++hatch_cells_);  // no id of a file
            clip_defs_[id] = std::move(cell);
            clip_ = outer;
            clip_uses_.push_back({std::move(id), user, outer});
            clip_ = static_cast<int>(clip_uses_.size());
            Matrix at;
            at.e = cx, at.f = cy;
            const Matrix cell_map = user.after(at.after(p.content));
            for (const TilePart& part : tile->second.parts) {
                use_bytes_ += part.data.size();
                if (use_bytes_ > kMaxUseBytes) {
                    too_many_uses_ = true;
                    clip_ = outer;
                    return true;
                }
                const Matrix place = cell_map.after(part.m);
                PathState st;
                st.place = &place;
                st.glyph_pen = part.pen;
                path_data(StoredBytes{part.data}, st);
                if (st.outside) {
                    drop_pieces_from(first);
                    clip_ = outer;
                    return false;
                }
                flush(st);
            }
        }
    clip_ = outer;
    return true;
}

}  // namespace vorn::svg
