// Unions of pieces: one piece taking another's polylines, and the fully selected pieces
// grouped into the highest of them, checked against merging them one at a time.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_json.h"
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

// Seeded pieces of one to three polylines, fully, partly or not selected, some outline-first,
// some with a polyline of no vertex or none at all; a send list pointing into them and the
// drawing paged. Then the union, and what it left: the drawing, the edit, the snapshot it took.
std::string union_outcome(unsigned seed, bool one_at_a_time) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    std::mt19937 rng(seed);
    auto pick = [&](int k) { return static_cast<int>(rng() % static_cast<unsigned>(k)); };
    for (int i = 0; i < 80; ++i) {
        std::vector<Pts> plines;
        for (int k = pick(8) == 0 ? 0 : 1 + pick(3); k > 0; --k)
            plines.push_back(pick(10) == 0 ? Pts{} : line(i, k, i + 1, k + pick(5)));
        const int sel = pick(3);
        Cpiece& pc = put_piece(plines, {1}, 10 * i, sel == 2 ? 1 : sel);
        if (sel == 1 && pc.count() > 1) pc.at(0).selected = 0;
        pc.outer_first = pick(4) == 0;
    }
    for (const auto& p : e.m_pieces)
        if (p->count() > 0 && e.m_head_lists[0].empty()) e.m_head_lists[0].push_back(&p->at(0));
    e.m_paging_mode = e.m_send_lists_ready = 1;
    e.m_pending_edit = 0;
    e.reset_undo();
    if (one_at_a_time) {
        int target = -1;
        for (int i = e.piece_count() - 1; i >= 0; --i) {
            Cpiece& p = *e.m_pieces[i];
            if (!p.all_plines_selected()) continue;
            if (p.outer_first) {
                e.begin_edit(1);
                p.outer_first = 0;
            }
            if (target < 0)
                target = i;
            else
                e.union_pieces(target--, i);
        }
    } else {
        e.union_selected();
    }
    std::string out = "edit " + std::to_string(e.m_pending_edit) + " paging " + std::to_string(e.m_paging_mode) +
                      std::to_string(e.m_send_lists_ready) + " listed " + std::to_string(e.m_head_lists[0].size());
    for (const Tags& t : piece_tags()) {
        out += "\n";
        for (int tag : t) out += " " + std::to_string(tag);
    }
    for (const auto& p : e.m_pieces) out += " " + std::to_string(p->outer_first);
    out += document_json(e, true);
    e.end_edit(1);
    e.undo();
    return out + "\nundone:\n" + document_json(e, true);
}

// The merged pieces once went one at a time, each removal moving the rest of the list down;
// they now go in one pass, which must leave what merging them one at a time leaves.
TEST_F(Unions, UnionSelectedMatchesMergingOneAtATime) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        const std::string fast = union_outcome(seed, false);
        EXPECT_EQ(fast, union_outcome(seed, true));
        EXPECT_NE(fast.find("listed 0"), std::string::npos);
    }
}

}  // namespace
