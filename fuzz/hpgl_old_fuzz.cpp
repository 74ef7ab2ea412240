// Plotter-language bytes into the older HPGL method. The first byte picks the text handling
// (0 to 2) and the chord tolerance of circles; the rest is the file.
#include "fuzz_common.h"
#include "import/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    theEngine.m_import_text_mode = data[0] % 3;
    static const double kNear[] = {0.2, 0.01, 0, 5};
    theEngine.m_near_dist = kNear[data[0] / 3 % 4];
    theEngine.m_add_file = 0;
    vorn::read_hpgl_old_data(theEngine, vorn_fuzz::bytes(data + 1, size - 1));
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
