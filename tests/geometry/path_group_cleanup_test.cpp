// Near-point removal over the polylines of one piece.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

using PieceCleanup = EngineTest;

TEST_F(PieceCleanup, DeleteNearRemovesEmptiedAndSkipsNonFinite) {
    Cpiece piece;
    piece.plines.push_back(std::make_unique<Cpline>());  // no points: goes
    Cpline near = make_pline({{0, 0}, {0.1, 0}, {10, 0}}, 3);
    Cpline nan = make_pline({{0, 0}, {0.1, 0}, {std::nan(""), 0}}, 3);
    piece.add_pline(near, 0);
    piece.add_pline(nan, 0);
    // The flag marks polyline 0, here the empty one, so its removal must clear the mark and not
    // pass it on to the next polyline.
    piece.outer_first = 1;
    EXPECT_EQ(piece.delete_near(0.2), 0);
    ASSERT_EQ(piece.count(), 2);
    EXPECT_EQ(piece.outer_first, 0);  // polyline 0 went
    EXPECT_EQ(piece.at(0).count(), 2);
    // The point at 0.1 is within 0.2 of the start and goes, so the one at 10 moves up to index 1.
    EXPECT_EQ(piece.at(0).points[1].x, 10);
    EXPECT_EQ(piece.at(1).count(), 3);  // left as it was
    EXPECT_EQ(piece.at(1).points[1].x, 0.1);
}

TEST_F(PieceCleanup, DeleteNearOnEmptyPiece) {
    Cpiece piece;
    // A piece without polylines gives the same 0 as a run that removed something.
    EXPECT_EQ(piece.delete_near(0.03), 0);
    EXPECT_EQ(piece.count(), 0);
}
