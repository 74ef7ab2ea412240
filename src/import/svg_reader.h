// The SVG reader's state for one read and what its files share: the matrix, the kinds of
// content passed over and named, the style facts and the attribute loops' tables. The tags
// are walked in svg.cpp, svg and g elements and the views in svg_view.cpp, strokes, styles and
// transforms in svg_style.cpp, path and use elements and their data in svg_path.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "geometry/plane_map.h"
#include "geometry/pline.h"
#include "import/markup_scan.h"
#include "import/not_read.h"
#include "import/svg_scan.h"

class Cengine;

namespace vorn::svg {

// An SVG transform.
using Matrix = PlaneMap;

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
    // A clip path's outlines are kept here, placed on the page, instead of going into the drawing.
    std::vector<std::vector<Cpt>>* keep = nullptr;
    int glyph_pen = 0;
    const struct Outside* outside = nullptr;  // the data holds what the reader does not draw
};

// What lies outside the subset, by kind: an element so marked is passed over whole and named.
struct Outside {
    const char* en;
    const char* zh;
};
inline const Outside kRelative{"path with relative commands", "含相对命令的path"};
inline const Outside kArc{"path with arcs", "含圆弧的path"};
inline const Outside kShortCurve{"path with S, Q or T curves", "含S/Q/T曲线的path"};
inline const Outside kOtherTransform{"transform other than matrix", "非matrix的transform"};
inline const Outside kStyleStroke{"path with a style stroke", "style中有stroke的path"};
inline const Outside kOtherStroke{"stroke other than #rrggbb", "非#rrggbb的stroke"};
inline const Outside kOtherFill{"path filled other than by #rrggbb", "非#rrggbb填充的path"};
inline const Outside kGroupTransform{"g with transform", "带transform的g"};
inline const Outside kUseAt{"use with x or y", "带x或y的use"};
inline const Outside kBadViewBox{"svg viewBox that is not four numbers of some size (drawn unscaled)",
                         "svg的viewBox不是四个有大小的数(未缩放)"};
// Hidden by display none or visibility hidden: the drawing program does not show it either.
inline const Outside kHidden{"hidden", "隐藏的"};
inline const Outside kNestedSvg{"nested svg placed other than by x and y", "嵌套的svg(位置不只由x与y给出)"};
inline const Outside kGroupStyleStroke{"path taking its stroke from a g's style", "从g的style取stroke的path"};
// A class or a style sheet may give the path a stroke the reader cannot see.
inline const Outside kSheetStroke{"path whose stroke a style sheet may set", "stroke可能来自样式表的path"};
inline const Outside kUseUnknown{"use of an element not read", "use了未读取的元素"};
// The PDF converter writes each character of text as a use of its glyph, named by data-text.
inline const Outside kTextUnknown{"character of text not in outlines", "未转成轮廓的文字"};
// Content whose clip cannot be applied: it is not cut, as the drawing program may show part of it.
inline const Outside kMasked{"content under a mask", "蒙版下的内容"};
inline const Outside kClipNotFound{"content under a clip-path whose id is not found", "clip-path的id不存在的内容"};
inline const Outside kClipOfText{"content under a clip path of text", "文字剪切路径下的内容"};
inline const Outside kClipNotRead{"content under a clip path of elements not read", "剪切路径含未读取元素的内容"};
inline const Outside kClipFailed{"content under a clip path that could not be applied", "剪切路径无法应用的内容"};

// A stroke colour's text: none, #rrggbb or #rgb (either case) into *rgb, a # that is neither,
// or any other colour.
enum class Colour { none, rgb, bad_hex, other };
Colour colour_value(std::string_view t, int* rgb);

// What fills an element: not said (its groups' fill, black at the top), none, a #rrggbb or #rgb
// colour (its value), or other paint (a colour by name, a gradient, a pattern).
struct Fill {
    enum Kind : unsigned char { unset, none, rgb, other } kind = unset;
    int value = 0;  // the colour of rgb
    bool set() const { return kind != unset; }
};
Fill fill_value(std::string_view t);

// What a style attribute's declarations say that the reader acts on.
struct StyleFacts {
    bool has_stroke = false;
    std::string_view stroke;   // its value, trimmed
    Fill fill;
    bool display_none = false;
    int visibility = -1;       // -1 not set, 0 hidden, 1 visible
    bool clip_evenodd = false;  // clip-rule evenodd
    std::string_view clip_path, mask;  // their values, "" when not set
};
// visibility's value: hidden and collapse hide, visible shows, anything else inherits.
int visibility_value(std::string_view v);
StyleFacts style_facts(std::string_view v);
// The value of the attribute name in a tag's text (quoted either way), when the tag has one.
bool tag_attribute(std::string_view tag, std::string_view name, std::string_view* value);
// The four numbers of a viewBox, false unless there are four and the box has a size.
bool view_box_numbers(std::string_view text, double v[4]);
// The map of a viewBox into a viewport w by h, as preserveAspectRatio (aspect) asks: by
// default the box keeps its shape, is made as large as fits, and is centred (xMidYMid meet).
Matrix view_box_matrix(const double box[4], double w, double h, std::string_view aspect);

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
inline const Acts kSvgActs{"width=\"", "height=\"", "vi", "preserveAspectRatio=\"", "display=\"", "st", "fill=\"", "/>", " ", "\n", "\r", "\t"};
// "cl" begins class=", clip-path=" and clip-rule=".
inline const Acts kPathActs{"id=\"", "st", "transform=\"", "d", "visibility=\"", "cl", "fill=\"", "mask=\""};
inline const Acts kUseActs{"href=\"#", "st", "fill=\"", "transform=\"", "x=\"", "y=\"", "d", "visibility=\"",
                           "clip-path=\"", "mask=\""};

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
    // With on, the read ends, refused, at the first element it passes over that the SVG library
    // would draw; stopped_for_outside() then says so.
    void stop_when_passed(bool on) { stop_when_passed_ = on; }
    bool stopped_for_outside() const { return stopped_for_outside_; }
    const char* error_en = "";
    const char* error_zh = "";

private:
    Cengine& e_;
    TextStream& in_;
    MarkupScanner s_;
    double unit_ = 25.4 / 72;
    double page_h_ = 841.89;
    double page_w_ = 0;  // in the same units as page_h_; 0 when the page's width is not known
    int stroke_pen_ = 1;
    bool has_stroke_ = false, has_matrix_ = false, in_clip_ = false, in_defs_ = false;
    bool saw_svg_ = false, saw_path_ = false, truncated_ = false;
    // The path's own attributes beside its stroke and matrix: a stroke attribute of any value
    // (the path inherits none then), a class, display none, and visibility (-1 inherited).
    bool stroke_given_ = false, classed_ = false, display_none_ = false;
    int visibility_ = -1;
    // The path's fill as its attribute and its style give it (the style's wins).
    Fill fill_attribute_, fill_style_;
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
        Fill fill;  // unset: black
        Matrix outer_view;  // the view before the element, back in force after it
        int outer_clip = 0;  // the clip before the element, back in force after it
    };
    std::vector<Group> groups_;
    int passed_groups_ = 0, svg_depth_ = 0;
    // The outermost passed group, not hidden, is named by what it holds: by its own reason at
    // the first content met inside, or not at all when it holds only pictures, which are named
    // as pictures (a converter's page places each picture in a group that moves it).
    const Outside* pending_group_ = nullptr;
    size_t pending_depth_ = 0;  // groups_'s size with the pending group open
    bool pending_pictures_ = false;
    // Content met inside a passed group (picture: an image element).
    void passed_content(bool picture);
    // The pending group closed (or the read ended): named unless it held only pictures.
    void settle_pending_group();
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
    bool stop_when_passed_ = false, stopped_for_outside_ = false;
    bool drawn_elsewhere() const;
    double near_ = 0;
    void message(const char* text);

    // The next byte of a tag's attributes that an element's loop acts on: the first byte of
    // one of the acts' texts (whose rest its match takes), '>', or -1 at the end of the data.
    // The bytes before it would only have been taken one by one, to no effect.
    int next(const Acts& acts);
    void svg_element();
    // Opens a g or svg element with its own display, visibility, stroke and fill; passed by what.
    void open_group(bool svg, const Outside* passed, bool display_none, int visibility, const GroupStroke& stroke,
                    Fill fill);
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
    // The pen of a path without a stroke: 0 when it is not filled, else its fill colour's pen
    // marked as a fill (fill_pen) while the read runs, so that the read's end can tell whether
    // an outline was drawn too; *why set for a fill the reader cannot tell the colour of.
    int unstroked_pen(const Outside** why);
    // A fill's subpath that covers the whole page (within kPageCover mm) paints the background.
    bool covers_page(const Cpline& work) const;
    // Takes the rest of a tag up to its '>': true when it ended in "/>", an element that
    // opens no section.
    bool closes_itself();
    // The unit's factor (mm per unit) up to the value's closing quote (taken), 0 when the number
    // had none, -1 for one the reader cannot take (its text in *unknown).
    double unit_after_number(std::string* unknown);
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
    // What a clip-path or mask value names: none, or an id (*id; "" when the value is no url).
    static bool clip_reference(std::string_view value, std::string* id);

    // ---- tiling patterns (svg_pattern.cpp) ----
    // The PDF converter writes a tiling pattern (a PDF's hatch) as a group of paths in the defs,
    // a pattern element that uses it, and a rect filled with the pattern: each cell the rect
    // meets is drawn, cut to the cell and to the rect.
    struct TilePart {
        std::string data;
        Matrix m;
        int pen = 0;
    };
    struct Tile {
        std::vector<TilePart> parts;
        const Outside* why = nullptr;  // what keeps it from being drawn
    };
    struct Pattern {
        double x = 0, y = 0, w = 0, h = 0;
        Matrix content;  // the tile's map into a cell
        std::string tile;
        bool ok = false;
    };
    std::unordered_map<std::string, Tile> tiles_;
    std::unordered_map<std::string, Pattern> patterns_;
    Tile* tile_ = nullptr;  // the tile whose group is open in the defs
    size_t tile_depth_ = 0;  // groups_'s size with its group open
    int hatch_cells_ = 0;    // cells drawn in the read, naming the clip of each
    // A group opened in the defs with the tag t: a tile when it has an id.
    void tile_group(std::string_view t, bool transformed);
    // A path of the open tile's group, its attributes read.
    void tile_part(const std::string& data, const Outside* outside);
    void pattern_element();
    // A rect: drawn when it is filled with a pattern read, else passed over as a shape.
    void rect_element();
    // The cells of pattern p that the box x0..x1, y0..y1 of user space meets (user: the map of
    // user space into the file), each cut to the cell and the box. False when it cannot be.
    bool draw_pattern(const Pattern& p, const Matrix& user, double x0, double y0, double x1, double y1);

    // ---- clip paths (svg_clip.cpp) ----
    // A clipPath element as read: its children's path data (a rect as the data of its outline)
    // with their matrices, kept until the read's end, when every reference can be resolved.
    struct ClipChild {
        std::string data;
        Matrix m;
        bool evenodd = false;
    };
    struct ClipDef {
        std::vector<ClipChild> children;
        Matrix m;  // the clipPath's own transform
        bool bbox_units = false;  // clipPathUnits objectBoundingBox
        bool clipped = false;  // the clipPath carries a clip-path itself: its id (none found: "")
        std::string clip;
        const Outside* why = nullptr;  // what keeps it from being applied
    };
    std::unordered_map<std::string, ClipDef> clip_defs_;
    ClipDef* clip_def_ = nullptr;  // the clipPath being read, null outside one or for one without an id
    // An element's clip-path: the clip's id, the map of the element's user space into the file,
    // and the clip in force around the element (0 none, else its place in clip_uses_ plus 1).
    struct ClipUse {
        std::string id;
        Matrix user;
        int outer = 0;
    };
    std::vector<ClipUse> clip_uses_;
    int clip_ = 0;  // the clip in force for what is drawn now, as outer above
    // Pieces [first, end) were drawn under clip.
    struct ClipRun {
        size_t first, end;
        int clip;
    };
    std::vector<ClipRun> clip_runs_;
    // The clip in force for an element whose clip-path value is ref, in the user space user.
    int clip_for(std::string_view ref, const Matrix& user);
    void clip_path_element();
    // A child of a clipPath other than a path: a rect's outline is kept, anything else keeps the
    // clip from being applied.
    void clip_shape(const char* name);
    // The map of file units onto the page as add_line places the points.
    Matrix page_matrix() const;
    // At the read's end: each piece drawn under a clip is cut to the clip's region; what is
    // under a clip that cannot be applied is taken back and named.
    void apply_clips();
    class ClipPass;         // its steps (svg_clip.cpp)
    std::string clip_ref_;  // a clip-path value being read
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
        Fill fill_attribute, fill_style;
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

}  // namespace vorn::svg
