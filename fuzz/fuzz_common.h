// Shared set-up of the fuzz targets: messages dropped, English texts, a fresh document per
// input, and a private folder for the readers that take a file name.
#pragma once

#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"

namespace vorn_fuzz {

class DropSink : public vorn::MessageSink {
public:
    int show(const std::string&, int) override { return vorn::kAnswerOk; }
};

// Once per process: C locale numbers, silent messages, the engine's folders in a folder of
// this process under /tmp.
inline const std::string& setup() {
    static const std::string dir = [] {
        std::setlocale(LC_NUMERIC, "C");
        static DropSink sink;
        vorn::set_message_sink(&sink);
        std::string d = "/tmp/vorn-fuzz-" + std::to_string(getpid()) + "/";
        vorn::make_dir(d);
        setenv("VORN_HOME", d.c_str(), 1);
        theEngine.m_language = 2;
        theEngine.m_sync_projector = 0;
        theEngine.m_exe_dir = d;
        theEngine.m_log_dir = d;
        return d;
    }();
    return dir;
}

inline std::string_view bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the input as a file of the private folder and returns its path. A plain write: the
// synced write of the program would make every input wait for the disk.
inline std::string put_file(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = setup() + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

}  // namespace vorn_fuzz
