// Typed table bytes into the text-table import. The first byte picks notes as remarks or
// strokes and the work width; the rest is the table.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    theEngine.m_import_text_mode = data[0] % 2 ? 2 : 0;
    theEngine.m_work_y = data[0] / 2 % 2 ? 1500 : 100000;
    theEngine.m_text_height = 5;
    theEngine.import_text_table(std::string(vorn_fuzz::bytes(data + 1, size - 1)), 0);
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
