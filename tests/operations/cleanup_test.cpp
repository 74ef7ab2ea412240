// Deleting pieces and cutting one segment out of a polyline.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine_fixture.h"

using Cleanup = EngineTest;

namespace {

// The x of each vertex of each polyline, piece by piece.
std::vector<std::vector<std::vector<int>>> drawing() {
    // Empty levels are kept: a piece without polylines gives an empty list, and a polyline without
    // points gives an empty list inside its piece, so a leftover shell makes a comparison fail.
    // The cast cuts fractions off, so this suits only drawings with whole x values, and y is not
    // seen at all.
    std::vector<std::vector<std::vector<int>>> d;
    for (const auto& p : theEngine.m_pieces) {
        d.emplace_back();
        for (const auto& pl : p->plines) {
            d.back().emplace_back();
            for (const Cpt& pt : pl->points) d.back().back().push_back(int(pt.x));
        }
    }
    return d;
}

// The points lie on the x axis, so the x values alone tell the polylines apart in the output of
// drawing().
Cpline line_cleanup(std::vector<int> xs) {
    Cpline pl;
    for (int x : xs) pl.points.push_back(Cpt(x, 0));
    pl.sp = 1;
    return pl;
}

}  // namespace

TEST_F(Cleanup, DeletePieceKeepsTheOrderAndUndoes) {
    for (int k = 0; k < 4; ++k) {
        Cpline pl = line_cleanup({k * 10, k * 10 + 1});
        theEngine.add_pline(pl);
    }
    // Closes the four additions as an edit of their own, so that the undo below takes back the
    // deletion and not the additions as well.
    theEngine.end_edit(1);
    EXPECT_EQ(theEngine.delete_piece(1), 0);
    EXPECT_EQ(drawing(), (std::vector<std::vector<std::vector<int>>>{{{0, 1}}, {{20, 21}}, {{30, 31}}}));
    // Three pieces are left, so the valid indices are 0 to 2; index 3 and a negative one are
    // refused with 1 and change nothing.
    EXPECT_EQ(theEngine.delete_piece(3), 1);
    EXPECT_EQ(theEngine.delete_piece(-1), 1);
    theEngine.end_edit(1);
    theEngine.undo();
    EXPECT_EQ(theEngine.piece_count(), 4);
}

// The send lists hold pointers into the pieces: deleting a piece must not leave them dangling.
TEST_F(Cleanup, DeletePieceDropsSendListsThatPointIntoIt) {
    Cpline pl = line_cleanup({0, 5});
    theEngine.add_pline(pl);
    theEngine.end_edit(1);
    // Entered by hand, as a plain pointer to a polyline that the piece owns and that is freed with
    // it.
    theEngine.m_head_lists[0].push_back(&theEngine.m_pieces[0]->at(0));
    theEngine.delete_piece(0);
    EXPECT_TRUE(theEngine.m_head_lists[0].empty());
    theEngine.deselect_head_lists(0);  // walks the lists: nothing freed is touched
}

// Segment k joins points k - 1 and k, so five points have the segments 1 to 4, and 0 and 5 are
// refused. Cutting segment 2 out of 0, 1, 2, 3, 4 leaves 0, 1 and 2, 3, 4.
TEST_F(Cleanup, RemoveSegment) {
    using D = std::vector<std::vector<std::vector<int>>>;
    struct Row {
        const char* what;
        // new_piece matters only where an inner segment splits the polyline. With 1 the front part
        // becomes a piece of its own, placed before the old one; with 0 both parts stay in the
        // piece, the rear part first and the front part right after it.
        int pline, k, new_piece, result;
        D after;
    } rows[] = {
        {"first segment: first point goes", 0, 1, 1, 0, {{{0}}, {{1, 2, 3, 4}, {7, 8}}, {{9}}}},
        {"last segment: last point goes", 0, 4, 1, 0, {{{0}}, {{0, 1, 2, 3}, {7, 8}}, {{9}}}},
        {"inner segment, new piece in front", 0, 2, 1, 0, {{{0}}, {{0, 1}}, {{2, 3, 4}, {7, 8}}, {{9}}}},
        {"inner segment, same piece after it", 0, 2, 0, 0, {{{0}}, {{2, 3, 4}, {0, 1}, {7, 8}}, {{9}}}},
        {"two points: the polyline goes", 1, 1, 1, 0, {{{0}}, {{0, 1, 2, 3, 4}}, {{9}}}},
        {"segment 0 does not exist", 0, 0, 1, 1, {{{0}}, {{0, 1, 2, 3, 4}, {7, 8}}, {{9}}}},
        {"segment past the end", 0, 5, 1, 1, {{{0}}, {{0, 1, 2, 3, 4}, {7, 8}}, {{9}}}},
        {"no such polyline", 2, 1, 1, 1, {{{0}}, {{0, 1, 2, 3, 4}, {7, 8}}, {{9}}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        Cpiece mid;
        // The single points a and d become the pieces before and after the one that is cut; they
        // show that the neighbours keep their content and their order.
        Cpline a = line_cleanup({0}), b = line_cleanup({0, 1, 2, 3, 4}), c = line_cleanup({7, 8}), d = line_cleanup({9});
        mid.add_pline(b, 0);
        mid.add_pline(c, 0);
        theEngine.add_pline(a);
        theEngine.add_piece(mid);
        theEngine.add_pline(d);
        theEngine.end_edit(1);
        // add_pline stores a lone point as two equal ones. Dropping the second lets the rows
        // expect {0} and {9} for the neighbours.
        for (auto& p : theEngine.m_pieces)  // the doubled single points, shown once
            for (auto& pl : p->plines)
                if (pl->count() == 2 && pl->points[0].x == pl->points[1].x) pl->points.pop_back();
        // Both flags are set before the call and must be 0 after it, in the refused rows too.
        theEngine.m_paging_mode = theEngine.m_send_lists_ready = 1;
        EXPECT_EQ(theEngine.remove_segment(1, r.pline, r.k, r.new_piece), r.result);
        EXPECT_EQ(theEngine.m_paging_mode + theEngine.m_send_lists_ready, 0);
        EXPECT_EQ(drawing(), r.after);
        theEngine.end_edit(1);
    }
}

TEST_F(Cleanup, RemoveSegmentDeletesAnEmptiedPiece) {
    Cpline a = line_cleanup({0, 1}), b = line_cleanup({5, 6});
    theEngine.add_pline(a);
    theEngine.add_pline(b);
    // The only segment of the only polyline in piece 0 goes, and the piece goes with it. The line
    // starting at x = 5 moves down to index 0, which makes index 1 invalid for the next call.
    EXPECT_EQ(theEngine.remove_segment(0, 0, 1, 1), 0);
    ASSERT_EQ(theEngine.piece_count(), 1);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[0].x, 5);
    EXPECT_EQ(theEngine.remove_segment(1, 0, 1, 1), 1);
    EXPECT_EQ(theEngine.remove_segment(-1, 0, 1, 1), 1);
    EXPECT_EQ(theEngine.piece_count(), 1);
}

// With a limit of 0.2 the lines of 0.3 and 0.21 stay, while the one of 0.1 and both kinds of
// single point go. A piece is removed only when no polyline is left in it, so the mixed piece
// survives with one.
TEST_F(Cleanup, DelIsolatedPoints) {
    Cpiece mixed;
    Cpline keep = make_pline({{0, 0}, {0.3, 0}}, 1), short_line = make_pline({{5, 0}, {5.1, 0}}, 1);
    mixed.add_pline(keep, 0);
    mixed.add_pline(short_line, 0);
    theEngine.add_piece(mixed);
    Cpline dot = make_pline({{9, 9}}, 1);
    theEngine.add_pline(dot);  // stored as a zero-length segment
    // Built directly in the piece list, because add_pline would double the point and this case
    // would repeat the one above.
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>());
    theEngine.m_pieces.back()->plines.push_back(std::make_unique<Cpline>(make_pline({{7, 7}}, 1)));  // a raw single point
    // Three steps of about 0.07 each. Its ends are only about 0.16 apart, so it stays because the
    // length is measured along the path.
    Cpline zigzag = make_pline({{20, 0}, {20.05, 0.05}, {20, 0.1}, {20.05, 0.15}}, 1);  // 0.21 long
    theEngine.add_pline(zigzag);
    theEngine.end_edit(1);
    theEngine.m_paging_mode = 1;
    EXPECT_EQ(theEngine.del_isolated_points(0.2), 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    ASSERT_EQ(theEngine.piece_count(), 2);
    ASSERT_EQ(theEngine.m_pieces[0]->count(), 1);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[1].x, 0.3);
    // The two pieces between are gone, so the zigzag has moved from index 3 to index 1.
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).points[0].x, 20);
}

// The mid-point pass thins each path and takes out the pieces it leaves without polylines,
// wherever they stand, and only those; with none, no edit begins.
TEST_F(Cleanup, DelMidPointsRemovesOnlyTheEmptyPieces) {
    // kNoPlines is a piece with an empty polyline list; kEmptyPline is a piece holding one
    // polyline without points. Both have to disappear.
    enum Kind { kLine, kRun, kNoPlines, kEmptyPline };
    struct Case {
        const char* name;
        std::vector<Kind> pieces;
        std::vector<std::vector<std::vector<int>>> left;
        bool edits;
    } cases[] = {
        {"nothing to do", {kLine, kLine}, {{{0, 5}}, {{10, 15}}}, false},
        {"a run thinned", {kLine, kRun}, {{{0, 5}}, {{10, 13}}}, true},
        {"no polylines first", {kNoPlines, kLine, kLine}, {{{10, 15}}, {{20, 25}}}, true},
        {"an empty polyline last", {kLine, kLine, kEmptyPline}, {{{0, 5}}, {{10, 15}}}, true},
        {"both between", {kLine, kEmptyPline, kNoPlines, kLine}, {{{0, 5}}, {{30, 35}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            // The x values start at ten times the original index, so the result shows which pieces
            // survived: with the first of three removed, 10 and 20 remain.
            const int x = 10 * static_cast<int>(i);
            auto& p = theEngine.m_pieces.emplace_back(std::make_unique<Cpiece>());
            if (c.pieces[i] == kLine) p->plines.push_back(std::make_unique<Cpline>(line_cleanup({x, x + 5})));
            if (c.pieces[i] == kRun) p->plines.push_back(std::make_unique<Cpline>(line_cleanup({x, x + 1, x + 2, x + 3})));
            if (c.pieces[i] == kEmptyPline) p->plines.push_back(std::make_unique<Cpline>());
        }
        // Ends the edit state of the setup, so that a pending edit found after the pass was begun
        // by the pass itself.
        theEngine.end_edit(1);
        EXPECT_EQ(theEngine.del_mid_points(0.02), 0);
        EXPECT_EQ(drawing(), c.left);
        EXPECT_EQ(theEngine.m_pending_edit != 0, c.edits);
    }
}

TEST_F(Cleanup, DelFullSpanLines) {
    struct Row {
        const char* what;
        Cpline pl;
        bool removed;
    } rows[] = {
        {"bottom border", make_pline({{0, 0.05}, {1000, 0.1}}), true},
        {"left border, 0.5 short of the height", make_pline({{0.1, 0.5}, {0.2, 600}}), true},
        {"0.6 short of the width", make_pline({{0.6, 300}, {1000, 300}}), false},
        {"not thin: a diagonal", make_pline({{0, 0}, {1000, 0.3}}), false},
        {"three points", make_pline({{0, 0}, {500, 0}, {1000, 0}}), false},
    };
    for (Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        // Sets the extents to 1000 by 600 for each row. It spans both directions itself but has
        // five points, so it stays.
        Cpline frame = make_pline({{0, 0}, {1000, 0}, {1000, 600}, {0, 600}, {0, 0}}, 1);
        Cpline copy = r.pl;
        theEngine.add_pline(frame);
        theEngine.add_pline(copy);
        theEngine.end_edit(1);
        theEngine.m_compensated = 1;
        EXPECT_EQ(theEngine.del_full_span_lines(), 0);
        EXPECT_EQ(theEngine.piece_count(), r.removed ? 1 : 2);
        // The frame remains in every row, so the flag is kept even when the line was removed.
        EXPECT_EQ(theEngine.m_compensated, 1);
        theEngine.end_edit(1);
    }
    // A lone horizontal line defines the extents itself, so it spans their full width of 800 and
    // is removed, which empties the drawing.
    theEngine.new_document(nullptr);
    Cpline only = make_pline({{0, 0}, {800, 0}});
    theEngine.add_pline(only);
    theEngine.m_compensated = 1;
    theEngine.del_full_span_lines();
    EXPECT_EQ(theEngine.piece_count(), 0);
    EXPECT_EQ(theEngine.m_compensated, 0);  // nothing left to be compensated
}
