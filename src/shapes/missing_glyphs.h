// Characters the text generator found no glyph for in any font: counted while a file is read
// or a text command runs, and named once at its end, so a text that comes out short is not
// cut in silence.
#pragma once

#include <string>
#include <vector>

namespace vorn {

struct MissingGlyphs {
    int count = 0;                   // characters without a glyph since the last take
    std::vector<std::string> chars;  // the different ones (UTF-8) in the order met, the first twenty
    bool more = false;               // different ones past those
    void add(const std::string& utf8);
    // "characters without a glyph: ⌀ ° ±" (" …" after the first twenty) in the operator's
    // language, without the count; "" when none.
    std::string kind(int language) const;
};

// The tally make_text adds to (one per process, as the engine is). A read takes it into what
// it names as not read (import/not_read.h), so its job ends as sent in part.
MissingGlyphs& missing_glyphs();
// Starts the tally afresh.
void reset_missing_glyphs();
// For a text command outside a read: when characters lacked a glyph since the reset,
// "N characters without a glyph: CHARS" on the output line; the tally starts again.
void report_missing_glyphs(int language);

}  // namespace vorn
