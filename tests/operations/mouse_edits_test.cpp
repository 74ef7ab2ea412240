// The edits behind the view's click modes, driven by client pixels through a view transform
// of one pixel per millimetre (screen y runs downwards), and the picks they take.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace {

class MouseEdits : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_view_scale = 1;
        e.m_view_org_x = e.m_view_org_y = e.m_view_off_x = e.m_view_off_y = 0;
    }
    static Cpiece& add(std::initializer_list<Cpt> pts, int selected = 0) {
        Cpline pl = make_pline(pts, 3);
        pl.selected = selected;
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
        return *theEngine.m_pieces.back();
    }
    static Cpiece& square(double x, double y, double s, int selected = 0) {
        return add({{x, y, 0}, {x + s, y, 0}, {x + s, y + s, 0}, {x, y + s, 0}, {x, y, 0}}, selected);
    }
    static void pick(int i, int j, int k) {
        theEngine.m_pick_piece = i, theEngine.m_pick_pline = j, theEngine.m_pick_point = k;
    }
    static const Cpline& pl(int i, int j = 0) { return theEngine.m_pieces[i]->at(j); }
    static int sx(double x) { return static_cast<int>(std::lround(x)); }
    static int sy(double y) { return static_cast<int>(std::lround(-y)); }
};

TEST_F(MouseEdits, DeleteVertex) {
    Cengine& e = theEngine;
    // Vertex 0 of a closed square goes with its closing copy: an open path of three vertices.
    square(0, 0, 10);
    // A two-vertex polyline losing a vertex takes its whole piece, other polylines included.
    Cpiece& two = add({{50, 0, 0}, {60, 0, 0}});
    Cpline other = make_pline({{50, 20, 0}, {60, 20, 0}, {60, 30, 0}});
    two.add_pline(other, 1);
    add({{100, 0, 0}, {110, 0, 0}, {120, 0, 0}});

    EXPECT_EQ(e.delete_vertex(0, 0, 0), 0);
    ASSERT_EQ(pl(0).count(), 3);
    EXPECT_EQ(pl(0).points[0].x, 10);
    EXPECT_EQ(pl(0).points[2].x, 0);
    EXPECT_EQ(pl(0).points[2].y, 10);

    EXPECT_EQ(e.delete_vertex(1, 1, 0), 0);  // the three-point polyline keeps two
    EXPECT_EQ(e.piece_count(), 3);
    EXPECT_EQ(e.delete_vertex(1, 0, 1), 0);
    ASSERT_EQ(e.piece_count(), 2);
    EXPECT_EQ(pl(1).points[0].x, 100);

    // Indices that name nothing change nothing.
    for (auto [i, j, k] : {std::array<int, 3>{5, 0, 0}, {-1, 0, 0}, {1, 3, 0}, {1, 0, 7}, {1, 0, -1}})
        EXPECT_EQ(e.delete_vertex(i, j, k), 1) << i << j << k;
    EXPECT_EQ(pl(1).count(), 3);
}

TEST_F(MouseEdits, EraseInRectAgainstAClick) {
    Cengine& e = theEngine;
    add({{-10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    add({{10, 50, 0}, {12, 50, 0}});
    add({{100, 100, 0}, {110, 100, 0}, {120, 100, 0}});
    // A drag of 5 pixels is a click: the picked vertex goes, nothing else.
    pick(2, 0, 2);
    EXPECT_EQ(e.erase_in_rect(sx(10), sy(55), sx(15), sy(50)), 1);
    EXPECT_EQ(pl(2).count(), 2);
    EXPECT_EQ(pl(1).count(), 2);
    // Without a pick, a click removes nothing.
    pick(-1, -1, -1);
    EXPECT_EQ(e.erase_in_rect(sx(10), sy(50), sx(13), sy(47)), 0);
    // A rectangle over two vertices of the first line and all of the second: the first keeps
    // two vertices, the second goes and its piece with it.
    EXPECT_EQ(e.erase_in_rect(sx(5), sy(-5), sx(25), sy(55)), 1);
    ASSERT_EQ(e.piece_count(), 2);
    ASSERT_EQ(pl(0).count(), 2);
    EXPECT_EQ(pl(0).points[1].x, 0);
    EXPECT_EQ(pl(1).points[0].x, 100);
    // Nothing inside: 0.
    EXPECT_EQ(e.erase_in_rect(sx(500), sy(500), sx(600), sy(600)), 0);
}

TEST_F(MouseEdits, ChangeStartSpreadsToSameSelectedLines) {
    Cengine& e = theEngine;
    square(0, 0, 100, 1);
    square(200, 0, 100, 1);    // same count and length
    square(400, 0, 100.2, 1);  // length 0.8 more
    square(600, 0, 102, 1);    // length 8 more
    add({{800, 0, 0}, {900, 0, 0}, {900, 100, 0}, {850, 120, 0}, {800, 100, 0}, {800, 0, 0}}, 1);  // other count
    square(1000, 0, 100, 0);   // not selected
    // A click on the segment from (100, 0) to (100, 100): end vertex 2.
    EXPECT_EQ(e.change_start_at(sx(100), sy(50)), 1);
    struct Expect {
        int piece;
        double x, y;
    };
    for (Expect c : {Expect{0, 100, 100}, Expect{1, 300, 100}, Expect{2, 500.2, 100.2}, Expect{3, 600, 0},
                     Expect{4, 800, 0}, Expect{5, 1000, 0}}) {
        EXPECT_NEAR(pl(c.piece).points[0].x, c.x, 1e-9) << c.piece;
        EXPECT_NEAR(pl(c.piece).points[0].y, c.y, 1e-9) << c.piece;
    }
    EXPECT_EQ(e.change_start_at(sx(1500), sy(500)), 0);
    // With a pick, the picked vertex is the new start of that polyline alone (not selected).
    pick(5, 0, 3);
    EXPECT_EQ(e.change_start_at(sx(1500), sy(500)), 1);
    EXPECT_EQ(pl(5).points[0].y, 100);
    EXPECT_EQ(pl(5).points[0].x, 1000);
    EXPECT_EQ(e.m_pick_piece, -1);
}

TEST_F(MouseEdits, ExtendEndOptions) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        double s_end;  // the clicked (last) end of s, along y = 0 from (0, 0)
        int options;
        int result;
        double end_x;
    };
    // t is the vertical line x = 20 from y -10 to 10.
    const Case cases[] = {
        {"extended onto t", 10, 0, 1, 20},
        {"shortened back to t", 30, 0, 1, 20},
        {"no extend", 10, 1, 0, 10},
        {"no shorten: t lies behind the end", 30, 10, 0, 30},
        {"no shorten still extends", 10, 10, 1, 20},
        {"both options: nothing", 10, 11, 0, 10},
        {"both options on a crossing: nothing", 30, 11, 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        add({{0, 0, 0}, {c.s_end, 0, 0}});
        add({{20, -10, 0}, {20, 10, 0}});
        EXPECT_EQ(e.extend_end_to(0, 0, 0, 1, 0, 1, c.options), c.result);
        EXPECT_NEAR(pl(0).points.back().x, c.end_x, 1e-9);
        EXPECT_EQ(pl(0).points[0].x, 0);
    }
    // A closed path is never extended; a target that is gone changes nothing.
    e.new_document(nullptr);
    square(0, 0, 10);
    add({{20, -10, 0}, {20, 10, 0}});
    EXPECT_EQ(e.extend_end_to(0, 0, 0, 1, 0, 1, 0), 0);
    EXPECT_EQ(e.extend_end_to(1, 0, 0, 2, 0, 1, 0), 0);
}

TEST_F(MouseEdits, ExtendToolClicks) {
    Cengine& e = theEngine;
    add({{0, 0, 0}, {10, 0, 0}});
    add({{20, -10, 0}, {20, 10, 0}});
    e.set_edit_mode(8);
    // Near the right end of s: selected and stored; the same polyline again deselects it and,
    // with nothing selected, starts over.
    EXPECT_EQ(e.on_draw_click(sx(8), sy(0)), 0);
    EXPECT_EQ(pl(0).selected, 1);
    EXPECT_EQ(e.m_click_count, 1);
    EXPECT_EQ(e.on_draw_click(sx(8), sy(0)), 0);
    EXPECT_EQ(pl(0).selected, 0);
    EXPECT_EQ(e.m_click_count, 0);
    EXPECT_EQ(e.on_draw_click(sx(100), sy(100)), 0);  // nothing there
    // s, then t: the right end of s runs onto t.
    e.on_draw_click(sx(8), sy(0));
    e.on_draw_click(sx(20), sy(5));
    EXPECT_NEAR(pl(0).points[1].x, 20, 1e-9);
    EXPECT_EQ(e.m_click_count, 0);
    EXPECT_EQ(e.count_selected_plines(0), 0);
    EXPECT_EQ(e.m_pending_edit, 0);
}

TEST_F(MouseEdits, SizeMarksNeedLength) {
    Cengine& e = theEngine;
    add({{0, 0, 0}, {5, 0, 0}});
    EXPECT_NE(e.add_size_marks(0, 0, 0, 1), 0);
    EXPECT_TRUE(sink.saw("dist is not enough"));
    EXPECT_EQ(pl(0).count(), 2);
    sink.shown.clear();
    e.m_language = 0;
    EXPECT_NE(e.add_size_marks(0, 0, 0, 1), 0);
    EXPECT_TRUE(sink.saw("剩余长度不够 "));
    EXPECT_EQ(e.add_size_marks(0, 0, 5, 1), -1);  // a vertex that is not there
}

TEST_F(MouseEdits, PushPieceToSide) {
    Cengine& e = theEngine;
    square(50, 20, 10, 1);
    struct Case {
        int direction;
        double min_x, min_y;
    };
    for (Case c : {Case{0, 0.001, 20}, Case{1, 0.001, 0.001}}) {
        EXPECT_EQ(e.push_piece_to_side(0, c.direction), 0);
        e.m_pieces[0]->calc_box(1);
        EXPECT_NEAR(e.m_pieces[0]->min_x, c.min_x, 1e-9);
        EXPECT_NEAR(e.m_pieces[0]->min_y, c.min_y, 1e-9);
    }
    // A neighbour to the left stops the piece where it touches.
    e.new_document(nullptr);
    square(0, 20, 10);
    square(50, 22, 10, 1);
    EXPECT_EQ(e.push_piece_to_side(0, 0), 0);
    e.m_pieces[1]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[1]->min_x, 10, 0.05);

    // Two pieces selected, or an open one: refused with the message, nothing moved.
    struct Refusal {
        const char* text;
        bool open;
    };
    for (Refusal r : {Refusal{"please select one piece", false}, Refusal{"please select closed", true}}) {
        SCOPED_TRACE(r.text);
        e.new_document(nullptr);
        sink.shown.clear();
        square(50, 20, 10, 1);
        if (r.open) {
            e.m_pieces[0]->at(0).points.pop_back();
        } else {
            square(80, 20, 10, 1);
        }
        EXPECT_EQ(e.push_piece_to_side(0, 0), 1);
        EXPECT_TRUE(sink.saw(r.text));
        EXPECT_EQ(pl(0).points[0].x, 50);
    }
    e.new_document(nullptr);
    square(50, 20, 10, 0);
    EXPECT_EQ(e.push_piece_to_side(0, 0), 1);  // nothing selected
}

TEST_F(MouseEdits, StalePickAfterUndo) {
    Cengine& e = theEngine;
    add({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}});
    e.end_edit(1);
    e.reset_undo();
    e.m_pieces[0]->at(0).add_point(30, 0);
    e.m_pieces[0]->at(0).add_point(40, 0);
    e.end_edit(1);
    pick(0, 0, 4);
    ASSERT_EQ(e.undo(), 0);
    ASSERT_EQ(pl(0).count(), 3);
    // The pick names vertex 4 of a polyline that has three: every edit behaves as without a
    // pick (a click on empty space: nothing hit).
    EXPECT_EQ(e.delete_picked_vertex(), 0);
    EXPECT_EQ(e.erase_in_rect(sx(200), sy(200), sx(201), sy(201)), 0);
    EXPECT_EQ(e.segment_edit_at(sx(200), sy(200), 1, 0), 0);
    EXPECT_EQ(e.change_start_at(sx(200), sy(200)), 0);
    EXPECT_EQ(e.pen_up_segment_at(sx(200), sy(200)), 0);
    EXPECT_EQ(e.reshape_picked_vertex(sx(200), sy(200), 1), 0);
    EXPECT_EQ(pl(0).count(), 3);
    EXPECT_EQ(e.piece_count(), 1);
}

TEST_F(MouseEdits, SegmentEditsAtAClick) {
    Cengine& e = theEngine;
    // A break click on segment 1..2 nearer its start vertex splits the line there.
    add({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}});
    EXPECT_EQ(e.segment_edit_at(sx(120), sy(0), 1, 0), 1);
    ASSERT_EQ(e.count_plines(0), 2);
    for (auto& p : e.m_pieces)
        for (auto& l : p->plines) {
            bool at_100 = l->points.front().x == 100 || l->points.back().x == 100;
            EXPECT_TRUE(at_100);
        }
    // Pen up at a click removes the segment under it.
    e.new_document(nullptr);
    add({{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}});
    EXPECT_EQ(e.pen_up_segment_at(sx(150), sy(0)), 1);
    EXPECT_EQ(e.count_plines(0), 2);
    EXPECT_EQ(e.pen_up_segment_at(sx(150), sy(50)), 0);
}

}  // namespace
