// Linking paths: the pen-up moves of the path list rebuilt between its cuts. Gap linking of
// pieces comes with this family as it grows.
#include <cmath>

#include "engine/engine.h"
#include "geometry/cline.h"

namespace {

Cline pen_up(int pen, double x0, double y0, double x1, double y1) {
    Cline r;
    r.kind = 0;
    r.pen = pen;
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
    return r;
}

}  // namespace

int Cengine::join_lines() {
    auto& v = m_lines;
    if (v.empty()) return -100;
    // Every pen-up move runs from the end of what came before to the start of what follows.
    for (size_t j = 0; j < v.size(); ++j) {
        if (v[j].kind != 0) continue;
        while (j + 1 < v.size() && v[j + 1].kind == 0) v.erase(v.begin() + j + 1);
        v[j].x0 = j == 0 ? 0 : v[j - 1].x1;
        v[j].y0 = j == 0 ? 0 : v[j - 1].y1;
        if (j + 1 == v.size()) {
            v.pop_back();
            break;
        }
        v[j].x1 = v[j + 1].x0;
        v[j].y1 = v[j + 1].y0;
    }
    if (v.empty()) return -100;
    if (v[0].kind != 0) v.insert(v.begin(), pen_up(v[0].pen, 0, 0, v[0].x0, v[0].y0));
    // A move is added between two cuts that do not meet, or whose pens differ. Next to a move
    // there is none to add: a second move in a row would start an empty path.
    // Built into a new list in one pass: inserting in place would move the tail at every move.
    std::vector<Cline> out;
    out.reserve(v.size() + v.size() / 8);
    out.push_back(v[0]);
    for (size_t k = 1; k < v.size(); ++k) {
        const Cline a = out.back();
        const Cline& b = v[k];
        if (a.kind != 0 && b.kind != 0 && (std::fabs(b.x0 - a.x1) + std::fabs(b.y0 - a.y1) >= 0.006 || a.pen != b.pen))
            out.push_back(pen_up(b.pen, a.x1, a.y1, b.x0, b.y0));
        out.push_back(b);
    }
    v.swap(out);
    int g = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        if (k > 0 && (v[k].kind != v[k - 1].kind || v[k].pen != v[k - 1].pen)) ++g;
        v[k].group = g;
    }
    return 0;
}
