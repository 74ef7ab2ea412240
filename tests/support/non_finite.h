// The two values no coordinate may hold, for the tests of what a bad number leaves behind: one
// name for every test file, since files compiled in one batch cannot each define their own.
#pragma once

#include <limits>

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
