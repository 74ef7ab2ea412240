// Characters the text generator found no glyph for in any loaded font: counted while a file is
// read, and named once when the read ends, so a text that comes out short is not cut in silence.
#pragma once

#include <string>

namespace vorn {

struct MissingGlyphs {
    int count = 0;     // characters without a glyph since the last take
    std::string text;  // those characters (the first hundred or so)
};

// The tally make_text adds to (one per process, as the engine is).
MissingGlyphs& missing_glyphs();
// Starts a read's tally afresh.
void reset_missing_glyphs();
// When characters lacked a glyph since the reset: "no font for N characters: CHARS" on the
// output line, in the operator's language; the tally starts again.
void report_missing_glyphs(int language);

}  // namespace vorn
