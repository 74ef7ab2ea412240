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

// Without the run's drawing the one shown stays, and the run's page state is not laid on it:
// where no page was ever saved the message says so, in the operator's language; a drawing that
// is there but cannot be read is named.
TEST_F(ReadPageMsgTest, MissingDrawingKeepsTheOneShown) {
    Cengine& e = theEngine;
    const std::string path = e.m_log_dir + "lastpagepos.pce";
    struct Case {
        int language;
        bool broken_file;
        std::string said;
    };
    const Case cases[] = {
        {2, false, "no page was saved yet: the drawing and its page are kept at each first page and next page"},
        {1, false, "还没有保存过分页: 每次第一页和下一页时才保存图形和当前页"},
        {2, true, path},  // the reader's own refusal, naming the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::remove(path.c_str());
        if (c.broken_file) {
            ASSERT_TRUE(vorn::make_dir(path));  // there, yet no file to read
        }
        e.new_document(nullptr);
        e.m_language = c.language;
        add_rect(0, 0, 5, 5);
        sink.shown.clear();
        doc.OnCommand(kReadPageMsg);
        ASSERT_EQ(sink.shown.size(), 1u);
        if (c.broken_file) {
            EXPECT_NE(sink.shown[0].text.find(c.said), std::string::npos) << sink.shown[0].text;
        } else {
            EXPECT_EQ(sink.shown[0].text, c.said);
        }
        EXPECT_EQ(e.piece_count(), 1);
        EXPECT_EQ(e.m_now_page, -1);
        std::filesystem::remove_all(path);
    }
    EXPECT_TRUE(doc.HasCommand(kReadPageMsg));
}

}  // namespace
