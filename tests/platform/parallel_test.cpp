// The worker pool: every index runs once, results land in index order, VORN_THREADS caps the
// threads, a loop inside a task or beside another thread's loop runs on its own thread, and a
// task's exception reaches the caller.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/parallel.h"

namespace {

class Parallel : public ::testing::Test {
protected:
    void SetUp() override { unsetenv("VORN_THREADS"); }
    void TearDown() override { unsetenv("VORN_THREADS"); }
    static void cap(const char* v) { setenv("VORN_THREADS", v, 1); }
};

TEST_F(Parallel, ThreadCountFollowsTheCap) {
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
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
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
    cap("2");
    EXPECT_TRUE(ran_side_by_side());
    cap("1");
    std::set<std::thread::id> ids;
    vorn::parallel_for(50, [&](int) { ids.insert(std::this_thread::get_id()); });  // one thread: no race
    EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()});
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
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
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
// time, which an interrupt or a page fault on a busy machine can swell now and then: of a few
// tries, one must run alone.
TEST_F(Parallel, SmallLoopRunsOnTheCallerInOrder) {
    cap("8");
    const auto caller = std::this_thread::get_id();
    for (int n : {2, 16, 64}) {
        SCOPED_TRACE(n);
        bool alone = false;
        for (int attempt = 0; attempt < 5 && !alone; ++attempt) {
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
    EXPECT_EQ(ran, std::vector<int>(16, 1));
}

// A loop whose work outlasts the caller's time alone goes on the threads, and every index still
// runs once: loops of tasks from tiny to long, one after another, on eight threads.
TEST_F(Parallel, LoopsFromSmallToLargeRunEveryIndexOnce) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core";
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
