// The worker pool: its size follows the CPU set and the cgroup's quota, every index runs once,
// results land in index order, VORN_THREADS caps the threads, a loop inside a task or beside another thread's loop runs on its own thread, and a
// task's exception reaches the caller.
#include <gtest/gtest.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/parallel.h"

namespace {

// Keeps the calling thread computing for this much of its CPU time.
void burn_cpu(std::chrono::milliseconds t) {
    auto cpu = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    };
    const auto until = cpu() + t;
    volatile double sink = 0;
    while (cpu() < until)
        for (int k = 0; k < 1000; ++k) sink = sink + k;
}

class Parallel : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("VORN_THREADS"); }
    void TearDown() override { unsetenv("VORN_THREADS"); }
    static void cap(const char* v) { setenv("VORN_THREADS", v, 1); }
    // The threads the pool may have with no cap: the cores this process may use.
    static int cores() {
        unsetenv("VORN_THREADS");
        return vorn::thread_count();
    }
};

TEST_F(Parallel, ThreadCountFollowsTheCap) {
    const int cores = Parallel::cores();
    struct Case {
        const char* value;
        int want;
    } cases[] = {{"1", 1}, {"2", std::min(cores, 2)}, {"100000", cores},
                 {"0", cores}, {"-3", cores}, {"abc", cores}, {"4x", cores}, {"", cores}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        cap(c.value);
        EXPECT_EQ(vorn::thread_count(), c.want);
    }
}

// Restores the calling thread's CPU set when it goes.
struct HeldAffinity {
    cpu_set_t saved;
    HeldAffinity() {
        CPU_ZERO(&saved);
        sched_getaffinity(0, sizeof saved, &saved);
    }
    ~HeldAffinity() { sched_setaffinity(0, sizeof saved, &saved); }
};

// Moved to fewer CPUs, as taskset does, the pool counts only those, and a loop of tasks that
// compute uses no more threads than that; VORN_THREADS still caps below it.
TEST_F(Parallel, PoolSizeFollowsTheCpuSet) {
    HeldAffinity held;
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &held.saved)) cpus.push_back(c);
    const int quota = cores();  // the quota of this cgroup may hold it below the set
    for (size_t want : {size_t{1}, size_t{2}}) {
        if (cpus.size() < want) continue;
        SCOPED_TRACE(testing::Message() << want << " CPUs");
        cpu_set_t set;
        CPU_ZERO(&set);
        for (size_t k = 0; k < want; ++k) CPU_SET(cpus[k], &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);
        const int size = std::min(static_cast<int>(want), quota);
        EXPECT_EQ(cores(), size);
        cap("8");
        EXPECT_EQ(vorn::thread_count(), size);
        std::mutex m;
        std::set<std::thread::id> ids;
        vorn::parallel_for(8, [&](int) {
            burn_cpu(std::chrono::milliseconds(2));
            std::lock_guard<std::mutex> lk(m);
            ids.insert(std::this_thread::get_id());
        });
        EXPECT_LE(ids.size(), static_cast<size_t>(size));
        cap("1");
        EXPECT_EQ(vorn::thread_count(), 1);
    }
    sched_setaffinity(0, sizeof held.saved, &held.saved);
    EXPECT_EQ(cores(), std::min(static_cast<int>(cpus.size()), quota));
}

// A cgroup folder's quota, from its v2 cpu.max or its v1 quota and period: whole cores, rounded
// up; nothing for no quota, a missing file or text that is not a quota.
TEST_F(Parallel, QuotaCoresFromTheCgroupFiles) {
    struct Case {
        const char* cpu_max;  // nullptr: no such file
        const char* v1_quota;
        const char* v1_period;
        int want;
    } cases[] = {
        {"max 100000\n", nullptr, nullptr, 0},
        {"150000 100000\n", nullptr, nullptr, 2},
        {"200000 100000\n", nullptr, nullptr, 2},
        {"50000 100000", nullptr, nullptr, 1},
        {"800000 100000\n", nullptr, nullptr, 8},
        {"garbage\n", nullptr, nullptr, 0},
        {"", nullptr, nullptr, 0},
        {"150000\n", nullptr, nullptr, 0},
        {"150000 0\n", nullptr, nullptr, 0},
        {"-1 100000\n", nullptr, nullptr, 0},
        {"15x0000 100000\n", nullptr, nullptr, 0},
        {"max 100000\n", "300000\n", "100000\n", 0},  // v2's file wins where both stand
        {nullptr, "300000\n", "100000\n", 3},
        {nullptr, "250000\n", "100000\n", 3},
        {nullptr, "-1\n", "100000\n", 0},
        {nullptr, "300000\n", nullptr, 0},
        {nullptr, "lots\n", "100000\n", 0},
        {nullptr, nullptr, nullptr, 0},
    };
    int k = 0;
    for (const Case& c : cases) {
        const std::string dir = vorn::program_dir() + "cgroup" + std::to_string(k++);
        SCOPED_TRACE(dir);
        std::filesystem::create_directories(dir);
        const std::pair<const char*, const char*> files[] = {
            {"/cpu.max", c.cpu_max}, {"/cpu.cfs_quota_us", c.v1_quota}, {"/cpu.cfs_period_us", c.v1_period}};
        for (const auto& [name, text] : files)
            if (text) {
                ASSERT_TRUE(vorn::write_file_atomic(dir + name, text));
            }
        EXPECT_EQ(vorn::quota_cores(dir), c.want);
    }
    EXPECT_EQ(vorn::quota_cores(vorn::program_dir() + "no-such-folder"), 0);
}

TEST_F(Parallel, EveryIndexRunsOnceAndResultsStayInOrder) {
    for (const char* threads : {"1", "3", "8"}) {
        cap(threads);
        for (int n : {0, 1, 2, 7, 1000}) {
            SCOPED_TRACE(std::string(threads) + " threads, n " + std::to_string(n));
            std::vector<int> out(n, -1);
            std::vector<std::atomic<int>> runs(n);
            vorn::parallel_for(n, [&](int i) {
                out[i] = i * i;
                runs[i].fetch_add(1);
            });
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(out[i], i * i);
                EXPECT_EQ(runs[i].load(), 1);
            }
        }
    }
}

// Two tasks that each wait for the other to start can only finish on two threads. The caller
// runs a loop's first tasks alone: a first task that computes longer than that brings the
// others in.
bool ran_side_by_side() {
    std::atomic<int> started{0};
    std::atomic<bool> met{true};
    vorn::parallel_for(3, [&](int i) {
        if (i == 0) {
            burn_cpu(std::chrono::milliseconds(2));
            return;
        }
        started.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (started.load() < 2)
            if (std::chrono::steady_clock::now() > until) {
                met = false;
                return;
            }
    });
    return met;
}

TEST_F(Parallel, UsesSeveralThreadsOnlyWhenAllowed) {
    if (cores() < 2) GTEST_SKIP() << "one core";
    cap("2");
    EXPECT_TRUE(ran_side_by_side());
    cap("1");
    std::set<std::thread::id> ids;
    vorn::parallel_for(50, [&](int) { ids.insert(std::this_thread::get_id()); });  // one thread: no race
    EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
}

// An operation smaller than the work from which the pool pays sees one thread while it runs, so
// its loops stay on the caller however long their tasks; one inside it keeps that, whatever its
// own size; at that work and over it the cap counts again.
TEST_F(Parallel, SmallWorkStaysOnTheCaller) {
    cap("8");
    const int allowed = vorn::thread_count();
    const int64_t was = vorn::pool_from_vertices();
    vorn::pool_from_vertices() = 1000;
    {
        const vorn::StayOnCaller small(999);
        EXPECT_EQ(vorn::thread_count(), 1);
        {
            const vorn::StayOnCaller inner(5000);
            EXPECT_EQ(vorn::thread_count(), 1);
        }
        std::set<std::thread::id> ids;
        vorn::parallel_for(8, [&](int) {
            burn_cpu(std::chrono::milliseconds(1));  // past the caller's time alone
            ids.insert(std::this_thread::get_id());  // one thread: no race
        });
        EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
    }
    EXPECT_EQ(vorn::thread_count(), allowed);
    {
        const vorn::StayOnCaller at(1000);
        EXPECT_EQ(vorn::thread_count(), allowed);
    }
    vorn::pool_from_vertices() = was;
}

// The time in loops counts a loop that ran on several threads, once, for as long as it ran: not
// a loop on one thread (its work is the serial share a benchmark reports), nor one nested in a
// task.
TEST_F(Parallel, LoopTimeCountsOnlyLoopsOnSeveralThreads) {
    // Tasks that compute: a loop of tasks that wait stays on the caller.
    auto nap = [](int) { burn_cpu(std::chrono::milliseconds(20)); };
    cap("1");
    double before = vorn::parallel_loop_seconds();
    vorn::parallel_for(3, nap);
    EXPECT_EQ(vorn::parallel_loop_seconds(), before);
    if (cores() < 2) GTEST_SKIP() << "one core";
    cap("2");
    before = vorn::parallel_loop_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    vorn::parallel_for(2, [&](int) { vorn::parallel_for(2, nap); });
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double counted = vorn::parallel_loop_seconds() - before;
    EXPECT_GE(counted, 0.040);  // each task's nested loop of two naps ran whole inside it
    EXPECT_LE(counted, wall);   // the nested loops were not counted again
}

// A loop of little work runs on the calling thread alone, in index order, whatever the threads
// allowed; an exception in it still reaches the caller as on the pool: every task has run, and
// the one of the lowest index is thrown. What the caller's first tasks cost is its processor
// time, which an interrupt, a page fault or a shared core on a busy machine can swell now and
// then: of many tries, one must run alone. The thread sanitizer makes each task cost several
// times as much, and on a slow, busy machine 32 of them pass the bound, so it tries up to 16.
TEST_F(Parallel, SmallLoopRunsOnTheCallerInOrder) {
    cap("8");
    const auto caller = std::this_thread::get_id();
#if defined(__SANITIZE_THREAD__)
    const int most = 16;
#else
    const int most = 64;
#endif
    for (int n : {2, most / 4, most}) {
        SCOPED_TRACE(n);
        bool alone = false;
        for (int attempt = 0; attempt < 20 && !alone; ++attempt) {
            // Filled before the loop: the tasks touch no new memory, whose first touch costs time.
            std::vector<int> order(n, -1);
            std::atomic<int> at{0};
            std::atomic<bool> elsewhere{false};
            vorn::parallel_for(n, [&](int i) {
                if (std::this_thread::get_id() != caller) elsewhere = true;
                order[at++] = i;
            });
            if (elsewhere) continue;
            alone = true;
            std::vector<int> want(n);
            for (int i = 0; i < n; ++i) want[i] = i;
            EXPECT_EQ(order, want);
        }
        EXPECT_TRUE(alone) << "every try went to the other threads";
    }
    std::vector<int> ran(16, 0);
    try {
        vorn::parallel_for(16, [&](int i) {
            ++ran[i];
            if (i == 3 || i == 9) throw std::runtime_error(std::to_string(i));
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "3");
    }
    // On one core there is no pool: the loop stops at the first exception.
    std::vector<int> want(16, 1);
    if (vorn::thread_count() < 2) std::fill(want.begin() + 4, want.end(), 0);
    EXPECT_EQ(ran, want);
}

// A loop whose work outlasts the caller's time alone goes on the threads, and every index still
// runs once: loops of tasks from tiny to long, one after another, on eight threads.
TEST_F(Parallel, LoopsFromSmallToLargeRunEveryIndexOnce) {
    if (cores() < 2) GTEST_SKIP() << "one core";
    cap("8");
    for (int work : {0, 100, 10000, 200000}) {
        for (int n : {3, 64, 500}) {
            SCOPED_TRACE(testing::Message() << n << " tasks of " << work << " steps");
            std::vector<std::atomic<int>> runs(n);
            std::vector<double> out(n, 0);
            vorn::parallel_for(n, [&](int i) {
                double s = i;
                for (int k = 0; k < work; ++k) s = s * 0.999 + k;
                out[i] = s;
                runs[i].fetch_add(1);
            });
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(runs[i].load(), 1);
                double s = i;
                for (int k = 0; k < work; ++k) s = s * 0.999 + k;
                EXPECT_EQ(out[i], s);
            }
        }
    }
}

TEST_F(Parallel, LoopInsideATaskRunsOnThatTaskThread) {
    cap("4");
    std::vector<int> bad(8, 0);
    vorn::parallel_for(8, [&](int i) {
        const auto me = std::this_thread::get_id();
        vorn::parallel_for(20, [&](int) {
            if (std::this_thread::get_id() != me) bad[i] = 1;
        });
    });
    EXPECT_EQ(bad, std::vector<int>(8, 0));
}

TEST_F(Parallel, LoopsOfTwoThreadsBothFinish) {
    cap("4");
    std::vector<long> sums(2, 0);
    auto loop = [&](int k) {
        for (int round = 0; round < 50; ++round) {
            std::vector<long> part(100, 0);
            vorn::parallel_for(100, [&](int i) { part[i] = i; });
            for (long v : part) sums[k] += v;
        }
    };
    std::thread other(loop, 1);
    loop(0);
    other.join();
    EXPECT_EQ(sums[0], 50 * 4950);
    EXPECT_EQ(sums[1], 50 * 4950);
}

TEST_F(Parallel, ExceptionOfTheLowestIndexReachesTheCaller) {
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        cap(threads);
        try {
            vorn::parallel_for(100, [](int i) {
                if (i == 30 || i == 70) throw std::runtime_error(std::to_string(i));
            });
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "30");
        }
        // The pool still serves the next loop.
        std::vector<int> out(10, 0);
        vorn::parallel_for(10, [&](int i) { out[i] = 1; });
        EXPECT_EQ(out, std::vector<int>(10, 1));
    }
}

}  // namespace
