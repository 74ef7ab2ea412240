// How a number typed into a prompt becomes an int setting: truncated toward zero, with
// values past any sensible setting (or no number at all) kept inside int's range.
#pragma once

#include <cmath>

inline int truncate_typed(double v) {
    if (std::isnan(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);
}

// The checked conversion: v truncated toward zero into *out. A value that no int holds (or no
// number at all) is refused with the message "value out of range", *out untouched, false:
// the command then stores, runs and records nothing.
bool typed_to_int(double v, int* out);
// The same conversion without the message, for a caller whose refusal says more.
bool typed_to_int_quiet(double v, int* out);
