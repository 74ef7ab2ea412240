// The edit-mode switch with its array-copy refusals, the hover pick and the click tools, driven
// by client pixels through a view transform of one pixel per millimetre.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"

namespace {

class DrawTools : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_view_scale = 1;
        e.m_view_org_x = e.m_view_org_y = e.m_view_off_x = e.m_view_off_y = 0;
        e.m_origin_x = e.m_origin_y = 0;
        e.m_special_mode = 0;
        e.m_axis_line_len = 100;
        e.m_origin_offset[0] = e.m_origin_offset[1] = 0;
    }
    static Cpiece& add(std::initializer_list<Cpt> pts, int sp = 3, int selected = 0) {
        Cpline pl = make_pline(pts, sp);
        pl.selected = selected;
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
        return *theEngine.m_pieces.back();
    }
    // A click at a model point: screen y runs downwards.
    static int click(double x, double y) {
        return theEngine.on_draw_click(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(-y)));
    }
    static void pick(int i, int j, int k) {
        theEngine.m_pick_piece = i, theEngine.m_pick_pline = j, theEngine.m_pick_point = k;
    }
    static void unpick() { pick(-1, -1, -1); }
    static const Cpline& pl(int i, int j = 0) { return theEngine.m_pieces[i]->at(j); }
};

TEST_F(DrawTools, ArrayCopyRefusalsInBothLanguages) {
    struct Case {
        const char* name;
        int from, to;
        bool drawing;
        const char* en;
        const char* zh;
    };
    const Case cases[] = {
        {"7 to 6", 7, 6, true, "please exit arr copy mode", "要先退出阵列复制模式,"},
        {"6 to 7", 6, 7, true, "please return select mode", "要先返回选择模式才能进入阵列复制模式,"},
        {"0 to 7 empty", 0, 7, false, "have no graph", "没图形,"},
    };
    for (int lang : {2, 0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lang ? " en" : " zh"));
            theEngine.new_document(nullptr);
            theEngine.m_language = lang;
            sink.shown.clear();
            if (c.drawing) add({{10, 10, 0}, {20, 10, 0}});
            ASSERT_EQ(theEngine.set_edit_mode(c.from), 0);
            EXPECT_EQ(theEngine.set_edit_mode(c.to), 1);
            EXPECT_EQ(theEngine.m_edit_mode, c.from);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, lang ? c.en : c.zh);
            theEngine.set_edit_mode(0);
        }
    }
}

// Each tool shows a hint at the top of the view in the operator's language: the English one
// says what the Chinese one says (its keys and numbers too), and names the way back.
TEST_F(DrawTools, EveryToolHintInBothLanguages) {
    const int modes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                         17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 80};
    add({{10, 10, 0}, {20, 10, 0}});
    for (int mode : modes) {
        SCOPED_TRACE(mode);
        std::string hint[2];
        for (int i : {0, 1}) {
            theEngine.m_language = i == 0 ? 0 : 2;
            ASSERT_EQ(theEngine.set_edit_mode(0), 0);
            ASSERT_EQ(theEngine.set_edit_mode(mode), 0);
            hint[i] = theEngine.m_mode_hint;
        }
        const std::string& zh = hint[0];
        const std::string& en = hint[1];
        EXPECT_TRUE(vorn_test::has_chinese(zh)) << zh;
        EXPECT_FALSE(vorn_test::has_chinese(en)) << en;
        EXPECT_NE(en.find("mode"), std::string::npos) << en;
        EXPECT_NE(en.find("right click returns to select mode"), std::string::npos) << en;
        EXPECT_GT(en.size(), std::string(" right click returns to select mode").size() + 10) << en;
        EXPECT_EQ(vorn_test::latin_words_missing(zh, en), std::vector<std::string>{}) << zh << "\n" << en;
    }
    theEngine.set_edit_mode(0);
}

TEST_F(DrawTools, ArrayCopyEnteredAndLeft) {
    add({{100, 100, 0}, {150, 100, 0}, {150, 120, 0}}, 3, 1);
    add({{120, 130, 0}, {130, 130, 0}});
    Cengine& e = theEngine;
    e.end_edit(1);
    e.reset_undo();
    e.m_array_cols = 4, e.m_array_gap_col_even = 2, e.m_array_mirror_rows = 1;
    ASSERT_EQ(e.set_edit_mode(7), 0);
    EXPECT_EQ(e.m_edit_mode, 7);
    EXPECT_EQ(e.m_pending_edit, 12);  // the mode's edits take no further snapshot
    EXPECT_EQ(e.undo_available(), 1);
    EXPECT_EQ(e.count_selected_plines(0), 0);
    // The drawing sits at the axes and is the cell.
    EXPECT_NEAR(e.m_array_cell[2] - e.m_array_cell[0], 50, 1e-9);
    EXPECT_NEAR(e.m_array_pitch_y, 30, 1e-9);
    EXPECT_LT(e.m_array_cell[0], 1);
    EXPECT_LT(e.m_array_cell[1], 1);
    EXPECT_EQ(e.m_array_cols, 1);
    EXPECT_EQ(e.m_array_gap_col_even, 0);
    EXPECT_EQ(e.m_array_mirror_rows, 0);
    ASSERT_EQ(e.m_array_source.size(), 2u);
    EXPECT_EQ(e.m_array_source[0]->at(0).points[0].x, pl(0).points[0].x);
    EXPECT_EQ(e.m_mode_hint, "array copy mode 2: right click returns to select mode");

    // Changes made in the mode take no snapshot of their own.
    e.m_array_rows = 3;
    double cell_x = pl(0).points[0].x;
    e.m_pieces[0]->move(500, 0);
    ASSERT_EQ(e.set_edit_mode(0), 0);
    EXPECT_EQ(e.m_edit_mode, 0);
    EXPECT_EQ(e.m_array_rows, 1);
    EXPECT_EQ(e.m_array_pitch_x, 0);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.m_array_source.size(), 2u);  // kept until the next entry
    // One undo brings back the cell as the mode began with it, the next the drawing before.
    ASSERT_EQ(e.undo(), 0);
    EXPECT_EQ(pl(0).points[0].x, cell_x);
    ASSERT_EQ(e.undo(), 0);
    EXPECT_EQ(pl(0).points[0].x, 100);
}

TEST_F(DrawTools, HoverPickFirstHitInListOrder) {
    Cengine& e = theEngine;
    pick(3, 3, 3);
    EXPECT_EQ(e.hit_test(10, -10, 0), 0);  // empty drawing: the pick stays
    EXPECT_EQ(e.m_pick_piece, 3);

    add({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}});
    add({{50, 50, 0}, {100, 0, 0}});  // shares vertex (100, 0) with the first piece
    Cpiece& third = add({{300, 300, 0}, {310, 300, 0}});
    Cpline second_pl = make_pline({{300, 0, 0}, {300, 50, 0}});
    third.add_pline(second_pl, 1);

    struct Case {
        const char* name;
        double x, y;
        int kind;
        int hit, piece, pline, point;
    };
    const Case cases[] = {
        {"shared vertex: first piece", 102, 3, 0, 1, 0, 0, 1},
        {"segment end index", 50, 4, 1, 1, 0, 0, 1},
        {"second piece's middle", 75, 25, 1, 1, 1, 0, 1},
        {"second polyline of a piece", 303, 20, 1, 1, 2, 1, 1},
        {"tolerance 7.8 pixels", 300, 57, 0, 1, 2, 1, 1},
        {"just beyond it", 300, 59, 0, 0, -1, -1, -1},
        {"empty space", 200, 200, 0, 0, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pick(0, 0, 0);
        EXPECT_EQ(e.hit_test(static_cast<int>(c.x), static_cast<int>(-c.y), c.kind), c.hit);
        EXPECT_EQ(e.m_pick_piece, c.piece);
        EXPECT_EQ(e.m_pick_pline, c.pline);
        EXPECT_EQ(e.m_pick_point, c.point);
    }
    // A polyline moved by an edit is found where it now is, not where the pick last saw it;
    // after the undo, where it was again.
    e.end_edit(1);
    e.m_pieces[2]->move(-250, 0);
    EXPECT_EQ(e.hit_test(50, -300, 0), 1);
    EXPECT_EQ(e.m_pick_piece, 2);
    e.end_edit(1);
    ASSERT_EQ(e.undo(), 0);
    EXPECT_EQ(e.hit_test(50, -300, 0), 0);
    EXPECT_EQ(e.hit_test(300, -300, 0), 1);
}

// The box index answers exactly what a plain in-order scan answers, on a seeded drawing of
// overlapping short lines, a frame round everything and a line that is no number, at several
// zooms, for vertices and segments.
TEST_F(DrawTools, HoverPickMatchesPlainScan) {
    Cengine& e = theEngine;
    unsigned seed = 7;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000;
    };
    add({{-5, -5, 0}, {205, -5, 0}, {205, 205, 0}, {-5, 205, 0}, {-5, -5, 0}});
    for (int n = 0; n < 300; ++n) {
        double x = next() / 5.0, y = next() / 5.0;
        add({{x, y, 0}, {x + next() / 100.0, y + next() / 100.0, 0}, {x + next() / 50.0, y, 0}});
    }
    add({{NAN, 1, 0}, {2, 2, 0}});
    for (double scale : {0.2, 1.0, 5.0}) {
        e.m_view_scale = scale;
        for (int kind = 0; kind < 2; ++kind)
            for (int q = 0; q < 200; ++q) {
                double x = next() / 4.5 - 10, y = next() / 4.5 - 10;
                int sx = static_cast<int>(x * scale), sy = static_cast<int>(-y * scale);
                double mx, my;
                e.screen_to_model(sx, sy, mx, my);
                int want_i = -1, want_j = -1, want_k = -1;
                for (int i = 0; i < e.piece_count() && want_i < 0; ++i)
                    for (int j = 0; j < e.m_pieces[i]->count(); ++j) {
                        int k = e.m_pieces[i]->at(j).hit_test(mx, my, 7.8 / scale, kind);
                        if (k >= 0) {
                            want_i = i, want_j = j, want_k = k;
                            break;
                        }
                    }
                ASSERT_EQ(e.hit_test(sx, sy, kind), want_i >= 0 ? 1 : 0) << scale << " " << q;
                ASSERT_EQ(e.m_pick_piece, want_i);
                ASSERT_EQ(e.m_pick_pline, want_j);
                ASSERT_EQ(e.m_pick_point, want_k);
            }
    }
}

TEST_F(DrawTools, StalePickIsNoPick) {
    Cengine& e = theEngine;
    add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}});
    struct Case {
        int i, j, k, has;
    };
    const Case cases[] = {{0, 0, 3, 1}, {0, 0, 4, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}};
    for (const Case& c : cases) {
        pick(c.i, c.j, c.k);
        EXPECT_EQ(e.has_picked_vertex(), c.has) << c.i << c.j << c.k;
    }
    // A pick of the fourth vertex, then an undo to the three-vertex polyline: the change-point
    // tool does not snap to it and moves nothing.
    e.end_edit(1);
    e.reset_undo();
    e.m_pieces[0]->at(0).remove_points(3, 1);
    e.end_edit(1);
    e.m_pieces[0]->at(0).add_point(0, 10);
    e.end_edit(1);
    pick(0, 0, 3);
    ASSERT_EQ(e.undo(), 0);
    ASSERT_EQ(pl(0).count(), 3);
    EXPECT_EQ(e.has_picked_vertex(), 0);
    e.set_edit_mode(19);
    pick(0, 0, 3);
    EXPECT_EQ(click(0, 10), 0);
    EXPECT_EQ(e.m_click_count, 0);
}

TEST_F(DrawTools, MoveStartsAtThePickedVertex) {
    Cengine& e = theEngine;
    add({{10, 10, 0}, {20, 10, 0}}, 3, 1);
    add({{50, 50, 0}, {60, 50, 0}});
    struct Case {
        int mode;
        double dx, dy;
    };
    for (const Case& c : {Case{1, 3, 2}, Case{4, 3, 0}, Case{5, 0, 2}}) {
        SCOPED_TRACE(c.mode);
        e.m_pieces[0]->select(1);
        e.end_edit(1);
        e.set_edit_mode(c.mode);
        Cpt before = pl(0).points[0];
        pick(0, 0, 0);
        EXPECT_EQ(click(12, 11), 0);  // snaps to (10, 10)
        EXPECT_EQ(e.m_move_preview, 1);
        EXPECT_EQ(e.m_rubber_line, 1);
        EXPECT_EQ(e.m_rubber_from[0], before.x);
        unpick();
        EXPECT_EQ(click(before.x + 3, before.y + 2), 1);
        EXPECT_NEAR(pl(0).points[0].x, before.x + c.dx, 1e-9);
        EXPECT_NEAR(pl(0).points[0].y, before.y + c.dy, 1e-9);
        EXPECT_EQ(pl(1).points[0].x, 50);  // not selected
        EXPECT_EQ(e.m_click_count, 0);
        e.set_edit_mode(0);
    }
    // A move of less than 0.03: nothing changes and no snapshot is taken. A pick 0.02 away from
    // the click point gives that move.
    e.m_pieces[0]->select(1);
    e.end_edit(1);
    e.m_pieces[1]->at(0).points[0].x = 0.02;
    e.m_pieces[1]->at(0).box_dirty = 1;
    e.set_edit_mode(1);
    int undo_before = e.m_undo_count;
    Cpt before = pl(0).points[0];
    pick(1, 0, 0);
    click(0, 50);
    unpick();
    click(0, 50);
    EXPECT_EQ(pl(0).points[0].x, before.x);
    EXPECT_EQ(e.m_undo_count, undo_before);
}

// Copy mode takes its offset from two clicks as the move does; the copies land in a new piece
// at the end and the source stays where it was.
TEST_F(DrawTools, CopyByTwoClicks) {
    Cengine& e = theEngine;
    add({{10, 10, 0}, {20, 10, 0}}, 3, 1);
    add({{50, 50, 0}, {60, 50, 0}});
    e.end_edit(1);
    e.set_edit_mode(13);
    pick(0, 0, 0);
    EXPECT_EQ(click(12, 11), 0);  // snaps to (10, 10)
    EXPECT_EQ(e.m_rubber_line, 1);
    unpick();
    EXPECT_EQ(click(15, 30), 1);
    ASSERT_EQ(e.piece_count(), 3);
    EXPECT_EQ(pl(0).points[0].x, 10);
    EXPECT_EQ(pl(0).points[0].y, 10);
    EXPECT_EQ(pl(2).points[0].x, 15);
    EXPECT_EQ(pl(2).points[0].y, 30);
    EXPECT_EQ(pl(2).points[1].x, 25);
    EXPECT_EQ(pl(2).sp, 3);
    EXPECT_EQ(e.m_click_count, 0);
    EXPECT_EQ(e.count_selected_plines(0), 0);  // the tool clears the selection when done
    e.set_edit_mode(0);
}

TEST_F(DrawTools, LinePens) {
    Cengine& e = theEngine;
    add({{0, 0, 0}, {10, 0, 0}}, 3);
    add({{0, 40, 0}, {10, 40, 0}}, 0);
    struct Case {
        const char* name;
        int first_pick, second_pick;  // piece whose vertex 1 is picked, -1 none
        int pen;
    };
    const Case cases[] = {
        {"both on empty space", -1, -1, 6},
        {"second snapped to pen 3", -1, 0, 3},
        {"first snapped to pen 3", 0, -1, 3},
        {"second on pen 0 falls back to the first", 0, 1, 3},
        {"only pen 0", 1, -1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.set_edit_mode(6);
        int n = e.piece_count();
        if (c.first_pick >= 0) pick(c.first_pick, 0, 1); else unpick();
        EXPECT_EQ(click(100, 100), 0);
        if (c.second_pick >= 0) pick(c.second_pick, 0, 1); else unpick();
        EXPECT_EQ(click(200, 150), 1);
        ASSERT_EQ(e.piece_count(), n + 1);
        EXPECT_EQ(pl(n).sp, c.pen);
        Cpt a = pl(n).points[0], b = pl(n).points[1];
        EXPECT_EQ(a.x, c.first_pick >= 0 ? 10 : 100);
        EXPECT_EQ(b.x, c.second_pick >= 0 ? 10 : 200);
        EXPECT_EQ(e.m_pending_edit, 0);
        e.set_edit_mode(0);
    }
}

TEST_F(DrawTools, AxisLineDirections) {
    Cengine& e = theEngine;
    struct Case {
        double dx, dy;
        double ex, ey;
    };
    const Case cases[] = {
        {10, 10, 100, 0},    // exactly 45 degrees: right
        {-10, 10, 0, 100},   // exactly 135 degrees: up
        {-10, -10, 0, -100}, // -135: down
        {10, -10, 100, 0},   // -45: right
        {-10, 0, -100, 0},   // 180: left
        {0, -10, 0, -100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy));
        e.set_edit_mode(22);
        unpick();
        click(500, 500);
        click(500 + c.dx, 500 + c.dy);
        const Cpline& l = pl(e.piece_count() - 1);
        EXPECT_EQ(l.points[0].x, 500);
        EXPECT_EQ(l.points[0].y, 500);
        EXPECT_NEAR(l.points[1].x, 500 + c.ex, 1e-9);
        EXPECT_NEAR(l.points[1].y, 500 + c.ey, 1e-9);
        EXPECT_EQ(l.sp, 6);
        e.set_edit_mode(0);
    }
}

TEST_F(DrawTools, HalfCircleMeasureChangePointRotate) {
    Cengine& e = theEngine;
    add({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 4, 1);
    // Half circle from (20, 0) to (40, 0): pen 6 when nothing is picked.
    e.set_edit_mode(15);
    unpick();
    EXPECT_EQ(click(20, 0), 0);
    EXPECT_EQ(click(40, 0), 1);
    ASSERT_EQ(e.piece_count(), 2);
    EXPECT_EQ(pl(1).sp, 6);
    e.m_pieces[1]->at(0).calc_box(1);
    EXPECT_NEAR(std::max(std::fabs(pl(1).max_y), std::fabs(pl(1).min_y)), 10, 0.05);

    // Measure: the rectangle between the two clicks, nothing changed.
    e.set_edit_mode(12);
    EXPECT_EQ(click(1, 2), 0);
    EXPECT_EQ(e.m_rubber_line, 1);
    EXPECT_EQ(click(31, 42), 1);
    EXPECT_EQ(e.m_rubber_rect, 1);
    EXPECT_EQ(e.m_rubber_from[0], 1);
    EXPECT_EQ(e.m_rubber_to[1], 42);
    EXPECT_EQ(e.piece_count(), 2);

    // Change point: a first click without a pick is ignored; then vertex 2 goes to (15, 12).
    e.set_edit_mode(19);
    unpick();
    EXPECT_EQ(click(10, 10), 0);
    EXPECT_EQ(e.m_click_count, 0);
    pick(0, 0, 2);
    EXPECT_EQ(click(10, 10), 0);
    unpick();
    EXPECT_EQ(click(15, 12), 1);
    EXPECT_EQ(pl(0).points[2].x, 15);
    EXPECT_EQ(pl(0).points[2].y, 12);
    EXPECT_EQ(e.m_pending_edit, 0);
    ASSERT_EQ(e.undo(), 0);
    EXPECT_EQ(pl(0).points[2].x, 10);

    // Three-point rotation of the selected square by a quarter turn about (0, 0).
    e.m_pieces[0]->select(1);
    e.end_edit(1);
    e.set_edit_mode(27);
    unpick();
    EXPECT_EQ(click(0, 0), 0);
    EXPECT_EQ(click(10, 0), 0);
    EXPECT_EQ(e.m_rotate_preview, 1);
    EXPECT_EQ(click(0, 10), 1);
    EXPECT_NEAR(pl(0).points[1].x, 0, 1e-9);
    EXPECT_NEAR(pl(0).points[1].y, 10, 1e-9);
}

TEST_F(DrawTools, PolylineToolsAndMachineHead) {
    Cengine& e = theEngine;
    e.set_edit_mode(29);
    unpick();
    EXPECT_EQ(click(0, 0), 0);
    EXPECT_EQ(e.piece_count(), 0);
    EXPECT_EQ(click(10, 0), 0);
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_EQ(pl(0).sp, 6);
    EXPECT_EQ(click(10, 10), 0);
    EXPECT_EQ(pl(0).count(), 3);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.m_rubber_from[1], 10);
    e.set_edit_mode(0);
    EXPECT_EQ(pl(0).count(), 3);  // the click polyline stays open

    // The machine head, less the head's origin offset.
    e.m_origin_offset[0] = 5, e.m_origin_offset[1] = 5;
    e.set_edit_mode(80);
    struct Step {
        double hx, hy;
        int pieces, points;  // after the call: pieces in the drawing, points of the new polyline
    };
    const Step steps[] = {
        {105, 105, 1, 0},   // start
        {105.5, 105, 1, 0}, // the key pressed again without a real move: nothing
        {205, 105, 2, 2},
        {205, 105, 2, 2},   // again nothing
        {205, 155, 2, 3},
    };
    for (const Step& s : steps) {
        e.m_head_pos[0] = s.hx, e.m_head_pos[1] = s.hy;
        EXPECT_EQ(e.on_draw_click(0, 0), 0);
        ASSERT_EQ(e.piece_count(), s.pieces);
        if (s.points) {
            EXPECT_EQ(pl(1).count(), s.points);
        }
    }
    EXPECT_EQ(pl(1).points[0].x, 100);
    EXPECT_EQ(pl(1).points[2].y, 150);
    // Leaving the mode closes the polyline of more than two points.
    e.set_edit_mode(0);
    ASSERT_EQ(pl(1).count(), 4);
    EXPECT_EQ(pl(1).points[3].x, 100);
    EXPECT_EQ(pl(1).points[3].y, 100);
}

}  // namespace
