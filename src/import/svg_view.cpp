// The SVG reader's page and views: the outermost svg element's size, unit and viewBox, nested
// svg elements placed by x and y, and the g and svg groups their content inherits from. The
// strokes and styles the groups give are resolved in svg_style.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "import/not_read.h"
#include "import/svg_ai.h"
#include "import/svg_reader.h"
#include "import/svg_scan.h"
#include "platform/files.h"
#include "platform/text.h"

namespace vorn {

namespace {

PageMargins g_page_margins;

// A length of the root svg element in points as the SVG library takes it: absolute units as
// they are, px and plain numbers at 96 an inch; 0 for a size in % or none, -1 for a unit it
// sizes otherwise (em, ex).
double svg_length_points(std::string_view t) {
    t = svg::trimmed(t);
    if (t.empty()) return 0;
    const std::string text(t);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v) || v <= 0) return -1;
    const std::string_view unit = svg::trimmed(std::string_view(end));
    static constexpr struct {
        std::string_view name;
        double pt;
    } kUnits[] = {{"", 0.75}, {"px", 0.75}, {"pt", 1}, {"pc", 12}, {"mm", 72 / 25.4}, {"cm", 720 / 25.4}, {"in", 72}};
    if (unit == "%") return 0;
    for (const auto& k : kUnits)
        if (unit == k.name) return v * k.pt;
    return -1;
}

}  // namespace

void set_page_margins(const PageMargins& m) { g_page_margins = m; }

// The page the SVG library gives the drawing, in points, from its root svg element: its width
// and height, a size in % or none taken from the viewBox (in px). False when the element does
// not tell: without a size and a viewBox the library takes the drawing's extent as its page.
bool svg_page_points(const std::string& path, double* w, double* h) {
    std::string head;
    constexpr size_t kHead = size_t(1) << 20;  // past prologs, comments and a DOCTYPE's entities
    if (read_file_start(path, &head, kHead) != ReadResult::ok) return false;
    size_t at = 0;
    for (;; ++at) {
        at = head.find("<svg", at);
        if (at == std::string::npos || at + 4 >= head.size()) return false;
        if (svg::is_space(head[at + 4]) || head[at + 4] == '>') break;
    }
    const size_t end = head.find('>', at);
    if (end == std::string::npos) return false;
    const std::string_view tag = std::string_view(head).substr(at + 4, end - at - 4);
    std::string_view text;
    *w = svg::tag_attribute(tag, "width", &text) ? svg_length_points(text) : 0;
    *h = svg::tag_attribute(tag, "height", &text) ? svg_length_points(text) : 0;
    if (*w < 0 || *h < 0) return false;
    double box[4];
    const bool has_box = svg::tag_attribute(tag, "viewBox", &text) && svg::view_box_numbers(text, box);
    if (*w > 0 && *h > 0) return true;
    if (!has_box) return false;
    // One size given: the other keeps the viewBox's shape.
    if (*w > 0) *h = *w * box[3] / box[2];
    else if (*h > 0) *w = *h * box[2] / box[3];
    else *w = box[2] * 0.75, *h = box[3] * 0.75;
    return true;
}

}  // namespace vorn

namespace vorn::svg {

bool view_box_numbers(std::string_view text, double v[4]) {
    StoredBytes b{text};
    Cursor<StoredBytes> in(b);
    bool bad = false;
    for (int i = 0; i < 4; ++i) {
        if (!in.more()) return false;
        v[i] = in.number(&bad);
    }
    return !bad && in.skip() == -1 && v[2] > 0 && v[3] > 0;
}

Matrix view_box_matrix(const double box[4], double w, double h, std::string_view aspect) {
    aspect = trimmed(aspect);
    if (aspect.substr(0, 5) == "defer") aspect = trimmed(aspect.substr(5));
    double sx = w / box[2], sy = h / box[3];
    double ax = 0.5, ay = 0.5;  // where the box stands in spare room: 0 min, 0.5 mid, 1 max
    if (aspect != "none" && aspect.substr(0, 5) != "none ") {
        if (aspect.size() >= 8 && aspect[0] == 'x' && aspect[4] == 'Y') {
            auto where = [](std::string_view t) { return t == "Min" ? 0.0 : t == "Max" ? 1.0 : 0.5; };
            ax = where(aspect.substr(1, 3));
            ay = where(aspect.substr(5, 3));
        }
        const bool slice = aspect.find("slice") != std::string_view::npos;
        sx = sy = slice ? std::max(sx, sy) : std::min(sx, sy);
    }
    Matrix m;
    m.a = sx;
    m.d = sy;
    m.e = -box[0] * sx + (w - box[2] * sx) * ax;
    m.f = -box[1] * sy + (h - box[3] * sy) * ay;
    return m;
}

void SvgReader::svg_element() {
    const bool nested = svg_depth_ > 0;
    // A size as written: its number, whether the attribute was there, and its unit's factor
    // (0 none). In a nested svg only a plain number places it.
    struct Size {
        double v = 0, unit = 0;
        bool given = false, plain = false;
        std::string unknown;  // a unit the reader cannot take
    } w, h, x, y;
    std::string box, aspect, display, visibility, stroke, style, fill;
    bool has_box = false, has_stroke = false, self_closing = false;
    auto plain_number = [&](Size* sz) {
        sz->given = true;
        sz->v = s_.number();
        sz->plain = s_.peek() == '"';
        value(nullptr);
    };
    auto after_blank = [&] {  // x=" or y="
        const int p = s_.peek();
        if (p != 'x' && p != 'y') return;
        Size& sz = p == 'x' ? x : y;
        s_.get();
        if (s_.match("=\"")) plain_number(&sz);
    };
    after_blank();  // the blank after the name went with it
    for (int c = next(kSvgActs); c != -1 && c != '>'; c = next(kSvgActs)) {
        if (!s_.match(kSvgActs.rest[c])) continue;
        if (c == 'w' || c == 'h') {  // width=" or height="
            Size& sz = c == 'w' ? w : h;
            if (nested) {
                plain_number(&sz);
                continue;
            }
            sz.given = true;
            const double page_h = page_h_;
            sz.v = s_.number();
            if (c == 'h') page_h_ = sz.v;
            sz.unit = unit_after_number(&sz.unknown);
            // A size in a unit the reader cannot take (%, em) is not taken: the viewBox gives
            // it, else the drawing is read in the unit in force.
            if (sz.unit < 0) {
                sz.given = false;
                page_h_ = page_h;
            }
        } else if (c == 'v') {  // viewBox=" or visibility="
            if (s_.peek() == 'e') {
                if (s_.match("ewBox=\"")) value(&box), has_box = true;
            } else if (s_.match("sibility=\"")) {
                value(&visibility);
            }
        } else if (c == 'p') {  // preserveAspectRatio="
            value(&aspect);
        } else if (c == 'f') {  // fill="
            value(&fill);
        } else if (c == 'd') {  // display="
            value(&display);
        } else if (c == 's') {  // stroke=" or style="
            if (s_.peek() == 'r') {
                if (s_.match("roke=\"")) value(&stroke), has_stroke = true;
            } else if (s_.match("yle=\"")) {
                value(&style);
            }
        } else if (c == '/') {  // "/>"
            self_closing = true;
            break;
        } else {  // a blank
            after_blank();
        }
        if (truncated_) return;
    }
    if (truncated_) return;
    const StyleFacts facts = style_facts(style);
    const bool display_none = trimmed(display) == "none" || facts.display_none;
    const int vis = facts.visibility >= 0 ? facts.visibility : visibility_value(visibility);
    const GroupStroke gs = group_stroke(trimmed(stroke), has_stroke, facts);
    const Fill gf = facts.fill.set() ? facts.fill : fill_value(fill);
    double v[4] = {};
    const bool box_ok = has_box && view_box_numbers(box, v);
    if (!nested) {
        // The outermost svg element: its size is the page, its viewBox maps the drawing onto it.
        if (has_box && !box_ok) not_drawn(kBadViewBox);
        for (const Size* sz : {&w, &h}) {
            if (sz->unknown.empty()) continue;
            const char* what = sz == &w ? "width" : "height";
            const char* zh_what = sz == &w ? "宽度" : "高度";
            const char* u = sz->unknown.c_str();
            if (box_ok) {
                note_read(c_format("%s in %s: read as the viewBox", what, u), c_format("%s单位为%s: 按viewBox读取", zh_what, u));
            } else {
                // exact: unit_ holds one of the table's factors
                const char* in = unit_ == 1 ? "mm" : unit_ == 10 ? "cm" : unit_ == 25.4 ? "in" : unit_ == 25.4 / 96 ? "px"
                                 : unit_ == 25.4 / 6 ? "pc" : "pt";
                note_read(c_format("%s in %s: not taken, the drawing read in %s", what, u, in),
                          c_format("%s单位为%s: 未采用, 图形按%s读取", zh_what, u, in));
            }
        }
        // A size without a unit reads in the other size's unit, else in points.
        const double wu = w.unit > 0 ? w.unit : unit_, hu = h.unit > 0 ? h.unit : unit_;
        if (w.given && w.unit == 0 && h.unit <= 0 && unit_ == 25.4 / 72)  // exact: the unit no size changed
            note_read("width without a unit: read as points, 1/72 in", "宽度没有单位: 按点读取, 1/72英寸");
        Matrix view;
        page_w_ = w.given ? w.v * wu / unit_ : 0;
        if (box_ok) {
            // Without a width or height the viewBox's shape gives it, without both its size.
            double vw = w.given ? w.v * wu / unit_ : h.given ? h.v * hu / unit_ * v[2] / v[3] : v[2];
            double vh = h.given ? h.v * hu / unit_ : vw * v[3] / v[2];
            if (!h.given) page_h_ = vh;
            page_w_ = vw;
            view = view_box_matrix(v, vw, vh, aspect);
        }
        if (self_closing) return;
        open_group(true, nullptr, display_none, vis, gs, gf);
        const PageMargins& margins = g_page_margins;
        if (margins.set) {
            // The drawing's page within the converter's: its margins go, its height is the page's.
            Matrix off;
            off.e = -margins.left;
            off.f = -margins.top;
            view = off.after(view);
            page_h_ = margins.height;
            page_w_ = margins.width;
        }
        set_view(view);
        if (has_view_ && !margins.set) {
            // In millimetres, y up as the drawing is cut.
            const double sx = view.a * unit_, sy = view.d * unit_;
            const double mx = shown_value(view.e * unit_, 2), my = shown_value(-view.f * unit_, 2);
            const std::string box_text = c_format("%g %g %g %g", v[0], v[1], v[2], v[3]);
            const std::string size = sx == sy ? c_format("%g", sx) : c_format("%g by %g", sx, sy);
            note_read(c_format("viewBox %s applied: a unit is %s mm, moved %.2f, %.2f mm", box_text.c_str(), size.c_str(), mx, my),
                      c_format("已应用viewBox %s: 一个单位为 %s mm, 移动 %.2f, %.2f mm", box_text.c_str(), size.c_str(), mx, my));
        }
        if (placed_any_ && (page_h_ != placed_h_ || unit_ != placed_unit_)) read_again_ = true;
        return;
    }
    // A nested svg places its content at its x and y, its viewBox scaled into its width and
    // height; sizes in units or percent are not taken.
    const bool placed = (!x.given || x.plain) && (!y.given || y.plain) &&
                        (!has_box || (box_ok && w.given && w.plain && h.given && h.plain));
    Matrix view;
    if (has_box && placed) view = view_box_matrix(v, w.v, h.v, aspect);
    view.e += x.v;
    view.f += y.v;
    if (self_closing) return;
    open_group(true, placed ? nullptr : &kNestedSvg, display_none, vis, gs, gf);
    set_view(view_.after(view));
}

void SvgReader::open_group(bool svg, const Outside* passed, bool display_none, int visibility,
                           const GroupStroke& stroke, Fill fill) {
    if (display_none) passed = &kHidden;
    if (passed && !in_clip_ && !in_defs_) {
        if (passed_groups_ > 0) {
            if (passed == &kHidden) passed_content(false);  // what it hides is no picture to name
        } else if (passed == &kHidden) {
            not_drawn(*passed);
        } else {
            pending_group_ = passed;
            pending_depth_ = groups_.size() + 1;
            pending_pictures_ = false;
        }
    }
    Group g;
    g.svg = svg;
    g.passed = passed != nullptr;
    const Group* parent = groups_.empty() ? nullptr : &groups_.back();
    g.visibility = visibility >= 0 ? visibility : parent ? parent->visibility : 1;
    g.stroke = stroke.state != GroupStroke::unset || !parent ? stroke : parent->stroke;
    g.fill = fill.set() || !parent ? fill : parent->fill;
    g.outer_view = view_;
    g.outer_clip = clip_;
    groups_.push_back(g);
    passed_groups_ += g.passed;
    svg_depth_ += svg;
}

void SvgReader::close_group(bool svg) {
    if (!svg && (groups_.empty() || groups_.back().svg)) return;  // an end tag with no start
    if (svg && svg_depth_ == 0) return;
    for (bool closed = false; !closed;) {
        const Group g = groups_.back();
        groups_.pop_back();
        passed_groups_ -= g.passed;
        svg_depth_ -= g.svg;
        set_view(g.outer_view);
        clip_ = g.outer_clip;
        closed = !svg || g.svg;
        if (groups_.size() < pending_depth_) settle_pending_group();
    }
    if (groups_.size() < tile_depth_) tile_ = nullptr, tile_depth_ = 0;
}

void SvgReader::passed_content(bool picture) {
    if (!pending_group_) return;
    if (picture && (groups_.empty() || groups_.back().visibility != 0)) {
        not_read().add("image", "image");
        pending_pictures_ = true;
        return;
    }
    not_drawn(*pending_group_);
    pending_group_ = nullptr;
    pending_depth_ = 0;
}

void SvgReader::settle_pending_group() {
    if (pending_group_ && !pending_pictures_) not_drawn(*pending_group_);
    pending_group_ = nullptr;
    pending_depth_ = 0;
}

void SvgReader::set_view(const Matrix& m) {
    view_ = m;
    // exact: only a map that moves no point is none, so files without one read as they did
    has_view_ = !(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0);
    view_scale_ = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
}

double SvgReader::unit_after_number(std::string* unknown) {
    std::string u;
    int c = s_.get();
    // A unit's few letters; a value that runs on is no unit and is named by its start.
    constexpr size_t kLongest = 8;
    for (; c != '"' && c != -1; c = s_.get())
        if (u.size() < kLongest) u += static_cast<char>(c);
    if (c == -1) {
        truncated_ = true;
        return -1;
    }
    const std::string_view t = trimmed(u);
    static constexpr struct {
        std::string_view name;
        double f;
    } kUnits[] = {{"pt", 25.4 / 72}, {"pc", 25.4 / 6}, {"px", 25.4 / 96}, {"mm", 1}, {"cm", 10}, {"in", 25.4}};
    if (t.empty()) return 0;
    for (const auto& k : kUnits)
        if (t == k.name) {
            unit_ = k.f;
            return k.f;
        }
    *unknown = std::string(t);
    return -1;
}

void SvgReader::group_element() {
    std::string tag;
    for (int c = s_.get(); c != '>'; c = s_.get()) {
        if (c == -1) return;
        tag += static_cast<char>(c);
    }
    std::string_view t = trimmed(tag);
    if (!t.empty() && t.back() == '/') return;  // an empty group opens nothing
    std::string_view v, display, visibility, stroke, fill, clip;
    const bool transformed = tag_attribute(t, "transform", &v);
    const StyleFacts facts = tag_attribute(t, "style", &v) ? style_facts(v) : StyleFacts{};
    std::string mask;
    const bool masked = clip_reference(facts.mask, &mask) || (tag_attribute(t, "mask", &v) && clip_reference(v, &mask));
    const bool display_none = (tag_attribute(t, "display", &display) && trimmed(display) == "none") || facts.display_none;
    const int vis = facts.visibility >= 0 ? facts.visibility
                    : tag_attribute(t, "visibility", &visibility) ? visibility_value(visibility) : -1;
    const bool has_stroke = tag_attribute(t, "stroke", &stroke);
    const Fill own_fill = facts.fill.set() ? facts.fill : tag_attribute(t, "fill", &fill) ? fill_value(fill) : Fill{};
    open_group(false, transformed ? &kGroupTransform : masked ? &kMasked : nullptr, display_none, vis,
               group_stroke(trimmed(stroke), has_stroke, facts), own_fill);
    if (in_defs_ && !in_clip_) tile_group(t, transformed);
    // A group has no transform of its own here: its user space is the view's.
    if (!facts.clip_path.empty()) clip = facts.clip_path;
    else if (!tag_attribute(t, "clip-path", &clip)) return;
    if (!in_clip_ && !in_defs_ && passed_groups_ == 0) clip_ = clip_for(clip, view_);
}

}  // namespace vorn::svg
