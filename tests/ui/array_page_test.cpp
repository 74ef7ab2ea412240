// The side panel's Array-copy page in the real window: the count buttons entering array-copy
// mode, the steppers' guards, the separate-gap switches, the turn kinds, the step's floor, the
// typed counts, and the automatic searches with their prompts confirmed and cancelled.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <cstring>

#include "app/ui/array_page.h"
#include "commands/ui/param_form.h"
#include "platform/text.h"
#include "side_page_fixture.h"

namespace {

// The tests share one order: start() opens the window, cell() sets up the drawing, and page()
// shows the page on its first use. After that they drive the page's widgets and compare them with
// the engine's array fields.
class ArrayPageTest : public SidePageTest {
protected:
    // One 40 x 30 rectangle, selected, in select mode.
    static void cell() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        // The fifth point repeats the first, which closes the outline.
        Cpiece p(make_pline({{0, 0, 0}, {40, 0, 0}, {40, 30, 0}, {0, 30, 0}, {0, 0, 0}}, 1));
        p.select(1);
        e.add_piece(p);
        e.end_edit(1);
        e.reset_undo();
        // Set directly, so each test begins in mode 0, from which the array page may enter its own
        // mode 7.
        e.m_edit_mode = 0;
    }
    Cedit6& page() {
        // Shown on the first call only; later calls return the same page without touching the
        // panel.
        if (!m_page) m_page = &show_page<Cedit6>();
        return *m_page;
    }
    // Columns and rows raised to n each with their "+" buttons.
    void grow(int cols, int rows) {
        // Counting starts at 1 because the single cell is already one column and one row: grow(3,
        // 2) clicks the column button twice and the row button once.
        for (int i = 1; i < cols; ++i) click(page().m_rows[0].count_plus);
        for (int i = 1; i < rows; ++i) click(page().m_rows[1].count_plus);
    }
    // Null until page() has run.
    Cedit6* m_page = nullptr;
};

// One click takes the drawing from select mode into array mode and adds the second column at once.
// The second half checks that the same click from a foreign mode leaves the drawing alone.
TEST_F(ArrayPageTest, PlusEntersArrayModeAndMinusStopsAtOne) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    cell();
    click(page().m_rows[0].count_plus);
    EXPECT_TRUE(view_focused());
    EXPECT_EQ(e.m_edit_mode, 7);
    EXPECT_EQ(e.m_array_cols, 2);
    EXPECT_EQ(e.piece_count(), 2);
    EXPECT_EQ(page().m_rows[0].count->text(), "2");
    // The field must read back as exactly the engine's number, so the pitch may not be rounded for
    // display.
    EXPECT_EQ(page().m_rows[0].pitch->text().toDouble(), e.m_array_pitch_x);
    EXPECT_GT(e.m_array_pitch_x, 0);
    click(page().m_rows[1].count_plus);
    EXPECT_EQ(e.m_array_rows, 2);
    // The original counts as a piece: 2 columns by 2 rows are 4.
    EXPECT_EQ(e.piece_count(), 4);
    click(page().m_rows[1].count_minus);
    // The first click took the rows from 2 to 1; this one meets the floor and must change nothing.
    click(page().m_rows[1].count_minus);
    EXPECT_EQ(e.m_array_rows, 1);
    EXPECT_EQ(page().m_rows[1].count->text(), "1");
    EXPECT_EQ(e.piece_count(), 2);
    EXPECT_TRUE(msgs.shown.empty());

    // Refused from another mode: the engine's message and nothing else.
    e.set_edit_mode(0);
    cell();
    // Stands for a mode that is neither select (0) nor array copy (7).
    e.m_edit_mode = 5;
    // The whole document as text, so that a change anywhere in it shows up in the comparison.
    const std::string doc = document_json(e);
    click(page().m_rows[0].count_plus);
    ASSERT_EQ(msgs.shown.size(), 1u);
    EXPECT_EQ(msgs.shown[0].text, "please return select mode");
    EXPECT_EQ(document_json(e), doc);
    EXPECT_EQ(e.m_edit_mode, 5);
}

// Goes through the guards in turn: array mode off, then on with a single row, then on with two
// columns, where the column steppers finally act.
TEST_F(ArrayPageTest, SteppersActOnlyInArrayModeWithMoreThanOneAlongTheAxis) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    cell();
    // The column row's shift field drives m_array_shift_y and the other row's m_array_shift_x:
    // columns are shifted across their own direction, and so are rows.
    Cedit6::Row& cols = page().m_rows[0];
    // Mode off: nothing.
    const std::string doc = document_json(e);
    for (QPushButton* b : {cols.gap0_plus, cols.shift_plus, page().m_rows[1].gap0_plus}) click(b);
    EXPECT_EQ(e.m_array_gap_col_even, 0);
    EXPECT_EQ(e.m_array_shift_y, 0);
    EXPECT_EQ(document_json(e), doc);
    // Rows at one: the row steppers still do nothing in the mode.
    grow(2, 1);
    // Two columns put the engine in array mode, so only the row count of 1 can hold these two
    // back.
    click(page().m_rows[1].gap0_plus);
    click(page().m_rows[1].shift_plus);
    EXPECT_EQ(e.m_array_gap_row_even, 0);
    EXPECT_EQ(e.m_array_shift_x, 0);

    // Separate switch off: gap 0 carries gap 1 along.
    EXPECT_FALSE(cols.gap1->isEnabled());
    // The step is 1 by default, so one click moves the gap from 0 to 1.
    click(cols.gap0_plus);
    EXPECT_EQ(e.m_array_gap_col_even, 1);
    EXPECT_EQ(e.m_array_gap_col_odd, 1);
    EXPECT_EQ(cols.gap1->text(), "1");
    click(cols.shift_minus);
    // A shift may go below zero: 0 - 1 = -1.
    EXPECT_EQ(e.m_array_shift_y, -1);
    // On: gap 1 keeps its value and its controls take input.
    cols.separate->click();
    qt_app().processEvents();
    EXPECT_EQ(e.m_array_separate_col_gaps, 1);
    EXPECT_TRUE(cols.gap1->isEnabled() && cols.gap1_plus->isEnabled());
    click(cols.gap0_plus);
    // Gap 0 goes from 1 to 2 alone; with the switch off, gap 1 would have followed.
    EXPECT_EQ(e.m_array_gap_col_even, 2);
    EXPECT_EQ(e.m_array_gap_col_odd, 1);
    click(cols.gap1_plus);
    EXPECT_EQ(e.m_array_gap_col_odd, 2);
    // Typed gap 0 with the switch off copies itself into gap 1.
    cols.separate->click();
    qt_app().processEvents();
    EXPECT_FALSE(cols.gap1->isEnabled());
    // Both gaps stood at 2 here, so the 7 in gap 1 can only come from the copy.
    type(cols.gap0, "7");
    EXPECT_EQ(cols.gap1->text(), "7");
    EXPECT_EQ(e.m_array_gap_col_even, 7);
    EXPECT_EQ(e.m_array_gap_col_odd, 7);
    type(cols.shift, "3");
    EXPECT_EQ(e.m_array_shift_y, 3);
    EXPECT_TRUE(msgs.shown.empty());
}

TEST_F(ArrayPageTest, StepTimesTenAndATenthNeverBelowAHundredth) {
    ASSERT_EQ(start(), 1);
    cell();
    Cedit6& p = page();
    EXPECT_EQ(p.m_step_edit->text(), "1");
    click(p.m_step_plus);
    EXPECT_EQ(p.m_step, 10);
    // From 10 three clicks reach 1, 0.1 and 0.01; the other three must stay at the floor.
    for (int i = 0; i < 6; ++i) click(p.m_step_minus);
    EXPECT_DOUBLE_EQ(p.m_step, 0.01);
    EXPECT_EQ(p.m_step_edit->text(), "0.01");
    // A typed step below the floor ends at 0.01 as well.
    type(p.m_step_edit, "0.001");
    EXPECT_DOUBLE_EQ(p.m_step, 0.01);
    type(p.m_step_edit, "0.5");
    EXPECT_DOUBLE_EQ(p.m_step, 0.5);
    grow(2, 1);
    click(p.m_rows[0].gap0_plus);
    // Shows that the steppers use the typed step: one click from 0 gives 0.5.
    EXPECT_DOUBLE_EQ(theEngine.m_array_gap_col_even, 0.5);
}

// The list index is the engine's value: 0 for "0", 1 for "180", 2 for "X", 3 for "Y". Choosing a
// mirror (2 or 3) on one axis sets a mirror on the other back to 0, while 180 leaves it standing.
TEST_F(ArrayPageTest, TurnKindsNeverMirrorBothAxes) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    cell();
    grow(2, 2);
    Cedit6& p = page();
    auto choose = [](QComboBox* list, int index) {
        list->setFocus();
        list->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
        // emitted by hand.
        emit list->activated(index);
        qt_app().processEvents();
    };
    choose(p.m_rows[1].kind, 3);  // rows "Y"
    EXPECT_EQ(e.m_array_mirror_rows, 3);
    choose(p.m_rows[0].kind, 2);  // columns "X": the rows back to "0"
    EXPECT_EQ(e.m_array_mirror_cols, 2);
    EXPECT_EQ(e.m_array_mirror_rows, 0);
    EXPECT_EQ(p.m_rows[1].kind->currentIndex(), 0);
    // The same rule the other way round: the rows' mirror takes away the columns' one.
    choose(p.m_rows[1].kind, 3);
    EXPECT_EQ(e.m_array_mirror_cols, 0);
    choose(p.m_rows[0].kind, 1);  // "180" keeps the rows' mirror
    EXPECT_EQ(e.m_array_mirror_cols, 1);
    EXPECT_EQ(e.m_array_mirror_rows, 3);
    // Out of the mode (which clears the kinds): the list goes back to the drawing's kind.
    e.set_edit_mode(0);
    choose(p.m_rows[0].kind, 2);
    EXPECT_EQ(e.m_array_mirror_cols, 0);
    // The engine took no kind, so the list may not go on showing the refused one.
    EXPECT_EQ(p.m_rows[0].kind->currentIndex(), 0);
}

// A typed count is taken key by key: too small a number is raised to 1 without entering array
// mode, a good one builds the array at once, and text that is no int brings a message and leaves
// the array as it was.
TEST_F(ArrayPageTest, TypedCounts) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    cell();
    Cedit6::Row& cols = page().m_rows[0];
    type(cols.count, "0");
    EXPECT_EQ(cols.count->text(), "1");
    // A count of 1 is no array, so the mode stays at select.
    EXPECT_EQ(e.m_edit_mode, 0);
    type(cols.count, "3");
    EXPECT_EQ(e.m_edit_mode, 7);
    EXPECT_EQ(e.m_array_cols, 3);
    EXPECT_EQ(e.piece_count(), 3);
    const std::string doc = document_json(e);
    // One entry is no number at all, the other is above 2147483647, the largest int.
    for (const char* bad : {"x", "9999999999"}) {
        // All but the last key written as the program writes, the last one typed.
        cols.count->setFocus();
        // Leaves an empty field for "x" and 999999999 for the long one, which still fits an int;
        // only the key typed next makes the entry bad.
        cols.count->setText(QString(bad).chopped(1));
        // Cleared after setText, so that the message found below belongs to the typed key.
        msgs.shown.clear();
        QTest::keyClick(cols.count, bad[std::strlen(bad) - 1]);
        ASSERT_FALSE(msgs.shown.empty()) << bad;
        EXPECT_EQ(msgs.shown.back().text, "Please enter an integer between -2147483648 and 2147483647.");
        EXPECT_EQ(e.m_array_cols, 3);
        EXPECT_EQ(document_json(e), doc);
    }
}

// Switches the language with the page already open and checks that the captions follow and still
// fit their widgets.
TEST_F(ArrayPageTest, CaptionsByLanguage) {
    ASSERT_EQ(start(), 1);
    struct Case {
        int lang;
        const char* auto_col;
        const char* mirror_kind;
        const char* step_label;
    };
    for (const Case& c : {Case{1, "自动列间距", "X镜像", "加减间距的步长"}, {2, "auto dist", "X", "step"},
                          {3, "auto dist", "X", "step"}}) {
        theEngine.m_language = c.lang;
        // Showing the page again is what brings the new language into its captions.
        frame().m_side_panel->ShowCurrentPage();
        EXPECT_EQ(page().m_rows[0].auto_gap->text(), QString::fromUtf8(c.auto_col));
        EXPECT_EQ(page().m_rows[0].kind->itemText(2), QString::fromUtf8(c.mirror_kind));
        EXPECT_EQ(page().m_labels[5]->text(), QString::fromUtf8(c.step_label));
        // Each caption must fit its button with 2 pixels to spare, or it would be cut off in that
        // language.
        for (QPushButton* b : page().findChildren<QPushButton*>())
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 2) << b->text().toStdString();
        for (QLabel* l : page().findChildren<QLabel*>())
            EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width()) << l->text().toStdString();
    }
}

// Each of the six searches asks through a ParamForm first. The answers are altered and the form is
// then rejected, after which the drawing, the settings file and the engine's stored answers must
// be as before.
TEST_F(ArrayPageTest, AutomaticSearchesCancelledChangeNothing) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    cell();
    grow(2, 2);
    // Written first, so that the file already holds the present settings; a later write of changed
    // values would then alter its bytes.
    e.save_params(0);
    const std::string doc = document_json(e), bytes = settings_bytes();
    const double weight = e.m_array_gap_weight;
    const int clear_rows = e.m_array_clear_rows_first;
    std::vector<QPushButton*> buttons = {page().m_rows[0].auto_gap, page().m_rows[1].auto_gap, page().m_rows[0].stagger,
                                         page().m_rows[1].stagger, page().m_auto_mirror, page().m_auto_fill};
    for (QPushButton* b : buttons) {
        SCOPED_TRACE(b->text().toStdString());
        bool driven = false;
        // Set up before the click, since the click is what opens the form. driven stays false if
        // no form appears, which keeps the test from passing without having cancelled anything.
        when_shown<ParamForm>(&driven, [](ParamForm& f) {
            // Every value and every check box is changed, so an answer stored in spite of the
            // cancel would differ from the old one.
            for (QLineEdit* v : f.value_edits) v->setText("5");
            for (QCheckBox* c : f.check_boxes) c->setChecked(!c->isChecked());
            f.reject();
        });
        click(b);
        EXPECT_TRUE(driven);
        EXPECT_TRUE(view_focused());
        EXPECT_EQ(document_json(e), doc);
        EXPECT_EQ(settings_bytes(), bytes);
        EXPECT_EQ(e.m_array_gap_weight, weight);
        EXPECT_EQ(e.m_array_clear_rows_first, clear_rows);
        EXPECT_EQ(e.m_array_cols, 2);
    }
}

// Runs the column gap search and then the row stagger from accepted forms, and checks which
// answers reach the engine.
TEST_F(ArrayPageTest, AutoGapAndStaggerStoreTheirAnswers) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    cell();
    page();
    // Set beforehand to see the form open with the stored answer already ticked.
    e.m_array_clear_rows_first = 1;
    bool driven = false;
    when_shown<ParamForm>(&driven, [](ParamForm& f) {
        EXPECT_EQ(f.check_boxes[0]->text(), "clear row dist");
        EXPECT_TRUE(f.check_boxes[0]->isChecked());
        EXPECT_TRUE(f.value_hidden[0]);
        f.accept();
    });
    click(page().m_rows[0].auto_gap);
    EXPECT_TRUE(driven);
    EXPECT_EQ(e.m_edit_mode, 7);
    // The search starts from one cell and makes three columns: they have two gaps between them,
    // one for gap 0 and one for gap 1.
    EXPECT_EQ(e.m_array_cols, 3);
    EXPECT_EQ(e.m_array_separate_col_gaps, 1);
    EXPECT_EQ(e.m_array_separate_row_gaps, 1);
    EXPECT_EQ(page().m_rows[0].count->text(), "3");
    EXPECT_TRUE(page().m_rows[0].gap1->isEnabled());

    // A weight outside 0.1..2000 is ignored, one inside kept.
    for (auto [typed, kept] : {std::pair{"5000", 20.0}, {"35", 35.0}}) {
        // Reset for each round, or the first round's form would vouch for the second.
        driven = false;
        when_shown<ParamForm>(&driven, [typed](ParamForm& f) {
            EXPECT_EQ(f.value_labels[0]->text(), "gap weight");
            f.value_edits[0]->setText(typed);
            f.accept();
        });
        click(page().m_rows[1].stagger);
        EXPECT_TRUE(driven);
        // 5000 is dropped and the weight stays at 20; 35 lies in the range and replaces it.
        EXPECT_EQ(e.m_array_gap_weight, kept);
        EXPECT_EQ(e.m_array_rows, 3);
        // The stagger of the rows leaves the shift of the columns alone.
        EXPECT_EQ(e.m_array_shift_y, 0);
    }
}

// The minimum gap has two ways in, the form of the automatic mirror and the page's own field. The
// form drops a number out of range silently, while the page refuses the next count with a message.
TEST_F(ArrayPageTest, AutoMirrorIgnoresAMinimumGapOutOfRange) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    cell();
    // Gives the refused 25 a known value to fall back to: the first round must end at 2, the
    // second at 4.
    type(page().m_min_gap_edit, "2");
    for (auto [typed, kept] : {std::pair{"25", 2.0}, {"4", 4.0}}) {
        bool driven = false;
        when_shown<ParamForm>(&driven, [typed](ParamForm& f) {
            EXPECT_EQ(f.value_labels[0]->text(), "auto min gap");
            EXPECT_TRUE(f.check_boxes[0]->isChecked());
            EXPECT_FALSE(f.check_boxes[1]->isChecked());
            f.value_edits[0]->setText(typed);
            f.accept();
        });
        click(page().m_auto_mirror);
        EXPECT_TRUE(driven);
        EXPECT_EQ(page().m_min_gap, kept);
        EXPECT_EQ(e.m_array_min_gap, kept);
        // The page's field must show the kept number and not the refused one.
        EXPECT_EQ(page().m_min_gap_edit->text().toDouble(), kept);
        EXPECT_GE(e.m_array_cols, 3);
        EXPECT_GE(e.m_array_rows, 3);
    }
    // The page's own range check on the typed minimum gap.
    msgs.shown.clear();
    // With the gap at 4 the count is taken, which makes 4 the value to compare with after the
    // refusal.
    type(page().m_rows[0].count, "4");
    EXPECT_TRUE(msgs.shown.empty());
    // Written by the program, not typed, so the bad gap is met only when the next count is typed.
    page().m_min_gap_edit->setText("25");
    type(page().m_rows[0].count, "5");
    ASSERT_FALSE(msgs.shown.empty());
    EXPECT_EQ(msgs.shown.back().text, "Please enter a number between 0 and 20.");
    // The 5 was refused together with the gap, so the array keeps its 4 columns.
    EXPECT_EQ(e.m_array_cols, 4);
}

// Fills a 200 x 100 rectangle with copies of the cell and works out on its own which pieces lie
// inside. The polylines' sp and the count in the status line must agree with that.
TEST_F(ArrayPageTest, AutoFillMarksTheCopiesOutsideTheRectangle) {
    ASSERT_EQ(start(), 1);
    Cengine& e = theEngine;
    e.m_language = 2;
    cell();
    page();
    // Checked with ASSERT after the click, because without an accepted form there is no array to
    // measure.
    bool driven = false;
    when_shown<ParamForm>(&driven, [](ParamForm& f) {
        EXPECT_EQ(f.value_labels[1]->text(), "rect X");
        f.value_edits[0]->setText("2");
        f.value_edits[1]->setText("200");
        f.value_edits[2]->setText("100");
        f.check_boxes[0]->setChecked(false);
        f.accept();
    });
    click(page().m_auto_fill);
    ASSERT_TRUE(driven);
    EXPECT_EQ(e.m_array_fill_x, 200);
    EXPECT_EQ(e.m_array_fill_y, 100);
    int inside = 0, outside = 0;
    for (auto& p : e.m_pieces) {
        // The boxes are worked out afresh before they are read, as they may be out of date after
        // the copying.
        p->calc_box(1);
        // The tolerance keeps a copy that touches the edge from counting as outside through
        // rounding.
        const bool in = p->min_x >= -1e-6 && p->min_y >= -1e-6 && p->max_x <= 200 + 1e-6 && p->max_y <= 100 + 1e-6;
        for (auto& pl : p->plines) {
            // An sp of 0 marks a copy that does not lie wholly inside; the others must have
            // another value.
            EXPECT_EQ(pl->sp == 0, !in);
            EXPECT_FALSE(pl->selected);
        }
        (in ? inside : outside)++;
    }
    // Guards against an empty result, with which the checks in the loop would prove little.
    EXPECT_GT(inside, 1);
    const std::string line = frame().m_panes[1]->text().toStdString();
    EXPECT_NE(line.find(vorn::c_format("200*100 array %d col %d row", e.m_array_cols, e.m_array_rows)),
              std::string::npos)
        << line;
    // The status line counts only the copies inside, although the outer ones stay in the drawing.
    EXPECT_NE(line.find(vorn::c_format("all %d pcs", inside)), std::string::npos) << line;
    EXPECT_EQ(e.m_array_separate_col_gaps, 1);
    (void)outside;
}

}  // namespace
