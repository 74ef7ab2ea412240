// The left-out report after a job: which polylines the transfers did not carry and why, judged
// piece by piece (a piece with any vertex outside the work area is held back whole).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "import/not_read.h"
#include "machine/left_out.h"
#include "machine/transfer.h"

namespace {

class LeftOutTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        vorn::reset_not_read();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_no_send_sp = 0;
        // Piece 0 inside: two polylines of 3 and 4 points. Piece 1: one polyline inside and one
        // whose last vertex lies past the work area's right edge (2 and 5 points). Piece 2: a
        // pen-0 polyline, never cut and so never missing.
        add_piece({make_pline({{10, 10}, {20, 10}, {20, 20}}, 1),
                   make_pline({{30, 10}, {40, 10}, {40, 20}, {30, 20}}, 2)});
        add_piece({make_pline({{100, 100}, {200, 100}}, 1),
                   make_pline({{300, 100}, {400, 100}, {500, 100}, {600, 100}, {2402, 100}}, 3)});
        add_piece({make_pline({{50, 50}, {60, 60}}, 0)});
    }
    void TearDown() override {
        vorn::reset_not_read();
        theEngine.m_no_send_sp = 0;
        EngineTest::TearDown();
    }
    static void add_piece(std::vector<Cpline> plines) {
        auto piece = std::make_unique<Cpiece>();
        for (Cpline& pl : plines) piece->plines.push_back(std::make_unique<Cpline>(pl));
        piece->calc_box(1);
        theEngine.m_pieces.push_back(std::move(piece));
    }
    static const Cpline* pline(int piece, int k) { return theEngine.m_pieces[size_t(piece)]->plines[size_t(k)].get(); }
};

// The vertices of a piece are read only once one of its polylines is missing, and then the
// answer holds for every missing polyline of that piece: a piece whose first polyline went out
// is still judged as a whole, and a piece partly outside counts its inside polyline as outside
// too. A record that carried nothing judges nothing.
TEST_F(LeftOutTest, CountsByPieceAndReason) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> sent;  // (piece, polyline)
        const char* report;
    } cases[] = {
        {"whole job", {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, ""},
        {"piece partly outside held back",
         {{0, 0}, {0, 1}},
         "sent in part, left out: 2 polylines (7 points) outside the work area"},
        {"second polyline of a sent piece on an unsent page",
         {{0, 0}},
         "sent in part, left out: 2 polylines (7 points) outside the work area, 1 polyline (4 points) on a page "
         "not sent"},
        {"only the outside piece's inside polyline went", {{1, 0}, {0, 0}, {0, 1}},
         "sent in part, left out: 1 polyline (5 points) outside the work area"},
        {"nothing carried", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobRecord record;
        for (auto [piece, k] : c.sent) record.sent.insert(pline(piece, k));
        EXPECT_EQ(left_out_report(theEngine, record), c.report);
    }
}

// The pen filter the transfers ran with and the pen held back from sending keep their
// polylines out of the count, whatever piece they are in.
TEST_F(LeftOutTest, FilteredPensAreNotMissing) {
    JobRecord record;
    record.sent.insert(pline(0, 1));
    record.pen_filter = 2;  // pen 1 only: the pen-2 and pen-3 polylines were never in the job
    EXPECT_EQ(left_out_report(theEngine, record),
              "sent in part, left out: 1 polyline (2 points) outside the work area, 1 polyline (3 points) on a page "
              "not sent");
    record.pen_filter = 1;  // no pen 1
    theEngine.m_no_send_sp = 3;
    EXPECT_EQ(left_out_report(theEngine, record), "");
}

}  // namespace
