// What a reader passed over because it lies outside what it reads (an SVG rect, a path with
// relative commands, text a PDF converter gave as something other than outlines, a DXF HATCH):
// counted by kind while a file is read, and named once when the read ends, so nothing goes in
// silence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Cengine;

namespace vorn {

struct NotReadKind {
    std::string en, zh;  // a DXF entity's kind comes from the file
    int count = 0;
};

struct NotRead {
    std::vector<NotReadKind> kinds;  // in the order first met
    std::string reported;            // the line the read's end showed, "" none
    // How the read took the drawing where that changes its size or place ("viewBox applied:
    // scale 0.1"): named on the read line, kept until the next reset.
    std::vector<NotReadKind> notes;
    // n more elements of this kind.
    void add(std::string_view en, std::string_view zh, int n = 1);
    int total() const;
    // "7 rect, 3 path with relative commands" in the operator's language.
    std::string text(int language) const;
};

// The tally the readers add to (one per process, as the engine is).
NotRead& not_read();
// Starts a read's tally afresh, with the tally of characters without a glyph.
void reset_not_read();
// A note on how the read took the drawing, once per text.
void note_read(std::string_view en, std::string_view zh);
// "; " and the notes in the operator's language, "" when there are none.
std::string read_notes_text(int language);
// When something was passed over since the reset, characters without a glyph among it:
// "not read: ..." on the output line (on standard error too when the program runs without a
// display), kept in reported until the next reset; the count starts again.
void report_not_read(int language);
// n more elements of a kind passed over after the read's line was shown (by a step after the
// reader's): added to that line, or shown as one of its own.
void report_also_not_read(std::string_view en, std::string_view zh, int n, int language);
// What the last read left uncut or took otherwise, for the line that names an opened file (the
// "not read" line before it would otherwise be replaced at once): "; " before each of the read
// notes, the "not read" line, the pen-0 note and the unit note; "" when there are none.
std::string opened_file_notes(int language);

// A DXF's $INSUNITS, which the read does not apply: the dxf rate setting (rate) scales. A unit
// other than millimetres or none that the rate does not turn into millimetres is named on the
// read line and in the left-out report: the drawing is not cut at its size.
void note_dxf_units(int insunits, double rate);
// "units: inches ($INSUNITS 1) not applied; the dxf rate setting scales", "" when nothing to say
// (no unit, millimetres, or a rate of 25.4 for inches).
std::string units_text(int language);

// What a read drew on pen 0, which is never cut, by a rule rather than the operator's choice:
// colours past the pen table (after the keys, the next pens up to 9 go to the first further
// colours and pen 0 to the rest) and DXF layers that have no colour in the file. While the read
// runs such a polyline carries a pen of its own (kPenPastTable, kPenNoColourLayer plus the
// layer's place), so the count is of the polylines that reach the drawing, however an element
// splits, chains or is placed by blocks; the read's end turns them into pen 0. A path filled
// without a stroke is cut along its outline with its fill colour's pen; one that only paints the
// background is not cut, and counted here to be named on the read line.
struct PenZero {
    struct Layer {
        std::string name;
        int plines = 0;
    };
    std::vector<int> colors;  // past the table, in the order first met
    bool dxf_colors = false;  // colours below 256 are DXF colour numbers, not #rrggbb
    int color_plines = 0;
    std::vector<Layer> layers;  // layers without colour, in the order first met
    int one_pen = 4;            // the pen "other colours one pen" would give them
    // Filled polylines that paint only the background: white, or covering the whole page.
    int background_plines = 0;
    int plines() const { return color_plines + layer_plines(); }
    int layer_plines() const;
    // "pen 0, not cut: ..." in the operator's language; "" when the read put nothing there.
    std::string text(int language) const;
};

inline constexpr int kPenPastTable = 1 << 22;  // far from every real pen and from the DXF's block pen
inline constexpr int kPenNoColourLayer = kPenPastTable + 1;
// A fill without a stroke carries kPenFilled plus its #rrggbb colour while the read runs, or
// kFillBackground when it paints only the background; the read's end gives it its colour's pen,
// so that the fill of a shape whose outline is drawn takes no pen of the table.
inline constexpr int kPenFilled = kPenPastTable + (1 << 20);  // past every layer's place
inline constexpr int kFillBackground = 1 << 24, kFillSlots = kFillBackground + 1;
inline int fill_pen(int rgb) { return kPenFilled + (rgb & 0xffffff); }
inline bool is_fill_pen(int sp) { return sp >= kPenFilled && sp < kPenFilled + kFillSlots; }

// The read's tally, started afresh with the not-read one and kept with it for the job.
PenZero& pen_zero();
// The pen a reader gives a colour (pen_for_color), kPenPastTable where that is pen 0 for being
// past the table; dxf: the colour is a DXF colour number below 256.
int read_pen_for_color(Cengine& e, int color, bool dxf = false);
// The pen of an element on a layer with no colour: kPenNoColourLayer and the layer's place
// where that is pen 0.
int read_pen_for_layer(Cengine& e, std::string_view layer);
// At the read's end, before anything else looks at the pens: the polylines of the pieces from
// first on that carry a marking pen get pen 0 and are counted. A filled polyline takes its
// colour's pen, unless its fill paints nothing (its vertices all on one line) or a polyline of
// another pen has its vertices, from any of them on and either way round when both are closed
// (the outline is cut, once): then pen 0. One that paints the background gets pen 0 and is named
// on the read line.
void settle_pen_zero(Cengine& e, size_t first);

}  // namespace vorn
