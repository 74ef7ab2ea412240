// The document's common handler pattern on one representative command (a one-value prompt,
// an operation that moves the drawing, end of edit, recording, settings saved, redraw), the
// File-menu switches, New, Undo and Redo, all answered by a scripted operator.
#include <gtest/gtest.h>

#include <cstdio>

#include "commands/params.h"
#include "commands/vorn_doc.h"
#include "command_fixture.h"
#include "document_json.h"
#include "geometry/remark.h"
#include "geometry/path_group.h"
#include "platform/files.h"

namespace {

class DocTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_param_prompt = 1;
        e.m_move_step = 2.0;
        e.m_flow_recording = 0;
        e.m_flows[0].rows = 0;
        std::remove(settings_path().c_str());
        // One square piece at the origin, added without an edit.
        auto piece = std::make_unique<Cpiece>();
        piece->plines.push_back(std::make_unique<Cpline>(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}})));
        piece->calc_box(1);
        e.m_pieces.push_back(std::move(piece));
        e.end_edit(1);
        e.reset_undo();  // the drawing as it stands is where undo leads back to
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }
    static double first_x() { return theEngine.m_pieces[0]->plines[0]->points[0].x; }

    // The representative command: the prompt edits the move step; the operation moves the
    // drawing by it along X (or along Y when the box is ticked, recording its twin code).
    CvornDoc::Command move_command(Cpar1* d) {
        CvornDoc::Command c;
        c.dialog = d;
        c.values = {{&theEngine.m_move_step, nullptr, CvornDoc::IntStore::truncate, false, 4002, "步长", "step"}};
        c.checks = {{"沿Y", "along Y", 0}};
        c.operation = [](const std::vector<int>& checks) {
            Cengine& e = theEngine;
            e.begin_edit(1);
            for (auto& p : e.m_pieces)
                for (auto& pl : p->plines)
                    for (Cpt& pt : pl->points) (checks[0] ? pt.y : pt.x) += e.m_move_step;
        };
        c.edit_tag = 110;
        c.code = 3010;
        c.selected_code = 3011;
        c.selected_check = 0;
        return c;
    }

};

TEST_F(DocTest, ConfirmedPromptRunsTheWholePattern) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    e.m_language = 1;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 5.0;
        return 1;
    });
    Cpar1 d;
    ASSERT_EQ(doc.RunCommand(move_command(&d)), 0);

    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].values[0], 2.0);  // preset from the setting
    EXPECT_EQ(op.asked[0].value_captions[0], "步长");
    EXPECT_EQ(op.asked[0].check_captions[0], "沿Y");
    EXPECT_EQ(op.asked[0].check_captions[2], "");  // hidden by the form
    EXPECT_EQ(op.run_index_resets, 1);

    EXPECT_EQ(e.m_move_step, 5.0);
    EXPECT_TRUE(vorn::file_exists(settings_path()));  // saved at once
    EXPECT_EQ(first_x(), 5.0);                        // the operation ran with the new value
    EXPECT_EQ(e.m_pending_edit, 0);                   // edit closed
    EXPECT_TRUE(e.undo_available());

    // Recorded: the parameter code with its value, then the operation, and disarmed.
    ASSERT_EQ(e.m_flows[0].rows, 2);
    EXPECT_EQ(e.m_flows[0].code[0], 4002);
    EXPECT_EQ(e.m_flows[0].param[0], 5.0);
    EXPECT_EQ(e.m_flows[0].code[1], 3010);
    EXPECT_EQ(e.m_flow_recording, 0);
    EXPECT_EQ(op.recording_stops, 1);
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(op.focus, 1);

    // The next command records nothing.
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    doc.RunCommand(move_command(&d));
    EXPECT_EQ(e.m_flows[0].rows, 2);
}

TEST_F(DocTest, CancelChangesNothing) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    int undo_count = e.m_undo_count;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 9.0;
        return 0;
    });
    Cpar1 d;
    EXPECT_EQ(doc.RunCommand(move_command(&d)), 1);
    EXPECT_EQ(e.m_move_step, 2.0);
    EXPECT_FALSE(vorn::file_exists(settings_path()));
    EXPECT_EQ(first_x(), 0.0);
    EXPECT_EQ(e.m_undo_count, undo_count);
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_EQ(e.m_flow_recording, 1);  // still armed for the next command
    EXPECT_EQ(op.redraws, 0);
    EXPECT_EQ(op.focus, 1);
}

TEST_F(DocTest, UnchangedValuesRewriteNoFile) {
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    Cpar1 d;
    EXPECT_EQ(doc.RunCommand(move_command(&d)), 0);
    EXPECT_FALSE(vorn::file_exists(settings_path()));
    EXPECT_EQ(first_x(), 2.0);
}

TEST_F(DocTest, WithoutPromptRunsAtOnceWithBoxesUnticked) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    e.m_flow_recording = 1;
    Cpar1 d;
    CvornDoc::Command c = move_command(&d);
    c.checks[0].preset = 1;  // a preset box counts only when the prompt is shown
    EXPECT_EQ(doc.RunCommand(c), 0);
    EXPECT_TRUE(op.asked.empty());
    EXPECT_EQ(first_x(), 2.0);
    ASSERT_EQ(e.m_flows[0].rows, 2);
    EXPECT_EQ(e.m_flows[0].code[1], 3010);
}

TEST_F(DocTest, TickedOnlySelectedBoxRecordsTheTwinCode) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    e.m_language = 2;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.check_captions[0], "along Y");
        d.checks[0] = 1;
        return 1;
    });
    Cpar1 d;
    doc.RunCommand(move_command(&d));
    EXPECT_EQ(theEngine.m_pieces[0]->plines[0]->points[0].y, 2.0);
    ASSERT_EQ(e.m_flows[0].rows, 2);
    EXPECT_EQ(e.m_flows[0].code[1], 3011);
}

TEST_F(DocTest, NothingChangedStillRecordsAndRedraws) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    e.m_param_prompt = 0;
    CvornDoc::Command c;
    c.code = 2001;
    EXPECT_EQ(doc.RunCommand(c), 0);
    EXPECT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(doc.RecordOperation(2001, 0, 0), 1);  // not armed any more
}

TEST_F(DocTest, NewUndoRedo) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    Cpar1 d;
    doc.RunCommand(move_command(&d));
    EXPECT_EQ(first_x(), 2.0);
    e.m_edit_mode = 7;
    doc.OnCommand(57643);  // undo leaves array copy first
    ASSERT_EQ(e.m_pieces.size(), 1u);
    ASSERT_EQ(e.m_pieces[0]->plines.size(), 1u);
    ASSERT_EQ(e.m_pieces[0]->plines[0]->points.size(), 4u);
    EXPECT_EQ(e.m_edit_mode, 0);
    EXPECT_EQ(first_x(), 0.0);
    doc.OnCommand(57644);
    EXPECT_EQ(first_x(), 2.0);
    EXPECT_TRUE(doc.HasCommand(32815));  // optimize config
    EXPECT_TRUE(doc.HasCommand(33437));  // read page msg
    EXPECT_TRUE(doc.HasCommand(32808));
}

// New used to clear the drawing beyond Undo's reach: it is one undo step, pieces and remarks
// come back whole, and the old drawing's selection size goes with it.
TEST_F(DocTest, NewIsOneUndoStep) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    Cpar1 d;
    doc.RunCommand(move_command(&d));
    Cremark r;
    r.x = 5;
    r.text = "A";
    e.m_remarks.push_back(r);
    e.select_all();
    e.end_edit(310);
    e.selection_extents(1);
    ASSERT_GT(e.m_sel_max_x - e.m_sel_min_x, 0);
    const std::string before = document_json(e, true);
    doc.OnCommand(57600);
    EXPECT_TRUE(e.m_pieces.empty());
    EXPECT_TRUE(e.m_remarks.empty());
    EXPECT_EQ(e.m_sel_max_x - e.m_sel_min_x, 0);
    ASSERT_TRUE(e.undo_available());
    doc.OnCommand(57643);
    EXPECT_EQ(document_json(e, true), before);
    doc.OnCommand(57644);
    EXPECT_TRUE(e.m_pieces.empty());
    EXPECT_TRUE(e.m_remarks.empty());

    // The guard: the undo before New still reaches the drawing before the move.
    doc.OnCommand(57643);
    doc.OnCommand(57643);
    EXPECT_EQ(first_x(), 0.0);

    // After an undo and a new edit, as the keys do.
    e.new_document(nullptr);
    Cpiece p(make_pline({{0, 0}, {100, 0}, {100, 50}}));
    e.add_piece(p);
    e.end_edit(1);
    doc.OnCommand(57643);
    EXPECT_EQ(e.piece_count(), 0);
    Cpiece q(make_pline({{0, 0}, {100, 0}, {100, 50}}));  // adding takes the piece's lines
    e.add_piece(q);
    e.end_edit(1);
    doc.OnCommand(57600);
    EXPECT_EQ(e.piece_count(), 0);
    EXPECT_TRUE(e.undo_available());
    doc.OnCommand(57643);
    EXPECT_EQ(e.piece_count(), 1);

    // A drawing of remarks alone is kept too.
    e.new_document(nullptr);
    e.m_remarks.push_back(r);
    doc.OnCommand(57600);
    EXPECT_TRUE(e.m_remarks.empty());
    doc.OnCommand(57643);
    EXPECT_EQ(e.m_remarks.size(), 1u);
}

TEST_F(DocTest, IsAddFileAsksForTheGapWhenSwitchedOn) {
    Cengine& e = theEngine;
    e.m_add_file = 0;
    e.m_param_prompt = 0;  // asked whatever the switch says
    e.m_language = 2;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions[0], "gap");
        EXPECT_EQ(d.check_captions[1], "add monitor");
        EXPECT_EQ(d.check_captions[2], "");
        d.values[0] = 12.5;
        d.checks[0] = 1;
        return 1;
    });
    doc.OnCommand(32855);
    EXPECT_EQ(e.m_add_file, 1);
    EXPECT_EQ(e.m_add_file_gap, 12.5);
    EXPECT_EQ(e.m_add_file_remain_workrect, 1);
    EXPECT_TRUE(vorn::file_exists(settings_path()));

    doc.OnCommand(32855);  // off again, without a prompt
    EXPECT_EQ(e.m_add_file, 0);
    EXPECT_EQ(op.asked.size(), 1u);
}

// Real menu commands through the pattern: one without parameters, one with its prompt.
TEST_F(DocTest, CloseToAxisRecordsItsCode) {
    Cengine& e = theEngine;
    e.m_origin_x = 5;
    e.m_origin_y = 0;
    for (Cpt& p : e.m_pieces[0]->plines[0]->points) p.x += 100, p.y += 50;
    e.m_flow_recording = 1;
    ASSERT_TRUE(doc.OnCommand(32814));
    EXPECT_NEAR(first_x(), 5.001, 1e-9);
    EXPECT_NEAR(e.m_pieces[0]->plines[0]->points[0].y, 0.001, 1e-9);
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 1001);
    EXPECT_TRUE(op.asked.empty());
    EXPECT_EQ(op.redraws, 1);
    EXPECT_TRUE(e.undo_available());
}

TEST_F(DocTest, RotateByStepPromptsStoresAndRecords) {
    Cengine& e = theEngine;
    e.m_rotate_step = 5;
    e.m_language = 2;
    e.m_flow_recording = 1;
    for (auto& pl : e.m_pieces[0]->plines) pl->selected = 1;
    // A negative step is stored without its sign; the turn is left by 90 degrees.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions[0], "rotate degree");
        EXPECT_EQ(d.values[0], 5.0);
        d.values[0] = -90;
        return 1;
    });
    ASSERT_TRUE(doc.OnCommand(32787));
    EXPECT_EQ(e.m_rotate_step, 90.0);
    EXPECT_TRUE(vorn::file_exists(settings_path()));
    // The square (0,0)-(10,10) turned a quarter left about its centre: (10,0) goes to (10,10).
    const Cpt& p1 = e.m_pieces[0]->plines[0]->points[1];
    EXPECT_NEAR(p1.x, 10, 1e-6);
    EXPECT_NEAR(p1.y, 10, 1e-6);
    ASSERT_EQ(e.m_flows[0].rows, 2);
    EXPECT_EQ(e.m_flows[0].code[0], 4043);
    EXPECT_EQ(e.m_flows[0].param[0], 90.0);
    EXPECT_EQ(e.m_flows[0].code[1], 3079);

    // Right, with Shift held: exactly a quarter whatever the step, and 4043 keeps the step.
    e.m_flow_recording = 1;
    e.m_rotate_step = 30;
    op.shift = true;
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    ASSERT_TRUE(doc.OnCommand(32788));
    EXPECT_NEAR(p1.x, 10, 1e-6);
    EXPECT_NEAR(p1.y, 0, 1e-6);
    ASSERT_EQ(e.m_flows[0].rows, 4);
    EXPECT_EQ(e.m_flows[0].param[2], 30.0);
    EXPECT_EQ(e.m_flows[0].code[3], 3080);
}

TEST(Params, EachPromptHasItsFieldsAndDefaults) {
    struct Case {
        const char* name;
        Cpar d;
        size_t values, checks;
        const char* last_caption;
    };
    const Case cases[] = {
        {"Cpar1", Cpar1(), 1, 3, ""}, {"Cpar2", Cpar2(), 2, 4, "Y"}, {"Cpar3", Cpar3(), 3, 4, "H"},
        {"Cpar4", Cpar4(), 4, 3, "W"}, {"Cpar5", Cpar5(), 5, 3, "H"}, {"Cpar6", Cpar6(), 6, 3, "H"},
        {"Cpar7", Cpar7(), 7, 2, "H"}, {"Cpar8", Cpar8(), 8, 2, "H"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.d.values.size(), c.values);
        EXPECT_EQ(c.d.checks.size(), c.checks);
        EXPECT_EQ(c.d.value_captions.back(), c.last_caption);
        for (double v : c.d.values) EXPECT_EQ(v, 0.0);
        for (int s : c.d.checks) EXPECT_EQ(s, 0);
        EXPECT_TRUE(c.d.title.empty());
    }
    EXPECT_EQ(Cpar1().default_title, "param");
    EXPECT_TRUE(Cpar1().hide_uncaptioned_value);
    EXPECT_EQ(Cpar2().value_captions[0], "X");
    EXPECT_EQ(Cstrpar2().texts.size(), 2u);
}

TEST(Params, MachineListAndHeadlessCancel) {
    vorn::ScriptedOperator op;
    vorn::set_operator(&op);
    theEngine.m_several_count = 3;
    theEngine.m_language = 2;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.choice = 2;
        return 1;
    });
    Ccombsel1 c;
    EXPECT_EQ(c.DoModal(), IDOK);
    EXPECT_EQ(op.asked[0].choices, (std::vector<std::string>{"machine 1", "machine 2", "machine 3"}));
    EXPECT_EQ(c.choice, 2);
    theEngine.m_language = 1;
    theEngine.m_several_count = 0;
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    Ccombsel1 empty;
    empty.DoModal();
    EXPECT_TRUE(op.asked[1].choices.empty());
    theEngine.m_several_count = 1;
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    Ccombsel1 zh;
    zh.DoModal();
    EXPECT_EQ(op.asked[2].choices[0], " 1 号 机器");

    vorn::set_operator(nullptr);  // no operator: a prompt is cancelled
    Cpar2 d;
    EXPECT_EQ(d.DoModal(), IDCANCEL);
}

}  // namespace
