// The text number fields show: plain digits for the sizes an operator types, an exponent only
// for the very small and very large, and always the same double when read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "platform/number_text.h"
#include "platform/text.h"

namespace {

TEST(ShortestNumber, ShownAsAnOperatorTypesIt) {
    struct Case {
        double v;
        const char* text;
    };
    const Case cases[] = {
        {2400.125, "2400.125"},        {12345.678, "12345.678"},      {0.1 + 0.2, "0.30000000000000004"},
        {123456789.123, "123456789.123"}, {100000, "100000"},        {0, "0"},
        {-0.5, "-0.5"},                {1e-7, "1e-07"},               {0.0001, "0.0001"},
        {1e15, "1e+15"},               {999999999999999.0, "999999999999999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(vorn::shortest_number(c.v), c.text);
    }
}

// Every finite double reads back to itself, in both notations and across the switch between them.
TEST(ShortestNumber, ReadsBackToTheSameDouble) {
    std::mt19937_64 rng(67);
    std::uniform_real_distribution<double> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-12, 20);
    std::vector<double> values = {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                                  std::nextafter(1e-4, 0.0), 1e-4, std::nextafter(1e15, 0.0), -1e15};
    for (int i = 0; i < 2000; ++i) values.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    for (double v : values) {
        const std::string text = vorn::shortest_number(v);
        double back = 0;
        ASSERT_TRUE(vorn::parse_double(text, &back)) << text << " (seed 67)";
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text << " (seed 67)";
    }
}

}  // namespace

namespace {

// A figure that rounds to nothing is shown without a sign; one that rounds to a figure keeps its
// own ("y -0.00" once told of a side the drawing did not reach).
TEST(ShownValue, NoSignOnAFigureThatRoundsToNothing) {
    const struct {
        double v;
        int decimals;
        const char* fmt;
        const char* shown;
    } cases[] = {
        {-0.0, 2, "%.2f", "0.00"},     {-0.004, 2, "%.2f", "0.00"},   {-1e-12, 2, "%.2f", "0.00"},
        {-0.006, 2, "%.2f", "-0.01"},  {0.004, 2, "%.2f", "0.00"},    {-0.4, 0, "%.0f", "0"},
        {-0.0004, 3, "%.3f", "0.000"}, {-12.5, 2, "%.2f", "-12.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(vorn::c_format(c.fmt, vorn::shown_value(c.v, c.decimals)), c.shown);
    }
    EXPECT_EQ(vorn::count_text(1, "polyline", "polylines"), "1 polyline");
    EXPECT_EQ(vorn::count_text(0, "polyline", "polylines"), "0 polylines");
    EXPECT_EQ(vorn::count_text(2, "point", "points"), "2 points");
}

}  // namespace
