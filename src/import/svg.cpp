// The SVG reader: a character scanner over the small SVG subset drawing programs and the PDF
// converter write: the svg element's size, unit and viewBox, nested svg elements placed by x
// and y, path elements with absolute M, L, C, H, V and Z data, a matrix transform, a #rrggbb
// stroke colour (the path's own or its groups'), clip paths (not drawn), and glyph paths in
// defs placed by use elements. What would change the drawing but lies outside (shapes,
// relative data, other transforms, style strokes, hidden content) is passed over whole and
// named.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/point_budget.h"
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "import/frame.h"
#include "import/markup_scan.h"
#include "import/not_read.h"
#include "import/svg_ai.h"
#include "platform/text.h"
#include "platform/text_stream.h"

namespace vorn {

namespace {

struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    void apply(double& x, double& y) const {
        double nx = a * x + c * y + e, ny = b * x + d * y + f;
        x = nx;
        y = ny;
    }
    // This matrix after inner: inner is applied to a point first.
    Matrix after(const Matrix& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b, a * in.c + c * in.d,
                b * in.c + d * in.d, a * in.e + c * in.f + e, b * in.e + d * in.f + f};
    }
};

// A path of the defs, drawn only where a use element names it.
struct Glyph {
    std::string data;
    Matrix m;
    bool has_matrix = false;
    const struct Outside* outside = nullptr;  // why it cannot be drawn, when it cannot
};

// What one subpath of path data has drawn so far; the main state lasts the whole file.
// Points are kept in the data's own units until the flush; a glyph's state places each point
// as it is added.
struct PathState {
    Cpline work;
    int clean = 0;  // work's vertices its last curve's near-point clean-up left settled
    bool drawn = false;
    double x = 0, y = 0, sx = 0, sy = 0;
    const Matrix* place = nullptr;  // a glyph's placement, else the path's own flush applies
    int glyph_pen = 0;
    const struct Outside* outside = nullptr;  // the data holds what the reader does not draw
};

// What lies outside the subset, by kind: an element so marked is passed over whole and named.
struct Outside {
    const char* en;
    const char* zh;
};
const Outside kRelative{"path with relative commands", "含相对命令的path"};
const Outside kArc{"path with arcs", "含圆弧的path"};
const Outside kShortCurve{"path with S, Q or T curves", "含S/Q/T曲线的path"};
const Outside kOtherTransform{"transform other than matrix", "非matrix的transform"};
const Outside kStyleStroke{"path with a style stroke", "style中有stroke的path"};
const Outside kOtherStroke{"stroke other than #rrggbb", "非#rrggbb的stroke"};
const Outside kGroupTransform{"g with transform", "带transform的g"};
const Outside kUseAt{"use with x or y", "带x或y的use"};
const Outside kBadViewBox{"svg viewBox that is not four numbers of some size (drawn unscaled)",
                         "svg的viewBox不是四个有大小的数(未缩放)"};
// Hidden by display none or visibility hidden: the drawing program does not show it either.
const Outside kHidden{"hidden", "隐藏的"};
const Outside kNestedSvg{"nested svg placed other than by x and y", "嵌套的svg(位置不只由x与y给出)"};
const Outside kGroupStyleStroke{"path taking its stroke from a g's style", "从g的style取stroke的path"};
// A class or a style sheet may give the path a stroke the reader cannot see.
const Outside kSheetStroke{"path whose stroke a style sheet may set", "stroke可能来自样式表的path"};
const Outside kUseUnknown{"use of an element not read", "use了未读取的元素"};
// The PDF converter writes each character of text as a use of its glyph, named by data-text.
const Outside kTextUnknown{"character of text not in outlines", "未转成轮廓的文字"};

bool starts_number(int c) { return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+'; }
bool is_space(int c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
int hex_digit(int c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}
std::string_view trimmed(std::string_view t) {
    while (!t.empty() && is_space(t.front())) t.remove_prefix(1);
    while (!t.empty() && is_space(t.back())) t.remove_suffix(1);
    return t;
}
// A path command the reader does not draw: the kind that names the path passed over.
const Outside* outside_command(int c) {
    switch (c) {
    case 'm': case 'l': case 'h': case 'v': case 'c': case 's': case 'q': case 't': case 'a': return &kRelative;
    case 'A': return &kArc;
    case 'S': case 'Q': case 'T': return &kShortCurve;
    default: return nullptr;
    }
}
bool is_separator(int c) { return c == ' ' || c == ',' || c == '\n' || c == '\r' || c == '\t'; }

// Bytes read in place, a run at a time: [p, e).
struct Run {
    const char* p;
    const char* e;
};

// A glyph's stored path data: one run.
struct StoredBytes {
    std::string_view data;
    Run first() const { return {data.data(), data.data() + data.size()}; }
    Run next(const char* at) const { return {at, at}; }
    void finish(const char*) const {}
    void took(int) const {}
};

// Path data where it stands in the stream's buffer: the next run begins where the buffer is
// refilled (the data may go on across it); the scanner counts the tag brackets passed.
class StreamBytes {
public:
    StreamBytes(TextStream& in, MarkupScanner& s) : in_(in), s_(s) {}
    Run first() const { return as_run(in_.run()); }
    Run next(const char* at) const {
        in_.take_to(at);
        return as_run(in_.run());
    }
    void finish(const char* at) const { in_.take_to(at); }
    void took(int c) const { s_.took(c); }

private:
    TextStream& in_;
    MarkupScanner& s_;
    static Run as_run(std::string_view r) { return {r.data(), r.data() + r.size()}; }
};

// The scanning position over path data, a run at a time. The hot loop of the reader: its
// helpers are inlined, so that the position stays in registers while the loop runs.
#define VORN_HOT __attribute__((always_inline))

template <class Bytes>
class Cursor {
public:
    explicit Cursor(const Bytes& b) : b_(b) {
        Run r = b.first();
        p_ = r.p;
        e_ = r.e;
    }
    // The byte at the position, -1 at the end of the data.
    VORN_HOT int peek() {
        if (p_ == e_) {
            Run r = b_.next(p_);
            p_ = r.p;
            e_ = r.e;
            if (p_ == e_) return -1;
        }
        return static_cast<unsigned char>(*p_);
    }
    void take() { ++p_; }
    void finish() { b_.finish(p_); }
    void took(int c) { b_.took(c); }
    // Separators taken; the byte after them, left.
    VORN_HOT int skip() {
        for (;;) {
            const char* p = p_;
            const char* const e = e_;
            while (p != e && is_separator(static_cast<unsigned char>(*p))) ++p;
            p_ = p;
            if (p != e) return static_cast<unsigned char>(*p);
            int c = peek();  // the next run
            if (!is_separator(c)) return c;
        }
    }
    // The digits standing at the position taken, each digit's value given to add in turn; the
    // byte after them, left (-1 at the end). The run in hand is scanned through locals, so
    // that the loop stores nothing until it leaves.
    template <class Add>
    VORN_HOT int digits(Add add) {
        for (;;) {
            const char* p = p_;
            const char* const e = e_;
            for (; p != e; ++p) {
                unsigned d = static_cast<unsigned>(static_cast<unsigned char>(*p)) - unsigned('0');
                if (d > 9) {
                    p_ = p;
                    return static_cast<unsigned char>(*p);
                }
                add(d);
            }
            p_ = p;
            int c = peek();  // the next run
            if (c < '0' || c > '9') return c;
        }
    }
    VORN_HOT bool more() { return starts_number(skip()); }
    // One coordinate: separators, then '-', digits, '.' and digits; 0 when none stand there.
    // The whole part is exact in an integer (digits past the bound only mark the number bad);
    // the fraction adds digit times a tenth, a hundredth, ... as they come.
    VORN_HOT double number(bool* out_of_range) {
        int c = skip();
        bool neg = false;
        if (c == '-' || c == '+') {
            neg = c == '-';
            ++p_;
        }
        int64_t whole = 0;
        constexpr int64_t kMaxWhole = static_cast<int64_t>(MarkupScanner::kMaxValue);
        c = digits([&](unsigned d) {
            if (whole <= kMaxWhole) whole = whole * 10 + d;
        });
        double v = static_cast<double>(whole);
        if (c == '.') {
            ++p_;
            double u = 0.1;
            c = digits([&](unsigned d) {
                v += d * u;
                u *= 0.1;
            });
        }
        if (c == 'e' || c == 'E') v = exponent(v, out_of_range);
        if (v > MarkupScanner::kMaxValue) *out_of_range = true;
        return neg ? -v : v;
    }

private:
    const Bytes& b_;
    const char* p_;
    const char* e_;
    // The exponent after a number's 'e' (taken); tools write small values as 1e-05. An
    // exponent too large for any coordinate marks the number out of range.
    double exponent(double v, bool* out_of_range) {
        ++p_;
        int c = peek();
        bool neg = false;
        if (c == '-' || c == '+') {
            neg = c == '-';
            ++p_;
        }
        int x = 0;
        digits([&](unsigned d) {
            if (x < 1000) x = x * 10 + static_cast<int>(d);
        });
        if (x > 300) {
            if (!neg && v != 0) *out_of_range = true;
            return neg || v == 0 ? 0 : v;
        }
        return v * std::pow(10.0, neg ? -x : x);
    }
};

#undef VORN_HOT

// A stroke colour's text: none, #rrggbb or #rgb (either case) into *rgb, a # that is neither,
// or any other colour.
enum class Colour { none, rgb, bad_hex, other };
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

// What a style attribute's declarations say that the reader acts on.
struct StyleFacts {
    bool has_stroke = false;
    std::string_view stroke;   // its value, trimmed
    bool display_none = false;
    int visibility = -1;       // -1 not set, 0 hidden, 1 visible
};
// visibility's value: hidden and collapse hide, visible shows, anything else inherits.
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
        else if (name == "display") f.display_none = value == "none";
        else if (name == "visibility") f.visibility = visibility_value(value);
    }
    return f;
}

// The value of the attribute name in a tag's text (quoted either way), when the tag has one.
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

// The four numbers of a viewBox, false unless there are four and the box has a size.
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

// The map of a viewBox into a viewport w by h, as preserveAspectRatio (aspect) asks: by
// default the box keeps its shape, is made as large as fits, and is centred (xMidYMid meet).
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

// What an element's attribute loop acts on: the attribute texts it reads (their first byte and
// the rest that its match takes), and the tag's end; '<' counts for the tag state.
struct Acts {
    enum : unsigned char { kNone, kText, kEnd, kOpen };
    unsigned char on[256] = {};
    std::string_view rest[256] = {};
    constexpr Acts(std::initializer_list<std::string_view> texts) {
        for (std::string_view t : texts) {
            on[static_cast<unsigned char>(t[0])] = kText;
            rest[static_cast<unsigned char>(t[0])] = t.substr(1);
        }
        on[static_cast<unsigned char>('>')] = kEnd;
        on[static_cast<unsigned char>('<')] = kOpen;
    }
};
// "st" begins both stroke=" and style=", "vi" viewBox=" and visibility=", and "d" both d=" and
// display=" (and data-text="): the element's loop tells them apart. x and y are taken only
// after a blank, so that the end of another name (opacity=") is no y.
const Acts kSvgActs{"width=\"", "height=\"", "vi", "preserveAspectRatio=\"", "display=\"", "st", "/>", " ", "\n", "\r", "\t"};
const Acts kPathActs{"id=\"", "st", "transform=\"", "d", "visibility=\"", "class=\""};
const Acts kUseActs{"href=\"#", "st", "fill=\"", "transform=\"", "x=\"", "y=\"", "d", "visibility=\""};

class SvgReader {
public:
    // Uses may place a glyph many times; the data they replay is bounded by this many bytes.
    static constexpr size_t kMaxUseBytes = size_t(1) << 29;

    // With place_on_page, each path is placed on the page (y = page height - y, millimetres)
    // as it is added, while its points are at hand, else only mirrored. The first
    // messages_shown of the reader's messages were shown by a pass before: not shown again.
    SvgReader(Cengine& e, TextStream& in, bool place_on_page, int messages_shown)
        : e_(e), in_(in), s_(in), place_on_page_(place_on_page), messages_to_pass_(messages_shown) {}

    // Reads the file; false when it must be refused (error_en/zh say why) or read again.
    bool run();
    double unit() const { return unit_; }
    double page_height() const { return page_h_; }
    // The page height or unit changed after paths were placed with the one before: the file
    // must be read again with the paths only mirrored. Rare: an svg element after the drawing.
    bool read_again() const { return read_again_; }
    // The paths added still need the page height added and the unit applied.
    bool placed_on_page() const { return place_on_page_; }
    int messages_shown() const { return messages_shown_; }
    // Each piece added is looked at while its points are in the cache: for the near-point
    // clean-up at near (NearCleanPieces::look) and for values that are no finite number.
    // looks() is null when pieces were taken back since.
    void look_at_added(AddedLooks* looks, double near) {
        looks_ = looks;
        near_ = near;
    }
    const AddedLooks* looks() const { return looks_; }
    const char* error_en = "";
    const char* error_zh = "";

private:
    Cengine& e_;
    TextStream& in_;
    MarkupScanner s_;
    double unit_ = 25.4 / 72;
    double page_h_ = 841.89;
    int stroke_pen_ = 1;
    bool has_stroke_ = false, has_matrix_ = false, in_clip_ = false, in_defs_ = false;
    bool saw_svg_ = false, saw_path_ = false, truncated_ = false;
    // The path's own attributes beside its stroke and matrix: a stroke attribute of any value
    // (the path inherits none then), a class, display none, and visibility (-1 inherited).
    bool stroke_given_ = false, classed_ = false, display_none_ = false;
    int visibility_ = -1;
    // A style sheet in the file sets strokes: a path without a stroke of its own may get one.
    bool sheet_strokes_ = false;
    // The stroke a g or svg element gives the paths inside that have none of their own.
    struct GroupStroke {
        enum : unsigned char { unset, none, rgb, outside } state = unset;
        int rgb_value = 0;
        const Outside* why = nullptr;
    };
    // An open g or svg element and what its content inherits. What is inside a passed group is
    // not drawn (the group is named once): one with a transform, a hidden one, a nested svg
    // that is placed otherwise than by x and y.
    struct Group {
        bool svg = false, passed = false;
        int visibility = 1;  // in force inside: 0 hidden, 1 visible
        GroupStroke stroke;
        Matrix outer_view;  // the view before the element, back in force after it
    };
    std::vector<Group> groups_;
    int passed_groups_ = 0, svg_depth_ = 0;
    // The map of user units into file units that the open svg elements' viewBox, x and y give.
    Matrix view_;
    bool has_view_ = false;
    double view_scale_ = 1;  // its scale, for the curves' point count
    Matrix m_;
    PathState main_;
    std::map<std::string, Glyph> glyphs_;
    size_t use_bytes_ = 0;
    bool too_many_uses_ = false, number_error_ = false;
    const bool place_on_page_;
    bool placed_any_ = false, read_again_ = false;
    double placed_h_ = 0, placed_unit_ = 0;  // the page height and unit of the placed paths
    int messages_to_pass_ = 0, messages_shown_ = 0;
    AddedLooks* looks_ = nullptr;
    double near_ = 0;
    void message(const char* text);

    // The next byte of a tag's attributes that an element's loop acts on: the first byte of
    // one of the acts' texts (whose rest its match takes), '>', or -1 at the end of the data.
    // The bytes before it would only have been taken one by one, to no effect.
    int next(const Acts& acts);
    void svg_element();
    // Opens a g or svg element with its own display, visibility and stroke; passed by what.
    void open_group(bool svg, const Outside* passed, bool display_none, int visibility, const GroupStroke& stroke);
    // Closes the innermost g (svg false) or the innermost svg element and what it holds.
    void close_group(bool svg);
    void set_view(const Matrix& m);
    // The stroke a g or svg element's attribute and style give.
    GroupStroke group_stroke(std::string_view attribute, bool has_attribute, const StyleFacts& style);
    void style_element();
    // True when the path element ending now is hidden, by itself or its groups.
    bool path_hidden() const;
    // The pen of the path ending now, or *why set when its stroke comes from where the reader
    // does not look.
    int path_pen(const Outside** why);
    // Takes the rest of a tag up to its '>': true when it ended in "/>", an element that
    // opens no section.
    bool closes_itself();
    // The unit's factor (mm per unit), 0 when the number had none, -1 for an unknown one.
    double unit_after_number(const char* text);
    void path_element();
    void use_element();
    // A colour value after its attribute's quote, up to its closing quote (taken): true with
    // the stroke pen set for #rrggbb (or #rgb, either case); *outside set, when still unset,
    // for a colour that is neither that nor "none". The first reason found names an element.
    bool read_stroke(bool* has_stroke, const Outside** outside);
    // A transform value after its quote: true for one matrix(...), whatever legal separators
    // it is written with; *outside set for any other transform.
    bool read_matrix(Matrix* m, const Outside** outside);
    // A style value after its quote: *outside set when it sets a stroke other than none.
    StyleFacts read_style(const Outside** outside);
    bool matrix_value(std::string_view t, Matrix* m);
    // The element's name went on as far as given: true when it ends there (a blank, '/', '>').
    bool name_ends();
    void group_element();
    // A shape element outside the subset, passed over whole.
    void shape_element(const char* name);
    void not_drawn(const Outside& why) { not_read().add(why.en, why.zh); }
    // Takes back the pieces a path passed over had added, from index first on.
    void drop_pieces_from(size_t first);
    // The attribute's text up to its closing quote (taken), into *v when given (its capacity
    // reused).
    void value(std::string* v);
    std::string data_;  // the path data of a glyph being read
    std::string transform_;  // the transform value being read
    std::string attr_;       // a display or visibility value being read
    std::string style_;      // a style value being read: the facts read from it point into it
    // The last transform read that was one matrix, its text and its matrix.
    std::string last_transform_;
    Matrix last_matrix_;
    bool last_transform_ok_ = false;
    // The PDF converter writes the same attributes before the data of every path. The bytes of
    // the last drawn path's tag from its name up to its data, and what reading them left: a
    // tag that begins with the same bytes, read in the same state (outside clip paths, defs
    // and passed groups), leaves the same, so they are passed over.
    struct SameTag {
        std::string bytes;  // up to and with d="
        bool valid = false;
        bool has_stroke = false, has_matrix = false, pen_set = false;
        bool stroke_given = false, classed = false, display_none = false;
        int visibility = -1;
        int pen = 0;
        Matrix m;
        int bracket = 0;  // the last '<' or '>' among the bytes, 0 none
    };
    SameTag same_;
    int pen_sets_ = 0;  // stroke colours read that set the stroke pen
    // True when the tag begins with the bytes of same_: they are taken, their flags set.
    bool same_tag_taken();
    // At a drawn path's d=": the bytes from start (the tag's run when its attributes began, at
    // the fills count given) to here and what they left, as same_.
    void note_same_tag(std::string_view start, uint64_t fills, int pen_sets);
    // Path data drawn where it stands in the file, read up to its closing quote (taken).
    void drawn_path_data();
    // Reads commands up to the quote or the end of the bytes, left there; after a number out
    // of range it stops with the command that read it.
    template <class Bytes>
    void path_data(const Bytes& b, PathState& st);
    void flush(PathState& st);
    // The subpath ended: kept until the path element ends, as the path's attributes written
    // after its data apply to all of it.
    void park(PathState& st);
    // The path element ended: its subpaths go into the drawing, or are dropped.
    void end_path(int pen);
    void drop_path();
    // Adds one subpath, mapped by m when given, with the pen given.
    void add_line(Cpline& work, int pen, const Matrix* m);
    std::vector<std::vector<Cpt>> parked_;
    size_t parked_n_ = 0;
    uint64_t parked_points_ = 0;
    Cpline spare_;  // what a parked subpath is added through
};

bool SvgReader::run() {
    // .eps files come here as SVG: one that holds PostScript (its "%!" line, or the binary
    // header before it) is refused as such, not passed over byte by byte.
    s_.peek();
    const std::string_view head = in_.run();
    if (head.substr(0, 2) == "%!" || head.substr(0, 4) == "\xC5\xD0\xD3\xC6") {
        error_en = "PostScript is not read: an .eps file is read as SVG";
        error_zh = "不读取PostScript: .eps文件按SVG读取";
        return false;
    }
    for (;;) {
        if (!s_.skip_to('<')) break;
        int c = s_.peek();
        // Any XML white space ends an element's name: tools write a line break there too.
        if (c == 's') {
            if (s_.match("svg")) {
                if (name_ends()) {
                    saw_svg_ = true;
                    svg_element();
                }
            } else if (s_.peek() == 't' && s_.match("tyle") && name_ends()) {
                style_element();
            }
        } else if (c == 'c') {
            s_.get();
            if (s_.peek() == 'l') {
                if (s_.match("lipPath") && name_ends()) in_clip_ = !closes_itself();
            } else if (s_.match("ircle") && name_ends()) {
                shape_element("circle");
            }
        } else if (c == '/') {
            s_.get();
            if (s_.peek() == 'c' && s_.match("clipPath>")) in_clip_ = false;
            else if (s_.peek() == 'd' && s_.match("defs>")) in_defs_ = false;
            else if (s_.peek() == 'g' && s_.match("g") && name_ends()) {
                close_group(false);
                s_.skip_to('>');
            } else if (s_.peek() == 's' && s_.match("svg") && name_ends()) {
                close_group(true);
                s_.skip_to('>');
            }
        } else if (c == 'p') {
            s_.get();
            has_stroke_ = has_matrix_ = false;
            if (s_.peek() == 'a') {
                if (s_.match("ath") && name_ends()) {
                    saw_path_ = true;
                    path_element();
                }
            } else if (s_.match("oly")) {
                if (s_.peek() == 'l' ? s_.match("line") && name_ends() : s_.match("gon") && name_ends())
                    shape_element("polyline or polygon");
            }
        } else if (c == 'g') {
            if (s_.match("g") && name_ends()) group_element();
        } else if (c == 'r' || c == 'e' || c == 'l' || c == 't') {
            const char* name = c == 'r' ? "rect" : c == 'e' ? "ellipse" : c == 'l' ? "line" : "text";
            if (s_.match(name) && name_ends()) shape_element(name);
            else if (s_.peek() != '>') s_.skip_to('>');
        } else if (c == 'd') {
            if (s_.match("defs")) {
                int t = s_.get();
                if (t == '>') in_defs_ = true;
                else if (t == ' ') in_defs_ = !closes_itself();
                else if (t != -1) s_.skip_to('>');
            }
        } else if (c == 'u') {
            if (s_.match("use ")) use_element();
        } else if (c != '>' && c != -1) {
            s_.skip_to('>');
        }
        if (truncated_ || s_.out_of_range() || number_error_ || too_many_uses_ || read_again_) break;
        // Past the point budget the read is refused whatever follows: no use is replayed in vain.
        if (vorn::points_refused()) return true;
    }
    if (read_again_) return false;
    if (s_.inside_tag() || truncated_) {
        error_en = "the file ends inside a tag";
        error_zh = "文件在标签中间结束";
        return false;
    }
    if (s_.out_of_range() || number_error_) {
        error_en = "a number out of range";
        error_zh = "数字超出范围";
        return false;
    }
    if (!saw_svg_ && !saw_path_) {
        error_en = "no svg or path tag";
        error_zh = "没有svg或path标签";
        return false;
    }
    if (too_many_uses_) {
        error_en = "too many use elements";
        error_zh = "use标签太多";
        return false;
    }
    return true;
}

int SvgReader::next(const Acts& acts) {
    for (;;) {
        std::string_view r = in_.run();
        if (r.empty()) return -1;
        for (size_t i = 0; i < r.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(r[i]);
            switch (acts.on[c]) {
            case Acts::kNone: continue;
            case Acts::kOpen: s_.took(c); continue;
            case Acts::kEnd: s_.took(c); break;
            case Acts::kText: {
                // The loop's match of the rest would take the bytes that agree with it and
                // act on nothing when they are not all there: passed over here, when this run
                // holds enough bytes to tell.
                std::string_view rest = acts.rest[c];
                if (r.size() - i - 1 < rest.size()) break;
                size_t n = 0;
                while (n < rest.size() && r[i + 1 + n] == rest[n]) ++n;
                if (n == rest.size()) break;
                i += n;
                continue;
            }
            }
            in_.take_to(r.data() + i + 1);
            return c;
        }
        in_.take_to(r.data() + r.size());
    }
}

void SvgReader::svg_element() {
    const bool nested = svg_depth_ > 0;
    // A size as written: its number, whether the attribute was there, and its unit's factor
    // (0 none). In a nested svg only a plain number places it.
    struct Size {
        double v = 0, unit = 0;
        bool given = false, plain = false;
    } w, h, x, y;
    std::string box, aspect, display, visibility, stroke, style;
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
            sz.v = s_.number();
            if (c == 'h') page_h_ = sz.v;
            sz.unit = unit_after_number(c == 'w' ? "width unit error" : "height unit error");
        } else if (c == 'v') {  // viewBox=" or visibility="
            if (s_.peek() == 'e') {
                if (s_.match("ewBox=\"")) value(&box), has_box = true;
            } else if (s_.match("sibility=\"")) {
                value(&visibility);
            }
        } else if (c == 'p') {  // preserveAspectRatio="
            value(&aspect);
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
    double v[4] = {};
    const bool box_ok = has_box && view_box_numbers(box, v);
    if (!nested) {
        // The outermost svg element: its size is the page, its viewBox maps the drawing onto it.
        if (has_box && !box_ok) not_drawn(kBadViewBox);
        // A size without a unit reads in the other size's unit, else in points.
        const double wu = w.unit > 0 ? w.unit : unit_, hu = h.unit > 0 ? h.unit : unit_;
        if (w.given && w.unit == 0 && h.unit <= 0 && unit_ == 25.4 / 72)  // exact: the unit no size changed
            note_read("width without a unit: read as points, 1/72 in", "宽度没有单位: 按点读取, 1/72英寸");
        Matrix view;
        if (box_ok) {
            // Without a width or height the viewBox's shape gives it, without both its size.
            double vw = w.given ? w.v * wu / unit_ : h.given ? h.v * hu / unit_ * v[2] / v[3] : v[2];
            double vh = h.given ? h.v * hu / unit_ : vw * v[3] / v[2];
            if (!h.given) page_h_ = vh;
            view = view_box_matrix(v, vw, vh, aspect);
        }
        if (self_closing) return;
        open_group(true, nullptr, display_none, vis, gs);
        set_view(view);
        if (has_view_) {
            // In millimetres, y up as the drawing is cut.
            const double sx = view.a * unit_, sy = view.d * unit_, mx = view.e * unit_, my = 0.0 - view.f * unit_;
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
    open_group(true, placed ? nullptr : &kNestedSvg, display_none, vis, gs);
    set_view(view_.after(view));
}

void SvgReader::open_group(bool svg, const Outside* passed, bool display_none, int visibility,
                           const GroupStroke& stroke) {
    if (display_none) passed = &kHidden;
    if (passed && !in_clip_ && !in_defs_ && passed_groups_ == 0) not_drawn(*passed);
    Group g;
    g.svg = svg;
    g.passed = passed != nullptr;
    const Group* parent = groups_.empty() ? nullptr : &groups_.back();
    g.visibility = visibility >= 0 ? visibility : parent ? parent->visibility : 1;
    g.stroke = stroke.state != GroupStroke::unset || !parent ? stroke : parent->stroke;
    g.outer_view = view_;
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
        closed = !svg || g.svg;
    }
}

void SvgReader::set_view(const Matrix& m) {
    view_ = m;
    // exact: only a map that moves no point is none, so files without one read as they did
    has_view_ = !(m.a == 1 && m.b == 0 && m.c == 0 && m.d == 1 && m.e == 0 && m.f == 0);
    view_scale_ = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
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

double SvgReader::unit_after_number(const char* text) {
    int c = s_.get();
    double f = 0;
    if (c == 'p') {
        int u = s_.get();
        f = u == 't' ? 25.4 / 72 : u == 'c' ? 25.4 / 6 : u == 'x' ? 25.4 / 96 : 0;
        c = f ? s_.get() : u;
    } else if (c == 'm' || c == 'c' || c == 'i') {
        int u = s_.get();
        if (c == 'm' && u == 'm') f = 1;
        else if (c == 'c' && u == 'm') f = 10;
        else if (c == 'i' && u == 'n') f = 25.4;
        c = f ? s_.get() : u;
    }
    if (c != '"') {
        if (c == -1) truncated_ = true;
        else message(text);
        return -1;
    }
    if (f) unit_ = f;
    return f;
}

void SvgReader::message(const char* text) {
    if (messages_to_pass_ > 0) {
        --messages_to_pass_;
        return;
    }
    e_.message(text, text);
    ++messages_shown_;
}

void SvgReader::value(std::string* v) {
    if (v) v->clear();
    for (;;) {
        std::string_view r = in_.run();
        if (r.empty()) {
            truncated_ = true;
            return;
        }
        size_t q = r.find('"');
        std::string_view part = r.substr(0, q);
        s_.took_run(part);
        if (v) v->append(part);
        if (q != std::string_view::npos) {
            in_.take_to(r.data() + q + 1);
            return;
        }
        in_.take_to(r.data() + r.size());
    }
}

void SvgReader::drawn_path_data() {
    StreamBytes b(in_, s_);
    path_data(b, main_);
    // The closing quote; after a number out of range, the rest of the value before it.
    value(nullptr);
}

bool SvgReader::closes_itself() {
    int last = 0;
    for (int c = s_.get(); c != '>'; c = s_.get()) {
        if (c == -1) return false;
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') last = c;
    }
    return last == '/';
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

bool SvgReader::name_ends() {
    int c = s_.peek();
    if (is_space(c)) {
        s_.get();
        return true;
    }
    return c == '>' || c == '/';
}

void SvgReader::shape_element(const char* name) {
    s_.skip_to('>');
    if (!in_clip_ && !in_defs_ && passed_groups_ == 0) not_read().add(name, name);
}

void SvgReader::group_element() {
    std::string tag;
    for (int c = s_.get(); c != '>'; c = s_.get()) {
        if (c == -1) return;
        tag += static_cast<char>(c);
    }
    std::string_view t = trimmed(tag);
    if (!t.empty() && t.back() == '/') return;  // an empty group opens nothing
    std::string_view v, display, visibility, stroke;
    const bool transformed = tag_attribute(t, "transform", &v);
    const StyleFacts facts = tag_attribute(t, "style", &v) ? style_facts(v) : StyleFacts{};
    const bool display_none = (tag_attribute(t, "display", &display) && trimmed(display) == "none") || facts.display_none;
    const int vis = facts.visibility >= 0 ? facts.visibility
                    : tag_attribute(t, "visibility", &visibility) ? visibility_value(visibility) : -1;
    const bool has_stroke = tag_attribute(t, "stroke", &stroke);
    open_group(false, transformed ? &kGroupTransform : nullptr, display_none, vis,
               group_stroke(trimmed(stroke), has_stroke, facts));
}

void SvgReader::style_element() {
    if (closes_itself()) return;
    // Up to "</style": whether some rule sets a stroke (a "stroke" name before a colon).
    std::string last;  // the last bytes taken, enough to hold either text
    for (int c = s_.get(); c != -1; c = s_.get()) {
        if (c == ':') {
            std::string_view b = trimmed(last);
            if (b.size() >= 6 && b.substr(b.size() - 6) == "stroke") sheet_strokes_ = true;
        }
        last += static_cast<char>(c);
        if (last.size() > 16) last.erase(0, last.size() - 16);
        if (last.size() >= 7 && last.compare(last.size() - 7, 7, "</style") == 0) {
            s_.skip_to('>');
            return;
        }
    }
}

void SvgReader::drop_pieces_from(size_t first) {
    looks_ = nullptr;  // what was looked at may be gone
    ++e_.m_no_edits;
    e_.m_pieces.resize(first);
    --e_.m_no_edits;
}

bool SvgReader::same_tag_taken() {
    const size_t n = same_.bytes.size();
    std::string_view r = in_.run();
    if (!same_.valid || r.size() < n || std::memcmp(r.data(), same_.bytes.data(), n) != 0) return false;
    in_.take_to(r.data() + n);
    if (same_.bracket) s_.took(same_.bracket);
    has_stroke_ = same_.has_stroke;
    has_matrix_ = same_.has_matrix;
    stroke_given_ = same_.stroke_given;
    classed_ = same_.classed;
    display_none_ = same_.display_none;
    visibility_ = same_.visibility;
    if (same_.has_matrix) m_ = same_.m;
    if (same_.pen_set) stroke_pen_ = same_.pen;
    return true;
}

bool SvgReader::path_hidden() const {
    if (display_none_) return true;
    return (visibility_ >= 0 ? visibility_ : groups_.empty() ? 1 : groups_.back().visibility) == 0;
}

int SvgReader::path_pen(const Outside** why) {
    if (stroke_given_) return has_stroke_ ? stroke_pen_ : 0;
    const GroupStroke g = groups_.empty() ? GroupStroke{} : groups_.back().stroke;
    switch (g.state) {
    case GroupStroke::rgb: return read_pen_for_color(e_, g.rgb_value);
    case GroupStroke::outside: *why = g.why; return 0;
    case GroupStroke::none: return 0;
    case GroupStroke::unset: break;
    }
    if (classed_ || sheet_strokes_) *why = &kSheetStroke;
    return 0;
}

void SvgReader::path_element() {
    std::string id;
    std::string& data = data_;
    bool has_data = false;
    const Outside* outside = nullptr;
    stroke_given_ = classed_ = display_none_ = false;
    visibility_ = -1;
    const bool glyph = in_defs_ && !in_clip_;
    const bool passed = !glyph && !in_clip_ && passed_groups_ > 0;  // its group is named
    const bool plain = !in_clip_ && !in_defs_ && passed_groups_ == 0;
    // Where the tag's bytes stand in the buffer, for same_.
    const std::string_view start = in_.run();
    const uint64_t fills = in_.fills();
    const int pen_sets = pen_sets_;
    if (plain && same_tag_taken()) {
        has_data = true;
        drawn_path_data();
        if (truncated_) return;
    }
    for (int c = next(kPathActs); c != -1 && c != '>'; c = next(kPathActs)) {
        if (!s_.match(kPathActs.rest[c])) continue;
        if (c == 'i') {  // id="
            value(&id);
        } else if (c == 's') {  // stroke=" or style="
            if (s_.peek() == 'r') {
                if (s_.match("roke=\"")) {
                    stroke_given_ = true;
                    read_stroke(&has_stroke_, &outside);
                }
            } else if (s_.match("yle=\"")) {
                const StyleFacts f = read_style(&outside);
                stroke_given_ |= f.has_stroke;
                display_none_ |= f.display_none;
                if (f.visibility >= 0) visibility_ = f.visibility;
            }
        } else if (c == 't') {  // transform="
            Matrix m;
            if (read_matrix(&m, &outside)) m_ = m, has_matrix_ = true;
        } else if (c == 'v') {  // visibility="
            value(&attr_);
            if (visibility_ < 0) visibility_ = visibility_value(attr_);
        } else if (c == 'c') {  // class="
            value(nullptr);
            classed_ = true;
        } else if (c == 'd' && s_.peek() != '=') {  // display="
            if (s_.match("isplay=\"")) {
                value(&attr_);
                display_none_ |= trimmed(attr_) == "none";
            }
        } else if (c == 'd' && s_.match("=\"")) {  // d="
            if (plain && !has_data && !outside && !truncated_ && !number_error_) note_same_tag(start, fills, pen_sets);
            has_data = true;
            // Outside defs the data is read where it stands; its subpaths are kept until the
            // tag ends, so that attributes after it apply to all of them.
            if (glyph) value(&data);
            else if (passed || outside) value(nullptr);
            else drawn_path_data();
        }
        if (truncated_) return;
    }
    if (glyph) {
        if (has_data && !id.empty()) glyphs_[id] = Glyph{data, m_, has_matrix_, outside};
        return;
    }
    if (passed) return;
    const Outside* why = !in_clip_ && path_hidden() ? &kHidden : outside ? outside : main_.outside;
    const int pen = in_clip_ || why ? 0 : path_pen(&why);
    if (why) {
        if (!in_clip_) not_drawn(*why);
        drop_path();
        return;
    }
    end_path(pen);
}

void SvgReader::note_same_tag(std::string_view start, uint64_t fills, int pen_sets) {
    // Only bytes still in the buffer, from the tag's name to its data, are kept.
    const std::string_view now = in_.run();
    same_.valid = false;
    if (in_.fills() != fills || now.data() < start.data() || now.data() > start.data() + start.size()) return;
    same_.bytes.assign(start.data(), static_cast<size_t>(now.data() - start.data()));
    same_.valid = true;
    same_.has_stroke = has_stroke_;
    same_.has_matrix = has_matrix_;
    same_.stroke_given = stroke_given_;
    same_.classed = classed_;
    same_.display_none = display_none_;
    same_.visibility = visibility_;
    same_.m = m_;
    same_.pen_set = pen_sets_ != pen_sets;
    same_.pen = stroke_pen_;
    const size_t b = same_.bytes.find_last_of("<>");
    same_.bracket = b == std::string::npos ? 0 : static_cast<unsigned char>(same_.bytes[b]);
}

void SvgReader::use_element() {
    std::string ref, at;
    bool stroke = false, matrix = false, text = false, display_none = false;
    int visibility = -1;
    const Outside* outside = nullptr;
    Matrix m;
    for (int c = next(kUseActs); c != -1 && c != '>'; c = next(kUseActs)) {
        if (!s_.match(kUseActs.rest[c])) continue;
        if (c == 'h') {  // href="#
            value(&ref);
        } else if (c == 's') {  // stroke=" or style="
            if (s_.peek() == 'r') {
                if (s_.match("roke=\"")) read_stroke(&stroke, &outside);
            } else if (s_.match("yle=\"")) {
                const StyleFacts f = read_style(&outside);
                display_none |= f.display_none;
                if (f.visibility >= 0) visibility = f.visibility;
            }
        } else if (c == 'f') {  // fill=": a glyph takes its colour's pen
            read_stroke(&stroke, &outside);
        } else if (c == 't') {  // transform="
            matrix = read_matrix(&m, &outside);
        } else if (c == 'd') {  // data-text=" or display="
            if (s_.peek() == 'a') {
                if (s_.match("ata-text=\"")) value(nullptr), text = true;
            } else if (s_.match("isplay=\"")) {
                value(&attr_);
                display_none |= trimmed(attr_) == "none";
            }
        } else if (c == 'v') {  // visibility="
            value(&attr_);
            if (visibility < 0) visibility = visibility_value(attr_);
        } else if (c == 'x' || c == 'y') {  // a use placed by x or y is drawn elsewhere
            value(&at);
            if (at.find_first_of("123456789") != std::string::npos && !outside) outside = &kUseAt;
        }
        if (truncated_) return;
    }
    if (in_clip_ || in_defs_ || passed_groups_ > 0) return;
    if (display_none || (visibility >= 0 ? visibility : groups_.empty() ? 1 : groups_.back().visibility) == 0) {
        not_drawn(kHidden);
        return;
    }
    auto it = glyphs_.find(ref);
    if (it == glyphs_.end()) {
        not_drawn(text ? kTextUnknown : kUseUnknown);
        return;
    }
    const Glyph& g = it->second;
    if (outside || g.outside) {
        not_drawn(outside ? *outside : *g.outside);
        return;
    }
    use_bytes_ += g.data.size();
    if (use_bytes_ > kMaxUseBytes) {
        too_many_uses_ = true;
        return;
    }
    Matrix place = g.has_matrix ? (matrix ? m.after(g.m) : g.m) : (matrix ? m : Matrix{});
    if (has_view_) place = view_.after(place);
    PathState st;
    st.place = &place;
    // A glyph is filled, black unless its use element gives a colour: it takes that colour's
    // pen as the page's other paths take their stroke's.
    st.glyph_pen = stroke ? stroke_pen_ : read_pen_for_color(e_, 0);
    const size_t first = e_.m_pieces.size();
    path_data(StoredBytes{g.data}, st);
    if (st.outside) {
        not_drawn(*st.outside);
        drop_pieces_from(first);
        return;
    }
    flush(st);
}

template <class Bytes>
void SvgReader::path_data(const Bytes& b, PathState& st) {
    Cursor<Bytes> in(b);
    // A glyph's points are placed as they come; a path's are in user units until the view maps them.
    const double factor = st.place ? unit_ : unit_ * view_scale_;
    auto placed = [&](double x, double y) {
        if (st.place) st.place->apply(x, y);
        return Cpt(x, y);
    };
    auto begin_drawing = [&] {
        if (!st.drawn) st.work.points.push_back(placed(st.x, st.y));
        st.drawn = true;
        st.work.sp = stroke_pen_;
    };
    auto line_to = [&](double x, double y) {
        begin_drawing();
        st.work.points.push_back(placed(x, y));
        st.x = x;
        st.y = y;
    };
    for (int c = in.peek(); c != '"' && c != -1; c = in.peek()) {
        in.take();
        switch (c) {
        case 'M': {
            if (st.drawn) {
                if (st.place) flush(st);
                else park(st);
            }
            st.work.points.clear();
            st.clean = 0;
            st.drawn = false;
            st.x = st.sx = in.number(&number_error_);
            st.y = st.sy = in.number(&number_error_);
            while (in.more()) {  // further pairs after M are lines
                double x = in.number(&number_error_);
                line_to(x, in.number(&number_error_));
            }
            break;
        }
        case 'L':
            do {
                double x = in.number(&number_error_);
                line_to(x, in.number(&number_error_));
            } while (in.more());
            break;
        case 'H':
            do line_to(in.number(&number_error_), st.y);
            while (in.more());
            break;
        case 'V':
            do line_to(st.x, in.number(&number_error_));
            while (in.more());
            break;
        case 'C':
            do {
                double v[6];
                for (double& x : v) x = in.number(&number_error_);
                begin_drawing();
                Cpt p0 = placed(st.x, st.y), p1 = placed(v[0], v[1]), p2 = placed(v[2], v[3]), p3 = placed(v[4], v[5]);
                st.work.add_cubic_bezier(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, factor, &st.clean);
                st.x = v[4];
                st.y = v[5];
            } while (in.more());
            break;
        case 'Z':
        case 'z':  // closing has no coordinates: either case is the same command
            st.x = st.sx;
            st.y = st.sy;
            if (st.drawn) {
                st.work.points.push_back(placed(st.sx, st.sy));
                st.work.sp = stroke_pen_;
            }
            break;
        default:  // other commands pass the path over whole; stray bytes are passed over
            st.outside = outside_command(c);
            in.took(c);
            break;
        }
        if (number_error_ || st.outside) break;
    }
    in.finish();
}

// A glyph's subpath goes into the drawing as it ends, placed by its use.
void SvgReader::flush(PathState& st) {
    st.clean = 0;
    add_line(st.work, st.glyph_pen, nullptr);
}

void SvgReader::park(PathState& st) {
    st.clean = 0;
    if (st.work.points.empty()) return;
    // Counted against the read's point budget now, so that one element of endless subpaths
    // cannot grow without bound; past it the read is refused when it ends.
    parked_points_ += st.work.points.size();
    if (!vorn::room_for(parked_points_)) {
        st.work.points.clear();
        return;
    }
    if (parked_n_ == parked_.size()) parked_.emplace_back();
    parked_[parked_n_++].swap(st.work.points);
    st.work.points.clear();  // the buffer of a subpath parked before, its capacity kept
}

void SvgReader::end_path(int pen) {
    // The path's matrix, then the view of the svg elements around it.
    Matrix m;
    const Matrix* map = nullptr;
    if (has_matrix_) m = has_view_ ? view_.after(m_) : m_, map = &m;
    else if (has_view_) map = &view_;
    for (size_t i = 0; i < parked_n_; ++i) {
        spare_.points.swap(parked_[i]);
        add_line(spare_, pen, map);
    }
    parked_n_ = 0;
    parked_points_ = 0;
    main_.clean = 0;
    add_line(main_.work, pen, map);
}

void SvgReader::drop_path() {
    main_.work.points.clear();
    main_.outside = nullptr;
    main_.drawn = false;
    main_.clean = 0;
    parked_n_ = 0;
    parked_points_ = 0;
}

void SvgReader::add_line(Cpline& work, int pen, const Matrix* m) {
    if (in_clip_) {
        work.points.clear();
        return;
    }
    if (work.points.empty()) return;
    if (m) work.affine_map(m->a, m->b, m->c, m->d, m->e, m->f);
    work.sp = pen;
    // The file's y axis points down: y becomes page height - y, and file units millimetres,
    // computed as mirroring about 0, moving by the page height and scaling about 0 would (a
    // move or a scale that small is none).
    const bool move = place_on_page_ && !(std::fabs(page_h_) < kNoMove);
    const bool scale = place_on_page_ && unit_ != 1 && !(std::fabs(unit_ - 1) < kNoDirection) &&
                       std::fabs(unit_) > kSamePoint;
    const double h = page_h_, u = unit_;
    for (Cpt& p : work.points) {
        p.y = 0.0 - p.y;
        p.bulge = -p.bulge;
        if (move) p.x += 0.0, p.y += h;
        if (scale) p.x = (p.x - 0.0) * u + 0.0, p.y = (p.y - 0.0) * u + 0.0;
    }
    placed_any_ = place_on_page_;
    placed_h_ = page_h_;
    placed_unit_ = unit_;
    const size_t before = e_.m_pieces.size();
    if (looks_ && looks_->finite && !work.all_finite()) looks_->finite = false;
    e_.add_pline(work);
    if (looks_) looks_->clean.look(e_.m_pieces, before, near_);
    work.points.clear();
}

}  // namespace

namespace {

// The bytes of one SVG file, opened again from their start for a second pass.
struct SvgBytes {
    const std::string& path;  // the file, or "" for bytes in memory
    std::string_view data;
};

// 0 read; -2 refused after a "file data error" message, or after "open file failed" when the
// file could not be read (the drawing as it was).
int read_svg_stream(Cengine& e, TextStream& first, const SvgBytes& bytes) {
    RefusableRead read = begin_markup_read(e);
    return refused_when_out_of_memory(e, &read, [&]() -> int {
        std::optional<TextStream> again;
        TextStream* in = &first;
        reset_not_read();
        auto r = std::make_unique<SvgReader>(e, *in, true, 0);
        AddedLooks looks;
        if (markup_boxes_hold(e)) r->look_at_added(&looks, markup_near_distance(e));
        bool ok = r->run();
        if (r->read_again()) {
            int shown = r->messages_shown();
            discard_quietly(r);
            // What the first pass added goes; the ring's snapshot from before it stays.
            ++e.m_no_edits;
            e.m_pieces.resize(static_cast<size_t>(read.start.first_piece));
            --e.m_no_edits;
            if (bytes.path.empty()) again.emplace(bytes.data);
            else again.emplace();
            if (!bytes.path.empty() && open_text(bytes.path, &*again) != 0) {
                refuse_read(e, read);
                open_failed_message(e, bytes.path);
                return -2;
            }
            in = &*again;
            reset_not_read();
            r = std::make_unique<SvgReader>(e, *in, false, shown);
            ok = r->run();
        }
        // Asked of the reader whose pieces stand: a second pass looks at none of them.
        const bool looked = r->looks() != nullptr;
        const char* error_en = r->error_en;
        const char* error_zh = r->error_zh;
        double h = r->page_height(), unit = r->unit();
        bool placed = r->placed_on_page();
        discard_quietly(r);  // its working polylines are not the drawing: no undo step of their own
        if (!ok || in->failed()) {
            reset_not_read();
            refuse_read(e, read);
            if (in->failed()) open_failed_message(e, bytes.path);
            else data_error_message(e, error_en, error_zh);
            return -2;
        }
        settle_pen_zero(e, static_cast<size_t>(read.start.first_piece));
        if (!placed) {
            for (int i = e.piece_count() - 1; i >= read.start.first_piece; --i) e.m_pieces[i]->move(0, h);
        }
        if (!finish_markup_read(e, read, placed ? 1 : unit, placed && looked ? &looks : nullptr)) {
            reset_not_read();
            return -2;
        }
        report_not_read(e.m_language);
        return 0;
    });
}

}  // namespace

}  // namespace vorn

int Cengine::read_svg(const std::string& path) {
    return vorn::refused_when_out_of_memory(*this, nullptr, [&]() -> int {
        vorn::PointBudget budget(path);
        vorn::TextStream in;
        if (int rc = vorn::open_text(path, &in); rc != 0) {
            if (rc == -1) vorn::open_failed_message(*this, path);
            return rc;
        }
        return vorn::read_svg_stream(*this, in, vorn::SvgBytes{path, {}});
    });
}

int vorn::read_svg_data(Cengine& e, std::string_view data) {
    PointBudget budget(data.size());
    TextStream in(data);
    const std::string no_path;
    return read_svg_stream(e, in, SvgBytes{no_path, data});
}
