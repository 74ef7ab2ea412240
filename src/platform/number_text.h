// The text a number field shows: the shortest that reads back to the same double in the C
// locale, so a dialog confirmed without typing gives back exactly the values it was given.
#pragma once

#include <string>

namespace vorn {

// "2400.125", "0.30000000000000004", "100000", "123456789.123", "1e-07" (below 1e-4 and from
// 1e15 on with an exponent); "inf", "-inf" and "nan" as such.
std::string shortest_number(double v);

}  // namespace vorn
