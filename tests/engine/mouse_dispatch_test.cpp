// The view's mouse and keys without a window: each edit mode's press, release and move, the
// wheel and the right button, the keyboard rows and jogging, driven by client pixels through
// a view of one pixel per millimetre whose model y = 400 - pixel y.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "command_fixture.h"
#include "commands/params.h"
#include "commands/mouse_dispatch.h"
#include "flows/flow_table.h"
#include "geometry/remark.h"
#include "loopback.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/own_texts.h"
#include "platform/ticks.h"

namespace {

using vorn::ClientPoint;
using vorn::MouseDispatch;

constexpr int kTop = 400;

// Converts a model point to the client pixel that shows it, flipping y and rounding to whole
// pixels. For example px(50, 0) is client (50, 400) and px(-10, 110) is (-10, 290). Fractions do
// not survive: px(0.5, 0.4) becomes (1, 400), which reads back as model (1, 0).
ClientPoint px(double x, double y) {
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(kTop - y))};
}

class Mouse : public CommandTest<> {
protected:
    // The engine is a global that outlives each test, so everything the mouse and key code
    // branches on is put into a known state here. The scale of 1 and the y offset of -kTop give
    // the one pixel per millimetre mapping that px() relies on; changing either without px() would
    // shift every click in the tests.
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_view_scale = 1;
        e.m_view_org_x = e.m_view_org_y = e.m_view_off_x = 0;
        e.m_view_off_y = -kTop;
        e.m_drag_move = e.m_add_select = e.m_sync_cursor = e.m_special_mode = 0;
        e.m_inside_click_select = 1;
        e.m_param_prompt = 1;
        e.m_conti_cutting = 0;
        e.m_edit_mode = 0;
        e.m_flow_recording = 0;
        // Emptied so that last_flow_code() gives 0 until the test itself records something.
        e.m_flows[0].rows = 0;
    }
    // The edit mode goes back to 0 before the base class tears down, since the engine is shared
    // and a mode left on would otherwise still be active afterwards.
    void TearDown() override {
        theEngine.set_edit_mode(0);
        CommandTest::TearDown();
    }
    // Sends the full sequence of a real click: a hover move with no button, the press with the
    // left flag, then the release without it, all on one pixel. The hover also matters for second
    // clicks, because a move or rotate preview follows the pointer before the press arrives.
    void click(ClientPoint p, int flags = 0) {
        m.OnMouseMove(flags, p);
        m.OnLButtonDown(vorn::kLeft | flags, p);
        m.OnLButtonUp(flags, p);
    }
    // Press at a, one single jump to b with the button held, then release. There are no
    // intermediate moves, so any pixel threshold is compared with the whole distance at once.
    void drag(ClientPoint a, ClientPoint b, int flags = 0) {
        m.OnMouseMove(flags, a);
        m.OnLButtonDown(vorn::kLeft | flags, a);
        m.OnMouseMove(vorn::kLeft | flags, b);
        m.OnLButtonUp(flags, b);
    }
    // An ASSERT inside a helper returns only from the helper, so a refused mode marks the test as
    // failed but the lines after the call still run.
    void mode(int n) { ASSERT_EQ(theEngine.set_edit_mode(n), 0); }
    // Polyline j of piece i in the engine's current order. The reference must not be kept across
    // an edit that may replace or reorder pieces, which is why the tests call it afresh for each
    // check.
    static Cpline& pl(int i, int j = 0) { return theEngine.m_pieces[i]->at(j); }
    static int selected(int i) { return theEngine.m_pieces[i]->all_plines_selected(); }
    // The text of the latest message box, or an empty string when none was shown. Tests that share
    // one sink across several steps clear sink.shown first, so that an older message cannot
    // satisfy the check.
    std::string shown() const { return sink.shown.empty() ? "" : sink.shown.back().text; }
    // The code of the last row recorded in flow 0, or 0 when the flow is empty.
    static int last_flow_code() {
        const flow_table& f = theEngine.m_flows[0];
        return f.rows > 0 ? f.code[f.rows - 1] : 0;
    }
    // gtest builds a new fixture for each test, so band, drag and jog state starts fresh there.
    // Within one test the same dispatcher serves every row of a table, so each row also depends on
    // the previous one having released its state properly.
    MouseDispatch m{&doc};
};

// Two 100 mm squares side by side: piece 0 at (0, 0), piece 1 at (200, 0).
void two_squares() {
    add_rect(0, 0, 100, 100, 1);
    add_rect(200, 0, 300, 100, 2);
}

TEST_F(Mouse, PressAndReleaseOnOnePixelSelectsWhatIsUnder) {
    struct Case {
        const char* name;
        int add_select, flags;
        // Piece 0 is selected beforehand and the click lands on piece 1. A 1 means piece 0 must
        // still be selected afterwards, a 0 that the click replaced the selection.
        int first_kept;
    } cases[] = {
        {"replace", 0, 0, 0},
        {"add select", 1, 0, 1},
        {"shift keeps", 0, vorn::kShift, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        two_squares();
        theEngine.m_add_select = c.add_select;
        theEngine.m_pieces[0]->select(1);
        click(px(200, 50), c.flags);
        EXPECT_EQ(selected(1), 1);
        EXPECT_EQ(selected(0), c.first_kept);
        // The release has to clear the press point, the band and the cursor clipping, otherwise
        // the next press would begin in the middle of an old drag.
        EXPECT_TRUE(m.m_drag_start == ClientPoint{});
        EXPECT_FALSE(m.m_band);
        EXPECT_FALSE(m.m_clipped);
    }
}

TEST_F(Mouse, BandSelectsAndShowsWhileDragging) {
    two_squares();
    // The band runs from (-10, 110) to (150, -10). It encloses the first square completely and
    // ends 50 mm short of the second one at x = 200, so exactly one piece may be selected.
    m.OnLButtonDown(vorn::kLeft, px(-10, 110));
    EXPECT_TRUE(m.m_clipped);
    // Read after the press, so that only redraws caused by the move are compared.
    const int redraws = op.redraws;
    m.OnMouseMove(vorn::kLeft, px(150, -10));
    EXPECT_TRUE(m.m_band);
    EXPECT_TRUE(m.m_drag_end == px(150, -10));
    EXPECT_EQ(op.redraws, redraws) << "a band move repaints no drawing";
    m.OnLButtonUp(0, px(150, -10));
    EXPECT_FALSE(m.m_band);
    EXPECT_EQ(selected(0), 1);
    EXPECT_EQ(selected(1), 0);
}

TEST_F(Mouse, DragMoveNeedsFivePixelsAndStartsJustOutsideTheBox) {
    struct Case {
        const char* name;
        ClientPoint from;
        int dx;
        // The x of the square's first point after the release; it starts at 0, so this is also the
        // distance moved. At one pixel per millimetre a drag of 5 pixels moves by 5, while 4
        // pixels count as no drag at all. A press 5 pixels outside the right edge at x = 100 still
        // grabs the piece, and one 8 pixels outside does not.
        double moved;
    } cases[] = {
        {"inside, 4 px", px(50, 50), 4, 0},
        {"inside, 5 px", px(50, 50), 5, 5},
        {"5 px outside the box", px(105, 50), 5, 5},
        {"8 px outside the box", px(108, 50), 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        add_rect(0, 0, 100, 100);
        theEngine.m_drag_move = 1;
        theEngine.m_pieces[0]->select(1);
        m.OnLButtonDown(vorn::kLeft, c.from);
        // The offset is added to client x directly; y stays the same, so the drag is purely
        // horizontal.
        const ClientPoint to{c.from.x + c.dx, c.from.y};
        m.OnMouseMove(vorn::kLeft, to);
        m.OnLButtonUp(0, to);
        EXPECT_DOUBLE_EQ(pl(0).points[0].x, c.moved);
        EXPECT_EQ(theEngine.m_move_preview, 0) << "no preview left behind";
        EXPECT_EQ(m.m_drag_moving, 0);
    }
}

TEST_F(Mouse, DragMovePreviewFollowsBeyondThreePixels) {
    add_rect(0, 0, 100, 100);
    theEngine.m_drag_move = 1;
    theEngine.m_pieces[0]->select(1);
    m.OnLButtonDown(vorn::kLeft, px(50, 50));
    // The preview is switched on by the press itself, before any movement. Its offset then stays 0
    // for the 3 pixel move to (53, 50) and jumps to the full distance from the press point, (70 -
    // 50, 40 - 50) = (20, -10), so the first pixels are not lost.
    EXPECT_EQ(theEngine.m_move_preview, 1);
    m.OnMouseMove(vorn::kLeft, px(53, 50));
    EXPECT_DOUBLE_EQ(theEngine.m_move_offset[0], 0);
    m.OnMouseMove(vorn::kLeft, px(70, 40));
    EXPECT_DOUBLE_EQ(theEngine.m_move_offset[0], 20);
    EXPECT_DOUBLE_EQ(theEngine.m_move_offset[1], -10);
    EXPECT_FALSE(m.m_band);
}

TEST_F(Mouse, TwoClickMoveXYAndCopy) {
    struct Case {
        int mode;
        double dx, dy;
        // Pieces in the drawing after the second click. Modes 1, 4 and 5 move the one square,
        // freely, along x only and along y only; mode 13 leaves it in place and adds a moved copy,
        // hence 2.
        int pieces;
    } cases[] = {{1, 30, 20, 1}, {4, 30, 0, 1}, {5, 0, 20, 1}, {13, 30, 20, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        theEngine.new_document(nullptr);
        theEngine.set_edit_mode(0);
        add_rect(0, 0, 100, 100);
        // Selected before the mode is entered, because a move mode with nothing selected starts a
        // band instead of taking a base point.
        theEngine.m_pieces[0]->select(1);
        mode(c.mode);
        click(px(0, 0));
        EXPECT_EQ(theEngine.m_move_preview, 1);
        // A hover between the two clicks, with no button held. From the base point (0, 0) to (10,
        // 5) the preview shows both parts in modes 1 and 13, but mode 4 keeps y at 0 and mode 5
        // keeps x at 0.
        m.OnMouseMove(0, px(10, 5));
        EXPECT_DOUBLE_EQ(theEngine.m_move_offset[0], c.mode == 5 ? 0 : 10);
        EXPECT_DOUBLE_EQ(theEngine.m_move_offset[1], c.mode == 4 ? 0 : 5);
        click(px(30, 20));
        ASSERT_EQ(theEngine.piece_count(), c.pieces);
        // The last piece is the one that moved: the only piece in a plain move, the appended copy
        // in mode 13. For the copy the original is then checked to be still at x = 0.
        const Cpline& moved = pl(c.pieces - 1);
        EXPECT_DOUBLE_EQ(moved.points[0].x, c.dx);
        EXPECT_DOUBLE_EQ(moved.points[0].y, c.dy);
        if (c.pieces == 2) {
            EXPECT_DOUBLE_EQ(pl(0).points[0].x, 0);
        }
    }
}

TEST_F(Mouse, MoveWithoutSelectionStartsABand) {
    add_rect(0, 0, 100, 100);
    mode(1);
    m.OnLButtonDown(vorn::kLeft, px(-10, 110));
    m.OnMouseMove(vorn::kLeft, px(110, -10));
    EXPECT_TRUE(m.m_band);
    m.OnLButtonUp(0, px(110, -10));
    EXPECT_EQ(selected(0), 1);
    // The press and release that made the band must not count as the base point of the move;
    // otherwise the next click would already finish a move.
    EXPECT_EQ(theEngine.m_click_count, 0);
}

TEST_F(Mouse, SegmentAndVertexEdits) {
    struct Case {
        const char* name;
        int mode;
        ClientPoint at;
        std::function<void()> check;
    };
    // The square is stored as five points, (0, 0), (100, 0), (100, 100), (0, 100) and the first
    // one again to close it. Adding a point therefore gives 6 and deleting one gives 4. Breaking
    // at a node and changing the start both make the clicked corner the first point. The checks
    // need no capture since pl() is static.
    const Case cases[] = {
        {"pen-up", 2, px(50, 0), [] { EXPECT_FALSE(pl(0).is_closed(1)); }},
        {"break at node", 3, px(100, 0), [] {
             EXPECT_DOUBLE_EQ(pl(0).points.front().x, 100);
             EXPECT_DOUBLE_EQ(pl(0).points.front().y, 0);
         }},
        {"change start", 11, px(100, 100), [] {
             EXPECT_DOUBLE_EQ(pl(0).points.front().x, 100);
             EXPECT_DOUBLE_EQ(pl(0).points.front().y, 100);
         }},
        {"add point", 17, px(50, 0), [] { EXPECT_EQ(pl(0).count(), 6); }},
        {"delete point by click", 16, px(100, 0), [] { EXPECT_EQ(pl(0).count(), 4); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty drawing and from mode 0, so that neither the shape nor a
        // half-finished edit of the previous row reaches the next one.
        theEngine.new_document(nullptr);
        theEngine.set_edit_mode(0);
        add_rect(0, 0, 100, 100);
        mode(c.mode);
        click(c.at);
        c.check();
        // A vertex edit must close its own edit on the click; left pending, it would run together
        // with the next one.
        EXPECT_EQ(theEngine.m_pending_edit, 0) << "the edit is ended";
    }
}

TEST_F(Mouse, DeletePointsByBand) {
    add_rect(0, 0, 100, 100);
    add_rect(200, 0, 300, 100);
    mode(16);
    // The band covers x 90 to 110 and y 50 to 110, which holds only the corner (100, 100) of the
    // first square. That square goes from 5 points to 4 and the second, far to the right, keeps
    // its 5.
    drag(px(90, 110), px(110, 50));
    EXPECT_EQ(pl(0).count(), 4);
    EXPECT_EQ(pl(1).count(), 5);
}

TEST_F(Mouse, BreakAtMiddleAsksTheDistance) {
    for (int answer : {1, 0}) {
        SCOPED_TRACE(answer);
        theEngine.new_document(nullptr);
        theEngine.set_edit_mode(0);
        add_rect(0, 0, 100, 100);
        theEngine.m_cut_gap_pos = 8;
        mode(9);
        op.asked.clear();
        // The handler plays the operator: it types 20 and then returns 1 for OK or 0 for Cancel.
        // The value is typed in both cases, so the Cancel row proves that an entered number is
        // dropped and the stored 8 survives.
        op.prompts.push_back([answer](vorn::ParamDialog& d) {
            d.values[0] = 20;
            return answer;
        });
        click(px(50, 0));
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].value_captions[0], "distance to the point dist");
        EXPECT_DOUBLE_EQ(theEngine.m_cut_gap_pos, answer ? 20 : 8);
        // A break shows up either as a changed number of points or as a second polyline in the
        // piece, so either one counts as cut. Comparing with the answer checks both directions: OK
        // must cut, and Cancel must leave the square whole.
        EXPECT_EQ(pl(0).count() != 5 || theEngine.m_pieces[0]->count() != 1, answer == 1);
    }
    // Without a picked segment nothing is asked.
    op.asked.clear();
    click(px(50, 50));
    EXPECT_TRUE(op.asked.empty());
}

TEST_F(Mouse, CornersAskTheirSizesAndCancelDoesNothing) {
    struct Case {
        int mode;
        int answer;
        int points;  // of the square after the click on its corner (100, 0)
    } cases[] = {{10, 1, 0}, {10, 0, 5}, {20, 1, 0}, {20, 0, 5}, {21, 1, 6}, {21, 0, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.answer ? " ok" : " cancel"));
        theEngine.new_document(nullptr);
        theEngine.set_edit_mode(0);
        add_rect(0, 0, 100, 100);
        mode(c.mode);
        op.asked.clear();
        op.prompts.push_back([](vorn::ParamDialog& d) {
            // The corner dialogs differ in how many sizes they ask for, so both are filled when
            // there are two and only the first when there is one. Writing values[1] in a one-value
            // dialog would be out of range.
            if (d.values.size() >= 2) d.values[0] = d.values[1] = 10;
            else d.values[0] = 10;
            return 1;
        });
        // Replaces the handler just queued, so that the Cancel rows answer 0 without touching any
        // value.
        if (!c.answer) op.prompts.back() = [](vorn::ParamDialog&) { return 0; };
        click(px(100, 0));
        ASSERT_EQ(op.asked.size(), 1u);
        // OK must put extra points at the corner, giving more than the square's 5; Cancel must
        // leave exactly 5.
        if (c.answer) {
            EXPECT_GT(pl(0).count(), 5);
        } else {
            EXPECT_EQ(pl(0).count(), c.points);
        }
    }
    // The list is cleared at the start of each row, so this looks at the last row's dialog, mode
    // 21, which asks for two sizes.
    EXPECT_EQ(op.asked[0].values.size(), 2u);
}

TEST_F(Mouse, RoundCornerStoresTheRadiusAndConcaveBox) {
    add_rect(0, 0, 100, 100);
    theEngine.m_round_radius = 5;
    mode(10);
    op.prompts.push_back([](vorn::ParamDialog& d) {
        // A negative radius is entered on purpose: the engine must keep its size without the sign,
        // so -12 is stored as 12. The box ticked in the same dialog must be stored too.
        d.values[0] = -12;
        d.checks[0] = 1;
        return 1;
    });
    click(px(100, 0));
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].value_captions[0], "corner radius rad");
    EXPECT_EQ(op.asked[0].check_captions[0], "rounded inwards concave");
    EXPECT_DOUBLE_EQ(theEngine.m_round_radius, 12);
    EXPECT_EQ(theEngine.m_round_concave, 1);
}

TEST_F(Mouse, AxisLineAsksItsLengthAtTheSecondClick) {
    struct Case {
        int answer;
        // The line starts at x = 10, so a typed length of 50 ends it at 60, and after Cancel the
        // stored length of 100 ends it at 110.
        double end_x;
    } cases[] = {{1, 60}, {0, 110}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        theEngine.new_document(nullptr);
        theEngine.set_edit_mode(0);
        theEngine.m_axis_line_len = 100;
        mode(22);
        op.asked.clear();
        op.prompts.push_back([answer = c.answer](vorn::ParamDialog& d) {
            d.values[0] = 50;
            return answer;
        });
        click(px(10, 10));
        EXPECT_TRUE(op.asked.empty()) << "the first click asks nothing";
        // The second click gives only the direction. From (10, 10) to (200, 12) is mostly
        // horizontal, so the line snaps to the x axis direction and its end stays at y = 10,
        // whatever the distance clicked.
        click(px(200, 12));
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].value_captions[0], "length dist");
        ASSERT_EQ(theEngine.piece_count(), 1);
        EXPECT_DOUBLE_EQ(pl(0).points.back().x, c.end_x) << "Cancel keeps the old length";
        EXPECT_DOUBLE_EQ(pl(0).points.back().y, 10);
    }
}

TEST_F(Mouse, SizeMarkOrNotEnoughLength) {
    // One mark 4 wide and 2 high fits easily on the 100 mm bottom edge, so the click adds points
    // to the square.
    theEngine.m_size_mark_count = 1;
    theEngine.m_size_mark_width = 4;
    theEngine.m_size_mark_height = 2;
    add_rect(0, 0, 100, 100);
    mode(23);
    click(px(50, 0));
    EXPECT_GT(pl(0).count(), 5);
    theEngine.new_document(nullptr);
    // An open line of two points, 100 mm long. The mark settings that follow are far too large for
    // it, so the edit must be refused with a message and the line must keep its 2 points.
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(make_pline({{0, 0, 0}, {100, 0, 0}})));
    theEngine.m_size_mark_count = 37;
    theEngine.m_size_mark_width = 50;
    theEngine.set_edit_mode(0);
    mode(23);
    sink.shown.clear();
    click(px(50, 0));
    EXPECT_EQ(pl(0).count(), 2);
    EXPECT_EQ(shown(), "dist is not enough");
}

TEST_F(Mouse, MeasureShowsDistancesInBothLanguages) {
    struct Case {
        int lang;
        const char* text;
    } cases[] = {
        {2, "     x : 30.000,     y : -40.000,     xy(distance) : 50.000"},
        {0, " x横向长度 : 30.000, y竖向长度 : -40.000, xy对角长度(两点的距离) : 50.000"},
    };
    for (const Case& c : cases) {
        theEngine.m_language = c.lang;
        mode(12);
        // The distances are signed, second click minus first: x = 40 - 10 = 30 and y = 10 - 50 =
        // -40. The direct distance is the root of 900 + 1600, which is 50.
        click(px(10, 50));
        click(px(40, 10));
        EXPECT_NE(last_pane().find(c.text), std::string::npos) << last_pane();
        // Leaving the mode makes the next row begin a new measurement with its first click.
        theEngine.set_edit_mode(0);
    }
}

TEST_F(Mouse, AngleAtAVertexInBothLanguages) {
    // An open path that runs right and then turns up, a left turn at the middle vertex, so the
    // angle there is positive: 90 inside and 90 outside. The first and last points have only one
    // neighbour and must give a message instead of an angle.
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(make_pline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}})));
    struct Case {
        int lang;
        ClientPoint at;
        const char* text;
    } cases[] = {
        {2, px(100, 0), "idx:(piece 0,pline 0,pt 1)  degree(left turn>0):(in 90.0000, out 90.0000)"},
        {0, px(100, 0), "位置:(样片 0,线条 0,节点 1)  角度(左拐>0):(内角 90.0000, 外角 90.0000)"},
        {2, px(0, 0), "idx: (piece 0,pline 0,pt 0)  start point have no degree"},
        {0, px(100, 100), "位置: (样片 0,线条 0,节点 2)  下刀点位置没有角度"},
    };
    for (const Case& c : cases) {
        theEngine.m_language = c.lang;
        mode(30);
        click(c.at);
        EXPECT_NE(last_pane().find(c.text), std::string::npos) << last_pane();
        theEngine.set_edit_mode(0);
    }
}

TEST_F(Mouse, AddTextOncePerPixelAsStrokesOrRemark) {
    for (int text_mode : {0, 2}) {
        SCOPED_TRACE(text_mode);
        theEngine.new_document(nullptr);
        theEngine.set_edit_mode(0);
        theEngine.m_import_text_mode = text_mode;
        theEngine.m_text.clear();
        // The dispatcher is not reset by new_document, and both rows click the same pixel. Without
        // clearing the remembered point, the second row's first click would pass for a repeat and
        // open no dialog.
        m.m_drag_end = {};
        mode(14);
        op.shapes_shown.clear();
        // Two acceptances are queued although one dialog is expected. If the repeated click did
        // open a second one, it would be answered and show up in the count below. Neither handler
        // changes the dialog, so the text checked is the one it offers.
        op.shapes.push_back([](vorn::ShapeDialog&) { return 1; });
        op.shapes.push_back([](vorn::ShapeDialog&) { return 1; });
        click(px(20, 30));
        click(px(20, 30));
        EXPECT_EQ(op.shapes_shown.size(), 1u) << "a second click on the same pixel opens nothing";
        EXPECT_EQ(theEngine.m_text, "abc123");
        // Text mode 2 stores the text as one remark at the clicked model point and draws no
        // pieces; mode 0 does the opposite, turning it into pieces and leaving no remark.
        if (text_mode == 2) {
            ASSERT_EQ(theEngine.m_remarks.size(), 1u);
            EXPECT_DOUBLE_EQ(theEngine.m_remarks[0].x, 20);
            EXPECT_DOUBLE_EQ(theEngine.m_remarks[0].y, 30);
            EXPECT_EQ(theEngine.piece_count(), 0);
        } else {
            EXPECT_TRUE(theEngine.m_remarks.empty());
            EXPECT_GT(theEngine.piece_count(), 0);
        }
        // Drops the spare answer so that it cannot be used up by the next row.
        op.shapes.clear();
    }
}

TEST_F(Mouse, AddCircleAtTheClickOrThePickedVertex) {
    add_rect(0, 0, 100, 100);
    theEngine.m_circle_diameter = 20;
    mode(18);
    struct Case {
        ClientPoint at;
        double cx, cy;
    } cases[] = {{px(50, 50), 50, 50}, {px(102, 3), 100, 0}};
    for (const Case& c : cases) {
        click(c.at);
        Cpiece& p = *theEngine.m_pieces.back();
        // The piece's box is brought up to date before its limits are read.
        p.calc_box(1);
        EXPECT_EQ(p.at(0).sp, 7);
        // A polygon through the circle's points: its box is the circle's within a chord's sag.
        EXPECT_NEAR((p.min_x + p.max_x) / 2, c.cx, 0.05);
        EXPECT_NEAR((p.min_y + p.max_y) / 2, c.cy, 0.05);
        EXPECT_NEAR(p.max_x - p.min_x, 20, 0.05);
    }
    EXPECT_EQ(theEngine.piece_count(), 3);
}

TEST_F(Mouse, RotateBandsWithoutSelectionElseTurnsByThreeClicks) {
    add_rect(0, 0, 100, 100);
    mode(27);
    // With nothing selected the drag only selects. None of its points may count towards the three
    // clicks that follow.
    drag(px(-10, 110), px(110, -10));
    EXPECT_EQ(selected(0), 1);
    click(px(0, 0));
    click(px(100, 0));
    // The rotate points are stored as x, y pairs, so indices 4 and 5 are the third point. It
    // already follows the hovering pointer before the third click fixes it.
    m.OnMouseMove(0, px(0, 100));
    EXPECT_DOUBLE_EQ(theEngine.m_rotate_points[4], 0);
    EXPECT_DOUBLE_EQ(theEngine.m_rotate_points[5], 100);
    // Centre (0, 0), reference (100, 0) and target (0, 100) give a quarter turn to the left, which
    // carries the corner (100, 0) to (0, 100).
    click(px(0, 100));
    EXPECT_NEAR(pl(0).points[1].x, 0, 1e-9);
    EXPECT_NEAR(pl(0).points[1].y, 100, 1e-9);
}

TEST_F(Mouse, ExtendBandThenClick) {
    // Two horizontal lines ending short of a vertical line at x = 100.
    for (double y : {10.0, 20.0})
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>(make_pline({{0, y, 0}, {80, y, 0}})));
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(make_pline({{100, 0, 0}, {100, 50, 0}})));
    mode(24);
    // Entering this mode turns add-select on by itself; SetUp had it at 0.
    EXPECT_EQ(theEngine.m_add_select, 1);
    // The band covers x -5 to 85 and y 5 to 25, so it takes both horizontal lines and stays clear
    // of the vertical one at x = 100.
    drag(px(-5, 25), px(85, 5));
    EXPECT_EQ(selected(0) + selected(1), 2);
    // A click on the vertical line makes it the boundary: the ends at x = 80 are stretched to 100.
    // The boundary itself must not end up selected.
    click(px(100, 40));
    EXPECT_NEAR(pl(0).points.back().x, 100, 1e-9);
    EXPECT_NEAR(pl(1).points.back().x, 100, 1e-9);
    EXPECT_EQ(selected(2), 0);
}

TEST_F(Mouse, SortByLineBandThenClickAsksReverse) {
    add_rect(0, 0, 100, 100);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(make_pline({{50, -20, 0}, {50, 120, 0}})));
    mode(25);
    // The band ends at x = 30 so that it cannot touch the sorting line at x = 50. The click that
    // follows picks that line at y = 110, above the square's top edge, where nothing else is near.
    drag(px(-5, 105), px(30, -5));
    op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
    click(px(50, 110));
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].check_captions[0], "reverse");
    EXPECT_GE(op.focus, 1) << "Cancel gives the focus back to the view";
}

TEST_F(Mouse, ClickSortToFinish) {
    add_rect(0, 0, 100, 100, 1);
    add_rect(200, 0, 300, 100, 2);
    add_rect(400, 0, 500, 100, 3);
    mode(26);
    theEngine.m_click_sort_next = 0;
    // Clicked from right to left, the pieces must end up in click order. The pens 3, 2, 1 tell
    // them apart after the reordering, because their indices change.
    for (double x : {450.0, 250.0, 50.0}) click(px(x, 50));
    EXPECT_EQ(pl(0).sp, 3);
    EXPECT_EQ(pl(1).sp, 2);
    EXPECT_EQ(pl(2).sp, 1);
    EXPECT_EQ(shown(), "finish");
    // The click on the last piece ends the mode without any further action, and the counter stays
    // at 2, the index of that piece.
    EXPECT_EQ(theEngine.m_edit_mode, 0);
    EXPECT_EQ(theEngine.m_click_sort_next, 2);
}

TEST_F(Mouse, RightClickCancelsAndRecordsClearSelection) {
    add_rect(0, 0, 100, 100);
    theEngine.m_pieces[0]->select(1);
    mode(1);
    // Sets the base point and so turns the move preview on; the right click has to cancel a move
    // that is half done. Recording starts only afterwards, so the flow holds nothing but what the
    // right click wrote.
    click(px(0, 0));
    theEngine.m_flow_recording = 1;
    m.OnRButtonUp(0, px(5, 5));
    EXPECT_EQ(theEngine.m_edit_mode, 0);
    EXPECT_EQ(selected(0), 0);
    EXPECT_EQ(theEngine.m_move_preview, 0);
    EXPECT_EQ(last_flow_code(), 2001);
    EXPECT_GE(op.run_index_resets, 1);
    EXPECT_EQ(op.current_page_shows, 1);  // the side panel renews its page
}

TEST_F(Mouse, WheelZoomKeepsThePointUnderTheCursor) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        double scale;
        int delta, flags;
        // The scale after one notch of 120: a factor of 1.3, or 3 with Shift, multiplied or
        // divided. Zooming out is refused at 0.01 but still allowed from 0.0101, so the scale can
        // end a little below 0.01. At the top, 9000 times 1.3 would be 11700 and is cut to the
        // bound.
        double expect;
    } cases[] = {
        {"in", 1, 120, 0, 1.3},
        {"out", 1.3, -120, 0, 1},
        {"in with Shift", 1, 120, vorn::kShift, 3},
        {"out with Shift", 3, -120, vorn::kShift, 1},
        {"no zoom out at 0.01", 0.01, -120, 0, 0.01},
        {"out just above 0.01", 0.0101, -120, 0, 0.0101 / 1.3},
        {"in stops at the bound", 9000, 120, 0, Cengine::kMaxViewScale},
        {"none beyond the bound", Cengine::kMaxViewScale, 120, vorn::kShift, Cengine::kMaxViewScale},
    };
    const ClientPoint at{300, 200};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_view_scale = c.scale;
        // An x offset other than 0 makes sure the zoom is centred on the pointer and not on the
        // view's origin.
        e.m_view_off_x = 17, e.m_view_off_y = -kTop;
        double x0, y0, x1, y1;
        e.screen_to_model(at.x, at.y, x0, y0);
        m.OnMouseWheel(c.flags, c.delta, at);
        // The tolerance is relative, because the expected scales run from below 0.01 up to the
        // engine's maximum.
        EXPECT_NEAR(e.m_view_scale, c.expect, 1e-12 * c.expect);
        e.screen_to_model(at.x, at.y, x1, y1);
        EXPECT_NEAR(x1, x0, 1e-9);
        EXPECT_NEAR(y1, y0, 1e-9);
    }
    // Far from the origin at the bound, the offsets stay finite and bounded.
    e.m_view_scale = 5000;
    e.m_view_off_x = -1e11;
    // Three times 5000 already passes the bound, so the first notch reaches it and the other 49
    // must no longer push the offsets. The pointer is placed far outside the window to make any
    // growth as large as possible.
    for (int i = 0; i < 50; ++i) m.OnMouseWheel(vorn::kShift, 120, {1000000, -1000000});
    EXPECT_TRUE(std::isfinite(e.m_view_off_x) && std::fabs(e.m_view_off_x) <= 1e12);
    EXPECT_TRUE(std::isfinite(e.m_view_off_y) && std::fabs(e.m_view_off_y) <= 1e12);
}

TEST_F(Mouse, WheelRotatesInMoveModeWithSyncCursorAndABase) {
    add_rect(0, 0, 100, 100);
    theEngine.m_pieces[0]->select(1);
    theEngine.m_rotate_step = 90;
    mode(1);
    theEngine.m_sync_cursor = 1;
    const double scale = theEngine.m_view_scale;
    // The move mode is on and a piece is selected, but no base point has been clicked, so the
    // wheel must still zoom.
    m.OnMouseWheel(0, 120, px(50, 50));
    EXPECT_GT(theEngine.m_view_scale, scale) << "no base point yet: zoom";
    theEngine.m_view_scale = scale;
    theEngine.m_view_off_y = -kTop;
    click(px(0, 0));
    ASSERT_EQ(theEngine.m_click_count, 1);
    // With the base point set, the same notch turns the selection by the rotate step and leaves
    // the scale alone. About the centre (50, 50), the corner (100, 0) lies at (50, -50); a left
    // turn of 90 degrees makes that (50, 50), which is the point (100, 100).
    m.OnMouseWheel(0, 120, px(50, 50));
    EXPECT_DOUBLE_EQ(theEngine.m_view_scale, scale);
    theEngine.m_pieces[0]->calc_box(1);
    EXPECT_NEAR(theEngine.m_pieces[0]->max_x - theEngine.m_pieces[0]->min_x, 100, 1e-9);
    EXPECT_NEAR(pl(0).points[1].x, 100, 1e-6) << "turned by +90 degrees about the selection's centre";
    EXPECT_NEAR(pl(0).points[1].y, 100, 1e-6);
    EXPECT_EQ(theEngine.m_repaint_ticks, 1);
}

TEST_F(Mouse, DoubleClickFitsAndMiddleButtonPans) {
    theEngine.m_fit_view = 0;
    m.OnLButtonDblClk(vorn::kLeft, {10, 10});
    EXPECT_EQ(theEngine.m_fit_view, 1);
    m.OnMButtonDown(vorn::kMiddle, {100, 100});
    EXPECT_TRUE(m.m_clipped);
    EXPECT_EQ(m.m_cursor, vorn::ViewCursor::size_all);
    m.OnMouseMove(vorn::kMiddle, {101, 101});
    EXPECT_DOUBLE_EQ(theEngine.m_view_off_x, 0) << "two pixels are no pan";
    // The pan is measured from the press, not from the last move: 130 - 100 = 30 in x. In y the
    // pointer went up by 10 pixels, which raises the offset from -400 to -390.
    m.OnMouseMove(vorn::kMiddle, {130, 90});
    EXPECT_DOUBLE_EQ(theEngine.m_view_off_x, 30);
    EXPECT_DOUBLE_EQ(theEngine.m_view_off_y, -kTop + 10);
    m.OnMButtonUp(0, {130, 90});
    EXPECT_FALSE(m.m_clipped);
    EXPECT_EQ(m.m_cursor, vorn::ViewCursor::arrow);
    EXPECT_TRUE(m.m_drag_start == ClientPoint{});
}

TEST_F(Mouse, ProjectorCursorFollowsBeyondOneScale) {
    theEngine.m_sync_cursor = 1;
    theEngine.m_projector_count = 1;
    theEngine.m_cursor_pt[0] = theEngine.m_cursor_pt[1] = 0;
    // This rounds to the model point (1, 0), exactly one unit away from the cursor position set
    // above, so the limit itself does not yet count as movement.
    m.OnMouseMove(0, px(0.5, 0.4));
    EXPECT_DOUBLE_EQ(theEngine.m_cursor_pt[0], 0) << "within one scale: not written";
    m.OnMouseMove(0, px(20, 10));
    EXPECT_DOUBLE_EQ(theEngine.m_cursor_pt[0], 20);
    EXPECT_DOUBLE_EQ(theEngine.m_cursor_pt[1], 10);
    EXPECT_EQ(theEngine.m_cursor_kind, 0);
    m.OnLButtonDown(vorn::kLeft, px(20, 10));
    m.OnMouseMove(vorn::kLeft, px(60, 40));
    EXPECT_EQ(theEngine.m_cursor_kind, 2) << "a band";
    // During a band the second cursor point holds the corner where the button went down, (20, 10).
    EXPECT_DOUBLE_EQ(theEngine.m_cursor_pt2[0], 20);
    EXPECT_DOUBLE_EQ(theEngine.m_cursor_pt2[1], 10);
    m.OnLButtonUp(0, px(60, 40));
}

// ---- keys ----

// The jog keys' tests: the engine pointed at a loopback machine of its own.
class Keys : public Mouse {
protected:
    // Starts a simulated machine on its own loopback address and points the engine at it. Each
    // test passes a different n so that the addresses do not collide. The caller has to keep the
    // returned pointer while links are in use and close the links before it goes out of scope.
    static std::unique_ptr<vorn_test::MachineSim> machine_at(int n) {
        Cengine& e = theEngine;
        const uint32_t ip = vorn_test::test_ip(n);
        vorn_test::put_address(e.m_machine_ip, ip);
        e.m_port = 5001;
        vorn_test::MachineSim::Options o;
        o.base_ip = ip;
        return std::make_unique<vorn_test::MachineSim>(o);
    }
};

TEST_F(Keys, ArrowsMoveByTheStepInSelectNestingAndMoveBeforeItsFirstClick) {
    struct Case {
        const char* name;
        int mode, clicks, key, flags;
        // Movement expected with a step of 2; Shift makes it ten steps, 20. In a move whose base
        // point is already clicked, and in the line mode, the arrows must leave the piece where it
        // is.
        double dx, dy;
    } cases[] = {
        {"select left", 0, 0, vorn::kKeyLeft, 0, -2, 0},
        {"select up x10", 0, 0, vorn::kKeyUp, vorn::kShift, 0, 20},
        {"nesting right", 28, 0, vorn::kKeyRight, 0, 2, 0},
        {"move, no click", 1, 0, vorn::kKeyDown, 0, 0, -2},
        {"move after its first click", 1, 1, vorn::kKeyDown, 0, 0, 0},
        {"line mode", 6, 0, vorn::kKeyLeft, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.set_edit_mode(0);
        theEngine.m_move_step = 2;
        add_rect(0, 0, 100, 100);
        theEngine.m_pieces[0]->select(1);
        mode(c.mode);
        // Selected a second time, so that the row does not depend on whether entering the mode
        // kept the selection.
        theEngine.m_pieces[0]->select(1);
        if (c.clicks) click(px(50, 50));
        m.OnKeyDown(c.key, c.flags, nullptr);
        EXPECT_DOUBLE_EQ(pl(0).points[0].x, c.dx);
        EXPECT_DOUBLE_EQ(pl(0).points[0].y, c.dy);
    }
}

TEST_F(Keys, DigitSetsThePenOfASelectionOrSelectsThePen) {
    add_rect(0, 0, 100, 100, 1);
    add_rect(200, 0, 300, 100, 3);
    // With nothing selected, 3 selects the pieces of pen 3. Pressed again with piece 0 selected,
    // the same key instead gives that piece pen 3.
    m.OnKeyDown('3', 0, nullptr);
    EXPECT_EQ(selected(0), 0);
    EXPECT_EQ(selected(1), 1);
    theEngine.clear_selection();
    theEngine.m_pieces[0]->select(1);
    m.OnKeyDown('3', 0, nullptr);
    EXPECT_EQ(pl(0).sp, 3);
}

TEST_F(Keys, DeleteRecordsItsCodeAndEscapeClearSelection) {
    add_rect(0, 0, 100, 100);
    add_rect(200, 0, 300, 100);
    theEngine.m_pieces[0]->select(1);
    theEngine.m_flow_recording = 1;
    m.OnKeyDown(vorn::kKeyDelete, 0, nullptr);
    EXPECT_EQ(theEngine.piece_count(), 1);
    EXPECT_EQ(last_flow_code(), 3001);
    theEngine.m_flow_recording = 1;
    mode(6);
    m.OnKeyDown(vorn::kKeyEscape, 0, nullptr);
    EXPECT_EQ(theEngine.m_edit_mode, 0);
    EXPECT_EQ(last_flow_code(), 2001);
}

TEST_F(Keys, OKeyRunsTheAfterOpenChainOnce) {
    add_rect(0, 0, 100, 100);
    std::vector<std::string> trace;
    // The engine holds a plain pointer to this local vector, so it must be set back to null before
    // the test returns.
    theEngine.m_after_open_trace = &trace;
    theEngine.m_auto_del_near = 1;
    m.OnKeyDown('O', 0, nullptr);
    const auto calls = trace.size();
    theEngine.m_after_open_trace = nullptr;
    m.OnKeyDown('O', vorn::kCtrl, nullptr);  // Ctrl+O belongs to the Open command
    EXPECT_GT(calls, 0u);
    EXPECT_EQ(trace.size(), calls);
}

TEST_F(Keys, NestingTurnsWithoutEndingAnEditAndPushesOnePiece) {
    add_rect(0, 0, 100, 100);
    add_rect(300, 300, 400, 400);
    mode(28);
    theEngine.m_pieces[1]->select(1);
    // Clears the pending edit first, so that the one found after the key comes from the turn
    // alone. Turning while nesting leaves the edit open.
    theEngine.end_edit(1);
    m.OnKeyDown('1', 0, nullptr);
    EXPECT_NE(theEngine.m_pending_edit, 0) << "no end of edit";
    theEngine.end_edit(1);
    // A slides the piece left from x = 300. The other square only reaches up to y = 100, so
    // nothing stops it before the left border. S then drops it until it rests on that square, with
    // its lower edge at 100.
    m.OnKeyDown('A', 0, nullptr);
    theEngine.m_pieces[1]->calc_box(1);
    EXPECT_LT(theEngine.m_pieces[1]->min_x, 1);
    m.OnKeyDown('S', 0, nullptr);
    theEngine.m_pieces[1]->calc_box(1);
    EXPECT_NEAR(theEngine.m_pieces[1]->min_y, 100, 0.1) << "down onto the piece below";
    // With both pieces selected a push is ambiguous, so the key must answer with a message.
    theEngine.m_pieces[0]->select(1);
    sink.shown.clear();
    m.OnKeyDown('A', 0, nullptr);
    EXPECT_EQ(shown(), "please select one piece");
}

TEST_F(Keys, SwitchesF2AndF5AreSavedF3AndF4AreNot) {
    const std::string file = theEngine.m_exe_dir + "xparam.dat";
    struct Case {
        int key;
        int* setting;
        bool saved;
    } cases[] = {{vorn::kKeyF2, &theEngine.m_add_select, true},
                 {vorn::kKeyF3, &theEngine.m_inside_click_select, false},
                 {vorn::kKeyF4, &theEngine.m_cad_select, false},
                 {vorn::kKeyF5, &theEngine.m_drag_move, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Writes the file from the current settings first. Any difference after the key press can
        // then only come from the key saving its own switch.
        theEngine.save_params(0);
        std::string before;
        ASSERT_EQ(vorn::read_file(file, &before), vorn::ReadResult::ok);
        const int was = *c.setting;
        m.OnKeyDown(c.key, 0, nullptr);
        EXPECT_EQ(*c.setting, was ? 0 : 1);
        std::string after;
        ASSERT_EQ(vorn::read_file(file, &after), vorn::ReadResult::ok);
        // Checked in both directions: F2 and F5 must change the file, while F3 and F4 switch the
        // setting and leave the file byte for byte the same.
        EXPECT_EQ(after != before, c.saved);
    }
    // Each key explains both of its ways in the operator's language, the English as fully as
    // the Chinese.
    ASSERT_EQ(sink.shown.size(), 4u);
    const auto en = sink.shown;
    sink.shown.clear();
    theEngine.m_language = 0;
    // This second round switches each setting back again, so its messages are shown for the
    // opposite state, in the same key order as the English ones.
    for (const Case& c : cases) m.OnKeyDown(c.key, 0, nullptr);
    ASSERT_EQ(sink.shown.size(), 4u);
    const char* const starts[][2] = {{"add select mode:", "追加选择模式"},
                                     {"piece select mode:", "样片选择模式"},
                                     {"cad select:", "cad 框选方式"},
                                     {"2point move:", "两点移动方式"}};
    for (int i = 0; i < 4; ++i) {
        const std::string& zh = sink.shown[i].text;
        // rfind with position 0 can match only at the start, so this tests a prefix.
        EXPECT_EQ(en[i].text.rfind(starts[i][0], 0), 0u) << en[i].text;
        EXPECT_EQ(zh.rfind(starts[i][1], 0), 0u) << zh;
        EXPECT_EQ(vorn_test::latin_words_missing(zh, en[i].text), std::vector<std::string>{}) << en[i].text;
        // Both ways of each key are explained: two paragraphs in either language.
        EXPECT_NE(en[i].text.find("\n\n"), std::string::npos) << en[i].text;
    }
}

TEST_F(Keys, ContinuousCuttingRefusesEditKeysNamingThem) {
    add_rect(0, 0, 100, 100);
    theEngine.m_pieces[0]->select(1);
    theEngine.m_conti_cutting = 1;
    struct Case {
        int key;
        const char* zh;
        const char* en;
    } cases[] = {{vorn::kKeyLeft, "单页连版过程中,不能编辑图形,按了按键左",
                  "one page continue is running: the drawing cannot be edited, key left was pressed"},
                 {'3', "单页连版过程中,不能编辑图形,按了按键3",
                  "one page continue is running: the drawing cannot be edited, key 3 was pressed"},
                 {'W', "单页连版过程中,不能编辑图形,按了按键W",
                  "one page continue is running: the drawing cannot be edited, key W was pressed"},
                 {vorn::kKeyDelete, "单页连版过程中,不能删除图形,按了按键del",
                  "one page continue is running: the drawing cannot be deleted, key del was pressed"}};
    for (int lang : {0, 2}) {
        theEngine.m_language = lang;
        for (const Case& c : cases) {
            sink.shown.clear();
            // The piece is selected, so without the refusal each of these keys would have
            // something to act on: a move, a pen change, a turn or a deletion.
            m.OnKeyDown(c.key, 0, nullptr);
            EXPECT_EQ(shown(), lang == 0 ? c.zh : c.en);
        }
    }
    // After four refused keys in each of two languages, the square is still there, unmoved and on
    // its default pen 1.
    EXPECT_EQ(theEngine.piece_count(), 1);
    EXPECT_DOUBLE_EQ(pl(0).points[0].x, 0);
    EXPECT_EQ(pl(0).sp, 1);
}

TEST_F(Keys, ShiftSwitchesTheLineTools) {
    mode(6);
    m.OnKeyDown(vorn::kKeyShift, vorn::kShift, nullptr);
    // Shift toggles between the line modes 6 and 22. In a mode outside that pair, such as 12, it
    // changes nothing.
    EXPECT_EQ(theEngine.m_edit_mode, 22);
    m.OnKeyDown(vorn::kKeyShift, vorn::kShift, nullptr);
    EXPECT_EQ(theEngine.m_edit_mode, 6);
    mode(12);
    m.OnKeyDown(vorn::kKeyShift, vorn::kShift, nullptr);
    EXPECT_EQ(theEngine.m_edit_mode, 12);
}

TEST_F(Keys, CtrlKeysOfTheFrameDoNothingHere) {
    add_rect(0, 0, 100, 100);
    theEngine.m_pieces[0]->select(1);
    // With Ctrl held these letters must not fall through to the commands of the bare letters, nor
    // may Ctrl+X remove the selected square from here.
    for (int key : {'N', 'O', 'S', 'X'}) m.OnKeyDown(key, vorn::kCtrl, nullptr);
    EXPECT_DOUBLE_EQ(pl(0).points[1].x, 100) << "Ctrl+S turns nothing";
    EXPECT_EQ(theEngine.piece_count(), 1);
}

TEST_F(Keys, CtrlAUndoAndLetterCommandsRunThroughTheDocument) {
    add_rect(0, 0, 100, 100);
    m.OnKeyDown('A', vorn::kCtrl, nullptr);
    EXPECT_EQ(selected(0), 1);
    m.OnKeyDown('M', 0, nullptr);
    EXPECT_EQ(theEngine.m_edit_mode, 1);
    theEngine.set_edit_mode(0);
    theEngine.m_pieces[0]->select(1);
    m.OnKeyDown('R', 0, nullptr);
    // R turns to the right, so the edge from point 0 to point 1 changes from (100, 0) to (0,
    // -100). It is compared relative to point 0 because the turn moves that point as well.
    EXPECT_NEAR(pl(0).points[1].y, -100 + pl(0).points[0].y, 1e-6);
    m.OnKeyDown('Z', vorn::kCtrl, nullptr);
    EXPECT_NEAR(pl(0).points[1].x, 100, 1e-6) << "undone once";
    EXPECT_NEAR(pl(0).points[1].y, 0, 1e-6);
}

TEST_F(Keys, HeldCtrlArrowJogsOnceAndStopsOnRelease) {
    theEngine.m_feedback = 1;
    // Without the machine window nothing is sent, but the jog is held all the same.
    m.OnKeyDown(vorn::kKeyRight, vorn::kCtrl, nullptr);
    EXPECT_EQ(m.m_jog_active, 1);
    // Windows repeats the key-down message while a key is held; the repeat must leave the jog as
    // it is.
    m.OnKeyDown(vorn::kKeyRight, vorn::kCtrl, nullptr);
    EXPECT_EQ(m.m_jog_active, 1);
    m.OnKeyUp(vorn::kKeyRight, vorn::kCtrl, nullptr);
    EXPECT_EQ(m.m_jog_active, 0);
    m.OnKeyDown(vorn::kKeyPeriod, vorn::kCtrl, nullptr);
    EXPECT_EQ(m.m_jog_active, 1);
    m.OnKeyUp(vorn::kKeyPeriod, vorn::kCtrl, nullptr);
    EXPECT_EQ(m.m_jog_active, 0);
    m.OnKeyDown(vorn::kKeyUp, vorn::kCtrl, nullptr);
    // Ends a held jog with no key release at all.
    m.StopJog(nullptr);
    EXPECT_EQ(m.m_jog_active, 0);
}

// Setting zero asks the heads and may serve the event loop, where the key's release already
// arrives; and an operator may let Ctrl go before the key. Either way the jog keys after
// Ctrl+. or Ctrl+/ were dead for one press (a held Ctrl+arrow sent only its stop). Every key
// in any order now does its work on every press, counted at the loopback machine.
TEST_F(Keys, EveryJogKeyWorksOnEveryPressInAnyOrder) {
    Cengine& e = theEngine;
    const std::unique_ptr<vorn_test::MachineSim> machine = machine_at(31);
    ASSERT_TRUE(machine->ok()) << machine->error();
    vorn_test::MachineSim& sim = *machine;
    e.m_feedback = 1;
    vorn::JogLink jog;
    int zeros = 0, slows = 0;
    jog.set_zero = [&] {
        ++zeros;
        // Plays the release that arrives while the command is still running, so OnKeyUp is entered
        // from inside OnKeyDown. The state has to be consistent at that moment and must not be
        // marked as held again once the command returns.
        m.OnKeyUp(vorn::kKeyPeriod, vorn::kCtrl, &jog);  // released while the command runs
    };
    jog.fast_slow = [&] { ++slows; };
    struct Press {
        int key;
        bool ctrl_up_first;  // Ctrl let go before the key
    };
    const Press presses[] = {{vorn::kKeyPeriod, false}, {vorn::kKeySlash, true},  {vorn::kKeyRight, false},
                             {vorn::kKeySlash, false},  {vorn::kKeySlash, true},  {vorn::kKeyPeriod, false},
                             {vorn::kKeyLeft, true},    {vorn::kKeyPeriod, true}, {vorn::kKeyRight, false}};
    int arrows = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE(testing::Message() << "key " << p.key << (p.ctrl_up_first ? ", Ctrl up first" : ""));
        m.OnKeyDown(p.key, vorn::kCtrl, &jog);
        // A key still held repeats, and that does nothing more (Ctrl+. was let go inside).
        if (p.key != vorn::kKeyPeriod) m.OnKeyDown(p.key, vorn::kCtrl, &jog);
        m.OnKeyUp(p.key, p.ctrl_up_first ? 0 : vorn::kCtrl, &jog);
        EXPECT_EQ(m.m_jog_active, 0);
        // The comparison adds 1 for an arrow key and 0 for the others. The table has three presses
        // each of set zero, fast/slow and the arrows, and those are the totals checked below.
        arrows += p.key == vorn::kKeyRight || p.key == vorn::kKeyLeft;
    }
    EXPECT_EQ(zeros, 3);
    EXPECT_EQ(slows, 3);
    auto count = [&sim](const std::string& prefix) {
        int n = 0;
        for (const vorn_test::SimRequest& r : sim.requests()) n += r.text.rfind(prefix, 0) == 0;
        return n;
    };
    // The commands may reach the simulator later than the key call returns, so the test polls
    // every 10 ms until a stop has come in for each jog, for at most 120 seconds. The counts after
    // it decide the result, even after a timeout.
    for (const uint32_t t0 = vorn::ticks_ms(); count("cmd(1004)") < arrows && !vorn::ticks_passed(t0, 120000);)
        vorn::sleep_ms(10);
    EXPECT_EQ(count("cmd(1010,"), 2);
    EXPECT_EQ(count("cmd(1011,"), 1);
    EXPECT_EQ(count("cmd(1004)"), arrows) << "one stop for each jog, none for set zero or fast/slow";
    // Closed while the simulator still exists; it is destroyed at the end of this scope.
    e.close_all_links();
}

// A jog key that cannot jog says why on the status line, in the interface's language: a
// one-head folder without "is feedback" jogs only with the buttons, and the keys looked dead.
TEST_F(Keys, RefusedJogKeySaysWhy) {
    Cengine& e = theEngine;
    // All three at 0 is the state in which keyboard jogging is refused. Raising m_beams alone,
    // further down, is enough to let the key through.
    e.m_feedback = e.m_beams = e.m_run_display = 0;
    vorn::JogLink jog;
    int zeros = 0;
    jog.set_zero = [&] { ++zeros; };
    struct Case {
        int language;
        const vorn::JogLink* link;
        int key;
        const char* said;
    } cases[] = {
        {2, &jog, vorn::kKeyRight, "keyboard jog needs 'is feedback' on"},
        {0, &jog, vorn::kKeyUp, "键盘点动需要打开 '是否显示触摸屏信息'"},
        {2, &jog, vorn::kKeyPeriod, "keyboard jog needs 'is feedback' on"},
        {2, nullptr, vorn::kKeyDown, "keyboard jog needs the machine window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        e.m_language = c.language;
        const size_t before = status.panes().size();
        m.OnKeyDown(c.key, vorn::kCtrl, c.link);
        m.OnKeyUp(c.key, vorn::kCtrl, c.link);
        // Exactly one new line for the press and release together: the key-up of a refused jog
        // must not add a second message.
        ASSERT_EQ(status.panes().size(), before + 1);
        EXPECT_NE(last_pane().find(c.said), std::string::npos) << last_pane();
        EXPECT_EQ(m.m_jog_active, 0);
    }
    EXPECT_EQ(zeros, 0);
    // The guard: with the link up nothing is said (the command runs instead).
    e.m_language = 2;
    e.m_beams = 2;
    const size_t before = status.panes().size();
    m.OnKeyDown(vorn::kKeyPeriod, vorn::kCtrl, &jog);
    m.OnKeyUp(vorn::kKeyPeriod, vorn::kCtrl, &jog);
    EXPECT_EQ(zeros, 1);
    EXPECT_EQ(status.panes().size(), before);
}

// With "custom" naming a special handling the keys do not jog (the buttons still do): the key
// said nothing and looked dead; it now says why, in the interface's language, and no jog goes.
TEST_F(Keys, JogKeyUnderASpecialHandlingSaysWhy) {
    Cengine& e = theEngine;
    const std::unique_ptr<vorn_test::MachineSim> machine = machine_at(32);
    ASSERT_TRUE(machine->ok()) << machine->error();
    vorn_test::MachineSim& sim = *machine;
    e.m_feedback = 1;
    // Feedback is on and a machine answers, so the special mode is the only reason left for
    // refusing the jog.
    e.m_special_mode = kSpecialLabelMachine;
    vorn::JogLink jog;
    const struct {
        int language;
        const char* said;
    } cases[] = {{2, "keyboard jog is off while the setting custom is not 0"}, {0, "参数 特殊处理不为0时键盘点动不可用"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        e.m_language = c.language;
        const size_t before = status.panes().size();
        m.OnKeyDown(vorn::kKeyRight, vorn::kCtrl, &jog);
        ASSERT_EQ(status.panes().size(), before + 1);
        EXPECT_NE(last_pane().find(c.said), std::string::npos) << last_pane();
        m.OnKeyUp(vorn::kKeyRight, vorn::kCtrl, &jog);
        EXPECT_EQ(m.m_jog_active, 0);
    }
    // The requests received by the simulator are searched as well, since a message on the status
    // line would not prove that no jog command went out.
    for (const vorn_test::SimRequest& r : sim.requests()) EXPECT_NE(r.text.rfind("cmd(1010,", 0), 0u) << "a jog was sent";
    // Put back because the engine is shared with the tests that run later.
    e.m_special_mode = kSpecialNone;
    e.close_all_links();
}

// The distance 500 appears as 50000 in the command. With orientation 1 the codes are turned by a
// quarter: Right sends what Down sends at orientation 0 (1013), Up sends Right's 1010, Left sends
// Up's 1012 and Down sends Left's 1011. A key that is not an arrow gives an empty string.
TEST(JogCodes, ByKeyAndOrientation) {
    struct Case {
        int key, orientation;
        const char* text;
    } cases[] = {
        {vorn::kKeyRight, 0, "cmd(1010,50000)"}, {vorn::kKeyLeft, 0, "cmd(1011,50000)"},
        {vorn::kKeyUp, 0, "cmd(1012,50000)"},    {vorn::kKeyDown, 0, "cmd(1013,50000)"},
        {vorn::kKeyRight, 1, "cmd(1013,50000)"}, {vorn::kKeyLeft, 1, "cmd(1012,50000)"},
        {vorn::kKeyUp, 1, "cmd(1010,50000)"},    {vorn::kKeyDown, 1, "cmd(1011,50000)"},
        {'A', 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vorn::arrow_jog_command(c.key, 500, c.orientation), c.text);
}

}  // namespace
