// The built-in single-stroke font of the printable ASCII characters, the signs of dimensions
// (degree, plus-minus, diameter, micro, times, divided by) and the Latin-1 letters, used when no
// ASCII SHX font is chosen and for the characters the chosen fonts lack. Glyphs lie on a
// 0..100 grid (accents over capitals above it); the text layout places each by its own box.
#pragma once

namespace vorn {

struct StrokePoint {
    short x, y;
};

// Codes 33 to 126 in a row, then the further characters: points of a stroke, {-1, -1} after
// each stroke, {-2, -2} after each glyph. kStrokeFontIndex[code - 33] is where an ASCII glyph
// starts.
extern const StrokePoint kStrokeFontPoints[];
extern const int kStrokeFontIndex[94];

// A character past ASCII (a Unicode code point), in code order: where its glyph starts, the
// ASCII character whose drop on the line it takes, and the box the layout places and advances
// by in place of the glyph's own (left and right edges, and that character's top, in grid
// units): an accented letter's is its plain letter's, so the letter stands where the plain one
// does whatever its accent reaches.
struct StrokeExtra {
    int code;
    int start;
    char base;
    short left, top, right;
};
extern const StrokeExtra kStrokeFontExtras[];
extern const int kStrokeFontExtraCount;

// The further character of this code point, or nullptr when the font has none.
const StrokeExtra* stroke_extra(int code);

}  // namespace vorn
