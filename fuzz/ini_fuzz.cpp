// Bytes as an INI file (a translation file or the settings INI): decoded, looked up, edited
// and encoded again.
#include "fuzz_common.h"
#include "platform/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vorn::IniFile f = vorn::IniFile::from_bytes(vorn_fuzz::bytes(data, size));
    std::string value;
    f.find("Main", "Title", &value);
    f.read_string("lang", "1001", "default ", 256);
    f.read_string("", "", "", 0);
    f.write("Main", "Title", "vorn");
    f.write("New", "Key", "a=b");
    vorn::IniFile again = vorn::IniFile::from_bytes(f.to_bytes());
    again.find("New", "Key", &value);
    return 0;
}
