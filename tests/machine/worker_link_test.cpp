// The worker thread polls the loopback machine while this thread sends jobs and reads what
// the polls store, as the window does. Under ThreadSanitizer (the tsan preset) this shows any
// cell the two threads share without a lock or an atomic.
#include "transfer_fixture.h"

#include <mutex>

#include "app/worker.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;
using vorn_test::SimStatus;

TEST_F(TransferTest, WorkerPollsWhileJobsAreSent) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    for (int h = 1; h <= 2; ++h) {
        SimStatus st;
        for (int i = 0; i < 30; ++i) st.values[i] = 100 * h + i;
        st.values[3] = 1;  // running
        sim.set_status(h, st);
    }
    theEngine.m_beams = 2;
    theEngine.m_feedback = 1;
    theEngine.m_run_display = 0;
    std::vector<Cpline> drawing = {zigzag(300, 1, 10, 20), zigzag(40, 2, 0, 100)};
    set_job(drawing);

    MachinePollThread worker;
    worker.start(theEngine, program_worker_calls());
    auto polled = [](int head) {
        return [head](const std::vector<SimRequest>& log) {
            for (const SimRequest& r : log)
                if (r.text == "que" + std::to_string(head) + "(7)") return true;
            return false;
        };
    };
    ASSERT_TRUE(sim.wait_until(polled(2), vorn_test::kLoopbackWaitMs));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
        std::lock_guard<std::mutex> lock(theEngine.m_lock_b);  // as the view copies positions
        EXPECT_DOUBLE_EQ(theEngine.m_head_status[1].x, 2.00);
        EXPECT_EQ(theEngine.m_head_status[0].feedback(), 107);
    }
    const size_t seen = sim.requests().size();
    ASSERT_TRUE(sim.wait_requests(seen + 2, vorn_test::kLoopbackWaitMs));  // polling goes on after the sends
    worker.stop();
    EXPECT_EQ(theEngine.m_head_busy[1].load(), 1);
    EXPECT_EQ(theEngine.m_head_busy[2].load(), 1);
    EXPECT_EQ(sim.job(1).trailers.size(), 1u);
    EXPECT_TRUE(m_msgs.shown.empty());
}
