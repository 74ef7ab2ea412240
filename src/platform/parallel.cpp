// The worker pool behind parallel_for: threads started on first use and kept for the life of
// the program, handed out by index one task at a time, so long and short tasks balance; the
// caller runs small loops alone.
#include "platform/parallel.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/work.h"

namespace vorn {

namespace {

thread_local bool t_in_loop = false;  // a pool thread, or a caller whose loop is running
thread_local int t_staying = 0;       // StayOnCaller objects of this thread that keep it alone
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
        clear_vector_uppers();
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

namespace {

// A whole number of a cgroup file, with the space or end of line that ends it.
bool cgroup_number(std::string_view text, long long* out) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

int cores_of_quota(long long quota, long long period) {
    if (quota <= 0 || period <= 0) return 0;
    return static_cast<int>(std::min<long long>((quota + period - 1) / period, 1 << 20));
}

// The CPUs of the calling thread's affinity mask (a new thread inherits its creator's), on a
// machine of any size; 0 where the kernel will not say.
int affinity_cores() {
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (!set) return 0;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        const int got = sched_getaffinity(0, size, set) == 0 ? CPU_COUNT_S(size, set) : -1;
        CPU_FREE(set);
        if (got >= 0) return got;
        if (errno != EINVAL) return 0;
    }
    return 0;
}

// The fewest cores a CPU quota allows among the process's cgroups of the CPU controller (v2,
// and v1 where mounted) and their parents up to each hierarchy's mount, whose quotas bind too;
// 0 where none is set. The paths come from /proc/self/cgroup and /proc/self/mountinfo.
int cgroup_quota_cores() {
    std::string groups, mounts;
    if (read_file("/proc/self/cgroup", &groups, 1 << 20) != ReadResult::ok ||
        read_file("/proc/self/mountinfo", &mounts, 1 << 22) != ReadResult::ok)
        return 0;
    auto has_cpu = [](const std::string& list) {
        std::istringstream in(list);
        for (std::string item; std::getline(in, item, ',');)
            if (item == "cpu") return true;
        return false;
    };
    // "ID:CONTROLLERS:PATH": the v2 line has ID 0 and no controllers.
    std::string v1_path, v2_path;
    std::istringstream lines(groups);
    for (std::string line; std::getline(lines, line);) {
        const size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        const std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        if (line.compare(0, a, "0") == 0 && controllers.empty()) v2_path = path;
        else if (has_cpu(controllers)) v1_path = path;
    }
    int fewest = 0;
    // "ID PARENT MAJ:MIN ROOT MOUNT OPTIONS... - TYPE SOURCE SUPER_OPTIONS"
    std::istringstream mount_lines(mounts);
    for (std::string line; std::getline(mount_lines, line);) {
        const size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream head(line.substr(0, dash)), tail(line.substr(dash + 3));
        std::string skip, root, mount, type, source, options;
        head >> skip >> skip >> skip >> root >> mount;
        tail >> type >> source >> options;
        const std::string* path = type == "cgroup2"                    ? &v2_path
                                  : type == "cgroup" && has_cpu(options) ? &v1_path
                                                                         : nullptr;
        if (!path || path->empty() || mount.empty()) continue;
        // Seen from inside a cgroup namespace, the path may not lie under the mount's root.
        std::string rel = root == "/" ? *path : path->compare(0, root.size(), root) == 0 ? path->substr(root.size()) : "";
        while (!rel.empty() && rel.back() == '/') rel.pop_back();
        for (;;) {
            if (const int q = quota_cores(mount + rel); q > 0) fewest = fewest ? std::min(fewest, q) : q;
            const size_t up = rel.rfind('/');
            if (up == std::string::npos) break;
            rel.erase(up);
        }
    }
    return fewest;
}

}  // namespace

int quota_cores(const std::string& cgroup_dir) {
    std::string text;
    if (read_file(cgroup_dir + "/cpu.max", &text, 4096) == ReadResult::ok) {
        const size_t space = text.find(' ');
        long long quota = 0, period = 0;
        if (space == std::string::npos || !cgroup_number(std::string_view(text).substr(space + 1), &period))
            return 0;
        if (text.compare(0, space, "max") == 0) return 0;
        return cgroup_number(std::string_view(text).substr(0, space), &quota) ? cores_of_quota(quota, period) : 0;
    }
    std::string period_text;
    long long quota = 0, period = 0;
    if (read_file(cgroup_dir + "/cpu.cfs_quota_us", &text, 4096) != ReadResult::ok ||
        read_file(cgroup_dir + "/cpu.cfs_period_us", &period_text, 4096) != ReadResult::ok ||
        !cgroup_number(text, &quota) || !cgroup_number(period_text, &period))
        return 0;
    return cores_of_quota(quota, period);
}

int64_t& pool_from_vertices() {
    // Measured with parallel_ops_bench's rows on drawings of 30,000 to 1,000,000 vertices, on 2
    // and 4 pinned cores of a busy machine: at 600,000 making pieces, the break at page lines and
    // the directional sort were still up to 1.6 times slower on the pool; from 1,000,000 on the
    // drawing-wide passes kept level or gained.
    static int64_t from = 1000000;
    return from;
}

StayOnCaller::StayOnCaller(int64_t work) : m_stays(work < pool_from_vertices()) {
    if (m_stays) ++t_staying;
}

StayOnCaller::~StayOnCaller() {
    if (m_stays) --t_staying;
}

int thread_count() {
    if (t_staying > 0) return 1;
    // The quota is read once (it takes a dozen files); the mask, one system call, every time.
    static const int quota = cgroup_quota_cores();
    int n = affinity_cores();
    if (n <= 0) n = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (quota > 0) n = std::min(n, quota);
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
