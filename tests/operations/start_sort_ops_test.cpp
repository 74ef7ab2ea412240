// Start points and inner sorts over the whole drawing or the selection, called with the
// arguments their catalogue codes pass, and the bar sort on grids of strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"

namespace {

using Pts = std::vector<Cpt>;

class StartSortOps : public EngineTest {
public:
    // A piece of the given polylines of pen 3; selected[k] sets polyline k's flag.
    static Cpiece& add(std::initializer_list<Pts> plines, std::vector<int> selected = {}) {
        auto p = std::make_unique<Cpiece>();
        int k = 0;
        for (const Pts& pts : plines) {
            auto pl = std::make_unique<Cpline>();
            pl->points = pts;
            pl->sp = 3;
            pl->selected = k < static_cast<int>(selected.size()) ? selected[k] : 0;
            pl->calc_box(1);
            p->plines.push_back(std::move(pl));
            ++k;
        }
        p->calc_box(1);
        theEngine.m_pieces.push_back(std::move(p));
        return *theEngine.m_pieces.back();
    }
    // A closed square of side 10 with its lower-left corner at (x, y), drawn anticlockwise
    // from its upper-right corner.
    static Pts square(double x, double y) {
        return {{x + 10, y + 10}, {x, y + 10}, {x, y}, {x + 10, y}, {x + 10, y + 10}};
    }
    static Cpt start(int piece, int pline) { return theEngine.m_pieces[piece]->at(pline).points.front(); }
};

#define EXPECT_START(piece, pline, X, Y)                \
    do {                                                 \
        Cpt s_ = start(piece, pline);                    \
        EXPECT_NEAR(s_.x, X, 1e-9) << piece << "/" << pline; \
        EXPECT_NEAR(s_.y, Y, 1e-9) << piece << "/" << pline; \
    } while (0)

TEST_F(StartSortOps, StartPointsOnTheSelectionOrTheWholeDrawing) {
    // Codes 1077 and 3065 (left down, all or selected only) and 1079 and 3068 (left up):
    // piece 0 fully selected, piece 1 with only its first square selected, piece 2 unselected.
    struct Case {
        int type, only_selected;
        Cpt want[4];  // starts of 0/0, 1/0, 1/1, 2/0
    };
    const Case cases[] = {
        {1, 1, {{0, 0}, {20, 0}, {50, 10}, {80, 10}}},
        {1, 0, {{0, 0}, {20, 0}, {40, 0}, {70, 0}}},
        {4, 1, {{0, 10}, {20, 10}, {50, 10}, {80, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " selected only " << c.only_selected);
        theEngine.new_document(nullptr);
        add({square(0, 0)}, {1});
        add({square(20, 0), square(40, 0)}, {1, 0});
        add({square(70, 0)});
        EXPECT_EQ(theEngine.change_start(c.type, c.only_selected), 0);
        EXPECT_START(0, 0, c.want[0].x, c.want[0].y);
        EXPECT_START(1, 0, c.want[1].x, c.want[1].y);
        EXPECT_START(1, 1, c.want[2].x, c.want[2].y);
        EXPECT_START(2, 0, c.want[3].x, c.want[3].y);
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) EXPECT_TRUE(pl->is_closed(1));
        EXPECT_EQ(theEngine.m_pending_edit, 1);
        // One command, one undo: every start comes back.
        theEngine.end_edit(1);
        theEngine.undo();
        EXPECT_START(0, 0, 10, 10);
        EXPECT_START(1, 1, 50, 10);
    }
}

TEST_F(StartSortOps, NearbyCornerLeavesAStartThatIsACorner) {
    // Code 1086 (type 32): a rectangle starting at its corner is left alone and no edit is
    // opened; one starting in the middle of its bottom edge moves to the next corner forward
    // (the corner behind is as near, and ties go forward).
    add({{{0, 0}, {40, 0}, {40, 10}, {0, 10}, {0, 0}}});
    const std::string before = document_json(theEngine);
    EXPECT_EQ(theEngine.change_start(32, 0), 0);
    EXPECT_EQ(document_json(theEngine), before);
    EXPECT_EQ(theEngine.m_pending_edit, 0);

    add({{{20, 20}, {40, 20}, {40, 30}, {0, 30}, {0, 20}, {20, 20}}});
    EXPECT_EQ(theEngine.change_start(32, 0), 0);
    EXPECT_START(0, 0, 0, 0);
    EXPECT_START(1, 0, 40, 20);
    EXPECT_TRUE(theEngine.m_pieces[1]->at(0).is_closed(1));
}

TEST_F(StartSortOps, LongMidPutsTheStartInTheMiddleOfALongestSide) {
    // Code 1021 (type 20) on rectangles drawn either way round from different corners.
    struct Case {
        Pts rect;
        Cpt want;
    };
    const Case cases[] = {
        {{{0, 0}, {40, 0}, {40, 10}, {0, 10}, {0, 0}}, {20, 0}},            // anticlockwise, long first
        {{{0, 0}, {0, 10}, {40, 10}, {40, 0}, {0, 0}}, {20, 10}},           // clockwise, short first
        {{{5, 50}, {5, 10}, {15, 10}, {15, 50}, {5, 50}}, {5, 30}},         // tall, long first
        {{{15, 10}, {15, 50}, {5, 50}, {5, 10}, {15, 10}}, {15, 30}},       // tall, other corner
    };
    for (const Case& c : cases) add({c.rect});
    const int n = theEngine.piece_count();
    EXPECT_EQ(theEngine.change_start(20, 0), 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        Cpline& pl = theEngine.m_pieces[i]->at(0);
        EXPECT_START(i, 0, cases[i].want.x, cases[i].want.y);
        EXPECT_EQ(pl.count(), 6);  // the new middle vertex, the path otherwise the same
        EXPECT_NEAR(pl.length(), 100, 1e-9);
        EXPECT_TRUE(pl.is_closed(1));
    }
    // A second run finds every start already in a middle and changes nothing.
    const std::string once = document_json(theEngine);
    theEngine.change_start(20, 0);
    EXPECT_EQ(document_json(theEngine), once);
}

TEST_F(StartSortOps, InnerSortOnlyOnFullySelectedPieces) {
    // Code 3051 (nearest start, weight from the settings, no reversal, selected only): the
    // fully selected piece is sorted as the piece step sorts it; the partly selected one
    // and the unselected one keep their order.
    const Pts a = {{0, 0}, {5, 0}}, b = {{50, 0}, {55, 0}}, c = {{10, 0}, {15, 0}}, d = {{30, 0}, {35, 0}};
    add({a, b, c, d}, {1, 1, 1, 1});
    add({a, b, c, d}, {1, 1, 0, 1});
    add({a, b, c, d});
    Cpiece want;
    for (const Pts& pts : {a, b, c, d}) {
        auto pl = std::make_unique<Cpline>();
        pl->points = pts;
        pl->sp = 3;
        want.plines.push_back(std::move(pl));
    }
    want.sort_inner(0, theEngine.m_sort_weight, 0);
    theEngine.m_paging_mode = theEngine.m_send_lists_ready = 1;
    EXPECT_EQ(theEngine.sort_key_ops(0, theEngine.m_sort_weight, 0, 1), 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_send_lists_ready, 0);
    auto xs = [](const Cpiece& p) {
        std::vector<double> v;
        for (auto& pl : p.plines) v.push_back(pl->points[0].x);
        return v;
    };
    EXPECT_NE(xs(want), xs(*theEngine.m_pieces[2]));  // the sort does change this order
    EXPECT_EQ(xs(*theEngine.m_pieces[0]), xs(want));
    EXPECT_EQ(xs(*theEngine.m_pieces[1]), (std::vector<double>{0, 50, 10, 30}));
    EXPECT_EQ(xs(*theEngine.m_pieces[2]), (std::vector<double>{0, 50, 10, 30}));
    // The whole drawing (code 1063) sorts all three alike.
    theEngine.sort_key_ops(0, theEngine.m_sort_weight, 0, 0);
    for (auto& p : theEngine.m_pieces) EXPECT_EQ(xs(*p), xs(want));
}

TEST_F(StartSortOps, EmptyDrawingAndCoordinatesThatAreNoNumbers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto run_all = [] {
        for (int type : {1, 2, 3, 4, 11, 12, 13, 14, 20, 21, 22, 23, 29, 32})
            for (int sel : {0, 1}) EXPECT_EQ(theEngine.change_start(type, sel), 0);
        for (int crit : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14, 15})
            for (int sel : {0, 1}) EXPECT_EQ(theEngine.sort_key_ops(crit, 6, crit == 2 || crit == 13, sel), 0);
    };
    // Nothing to work on: nothing changes and no edit opens.
    run_all();
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);

    // Closed paths and strokes each holding a coordinate that is no number stay as they are.
    Pts sq = square(0, 0);
    sq[2].x = nan;
    Pts sq2 = square(20, 0);
    sq2[1].y = inf;
    Pts sq3 = square(40, 0);
    sq3[3].y = -inf;
    add({sq, sq2, sq3}, {1, 1, 1});
    add({{{0, 0}, {nan, 1}}, {{50, 0}, {inf, 1}}, {{10, 0}, {15, nan}}});
    const std::string before = document_json(theEngine);
    run_all();
    EXPECT_EQ(document_json(theEngine), before);
}

TEST_F(StartSortOps, SelfCrossingOutlineKeepsItsPath) {
    // A figure eight started at its crossing turns as much left as right (direction 0): no
    // start type may open it, lengthen it or lose a vertex of it.
    const Pts eight = {{5, 5}, {10, 10}, {10, 0}, {0, 10}, {0, 0}, {5, 5}};
    for (int type : {1, 2, 3, 4, 11, 12, 13, 14, 20, 21, 22, 23, 29, 32}) {
        SCOPED_TRACE(type);
        theEngine.new_document(nullptr);
        add({eight});
        ASSERT_EQ(theEngine.m_pieces[0]->at(0).direction(), 0);
        EXPECT_EQ(theEngine.change_start(type, 0), 0);
        Cpline& after = theEngine.m_pieces[0]->at(0);
        EXPECT_TRUE(after.is_closed(1));
        EXPECT_NEAR(after.length(), 20 + 20 * std::sqrt(2.0), 1e-9);
        for (const Cpt& p : eight) {
            bool found = false;
            for (const Cpt& q : after.points) found = found || (q.x == p.x && q.y == p.y);
            EXPECT_TRUE(found) << p.x << "," << p.y;
        }
    }
}

// A grid of strokes drawn both ways, one piece each and listed mixed: horizontal bars at
// y 0, 10 and 20 and a bar at y 40 in two collinear halves; vertical bars at x 0, 20 and 40;
// and a frame corner turning 90 degrees at (60, 50), a horizontal and a vertical bar in one.
void bar_grid() {
    StartSortOps::add({{{0, 0}, {60, 0}}});
    StartSortOps::add({{{0, 0}, {0, 30}}});
    StartSortOps::add({{{60, 10}, {0, 10}}});
    StartSortOps::add({{{20, 30}, {20, 0}}});
    StartSortOps::add({{{0, 20}, {60, 20}}});
    StartSortOps::add({{{40, 0}, {40, 30}}});
    StartSortOps::add({{{0, 40}, {30, 40}}});
    StartSortOps::add({{{30, 40}, {60, 40}}});
    StartSortOps::add({{{0, 50}, {60, 50}, {60, 70}}});
}

TEST_F(StartSortOps, BarsOneWayVerticalFirst) {
    // Code 1041: the vertical bars make the first piece and the horizontal ones the second;
    // every vertical bar runs downward and every horizontal one to the left.
    bar_grid();
    EXPECT_EQ(theEngine.sort_bars(1, 0, 0), 0);
    ASSERT_EQ(theEngine.piece_count(), 2);
    const Cpiece& v = *theEngine.m_pieces[0];
    const Cpiece& h = *theEngine.m_pieces[1];
    ASSERT_EQ(v.count(), 4);
    ASSERT_EQ(h.count(), 5);
    std::vector<double> xs, ys;
    for (auto& pl : v.plines) {
        ASSERT_EQ(pl->count(), 2);
        EXPECT_EQ(pl->points[0].x, pl->points[1].x);
        EXPECT_GT(pl->points[0].y, pl->points[1].y);
        xs.push_back(pl->points[0].x);
    }
    for (auto& pl : h.plines) {
        ASSERT_EQ(pl->count(), 2);
        EXPECT_EQ(pl->points[0].y, pl->points[1].y);
        EXPECT_GT(pl->points[0].x, pl->points[1].x);
        EXPECT_NEAR(pl->length(), 60, 1e-9);  // the halves are one bar again
        ys.push_back(pl->points[0].y);
    }
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<double>{0, 20, 40, 60}));
    // Polylines are cut from the last to the first: the horizontal bars from the bottom up.
    EXPECT_EQ(ys, (std::vector<double>{50, 40, 20, 10, 0}));
    EXPECT_EQ(theEngine.m_up_angle, 60);  // the 80 degrees of the break is not kept
    for (auto& p : theEngine.m_pieces)
        for (auto& pl : p->plines) EXPECT_EQ(pl->selected, 0);
}

TEST_F(StartSortOps, BarsKeepingTheVerticalPlace) {
    // As the processing after opening a file may ask: the vertical bars are merged but not
    // moved, so the horizontal bars moved to the front stay first.
    bar_grid();
    EXPECT_EQ(theEngine.sort_bars(0, 1, 0), 0);
    ASSERT_EQ(theEngine.piece_count(), 2);
    for (auto& pl : theEngine.m_pieces[0]->plines) EXPECT_EQ(pl->points.front().y, pl->points.back().y);
    for (auto& pl : theEngine.m_pieces[1]->plines) EXPECT_EQ(pl->points.front().x, pl->points.back().x);
    EXPECT_EQ(theEngine.m_pieces[0]->count(), 5);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 4);
}

TEST_F(StartSortOps, BarsOnADrawingWiderThanTheWorkLength) {
    // Code 1040: within the work length the bars stay in their two pieces; on a drawing
    // wider than it every polyline ends up in a piece of its own.
    const int saved = theEngine.m_work_x;
    for (int work : {2400, 50}) {
        SCOPED_TRACE(work);
        theEngine.new_document(nullptr);
        theEngine.m_work_x = work;
        bar_grid();
        EXPECT_EQ(theEngine.sort_bars(0, 0, 0), 0);
        int plines = 0;
        for (auto& p : theEngine.m_pieces) plines += p->count();
        EXPECT_EQ(plines, 9);
        EXPECT_EQ(theEngine.piece_count(), work == 50 ? 9 : 2);
        EXPECT_EQ(theEngine.m_ext_max_x - theEngine.m_ext_min_x, 60);
    }
    theEngine.m_work_x = saved;
}

TEST_F(StartSortOps, BarsOnNothingAndOnCoordinatesThatAreNoNumbers) {
    for (int one_direction : {0, 1}) {
        theEngine.new_document(nullptr);
        EXPECT_EQ(theEngine.sort_bars(one_direction, 0, 0), 0);
        EXPECT_EQ(theEngine.piece_count(), 0);
    }
    // Strokes that would be bars but for a coordinate that is no number are not touched.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    add({{{0, 0}, {nan, 0}}});
    add({{{0, 10}, {60, 10}, {60, inf}}});
    add({{{20, 30}, {20, -inf}}});
    const std::string before = document_json(theEngine);
    for (int one_direction : {0, 1}) {
        EXPECT_EQ(theEngine.sort_bars(one_direction, 0, 0), 0);
        EXPECT_EQ(document_json(theEngine), before);
    }
}

}  // namespace

#undef EXPECT_START
