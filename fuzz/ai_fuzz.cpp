// The PostScript lines of an AI file into the AI reader. The first byte picks the line end
// (line feed or carriage return); the rest is the file after its header line.
#include "fuzz_common.h"
#include "import/svg_ai.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    theEngine.m_add_file = 0;
    vorn::read_ai_lines(theEngine, vorn_fuzz::bytes(data + 1, size - 1), data[0] % 2 ? '\r' : '\n');
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
