// The side panel in the real window, driven as an operator would: its start tab, the ">>>"
// button, the captions in every language and their renewal by the core, keys typed into it,
// and the Edit and Mark pages' buttons compared with the menus' commands on the same drawing.
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest/QTest>

#include <functional>

#include "app/ui/edit_pages.h"
#include "app/ui/side_panel.h"
#include "commands/ui/param_form.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/binio.h"
#include "platform/text.h"
#include "settings/settings_file.h"
#include "settings_bytes.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

namespace {

using vorn_test::MachineSim;

// A piece's box, made afresh.
Cpiece& boxed(int i) {
    // The reference is to the engine's own piece, not a copy. Fetch it again after a command that
    // can add, delete or rebuild pieces.
    Cpiece& p = *theEngine.m_pieces[i];
    p.calc_box(1);
    return p;
}

// Looks the button up by object name, so id 1056 finds "button1056" at whatever depth below w. An
// id with no such child gives a null pointer.
QPushButton* button(QWidget* w, int id) { return w->findChild<QPushButton*>(QString("button%1").arg(id)); }


// The window active again after a dialog, as the desktop's window manager makes it: the
// offscreen platform has none.
void reactivate(QWidget& w) {
    // Events left over from the closed dialog are handled before the window asks to be active
    // again.
    QApplication::processEvents();
    w.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
}

// Closes a dialog no test step expects, so that a wrongly wired button fails the test instead
// of waiting for an answer; what it closed is kept.
struct ModalGuard {
    // A member, so the polling stops when the guard goes out of scope.
    QTimer timer;
    std::vector<std::string> closed;
    // The timer also fires inside a dialog's own event loop. That is how the guard gets to act
    // while the click or command that opened the dialog is still waiting for an answer.
    ModalGuard() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                // The class name is noted before closing, while the dialog is sure to exist. The
                // list keeps the order of closing, so two runs can be compared prompt by prompt.
                closed.push_back(w->metaObject()->className());
                w->close();
            }
        });
        timer.start();
    }
};

// Tests set the engine's fields first, then call start() to build the window, and show it where
// focus matters. Those that build several windows in one run call app.reset() between them.
class SidePanelTest : public UiTest {
protected:
    // These values are in place before a test calls start(), so a test can still replace one and
    // have the new window built with it, as StartTabFollowsTheSetting does.
    void SetUp() override {
        UiTest::SetUp();
        Cengine& e = theEngine;
        e.m_panel_start_tab = 0;
        // Off by default here; PromptsConfirmedAndCancelled turns it on to get the parameter
        // forms.
        e.m_param_prompt = 0;
        e.m_move_step = 2.0;
        e.m_edit_execute = 0;
        e.m_flow_recording = 0;
        e.m_auto_optimize = 0;
        e.m_add_file = 0;
        e.m_copy_add = 0;
    }
    // Good only between start() and app.reset(), since the panel belongs to the window.
    Cedit& panel() { return *frame().m_side_panel; }
    QString tab(int i) { return panel().tabs()->tabText(i); }
    void show_tab(int i) {
        // QTabBar signals a change only when the index differs, so choosing the tab already
        // current renews nothing. Tests that need the page refreshed call ShowCurrentPage()
        // instead.
        panel().tabs()->setCurrentIndex(i);
        qt_app().processEvents();
    }
    // The window shown and active, so that focus moves as an operator sees it.
    void show_window() {
        frame().show();
        frame().activateWindow();
        // A fatal failure here leaves this helper, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }
    // A selected 10 x 20 rectangle of pen 2 at the origin, an open line of pen 4 beside it
    // and two equal circles; the undo ring empty.
    static void drawing() {
        // The tests rely on this order: piece 0 is the selected rectangle, 1 the line, 2 and 3 the
        // circles. Being static, the function can be passed as a plain pointer to
        // expect_buttons_run_their_commands.
        Cengine& e = theEngine;
        e.new_document(nullptr);
        Cpiece sq(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}, {0, 0, 0}}, 2));
        sq.select(1);
        e.add_piece(sq);
        Cpiece line(make_pline({{30, 0, 0}, {40, 5, 0}, {50, 0, 0}}, 4));
        e.add_piece(line);
        for (double x : {70.0, 90.0}) {
            // Two points 6 apart and back to the first, with 1 as the third number where straight
            // edges have 0: two half circles, centred at x = 73 and x = 93.
            Cpiece c(make_pline({{x, 0, 1}, {x + 6, 0, 1}, {x, 0, 0}}, 1));
            e.add_piece(c);
        }
        e.end_edit(1);
        // Emptied after the edit is ended, so that one undo in a test takes back the tested
        // command and not the building of the drawing.
        e.reset_undo();
    }
};

// ---- frame ----

TEST_F(SidePanelTest, StartTabFollowsTheSetting) {
    const struct {
        int setting, tab;
        const char* page;
    } cases[] = {{0, 1, "Cedit2"}, {1, 8, "Cedit9"}, {2, 9, "Cedit10"}, {5, 1, "Cedit2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        theEngine.m_panel_start_tab = c.setting;
        ASSERT_EQ(start(), 1);
        EXPECT_EQ(panel().current(), c.tab);
        ASSERT_NE(panel().page(c.tab), nullptr);
        EXPECT_EQ(panel().page(c.tab)->objectName(), c.page);
        // isVisibleTo asks whether the page would show if the panel did, so the check works
        // although the window is not shown here.
        for (int i = 0; i < Cedit::kPages; ++i) EXPECT_EQ(panel().page(i)->isVisibleTo(&panel()), i == c.tab) << i;
        app.reset();
    }
}

TEST_F(SidePanelTest, NextTabButtonWrapsToTheFirst) {
    // Setting 2 starts on tab 9, so the first click has to wrap to 0 and the next two go on to 1
    // and 2.
    theEngine.m_panel_start_tab = 2;
    ASSERT_EQ(start(), 1);
    ASSERT_EQ(panel().current(), 9);
    for (int want : {0, 1, 2}) {
        QTest::mouseClick(panel().button(1172), Qt::LeftButton);
        EXPECT_EQ(panel().current(), want);
        // The current tab's caption carries the mark, so this also shows that the captions were
        // renewed by the click.
        EXPECT_TRUE(tab(want).startsWith("@ ")) << tab(want).toStdString();
    }
}

TEST_F(SidePanelTest, CaptionsInEveryLanguage) {
    struct Case {
        const char* name;
        int language;
        const char* lang_ini;  // nullptr: no file
        const char* tab0;      // not the current tab
        const char* tab1;      // the current tab
        const char* tab9;
        const char* open;
        const char* runindex;
        const char* reverse;   // the Edit page's first button
    };
    // Language 3 takes its captions from the ini file, keyed by the English text without the
    // padding spaces. A key not in the file falls back to that text, as "show runindex" does, and
    // the current tab has no "@" there.
    const Case cases[] = {
        {"language 0", 0, nullptr, "1 常用编辑 ", "@2_常用优化", "10 广告行业 ", "打开", "显示加工轨迹", "反向"},
        {"language 1", 1, nullptr, "1 常用编辑 ", "@2_常用优化", "10 广告行业 ", "打开", "显示加工轨迹", "反向"},
        {"language 2", 2, nullptr, " 1 Edit ", "@ 2_Optimize", " 10 Mark ", "open", "show runindex", "reverse"},
        {"language 3, translated", 3, "[button]\r\n1 Edit=1 Bearbeiten\r\nopen=Öffnen\r\nreverse=umkehren\r\n",
         "1 Bearbeiten", "2 Optimize", "10 Mark", "Öffnen", "show runindex", "umkehren"},
        {"language 3, empty file", 3, "", "1 Edit", "2 Optimize", "10 Mark", "open", "show runindex", "reverse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file has to be in place, or gone, before start() builds the captions that are
        // compared.
        ASSERT_TRUE(use_lang_ini(c.lang_ini));
        theEngine.m_language = c.language;
        ASSERT_EQ(start(), 1);
        // Read before show_tab(0), which would move the current-tab mark from tab 1 to tab 0.
        EXPECT_EQ(tab(0).toStdString(), c.tab0);
        EXPECT_EQ(tab(1).toStdString(), c.tab1);
        EXPECT_EQ(tab(9).toStdString(), c.tab9);
        EXPECT_EQ(panel().button(1009)->text().toStdString(), c.open);
        EXPECT_EQ(panel().button(1055)->text().toStdString(), c.runindex);
        EXPECT_EQ(panel().button(1172)->text(), "> > >");
        show_tab(0);
        EXPECT_EQ(button(panel().page(0), 1056)->text().toStdString(), c.reverse);
        // The Mark page has no translations: English in languages 2 and 3.
        show_tab(9);
        EXPECT_EQ(button(panel().page(9), 1489)->text().toStdString(), c.language <= 1 ? "触摸屏改成无摄像头" : "no camera");
        app.reset();
    }
}

TEST_F(SidePanelTest, ConfigIsRedAndEveryButtonEnabled) {
    ASSERT_EQ(start(), 1);
    for (int id : {1009, 1010, 1040, 1054, 1055, 1172, 1173, 1174, 1175})
        EXPECT_TRUE(panel().button(id)->isEnabled()) << id;
    QPushButton* config = panel().button(1173);
    EXPECT_TRUE(config->isVisible());
    // The colour is looked at again after each change of tab, because showing a page must not
    // reset it. Both palette groups are read, so it does not hang on the button's state.
    for (int tab : {0, 9, 4}) {
        show_tab(tab);
        for (auto group : {QPalette::Active, QPalette::Disabled})
            EXPECT_EQ(config->palette().color(group, QPalette::Button), QColor(235, 0, 0));
    }
    for (int page : {0, 9})
        for (QPushButton* b : panel().page(page)->findChildren<QPushButton*>()) EXPECT_TRUE(b->isEnabled());
}

TEST_F(SidePanelTest, KeyTypedIntoThePanelMovesTheSelection) {
    ASSERT_EQ(start(), 1);
    show_window();
    drawing();
    theEngine.m_move_step = 5;
    // The focus is on the panel itself, not on a control in it. One Right key moves the selected
    // rectangle by the step of 5, from min_x 0 to 5.
    panel().setFocus();
    QTest::keyClick(&panel(), Qt::Key_Right);
    EXPECT_NEAR(boxed(0).min_x, 5, 1e-9);
    // A key on a page with no use for it reaches the panel too.
    QTest::keyClick(panel().page(1), Qt::Key_Up);
    EXPECT_NEAR(boxed(0).min_y, 5, 1e-9);
    EXPECT_NEAR(boxed(1).min_x, 30, 1e-9);  // not selected: stays
    // A key typed into an edit of a page stays there.
    show_tab(0);
    QLineEdit* step = static_cast<Cedit1*>(panel().page(0))->m_step_edit;
    step->setFocus();
    QTest::keyClick(step, Qt::Key_Up);
    // Still 5 from the key before; had the edit let the Up key through, it would be 10.
    EXPECT_NEAR(boxed(0).min_y, 5, 1e-9);
}

TEST_F(SidePanelTest, CaptionsRenewedAfterOpenUndoDropAndEscape) {
    Cengine& e = theEngine;
    e.m_language = 1;
    ASSERT_EQ(start(), 1);
    show_window();
    ASSERT_EQ(tab(1).toStdString(), "@2_常用优化");
    const std::string dxf = std::string(VORN_TEST_DATA) + "/import/ezdxf_sample.dxf";
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"open", [&] {
             // The answer is arranged before the command runs, because the command does not return
             // until its file dialog is closed.
             answer_file_dialog([](QFileDialog&) {}, dxf);
             frame().m_doc->OnOpenDxf();
         }},
        {"undo in array mode", [&] {
             EXPECT_EQ(e.set_edit_mode(7), 0);  // the drawing opened before allows it
             // Undo in array mode has to end the mode as well as renew the captions.
             frame().run_command(57643);
             EXPECT_EQ(e.m_edit_mode, 0);
         }},
        {"drop", [&] { view().OnDropFiles(dxf); }},
        {"escape", [&] { QTest::keyClick(frame().m_view, Qt::Key_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_language = 1;
        panel().ShowCurrentPage();
        ASSERT_EQ(tab(1).toStdString(), "@2_常用优化");
        // The language is switched without telling the panel, so its captions stay Chinese until
        // the action under test renews them. English captions afterwards prove that it did.
        e.m_language = 2;
        c.run();
        qt_app().processEvents();
        EXPECT_EQ(tab(1).toStdString(), "@ 2_Optimize");
        EXPECT_EQ(panel().button(1009)->text(), "open");
    }
}

// ---- Edit page ----

struct PanelButton {
    // The number in the button's object name, and the key shown in a failure's trace.
    int id;
    std::function<void(CvornDoc&)> menu;  // the same command as the menus run it
};

// Each button's drawing equals its menu command's on the same drawing, with the same prompts
// (closed by the guard, in both runs), and the keys are the view's again.
void expect_buttons_run_their_commands(SidePanelTest* t, CMainFrame& f, QWidget* page,
                                       const std::vector<PanelButton>& cases, void (*drawing)()) {
    (void)t;
    Cengine& e = theEngine;
    for (const PanelButton& c : cases) {
        SCOPED_TRACE(c.id);
        ModalGuard guard;
        // The same drawing is built before the menu's run and again before the click, so both
        // commands start from equal state and their results can be compared.
        drawing();
        c.menu(*f.m_doc);
        const std::string want = document_json(e, true);
        const std::vector<std::string> prompts = guard.closed;
        // Emptied between the runs; otherwise the menu's prompts would be counted again with the
        // button's.
        guard.closed.clear();
        drawing();
        QPushButton* b = button(page, c.id);
        ASSERT_NE(b, nullptr);
        // The button holds the focus first, so the last check shows that the click gave it back to
        // the view, not that the view had kept it.
        b->setFocus();
        QTest::mouseClick(b, Qt::LeftButton);
        // A prompt closed by the guard leaves the window inactive, and hasFocus() is false in an
        // inactive window.
        reactivate(f);
        EXPECT_EQ(document_json(e, true), want);
        EXPECT_EQ(guard.closed, prompts);
        EXPECT_TRUE(f.m_view->hasFocus());
    }
}

TEST_F(SidePanelTest, EditPageButtonsRunTheirCommands) {
    ASSERT_EQ(start(), 1);
    show_window();
    show_tab(0);
    const std::vector<PanelButton> cases = {
        {1056, [](CvornDoc& d) { d.OnReverse(); }},      {1057, [](CvornDoc& d) { d.OnEditDelete(); }},
        {1058, [](CvornDoc& d) { d.OnUnion(); }},        {1059, [](CvornDoc& d) { d.OnSeparate(); }},
        {1066, [](CvornDoc& d) { d.OnCommand(33228); }}, {1072, [](CvornDoc& d) { d.OnCommand(33229); }},
        {1067, [](CvornDoc& d) { d.OnCopyToUp(); }},     {1068, [](CvornDoc& d) { d.OnCopyToRight(); }},
        {1064, [](CvornDoc& d) { d.OnRotateLeft(); }},   {1065, [](CvornDoc& d) { d.OnRotateRight(); }},
        {1069, [](CvornDoc& d) { d.OnMirrorX(); }},      {1070, [](CvornDoc& d) { d.OnMirrorY(); }},
        {1071, [](CvornDoc& d) { d.OnCloseToLaser(); }},
    };
    expect_buttons_run_their_commands(this, frame(), panel().page(0), cases, drawing);
}

TEST_F(SidePanelTest, ExecuteRunsTheChosenCommand) {
    Cengine& e = theEngine;
    const struct {
        int choice;
        std::function<void(CvornDoc&)> menu;
    } cases[] = {
        {1, [](CvornDoc& d) { d.OnSelectNearby(); }},
        {2, [](CvornDoc& d) { d.OnCloseToOrigin(); }},
        {3, [](CvornDoc& d) { d.OnFillHole(); }},
        {0, [](CvornDoc&) {}},
    };
    for (int lang : {1, 2}) {
        e.m_language = lang;
        ASSERT_EQ(start(), 1);
        show_window();
        show_tab(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << lang << " choice " << c.choice);
            // Set straight in the engine with the page already shown, so the button has to go by
            // the setting at the time of the click.
            e.m_edit_execute = c.choice;
            drawing();
            c.menu(*frame().m_doc);
            const std::string want = document_json(e, true);
            drawing();
            // Cleared after the menu's run, so that messages counted below come from the button.
            msgs.shown.clear();
            ModalGuard guard;
            QTest::mouseClick(button(panel().page(0), 1440), Qt::LeftButton);
            EXPECT_EQ(document_json(e, true), want);
            EXPECT_TRUE(guard.closed.empty());
            EXPECT_TRUE(frame().m_view->hasFocus());
            if (c.choice == 0) {
                ASSERT_EQ(msgs.shown.size(), 1u);
                EXPECT_EQ(msgs.shown[0].text, lang == 1 ? "请选择一项功能来执行" : "null");
            }
        }
        app.reset();
    }
}

TEST_F(SidePanelTest, CopyDownAndLeftBySelectionSizeInOneUnrecordedEdit) {
    Cengine& e = theEngine;
    ASSERT_EQ(start(), 1);
    show_window();
    show_tab(0);
    // Static, because the hook below captures nothing and can still reach it.
    static std::vector<int> tags;
    const struct {
        int id;
        double x0, y0, x1, y1;  // the copy's box
    } cases[] = {{1073, 0, -20, 10, 0}, {1074, -10, 0, 0, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        drawing();
        const std::string before = document_json(e, true);
        // Recording is on, so a row written by the copy would show in the count. The button must
        // also leave the switch on afterwards.
        e.m_flow_recording = 1;
        const int rows = e.m_flows[0].rows;
        tags.clear();
        e.m_end_edit_hook = [](int tag) { tags.push_back(tag); };
        QTest::mouseClick(button(panel().page(0), c.id), Qt::LeftButton);
        e.m_end_edit_hook = nullptr;
        // One entry means the copy ended a single edit, which is why one undo is enough below.
        EXPECT_EQ(tags, std::vector<int>{130});
        EXPECT_EQ(e.m_flows[0].rows, rows);  // nothing recorded
        EXPECT_EQ(e.m_flow_recording, 1);
        ASSERT_EQ(e.piece_count(), 5);
        // The drawing has four pieces, so the copy is the fifth, at index 4.
        const Cpiece& copy = boxed(4);
        EXPECT_NEAR(copy.min_x, c.x0, 1e-9);
        EXPECT_NEAR(copy.min_y, c.y0, 1e-9);
        EXPECT_NEAR(copy.max_x, c.x1, 1e-9);
        EXPECT_NEAR(copy.max_y, c.y1, 1e-9);
        EXPECT_TRUE(frame().m_view->hasFocus());
        e.m_flow_recording = 0;
        frame().run_command(57643);  // one undo takes it back
        EXPECT_EQ(document_json(e, true), before);
    }
}

// A step typed outside 0 to 9999 used to be taken after its message, so the keyboard step
// could turn negative; it is refused and the step keeps its value. A typed step is taken when
// editing ends, not on each key: the numbers on the way to the one typed are never taken.
TEST_F(SidePanelTest, StepBoxTakesTypedNumbersOnly) {
    Cengine& e = theEngine;
    e.m_move_step = 7;
    ASSERT_EQ(start(), 1);
    show_window();
    show_tab(0);
    auto* page = static_cast<Cedit1*>(panel().page(0));
    QLineEdit* edit = page->m_step_edit;
    EXPECT_EQ(edit->text(), "7");
    const std::string bytes = settings_bytes();
    auto retype = [edit](const char* keys) {
        edit->setFocus();
        edit->selectAll();
        // Backspace clears the field even when keys is empty, as in one refused case below. Typing
        // nothing over the selection would leave the old number there. Return is left to the
        // caller, so editing is not yet ended.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, keys);
    };
    retype("2.5");
    // "2.5" is in the box but not taken: the engine keeps 7 until Return.
    EXPECT_EQ(e.m_move_step, 7);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(e.m_move_step, 2.5);
    EXPECT_TRUE(msgs.shown.empty());
    // The focus leaving the box ends editing too.
    retype("3");
    frame().m_view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(e.m_move_step, 3);
    EXPECT_TRUE(msgs.shown.empty());
    // Text that reads as a number but lies outside the range gets one message, and text that is no
    // number gets the other. "1e12" counts as a number.
    const struct {
        const char* text;
        const char* message;
    } refused[] = {
        {"10000", "Please enter a number between 0 and 9999."},
        {"-1", "Please enter a number between 0 and 9999."},
        {"1e12", "Please enter a number between 0 and 9999."},
        {"abc", "Please enter a number."},
        {"", "Please enter a number."},
        {".", "Please enter a number."},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        msgs.shown.clear();
        retype(r.text);
        QTest::keyClick(edit, Qt::Key_Return);
        // 3 is the last value taken, and the box has to go back to it as well, so that what is
        // shown and what is used agree.
        EXPECT_EQ(e.m_move_step, 3);
        EXPECT_EQ(edit->text(), "3");
        // One refusal gives one message, though both Return and a loss of focus can end editing.
        ASSERT_EQ(msgs.shown.size(), 1u);
        EXPECT_EQ(msgs.shown[0].text, r.message);
    }
    EXPECT_TRUE(settings_bytes() == bytes) << "the step box writes no file";
}

TEST_F(SidePanelTest, ExecuteListByLanguageAndTheChoiceSaved) {
    Cengine& e = theEngine;
    const struct {
        int language;
        QStringList items;
    } lists[] = {
        {1, {"空", "选附近的", "选中的贴近坐标轴", "封闭图形内部铺满圆孔"}},
        {2, {"null", "select nearby", "close to axis sel", "fill hole"}},
        {3, {"null", "select nearby", "close to axis sel", "fill hole"}},
    };
    for (const auto& l : lists) {
        e.m_language = l.language;
        ASSERT_EQ(start(), 1);
        show_tab(0);
        QComboBox* list = static_cast<Cedit1*>(panel().page(0))->m_execute_list;
        QStringList items;
        for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
        EXPECT_EQ(items, l.items);
        app.reset();
    }
    // A stored value with no entry shows no choice and is kept.
    e.m_language = 2;
    // The entries are 0 to 3, so 7 matches none. Showing the page must not write the list's -1
    // back into the setting.
    e.m_edit_execute = 7;
    ASSERT_EQ(start(), 1);
    show_window();
    show_tab(0);
    QComboBox* list = static_cast<Cedit1*>(panel().page(0))->m_execute_list;
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(e.m_edit_execute, 7);
    // Choosing saves the file, and only the choice's bytes change.
    e.m_edit_execute = 1;
    // The file is saved with choice 1 and the page refreshed to show it. The Down key then moves
    // to 2, and the bytes differ by that choice alone.
    ASSERT_EQ(e.save_params(0), 0);
    panel().ShowCurrentPage();
    const std::string before = settings_bytes();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(e.m_edit_execute, 2);
    const std::string after = settings_bytes();
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    ASSERT_FALSE(changed.empty());
    // The first and last changed bytes lie less than 4 apart, so the whole change fits in one
    // four-byte number.
    EXPECT_LT(changed.back() - changed.front(), 4u);
    Csettings stored;
    // Reading the record back shows that the changed bytes belong to this field and not to a
    // neighbour.
    vorn::ByteReader r(after);
    vorn::read_settings_record(r, stored);
    EXPECT_EQ(stored.m_edit_execute, 2);
}

// A command that asks: Cancel leaves the drawing and the settings file's bytes as they were,
// OK does what the menu does.
TEST_F(SidePanelTest, PromptsConfirmedAndCancelled) {
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    e.save_params(0);
    ASSERT_EQ(start(), 1);
    show_window();
    const struct {
        int tab, id;
        std::function<void(CvornDoc&)> menu;
    } cases[] = {
        {0, 1064, [](CvornDoc& d) { d.OnRotateLeft(); }},
        {0, 1065, [](CvornDoc& d) { d.OnRotateRight(); }},
    };
    for (const auto& c : cases) {
        show_tab(c.tab);
        // Cancel comes first, with the untouched drawing as the expected result. For OK the
        // expected result comes from a menu run whose form is accepted too.
        for (bool ok : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.id << (ok ? " OK" : " Cancel"));
            drawing();
            const std::string bytes = settings_bytes();
            std::string want = document_json(e, true);
            if (ok) {
                bool driven = false;
                // Arranged before the command, which waits inside its form. The flag stays false
                // if no form comes up, and the check after the command then fails.
                when_shown<ParamForm>(&driven, [](ParamForm& f) { f.accept(); });
                c.menu(*frame().m_doc);
                EXPECT_TRUE(driven);
                want = document_json(e, true);
                // Built again, because the menu's run has already turned the first drawing.
                drawing();
            }
            bool driven = false;
            when_shown<ParamForm>(&driven, [ok](ParamForm& f) { ok ? f.accept() : f.reject(); });
            QTest::mouseClick(button(panel().page(c.tab), c.id), Qt::LeftButton);
            reactivate(frame());
            EXPECT_TRUE(driven);
            EXPECT_EQ(document_json(e, true), want);
            if (!ok) {
                EXPECT_TRUE(settings_bytes() == bytes);
            }
            EXPECT_TRUE(frame().m_view->hasFocus());
        }
    }
}

// ---- Mark page ----

TEST_F(SidePanelTest, MarkPageButtonsRunTheirCommands) {
    ASSERT_EQ(start(), 1);
    show_window();
    show_tab(9);
    const std::vector<PanelButton> cases = {
        {1487, [](CvornDoc& d) { d.OnRotateAll90(); }},    {1488, [](CvornDoc& d) { d.OnRotateAllMinus90(); }},
        {1053, [](CvornDoc& d) { d.OnCommand(33000); }},   {1492, [](CvornDoc& d) { d.OnDoForwardCut(); }},
        {1063, [](CvornDoc& d) { d.OnDelOverlapLine(); }}, {1001, [](CvornDoc& d) { d.OnCommand(32790); }},
        {1002, [](CvornDoc& d) { d.OnCommand(32791); }},   {1493, [](CvornDoc& d) { d.OnBreakAtUpAll(); }},
    };
    expect_buttons_run_their_commands(this, frame(), panel().page(9), cases, drawing);
}

TEST_F(SidePanelTest, ContiOnePageDoesNothing) {
    Cengine& e = theEngine;
    ASSERT_EQ(start(), 1);
    show_window();
    show_tab(9);
    drawing();
    // Both are taken before the click, so a change to the drawing or to the settings file would
    // show. Messages and dialogs are checked as well.
    const std::string before = document_json(e, true), bytes = settings_bytes();
    QPushButton* b = button(panel().page(9), 1490);
    b->setFocus();
    ModalGuard guard;
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(document_json(e, true), before);
    EXPECT_TRUE(settings_bytes() == bytes);
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_TRUE(guard.closed.empty());
}

TEST_F(SidePanelTest, NoCameraSendsTwiceThirtyMillisecondsApart) {
    Cengine& e = theEngine;
    vorn_test::use_test_local_address();
    const uint32_t ip = vorn_test::test_ip(10);
    // The engine's machine address and the simulator's base address are the same, so the button's
    // sends reach the simulator.
    vorn_test::put_address(e.m_machine_ip, ip);
    e.m_port = 1234;
    ASSERT_EQ(start(), 1);
    show_window();
    show_tab(9);
    QPushButton* b = button(panel().page(9), 1489);
    {
        MachineSim::Options o;
        o.base_ip = ip;
        MachineSim sim(o);
        ASSERT_TRUE(sim.ok()) << sim.error();
        QTest::mouseClick(b, Qt::LeftButton);
        // Counts this command alone, as the simulator may record other requests too. The wait ends
        // at two or more, and the check after it insists on exactly two.
        auto twice = [](const std::vector<vorn_test::SimRequest>& r) {
            int n = 0;
            for (const auto& q : r) n += q.text == "cmd(1028,30)";
            return n >= 2;
        };
        ASSERT_TRUE(sim.wait_until(twice, vorn_test::kLoopbackWaitMs));
        std::vector<vorn_test::SimRequest> sent;
        for (const auto& q : sim.requests())
            if (q.text == "cmd(1028,30)") sent.push_back(q);
        ASSERT_EQ(sent.size(), 2u);
        // The text has 12 characters, and the zero makes 13.
        EXPECT_EQ(sent[0].bytes, 13u);  // the terminating zero included
        // The cast takes the difference modulo 2^32, so a count that wraps there between the sends
        // still gives the true gap: from 4294967290 to 30 is 36.
        EXPECT_GE(uint32_t(sent[1].ticks - sent[0].ticks), 30u);
        EXPECT_TRUE(frame().m_view->hasFocus());
    }
    // No head answers: both sends fail quietly and the keys are the view's again.
    e.close_all_links();
    b->setFocus();
    msgs.shown.clear();
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_TRUE(frame().m_view->hasFocus());
}

// ---- pictures ----

// The panel with each of its two pages, in Chinese and English, on an operator's small screen;
// every caption reads whole.
TEST_F(SidePanelTest, ScreenshotsOfTheEditAndMarkPages) {
    // Set before start(), so the window is built for this screen size.
    test_screen_size() = QSize(1366, 768);
    // QImage::save does not create folders, so the folder has to exist first.
    QDir().mkpath("screenshots");
    for (int lang : {1, 2}) {
        theEngine.m_language = lang;
        ASSERT_EQ(start(), 1);
        frame().show();
        qt_app().processEvents();
        const struct {
            int tab;
            const char* name;
        } pages[] = {{0, "edit"}, {9, "mark"}};
        for (const auto& p : pages) {
            SCOPED_TRACE(p.name);
            show_tab(p.tab);
            const std::string report = panel_report_line(&panel());
            // Page names run one above the tab index, so tab 9 is looked for as "Cedit10". The
            // whole report is printed if the text is not found.
            EXPECT_NE(report.find(" 0 Cedit" + std::to_string(p.tab + 1)), std::string::npos) << report;
            QImage shot = panel().grab().toImage();
            // A blank or unpainted panel would have very few colours.
            EXPECT_GT(colour_count(shot), 8);
            EXPECT_TRUE(shot.save(QString("screenshots/side_panel_%1_%2.png").arg(p.name, lang == 1 ? "zh" : "en")));
        }
        app.reset();
    }
}

}  // namespace
