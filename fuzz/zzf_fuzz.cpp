// Bytes as a ZZF path list through the ZZF reader; the first byte picks appending (0xA5) or
// special handling 15 or 16 (0x0F, 0x10).
#include "fuzz_common.h"
#include "import/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    const uint8_t sel = size > 0 ? data[0] : 0;
    theEngine.m_add_file = sel == 0xA5;
    theEngine.m_special_mode = sel == 0x0F ? 15 : sel == 0x10 ? 16 : 0;
    vorn::read_zzf_data(theEngine, vorn_fuzz::bytes(data + (size > 0), size - (size > 0)));
    theEngine.end_edit(1);
    if (sel != 0xA5 || theEngine.piece_count() > 200) theEngine.new_document(nullptr);
    return 0;
}
