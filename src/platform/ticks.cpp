/*
 * Serves ticks and sleeps from the steady clock or, while the held flag is up, from a shared
 * counter that reads, sleeps and advance() move without real waiting. Both kinds of sleep add to a
 * per-thread total. The flag and counter are process-wide, so one HeldClock switches every thread.
 */
#include "platform/ticks.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/filled_pause.h"
#include "platform/held_clock.h"

namespace vorn {

namespace {
// The held clock: relaxed atomics, as a test's other threads may read it too.
std::atomic<bool> g_held{false};
std::atomic<uint32_t> g_held_ticks{0};
// Added by each held read after it takes its value: with 5, reads from 100 give 100, 105, 110, so
// a loop polling a deadline still ends without sleeping.
std::atomic<uint32_t> g_per_look{0};
thread_local int64_t t_slept_us = 0;
}  // namespace

uint32_t ticks_ms() {
    if (g_held.load(std::memory_order_relaxed))
        return g_held_ticks.fetch_add(g_per_look.load(std::memory_order_relaxed), std::memory_order_relaxed);
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void sleep_ms(int ms) {
    if (ms <= 0) return;
    if (g_held.load(std::memory_order_relaxed)) {
        g_held_ticks.fetch_add(static_cast<uint32_t>(ms), std::memory_order_relaxed);
        t_slept_us += int64_t(ms) * 1000;
        std::this_thread::yield();
        return;
    }
    using namespace std::chrono;
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(milliseconds(ms));
    t_slept_us += duration_cast<microseconds>(steady_clock::now() - t0).count();
}

int64_t slept_us() { return t_slept_us; }

FilledPause::FilledPause()
    : m_begin_ns(std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count()) {}

// Counts from construction, not from the call: 30 ms after it, rest(50) sleeps only 20. A held
// clock adds the full ms, as m_begin_ns is real time.
void FilledPause::rest(int ms) const {
    if (ms <= 0) return;
    if (g_held.load(std::memory_order_relaxed)) return sleep_ms(ms);
    using namespace std::chrono;
    const steady_clock::time_point end{nanoseconds(m_begin_ns) + milliseconds(ms)};
    const auto t0 = steady_clock::now();
    if (t0 >= end) return;
    std::this_thread::sleep_until(end);
    t_slept_us += duration_cast<microseconds>(steady_clock::now() - t0).count();
}

HeldClock::HeldClock(uint32_t per_look) {
    // Starts where the real clock stands, so ticks taken just before stay comparable.
    g_held_ticks.store(ticks_ms(), std::memory_order_relaxed);
    g_per_look.store(per_look, std::memory_order_relaxed);
    // Raised last, because ticks_ms() above must still read the real clock.
    g_held.store(true, std::memory_order_relaxed);
}

HeldClock::~HeldClock() { g_held.store(false, std::memory_order_relaxed); }

bool clock_held() { return g_held.load(std::memory_order_relaxed); }

void HeldClock::advance(uint32_t ms) { g_held_ticks.fetch_add(ms, std::memory_order_relaxed); }

}  // namespace vorn
