// The DXF reader's state for one read: the pair cursor over the file's lines, the layer and
// block lists, and the work polyline the entity parsers share. Sections, blocks and inserts
// are in dxf_file.cpp, the geometric entities in dxf_entities.cpp; the entities' groups, which
// both DXF methods read alike, in dxf_groups.cpp.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "geometry/drawing_walk.h"
#include "geometry/import_blocks.h"
#include "geometry/path_group.h"
#include "geometry/plane_map.h"
#include "geometry/remark.h"
#include "import/not_read.h"

class Cengine;

namespace vorn {

class TextStream;

// Where an entity's pen comes from: its own colour (62, 420), BYBLOCK (62 = 0), or its layer.
struct DxfPaint {
    int color = -1;         // its own, else its layer's
    bool own = false;       // 62 of 1 to 255 or 420
    bool by_block = false;  // 62 = 0
    bool layer0 = true;     // on layer "0", which is where an entity without group 8 is
    int layer_no = -1;      // its layer's name as a number (a file without layer table)
    int layer_pen = -1;     // the pen of its layer when its entry in the table has no colour
    bool hidden = false;    // its layer is switched off (a negative colour), frozen or not plotted
};

struct DxfLayer {
    std::string name;
    int flags = 0;
    int color = -1;         // none in the file
    bool off = false;       // its colour is given below 0
    bool no_plot = false;   // its plot flag (290) is 0
};

// The colour of a layer the file does not list (or of every layer of a file without a layer
// table): CAD draws it in its default colour, white on a dark screen, black on paper.
inline constexpr int kUnlistedLayerColor = 7;

// A block's polyline that takes its pen from the reference placing it (on layer "0" or
// BYBLOCK); no real pen comes near it.
inline constexpr int kByBlockPen = 1 << 20;
// The widest sweep a flattening count is asked for: real arcs turn at most once round, and a
// count from a larger garbage sweep would only overflow.
inline constexpr double kMaxSweep = 4 * 3.1415926535898;
inline constexpr double kStraight = 0.01;  // a bulge below this is a straight segment

// The plane of a 2D entity: its extrusion (210, 220, 230), which gives its object coordinate
// system by the arbitrary-axis rule, and its elevation along it.
struct DxfPlane {
    double nx = 0, ny = 0, nz = 1, z = 0;
};

// The groups of one entity as both methods read them; each parser below fills one.
struct DxfLine { DxfPaint paint; double x0 = 0, y0 = 0, x1 = 0, y1 = 0; };
struct DxfCircle { DxfPaint paint; double cx = 0, cy = 0, r = 0; DxfPlane plane; };
struct DxfArc { DxfPaint paint; double cx = 0, cy = 0, r = 0, a0 = 0, a1 = 0; DxfPlane plane; };  // angles in radians
struct DxfEllipse {
    DxfPaint paint;
    // The major axis's direction defaults to (1, 0), its length to 0: group 11 sets both X, 21 both Y.
    // Centre and axis are world coordinates; the extrusion turns the minor axis.
    double cx = 0, cy = 0, rot_x = 1, rot_y = 0, len_x = 0, len_y = 0, axis_z = 0, ratio = 0, t0 = 0, t1 = 0;
    DxfPlane plane;
};
struct DxfVertex {
    double x, y, bulge;  // the bulge of the segment from here to the next vertex
    DxfPaint paint;      // carried from one vertex to the next
};
struct DxfPolyline {
    int flags = 0;
    std::vector<DxfVertex> v;
    std::vector<double> ys;  // an LWPOLYLINE's y values as they came
    DxfPaint paint;          // after the last vertex
    DxfPaint head;           // a POLYLINE's own, whose layer shows or hides it whole
    DxfPlane plane;
    // As made, its arrays' room kept for the next entity: a sheet of a hundred thousand
    // polylines otherwise grows two arrays from nothing for each.
    void reset() {
        std::vector<DxfVertex> kept_v = std::move(v);
        std::vector<double> kept_ys = std::move(ys);
        *this = {};
        v = std::move(kept_v);
        ys = std::move(kept_ys);
        v.clear();
        ys.clear();
    }
};
struct DxfSpline {
    DxfPaint paint;
    int degree = 0, knot_count = 0, control_count = 0;
    std::vector<double> knots, px, py;  // control points
    std::vector<double> weights;        // one per control point, or none (41)
    std::vector<double> fx, fy;         // fit points (11, 21)
    bool has_t0 = false, has_t1 = false;
    double t0x = 0, t0y = 0, t1x = 0, t1y = 0;  // end tangents (12, 22 and 13, 23)
};
struct DxfRef {
    DxfPaint paint;
    uint32_t name = 0;  // the block's name by its number (DxfPairs::name_id)
    double x = 0, y = 0, angle = 0, sx = 1, sy = 1;
    // An array of the block: columns along the block's turned x, rows along its y (70, 71, 44, 45).
    int cols = 1, rows = 1;
    double col_gap = 0, row_gap = 0;
    DxfPlane plane;
    PlaneMap ocs;  // of the plane, once the groups are read
    // The placements of each cell of the block whose base point is (bx, by), in the drawing.
    std::vector<PlaneMap> cells(double bx, double by) const;
    // Cells the reference places (at least 1), which the point budget pays for.
    uint64_t cell_count() const;
};

// A TEXT's or MTEXT's groups.
struct DxfText {
    double x = 0, y = 0, x2 = 0, y2 = 0;  // the alignment points (10, 20 and 11, 21 of a TEXT)
    double height = 0, rotation = 0;      // rotation in degrees
    double width = 1, oblique = 0;        // a TEXT's width factor and slant in degrees
    bool mirror_x = false, mirror_y = false;
    int halign = 0, valign = 0;  // a TEXT's 72 and 73
    int attach = 1;              // an MTEXT's attachment point, 1 top left to 9 bottom right
    double width_ref = 0, spacing = 1;  // an MTEXT's reference width and line spacing factor
    double dir_x = 1, dir_y = 0, dir_z = 0;
    DxfPlane plane;
    PlaneMap frame;  // an MTEXT's, once read
};

// The lines of the font texts are drawn in, at height 1, with its baseline where a text
// drawn at y = 0 has it.
struct DxfTextMetrics {
    bool measured = false;
    double base = 0, cap = 1, descent = 0, blank = 0.5;
};

// The box of what a text drew.
struct DxfInk {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    void add(const Cpline& pl) {
        for (const Cpt& p : pl.points) {
            x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
        }
    }
    bool empty() const { return x1 < x0; }
    double width() const { return empty() ? 0 : x1 - x0; }
};

// A block as read: its name by number (held whole in the name table), its base point, what it
// draws, and the references it holds that are not resolved yet.
struct DxfBlock {
    uint32_t name = 0;
    double base_x = 0, base_y = 0;
    Cpiece piece;
    std::vector<Cremark> remarks;
    std::vector<DxfRef> refs;
};

// Block names, each numbered once as first met, held whole. A look-up reads one slot of an
// open-addressed table and the name it numbers; a node-based map would chase three pointers
// through the heap, which in a file of a hundred thousand names is three cache misses a name.
class DxfNames {
public:
    // The name's number; a name not met before is numbered next.
    uint32_t id(std::string_view name);
    size_t size() const { return names_.size(); }

private:
    std::vector<std::string> names_;
    std::vector<uint64_t> slots_;  // a name's hash's upper half, then its number + 1; 0 empty
    void put(size_t hash, uint32_t number);
};

// The blocks of each name in list order: first[name number], then next[block] until -1.
struct DxfBlocksByName {
    std::vector<int> first, next;
    // From the name numbers of the blocks in list order, names of them below name_count.
    void build(const std::vector<uint32_t>& names, size_t name_count);
    int first_of(uint32_t name) const { return name < first.size() ? first[name] : -1; }
};

// The pair cursor, the layer list and the spending of references both DXF methods share.
class DxfPairs {
public:
    DxfPairs(Cengine& e, TextStream& in);

    // A coordinate, radius, angle or bulge that was not wholly a finite number: the read is refused.
    bool bad_number() const { return bad_number_; }
    // The data ended inside a section (no ENDSEC after its SECTION): the file is cut short.
    bool cut_short() const { return open_section_; }

protected:
    // What lies outside a method's subset is counted by kind: in the drawing into the read's
    // tally, in a block into the block's, which is named once, when the drawing first places
    // the block (itself or through another block). A definition nothing places loses nothing.
    // Definitions of one name count as one.
    struct BlockSkips {
        NotRead skipped;
        std::vector<uint32_t> places;  // the names of the blocks it refers to
    };
    struct NameSkips {
        bool defined = false, named = false;
        int skipped = -1;                      // its tally in skip_tallies_, none while nothing was passed over
        int first_place = -1, last_place = -1;  // its chain in places_
    };
    struct Place {
        uint32_t name;
        int next = -1;
    };

    Cengine& e_;
    TextStream& in_;
    bool eof_ = false;
    int code_ = -1;           // -1 when the code line is no plain group number
    std::string_view value_;  // without its line end; in the stream's buffer until the next pair
    // The colour of each layer by name, looked up for every group 8 by the value's own bytes:
    // a file may list tens of thousands of layers and name one in every entity.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    struct LayerLook {
        int color;
        bool hidden;  // switched off (a colour group below 0), frozen or not plotted
    };
    std::unordered_map<std::string, LayerLook, NameHash, std::equal_to<>> layer_colors_;
    // Text styles by name in capitals: whether the font file a style names is one the stroke
    // font stands in for.
    std::unordered_map<std::string, bool> styles_;
    int spline_cap_ = 60;
    bool bad_number_ = false;
    bool open_section_ = false;
    // Blocks, references and the tallies above are looked up by the name's number, so a file
    // of many thousand nested blocks hashes each name once where it stands and holds a few
    // small records a block.
    DxfNames names_;
    std::vector<NameSkips> name_skips_;  // by name number
    std::vector<NotRead> skip_tallies_;
    std::vector<Place> places_;
    std::vector<uint32_t> todo_;  // name_placed's
    BlockSkips block_;  // of the block being read
    bool reading_block_ = false;
    uint32_t name_id(std::string_view name);
    size_t name_count() const { return name_skips_.size(); }

    // A circle or arc whose box is past the range of numbers (a radius of 1e308) cannot be
    // drawn: false, and the read stops and is refused as for a number that is none.
    bool box_finite(double cx, double cy, double r);

    // Cursor. A pair is two whole lines; at the end of the data the pair is (-1, "").
    bool next_pair();
    bool at(int code, std::string_view value) const { return code_ == code && value_ == value; }
    // The value as a number; one that is not wholly a finite number marks the read refused
    // and ends the data.
    double num();
    int inum() const;  // counts, flags and colours: as much of a number as stands there
    void paint_group(DxfPaint* p) const;
    // The pen of an entity so painted; kByBlockPen for what a reference paints (in_block).
    int pen(const DxfPaint& p, bool in_block) const;
    // The pen of an entity without group 8, which stands on layer "0".
    int unlayered_pen() const;
    // The pen the polylines a reference placed take from it: by_block_pen of its content
    // becomes the reference's own pen, itself kByBlockPen for a reference that is inside a block
    // on layer "0" or BYBLOCK. false for content that is not drawn (a negative pen).
    bool ref_pen(const DxfRef& r, bool in_block, int* pen) const;

    // Nested references: for the blocks by_name holds, block i referring to the blocks named
    // refs[ref_start[i]] up to refs[ref_start[i + 1]], the order to complete them in, each after
    // the blocks it copies, and each reference's block (target, by the references' place in
    // refs): the first of its name in the list that is complete itself, or -1 where none is (a
    // block that is missing, or in a cycle), so the reference adds nothing. A look-up spends a
    // unit of the budget: false once that is spent.
    struct Nesting {
        std::vector<size_t> order;
        std::vector<int> target;
    };
    bool nesting(const DxfBlocksByName& by_name, const std::vector<size_t>& ref_start,
                 const std::vector<uint32_t>& refs, Nesting* out);

    void read_tables();
    void read_layer();
    void read_style();
    // Whether an entity so painted is drawn: not on a layer switched off, frozen or not plotted
    // (in a block, one on layer "0" shows or hides with its reference), which a CAD plot leaves
    // out; such an entity is counted and named.
    bool shown(const DxfPaint& p);
    // References take their work from the read's point budget (a unit per copied point, four
    // per copied polyline, one per block look-up): nested references multiply, so a small file
    // could otherwise ask for copies without end. False, and the read refused as too large,
    // once the budget is spent: a file is never read in part.
    bool spend(size_t work);
    // The work of n placements of one copy, the most there is past the range of size_t.
    static size_t times(uint64_t n, size_t work) {
        return work != 0 && n > SIZE_MAX / work ? SIZE_MAX : static_cast<size_t>(n * work);
    }

    // Entity groups (dxf_groups.cpp): from the pair after (0, name) to the next pair of code 0,
    // which stays current; false when the data ended first (the entity is incomplete).
    bool read_line(DxfLine* l);
    bool read_point(DxfLine* l);
    bool read_circle(DxfCircle* c);
    bool read_arc(DxfArc* a);
    bool read_ellipse(DxfEllipse* el);
    bool read_lwpolyline(DxfPolyline* pl);
    // From (0, "POLYLINE") itself to its (0, "SEQEND"); false when it ended without one.
    bool read_polyline(DxfPolyline* pl);
    bool read_spline(DxfSpline* s);
    // The heads both methods draw an entity from. An LWPOLYLINE into poly_: false when it draws
    // nothing (cut off by the end of the data, no vertex, a negative pen), else its pen and
    // its plane. A SPLINE into spline_: false when it draws nothing, else its pen, and either
    // the points of its fit points (x, y not empty) or control data a curve is drawn from.
    DxfPolyline poly_;  // one entity's values, reused
    DxfSpline spline_;
    bool lwpolyline_head(bool in_block, int* pen, PlaneMap* plane);
    bool spline_head(bool in_block, int* pen, std::vector<double>* x, std::vector<double>* y);
    bool read_ref(DxfRef* r);

    // When the current pair is (0, kind) of an entity the method does not read: counted, unless
    // it carries nothing to cut (a viewport, a sequence's vertex or end, an attribute's
    // definition in a block, a text when the text mode takes none). Consumes nothing.
    void passed_over();
    // An ATTRIB, or an ATTDEF of the drawing, up to the next pair of code 0: not drawn, but
    // counted when it would show (dxf_text.cpp).
    void attrib(bool definition);
    NotRead& skipped() { return reading_block_ ? block_.skipped : not_read(); }
    void start_block();
    // A block's pairs from its head to its ENDBLK (or the section's end): the name is the first
    // group 2 that is not empty, the base point the first 10 and 20. Each INSERT goes to
    // insert(); each other entity to entity(), which says whether it read it. The methods keep
    // what a block holds each in its own way.
    template <class Insert, class Entity>
    void block_body(uint32_t* name, double* bx, double* by, Insert insert, Entity entity) {
        bool named = false, based = false;
        *name = name_id("");
        start_block();
        while (!eof_ && value_ != "ENDBLK" && !at(0, "ENDSEC")) {
            if (code_ == 2 && !named) {
                named = !value_.empty();
                *name = name_id(value_);
                next_pair();
                continue;
            }
            if (!based && code_ == 10) *bx = num();
            if (!based && code_ == 20) {
                *by = num();
                based = true;
            }
            if (at(0, "INSERT")) {
                insert();
            } else if (code_ != 0 || !entity()) {
                passed_over();
                next_pair();
            }
        }
        end_block(*name);
    }
    void block_places(uint32_t name) { block_.places.push_back(name); }
    void end_block(uint32_t name);
    // The drawing places the block of this name: what it and the blocks it refers to passed
    // over joins the read's tally, once a block.
    void name_placed(uint32_t name);
    // The flattening count of an arc of radius r and sweep.
    int segments(double r, double sweep) const;
    // Points the arcs between vertices k - 1 and k (where drawn(k) says both are drawn) are
    // sure to add to a path, counted before any is made, so that a polyline that must pass
    // the point budget is refused at once, not after making the budget's millions of points.
    uint64_t arc_points_at_least(const std::vector<DxfVertex>& v, double straight,
                                 const std::function<bool(size_t)>& drawn) const;
    // The points of a spline given by fit points alone, sampled as the spans of a spline
    // with control points are; empty when it has fewer than two distinct fit points.
    void fit_points(const DxfSpline& s, std::vector<double>* x, std::vector<double>* y) const;

    // The curves of an entity's values as both methods draw them (dxf_curves.cpp); how many
    // chords each makes stays each method's own.
    // Reads a group of the entity's plane (210, 220, 230); false for any other group.
    bool plane_group(DxfPlane* p);
    // The map from the entity's object coordinate system to the drawing, by the arbitrary-axis
    // rule; an entity whose plane is not the drawing's is projected onto it and counted.
    PlaneMap plane_map(const DxfPlane& p);
    // An ELLIPSE as the arc of parameters t0 to t1 (the end past the start) of the ellipse of
    // axes a and b about (cx, cy) turned by rot, which frame takes to the drawing (where its
    // plane is not the drawing's); false when both axes are too short to draw.
    struct EllipseShape {
        double t0, t1, a, b, cx, cy, rot;
        PlaneMap frame;
    };
    bool ellipse_shape(const DxfEllipse& el, EllipseShape* s);
    // An ELLIPSE read up to its next entity, shown and with a pen, and its shape: false when
    // there is nothing to draw. The frame becomes *plane.
    bool ellipse_head(bool in_block, int* pen, EllipseShape* s, PlaneMap* plane);
    // The arc from A to B whose bulge is b: its centre, its radius and its turn 4 atan |b|.
    static void bulge_arc(double ax, double ay, double bx, double by, double b, double* cx, double* cy, double* r,
                          double* turn);
    // Control data a curve can be drawn from: the counts as given and knots that never run
    // backwards. Weights that are not one per control point, or one of 0 or less, describe
    // no curve: the spline is refused and named.
    bool spline_whole(const DxfSpline& s);
    // Calls span(s, k) for each span from knot s to knot k = s + 1 that the knots rise over by
    // more than rise and whose control points and knots all exist.
    template <class Span>
    static void spline_spans(const DxfSpline& sp, double rise, Span span) {
        const std::vector<double>& t = sp.knots;
        const int p = sp.degree, m = sp.knot_count, nc = sp.control_count;
        double last = t[0];
        for (int k = 1; k < m; ++k) {
            if (!(t[k] > last + rise)) continue;
            const int s = k - 1;
            if (s - p < 0 || s >= nc || s + p >= m) continue;
            span(s, k);
            last = t[k];
        }
    }
    // The length of the control polygon of span s over its last (at most three) legs.
    static double span_polygon(const DxfSpline& sp, int s);
    // The point at parameter u of span s, weighted where the spline has weights; d holds
    // 3 (p + 1) values for the work.
    static void spline_point(const DxfSpline& sp, int s, double u, double* d, double* x, double* y);
    // The chords of a span whose control polygon is len long, before a method's own minimum.
    int span_chords(double len) const;
};

class DxfReader : public DxfPairs {
public:
    // near > 0: each polyline added to the drawing is looked at for the near-point clean-up
    // at that distance while its points are in the cache (known_clean).
    DxfReader(Cengine& e, TextStream& in, double near) : DxfPairs(e, in), near_(near) {}

    // Reads the sections from the first pair to the end of the data.
    void run();
    // The pieces that the clean-up at near leaves as they are.
    NearCleanPieces& known_clean() { return known_clean_; }

private:
    std::vector<std::unique_ptr<DxfBlock>> blocks_;  // held apart: a piece is copied, not moved
    DxfBlocksByName by_name_;  // made again after each BLOCKS section
    Cpline wl_;
    int wl_clean_ = 0;  // wl_'s vertices its last arc's near-point clean-up left settled
    double near_;
    NearCleanPieces known_clean_;

    // add() through the engine; with near set, what it added is looked at for the clean-up
    // while it is in the cache.
    template <class Add>
    void shape_added(DxfBlock* block, Add add);
    PlaneMap plane_;  // the current entity's plane

    // Blocks and references (dxf_file.cpp).
    void read_blocks();
    void read_block();
    void read_block_insert(DxfBlock& b);
    void resolve_nested();
    void index_blocks();  // by_name_ from blocks_
    void read_insert();

    // Entities (dxf_entities.cpp); block null is the drawing.
    bool entity(DxfBlock* block);
    bool utf8_ = false;  // texts are UTF-8 by the file's version, whatever the setting
    // The iconv name of the file's $DWGCODEPAGE when it is not the system's own (ANSI_936),
    // which decides the bytes of its texts before AC1021; "" for the encoding setting's rule.
    std::string code_page_;
    void line(DxfBlock* block);
    void point(DxfBlock* block);
    void circle(DxfBlock* block);
    void arc(DxfBlock* block);
    void ellipse(DxfBlock* block);
    void polyline(DxfBlock* block);
    void lwpolyline(DxfBlock* block);
    void spline(DxfBlock* block);
    void text(DxfBlock* block, bool mtext);  // dxf_text.cpp
    struct TextDrawn;
    DxfTextMetrics metrics_;
    DxfInk draw_upright(const TextDrawn& d, double h);
    const DxfTextMetrics& text_metrics();
    void place_text(const TextDrawn& d, const DxfText& t);
    void place_mtext(const TextDrawn& d, const DxfText& t, const std::string& text);
    PlaneMap mtext_frame(const DxfText& t, bool direction, bool rotated) const;
    void store(DxfBlock* block);
    void bulge_segment(double& ax, double& ay, double bx, double by, double b, int pen);
};

// A read refused as it stopped: "open file failed" (-1) for a failed read of the file, else
// "format error!" for a value that was no number or "file data error" for a file cut short (1).
int dxf_refusal(Cengine& e, const TextStream& in, bool bad_number, const std::string& path);

// The iconv name of a $DWGCODEPAGE value ("ANSI_1252" is "CP1252"); "" for ANSI_936, the
// system's own page, and for names not known.
std::string dxf_code_page(std::string_view name);

// The segment cap of one spline span: 30 per mm of near distance at the file's scale,
// at most 360 per drawing unit, within 60 to 300.
int dxf_spline_cap(double near, double scale);

}  // namespace vorn
