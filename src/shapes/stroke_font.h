// The built-in single-stroke font of the printable ASCII characters, used when no ASCII SHX
// font is chosen. Glyphs lie on a 0..100 grid; the text layout places each by its own box.
#pragma once

namespace vorn {

struct StrokePoint {
    short x, y;
};

// Codes 33 to 126 in a row: points of a stroke, {-1, -1} after each stroke, {-2, -2} after
// each glyph. kStrokeFontIndex[code - 33] is where the glyph starts.
extern const StrokePoint kStrokeFontPoints[];
extern const int kStrokeFontIndex[94];

}  // namespace vorn
