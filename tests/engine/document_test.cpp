// Clearing the document, extents, send lists, selection, paging and the edit mode switch.
#include <gtest/gtest.h>

#include <functional>

#include "engine/codes.h"
#include "engine/page_table.h"
#include "engine_fixture.h"
#include "geometry/cline.h"
#include "geometry/drawing_walk.h"
#include "geometry/import_blocks.h"
#include "geometry/remark.h"

using Document = EngineTest;

namespace {

// Goes through begin_edit and end_edit because a full close records an undo step and measures the
// extents. Later tests read both without asking for them, so a bare push_back here would break
// them.
void add_piece(Cpline pl) {
    theEngine.begin_edit(1);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
    theEngine.end_edit(1);
}

}  // namespace

TEST_F(Document, NewDocumentClearsEverything) {
    add_piece(make_pline({{0, 0}, {1, 1}}));
    theEngine.m_aux_pieces.push_back(std::make_unique<Cpiece>(make_pline({{0, 0}, {1, 1}})));
    theEngine.m_remarks.resize(2);
    theEngine.m_lines.resize(3);
    theEngine.m_groups.resize(1);
    theEngine.m_json_blocks.resize(1);
    theEngine.m_page_tables[2].resize(4);
    // The list holds a raw pointer into a piece that new_document destroys, so it has to be
    // emptied along with the pieces or it would dangle.
    theEngine.m_head_lists[5].push_back(&theEngine.m_pieces[0]->at(0));
    theEngine.m_int_lists = {1, 2};
    theEngine.m_compensated = theEngine.m_mirrored_once = theEngine.m_picture_on = 1;
    theEngine.m_paging_mode = theEngine.m_send_lists_ready = 1;
    theEngine.m_page_count = 5;
    theEngine.m_edit_mode = 6;
    // The edit is left open so that the reset has a pending edit to drop.
    theEngine.begin_edit(1);

    theEngine.new_document(nullptr);
    EXPECT_TRUE(theEngine.m_pieces.empty());
    EXPECT_TRUE(theEngine.m_aux_pieces.empty());
    EXPECT_TRUE(theEngine.m_remarks.empty());
    EXPECT_TRUE(theEngine.m_lines.empty());
    EXPECT_TRUE(theEngine.m_groups.empty());
    EXPECT_TRUE(theEngine.m_json_blocks.empty());
    EXPECT_TRUE(theEngine.m_page_tables[2].empty());
    EXPECT_TRUE(theEngine.m_head_lists[5].empty());
    EXPECT_TRUE(theEngine.m_int_lists.empty());
    // Each of the three flags was set to 1, so a single one left set makes the sum nonzero.
    EXPECT_EQ(theEngine.m_compensated + theEngine.m_mirrored_once + theEngine.m_picture_on, 0);
    EXPECT_EQ(theEngine.m_paging_mode + theEngine.m_send_lists_ready + theEngine.m_page_count, 0);
    EXPECT_EQ(theEngine.m_now_page, -1);
    EXPECT_EQ(theEngine.m_edit_mode, 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    EXPECT_EQ(theEngine.m_undo_head, -1);
    EXPECT_EQ(theEngine.m_undo_slot, -1);
    EXPECT_EQ(theEngine.m_undo_blocked, 1);
}

// Freeing reader scratch and helper pieces is no change to the drawing: a new document on an
// empty drawing leaves the ring reset instead of holding a snapshot of nothing.
TEST_F(Document, NewDocumentLeavesTheRingReset) {
    theEngine.m_aux_pieces.push_back(std::make_unique<Cpiece>(make_pline({{0, 0}, {1, 1}})));
    theEngine.m_json_blocks.resize(1);
    theEngine.m_json_blocks[0].bound.plines.push_back(std::make_unique<Cpline>(make_pline({{0, 0}, {1, 1}})));
    // The pending edit and the ring are cleared by hand first, so anything found in them
    // afterwards was put there by new_document.
    theEngine.m_pending_edit = 0;
    theEngine.reset_undo();
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.m_undo_head, -1);
    EXPECT_EQ(theEngine.m_undo_count, 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}

TEST_F(Document, NewDocumentWithKeepKeepsRingAndEdit) {
    add_piece(make_pline({{0, 0}, {1, 1}}));
    theEngine.begin_edit(1);
    int count = theEngine.m_undo_count;
    // A pointer to 1 clears the drawing but leaves the ring and the open edit alone, where nullptr
    // resets them too. The caller therefore still has to close its edit.
    int keep = 1;
    theEngine.new_document(&keep);
    EXPECT_TRUE(theEngine.m_pieces.empty());
    EXPECT_EQ(theEngine.m_pending_edit, 1);
    EXPECT_EQ(theEngine.m_undo_count, count);
    // Closing the edit that was opened before the clear makes the clear one undo step, so a single
    // undo returns to the one-piece drawing.
    theEngine.end_edit(1);
    theEngine.undo();
    EXPECT_EQ(theEngine.m_pieces.size(), 1u);  // the cleared drawing can be brought back
}

TEST_F(Document, DeleteAllPiecesSnapshotsTheWholeDrawing) {
    add_piece(make_pline({{0, 0}, {1, 1}}));
    add_piece(make_pline({{5, 5}, {6, 6}}));
    theEngine.delete_all_pieces();
    EXPECT_TRUE(theEngine.m_pieces.empty());
    theEngine.end_edit(1);
    theEngine.undo();
    // The pieces were added in two separate edits, yet one undo brings both back, because the
    // deletion is a single step.
    EXPECT_EQ(theEngine.m_pieces.size(), 2u);
}

TEST_F(Document, ExtentsOfPiecesAndRemarks) {
    // With nothing to measure the call returns 0 and the box is zeroed; it returns 1 once a remark
    // or piece gives it something.
    EXPECT_EQ(theEngine.update_extents(1), 0);
    EXPECT_EQ(theEngine.m_ext_min_x, 0);
    EXPECT_EQ(theEngine.m_ext_max_y, 0);
    EXPECT_EQ(theEngine.m_point_total, 0);
    Cremark r;
    // The anchors (-5, 20) and (3, 4) give a box from -5 to 3 in x and 4 to 20 in y. Remarks add
    // nothing to m_point_total, which counts polyline points.
    r.x = -5, r.y = 20;
    theEngine.m_remarks.push_back(r);
    r.x = 3, r.y = 4;
    theEngine.m_remarks.push_back(r);
    EXPECT_EQ(theEngine.update_extents(1), 1);  // remark anchors alone
    EXPECT_EQ(theEngine.m_ext_min_x, -5);
    EXPECT_EQ(theEngine.m_ext_max_x, 3);
    EXPECT_EQ(theEngine.m_ext_max_y, 20);
    EXPECT_EQ(theEngine.m_point_total, 0);
    add_piece(make_pline({{-1, 0}, {1, 0, 1}}));  // a half circle reaching y = -1
    // Both end points lie at y = 0 and the lowest remark at 4, so -1 can only come from measuring
    // the arc itself. No update_extents call is needed here because closing the edit in add_piece
    // measured the drawing.
    EXPECT_EQ(theEngine.m_ext_min_y, -1);
    EXPECT_EQ(theEngine.m_point_total, 2);
    // force 0 keeps a clean box; force 1 recomputes it.
    theEngine.m_pieces[0]->at(0).points[1].x = 30;
    // Writing to points directly does not mark the box dirty, so force 0 cannot notice the change
    // and the maximum stays at the remark's 3.
    theEngine.update_extents(0);
    EXPECT_EQ(theEngine.m_ext_max_x, 3);
    theEngine.update_extents(1);
    // The half circle now spans (-1, 0) to (30, 0), with centre x 14.5 and radius 15.5, so its
    // right edge is at about 30. The bound of 29 allows for rounding in the arc.
    EXPECT_GT(theEngine.m_ext_max_x, 29);
}

// Steps that measure each piece as they walk it take the extents from those boxes: boxes a
// direct write left stale before the step (marked clean) must not reach them.
TEST_F(Document, StepsThatMeasureAsTheyWalkLeaveNoStaleBox) {
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"del_repeat_plines", [] { theEngine.del_repeat_plines(0.2, 0, 0, 0); }},
        {"break_long", [] { theEngine.break_long(0); }},
        {"sort_pieces_directional", [] { theEngine.sort_pieces_directional(0, 1, 1); }},
        {"sort_pieces_directional, unknown mode", [] { theEngine.sort_pieces_directional(3, 1, 1); }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        // Every step starts from the same fresh drawing, so no reordering or measuring done by one
        // step can hide a fault in the next.
        theEngine.new_document(nullptr);
        add_piece(make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 1));
        add_piece(make_pline({{20, 0}, {30, 0}, {30, 5, 1}}, 1));
        Cpline& written = theEngine.m_pieces[1]->at(0);
        // The arc now runs from (40, 0) to (30, 12), with centre (35, 6) and radius about 7.81, so
        // the true box reaches x 42.81 and y 13.81. The box measured when the piece was added
        // stops at x 32.5 and y 5.
        written.points[1].x = 40;
        written.points[2].y = 12;  // the half circle now bulges past x = 40
        // The case depends on this: a dirty box would be measured again anyway, and the step would
        // pass without proving anything.
        ASSERT_EQ(written.box_dirty, 0);
        s.run();
        ASSERT_EQ(theEngine.m_pieces.size(), 2u);
        PieceExtents fresh;
        for (const auto& p : theEngine.m_pieces) {
            // The fresh measure is made on a copy, so the engine's own box is compared as the step
            // left it and is not repaired by the check.
            Cpiece copy(*p);
            copy.calc_box(1);
            EXPECT_EQ(p->max_x, copy.max_x);
            EXPECT_EQ(p->max_y, copy.max_y);
            fresh.add(copy);
        }
        // A stale box would stop at 32.5, so passing 40 shows that the reference values really
        // contain the moved arc.
        EXPECT_GT(fresh.x1, 40);
        EXPECT_EQ(theEngine.m_ext_min_x, fresh.x0);
        EXPECT_EQ(theEngine.m_ext_min_y, fresh.y0);
        EXPECT_EQ(theEngine.m_ext_max_x, fresh.x1);
        EXPECT_EQ(theEngine.m_ext_max_y, fresh.y1);
    }
}

// A measure is trusted only from a close that measured until the next edit begins; a close of
// the selection alone measures nothing, nor does an undo.
TEST_F(Document, ExtentsHoldFromAMeasuredCloseUntilAnEditBegins) {
    put_raw_piece({{{0, 0}, {10, 0}}}, 1);
    EXPECT_FALSE(theEngine.extents_hold_since_close());
    theEngine.begin_edit(1);
    EXPECT_FALSE(theEngine.extents_hold_since_close());
    theEngine.end_edit(1);
    EXPECT_TRUE(theEngine.extents_hold_since_close());
    EXPECT_EQ(theEngine.m_ext_max_x, 10);
    // Opening an edit is enough to end the trust, before anything is written, since from here on
    // pieces may change without notice.
    theEngine.begin_edit(1);
    theEngine.m_pieces[0]->at(0).points[1].x = 20;
    EXPECT_FALSE(theEngine.extents_hold_since_close());
    // The write above left box_dirty alone and the close still finds 20, so a full close must
    // measure the pieces afresh and not rely on that flag.
    theEngine.end_edit(1);
    EXPECT_TRUE(theEngine.extents_hold_since_close());
    EXPECT_EQ(theEngine.m_ext_max_x, 20);
    theEngine.begin_edit(1);
    theEngine.end_edit(kEditSelectionOnly);
    EXPECT_FALSE(theEngine.extents_hold_since_close());
    // A full close restores the trust first; without it the check after the undo would be false
    // already and show nothing.
    theEngine.begin_edit(1);
    theEngine.end_edit(1);
    EXPECT_TRUE(theEngine.extents_hold_since_close());
    theEngine.undo();
    EXPECT_FALSE(theEngine.extents_hold_since_close());
}

TEST_F(Document, SendListsAndSelection) {
    add_piece(make_pline({{0, 0}, {1, 1}}));
    add_piece(make_pline({{2, 2}, {3, 3}}));
    Cpline* a = &theEngine.m_pieces[0]->at(0);
    Cpline* b = &theEngine.m_pieces[1]->at(0);
    a->selected = b->selected = 1;
    // Each of these heads has two lists, the first at index 2 * (head - 1): head 1 uses 0 and 1,
    // head 2 starts at 2.
    theEngine.m_head_lists[0] = {a};  // head 1, first list
    theEngine.m_head_lists[2] = {b};  // head 2, first list
    theEngine.m_head_lists[1] = {a};
    theEngine.m_page_tables[0].resize(1);
    theEngine.m_refine_select = 1;
    // Deselecting reaches the polylines through the list's pointers, so it must come before
    // free_head_lists, which empties the lists. It also drops m_refine_select.
    theEngine.deselect_head_lists(1);
    EXPECT_EQ(a->selected, 0);
    EXPECT_EQ(b->selected, 1);
    EXPECT_EQ(theEngine.m_refine_select, 0);
    theEngine.free_head_lists(1);
    EXPECT_TRUE(theEngine.m_head_lists[0].empty());
    EXPECT_TRUE(theEngine.m_head_lists[1].empty());
    EXPECT_TRUE(theEngine.m_page_tables[0].empty());
    EXPECT_EQ(theEngine.m_head_lists[2].size(), 1u);
    // Argument 0 is not limited to one head: it reaches b through head 2's list while head 1's
    // lists are already empty.
    theEngine.deselect_head_lists(0);
    EXPECT_EQ(b->selected, 0);

    // Selecting a piece marks the piece and its polylines, so clear_selection has to reset both
    // levels as well as the remarks.
    theEngine.m_pieces[1]->select(1);
    theEngine.m_remarks.resize(1);
    theEngine.m_remarks[0].selected = 1;
    theEngine.clear_selection();
    EXPECT_EQ(b->selected, 0);
    EXPECT_EQ(theEngine.m_pieces[1]->selected, 0);
    EXPECT_EQ(theEngine.m_remarks[0].selected, 0);

    a->sort_key = 4;
    theEngine.clear_sort_keys();
    EXPECT_EQ(a->sort_key, 0);
}

TEST_F(Document, PagingModeAndPageState) {
    add_piece(make_pline({{0, 0}, {1, 1}}));
    theEngine.m_pieces[0]->select(1);
    // Mode 1 keeps the selection, as the cases in EditModeSwitch show, so the cleared flag below
    // is the work of set_paging_mode.
    theEngine.set_edit_mode(1);
    theEngine.set_paging_mode(1);
    EXPECT_EQ(theEngine.m_paging_mode, 1);
    EXPECT_EQ(theEngine.m_edit_mode, 0);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).selected, 0);
    theEngine.m_send_lists_ready = 1;
    theEngine.set_paging_mode(7);  // neither on nor off
    EXPECT_EQ(theEngine.m_paging_mode, 1);
    theEngine.m_split_done = 1;
    theEngine.m_page_step = 300;
    theEngine.m_beam_split = 12;
    // The reset also turns paging off and marks the send lists as not ready, so a caller that
    // wants paging must switch it on afterwards.
    theEngine.reset_page_state();
    EXPECT_EQ(theEngine.m_split_done, 0);
    EXPECT_EQ(theEngine.m_page_step, 0);
    EXPECT_EQ(theEngine.m_beam_split, 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_send_lists_ready, 0);
}

TEST_F(Document, EditModeSwitch) {
    add_piece(make_pline({{0, 0}, {1, 1}}));
    // keeps says whether the selection survives entering the mode, and pick is the m_pick_mark
    // value the mode must set.
    struct Case { int mode; bool keeps; int pick; };
    const Case cases[] = {{11, true, 1}, {2, false, 2}, {1, true, 1}, {28, false, 0}, {24, true, 0}, {9, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        theEngine.set_edit_mode(0);
        // Selection, click count, pick and paging are set after the return to mode 0, because a
        // mode switch resets such state and would wipe them before the case runs.
        theEngine.m_pieces[0]->select(1);
        theEngine.m_click_count = 3;
        theEngine.m_pick_piece = 0;
        theEngine.m_paging_mode = 1;
        EXPECT_EQ(theEngine.set_edit_mode(c.mode), 0);
        EXPECT_EQ(theEngine.m_edit_mode, c.mode);
        EXPECT_EQ(theEngine.m_pieces[0]->at(0).selected, c.keeps ? 1 : 0);
        EXPECT_EQ(theEngine.m_pick_mark, c.pick);
        // A count or pick left over from the previous tool would make the new tool take its first
        // click for a later one.
        EXPECT_EQ(theEngine.m_click_count, 0);
        EXPECT_EQ(theEngine.m_pick_piece, -1);
        EXPECT_EQ(theEngine.m_paging_mode, 0);
    }
    // Mode 24 is followed by a return to 0 and then by mode 9, so the flag outlasts the mode that
    // set it.
    EXPECT_EQ(theEngine.m_add_select, 1);  // mode 24 turned it on
}

TEST_F(Document, ModeHintsInTheInterfaceLanguage) {
    theEngine.m_language = 0;
    theEngine.set_edit_mode(1);
    EXPECT_EQ(theEngine.m_mode_hint, "移动模式: 左键先点起点,再点终点来实现移动, 点右键返回选择模式");
    // Mode 0 has no description of its own, so the hint is just the shared ending with its leading
    // space.
    theEngine.set_edit_mode(0);
    EXPECT_EQ(theEngine.m_mode_hint, " 点右键返回选择模式");
    // The language is changed before the switch because set_edit_mode is what writes the hint
    // text.
    theEngine.m_language = 2;
    theEngine.set_edit_mode(29);
    EXPECT_EQ(theEngine.m_mode_hint, "draw polyline mode: click the start point, then each point the line passes through, "
                                     "right click returns to select mode");
}

TEST_F(Document, LeavingTheHeadPolylineClosesIt) {
    theEngine.set_edit_mode(80);
    add_piece(make_pline({{0, 0}, {10, 0}, {10, 10}}));
    theEngine.m_pieces[0]->at(0).add_point(0, 10);  // an open edit, as a tool click leaves it
    // Four clicks match the four points now in the polyline, as if the tool had placed them all.
    theEngine.m_click_count = 4;
    theEngine.set_edit_mode(0);
    const Cpline& pl = theEngine.m_pieces[0]->at(0);
    // Three points from the piece, one from add_point and a closing copy of the first at index 4
    // make five. Leaving the mode also ends the open edit, as the last check shows.
    ASSERT_EQ(pl.count(), 5);
    EXPECT_EQ(pl.points[4].x, 0);
    EXPECT_EQ(pl.points[4].y, 0);
    EXPECT_EQ(theEngine.m_pending_edit, 0);
}
