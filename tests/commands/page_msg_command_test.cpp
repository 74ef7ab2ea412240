// "read page msg": after a paged run stepped to its second page, the drawing and the page
// state come back from the log folder, whatever was shown in between.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "page_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"

namespace {

constexpr int kReadPageMsg = 33437;

class ReadPageMsgTest : public CommandTest<PagingTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        theEngine.m_pce_version = 4;
        theEngine.m_log_dir = theEngine.m_exe_dir;  // a folder that exists, whatever ran before
    }
};

TEST_F(ReadPageMsgTest, BringsBackTheDrawingAndPageOfTheLastRun) {
    Cengine& e = theEngine;
    add_rect(10, 10, 1000, 500);
    add_rect(1200, 10, 2300, 500);
    add_rect(2350, 10, 3000, 500);
    add_rect(3100, 10, 4000, 500);
    e.m_remarks.push_back(Cremark{0, 3500, 50, 10, 0, "第二页"});
    e.m_paging_on = 1;
    ASSERT_EQ(e.next_page(), 0);
    ASSERT_EQ(e.next_page(), 0);
    ASSERT_EQ(e.m_now_page, 1);
    ASSERT_TRUE(vorn::file_exists(e.m_log_dir + "lastpagepos.pce"));
    const double step = e.m_page_step, c_x = e.m_pieces[2]->at(0).points[0].x;

    // Something else is opened in between, with appending on.
    e.new_document(nullptr);
    add_rect(0, 0, 5, 5);
    e.m_add_file = 1;
    doc.OnCommand(kReadPageMsg);
    EXPECT_EQ(e.m_add_file, 0);
    ASSERT_EQ(e.piece_count(), 4);
    EXPECT_DOUBLE_EQ(e.m_pieces[2]->at(0).points[0].x, c_x);
    ASSERT_EQ(e.m_remarks.size(), 1u);
    EXPECT_EQ(e.m_remarks[0].text, "第二页");
    EXPECT_EQ(e.m_now_page, 1);
    EXPECT_DOUBLE_EQ(e.m_page_step, step);
    EXPECT_EQ(selected_pieces(), (std::vector<int>{2, 3}));
}

// Without the run's drawing the one shown stays, and the run's page state is not laid on it.
TEST_F(ReadPageMsgTest, MissingDrawingKeepsTheOneShown) {
    Cengine& e = theEngine;
    std::remove((e.m_log_dir + "lastpagepos.pce").c_str());
    add_rect(0, 0, 5, 5);
    doc.OnCommand(kReadPageMsg);
    EXPECT_TRUE(sink.saw("open file failed\n\n" + e.m_log_dir + "lastpagepos.pce"));
    EXPECT_EQ(e.piece_count(), 1);
    EXPECT_EQ(e.m_now_page, -1);
    EXPECT_TRUE(doc.HasCommand(kReadPageMsg));
}

}  // namespace
