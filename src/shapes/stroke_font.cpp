// Cpiece::AddChar: one character of the built-in stroke font as polylines of the text pen.
#include <algorithm>

#include "engine/engine.h"
#include "geometry/path_group.h"
#include "shapes/stroke_font.h"

const vorn::StrokeExtra* vorn::stroke_extra(int code) {
    // The binary search needs the table sorted by code; it stops at the first entry not below the
    // code, which may be a different one.
    const StrokeExtra* end = kStrokeFontExtras + kStrokeFontExtraCount;
    const StrokeExtra* it =
        std::lower_bound(kStrokeFontExtras, end, code, [](const StrokeExtra& x, int c) { return x.code < c; });
    return it != end && it->code == code ? it : nullptr;
}

// False means the font has no such character and nothing was added; a space succeeds without
// strokes.
bool Cpiece::AddChar(int code, double x, double y) {
    if (code == ' ') return true;
    int start;
    if (code >= 33 && code <= 126) {
        start = vorn::kStrokeFontIndex[code - 33];
    } else if (const vorn::StrokeExtra* extra = vorn::stroke_extra(code)) {
        start = extra->start;
    } else {
        return false;
    }
    Cpline pl;
    pl.sp = theEngine.m_text_pen;
    // Negative x values are markers, -1 after a stroke and -2 after the glyph, so a stroke is
    // added only on reaching its -1.
    for (const vorn::StrokePoint* p = vorn::kStrokeFontPoints + start; p->x != -2; ++p) {
        if (p->x == -1) {
            add_pline(pl, 1);
            continue;
        }
        pl.add_point(p->x + x, p->y + y);
    }
    return true;
}
