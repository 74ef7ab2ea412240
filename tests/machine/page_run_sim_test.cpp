// The simulator's page runs, as the continuous-cutting tests lean on them: a received page
// waits on 8, a start runs it point by point to its end, the test can hold and end a page,
// and a silent head answers nothing until the test ends the silence.
#include "transfer_fixture.h"

using vorn_test::MachineSim;

namespace {

class PageRunSimTest : public TransferTest {
protected:
    // The status block of head k as the program's poll stores it; -1 values when unanswered.
    struct Seen {
        int result, feedback, running, point, total;
    };
    static Seen poll(int k) {
        Seen s{theEngine.query_que(k, k, 7), -1, -1, -1, -1};
        if (s.result != 0) return s;
        std::lock_guard<std::mutex> lock(theEngine.m_lock_b);
        const auto& b = theEngine.m_head_status[k - 1];
        s.feedback = b.feedback();
        s.running = b.running();
        s.point = b.line_index();
        s.total = b.points_done();
        return s;
    }
    static void start(int k) { ASSERT_EQ(theEngine.send_machine_cmd("cmd(1002)", 10, k - 1), 0); }
};

}  // namespace

TEST_F(PageRunSimTest, StartedPageRunsToItsEndAndFinishes) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, vorn_test::page_runner(4, 49));
    set_job({zigzag(6, 1, 10, 10), zigzag(4, 1, 10, 40)});
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    Seen s = poll(1);
    EXPECT_EQ(s.feedback, 8);
    EXPECT_EQ(s.running, 0);
    EXPECT_EQ(s.total, 10);
    start(1);
    const int points[] = {4, 8};
    for (int p : points) {
        s = poll(1);
        EXPECT_EQ(s.feedback, 3);
        EXPECT_EQ(s.running, 1);
        EXPECT_EQ(s.point, p);
    }
    s = poll(1);
    EXPECT_EQ(s.feedback, 49);
    EXPECT_EQ(s.running, 0);
    EXPECT_EQ(s.point, 10);
    EXPECT_EQ(poll(1).feedback, 49);  // it stays finished
    EXPECT_EQ(poll(2).feedback, 0);   // another head without a script runs nothing
}

// A pause holds the run point; the start goes on from there. The next page starts from 0.
TEST_F(PageRunSimTest, PauseHoldsAndTheNextPageStartsAnew) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, vorn_test::page_runner(3, 4));
    set_job({zigzag(12, 1, 10, 10)});
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    start(1);
    EXPECT_EQ(poll(1).point, 3);
    ASSERT_EQ(theEngine.send_machine_cmd("cmd(1005)", 10, 0), 0);
    EXPECT_EQ(poll(1).point, 3);
    start(1);
    EXPECT_EQ(poll(1).point, 6);
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    Seen s = poll(1);
    EXPECT_EQ(s.feedback, 8);
    EXPECT_EQ(s.point, 0);
    EXPECT_EQ(s.total, 12);
}

// finish code 0: the head holds at its end, running, until the test's word.
TEST_F(PageRunSimTest, HeldPageEndsOnTheTestsWord) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, vorn_test::page_runner(100, 0));
    set_job({zigzag(5, 1, 10, 10)});
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    start(1);
    for (int i = 0; i < 3; ++i) {
        Seen s = poll(1);
        EXPECT_EQ(s.point, 5);
        EXPECT_EQ(s.running, 1);
        EXPECT_EQ(s.feedback, 3);
    }
    sim.finish_page(1, 4);
    Seen s = poll(1);
    EXPECT_EQ(s.feedback, 4);
    EXPECT_EQ(s.running, 0);
}

TEST_F(PageRunSimTest, SilentHeadAnswersNothingUntilEnded) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_cutter_script(1, vorn_test::page_runner(1, 4));
    set_job({zigzag(5, 1, 10, 10)});
    ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
    start(1);
    ASSERT_EQ(poll(1).point, 1);
    sim.set_silent(1, true);
    m_msgs.shown.clear();
    EXPECT_NE(poll(1).result, 0);
    EXPECT_NE(poll(1).result, 0);
    EXPECT_EQ(sim.answered(1), 1);
    sim.set_silent(1, false);
    Seen s = poll(1);
    EXPECT_EQ(s.result, 0);
    EXPECT_EQ(s.point, 2);  // a silent head's run did not advance without queries
    EXPECT_EQ(sim.answered(1), 2);
}
