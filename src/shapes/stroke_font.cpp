// Cpiece::AddChar: one character of the built-in stroke font as polylines of the text pen.
#include "engine/engine.h"
#include "geometry/path_group.h"
#include "shapes/stroke_font.h"

bool Cpiece::AddChar(int code, double x, double y) {
    if (code == ' ') return true;
    if (code < 33 || code > 126) return false;
    Cpline pl;
    pl.sp = theEngine.m_text_pen;
    for (const vorn::StrokePoint* p = vorn::kStrokeFontPoints + vorn::kStrokeFontIndex[code - 33]; p->x != -2; ++p) {
        if (p->x == -1) {
            add_pline(pl, 1);
            continue;
        }
        pl.add_point(p->x + x, p->y + y);
    }
    return true;
}
