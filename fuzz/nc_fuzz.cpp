// NC and cutter-file bytes into the NC, Gerber and CUT reader. The first byte picks the
// dialect and scale of an extension (.nc, .gbr, .ger, .cut), the label encoding and whether
// labels draw size marks; the rest is the file.
#include "fuzz_common.h"
#include "import/frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    if (size < 1) return 0;
    static const struct {
        int dialect;
        double scale;
    } kExtensions[] = {{0, 1.0}, {1, 1.0}, {2, 2.54}, {2, 1.0}};
    const auto& ext = kExtensions[data[0] % 4];
    theEngine.m_import_encoding = data[0] / 4 % 3;
    theEngine.m_show_nc_label = data[0] / 12 % 2;
    theEngine.m_arc_mode = data[0] / 24 % 2;
    theEngine.m_add_file = 0;
    vorn::read_nc_data(theEngine, vorn_fuzz::bytes(data + 1, size - 1), ext.dialect, ext.scale);
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
