// The right-hand panel of the vertical layout in the real window: its start tab, captions,
// buttons and split button, and the machine page driven against the machine simulator: jogs
// while a button is held, steps, the doubled commands, to zero, set zero and the orientation.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>

#include "ui/hold_jog.h"
#include "app/ui/machine_page.h"
#include "app/ui/operate_panel.h"
#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "machine/my_eth.h"
#include "machine_sim.h"
#include "platform/text.h"
#include "settings/settings_file.h"
#include "settings/ui/industry_form.h"
#include "settings_bytes.h"
#include "ui_fixture.h"
#include "view/vorn_view.h"

namespace {

using vorn_test::MachineSim;
using vorn_test::SimRequest;


// Each test runs on a vertical-layout window with the same starting values in theEngine. A test
// that needs another setting writes it there before start(). One that goes through several
// settings calls app.reset() between them, so that the next window starts from the new value.
class OperatePanelTest : public UiTest {
protected:
    // theEngine is global, so the fields that tests here change, such as orientation, paging and
    // origin, are put back after the base set-up. Without that a test could begin with what an
    // earlier one had left.
    void SetUp() override {
        UiTest::SetUp();
        Cengine& e = theEngine;
        e.m_layout_vertical = 1;
        e.m_show_machine_window = 0;
        e.m_panel_start_tab = 1;
        e.m_machine_orientation = 0;
        e.m_param_prompt = 0;
        e.m_flow_recording = 0;
        e.m_conti_cutting = 0;
        e.m_paging_on = 0;
        e.m_page_along_y = 0;
        e.m_origin_x = e.m_origin_y = 0;
        vorn_test::use_test_local_address();
        // The links go down before the port and address are rewritten, so none opened under the
        // old ones carries over into this test.
        e.close_all_links();
        e.m_port = 1234;
        // This address must be the base_ip that heads() gives the simulator. If the two differ,
        // the window's commands reach no simulated head and the waits run out.
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(e.m_machine_ip, ip);
        theMyEth().m_connected = 0;
        theMyEth().m_given_up = 0;
    }
    void TearDown() override {
        // A test may leave the second controller linked. The link is closed while the fixture
        // still stands, so the next test begins unlinked.
        theMyEth().Close();
        UiTest::TearDown();
    }
    static MachineSim::Options heads(int n) {
        MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        o.heads = n;
        return o;
    }
    // Valid from start() until app.reset(). Each call follows the frame's pointer again, so a call
    // after a restart gives the new panel, while a reference kept from before would dangle.
    Coperate& panel() { return *frame().m_operate_panel; }
    std::vector<std::string> shown_texts() const {
        std::vector<std::string> out;
        for (const auto& m : msgs.shown) out.push_back(m.text);
        return out;
    }
    // The cast is unchecked and relies on the page at kMachinePage being a Coperate1, which
    // StartTabFollowsTheSetting confirms by object name.
    Coperate1& machine() { return *static_cast<Coperate1*>(panel().page(Coperate::kMachinePage)); }
    QString tab(int i) { return panel().tabs()->tabText(i); }
    void show_tab(int i) {
        panel().tabs()->setCurrentIndex(i);
        // Events posted by the change of tab are handled here, so the caller sees the page and the
        // captions as they are after the switch.
        qt_app().processEvents();
    }
    void show_window() {
        frame().show();
        frame().activateWindow();
        // Qt gives a widget the focus only in an active window, so the hasFocus() checks need this
        // wait. A failed ASSERT leaves this helper alone; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame()));
    }
    // Starts the window on the machine page, shown and active.
    void start_on_machine_page() {
        // As in show_window(), a failure here returns from the helper and not from the test.
        ASSERT_EQ(start(), 1);
        show_window();
        show_tab(Coperate::kMachinePage);
    }
    // The texts the heads received after the first `from` requests, "head:text" each.
    static std::vector<std::string> sent(const MachineSim& sim, size_t from = 0) {
        std::vector<std::string> out;
        // One copy serves the whole loop, so the count and the elements belong together even if a
        // head receives another text meanwhile.
        const std::vector<SimRequest> r = sim.requests();
        for (size_t i = from; i < r.size(); ++i) out.push_back(std::to_string(r[i].head) + ":" + r[i].text);
        return out;
    }
    // Waits until the heads have received n texts after `from`.
    static std::vector<std::string> wait_sent(const MachineSim& sim, size_t from, size_t n) {
        // EXPECT rather than ASSERT: on a timeout the texts that did arrive are still returned,
        // and the caller's comparison shows which are missing.
        EXPECT_TRUE(sim.wait_requests(from + n, vorn_test::kLoopbackWaitMs));
        // A moment more, so that a text sent in excess shows too.
        QTest::qWait(50);
        return sent(sim, from);
    }
};

// ---- frame ----

TEST_F(OperatePanelTest, StartTabFollowsTheSetting) {
    const struct {
        int setting, tab;
        const char* page;
    } cases[] = {{0, 1, "Coperate2"}, {1, 0, "Coperate1"}, {2, 1, "Coperate2"}};
    // The setting is not a tab index: 1 opens tab 0, the machine page, while 0 and 2 both open tab
    // 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        theEngine.m_panel_start_tab = c.setting;
        ASSERT_EQ(start(), 1);
        ASSERT_NE(frame().m_operate_panel, nullptr);
        EXPECT_EQ(frame().m_side_panel, nullptr);
        EXPECT_EQ(panel().current(), c.tab);
        EXPECT_EQ(panel().current_page()->objectName(), c.page);
        // isVisibleTo() asks whether the page would show if the panel did, so the check holds
        // whether or not the window is on the screen.
        for (int i = 0; i < Coperate::kPages; ++i) EXPECT_EQ(panel().page(i)->isVisibleTo(&panel()), i == c.tab) << i;
        app.reset();
    }
}

TEST_F(OperatePanelTest, CaptionsInEveryLanguage) {
    // One row gives the captions expected with the machine tab current, which SetUp's start tab
    // setting of 1 brings about. lang_ini is the translation file's text, and the two rows for
    // language 3 have one.
    struct Case {
        const char* name;
        int language;
        const char* lang_ini;
        const char* tab0;  // the current tab
        const char* tab1;
        const char* open;
        const char* industry;
        const char* split;
        const char* repeat;
        const char* orient1;
    };
    // Languages 0 to 2 mark the current tab with '@'; language 3 has no mark. A caption without an
    // entry in the language 3 file keeps a built-in text: the translated row has no entry for "2
    // industry" or "open", and with the empty file the industry button reads "switch", not the
    // "select industry" of language 2.
    const Case cases[] = {
        {"language 0", 0, nullptr, "@1_机器操作", "2 行业工艺处理 ", "打开", "切换行业界面", "执行流程", "重复/加工", "竖向"},
        {"language 1", 1, nullptr, "@1_机器操作", "2 行业工艺处理 ", "打开", "切换行业界面", "执行流程", "重复/加工", "竖向"},
        {"language 2", 2, nullptr, "@ 1_machine", " 2 industry ", "open", "select industry", "exe flow", "repeat",
         "vertical"},
        {"language 3, translated", 3,
         "[button]\r\n1 machine=1 Maschine\r\nswitch=Branche\r\nexe flow=Ablauf\r\nrepeat=wiederholen\r\n",
         "1 Maschine", "2 industry", "open", "Branche", "Ablauf", "wiederholen", "vertical"},
        {"language 3, empty file", 3, "", "1 machine", "2 industry", "open", "switch", "exe flow", "repeat",
         "vertical"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file has to be in place before start(), since the window builds its captions then.
        ASSERT_TRUE(use_lang_ini(c.lang_ini));
        theEngine.m_language = c.language;
        ASSERT_EQ(start(), 1);
        EXPECT_EQ(tab(0).toStdString(), c.tab0);
        EXPECT_EQ(tab(1).toStdString(), c.tab1);
        EXPECT_EQ(panel().button(1478)->text().toStdString(), c.open);
        EXPECT_EQ(panel().button(1507)->text().toStdString(), c.industry);
        EXPECT_EQ(panel().split()->text().toStdString(), c.split);
        EXPECT_EQ(machine().button(1494)->text().toStdString(), c.repeat);
        EXPECT_EQ(machine().orientation()->itemText(1).toStdString(), c.orient1);
        if (c.language == 3) {
            EXPECT_FALSE(tab(0).contains('@'));
            EXPECT_FALSE(tab(1).contains('@'));
        }
        // The captions follow the selected tab.
        show_tab(1);
        // In languages 0 to 2 the mark moves to the tab now selected, and the first tab loses it;
        // in language 3 neither tab gets one.
        EXPECT_EQ(tab(1).contains('@'), c.language < 3);
        EXPECT_FALSE(tab(0).contains('@'));
        app.reset();
    }
}

// The language switch renews the panel and its page through the window's show_current_page.
TEST_F(OperatePanelTest, LanguageSwitchRenewsTheCaptions) {
    start_on_machine_page();
    // The English caption is checked first, so the Chinese ones below can come only from the
    // switch and not from the start.
    EXPECT_EQ(tab(0).toStdString(), "@ 1_machine");
    theEngine.m_language = 1;
    frame().show_current_page();
    EXPECT_EQ(tab(0).toStdString(), "@1_机器操作");
    EXPECT_EQ(tab(1).toStdString(), "2 行业工艺处理 ");
    EXPECT_EQ(panel().button(1478)->text().toStdString(), "打开");
    EXPECT_EQ(panel().split()->text().toStdString(), "执行流程");
    EXPECT_EQ(machine().button(1054)->text().toStdString(), "定零点");
    EXPECT_EQ(machine().orientation()->itemText(0).toStdString(), "横向");
}

// No simulator runs in this test, so the buttons have to be enabled without a link to a head.
TEST_F(OperatePanelTest, EveryButtonEnabled) {
    ASSERT_EQ(start(), 1);
    for (int id : {1478, 1053, 1119, 1480, 1481, 1507}) EXPECT_TRUE(panel().button(id)->isEnabled()) << id;
    EXPECT_TRUE(panel().split()->isEnabled());
    QPushButton* config = panel().button(1479);
    EXPECT_TRUE(config->isVisibleTo(&panel()));
    EXPECT_TRUE(config->isEnabled());
    // The page's buttons are searched for rather than listed, so one added later is covered
    // without a change here.
    for (QPushButton* b : machine().findChildren<QPushButton*>()) EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(OperatePanelTest, KeysTypedIntoThePanelReachTheView) {
    start_on_machine_page();
    Cengine& e = theEngine;
    e.new_document(nullptr);
    Cpiece sq(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 20, 0}, {0, 20, 0}, {0, 0, 0}}, 2));
    sq.select(1);
    e.add_piece(sq);
    e.end_edit(1);
    // The square starts with its lower left corner at (0, 0), so one arrow key of step 5 shows as
    // a min_x or min_y of 5. The key is sent once to the panel and once to the page, since either
    // may hold the focus.
    e.m_move_step = 5;
    panel().setFocus();
    QTest::keyClick(&panel(), Qt::Key_Right);
    // The box is computed anew before min_x is read, so that the figure belongs to the moved
    // outline.
    e.m_pieces[0]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[0]->min_x, 5, 1e-9);
    QTest::keyClick(&machine(), Qt::Key_Up);
    e.m_pieces[0]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[0]->min_y, 5, 1e-9);
    // The speed edit keeps its keys.
    machine().speed_edit()->setFocus();
    QTest::keyClick(machine().speed_edit(), Qt::Key_Up);
    e.m_pieces[0]->calc_box(1);
    // Still 5: had the speed edit passed the Up key on, the piece would now stand at 10.
    EXPECT_NEAR(e.m_pieces[0]->min_y, 5, 1e-9);
}

// ---- machine page: jogs ----

TEST_F(OperatePanelTest, EachJogButtonSendsItsLabelsCodeWhileHeld) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        int orientation;
        int id;
        const char* label;
        const char* jog;
    };
    // The code belongs to the label and not to the button: 1039 reads X+ and sends 1010 in
    // orientation 0, but reads Y- and sends 1013 in orientation 1. The Z and W buttons keep
    // theirs. The second number is the jog speed times 100, so the default 500 goes out as 50000.
    const Case cases[] = {
        {0, 1039, "X+", "cmd(1010,50000)"}, {0, 1497, "X-", "cmd(1011,50000)"}, {0, 1040, "Y+", "cmd(1012,50000)"},
        {0, 1041, "Y-", "cmd(1013,50000)"}, {0, 1045, "Z+", "cmd(1014,50000)"}, {0, 1043, "Z-", "cmd(1015,50000)"},
        {0, 1044, "W+", "cmd(1016,50000)"}, {0, 1042, "W-", "cmd(1017,50000)"},
        {1, 1039, "Y-", "cmd(1013,50000)"}, {1, 1497, "Y+", "cmd(1012,50000)"}, {1, 1040, "X+", "cmd(1010,50000)"},
        {1, 1041, "X-", "cmd(1011,50000)"}, {1, 1045, "Z+", "cmd(1014,50000)"}, {1, 1042, "W-", "cmd(1017,50000)"},
    };
    for (int orientation : {0, 1}) {
        theEngine.m_machine_orientation = orientation;
        start_on_machine_page();
        for (const Case& c : cases) {
            if (c.orientation != orientation) continue;
            SCOPED_TRACE(c.label);
            QPushButton* b = machine().button(c.id);
            EXPECT_EQ(b->text().toStdString(), c.label);
            const size_t before = sim.requests().size();
            QTest::mousePress(b, Qt::LeftButton);
            // The jog must arrive while the button is still down. Without this wait a page that
            // sent both commands on release would pass as well.
            ASSERT_TRUE(sim.wait_requests(before + 1, vorn_test::kLoopbackWaitMs));
            QTest::mouseRelease(b, Qt::LeftButton);
            const std::vector<std::string> got = wait_sent(sim, before, 2);
            // cmd(1004) is what the release sends, and it has to follow the jog exactly once, or
            // the head would go on moving.
            EXPECT_EQ(got, (std::vector<std::string>{std::string("1:") + c.jog, "1:cmd(1004)"}));
            // One byte more than the text goes over the line: cmd(1010,50000) has 15 characters
            // and takes 16 bytes, cmd(1004) has 9 and takes 10.
            EXPECT_EQ(sim.requests()[before].bytes, std::string(c.jog).size() + 1);
            EXPECT_EQ(sim.requests()[before + 1].bytes, 10u);
        }
        app.reset();
    }
}

// A press dragged off the jog button and let go elsewhere left the head moving.
TEST_F(OperatePanelTest, JogStopsOnceWhenThePressLeavesTheButtonOrTheFocusLeaves) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    start_on_machine_page();
    QPushButton* b = machine().button(1039);
    // A point near the page's lower right corner in the button's own coordinates. The moves are
    // sent to the button, which holds the mouse during a press, yet lie outside its rectangle.
    const QPoint off = b->mapFrom(&machine(), QPoint(machine().width() - 5, machine().height() - 5));
    size_t before = sim.requests().size();
    // The first move out stops the head. Coming back must not start it again, and the second move
    // out and the release must not send another stop: five mouse events, two commands.
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    QTest::mouseMove(b, off);
    QTest::mouseMove(b, b->rect().center());
    QTest::mouseMove(b, off);
    QTest::mouseRelease(b, Qt::LeftButton, {}, off);
    EXPECT_EQ(wait_sent(sim, before, 2), (std::vector<std::string>{"1:cmd(1010,50000)", "1:cmd(1004)"}));

    // The window losing the keys mid-jog stops the head.
    before = sim.requests().size();
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    ASSERT_TRUE(sim.wait_requests(before + 1, vorn_test::kLoopbackWaitMs));
    // Another top-level window takes the activation, so the jog button loses the focus without any
    // mouse event.
    QLineEdit other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    other.setFocus();
    EXPECT_EQ(wait_sent(sim, before, 2), (std::vector<std::string>{"1:cmd(1010,50000)", "1:cmd(1004)"}));
    QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
    QTest::qWait(50);
    // The head was stopped when the focus went, so the late release adds nothing to the two
    // commands.
    EXPECT_EQ(sim.requests().size(), before + 2);

    // Switching to the other tab mid-jog hides the page and stops the head.
    show_window();
    before = sim.requests().size();
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    ASSERT_TRUE(sim.wait_requests(before + 1, vorn_test::kLoopbackWaitMs));
    // No release follows here: the stop has to come from the page being hidden.
    show_tab(Coperate::kFlowPage);
    EXPECT_EQ(wait_sent(sim, before, 2), (std::vector<std::string>{"1:cmd(1010,50000)", "1:cmd(1004)"}));

    // The window closed mid-jog stops the head too.
    show_tab(Coperate::kMachinePage);
    before = sim.requests().size();
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    ASSERT_TRUE(sim.wait_requests(before + 1, vorn_test::kLoopbackWaitMs));
    // This destroys the button, so b must not be used below. The simulator stands apart from the
    // window and can still be asked what it received.
    app.reset();
    EXPECT_EQ(wait_sent(sim, before, 2), (std::vector<std::string>{"1:cmd(1010,50000)", "1:cmd(1004)"}));
}

TEST_F(OperatePanelTest, JogSpeedOutOfRangeOrNoNumberIsRefusedAndTheLastKept) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    start_on_machine_page();
    QLineEdit* speed = machine().speed_edit();
    EXPECT_EQ(speed->text(), "500");
    speed->setFocus();
    speed->selectAll();
    QTest::keyClicks(speed, "800");
    // Return ends the editing, which is when the typed speed is taken over.
    QTest::keyClick(speed, Qt::Key_Return);
    EXPECT_EQ(machine().m_jog_speed, 800.0);
    EXPECT_TRUE(msgs.shown.empty());
    // A typed text is taken when the editing ends: "10000" and "abc" are refused once each, and
    // the edit gives back the speed it held before the editing began.
    const struct {
        const char* typed;
        double kept;
        size_t messages;
    } cases[] = {{"10000", 800.0, 1}, {"abc", 800.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        msgs.shown.clear();
        speed->setFocus();
        speed->selectAll();
        QTest::keyClicks(speed, c.typed);
        EXPECT_TRUE(msgs.shown.empty());  // nothing is checked while the operator types
        QTest::keyClick(speed, Qt::Key_Return);
        ASSERT_EQ(msgs.shown.size(), c.messages);
        // 10000 is the first whole number past the upper limit, and "abc" is no number at all.
        // Both get the same message.
        for (const auto& m : msgs.shown) EXPECT_EQ(m.text, "Please enter a number between 0 and 9999.");
        EXPECT_EQ(machine().m_jog_speed, c.kept);
        // %g writes 800.0 as "800", the form in which the edit shows a whole speed.
        EXPECT_EQ(speed->text().toStdString(), vorn::c_format("%g", c.kept));
    }
    // A text the page writes itself raises nothing.
    msgs.shown.clear();
    speed->setText("12345");
    EXPECT_TRUE(msgs.shown.empty());
    EXPECT_EQ(machine().m_jog_speed, 800.0);
    const size_t before = sim.requests().size();
    QTest::mouseClick(machine().button(1041), Qt::LeftButton);
    // The edit shows 12345, yet the jog goes out at 800 x 100 = 80000: the page jogs at the speed
    // it last accepted, not at the text on show.
    EXPECT_EQ(wait_sent(sim, before, 2), (std::vector<std::string>{"1:cmd(1013,80000)", "1:cmd(1004)"}));
}

// ---- machine page: commands ----

TEST_F(OperatePanelTest, StepAndSingleCommandButtons) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    struct Case {
        int orientation;
        int id;
        const char* label;  // empty: not a step
        const char* cmd;
    };
    // The step codes follow the label when the orientation changes, as the jog codes do. The rows
    // with an empty label are tried in orientation 0 alone. Buttons 1054 and 1056 send these plain
    // commands here; with two beams they send others, as the tests for to zero and set zero show.
    const Case cases[] = {
        {0, 1049, "[X+]", "cmd(1030)"}, {0, 1048, "[X-]", "cmd(1031)"}, {0, 1046, "[Y+]", "cmd(1032)"},
        {0, 1047, "[Y-]", "cmd(1033)"}, {0, 1055, "", "cmd(1009)"},     {0, 1051, "", "cmd(1047)"},
        {0, 1050, "", "cmd(1056)"},     {0, 1498, "", "cmd(1048)"},     {0, 1054, "", "cmd(1008)"},
        {0, 1056, "", "cmd(1040)"},
        {1, 1049, "[Y-]", "cmd(1033)"}, {1, 1048, "[Y+]", "cmd(1032)"}, {1, 1046, "[X+]", "cmd(1030)"},
        {1, 1047, "[X-]", "cmd(1031)"},
    };
    for (int orientation : {0, 1}) {
        theEngine.m_machine_orientation = orientation;
        start_on_machine_page();
        for (const Case& c : cases) {
            if (c.orientation != orientation) continue;
            SCOPED_TRACE(c.cmd);
            QPushButton* b = machine().button(c.id);
            if (*c.label) {
                EXPECT_EQ(b->text().toStdString(), c.label);
            }
            const size_t before = sim.requests().size();
            QTest::mouseClick(b, Qt::LeftButton);
            // A step is a single command. The extra wait in wait_sent() would bring to light a
            // stop sent after it, as a jog button does.
            EXPECT_EQ(wait_sent(sim, before, 1), (std::vector<std::string>{std::string("1:") + c.cmd}));
            EXPECT_EQ(sim.requests().back().bytes, 10u);
            // A click on the page must not keep the focus, or the arrow keys typed next would not
            // go to the view.
            EXPECT_TRUE(frame().m_view->hasFocus());
        }
        app.reset();
    }
}

TEST_F(OperatePanelTest, RepeatCancelAndPauseGoTwiceThenToTheSecondController) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::EthSim printer(vorn_test::test_ip(30), 5169);
    ASSERT_TRUE(printer.ok());
    // Connect() in the loop dials this address, so it is set first and must match the one the
    // printer listens on.
    theMyEth().m_ip = vorn_test::test_ip(30);
    start_on_machine_page();
    struct Case {
        int id;
        const char* cmd;
        bool linked;
        // A running total over the rows, not a count for the row. Repeat adds nothing even when
        // linked, and cancel and pause add nothing while unlinked; each of the last two rows adds
        // one.
        size_t frames;  // the second controller's commands so far
    } cases[] = {
        {1494, "cmd(1002)", true, 0}, {1053, "cmd(1006)", false, 0}, {1119, "cmd(1005)", false, 0},
        {1053, "cmd(1006)", true, 1}, {1119, "cmd(1005)", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + (c.linked ? " linked" : ""));
        if (c.linked) {
            ASSERT_EQ(theMyEth().Connect(), 0);
        } else {
            theMyEth().Close();
        }
        const size_t before = sim.requests().size();
        QTest::mouseClick(machine().button(c.id), Qt::LeftButton);
        // The click is handled before mouseClick() returns, so this is the time at which the
        // handler had finished, including what it sent to the second controller.
        const uint32_t done = vorn::ticks_ms();
        const std::string want = std::string("1:") + c.cmd;
        ASSERT_EQ(wait_sent(sim, before, 2), (std::vector<std::string>{want, want}));
        const std::vector<SimRequest> r = sim.requests();
        // The difference of two unsigned tick counts stays right when the counter wraps: from
        // 4294967290 to 30 it gives 36.
        EXPECT_GE(uint32_t(r[before + 1].ticks - r[before].ticks), 30u);
        size_t frames = 0;
        // Empty frames are left out, so the total holds only frames that carry something.
        for (const std::string& f : printer.frames()) frames += !f.empty();
        EXPECT_EQ(frames, c.frames);
        // The second controller's command came after both and at least 20 ms after the second.
        if (c.linked && c.frames) {
            EXPECT_GE(uint32_t(done - r[before + 1].ticks), 20u);
        }
        EXPECT_TRUE(frame().m_view->hasFocus());
    }
}

TEST_F(OperatePanelTest, PauseStopsARunningLabellingJob) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    start_on_machine_page();
    Cengine& e = theEngine;
    // These two fields stand for a labelling job at step 3. They are read straight after the
    // click, so pause has to clear them itself and not leave it to a later timer. Its command
    // still goes out twice.
    e.m_label_busy = 1;
    e.mfunc_step = 3;
    QTest::mouseClick(machine().button(1119), Qt::LeftButton);
    EXPECT_EQ(e.m_label_busy, 0);
    EXPECT_EQ(e.mfunc_step, 0);
    EXPECT_EQ(wait_sent(sim, 0, 2), (std::vector<std::string>{"1:cmd(1005)", "1:cmd(1005)"}));
}

TEST_F(OperatePanelTest, ToZeroWithTwoBeamsGoesToHeadOnesSecondOffsetFromTheOrigin) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_origin_x = 10;
    e.m_origin_y = 20;
    start_on_machine_page();
    e.m_head_status[0].offset2[0] = 1.5;
    e.m_head_status[0].offset2[1] = -2;
    QTest::mouseClick(machine().button(1056), Qt::LeftButton);
    // Origin plus offset, times 100: (10 + 1.5) x 100 = 1150 and (20 - 2) x 100 = 1800. Head 1's
    // status is at index 0, and offset2 holds x, then y.
    EXPECT_EQ(wait_sent(sim, 0, 1), (std::vector<std::string>{"1:cmd(1036,1150,1800)"}));
}

TEST_F(OperatePanelTest, SetZeroWithTwoBeamsRefusesWarnsAndTellsBothHeads) {
    MachineSim sim(heads(2));
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The machine's origin, which the status query brings in before the drawing is placed.
    vorn_test::SimStatus st;
    // The answer to que0(10), in hundredths: -2000 gives an origin of -20.
    st.que[10] = {-2000, -2000};
    sim.set_status(1, st);
    Cengine& e = theEngine;
    e.m_beams = 2;
    e.m_work_x = 100;
    e.m_work_y = 50;
    start_on_machine_page();
    QPushButton* zero = machine().button(1054);
    // Refusals: nothing goes out.
    struct Refusal {
        const char* name;
        // Turns one hindrance on or off. Each is taken away again before the next is tried, so a
        // refusal has a single possible cause.
        std::function<void(bool)> set;
        const char* zh;
    };
    // The two arrays count heads differently: m_head_busy is indexed by the head's number, so head
    // 1 is at [1], while m_head_status starts at 0, so head 1 is at [0].
    const Refusal refusals[] = {
        {"continuous cutting", [&](bool on) { e.m_conti_cutting = on; }, "单页连版过程中,不能定零点"},
        {"head 1 busy", [&](bool on) { e.m_head_busy[1] = on; }, "横梁 1 正在加工或暂停,不能定零点"},
        {"head 2 busy", [&](bool on) { e.m_head_busy[2] = on; }, "横梁 2 正在加工或暂停,不能定零点"},
        {"head 1 paused", [&](bool on) { e.m_head_status[0].w[5] = on; }, "横梁 1 正在加工或暂停,不能定零点"},
        {"head 2 paused", [&](bool on) { e.m_head_status[1].w[5] = on; }, "横梁 2 正在加工或暂停,不能定零点"},
    };
    for (int lang : {1, 2}) {
        e.m_language = lang;
        for (const Refusal& r : refusals) {
            SCOPED_TRACE(std::string(r.name) + " language " + std::to_string(lang));
            r.set(true);
            msgs.shown.clear();
            const size_t before = sim.requests().size();
            QTest::mouseClick(zero, Qt::LeftButton);
            ASSERT_EQ(msgs.shown.size(), 1u);
            if (lang == 1) {
                EXPECT_EQ(msgs.shown[0].text, r.zh);
            } else {
                // The Chinese text is compared whole, as it names the beam; in English the phrase
                // common to the refusals is enough.
                EXPECT_NE(msgs.shown[0].text.find("zero cannot be set"), std::string::npos) << msgs.shown[0].text;
            }
            QTest::qWait(50);
            // The 50 ms before this give a wrongly sent command time to arrive. Not even the
            // status query may go out.
            EXPECT_EQ(sim.requests().size(), before);
            r.set(false);
        }
    }
    // A drawing past the work area on every side: four warnings, and the zero is set anyway,
    // head 2 first, 30 ms apart.
    struct Range {
        int paging, along_y;
        std::vector<std::string> warnings;
    };
    // The refusal loop leaves the language at 2, so the warnings are expected in English.
    const std::string xp = "the drawing is out of range X+", xm = "the drawing is out of range X-";
    const std::string yp = "the drawing is out of range Y+", ym = "the drawing is out of range Y-";
    // With paging on, the direction the pages run in is not checked: along Y the two Y warnings
    // drop out, otherwise the two X warnings.
    const Range ranges[] = {{0, 0, {xp, xm, yp, ym}}, {1, 1, {xp, xm}}, {1, 0, {yp, ym}}};
    for (const Range& g : ranges) {
        SCOPED_TRACE(std::to_string(g.paging) + std::to_string(g.along_y));
        // Every round gets a new document, so that the squares do not pile up.
        e.new_document(nullptr);
        // Moved to (-20, -20), the 125 x 80 rectangle reaches from -20 to 105 in X and from -20 to
        // 60 in Y. It thus passes both ends of a 100 x 50 area in each direction.
        Cpiece big(make_pline({{0, 0, 0}, {125, 0, 0}, {125, 80, 0}, {0, 80, 0}, {0, 0, 0}}, 1));
        e.add_piece(big);
        e.end_edit(1);
        e.m_paging_on = g.paging;
        e.m_page_along_y = g.along_y;
        // Set zero moves the drawing to the machine's origin (-20, -20) first, which leaves it
        // past both ends of the 100 x 50 work area.
        msgs.shown.clear();
        const size_t before = sim.requests().size();
        QTest::mouseClick(zero, Qt::LeftButton);
        const std::vector<std::string> got = wait_sent(sim, before, 3);
        // wait_sent() may return fewer texts after a timeout, so the count is settled before the
        // elements are indexed.
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0], "1:que0(10)");
        EXPECT_EQ(got[1], "2:cmd(1057)");
        EXPECT_EQ(got[2], "1:cmd(1057)");
        const std::vector<SimRequest> r = sim.requests();
        EXPECT_GE(uint32_t(r[before + 2].ticks - r[before + 1].ticks), 30u);
        EXPECT_EQ(shown_texts(), g.warnings);
        EXPECT_DOUBLE_EQ(e.m_origin_x, -20);
    }
}

TEST_F(OperatePanelTest, OrientationIsSavedAndRelabelsTheButtons) {
    // Writes a settings file before the change, so there is a record to compare with afterwards.
    ASSERT_EQ(theEngine.save_params(0), 0);
    start_on_machine_page();
    const std::string before = settings_bytes();
    QComboBox* list = machine().orientation();
    list->setFocus();
    // In a closed list the Down key takes the next entry, here from 0 to 1, as an operator would;
    // setting the field directly would skip the saving.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(theEngine.m_machine_orientation, 1);
    EXPECT_EQ(machine().m_orient, 1);
    EXPECT_EQ(machine().button(1039)->text(), "Y-");
    EXPECT_EQ(machine().button(1049)->text(), "[Y-]");
    const std::string after = settings_bytes();
    // Equal sizes let the two records be compared byte by byte, and keep the index below within
    // both.
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    const size_t field = 3692;  // machine_orientation, int32, in the settings record
    ASSERT_FALSE(changed.empty());
    // The field covers bytes 3692 to 3695. A change anywhere else would mean that choosing the
    // orientation had saved some other setting too.
    for (size_t i : changed) EXPECT_TRUE(i >= field && i < field + 4) << i;
}

// ---- buttons of the frame ----

TEST_F(OperatePanelTest, SplitButtonRunsTheFlowOrOptimisesAndKeepsTheChosenMode) {
    ASSERT_EQ(start(), 1);
    std::vector<std::string> panes;
    // Collects the texts written to pane 1. Both commands of the split button report there, so the
    // number and wording of the texts tell which one ran, and how often.
    struct Sink : vorn::StatusSink {
        std::vector<std::string>* panes;
        void set_pane(int pane, const std::string& text) override {
            if (pane == 1) panes->push_back(text);
        }
        void insert_line(int, const std::string&) override {}
    } sink;
    sink.panes = &panes;
    // Set after start(), so what the window reports while starting is not counted.
    vorn::set_status_sink(&sink);
    QToolButton* split = panel().split();
    EXPECT_EQ(split->text(), "exe flow");
    split->click();
    ASSERT_EQ(panes.size(), 1u);
    EXPECT_NE(panes[0].find("the flow ran in "), std::string::npos) << panes[0];
    EXPECT_EQ(panes[0].substr(panes[0].size() - 3), " ms");
    // Choosing from the menu both runs the command and makes it the one a plain click repeats.
    panel().split_action(Coperate::kChoiceOptimize)->trigger();
    EXPECT_EQ(panel().m_split_mode, 1);
    EXPECT_EQ(split->text(), "optimize");
    ASSERT_EQ(panes.size(), 2u);
    EXPECT_NE(panes[1].find("optimisation took "), std::string::npos) << panes[1];
    // The next plain click optimises again.
    split->click();
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_NE(panes[2].find("optimisation took "), std::string::npos) << panes[2];
    panel().split_action(Coperate::kChoiceFlow)->trigger();
    EXPECT_EQ(split->text(), "exe flow");
    ASSERT_EQ(panes.size(), 4u);
    EXPECT_NE(panes[3].find("the flow ran in "), std::string::npos) << panes[3];
    // The sink lives on this test's stack, so it is taken out before it goes out of scope.
    vorn::set_status_sink(nullptr);
}

TEST_F(OperatePanelTest, SelectIndustryOpensTheIndustrySelection) {
    ASSERT_EQ(start(), 1);
    bool driven = false;
    // The form's answer is arranged before the click, because by the time the click returns the
    // form must have been shown and closed.
    when_shown<IndustryForm>(&driven, [](IndustryForm& f) { f.reject(); });
    QTest::mouseClick(panel().button(1507), Qt::LeftButton);
    EXPECT_TRUE(driven);
}

TEST_F(OperatePanelTest, ButtonsRunTheDocumentCommandsAndGiveTheKeysBack) {
    Cengine& e = theEngine;
    start_on_machine_page();
    e.new_document(nullptr);
    Cpiece sq(make_pline({{50, 50, 0}, {60, 50, 0}, {60, 70, 0}, {50, 70, 0}, {50, 50, 0}}, 1));
    e.add_piece(sq);
    e.end_edit(1);
    QPushButton* axis = panel().button(1480);
    // The button is given the focus first, so the check further down proves that the view got it
    // back and not merely that it never lost it.
    axis->setFocus();
    QTest::mouseClick(axis, Qt::LeftButton);
    // The extents are computed anew before they are read. The square began at (50, 50), so
    // minimums of 0 show that the button moved it to the axes.
    e.update_extents(1);
    EXPECT_NEAR(e.m_ext_min_x, 0, 0.01);
    EXPECT_NEAR(e.m_ext_min_y, 0, 0.01);
    EXPECT_TRUE(frame().m_view->hasFocus());

    bool asked = false;
    answer_file_dialog([&asked](QFileDialog&) { asked = true; }, "");
    QTest::mouseClick(panel().button(1478), Qt::LeftButton);
    EXPECT_TRUE(asked);
    // The file dialog may have taken the activation, and the focus check below needs an active
    // frame.
    show_window();

    // "conti one" is the one-page-continue command: without paging it says so.
    e.m_paging_on = 0;
    msgs.shown.clear();
    QPushButton* conti = machine().button(1052);
    conti->setFocus();
    QTest::mouseClick(conti, Qt::LeftButton);
    EXPECT_TRUE(msgs.saw("page is not open"));
    EXPECT_TRUE(frame().m_view->hasFocus());
}

// ---- pictures ----

// The panel on its machine page, in Chinese and English, beside the view of an operator's
// small screen; every caption reads whole and no control is cut.
TEST_F(OperatePanelTest, ScreenshotsOfTheMachinePage) {
    // The screen size has to be set before start(), so that the window is laid out for the small
    // screen.
    test_screen_size() = QSize(1366, 768);
    QDir().mkpath("screenshots");
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        theEngine.m_language = lang;
        ASSERT_EQ(start(), 1);
        // No focus is checked here, so the window is shown without waiting for it to become
        // active.
        frame().show();
        qt_app().processEvents();
        show_tab(Coperate::kMachinePage);
        const std::string report = panel_report_line(&panel());
        // The report must name page 0 as a Coperate1, which makes sure that the picture is of the
        // machine page.
        EXPECT_NE(report.find(" 0 Coperate1"), std::string::npos) << report;
        QImage shot = panel().grab().toImage();
        // A blank or unpainted panel has few colours, so more than 8 shows that the controls were
        // really drawn.
        EXPECT_GT(colour_count(shot), 8);
        EXPECT_TRUE(shot.save(QString("screenshots/operate_machine_page_%1.png").arg(lang == 1 ? "zh" : "en")));
        app.reset();
    }
}

}  // namespace
