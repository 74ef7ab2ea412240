// Cut-list bytes into the XML reader. The first byte picks arc mode and appending; the rest
// is the file.
#include "fuzz_common.h"
#include "import/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    theEngine.m_arc_mode = data[0] % 2;
    theEngine.m_add_file = data[0] / 2 % 2;
    vorn::read_xml_data(theEngine, vorn_fuzz::bytes(data + 1, size - 1));
    theEngine.end_edit(1);
    theEngine.m_add_file = 0;
    theEngine.new_document(nullptr);
    return 0;
}
