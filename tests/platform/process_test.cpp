// Child processes: a wait ends when the process does, not at the end of its poll; a process
// that outlives its polls is killed and reaped.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>

#include "platform/process.h"
#include "platform/work.h"

TEST(ProcessTest, WaitEndsWithTheProcess) {
    pid_t pid = vorn::start_process({"/bin/sleep", "0.2"}, "");
    ASSERT_GT(pid, 0);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_TRUE(vorn::wait_process(pid, 60000, 1));
    // Far less than the one poll of a minute it was given.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
}

TEST(ProcessTest, HungProcessIsKilledAfterItsPolls) {
    pid_t pid = vorn::start_process({"/bin/sleep", "60"}, "");
    ASSERT_GT(pid, 0);
    EXPECT_FALSE(vorn::wait_process(pid, 10, 5));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

// A stop (a signal, a newer start) does not wait for an external converter to end.
TEST(ProcessTest, StopEndsTheWaitAndTheProcess) {
    pid_t pid = vorn::start_process({"/bin/sleep", "60"}, "");
    ASSERT_GT(pid, 0);
    vorn::request_stop(SIGTERM);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(vorn::wait_process(pid, 50, 100000));
    vorn::clear_stop();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(10));
    EXPECT_EQ(kill(pid, 0), -1);
}
