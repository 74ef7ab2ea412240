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

// The longest single wait inside a deadline loop: short, so that the deadline is met closely.
constexpr int kWaitSliceMs = 20;

// What is left of the deadline limit_ms from t0, at most one slice: 0 once it has passed.
inline int ticks_left(uint32_t t0, uint32_t limit_ms, int slice_ms = kWaitSliceMs) {
    uint32_t used = ticks_ms() - t0;
    if (used >= limit_ms) return 0;
    uint32_t left = limit_ms - used;
    return static_cast<int>(left < static_cast<uint32_t>(slice_ms) ? left : static_cast<uint32_t>(slice_ms));
}

}  // namespace vorn
