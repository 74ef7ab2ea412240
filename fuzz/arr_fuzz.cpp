// Bytes as a job-group file through the job-group reader.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn_fuzz::setup();
    theEngine.m_add_file = size > 0 && data[0] == 0xA5;
    theEngine.read_arr(vorn_fuzz::put_file("job.arr", data, size));
    theEngine.end_edit(1);
    theEngine.new_document(nullptr);
    return 0;
}
