// Generated HPGL drawings for tests that need a file large enough to take its time.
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
