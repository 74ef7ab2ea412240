// The gate of the window's notices: one box per text while it is open or waiting, and a bound
// on how many different notices wait at once.
#include <gtest/gtest.h>

#include <string>

#include "platform/message.h"

TEST(BoxGate, OneBoxPerTextAndABoundedQueue) {
    vorn::BoxGate gate;
    EXPECT_TRUE(gate.enter("error 005"));
    EXPECT_FALSE(gate.enter("error 005"));  // open: a repeat is not queued
    EXPECT_TRUE(gate.enter("error 004"));   // another text is
    gate.leave("error 005");
    EXPECT_TRUE(gate.enter("error 005"));   // closed: the next one opens again
    gate.leave("error 005");
    gate.leave("error 004");
    EXPECT_EQ(gate.waiting(), 0u);

    for (size_t i = 0; i < vorn::BoxGate::kMaxWaiting; ++i) EXPECT_TRUE(gate.enter("notice " + std::to_string(i)));
    EXPECT_FALSE(gate.enter("one too many"));
    gate.leave("notice 0");
    EXPECT_TRUE(gate.enter("one too many"));
}
