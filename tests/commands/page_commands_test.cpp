// The Page menu's commands on small drawings: paging off and on, the page report per head
// layout and language, the end line, dotted lines and the head-position prompt, each answered
// by a scripted operator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/menu_table.h"
#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "page_fixture.h"
#include "platform/files.h"
#include "platform/operator.h"
#include "switch_cases.h"

namespace {

class PageCommandsTest : public CommandTest<PagingTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_param_prompt = 1;
        e.m_adjust_last_page = 0;
        e.m_last_page_closed_only = 0;
        e.m_page_along_y = 0;
        std::remove(settings_path().c_str());
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }
    static bool saved() { return vorn::file_exists(settings_path()); }
    // The next prompt is confirmed with these values (and first box), or cancelled.
    void answer(std::vector<double> values, int box = -1) {
        op.prompts.push_back([values, box](vorn::ParamDialog& d) {
            for (size_t k = 0; k < values.size(); ++k) d.values[k] = values[k];
            if (box >= 0) d.checks[0] = box;
            return 1;
        });
    }
    void cancel() {
        op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
    }
    const std::string& last_message() const { return sink.shown.back().text; }

};

TEST_F(PageCommandsTest, NextPageWithPagingOffShiftsByOneWorkLength) {
    Cengine& e = theEngine;
    e.m_close_to_axis = 0;
    add_rect(100, 100, 5000, 400);
    doc.OnCommand(32906);
    EXPECT_DOUBLE_EQ(e.m_pieces[0]->at(0).points[0].x, 100 - 2400);
    EXPECT_EQ(e.m_split_done, 0);  // nothing was split
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(op.focus, 1);
}

TEST_F(PageCommandsTest, OpenPageFlipsPagingOnlyAlongX) {
    Cengine& e = theEngine;
    e.m_page_along_y = 1;
    doc.OnCommand(33258);
    EXPECT_EQ(e.m_paging_on, 0);
    EXPECT_FALSE(saved());
    EXPECT_EQ(op.redraws, 1);

    e.m_page_along_y = 0;
    doc.OnCommand(33258);
    EXPECT_EQ(e.m_paging_on, 1);
    EXPECT_TRUE(saved());
    EXPECT_EQ(menu_checked(e, 33258), 1);
}

TEST_F(PageCommandsTest, FirstPageSplitsAndLeavesNoEditPending) {
    Cengine& e = theEngine;
    e.m_paging_on = 1;
    add_rect(0, 100, 1000, 400);
    add_rect(2600, 100, 3600, 400);
    doc.OnCommand(32908);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.m_split_done, 1);  // kept: the edit closed with the tag that keeps paging
    EXPECT_EQ(e.m_page_count, 2);
    EXPECT_EQ(e.m_now_page, 0);
    EXPECT_GE(e.m_page_step, 0.1);
    EXPECT_TRUE(sink.shown.empty());

    // The next page steps on from there.
    doc.OnCommand(32906);
    EXPECT_EQ(e.m_now_page, 1);
    EXPECT_EQ(e.m_pending_edit, 0);
}

// The report from a split set by hand: each head layout, both languages, and no current page.
TEST_F(PageCommandsTest, PageReportByHeadLayoutAndLanguage) {
    Cengine& e = theEngine;
    e.m_paging_on = 1;
    add_rect(0, 0, 100, 50);
    struct Case {
        int beams, language, now;
        const char* first_line;
        const char* current;
    } cases[] = {
        {0, 2, 1, "1: page dist: 1000.50, pline count: 3\n", "cur 2:  this page dist: 800.25, pline count: 4\n"},
        {1, 0, 0, "1页: 分页长度: 1000.50, 线条数: 3\n", "当前页 1: 当前分页长度: 1000.50, 当前页线条数: 3\n"},
        {2, 2, 1, "1: page dist: 1000.50, pline count: 3, head1: 1, head2: 2\n", "cur 2:"},
        {3, 0, 1, "1: 分页长度: 1000.50, 线条数: 3, 横梁1线条数: 1, 横梁2线条数: 2\n", "当前页 2:"},
        {4, 2, 1, "1: page dist: 1000.50, pline count: 3, head1: 1, head2: 2, head3: 0, head4: 0\n", "cur 2:"},
        // No page current yet, or an index past the split: page 0, nothing on it.
        {0, 2, -1, "1: page dist", "cur 0:  this page dist: 0.00, pline count: 0\n"},
        {0, 2, 300, "1: page dist", "cur 0:  this page dist: 0.00, pline count: 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "beams " << c.beams << " now " << c.now);
        e.m_beams = c.beams;
        e.m_language = c.language;
        e.m_split_done = 1;  // the split stands; the command does not redo it
        e.m_page_count = 2;
        e.m_page_pos[0] = 1000.5, e.m_page_pos[1] = 800.25;
        e.m_page_plines[0] = 3, e.m_page_plines[1] = 4;
        e.m_beam_plines[0][0] = 1, e.m_beam_plines[1][0] = 2;
        e.m_now_page = c.now;
        size_t shown = sink.shown.size();
        doc.OnCommand(33251);
        ASSERT_EQ(sink.shown.size(), shown + 1);
        const std::string& t = last_message();
        EXPECT_EQ(t.rfind(c.first_line, 0), 0u) << t;
        EXPECT_NE(t.find(c.current), std::string::npos) << t;
    }
    e.m_beams = 0;
    e.m_language = 2;
    e.m_now_page = 0;
    doc.OnCommand(33251);
    EXPECT_NE(last_message().find("page dist sum: 1800.75, X span: 100.00, last page add: 0.12\n\n all page count "
                                  "sum: 7, pline count: 1\n"),
              std::string::npos)
        << last_message();
}

TEST_F(PageCommandsTest, PageReportAfterARealSplit) {
    Cengine& e = theEngine;
    e.m_paging_on = 1;
    add_rect(0, 100, 1000, 400);
    add_rect(2600, 100, 3600, 400);
    doc.OnCommand(33251);
    ASSERT_FALSE(sink.shown.empty());
    EXPECT_NE(last_message().find("page count: 2\n"), std::string::npos) << last_message();
    EXPECT_EQ(e.m_pending_edit, 0);
    // Without paging there is no page and no report.
    e.m_paging_on = 0;
    e.reset_page_state();
    size_t shown = sink.shown.size();
    doc.OnCommand(33251);
    EXPECT_EQ(sink.shown.size(), shown);
}

TEST_F(PageCommandsTest, EndLinePenIsRoundedAndClamped) {
    Cengine& e = theEngine;
    struct Case {
        int stored_pen;
        double typed_pen;
        int pen;
    } cases[] = {{4, 3.6, 4}, {4, 2.4, 2}, {4, 9.49, 9}, {4, 9.5, 4}, {4, -1, 0}, {4, -2, 4}, {4, 1e30, 4}, {15, 15, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed_pen);
        e.new_document(nullptr);
        add_rect(0, 0, 100, 50);
        e.m_end_line_sp = c.stored_pen;
        e.m_end_line_gap = 5;
        answer({7.5, c.typed_pen});
        doc.OnCommand(33109);
        ASSERT_EQ(op.asked.back().values[1], c.stored_pen == 15 ? 4.0 : double(c.stored_pen));  // clamped first
        EXPECT_EQ(e.m_end_line_sp, c.pen);
        EXPECT_EQ(e.m_end_line_gap, 7.5);
        ASSERT_EQ(e.piece_count(), 2);
        const Cpline& line = e.m_pieces[1]->at(0);
        EXPECT_EQ(line.sp, c.pen);
        EXPECT_DOUBLE_EQ(line.points[0].x, 107.5);
        EXPECT_EQ(e.m_pending_edit, 0);
    }
    EXPECT_FALSE(saved());  // the prompt's values are not written to the file here

    // Cancel adds nothing.
    int pieces = e.piece_count();
    cancel();
    doc.OnCommand(33109);
    EXPECT_EQ(e.piece_count(), pieces);
}

TEST_F(PageCommandsTest, DoDotClampsGapAndCompensation) {
    Cengine& e = theEngine;
    add_lines({{1, 0, 20}});
    e.m_show_nodes = 0;
    const int before = e.count_points();
    answer({0.5, 0.3, 2.0, 45.0});
    doc.OnCommand(33239);
    EXPECT_EQ(e.m_dot_gap, 1.0);
    EXPECT_DOUBLE_EQ(e.m_dot_adjust_dist, 0.8);
    EXPECT_EQ(e.m_dot_adjust_count, 1);
    EXPECT_EQ(e.m_up_angle, 45.0);
    EXPECT_TRUE(saved());
    EXPECT_EQ(e.m_show_nodes, 1);
    EXPECT_GT(e.count_points(), before);  // the pen-1 line is dotted
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(op.asked.back().check_captions[0], "break");
    EXPECT_EQ(op.asked.back().check_captions[1], "");  // hidden

    // A compensation within 0.8 of the gap is kept; Cancel changes nothing.
    answer({5.0, 3.0, 3.5, 45.0});
    doc.OnCommand(33239);
    EXPECT_EQ(e.m_dot_gap, 5.0);
    EXPECT_EQ(e.m_dot_adjust_dist, 3.5);
    EXPECT_EQ(e.m_dot_adjust_count, 3);
    const int points = e.count_points();
    cancel();
    doc.OnCommand(33239);
    EXPECT_EQ(e.count_points(), points);
    EXPECT_EQ(e.m_dot_gap, 5.0);
}

TEST_F(PageCommandsTest, HeadPositionPromptAndItsMessages) {
    Cengine& e = theEngine;
    add_rect(100, 100, 500, 400, 4);
    struct Case {
        int beams;
        const char* message;  // nullptr: none
    } cases[] = {{0, "head type error"}, {2, "head type error"}, {1, "head dist error"}, {3, "head dist error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beams);
        e.m_beams = c.beams;
        size_t shown = sink.shown.size();
        answer({3.95, 8.0});  // stored as value + 0.1, truncated
        doc.OnCommand(33073);
        // Each field and the box are named, so the two values cannot be mistaken.
        EXPECT_EQ(op.asked.back().value_captions[0], "ignore SP 1");
        EXPECT_EQ(op.asked.back().value_captions[1], "ignore SP 2");
        EXPECT_EQ(op.asked.back().title, "show headpos");
        EXPECT_EQ(e.m_split_ignore_sp1, 4);
        EXPECT_EQ(e.m_split_ignore_sp2, 8);
        ASSERT_EQ(sink.shown.size(), shown + 1);
        EXPECT_EQ(last_message(), c.message);
    }
    // A drawing with a line the split does not ignore: the split is found, no message.
    add_rect(100, 600, 500, 700, 1);
    e.m_beams = 1;
    size_t shown = sink.shown.size();
    answer({4, 8});
    doc.OnCommand(33073);
    EXPECT_EQ(sink.shown.size(), shown);
    EXPECT_FALSE(saved());
    // Cancel stores nothing and only redraws.
    int redraws = op.redraws;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 6;
        return 0;
    });
    doc.OnCommand(33073);
    EXPECT_EQ(e.m_split_ignore_sp1, 4);
    EXPECT_EQ(op.redraws, redraws + 1);
}

// The page switches: which member each flips, whether the settings file is written, and the
// menu's check mark following the member the program reads.
TEST_F(PageCommandsTest, PageSwitches) {
    expect_switches(doc, {
                             {32907, &Cengine::m_one_page_send, false},
                             {33253, &Cengine::m_adjust_last_page, true},
                             {33424, &Cengine::m_next_page_prior, true},
                             {33422, &Cengine::m_last_page_closed_only, true},
                             {33296, &Cengine::m_auto_end_line, true},
                             {33536, &Cengine::m_non_send_next_page, false},
                         });
    // Entries whose parts are not built here stay disabled.
    EXPECT_TRUE(doc.HasCommand(33437));   // read page msg
    EXPECT_TRUE(doc.HasCommand(32792));   // simulate
    EXPECT_TRUE(doc.HasCommand(33236));   // test: nothing to do, but enabled
}

TEST_F(PageCommandsTest, RestartPageSplitsAgain) {
    Cengine& e = theEngine;
    e.m_paging_on = 1;
    add_rect(0, 100, 1000, 400);
    add_rect(2600, 100, 3600, 400);
    e.m_pick_piece = 0;
    doc.OnCommand(33372);
    EXPECT_EQ(e.m_pick_piece, -1);
    EXPECT_EQ(e.m_page_count, 2);
    EXPECT_EQ(e.m_split_done, 1);
    // Repaginate, as a run display asks for it, leaves the first page shown.
    e.m_paging_mode = 1;
    EXPECT_EQ(doc.Repaginate(), 0);
    EXPECT_EQ(e.m_paging_mode, 0);
    EXPECT_EQ(e.m_now_page, 0);
    e.m_paging_on = 0;
    e.reset_page_state();
    EXPECT_NE(doc.Repaginate(), 0);
}

}  // namespace
