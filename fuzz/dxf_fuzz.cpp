// Drawing-exchange bytes into the DXF reader. The first byte picks the text handling (0 to
// 2) and whether the optional clean-ups after reading are off (the reading alone); the rest
// is the file.
#include "fuzz_common.h"
#include "import/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    theEngine.m_import_text_mode = data[0] % 3;
    theEngine.m_auto_del_near = theEngine.m_auto_del_isolate = theEngine.m_smooth_del_mid = data[0] / 3 % 2 ? 0 : 1;
    theEngine.m_add_file = 0;
    vorn::read_dxf_data(theEngine, vorn_fuzz::bytes(data + 1, size - 1));
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
