// The commands that run the main flow, a text batch file or the monitor folder on demand,
// answered by a scripted operator.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/vorn_doc.h"
#include "command_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "platform/status.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExecuteTxt = 33433, kExeList = 33528, kExeListDlg = 33529, kReadMonitorDir = 32807;
constexpr const char* kSquarePlt = "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;";

class BatchCommandsTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_add_file = 0;
        e.m_add_file_gap = 5;
        e.m_add_file_remain_workrect = 0;
        e.m_special_mode = 0;
        e.m_plt_rate = 1;
        e.m_origin_x = e.m_origin_y = 0;
        e.m_auto_optimize = 0;
        e.m_flow_recording = 0;
        // The main flow: one checked row turning the drawing a quarter.
        e.m_flows[0].rows = 1;
        e.m_flows[0].code[0] = 1038;
        e.m_flows[0].param[0] = 0;
        e.m_flows[0].checked[0] = 1;
        fs::remove_all(e.m_monitor_dir);
        fs::create_directories(e.m_old_dir);
    }
    // A w x h rectangle at the origin, the drawing before the command.
    static void rect(double w, double h) {
        Cpiece p(make_pline({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}}));
        theEngine.add_piece(p);
        theEngine.end_edit(1);
    }
    static double width() {
        theEngine.update_extents(1);
        return theEngine.m_ext_max_x - theEngine.m_ext_min_x;
    }

};

TEST_F(BatchCommandsTest, MenuEntriesAreBound) {
    for (int id : {kExecuteTxt, kExeList, kExeListDlg, kReadMonitorDir}) EXPECT_TRUE(doc.HasCommand(id)) << id;
}

// The dialog path disarms recording first, so the flow does not record into itself.
TEST_F(BatchCommandsTest, DialogPathDisarmsRecording) {
    rect(40, 10);
    theEngine.m_flow_recording = 1;
    ASSERT_TRUE(doc.OnCommand(kExeListDlg));
    EXPECT_EQ(theEngine.m_flow_recording, 0);
    EXPECT_EQ(op.recording_stops, 1);
    EXPECT_EQ(theEngine.m_flows[0].rows, 1);
    EXPECT_NEAR(width(), 10, 1e-6);
    EXPECT_GE(op.focus, 1);
}

TEST_F(BatchCommandsTest, PlainPathKeepsRecordingAndShowsTheTime) {
    rect(40, 10);
    theEngine.m_flow_recording = 1;
    ASSERT_TRUE(doc.OnCommand(kExeList));
    EXPECT_EQ(theEngine.m_flow_recording, 1);
    EXPECT_EQ(op.recording_stops, 0);
    EXPECT_NEAR(width(), 10, 1e-6);
    // The line carries the time, as every status line does, and reaches the general list.
    auto lines = status.lines();
    ASSERT_FALSE(lines.empty());
    const std::string t = lines.back().text, head = "] optimisation took ";
    const size_t at = t.find(head);
    ASSERT_EQ(at, 9u) << t;
    EXPECT_EQ(t[0], '[');
    EXPECT_EQ(t.substr(t.size() - 3), " ms");
    EXPECT_EQ(t.substr(at + head.size(), t.size() - at - head.size() - 3).find_first_not_of("0123456789"), std::string::npos) << t;
    EXPECT_EQ(status.panes().back().text, t);
    theEngine.m_flow_recording = 0;
}

// Read monitordir reads plt and dxf whatever the switches say, and puts them back.
TEST_F(BatchCommandsTest, ReadMonitorDirRestoresTheSwitches) {
    Cengine& e = theEngine;
    e.m_monitor_plt = 0;
    e.m_monitor_dxf = 0;
    e.m_del_monitor = 1;
    ASSERT_TRUE(doc.OnCommand(kReadMonitorDir));
    EXPECT_TRUE(sink.saw("the monitor folder holds no PLT or DXF file:\n\n" + e.m_monitor_dir));
    EXPECT_EQ(e.piece_count(), 0);
    ASSERT_TRUE(vorn::write_file_atomic(e.m_monitor_dir + "a.plt", kSquarePlt));
    ASSERT_TRUE(vorn::write_file_atomic(e.m_monitor_dir + "b.plt", kSquarePlt));
    ASSERT_TRUE(doc.OnCommand(kReadMonitorDir));
    EXPECT_EQ(e.piece_count(), 1);
    EXPECT_TRUE(fs::exists(e.m_monitor_dir + "a.plt"));  // "del monitor" was off for the read
    EXPECT_EQ(e.m_monitor_plt, 0);
    EXPECT_EQ(e.m_monitor_dxf, 0);
    EXPECT_EQ(e.m_del_monitor, 1);
}

// Execute txt: Cancel, and a chosen file that is not a batch file, give back the drawing from
// before the dialog whatever the preview showed; a batch file runs.
TEST_F(BatchCommandsTest, ExecuteTxt) {
    Cengine& e = theEngine;
    const std::string empty = home_file("empty.plt", "IN;");
    const std::string other = home_file("other.plt", kSquarePlt);
    fs::create_directories(e.m_projector_dir);
    ASSERT_TRUE(vorn::write_file_atomic(e.m_projector_dir + "a.plt", kSquarePlt));
    const std::string batch = home_file("batch.txt", "F=a.plt N=3 G=2\n");
    struct Case {
        const char* name;
        std::vector<std::string> browse;
        bool confirm;
        int pieces;
    };
    const Case cases[] = {
        {"cancel after an empty preview", {empty}, false, 1},
        {"not a txt file", {other}, true, 1},
        {"a batch file", {batch}, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        e.m_add_file = 0;
        rect(40, 10);
        op.files.push_back(vorn::ScriptedOperator::browse(c.browse, c.confirm));
        ASSERT_TRUE(doc.OnCommand(kExecuteTxt));
        EXPECT_EQ(e.piece_count(), c.pieces);
        EXPECT_NEAR(e.m_pieces[0]->get_max_x() - e.m_pieces[0]->get_min_x(), 40, 1e-6);
    }
    EXPECT_EQ(op.files_asked.back().filter, "txt Files (*.txt)");
}

}  // namespace
