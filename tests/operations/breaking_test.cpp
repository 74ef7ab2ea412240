// Separating pieces into one piece per polyline.
#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"

using Breaking = EngineTest;

namespace {

// Each piece as the x of the first vertex of each of its polylines.
std::vector<std::vector<int>> pieces() {
    std::vector<std::vector<int>> v;
    for (const auto& p : theEngine.m_pieces) {
        v.emplace_back();
        for (const auto& pl : p->plines) v.back().push_back(int(pl->points[0].x));
    }
    return v;
}

void add_group(std::vector<int> xs, int selected, int outer_first) {
    Cpiece p;
    for (int x : xs) {
        Cpline pl = make_pline({{double(x), 0}, {double(x), 5}}, 1);
        pl.selected = selected;
        p.add_pline(pl, 0);
    }
    p.outer_first = outer_first;
    theEngine.add_piece(p);
}

}  // namespace

TEST_F(Breaking, BreakAtPenUpKeepsTheCuttingOrder) {
    add_group({1}, 0, 1);
    add_group({10, 11, 12}, 0, 1);
    add_group({20, 21}, 1, 1);
    theEngine.end_edit(1);
    EXPECT_EQ(theEngine.break_at_pen_up(0), 0);
    // Polylines are cut from the last to the first: 12, 11, 10 keep their order as pieces.
    EXPECT_EQ(pieces(), (std::vector<std::vector<int>>{{1}, {12}, {11}, {10}, {21}, {20}}));
    for (const auto& p : theEngine.m_pieces) EXPECT_EQ(p->outer_first, 0);
    theEngine.end_edit(1);
    theEngine.undo();
    EXPECT_EQ(pieces(), (std::vector<std::vector<int>>{{1}, {10, 11, 12}, {20, 21}}));
}

TEST_F(Breaking, BreakAtPenUpOnlySelectedPieces) {
    add_group({1}, 0, 1);
    add_group({10, 11, 12}, 0, 1);
    add_group({20, 21}, 1, 1);
    theEngine.m_pieces[1]->at(0).selected = 1;  // partly selected: left alone
    theEngine.end_edit(1);
    theEngine.break_at_pen_up(1);
    EXPECT_EQ(pieces(), (std::vector<std::vector<int>>{{1}, {10, 11, 12}, {21}, {20}}));
    EXPECT_EQ(theEngine.m_pieces[0]->outer_first, 0);  // single polylines lose the flag anyway
    EXPECT_EQ(theEngine.m_pieces[1]->outer_first, 1);
}

// Nothing to break: single polylines still lose the outline flag, wherever one carries it, and
// a piece of several left whole keeps its own.
TEST_F(Breaking, BreakAtPenUpWithNothingToBreakClearsOnlySingleFlags) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> groups;
        std::vector<int> flags, want;
        int only_selected;
    } cases[] = {
        {"no flag anywhere", {{1}, {2}, {3}}, {0, 0, 0}, {0, 0, 0}, 0},
        {"the last flagged", {{1}, {2}, {3}}, {0, 0, 1}, {0, 0, 0}, 0},
        {"the first flagged", {{1}, {2}, {3}}, {1, 0, 0}, {0, 0, 0}, 0},
        {"a whole piece beside", {{1}, {10, 11}, {3}}, {0, 1, 1}, {0, 1, 0}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        for (size_t i = 0; i < c.groups.size(); ++i) add_group(c.groups[i], 0, c.flags[i]);
        theEngine.end_edit(1);
        EXPECT_EQ(theEngine.break_at_pen_up(c.only_selected), 0);
        EXPECT_EQ(pieces(), c.groups);
        std::vector<int> flags;
        for (const auto& p : theEngine.m_pieces) flags.push_back(p->outer_first);
        EXPECT_EQ(flags, c.want);
    }
}

// The separated polylines are freed: send lists that held them must not be left dangling.
TEST_F(Breaking, BreakAtPenUpDropsSendLists) {
    add_group({10, 11}, 0, 0);
    theEngine.end_edit(1);
    theEngine.m_head_lists[1].push_back(&theEngine.m_pieces[0]->at(1));
    theEngine.break_at_pen_up(0);
    EXPECT_TRUE(theEngine.m_head_lists[1].empty());
}
