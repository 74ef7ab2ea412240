// The Draw menu's generators: exact vertices where the shape is defined by points, vertices on
// their circles or ellipses where it is flattened, the pieces and pens each adds, the refusals
// that leave the drawing and the undo ring alone, and ezdxf reading back what write_dxf wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "dxf_readback.h"
#include "geometry/arc.h"
#include "non_finite.h"
#include "shapes/draw_shapes.h"

namespace {

// Each test calls the generators on the shared theEngine and then reads back the pieces,
// polylines, pens and vertices they left in it. The fixture sets flattened curves and a non-zero
// beam count before each test, and loops over cases call new_document first where a case must
// start from an empty drawing. Shapes defined by points are compared vertex by vertex, while
// curves are checked against the equation of their circle, ellipse or spiral, so the number of
// flattening steps is left free. Refusals are checked by comparing the document's JSON and the
// undo counters before and after the call. The last test sends drawings through a DXF file and
// compares what comes back.
constexpr double kExact = 1e-9;

// Coordinates alone, without a bulge: the helpers that take these never compare bulges, so arc
// segments need a check of their own.
struct P {
    double x, y;
};

class DrawGeneratorTest : public EngineTest {
protected:
    // The base fixture runs first and these settings go on top of it. Tests that change either
    // setting must put it back themselves if a later step in the same test depends on it.
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_arc_mode = 0;
        // With 1 the grid generators add one piece per line; with 0 they put all their lines in a
        // single piece. The piece counts in most tests rest on this value.
        theEngine.m_beams = 1;
    }
    // Every polyline of the drawing in order: pieces in order, each one's polylines in order.
    static std::vector<const Cpline*> plines() {
        // The pointers are borrowed from the drawing's pieces, so they hold only until those
        // pieces are removed; fetch the list again after each new_document.
        std::vector<const Cpline*> out;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) out.push_back(pl.get());
        return out;
    }
    static void expect_points(const Cpline& pl, std::vector<P> want) {
        // A wrong count ends this helper before the loop can index past the vertices. ASSERT
        // leaves only the helper, so the calling test still goes on to its next checks.
        ASSERT_EQ(pl.count(), int(want.size()));
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_NEAR(pl.points[i].x, want[i].x, kExact) << i;
            EXPECT_NEAR(pl.points[i].y, want[i].y, kExact) << i;
        }
    }
    // The polyline passes through these points in this order (vertices within kExact).
    static void expect_through(const Cpline& pl, std::vector<P> want) {
        // k is the index of the next wanted point. Vertices that match nothing are passed over,
        // which lets flattened corners have any number of vertices in between. One vertex can
        // satisfy only one wanted point, so a closed outline that lists its start again at the end
        // needs a second vertex there.
        size_t k = 0;
        for (const Cpt& p : pl.points)
            if (k < want.size() && std::fabs(p.x - want[k].x) < kExact && std::fabs(p.y - want[k].y) < kExact) ++k;
        EXPECT_EQ(k, want.size()) << "missed point " << k;
    }
};

TEST_F(DrawGeneratorTest, PointShapesExactly) {
    Cengine& e = theEngine;
    // want and pens run in parallel, one entry per polyline in drawing order. Both empty means the
    // generator must add nothing.
    struct Case {
        const char* name;
        std::function<void()> draw;
        std::vector<std::vector<P>> want;  // per polyline
        std::vector<int> pens;
    };
    // An 800 x 500 outline in pen 4, then the inner lines in pen 1. The margin of 100 on both
    // sides leaves 600, which 12 intervals divide into steps of 50; that takes 13 lines, from x =
    // 100 to x = 700, hence the loop up to and including 12.
    std::vector<std::vector<P>> line1 = {{{0, 0}, {0, 500}, {800, 500}, {800, 0}, {0, 0}}};
    std::vector<int> line1_pens = {4};
    for (int i = 0; i <= 12; ++i) {
        line1.push_back({{100.0 + 50 * i, 100}, {100.0 + 50 * i, 400}});
        line1_pens.push_back(1);
    }
    // Both pitches are 100 (2000 / 20 and 1000 / 10). 21 vertical lines come first, then 11
    // horizontal ones, 32 in all. Each line starts at 0.001 rather than 0, and a tolerance of 1e-9
    // tells the two apart.
    std::vector<std::vector<P>> grad;
    for (int i = 0; i <= 20; ++i) grad.push_back({{100.0 * i, 0.001}, {100.0 * i, 1000}});
    for (int j = 0; j <= 10; ++j) grad.push_back({{0.001, 100.0 * j}, {2000, 100.0 * j}});
    // For box1 with 1800, 750 and 80, the folds lie at y = 80, 80 + 750 = 830 and 830 + 80 = 910,
    // and the outline is 1800 + 2 * 80 = 1960 wide. With a length of 160, just twice 80, the fold
    // that runs round the panels and the outline are both left out, so 9 polylines remain of 11.
    // line1 at 20 wide with a margin of 10 has no width left between its margins and draws
    // nothing. grid3 covers 3 * 20 by 2 * 10, its frame drawn as four separate lines.
    const std::vector<Case> cases = {
        {"trapezoid", [&e] { draw_trapezoid(4, 0, 0, 100, 0, 90, 50, 10, 50); },
         {{{0, 0}, {100, 0}, {90, 50}, {10, 50}, {0, 0}}}, {4}},
        {"line1", [&e] { draw_line1(4, 800, 500, 100, 12, 0); }, line1, line1_pens},
        {"line1 too narrow for its margin", [&e] { draw_line1(4, 20, 100, 10, 3, 0); }, {}, {}},
        {"grad", [&e] { draw_grid(1, 2000, 1000, 20, 10, 0); }, grad, std::vector<int>(32, 1)},
        {"grid3 mode 10, the closer lines first",
         [&e] { draw_grid3(10, 4, 20, 10, 3, 2); },
         {{{0.001, 0.001}, {60, 0.001}},
          {{60, 0.001}, {60, 20}},
          {{60, 20}, {0.001, 20}},
          {{0.001, 20}, {0.001, 0.001}},
          {{0.001, 10}, {60, 10}},
          {{20, 0.001}, {20, 20}},
          {{40, 0.001}, {40, 20}}},
         std::vector<int>(7, 4)},
        {"grid3 other mode", [&e] { draw_grid3(3, 4, 20, 10, 3, 2); }, {}, {}},
        {"box1 folds, slits and outline",
         [&e] { draw_box1(4, 1800, 750, 80); },
         {{{80, 80}, {1880, 80}},
          {{80, 830}, {1880, 830}},
          {{80, 910}, {1880, 910}},
          {{80, 0}, {80, 1660}, {1880, 1660}, {1880, 0}},
          {{0, 80}, {80, 80}},
          {{0, 830}, {80, 830}},
          {{0, 910}, {80, 910}},
          {{1880, 80}, {1960, 80}},
          {{1880, 830}, {1960, 830}},
          {{1880, 910}, {1960, 910}},
          {{0, 0}, {1960, 0}, {1960, 1660}, {1880, 1660}, {1880, 1740}, {80, 1740}, {80, 1660}, {0, 1660}, {0, 0}}},
         {2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4}},
        {"box1 with L <= 2H keeps folds and slits",
         [&e] { draw_box1(4, 160, 750, 80); },
         {{{80, 80}, {240, 80}},
          {{80, 830}, {240, 830}},
          {{80, 910}, {240, 910}},
          {{0, 80}, {80, 80}},
          {{0, 830}, {80, 830}},
          {{0, 910}, {80, 910}},
          {{240, 80}, {320, 80}},
          {{240, 830}, {320, 830}},
          {{240, 910}, {320, 910}}},
         {2, 2, 2, 4, 4, 4, 4, 4, 4}},
        {"rectangle, corners in either order, radius 0 square",
         [&e] { draw_rect(4, 100, 50, 0, 0, 0, 0, 0); },
         {{{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}}}, {4}},
        {"table3", [&e] { draw_table3(4, 1500, 1000, 500, 500, 500, 500); },
         {{{0, 0}, {1500, 0}, {1500, 500}, {1000, 500}, {1000, 1000}, {500, 1000}, {500, 500}, {0, 500}, {0, 0}}},
         {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        c.draw();
        auto got = plines();
        // Stops before the loop could read past the shorter of the two lists.
        ASSERT_EQ(got.size(), c.want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            SCOPED_TRACE(k);
            expect_points(*got[k], c.want[k]);
            EXPECT_EQ(got[k]->sp, c.pens[k]);
        }
        // Each polyline is a piece of its own.
        EXPECT_EQ(e.piece_count(), int(c.want.size()));
    }
}

TEST_F(DrawGeneratorTest, GridsMakeOnePieceInReverseForOneHeadElseOnePerLine) {
    Cengine& e = theEngine;
    e.m_beams = 0;
    // The last argument is the arm length. 21 x 11 nodes with four arms each would give 924; the
    // arms that would point out of the area, 2 * 21 + 2 * 11 = 64, are not drawn, which leaves
    // 860.
    draw_grid(1, 2000, 1000, 20, 10, 40);
    ASSERT_EQ(e.piece_count(), 1);
    const Cpiece& one = *e.m_pieces[0];
    ASSERT_EQ(one.count(), 860);
    e.m_beams = 1;
    // The drawing is not cleared, so the new pieces follow the first one: 1 + 860 = 861. The
    // reference one stays usable because the vector holds pointers, and its growth does not move
    // the piece itself.
    draw_grid(1, 2000, 1000, 20, 10, 40);
    ASSERT_EQ(e.piece_count(), 861);
    for (int k = 0; k < 860; ++k) {
        const Cpline& arm = e.m_pieces[1 + k]->at(0);
        // The single piece holds the same arms in the opposite order: separate arm 0 matches
        // polyline 859, and arm 859 matches polyline 0.
        const Cpline& same = one.at(859 - k);
        ASSERT_EQ(arm.count(), 2);
        EXPECT_EQ(arm.points[0].x, same.points[0].x);
        EXPECT_EQ(arm.points[1].y, same.points[1].y);
        // From its outer end to its node, 40 long, the node on the grid.
        EXPECT_NEAR(std::hypot(arm.points[1].x - arm.points[0].x, arm.points[1].y - arm.points[0].y), 40, kExact);
        EXPECT_NEAR(std::fmod(arm.points[1].x, 100), 0, kExact);
        EXPECT_NEAR(std::fmod(arm.points[1].y, 100), 0, kExact);
        EXPECT_EQ(arm.sp, 1);
    }
    // The first node: the arm from the right, then from above.
    expect_points(e.m_pieces[1]->at(0), {{40, 0}, {0, 0}});
    expect_points(e.m_pieces[2]->at(0), {{0, 40}, {0, 0}});
    // The node at (0, 0) has only the two arms that point into the area. The third piece already
    // belongs to the next node up, (0, 100), and reaches it from below, starting at 100 - 40 = 60.
    expect_points(e.m_pieces[3]->at(0), {{0, 60}, {0, 100}});
}

TEST_F(DrawGeneratorTest, PipesPassTheirCornersAndPipe2RefusesPastSixty) {
    Cengine& e = theEngine;
    // The same list of corner points serves both modes, because the ends of each rounding are
    // vertices whether the arc between them is flattened or a bulge. The outer corners are cut
    // back by 3, while the inner ones at (75, 40) and (25, 20) stay sharp.
    for (int arc_mode : {0, 1}) {
        SCOPED_TRACE(arc_mode);
        e.m_arc_mode = arc_mode;
        e.new_document(nullptr);
        ASSERT_EQ(draw_pipe1(4, 100, 25, 60, 20), 0);
        ASSERT_EQ(e.piece_count(), 1);
        const Cpline& pipe = e.m_pieces[0]->at(0);
        expect_through(pipe, {{0, 3}, {3, 0}, {72, 0}, {75, 3}, {75, 40}, {97, 40}, {100, 43}, {100, 57}, {97, 60},
                              {28, 60}, {25, 57}, {25, 20}, {3, 20}, {0, 17}, {0, 3}});
        // In arc mode each corner is one bulge segment: the corners are the only vertices.
        if (arc_mode == 1) {
            EXPECT_EQ(pipe.count(), 15);
        }
    }
    // The loop above ends in arc mode; the radius check below needs flattened vertices along the
    // bend.
    e.m_arc_mode = 0;
    e.new_document(nullptr);
    // Exactly 60 is still accepted, so the limit is inclusive; the loop further down tries 60.1 on
    // either side of zero.
    EXPECT_EQ(draw_pipe2(4, 100, 60, 20), 0);
    EXPECT_EQ(e.piece_count(), 1);
    const Cpline& bend = e.m_pieces[0]->at(0);
    // Checked on its own because a NaN coordinate would make the loop condition below false and
    // end the radius check early without a failure.
    EXPECT_TRUE(bend.all_finite());
    EXPECT_NEAR(bend.points.front().x, 0, kExact);
    EXPECT_NEAR(bend.points.back().y, 0, kExact);
    // The first arc about (q, 45), q = 20, a quarter turn of radius 45.
    for (int i = 2; i < bend.count() && bend.points[i].x < 65 - 1e-6 && bend.points[i].y < 45 - 1e-6; ++i)
        EXPECT_NEAR(std::hypot(bend.points[i].x - 20, bend.points[i].y - 45), 45, 1e-6) << i;
    for (double c : {60.1, -60.1}) {
        SCOPED_TRACE(c);
        sink.shown.clear();
        // Read just before the call, so a refused bend must leave the count as it was; the one
        // piece expected afterwards is the bend accepted earlier.
        const int undo = e.m_undo_count;
        EXPECT_EQ(draw_pipe2(4, 100, c, 20), 1);
        EXPECT_EQ(e.piece_count(), 1);
        EXPECT_EQ(e.m_undo_count, undo);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "L1>(r1+r2)");
    }
}

TEST_F(DrawGeneratorTest, SpiralGrowsLinearlyCounterClockwise) {
    Cengine& e = theEngine;
    // k is the growth in radius per radian, here 20 per turn. 1080 degrees is three turns, so the
    // radius ends at 100 + 3 * 20 = 160, back on the positive x axis.
    const double k = 20 / (2 * kPi), total = 1080 * 2 * kPi / 360;
    ASSERT_EQ(draw_spiral(4, 0, 0, 100, k, total, 0), 0);
    const Cpline& s = e.m_pieces[0]->at(0);
    EXPECT_EQ(s.sp, 4);
    EXPECT_NEAR(s.points.front().x, 100, kExact);
    EXPECT_NEAR(s.points.front().y, 0, kExact);
    EXPECT_NEAR(s.points.back().x, 160, 1e-9);
    EXPECT_NEAR(s.points.back().y, 0, 1e-9);
    // turned sums the angle from vertex to vertex, since atan2 alone cannot tell one turn from the
    // next. remainder folds each difference into half a turn either way: from 3.1 to -3.1 counts
    // as about +0.083, not -6.2. This needs neighbouring vertices less than half a turn apart.
    // Starting from 0 suits a first vertex on the positive x axis.
    double turned = 0, last = 0;
    for (const Cpt& p : s.points) {
        double a = std::atan2(p.y, p.x), step = std::remainder(a - last, 2 * M_PI);
        EXPECT_GE(step, -kExact);  // counter-clockwise throughout
        turned += step, last = a;
        EXPECT_NEAR(std::hypot(p.x, p.y), 100 + k * turned, 1e-7);
    }
    EXPECT_NEAR(turned, total, 1e-9);
}

// The sign of y - cy along a closed chain of three ellipses of cells 40 x 20 from (0, 0):
// forward lower, upper, lower; back upper, lower, upper.
TEST_F(DrawGeneratorTest, EllipseChainsTraceTheirCellsInOrder) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        int open, arc_mode;
        double rx, ry;
    } cases[] = {{"closed", 0, 0, 20, 10}, {"open", 1, 0, 20, 10}, {"closed circles, arc mode", 0, 1, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        e.m_arc_mode = c.arc_mode;
        ASSERT_EQ(add_ellipse_chain_x(4, 0, 0, 2 * c.rx, 2 * c.ry, 3, c.open, 0), 0);
        ASSERT_EQ(e.piece_count(), 1);
        const Cpline& pl = e.m_pieces[0]->at(0);
        const double cy = c.ry;
        EXPECT_NEAR(pl.points.front().x, 0, kExact);
        EXPECT_NEAR(pl.points.front().y, cy, kExact);
        // Three cells are 6 * rx wide: an open chain stops at the far tip, a closed one comes back
        // to its start.
        EXPECT_NEAR(pl.points.back().x, c.open ? 6 * c.rx : 0, kExact);
        EXPECT_NEAR(pl.points.back().y, cy, kExact);
        if (c.arc_mode) {
            // One half circle per bulge segment, clockwise where the angles decrease.
            ASSERT_EQ(pl.count(), 7);
            // A bulge is the tangent of a quarter of the arc's angle, so a half circle gives
            // tan(45 degrees) = 1, positive when counter-clockwise. It is read from the vertex
            // that ends the segment, so six half circles use vertices 1 to 6 and the first vertex
            // is left out.
            const double want[] = {1, -1, 1, 1, -1, 1};
            for (int i = 1; i < 7; ++i) EXPECT_NEAR(pl.points[i].bulge, want[i - 1], kExact) << i;
            // The seven vertices are all tips on the centre line, so the above-or-below scan would
            // have nothing to test.
            continue;
        }
        bool back = false;
        const int below_forward[3] = {1, 0, 1};
        for (const Cpt& p : pl.points) {
            // The far tip at x = 6 * rx would give cell 3 and is held to cell 2. A tip shared by
            // two cells may round into either one, which does no harm because both ellipses pass
            // through it.
            const int cell = std::min(2, int(p.x / (2 * c.rx)));
            const double cx = c.rx + cell * 2 * c.rx;
            EXPECT_NEAR(std::pow((p.x - cx) / c.rx, 2) + std::pow((p.y - cy) / c.ry, 2), 1, 1e-6);
            // The pass turns back at the far tip, and from there each cell must be traced on its
            // other half. In an open chain this is the last vertex, so the flag changes nothing
            // there.
            if (std::fabs(p.x - 6 * c.rx) < kExact) back = true;
            // Tips lie on the centre line and belong to neither half.
            if (std::fabs(p.y - cy) < 1e-6) continue;
            const bool below = p.y < cy;
            EXPECT_EQ(below, back ? !below_forward[cell] : bool(below_forward[cell])) << p.x << " " << p.y;
        }
        // The column: the same along Y, one polyline starting at the bottom of cell 0.
        e.new_document(nullptr);
        ASSERT_EQ(add_ellipse_chain_y(4, 0, 0, 2 * c.rx, 2 * c.ry, 3, c.open, 0), 0);
        const Cpline& col = e.m_pieces[0]->at(0);
        EXPECT_NEAR(col.points.front().x, c.rx, kExact);
        EXPECT_NEAR(col.points.front().y, 0, kExact);
        for (const Cpt& p : col.points) {
            const int cell = std::min(2, int(p.y / (2 * c.ry)));
            EXPECT_NEAR(std::pow((p.x - c.rx) / c.rx, 2) + std::pow((p.y - c.ry - cell * 2 * c.ry) / c.ry, 2), 1, 1e-6);
        }
    }
}

TEST_F(DrawGeneratorTest, RoundRectRows) {
    Cengine& e = theEngine;
    // Three cells 100 x 50 with corners of 10: every vertex on a side or a corner circle,
    // ending at the final point above the start.
    ASSERT_EQ(draw_round_rect2(4, 0, 0, 100, 50, 2, 10, 0, 0, 0), 0);
    const Cpline& row = e.m_pieces[0]->at(0);
    for (const Cpt& p : row.points) {
        // cx is the position within the cell, so p.x - cx is the cell's left side. For x = 195, cx
        // is 95, the cell starts at 100 and the corner circle's centre is at 190. Vertices at x =
        // 0 and x = 300 are left out below; 300 would have a remainder of 0 and pass for the left
        // side of a fourth cell.
        const double cx = std::fmod(p.x, 100);
        const bool corner_x = cx < 10 - 1e-9 || cx > 90 + 1e-9;
        const bool corner_y = p.y < 10 - 1e-9 || p.y > 40 + 1e-9;
        if (corner_x && corner_y && p.x > 1e-9 && p.x < 300 - 1e-9) {
            const double ccx = cx < 10 ? p.x - cx + 10 : p.x - cx + 90, ccy = p.y < 10 ? 10 : 40;
            EXPECT_NEAR(std::hypot(p.x - ccx, p.y - ccy), 10, 1e-6) << p.x << " " << p.y;
        }
    }
    EXPECT_NEAR(row.points.back().x, 0, kExact);
    EXPECT_NEAR(row.points.back().y, 10, kExact);
    // "mid start" (the half-height flag) and "half" (the open flag): the forward pass only, no
    // final point: the row ends halfway up the last cell's right side.
    e.new_document(nullptr);
    ASSERT_EQ(draw_round_rect2(4, 0, 0, 100, 50, 2, 10, 0, 1, 1), 0);
    const Cpline& open = e.m_pieces[0]->at(0);
    EXPECT_NEAR(open.points.front().x, 0, kExact);
    EXPECT_NEAR(open.points.front().y, 25, kExact);
    EXPECT_NEAR(open.points.back().x, 300, kExact);
    EXPECT_NEAR(open.points.back().y, 25, kExact);
}

TEST_F(DrawGeneratorTest, TablesAndBox2) {
    Cengine& e = theEngine;
    // The bound for every vertex is 750, half of the 1500 given.
    ASSERT_EQ(draw_table1(4, 1500, 1000), 0);
    ASSERT_EQ(e.piece_count(), 3);
    for (const auto& p : e.m_pieces)
        for (const Cpt& v : p->at(0).points) EXPECT_LE(std::hypot(v.x, v.y), 750 + 1e-6);
    e.new_document(nullptr);
    const int undo = e.m_undo_count, pending = e.m_pending_edit;
    // Equal sides are not a refusal: the call returns 0, yet it adds nothing and must not touch
    // the undo state.
    EXPECT_EQ(draw_table1(4, 1000, 1000), 0);
    EXPECT_EQ(e.piece_count(), 0);
    EXPECT_EQ(e.m_undo_count, undo);
    EXPECT_EQ(e.m_pending_edit, pending);
    ASSERT_EQ(draw_table2(4, 1500, 1000, 500, 500, 100, 0), 0);
    const Cpline& l = e.m_pieces[0]->at(0);
    // The fillet of radius 100 about (600, 600).
    for (const Cpt& v : l.points)
        if (v.x > 500 + 1e-9 && v.x < 600 - 1e-9 && v.y > 500 + 1e-9 && v.y < 600 - 1e-9) {
            EXPECT_NEAR(std::hypot(v.x - 600, v.y - 600), 100, 1e-6);
        }
    e.new_document(nullptr);
    ASSERT_EQ(draw_box2(4, 1800, 750, 80), 0);
    ASSERT_EQ(e.piece_count(), 9);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(e.m_pieces[k]->at(0).sp, 2);
    EXPECT_EQ(e.m_pieces[8]->at(0).sp, 4);
    EXPECT_EQ(e.m_pieces[8]->at(0).count(), 13);
}

TEST_F(DrawGeneratorTest, CrossMarksTurnTheirPolylineToPenZeroOnce) {
    Cengine& e = theEngine;
    Cpiece sq(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 1));
    // Only the square is selected, so the other polyline must keep its pen and get no marks.
    sq.plines[0]->selected = 1;
    e.add_piece(sq);
    Cpiece other(make_pline({{20, 0, 0}, {30, 0, 0}}, 1));
    e.add_piece(other);
    e.end_edit(1);
    ASSERT_EQ(get_cross(e), 0);
    // The two original pieces plus one vertical and one horizontal mark through the middle of the
    // square, in pen 7.
    ASSERT_EQ(e.piece_count(), 4);
    EXPECT_EQ(e.m_pieces[0]->at(0).sp, 0);
    EXPECT_EQ(e.m_pieces[1]->at(0).sp, 1);
    expect_points(e.m_pieces[2]->at(0), {{5, 0}, {5, 10}});
    expect_points(e.m_pieces[3]->at(0), {{0, 5}, {10, 5}});
    EXPECT_EQ(e.m_pieces[2]->at(0).sp, 7);
    // A second call must add nothing: neither the square nor the marks themselves are crossed
    // again.
    get_cross(e);
    EXPECT_EQ(e.piece_count(), 4);
}

TEST_F(DrawGeneratorTest, DegenerateArgumentsAreRefusedLeavingDrawingAndUndo) {
    Cengine& e = theEngine;
    // The smallest count past the limit, so a bound that is off by one shows up here.
    const int big = kMaxShapeCount + 1;
    struct Case {
        const char* name;
        std::function<int()> draw;
    };
    // Each entry breaks one rule. A corner of 6 on a side of 10 needs 12, and a corner of 30 on a
    // height of 50 needs 60. The 2000 x 2000 grid of crosses has 2001 * 2001 nodes, about 4
    // million, and so about 16 million arms. table1 with -5 and -10 has its first side larger than
    // its second, but neither is a real size, so it is refused instead of quietly drawing nothing.
    const std::vector<Case> cases = {
        {"spiral NaN", [&e] { return draw_spiral(4, kNaN, 0, 100, 1, 6, 0); }},
        {"spiral past its turns", [&e] { return draw_spiral(4, 0, 0, 100, 1, 1e9, 0); }},
        {"spiral past its points", [&e] { return draw_spiral(4, 0, 0, 100, 1, 6, 20000000); }},
        {"chain x count 0", [&e] { return add_ellipse_chain_x(4, 0, 0, 40, 20, 0, 0, 0); }},
        {"chain x count -1", [&e] { return add_ellipse_chain_x(4, 0, 0, 40, 20, -1, 0, 0); }},
        {"chain x past the bound", [&e] { return add_ellipse_chain_x(4, 0, 0, 40, 20, 1000000000, 0, 0); }},
        {"chain y infinity", [&e] { return add_ellipse_chain_y(4, 0, kInf, 40, 20, 3, 0, 0); }},
        {"chain y past the points", [&e] { return add_ellipse_chain_y(4, 0, 0, 40, 20, 9000, 0, 0); }},
        {"rect NaN", [&e] { return draw_rect(4, 0, 0, kNaN, 10, 0, 0, 0); }},
        {"rect corner too large", [&e] { return draw_rect(4, 0, 0, 10, 10, 6, 0, 0); }},
        {"round rect infinity", [&e] { return draw_round_rect(4, 0, 0, 100, 100, 10, 0, 0, 1, kInf, 0, 0); }},
        {"rect row count -1", [&e] { return draw_round_rect2(4, 0, 0, 100, 50, -1, 10, 0, 0, 0); }},
        {"rect row past the bound", [&e] { return draw_round_rect2(4, 0, 0, 100, 50, big, 10, 0, 0, 0); }},
        {"rect row corner too large", [&e] { return draw_round_rect2(4, 0, 0, 100, 50, 2, 30, 0, 0, 0); }},
        {"trapezoid NaN", [&e] { return draw_trapezoid(4, 0, 0, 1, 0, 1, kNaN, 0, 1); }},
        {"grid columns 0", [&e] { return draw_grid(1, 100, 100, 0, 10, 0); }},
        {"grid rows -1", [&e] { return draw_grid(1, 100, 100, 10, -1, 40); }},
        {"grid past the bound", [&e] { return draw_grid(1, 100, 100, big, 10, 0); }},
        {"grid crosses past the points", [&e] { return draw_grid(1, 100, 100, 2000, 2000, 40); }},
        {"grid NaN", [&e] { return draw_grid(1, kNaN, 100, 10, 10, 0); }},
        {"grid3 count 0", [&e] { return draw_grid3(10, 4, 20, 10, 0, 2); }},
        {"grid3 past the bound", [&e] { return draw_grid3(10, 4, 20, 10, 3, 1000000000); }},
        {"line1 count 0", [&e] { return draw_line1(4, 800, 500, 100, 0, 0); }},
        {"line1 count -1", [&e] { return draw_line1(4, 800, 500, 100, -1, 1); }},
        {"line1 past the bound", [&e] { return draw_line1(4, 800, 500, 100, 1000000000, 0); }},
        {"box1 NaN", [&e] { return draw_box1(4, kNaN, 750, 80); }},
        {"box2 infinity", [&e] { return draw_box2(4, 1800, kInf, 80); }},
        {"table1 NaN", [&e] { return draw_table1(4, kNaN, 1000); }},
        {"table1 of no real width", [&e] { return draw_table1(4, -5, -10); }},
        {"table2 infinity", [&e] { return draw_table2(4, 1500, 1000, 500, 500, kInf, 0); }},
        {"table3 NaN", [&e] { return draw_table3(4, 1500, 1000, 500, kNaN, 500, 500); }},
        {"pipe1 NaN", [&e] { return draw_pipe1(4, 100, kNaN, 60, 20); }},
        {"pipe2 infinity", [&e] { return draw_pipe2(4, kInf, 40, 20); }},
        {"pipe2 below -60", [&e] { return draw_pipe2(4, 100, -60.1, 20); }},
    };
    // Something to leave alone: a square added as the readers add it.
    Cpiece sq(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 1));
    e.add_piece(sq);
    e.end_edit(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.shown.clear();
        // Taken anew for each case, because the drawing is not reset in this loop; a case that did
        // change it then fails alone and does not drag the later ones with it.
        const std::string doc = document_json(e, true);
        const int undo = e.m_undo_count, pending = e.m_pending_edit;
        EXPECT_EQ(c.draw(), 1);
        EXPECT_EQ(document_json(e, true), doc);
        EXPECT_EQ(e.m_undo_count, undo);
        EXPECT_EQ(e.m_pending_edit, pending);
        // Exactly one message per refusal, which is why the sink is cleared at the start of each
        // case.
        ASSERT_EQ(sink.shown.size(), 1u);
        // The comparison is exact, and the space at the end of the first text is part of it. The
        // second text is the one pipe2 gives past its limit of 60.
        EXPECT_TRUE(sink.shown[0].text == "param error " || sink.shown[0].text == "L1>(r1+r2)");
    }
}

TEST_F(DrawGeneratorTest, WrittenDxfReadsBackAlikeInEzdxf) {
    Cengine& e = theEngine;
    struct Case {
        const char* name;
        std::function<void()> draw;
    } cases[] = {{"box1", [&e] { draw_box1(4, 1800, 750, 80); }},
                 {"pipe1", [&e] { draw_pipe1(4, 100, 25, 60, 20); }},
                 {"ellipse row", [&e] { add_ellipse_chain_x(4, 0, 0, 40, 20, 3, 0, 0); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        c.draw();
        // The name is appended with no separator, so m_exe_dir has to end in one. Every case
        // writes over the file of the case before.
        const std::string path = e.m_exe_dir + "shape.dxf";
        ASSERT_EQ(e.write_dxf(path), 0);
        const Readback r = ezdxf_read(path);
        // If the reader fails there is nothing to compare, so the test stops here and prints the
        // reader's other output.
        ASSERT_EQ(r.rc, 0) << r.other;
        EXPECT_EQ(r.errors, 0);
        // The writer puts pieces in order, each one's last polyline first; one each here.
        ASSERT_EQ(r.polys.size(), size_t(e.piece_count()));
        for (int i = 0; i < e.piece_count(); ++i) {
            const Cpline& pl = e.m_pieces[i]->at(0);
            const Readback::Poly& got = r.polys[i];
            // The pen number, written as text, is the name of the layer.
            EXPECT_EQ(got.layer, std::to_string(pl.sp));
            ASSERT_EQ(got.pts.size(), size_t(pl.count()));
            for (int k = 0; k < pl.count(); ++k) {
                // Looser than kExact because the coordinates have been written to the file and
                // parsed again. Comparing x and y is enough here, since arc mode is off and the
                // curves are plain vertices.
                EXPECT_NEAR(got.pts[k].first, pl.points[k].x, 1e-6);
                EXPECT_NEAR(got.pts[k].second, pl.points[k].y, 1e-6);
            }
        }
    }
}

}  // namespace
