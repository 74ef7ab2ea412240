// The engine's simple shape generators: each adds one new piece at the end of the drawing,
// leaves page display, takes the undo snapshot, and picks pens as the tools expect.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "geometry/arc.h"

namespace {

class ShapeAddTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_arc_mode = 0;
        theEngine.m_pick_piece = theEngine.m_pick_pline = theEngine.m_pick_point = -1;
    }
    static Cpline& last_pline() { return theEngine.m_pieces.back()->at(0); }
};

}  // namespace

TEST_F(ShapeAddTest, LineAndCornerMarkBecomePiecesWithTheirPen) {
    theEngine.m_paging_mode = 1;
    theEngine.m_send_lists_ready = 1;
    EXPECT_EQ(theEngine.add_line(3, 0, 0, 10, 5), 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_send_lists_ready, 0);
    EXPECT_NE(theEngine.m_pending_edit, 0);  // the snapshot was taken
    EXPECT_EQ(theEngine.undo_available(), 1);
    EXPECT_EQ(theEngine.add_corner_mark(7, 10, 0, 0, 0, 0, 10), 0);
    ASSERT_EQ(theEngine.m_pieces.size(), 2u);
    const Cpline& line = theEngine.m_pieces[0]->at(0);
    EXPECT_EQ(line.sp, 3);
    ASSERT_EQ(line.count(), 2);
    EXPECT_EQ(line.points[1].x, 10);
    const Cpline& mark = last_pline();
    EXPECT_EQ(mark.sp, 7);
    ASSERT_EQ(mark.count(), 3);
    EXPECT_EQ(mark.points[0].x, 10);
    EXPECT_EQ(mark.points[1].x, 0);
    EXPECT_EQ(mark.points[2].y, 10);

    EXPECT_EQ(theEngine.add_line(3, 4, 4, 4, 4), 0);  // a point: a zero-length segment
    EXPECT_EQ(last_pline().count(), 2);
}

TEST_F(ShapeAddTest, ArcPen) {
    Cpline picked = make_pline({{0, 0}, {1, 0}}, 3);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(picked));
    struct Case {
        const char* name;
        int pen, pick_piece;
        int want;
    } cases[] = {{"given", 4, 0, 4}, {"picked", 0, 0, 3}, {"nothing_picked", 0, -1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_pick_piece = c.pick_piece;
        theEngine.m_pick_pline = c.pick_piece < 0 ? -1 : 0;
        theEngine.m_pick_point = c.pick_piece < 0 ? -1 : 0;
        EXPECT_EQ(theEngine.draw_arc(0, 0, 10, 0, kPi, c.pen), 0);
        EXPECT_EQ(last_pline().sp, c.want);
    }
    theEngine.m_pieces[0]->at(0).sp = 0;  // a picked pen-0 polyline gives pen 6
    theEngine.m_pick_piece = theEngine.m_pick_pline = theEngine.m_pick_point = 0;
    theEngine.draw_arc(0, 0, 10, 0, kPi, 0);
    EXPECT_EQ(last_pline().sp, 6);

    const Cpline& arc = last_pline();  // the upper half circle from the start point
    EXPECT_NEAR(arc.points.back().x, -10, 1e-9);
    EXPECT_GT(arc.points[1].y, 0);

    size_t n = theEngine.m_pieces.size();
    EXPECT_EQ(theEngine.draw_arc(0, 0, 0.01, 0, kPi, 1), 1);  // too small to flatten
    EXPECT_EQ(theEngine.m_pieces.size(), n);
}

TEST_F(ShapeAddTest, CirclesAndPolygons) {
    EXPECT_EQ(theEngine.add_circle(2, 5, 5, 3, 6), 0);
    const Cpline& hex = last_pline();
    EXPECT_EQ(hex.sp, 2);
    ASSERT_EQ(hex.count(), 7);
    EXPECT_NEAR(hex.points[0].x, 8, 1e-9);
    EXPECT_NEAR(hex.points[0].y, 5, 1e-9);
    EXPECT_EQ(hex.points[6].x, hex.points[0].x);
    EXPECT_EQ(hex.points[6].y, hex.points[0].y);
    EXPECT_NEAR(hex.points[1].x, 5 + 3 * std::cos(kPi / 3), 1e-9);

    theEngine.add_circle(7, 0, 0, 2.5, 0);  // smooth: the builder's own count
    EXPECT_GT(last_pline().count(), 20);
    EXPECT_EQ(last_pline().is_closed(0), 1);

    theEngine.m_arc_mode = 1;  // arc mode: bulge arcs whatever the side count
    theEngine.add_circle(7, 0, 0, 2.5, 6);
    const Cpline& round = last_pline();
    ASSERT_EQ(round.count(), 3);
    EXPECT_NEAR(round.points[1].bulge, 1, 1e-12);
    EXPECT_NEAR(round.points[2].bulge, 1, 1e-12);

    theEngine.m_arc_mode = 0;
    size_t n = theEngine.m_pieces.size();
    EXPECT_EQ(theEngine.add_circle(7, 0, 0, 0.001, 0), 0);  // nothing to add, still done
    EXPECT_EQ(theEngine.m_pieces.size(), n);
}

TEST_F(ShapeAddTest, Ellipse) {
    EXPECT_EQ(theEngine.add_ellipse(4, 20, 10, 0, 0, 8), 0);
    const Cpline& el = last_pline();
    EXPECT_EQ(el.sp, 4);
    ASSERT_EQ(el.count(), 9);
    EXPECT_NEAR(el.points[0].x, 20, 1e-9);
    EXPECT_NEAR(el.points[0].y, 5, 1e-9);
    EXPECT_NEAR(el.points[2].x, 10, 1e-9);
    EXPECT_NEAR(el.points[2].y, 10, 1e-9);
    size_t n = theEngine.m_pieces.size();
    EXPECT_EQ(theEngine.add_ellipse(4, 0, 0, 20, 0, 8), 1);  // flat box: nothing added
    EXPECT_EQ(theEngine.m_pieces.size(), n);
}
