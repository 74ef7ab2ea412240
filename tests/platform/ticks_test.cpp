// Pauses that work may fill: the peer must see a gap of at least the pause, and the work done
// inside it is not slept again; the held clock sleeps every pause whole.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/filled_pause.h"
#include "platform/held_clock.h"
#include "platform/ticks.h"

// Each row fills the pause with work of a length (none, or clearly longer than the pause) and
// checks only what a slow machine cannot break: the gap is never shorter than the pause, and
// work that outlasted it adds no sleep.
TEST(FilledPause, GapIsAtLeastThePauseAndWorkInsideIsNotSleptAgain) {
    using clock = std::chrono::steady_clock;
    struct Case {
        const char* name;
        int work_ms, pause_ms;
        bool work_outlasts;  // then nothing is left to sleep, however slow the machine
    } cases[] = {
        {"no work: the whole pause", 0, 15, false},
        {"work past the pause: no sleep", 40, 10, true},
        {"no pause", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t0 = clock::now();
        const vorn::FilledPause pause;
        if (c.work_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(c.work_ms));
        const int64_t slept0 = vorn::slept_us();
        pause.rest(c.pause_ms);
        EXPECT_GE(clock::now() - t0, std::chrono::milliseconds(c.pause_ms));
        if (c.work_outlasts) {
            EXPECT_EQ(vorn::slept_us(), slept0);
        }
    }
}

// Under the held clock no real time passes: the pause moves the clock on by all of it, as the
// plain sleep it replaces did, so the tests that count a protocol's pauses count the same.
TEST(FilledPause, HeldClockMovesByTheWholePause) {
    vorn::HeldClock clock;
    const uint32_t t0 = vorn::ticks_ms();
    const int64_t slept0 = vorn::slept_us();
    const vorn::FilledPause pause;
    pause.rest(20);
    EXPECT_EQ(vorn::ticks_ms() - t0, 20u);
    EXPECT_EQ(vorn::slept_us() - slept0, 20000);
}
