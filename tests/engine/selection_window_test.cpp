// Pieces selected by position and order (rectangle, sequence, next and previous piece) and
// with the mouse (dragged window or crossing, clicks on pieces and polylines).
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "geometry/remark.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

class PieceSelection : public EngineTest {
protected:
    // Squares of side 10 with gaps of 10 between them, piece 2 for example covering x from 40 to
    // 50. The piece at index k has tag k + 1.
    void five_pieces() {
        for (int k = 0; k < 5; ++k) put(rect(20 * k, 0, 20 * k + 10, 10), 2, k + 1);
    }
    // Replaces the whole selection: every piece is cleared first, then the listed ones are
    // selected. The numbers are positions in m_pieces, not tags, and must exist, since the access
    // is not checked.
    void select_pieces(const Tags& which) {
        for (auto& p : theEngine.m_pieces) p->select(0);
        for (int i : which) theEngine.m_pieces[i]->select(1);
    }
};

// Tag 2 sticks out by 0.0005 and still counts as inside; tags 3 and 4 stick out by 0.01 and do
// not.
TEST_F(PieceSelection, InRectTakesPiecesWithinAThousandthAndRefineOnlyConsidersSelected) {
    put(rect(10, 10, 20, 20), 2, 1);
    put(rect(10, 10, 20.0005, 20), 2, 2);
    put(rect(10, 10, 20.01, 20), 2, 3);
    put(rect(9.99, 10, 15, 15), 2, 4);
    theEngine.m_paging_mode = 1;
    EXPECT_EQ(theEngine.select_in_rect(10, 10, 20, 20), 0);
    EXPECT_EQ(selected_pieces(), (Tags{0, 1}));
    EXPECT_EQ(theEngine.m_paging_mode, 0);

    select_pieces({2, 3});
    theEngine.m_pieces[0]->at(0).selected = 0;
    theEngine.m_refine_select = 1;
    // The rectangle holds all four pieces, but refining can only keep or drop what is selected
    // already, so pieces 0 and 1 stay out.
    theEngine.select_in_rect(0, 0, 30, 30);
    EXPECT_EQ(selected_pieces(), (Tags{2, 3}));  // piece 0 was not selected, nothing deselected
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

TEST_F(PieceSelection, BySequenceSelectsTheRangeAndRefinedKeepsOnlyItsSelectedPart) {
    five_pieces();
    // Both ends belong to the range and count from 0, so 2 to 4 means tags 3 to 5.
    theEngine.select_by_sequence(2, 4);
    EXPECT_EQ(selected_pieces(), (Tags{2, 3, 4}));
    EXPECT_EQ(selected_tags(), (Tags{3, 4, 5}));

    select_pieces({1, 3});
    theEngine.m_refine_select = 1;
    // Piece 1 is selected but outside the range and gets dropped; pieces 2 and 4 are inside but
    // were not selected, which leaves 3.
    theEngine.select_by_sequence(2, 4);
    EXPECT_EQ(selected_pieces(), (Tags{3}));
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

TEST_F(PieceSelection, NextPieceStepsAndKeepsTheStepAfterTheLast) {
    five_pieces();
    // With nothing selected the first call uses this stored step, piece 0. Each later call moves
    // one past the selected piece.
    theEngine.m_step_piece = 0;
    for (int want = 0; want < 5; ++want) {
        theEngine.select_next_piece(0);
        EXPECT_EQ(selected_pieces(), (Tags{want}));
    }
    theEngine.select_next_piece(0);  // after the last piece: the stored step
    EXPECT_EQ(selected_pieces(), (Tags{4}));
    EXPECT_EQ(theEngine.m_step_piece, 4);

    select_pieces({1});
    // Mode 1 selects everything from piece 0 up to the new step, here 1 + 1 = 2.
    theEngine.select_next_piece(1);
    EXPECT_EQ(selected_pieces(), (Tags{0, 1, 2}));
    theEngine.select_next_piece(7);  // other modes clear and select nothing
    EXPECT_EQ(selected_pieces(), Tags{});
    // The step moves on from piece 2 to 3 even though mode 7 selected nothing.
    EXPECT_EQ(theEngine.m_step_piece, 3);
}

TEST_F(PieceSelection, AStaleStepIndexSelectsNothing) {
    five_pieces();
    select_pieces({3});
    theEngine.select_next_piece(0);
    EXPECT_EQ(theEngine.m_step_piece, 4);
    // Two pieces deleted: the stored step now lies beyond the list.
    theEngine.m_pieces.resize(3);
    select_pieces({2});
    EXPECT_EQ(theEngine.select_next_piece(0), 0);
    EXPECT_EQ(selected_pieces(), Tags{});
    select_pieces({0});
    // Piece 0 has no predecessor, so going back relies on the stored step as well and must make
    // the same check.
    theEngine.select_prev_piece(0);
    EXPECT_EQ(selected_pieces(), Tags{});
}

TEST_F(PieceSelection, PreviousPieceFallsBackToTheStoredStep) {
    five_pieces();
    struct Case {
        Tags before;
        int mode, step;
        Tags after;
        int stored;
    };
    // Each row gives the selection before, the mode, the stored step, the selection after and the
    // step left behind. When there is no predecessor and the stored step is 0, -1 is stored, so
    // code that uses m_step_piece as an index must expect it.
    const Case cases[] = {
        {{2, 3}, 0, 0, {1}, 1},           // one before the first selected
        {{2, 3}, 1, 0, {0, 1, 2}, 2},     // one before the last selected, pieces 0 to it
        {{0}, 0, 3, {3}, 3},              // before piece 0: the stored step
        {{0}, 0, 0, {}, -1},              // ... or nothing when that is 0
        {{}, 1, 2, {0, 1, 2}, 2},         // nothing selected: the stored step
        {{}, 0, 0, {}, -1},
    };
    for (const Case& c : cases) {
        select_pieces(c.before);
        // Set for every row, since the call before it may have left another step or -1.
        theEngine.m_step_piece = c.step;
        EXPECT_EQ(theEngine.select_prev_piece(c.mode), 0);
        EXPECT_EQ(selected_pieces(), c.after) << c.mode << ' ' << c.step;
        EXPECT_EQ(theEngine.m_step_piece, c.stored);
    }
}

// Model = (screen x / 10, (1000 - screen y) / 10): 10 pixels a millimetre, y up.
class MouseSelection : public PieceSelection {
protected:
    void SetUp() override {
        // The base set-up comes first; the view and the switches are then fixed on top of it, so
        // that each test changes only the one it is about.
        PieceSelection::SetUp();
        Cengine& e = theEngine;
        e.m_view_scale = 10;
        e.m_view_org_x = e.m_view_org_y = 0;
        e.m_view_off_x = 0;
        // Together with the scale this gives the y formula above: screen y 850 becomes (1000 -
        // 850) / 10 = 15.
        e.m_view_off_y = -1000;
        e.m_cad_select = 0;
        e.m_add_select = 0;
        e.m_edit_mode = 0;
        e.m_inside_click_select = 1;
        put(rect(10, 10, 20, 20), 2, 1);  // screen x 100..200, y 800..900
        put(rect(30, 10, 40, 20), 2, 2);  // screen x 300..400
    }
    // The cast cuts off fractions of a pixel; the tests use at most one decimal, which is a whole
    // pixel at this scale.
    static int sx(double x) { return static_cast<int>(x * 10); }
    static int sy(double y) { return static_cast<int>(1000 - y * 10); }
};

TEST_F(MouseSelection, WindowOrCrossingByDragDirectionWithCadSelect) {
    struct Case {
        int cad;
        double x1, x2;  // model x of the press and the release, y from 5 to 25
        Tags selected;
        int all_inside;
    };
    // m_rect_all_inside tells which rule was applied, not how the pieces lay: the last row drags
    // leftwards around the whole of piece 1 and still reports 0.
    const Case cases[] = {
        {1, 5, 35, {0}, 1},     // rightwards: a window, piece 1 only touched
        {1, 35, 5, {0, 1}, 0},  // leftwards: a crossing
        {0, 5, 35, {0, 1}, 0},  // without Cad select always a crossing
        {1, 5, 25, {0}, 1},
        {1, 25, 45, {1}, 1},
        {1, 45, 25, {1}, 0},
    };
    for (const Case& c : cases) {
        select_pieces({});
        theEngine.m_cad_select = c.cad;
        EXPECT_EQ(theEngine.window_select(sx(c.x1), sy(5), sx(c.x2), sy(25), 0), 1);
        EXPECT_EQ(selected_pieces(), c.selected) << c.cad << ' ' << c.x1 << ' ' << c.x2;
        EXPECT_EQ(theEngine.m_rect_all_inside, c.all_inside);
    }
    select_pieces({});
    // The result is 1 when the rectangle found something and 0 when it did not, as here to the
    // right of both pieces.
    EXPECT_EQ(theEngine.window_select(sx(50), sy(5), sx(60), sy(25), 0), 0);
}

TEST_F(MouseSelection, ShiftDeselectsOnlyInAddSelectMode) {
    struct Case {
        int add_select, shift;
        Tags after;
    };
    // The window surrounds piece 0 while piece 1 is already selected. With both switches on, piece
    // 0 is deselected, which changes nothing; in the other rows it is added. Piece 1 stays
    // selected throughout, even without add mode.
    const Case cases[] = {{1, 1, {1}}, {1, 0, {0, 1}}, {0, 1, {0, 1}}};
    for (const Case& c : cases) {
        select_pieces({1});
        theEngine.m_add_select = c.add_select;
        theEngine.window_select(sx(5), sy(5), sx(25), sy(25), c.shift);
        EXPECT_EQ(selected_pieces(), c.after) << c.add_select << c.shift;
    }
}

TEST_F(MouseSelection, AFivePixelDragIsAClick) {
    // The press lies 0.5 mm left of piece 0's edge: within the click reach (6 pixels), but a
    // rectangle from there does not reach the edge.
    const int x = sx(9.5), y = sy(15);
    // The horizontal and vertical movement are added: 3 + 2 = 5 is still a click, 4 + 2 = 6 below
    // is a drag. The press is at pixel 95 and the edge at 100, so the drag's rectangle ends at 99
    // and finds nothing.
    EXPECT_EQ(theEngine.window_select(x, y, x + 3, y - 2, 0), 1);
    EXPECT_EQ(selected_pieces(), (Tags{0}));
    select_pieces({});
    EXPECT_EQ(theEngine.window_select(x, y, x + 4, y - 2, 0), 0);
    EXPECT_EQ(selected_pieces(), Tags{});
    EXPECT_EQ(theEngine.window_select_plines(x, y, x + 2, y + 3, 0), 1);
    EXPECT_EQ(selected_tags(), (Tags{1}));
}

TEST_F(MouseSelection, RemarksInTheRectangleAreSelectedNeverDeselected) {
    theEngine.m_remarks.push_back(Cremark{0, 15, 15, 10, 0, "a"});
    theEngine.m_remarks.push_back(Cremark{0, 55, 15, 10, 0, "b"});
    theEngine.m_add_select = 1;
    // The rectangle lies wholly inside piece 0 without touching its outline, so even a crossing
    // misses the piece and the result 1 comes from the remark alone. Shift in add mode would
    // deselect a piece, but the remark is selected.
    EXPECT_EQ(theEngine.window_select(sx(12), sy(12), sx(18), sy(18), 1), 1);
    EXPECT_EQ(theEngine.m_remarks[0].selected, 1);
    EXPECT_EQ(theEngine.m_remarks[1].selected, 0);
    EXPECT_EQ(selected_pieces(), Tags{});
}

TEST_F(MouseSelection, PolylineWindowSelectsSinglePolylines) {
    // Gives piece 0 a second polyline well inside its outline; the tag set next lets the checks
    // tell it from the outline.
    theEngine.m_pieces[0]->plines.push_back(std::make_unique<Cpline>(make_pline({{12, 12}, {14, 12}}, 3)));
    theEngine.m_pieces[0]->at(1).tag = 9;
    theEngine.m_cad_select = 1;
    EXPECT_EQ(theEngine.window_select_plines(sx(11), sy(11), sx(15), sy(13), 0), 1);
    EXPECT_EQ(selected_tags(), (Tags{9}));
    theEngine.m_add_select = 1;
    // Deselecting counts as a hit too, so the result is 1 again.
    EXPECT_EQ(theEngine.window_select_plines(sx(11), sy(11), sx(15), sy(13), 1), 1);
    EXPECT_EQ(selected_tags(), Tags{});
}

TEST_F(MouseSelection, ClickOnAPieceTogglesItAndInsideClicksCountInTheirModes) {
    int piece = -1;
    // Pixel 302 is 2 pixels from the left edge of piece 1 at 300. The second click on the same
    // spot deselects the piece and also returns 1.
    EXPECT_EQ(theEngine.select_piece_at(sx(30.2), sy(15), &piece), 1);
    EXPECT_EQ(piece, 1);
    EXPECT_EQ(selected_pieces(), (Tags{1}));
    EXPECT_EQ(theEngine.select_piece_at(sx(30.2), sy(15), &piece), 1);
    EXPECT_EQ(selected_pieces(), Tags{});

    struct Case {
        int mode, inside_click, hit;
    };
    // The click is in the middle of piece 0, 50 pixels from each edge, so it can only count as an
    // inside click. That takes both the switch and a fitting edit mode; either one alone is not
    // enough.
    const Case cases[] = {{26, 1, 1}, {28, 1, 1}, {0, 1, 0}, {26, 0, 0}};
    for (const Case& c : cases) {
        select_pieces({});
        theEngine.m_edit_mode = c.mode;
        theEngine.m_inside_click_select = c.inside_click;
        EXPECT_EQ(theEngine.select_piece_at(sx(15), sy(15), nullptr), c.hit) << c.mode << c.inside_click;
        EXPECT_EQ(selected_pieces(), c.hit ? Tags{0} : Tags{}) << c.mode << c.inside_click;
    }
}

TEST_F(MouseSelection, ClickOnAPolylineTogglesItAndTellsTheNearerEnd) {
    put(line(50, 10, 90, 10), 2, 3);
    struct Case {
        double x, y;
        int piece, end;
    };
    // On the square both clicks are equally far from the vertex where the path starts and ends, so
    // distance to an end could not decide. The position along the path does: about 2 of 40 for the
    // first click and about 38 of 40 for the second.
    const Case cases[] = {
        {55, 10.2, 2, 1},   // nearer the first vertex
        {85, 10.2, 2, 0},   // nearer the last
        {12, 10.2, 0, 1},   // closed: the first half of the path
        {10.2, 12, 0, 0},   // closed: on the last segment
    };
    for (const Case& c : cases) {
        int piece = -1, pline = -1, end = -1;
        ASSERT_EQ(theEngine.select_pline_at(sx(c.x), sy(c.y), &piece, &pline, &end), 1) << c.x;
        EXPECT_EQ(piece, c.piece) << c.x;
        EXPECT_EQ(pline, 0);
        EXPECT_EQ(end, c.end) << c.x;
        EXPECT_EQ(theEngine.m_pieces[c.piece]->at(0).selected, 1);
        // The second click deselects the polyline again, which leaves a clean state for the next
        // row, and shows that all three results may be left out.
        theEngine.select_pline_at(sx(c.x), sy(c.y), nullptr, nullptr, nullptr);
        EXPECT_EQ(theEngine.m_pieces[c.piece]->at(0).selected, 0);
    }
    EXPECT_EQ(theEngine.select_pline_at(sx(70), sy(30), nullptr, nullptr, nullptr), 0);
}

}  // namespace
