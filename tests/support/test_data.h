// Where the test programs find their fixture files (tests/data of the checkout that built them).
// A function, not a path compiled into every test file: the compile cache then serves a fresh
// clone in another folder from what an earlier clone compiled.
#pragma once

#include <string>

namespace vorn_test {
const char* test_data_dir();
// The programs of the build that some test programs start (VORN_BINARY, VORN_DUMP_READER,
// VORN_FAKE_USB), each named in a small file of its own in those programs alone.
const char* vorn_binary();
const char* dump_reader();
const char* fake_usb();
}  // namespace vorn_test

#define VORN_TEST_DATA (::vorn_test::test_data_dir())

// The committed drawings the readers and the golden tests start from: one name for every test
// file, since files compiled in one batch cannot each define their own.
inline const std::string kImportData = std::string(VORN_TEST_DATA) + "/import/";
