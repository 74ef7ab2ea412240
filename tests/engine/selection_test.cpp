// Predicate selections: adding and refine modes, the bounds of length and span, direction,
// horizontal and vertical, circle marks, inner lines and the start/end comparisons.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "tagged_pieces.h"

using namespace tagged;

namespace {

class Selection : public EngineTest {};

Pts circle(double cx, double cy, double d, int n = 72) {
    Pts pts;
    for (int k = 0; k <= n; ++k) {
        double a = 2 * std::numbers::pi * (k % n) / n;
        pts.push_back({cx + d / 2 * std::cos(a), cy + d / 2 * std::sin(a)});
    }
    return pts;
}

TEST_F(Selection, PlainSelectionsAddUpAndARefinedOneNarrowsAndClearsItsSwitch) {
    put(line(0, 0, 5, 0), 2, 1);
    put(line(0, 10, 50, 10), 3, 2);
    put(line(0, 20, 300, 20), 2, 3);

    EXPECT_EQ(theEngine.select_by_pen(3, -1, -1), 0);
    EXPECT_EQ(selected_tags(), (Tags{2}));
    theEngine.select_long(0, 200);
    EXPECT_EQ(selected_tags(), (Tags{2, 3}));

    theEngine.clear_selection();
    theEngine.select_by_pen(2, -1, -1);
    EXPECT_EQ(selected_tags(), (Tags{1, 3}));
    theEngine.m_refine_select = 1;
    theEngine.select_long(0, 200);
    EXPECT_EQ(selected_tags(), (Tags{3}));
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

TEST_F(Selection, PieceSelectedWithItsLastPolylineAndKeptWhenRefineDeselects) {
    put_piece({line(0, 0, 5, 0), line(0, 5, 300, 5)}, {2, 3}, 1);
    theEngine.select_by_pen(2, -1, -1);
    EXPECT_EQ(selected_pieces(), Tags{});
    theEngine.select_by_pen(3, -1, -1);
    EXPECT_EQ(selected_pieces(), (Tags{0}));

    theEngine.m_refine_select = 1;
    theEngine.select_long(0, 200);
    EXPECT_EQ(selected_tags(), (Tags{2}));
    EXPECT_EQ(selected_pieces(), (Tags{0}));  // only polyline flags change
}

TEST_F(Selection, CommandsSwitchThePageDisplayOffAndDropTheSendLists) {
    put(line(0, 0, 5, 0), 2, 1);
    theEngine.m_paging_mode = 1;
    theEngine.m_send_lists_ready = 1;
    theEngine.select_by_pen(2, -1, -1);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_send_lists_ready, 0);
}

TEST_F(Selection, ShortIncludesTheLimitLongExcludesItMidExcludesBothEnds) {
    // Lines of length 15, 100 and 200 (also their spans), and a 3-vertex path of length 15.
    put(line(0, 0, 15, 0), 2, 1);
    put(line(0, 10, 100, 10), 2, 2);
    put(line(0, 20, 200, 20), 2, 3);
    put({{0, 30}, {10, 30}, {10, 35}}, 2, 4);
    struct Case {
        const char* name;
        std::function<int()> run;
        Tags expected;
    };
    Cengine& e = theEngine;
    const std::vector<Case> cases = {
        {"short length", [&] { return e.select_short(0, 15); }, {1, 4}},
        {"short two vertices", [&] { return e.select_short(1, 15); }, {1}},
        {"short span", [&] { return e.select_short(2, 15); }, {1, 4}},
        {"short unknown mode", [&] { return e.select_short(3, 15); }, {}},
        {"long length", [&] { return e.select_long(0, 100); }, {3}},
        {"long span", [&] { return e.select_long(2, 100); }, {3}},
        {"long unknown mode", [&] { return e.select_long(1, 0); }, {}},
        {"mid length", [&] { return e.select_mid(0, 15, 200); }, {2}},
        {"mid span", [&] { return e.select_mid(2, 10, 200); }, {1, 2}},
        {"mid unknown mode", [&] { return e.select_mid(1, 0, 1000); }, {}},
    };
    for (const Case& c : cases) {
        e.clear_selection();
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_EQ(selected_tags(), c.expected) << c.name;
    }
}

TEST_F(Selection, UnknownModeLeavesARefinedSelectionAlone) {
    put(line(0, 0, 15, 0), 2, 1, 1);
    put(line(0, 10, 100, 10), 2, 2);
    theEngine.m_refine_select = 1;
    theEngine.select_short(7, 15);
    EXPECT_EQ(selected_tags(), (Tags{1}));
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

TEST_F(Selection, ClosedOpenAndTheirLengthLimits) {
    put(rect(0, 0, 100, 100), 2, 1);  // closed, length 400
    put(rect(0, 0, 2, 2), 2, 2);      // closed, length 8
    put(line(0, 0, 300, 0), 2, 3);    // open
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        std::function<int()> run;
        Tags expected;
    };
    const std::vector<Case> cases = {
        {"closed", [&] { return e.select_closed(0); }, {1, 2}},
        {"open", [&] { return e.select_closed(1); }, {3}},
        {"closed long", [&] { return e.select_closed_long(); }, {1}},
        {"closed short", [&] { return e.select_closed_short(); }, {2}},
    };
    for (const Case& c : cases) {
        e.clear_selection();
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_EQ(selected_tags(), c.expected) << c.name;
    }
}

TEST_F(Selection, FirstPolylineOnlySelectionsNeverSelectThePiece) {
    put_piece({rect(0, 0, 100, 100), line(10, 10, 20, 10)}, {2, 2}, 1);
    put_piece({rect(0, 0, 100, 100)}, {0}, 3);  // pen 0: no outer frame
    put_piece({line(0, 0, 300, 0), rect(0, 0, 100, 100)}, {2, 2}, 4);
    theEngine.select_outer_frames(0);
    EXPECT_EQ(selected_tags(), (Tags{1}));
    EXPECT_EQ(selected_pieces(), Tags{});

    theEngine.clear_selection();
    theEngine.select_closed_outlines(0);
    EXPECT_EQ(selected_tags(), (Tags{1, 3}));
    EXPECT_EQ(selected_pieces(), Tags{});
}

TEST_F(Selection, DirectionNeedsAClearTurnAndClosedOnlyNeedsAClosedPath) {
    put({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2, 1);                // anticlockwise
    put({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 2, 2);                // clockwise
    put({{0, 0}, {10, 0}, {10, 10}}, 2, 3);                                 // open, turning left
    put({{5, 5}, {10, 10}, {10, 0}, {5, 5}, {0, 10}, {0, 0}, {5, 5}}, 2, 4);  // figure eight
    struct Case {
        int clockwise, closed_only;
        Tags expected;
    };
    const Case cases[] = {{0, 0, {1, 3}}, {0, 1, {1}}, {1, 0, {2}}, {1, 1, {2}}};
    for (const Case& c : cases) {
        theEngine.clear_selection();
        c.clockwise ? theEngine.select_clockwise(c.closed_only) : theEngine.select_anticlockwise(c.closed_only);
        EXPECT_EQ(selected_tags(), c.expected) << c.clockwise << c.closed_only;
    }
}

TEST_F(Selection, HorizontalTakesRatioOneAsTwoAndVerticalExchangesTheSides) {
    put({{0, 0}, {15, 10}}, 2, 1);   // 15 x 10: wider, but not twice as wide
    put({{0, 0}, {25, 10}}, 2, 2);   // 25 x 10
    put({{0, 0}, {10, 25}}, 2, 3);   // 10 x 25
    put({{0, 0}, {30, 0.1}}, 2, 4);  // flat
    theEngine.select_horizontal(1);
    EXPECT_EQ(selected_tags(), (Tags{2, 4}));
    theEngine.clear_selection();
    theEngine.select_horizontal(1.4);
    EXPECT_EQ(selected_tags(), (Tags{2, 4}));
    theEngine.clear_selection();
    theEngine.select_vertical(0);
    EXPECT_EQ(selected_tags(), (Tags{3}));
}

TEST_F(Selection, HorizontalPassesPenZeroOverForLayoutsOneAndThree) {
    struct Case {
        int beams;
        Tags plain, refined;
    };
    // Pen 0 polyline 1 is horizontal; polyline 2 (pen 2) is vertical, so a refined run
    // deselects it; a passed-over polyline keeps its flag either way.
    const Case cases[] = {{0, {1}, {1}}, {1, {}, {1}}, {2, {1}, {1}}, {3, {}, {1}}, {4, {1}, {1}}};
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_beams = c.beams;
        put(line(0, 0, 50, 0), 0, 1);
        put(line(0, 0, 0, 50), 2, 2);
        theEngine.select_horizontal(4);
        EXPECT_EQ(selected_tags(), c.plain) << c.beams;
        theEngine.select_all();
        theEngine.m_refine_select = 1;
        theEngine.select_horizontal(4);
        EXPECT_EQ(selected_tags(), c.refined) << c.beams;
    }
    theEngine.m_beams = 0;
}

TEST_F(Selection, CircleMarksByLengthWidthHeightAndPenOfTheFirstPolyline) {
    theEngine.m_mark_size = 6.0;
    put(circle(0, 0, 6), 1, 1);
    put(circle(20, 0, 6), 0, 2);    // pen 0
    put(circle(40, 0, 6.6), 1, 3);  // 10 % too large
    put(circle(60, 0, 6.3), 1, 4);  // 5 % larger: still a mark
    put_piece({line(80, 0, 90, 0), circle(80, 0, 6)}, {1, 1}, 5);  // not the first polyline
    put_piece({circle(100, 0, 6), line(100, 0, 110, 0)}, {1, 1}, 7);
    put(rect(120, 0, 126, 6), 1, 9);  // the right box, too long a path
    theEngine.select_circle_marks();
    EXPECT_EQ(selected_tags(), (Tags{1, 4, 7}));
    EXPECT_EQ(selected_pieces(), Tags{});

    // Refined: a first polyline that is not selected is passed over.
    theEngine.clear_selection();
    theEngine.m_pieces[0]->at(0).selected = 1;
    theEngine.m_pieces[2]->at(0).selected = 1;
    theEngine.m_refine_select = 1;
    theEngine.select_circle_marks();
    EXPECT_EQ(selected_tags(), (Tags{1}));
}

TEST_F(Selection, InnerLinesLimitsWithThePenBoundLeavingTheLengthBound) {
    // An outline with inner lines of several pens and lengths, an open-outline piece and a
    // piece of one closed polyline.
    put_piece({rect(0, 0, 200, 200), line(10, 10, 60, 10), line(10, 20, 15, 20), line(10, 30, 20, 30),
               line(10, 40, 20, 40)},
              {2, 3, 3, 2, 9}, 1);
    put_piece({line(0, 0, 300, 0), line(10, 10, 60, 10)}, {2, 3}, 6);
    put_piece({rect(300, 0, 400, 100)}, {3}, 8);
    struct Case {
        int filter;
        double a, b;
        int p, q;
        Tags expected;
    };
    const Case cases[] = {
        // q below 1 becomes 8 and the 50-long line of pen 3 stays within b (not cut to 8).
        {1, 0.01, 5000, 3, 0, {2, 3}},
        {1, 0.01, 5000, 3, 8, {2, 3}},
        {1, 0.01, 5000, 3, 9, {2, 3, 5}},
        {1, 6, 0, 3, 8, {2}},        // b below 1 becomes 10000
        {1, 0.01, 5000, 0, 2, {4}},  // p raised to 1, q to p + 1 at least
        {1, 0.01, 5000, 2, 2, {2, 3, 4}},
        {1, 49.5, 5, 1, 9, {2}},  // a + 1 above b: b becomes 50.5
        {0, 0, 0, 0, 0, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        theEngine.clear_selection();
        EXPECT_EQ(theEngine.select_inner_lines(c.filter, c.a, c.b, c.p, c.q, 0), 0);
        EXPECT_EQ(selected_tags(), c.expected) << c.filter << ' ' << c.a << ' ' << c.b << ' ' << c.p << ' ' << c.q;
        EXPECT_EQ(selected_pieces(), Tags{});
    }
}

TEST_F(Selection, InnerLinesRefinedDeselectsOutlinesAndOtherPieces) {
    put_piece({rect(0, 0, 200, 200), line(10, 10, 60, 10), line(10, 40, 20, 40)}, {2, 3, 9}, 1, 1);
    put_piece({line(0, 0, 300, 0), line(10, 10, 60, 10)}, {2, 3}, 4, 1);
    theEngine.m_refine_select = 1;
    theEngine.select_inner_lines(1, 0.01, 5000, 3, 8, 0);
    EXPECT_EQ(selected_tags(), (Tags{2}));
    EXPECT_EQ(theEngine.m_pieces[1]->selected, 0);
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

TEST_F(Selection, StartAndEndComparisonsBeyondTheNearDistance) {
    put(line(0, 0, 10, 0), 2, 1);
    put(line(10, 0, 0, 0), 2, 2);
    put(line(0, 0, 0, 10), 2, 3);
    put(line(0, 10, 0, 0), 2, 4);
    put(line(0, 0, 0.15, 0.15), 2, 5);  // within the near distance both ways
    struct Case {
        const char* name;
        int (Cengine::*run)();
        Tags expected;
    };
    const Case cases[] = {{"x start", &Cengine::select_x_start_small, {1}},
                          {"x end", &Cengine::select_x_end_small, {2}},
                          {"y start", &Cengine::select_y_start_small, {3}},
                          {"y end", &Cengine::select_y_end_small, {4}}};
    for (const Case& c : cases) {
        theEngine.clear_selection();
        (theEngine.*c.run)();
        EXPECT_EQ(selected_tags(), c.expected) << c.name;
    }
}

TEST_F(Selection, PensAndShortSegments) {
    put(line(0, 0, 0.5, 0), 1, 1);
    put(line(0, 0, 5, 0), 2, 2);
    put(line(0, 0, 20, 0), 3, 3);
    put({{0, 0}, {1, 0}, {1, 1}}, 4, 4);
    theEngine.select_by_pen(1, 3, 19);
    EXPECT_EQ(selected_tags(), (Tags{1, 3}));
    theEngine.clear_selection();
    theEngine.select_isolated(1, 10, 1);  // the bounds in either order
    EXPECT_EQ(selected_tags(), (Tags{2}));
    theEngine.clear_selection();
    theEngine.select_isolated(0, 10, 1);
    EXPECT_EQ(selected_tags(), (Tags{1, 2, 3}));
}

TEST_F(Selection, InvertFlipsPolylinesAndLeavesPieceFlags) {
    put_piece({line(0, 0, 5, 0), line(0, 5, 5, 5)}, {2, 2}, 1);
    theEngine.m_pieces[0]->at(0).selected = 1;
    theEngine.m_pieces[0]->selected = 1;
    theEngine.m_refine_select = 1;
    theEngine.invert_selection();
    EXPECT_EQ(selected_tags(), (Tags{2}));
    EXPECT_EQ(theEngine.m_pieces[0]->selected, 1);
}

}  // namespace
