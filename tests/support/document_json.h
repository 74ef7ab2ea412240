// The document as JSON text: pieces in order with each polyline's pen and vertices (x, y,
// bulge), the remarks and the extents. Numbers have six decimals in the C locale, so the text
// is stable enough for golden files. Exact: every number as its hexadecimal float, so a change
// in any bit of any coordinate shows.
#pragma once

#include <string>

class Cengine;

std::string document_json(Cengine& e, bool exact = false);
