// The SVG and AI readers past opening the file, for the converter's page file and fuzzing.
#pragma once

#include <string>
#include <string_view>

class Cengine;

namespace vorn {

// 0 read; -2 refused after a "file data error" message, or after "open file failed" when the
// data could not be read (the drawing as it was).
int read_svg_data(Cengine& e, std::string_view data);
// The margins a converter drew a page with, around the drawing's own page: taken off by the
// SVG reads while set (left and top in the page file's units, and the drawing's page height and
// width in them), so that the drawing lands where the reader would place it.
struct PageMargins {
    double left = 0, top = 0, height = 0;
    bool set = false;
    double width = 0;
};
void set_page_margins(const PageMargins& m);
// The page the SVG library gives the drawing, in points, from its root svg element: its width
// and height, a size in % or none taken from the viewBox (in px). False when the element does
// not tell: without a size and a viewBox the library takes the drawing's extent as its page.
bool svg_page_points(const std::string& path, double* w, double* h);
// What the SVG route needs to know of a drawing before the SVG library draws it: its text
// elements (drawn in a font the system may lack), and its references to other files (by an
// href, a url() or an @import, also in a style sheet or an entity's value), which the library
// is not let follow. A fragment (#id), a data: URL and a link (a) are no such reference.
struct SvgRouteFacts {
    int text_elements = 0;
    int external_references = 0;
};
SvgRouteFacts svg_route_facts(const std::string& path);
// The same of SVG bytes in memory.
SvgRouteFacts svg_route_facts_data(std::string_view data);
// A file that holds what the SVG reader passes over and the SVG library would draw (the kind
// met is in not_read()): the read is given back and nothing shown.
inline constexpr int kSvgOutsideSubset = 3;
// The SVG reader's read of a file (as Cengine::read_svg), or kSvgOutsideSubset.
int read_svg_direct(Cengine& e, const std::string& path);
// An .svg file: read by the SVG reader when it holds only what that reads, else drawn into a
// PDF by the SVG library's converter (rsvg-convert) and read through the PDF route, under its
// lock and limits. Results as Cengine::import_pdf's, or the reader's.
int import_svg(Cengine& e, const std::string& path);
// A file that begins as PostScript does: "%!", or the binary header of a PC EPS file.
bool is_postscript(const std::string& path);
// A PostScript or EPS file: drawn into a PDF by Ghostscript (gs, in its safe mode, on a private
// copy in a folder of its own) and read through the PDF route, under its lock and limits.
// Results as Cengine::import_pdf's; -2 for a file that is not PostScript, after the message.
int import_postscript(Cengine& e, const std::string& path);
// The PostScript lines of an AI file whose first line was the PostScript header, read with
// the line end delim: 0 read; -2 a line over 1000 characters (after "file data error").
int read_ai_lines(Cengine& e, std::string_view data, char delim);

}  // namespace vorn
