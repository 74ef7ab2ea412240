// DXF bytes into the older DXF method. The first byte picks the chord tolerance and the
// scale; the rest is the file.
#include "fuzz_common.h"
#include "import/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    static const double kNear[] = {0.2, 0.05, 0, 3};
    static const double kScale[] = {1, 25.4, 0.001, -1};
    theEngine.m_near_dist = kNear[data[0] % 4];
    theEngine.m_arc_radius_factor = kScale[data[0] / 4 % 4];
    theEngine.m_add_file = 0;
    vorn::read_dxf_old_data(theEngine, vorn_fuzz::bytes(data + 1, size - 1));
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
