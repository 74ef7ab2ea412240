// Font bytes into the SHX readers, then every glyph drawn. The first byte picks the signature
// put in front (0 shapes 1.0, 1 shapes 1.1, 2 unifont, 3 big font, else none: the shape text).
#include "fuzz_common.h"
#include "geometry/path_group.h"
#include "shapes/shxfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    static const char* const heads[] = {"AutoCAD-86 shapes 1.0\r\n\x1a", "AutoCAD-86 shapes 1.1\r\n\x1a",
                                        "AutoCAD-86 unifont 1.0\r\n\x1a", "AutoCAD-86 bigfont 1.0\r\n\x1a"};
    std::string bytes = data[0] < 4 ? heads[data[0]] : "";
    bytes.append(reinterpret_cast<const char*>(data + 1), size - 1);
    Cshxfont font;
    shx_load_bytes(font, bytes);
    Cpiece piece;
    for (const auto& g : font.glyphs) {
        if (!g) continue;
        shx_draw_char(font, piece, 1, static_cast<uint16_t>(g->code), 0, 0, 1, 1);
        piece.clear();
    }
    theEngine.end_edit(1);
    return 0;
}
