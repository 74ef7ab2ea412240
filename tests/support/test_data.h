// What the test files of every folder share: the folder of the committed drawings, and the two
// values no coordinate may hold. Files compiled in one batch cannot each define their own.
#pragma once

#include <limits>
#include <string>

inline const std::string kImportData = std::string(VORN_TEST_DATA) + "/import/";
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
