// What the writers' tests share: a written file's bytes, and a path no writer can create.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "platform/files.h"

// A file of the test's program folder.
inline std::string home(const std::string& name) { return theEngine.m_exe_dir + name; }

// The whole file; a failed read fails the test.
inline std::string slurp(const std::string& path) {
    std::string s;
    EXPECT_EQ(vorn::read_file(path, &s), vorn::ReadResult::ok) << path;
    return s;
}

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
