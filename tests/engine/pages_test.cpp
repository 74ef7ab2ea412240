// Paging: the page window and membership, first and next page through a job, the split with
// its checks and the rebalancing of the last two pages, the 300-page limit, the page notices
// as datagrams, "pagepos.dat" against a golden file, beam sides, zones and the incline by page.
#include <cmath>
#include <string>

#include "engine/pages.h"
#include "loopback.h"
#include "page_fixture.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/status.h"

namespace {

std::string read_all(const std::string& path) {
    std::string out;
    vorn::read_file(path, &out);
    return out;
}

}  // namespace

// W: the page length setting and the origin; the out-of-range settings are stored back as 0.
TEST_F(PagingTest, PageWindowEnd) {
    struct Case {
        const char* name;
        double setting, origin, end, stored;
    } cases[] = {
        {"zero", 0, 0, 2400, 0},          {"quarter", 600, 0, 2400, 0},   {"whole", 2400, 0, 2400, 0},
        {"minus_half", -1200, 0, 1200, -1200}, {"too_negative", -2000, 0, 2400, 0}, {"own", 1000, 100, 1100, 1000},
        {"origin_past_end", 2000, 500, 2400, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_page_len_setting = c.setting;
        theEngine.m_origin_x = c.origin;
        EXPECT_DOUBLE_EQ(theEngine.page_end_x(), c.end);
        EXPECT_DOUBLE_EQ(theEngine.m_page_len_setting, c.stored);
    }
}

// One piece against a window set up by hand: step 1000, W 2400, previous page end 200.
TEST_F(PagingTest, PieceMembership) {
    struct Case {
        const char* name;
        double x0, x1;
        int prior, last, mark_mode, pen;
        int in;
    } cases[] = {
        {"inside", 100, 900, 1, 0, 0, 1, 1},
        {"ends_at_window_end", 100, 2400, 1, 0, 0, 1, 1},
        {"half_past_end", 100, 2400.5, 1, 0, 0, 1, 0},
        {"half_past_end_last_page", 100, 2400.5, 1, 1, 0, 1, 1},
        {"starts_just_before_window", -0.009, 500, 1, 0, 0, 1, 1},
        {"starts_before_window", -0.02, 500, 1, 0, 0, 1, 0},
        {"prior_starts_at_step", 1000, 1100, 1, 0, 0, 1, 0},
        {"prior_starts_at_step_last", 1000, 1100, 1, 1, 0, 1, 1},
        {"no_prior_starts_at_step", 1000, 1100, 0, 0, 0, 1, 1},
        {"no_prior_ended_on_previous_page", 50, 150, 0, 0, 0, 1, 0},
        {"mark_mode1_mark_after_step", 1010, 1020, 1, 0, 1, 7, 1},
        {"mark_mode1_mark_far_after_step", 1020, 1030, 1, 0, 1, 7, 0},
        {"mark_mode1_mark_on_previous_page", 50, 150, 0, 0, 1, 7, 1},
        {"crosses_window_end", 2300, 2600, 1, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        add_rect(c.x0, 10, c.x1, 100, c.pen);
        theEngine.update_extents(1);
        theEngine.m_paging_on = 1;
        theEngine.m_page_step = 1000;
        theEngine.m_prev_page_end = 200;
        theEngine.m_next_page_prior = c.prior;
        theEngine.m_last_page = c.last;
        theEngine.m_mark_mode = c.mark_mode;
        EXPECT_EQ(theEngine.piece_in_page(0), c.in);
    }
}

// Remarks by their point; label items walk pieces, remarks or nothing by the label type.
TEST_F(PagingTest, RemarksAndLabelItems) {
    add_rect(10, 10, 100, 100, 5);  // the label skip pen
    add_rect(200, 10, 300, 100);
    add_rect(3000, 10, 3100, 100);
    theEngine.m_remarks.push_back(Cremark{0, 50, 50, 10, 0, "a"});
    theEngine.m_remarks.push_back(Cremark{0, 2500, 50, 10, 0, "b"});
    theEngine.update_extents(1);
    EXPECT_EQ(theEngine.remark_in_work_area(0), 1);
    EXPECT_EQ(theEngine.remark_in_work_area(1), 0);
    theEngine.m_label_type = 0;
    EXPECT_EQ(theEngine.next_in_page(-1), 1);  // piece 0 carries the skip pen
    EXPECT_EQ(theEngine.next_in_page(1), 3);   // none left: the piece count
    theEngine.m_label_type = 150;
    EXPECT_EQ(theEngine.next_in_page(-1), 0);
    EXPECT_EQ(theEngine.next_in_page(0), 2);
    EXPECT_EQ(theEngine.label_index_out_of_range(2), 1);
    theEngine.m_label_type = 250;
    EXPECT_EQ(theEngine.in_page(0), 0);
    EXPECT_EQ(theEngine.next_in_page(4), 5);
    EXPECT_EQ(theEngine.label_index_out_of_range(99), 0);
    EXPECT_EQ(theEngine.label_index_out_of_range(-1), 1);
}

// A job of two pages: A, B on the first; C crosses the window end and opens the second.
class TwoPageJob : public PagingTest {
protected:
    void SetUp() override {
        PagingTest::SetUp();
        add_rect(10, 10, 1000, 500);    // A
        add_rect(1200, 10, 2300, 500);  // B
        add_rect(2350, 10, 3000, 500);  // C
        add_rect(3100, 10, 4000, 500);  // D
        theEngine.m_paging_on = 1;
    }
};

TEST_F(TwoPageJob, FirstNextLastAndRestart) {
    theEngine.m_remarks.push_back(Cremark{0, 3500, 50, 10, 0, "on page 2"});
    EXPECT_EQ(theEngine.next_page(), 0);  // no page set up yet: the first page
    EXPECT_EQ(theEngine.m_remarks[0].selected, 0);
    EXPECT_EQ(theEngine.m_now_page, 0);
    EXPECT_NEAR(theEngine.m_page_step, 2340.001, 1e-9);
    EXPECT_EQ(theEngine.m_last_page, 0);
    EXPECT_EQ(theEngine.m_first_page, 1);
    EXPECT_EQ(selected_pieces(), (std::vector<int>{0, 1}));
    EXPECT_NEAR(theEngine.m_pieces[0]->min_x, 0.001, 1e-9);

    EXPECT_EQ(theEngine.next_page(), 0);
    EXPECT_EQ(theEngine.m_now_page, 1);
    EXPECT_EQ(theEngine.m_first_page, 0);
    EXPECT_EQ(theEngine.m_last_page, 1);
    EXPECT_NEAR(theEngine.m_page_step, 1650.001 + 0.12, 1e-9);
    EXPECT_NEAR(theEngine.m_prev_page_end, 2400 - 2340.001, 1e-9);
    EXPECT_EQ(selected_pieces(), (std::vector<int>{2, 3}));
    EXPECT_EQ(theEngine.m_remarks[0].selected, 1);
    EXPECT_NEAR(theEngine.m_pieces[2]->min_x, 0.001, 1e-9);

    // Past the last page the step drops below 0.1 (a failure), then the first page returns.
    EXPECT_EQ(theEngine.next_page(), 1);
    EXPECT_EQ(theEngine.next_page(), 0);
    EXPECT_EQ(theEngine.m_now_page, 0);
    EXPECT_EQ(selected_pieces(), (std::vector<int>{0, 1}));
    EXPECT_NEAR(theEngine.m_pieces[0]->min_x, 0.001, 1e-9);

    // The snapshots of the page position.
    EXPECT_EQ(read_all(theEngine.m_log_dir + "pagepos.dat").size(), 8432u);
    EXPECT_TRUE(vorn::file_exists(theEngine.m_log_dir + "lastpagepos.pce"));
}

TEST_F(TwoPageJob, PagingOffAndNegativePage) {
    theEngine.m_paging_on = 0;
    EXPECT_EQ(theEngine.first_page(), 1);
    EXPECT_TRUE(sink.saw("page is not open"));
    EXPECT_EQ(theEngine.split_pages(0), 1);
    theEngine.m_paging_on = 1;
    ASSERT_EQ(theEngine.first_page(), 0);
    theEngine.m_now_page = -1;
    theEngine.m_conti_cutting = 1;
    EXPECT_EQ(theEngine.next_page(), 1);
    EXPECT_TRUE(sink.saw("nowpage < 0"));
    EXPECT_EQ(theEngine.m_conti_cutting, 0);
    EXPECT_LT(theEngine.m_pieces[2]->min_x, 1);  // the drawing has moved by the page already
}

TEST_F(TwoPageJob, SplitRecordsFeedsAndCounts) {
    ASSERT_EQ(theEngine.split_pages(0), 0);
    EXPECT_EQ(theEngine.m_split_done, 1);
    EXPECT_EQ(theEngine.m_page_count, 2);
    EXPECT_NEAR(theEngine.m_page_pos[0], 2340.001, 1e-9);
    EXPECT_NEAR(theEngine.m_page_pos[1], 1650.121, 1e-9);
    EXPECT_EQ(theEngine.m_page_plines[0], 2);
    EXPECT_EQ(theEngine.m_page_plines[1], 2);
    EXPECT_EQ(theEngine.split_pages(0), 0);  // valid: nothing changes
    EXPECT_EQ(theEngine.m_page_count, 2);
}

// The count check fails when polylines are in no page: here two wider than the work width
// (one alone is within the check's tolerance).
TEST_F(TwoPageJob, SplitCountCheckFails) {
    add_rect(100, 10, 200, 1600);
    add_rect(300, 10, 400, 1600);
    theEngine.m_paging_on = 1;
    EXPECT_EQ(theEngine.split_pages(0), 2);
    EXPECT_TRUE(sink.saw("\n\n all page count sum: 4, pline count: 6\n"));
    EXPECT_EQ(theEngine.m_split_done, 0);
}

// Two beams: each page's pieces are shared by assign_beam and the counts recorded per beam.
TEST_F(TwoPageJob, SplitCountsBeams) {
    theEngine.m_beams = 2;
    theEngine.m_adjust_last_page = 1;
    ASSERT_EQ(theEngine.split_pages(1), 0);
    EXPECT_EQ(theEngine.m_adjust_last_page, 0);  // switched off with more than one beam
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(theEngine.m_beam_plines[0][k] + theEngine.m_beam_plines[1][k], theEngine.m_page_plines[k]);
    }
}

// The last two pages are rebalanced: 2300 + 500 become 2380 + 420; 2390 + 2350 (not below
// twice the window less 70) stay.
TEST_F(PagingTest, SplitRebalancesLastTwoPages) {
    struct Case {
        const char* name;
        double c_start, d_end;
        double f0, f1;
    } cases[] = {
        {"rebalanced", 2299.999, 2799.879, 2380, 420},
        {"kept_sum_near_two_windows", 2390.001, 4740.001, 2390.001, 2350.121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_adjust_last_page = 1;
        add_rect(0.001, 10, c.c_start - 10, 500);
        add_rect(c.c_start, 10, 2500, 500);  // crosses 2400: the first page ends at its start
        add_rect(2500, 600, c.d_end, 700);
        theEngine.m_paging_on = 1;
        ASSERT_EQ(theEngine.split_pages(1), 0);
        ASSERT_EQ(theEngine.m_page_count, 2);
        EXPECT_NEAR(theEngine.m_page_pos[0], c.f0, 0.01);
        EXPECT_NEAR(theEngine.m_page_pos[1], c.f1, 0.01);
    }
}

// 301 pages do not fit the tables: the split stops with a message and nothing is written past them.
TEST_F(PagingTest, SplitRefusesMoreThan300Pages) {
    for (int k = 0; k < 301; ++k) add_rect(k * 2000.0 + 10, 10, k * 2000.0 + 1990, 100);
    add_rect(301 * 2000.0, 10, 301 * 2000.0 + 500, 100);
    theEngine.m_paging_on = 1;
    theEngine.m_page_len_setting = 2000;
    EXPECT_EQ(theEngine.split_pages(0), 1);
    EXPECT_TRUE(sink.saw("page error: more than 300 pages"));
    EXPECT_EQ(theEngine.m_split_done, 0);
    EXPECT_EQ(theEngine.m_page_count, 0);
    EXPECT_EQ(theEngine.m_now_page, -1);
}

// The notices reach a listener byte for byte, NUL included, and are echoed in the status line.
TEST_F(TwoPageJob, PageNoticesAsDatagrams) {
    vorn_test::use_test_local_address();
    vorn::RecordingStatus status;
    vorn::set_status_sink(&status);
    uint32_t ip = vorn_test::test_ip(50);
    g_page_listener_ip = ip;
    int s = vorn::net_socket(vorn::NetKind::udp);
    ASSERT_GE(s, 0);
    ASSERT_EQ(vorn::net_bind_to(s, {ip, kPageListenerPort}), 0);

    ASSERT_EQ(theEngine.split_pages(0), 0);
    theEngine.m_page_notices = 1;
    theEngine.m_job_name = "job";
    theEngine.m_laser_point[0] = 12.34;
    theEngine.m_laser_point[1] = 5;
    ASSERT_EQ(theEngine.first_page(), 0);
    ASSERT_EQ(theEngine.next_page(), 0);
    theEngine.next_page();  // the job is finished

    const std::string expected[] = {
        std::string("DMS1000;job;0,0;0;0;\n", 21) + '\0',
        std::string("DMS2000;job;12.3,5.0;0;0;\n") + '\0',
        std::string("DMS2000;job;12.3,5.0;0;2340.00;\n") + '\0',
        std::string("DMS3000;job;12.3,5.0;0;3990.12;\n") + '\0',
    };
    for (const std::string& e : expected) {
        ASSERT_TRUE(vorn::net_wait_readable(s, 30000)) << e;
        char buf[256];
        int n = vorn::net_recv(s, buf, sizeof buf);
        EXPECT_EQ(std::string(buf, n > 0 ? n : 0), e);
    }
    vorn::net_close(s);
    auto lines = status.lines();
    ASSERT_GE(lines.size(), 2u);
    std::string to = vorn::ipv4_text(ip) + ":8301";
    // Newest at the end of the record: the first notice has no blank after its arrow.
    EXPECT_NE(lines[0].text.find("DMS1000;job;0,0;0;0;\n >>" + to), std::string::npos);
    EXPECT_NE(lines[1].text.find(" >> " + to), std::string::npos);
    EXPECT_DOUBLE_EQ(theEngine.m_page_pos[2], 0);
    vorn::set_status_sink(nullptr);
}

// "pagepos.dat" keeps its fixed layout: compared with a golden file made field by field.
TEST_F(PagingTest, PageposMatchesGoldenFile) {
    theEngine.m_now_page = 2;
    theEngine.m_page_step = 1234.5;
    theEngine.m_prev_page_end = 60.25;
    theEngine.m_split_done = 1;
    theEngine.m_page_count = 3;
    for (int k = 0; k < 3; ++k) {
        theEngine.m_page_pos[k] = 1000.5 + k;
        theEngine.m_page_plines[k] = 10 + k;
        for (int b = 0; b < 4; ++b) theEngine.m_beam_plines[b][k] = 100 * (b + 1) + k;
    }
    ASSERT_EQ(theEngine.write_pagepos(), 0);
    std::string golden = read_all(std::string(VORN_TEST_DATA) + "/machine/pagepos_golden.dat");
    ASSERT_EQ(golden.size(), 8432u);
    EXPECT_EQ(read_all(theEngine.m_log_dir + "pagepos.dat"), golden);
}

// Beam sides with the split at 1000, head distance 400 and work length 2400.
TEST_F(PagingTest, BeamSides) {
    struct Case {
        const char* name;
        double x0, x1;
        int far, near;
    } cases[] = {
        {"straddles_evenly", 950, 1050, 0, 1},
        {"begins_within_head_distance", 300, 1500, 0, 1},
        {"reaches_far_edge", 500, 2100, 1, 0},
        {"wholly_beyond", 1000, 1200, 1, 0},
        {"wholly_before", 500, 1000, 0, 1},
        {"more_beyond", 900, 1500, 1, 0},
    };
    theEngine.m_work_y = 2400;
    theEngine.m_head_distance_y = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        add_rect(c.x0, c.x0, c.x1, c.x1);
        theEngine.update_extents(1);
        EXPECT_EQ(theEngine.beam_side_min_x(0, 1000), c.far);
        EXPECT_EQ(theEngine.beam_side_max_x(0, 1000), c.near);
        EXPECT_EQ(theEngine.beam_side_min_y(0, 1000), c.far);
        EXPECT_EQ(theEngine.beam_side_max_y(0, 1000), c.near);
    }
}

// Zone 0 is zone 1; an index past the 20 zones meets nothing.
TEST_F(PagingTest, Zones) {
    add_rect(1000, 1000, 1100, 1100);
    theEngine.update_extents(1);
    theEngine.m_zone_x1[1] = 0, theEngine.m_zone_x2[1] = 905;
    theEngine.m_zone_y1[1] = 0, theEngine.m_zone_y2[1] = 2000;
    EXPECT_EQ(theEngine.piece_in_zone(0, 0), 1);  // the grown box reaches 900
    EXPECT_EQ(theEngine.piece_in_zone(0, 1), 1);
    theEngine.m_zone_x2[1] = 899;
    EXPECT_EQ(theEngine.piece_in_zone(0, 1), 0);
    theEngine.m_zone_x2[19] = 5000, theEngine.m_zone_y2[19] = 5000;
    EXPECT_EQ(theEngine.piece_in_zone(0, 19), 1);
    EXPECT_EQ(theEngine.piece_in_zone(0, 20), 0);
    EXPECT_EQ(theEngine.piece_in_zone(0, 1000), 0);
}

// Incline Y page by page: every page is sheared where it lies in the window.
TEST_F(TwoPageJob, InclineByPage) {
    ASSERT_EQ(theEngine.incline_y(0.01, 0, 1), 0);
    EXPECT_EQ(theEngine.m_inclined_once, 1);
    // C was inclined on the second page, where its left edge lies at x = 0: that edge stays,
    // where inclining the whole drawing at once would have lifted it by some 23 mm.
    const Cpline& c = theEngine.m_pieces[2]->at(0);
    EXPECT_NEAR(c.points[1].y - c.points[0].y, std::tan(0.01) * (c.points[1].x - c.points[0].x), 1e-6);
    EXPECT_LT(std::fabs(c.points[0].y - 0.001), 0.01);
    const Cpline& b = theEngine.m_pieces[1]->at(0);
    EXPECT_NEAR(b.points[0].y - 0.001, std::sin(0.01) * 1190.001, 0.01);  // on page 1, at x 1190
}

// The second page cannot be set up (a piece crossing its window starts 0.05 mm in): the drawing
// comes back as before the incline, with the first page unsheared.
TEST_F(TwoPageJob, InclineByPageFailureRestoresDrawing) {
    add_rect(2350.05, 10, 5000, 500);
    std::vector<Cpline> before;
    for (const auto& p : theEngine.m_pieces) before.push_back(p->at(0));
    EXPECT_EQ(theEngine.incline_y(0.01, 0, 1), 1);
    EXPECT_TRUE(sink.saw("page error"));
    EXPECT_TRUE(sink.saw("page pos error"));
    EXPECT_EQ(theEngine.m_inclined_once, 0);
    EXPECT_EQ(theEngine.m_now_page, -1);
    ASSERT_EQ(theEngine.piece_count(), static_cast<int>(before.size()));
    for (size_t i = 0; i < before.size(); ++i)
        for (int k = 0; k < before[i].count(); ++k) {
            EXPECT_DOUBLE_EQ(theEngine.m_pieces[i]->at(0).points[k].x, before[i].points[k].x);
            EXPECT_DOUBLE_EQ(theEngine.m_pieces[i]->at(0).points[k].y, before[i].points[k].y);
        }
}
