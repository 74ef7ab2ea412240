// Millisecond ticks on a monotonic clock and sleeps. Ticks are 32-bit and wrap: compare them
// by difference (uint32_t(now - t0) < limit), never by order.
#pragma once

#include <cstdint>

namespace vorn {

uint32_t ticks_ms();
void sleep_ms(int ms);
// Microseconds this thread has spent in sleep_ms, as measured: what the pauses of a protocol
// cost a run, apart from its work.
int64_t slept_us();

inline bool ticks_passed(uint32_t t0, uint32_t limit_ms) {
    return static_cast<uint32_t>(ticks_ms() - t0) >= limit_ms;
}

}  // namespace vorn
