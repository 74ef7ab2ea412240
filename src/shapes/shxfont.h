// Holder of one SHX font (shape, unicode or big font). It starts empty; loading and glyph
// lookup belong to the text code that sets text as cutting paths.
#pragma once

#include <string>
#include <vector>

class Cshxfont {
public:
    struct Glyph {
        int code = 0;
        std::string bytes;  // the glyph's shape definition as stored in the font
    };

    Cshxfont() = default;
    Cshxfont(const Cshxfont&) = delete;
    Cshxfont& operator=(const Cshxfont&) = delete;
    ~Cshxfont() { clear(); }

    void clear() {
        m_glyphs.clear();
        m_glyphs.shrink_to_fit();
    }
    int glyph_count() const { return static_cast<int>(m_glyphs.size()); }

    std::vector<Glyph> m_glyphs;
    int m_grow_by = 1024;  // the glyph table grows in steps of this many entries
};
