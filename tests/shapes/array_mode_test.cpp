// Array-copy mode: the drawing rebuilt from the cell for every count, gap, stagger and turn;
// the searches for the tightest gaps, the best turn and stagger and the counts that fit; the
// refusals; the whole stay in the mode as one undo step.
#include <cmath>

#include "engine_fixture.h"
#include "shapes/array_mode.h"

namespace {

Cpline rect(double x0, double y0, double x1, double y1, int pen = 1) {
    return make_pline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}, pen);
}

void add(Cpiece p) {
    p.calc_box(1);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(p));
}

class ArrayModeTest : public EngineTest {
protected:
    // One piece, drawn away from the origin, entering the mode.
    void enter(Cpiece cell) {
        add(std::move(cell));
        theEngine.end_edit(1);
        theEngine.reset_undo();
        ASSERT_EQ(theEngine.set_edit_mode(7), 0);
    }
    void TearDown() override {
        if (theEngine.m_edit_mode == 7) theEngine.set_edit_mode(0);
        EngineTest::TearDown();
    }
};

// An asymmetric cell, 20 x 10, so each turn kind shows in the first vertex.
Cpiece flag() { return Cpiece(make_pline({{100, 50, 0}, {120, 50, 0}, {100, 60, 0}}, 1)); }

TEST_F(ArrayModeTest, OneByOneIsTheDrawingAtTheOrigin) {
    enter(flag());
    ASSERT_EQ(array_update(theEngine), 0);
    ASSERT_EQ(theEngine.m_pieces.size(), 1u);
    // Moved to the origin as close to axis moves a drawing: its lower-left corner at the cell's.
    const auto& pts = theEngine.m_pieces[0]->at(0).points;
    const double* cell = theEngine.m_array_cell;
    EXPECT_LT(cell[0], 0.01);
    EXPECT_LT(cell[1], 0.01);
    EXPECT_DOUBLE_EQ(pts[0].x, cell[0]);
    EXPECT_DOUBLE_EQ(pts[0].y, cell[1]);
    EXPECT_DOUBLE_EQ(pts[1].x, cell[0] + 20);
    EXPECT_DOUBLE_EQ(pts[2].y, cell[1] + 10);
}

TEST_F(ArrayModeTest, PlacementFollowsGapsShiftsAndTurns) {
    struct Case {
        const char* name;
        double even_col, odd_col, even_row, odd_row, shift_x, shift_y;
        int turn_cols, turn_rows;
        // first vertex of the cell in column 2 row 0, column 1 row 0 and column 0 row 1
        double c2x, c1x, c1y, r1x, r1y;
    };
    // Column x: i * 20 + ceil(i/2) even gap + floor(i/2) odd gap; turns about the cell centre (10, 5).
    const Case cases[] = {
        {"plain", 0, 0, 0, 0, 0, 0, 0, 0, 40, 20, 0, 0, 10},
        {"even and odd gaps", 3, 7, 2, 0, 0, 0, 0, 0, 50, 23, 0, 0, 12},
        {"odd rows shifted", 0, 0, 0, 0, 4, 0, 0, 0, 40, 20, 0, 4, 10},
        {"odd columns shifted", 0, 0, 0, 0, 0, 6, 0, 0, 40, 20, 6, 0, 10},
        {"odd columns rotated", 0, 0, 0, 0, 0, 0, 1, 0, 40, 40, 10, 0, 10},
        {"odd columns mirrored across y", 0, 0, 0, 0, 0, 0, 2, 0, 40, 20, 10, 0, 10},
        {"odd rows mirrored across x", 0, 0, 0, 0, 0, 0, 0, 3, 40, 20, 0, 20, 10},
    };
    enter(flag());
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_array_cols = 3, e.m_array_rows = 2;
        e.m_array_gap_col_even = c.even_col, e.m_array_gap_col_odd = c.odd_col;
        e.m_array_gap_row_even = c.even_row, e.m_array_gap_row_odd = c.odd_row;
        e.m_array_shift_x = c.shift_x, e.m_array_shift_y = c.shift_y;
        e.m_array_mirror_cols = c.turn_cols, e.m_array_mirror_rows = c.turn_rows;
        ASSERT_EQ(array_update(e), 0);
        ASSERT_EQ(e.m_pieces.size(), 6u);
        // Columns outer, rows inner: piece 2 col + row.
        auto first = [&e](int col, int row) {
            Cpt p = e.m_pieces[col * 2 + row]->at(0).points[0];
            p.x -= e.m_array_cell[0], p.y -= e.m_array_cell[1];
            return p;
        };
        EXPECT_NEAR(first(2, 0).x, c.c2x, 1e-9);
        EXPECT_NEAR(first(1, 0).x, c.c1x, 1e-9);
        EXPECT_NEAR(first(1, 0).y, c.c1y, 1e-9);
        EXPECT_NEAR(first(0, 1).x, c.r1x, 1e-9);
        EXPECT_NEAR(first(0, 1).y, c.r1y, 1e-9);
    }
}

TEST_F(ArrayModeTest, SearchesRefuseWhatTheyCannotMeasure) {
    Cpiece two = flag();
    enter(two);
    Cengine& e = theEngine;
    e.m_array_mirror_cols = 1, e.m_array_mirror_rows = 2;
    EXPECT_EQ(array_auto_gap(e, 0), 2);
    EXPECT_TRUE(sink.saw("col and row mirror"));
    e.m_array_mirror_cols = e.m_array_mirror_rows = 0;
    e.m_array_shift_x = 1, e.m_array_shift_y = 1;
    EXPECT_EQ(array_auto_gap(e, 0), 2);
    EXPECT_TRUE(sink.saw("col and row misdist"));
    e.m_array_shift_x = e.m_array_shift_y = 0;
    e.m_array_source.push_back(std::make_unique<Cpiece>(flag()));
    EXPECT_EQ(array_auto_gap(e, 0), 1);
    EXPECT_TRUE(sink.saw("must one piece"));
}

// Two rectangles side by side in one piece: the tightest column gap is the minimum gap itself.
TEST_F(ArrayModeTest, AutoGapKeepsTheMinimumDistance) {
    Cpiece cell(rect(0, 0, 20, 30));
    Cpline second = rect(25, 0, 45, 30);
    cell.add_pline(second, 1);
    enter(cell);
    Cengine& e = theEngine;
    struct Case {
        double min_gap, want;
    };
    for (const Case& c : {Case{2, 2}, Case{0, 2 * 0.0055}}) {
        SCOPED_TRACE(c.min_gap);
        e.m_array_min_gap = c.min_gap;
        ASSERT_EQ(array_auto_gap(e, 1), 0);
        EXPECT_NEAR(e.m_array_gap_col_even, c.want, 0.02);
        EXPECT_NEAR(e.m_array_gap_col_odd, c.want, 0.02);
    }
}

// A band narrower than the coarse step is free at box distance and never overlaps on the way
// in: the search gives up, leaving its test groups in pen 4 for the operator to see.
TEST_F(ArrayModeTest, NarrowBandFailsAndLeavesItsTestGroups) {
    enter(Cpiece(make_pline({{0, 0, 0}, {0, 50, 0}}, 1)));
    Cengine& e = theEngine;
    const size_t before = e.m_pieces.size();
    EXPECT_EQ(array_auto_gap(e, 1), 2);
    ASSERT_EQ(e.m_pieces.size(), before + 2);
    for (size_t k = before; k < e.m_pieces.size(); ++k)
        for (auto& pl : e.m_pieces[k]->plines) EXPECT_EQ(pl->sp, 4);
}

// A square is the same turned or mirrored: every candidate scores alike and none replaces
// the plain arrangement.
TEST_F(ArrayModeTest, EqualMirrorScoresKeepTheEarlierArrangement) {
    enter(Cpiece(rect(0, 0, 20, 20)));
    Cengine& e = theEngine;
    e.m_array_cols = e.m_array_rows = 2;
    ASSERT_EQ(array_auto_mirror(e, 1, 1), 0);
    EXPECT_EQ(e.m_array_mirror_cols, 0);
    EXPECT_EQ(e.m_array_mirror_rows, 0);
    EXPECT_EQ(e.m_array_remirror, 0);
    EXPECT_EQ(e.m_pieces.size(), 4u);
}

TEST_F(ArrayModeTest, AutoFillCountsWhatFitsAndShowsOneWhenNothingDoes) {
    enter(Cpiece(rect(0, 0, 20, 10)));
    Cengine& e = theEngine;
    ASSERT_EQ(array_auto_fill(e, 15, 5, 0, 0, 0), 0);
    EXPECT_EQ(e.m_array_cols, 0);
    EXPECT_EQ(e.m_array_rows, 0);
    EXPECT_EQ(e.m_pieces.size(), 1u);
    // 100 long: columns 20 wide with about 0.011 between them, four fit (80.03), five do not.
    ASSERT_EQ(array_auto_fill(e, 100, 35, 0, 0, 0), 0);
    EXPECT_EQ(e.m_array_cols, 4);
    EXPECT_EQ(e.m_array_rows, 3);
    EXPECT_EQ(e.m_pieces.size(), 12u);
}

// A comb with a tooth on its right at 76..84 and a wider notch on its left at 5..15: odd
// columns shifted by about 0.7 of the pitch put the teeth in the notches. A best shift past
// half the pitch becomes minus the whole millimetres of the rest: -30.
TEST_F(ArrayModeTest, AutoStaggerNestsTheTeethTheShorterWay) {
    Cpiece cell(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 76, 0}, {16, 76, 0}, {16, 84, 0}, {10, 84, 0}, {10, 100, 0},
                            {0, 100, 0}, {0, 15, 0}, {6, 15, 0}, {6, 5, 0}, {0, 5, 0}, {0, 0, 0}},
                           1));
    enter(cell);
    Cengine& e = theEngine;
    ASSERT_EQ(array_auto_stagger(e, 1, 2000), 0);
    EXPECT_EQ(e.m_array_shift_x, 0);
    EXPECT_EQ(e.m_array_shift_y, -30);
    EXPECT_LT(e.m_array_gap_col_even + e.m_array_gap_col_odd, -4);
}

// Past the vertex budget the drawing is left as it is, with the system's message.
TEST_F(ArrayModeTest, CountsPastTheBudgetAreRefused) {
    enter(flag());
    Cengine& e = theEngine;
    e.m_array_cols = 1000000, e.m_array_rows = 1000;
    EXPECT_EQ(array_update(e), 1);
    EXPECT_TRUE(sink.saw("param error"));
    EXPECT_EQ(e.m_pieces.size(), 1u);
}

TEST_F(ArrayModeTest, OneUndoGivesBackTheDrawingAtTheOrigin) {
    enter(flag());
    Cengine& e = theEngine;
    e.m_array_cols = 3, e.m_array_rows = 2, e.m_array_gap_col_even = 5;
    ASSERT_EQ(array_update(e), 0);
    e.m_array_rows = 4;
    ASSERT_EQ(array_update(e), 0);
    ASSERT_EQ(e.set_edit_mode(0), 0);
    ASSERT_EQ(e.m_pieces.size(), 12u);
    e.undo();
    ASSERT_EQ(e.m_pieces.size(), 1u);
    EXPECT_DOUBLE_EQ(e.m_pieces[0]->at(0).points[0].x, e.m_array_cell[0]);
    EXPECT_DOUBLE_EQ(e.m_pieces[0]->at(0).points[0].y, e.m_array_cell[1]);
    EXPECT_LT(e.m_array_cell[0], 0.01);
}

}  // namespace
