// Test entry: numbers in the C locale, messages recorded rather than shown.
#include <gtest/gtest.h>

#include <clocale>

#include "platform/message.h"

int main(int argc, char** argv) {
    std::setlocale(LC_NUMERIC, "C");
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
