// The SVG reader: a character scanner over the small SVG subset drawing programs and the PDF
// converter write: the svg element's size and unit, path elements with absolute M, L, C, H,
// V and Z data, a matrix transform, a #rrggbb stroke colour, clip paths (not drawn), and
// glyph paths in defs placed by use elements. What would change the drawing but lies outside
// (shapes, relative data, other transforms, style strokes) is passed over whole and named.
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
const Outside kViewBox{"svg viewBox other than its width and height (drawn unscaled)", "svg的viewBox与宽高不同(未缩放)"};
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
const Acts kSvgActs{"width=\"", "height=\"", "viewBox=\""};
// "st" begins both stroke=" and style=": the element's loop tells them apart.
const Acts kPathActs{"id=\"", "st", "transform=\"", "d=\""};
const Acts kUseActs{"href=\"#", "st", "fill=\"", "transform=\"", "x=\"", "y=\"", "data-text=\""};
const Acts kGroupActs{"transform=\""};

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
    // The open g elements, each with whether it has a transform, and how many of them do:
    // what is inside such a group is not drawn (the group is named once).
    std::vector<bool> groups_;
    int transformed_groups_ = 0;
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
    void svg_attributes();
    // Takes the rest of a tag up to its '>': true when it ended in "/>", an element that
    // opens no section.
    bool closes_itself();
    void unit_after_number(const char* text);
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
    void read_style(const Outside** outside);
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
    // The last transform read that was one matrix, its text and its matrix.
    std::string last_transform_;
    Matrix last_matrix_;
    bool last_transform_ok_ = false;
    // The PDF converter writes the same attributes before the data of every path. The bytes of
    // the last drawn path's tag from its name up to its data, and what reading them left: a
    // tag that begins with the same bytes, read in the same state (outside clip paths, defs
    // and transformed groups), leaves the same, so they are passed over.
    struct SameTag {
        std::string bytes;  // up to and with d="
        bool valid = false;
        bool has_stroke = false, has_matrix = false, pen_set = false;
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
};

bool SvgReader::run() {
    for (;;) {
        if (!s_.skip_to('<')) break;
        int c = s_.peek();
        // Any XML white space ends an element's name: tools write a line break there too.
        if (c == 's') {
            if (s_.match("svg") && name_ends()) {
                saw_svg_ = true;
                svg_attributes();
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
                if (!groups_.empty()) {
                    transformed_groups_ -= groups_.back();
                    groups_.pop_back();
                }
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

void SvgReader::svg_attributes() {
    double width = 0;
    std::string box;
    bool has_box = false;
    for (int c = next(kSvgActs); c != -1 && c != '>'; c = next(kSvgActs)) {
        if (!s_.match(kSvgActs.rest[c])) continue;
        if (c == 'w') {  // width="
            width = s_.number();
            unit_after_number("width unit error");
        } else if (c == 'h') {  // height="
            page_h_ = s_.number();
            unit_after_number("height unit error");
        } else if (c == 'v') {  // viewBox="
            value(&box);
            has_box = true;
        }
    }
    // The drawing's units are the width's and height's: a viewBox that maps them otherwise
    // would scale or move the drawing, which the reader does not do.
    if (has_box && !truncated_) {
        StoredBytes b{box};
        Cursor<StoredBytes> in(b);
        double v[4] = {};
        bool bad = false;
        for (double& x : v) x = in.more() ? in.number(&bad) : -1;
        auto differs = [](double a, double b) { return std::fabs(a - b) > 1e-6 * std::max(1.0, std::fabs(b)); };
        if (bad || v[0] != 0 || v[1] != 0 || differs(v[2], width) || differs(v[3], page_h_)) not_drawn(kViewBox);
    }
    if (placed_any_ && (page_h_ != placed_h_ || unit_ != placed_unit_)) read_again_ = true;
}

void SvgReader::unit_after_number(const char* text) {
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
        return;
    }
    if (f) unit_ = f;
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
    std::string_view t = trimmed(v);
    if (t == "none" || truncated_) return false;
    if (t.empty() || t[0] != '#') {
        if (!*outside) *outside = &kOtherStroke;
        return false;
    }
    *has_stroke = true;
    int value = 0;
    size_t digits = 1;
    for (; digits < t.size(); ++digits) {
        int h = hex_digit(t[digits]);
        if (h < 0) break;
        if (digits <= 6) value = value * 16 + h;
    }
    --digits;
    if (digits != t.size() - 1) return false;
    if (digits == 3)  // #rgb is #rrggbb with each digit twice
        value = (value >> 8) * 0x110000 + ((value >> 4) & 15) * 0x1100 + (value & 15) * 0x11;
    else if (digits != 6)
        return false;  // a malformed colour keeps the stroke pen
    stroke_pen_ = read_pen_for_color(e_, value);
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

void SvgReader::read_style(const Outside** outside) {
    std::string v;
    value(&v);
    for (size_t at = v.find("stroke"); at != std::string::npos; at = v.find("stroke", at + 6)) {
        std::string_view rest = trimmed(std::string_view(v).substr(at + 6));
        if (rest.empty() || rest[0] != ':') continue;
        std::string_view colour = trimmed(rest.substr(1).substr(0, rest.substr(1).find(';')));
        if (colour != "none" && !*outside) *outside = &kStyleStroke;
    }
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
    if (!in_clip_ && !in_defs_ && transformed_groups_ == 0) not_read().add(name, name);
}

void SvgReader::group_element() {
    std::string tag;
    for (int c = s_.get(); c != '>'; c = s_.get()) {
        if (c == -1) return;
        tag += static_cast<char>(c);
    }
    std::string_view t = trimmed(tag);
    if (!t.empty() && t.back() == '/') return;  // an empty group opens nothing
    bool transformed = false;
    for (size_t at = t.find("transform"); at != std::string_view::npos; at = t.find("transform", at + 9)) {
        std::string_view rest = trimmed(t.substr(at + 9));
        if ((at == 0 || is_space(t[at - 1])) && !rest.empty() && rest[0] == '=') transformed = true;
    }
    if (transformed && !in_clip_ && !in_defs_ && transformed_groups_ == 0) not_drawn(kGroupTransform);
    groups_.push_back(transformed);
    transformed_groups_ += transformed;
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
    if (same_.has_matrix) m_ = same_.m;
    if (same_.pen_set) stroke_pen_ = same_.pen;
    return true;
}

void SvgReader::path_element() {
    std::string id;
    std::string& data = data_;
    bool has_data = false;
    const Outside* outside = nullptr;
    const bool glyph = in_defs_ && !in_clip_;
    const bool hidden = !glyph && !in_clip_ && transformed_groups_ > 0;  // its group is named
    const size_t first = e_.m_pieces.size();
    const bool plain = !in_clip_ && !in_defs_ && transformed_groups_ == 0;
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
                if (s_.match("roke=\"")) read_stroke(&has_stroke_, &outside);
            } else if (s_.match("yle=\"")) {
                read_style(&outside);
            }
        } else if (c == 't') {  // transform="
            Matrix m;
            if (read_matrix(&m, &outside)) m_ = m, has_matrix_ = true;
        } else if (c == 'd') {  // d="
            if (plain && !has_data && !outside && !truncated_ && !number_error_) note_same_tag(start, fills, pen_sets);
            has_data = true;
            // Outside defs the data draws where it stands, with the flags read so far.
            if (glyph) value(&data);
            else if (hidden || outside) value(nullptr);
            else drawn_path_data();
        }
        if (truncated_) return;
    }
    if (glyph) {
        if (has_data && !id.empty()) glyphs_[id] = Glyph{data, m_, has_matrix_, outside};
        return;
    }
    if (hidden) return;
    if (outside || main_.outside) {
        // What its earlier subpaths added goes too: the path is passed over whole.
        if (!in_clip_) not_drawn(outside ? *outside : *main_.outside);
        main_.work.points.clear();
        main_.outside = nullptr;
        main_.drawn = false;
        main_.clean = 0;
        drop_pieces_from(first);
        return;
    }
    flush(main_);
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
    same_.m = m_;
    same_.pen_set = pen_sets_ != pen_sets;
    same_.pen = stroke_pen_;
    const size_t b = same_.bytes.find_last_of("<>");
    same_.bracket = b == std::string::npos ? 0 : static_cast<unsigned char>(same_.bytes[b]);
}

void SvgReader::use_element() {
    std::string ref, at;
    bool stroke = false, matrix = false, text = false;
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
                read_style(&outside);
            }
        } else if (c == 'f') {  // fill=": a glyph takes its colour's pen
            read_stroke(&stroke, &outside);
        } else if (c == 't') {  // transform="
            matrix = read_matrix(&m, &outside);
        } else if (c == 'd') {  // data-text="
            value(nullptr);
            text = true;
        } else if (c == 'x' || c == 'y') {  // a use placed by x or y is drawn elsewhere
            value(&at);
            if (at.find_first_of("123456789") != std::string::npos && !outside) outside = &kUseAt;
        }
        if (truncated_) return;
    }
    if (in_clip_ || in_defs_ || transformed_groups_ > 0) return;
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
            if (st.drawn) flush(st);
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
                st.work.add_cubic_bezier(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, unit_, &st.clean);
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

// The subpath goes into the drawing with the flags in force now: a path's matrix and stroke
// count only from the moment their attribute was read.
void SvgReader::flush(PathState& st) {
    st.clean = 0;
    if (in_clip_) {
        st.work.points.clear();
        return;
    }
    if (st.work.points.empty()) return;
    if (!st.place && has_matrix_) st.work.affine_map(m_.a, m_.b, m_.c, m_.d, m_.e, m_.f);
    // The stroke pen in force at the flush, so a colour written after the data still counts.
    st.work.sp = st.place ? st.glyph_pen : has_stroke_ ? stroke_pen_ : 0;
    // The file's y axis points down: y becomes page height - y, and file units millimetres,
    // computed as mirroring about 0, moving by the page height and scaling about 0 would (a
    // move or a scale that small is none).
    const bool move = place_on_page_ && !(std::fabs(page_h_) < kNoMove);
    const bool scale = place_on_page_ && unit_ != 1 && !(std::fabs(unit_ - 1) < kNoDirection) &&
                       std::fabs(unit_) > kSamePoint;
    const double h = page_h_, u = unit_;
    for (Cpt& p : st.work.points) {
        p.y = 0.0 - p.y;
        p.bulge = -p.bulge;
        if (move) p.x += 0.0, p.y += h;
        if (scale) p.x = (p.x - 0.0) * u + 0.0, p.y = (p.y - 0.0) * u + 0.0;
    }
    placed_any_ = place_on_page_;
    placed_h_ = page_h_;
    placed_unit_ = unit_;
    const size_t before = e_.m_pieces.size();
    if (looks_ && looks_->finite && !st.work.all_finite()) looks_->finite = false;
    e_.add_pline(st.work);
    if (looks_) looks_->clean.look(e_.m_pieces, before, near_);
    st.work.points.clear();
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
