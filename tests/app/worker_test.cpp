// One pass of the worker thread at a time, with the polls and the USB send scripted and the
// sleeps recorded instead of slept.
#include <gtest/gtest.h>

#include <vector>

#include "app/worker.h"
#include "engine/engine.h"

namespace {

class WorkerTest : public testing::Test {
protected:
    void SetUp() override {
        Cengine& e = theEngine;
        for (int k = 0; k < 5; ++k) e.m_head_busy[k] = 0;
        for (int k = 0; k < 4; ++k) e.m_poll_failures[k] = 0, e.m_poll_result[k] = 0, e.m_head_status[k] = {};
        e.m_usb_send_request = 0;
        e.m_usb_send_result = 0;
        e.m_poll_passes = 0;
        e.m_picture_reload = 0;
        e.m_repaint_ticks = 0;
        e.m_beams = 0;
        calls.poll_machines = [this](int arg) {
            EXPECT_EQ(arg, 0);
            ++polls;
            return poll_result;
        };
        calls.send_usb_job = [this] {
            ++usb_sends;
            return usb_result;
        };
        calls.sleep_ms = [this](int ms) { sleeps.push_back(ms); };
    }
    WorkerCalls calls;
    int polls = 0, usb_sends = 0, poll_result = 0, usb_result = 0;
    std::vector<int> sleeps;
};

TEST_F(WorkerTest, SleepsByHeadLayoutAndBusyHeads) {
    struct Case {
        int beams, busy_head;
        int ms;
    } cases[] = {{0, 0, 120}, {1, 0, 120}, {2, 0, 80}, {3, 0, 80}, {4, 0, 80}, {0, 3, 80}, {1, 4, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "beams " << c.beams << " busy " << c.busy_head);
        theEngine.m_beams = c.beams;
        for (int k = 1; k <= 4; ++k) theEngine.m_head_status[k - 1].w[3] = k == c.busy_head;
        EXPECT_EQ(machine_poll_pass(theEngine, calls), c.ms);
        EXPECT_EQ(sleeps.back(), c.ms);
    }
    EXPECT_EQ(polls, 7);
}

TEST_F(WorkerTest, SilentHeadStopsCountingAsBusyAfterSixteenFailures) {
    Cengine& e = theEngine;
    poll_result = 1;
    for (int k = 1; k <= 4; ++k) e.m_head_busy[k] = 1;
    for (int k = 0; k < 4; ++k) e.m_poll_result[k] = 1;
    e.m_poll_failures[0] = 15;  // stays as last reported
    e.m_poll_failures[1] = 16;  // given up at this pass
    e.m_poll_failures[2] = 40;
    machine_poll_pass(e, calls);
    EXPECT_EQ(e.m_head_busy[1], 1);
    EXPECT_EQ(e.m_head_busy[2], 0);
    EXPECT_EQ(e.m_head_busy[3], 0);
    EXPECT_EQ(e.m_head_busy[4], 1);

    // All polls good: no busy flag is touched, whatever the counts.
    poll_result = 0;
    e.m_head_busy[2] = 1;
    machine_poll_pass(e, calls);
    EXPECT_EQ(e.m_head_busy[2], 1);
}

TEST_F(WorkerTest, GoodPollTellsWhetherTheHeadRuns) {
    Cengine& e = theEngine;
    e.m_head_status[0].w[3] = 1;  // head 1 reports a job running
    e.m_head_status[1].w[3] = 1;  // head 2 too, but its last poll failed
    e.m_poll_result[1] = 5;
    e.m_poll_failures[1] = 3;
    EXPECT_EQ(machine_poll_pass(e, calls), 80);
    EXPECT_EQ(e.m_head_busy[1], 1);
    EXPECT_EQ(e.m_head_busy[2], 0);
    e.m_head_status[0].w[3] = 0;
    EXPECT_EQ(machine_poll_pass(e, calls), 120);
    EXPECT_EQ(e.m_head_busy[1], 0);
}

TEST_F(WorkerTest, UsbRequestIsClearedAndItsOutcomeWritten) {
    Cengine& e = theEngine;
    e.m_usb_send_request = 1;
    machine_poll_pass(e, calls);
    EXPECT_EQ(usb_sends, 1);
    EXPECT_EQ(e.m_usb_send_request, 0);
    EXPECT_EQ(e.m_usb_send_result, 1);

    // A new request before the result was read overwrites it with the new outcome.
    usb_result = 5;
    e.m_usb_send_request = 1;
    machine_poll_pass(e, calls);
    EXPECT_EQ(e.m_usb_send_result, -1);

    machine_poll_pass(e, calls);
    EXPECT_EQ(usb_sends, 2);

    // Without a USB sender a request fails; it is never reported as sent.
    WorkerCalls bare;
    e.m_usb_send_request = 1;
    machine_poll_pass(e, bare);
    EXPECT_EQ(e.m_usb_send_result, -1);
    EXPECT_EQ(e.m_usb_send_request, 0);
}

TEST_F(WorkerTest, PictureReloadRepaintsEveryFifthPassWhileRequested) {
    Cengine& e = theEngine;
    e.m_picture_reload = 1;
    std::vector<int> repaint_at;
    for (int pass = 1; pass <= 12; ++pass) {
        e.m_repaint_ticks = 0;
        machine_poll_pass(e, calls);
        if (e.m_repaint_ticks == 1) repaint_at.push_back(pass);
    }
    EXPECT_EQ(repaint_at, (std::vector<int>{5, 10}));
    EXPECT_EQ(e.m_picture_reload, 1);  // the request stays set
    EXPECT_EQ(e.m_poll_passes, 12);
}

// With a pause of the caller's and with the thread's own, which stop() ends.
TEST_F(WorkerTest, ThreadRunsPassesUntilStopped) {
    for (bool own_pause : {false, true}) {
        SCOPED_TRACE(own_pause ? "own pause" : "caller's pause");
        std::atomic<int> passes{0};
        WorkerCalls c;
        c.poll_machines = [&passes](int) {
            ++passes;
            return 0;
        };
        if (!own_pause) c.sleep_ms = [](int) {};
        MachinePollThread t;
        t.start(theEngine, c);
        while (passes.load() < 3) std::this_thread::yield();
        t.stop();
        EXPECT_FALSE(t.running());
        int after = passes.load();
        EXPECT_GE(after, 3);
        EXPECT_EQ(passes.load(), after);
    }
}

}  // namespace
