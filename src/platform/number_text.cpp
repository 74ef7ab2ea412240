// Shortest round-trip text of a double, through std::to_chars (locale-free by definition).
#include "platform/number_text.h"

#include <charconv>
#include <cmath>

namespace vorn {

std::string shortest_number(double v) {
    // Plain digits for the sizes an operator types ("100000", not "1e+05"); the exponent only
    // for the very small and very large.
    const double a = std::fabs(v);
    const bool fixed = a == 0 || (a >= 1e-4 && a < 1e15) || !std::isfinite(v);
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, fixed ? std::chars_format::fixed : std::chars_format::scientific);
    return std::string(buf, r.ptr);
}

}  // namespace vorn
