// A clock the tests hold: while a HeldClock lives, ticks_ms() reads its value and sleep_ms()
// moves it on instead of sleeping, so work that reports "every 100 ms" or "at most once a
// second" is judged by the order and count of its reports, however busy the machine.
#pragma once

#include <cstdint>

namespace vorn {

class HeldClock {
public:
    // per_look: how far each reading of the clock moves it on (0: only advance() and sleeps do),
    // for work that runs straight through without sleeping.
    explicit HeldClock(uint32_t per_look = 0);
    ~HeldClock();
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;

    void advance(uint32_t ms);
};

// Whether a HeldClock lives now: then ticks_ms() is the test's clock, not the machine's.
bool clock_held();

}  // namespace vorn
