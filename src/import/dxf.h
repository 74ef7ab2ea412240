// The DXF reader's state for one read: the pair cursor over the file's lines, the layer and
// block lists, and the work polyline the entity parsers share. Sections, blocks and inserts
// are in dxf_file.cpp, the geometric entities in dxf_entities.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "geometry/drawing_walk.h"
#include "geometry/import_blocks.h"
#include "geometry/path_group.h"

class Cengine;

namespace vorn {

class TextStream;

struct DxfLayer {
    std::string name;
    int flags = 0;
    int color = -1;
};

// A block as read: the record, and its name and its references' names whole (the record's
// fixed fields keep at most 999 bytes of them).
struct DxfBlock {
    dxfblock b;
    std::string name;
    std::vector<std::string> ref_names;  // one per element of b.inserts
};

// The pair cursor, the layer list and the reference work budget both DXF methods share.
class DxfPairs {
public:
    DxfPairs(Cengine& e, TextStream& in);

protected:
    Cengine& e_;
    TextStream& in_;
    bool eof_ = false;
    int code_ = -1;           // -1 when the code line is no plain group number
    std::string_view value_;  // without its line end; in the stream's buffer until the next pair
    std::vector<DxfLayer> layers_;
    int spline_cap_ = 60;
    // Work the references may still do (a unit per copied point, four per copied polyline,
    // one per block look-up): nested references multiply, so a small file could otherwise
    // ask for copies without end.
    size_t placement_left_ = 4'000'000;
    bool placement_cut_ = false;  // the budget ran out: the rest of the references add nothing

    // Cursor. A pair is two whole lines; at the end of the data the pair is (-1, "").
    bool next_pair();
    bool at(int code, std::string_view value) const { return code_ == code && value_ == value; }
    double num() const;
    int inum() const;
    void color_group(int* color) const;

    void read_tables();
    void read_layer();
    bool spend(size_t work);  // false (and the read marked cut) once the budget is spent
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
    std::vector<double> xs_, ys_, bulges_, knots_;  // one entity's values, reused
    std::vector<DxfBlock> blocks_;
    Cpline wl_;
    int wl_clean_ = 0;  // wl_'s vertices its last arc's near-point clean-up left settled
    double near_;
    NearCleanPieces known_clean_;

    // add() through the engine; with near set, what it added is looked at for the clean-up
    // while it is in the cache.
    template <class Add>
    void shape_added(Add add);

    // Blocks and references (dxf_file.cpp).
    void read_blocks();
    void read_block();
    void read_block_insert(DxfBlock& b);
    void resolve_nested();
    void read_insert();

    // Entities (dxf_entities.cpp); block null is the drawing.
    bool entity(dxfblock* block);
    void line(dxfblock* block);
    void point(dxfblock* block);
    void circle(dxfblock* block);
    void arc(dxfblock* block);
    void ellipse(dxfblock* block);
    void polyline(dxfblock* block);
    void lwpolyline(dxfblock* block);
    void spline(dxfblock* block);
    void text(dxfblock* block, bool mtext);  // dxf_text.cpp
    void store(dxfblock* block);
    void bulge_segment(double& ax, double& ay, double bx, double by, double b, int pen);
    int segments(double r, double sweep) const;
};

// The segment cap of one spline span: 30 per mm of near distance at the file's scale,
// at most 360 per drawing unit, within 60 to 300.
int dxf_spline_cap(double near, double scale);

}  // namespace vorn
