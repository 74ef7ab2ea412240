// The SVG and AI readers past opening the file, for the converter's page file and fuzzing.
#pragma once

#include <string>
#include <string_view>

class Cengine;

namespace vorn {

// 0 read; -2 refused after a "file data error" message, or after "open file failed" when the
// data could not be read (the drawing as it was).
int read_svg_data(Cengine& e, std::string_view data);
// The PostScript lines of an AI file whose first line was the PostScript header, read with
// the line end delim: 0 read; -2 a line over 1000 characters (after "file data error").
int read_ai_lines(Cengine& e, std::string_view data, char delim);

}  // namespace vorn
