// A path no writer can create, for the tests of what a failed write shows.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"

// Inside a folder without write permission under dir or, for root (who writes there anyway),
// under a plain file.
inline std::string unwritable_path(const std::string& dir, const std::string& name) {
    if (geteuid() != 0) {
        const std::string locked = vorn::join_path(dir, "locked");
        vorn::make_dir(locked);
        chmod(locked.c_str(), 0555);
        return vorn::join_path(locked, name);
    }
    const std::string plain = vorn::join_path(dir, "plain");
    vorn::write_file_atomic(plain, "x");
    return vorn::join_path(plain, name);
}
