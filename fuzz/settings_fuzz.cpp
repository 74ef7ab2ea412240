// Bytes as "xparam.dat" (or, first byte odd, "xparam2.dat" with its header) through the
// settings loader and the rules applied after loading.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = vorn_fuzz::setup();
    if (size < 1) return 0;
    static const Csettings defaults = static_cast<Csettings&>(theEngine);
    static_cast<Csettings&>(theEngine) = defaults;
    theEngine.m_exe_dir = dir;
    const int selector = data[0] % 2 ? 10 : 0;
    vorn_fuzz::put_file(selector ? "xparam2.dat" : "xparam.dat", data + 1, size - 1);
    theEngine.load_params(selector);
    theEngine.m_exe_dir = dir;
    theEngine.m_log_dir = dir;
    return 0;
}
