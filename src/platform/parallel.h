// The one place that starts worker threads for the geometry: a small pool, one thread per core
// the process may use (VORN_THREADS caps it, for tests and benchmarks), that runs the tasks of a loop and returns
// when all have run. No other code sees a thread; callers keep one result slot per index, so
// their results come back in index order whatever thread ran each task.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace vorn {

// Threads a loop may use: the cores the process may run on (its CPU set, less any cgroup CPU
// quota, as nproc counts them), capped by a positive VORN_THREADS, at least 1; 1 inside an
// operation kept on the calling thread (StayOnCaller). Read at every call, so a test can
// compare one thread with several and a process moved to other cores follows.
int thread_count();

// The work of an operation, in vertices that a drawing-wide pass reads or moves (a vertex of
// costlier geometry counts as several), from which its loops go to the pool: below it, waking
// the threads, cutting the work into runs and joining their results cost more than the threads
// give back, and the operation stays on the calling thread. Read where each operation starts;
// a test sets it to 0 to send a small drawing through the pool.
int64_t& pool_from_vertices();

// While it lives, every loop of the calling thread runs on it alone (thread_count() answers 1,
// so the operation takes the paths it takes on one thread) when work, the size of the
// operation that makes it, is below pool_from_vertices(). One made inside it keeps that,
// whatever its own size.
class StayOnCaller {
public:
    explicit StayOnCaller(int64_t work);
    ~StayOnCaller();
    StayOnCaller(const StayOnCaller&) = delete;
    StayOnCaller& operator=(const StayOnCaller&) = delete;

private:
    bool m_stays;
};

// The whole cores a cgroup's CPU quota allows, read from the cgroup's folder: its cpu.max
// ("150000 100000" allows 1.5 cores, taken as 2; "max 100000" none), else its
// cpu.cfs_quota_us over cpu.cfs_period_us (a quota of -1: none). 0 where the folder sets no
// quota or its files cannot be read or parsed.
int quota_cores(const std::string& cgroup_dir);

// Runs task(i) for every i in [0, n) and returns when every call has returned; the calling
// thread runs tasks too. A task writes only what belongs to its own index. Runs the loop on
// the calling thread alone when one thread is allowed, when n is below 2, from inside a task
// (no nesting) or while another thread's loop holds the pool. Otherwise the calling thread
// runs the first tasks, in index order, alone, and the other threads take tasks only once
// those have cost it some 30 us of CPU time: a small loop never pays for waking them, and
// tasks that wait rather than compute stay on the caller. An exception a task throws reaches
// the caller: on the pool once every task has ended, the one of the lowest index.
void parallel_for(int n, const std::function<void(int)>& task);

// Wall time, in seconds since the program started, that callers spent inside parallel_for
// loops on several threads, from when the other threads were asked in (an outermost loop
// counted once, a nested one not, a loop the caller ran alone not): over a run on several
// threads, the run's time less the change of this is the time its work stayed on one thread,
// which bounds its speed-up.
double parallel_loop_seconds();

// An allocator that leaves a new element of a plain type unset instead of cleared: an array
// the pool fills in runs is not first written through on one thread.
template <class T>
struct FillLater : std::allocator<T> {
    using std::allocator<T>::allocator;
    template <class U>
    struct rebind {
        using other = FillLater<U>;
    };
    template <class U>
    void construct(U* p) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T>
using FilledVector = std::vector<T, FillLater<T>>;

}  // namespace vorn
