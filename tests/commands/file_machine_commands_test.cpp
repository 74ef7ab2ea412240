// The File menu's machine commands answered by a scripted operator: the height file dialogs,
// the two layout switches that restart the program, the parameter block and the register
// editor with its language and firmware rules.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/vorn_doc.h"
#include "engine_fixture.h"
#include "loopback.h"
#include "machine/height_map.h"
#include "machine/link.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/operator.h"
#include "quit_watch.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

// Every test runs doc's commands against the global theEngine, while op stands in for the person
// at the screen: it answers the dialogs from queued functions and counts focus returns, redraws
// and run index resets.
class FileMachineCommandsTest : public EngineTest {
protected:
    // The base fixture comes first. Links are closed before the port and address are set, so no
    // connection made under earlier settings is carried into the test.
    void SetUp() override {
        EngineTest::SetUp();
        vorn::set_operator(&op);
        vorn_test::use_test_local_address();
        theEngine.close_all_links();
        theEngine.m_port = 1236;
        const uint32_t ip = vorn_test::test_ip(10);
        vorn_test::put_address(theEngine.m_machine_ip, ip);
    }
    // Undoes SetUp in reverse. The operator pointer must be cleared here because op is a member
    // and dies with the fixture.
    void TearDown() override {
        theEngine.close_all_links();
        vorn::set_operator(nullptr);
        EngineTest::TearDown();
    }
    // The counts are the highest indices, not the number of points: 5 by 5 fills 6 x 6 heights.
    // Each height is different, for example 2 * 0.25 + 3 * 0.01 = 0.53 at (2, 3) but 0.77 at (3,
    // 2), so swapped axes would show.
    void valid_map() {
        doc.m_height_rows = 5;
        doc.m_height_cols = 5;
        for (int i = 0; i <= 5; ++i)
            for (int j = 0; j <= 5; ++j) doc.m_height[height_index(i, j)] = i * 0.25 + j * 0.01;
    }
    // The empty case is tested first because back() on an empty list is undefined.
    std::string last_message() const { return sink.shown.empty() ? "" : sink.shown.back().text; }

    QuitWatch op;
    CvornDoc doc;
};

TEST_F(FileMachineCommandsTest, EveryEntryIsEnabled) {
    for (int id : {33091, 33491, 33094, 33096, 33098, 33100, 33237, 33499}) EXPECT_TRUE(doc.HasCommand(id)) << id;
}

TEST_F(FileMachineCommandsTest, HeightFileDialogs) {
    valid_map();
    const std::string path = theEngine.m_exe_dir + "t.het";
    // Cancel: no file written, nothing read, only the focus.
    for (int id : {33096, 33098}) {
        SCOPED_TRACE(id);
        op.files.push_back([](vorn::FileDialog&) { return 0; });
        ASSERT_TRUE(doc.OnCommand(id));
    }
    EXPECT_FALSE(vorn::file_exists(path));
    EXPECT_EQ(doc.m_height_rows, 5);
    // One focus return and one run index reset per command, even when cancelled; the two accepted
    // dialogs below bring both totals to 4.
    EXPECT_EQ(op.focus, 2);
    EXPECT_EQ(op.run_index_resets, 2);
    EXPECT_TRUE(sink.shown.empty());

    vorn::FileDialog asked;
    // The next dialog is kept as it was shown and answered with the file.
    auto choose_path = [&] {
        // The copy into asked is taken before chosen is filled in, so the later checks see the
        // dialog as the command opened it.
        op.files.push_back([&](vorn::FileDialog& d) {
            asked = d;
            d.chosen = {path};
            return 1;
        });
    };
    choose_path();
    doc.OnCommand(33096);
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.filter, "het Files (*.het)");
    EXPECT_EQ(asked.default_suffix, "het");
    EXPECT_EQ(asked.folder, "");
    EXPECT_TRUE(asked.chosen.empty());  // no default name
    EXPECT_TRUE(vorn::file_exists(path));

    const std::vector<double> saved = doc.m_height;
    // Only the row count is cleared: its return to 5 shows that the file was read, and the heights
    // must then equal the saved copy exactly.
    doc.m_height_rows = 0;
    choose_path();
    doc.OnCommand(33098);
    EXPECT_TRUE(asked.open);
    EXPECT_FALSE(asked.multiple);
    EXPECT_EQ(asked.filter, "het File (*.het)");
    EXPECT_EQ(doc.m_height_rows, 5);
    EXPECT_EQ(doc.m_height, saved);
    EXPECT_EQ(last_message(), "read: \n X 5  \n Y 5");
    EXPECT_EQ(op.focus, 4);
    EXPECT_EQ(op.run_index_resets, 4);
}

TEST_F(FileMachineCommandsTest, HeightTransfersReportAndGiveTheFocusBack) {
    MachineSim::Options o;
    o.base_ip = vorn_test::test_ip(10);
    MachineSim sim(o);
    ASSERT_TRUE(sim.ok()) << sim.error();
    MachineSim::Height h;
    h.ghs[0] = 500, h.ghs[1] = 600, h.ghs[2] = 100, h.ghs[3] = 100, h.ghs[4] = 1;
    // The simulator's 150 must arrive as 1.5 in m_height, a factor of 100.
    h.points[{5, 6}] = 150;
    sim.set_height(h);
    doc.OnCommand(33094);
    EXPECT_EQ(last_message(), "get: \n X 5  \n Y 6");
    EXPECT_EQ(doc.m_height[height_index(5, 6)], 1.5);
    doc.OnCommand(33100);
    EXPECT_EQ(last_message(), "set: \n X 5  \n Y 6");
    EXPECT_EQ(op.focus, 2);
    // Unlike the file dialogs, the transfers leave the run index alone.
    EXPECT_EQ(op.run_index_resets, 0);
}

// Both layout switches: flipped, saved to the settings file and its backup, the operator told,
// the controller's link state dropped while the link is up, and the program told to quit.
TEST_F(FileMachineCommandsTest, LayoutSwitchesRestartTheProgram) {
    struct Case {
        int id;
        // A pointer to member lets one loop body flip, check and restore either setting.
        int Cengine::*setting;
        int language;
        bool link_up;
        const char* message;
    };
    const Case cases[] = {
        {33237, &Cengine::m_show_machine_window, 2, false, "need reopen: restart the program"},
        {33237, &Cengine::m_show_machine_window, 1, true, "需要重启本软件,"},
        {33499, &Cengine::m_layout_vertical, 1, false, "改变了界面需要重启本软件,"},
        {33499, &Cengine::m_layout_vertical, 3, true, "need reopen: the window layout changed, restart the program"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        SCOPED_TRACE(c.language);
        Cengine& e = theEngine;
        MachineSim::Options o;
        o.base_ip = vorn_test::test_ip(10);
        // A new simulator for each case, so requests() holds only what this case sent.
        MachineSim sim(o);
        ASSERT_TRUE(sim.ok()) << sim.error();
        e.m_language = c.language;
        e.m_port = c.link_up ? 5001 : 1236;
        if (c.link_up) {
            // This first request brings the link up, and is why "init2" is expected second in the
            // list below.
            ASSERT_EQ(e.send_machine_text("cmd(1009)", 0), 0);
        }
        const int was = e.*c.setting;
        sink.shown.clear();
        bool checked = false;
        // Runs inside OnCommand at the moment of quitting, so it proves the order: setting
        // flipped, message shown and link dropped before the quit, focus given back after it. The
        // checked flag catches a quit that never came.
        op.on_quit = [&] {
            checked = true;
            // The setting is a 0 or 1 switch, so 1 - was is its flipped value.
            EXPECT_EQ(e.*c.setting, 1 - was);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
            bool init2 = false;
            for (const SimRequest& r : sim.requests()) init2 = init2 || r.text == "init2";
            EXPECT_EQ(init2, c.link_up);
            EXPECT_EQ(e.m_sock_connected, 0);
            EXPECT_EQ(op.focus, 0);  // the focus comes last
        };
        op.quits = 0;
        op.focus = 0;
        ASSERT_TRUE(doc.OnCommand(c.id));
        EXPECT_TRUE(checked);
        EXPECT_EQ(op.quits, 1);
        EXPECT_EQ(op.quit_code, 0);
        EXPECT_EQ(op.focus, 1);
        // The settings file and its backup both hold the new value.
        for (int selector : {0, 1}) {
            SCOPED_TRACE(selector);
            // The old value is put back before each load, so the flipped one can only come from
            // the file being read.
            e.*c.setting = was;
            ASSERT_EQ(e.load_params(selector), 0);
            EXPECT_EQ(e.*c.setting, 1 - was);
        }
        std::vector<SimRequest> got = sim.requests();
        if (c.link_up) {
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[1].text, "init2");
            // One byte more than the five characters of the text.
            EXPECT_EQ(got[1].bytes, 6u);
        } else {
            EXPECT_TRUE(got.empty());
        }
        // The engine outlives the case, so the next one must find the setting as it was.
        e.*c.setting = was;
    }
}

TEST_F(FileMachineCommandsTest, ParamBlockIsAskedWithTheBoard) {
    theEngine.m_board_date = 6241122;
    theEngine.m_board_id = 4711;
    doc.OnMachineParam();
    ASSERT_EQ(op.machine_params_asked.size(), 1u);
    EXPECT_EQ(op.machine_params_asked[0], 6241122);
    EXPECT_EQ(op.machine_param_ids, std::vector<int>{4711});
    EXPECT_EQ(op.run_index_resets, 1);
    // The focus is given back twice here, and nothing is redrawn.
    EXPECT_EQ(op.focus, 2);
    EXPECT_EQ(op.redraws, 0);
}

TEST_F(FileMachineCommandsTest, RegisterEditorLanguageAndFirmware) {
    const char* old_board = "主板程序太老,要6代主板程序并且升级到6240911以后的版本";
    // In English the editor, which exists only in Chinese, is refused.
    theEngine.m_language = 2;
    doc.OnMachineRegister();
    EXPECT_EQ(last_message(), "the register editor is in Chinese only: choose Chinese as 'language' in the options (P), "
                              "then open it again");
    EXPECT_EQ(op.register_editors, 0);

    struct Case {
        int board_date;
        bool warned;
    };
    // Not a plain "at least 6240911": 7240911 is larger and still warned about, while 10240911
    // passes. 6240910 and 6240911 pin the lower edge.
    const Case cases[] = {
        {6240910, true}, {7240911, true}, {6000000, true}, {6240911, false}, {10240911, false}, {10250101, false},
    };
    // Languages 0 and 1 both open the editor; only the warning depends on the board date.
    for (int language : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.board_date);
            theEngine.m_language = language;
            theEngine.m_board_date = c.board_date;
            sink.shown.clear();
            // The counter runs on through the whole test, so each pass compares with its value
            // just before the command.
            const int editors = op.register_editors;
            doc.OnMachineRegister();
            EXPECT_EQ(op.register_editors, editors + 1);  // asked either way
            if (c.warned) {
                ASSERT_EQ(sink.shown.size(), 1u);
                EXPECT_EQ(sink.shown[0].text, old_board);
            } else {
                EXPECT_TRUE(sink.shown.empty());
            }
        }
    }
    // A redraw after OK only.
    theEngine.m_board_date = 6241122;
    // Taken after the loop above, which has already moved both counters. Of the two runs below
    // only the one answered 1 adds a redraw, but each gives the focus back, hence focus + 2.
    const int redraws = op.redraws, focus = op.focus;
    op.register_answer = 0;
    doc.OnMachineRegister();
    EXPECT_EQ(op.redraws, redraws);
    op.register_answer = 1;
    doc.OnMachineRegister();
    EXPECT_EQ(op.redraws, redraws + 1);
    EXPECT_EQ(op.focus, focus + 2);
}

}  // namespace
