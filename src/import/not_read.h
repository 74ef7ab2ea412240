// What a reader passed over because it lies outside what it reads (an SVG rect, a path with
// relative commands, text a PDF converter gave as something other than outlines, a DXF HATCH):
// counted by kind while a file is read, and named once when the read ends, so nothing goes in
// silence.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
// Starts a read's tally afresh.
void reset_not_read();
// A note on how the read took the drawing, once per text.
void note_read(std::string_view en, std::string_view zh);
// "; " and the notes in the operator's language, "" when there are none.
std::string read_notes_text(int language);
// When something was passed over since the reset: "not read: ..." on the output line (on
// standard error too when the program runs without a display), kept in reported until the
// next reset; the count starts again.
void report_not_read(int language);

}  // namespace vorn
