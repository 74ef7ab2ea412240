// The Page and View commands that talk to the machine, against the loopback simulator: the
// file-name string as head 1 receives it, and the run display that follows the machine's line
// index (mismatch, pages stepped to the head's page, failing steps).
#include <gtest/gtest.h>

#include <string>

#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "engine/page_table.h"
#include "machine/transfer_fixture.h"
#include "platform/operator.h"
#include "platform/text.h"

using vorn_test::MachineSim;
using vorn_test::SimFault;
using vorn_test::SimStatus;

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class MachineCommandsTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_page_len_setting = 0;
        e.m_adjust_last_page = 0;
        e.m_last_feed_extra = 0.12;
        e.m_next_page_prior = 1;
        e.m_run_display = 0;
        e.m_paging_mode = 0;
        e.m_send_name_mode = 0;
        e.m_send_name.clear();
        for (auto& t : e.m_page_tables) t.clear();
        for (auto& b : e.m_head_status) b = Cengine::Cheadstatus{};
    }
    void TearDown() override {
        for (auto& t : theEngine.m_page_tables) t.clear();
        CommandTest::TearDown();
    }
    // The machine holds a job of this many points and has reached this line.
    static void machine_at(MachineSim& sim, int total_points, int line_index) {
        SimStatus st;
        st.values[11] = line_index;
        st.values[12] = total_points;
        sim.set_status(1, st);
    }
    static std::vector<int> selected_plines() {
        std::vector<int> out;
        int k = 0;
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) {
                if (pl->selected) out.push_back(k);
                ++k;
            }
        return out;
    }
    // Three pages along X: a rectangle at the start of each work length.
    static void three_pages() {
        for (double x0 : {0.0, 2600.0, 5200.0}) {
            Cpiece p(make_pline({{x0, 100}, {x0 + 1000, 100}, {x0 + 1000, 400}, {x0, 400}, {x0, 100}}, 1));
            theEngine.add_piece(p);
            theEngine.end_edit(1);
        }
    }
    static void page_table(std::initializer_list<int> points) {
        auto& t = theEngine.m_page_tables[0];
        t.clear();
        for (int n : points) t.push_back(mpage{1, n, 0});
    }

};

TEST_F(MachineCommandsTest, FileNameStringAsTheMachineReceivesIt) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_job_name = "job";
    e.m_send_name_mode = 2;
    op.send_names.push_back([](vorn::SendNameDialog&) { return 1; });
    doc.OnCommand(33411);
    ASSERT_EQ(op.send_names_shown.size(), 1u);
    EXPECT_EQ(op.send_names_shown[0].text, "job");
    EXPECT_EQ(op.send_names_shown[0].mode, 2);
    EXPECT_EQ(op.send_names_shown[0].choices[1], "set file name");
    EXPECT_EQ(op.run_index_resets, 1);
    ASSERT_TRUE(sim.wait_requests(1, vorn_test::kLoopbackWaitMs));
    auto reqs = sim.requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].text, "set001job");
    EXPECT_EQ(reqs[0].bytes, 10u);  // with its NUL
    EXPECT_EQ(reqs[0].head, 1);
    EXPECT_EQ(e.m_send_name, "");  // only the set-name mode keeps what was sent
}

// A Chinese name is cut after the last whole character: the title to 30 bytes for the
// dialog, the command to 36 bytes with "set001".
TEST_F(MachineCommandsTest, ChineseNameIsCutOnWholeCharacters) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_job_name = repeat("裁", 20);  // 40 bytes in GBK
    e.m_send_name_mode = 1;
    e.m_send_name = "old";
    // The dialog shows the stored name in mode 1; the operator types a longer one.
    op.send_names.push_back([](vorn::SendNameDialog& d) {
        EXPECT_EQ(d.text, "old");
        d.text = "a" + repeat("裁", 16);
        return 1;
    });
    doc.OnCommand(33411);
    ASSERT_TRUE(sim.wait_requests(1, vorn_test::kLoopbackWaitMs));
    auto reqs = sim.requests();
    ASSERT_EQ(reqs.size(), 1u);
    const std::string sent = "set001" + vorn::utf8_to_gbk("a" + repeat("裁", 14));
    EXPECT_EQ(reqs[0].text, sent);  // 35 bytes: half a character would have made 36
    EXPECT_LE(reqs[0].bytes, 37u);
    EXPECT_EQ(e.m_send_name, "a" + repeat("裁", 14));
    EXPECT_EQ(e.m_send_name_mode, 1);

    // The title as first shown: 15 whole characters.
    e.m_send_name_mode = 2;
    op.send_names.push_back([](vorn::SendNameDialog&) { return 0; });
    doc.OnCommand(33411);
    EXPECT_EQ(op.send_names_shown.back().text, repeat("裁", 15));
    EXPECT_EQ(sim.requests().size(), 1u);  // Cancel sends nothing
}

TEST_F(MachineCommandsTest, ModeChosenInTheDialogHoldsAfterCancel) {
    Cengine& e = theEngine;
    e.m_job_name = "title";
    e.m_send_name = "saved";
    e.m_send_name_mode = 0;
    op.send_names.push_back([](vorn::SendNameDialog& d) {
        d.mode = 1;
        d.mode_changed(d);
        EXPECT_EQ(theEngine.m_send_name_mode, 1);  // at once, before the dialog closes
        EXPECT_EQ(d.text, "saved");
        d.mode = 2;
        d.mode_changed(d);
        EXPECT_EQ(d.text, "title");
        d.mode = 1;
        d.mode_changed(d);
        return 0;
    });
    doc.OnCommand(33411);
    EXPECT_EQ(e.m_send_name_mode, 1);
    EXPECT_EQ(e.m_send_name, "saved");
    EXPECT_EQ(op.redraws, 1);
}

TEST_F(MachineCommandsTest, SelectWorkedSelectsWhatTheMachineHasCut) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    set_job({zigzag(5, 1, 0, 0), zigzag(3, 1, 0, 20), zigzag(4, 1, 0, 40)});
    // A different drawing in the machine: nothing is selected and the mismatch is reported.
    machine_at(sim, 99, 6);
    doc.OnCommand(33131);
    EXPECT_TRUE(m_msgs.saw("graph dismatch 1"));
    EXPECT_EQ(e.m_run_display, 0);
    EXPECT_TRUE(selected_plines().empty());
    EXPECT_EQ(e.m_link_busy, 0);

    // The same drawing, line index 6: the first polyline (points 0 to 4) is done.
    machine_at(sim, 12, 6);
    doc.OnCommand(33131);
    EXPECT_EQ(e.m_run_display, 1);
    EXPECT_EQ(e.m_paging_mode, 1);
    EXPECT_EQ(selected_plines(), std::vector<int>{0});
    EXPECT_EQ(e.m_link_busy, 0);
    EXPECT_EQ(e.m_pending_edit, 0);
    machine_at(sim, 12, 9);
    doc.OnCommand(33131);
    EXPECT_EQ(selected_plines(), (std::vector<int>{0, 1}));
}

TEST_F(MachineCommandsTest, SelectWorkedStopsWhenTheQueryFails) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    set_job({zigzag(5, 1, 0, 0)});
    machine_at(sim, 5, 2);
    for (int i = 0; i < 5; ++i) sim.push_fault(SimFault::malformed);
    doc.OnCommand(33131);
    EXPECT_EQ(e.m_run_display, 0);
    EXPECT_EQ(e.m_link_busy, 0);
    EXPECT_EQ(e.m_paging_mode, 0);
    EXPECT_TRUE(selected_plines().empty());
}

// Paged jobs: the view steps to the page that holds the head's line, back to the first page
// at most once and forward at most once over the pages, whatever the page table says.
TEST_F(MachineCommandsTest, SelectWorkedStepsToTheHeadsPage) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_paging_on = 1;
    three_pages();
    struct Case {
        int start_page;  // shown before the command
        std::initializer_list<int> table;
        int line_index;
        int page;  // -1: anywhere, as long as the command ends
    } cases[] = {
        {0, {5, 10, 15}, 7, 1},
        {0, {5, 10, 15}, 12, 2},
        {2, {5, 10, 15}, 3, 0},
        {1, {5, 10, 15}, 8, 1},
        // A table that names pages the split does not have: the stepping gives up.
        {0, {1, 2, 3, 4, 5, 100}, 50, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start_page << " -> " << c.line_index);
        ASSERT_EQ(doc.Repaginate(), 0);
        ASSERT_EQ(e.m_page_count, 3);
        for (int k = 0; k < c.start_page; ++k) ASSERT_EQ(e.next_page(), 0);
        e.m_run_display = 0;
        e.set_paging_mode(0);
        e.build_send_lists(0, 1);
        machine_at(sim, e.send_list_points(1), c.line_index);
        page_table(c.table);
        doc.OnCommand(33131);
        EXPECT_EQ(e.m_run_display, 1);
        if (c.page >= 0) {
            EXPECT_EQ(e.m_now_page, c.page);
        }
        EXPECT_GE(e.m_now_page, 0);
        EXPECT_LT(e.m_now_page, e.m_page_count);
        EXPECT_EQ(e.m_pending_edit, 0);
        EXPECT_EQ(e.m_paging_mode, 1);
    }
}

TEST_F(MachineCommandsTest, ShowRunIndexFollowsTheMachine) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    set_job({zigzag(5, 1, 0, 0), zigzag(3, 1, 0, 20)});
    machine_at(sim, 8, 2);
    for (auto& l : e.m_head_lists) l.clear();
    doc.OnCommand(33070);
    EXPECT_EQ(e.m_run_display, 1);
    EXPECT_EQ(e.m_paging_mode, 1);
    EXPECT_EQ(e.m_head_lists[0].size(), 2u);
    EXPECT_FALSE(sim.requests().empty());

    // Already following: nothing more is asked of the machine.
    size_t asked = sim.requests().size();
    doc.OnCommand(33070);
    EXPECT_EQ(sim.requests().size(), asked);
}

}  // namespace
