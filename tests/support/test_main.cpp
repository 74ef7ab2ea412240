// Test entry: numbers in the C locale, messages recorded rather than shown.
#include <gtest/gtest.h>

#include <clocale>

#include "fresh_state.h"
#include "platform/message.h"

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    vorn_test::start_each_test_fresh();
    return RUN_ALL_TESTS();
}
