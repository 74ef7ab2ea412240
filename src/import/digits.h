// The digits of a number in a text format, shared by the readers that parse numbers byte by
// byte (HPGL, NC): the same sums in the same order, so that a drawing reads to the same bits
// whichever reader takes it.
#pragma once

namespace vorn {

inline bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Adds the fraction's digits from the current byte c on to x, each times a falling power of ten
// (0.1, 0.01, ...), as these readers have always summed them; next() steps c to the next byte.
template <class Next>
void add_fraction_digits(double& x, const int& c, Next next) {
    double f = 0.1;
    while (is_digit(c)) {
        x += (c - '0') * f;
        f *= 0.1;
        next();
    }
}

}  // namespace vorn
