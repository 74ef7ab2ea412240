// The holder of one loaded SHX font, as the engine keeps its two text fonts; reading and
// drawing the fonts is shapes code (shapes/shxfont.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One glyph: its code as the file stores it and its shape bytes.
struct fontchrlink {
    int16_t code = 0;
    std::vector<uint8_t> bytes;
    std::string name;  // empty when the file gives none
    int count() const { return static_cast<int>(bytes.size()); }
};

class Cshxfont {
public:
    std::string name;
    uint8_t above = 0, below = 0, modes = 0, width = 0, encoding = 0;
    uint8_t kind = 0;  // 0 shapes 1.0, 1 shapes 1.1, 2 unifont, 3 big font; text form: as read
    uint8_t range_count = 0;
    std::vector<uint8_t> ranges;  // first and last lead byte per range
    // Slots 0 to 255 hold the glyph of that code (slot 0 stays empty); codes 0 and above 255
    // follow from slot 256 in file order. Loaded when there is at least one slot.
    std::vector<std::unique_ptr<fontchrlink>> glyphs;

    Cshxfont() = default;
    Cshxfont(const Cshxfont&) = delete;
    Cshxfont& operator=(const Cshxfont&) = delete;
    ~Cshxfont() { clear(); }

    void clear() {
        glyphs.clear();
        glyphs.shrink_to_fit();
        name.clear();
        ranges.clear();
        range_count = 0;
        above = below = modes = width = encoding = kind = 0;
    }
    int glyph_count() const { return static_cast<int>(glyphs.size()); }
    bool loaded() const { return !glyphs.empty(); }
};
