// The worker pool behind parallel_for: threads started on first use and kept for the life of
// the program, handed out by index one task at a time, so long and short tasks balance; the
// caller runs small loops alone.
#include "platform/parallel.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vorn {

namespace {

thread_local bool t_in_loop = false;  // a pool thread, or a caller whose loop is running
std::atomic<int64_t> g_loop_ns{0};    // parallel_loop_seconds, in nanoseconds

// A helper that finds no loop waits this long on the CPU before it sleeps: the steps of a
// chain hand the pool loop after loop with a little serial work between them, and a thread
// woken from sleep arrives after a small loop is over.
constexpr auto kSpin = std::chrono::microseconds(50);

// The CPU time the caller spends on a loop's tasks alone before it asks the helpers in.
constexpr int64_t kAloneNs = 30000;

// The CPU time of the calling thread: unlike the wall clock, it does not run on while the
// thread waits for a core on a busy machine.
int64_t thread_cpu_ns() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// The state of the pool's loop in one word, so that a helper joins a loop, and the caller
// learns that every helper has left it, without a lock: the loop's number, whether the caller
// has closed it to helpers, and how many helpers run its tasks.
constexpr uint64_t kInsideMask = 0xffff, kClosed = 0x10000;
constexpr int kLoopShift = 17;

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_quit = true;
            m_generation.fetch_add(1, std::memory_order_release);
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    // Nothing (nothing run) when another thread's loop holds the pool; else the wall seconds
    // the loop ran on several threads, 0 when the caller ran it alone. The caller runs the
    // first tasks alone and asks the helpers in only once they have cost it some CPU time with
    // tasks left: waking them costs more than small work. Out of tasks, it closes the loop and
    // waits only for the helpers inside it: one that comes too late finds the loop closed and
    // leaves it alone.
    std::optional<double> run(int n, int threads, const std::function<void(int)>& task) {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock()) return std::nullopt;
        m_task = &task;
        m_n = n;
        m_failed_at = n;
        m_failure = nullptr;
        t_in_loop = true;
        // The wall clock is cheap to read and the thread's CPU time is not: the CPU time is read
        // again only when the wall clock says it may be up. A caller kept waiting for a core on
        // a busy machine, or tasks that wait rather than compute, do not count: their loop is
        // no more work for the threads.
        const int64_t cpu_until = thread_cpu_ns() + kAloneNs;
        auto wall_until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(kAloneNs);
        bool open = false;
        for (int i = 0; i < n; ++i) {
            run_one(i);
            if (i + 1 == n) break;
            const auto now = std::chrono::steady_clock::now();
            if (now < wall_until) continue;
            const int64_t left = cpu_until - thread_cpu_ns();
            if (left > 0) {
                wall_until = now + std::chrono::nanoseconds(std::max<int64_t>(left, kAloneNs / 4));
                continue;
            }
            m_next.store(i + 1, std::memory_order_relaxed);  // published with the loop
            open = true;
            break;
        }
        double took = 0;
        if (open) {
            const auto t0 = std::chrono::steady_clock::now();
            open_to_helpers(std::min(threads, n) - 1);
            work();
            uint64_t s = m_state.fetch_or(kClosed, std::memory_order_acq_rel) | kClosed;
            for (int k = 0; (s & kInsideMask) != 0; ++k) {
                if (k >= 1024) m_state.wait(s, std::memory_order_acquire);
                else cpu_relax();
                s = m_state.load(std::memory_order_acquire);
            }
            took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        t_in_loop = false;
        m_task = nullptr;
        std::lock_guard<std::mutex> lk(m_mutex);
        if (m_failure) std::rethrow_exception(m_failure);
        return took;
    }

private:
    void serve(int id) {
        t_in_loop = true;
        uint64_t seen = 0;
        for (;;) {
            const auto until = std::chrono::steady_clock::now() + kSpin;
            for (int k = 1; m_generation.load(std::memory_order_acquire) == seen; ++k) {
                cpu_relax();
                if (k % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
            }
            if (m_generation.load(std::memory_order_acquire) == seen) {
                std::unique_lock<std::mutex> lk(m_mutex);
                ++m_sleeping;
                m_wake.wait(lk, [&] { return m_generation.load(std::memory_order_relaxed) != seen; });
                --m_sleeping;
                if (m_quit) return;
            }
            seen = m_generation.load(std::memory_order_acquire);
            if (m_quit) return;
            if (id >= m_helpers.load(std::memory_order_relaxed) || !join(seen)) continue;  // fewer threads asked for, or over
            work();
            if (m_state.fetch_sub(1, std::memory_order_acq_rel) == (kClosed | 1 | (seen << kLoopShift)))
                m_state.notify_all();
        }
    }

    // Publishes the loop set up by run to helpers [0, helpers), starting threads as needed.
    void open_to_helpers(int helpers) {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            while (static_cast<int>(m_threads.size()) < helpers) {
                const int id = static_cast<int>(m_threads.size());
                m_threads.emplace_back([this, id] { serve(id); });
            }
            m_helpers.store(helpers, std::memory_order_relaxed);
            const uint64_t loop = m_generation.load(std::memory_order_relaxed) + 1;
            m_state.store(loop << kLoopShift, std::memory_order_release);
            m_generation.store(loop, std::memory_order_release);
            wake = m_sleeping > 0;
        }
        if (wake) m_wake.notify_all();
    }

    void run_one(int i) {
        try {
            (*m_task)(i);
        } catch (...) {
            std::lock_guard<std::mutex> lk(m_mutex);
            if (i < m_failed_at) m_failed_at = i, m_failure = std::current_exception();
        }
    }

    // Whether this helper joined loop number loop: it is still open.
    bool join(uint64_t loop) {
        uint64_t s = m_state.load(std::memory_order_acquire);
        while ((s >> kLoopShift) == loop && !(s & kClosed))
            if (m_state.compare_exchange_weak(s, s + 1, std::memory_order_acq_rel)) return true;
        return false;
    }

    void work() {
        for (;;) {
            const int i = m_next.fetch_add(1, std::memory_order_relaxed);
            if (i >= m_n) return;
            run_one(i);
        }
    }

    std::mutex m_busy;  // held by the one loop that uses the threads
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_task = nullptr;
    int m_n = 0;
    std::atomic<int> m_next{0};
    std::atomic<int> m_helpers{0};
    int m_sleeping = 0;  // helpers waiting on m_wake
    std::atomic<uint64_t> m_state{0};
    int m_failed_at = 0;
    std::exception_ptr m_failure;
    std::atomic<uint64_t> m_generation{0};  // a new loop, or the pool's end
    std::atomic<bool> m_quit{false};
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

int thread_count() {
    // The cores are read once: the library reads them from a file at every call.
    static const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    int n = cores;
    if (const char* v = std::getenv("VORN_THREADS")) {
        char* end = nullptr;
        const long cap = std::strtol(v, &end, 10);
        if (end != v && *end == '\0' && cap >= 1) n = static_cast<int>(std::min<long>(n, cap));
    }
    return n;
}

void parallel_for(int n, const std::function<void(int)>& task) {
    if (n <= 0) return;
    const int threads = n < 2 || t_in_loop ? 1 : thread_count();
    if (threads > 1) {
        if (const std::optional<double> took = pool().run(n, threads, task)) {
            g_loop_ns.fetch_add(static_cast<int64_t>(*took * 1e9), std::memory_order_relaxed);
            return;
        }
    }
    for (int i = 0; i < n; ++i) task(i);
}

double parallel_loop_seconds() { return static_cast<double>(g_loop_ns.load(std::memory_order_relaxed)) * 1e-9; }

}  // namespace vorn
