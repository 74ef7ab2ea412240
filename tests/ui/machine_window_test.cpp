// The machine window below the view, driven through its widgets against the loopback machine:
// hold-to-jog and its stop whatever the hand does, steps by label, the head choice, enabling by
// the head layout, the orientation list, the jog speed field, captions in every language, keys
// going to the view, and pictures of the window.
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QtTest/QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/side_panel.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "machine/commands.h"
#include "machine_sim.h"
#include "platform/text.h"
#include "settings/ui/machine_window.h"
#include "settings_bytes.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {


struct Sent {
    int head;
    std::string text;
    bool operator==(const Sent&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Sent& s) { return os << s.head << ":" << s.text; }

class MachineWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Cengine& e = theEngine;
        e.m_machine_orientation = 0;
        e.m_feedback = 0;
        e.m_run_display = 0;
        e.m_special_mode = 0;
        e.m_move_step = 2.0;
        vorn_test::use_test_local_address();
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(e.m_machine_ip, ip);
        e.m_port = 1234;
        MachineSim::Options o;
        o.base_ip = ip;
        o.heads = 4;
        sim = std::make_unique<MachineSim>(o);
        ASSERT_TRUE(sim->ok()) << sim->error();
    }
    void TearDown() override {
        UiTest::TearDown();
        sim.reset();
    }
    Cmachine& win() { return *static_cast<Cmachine*>(frame().m_machine_panel); }
    void show_window() {
        frame().show();
        frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }
    // The commands the heads have received since clear() (status queries left out), waiting
    // for n of them.
    std::vector<Sent> sent(size_t n) {
        const size_t from = m_from;
        auto enough = [n, from](const std::vector<SimRequest>& r) {
            size_t c = 0;
            for (size_t i = from; i < r.size(); ++i) c += r[i].text.rfind("cmd(", 0) == 0;
            return c >= n;
        };
        sim->wait_until(enough, vorn_test::kLoopbackWaitMs);
        std::vector<Sent> out;
        const std::vector<SimRequest> all = sim->requests();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].text.rfind("cmd(", 0) == 0) out.push_back({all[i].head, all[i].text});
        return out;
    }
    // Nothing more arrives in a while.
    std::vector<Sent> sent_settled(size_t n) {
        sent(n);
        vorn::sleep_ms(100);
        return sent(0);
    }
    void clear() { m_from = sim->requests().size(); }

    std::unique_ptr<MachineSim> sim;
    size_t m_from = 0;
};

QPoint inside(QWidget* w) { return w->rect().center(); }
// A point of the window's background, in w's coordinates.
QPoint outside(QWidget* w, QWidget* win) { return w->mapFrom(win, QPoint(2, 2)); }

// ---- jogging ----

// The button at each place sends the code of its label at the speed x 100 to the chosen head,
// and its release the stop to the same head.
TEST_F(MachineWindowTest, JogButtonsSendTheirLabelsCodeAndStop) {
    struct Case {
        int orientation, position;  // JogButton order: X+, X-, Y+, Y-, Z+, Z-, W+, W-
        const char* label;
        const char* jog;
    };
    const Case cases[] = {
        {0, 0, "X+", "cmd(1010,50000)"}, {0, 1, "X-", "cmd(1011,50000)"}, {0, 2, "Y+", "cmd(1012,50000)"},
        {0, 3, "Y-", "cmd(1013,50000)"}, {0, 4, "Z+", "cmd(1014,50000)"}, {0, 7, "W-", "cmd(1017,50000)"},
        {1, 0, "Y-", "cmd(1013,50000)"}, {1, 1, "Y+", "cmd(1012,50000)"}, {1, 2, "X+", "cmd(1010,50000)"},
        {1, 3, "X-", "cmd(1011,50000)"}, {1, 5, "Z-", "cmd(1015,50000)"}, {1, 6, "W+", "cmd(1016,50000)"},
    };
    for (int head : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " head " + std::to_string(head));
            theEngine.m_machine_orientation = c.orientation;
            ASSERT_EQ(start(), 1);
            show_window();
            if (head) QTest::mouseClick(win().control("head 2"), Qt::LeftButton);
            QPushButton* b = win().jog_button(c.position);
            EXPECT_EQ(b->text().toStdString(), c.label);
            clear();
            QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
            EXPECT_EQ(sent(1), (std::vector<Sent>{{head + 1, c.jog}}));
            QTest::mouseRelease(b, Qt::LeftButton, {}, inside(b));
            EXPECT_EQ(sent_settled(2), (std::vector<Sent>{{head + 1, c.jog}, {head + 1, "cmd(1004)"}}));
            app.reset();
        }
    }
}

// A press dragged off the button left the head moving until a release over a jog button.
// Now the stop goes once, on the first of leaving the button or letting go; coming back over
// the button while still held starts nothing.
TEST_F(MachineWindowTest, DraggedOffAndBackThenReleasedOutsideJogsOnceStopsOnce) {
    ASSERT_EQ(start(), 1);
    show_window();
    QPushButton* b = win().jog_button(0);
    clear();
    QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
    QTest::mouseMove(b, outside(b, &win()));
    EXPECT_EQ(sent(2), (std::vector<Sent>{{1, "cmd(1010,50000)"}, {1, "cmd(1004)"}}));
    QTest::mouseMove(b, inside(b));
    QTest::mouseMove(b, inside(b) + QPoint(2, 0));
    QTest::mouseRelease(b, Qt::LeftButton, {}, outside(b, &win()));
    EXPECT_EQ(sent_settled(2), (std::vector<Sent>{{1, "cmd(1010,50000)"}, {1, "cmd(1004)"}}));
    // A plain release outside, without the drag, stops too.
    clear();
    QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
    QTest::mouseRelease(b, Qt::LeftButton, {}, outside(b, &win()));
    EXPECT_EQ(sent_settled(2), (std::vector<Sent>{{1, "cmd(1010,50000)"}, {1, "cmd(1004)"}}));
}

TEST_F(MachineWindowTest, FocusLeavingTheWindowMidJogStops) {
    ASSERT_EQ(start(), 1);
    show_window();
    win().jog_speed_edit()->setFocus();
    QPushButton* b = win().jog_button(2);
    clear();
    QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
    win().cmd_edit()->setFocus();  // within the window: the jog goes on
    EXPECT_EQ(sent_settled(1), (std::vector<Sent>{{1, "cmd(1012,50000)"}}));
    frame().m_view->setFocus();
    EXPECT_EQ(sent(2), (std::vector<Sent>{{1, "cmd(1012,50000)"}, {1, "cmd(1004)"}}));
    QTest::mouseRelease(b, Qt::LeftButton, {}, inside(b));
    EXPECT_EQ(sent_settled(2).size(), 2u) << "the release sends no second stop";
}

// ---- steps, head, speed ----

TEST_F(MachineWindowTest, StepButtonsSendTheirLabelsCodeOnce) {
    struct Case {
        int orientation;
        const char* labels[4];  // places [X+], [X-], [Y+], [Y-] of the horizontal window
        const char* codes[4];
    };
    const Case cases[] = {
        {0, {"[X+]", "[X-]", "[Y+]", "[Y-]"}, {"cmd(1030)", "cmd(1031)", "cmd(1032)", "cmd(1033)"}},
        {1, {"[Y-]", "[Y+]", "[X+]", "[X-]"}, {"cmd(1033)", "cmd(1032)", "cmd(1030)", "cmd(1031)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        theEngine.m_machine_orientation = c.orientation;
        ASSERT_EQ(start(), 1);
        show_window();
        QTest::mouseClick(win().control("head 2"), Qt::LeftButton);
        for (int p = 0; p < 4; ++p) {
            QPushButton* b = win().step_button(p);
            EXPECT_EQ(b->text().toStdString(), c.labels[p]);
            clear();
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_EQ(sent_settled(1), (std::vector<Sent>{{2, c.codes[p]}}));
            EXPECT_TRUE(frame().m_view->hasFocus());
        }
        app.reset();
    }
}

// The field takes what the operator typed once, when editing ends (Return or the focus leaving
// it): typing 20000 character by character never jogs at 2, 20, 200 or 2000 on the way. A
// speed out of range or no number is refused once with the range message, in the interface's
// language, and the speed from before editing stays, in the field and in the jogs.
TEST_F(MachineWindowTest, JogSpeedTakenWhenEditingEnds) {
    ASSERT_EQ(start(), 1);
    show_window();
    QLineEdit* ed = win().jog_speed_edit();
    EXPECT_EQ(ed->text(), "500");
    struct Case {
        const char* typed;
        double speed;
        bool refused;
        int language = 2;
        bool by_focus = false;  // editing ends by the focus leaving instead of Return
    };
    const Case cases[] = {{"20000", 500, true},  {"250", 250, false},   {"abc", 250, true},
                          {"10000", 10000, false, 2, true}, {"0.5", 0.5, false}, {"-", 0.5, true},
                          {"10001", 0.5, true, 0}, {"40", 40, false, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        theEngine.m_language = c.language;
        ed->setFocus();
        ed->selectAll();
        QTest::keyClick(ed, Qt::Key_Backspace);
        msgs.shown.clear();
        const double before = win().m_jog_speed;
        for (const char* ch = c.typed; *ch; ++ch) {
            QTest::keyClicks(ed, QString(QChar(*ch)));
            EXPECT_DOUBLE_EQ(win().m_jog_speed, before) << "taken while typing";
        }
        EXPECT_TRUE(msgs.shown.empty());
        if (c.by_focus) frame().m_view->setFocus();
        else QTest::keyClick(ed, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_DOUBLE_EQ(win().m_jog_speed, c.speed);
        EXPECT_EQ(ed->text().toDouble(), c.speed);
        if (c.refused) {
            ASSERT_EQ(msgs.shown.size(), 1u);
            EXPECT_EQ(msgs.shown[0].text, c.language == 2 ? "Please enter a number between 0 and 10000."
                                                          : "请输入一个介于 0 和 10000 之间的数字。");
        } else {
            EXPECT_TRUE(msgs.shown.empty());
        }
    }
    theEngine.m_language = 2;
    clear();
    QPushButton* b = win().jog_button(1);
    QTest::mousePress(b, Qt::LeftButton, {}, inside(b));
    QTest::mouseRelease(b, Qt::LeftButton, {}, inside(b));
    EXPECT_EQ(sent_settled(2), (std::vector<Sent>{{1, "cmd(1011,4000)"}, {1, "cmd(1004)"}}));  // at 40
}

// ---- enabling, orientation, captions ----

TEST_F(MachineWindowTest, ButtonsEnabledByTheHeadLayout) {
    const char* both[] = {"12repeat", "12cancel", "12pause", "send12"};
    const char* four[] = {"3 repeat", "4 repeat", "3 cancel", "4 cancel", "3 pause",
                          "4 pause",  "send3",    "send4",    "head 3",   "head 4"};
    const char* always[] = {"1 repeat", "2 repeat", "1 pause", "2 cancel", "set zero", "cmd", "cmd30",
                            "conti one", "head 1", "head 2", "send1", "send2", "to laser", "roll"};
    for (int beams : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(beams);
        theEngine.m_beams = beams;
        ASSERT_EQ(start(), 1);
        for (const char* n : both) EXPECT_EQ(win().control(n)->isEnabled(), beams >= 2) << n;
        for (const char* n : four) EXPECT_EQ(win().control(n)->isEnabled(), beams == 4) << n;
        for (const char* n : always) EXPECT_TRUE(win().control(n)->isEnabled()) << n;
        EXPECT_FALSE(win().control("cmd34")->isEnabled()) << "never enabled";
        app.reset();
    }
}

// The list saves the setting (only its four bytes change in the settings file) and relabels
// the jog and step buttons at once.
TEST_F(MachineWindowTest, OrientationSavedAndButtonsRelabelled) {
    ASSERT_EQ(start(), 1);
    show_window();
    ASSERT_EQ(theEngine.save_params(0), 0);
    const std::string before = settings_bytes();
    QComboBox* list = win().orientation_list();
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), "horizontal");
    EXPECT_EQ(list->itemText(1), "vertical");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(theEngine.m_machine_orientation, 1);
    EXPECT_EQ(win().m_orient, 1);
    const std::string after = settings_bytes();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        if (i < 3692 || i >= 3696) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i;
        }
    EXPECT_EQ(after.substr(3692, 4), std::string("\x01\x00\x00\x00", 4));
    EXPECT_EQ(win().jog_button(0)->text(), "Y-");
    EXPECT_EQ(win().step_button(0)->text(), "[Y-]");
    EXPECT_EQ(list->currentIndex(), 1);
    // Keys on the list choose in it: none reaches the view.
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(theEngine.m_machine_orientation, 0);
    EXPECT_EQ(win().jog_button(0)->text(), "X+");
}

TEST_F(MachineWindowTest, CaptionsInEveryLanguage) {
    struct Case {
        const char* name;
        int language;
        const char* lang_ini;  // nullptr: no file
        const char* repeat1;
        const char* pause12;
        const char* conti_one;
        const char* to_laser;
        const char* vertical;
    };
    const Case cases[] = {
        {"language 0", 0, nullptr, "1 重复/加工", "12暂停", "单页连版", "到定位点", "竖向"},
        {"language 1", 1, nullptr, "1 重复/加工", "12暂停", "单页连版", "到定位点", "竖向"},
        {"language 2", 2, nullptr, "1 repeat", "12pause", "conti one", "to laser", "vertical"},
        {"language 3", 3, "[button]\r\n1 repeat=1 wiederholen\r\nconti one=eine Seite\r\n", "1 wiederholen", "12pause",
         "eine Seite", "to laser", "vertical"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(use_lang_ini(c.lang_ini));
        theEngine.m_language = c.language;
        theEngine.m_machine_orientation = 1;
        ASSERT_EQ(start(), 1);
        EXPECT_EQ(win().control("1 repeat")->text().toStdString(), c.repeat1);
        EXPECT_EQ(win().control("12pause")->text().toStdString(), c.pause12);
        EXPECT_EQ(win().control("conti one")->text().toStdString(), c.conti_one);
        EXPECT_EQ(win().control("to laser")->text().toStdString(), c.to_laser);
        EXPECT_EQ(win().orientation_list()->itemText(1).toStdString(), c.vertical);
        EXPECT_EQ(win().control("cmd30")->text(), "cmd30");
        EXPECT_EQ(win().control("head 3")->text(), "head 3");
        EXPECT_EQ(win().jog_button(0)->text(), "Y-") << "jog labels are the same in every language";
        EXPECT_EQ(win().step_button(1)->text(), "[Y+]");
        // Every caption of the table set in the language; none empty.
        for (const auto& b : Cmachine::command_buttons()) EXPECT_FALSE(win().control(b.en)->text().isEmpty()) << b.en;
        app.reset();
    }
}

// ---- keys, focus and layout ----

// Keys typed on the window outside its edits act on the drawing as in the view; typed into
// the jog speed they stay there.
TEST_F(MachineWindowTest, KeysOutsideItsEditsGoToTheView) {
    ASSERT_EQ(start(), 1);
    show_window();
    Cengine& e = theEngine;
    e.new_document(nullptr);
    Cpiece sq(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}, {0, 0, 0}}, 2));
    sq.select(1);
    e.add_piece(sq);
    e.end_edit(1);
    e.set_edit_mode(0);
    auto first_x = [&e] {
        e.update_extents(1);
        return e.m_ext_min_x;
    };
    win().setFocus();
    QTest::keyClick(&win(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(first_x(), 2.0);
    // A key on a button (which the operator cannot focus, but a key may still reach) too.
    QTest::keyClick(win().control("1 repeat"), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(first_x(), 4.0);
    win().jog_speed_edit()->setFocus();
    QTest::keyClick(win().jog_speed_edit(), Qt::Key_Right);
    EXPECT_DOUBLE_EQ(first_x(), 4.0);
}

// The window's focus or a click on its background lays the panes out again.
TEST_F(MachineWindowTest, BackgroundClickAndFocusLayThePanesOut) {
    ASSERT_EQ(start(), 1);
    show_window();
    QSplitter* s = frame().m_splitter;
    const QList<int> laid = s->sizes();
    auto squeeze = [s, &laid] {
        s->setSizes({laid[0] + 40, laid[1], laid[2] - 40});
        ASSERT_NE(s->sizes(), laid);
    };
    squeeze();
    QTest::mouseClick(&win(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(s->sizes(), laid);
    frame().m_view->setFocus();
    squeeze();
    win().setFocus();
    EXPECT_EQ(s->sizes(), laid);
}

// ---- the view's keyboard jog ----

// Ctrl+arrow in the view jogs with the window's speed on its chosen head: one jog however long
// the key is held, one stop on its release or when the view loses the focus mid-jog.
TEST_F(MachineWindowTest, ViewCtrlArrowJogsTheChosenHeadAtTheWindowsSpeed) {
    theEngine.m_feedback = 1;
    ASSERT_EQ(start(), 1);
    show_window();
    QTest::mouseClick(win().control("head 2"), Qt::LeftButton);
    QLineEdit* ed = win().jog_speed_edit();
    ed->setFocus();
    ed->selectAll();
    QTest::keyClicks(ed, "120");
    CvornView* v = &view();
    v->setFocus();  // the typed speed is taken as the focus leaves its field
    clear();
    QTest::keyPress(v, Qt::Key_Right, Qt::ControlModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier, QString(), true);
    QApplication::sendEvent(v, &repeat);
    QTest::keyRelease(v, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(sent_settled(2), (std::vector<Sent>{{2, "cmd(1010,12000)"}, {2, "cmd(1004)"}}));

    clear();
    QTest::keyPress(v, Qt::Key_Up, Qt::ControlModifier);
    ed->setFocus();
    EXPECT_EQ(sent(2), (std::vector<Sent>{{2, "cmd(1012,12000)"}, {2, "cmd(1004)"}}));
    // The key-up reaches the edit that took the focus, not the view: no second stop.
    QTest::keyRelease(ed, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(sent_settled(2).size(), 2u);
}

// Without the machine window the view's Ctrl+arrow sends nothing.
TEST_F(MachineWindowTest, ViewCtrlArrowWithoutTheWindowSendsNothing) {
    theEngine.m_feedback = 1;
    theEngine.m_show_machine_window = 0;
    ASSERT_EQ(start(), 1);
    show_window();
    ASSERT_EQ(frame().m_machine_panel, nullptr);
    CvornView* v = &view();
    v->setFocus();
    clear();
    QTest::keyPress(v, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyRelease(v, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyPress(v, Qt::Key_Slash, Qt::ControlModifier);
    QTest::keyRelease(v, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_TRUE(sent_settled(0).empty());
}

// ---- pictures ----

// The window in both orientations, Chinese and English, on an operator's small screen: every
// control inside the window and every caption whole.
TEST_F(MachineWindowTest, ScreenshotsInBothOrientationsAndLanguages) {
    test_screen_size() = QSize(1366, 768);
    QDir().mkpath("screenshots");
    for (int lang : {1, 2}) {
        for (int orient : {0, 1}) {
            SCOPED_TRACE(std::to_string(lang) + " " + std::to_string(orient));
            theEngine.m_language = lang;
            theEngine.m_machine_orientation = orient;
            ASSERT_EQ(start(), 1);
            frame().show();
            qt_app().processEvents();
            const std::string report = panel_report_line(&win());
            EXPECT_NE(report.find("vorn panel Cmachine 1 "), std::string::npos) << report;
            EXPECT_NE(report.find(" 0 -"), std::string::npos) << report;
            for (QWidget* w : win().findChildren<QWidget*>()) {
                if (!w->isVisible()) continue;
                EXPECT_TRUE(win().rect().contains(QRect(w->mapTo(&win(), QPoint(0, 0)), w->size())))
                    << w->objectName().toStdString();
                EXPECT_GE(w->height(), w->fontMetrics().height()) << w->objectName().toStdString();
            }
            QImage shot = win().grab().toImage();
            EXPECT_GT(colour_count(shot), 8);
            EXPECT_TRUE(shot.save(QString("screenshots/machine_window_%1_%2.png")
                                      .arg(orient ? "vertical" : "horizontal", lang == 1 ? "zh" : "en")));
            app.reset();
        }
    }
}

}  // namespace
