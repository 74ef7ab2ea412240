// Adding, moving and rebuilding pieces; counts, queries, boxes and the extents they leave.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/line_chain.h"
#include "engine_fixture.h"
#include "geometry/cline.h"
#include "geometry/remark.h"

using Lists = EngineTest;

namespace {

// Pieces told apart by the x of their first vertex.
void add_marked(int n) {
    // Piece k is a vertical line of length 1 at x = k, so an order such as 0, 2, 1 can be read
    // straight from the coordinates. The closing end_edit makes the adds a step of their own,
    // apart from the command under test.
    for (int k = 0; k < n; ++k) {
        Cpline pl = make_pline({{double(k), 0}, {double(k), 1}});
        theEngine.add_pline(pl);
    }
    theEngine.end_edit(1);
}

// A piece without polylines gives -1, which keeps the list as long as the drawing and avoids
// reading a missing first polyline.
std::vector<int> markers() {
    std::vector<int> m;
    for (const auto& p : theEngine.m_pieces) m.push_back(p->count() ? int(p->at(0).points[0].x) : -1);
    return m;
}

// Kind 0 is a move and kind 1 a cut in the rows below; a cut runs from (x0, y0) to (x1, y1).
Cline rec(int kind, int pen, double x0, double y0, double x1, double y1) {
    Cline r;
    r.kind = kind, r.pen = pen;
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
    return r;
}

}  // namespace

TEST_F(Lists, AddingStoresCopiesAndEmptiesTheArgument) {
    Cpline one = make_pline({{4, 5}}, 3);
    EXPECT_EQ(theEngine.add_pline(one), 0);
    EXPECT_TRUE(one.points.empty());
    ASSERT_EQ(theEngine.piece_count(), 1);
    const Cpline& stored = theEngine.m_pieces[0]->at(0);
    ASSERT_EQ(stored.count(), 2);  // a single point is kept as a zero-length segment
    EXPECT_EQ(stored.points[1].x, 4);
    EXPECT_EQ(stored.sp, 3);

    Cpiece two;
    Cpline a = make_pline({{0, 0}, {1, 0}}, 1), b = make_pline({{2, 0}, {3, 0}}, 2);
    two.add_pline(a, 0);
    two.add_pline(b, 0);
    // The copy has to be taken before add_piece empties the original. It owns its own polylines,
    // so it is still whole when add_piece_plines uses it.
    Cpiece same = two;
    EXPECT_EQ(theEngine.add_piece(two), 0);
    EXPECT_TRUE(two.plines.empty());
    EXPECT_EQ(theEngine.add_piece(two), 1);  // the emptied argument is refused
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 2);
    EXPECT_EQ(theEngine.add_piece_plines(same), 0);
    EXPECT_TRUE(same.plines.empty());
    // One piece from the single polyline, one holding both polylines of the pair, and two from
    // splitting the copy make four.
    ASSERT_EQ(theEngine.piece_count(), 4);
    EXPECT_EQ(theEngine.m_pieces[2]->at(0).sp, 1);  // one piece per polyline, in order
    EXPECT_EQ(theEngine.m_pieces[3]->at(0).sp, 2);

    Cpline mid = make_pline({{9, 9}, {9, 10}});
    // Inserting at index 1 moves the pieces from there on up by one, so the drawing now has five
    // and index 7 below lies past the end. A refused insert leaves its argument filled, unlike an
    // accepted one.
    EXPECT_EQ(theEngine.insert_piece_from_pline(1, mid), 0);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).points[0].x, 9);
    Cpline again = make_pline({{9, 9}, {9, 10}});
    EXPECT_EQ(theEngine.insert_piece_from_pline(7, again), 1);  // past the end
    EXPECT_EQ(again.count(), 2);
    theEngine.end_edit(1);
    theEngine.undo();
    EXPECT_EQ(theEngine.piece_count(), 0);  // the whole command is one step
}

// A refused add opens no edit, so it leaves no undo step behind.
TEST_F(Lists, RefusedAddsAndHelperPiecesTakeNoSnapshot) {
    Cpline none;
    Cpiece empty, hollow;
    // A piece can be empty in two ways: with no polylines, or with a polyline that has no points.
    // Both must be refused, so the second kind is built by hand here.
    hollow.plines.push_back(std::make_unique<Cpline>());
    EXPECT_EQ(theEngine.add_pline(none), 1);
    EXPECT_EQ(theEngine.add_piece(empty), 1);
    EXPECT_EQ(theEngine.add_piece(hollow), 1);
    EXPECT_EQ(theEngine.add_piece_plines(hollow), 1);
    EXPECT_EQ(theEngine.insert_piece_from_pline(0, none), 1);
    Cpline aux = make_pline({{1, 1}});
    // Helper pieces go to a list of their own and open no edit. The single point is still doubled
    // into a zero-length segment, as for an ordinary polyline.
    EXPECT_EQ(theEngine.add_pline_aux(aux), 0);
    EXPECT_EQ(theEngine.m_aux_pieces.size(), 1u);
    EXPECT_EQ(theEngine.m_aux_pieces[0]->at(0).count(), 2);
    EXPECT_TRUE(aux.points.empty());
    EXPECT_EQ(theEngine.m_pending_edit, 0);
    EXPECT_EQ(theEngine.m_undo_count, 0);
    EXPECT_TRUE(theEngine.m_pieces.empty());
}

// Piece 0: a selected closed 10 x 10 square of pen 3 and a selected open line of pen 0;
// piece 1: an unselected three-point line of pen 3 with an arc; piece 2: no polylines.
TEST_F(Lists, CountsAndQueries) {
    Cpiece first;
    Cpline sq = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 3);
    Cpline line = make_pline({{0, 20}, {4, 20}}, 0);
    sq.selected = line.selected = 1;
    first.add_pline(sq, 0);
    first.add_pline(line, 0);
    theEngine.add_piece(first);
    Cpline arc = make_pline({{20, 0}, {30, 0}, {40, 0, 1}}, 3);
    theEngine.add_pline(arc);
    theEngine.m_pieces[1]->at(0).points[0].bulge = 0.7;  // a stray bulge that starts no segment
    // Pushed straight into the list because add_piece refuses a piece without polylines; the
    // queries still have to cope with one.
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>());
    theEngine.m_remarks.resize(3);
    theEngine.m_remarks[1].selected = 1;
    theEngine.m_remarks[2].selected = 2;  // only a flag of 1 counts
    theEngine.m_int_lists = {7, 3, 9};
    theEngine.end_edit(1);

    // The values are worked out while the array is built, before count_arcs changes the drawing.
    // Points: 5 + 2 + 3 = 10, of which 5 + 2 = 7 are selected and 5 + 3 = 8 have pen 3. An
    // argument of 1 leaves out pen 0. In the list 7, 3, 9 the key 3 gives 2, as positions count
    // from one and 0 means absent.
    struct Row {
        const char* what;
        double got, want;
    } rows[] = {
        {"piece_count", double(theEngine.piece_count()), 3},
        {"count_plines", double(theEngine.count_plines(0)), 3},
        {"count_plines pens", double(theEngine.count_plines(1)), 2},
        {"count_points", double(theEngine.count_points()), 10},
        {"count_selected_pieces (the empty one too)", double(theEngine.count_selected_pieces()), 2},
        {"count_selected_plines", double(theEngine.count_selected_plines(0)), 2},
        {"count_selected_plines pens", double(theEngine.count_selected_plines(1)), 1},
        {"count_selected_points", double(theEngine.count_selected_points()), 7},
        {"count_selected_remarks", double(theEngine.count_selected_remarks()), 1},
        {"count_plines_of_pen 3", double(theEngine.count_plines_of_pen(3)), 2},
        {"count_plines_of_pen 0", double(theEngine.count_plines_of_pen(0)), 1},
        {"count_selected_plines_of_pen 3", double(theEngine.count_selected_plines_of_pen(3)), 1},
        {"count_points_of_pen 3", double(theEngine.count_points_of_pen(3)), 8},
        {"length_of_pen 3 (arcs by chords)", theEngine.length_of_pen(3), 40 + 20},
        {"length_of_pen 5", theEngine.length_of_pen(5), 0},
        {"find_key_index 3", double(theEngine.find_key_index(3)), 2},
        {"find_key_index absent", double(theEngine.find_key_index(4)), 0},
        {"find_piece", double(theEngine.find_piece(theEngine.m_pieces[1].get())), 1},
        {"find_piece absent", double(theEngine.find_piece(&first)), -1},
    };
    for (const Row& r : rows) EXPECT_DOUBLE_EQ(r.got, r.want) << r.what;

    // This count also changes state: it sets m_has_arcs and clears stray bulges, so it has to come
    // after the rows above.
    EXPECT_EQ(theEngine.count_arcs(), 1);  // the bulge on vertex 0 starts no segment and is cleared
    EXPECT_EQ(theEngine.m_has_arcs, 1);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).points[0].bulge, 0);

    // The result is left in m_total_area rather than returned. With 1 every polyline is
    // considered: the 10 x 10 square gives 100, and the open line of pen 3 adds nothing.
    theEngine.total_area(1);
    EXPECT_DOUBLE_EQ(theEngine.m_total_area, 100);  // pen 0 lines never count
    theEngine.m_pieces[0]->at(0).sp = 0;
    theEngine.m_pieces[0]->at(1).sp = 2;
    // The square now has pen 0 and drops out, which leaves this triangle with two sides of 4: 4 *
    // 4 / 2 = 8.
    theEngine.m_pieces[0]->at(1).points = {{0, 0}, {0, 4}, {4, 4}, {0, 0}};
    theEngine.total_area(1);
    EXPECT_DOUBLE_EQ(theEngine.m_total_area, 8);
    theEngine.total_area(0);  // first polylines only: the square has pen 0 now
    EXPECT_DOUBLE_EQ(theEngine.m_total_area, 0);

    theEngine.m_int_lists.clear();
    EXPECT_EQ(theEngine.find_key_index(7), 0);
}

TEST_F(Lists, PickedPointAndPen) {
    Cpline pl = make_pline({{1, 2}, {3, 4}}, 5);
    theEngine.add_pline(pl);
    theEngine.end_edit(1);
    // Point and pen are checked separately. In the last row point 2 lies past the two-point line,
    // so the position is (-1, -1), yet piece and polyline exist and the pen is still 5.
    struct Row {
        int piece, pline, point;
        double x, y;
        int pen;
    } rows[] = {
        {-1, -1, -1, -1, -1, 0},  // no pick
        {0, 0, 1, 3, 4, 5},
        {0, -1, 0, -1, -1, 0},    // sum negative
        {1, 0, 0, -1, -1, 0},     // stale pick after the drawing changed: answered as none
        {0, 0, 2, -1, -1, 5},
    };
    for (const Row& r : rows) {
        theEngine.m_pick_piece = r.piece, theEngine.m_pick_pline = r.pline, theEngine.m_pick_point = r.point;
        Cpt p = theEngine.picked_point();
        EXPECT_EQ(p.x, r.x) << r.piece << r.pline << r.point;
        EXPECT_EQ(p.y, r.y) << r.piece << r.pline << r.point;
        EXPECT_EQ(theEngine.picked_pen(), r.pen) << r.piece << r.pline << r.point;
    }
}

TEST_F(Lists, MovePieceOrder) {
    // The moved piece lands directly before the anchor, or directly behind it when after is 1.
    // Indices refer to the order before the move: with anchor 3, moved 1 and after 1, taking out
    // piece 1 shifts the anchor to index 2, and the result is 0, 2, 3, 1, 4, 5. Result 0 means
    // moved, 1 already in place, -1 an index out of range.
    struct Row {
        int anchor, moved, after, result;
        std::vector<int> order;
    } rows[] = {
        {3, 5, 0, 0, {0, 1, 2, 5, 3, 4}},
        {3, 4, 1, 1, {0, 1, 2, 3, 4, 5}},  // already follows
        {3, 2, 0, 1, {0, 1, 2, 3, 4, 5}},  // already precedes
        {3, 3, 0, 1, {0, 1, 2, 3, 4, 5}},
        {3, 3, 1, 1, {0, 1, 2, 3, 4, 5}},
        {3, 1, 1, 0, {0, 2, 3, 1, 4, 5}},
        {3, 1, 0, 0, {0, 2, 1, 3, 4, 5}},
        {0, 5, 0, 0, {5, 0, 1, 2, 3, 4}},
        {5, 0, 1, 0, {1, 2, 3, 4, 5, 0}},
        {2, 4, 1, 0, {0, 1, 2, 4, 3, 5}},
        {-1, 2, 0, -1, {0, 1, 2, 3, 4, 5}},
        {2, 6, 0, -1, {0, 1, 2, 3, 4, 5}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.anchor << " " << r.moved << " " << r.after);
        // A fresh drawing for each row keeps the markers equal to the indices at the start, with
        // no edit left over from the row before.
        theEngine.new_document(nullptr);
        add_marked(6);
        theEngine.m_paging_mode = theEngine.m_send_lists_ready = 1;
        EXPECT_EQ(theEngine.move_piece_order(r.anchor, r.moved, r.after), r.result);
        EXPECT_EQ(markers(), r.order);
        // A real move ends paging mode and opens an edit; a move that changes nothing, or is
        // refused, must do neither.
        EXPECT_EQ(theEngine.m_paging_mode, r.result == 0 ? 0 : 1);
        EXPECT_EQ(theEngine.m_pending_edit, r.result == 0 ? 1 : 0);
        theEngine.end_edit(1);
        // A row that moved nothing has no step of its own, so an undo there would reach back to
        // the adding of the pieces.
        if (r.result == 0) {
            theEngine.undo();
            EXPECT_EQ(markers(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        }
    }
}

TEST_F(Lists, MovePlineToPiece) {
    add_marked(3);
    Cpline extra = make_pline({{7, 0}, {7, 1}});
    theEngine.m_pieces[0]->add_pline(extra, 1);
    theEngine.end_edit(1);
    theEngine.m_paging_mode = 1;
    // The arguments are target piece, source piece, polyline in the source, and position in the
    // target, where 0 means the end. The result is 1 when the source lost its last polyline and
    // was removed, and 0 when it stays.
    EXPECT_EQ(theEngine.move_pline_to_piece(2, 0, 1, 0), 0);  // to the end, source keeps one
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_pieces[2]->at(1).points[0].x, 7);
    EXPECT_EQ(theEngine.move_pline_to_piece(2, 0, 0, 1), 1);  // to index 1; the source goes
    // Piece 0 is gone, so the target moved down from index 2 to 1. It now holds the lines with x =
    // 2, 0 and 7 in that order.
    EXPECT_EQ(markers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(theEngine.m_pieces[1]->at(1).points[0].x, 0);
    EXPECT_EQ(theEngine.m_pieces[1]->at(2).points[0].x, 7);
    // Piece 0 has a single polyline, so index 3 is out of range. That is told by a message, while
    // a bad piece index below is told by the result -1.
    EXPECT_EQ(theEngine.move_pline_to_piece(1, 0, 3, 0), 0);
    EXPECT_TRUE(sink.saw("idx error"));
    EXPECT_EQ(theEngine.piece_count(), 2);
    EXPECT_EQ(theEngine.move_pline_to_piece(1, 5, 0, 0), -1);  // caller error: nothing moves
    theEngine.end_edit(1);
    // No end_edit came between the moves, so together they are one step and a single undo brings
    // back all three pieces.
    theEngine.undo();
    EXPECT_EQ(markers(), (std::vector<int>{0, 1, 2}));
}

TEST_F(Lists, ExtentsFollowAddsMovesAndDeletes) {
    // Gathers the stored extents and the point total into one list, so that a failing comparison
    // shows all five values at once.
    auto ext = [] {
        return std::vector<double>{theEngine.m_ext_min_x, theEngine.m_ext_min_y, theEngine.m_ext_max_x,
                                   theEngine.m_ext_max_y, double(theEngine.m_point_total)};
    };
    Cpline a = make_pline({{0, 0}, {10, 5}}), b = make_pline({{-4, 2}, {3, 20}, {5, 6}});
    theEngine.add_pline(a);
    theEngine.add_pline(b);
    theEngine.end_edit(1);
    EXPECT_EQ(ext(), (std::vector<double>{-4, 0, 10, 20, 5}));
    // The point is changed directly in the piece, with no engine command. The end_edit that
    // follows must still notice it and raise the top from 20 to 50.
    theEngine.m_pieces[1]->at(0).set_point(1, 3, 50);
    theEngine.end_edit(1);
    EXPECT_EQ(ext(), (std::vector<double>{-4, 0, 10, 50, 5}));
    theEngine.move_piece_order(0, 1, 0);  // order alone moves nothing
    theEngine.end_edit(1);
    EXPECT_EQ(ext(), (std::vector<double>{-4, 0, 10, 50, 5}));
    // The reordering above put the second line first, so index 0 is now the taller line. What
    // remains is the line from (0, 0) to (10, 5) with its 2 points.
    theEngine.delete_piece(0);
    theEngine.end_edit(1);
    EXPECT_EQ(ext(), (std::vector<double>{0, 0, 10, 5, 2}));
    theEngine.delete_piece(0);
    theEngine.end_edit(1);
    // With the last piece gone the extents become zeros; they neither keep the old box nor turn
    // into an inside-out one.
    EXPECT_EQ(ext(), (std::vector<double>{0, 0, 0, 0, 0}));
}

TEST_F(Lists, SelectionBoxesAndExtents) {
    double x0, y0, x1, y1;
    EXPECT_EQ(theEngine.selection_extents(1), 0);
    // With nothing to measure the two box functions differ: selection_box leaves the inside-out
    // start values of 4e7 and returns 0, while selected_plines_box gives zeros. A caller of
    // selection_box has to check the result before using the box.
    EXPECT_EQ(theEngine.selection_box(x0, y0, x1, y1, 0), 0);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({4e7, 4e7, -4e7, -4e7}));
    theEngine.selected_plines_box(x0, y0, x1, y1);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({0, 0, 0, 0}));

    Cpline a = make_pline({{0, 0}, {3, 4}}), b = make_pline({{10, 10}, {20, 10}}), c = make_pline({{-5, 1}, {-5, 2}});
    a.selected = 1;
    theEngine.add_pline(a);
    theEngine.add_pline(b);
    theEngine.add_pline(c);
    theEngine.end_edit(1);
    theEngine.m_pieces[2]->at(0).selected = 1;
    // The selected lines run from (0, 0) to (3, 4) and from (-5, 1) to (-5, 2), so the box is -5,
    // 0, 3, 4 and the length 5 + 1 = 6.
    EXPECT_EQ(theEngine.selection_extents(1), 1);
    EXPECT_EQ(std::vector<double>({theEngine.m_sel_min_x, theEngine.m_sel_min_y, theEngine.m_sel_max_x,
                                   theEngine.m_sel_max_y, theEngine.m_sel_length}),
              std::vector<double>({-5, 0, 3, 4, 6}));
    theEngine.selected_plines_box(x0, y0, x1, y1);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({-5, 0, 3, 4}));
    theEngine.selection_box(x0, y0, x1, y1, 1);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({-5, 0, 3, 4}));
    // The last argument 0 takes in unselected lines too, so the one ending at x = 20 now widens
    // the box.
    theEngine.selection_box(x0, y0, x1, y1, 0);
    EXPECT_EQ(std::vector<double>({x0, y0, x1, y1}), std::vector<double>({-5, 0, 20, 10}));

    theEngine.clear_selection();
    theEngine.end_edit(310);
    // The call returns 0 and also clears the stored values, so no box or length of the earlier
    // selection is left to be read.
    EXPECT_EQ(theEngine.selection_extents(1), 0);
    EXPECT_EQ(theEngine.m_sel_max_x, 0);
    EXPECT_EQ(theEngine.m_sel_length, 0);
}

TEST_F(Lists, PageEndX) {
    // The end is the origin plus the page length, but never beyond the work length. A negative
    // setting shortens it: 2400 - 600 = 1800. Less than 30 % of 2400, which is 720, counts as no
    // setting, as does 2400 or more; the full length is then used and the stored setting becomes
    // 0. From origin 1000 the full length would reach 3400 and is cut to 2400.
    struct Row {
        double origin, setting, end, stored;
    } rows[] = {
        {0, 500, 2400, 0},        // shorter than 30 %: the whole length
        {0, -600, 1800, -600},    // negative: that much shorter
        {0, -1680, 720, -1680},   // exactly 70 % shorter
        {0, -1700, 2400, 0},      // more than 70 % shorter
        {0, 720, 720, 720},       // exactly 30 %
        {0, 1000, 1000, 1000},
        {0, 2399, 2399, 2399},
        {0, 2400, 2400, 0},       // not shorter than the work length
        {0, 0, 2400, 0},
        {1000, 1000, 2000, 1000},
        {1000, 0, 2400, 0},       // never past the work length
        {-300, 1000, 700, 1000},
    };
    theEngine.m_work_x = 2400;
    for (const Row& r : rows) {
        theEngine.m_origin_x = r.origin;
        // Has to be set anew for each row, because page_end_x may overwrite the setting as well as
        // read it.
        theEngine.m_page_len_setting = r.setting;
        EXPECT_DOUBLE_EQ(theEngine.page_end_x(), r.end) << r.origin << " " << r.setting;
        EXPECT_DOUBLE_EQ(theEngine.m_page_len_setting, r.stored) << r.origin << " " << r.setting;
    }
}

TEST_F(Lists, ReverseOrderAndDirection) {
    Cpiece p, q, outline;
    for (int k = 0; k < 3; ++k) {
        Cpline a = make_pline({{double(k), 0}, {double(k), 5}}, 1), b = a, c = a;
        a.selected = b.selected = c.selected = 1;
        p.add_pline(a, 0);
        outline.add_pline(c, 0);
        // In the second piece only the last line stays selected, which separates commands that
        // need a whole selected piece from those that work line by line.
        if (k < 2) b.selected = 0;
        q.add_pline(b, 0);
    }
    // Marks the first polyline as the outline, whose place at the front the reordering has to
    // respect.
    outline.outer_first = 1;
    theEngine.add_piece(p);
    theEngine.add_piece(q);
    theEngine.add_piece(outline);
    theEngine.end_edit(1);
    theEngine.reverse_group_order();
    auto firsts = [](int i) {
        std::vector<int> v;
        for (const auto& pl : theEngine.m_pieces[i]->plines) v.push_back(int(pl->points[0].x));
        return v;
    };
    EXPECT_EQ(firsts(0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(firsts(1), (std::vector<int>{0, 1, 2}));  // not fully selected
    EXPECT_EQ(firsts(2), (std::vector<int>{0, 1, 2}));  // its outline stays first
    // Direction is reversed per polyline, not per piece: in the partly selected piece the first
    // line still starts at y = 0, while the selected last one now starts at y = 5.
    theEngine.reverse_selected();
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[0].y, 5);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).points[0].y, 0);
    EXPECT_EQ(theEngine.m_pieces[1]->at(2).points[0].y, 5);
}

TEST_F(Lists, MarkLineSpanLong) {
    Cpline wide = make_pline({{0, 0}, {10, 2}, {4, 4}}, 3), tall = make_pline({{20, 0}, {22, 8}}, 2);
    Cpline off = make_pline({{0, 0}, {5, 5}}, 0), unsel = make_pline({{0, 0}, {5, 5}}, 3);
    wide.selected = tall.selected = off.selected = 1;
    for (Cpline* pl : {&wide, &tall, &off, &unsel}) theEngine.add_pline(*pl);
    theEngine.end_edit(1);
    // Each selected line with a pen gets a mark of pen 7 through the middle of its box, along the
    // longer side, and itself goes to pen 0. The 10 x 4 box gives a level mark at y = 2, the 2 x 8
    // box an upright one at x = 21. The pen 0 line and the unselected line get none, so four
    // pieces become six.
    EXPECT_EQ(theEngine.mark_line_span_long(), 0);
    ASSERT_EQ(theEngine.piece_count(), 6);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).sp, 0);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).sp, 0);
    EXPECT_EQ(theEngine.m_pieces[3]->at(0).sp, 3);
    // Pieces are visited from the last, so the tall line's mark comes first.
    const Cpline& m1 = theEngine.m_pieces[4]->at(0);
    const Cpline& m2 = theEngine.m_pieces[5]->at(0);
    EXPECT_EQ(m1.sp, 7);
    EXPECT_EQ(std::vector<double>({m1.points[0].x, m1.points[0].y, m1.points[1].x, m1.points[1].y}),
              std::vector<double>({21, 0, 21, 8}));
    EXPECT_EQ(std::vector<double>({m2.points[0].x, m2.points[0].y, m2.points[1].x, m2.points[1].y}),
              std::vector<double>({0, 2, 10, 2}));
}

TEST_F(Lists, PiecesFromLines) {
    // A path ends at a move, at a pen change or where the next cut starts away from the last end.
    // In the zero-length case the cut to (10.01, 5.01) adds nothing, and the next cut, though it
    // starts there, goes on from the kept vertex (10, 5).
    struct Row {
        const char* what;
        std::vector<Cline> lines;
        std::vector<std::vector<double>> pieces;  // x, y of each vertex
        std::vector<int> pens;
    } rows[] = {
        {"move, cut, cut, move, cut",
         {rec(0, 1, 0, 0, 0, 0), rec(1, 1, 0, 0, 10, 0), rec(1, 1, 10, 0, 10, 10), rec(0, 1, 0, 0, 0, 0),
          rec(1, 1, 50, 50, 60, 50)},
         {{0, 0, 10, 0, 10, 10}, {50, 50, 60, 50}},
         {1, 1}},
        {"a zero-length cut adds no vertex",
         {rec(0, 2, 0, 0, 0, 0), rec(1, 2, 5, 5, 10, 5), rec(1, 2, 10, 5, 10.01, 5.01), rec(1, 2, 10.01, 5.01, 20, 5)},
         {{5, 5, 10, 5, 20, 5}},
         {2}},
        {"cuts that do not meet start a new piece",
         {rec(1, 3, 0, 0, 10, 0), rec(1, 3, 10, 1, 10, 9)},
         {{0, 0, 10, 0}, {10, 1, 10, 9}},
         {3, 3}},
        {"a pen change ends the piece", {rec(1, 3, 0, 0, 10, 0), rec(1, 4, 10, 0, 20, 0)}, {{0, 0, 10, 0}, {10, 0, 20, 0}}, {3, 4}},
        {"moves only", {rec(0, 0, 0, 0, 5, 5), rec(0, 0, 0, 0, 6, 6)}, {}, {}},
        {"empty", {}, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        theEngine.m_lines = r.lines;
        EXPECT_EQ(theEngine.pieces_from_lines(), 0);
        EXPECT_TRUE(theEngine.m_lines.empty());
        // An edit is opened only when a piece comes out of the list; moves alone or an empty list
        // leave nothing to undo, though the list is emptied all the same.
        EXPECT_EQ(theEngine.m_pending_edit != 0, !r.pieces.empty());
        ASSERT_EQ(theEngine.piece_count(), int(r.pieces.size()));
        for (size_t i = 0; i < r.pieces.size(); ++i) {
            std::vector<double> got;
            for (const Cpt& p : theEngine.m_pieces[i]->at(0).points) got.push_back(p.x), got.push_back(p.y);
            EXPECT_EQ(got, r.pieces[i]) << "piece " << i;
            EXPECT_EQ(theEngine.m_pieces[i]->at(0).sp, r.pens[i]) << "piece " << i;
        }
        theEngine.end_edit(1);
    }
}

namespace {

// Cuts as a reader makes them (no moves), from a seed: touching, a hair apart (joined), apart
// by less and by more than the closing gap, a pen change, too short to add a vertex, and the
// first away from the origin.
std::vector<Cline> seeded_cuts(unsigned seed, int n) {
    // The numbers are taken from the generator directly with %, since its sequence is fixed by the
    // standard while the library's distributions may differ. The same seed therefore draws the
    // same sequence with each standard library.
    std::mt19937 rng(seed);
    std::vector<Cline> v;
    double x = 3, y = 4;
    int pen = 1;
    for (int k = 0; k < n; ++k) {
        // Zero is listed three times so that touching cuts are common and long paths can build up
        // between the breaks.
        static constexpr double kGaps[] = {0, 0, 0, 0.004, 0.02, 0.5, 7};
        double g = kGaps[rng() % 7];
        if (rng() % 9 == 0) pen = int(1 + rng() % 4);
        // About one cut in ten has the base length 0.01, too short for a vertex; the others range
        // from 0.1 to 5.
        double len = rng() % 10 == 0 ? 0.01 : 0.1 * double(1 + rng() % 50);
        double x0 = x + g, y0 = y - g / 2;
        x = x0 + len * (rng() % 2 ? 1 : -0.5), y = y0 + len * (rng() % 2 ? 0.5 : -1);
        v.push_back(rec(1, pen, x0, y0, x, y));
    }
    return v;
}

std::vector<std::vector<double>> drawing_values() {
    std::vector<std::vector<double>> d;
    for (const auto& p : theEngine.m_pieces) {
        for (const auto& pl : p->plines) {
            // The number of polylines in the piece goes in first, so two drawings with the same
            // lines grouped differently do not compare as equal.
            std::vector<double> v{double(p->plines.size()), double(pl->sp)};
            for (const Cpt& q : pl->points) v.insert(v.end(), {q.x, q.y, q.bulge, double(q.flag)});
            d.push_back(v);
        }
    }
    return d;
}

}  // namespace

// A reader hands its cuts to the chain one by one instead of holding them as a path list: the
// pieces must be those the list makes once joined, vertex for vertex.
TEST_F(Lists, ChainOfCutsMakesThePiecesOfTheJoinedList) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<Cline> cuts = seeded_cuts(seed, 3000);
        theEngine.new_document(nullptr);
        theEngine.m_lines = cuts;
        ASSERT_EQ(theEngine.pieces_from_lines(), 0);
        // Copied out now, because the new document below clears the pieces it was read from.
        const auto from_list = drawing_values();
        theEngine.end_edit(1);

        theEngine.new_document(nullptr);
        {
            LineChain chain(theEngine);
            for (const Cline& c : cuts) chain.cut(c);
            // The last path has no later cut to end it, so finish has to run before the pieces are
            // counted.
            chain.finish();
            // The budget is taken for each path's points as made: a lone point, stored twice,
            // counts once.
            uint64_t points = 0;
            for (const auto& p : theEngine.m_pieces) {
                const auto& v = p->at(0).points;
                // Two equal points in a path of two are the stored form of a lone point, so they
                // count as one; a path with any other content counts its vertices as they stand.
                points += v.size() == 2 && v[0].x == v[1].x && v[0].y == v[1].y ? 1 : v.size();
            }
            EXPECT_EQ(chain.taken(), points);
        }
        EXPECT_TRUE(theEngine.m_lines.empty());
        // Guards against an empty success: two drawings with hardly a piece in them would also be
        // equal.
        EXPECT_GT(from_list.size(), 100u);
        // Coordinates are compared exactly, without a tolerance, so the chain must arrive at the
        // very same values as the list.
        EXPECT_EQ(drawing_values(), from_list);
        theEngine.end_edit(1);
    }
}

namespace {

// Registration marks: 5 x 5 boxes of pen 7 whose left edge is at x (bottom edge at y).
void add_mark(double x, double y = 0) {
    Cpline m = make_pline({{x, y}, {x + 5, y}, {x + 5, y + 5}, {x, y + 5}, {x, y}}, 7);
    theEngine.add_pline(m);
}

// Pen and selection share one number: 70 is a mark still on pen 7 and unselected, while 1 is a
// mark taken out, set to pen 0 and selected.
std::vector<int> mark_pens() {
    std::vector<int> v;
    for (const auto& p : theEngine.m_pieces) v.push_back(p->at(0).sp * 10 + p->at(0).selected);
    return v;
}

}  // namespace

TEST_F(Lists, ReduceMarkLines) {
    theEngine.m_work_x = 1000;
    theEngine.m_work_y = 1500;
    theEngine.m_origin_x = 0;
    // Set once for all rows: the first call turns it into 0, and it has to stay 0 in the rows
    // after that.
    theEngine.m_page_len_setting = 100;  // below 30 %: reset, the window is the work length
    // In the first row the window from 0 to 1000 holds the marks at 0, 400 and 800, so 400 is
    // taken out; 800 begins the next window, which keeps 1200. In the second, 10 is close to 0,
    // and 990 and 1000 are close to each other, which leaves 500 as the one to go.
    struct Row {
        const char* what;
        std::vector<double> xs;
        std::vector<int> result;  // pen * 10 + selected, per mark
    } rows[] = {
        {"one window keeps its first and last mark", {0, 400, 800, 1200}, {70, 1, 70, 70}},
        {"marks closer than 15 to a kept one stay", {0, 10, 500, 990, 1000}, {70, 70, 1, 70, 70}},
        // No further mark within 1000 of 100: the next window starts at the mark beyond the gap.
        {"a gap wider than the window", {0, 100, 1500, 1900, 2300, 2600}, {70, 70, 70, 1, 70, 70}},
        {"one mark", {0}, {70}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        theEngine.new_document(nullptr);
        for (double x : r.xs) add_mark(x);
        theEngine.end_edit(1);
        EXPECT_EQ(theEngine.reduce_mark_lines(0), 0);
        EXPECT_EQ(mark_pens(), r.result);
        EXPECT_EQ(theEngine.m_page_len_setting, 0);
        theEngine.end_edit(1);
    }
}

TEST_F(Lists, ReduceMarkLinesAcrossYAndWithoutMarks) {
    Cpline other = make_pline({{0, 0}, {3000, 0}}, 3);
    theEngine.add_pline(other);
    theEngine.end_edit(1);
    // Without a mark of pen 7 there is nothing to thin out, and the result is -1.
    EXPECT_EQ(theEngine.reduce_mark_lines(1), -1);

    // Only first polylines take part, but the drawing is separated first: a mark behind an
    // outline becomes a first polyline too.
    theEngine.m_work_x = 2400;
    theEngine.m_work_y = 1000;
    // The argument 1 works along y, with m_work_y as the window. The marks at 0 and 990 are kept
    // as its ends and 300 goes; 1200 belongs to the next window.
    for (double y : {0.0, 300.0, 990.0, 1200.0}) add_mark(0, y);
    Cpiece outline;
    Cpline o = make_pline({{0, 500}, {6, 500}}, 3), m = make_pline({{0, 600}, {5, 605}}, 7);
    outline.add_pline(o, 0);
    outline.add_pline(m, 0);
    theEngine.add_piece(outline);
    theEngine.end_edit(1);
    EXPECT_EQ(theEngine.reduce_mark_lines(1), 0);
    std::vector<int> pens;
    for (const auto& p : theEngine.m_pieces) pens.push_back(p->at(0).sp * 10 + p->at(0).selected);
    // Separating put the mark from the outline piece ahead of its outline, hence 1 and then 30 at
    // the end. Its y of 600 lies in the first window although it was added after the mark at 1200,
    // so position counts and not drawing order.
    EXPECT_EQ(pens, (std::vector<int>{30, 70, 1, 70, 70, 1, 30}));
}

TEST_F(Lists, MarkLineCorners) {
    Cpline body = make_pline({{10, 20}, {110, 20}, {110, 70}});
    theEngine.add_pline(body);
    theEngine.end_edit(1);
    theEngine.m_paging_mode = 1;

    // The marks sit on the corners of the box, 10 to 110 by 20 to 70, not on the vertices: the
    // line has three points, yet four marks are added. With size 5 the first runs from (10, 30)
    // through (10, 20) to (20, 20).
    EXPECT_EQ(theEngine.mark_line_corners(0, 5), 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    ASSERT_EQ(theEngine.piece_count(), 5);
    const Cpline& first = theEngine.m_pieces[1]->at(0);
    EXPECT_EQ(first.sp, 7);
    ASSERT_EQ(first.count(), 3);
    EXPECT_EQ(first.points[0].y, 30);  // 10 up the left side
    EXPECT_EQ(first.points[1].x, 10);  // through the corner
    EXPECT_EQ(first.points[2].x, 20);  // 10 along the bottom
    const Cpline& third = theEngine.m_pieces[3]->at(0);
    EXPECT_EQ(third.points[1].x, 110);
    EXPECT_EQ(third.points[1].y, 70);

    theEngine.end_edit(1);
    // Kind 1 draws circles. The angle marks lie along the edges of the box and do not enlarge it,
    // so the corner is still (10, 20), and size 5 puts the centre at (15, 25) with a diameter of
    // 5.
    EXPECT_EQ(theEngine.mark_line_corners(1, 5), 0);
    ASSERT_EQ(theEngine.piece_count(), 9);
    Cpline& circle = theEngine.m_pieces[5]->at(0);  // inset from the lower left corner
    // The box fields are read directly below, so they have to be worked out first; this is why the
    // reference is not const.
    circle.calc_box(1);
    EXPECT_EQ(circle.sp, 7);
    EXPECT_NEAR((circle.min_x + circle.max_x) / 2, 15, 1e-6);
    EXPECT_NEAR((circle.min_y + circle.max_y) / 2, 25, 1e-6);
    EXPECT_NEAR(circle.max_x - circle.min_x, 5, 1e-6);
}

TEST_F(Lists, ShrinkToCenter) {
    struct Case {
        const char* name;
        double len;
        double y0, y1;
    };
    // A 40 x 10 box centred on (20, 5).
    const Case cases[] = {{"given length", 6, 2, 8}, {"zero takes the larger side", 0, -15, 25}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        Cpline sel = make_pline({{0, 0}, {40, 0}, {40, 10}}, 3), other = make_pline({{0, 0}, {1, 1}}, 3);
        sel.selected = 1;
        theEngine.add_pline(sel);
        theEngine.add_pline(other);
        EXPECT_EQ(theEngine.shrink_to_center(c.len), 0);
        const Cpline& got = theEngine.m_pieces[0]->at(0);
        ASSERT_EQ(got.count(), 2);
        EXPECT_EQ(got.points[0].x, 20);
        EXPECT_EQ(got.points[0].y, c.y0);
        EXPECT_EQ(got.points[1].y, c.y1);
        EXPECT_EQ(theEngine.m_pieces[1]->at(0).count(), 2);  // not selected: untouched
        // A shrunk line would have two points as well, so it is this coordinate that shows the
        // unselected line was left alone.
        EXPECT_EQ(theEngine.m_pieces[1]->at(0).points[1].x, 1);
    }
    Cpline empty;
    // A polyline without points has no centre; it must stay empty and not gain a line at some
    // default place.
    EXPECT_EQ(empty.shrink_to_center(5), 0);
    EXPECT_EQ(empty.count(), 0);
}
