// Generated HPGL drawings for tests and benchmarks that need a file large enough to take its
// time, or a shape that a step of the read or of the after-open chain cuts into many.
#pragma once

#include <string>

// Many short polylines (a pen-up move and two strokes each, about 40 bytes), at 40 units a
// millimetre: a file large enough that reading it takes seconds.
inline std::string large_plt(int polylines) {
    std::string s = "IN;SP1;";
    s.reserve(static_cast<size_t>(polylines) * 40);
    for (int i = 0; i < polylines; ++i) {
        const int x = (i % 1000) * 4, y = (i / 1000 % 1000) * 4;
        s += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 30) + "," +
             std::to_string(y) + "," + std::to_string(x + 30) + "," + std::to_string(y + 30) + ";";
    }
    return s;
}

// Labels of 60 characters in rows, as a label printer's HPGL gives them; read with texts drawn
// as strokes, each becomes a piece of the strokes of its text, which the after-open chain's
// repeat deletion breaks at every pen-up.
inline std::string labels_plt(int labels) {
    std::string s = "IN;SP1;SI0.3,0.4;";
    for (int i = 0; i < labels; ++i)
        s += "PU" + std::to_string(i % 20 * 8000) + "," + std::to_string(i / 20 * 800) + ";LBORDER " +
             std::to_string(100000 + i) + " SIZE XL COLOUR NAVY BATCH 2026-12 ROLL 07 LINE 3 OK\x03;";
    return s;
}

// One pen-down run of pairs coordinate pairs: a 10 mm square traced round and round (the read's
// near-point clean-up cuts it at each return to its start), or a zigzag that never returns.
inline std::string path_plt(long pairs, bool returning) {
    std::string s = "IN;SP1;PU0,0;PD";
    s.reserve(static_cast<size_t>(pairs) * 12 + 32);
    static const char* const square[4] = {"400,0", "400,400", "0,400", "0,0"};
    for (long i = 0; i < pairs; ++i) {
        if (i) s += ',';
        if (returning) s += square[i % 4];
        else s += std::to_string(i % 2000 * 40) + "," + std::to_string(i / 2000 * 40 + i % 2 * 20);
    }
    return s + ";";
}
