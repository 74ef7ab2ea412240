// The side panel's Optimize and Milling pages in the real window: every button runs what its
// menu entry runs and hands the focus back to the view; the execute lists by language, the
// stored choice, the chains and the notches-to-I button with its prompt confirmed, cancelled
// and switched off.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include "app/ui/milling_page.h"
#include "app/ui/optimize_page.h"
#include "app/ui/sorting_page.h"
#include "commands/ui/param_form.h"
#include "settings/pen_dialogs.h"
#include "side_page_fixture.h"

namespace {

// Runs each page button and the matching command from the same drawing under a scripted operator,
// then compares the traces: document, edit mode and prompts shown. The execute buttons take their
// entry from a stored engine field, so the tests set that field, click, and compare with the
// single command or the chain of steps the entry stands for. Helpers install a local operator and
// put the frame back as operator before they return. Since the engine and its settings file are
// shared by all runs, the drawing, and where needed the file, is restored between the two sides of
// a comparison.
class OptimizePageTest : public SidePageTest {
protected:
    // Every prompt confirmed as shown.
    void confirm_all(vorn::ScriptedOperator& op) {
        // Messages from earlier runs are dropped too, so what msgs.shown holds afterwards comes
        // from this run.
        msgs.shown.clear();
        op.prompts.assign(40, [](vorn::ParamDialog&) { return 1; });
        op.offsets.assign(4, [](vorn::OffsetDialog&) { return 1; });  // offset in and out
        op.pen_offsets.assign(2, [](CoffsetspDlg&) { return 1; });     // offset by pen
        // The operator is installed by address: the caller must install another one before op goes
        // out of scope.
        vorn::set_operator(&op);
    }
    // What a click of the button does and what the menu command does, each from the drawing.
    void expect_same_as_menu(QPushButton* b, int menu_id) {
        SCOPED_TRACE(menu_id);
        drawing();
        // Kept so that the menu run and the cancelled run can start from the same settings file as
        // the click, whose confirmed prompts may have saved to it.
        const std::string bytes = settings_bytes();
        vorn::ScriptedOperator op;
        confirm_all(op);
        const Trace before = trace(op);
        click(b);
        EXPECT_TRUE(view_focused());
        const Trace by_button = trace(op);
        const std::string bytes_by_button = settings_bytes();

        drawing();
        // Without this the menu run would start from whatever the button run saved, and equal
        // bytes at the end would prove little.
        vorn::write_file_atomic(theEngine.m_exe_dir + "xparam.dat", bytes);
        vorn::ScriptedOperator menu_op;
        confirm_all(menu_op);
        // The result tells whether the command did anything at all; if it is false, the button too
        // must leave the document alone and ask nothing.
        const bool built = frame().m_doc->OnCommand(menu_id);
        const Trace by_menu = trace(menu_op);
        vorn::set_operator(&frame());
        EXPECT_EQ(by_button.doc, by_menu.doc);
        EXPECT_EQ(by_button.mode, by_menu.mode);
        EXPECT_EQ(by_button.prompt_captions, by_menu.prompt_captions);
        EXPECT_EQ(by_button.prompts, by_menu.prompts);
        EXPECT_EQ(bytes_by_button, settings_bytes());
        // Each command finds something to do on the drawing, or at least asks.
        if (built) EXPECT_FALSE(by_button == before && op.offsets_shown.empty());
        else EXPECT_TRUE(by_button.doc == before.doc && by_button.prompts == 0);
        // With no prompt there is nothing to cancel.
        if (by_button.prompts == 0) return;

        // Its first prompt cancelled: the drawing, the mode and the settings file as they were.
        drawing();
        vorn::write_file_atomic(theEngine.m_exe_dir + "xparam.dat", bytes);
        // No answers are queued here, which makes the first prompt count as cancelled.
        vorn::ScriptedOperator cancel_op;
        vorn::set_operator(&cancel_op);
        click(b);
        vorn::set_operator(&frame());
        EXPECT_TRUE(view_focused());
        // Compared with the trace taken before the first click: drawing() gives the same document
        // each time, so that one still serves.
        EXPECT_EQ(document_json(theEngine), before.doc);
        EXPECT_EQ(theEngine.m_edit_mode, before.mode);
        EXPECT_EQ(settings_bytes(), bytes);
    }
    // The captions of the prompts a run of the execute entry shows, and the drawing after it.
    Trace run_execute(Cedit2& page, int value, int button = 1064) {
        drawing();
        vorn::ScriptedOperator op;
        confirm_all(op);
        (button == 1064 ? theEngine.m_tool_type1 : theEngine.m_tool_type2) = value;
        // Only the stored field was set, not the list's row, so values the list does not offer,
        // such as 999, can be run as well.
        click(page.m_buttons.at(button));
        EXPECT_TRUE(view_focused());
        // The trace is read before op is replaced and destroyed; the returned Trace outlives both.
        Trace t = trace(op);
        vorn::set_operator(&frame());
        return t;
    }
    // The same prompts and drawing from the commands run one after the other.
    Trace run_commands(const std::function<void(CvornDoc&)>& steps) {
        // Starts from the same drawing and the same queued answers as run_execute(), so the two
        // traces can be compared as a whole.
        drawing();
        vorn::ScriptedOperator op;
        confirm_all(op);
        steps(*frame().m_doc);
        Trace t = trace(op);
        vorn::set_operator(&frame());
        return t;
    }
};

// Button ids are unique only within a page: 1060 runs 33038 on the Cedit2 page but 32777 on the
// Cedit4 page, so each id is looked up in its own page's m_buttons.
struct ButtonCase {
    int button, menu_id;
};

TEST_F(OptimizePageTest, EveryButtonRunsItsMenuCommandAndFocusesTheView) {
    ASSERT_EQ(start(), 1);
    Cedit2& optimize = show_page<Cedit2>();
    for (ButtonCase c : {ButtonCase{1054, 32814}, {1055, 32771}, {1058, 33035}, {1061, 33114}, {1062, 32987},
                         {1065, 32810}, {1057, 33183}, {1059, 33036}, {1060, 33038}, {1063, 33042}})
        expect_same_as_menu(optimize.m_buttons.at(c.button), c.menu_id);
    Cedit3& milling = show_page<Cedit3>();
    for (ButtonCase c : {ButtonCase{1001, 32790}, {1000, 32789}, {1002, 32791}, {1003, 32785}, {1004, 32891},
                         {1009, 32783}, {1010, 32784}, {1012, 33484}, {1005, 32781}, {1006, 32782}, {1007, 32893},
                         {1008, 32897}, {1011, 33322}, {1014, 33522}, {1013, 33452}})
        expect_same_as_menu(milling.m_buttons.at(c.button), c.menu_id);
    Cedit4& sorting = show_page<Cedit4>();
    for (ButtonCase c : {ButtonCase{1060, 32777}, {1061, 32778}, {1062, 32779}, {1063, 32780}, {1064, 33209},
                         {1069, 33517}, {1070, 33518}})
        expect_same_as_menu(sorting.m_buttons.at(c.button), c.menu_id);
}

TEST_F(OptimizePageTest, ExecuteListsAndCaptionsFollowTheLanguage) {
    ASSERT_EQ(start(), 1);
    home_file("lang.ini", "");
    Cedit2& page = show_page<Cedit2>();
    struct Case {
        int lang;
        int entries;
        const char* first;
        const char* last;
        const char* execute1;
        const char* execute2;
        const char* notch;
    };
    // Languages 0 and 1 expect the same Chinese texts. Languages 2 and 3 share the English list,
    // one entry shorter, and differ only in the captions of the execute buttons.
    for (const Case& c : {Case{0, 32, "空", "删除长线条+V剪口变I", "执行 1", "执行 2", "剪口T/U/V-->I"},
                          Case{1, 32, "空", "删除长线条+V剪口变I", "执行 1", "执行 2", "剪口T/U/V-->I"},
                          Case{2, 31, "null", "reverse cut 2", "execute 1", "execute 2", "T/U/V-->I"},
                          Case{3, 31, "null", "reverse cut 2", "execute", "execute2", "T/U/V-->I"}}) {
        SCOPED_TRACE(c.lang);
        theEngine.m_language = c.lang;
        theEngine.m_tool_type1 = 31;
        theEngine.m_tool_type2 = 4;
        // The engine fields were changed directly, so the page has to be shown again to pick up
        // the language and the stored choices.
        frame().m_side_panel->ShowCurrentPage();
        for (QComboBox* l : {page.m_list1, page.m_list2}) {
            ASSERT_EQ(l->count(), c.entries);
            EXPECT_EQ(l->itemText(0), QString::fromUtf8(c.first));
            EXPECT_EQ(l->itemText(l->count() - 1), QString::fromUtf8(c.last));
        }
        // A stored 31 has a Chinese entry only; without one the list shows no choice.
        EXPECT_EQ(page.m_list1->currentIndex(), c.entries == 32 ? 31 : -1);
        // Entry 4 exists in both list lengths, so here the choice shows in each language.
        EXPECT_EQ(page.m_list2->currentIndex(), 4);
        EXPECT_EQ(page.m_buttons.at(1064)->text(), QString::fromUtf8(c.execute1));
        EXPECT_EQ(page.m_buttons.at(1066)->text(), QString::fromUtf8(c.execute2));
        EXPECT_EQ(page.m_buttons.at(1056)->text(), QString::fromUtf8(c.notch));
        EXPECT_EQ(page.m_buttons.at(1054)->text(), QString::fromUtf8(c.lang < 2 ? "贴近坐标轴" : "close to axis"));
        // Every caption reads whole on its button.
        for (auto& [id, b] : page.m_buttons)
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 4) << id;
        // Showing no choice for 31 must not write -1 or another index back to the stored value.
        EXPECT_EQ(theEngine.m_tool_type1, 31);
    }
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(OptimizePageTest, ChoosingAnEntrySavesOnlyItsOwnField) {
    ASSERT_EQ(start(), 1);
    Cedit2& page = show_page<Cedit2>();
    for (int which : {1, 2}) {
        SCOPED_TRACE(which);
        // A reference to the engine's own field: assigning to it sets the engine, and reading it
        // after the key press shows what the list stored.
        int& stored = which == 1 ? theEngine.m_tool_type1 : theEngine.m_tool_type2;
        stored = 5;
        frame().m_side_panel->ShowCurrentPage();
        theEngine.save_params(0);
        const std::string before = settings_bytes();
        QComboBox* list = which == 1 ? page.m_list1 : page.m_list2;
        list->setFocus();
        // A real key press moves the row from 5 to 6 the way a user would, so the list's own
        // handling stores and saves the choice.
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(stored, 6);
        EXPECT_EQ(which == 1 ? page.m_execute1 : page.m_execute2, 6);
        const std::string after = settings_bytes();
        EXPECT_NE(after, before);
        // Putting back this one field and saving must give the old file byte for byte; had the
        // choice changed another saved field, the bytes would still differ.
        stored = 5;
        theEngine.save_params(0);
        EXPECT_EQ(settings_bytes(), before);
    }
}

TEST_F(OptimizePageTest, ExecuteRunsItsEntry) {
    ASSERT_EQ(start(), 1);
    Cedit2& page = show_page<Cedit2>();
    // One command each, as their menu entries run them.
    struct Single {
        int value, menu_id;
    };
    drawing();
    // The document before any command, used below to tell a command that worked from one that did
    // nothing.
    const std::string untouched = document_json(theEngine);
    for (Single s : {Single{1, 33328}, {2, 33044}, {3, 33333}, {4, 33232}, {5, 33058}, {6, 33059}, {7, 33183},
                     {8, 33344}, {9, 33360}, {10, 33362}, {11, 33367}, {13, 33384}, {14, 33391}, {16, 33417},
                     {17, 33443}, {19, 33156}, {21, 33448}, {22, 33455}, {23, 33162}, {24, 33040}, {27, 33458},
                     {28, 32893}, {30, 33497}}) {
        SCOPED_TRACE(s.value);
        // The two buttons read different fields, 1064 m_tool_type1 and 1066 m_tool_type2, but must
        // run the same command for the same value.
        for (int button : {1064, 1066}) {
            const Trace by_page = run_execute(page, s.value, button);
            const Trace by_menu = run_commands([&s](CvornDoc& d) { d.OnCommand(s.menu_id); });
            EXPECT_EQ(by_page, by_menu);
            // Two runs that both did nothing would also be equal, so the entry must have asked
            // something or changed the drawing.
            EXPECT_TRUE(by_page.prompts > 0 || by_page.doc != untouched);
        }
    }
}

TEST_F(OptimizePageTest, ChainsRunTheirStepsInOrder) {
    ASSERT_EQ(start(), 1);
    Cedit2& page = show_page<Cedit2>();
    Cengine& e = theEngine;
    // Fixes the distance that the steps of entry 20 pass to del_repeat_plines().
    e.m_overlap_dist = 0.1;
    struct Chain {
        int value;
        std::function<void(CvornDoc&)> steps;
    };
    const Chain chains[] = {
        {12,
         [&e](CvornDoc& d) {
             e.clear_selection();
             e.m_refine_select = 0;
             d.OnSelectInnerLine();
             // Acts on the selection, so the clearing and OnSelectInnerLine() must come first.
             e.set_pen_selected(1, 0);
             e.end_edit(1);
         }},
        {20,
         [&e](CvornDoc& d) {
             d.OnBreakAtUpAll();
             e.break_at_pen_up(0);
             // Everything is selected before duplicates are deleted; the gaps are linked and
             // closed only after that, both with 0.03.
             e.select_all();
             e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
             e.link_gaps_all(0.03, 3.1415926535898, 0, 0);
             e.close_small_gaps(0.03);
             e.end_edit(1);
         }},
        {25,
         [&e](CvornDoc& d) {
             d.OnNotchIToV();
             // The old selection is cleared first, since delete_selected() would otherwise also
             // remove lines that select_isolated() did not pick by the notch lengths.
             e.clear_selection();
             e.select_isolated(1, e.m_notch_max_len, e.m_notch_min_len);
             e.delete_selected();
             e.select_all();
             d.OnCommand(32790);
             // The angle is halved for OnResizeVNotch() only and doubled right after: a stored 30
             // is 15 during that step and 30 again for the next ones.
             e.m_notch_max_angle /= 2;
             d.OnResizeVNotch();
             e.m_notch_max_angle *= 2;
             d.OnBreakAtUpAll();
             d.OnMoveINotch();
             d.OnDoForwardCut();
         }},
        {26,
         [&e](CvornDoc& d) {
             // Like entry 25 but starting from T notches, without the halved angle and without
             // OnBreakAtUpAll().
             d.OnNotchTToV();
             e.clear_selection();
             e.select_isolated(1, e.m_notch_max_len, e.m_notch_min_len);
             e.delete_selected();
             e.select_all();
             d.OnCommand(32790);
             d.OnResizeVNotch();
             d.OnMoveINotch();
             d.OnDoForwardCut();
         }},
        {31,
         [](CvornDoc& d) {
             d.OnSelectLongLength();
             d.OnNotchVToI();
         }},
    };
    // In language 2 the list has no entry 31, yet a stored 31 must still run its chain.
    for (int lang : {1, 2}) {
        e.m_language = lang;
        frame().m_side_panel->ShowCurrentPage();
        for (const Chain& c : chains) {
            SCOPED_TRACE(c.value);
            const double angle = e.m_notch_max_angle;
            const Trace by_page = run_execute(page, c.value);
            // An exact comparison works here, because halving and doubling a double of ordinary
            // size does not round.
            EXPECT_EQ(e.m_notch_max_angle, angle);
            EXPECT_EQ(by_page, run_commands(c.steps));
            // Rules out a match between two runs that both stopped before the first prompt.
            EXPECT_GT(by_page.prompts, 0u);
        }
    }
}

TEST_F(OptimizePageTest, InsertCurvePointsLeavesTheAfterOpenStepOn) {
    ASSERT_EQ(start(), 1);
    Cedit2& page = show_page<Cedit2>();
    // Cleared first, so that the 1 found after the click must come from it.
    theEngine.m_after_open_curve_points = 0;
    const std::string bytes = settings_bytes();
    const Trace by_page = run_execute(page, 18);
    EXPECT_EQ(theEngine.m_after_open_curve_points, 1);
    EXPECT_EQ(by_page, run_commands([](CvornDoc& d) { d.OnCommand(33430); }));
    // The switch lives in memory only.
    EXPECT_EQ(settings_bytes(), bytes);
}

TEST_F(OptimizePageTest, NullAndUnknownValuesRunNothing) {
    ASSERT_EQ(start(), 1);
    Cedit2& page = show_page<Cedit2>();
    struct Case {
        int lang, value;
        const char* message;  // nullptr: nothing shown
    };
    // Value 0 is the list's "null" entry and answers with a message in the chosen language. 32,
    // 999 and -1 lie outside the longest list, 0 to 31, and must be ignored silently.
    for (Case c : {Case{1, 0, "请选择一项功能来执行"}, {2, 0, "null"}, {3, 0, "null"}, {1, 32, nullptr}, {2, 999, nullptr},
                   {2, -1, nullptr}}) {
        SCOPED_TRACE(c.value);
        theEngine.m_language = c.lang;
        msgs.shown.clear();
        drawing();
        const std::string before = document_json(theEngine);
        const Trace t = run_execute(page, c.value);
        EXPECT_EQ(t.doc, before);
        EXPECT_EQ(t.prompts, 0u);
        if (c.message) {
            // Asserted rather than expected, as the next line reads the first element.
            ASSERT_EQ(msgs.shown.size(), 1u);
            EXPECT_EQ(msgs.shown[0].text, c.message);
        } else {
            EXPECT_TRUE(msgs.shown.empty());
        }
    }
}

TEST_F(OptimizePageTest, NotchesToIWithAndWithoutThePrompt) {
    ASSERT_EQ(start(), 1);
    Cedit2& page = show_page<Cedit2>();
    Cengine& e = theEngine;
    // Builds the wanted document by direct engine calls: T, then U, then V, each kind of notch
    // parted before it is turned into I. It replaces the current drawing and uses the settings in
    // force at the time of the call, so callers draw again before clicking and choose when to call
    // it.
    auto expected = [&e](bool t, bool u) {
        drawing();
        if (t) e.part_t_notch(5), e.notch_t_to_i(0);
        if (u) e.part_u_notch(5), e.notch_u_to_i();
        e.part_v_notch(5);
        e.v_notch_to_i(0);
        e.end_edit(800);
        return document_json(e);
    };
    // Switched off: V notches only, with the stored settings, and nothing asked.
    e.m_language = 2;
    const std::string v_only = expected(false, false);
    drawing();
    // Changed after expected() and drawing() have run, just before the click that has to work
    // without a prompt.
    e.m_param_prompt = 0;
    const std::string before = document_json(e);
    click(page.m_buttons.at(1056));
    EXPECT_TRUE(view_focused());
    EXPECT_EQ(document_json(e), v_only);
    // Makes sure that the V step really changes this drawing, so the equality above is not between
    // two untouched documents.
    EXPECT_NE(v_only, before);

    struct Case {
        int lang;
        const char* first_caption;
        const char* t_caption;
    };
    // Language 3 has Chinese captions in this prompt, although its execute lists are English.
    for (Case c : {Case{2, "max dist", "do T"}, {3, "剪口最大长度", "处理T剪口"}, {1, "剪口最大长度", "处理T剪口"}}) {
        SCOPED_TRACE(c.lang);
        e.m_language = c.lang;
        e.m_notch_max_len = 12;
        e.m_i_notch_sp = 2;
        e.m_notch_include_sp1 = 1;
        // The round before ends with 13 and an unticked box, in the engine and in the file.
        // Resetting the fields and saving gives both the same starting values.
        e.save_params(0);
        // Cancel: the drawing and the settings file as they were.
        drawing();
        const std::string doc = document_json(e), bytes = settings_bytes();
        bool driven = false;
        when_shown<ParamForm>(&driven, [&c](ParamForm& f) {
            EXPECT_EQ(f.value_labels[0]->text(), QString::fromUtf8(c.first_caption));
            EXPECT_EQ(f.check_boxes[0]->text(), QString::fromUtf8(c.t_caption));
            EXPECT_EQ(f.value_edits[0]->text(), "12");
            EXPECT_FALSE(f.check_boxes[0]->isChecked());
            EXPECT_TRUE(f.check_boxes[2]->isChecked());
            // A changed value is typed before cancelling, to show that it reaches neither the
            // engine nor the file.
            f.value_edits[0]->setText("20");
            f.reject();
        });
        click(page.m_buttons.at(1056));
        EXPECT_TRUE(driven);
        EXPECT_TRUE(view_focused());
        EXPECT_EQ(document_json(e), doc);
        EXPECT_EQ(settings_bytes(), bytes);
        EXPECT_EQ(e.m_notch_max_len, 12);

        // OK unchanged: nothing saved, V notches done.
        const std::string same = expected(false, false);
        // expected() has left converted notches in the engine, so the click needs a fresh drawing.
        drawing();
        driven = false;
        when_shown<ParamForm>(&driven, [](ParamForm& f) { f.accept(); });
        click(page.m_buttons.at(1056));
        EXPECT_TRUE(driven);
        EXPECT_EQ(document_json(e), same);
        EXPECT_EQ(settings_bytes(), bytes);

        // T and U ticked and a length changed: all five stored and saved, SP truncated.
        drawing();
        driven = false;
        when_shown<ParamForm>(&driven, [](ParamForm& f) {
            f.value_edits[0]->setText("13");
            // 3.7 tells truncation from rounding: the stored integer must be 3, where rounding
            // would give 4.
            f.value_edits[4]->setText("3.7");
            f.check_boxes[0]->setChecked(true);
            f.check_boxes[1]->setChecked(true);
            f.check_boxes[2]->setChecked(false);
            f.accept();
        });
        click(page.m_buttons.at(1056));
        EXPECT_TRUE(driven);
        EXPECT_EQ(e.m_notch_max_len, 13);
        EXPECT_EQ(e.m_i_notch_sp, 3);
        EXPECT_EQ(e.m_notch_include_sp1, 0);
        EXPECT_NE(settings_bytes(), bytes);
        // Saved before expected() is called, since that redraws. The call has to come after the
        // click, so that it works with the newly stored 13 and 3.
        const std::string got = document_json(e);
        EXPECT_EQ(got, expected(true, true));
        e.m_i_notch_sp = 2;
    }
}

}  // namespace
