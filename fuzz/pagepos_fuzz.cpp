// Bytes as "pagepos.dat" through the page-position reader.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    vorn_fuzz::put_file("pagepos.dat", data, size);
    theEngine.read_pagepos();
    return 0;
}
