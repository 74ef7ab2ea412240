// The stop is one lock-free atomic so that a signal handler may set it; the progress sink is
// only touched from the working thread.
#include "platform/work.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ticks.h"

namespace vorn {

namespace {
std::atomic<int> g_stop{0};
static_assert(std::atomic<int>::is_always_lock_free);

WorkSink* g_work_sink = nullptr;
int g_depth = 0;
// The outermost work of the thread that runs it: waits on other threads (the worker's polls)
// only look at the stop.
thread_local WorkScope* g_outer = nullptr;
bool g_cancellable = false;

// Between two looks at the clock; a look costs more than a step.
constexpr int kStepsPerLook = 256;
constexpr uint32_t kReportMs = 100;
}  // namespace

// The window's start-up leaves them in use: a dense DXF sheet then read three times as fast
// once they were cleared.
void clear_vector_uppers() noexcept {
#if defined(__x86_64__)
    static const bool avx = __builtin_cpu_supports("avx");
    if (avx)
        __asm__ volatile("vzeroupper" ::: "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                         "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

void request_stop(int reason) noexcept {
    int none = 0;
    g_stop.compare_exchange_strong(none, reason == 0 ? kStopCancel : reason, std::memory_order_relaxed);
}

bool stop_requested() noexcept { return g_stop.load(std::memory_order_relaxed) != 0; }

int stop_reason() noexcept { return g_stop.load(std::memory_order_relaxed); }

void clear_stop() noexcept { g_stop.store(0, std::memory_order_relaxed); }

bool stop_requested_in(const char* step) noexcept {
    static const char* const held_in = std::getenv("VORN_TEST_HOLD_IN");
    // Steps that look from the pool's threads hold on the first of them only.
    static std::atomic<bool> held{false};
    if (held_in && !held.load(std::memory_order_relaxed) && std::strcmp(held_in, step) == 0 && !held.exchange(true)) {
        std::fprintf(stderr, "vorn: held in %s\n", step);
        std::fflush(stderr);
        for (uint32_t t0 = ticks_ms(); !stop_requested() && !ticks_passed(t0, 60000);) sleep_ms(10);
    }
    return stop_requested();
}

WorkSink* set_work_sink(WorkSink* sink) {
    WorkSink* old = g_work_sink;
    g_work_sink = sink;
    return old;
}

bool work_running() noexcept { return g_depth > 0; }

bool work_cancellable() noexcept { return g_depth > 0 && g_cancellable; }

bool work_cancel_offered() noexcept { return work_cancellable() && g_work_sink && g_work_sink->offers_cancel(); }

bool work_poll() {
    if (!g_outer) return !stop_requested();
    return g_outer->long_step(g_outer->m_done);
}

WorkScope::WorkScope(const std::string& what, int64_t total, bool cancellable)
    : m_total(total < 0 ? 0 : total), m_last_tick(ticks_ms()), m_outer(g_depth == 0) {
    ++g_depth;
    if (m_outer) g_outer = this;
    if (m_outer) g_cancellable = cancellable;
    if (m_outer && g_work_sink) g_work_sink->work_begin(what, m_total);
    clear_vector_uppers();
}

WorkScope::~WorkScope() {
    --g_depth;
    if (m_outer) g_outer = nullptr;
    if (m_outer && g_work_sink) g_work_sink->work_end();
}

bool WorkScope::step(int64_t done) {
    m_done = done;
    if (--m_countdown <= 0) {
        m_countdown = kStepsPerLook;
        if (ticks_passed(m_last_tick, kReportMs)) {
            m_last_tick = ticks_ms();
            report();
        }
    }
    return !stop_requested();
}

bool WorkScope::long_step(int64_t done) {
    m_countdown = 0;
    return step(done);
}

void WorkScope::report() {
    if (!m_outer || !g_work_sink) return;
    g_work_sink->work_progress(m_done, m_total);
    clear_vector_uppers();
}

}  // namespace vorn
