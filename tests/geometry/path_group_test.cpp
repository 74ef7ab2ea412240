// Pieces: adding, inserting, taking and removing polylines, the outline-first flag, selection,
// box and copies.
#include <gtest/gtest.h>

#include "engine_fixture.h"

using PieceTest = EngineTest;

namespace {

// A piece of n two-vertex polylines; polyline k runs from (k, 0) to (k, 1).
Cpiece piece_of_lines(int n) {
    Cpiece p;
    for (int k = 0; k < n; ++k) {
        Cpline pl = make_pline({{double(k), 0}, {double(k), 1}});
        p.add_pline(pl, 0);
    }
    return p;
}

}  // namespace

TEST_F(PieceTest, OneVertexPolylineIsStoredDoubled) {
    Cpiece p;
    Cpline one = make_pline({{3, 4}});
    EXPECT_EQ(p.add_pline(one, 0), 0);
    ASSERT_EQ(p.count(), 1);
    EXPECT_EQ(p.at(0).count(), 2);
    EXPECT_EQ(p.at(0).points[1].x, 3);
    EXPECT_EQ(one.count(), 2);  // doubled in the source too

    Cpiece src;
    src.plines.push_back(std::make_unique<Cpline>(make_pline({{5, 6}})));
    Cpiece q;
    EXPECT_EQ(q.add_plines(src, 0), 0);
    EXPECT_EQ(q.at(0).count(), 2);
    EXPECT_EQ(src.at(0).count(), 1);  // add_plines doubles only the copy

    Cpiece from(make_pline({{7, 7}}));
    EXPECT_EQ(from.at(0).count(), 2);
    Cpline none;
    EXPECT_EQ(p.add_pline(none, 0), 1);
    EXPECT_EQ(p.insert_pline(0, none), 1);
}

TEST_F(PieceTest, AddSegmentGoesInFrontOfTheOutline) {
    Cpiece p = piece_of_lines(2);
    p.outer_first = 1;
    p.add_segment(5, 0, 0, 9, 9);
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.at(0).points[1].x, 9);
    EXPECT_EQ(p.at(0).sp, 5);
    EXPECT_EQ(p.outer_first, 0);
}

// The index must name one of the source's polylines (comparing it with the vertex count read
// past the array); taking to the front of an empty piece puts the polyline at index 0.
TEST_F(PieceTest, TakePlineChecksThePolylineIndex) {
    Cpiece src = piece_of_lines(2);  // 2 polylines, 4 vertices
    Cpiece dst;
    for (int bad : {2, 3, -1}) {
        SCOPED_TRACE(bad);
        sink.shown.clear();
        EXPECT_EQ(dst.take_pline(src, bad, 0), 1);
        EXPECT_TRUE(sink.saw("idx error"));
        EXPECT_EQ(src.count(), 2);
    }
    Cpline* moved = src.plines[1].get();
    EXPECT_EQ(dst.take_pline(src, 1, 1), 0);  // to the front of an empty piece
    ASSERT_EQ(dst.count(), 1);
    EXPECT_EQ(dst.plines[0].get(), moved);  // the polyline itself, not a copy
    EXPECT_EQ(src.count(), 1);
    EXPECT_EQ(dst.box_dirty, 1);
    Cpiece more = piece_of_lines(3);
    more.outer_first = 1;
    EXPECT_EQ(more.take_pline(src, 0, 1), 0);  // after the outline
    EXPECT_EQ(more.plines[1]->points[0].x, 0);
    EXPECT_EQ(more.outer_first, 1);
    EXPECT_EQ(more.take_pline(more, 0, 0), 2);
    Cpiece empty_lines;
    empty_lines.plines.push_back(std::make_unique<Cpline>());
    EXPECT_EQ(dst.take_pline(empty_lines, 0, 0), 0);  // a polyline without vertices still exists
}

// Whenever polyline 0 changes the outline-first flag goes; other changes keep it.
TEST_F(PieceTest, OutlineFlagFollowsPolylineZero) {
    struct Case { const char* name; void (*change)(Cpiece&); int flag; };
    const Case cases[] = {
        {"delete_selected_outline", [](Cpiece& p) { p.at(0).selected = 1; p.delete_selected(); }, 0},
        {"delete_selected_inner", [](Cpiece& p) { p.at(1).selected = 1; p.delete_selected(); }, 1},
        {"remove_outline", [](Cpiece& p) { p.remove_pline(0); }, 0},
        {"remove_inner", [](Cpiece& p) { p.remove_pline(2); }, 1},
        {"insert_front", [](Cpiece& p) { Cpline l = make_pline({{0, 0}, {1, 1}}); p.insert_pline(0, l); }, 0},
        {"insert_after", [](Cpiece& p) { Cpline l = make_pline({{0, 0}, {1, 1}}); p.insert_pline(1, l); }, 1},
        {"take_outline_away", [](Cpiece& p) { Cpiece d; d.take_pline(p, 0, 0); }, 0},
        {"clear", [](Cpiece& p) { p.clear(); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpiece p = piece_of_lines(3);
        p.outer_first = 1;
        c.change(p);
        EXPECT_EQ(p.outer_first, c.flag);
    }
}

TEST_F(PieceTest, InsertPartTakesAStretch) {
    Cpline src = make_pline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}});
    Cpiece p = piece_of_lines(1);
    EXPECT_EQ(p.insert_part(1, src, 5, 2), 0);
    ASSERT_EQ(p.count(), 2);
    const Cpline& part = p.at(1);
    ASSERT_EQ(part.count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(part.points[i].x, 5 - i);
    EXPECT_EQ(p.insert_part(0, src, 7, 9), 1);  // both clamp to 5
    EXPECT_EQ(src.count(), 6);                  // the source is untouched
}

TEST_F(PieceTest, BoxSelectionAndPens) {
    Cpiece empty;
    empty.calc_box(1);
    EXPECT_EQ(empty.min_x, 4e11);
    EXPECT_EQ(empty.max_x, -4e11);
    EXPECT_EQ(empty.all_plines_selected(), 1);

    Cpiece p = piece_of_lines(3);
    double x0, y0, x1, y1;
    p.get_box(x0, y0, x1, y1);
    EXPECT_EQ(x1, 2);
    EXPECT_EQ(y1, 1);
    EXPECT_EQ(p.count_points(), 6);
    p.select(1);
    EXPECT_EQ(p.all_plines_selected(), 1);
    p.select(2);  // anything but 1 clears
    EXPECT_EQ(p.selected, 0);
    EXPECT_EQ(p.at(2).selected, 0);
    p.at(1).selected = 1;
    p.set_selected_sp(6);
    EXPECT_EQ(p.at(1).sp, 6);
    EXPECT_EQ(p.at(0).sp, 0);
    p.set_sp(4, 0);
    EXPECT_EQ(p.at(0).sp, 4);
    EXPECT_EQ(p.at(2).sp, 0);
    p.set_sp(3, 1);
    EXPECT_EQ(p.at(2).sp, 3);
}

TEST_F(PieceTest, CopiesAreDeepAndReverseLineFollowsTheOutline) {
    Cpiece p = piece_of_lines(2);
    p.outer_first = 1;
    p.tag = 5 << 24;
    Cpiece q(p);
    ASSERT_EQ(q.count(), 2);
    EXPECT_NE(q.plines[0].get(), p.plines[0].get());
    EXPECT_EQ(q.outer_first, 1);
    EXPECT_EQ(q.tag, 5 << 24);
    Cpiece r = piece_of_lines(3);
    r = p;  // replaces what r held
    EXPECT_EQ(r.count(), 2);
    EXPECT_EQ(p.add_reverse_line(0), 0);
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.at(1).points[0].y, 1);
    EXPECT_EQ(p.add_reverse_line(1), 1);  // polyline 0 not selected
    Cpiece src = piece_of_lines(2);
    EXPECT_EQ(q.merge(src), 0);
    EXPECT_EQ(q.count(), 4);
    EXPECT_EQ(src.count(), 0);
    EXPECT_EQ(q.merge(src), 1);
}
