// Head send lists: every send order and pen filter on small drawings, the paged build with its
// page table, and the beam assignment for two beams and four heads; the drawn beam split line.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "page_fixture.h"

namespace {

// The send list of a head as "pen:minx" tokens.
std::string list_text(int head) {
    std::string out;
    for (const Cpline* pl : theEngine.m_head_lists[static_cast<size_t>(2 * head - 1)]) {
        if (!out.empty()) out += ' ';
        out += std::to_string(pl->sp) + ":" + std::to_string(static_cast<int>(pl->min_x));
    }
    return out;
}

}  // namespace

// Two pieces of polylines with pens 1, 2, 3 (piece 0) and 3, 12, 1 (piece 1); the x start
// names each polyline.
class SendOrders : public PagingTest {
protected:
    void SetUp() override {
        PagingTest::SetUp();
        add_lines({{1, 10, 20}, {2, 30, 40}, {3, 50, 60}});
        add_lines({{3, 70, 80}, {12, 90, 100}, {1, 110, 120}, {0, 130, 140}});
        for (int k = 0; k < 20; ++k) theEngine.m_sp_order[k] = 0;
        theEngine.m_sp_order[0] = 3, theEngine.m_sp_order[1] = 1, theEngine.m_sp_order[2] = 3;
    }
};

TEST_F(SendOrders, OrdersAndFilters) {
    struct Case {
        const char* name;
        int order, filter, skip;
        const char* list;
    } cases[] = {
        {"order0_last_first", 0, 0, 0, "3:50 2:30 1:10 1:110 12:90 3:70"},
        {"order1_by_pen_up_to_11", 1, 0, 0, "1:10 1:110 2:30 3:50 3:70"},
        {"order2_first_to_last", 2, 0, 0, "1:10 2:30 3:50 3:70 12:90 1:110"},
        {"order3_pens_down", 3, 0, 0, "3:50 3:70 2:30 1:10 1:110"},
        {"order4_pen_table_twice", 4, 0, 0, "3:50 3:70 1:10 1:110 3:50 3:70"},
        {"order5_one_beam_falls_back", 5, 0, 0, "3:50 2:30 1:10 1:110 12:90 3:70"},
        {"filter1_no_pen1", 0, 1, 0, "3:50 2:30 12:90 3:70"},
        {"filter2_only_pen1", 0, 2, 0, "1:10 1:110"},
        {"skip_pen3", 0, 0, 3, "2:30 1:10 1:110 12:90"},
        {"bad_order", 9, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_inner_number_mode = c.order;
        theEngine.m_pen_filter = c.filter;
        theEngine.m_no_send_sp = c.skip;
        ASSERT_EQ(theEngine.build_send_lists(0, 1), 0);
        EXPECT_EQ(list_text(1), c.list);
        EXPECT_EQ(theEngine.m_head_lists[0].size(), theEngine.m_head_lists[1].size());
    }
    EXPECT_EQ(theEngine.m_inner_number_mode, 0);  // 5 on one beam and 9 were reset
}

// The auxiliary pieces come first under filters 3 and 4; one outside the work area or with a
// coordinate that is not a number is left out like the drawing's own.
TEST_F(SendOrders, AuxiliaryPieces) {
    auto aux = [](double x0, double x1, int pen) {
        Cpiece p(make_pline({{x0, 50}, {x1, 60}}, pen));
        theEngine.m_aux_pieces.push_back(std::make_unique<Cpiece>(p));
    };
    aux(500, 510, 4);
    aux(3000, 3100, 5);  // beyond the work length
    aux(600, 610, 6);
    theEngine.m_aux_pieces.back()->at(0).points[1].y = std::nan("");
    theEngine.m_pen_filter = 4;
    ASSERT_EQ(theEngine.build_send_lists(0, 1), 0);
    EXPECT_EQ(list_text(1), "4:500");
    theEngine.m_pen_filter = 3;
    ASSERT_EQ(theEngine.build_send_lists(0, 1), 0);
    EXPECT_EQ(list_text(1), "4:500 3:50 2:30 12:90 3:70");
}

// Only selected polylines, and a polyline that lost its points is never sent.
TEST_F(SendOrders, OnlySelectedAndEmptyPolylines) {
    pl(0, 1)->set_selected(1);
    pl(1, 0)->set_selected(1);
    ASSERT_EQ(theEngine.build_send_lists(1, 3), 0);
    EXPECT_EQ(list_text(3), "2:30 3:70");
    EXPECT_EQ(theEngine.send_list_points(3), 4);
    pl(0, 1)->points.clear();
    ASSERT_EQ(theEngine.build_send_lists(1, 3), 0);
    EXPECT_EQ(list_text(3), "3:70");
}

// Send order 5 on two beams, head 2: by minimum X, ties within 5 mm keep their order.
TEST_F(PagingTest, Order5ByPosition) {
    add_lines({{1, 10, 20}, {1, 300, 310}, {1, 12, 22}});  // sent last first: 12, 300, 10
    add_lines({{2, 14, 24}, {2, 500, 510}});
    theEngine.m_beams = 2;
    theEngine.m_inner_number_mode = 5;
    ASSERT_EQ(theEngine.build_send_lists(0, 2), 0);
    EXPECT_EQ(list_text(2), "1:12 1:10 2:14 1:300 2:500");
    EXPECT_EQ(theEngine.m_inner_number_mode, 5);
}

// A paged build of a three-page job: one page table entry per page, counts growing.
TEST_F(PagingTest, PagedBuildRecordsPages) {
    add_rect(10, 10, 1000, 100);
    add_rect(2000, 10, 2600, 100);
    add_rect(3000, 10, 4000, 100);
    add_rect(4300, 10, 5000, 100);
    theEngine.m_paging_on = 1;
    ASSERT_EQ(theEngine.build_send_lists(0, 2), 0);
    const auto& table = theEngine.m_page_tables[1];
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].plines, 1);
    EXPECT_EQ(table[1].plines, 3);
    EXPECT_EQ(table[2].plines, 4);
    EXPECT_EQ(table[2].points, 20);
    EXPECT_NEAR(table[0].feed, 1990.001, 1e-9);
    EXPECT_EQ(theEngine.m_head_lists[2].size(), 4u);
    EXPECT_EQ(theEngine.m_last_page, 1);
}

TEST_F(PagingTest, BuildRefusals) {
    add_rect(10, 10, 1000, 100);
    theEngine.m_paging_on = 1;
    theEngine.m_one_page_send = 1;
    EXPECT_EQ(theEngine.build_send_lists(0, 1), 1);  // one page at a time, none set up
    EXPECT_TRUE(sink.saw("pagepos error"));
    theEngine.m_one_page_send = 0;
    theEngine.m_mark_mode = 0;
    add_rect(2350.05, 10, 2500, 100);
    add_rect(2350, 10, 5000, 100);  // the second page would start 0.05 mm in: page pos error
    EXPECT_EQ(theEngine.build_send_lists(0, 1), 1);
    EXPECT_TRUE(sink.saw("page error"));
    EXPECT_TRUE(theEngine.m_head_lists[0].empty());
    EXPECT_TRUE(theEngine.m_page_tables[0].empty());
}

// Two beams: who takes which piece, by assignment mode.
TEST_F(PagingTest, TwoBeams) {
    struct Case {
        const char* name;
        int mode;
        double hd;
        std::vector<std::array<double, 2>> pieces;
        std::vector<int> beam1, beam2;
        int rc2;
    } cases[] = {
        {"small_job_to_beam1", 0, 1000, {{100, 400}, {600, 900}}, {0, 1}, {}, 1},
        {"job_at_far_end_to_beam2", 0, 400, {{2000, 2100}, {2200, 2300}}, {}, {0, 1}, 0},
        {"split_by_percent", 0, 400, {{10, 300}, {900, 1100}, {1900, 2300}}, {0, 1}, {2}, 0},
        {"all_to_near", 1, 400, {{10, 300}, {1900, 2300}}, {0, 1}, {}, 0},
        {"all_to_beam2", 4, 400, {{10, 300}, {1900, 2300}}, {}, {0, 1}, 0},
    };
    theEngine.m_beams = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        for (const auto& x : c.pieces) add_rect(x[0], 10, x[1], 100);
        theEngine.m_beam2_mode = c.mode;
        theEngine.m_head_distance = c.hd;
        EXPECT_EQ(theEngine.assign_beam(1), c.beam1.empty() && c.mode == 0 ? 1 : 0);
        EXPECT_EQ(selected_pieces(), c.beam1);
        EXPECT_EQ(theEngine.assign_beam(2), c.rc2);
        EXPECT_EQ(selected_pieces(), c.beam2);
    }
}

// Pen modes: beam 2 takes pen 1, beam 1 the other pens; mode 3 splits by position and moves
// pen 1 to beam 2.
TEST_F(PagingTest, TwoBeamsByPen) {
    add_lines({{1, 10, 20}, {2, 30, 40}});
    add_lines({{1, 2000, 2100}, {3, 2200, 2300}});
    theEngine.m_beams = 3;
    theEngine.m_beam2_mode = 2;
    theEngine.assign_beam(1);
    EXPECT_EQ(theEngine.count_selected_plines_of_pen(1), 0);
    EXPECT_EQ(theEngine.count_selected_plines(1), 2);
    theEngine.assign_beam(2);
    EXPECT_EQ(theEngine.count_selected_plines_of_pen(1), 2);
    EXPECT_EQ(theEngine.count_selected_plines(1), 2);
    theEngine.m_beam2_mode = 3;
    theEngine.assign_beam(1);
    EXPECT_EQ(theEngine.count_selected_plines(1), 1);  // pen 2 at the near end
    EXPECT_EQ(pl(0, 1)->selected, 1);
    theEngine.assign_beam(2);
    EXPECT_EQ(theEngine.count_selected_plines(1), 3);  // pen 3 far, both pen 1
    EXPECT_EQ(pl(0, 1)->selected, 0);
}

// Four heads: the quarters by the X and Y splits; a small job all to head 1.
TEST_F(PagingTest, FourHeads) {
    theEngine.m_beams = 4;
    theEngine.m_beam2_mode = 0;
    theEngine.m_head_distance = 400;
    theEngine.m_head_distance_y = 300;
    add_rect(10, 10, 300, 200);       // low x, low y
    add_rect(2000, 10, 2300, 200);    // high x, low y
    add_rect(10, 1200, 300, 1400);    // low x, high y
    add_rect(2000, 1200, 2300, 1400); // high x, high y
    for (int h = 1; h <= 4; ++h) {
        SCOPED_TRACE(h);
        EXPECT_EQ(theEngine.assign_beam(h), 0);
        EXPECT_EQ(selected_pieces(), std::vector<int>{h - 1});
    }
    theEngine.new_document(nullptr);
    add_rect(10, 10, 300, 200);
    EXPECT_EQ(theEngine.assign_beam(1), 0);
    EXPECT_EQ(selected_pieces(), std::vector<int>{0});
    EXPECT_EQ(theEngine.assign_beam(3), 1);
    EXPECT_TRUE(selected_pieces().empty());
    theEngine.m_head_distance = 1300;  // twice the head distance past the work length
    EXPECT_EQ(theEngine.assign_beam(1), -100);
}

// The drawn split line (pen 0) against the lowest cut path.
TEST_F(PagingTest, BeamSplitPosition) {
    EXPECT_EQ(theEngine.beam_split_position(), -100);
    add_lines({{0, 10, 2000}}, 700);
    add_lines({{1, 100, 200}}, 600);
    EXPECT_EQ(theEngine.beam_split_position(), 1);  // 700 < 600 + 140
    EXPECT_EQ(theEngine.m_beam_split, 0);
    EXPECT_EQ(theEngine.m_split_base, 0);
    theEngine.new_document(nullptr);
    add_lines({{0, 10, 2000}}, 900);
    add_lines({{1, 100, 200}}, 600);
    add_lines({{4, 100, 200}}, 100);  // an ignored pen
    EXPECT_EQ(theEngine.beam_split_position(), 0);
    EXPECT_EQ(theEngine.m_beam_split, 900);
    EXPECT_EQ(theEngine.m_split_base, 600);
}
