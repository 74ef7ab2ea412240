// Where a page ends: from the pieces crossing the window end, on the last page from the far
// end of the drawing, from registration marks, and the refusals that reset paging.
#include "page_fixture.h"

namespace {

void add_mark(double x, double y) { PagingTest::add_rect(x, y, x + 6, y + 6, 7); }

}  // namespace

TEST_F(PagingTest, PageStepFromPieces) {
    struct Case {
        const char* name;
        double x0, x1;  // a second piece besides one from 10 to 1000
        int along_y, fixed, closed_only, beams;
        double step;
        int last;
    } cases[] = {
        {"fits_last_page", 1200, 2000, 0, 0, 0, 0, 2000.12, 1},
        {"crossing_piece_starts_page", 2300, 2600, 0, 0, 0, 0, 2300, 0},
        {"beyond_window_cut_to_work_length", 2500, 2600, 0, 0, 0, 0, 2400, 0},
        {"fixed_feed_last_page", 1200, 2000, 0, 500, 0, 0, 500, 1},
        {"two_beams_fixed_feed", 2300, 2600, 0, 500, 0, 2, 500, 1},
        {"along_y_last_page", 1200, 2000, 1, 0, 0, 0, 100.12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        add_rect(10, 10, 1000, 100);
        add_rect(c.x0, 10, c.x1, 100);
        theEngine.m_page_along_y = c.along_y;
        theEngine.m_last_feed_fixed = c.fixed;
        theEngine.m_last_page_closed_only = c.closed_only;
        theEngine.m_beams = c.beams;
        EXPECT_EQ(theEngine.compute_page_step(), 0);
        EXPECT_NEAR(theEngine.m_page_step, c.step, 1e-9);
        EXPECT_EQ(theEngine.m_last_page, c.last);
    }
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.compute_page_step(), -100);
}

// "is only closed": the last feed ends where the open end lines start, not at their far end.
TEST_F(PagingTest, LastPageClosedOnly) {
    add_rect(10, 10, 1000, 100);
    add_lines({{1, 1010, 1100}}, 500);  // an open line whose both ends lie near the drawing's end
    theEngine.m_last_page_closed_only = 1;
    EXPECT_EQ(theEngine.compute_page_step(), 0);
    EXPECT_NEAR(theEngine.m_page_step, 1010 + 0.12, 1e-9);
    EXPECT_EQ(theEngine.m_last_page, 1);
}

// Registration marks, four to a page: the page ends at the farther mark column.
TEST_F(PagingTest, PageStepFromMarks) {
    theEngine.m_mark_mode = 1;
    add_mark(10, 10);
    add_mark(10, 1400);
    add_mark(1500, 10);
    add_mark(1500, 1400);
    add_rect(1600, 10, 2600, 100);
    EXPECT_EQ(theEngine.compute_page_step(), 0);
    EXPECT_NEAR(theEngine.m_page_step, 1499, 1e-9);
    EXPECT_EQ(theEngine.m_last_page, 0);
}

TEST_F(PagingTest, MarkAndPositionRefusals) {
    theEngine.m_mark_mode = 1;
    add_mark(10, 10);
    add_mark(10, 1400);
    add_mark(1500, 10);
    add_rect(1600, 10, 2600, 100);
    theEngine.m_page_step = 5, theEngine.m_now_page = 3, theEngine.m_split_done = 1, theEngine.m_conti_cutting = 1;
    EXPECT_EQ(theEngine.compute_page_step(), 1);
    EXPECT_TRUE(sink.saw("mark error, is not 4 mark in this page"));
    EXPECT_EQ(theEngine.m_now_page, -1);
    EXPECT_EQ(theEngine.m_split_done, 0);
    EXPECT_EQ(theEngine.m_page_step, 0);
    EXPECT_EQ(theEngine.m_conti_cutting, 0);

    theEngine.new_document(nullptr);
    theEngine.m_mark_mode = 0;
    add_rect(0.05, 10, 2600, 100);  // the page would end 0.05 mm in
    EXPECT_EQ(theEngine.compute_page_step(), 1);
    EXPECT_TRUE(sink.saw("page pos error"));
}

// With "adjust last page" and a valid split, the stored feed of the page is used; a current
// page outside the tables keeps the computed step.
TEST_F(PagingTest, StoredFeedAfterSplit) {
    add_rect(10, 10, 1000, 100);
    theEngine.m_adjust_last_page = 1;
    theEngine.m_split_done = 1;
    theEngine.m_page_pos[1] = 777;
    theEngine.m_now_page = 1;
    EXPECT_EQ(theEngine.compute_page_step(), 0);
    EXPECT_EQ(theEngine.m_page_step, 777);
    theEngine.m_now_page = 300;
    EXPECT_EQ(theEngine.compute_page_step(), 0);
    EXPECT_NEAR(theEngine.m_page_step, 1000.12, 1e-9);
}
