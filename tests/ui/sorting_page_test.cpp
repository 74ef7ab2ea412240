// The side panel's Sorting page in the real window: the typed sequence selecting the first
// pieces, the step buttons, the typed nesting gap with its range, and the click-sort and
// manual-nesting modes with the click sort's prompt confirmed and cancelled.
#include <QLabel>
#include <cstring>

#include "app/ui/sorting_page.h"
#include "commands/ui/param_form.h"
#include "side_page_fixture.h"

namespace {

// Drives the Sorting page's widgets as an operator would, then compares the engine's state, the
// page's fields, the recorded messages and the saved settings with what is expected. A test starts
// the application first, then shows the page, and loads a drawing where it needs pieces. The page
// and the tests share the global theEngine, so a test can set engine fields directly; the page
// shows such a change only after ShowCurrentPage. Selections are read back from the engine as
// piece indices.
class SortingPageTest : public SidePageTest {
protected:
    static std::vector<int> selected_pieces() {
        std::vector<int> out;
        for (int i = 0; i < theEngine.piece_count(); ++i)
            if (theEngine.m_pieces[i]->all_plines_selected()) out.push_back(i);
        return out;
    }
};

using PieceOrder = std::vector<int>;

TEST_F(SortingPageTest, TypedNumberSelectsTheFirstPiecesAndTheStepsMoveOn) {
    ASSERT_EQ(start(), 1);
    Cedit4& page = show_page<Cedit4>();
    drawing();
    // Cleared first, so the 1 expected below can only come from the typed number.
    theEngine.m_show_sequence = 0;
    type(page.m_seq_edit, "3");
    EXPECT_EQ(page.m_seq, 3);
    EXPECT_EQ(selected_pieces(), (PieceOrder{0, 1, 2}));
    EXPECT_EQ(theEngine.m_show_sequence, 1);
    struct Step {
        int button;
        PieceOrder selected;
        const char* shown;
    };
    // Each row starts from the state the row before left, so their order matters. The field counts
    // from one and the indices from zero: after "3", button 1066 selects piece 3 alone and shows
    // "4". 1065 steps back the same way, 1068 selects everything up to piece 4, and 1067 drops the
    // last of those, leaving 0 to 3 and "4".
    for (const Step& s : {Step{1066, {3}, "4"}, {1066, {4}, "5"}, {1065, {3}, "4"}, {1068, {0, 1, 2, 3, 4}, "5"},
                          {1067, {0, 1, 2, 3}, "4"}}) {
        SCOPED_TRACE(s.button);
        click(page.m_buttons.at(s.button));
        EXPECT_EQ(selected_pieces(), s.selected);
        EXPECT_EQ(page.m_seq_edit->text(), s.shown);
        EXPECT_TRUE(view_focused());
    }
    // Typing 0 selects nothing.
    type(page.m_seq_edit, "0");
    EXPECT_TRUE(selected_pieces().empty());
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(SortingPageTest, RefusedSequenceAndGapChangeNothing) {
    ASSERT_EQ(start(), 1);
    Cedit4& page = show_page<Cedit4>();
    drawing();
    type(page.m_seq_edit, "2");
    theEngine.m_nest_gap = 4;
    frame().m_side_panel->ShowCurrentPage();
    EXPECT_EQ(page.m_gap_edit->text(), "4");
    // Taken after the valid "2" and the gap of 4, so every refusal below is measured against that
    // state.
    const std::string doc = document_json(theEngine), bytes = settings_bytes();
    struct Case {
        bool sequence;
        const char* typed;
        const char* message;
    };
    // Both fields are tried above and below their range. The sequence gives one message for every
    // refusal, a fraction such as 2.5 included, while the gap has a separate message, without the
    // range, for text that is no number.
    for (const Case& c : {Case{true, "60000", "Please enter an integer between 0 and 50000."},
                          {true, "-1", "Please enter an integer between 0 and 50000."},
                          {true, "abc", "Please enter an integer between 0 and 50000."},
                          {true, "1e12", "Please enter an integer between 0 and 50000."},
                          {true, "2.5", "Please enter an integer between 0 and 50000."},
                          {false, "31", "Please enter a number between 0 and 30."},
                          {false, "-2", "Please enter a number between 0 and 30."},
                          {false, "1e12", "Please enter a number between 0 and 30."},
                          {false, "abc", "Please enter a number."}}) {
        SCOPED_TRACE(c.typed);
        // Checked once, when editing ends: one message, and the field shows its text from
        // before editing again.
        QLineEdit* edit = c.sequence ? page.m_seq_edit : page.m_gap_edit;
        const QString before = edit->text();
        // Emptied for each row, so the count of one below covers this row's message alone.
        msgs.shown.clear();
        type(edit, c.typed);
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown.back().text, c.message);
        EXPECT_EQ(edit->text(), before);
        // Both values are checked whichever field was typed in, so a refusal in one field cannot
        // disturb the other unnoticed.
        EXPECT_EQ(page.m_seq, 2);
        EXPECT_EQ(theEngine.m_nest_gap, 4);
        EXPECT_EQ(document_json(theEngine), doc);
    }
    EXPECT_EQ(settings_bytes(), bytes);
    // In the Chinese interface the refusal is Chinese.
    theEngine.m_language = 0;
    msgs.shown.clear();
    type(page.m_gap_edit, "31");
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "请输入一个介于 0 和 30 之间的数字。");
    theEngine.m_language = 2;
}

TEST_F(SortingPageTest, GapTakenWhenEditingEndsNotWhileTyping) {
    ASSERT_EQ(start(), 1);
    Cedit4& page = show_page<Cedit4>();
    theEngine.m_nest_gap = 4;
    // Saved before the snapshot, so the bytes have a known baseline and a later write of the new
    // gap would show as a difference.
    theEngine.save_params(0);
    const std::string bytes = settings_bytes();
    page.m_gap_edit->setFocus();
    // With the whole text selected, one Backspace empties the field instead of removing its last
    // character.
    page.m_gap_edit->selectAll();
    // Nothing is taken while typing, not even the numbers on the way.
    QTest::keyClick(page.m_gap_edit, Qt::Key_Backspace);
    QTest::keyClick(page.m_gap_edit, '.');
    QTest::keyClick(page.m_gap_edit, Qt::Key_Backspace);
    // The field now holds "2", a valid gap in itself, so an engine value still at 4 shows that
    // keystrokes are not taken one by one.
    QTest::keyClick(page.m_gap_edit, '2');
    EXPECT_EQ(theEngine.m_nest_gap, 4);
    QTest::keyClicks(page.m_gap_edit, ".5");
    EXPECT_EQ(theEngine.m_nest_gap, 4);
    QTest::keyClick(page.m_gap_edit, Qt::Key_Return);
    EXPECT_EQ(theEngine.m_nest_gap, 2.5);
    EXPECT_TRUE(msgs.shown.empty());
    // Return again with nothing typed takes nothing and says nothing.
    theEngine.m_nest_gap = 3;
    // The field still reads 2.5 while the engine holds 3. Taking the unchanged text again would
    // put 2.5 back, so the 3 must survive.
    QTest::keyClick(page.m_gap_edit, Qt::Key_Return);
    EXPECT_EQ(theEngine.m_nest_gap, 3);
    theEngine.m_nest_gap = 2.5;
    // Kept in memory only; the captions show the engine's gap again.
    EXPECT_EQ(settings_bytes(), bytes);
    theEngine.m_nest_gap = 7;
    frame().m_side_panel->ShowCurrentPage();
    EXPECT_EQ(page.m_gap_edit->text(), "7");
}

TEST_F(SortingPageTest, ClickSortAndNestingModes) {
    ASSERT_EQ(start(), 1);
    Cedit4& page = show_page<Cedit4>();
    Cengine& e = theEngine;
    struct Lang {
        int lang;
        const char* too_few;
        const char* prompt;
        const char* click_caption;
    };
    // Language 1 gives Chinese here, as 0 does in the refusal test above; 2 gives English.
    for (const Lang& l : {Lang{1, "样片太少,没法排序", "开始序号", "单击排序模式"},
                          {2, "have no graph to do", "start seq", "click sort"}}) {
        SCOPED_TRACE(l.lang);
        e.m_language = l.lang;
        frame().m_side_panel->ShowCurrentPage();
        EXPECT_EQ(page.m_buttons.at(1069)->text(), QString::fromUtf8(l.click_caption));
        EXPECT_EQ(page.m_buttons.at(1066)->text(), ">>");
        // One piece: the message only.
        e.new_document(nullptr);
        // A closed triangle: the fourth point repeats the first.
        Cpiece one(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}}, 1));
        e.add_piece(one);
        e.end_edit(1);
        msgs.shown.clear();
        click(page.m_buttons.at(1069));
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, l.too_few);
        EXPECT_EQ(e.m_edit_mode, 0);

        // Cancel: nothing changes.
        drawing();
        // The stored number counts from zero and the prompt from one, so 0 here is offered as "1".
        e.m_click_sort_next = 0;
        // Set to the opposite of what OK leaves, so a cancelled prompt that still ran the mode's
        // setup would be noticed.
        e.m_add_select = 1;
        e.save_params(0);
        const std::string bytes = settings_bytes();
        bool driven = false;
        // Must be armed before the click: the click does not return until the modal prompt closes,
        // and the timer fires inside the prompt's own event loop.
        when_shown<ParamForm>(&driven, [&l](ParamForm& f) {
            EXPECT_EQ(f.value_labels[0]->text(), QString::fromUtf8(l.prompt));
            EXPECT_EQ(f.value_edits[0]->text(), "1");
            // Typed before the cancel so that a leaked value would show, as a stored 4.
            f.value_edits[0]->setText("5");
            f.reject();
        });
        click(page.m_buttons.at(1069));
        EXPECT_TRUE(driven);
        EXPECT_EQ(e.m_edit_mode, 0);
        EXPECT_EQ(e.m_click_sort_next, 0);
        EXPECT_EQ(e.m_add_select, 1);
        EXPECT_EQ(settings_bytes(), bytes);

        // OK: the start less one, truncated, and the click-sort mode.
        driven = false;
        when_shown<ParamForm>(&driven, [](ParamForm& f) {
            // 3.9 less one is 2.9, stored as 2; rounding would give 3.
            f.value_edits[0]->setText("3.9");
            f.accept();
        });
        click(page.m_buttons.at(1069));
        EXPECT_TRUE(driven);
        EXPECT_TRUE(view_focused());
        EXPECT_EQ(e.m_edit_mode, 26);
        EXPECT_EQ(e.m_click_sort_next, 2);
        EXPECT_EQ(e.m_show_sequence, 1);
        EXPECT_EQ(e.m_inside_click_select, 1);
        // The cancelled run left this at 1, so the 0 comes from OK.
        EXPECT_EQ(e.m_add_select, 0);

        e.set_edit_mode(0);
        // This and the next line are preset to the opposite of what the nesting button sets, so
        // the checks on them cannot pass on leftovers from the click sort.
        e.m_drag_move = 0;
        e.m_add_select = 1;
        click(page.m_buttons.at(1070));
        EXPECT_TRUE(view_focused());
        EXPECT_EQ(e.m_edit_mode, 28);
        EXPECT_EQ(e.m_drag_move, 1);
        EXPECT_EQ(e.m_inside_click_select, 1);
        EXPECT_EQ(e.m_add_select, 0);
        // The next language's one-piece step expects mode 0.
        e.set_edit_mode(0);
    }
}

}  // namespace
