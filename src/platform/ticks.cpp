#include "platform/ticks.h"

#include <chrono>
#include <thread>

namespace vorn {

uint32_t ticks_ms() {
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

namespace {
thread_local int64_t t_slept_us = 0;
}

void sleep_ms(int ms) {
    if (ms <= 0) return;
    using namespace std::chrono;
    const auto t0 = steady_clock::now();
    std::this_thread::sleep_for(milliseconds(ms));
    t_slept_us += duration_cast<microseconds>(steady_clock::now() - t0).count();
}

int64_t slept_us() { return t_slept_us; }

}  // namespace vorn
