// Strokes, fills, styles, visibility and transforms as an SVG element's attributes and its
// groups give them: the pen of a path, whether it is hidden, its matrix. Where the elements are read is in
// svg_view.cpp and svg_path.cpp.
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "import/not_read.h"
#include "import/svg_reader.h"
#include "import/svg_scan.h"

namespace vorn::svg {

namespace {

// How near (mm) a fill's box may come to the page's edges and still cover the page.
constexpr double kPageCover = 0.5;

int hex_digit(int c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

}  // namespace

Colour colour_value(std::string_view t, int* rgb) {
    if (t == "none") return Colour::none;
    if (t.empty() || t[0] != '#') return Colour::other;
    int value = 0;
    size_t digits = 1;
    for (; digits < t.size(); ++digits) {
        int h = hex_digit(t[digits]);
        if (h < 0) break;
        if (digits <= 6) value = value * 16 + h;
    }
    --digits;
    if (digits != t.size() - 1) return Colour::bad_hex;
    if (digits == 3)  // #rgb is #rrggbb with each digit twice
        value = (value >> 8) * 0x110000 + ((value >> 4) & 15) * 0x1100 + (value & 15) * 0x11;
    else if (digits != 6)
        return Colour::bad_hex;
    *rgb = value;
    return Colour::rgb;
}

Fill fill_value(std::string_view t) {
    t = trimmed(t);
    Fill f;
    if (t.empty() || t == "inherit") return f;
    switch (colour_value(t, &f.value)) {
    case Colour::none: f.kind = Fill::none; break;
    case Colour::rgb: f.kind = Fill::rgb; break;
    default: f.kind = Fill::other; break;
    }
    return f;
}

int visibility_value(std::string_view v) {
    v = trimmed(v);
    return v == "hidden" || v == "collapse" ? 0 : v == "visible" ? 1 : -1;
}
StyleFacts style_facts(std::string_view v) {
    StyleFacts f;
    while (!v.empty()) {
        const size_t end = v.find(';');
        std::string_view decl = v.substr(0, end);
        v = end == std::string_view::npos ? std::string_view() : v.substr(end + 1);
        const size_t colon = decl.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = trimmed(decl.substr(0, colon)), value = trimmed(decl.substr(colon + 1));
        if (name == "stroke") f.has_stroke = true, f.stroke = value;
        else if (name == "fill") f.fill = fill_value(value);
        else if (name == "display") f.display_none = value == "none";
        else if (name == "visibility") f.visibility = visibility_value(value);
        else if (name == "clip-rule") f.clip_evenodd = value == "evenodd";
        else if (name == "clip-path") f.clip_path = value;
        else if (name == "mask") f.mask = value;
    }
    return f;
}

bool tag_attribute(std::string_view tag, std::string_view name, std::string_view* value) {
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1)) {
        if (at > 0 && !is_space(tag[at - 1])) continue;
        std::string_view rest = trimmed(tag.substr(at + name.size()));
        if (rest.empty() || rest[0] != '=') continue;
        rest = trimmed(rest.substr(1));
        if (rest.empty() || (rest[0] != '"' && rest[0] != '\'')) continue;
        const size_t close = rest.find(rest[0], 1);
        if (close == std::string_view::npos) return false;
        *value = rest.substr(1, close - 1);
        return true;
    }
    return false;
}

SvgReader::GroupStroke SvgReader::group_stroke(std::string_view attribute, bool has_attribute,
                                               const StyleFacts& style) {
    GroupStroke g;
    if (style.has_stroke) {
        if (style.stroke == "none") g.state = GroupStroke::none;
        else g.state = GroupStroke::outside, g.why = &kGroupStyleStroke;
        return g;
    }
    if (!has_attribute || attribute == "inherit") return g;
    switch (colour_value(attribute, &g.rgb_value)) {
    case Colour::none: g.state = GroupStroke::none; break;
    case Colour::rgb: g.state = GroupStroke::rgb; break;
    default: g.state = GroupStroke::outside, g.why = &kOtherStroke; break;
    }
    return g;
}

bool SvgReader::read_stroke(bool* has_stroke, const Outside** outside) {
    std::string v;
    value(&v);
    if (truncated_) return false;
    int rgb = 0;
    switch (colour_value(trimmed(v), &rgb)) {
    case Colour::none: return false;
    case Colour::other:
        if (!*outside) *outside = &kOtherStroke;
        return false;
    case Colour::bad_hex:  // a malformed colour keeps the stroke pen
        *has_stroke = true;
        return false;
    case Colour::rgb: break;
    }
    *has_stroke = true;
    stroke_pen_ = read_pen_for_color(e_, rgb);
    ++pen_sets_;
    return true;
}

// One matrix(...) and nothing else, its numbers in any legal spelling.
bool SvgReader::matrix_value(std::string_view t, Matrix* m) {
    if (t.substr(0, 6) != "matrix") return false;
    t = trimmed(t.substr(6));
    if (t.empty() || t[0] != '(') return false;
    StoredBytes b{t.substr(1)};
    Cursor<StoredBytes> in(b);
    Matrix r;
    double* x[6] = {&r.a, &r.b, &r.c, &r.d, &r.e, &r.f};
    for (double* p : x) {
        if (!in.more()) return false;
        *p = in.number(&number_error_);
    }
    if (in.skip() != ')') return false;
    in.take();
    if (in.skip() != -1) return false;  // a list of transforms
    *m = r;
    return true;
}

bool SvgReader::read_matrix(Matrix* m, const Outside** outside) {
    value(&transform_);
    std::string_view t = trimmed(transform_);
    if (t.empty() || truncated_) return false;
    // The converter writes the same transform on every path: a text like the last one read
    // gives the same matrix (a number out of range in it had already stopped the read).
    if (!last_transform_ok_ || t != last_transform_) {
        last_transform_ok_ = false;
        if (!matrix_value(t, &last_matrix_)) {
            if (!*outside) *outside = &kOtherTransform;
            return false;
        }
        last_transform_.assign(t);
        last_transform_ok_ = true;
    }
    *m = last_matrix_;
    return true;
}

StyleFacts SvgReader::read_style(const Outside** outside) {
    value(&style_);
    const StyleFacts f = style_facts(style_);
    if (f.has_stroke && f.stroke != "none" && !*outside) *outside = &kStyleStroke;
    return f;
}

bool SvgReader::path_hidden() const {
    if (display_none_) return true;
    return (visibility_ >= 0 ? visibility_ : groups_.empty() ? 1 : groups_.back().visibility) == 0;
}

int SvgReader::path_pen(const Outside** why) {
    if (stroke_given_) return has_stroke_ ? stroke_pen_ : unstroked_pen(why);
    const GroupStroke g = groups_.empty() ? GroupStroke{} : groups_.back().stroke;
    switch (g.state) {
    case GroupStroke::rgb: return read_pen_for_color(e_, g.rgb_value);
    case GroupStroke::outside: *why = g.why; return 0;
    case GroupStroke::none: return unstroked_pen(why);
    case GroupStroke::unset: break;
    }
    if (classed_ || sheet_strokes_) {
        *why = &kSheetStroke;
        return 0;
    }
    return unstroked_pen(why);
}

int SvgReader::unstroked_pen(const Outside** why) {
    Fill f = fill_style_.set() ? fill_style_ : fill_attribute_;
    if (!f.set() && !groups_.empty()) f = groups_.back().fill;
    switch (f.kind) {
    case Fill::none: return 0;
    case Fill::unset: return fill_pen(0);  // without a fill anywhere a path is filled black
    case Fill::rgb: return f.value == 0xffffff ? kPenFilled + kFillBackground : fill_pen(f.value);
    case Fill::other: break;
    }
    // A colour by name, a gradient or a pattern: the SVG library draws it, and its page says
    // the colour.
    *why = &kOtherFill;
    return 0;
}

bool SvgReader::covers_page(const Cpline& work) const {
    if (!(page_w_ > 0) || !(page_h_ > 0) || work.points.empty()) return false;
    // A background is drawn to the page's edges; a converter rounds them by a little.
    const double margin = kPageCover / unit_;
    double x0 = work.points[0].x, y0 = work.points[0].y, x1 = x0, y1 = y0;
    for (const Cpt& p : work.points) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    return x0 <= margin && y0 <= margin && x1 >= page_w_ - margin && y1 >= page_h_ - margin;
}

}  // namespace vorn::svg
