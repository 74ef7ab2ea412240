// Bytes as a PCE drawing through the PCE reader; a first byte of 0xA5 reads it appended to the
// last input's drawing, 0x5A with an expected password.
#include "fuzz_common.h"
#include "import/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    const uint8_t sel = size > 0 ? data[0] : 0;
    theEngine.m_add_file = sel == 0xA5;
    vorn::read_pce_data(theEngine, vorn_fuzz::bytes(data + (size > 0), size - (size > 0)), 0, sel == 0x5A ? 77 : 0);
    theEngine.end_edit(1);
    if (sel != 0xA5 || theEngine.piece_count() > 200) theEngine.new_document(nullptr);
    return 0;
}
