// The settings file's bytes as the commands left them, for tests that check what was saved.
#pragma once

#include <string>

#include "engine/engine.h"
#include "platform/files.h"

inline std::string settings_bytes() {
    std::string s;
    vorn::read_file(theEngine.m_exe_dir + "xparam.dat", &s);
    return s;
}
