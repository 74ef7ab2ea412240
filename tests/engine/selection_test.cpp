// Predicate selections: adding and refine modes, the bounds of length and span, direction,
// horizontal and vertical, circle marks, inner lines and the start/end comparisons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

// Adds nothing to EngineTest; the name only groups the tests. selected_tags() answers with the
// tags given to put and put_piece, whereas selected_pieces() answers with zero-based positions in
// m_pieces, so the same number means different things in the two.
class Selection : public EngineTest {};

// Builds a closed regular polygon with n segments and n + 1 vertices; d is the diameter, so the
// radius is d / 2. n must not be 0, because the angle is taken from k % n.
Pts circle(double cx, double cy, double d, int n = 72) {
    Pts pts;
    for (int k = 0; k <= n; ++k) {
        // k % n brings the last point, k = n, back to angle 0, so it repeats the first one
        // exactly. Computed from the full turn, the sine would come out as a tiny non-zero value
        // and the ends would differ slightly.
        double a = 2 * std::numbers::pi * (k % n) / n;
        pts.push_back({cx + d / 2 * std::cos(a), cy + d / 2 * std::sin(a)});
    }
    return pts;
}

TEST_F(Selection, PlainSelectionsAddUpAndARefinedOneNarrowsAndClearsItsSwitch) {
    // put takes the points, the pen and the tag, with an optional selected flag last: this is a
    // line of length 5 with pen 2 and tag 1.
    put(line(0, 0, 5, 0), 2, 1);
    put(line(0, 10, 50, 10), 3, 2);
    put(line(0, 20, 300, 20), 2, 3);

    // The other two pen arguments are further pens to match; -1 matches none of the lines here, so
    // pen 3 alone decides.
    EXPECT_EQ(theEngine.select_by_pen(3, -1, -1), 0);
    EXPECT_EQ(selected_tags(), (Tags{2}));
    theEngine.select_long(0, 200);
    EXPECT_EQ(selected_tags(), (Tags{2, 3}));

    theEngine.clear_selection();
    theEngine.select_by_pen(2, -1, -1);
    EXPECT_EQ(selected_tags(), (Tags{1, 3}));
    // The refine switch turns the next command from adding into filtering: of tags 1 and 3, length
    // 5 fails the limit of 200 and length 300 passes. The command puts the switch back to 0
    // itself, so a caller has to set it again before each refinement.
    theEngine.m_refine_select = 1;
    theEngine.select_long(0, 200);
    EXPECT_EQ(selected_tags(), (Tags{3}));
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

// A piece's own flag goes up only once a selection leaves none of its polylines unselected. Tag 1
// alone leaves the piece unselected; adding tag 2 completes it.
TEST_F(Selection, PieceSelectedWithItsLastPolylineAndKeptWhenRefineDeselects) {
    // put_piece takes one pen per polyline and the tag of the first; the others count up from it,
    // so these are tags 1 and 2 in piece 0.
    put_piece({line(0, 0, 5, 0), line(0, 5, 300, 5)}, {2, 3}, 1);
    theEngine.select_by_pen(2, -1, -1);
    EXPECT_EQ(selected_pieces(), Tags{});
    theEngine.select_by_pen(3, -1, -1);
    EXPECT_EQ(selected_pieces(), (Tags{0}));

    // Refining drops tag 1 (length 5) but leaves the piece flag up. A set piece flag therefore
    // does not prove that every polyline in the piece is still selected.
    theEngine.m_refine_select = 1;
    theEngine.select_long(0, 200);
    EXPECT_EQ(selected_tags(), (Tags{2}));
    EXPECT_EQ(selected_pieces(), (Tags{0}));  // only polyline flags change
}

TEST_F(Selection, CommandsSwitchThePageDisplayOffAndDropTheSendLists) {
    put(line(0, 0, 5, 0), 2, 1);
    // Both fields are raised by hand so that the zeros below can only come from the selection
    // command.
    theEngine.m_paging_mode = 1;
    theEngine.m_send_lists_ready = 1;
    theEngine.select_by_pen(2, -1, -1);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_send_lists_ready, 0);
}

// The limits are hit exactly on purpose: short takes 15 at a limit of 15, long refuses 100 at a
// limit of 100, and mid refuses both 15 and 200. An unknown mode selects nothing yet still returns
// 0.
TEST_F(Selection, ShortIncludesTheLimitLongExcludesItMidExcludesBothEnds) {
    // Lines of length 15, 100 and 200 (also their spans), and a 3-vertex path of length 15.
    put(line(0, 0, 15, 0), 2, 1);
    put(line(0, 10, 100, 10), 2, 2);
    put(line(0, 20, 200, 20), 2, 3);
    // Tag 4 has the same length as tag 1 (10 + 5 = 15) but three vertices, so short mode 1 leaves
    // it out. Its span has to count as 10, the longer side of its box: with the diagonal, about
    // 11.18, the mid span row with lower bound 10 would take it too.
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
        // Plain selections add up, so without clearing, each row would also see the tags of the
        // rows before it.
        e.clear_selection();
        EXPECT_EQ(c.run(), 0) << c.name;
        EXPECT_EQ(selected_tags(), c.expected) << c.name;
    }
}

// Mode 7 is none that select_short knows. Tag 1 is selected beforehand and must stay so, rather
// than being deselected for failing a test that was never made; the refine switch is used up all
// the same.
TEST_F(Selection, UnknownModeLeavesARefinedSelectionAlone) {
    put(line(0, 0, 15, 0), 2, 1, 1);
    put(line(0, 10, 100, 10), 2, 2);
    theEngine.m_refine_select = 1;
    theEngine.select_short(7, 15);
    EXPECT_EQ(selected_tags(), (Tags{1}));
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

// Argument 0 asks for closed polylines and 1 for open ones. The long and short variants look at
// closed paths only, so the open line of 300 appears in neither. The rows fix only that length 400
// counts as long and 8 as short, not where the limit between them lies.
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

// Both commands look only at the first polyline of a piece. They also leave the piece flag down
// even for piece 1, whose single polyline gets selected, unlike select_by_pen, which raises the
// flag once all polylines are selected.
TEST_F(Selection, FirstPolylineOnlySelectionsNeverSelectThePiece) {
    put_piece({rect(0, 0, 100, 100), line(10, 10, 20, 10)}, {2, 2}, 1);
    put_piece({rect(0, 0, 100, 100)}, {0}, 3);  // pen 0: no outer frame
    // Here the closed rectangle comes second, as tag 5, and the first polyline is open, so neither
    // command takes anything from this piece.
    put_piece({line(0, 0, 300, 0), rect(0, 0, 100, 100)}, {2, 2}, 4);
    theEngine.select_outer_frames(0);
    EXPECT_EQ(selected_tags(), (Tags{1}));
    EXPECT_EQ(selected_pieces(), Tags{});

    theEngine.clear_selection();
    // Unlike the outer frames, closed outlines ignore the pen, so the pen 0 rectangle with tag 3
    // now counts.
    theEngine.select_closed_outlines(0);
    EXPECT_EQ(selected_tags(), (Tags{1, 3}));
    EXPECT_EQ(selected_pieces(), Tags{});
}

// An open path has a direction as well: tag 3 turns left and counts as anticlockwise until
// closed_only is set. The figure eight has one loop each way with areas of 25 that cancel out, so
// neither direction may claim it.
TEST_F(Selection, DirectionNeedsAClearTurnAndClosedOnlyNeedsAClosedPath) {
    put({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 2, 1);                // anticlockwise
    put({{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}, 2, 2);                // clockwise
    put({{0, 0}, {10, 0}, {10, 10}}, 2, 3);                                 // open, turning left
    put({{5, 5}, {10, 10}, {10, 0}, {5, 5}, {0, 10}, {0, 0}, {5, 5}}, 2, 4);  // figure eight
    struct Case {
        int clockwise, closed_only;
        Tags expected;
    };
    // Each row holds clockwise, closed_only and the expected tags. The two clockwise rows agree
    // because no open path here turns right.
    const Case cases[] = {{0, 0, {1, 3}}, {0, 1, {1}}, {1, 0, {2}}, {1, 1, {2}}};
    for (const Case& c : cases) {
        theEngine.clear_selection();
        c.clockwise ? theEngine.select_clockwise(c.closed_only) : theEngine.select_anticlockwise(c.closed_only);
        EXPECT_EQ(selected_tags(), c.expected) << c.clockwise << c.closed_only;
    }
}

// A ratio that is too small is raised instead of being used as given. Tag 1 has a ratio of 15 / 10
// = 1.5 and would pass at 1 or 1.4, yet it is refused, while tag 2 with 2.5 passes. Taken
// literally, 0 would let nearly everything through select_vertical, but only tag 3 with 25 / 10 is
// expected.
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

// For layouts 1 and 3 a pen 0 polyline is skipped before its shape is tested. A plain run then
// selects nothing, while a refined run leaves its flag up.
TEST_F(Selection, HorizontalPassesPenZeroOverForLayoutsOneAndThree) {
    struct Case {
        int beams;
        Tags plain, refined;
    };
    // Pen 0 polyline 1 is horizontal; polyline 2 (pen 2) is vertical, so a refined run
    // deselects it; a passed-over polyline keeps its flag either way.
    const Case cases[] = {{0, {1}, {1}}, {1, {}, {1}}, {2, {1}, {1}}, {3, {}, {1}}, {4, {1}, {1}}};
    for (const Case& c : cases) {
        // Each row starts from an empty drawing, since the same two tags are put in again and
        // leftovers would show up twice.
        theEngine.new_document(nullptr);
        theEngine.m_beams = c.beams;
        put(line(0, 0, 50, 0), 0, 1);
        put(line(0, 0, 0, 50), 2, 2);
        theEngine.select_horizontal(4);
        EXPECT_EQ(selected_tags(), c.plain) << c.beams;
        // With everything selected first, the refined run has to take tag 2 away, which shows that
        // the command really ran in the rows where tag 1 is merely passed over.
        theEngine.select_all();
        theEngine.m_refine_select = 1;
        theEngine.select_horizontal(4);
        EXPECT_EQ(selected_tags(), c.refined) << c.beams;
    }
    // The loop ends with layout 4; set it back so that it does not stay behind in theEngine.
    theEngine.m_beams = 0;
}

// A mark must match m_mark_size in path length as well as in width and height. At size 6 the
// circle is about 18.84 long; 6.3 gives about 19.8 and is accepted, 6.6 gives about 20.7 and is
// not. The 6 by 6 square has the right box but a path of 24.
TEST_F(Selection, CircleMarksByLengthWidthHeightAndPenOfTheFirstPolyline) {
    theEngine.m_mark_size = 6.0;
    put(circle(0, 0, 6), 1, 1);
    put(circle(20, 0, 6), 0, 2);    // pen 0
    put(circle(40, 0, 6.6), 1, 3);  // 10 % too large
    put(circle(60, 0, 6.3), 1, 4);  // 5 % larger: still a mark
    put_piece({line(80, 0, 90, 0), circle(80, 0, 6)}, {1, 1}, 5);  // not the first polyline
    // The circle comes first here, so tag 7 counts, and the line after it, tag 8, does not matter.
    put_piece({circle(100, 0, 6), line(100, 0, 110, 0)}, {1, 1}, 7);
    put(rect(120, 0, 126, 6), 1, 9);  // the right box, too long a path
    theEngine.select_circle_marks();
    EXPECT_EQ(selected_tags(), (Tags{1, 4, 7}));
    EXPECT_EQ(selected_pieces(), Tags{});

    // Refined: a first polyline that is not selected is passed over.
    theEngine.clear_selection();
    // Indexes 0 and 2 are tags 1 and 3. Tag 3 is the circle that is too large and gets deselected,
    // while tags 4 and 7 would qualify but stay out because refining never adds.
    theEngine.m_pieces[0]->at(0).selected = 1;
    theEngine.m_pieces[2]->at(0).selected = 1;
    theEngine.m_refine_select = 1;
    theEngine.select_circle_marks();
    EXPECT_EQ(selected_tags(), (Tags{1}));
}

// Inner lines are the polylines after the first in a piece whose first polyline is closed. In the
// limits, a and b bound the length, p and q the pen, and filter 0 switches all four off.
TEST_F(Selection, InnerLinesLimitsWithThePenBoundLeavingTheLengthBound) {
    // An outline with inner lines of several pens and lengths, an open-outline piece and a
    // piece of one closed polyline.
    put_piece({rect(0, 0, 200, 200), line(10, 10, 60, 10), line(10, 20, 15, 20), line(10, 30, 20, 30),
               line(10, 40, 20, 40)},
              {2, 3, 3, 2, 9}, 1);
    // Tag 7, with pen 3 and length 50, meets the limits of the first row, but the first polyline
    // of its piece is open, so no row may select it.
    put_piece({line(0, 0, 300, 0), line(10, 10, 60, 10)}, {2, 3}, 6);
    // The only polyline of a piece is its outline and never an inner line, even though pen 3 and
    // length 400 would fit the first row.
    put_piece({rect(300, 0, 400, 100)}, {3}, 8);
    struct Case {
        int filter;
        double a, b;
        int p, q;
        Tags expected;
    };
    // The limits are repaired before use. With p = q = 2, q becomes 3, so pens 2 and 3 pass and
    // tags 2, 3 and 4 are taken. With a = 6 and b = 0, b becomes 10000 and only the 50-long line
    // of pen 3 exceeds 6, the 5-long one being too short.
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

// Everything starts selected, pieces included. Refining keeps only tag 2: the outline, the pen 9
// line and the whole piece with the open outline are deselected. That second piece loses its own
// flag too, in contrast to a refined select_long, which changes polyline flags only.
TEST_F(Selection, InnerLinesRefinedDeselectsOutlinesAndOtherPieces) {
    put_piece({rect(0, 0, 200, 200), line(10, 10, 60, 10), line(10, 40, 20, 40)}, {2, 3, 9}, 1, 1);
    put_piece({line(0, 0, 300, 0), line(10, 10, 60, 10)}, {2, 3}, 4, 1);
    theEngine.m_refine_select = 1;
    theEngine.select_inner_lines(1, 0.01, 5000, 3, 8, 0);
    EXPECT_EQ(selected_tags(), (Tags{2}));
    EXPECT_EQ(theEngine.m_pieces[1]->selected, 0);
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

// Each command compares one coordinate of the first and last vertex and needs a difference above
// the near distance. Tags 3 and 4 have equal x at both ends, so the x commands skip them, and tags
// 1 and 2 are skipped by the y commands in the same way.
TEST_F(Selection, StartAndEndComparisonsBeyondTheNearDistance) {
    put(line(0, 0, 10, 0), 2, 1);
    put(line(10, 0, 0, 0), 2, 2);
    put(line(0, 0, 0, 10), 2, 3);
    put(line(0, 10, 0, 0), 2, 4);
    put(line(0, 0, 0.15, 0.15), 2, 5);  // within the near distance both ways
    struct Case {
        const char* name;
        // A pointer to member is enough here because the four commands take no arguments; it is
        // called on theEngine in the loop.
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
    // Up to three pens can be given in one call. Pens 1 and 3 find tags 1 and 3, and no line here
    // has pen 19.
    theEngine.select_by_pen(1, 3, 19);
    EXPECT_EQ(selected_tags(), (Tags{1, 3}));
    theEngine.clear_selection();
    // Mode 1 takes two-vertex lines whose length lies between the bounds: 5 fits between 1 and 10,
    // 0.5 and 20 do not. Tag 4 is 2 long and would fit, but has three vertices. Mode 0 ignores the
    // bounds and takes every two-vertex line.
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
    // Inversion ignores the refine switch: tag 2 becomes selected, which a refinement could never
    // do. The test lowers the switch itself at the end, so nothing is claimed here about inversion
    // clearing it.
    theEngine.m_refine_select = 1;
    theEngine.invert_selection();
    EXPECT_EQ(selected_tags(), (Tags{2}));
    // The piece keeps its flag although its first polyline has just been deselected.
    EXPECT_EQ(theEngine.m_pieces[0]->selected, 1);
    theEngine.m_refine_select = 0;
}

}  // namespace

namespace {

// Groups the commands that work from a polyline selected beforehand, along with the runs on an
// empty drawing and on coordinates that are no numbers.
class SelectionFrom : public EngineTest {};

// A candidate has to agree with the reference in vertex count, in the gap between its ends and in
// length, and each of the first four shapes probes these conditions. The 102-long line is within
// the length tolerance of 5 but its gap is 2 larger, so the gap has a tighter limit of its own.
TEST_F(SelectionFrom, SameLengthByVertexCountGapAndLength) {
    struct Case {
        const char* name;
        Pts shape;
        int expected;
    };
    // Reference: an open line of length 100 (gap 100), and a closed 21-point polygon.
    const std::vector<Case> open_cases = {
        {"itself", line(0, 0, 100, 0), 1},
        {"0.5 longer", line(0, 10, 100.5, 10), 1},
        {"gap 2 longer", line(0, 20, 102, 20), 0},
        {"three vertices", {{0, 30}, {50, 30}, {100, 30}}, 0},
    };
    theEngine.m_same_len_tol = 5.0;
    // The tag is the piece count before the call plus one, so case k gets tag k + 1, which is what
    // the list of wanted tags below relies on.
    for (const Case& c : open_cases) put(c.shape, 2, static_cast<int>(theEngine.piece_count()) + 1);
    theEngine.m_pieces[0]->at(0).selected = 1;
    EXPECT_EQ(theEngine.select_same_length(), 0);
    Tags want;
    for (size_t k = 0; k < open_cases.size(); ++k)
        if (open_cases[k].expected) want.push_back(static_cast<int>(k) + 1);
    EXPECT_EQ(selected_tags(), want);

    // Above 9 vertices the count may differ by less than a tenth, in integer arithmetic:
    // 21 vertices allow 19 to 22.
    theEngine.new_document(nullptr);
    // All have diameter 20 and closed ends, and their perimeters lie between about 62.4 and 62.7,
    // so only the vertex count separates them. A polygon of n segments has n + 1 vertices. Tag 6
    // has the right count but a perimeter of about 75.1.
    auto polygon = [](double x, int segments) { return circle(x, 0, 20, segments); };
    put(polygon(0, 20), 2, 1);
    put(polygon(50, 17), 2, 2);   // 18 vertices
    put(polygon(100, 18), 2, 3);  // 19
    put(polygon(150, 21), 2, 4);  // 22
    put(polygon(200, 22), 2, 5);  // 23
    put(circle(250, 0, 24, 20), 2, 6);  // 21 vertices, 12 longer
    theEngine.m_pieces[0]->at(0).selected = 1;
    theEngine.select_same_length();
    EXPECT_EQ(selected_tags(), (Tags{1, 3, 4}));
}

TEST_F(SelectionFrom, IdenticalIsTheSameShapeShiftedWithinTheNearDistance) {
    const Pts ref = {{0, 0}, {10, 0}, {10, 5}, {0, 0}};
    // Moves a copy of the reference as a whole, then pushes its third vertex alone by jitter. The
    // shift must not matter, while the jitter is a real change of shape: 0.15 is still accepted
    // and 0.3 is not.
    auto shifted = [&](double dx, double dy, double jitter) {
        Pts p = ref;
        for (Cpt& q : p) q.x += dx, q.y += dy;
        p[2].x += jitter;
        return p;
    };
    put(ref, 2, 1, 1);
    put(shifted(50, 7, 0.15), 2, 2);
    put(shifted(80, 0, 0.3), 2, 3);
    // The same triangle without its closing vertex; three vertices against four can never be
    // identical.
    put({{0, 0}, {10, 0}, {10, 5}}, 2, 4);
    EXPECT_EQ(theEngine.select_identical(), 0);
    EXPECT_EQ(selected_tags(), (Tags{1, 2}));
}

// A refusal returns 1, shows exactly one message and leaves the selection and m_pending_edit
// untouched. Languages above 1 get the English text, the others the Chinese one.
TEST_F(SelectionFrom, RefusalsInBothLanguagesChangeNothing) {
    struct Case {
        const char* name;
        // nullptr stands for select_nearby, whose parameter keeps it from fitting this pointer
        // type; the loop calls it directly instead.
        int (Cengine::*run)();
        int selected;  // how many polylines are selected beforehand
        const char *en, *zh;
    };
    const Case cases[] = {
        {"same length, two", &Cengine::select_same_length, 2, "please select only one line", "先选中一条线 "},
        {"same length, none", &Cengine::select_same_length, 0, "please select only one line", "先选中一条线 "},
        {"identical, two", &Cengine::select_identical, 2, "please select only one line", "先选中一条线 "},
        {"nearby, none", nullptr, 0, "please select one line", "先选中一条线 "},
    };
    for (const Case& c : cases) {
        for (int language : {0, 2}) {
            theEngine.new_document(nullptr);
            theEngine.m_language = language;
            sink.shown.clear();
            // The comparisons turn the count into flags: 0 selects neither of the first two lines,
            // 1 the first and 2 both. The third is never selected.
            put(line(0, 0, 1, 0), 2, 1, c.selected > 0);
            put(line(0, 2, 1, 2), 2, 2, c.selected > 1);
            put(line(0, 4, 1, 4), 2, 3);
            const Tags before = selected_tags();
            int r = c.run ? (theEngine.*c.run)() : theEngine.select_nearby(0);
            EXPECT_EQ(r, 1) << c.name;
            EXPECT_EQ(selected_tags(), before) << c.name;
            EXPECT_EQ(theEngine.m_pending_edit, 0) << c.name;
            // This has to stop the test on failure, because the next check reads the first message
            // and there may be none.
            ASSERT_EQ(sink.shown.size(), 1u) << c.name;
            EXPECT_EQ(sink.shown[0].text, language > 1 ? c.en : c.zh) << c.name;
        }
    }
    theEngine.m_language = 2;
}

// The search has to repeat until nothing new turns up. Starting from tag 4 at the end of the list,
// one pass in list order reaches only tag 3, and each further mark becomes reachable only after
// its neighbour was added.
TEST_F(SelectionFrom, NearbySpreadsThroughAChainOfSmallMarksAcrossPieces) {
    theEngine.m_nearby_dist = 6.0;
    // Marks 5 apart, listed against the chain's direction; the chain starts at the last piece.
    put(rect(15, 0, 17, 2), 2, 1);
    put(rect(10, 0, 12, 2), 2, 2);
    put(rect(5, 0, 7, 2), 2, 3);
    put(rect(0, 0, 2, 2), 2, 4, 1);
    put(rect(20, 0, 22, 2), 3, 5);   // another pen, next to the chain's far end
    put(rect(30, 0, 32, 2), 2, 6);   // too far from every mark
    put(rect(-4, -4, 4, 6), 2, 7);   // near, but larger than the distance
    // The switch is up but the selection still grows, so select_nearby does not refine; it only
    // clears the switch.
    theEngine.m_refine_select = 1;
    EXPECT_EQ(theEngine.select_nearby(1), 0);
    EXPECT_EQ(selected_tags(), (Tags{1, 2, 3, 4}));
    EXPECT_EQ(theEngine.m_refine_select, 0);
    EXPECT_EQ(selected_pieces(), (Tags{3}));  // only the one that was selected before

    // Starts again from tag 4's polyline alone. Argument 0 accepts other pens, so the chain now
    // goes on to tag 5, while tag 6 is too far even from there.
    for (auto& p : theEngine.m_pieces) p->select(0);
    theEngine.m_pieces[3]->at(0).selected = 1;
    theEngine.select_nearby(0);
    EXPECT_EQ(selected_tags(), (Tags{1, 2, 3, 4, 5}));
}

// Every command on an empty drawing: its result, no message but the refusals, no edit.
TEST_F(SelectionFrom, EmptyDrawing) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        std::function<int()> run;
        int expected;
    };
    // Only the three commands that need a selected reference return 1 here. The click rows also
    // pass nullptr for the results, which must be accepted when nothing is hit.
    const std::vector<Case> cases = {
        {"invert", [&] { return e.invert_selection(); }, 0},
        {"pen", [&] { return e.select_by_pen(0, 1, 2); }, 0},
        {"long", [&] { return e.select_long(0, 1); }, 0},
        {"short", [&] { return e.select_short(2, 1); }, 0},
        {"mid", [&] { return e.select_mid(0, 1, 2); }, 0},
        {"closed", [&] { return e.select_closed(0); }, 0},
        {"closed long", [&] { return e.select_closed_long(); }, 0},
        {"closed short", [&] { return e.select_closed_short(); }, 0},
        {"outer frames", [&] { return e.select_outer_frames(0); }, 0},
        {"closed outlines", [&] { return e.select_closed_outlines(0); }, 0},
        {"inner", [&] { return e.select_inner_lines(1, 0.01, 5000, 3, 8, 0); }, 0},
        {"anticlockwise", [&] { return e.select_anticlockwise(1); }, 0},
        {"clockwise", [&] { return e.select_clockwise(0); }, 0},
        {"I notches", [&] { return e.select_i_notches(); }, 0},
        {"T notches", [&] { return e.select_t_notches(); }, 0},
        {"V notches", [&] { return e.select_v_notches(); }, 0},
        {"horizontal", [&] { return e.select_horizontal(4); }, 0},
        {"vertical", [&] { return e.select_vertical(4); }, 0},
        {"isolated", [&] { return e.select_isolated(1, 1, 10); }, 0},
        {"x start", [&] { return e.select_x_start_small(); }, 0},
        {"x end", [&] { return e.select_x_end_small(); }, 0},
        {"y start", [&] { return e.select_y_start_small(); }, 0},
        {"y end", [&] { return e.select_y_end_small(); }, 0},
        {"circle marks", [&] { return e.select_circle_marks(); }, 0},
        {"same length", [&] { return e.select_same_length(); }, 1},
        {"identical", [&] { return e.select_identical(); }, 1},
        {"nearby", [&] { return e.select_nearby(1); }, 1},
        {"in rect", [&] { return e.select_in_rect(-1e9, -1e9, 1e9, 1e9); }, 0},
        {"sequence", [&] { return e.select_by_sequence(0, 10); }, 0},
        {"next", [&] { return e.select_next_piece(0); }, 0},
        {"previous", [&] { return e.select_prev_piece(1); }, 0},
        {"window", [&] { return e.window_select(0, 0, 500, 500, 0); }, 0},
        {"window polylines", [&] { return e.window_select_plines(500, 500, 0, 0, 1); }, 0},
        {"click piece", [&] { return e.select_piece_at(10, 10, nullptr); }, 0},
        {"click polyline", [&] { return e.select_pline_at(10, 10, nullptr, nullptr, nullptr); }, 0},
        {"union", [&] { return e.union_selected(); }, 0},
    };
    for (const Case& c : cases) {
        sink.shown.clear();
        EXPECT_EQ(c.run(), c.expected) << c.name;
        EXPECT_EQ(e.piece_count(), 0) << c.name;
        EXPECT_EQ(e.m_pending_edit, 0) << c.name;
        // The message count follows from the result: a refusal shows one message, while a command
        // that merely finds nothing stays silent.
        EXPECT_EQ(sink.shown.size(), c.expected == 1 ? 1u : 0u) << c.name;
    }
}

// Polylines holding a coordinate that is no number are never selected by what they hold.
TEST_F(SelectionFrom, CoordinatesThatAreNoNumbersAreNeverSelected) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Cengine& e = theEngine;
    e.m_view_scale = 1;
    // With scale 1 and no offsets a pixel is one unit and y is only negated, so the click at (0,
    // -2) in the table lands on (0, 2), the finite end of tag 2.
    e.m_view_org_x = e.m_view_org_y = e.m_view_off_x = e.m_view_off_y = 0;
    for (double bad : {nan, inf, -inf}) {
        e.new_document(nullptr);
        put(line(0, 0, 1, 0), 2, 1, 1);                       // the one selected reference
        put(line(0, 2, bad, 2), 2, 2);                        // open, two vertices, pen 2
        put({{0, 4}, {1, 4}, {bad, 5}, {0, 4}}, 2, 3);        // closed
        put({{bad, 0}, {1, 1}}, 2, 4);
        // Taken while only tag 1 is selected. Comparing text also avoids comparing the numbers
        // themselves, where a NaN would not even equal itself.
        const std::string before = document_json(e);
        // The limits are as wide as possible, so a polyline is left out because of its coordinates
        // and not for missing a bound; even a matching pen must not select it. Inversion runs
        // twice because two flips restore the flags, and only the net result is judged.
        const std::vector<std::function<int()>> runs = {
            [&] { return e.select_by_pen(2, -1, -1); },
            [&] { return e.select_isolated(0, 0, 0); },
            [&] { return e.select_closed(0); },
            [&] { return e.select_closed(1); },
            [&] { return e.select_long(0, -1); },
            [&] { return e.select_short(2, 1e300); },
            [&] { return e.select_horizontal(2); },
            [&] { return e.select_vertical(2); },
            [&] { return e.invert_selection() + e.invert_selection(); },
            [&] { return e.select_in_rect(-1e308, -1e308, 1e308, 1e308); },
            [&] { return e.window_select(-100000, -100000, 100000, 100000, 0); },
            [&] { return e.window_select_plines(-100000, -100000, 100000, 100000, 0); },
            [&] { return e.select_pline_at(0, -2, nullptr, nullptr, nullptr); },
        };
        for (size_t k = 0; k < runs.size(); ++k) {
            runs[k]();
            Tags sel = selected_tags();
            // Tag 1 is finite and may be selected or not by each command, so only the tags above 1
            // are checked.
            EXPECT_TRUE(std::find_if(sel.begin(), sel.end(), [](int t) { return t > 1; }) == sel.end())
                << "command " << k << " with " << bad;
            // Back to tag 1 alone, so that no command sees what the one before it selected and the
            // final comparison with the text taken at the start can hold.
            for (auto& p : e.m_pieces) p->select(0);
            e.m_pieces[0]->at(0).selected = 1;
        }
        // With so large a tolerance a finite difference in length hardly matters, so tag 2, which
        // has the same vertex count as the reference, must be refused for its coordinate.
        e.m_same_len_tol = 1e300;
        e.select_same_length();
        e.select_nearby(0);
        EXPECT_EQ(selected_tags(), (Tags{1})) << bad;
        EXPECT_EQ(document_json(e), before) << bad;
    }
}

}  // namespace

namespace {

TEST_F(SelectionFrom, InnerLinesAndOuterFramesMakePiecesFirstWhenAsked) {
    put(rect(0, 0, 300, 300), 2, 1);
    put(line(10, 10, 60, 10), 3, 2);
    put(line(400, 10, 460, 10), 3, 3);  // outside every outline
    // The call with 0 has to come first: grouping changes the drawing for good, and afterwards the
    // inner line would be found without asking. Each polyline is still a piece of its own here.
    theEngine.select_inner_lines(1, 0.01, 5000, 3, 8, 0);
    EXPECT_EQ(selected_tags(), Tags{});  // no piece holds an outline and lines yet
    // The last argument groups the polylines into pieces before selecting. Tag 2 joins the outline
    // around it, giving piece 0 two polylines. Tag 3 meets the same pen and length limits but lies
    // outside, so it is not an inner line.
    theEngine.select_inner_lines(1, 0.01, 5000, 3, 8, 1);
    EXPECT_EQ(selected_tags(), (Tags{2}));
    EXPECT_EQ(theEngine.m_pieces[0]->count(), 2);

    theEngine.clear_selection();
    theEngine.select_outer_frames(1);
    EXPECT_EQ(selected_tags(), (Tags{1}));
}

}  // namespace
