// Pens of imported paths: the re-map after an HPGL or NC read, the pen of a DXF or SVG colour
// through the colour slots, and the pen a size or label code in a polyline's tag stands for.
#include "engine/engine.h"
#include "geometry/path_group.h"

#include <algorithm>

namespace {

// The re-map choices of the settings dialog: from pen (-1 any) to pen.
struct PenMap {
    int from, to;
};
constexpr PenMap kImportPenMaps[] = {
    {0, 0},  // 0 "original SP": unused
    {1, 4}, {-1, 4}, {8, 0}, {1, 6}, {-1, 6}, {-1, 1}, {1, 0}, {1, 2}, {-1, 2}, {-1, 5},
};

}  // namespace

int Cengine::map_pens_on_import() {
    int k = m_import_pen_map;
    if (k < 1 || k > 10) return 0;
    const PenMap m = kImportPenMaps[k];
    for (int i = piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *m_pieces[i];
        for (auto& pl : p.plines)
            if (m.from < 0 || pl->sp == m.from) pl->set_sp(m.to);
    }
    return 0;
}

int Cengine::pen_for_color(int color) {
    // The pen table is read only within its nine entries, whatever the stored values say.
    if (color < 0) return m_other_colors_one_pen ? m_color_pen[0] : 0;
    for (int k = 1; k <= 8; ++k) {
        if (m_color_key[k] != color) continue;
        if (std::find(m_key_colors_met.begin(), m_key_colors_met.end(), color) == m_key_colors_met.end())
            m_key_colors_met.push_back(color);
        return m_color_pen[k];
    }
    auto it = std::find(m_other_colors.begin(), m_other_colors.end(), color);
    int index = static_cast<int>(it - m_other_colors.begin());
    if (it == m_other_colors.end()) m_other_colors.push_back(color);
    if (m_other_colors_one_pen) return m_color_pen[0];
    long long p = static_cast<long long>(m_color_pen[0]) + 1 + index;
    return p >= 0 && p <= 9 ? static_cast<int>(p) : 0;
}

int Cengine::pen_from_code(int b0, int b1, int b2, int b3) {
    (void)b2;  // the third byte carries no pen
    b0 &= 0xff, b1 &= 0xff, b3 &= 0xff;
    if (b3 != 0) {
        if (b3 >= 64 && b3 <= 128 && (b3 - 64) % 4 == 0) return (b3 - 64) / 4 + 1;
        return b3 % 21 + 1;
    }
    if (b1 != 0) return b1 % 21 + 1;
    if (b0 != 0) return (b0 / 5) % 21 + 1;
    return 0;
}
