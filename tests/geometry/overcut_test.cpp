// Overcut removal at pen-up corners, at pen-down points and at the end of a piece's outline,
// and straightening into corners with and without regard to other lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document_json.h"
#include "engine_fixture.h"
#include "step_fixture.h"

using Overcut = StepTest;

namespace {

Cpline square_overcut(int pen) { return make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, pen); }

// The piece held by the drawing, so that edits reach the engine as in an operation.
Cpiece& drawing_piece(const Cpline& pl, int outer_first = 0) {
    Cpline copy(pl);
    Cpiece piece(copy);
    piece.outer_first = outer_first;
    theEngine.add_piece(piece);
    return *theEngine.m_pieces.back();
}

}  // namespace

TEST_F(Overcut, NoOvercutTable) {
    struct Case {
        const char* name;
        Cpline pl;
        int type, uncut;
        const char* want;
    };
    const Case cases[] = {
        // Each inner corner leaves the stretch before it ending 3.5 short, then the reverse
        // piece from the corner back; the end's reverse piece goes in at index 0.
        {"square_type0", square_overcut(3), 0, 0,
         "2:0,0 0,3.5|3:0,10 0,3.5|2:0,10 3.5,10|3:10,10 3.5,10|2:10,10 10,6.5|3:10,0 10,6.5|2:10,0 6.5,0|"
         "3:0,0 6.5,0"},
        // Type 1 also splits the first 3.5 after the start and after every corner forward.
        {"square_type1", square_overcut(3), 1, 0,
         "2:0,0 0,3.5|3:0,6.5 0,3.5|2:0,10 0,6.5|2:0,10 3.5,10|3:6.5,10 3.5,10|2:10,10 6.5,10|2:10,10 10,6.5|"
         "3:10,3.5 10,6.5|2:10,0 10,3.5|2:10,0 6.5,0|3:3.5,0 6.5,0|2:0,0 3.5,0"},
        {"square_type1_uncut", square_overcut(3), 1, 1,
         "0:0,0 0,3.5|3:0,6.5 0,3.5|0:0,10 0,6.5|0:0,10 3.5,10|3:6.5,10 3.5,10|0:10,10 6.5,10|0:10,10 10,6.5|"
         "3:10,3.5 10,6.5|0:10,0 10,3.5|0:10,0 6.5,0|3:3.5,0 6.5,0|0:0,0 3.5,0"},
        // A segment exactly |d| long is not longer than |d|: it moves whole into the reverse
        // piece and the walk ends on the segment before, shortened by nothing.
        {"segment_exactly_d", make_pline({{0, 0}, {5, 0}, {8.5, 0}, {8.5, 10}}, 3), 0, 0,
         "2:8.5,10 8.5,6.5|3:8.5,0 8.5,6.5|2:8.5,0 5,0 5,0|3:0,0 5,0"},
        {"segment_just_over_d", make_pline({{0, 0}, {5, 0}, {8.6, 0}, {8.6, 10}}, 3), 0, 0,
         "2:8.6,10 8.6,6.5|3:8.6,0 8.6,6.5|2:8.6,0 5.1,0|3:0,0 5,0 5.1,0"},
        // Five 0.8 segments before a corner: four move whole (3.2), the fifth is not shortened.
        {"five_short_segments",
         make_pline({{0, 0}, {10, 0}, {10.8, 0}, {11.6, 0}, {12.4, 0}, {13.2, 0}, {14, 0}, {14, 10}}, 3), 0, 0,
         "2:14,10 14,6.5|3:14,0 14,6.5|2:14,0 13.2,0 12.4,0 11.6,0 10.8,0|3:0,0 10,0 10.8,0"},
        // A short side after a corner moves whole into the reverse piece; the single point
        // left before it is no cut and is not kept.
        {"short_side_after_corner", make_pline({{0, 10}, {0, 0}, {2, 0}, {2, 10}}, 3), 0, 0,
         "2:2,10 2,6.5|3:2,0 2,6.5|2:2,0 0,0|2:0,0 0,3.5|3:0,10 0,3.5"},
        // The walk stops at the corner where the closed outline starts.
        {"walk_stops_at_start_corner", make_pline({{0, 0}, {2, 0}, {2, 10}, {0, 10}, {0, 0}}, 3), 0, 0,
         "2:0,0 0,3.5|3:0,10 0,3.5|2:0,10 2,10|2:2,10 2,6.5|3:2,0 2,6.5|2:2,0 0,0"},
        {"short_line_gets_pen_2", make_pline({{0, 0}, {2, 0}}, 3), 0, 0, "2:0,0 2,0"},
        {"short_line_type1", make_pline({{0, 0}, {2, 0}}, 3), 1, 0, "2:0,0 2,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        Cpiece& pc = drawing_piece(c.pl, 1);
        EXPECT_EQ(pc.no_overcut(c.type, 0, c.uncut), 0);
        EXPECT_EQ(shape(pc), c.want);
        EXPECT_EQ(pc.outer_first, 0);
    }
}

// Nothing happens to pens up to 2, to an unselected outline with only_selected, to a piece
// without polylines, or to an outline holding a coordinate that is no number.
TEST_F(Overcut, NoOvercutRefusals) {
    struct Case {
        const char* name;
        Cpline pl;
        int only_selected;
    };
    const Case cases[] = {
        {"pen_2", square_overcut(2), 0},
        {"unselected", square_overcut(3), 1},
        {"nan", make_pline({{0, 0}, {10, 0}, {10, NAN}, {0, 10}, {0, 0}}, 3), 0},
        {"infinite", make_pline({{0, 0}, {10, 0}, {INFINITY, 10}, {0, 10}, {0, 0}}, 3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        Cpiece& pc = drawing_piece(c.pl, 1);
        std::string before = document_json(theEngine);
        EXPECT_EQ(pc.no_overcut(1, c.only_selected, 0), 0);
        EXPECT_EQ(document_json(theEngine), before);
        EXPECT_EQ(pc.outer_first, 1);
    }
    Cpiece empty;
    EXPECT_EQ(empty.no_overcut(1, 0, 0), 0);
    EXPECT_EQ(empty.count(), 0);
}

// The stored distance is used negative: a positive one is negated and written back.
TEST_F(Overcut, PositiveDistanceIsNegated) {
    theEngine.m_overcut_dist = 3.5;
    Cpiece& pc = drawing_piece(square_overcut(3));
    pc.no_overcut(0, 0, 0);
    EXPECT_EQ(theEngine.m_overcut_dist, -3.5);
    EXPECT_EQ(pc.count(), 8);
}

// Repeated points, a collapsed outline and a figure eight finish with finite coordinates.
TEST_F(Overcut, DegenerateOutlinesFinish) {
    const Cpline cases[] = {
        make_pline({{0, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 3),
        make_pline({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 3),
        make_pline({{0, 5}, {0, 0}, {10, 10}, {10, 0}, {0, 10}, {0, 5}}, 3),
        make_pline({{5, 5}}, 3),
    };
    for (int type = 0; type < 2; ++type)
        for (const Cpline& pl : cases) {
            theEngine.new_document(nullptr);
            Cpiece& pc = drawing_piece(pl);
            EXPECT_EQ(pc.no_overcut(type, 0, 0), 0);
            EXPECT_EQ(pc.straighten_plines(3.85), 0);
            for (const auto& p : pc.plines) EXPECT_TRUE(p->all_finite());
        }
}

namespace {

// A square with gentle extra vertices around its corner (10, 0) and its start.
Cpline square_with_kinks() {
    return make_pline(
        {{0, 0}, {1, 0}, {9, 0.05}, {10, 0}, {10, 1}, {10, 10}, {0, 10}, {0, 1}, {0, 0}}, 3);
}

}  // namespace

TEST_F(Overcut, StraightenWithoutOtherLines) {
    theEngine.m_consider_other = 0;
    Cpiece& pc = drawing_piece(square_with_kinks());
    EXPECT_EQ(pc.at(0).straighten(3.85), 0);
    EXPECT_EQ(shape(pc), "3:0,0 10,0 10,10 0,10 0,0");
}

TEST_F(Overcut, StraightenConsideringOtherLines) {
    theEngine.m_consider_other = 1;
    // Alone: no overshoot reaches anything, so nothing is straightened.
    Cpiece& pc = drawing_piece(square_with_kinks());
    EXPECT_EQ(pc.at(0).straighten(3.85), 0);
    EXPECT_EQ(shape(pc), "3:0,0 1,0 9,0.05 10,0 10,1 10,10 0,10 0,1 0,0");
    // A line at x = 12 catches the pen-up run-on at (10, 0): only the side before it goes.
    Cpline line = make_pline({{12, -5}, {12, 5}}, 3);
    theEngine.add_pline(line);
    EXPECT_EQ(pc.at(0).straighten(3.85), 0);
    EXPECT_EQ(shape(pc), "3:0,0 1,0 10,0 10,1 10,10 0,10 0,1 0,0");
}

TEST_F(Overcut, StraightenOpenPathKeepsEnds) {
    theEngine.m_consider_other = 0;
    // Only (10, 1) after the corner goes: the start of an open path is no corner, and the
    // vertex before its end is never taken by the corner's run-out.
    Cpiece& pc = drawing_piece(make_pline({{0, 0}, {1, 0}, {10, 0}, {10, 1}, {10, 9}, {10, 10}}, 3));
    EXPECT_EQ(pc.at(0).straighten(3.85), 0);
    EXPECT_EQ(shape(pc), "3:0,0 1,0 10,0 10,9 10,10");
    EXPECT_EQ(make_pline({{0, 0}, {1, 0}}, 3).straighten(3.85), -100);
    Cpline pen1 = make_pline({{0, 0}, {1, 0}, {2, 2}}, 1);
    EXPECT_EQ(pen1.straighten(3.85), -1);
}
