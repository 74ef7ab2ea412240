// SHX stroke fonts: the readers of one font (compiled shapes, unifont or big font, or a shape
// source text) into its holder (engine/shx_record.h), and the interpreter that draws one glyph.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/shx_record.h"

class Cpiece;

// Reads the font file at path into the holder (emptied first). False when the file cannot be
// read, is shorter than 40 bytes, or is a shape text with a bad byte count.
bool shx_load(Cshxfont& font, const std::string& path);
// The same on the file's bytes.
bool shx_load_bytes(Cshxfont& font, std::string_view data);

// The glyph of a code, or null.
const fontchrlink* shx_find_char(const Cshxfont& font, uint16_t code);

// Appends the glyph's strokes as polylines of pen to the piece, origin (x0, y0), starting
// scales sx and sy. The interpreter's y grows downwards: callers mirror the result.
void shx_draw_char(const Cshxfont& font, Cpiece& piece, int pen, uint16_t code, double x0, double y0, double sx,
                   double sy);

// The arc from P to Q of bulge b: 1 when b is 0, -1 when P and Q coincide, else 0 with the
// centre, radius and start and end angles (radians, start raised into 0..2 pi).
int bulge_to_arc_angles(double px, double py, double qx, double qy, double b, double* cx, double* cy, double* r,
                        double* a0, double* a1);

// One value of a shape text line at *p (decimal, or hexadecimal behind a leading 0); moves
// *p past the next comma and the blanks after it.
int shx_parse_value(const char** p);
// 0 when the two names are equal without regard to case.
int shx_name_compare(std::string_view a, std::string_view b);

// The font file of that name in the folder, found without regard to case; the plain join
// when none matches.
std::string shx_font_path(const std::string& dir, std::string_view name);
