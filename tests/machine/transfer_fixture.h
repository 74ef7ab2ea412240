// A drawing, its head-1 send list and a loopback machine that takes jobs, with the protocol's
// waits shortened so that lost echoes and retries cost milliseconds.
#pragma once

#include <cmath>
#include <memory>

#include "engine_fixture.h"
#include "geometry/path_group.h"
#include "link_fixture.h"
#include "machine/transfer.h"

class TransferTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        theEngine.new_document(nullptr);
        for (auto& l : theEngine.m_head_lists) l.clear();
        theEngine.m_paging_on = 0;
        theEngine.m_beams = 0;
        theEngine.m_one_page_send = 0;
        theEngine.m_mark_mode = 0;
        theEngine.m_first_page = 0;
        theEngine.m_last_page = 0;
        theEngine.m_board_date = 6241122;
        know_board();
        theEngine.m_send_binary = 0;
        theEngine.m_no_send_sp = 0;
        theEngine.m_pen_filter = 0;
        theEngine.m_ask_on_exit = 0;
        theEngine.m_send_index = 0;
        theEngine.m_origin_x = theEngine.m_origin_y = 0;
        theEngine.m_page_along_y = 0;
        theEngine.m_close_to_axis = 1;
        // Long enough for a heavily loaded machine to answer, short enough for ten lost echoes.
        g_transfer_timing = TransferTiming{400, 600, 0, 0, 0, 0};
    }
    void TearDown() override {
        for (auto& l : theEngine.m_head_lists) l.clear();
        theEngine.new_document(nullptr);
        g_transfer_timing = TransferTiming{};
        LinkTest::TearDown();
    }
    // The board date set by the test counts as read from head 1 at its present address.
    static void know_board() {
        uint32_t ip = 0;
        theEngine.head_address(0, &ip);
        theEngine.m_board_ip = ip;
    }
    // Puts each polyline into a piece of its own, in this order: the transfer builds the send
    // list from the drawing (built here too, for the readers of the
    // list), and pieces within the work area keep their order there.
    static void set_job(const std::vector<Cpline>& plines) {
        for (const Cpline& pl : plines) {
            auto piece = std::make_unique<Cpiece>();
            piece->plines.push_back(std::make_unique<Cpline>(pl));
            piece->plines.back()->calc_box(1);
            piece->calc_box(1);
            theEngine.m_pieces.push_back(std::move(piece));
        }
        theEngine.build_send_lists(0, 1);
    }
};

// A straight polyline of n points along a gentle zigzag.
inline Cpline zigzag(int n, int pen, double x0, double y0) {
    Cpline pl;
    pl.sp = pen;
    for (int i = 0; i < n; ++i) pl.points.emplace_back(x0 + i * 1.25, y0 + (i % 2) * 0.5);
    return pl;
}
