// The worker pool behind parallel_for: threads started on first use and kept for the life of
// the program, handed out by index one task at a time, so long and short tasks balance.
#include "platform/parallel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace vorn {

namespace {

thread_local bool t_in_loop = false;  // a pool thread, or a caller whose loop is running
std::atomic<int64_t> g_loop_ns{0};    // parallel_loop_seconds, in nanoseconds

class Pool {
public:
    ~Pool() {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads) t.join();
    }

    // Returns false (nothing run) when another thread's loop holds the pool.
    bool run(int n, int threads, const std::function<void(int)>& task) {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        const int helpers = std::min(threads, n) - 1;
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            while (static_cast<int>(m_threads.size()) < helpers) {
                const int id = static_cast<int>(m_threads.size());
                m_threads.emplace_back([this, id] { serve(id); });
            }
            m_task = &task;
            m_n = n;
            m_next.store(0, std::memory_order_relaxed);
            m_helpers = helpers;
            m_running = helpers;
            m_failed_at = n;
            m_failure = nullptr;
            ++m_generation;
        }
        m_wake.notify_all();
        t_in_loop = true;
        work();
        t_in_loop = false;
        std::unique_lock<std::mutex> lk(m_mutex);
        m_done.wait(lk, [this] { return m_running == 0; });
        m_task = nullptr;
        if (m_failure) std::rethrow_exception(m_failure);
        return true;
    }

private:
    void serve(int id) {
        t_in_loop = true;
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lk(m_mutex);
        for (;;) {
            m_wake.wait(lk, [&] { return m_quit || m_generation != seen; });
            if (m_quit) return;
            seen = m_generation;
            if (id >= m_helpers) continue;  // this loop asked for fewer threads
            lk.unlock();
            work();
            lk.lock();
            if (--m_running == 0) m_done.notify_all();
        }
    }

    void work() {
        for (;;) {
            const int i = m_next.fetch_add(1, std::memory_order_relaxed);
            if (i >= m_n) return;
            try {
                (*m_task)(i);
            } catch (...) {
                std::lock_guard<std::mutex> lk(m_mutex);
                if (i < m_failed_at) m_failed_at = i, m_failure = std::current_exception();
            }
        }
    }

    std::mutex m_busy;  // held by the one loop that uses the threads
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::vector<std::thread> m_threads;
    const std::function<void(int)>* m_task = nullptr;
    int m_n = 0;
    std::atomic<int> m_next{0};
    int m_helpers = 0;
    int m_running = 0;
    int m_failed_at = 0;
    std::exception_ptr m_failure;
    uint64_t m_generation = 0;
    bool m_quit = false;
};

Pool& pool() {
    static Pool p;
    return p;
}

}  // namespace

int thread_count() {
    int n = static_cast<int>(std::thread::hardware_concurrency());
    if (n < 1) n = 1;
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
        const auto t0 = std::chrono::steady_clock::now();
        if (pool().run(n, threads, task)) {
            const auto took = std::chrono::steady_clock::now() - t0;
            g_loop_ns.fetch_add(std::chrono::duration_cast<std::chrono::nanoseconds>(took).count(),
                                std::memory_order_relaxed);
            return;
        }
    }
    for (int i = 0; i < n; ++i) task(i);
}

double parallel_loop_seconds() { return static_cast<double>(g_loop_ns.load(std::memory_order_relaxed)) * 1e-9; }

}  // namespace vorn
