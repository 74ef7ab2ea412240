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

// Compares got with the golden file at path. VORN_UPDATE_GOLDEN=1 writes it instead; on a
// mismatch got is written into the test's program folder as actual_name, for a diff.
inline void expect_text_golden(const std::string& path, const std::string& actual_name, const std::string& got) {
    if (const char* up = std::getenv("VORN_UPDATE_GOLDEN"); up && std::string(up) == "1") {
        ASSERT_TRUE(vorn::write_file_atomic(path, got));
        return;
    }
    std::string want;
    ASSERT_EQ(vorn::read_file(path, &want), vorn::ReadResult::ok) << path;
    if (got != want) vorn::write_file_atomic(theEngine.m_exe_dir + actual_name, got);
    EXPECT_EQ(got, want) << path;
}

// Compares document_json(theEngine) with dir + base + ".golden.json".
inline void expect_document_golden(const std::string& dir, const std::string& base) {
    expect_text_golden(dir + base + ".golden.json", base + ".actual.json", document_json(theEngine));
}
