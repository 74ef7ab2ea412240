// SVG bytes into the SVG reader (drawings and the PDF converter's page files) and into the scan
// the SVG route makes of a drawing before the SVG library draws it.
#include "fuzz_common.h"
#include "import/svg_ai.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    theEngine.m_add_file = 0;
    vorn::read_svg_data(theEngine, vorn_fuzz::bytes(data, size));
    vorn::svg_route_facts_data(vorn_fuzz::bytes(data, size));
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
