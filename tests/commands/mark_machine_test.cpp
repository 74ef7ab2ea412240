// The mark line commands that talk to the machine, against the loopback machine: cut mark SP7
// sending its job when "send to" is ticked and nothing otherwise, and the mark and camera
// positions head 1 measured, asked from the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "machine/transfer_fixture.h"
#include "platform/operator.h"

using vorn_test::MachineSim;

namespace {

class MarkMachineTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400, e.m_work_y = 1500;
        e.m_usb_send = e.m_send_to_several = e.m_special_mode = 0;
        e.m_param_prompt = 1;
    }
};

// The drawing lies away from the origin; the command moves it there and sends it only with
// "send to" ticked (switched off: the stored pen and size, nothing sent).
TEST_F(MarkMachineTest, CutMarkMovesToTheOriginAndSendsWhenTicked) {
    struct Case {
        int prompt, send;
        bool sent;
    };
    for (const Case& c : {Case{1, 0, false}, Case{0, 1, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(c.prompt * 10 + c.send);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        Cengine& e = theEngine;
        e.new_document(nullptr);
        add_rect(10, 20, 110, 70);
        e.add_circle(7, 20, 30, 2.5, 0);
        e.add_circle(7, 100, 60, 2.5, 0);
        e.end_edit(1);
        e.m_mark_cut_pen = 4;
        e.m_param_prompt = c.prompt;
        op.prompts.push_back([&c](vorn::ParamDialog& d) {
            EXPECT_EQ(d.value_captions[0], "cut sp");
            EXPECT_EQ(d.value_captions[1], "cut size");
            EXPECT_EQ(d.check_captions[0], "same size");
            EXPECT_EQ(d.check_captions[1], "send to");
            EXPECT_EQ(d.values[0], 4);
            EXPECT_EQ(d.checks[1], 1);
            d.values[0] = 5.8;
            d.checks[1] = c.send;
            return 1;
        });
        ASSERT_TRUE(doc.OnCommand(33454));
        const int pen = c.prompt ? 5 : 4;
        EXPECT_EQ(e.m_mark_cut_pen, pen);
        // The outline goes to SP0; each mark gets a cut circle of the cut size on the cut pen.
        EXPECT_EQ(e.count_plines_of_pen(pen), 2);
        EXPECT_EQ(e.count_plines_of_pen(1), 0);
        e.update_extents(1);
        EXPECT_NEAR(e.m_ext_min_x, 0, 0.01);
        EXPECT_NEAR(e.m_ext_min_y, 0, 0.01);
        EXPECT_EQ(!sim.job(1).plines.empty(), c.sent);

        EXPECT_EQ(e.m_pending_edit, 0);
        op.prompts.clear();
    }
}

// The mark positions (kind 8) and the camera positions (kind 18) of head 1 are asked and shown;
// nothing of the drawing is edited.
TEST_F(MarkMachineTest, MarkAndCameraPositionsFromHead1) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::SimStatus st = sim.status(1);
    st.que[8] = {2, 1000, 2000, 3000, 4000, 0, 0, 0, 0, 0, 0, 0, 0};
    st.que[18] = {1, 550, 650, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    sim.set_status(1, st);
    Cengine& e = theEngine;
    theEngine.m_board_date = 5200818;
    add_rect(0, 0, 10, 10);
    e.m_pieces[0]->select(1);
    ASSERT_TRUE(doc.OnCommand(33415));
    EXPECT_DOUBLE_EQ(e.m_cam_src_x[1], 30.0);
    EXPECT_DOUBLE_EQ(e.m_cam_src_y[1], 40.0);
    EXPECT_TRUE(m_msgs.saw("markcount: 2\n\n mark1:( 10.00 , 20.00 )\n mark2:( 30.00 , 40.00 )\n"
                           " mark3:( 0.00 , 0.00 )\n mark4:( 0.00 , 0.00 )\n mark5:( 0.00 , 0.00 )\n"
                           " mark6:( 0.00 , 0.00 )\n"));
    ASSERT_TRUE(doc.OnCommand(33468));
    EXPECT_DOUBLE_EQ(e.m_cam_dst_x[0], 5.5);
    EXPECT_DOUBLE_EQ(e.m_cam_dst_y[0], 6.5);
    EXPECT_EQ(op.redraws, 2);
    std::vector<std::string> asked;
    for (const auto& r : sim.requests()) asked.push_back(r.text);
    EXPECT_NE(std::find(asked.begin(), asked.end(), "que1(8)"), asked.end());
    EXPECT_NE(std::find(asked.begin(), asked.end(), "que1(18)"), asked.end());
    EXPECT_EQ(e.m_pieces[0]->at(0).selected, 1);
}

}  // namespace
