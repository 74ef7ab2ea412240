// Golden files of whole documents: the engine's document JSON compared with a committed file.
// VORN_UPDATE_GOLDEN=1 writes the golden instead; on a mismatch the actual text is written
// into the test's program folder as <base>.actual.json, for a diff.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document_json.h"
#include "engine/engine.h"
#include "platform/files.h"

// Compares document_json(theEngine) with dir + base + ".golden.json".
inline void expect_document_golden(const std::string& dir, const std::string& base) {
    const std::string got = document_json(theEngine);
    if (const char* up = std::getenv("VORN_UPDATE_GOLDEN"); up && std::string(up) == "1") {
        ASSERT_TRUE(vorn::write_file_atomic(dir + base + ".golden.json", got));
        return;
    }
    std::string want;
    ASSERT_EQ(vorn::read_file(dir + base + ".golden.json", &want), vorn::ReadResult::ok) << base;
    if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + base + ".actual.json", got);
    EXPECT_EQ(got, want) << base;
}
