#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "platform/held_clock.h"
#include "platform/parallel.h"
#include "platform/ticks.h"
#include "platform/work.h"

#if defined(__x86_64__)
#include <cpuid.h>
#endif

using namespace vorn;

namespace {
struct Recorder : WorkSink {
    std::vector<std::string> seen;
    void work_begin(const std::string& what, int64_t total) override {
        seen.push_back("begin " + what + " " + std::to_string(total));
    }
    void work_progress(int64_t done, int64_t total) override {
        seen.push_back("progress " + std::to_string(done) + "/" + std::to_string(total));
    }
    void work_end() override { seen.push_back("end"); }
};
}  // namespace

TEST(Work, StopKeepsTheFirstReasonUntilCleared) {
    clear_stop();
    EXPECT_FALSE(stop_requested());
    request_stop(SIGINT);
    request_stop(SIGTERM);
    EXPECT_TRUE(stop_requested());
    EXPECT_EQ(stop_reason(), SIGINT);
    clear_stop();
    request_stop(0);  // no reason given: taken as the operator's Cancel
    EXPECT_EQ(stop_reason(), kStopCancel);
    clear_stop();
    EXPECT_EQ(stop_reason(), 0);
}

TEST(Work, StepAnswersTheStopAtOnce) {
    clear_stop();
    WorkScope w("read", 10);
    EXPECT_TRUE(w.step(1));
    request_stop(SIGTERM);
    EXPECT_FALSE(w.step(2));
    EXPECT_FALSE(w.poll());
    clear_stop();
}

TEST(Work, OnlyTheOutermostScopeReachesTheSink) {
    clear_stop();
    Recorder rec;
    WorkSink* old = set_work_sink(&rec);
    {
        HeldClock clock;
        WorkScope chain("chain", 3);
        {
            WorkScope read("read", 1000);
            for (int k = 0; k < 1500; ++k) {  // 1.5 s of steps: the inner scope reports nothing
                read.step(5);
                clock.advance(1);
            }
        }
        for (int k = 0; k < 2500; ++k) {
            chain.step(2);
            clock.advance(1);
        }
    }
    set_work_sink(old);
    ASSERT_GE(rec.seen.size(), 4u);
    EXPECT_EQ(rec.seen.front(), "begin chain 3");
    EXPECT_EQ(rec.seen.back(), "end");
    for (size_t i = 1; i + 1 < rec.seen.size(); ++i) EXPECT_EQ(rec.seen[i], "progress 2/3");
    // 2.5 s of steps, reported at most every 100 ms.
    EXPECT_LE(rec.seen.size(), 2u + 25u);
}

// The outermost scope says whether Cancel may stop the work; an inner read does not change it.
TEST(Work, OutermostScopeDecidesCancelAndRunning) {
    EXPECT_FALSE(work_running());
    EXPECT_FALSE(work_cancellable());
    {
        WorkScope chain("chain", 3, false);
        EXPECT_TRUE(work_running());
        WorkScope read("read", 1000);
        EXPECT_FALSE(work_cancellable());
    }
    {
        WorkScope read("read", 1000);
        EXPECT_TRUE(work_cancellable());
    }
    EXPECT_FALSE(work_running());
}

// Few, long steps: each one looks at the clock, so a step after 100 ms reports at once.
TEST(Work, LongStepReportsEachSlowStep) {
    clear_stop();
    Recorder rec;
    WorkSink* old = set_work_sink(&rec);
    {
        HeldClock clock;
        WorkScope chain("chain", 3, false);
        for (int k = 1; k <= 2; ++k) {
            sleep_ms(120);
            EXPECT_TRUE(chain.long_step(k));
        }
        EXPECT_TRUE(chain.long_step(3));  // 100 ms have not passed since the last report
    }
    set_work_sink(old);
    const std::vector<std::string> want = {"begin chain 3", "progress 1/3", "progress 2/3", "end"};
    EXPECT_EQ(rec.seen, want);
}

// A wait inside work (a silent machine's reply) reports the outermost work as it stands, so
// the window is served while nothing counts; outside work, or on another thread than the
// work's, a wait only looks at the stop. The clock moves only by the test's sleep, so the
// reports are the same on a busy machine.
TEST(Work, WaitsInsideWorkReportTheOutermostWork) {
    clear_stop();
    Recorder rec;
    WorkSink* old = set_work_sink(&rec);
    EXPECT_TRUE(work_poll());
    {
        HeldClock clock;
        WorkScope send("send", 10);
        send.long_step(4);
        {
            WorkScope inner("reply", 0);
            sleep_ms(120);
            EXPECT_TRUE(work_poll());
        }
        bool other_thread = false;
        std::thread t([&] { other_thread = work_poll(); });
        t.join();
        EXPECT_TRUE(other_thread);
        request_stop(kStopCancel);
        EXPECT_FALSE(work_poll());
    }
    EXPECT_FALSE(work_poll());
    clear_stop();
    set_work_sink(old);
    const std::vector<std::string> want = {"begin send 10", "progress 4/10", "end"};
    EXPECT_EQ(rec.seen, want);
}

#if defined(__x86_64__)
namespace {
// Whether the processor tells if the upper halves of the AVX registers are in use (XGETBV 1).
bool uppers_told() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __builtin_cpu_supports("avx") && __get_cpuid_count(0xd, 1, &a, &b, &c, &d) && (a & 4) != 0;
}

bool uppers_in_use() {
    unsigned lo = 0, hi = 0;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 4) != 0;
}

// What code built for AVX does when it returns without clearing them.
void fill_uppers() {
    __asm__ volatile("vxorps %%ymm1, %%ymm1, %%ymm1\n\tvcmpps $15, %%ymm1, %%ymm1, %%ymm0" ::: "xmm0", "xmm1");
}

struct FillingSink : WorkSink {
    void work_begin(const std::string&, int64_t) override { fill_uppers(); }
    void work_progress(int64_t, int64_t) override { fill_uppers(); }
    void work_end() override {}
};
}  // namespace

// Long work begins, and goes on after each report, with the upper halves of the AVX registers
// clear, whatever was in them and whatever the sink (the window's start-up, its events) left in
// them: otherwise every SSE instruction of the work waits on them.
TEST(Work, WorkGoesOnWithTheVectorUppersClear) {
    if (!uppers_told()) GTEST_SKIP() << "the processor does not tell which registers are in use";
    FillingSink filling;
    struct Case {
        const char* name;
        WorkSink* sink;
        std::function<void(WorkScope&)> then;  // after the scope began
    };
    const Case cases[] = {
        {"a scope begins, no sink", nullptr, [](WorkScope&) {}},
        {"a scope begins, the sink fills them", &filling, [](WorkScope&) {}},
        {"a report, the sink fills them", &filling,
         [](WorkScope& w) {
             fill_uppers();
             sleep_ms(120);
             w.long_step(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear_stop();
        WorkSink* old = set_work_sink(c.sink);
        {
            HeldClock clock;
            fill_uppers();
            if (!uppers_in_use()) {
                set_work_sink(old);
                GTEST_SKIP() << "the registers are cleared on their own here";
            }
            WorkScope work("read", 10);
            c.then(work);
            EXPECT_FALSE(uppers_in_use());
        }
        set_work_sink(old);
    }
}

// A new thread takes its creator's registers: the pool's threads, started by a caller that left
// the upper halves in use, clear them before their first task. (No other test of this program
// starts the pool.)
TEST(Work, PoolThreadsStartWithTheVectorUppersClear) {
    if (!uppers_told()) GTEST_SKIP() << "the processor does not tell which registers are in use";
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> helped{0}, in_use{0};
    fill_uppers();
    vorn::parallel_for(256, [&](int) {
        if (std::this_thread::get_id() != caller) {
            ++helped;
            if (uppers_in_use()) ++in_use;
        }
        volatile double sum = 0;  // computes, so that the caller asks the other threads in
        for (int k = 0; k < 200000; ++k) sum = sum + k;
    });
    clear_vector_uppers();
    if (helped == 0) GTEST_SKIP() << "the pool has no thread beside the caller here";
    EXPECT_EQ(in_use, 0);
}
#endif

// Only a sink that offers a Cancel (the visible window) lets cancellable work prepare for it.
TEST(Work, CancelIsOfferedOnlyBySinksThatHaveOne) {
    struct Window : Recorder {
        bool offers_cancel() const override { return true; }
    } window;
    Recorder terminal;
    for (WorkSink* sink : {static_cast<WorkSink*>(&window), static_cast<WorkSink*>(&terminal), static_cast<WorkSink*>(nullptr)}) {
        WorkSink* old = set_work_sink(sink);
        {
            WorkScope read("read", 10);
            EXPECT_EQ(work_cancel_offered(), sink == &window);
        }
        {
            WorkScope flow("flow", 10, false);
            EXPECT_FALSE(work_cancel_offered());
        }
        EXPECT_FALSE(work_cancel_offered());
        set_work_sink(old);
    }
}
