// Linking paths: the pen-up moves of the path list rebuilt between its cuts. Linking the gaps
// between pieces is gap_linking.cpp's.
#include <cmath>

#include "engine/engine.h"
#include "engine/line_chain.h"
#include "geometry/cline.h"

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
    // A list that starts with a cut gets a move to it from the origin first. A move is added
    // between two cuts that do not meet, or whose pens differ. Next to a move there is none to
    // add: a second move in a row would start an empty path.
    const size_t n = v.size();
    size_t moves = v[0].kind != 0 ? 1 : 0;
    for (size_t k = 1; k < n; ++k) moves += move_between(v[k - 1], v[k]);
    // The moves are counted first and the list spread in place from its end, each record moved
    // once: a second list beside it held a large drawing's records twice over.
    if (moves > 0) {
        v.reserve(n + moves);  // exactly: growing by resize alone would double the list
        v.resize(n + moves);
        size_t w = n + moves;
        for (size_t k = n - 1; k > 0; --k) {
            const Cline b = v[k];
            v[--w] = b;
            // Every slot written from here on lies above k - 1, which stays as it was.
            if (move_between(v[k - 1], b)) v[--w] = move_record(b.pen, v[k - 1].x1, v[k - 1].y1, b.x0, b.y0);
        }
        const Cline first = v[0];
        v[--w] = first;
        if (first.kind != 0) v[--w] = move_record(first.pen, 0, 0, first.x0, first.y0);
    }
    int g = 0;
    for (size_t k = 0; k < v.size(); ++k) {
        if (k > 0 && (v[k].kind != v[k - 1].kind || v[k].pen != v[k - 1].pen)) ++g;
        v[k].group = g;
    }
    return 0;
}
