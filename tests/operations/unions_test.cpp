// Unions of pieces: one piece taking another's polylines, and the fully selected pieces
// grouped into the highest of them.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

class Unions : public EngineTest {};

std::vector<Tags> piece_tags() {
    std::vector<Tags> t;
    for (const auto& p : theEngine.m_pieces) {
        t.emplace_back();
        for (const auto& pl : p->plines) t.back().push_back(pl->tag);
    }
    return t;
}

TEST_F(Unions, UnionPiecesMovesThePolylinesAndDropsThePiece) {
    put_piece({rect(0, 0, 10, 10), line(1, 1, 2, 2)}, {2, 3}, 1);
    put(rect(20, 0, 30, 10), 2, 3);
    put(rect(40, 0, 50, 10), 2, 4);
    theEngine.m_paging_mode = 1;
    EXPECT_EQ(theEngine.union_pieces(2, 0), 0);
    EXPECT_EQ(piece_tags(), (std::vector<Tags>{{3}, {4, 1, 2}}));
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_NE(theEngine.m_pending_edit, 0);  // a geometry edit, for the caller to close
}

TEST_F(Unions, UnionSelectedGroupsFullySelectedPiecesIntoTheHighest) {
    put(rect(0, 0, 10, 10), 2, 1, 1);
    put_piece({rect(20, 0, 30, 10), line(21, 1, 22, 2)}, {2, 3}, 2);  // partly selected
    theEngine.m_pieces[1]->at(0).selected = 1;
    Cpiece& third = put_piece({rect(40, 0, 50, 10), line(41, 1, 42, 2)}, {2, 3}, 4, 1);
    third.outer_first = 1;
    put(rect(60, 0, 70, 10), 2, 6, 1);
    put(rect(80, 0, 90, 10), 2, 7);

    EXPECT_EQ(theEngine.union_selected(), 0);
    // The target keeps its own polylines first, then those of the lower pieces, nearest first.
    EXPECT_EQ(piece_tags(), (std::vector<Tags>{{2, 3}, {6, 4, 5, 1}, {7}}));
    EXPECT_EQ(theEngine.m_pieces[1]->outer_first, 0);
}

TEST_F(Unions, NothingSelectedOrOnePieceChangesNothing) {
    put(rect(0, 0, 10, 10), 2, 1);
    put(rect(20, 0, 30, 10), 2, 2, 1);
    theEngine.union_selected();
    EXPECT_EQ(piece_tags(), (std::vector<Tags>{{1}, {2}}));
    EXPECT_EQ(theEngine.m_pending_edit, 0);

    theEngine.new_document(nullptr);
    theEngine.union_selected();
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}

}  // namespace
