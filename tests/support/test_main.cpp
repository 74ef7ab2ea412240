// Test entry: numbers in the C locale, messages recorded rather than shown.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/message.h"
#include "test_data.h"

namespace {

// Every process a test starts (the program, the SVG and PDF converters) sees the project's fonts
// alone (tests/fonts.conf), so text drawn through a converter has the same outlines on every
// machine. VORN_TEST_FONTS names another configuration, as the suite's second font run does.
void pin_fonts() {
    const char* chosen = std::getenv("VORN_TEST_FONTS");
    const std::string conf = chosen && *chosen ? chosen : std::string(VORN_TEST_DATA) + "/../fonts.conf";
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    pin_fonts();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
