// The engine's painting into a QImage: pen colours at the transformed positions, arcs as
// chord chains, selection, fills, numbers and size texts, pen-up moves, the send-list
// preview, tool marks, and coordinates that would overflow an int.
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "engine_fixture.h"
#include "engine/paint.h"
#include "geometry/path_group.h"
#include "geometry/pline.h"
#include "paint_fixture.h"

namespace {

class PaintTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        paint_app();
        Cengine& e = theEngine;
        e.m_antialias = 0;
        e.m_show_penup = 0;
        e.m_show_sequence = 0;
        e.m_show_piece_rect = 0;
        e.m_show_start = 0;
        e.m_show_nodes = 0;
        e.m_show_inner_sequence = 0;
        e.m_fill_closed_outer = 0;
        e.m_edit_mode = 0;
        e.m_size_decimals = 0;
        e.m_size_text_size = 160;
        e.m_center_sequence = 1;
        e.m_send_lists_ready = 0;
        e.m_sel_color_index = 0;
        e.m_inner_number_mode = 0;
        const Csettings defaults;  // a fill turns pen 0 grey for the rest of the process
        std::copy(std::begin(defaults.m_pen_colors), std::end(defaults.m_pen_colors), e.m_pen_colors);
        std::copy(std::begin(defaults.m_sel_pen_colors), std::end(defaults.m_sel_pen_colors), e.m_sel_pen_colors);
        set_view(400, 300);
    }
    static void add(Cpline pl, int selected = 0) {
        pl.selected = selected;
        Cpiece p(pl);
        p.selected = selected;
        theEngine.add_piece(p);
        theEngine.end_edit(1);
    }
    static QImage paint() {
        QImage img = black_image(theEngine.m_view_width, theEngine.m_view_height);
        theEngine.update_extents(1);
        QPainter dc(&img);
        theEngine.paint_pieces(dc);
        return img;
    }
};

QColor table_colour(int sp, int selected) {
    return vorn::to_qcolor(selected ? theEngine.m_sel_pen_colors[sp] : theEngine.m_pen_colors[sp]);
}

TEST_F(PaintTest, EveryPenInItsColourAtTheTransformedPosition) {
    // Pen k at model y = 20 + 20 k, drawn over x 50..350; the view maps y to 300 - y.
    for (int sel = 0; sel <= 1; ++sel) {
        SCOPED_TRACE(sel ? "selected" : "unselected");
        theEngine.new_document(nullptr);
        for (int k = 0; k < 12; ++k) add(make_pline({{50, 20.0 + 20 * k}, {350, 20.0 + 20 * k}}, k), sel);
        QImage img = paint();
        for (int k = 0; k < 12; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(pixel(img, 200, 300 - (20 + 20 * k)), table_colour(k, sel));
            EXPECT_EQ(pixel(img, 200, 300 - (30 + 20 * k)), QColor(Qt::black));  // between the lines
            EXPECT_EQ(pixel(img, 30, 300 - (20 + 20 * k)), QColor(Qt::black));   // before the start
        }
        // A selected line is drawn wider (3 px) than an unselected one (1 px).
        int wide = count_colour(img, QRect(200, 300 - 20 - 5, 1, 11), table_colour(0, sel));
        EXPECT_EQ(wide, sel ? 3 : 1);
    }
}

TEST_F(PaintTest, PensOutsideTheTablesDrawInTheFallbackGrey) {
    // Pens come from files as any int; the 20-entry tables are never read past their end.
    add(make_pline({{50, 100}, {350, 100}}, 57));
    add(make_pline({{50, 150}, {350, 150}}, -3));
    QImage img = paint();
    EXPECT_EQ(pixel(img, 200, 200), QColor(128, 128, 128));
    EXPECT_EQ(pixel(img, 200, 150), QColor(128, 128, 128));
}

TEST_F(PaintTest, FinishedSelectionTakesTheChosenColour) {
    theEngine.m_send_lists_ready = 1;
    theEngine.m_sel_color_index = 5;
    add(make_pline({{50, 100}, {350, 100}}, 1), 1);
    QImage img = paint();
    EXPECT_EQ(pixel(img, 200, 200), table_colour(5, 1));
    EXPECT_EQ(count_colour(img, QRect(200, 190, 1, 21), table_colour(5, 1)), 2);  // width 2
}

TEST_F(PaintTest, ArcIsAChordChainFineForTheZoom) {
    // A half circle of radius 100 about (200, 50), from (300, 50) counter-clockwise to (100, 50).
    add(make_pline({{300, 50}, {100, 50, 1.0}}, 4));
    QImage img = paint();
    const QColor c = table_colour(4, 0);
    for (int deg = 5; deg < 180; deg += 10) {
        SCOPED_TRACE(deg);
        double a = deg * M_PI / 180;
        int x = int(200 + 100 * std::cos(a)), y = int(300 - (50 + 100 * std::sin(a)));
        // Chords of about 3 pixels stay within a pixel of the true circle.
        EXPECT_GT(count_colour(img, QRect(x - 1, y - 1, 3, 3), c), 0);
    }
    EXPECT_EQ(count_colour(img, QRect(150, 200, 100, 40), c), 0);  // nothing inside the arc
    // Zoomed far out the arc is still two chords: it reaches its top at the middle.
    set_view(400, 300, 0.02);
    QImage small = paint();
    EXPECT_GT(count_colour(small, small.rect(), c), 0);
}

TEST_F(PaintTest, FillColoursTheInsideAndTurnsPenZeroGrey) {
    theEngine.m_fill_closed_outer = 1;
    add(make_pline({{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}}, 0));
    QImage img = paint();
    EXPECT_EQ(pixel(img, 200, 150), vorn::to_qcolor(theEngine.m_fill_colors[21]));
    EXPECT_EQ(pixel(img, 200, 200), QColor(170, 170, 170));  // the outline, pen 0 after a fill
    EXPECT_EQ(pixel(img, 50, 150), QColor(Qt::black));
    // Off: nothing filled.
    theEngine.m_fill_closed_outer = 0;
    QImage plain = paint();
    EXPECT_EQ(pixel(plain, 200, 150), QColor(Qt::black));
}

TEST_F(PaintTest, OutlineFirstPieceIsBolderWhenNotFilled) {
    Cpiece p(make_pline({{100, 100}, {300, 100}, {300, 200}, {100, 200}, {100, 100}}, 1));
    Cpline inner = make_pline({{150, 150}, {250, 150}}, 2);
    p.add_pline(inner, 1);
    p.outer_first = 1;
    theEngine.add_piece(p);
    theEngine.end_edit(1);
    QImage img = paint();
    EXPECT_EQ(count_colour(img, QRect(200, 190, 1, 21), table_colour(1, 0)), 2);  // extra 1
    EXPECT_EQ(count_colour(img, QRect(200, 140, 1, 21), table_colour(2, 0)), 1);
}

TEST_F(PaintTest, PenUpMovesDrawnOrSkippedByTheirPixelLength) {
    Cengine& e = theEngine;
    e.m_show_penup = 1;
    auto dotted = [](const QImage& img, QRect r) { return count_colour(img, r, QColor(65, 65, 65)); };
    // Piece 1 ends at (100, 100); piece 2 starts at (300, 100): a 200-pixel jump is drawn.
    add(make_pline({{50, 100}, {100, 100}}, 1));
    add(make_pline({{300, 100}, {350, 100}}, 1));
    QImage img = paint();
    EXPECT_GT(dotted(img, QRect(120, 195, 160, 10)), 20);
    // Consecutive starts 8 pixels apart or closer are not joined, however far the end of the
    // first lies from the second start (here 3 + 2 pixels apart; the end is 47 px away).
    e.new_document(nullptr);
    add(make_pline({{50, 100}, {100, 100}}, 1));
    add(make_pline({{53, 102}, {100, 140}}, 1));
    QImage near = paint();
    EXPECT_EQ(dotted(near, QRect(55, 190, 44, 15)), 0);
    // One more pixel apart (9): joined.
    e.new_document(nullptr);
    add(make_pline({{50, 100}, {100, 100}}, 1));
    add(make_pline({{56, 103}, {100, 140}}, 1));
    EXPECT_GT(dotted(paint(), QRect(58, 190, 40, 15)), 5);
    // Switched off: no pen-up lines at all.
    e.new_document(nullptr);
    e.m_show_penup = 0;
    add(make_pline({{50, 100}, {100, 100}}, 1));
    add(make_pline({{300, 100}, {350, 100}}, 1));
    EXPECT_EQ(dotted(paint(), QRect(0, 0, 400, 300)), 0);
}

TEST_F(PaintTest, EmptyPolylineEndsOnlyThePenUpPainting) {
    Cengine& e = theEngine;
    e.m_show_penup = 1;
    add(make_pline({{50, 100}, {100, 100}}, 1));
    auto broken = std::make_unique<Cpiece>();
    broken->plines.push_back(std::make_unique<Cpline>());  // as a damaged file may leave it
    e.m_pieces.push_back(std::move(broken));
    add(make_pline({{300, 100}, {350, 100}}, 3));
    QImage img = paint();
    EXPECT_EQ(count_colour(img, QRect(110, 195, 180, 10), QColor(65, 65, 65)), 0);
    EXPECT_EQ(pixel(img, 320, 200), table_colour(3, 0));  // the drawing after it is painted
}

TEST_F(PaintTest, PieceNumbersLargerWhenWhollySelected) {
    Cengine& e = theEngine;
    e.m_show_sequence = 1;
    add(make_pline({{50, 100}, {150, 100}, {150, 200}, {50, 200}, {50, 100}}, 1), 0);
    add(make_pline({{250, 100}, {350, 100}, {350, 200}, {250, 200}, {250, 100}}, 1), 1);
    QImage img = paint();
    const QColor c(250, 180, 120);
    // Numbers sit at the box centres, their top-left 9 px left of and 11 px above it.
    QRect a = colour_box(img, QRect(80, 120, 60, 60), c), b = colour_box(img, QRect(280, 120, 60, 60), c);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_GE(a.left(), 100 - 9);
    EXPECT_GE(a.top(), 150 - 11);
    EXPECT_GT(b.height(), a.height());  // font B (20 pt) against font A (16 pt)
    img.save(QString::fromStdString(paint_out("numbers.png")));
}

TEST_F(PaintTest, SizeTextOfClosedPiecesOnly) {
    Cengine& e = theEngine;
    e.m_show_piece_rect = 1;
    e.m_size_text_size = 100;
    add(make_pline({{50, 50}, {150, 50}, {150, 100.96}, {50, 100.96}, {50, 50}}, 1));  // 100 x 50.96
    add(make_pline({{250, 50}, {350, 50}, {350, 100}}, 1));                            // open
    const QColor c(250, 80, 180);
    QFontMetrics fm(vorn::point_font("Courier New", 100, 300));
    for (int decimals = 0; decimals <= 1; ++decimals) {
        SCOPED_TRACE(decimals);
        e.m_size_decimals = decimals;
        QImage img = paint();
        QRect box = colour_box(img, QRect(0, 0, 230, 300), c);
        ASSERT_FALSE(box.isEmpty());
        EXPECT_NEAR(box.left(), 52, 2);  // at the box's left edge + 2
        // "100*51" or "(100.0,51.0)": the text's width tells which was written.
        int want = fm.horizontalAdvance(decimals ? "(100.0,51.0)" : "100*51");
        EXPECT_NEAR(box.width(), want, fm.averageCharWidth());
        EXPECT_EQ(count_colour(img, QRect(230, 0, 170, 300), c), 0);  // the open piece has none
    }
}

TEST_F(PaintTest, InnerNumbersCountInCuttingOrder) {
    Cengine& e = theEngine;
    e.m_show_inner_sequence = 1;
    Cpiece p(make_pline({{50, 50}, {150, 50}}, 1));
    Cpline second = make_pline({{250, 50}, {350, 50}}, 1);
    p.add_pline(second, 1);
    theEngine.add_piece(p);
    theEngine.end_edit(1);
    const QColor c(100, 160, 250);
    QImage img = paint();
    // Mode 0: the polyline cut first (the last) is 1, so the first polyline carries 2.
    QRect first = colour_box(img, QRect(45, 245, 40, 40), c), last = colour_box(img, QRect(245, 245, 40, 40), c);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(last.isEmpty());
    e.m_inner_number_mode = 2;  // numbered in list order: the first is 1
    QImage listed = paint();
    QRect first2 = colour_box(listed, QRect(45, 245, 40, 40), c);
    EXPECT_NE(count_tint(img, first, c), count_tint(listed, first2, c));  // "2" against "1"
    e.m_inner_number_mode = 0;
}

TEST_F(PaintTest, StartMarksAndVertexMarks) {
    Cengine& e = theEngine;
    add(make_pline({{100, 100}, {300, 100}, {300, 200}}, 1));
    const QColor arrow(255, 160, 250), node(250, 120, 120);
    QImage none = paint();
    EXPECT_EQ(count_colour(none, none.rect(), arrow), 0);
    e.m_show_start = 1;
    QImage start = paint();
    // The arrow opens backwards from the start: its strokes lie left of vertex 0.
    EXPECT_GT(count_colour(start, QRect(85, 190, 15, 20), arrow), 3);
    EXPECT_EQ(count_colour(start, QRect(101, 190, 15, 20), arrow), 0);
    e.m_show_start = 0;
    e.m_show_nodes = 1;
    QImage nodes = paint();
    EXPECT_GT(count_colour(nodes, QRect(280, 190, 20, 20), node), 3);  // at vertex 1
    EXPECT_GT(count_colour(nodes, QRect(290, 100, 20, 20), node), 3);  // at vertex 2
}

TEST_F(PaintTest, PickedVertexSquareCrossOrPlus) {
    Cengine& e = theEngine;
    add(make_pline({{100, 100}, {200, 100}, {300, 100}}, 1));
    e.m_pick_piece = 0;
    e.m_pick_pline = 0;
    e.m_pick_mark = 1;
    const QColor grey(190, 190, 190);
    e.m_pick_point = 0;  // an end: the diagonals
    QImage end = paint();
    EXPECT_EQ(pixel(end, 100 - 6, 200 - 6), grey);
    EXPECT_EQ(pixel(end, 100 + 3, 200 - 3), grey);
    e.m_pick_point = 1;  // a middle vertex: a plus
    QImage mid = paint();
    EXPECT_EQ(pixel(mid, 200, 200 - 4), grey);
    EXPECT_NE(pixel(mid, 200 + 3, 200 - 3), grey);
    e.m_pick_point = 7;  // out of range: nothing, no fault
    QImage bad = paint();
    EXPECT_EQ(count_colour(bad, bad.rect(), grey), 0);
    e.reset_draw_state();
}

TEST_F(PaintTest, RubberBandsAndModeHint) {
    Cengine& e = theEngine;
    e.m_rubber_rect = 1;
    e.m_rubber_from[0] = 100, e.m_rubber_from[1] = 100;
    e.m_rubber_to[0] = 200, e.m_rubber_to[1] = 150;
    QImage img = paint();
    const QColor grey(190, 190, 190);
    EXPECT_EQ(pixel(img, 150, 200), grey);  // bottom edge
    EXPECT_EQ(pixel(img, 100, 175), grey);  // left edge
    EXPECT_EQ(pixel(img, 150, 175), grey);  // the diagonal passes the centre
    e.m_rubber_rect = 0;
    e.m_mode_hint = "hint";
    const QColor hint(250, 150, 200);
    EXPECT_EQ(count_colour(paint(), QRect(230, 0, 170, 40), hint), 0);  // mode 0: no hint
    e.m_edit_mode = 6;
    EXPECT_GT(count_colour(paint(), QRect(230, 0, 170, 40), hint), 5);
    e.m_edit_mode = 0;
    e.m_mode_hint.clear();
}

TEST_F(PaintTest, SendListPreviewShiftsHeadOneOnly) {
    Cengine& e = theEngine;
    add(make_pline({{50, 100}, {150, 100}}, 1));
    add(make_pline({{50, 200}, {150, 200}}, 3));
    e.m_head_lists[0] = {&e.m_pieces[0]->at(0)};
    e.m_head_lists[2] = {&e.m_pieces[1]->at(0)};
    e.m_beams = 2;
    e.m_send_lists_ready = 1;
    e.m_laser_point[0] = 100;
    e.m_laser_point[1] = 20;
    QImage img = black_image(400, 300);
    {
        QPainter dc(&img);
        e.paint_send_lists(dc);
    }
    EXPECT_EQ(pixel(img, 200, 300 - 120), table_colour(1, 0));  // head 1 moved by (100, 20)
    EXPECT_EQ(pixel(img, 100, 300 - 100), QColor(Qt::black));
    EXPECT_EQ(pixel(img, 100, 300 - 200), table_colour(3, 0));  // head 2 in place
    e.m_beams = 0;
    e.m_send_lists_ready = 0;
    e.m_laser_point[0] = e.m_laser_point[1] = 0;
    e.drop_head_lists();
}

TEST_F(PaintTest, HugeCoordinatesAndZoomNeverOverflow) {
    Cengine& e = theEngine;
    EXPECT_EQ(e.screen_x(1e300), Cengine::kScreenLimit);
    EXPECT_EQ(e.screen_x(-1e300), -Cengine::kScreenLimit);
    EXPECT_EQ(e.screen_y(std::numeric_limits<double>::quiet_NaN()), -Cengine::kScreenLimit);
    EXPECT_EQ(e.screen_x(10.7), 10);  // truncation toward zero
    EXPECT_EQ(e.screen_x(-10.7), -10);
    add(make_pline({{-1e12, 5}, {1e12, 5}, {0, 4e11, 0.5}}, 1));
    set_view(400, 300, Cengine::kMaxViewScale);
    e.m_edit_mode = 6;  // drawn even off screen
    QImage img = paint();
    EXPECT_EQ(img.width(), 400);
    e.m_edit_mode = 0;
}

TEST_F(PaintTest, SceneMatchesGolden) {
    Cengine& e = theEngine;
    e.m_show_penup = 1;
    e.m_show_start = 1;
    add(make_pline({{40, 40}, {160, 40}, {160, 140}, {40, 140}, {40, 40}}, 1));
    add(make_pline({{200, 40}, {360, 40}, {360, 120, 0.6}, {200, 120}, {200, 40}}, 4), 1);
    Cpiece p(make_pline({{60, 180}, {340, 180}, {340, 280}, {60, 280}, {60, 180}}, 2));
    Cpline slit = make_pline({{100, 230}, {300, 230}}, 5);
    p.add_pline(slit, 1);
    Cpline hole = make_pline({{150, 200}, {170, 200}, {170, 220}, {150, 220}, {150, 200}}, 6);
    p.add_pline(hole, 1);
    e.add_piece(p);
    e.end_edit(1);
    e.m_antialias = 1;
    QImage img = paint();
    img.save(QString::fromStdString(paint_out("drawing_scene.png")));
    expect_golden(img, "drawing_scene.png", {});
}

}  // namespace
