// The View and Info menus' commands: each display switch with its saving and check mark, the
// piece-size prompt, projector zones, the run-index preview, graph information and area.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/menu_table.h"
#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "geometry/remark.h"
#include "page_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/status.h"
#include "switch_cases.h"

namespace {

// Runs the menu commands by number through doc.OnCommand and checks what each leaves behind:
// fields of theEngine, the settings file, the menu's check mark, shown messages and repaints.
// Answers to dialogs are queued in op before the command that asks for them, and op records what
// each dialog offered; messages collect in sink. The engine is one global object shared by the
// tests, so the fixture resets the run state and removes the settings files before each test, and
// several tests put their switches back at the end.
class ViewCommandsTest : public CommandTest<PagingTest> {
protected:
    void SetUp() override {
        // The base fixture goes first, so the values set below are the ones a test starts with,
        // whatever the base has set.
        CommandTest::SetUp();
        theEngine.m_param_prompt = 1;
        // GraphInfoProgressOfTheRunDisplay ends with paging mode 1 and run index 3; resetting here
        // keeps such leftovers out of the next test.
        theEngine.m_paging_mode = 0;
        theEngine.m_run_display = 0;
        theEngine.m_run_index = 0;
        for (auto& l : theEngine.m_head_lists) l.clear();
        remove_settings();
    }
    void TearDown() override {
        // The lists can hold raw pointers to polylines inside the pieces, so they are emptied
        // before the base teardown gets to the drawing.
        for (auto& l : theEngine.m_head_lists) l.clear();
        CommandTest::TearDown();
    }
    static void remove_settings() {
        // The result is ignored on purpose of use: a file that does not exist is no error here, so
        // this may be called at any time.
        std::remove((theEngine.m_exe_dir + "xparam.dat").c_str());
        std::remove((theEngine.m_exe_dir + "xparam.bak").c_str());
    }
    // Tells only that the file exists, so it means "saved since the last remove_settings" and says
    // nothing of the contents.
    static bool saved() { return vorn::file_exists(theEngine.m_exe_dir + "xparam.dat"); }
    // Needs at least one shown message, since back() on an empty list is undefined. It returns a
    // reference into the sink, not a copy.
    const std::string& last_message() const { return sink.shown.back().text; }

};

TEST_F(ViewCommandsTest, DisplaySwitchesFlipSaveAndShowTheirMark) {
    Cengine& e = theEngine;
    expect_switches(doc, {
                             {32794, &Cengine::m_show_start, true},
                             {32904, &Cengine::m_show_nodes, false},
                             {32880, &Cengine::m_show_penup, true},
                             {32793, &Cengine::m_show_sequence, true},
                             {33259, &Cengine::m_center_sequence, true},
                             {33302, &Cengine::m_show_inner_sequence, false},
                             {33168, &Cengine::m_show_grad, true},
                             {33353, &Cengine::m_fill_closed_outer, false},
                             {33493, &Cengine::m_antialias, false},
                             {33050, &Cengine::m_feedback, true},
                             {33139, &Cengine::m_sync_projector, true},
                         });
    // Eleven rows, each flipped on and back, give 22 repaints; a new row in the table means
    // raising the 11 too.
    EXPECT_EQ(op.redraws, 2 * 11);  // each flip repaints
    e.m_sync_projector = 0;
    // The painting's own member is the one the menu entry flips.
    e.m_show_inner_sequence = 0;
    doc.OnCommand(33302);
    EXPECT_EQ(e.m_show_inner_sequence, 1);
    e.m_show_inner_sequence = 0;
    // Asks only whether a handler is registered; the simulation itself is not started.
    EXPECT_TRUE(doc.HasCommand(32792));  // simulate: the view plays the cut order
}

TEST_F(ViewCommandsTest, FeedbackClearsTheHeadTimeouts) {
    Cengine& e = theEngine;
    e.m_feedback = 0;
    // Every timeout starts non-zero, otherwise the check below would pass even if the command
    // cleared nothing.
    for (auto& t : e.m_head_timeout) t = 1;
    doc.OnCommand(33050);
    for (auto& t : e.m_head_timeout) EXPECT_EQ(t, 0);
    e.m_feedback = 0;
}

TEST_F(ViewCommandsTest, SyncCursorTurnsTheProjectorOnAndLeavesIt) {
    Cengine& e = theEngine;
    e.m_sync_cursor = 0;
    e.m_sync_projector = 0;
    doc.OnCommand(33142);
    EXPECT_EQ(e.m_sync_cursor, 1);
    EXPECT_EQ(e.m_sync_projector, 1);
    // The second run lowers only the cursor switch: the pair goes from 0/0 to 1/1 and then to 0/1.
    doc.OnCommand(33142);
    EXPECT_EQ(e.m_sync_cursor, 0);
    EXPECT_EQ(e.m_sync_projector, 1);
    // SetUp removed the file, so its absence covers both runs of the command.
    EXPECT_FALSE(saved());
    e.m_sync_projector = 0;
}

TEST_F(ViewCommandsTest, PieceSizePromptTakesSixtyToSixHundred) {
    Cengine& e = theEngine;
    struct Case {
        double typed;
        int stored;  // the size after the prompt
        // Both limits belong to the range, and a fraction is cut off, not rounded: 250.7 is stored
        // as 250. A refused size leaves the earlier 160 in place.
        bool refused;
    } cases[] = {{60, 60, false}, {600, 600, false}, {250.7, 250, false}, {59.9, 160, true}, {601, 160, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Without this, the file saved by an accepted case would still be there when a refused one
        // checks that nothing was saved.
        remove_settings();
        // The command asks only when it switches the display on, so each case starts with it off.
        e.m_show_piece_rect = 0;
        e.m_size_text_size = 160;
        e.m_size_decimals = 0;
        size_t shown = sink.shown.size();
        // The answer is queued before the command and used up by it within the same pass, while
        // the captured case is still alive.
        op.prompts.push_back([&c](vorn::ParamDialog& d) {
            d.values[0] = c.typed;
            d.checks[0] = 1;
            return 1;
        });
        doc.OnCommand(33151);
        // No case types 160, so this value is what the prompt offered, recorded before the answer
        // was filled in.
        EXPECT_EQ(op.asked.back().values[0], 160.0);
        EXPECT_EQ(op.asked.back().value_captions[0], "text size");
        // A refused size still switches the display on; only the size, the decimals and the save
        // are dropped.
        EXPECT_EQ(e.m_show_piece_rect, 1);
        EXPECT_EQ(e.m_size_text_size, c.stored);
        EXPECT_EQ(e.m_size_decimals, c.refused ? 0 : 1);
        EXPECT_EQ(saved(), !c.refused);
        EXPECT_EQ(sink.shown.size(), shown + (c.refused ? 1 : 0));
        if (c.refused) {
            EXPECT_EQ(last_message(), "size must >=60 and <=600");
        }
    }
    // Switching off asks nothing.
    size_t asked = op.asked.size();
    // The last case left the display on, so this run switches it off, with no answer queued.
    doc.OnCommand(33151);
    EXPECT_EQ(e.m_show_piece_rect, 0);
    EXPECT_EQ(op.asked.size(), asked);
    EXPECT_EQ(menu_checked(e, 33151), 0);
}

TEST_F(ViewCommandsTest, ProjectorZones) {
    Cengine& e = theEngine;
    e.m_projector_count = 0;
    // All slots are zeroed first, so that only the corners set below differ from an empty zone.
    for (int k = 0; k < 20; ++k) e.m_zone_x1[k] = e.m_zone_x2[k] = e.m_zone_y1[k] = e.m_zone_y2[k] = 0;
    // The dialog's zone k is the engine's slot k + 1, so slot 2 is seen as zones[1]. Its width is
    // 120 - 50 = 70, and its end is moved to 50 + 2400 = 2450.
    e.m_zone_x1[2] = 50, e.m_zone_x2[2] = 120;    // 70 wide: widened by the work area
    e.m_zone_y1[2] = 10, e.m_zone_y2[2] = 900;    // wide enough: kept
    e.m_zone_x1[0] = 2147483000;                  // no overflow where the stored corner is huge
    op.projectors.push_back([](vorn::ProjectorDialog& d) {
        d.count = 3;
        d.zones[0] = {0, 1200, 0, 1500};
        return 1;
    });
    doc.OnCommand(33189);
    // Stops the test here if no dialog came up, because the next line reads element 0.
    ASSERT_EQ(op.projectors_shown.size(), 1u);
    const vorn::ProjectorDialog& shown = op.projectors_shown[0];
    EXPECT_EQ(shown.count, 1);  // a count of 0 is shown as 1
    EXPECT_EQ(shown.zones[1].start_x, 50);
    EXPECT_EQ(shown.zones[1].end_x, 50 + 2400);
    EXPECT_EQ(shown.zones[1].end_y, 900);
    EXPECT_EQ(shown.zones[0].end_y, 1500);  // an empty zone spans the work area
    EXPECT_EQ(shown.count_caption, "proj count");
    EXPECT_EQ(shown.column_captions[1], "EX");
    EXPECT_EQ(op.run_index_resets, 1);
    EXPECT_EQ(e.m_projector_count, 3);
    EXPECT_EQ(e.m_zone_x2[1], 1200);
    EXPECT_TRUE(saved());
    EXPECT_TRUE(vorn::file_exists(e.m_exe_dir + "xparam.bak"));
    // 2147483000 + 2400 would pass the largest int by 1753, so the end is held at 2147483647. Slot
    // 0 is adjusted although the dialog does not show it.
    EXPECT_EQ(e.m_zone_x2[0], 2147483647);

    // A count of 10 is refused by the dialog; Cancel stores nothing.
    remove_settings();
    // It returns 1 like the accepted answer above, so the count alone causes the refusal and the
    // stored 3 stays.
    op.projectors.push_back([](vorn::ProjectorDialog& d) {
        d.count = 10;
        return 1;
    });
    doc.OnCommand(33189);
    EXPECT_EQ(e.m_projector_count, 3);
    EXPECT_FALSE(saved());
}

TEST_F(ViewCommandsTest, PreviewRunIndexTwice) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 100);
    add_rect(200, 0, 300, 100);
    doc.OnCommand(33340);
    EXPECT_EQ(e.m_paging_mode, 1);
    EXPECT_EQ(menu_checked(e, 33340), 1);
    // Each rectangle is one polyline, and both land in the first head's list.
    EXPECT_EQ(e.m_head_lists[0].size(), 2u);
    doc.OnCommand(33340);
    EXPECT_EQ(e.m_paging_mode, 0);
    EXPECT_EQ(menu_checked(e, 33340), 0);

    // Two beams with paging on and no page set up yet: the operator is sent to a page first.
    e.m_beams = 2;
    e.m_paging_on = 1;
    doc.OnCommand(33340);
    EXPECT_EQ(last_message(), "page error");
    EXPECT_EQ(e.m_paging_mode, 0);
}

TEST_F(ViewCommandsTest, ShowRunIndexWhileActiveDoesNothing) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 100);
    e.m_run_display = 1;
    doc.OnCommand(33070);
    EXPECT_EQ(e.m_paging_mode, 0);
    // The rectangle could have been listed, so an empty list shows that the command stopped before
    // building one.
    EXPECT_TRUE(e.m_head_lists[0].empty());
    EXPECT_EQ(op.focus, 1);
    EXPECT_EQ(menu_checked(e, 33070), 1);
    e.m_run_display = 0;
}

TEST_F(ViewCommandsTest, SelectWorkedWithoutDrawing) {
    doc.OnCommand(33131);
    EXPECT_EQ(last_message(), "have no graph");
}

TEST_F(ViewCommandsTest, GraphInfoText) {
    Cengine& e = theEngine;
    // Drawn with pen 1, its outline of 2 * (100 + 50) = 300 is the SP1 length below; the pen 3
    // square gives 4 * 10 = 40. A rectangle counts five points, so with the arc's two the total is
    // 12.
    add_rect(0, 0, 100, 50, 1);
    add_rect(0, 0, 10, 10, 3);
    // An arc: a half circle by its bulge.
    Cpiece arc(make_pline({{200, 0, 0}, {220, 0, 1}}, 2));
    e.add_piece(arc);
    e.end_edit(1);
    // Twelve remarks are one more than the text lists, so the last, number 11, must be counted but
    // not printed.
    for (int i = 0; i < 12; ++i) {
        Cremark r;
        r.x = i, r.y = 2 * i;
        r.text = "r" + std::to_string(i);
        e.m_remarks.push_back(r);
    }
    e.m_has_arcs = 1;
    // Key and pen are paired by slot: colour 5 in slot 1 with pen 3 in slot 1 prints as "5 ==>
    // SP3".
    e.m_color_key[1] = 5;
    e.m_color_pen[1] = 3;
    e.m_key_colors_met = {5};
    e.m_other_colors = {77};
    e.m_int_lists = {16711680};
    // Selects the 100 by 50 rectangle, which gives the selection its spans and its five points.
    e.m_pieces[0]->at(0).selected = 1;
    doc.OnCommand(32806);
    const std::string& t = last_message();
    for (const char* part : {"piece: 3       line: 3       point: 12 \n\npiece sel: 1       line sel: 1       point sel: 5",
                             "sel X span: 100.000        sel Y span: 50.000",
                             "\n\nSP0 line: 0      point: 0       length: 0.000\nSP1 line: 1      point: 5       length: 300.000\n",
                             "SP3 line: 1      point: 5       length: 40.000\n",
                             "\n\nremark count: 12\n[0]:x=0.00,y=0.00,str=r0\n", "[10]:x=10.00,y=20.00,str=r10\n",
                             "\n\narc count: 1\n", "dxf color:   5 ==> SP3\n", "other dxf color #1#:   77 ==> SP",
                             "svg color #1#:   16711680 ==> SP1\n"})
        EXPECT_NE(t.find(part), std::string::npos) << part << "\n---\n" << t;
    EXPECT_EQ(t.find("[11]"), std::string::npos);  // only the first 11 remarks
    EXPECT_EQ(t.find("plindex"), std::string::npos);
    ASSERT_FALSE(status.panes().empty());
    // rfind with position 0 matches only at the start, so this compares the beginning of the
    // pane's text and leaves the rest open.
    EXPECT_EQ(status.panes().back().text.rfind("piece:3 pline:3 points:12 minx:0.000", 0), 0u)
        << status.panes().back().text;
}

TEST_F(ViewCommandsTest, GraphInfoProgressOfTheRunDisplay) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 50, 1);
    e.m_paging_mode = 1;
    e.m_run_index = 3;
    // An empty send list shows no progress instead of dividing by zero.
    doc.OnCommand(32806);
    EXPECT_NE(last_message().find("\n\nplindex: 3, mpline count: 0, finish:  0.00 %\n"), std::string::npos)
        << last_message();
    Cpline* p = &e.m_pieces[0]->at(0);
    // Only the list's length matters here, so one polyline stands in it four times: index 3 of 4
    // is 75 %.
    e.m_head_lists[0] = {p, p, p, p};
    doc.OnCommand(32806);
    EXPECT_NE(last_message().find("plindex: 3, mpline count: 4, finish:  75.00 %"), std::string::npos);
    // Not shown with two beams.
    e.m_beams = 2;
    doc.OnCommand(32806);
    EXPECT_EQ(last_message().find("plindex"), std::string::npos);
}

TEST_F(ViewCommandsTest, ShowArea) {
    Cengine& e = theEngine;
    add_rect(0, 0, 1000, 1500, 1);
    doc.OnCommand(33234);
    // 1000 * 1500 = 1500000 mm², and dividing by a million gives 1.5 m².
    EXPECT_EQ(last_message(), "area: 1500000 mm² (1.500000 m²)");
    e.m_language = 0;
    doc.OnCommand(33234);
    EXPECT_EQ(last_message(), "面积: 1500000 平方毫米 (1.500000 平方米)");
    // Nothing on a pen: said so, not "0 mm" and "0.000000 m" as once.
    e.new_document(nullptr);
    e.m_language = 2;
    doc.OnCommand(33234);
    EXPECT_EQ(last_message(), "area: 0, the drawing has no outline on a pen");
}

}  // namespace
