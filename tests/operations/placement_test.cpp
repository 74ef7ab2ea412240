// Placement and whole-drawing transforms, their refusals and once-per-drawing flags, and the
// flattening of the drawing's arcs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/remark.h"

namespace {

// Checks moves, alignments, turns, mirrors, inclines and scaling of a drawing or its selection,
// and the flattening of arcs. add() and remark() store geometry directly in the engine, a test
// runs the transforms, and pt() reads the vertices back. Several tests chain transforms on one
// drawing, so later expected values build on earlier moves and the calls cannot be reordered.
// SetUp fixes the origin, the special mode and a 2400 by 1500 work area, which the expected
// positions are computed from.
class Placement : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_origin_x = theEngine.m_origin_y = 0;
        theEngine.m_special_mode = 0;
        theEngine.m_work_x = 2400;
        theEngine.m_work_y = 1500;
    }
    // A piece with one polyline of the given vertices; selected when asked.
    Cpiece& add(std::initializer_list<Cpt> pts, int selected = 0) {
        Cpline pl = make_pline(pts, 1);
        pl.selected = selected;
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
        return *theEngine.m_pieces.back();
    }
    Cremark& remark(double x, double y, int selected = 0) {
        Cremark r;
        r.x = x, r.y = y, r.selected = selected;
        theEngine.m_remarks.push_back(r);
        // The reference is to the stored remark and not to the local r, so a caller sees later
        // transforms through it.
        return theEngine.m_remarks.back();
    }
    static const Cpt& pt(int piece, int k) { return theEngine.m_pieces[piece]->at(0).points[k]; }
};

}  // namespace

TEST_F(Placement, CloseToAxisAndAlignments) {
    struct Case {
        const char* name;
        int special_mode;
        std::function<int()> op;
        double dx, dy;
    };
    // The drawing's box runs from (10, 20) to (30, 40), and an aligned side ends 0.001 inside the
    // work area. Left gives dx = 0.001 - 10 = -9.999, and right gives 2400 - 30 - 0.001 =
    // 2369.999. Special mode 5 sends close_to_axis to the top edge instead of the bottom; the
    // single-axis alignments leave the other coordinate alone.
    const Case cases[] = {
        {"close_to_axis", 0, [] { return theEngine.close_to_axis(); }, 0.001 - 10, 0.001 - 20},
        {"close_to_axis_top_by_mode", 5, [] { return theEngine.close_to_axis(); }, 0.001 - 10, 1500 - 40 - 0.001},
        {"align_right_bottom", 0, [] { return theEngine.align_right_bottom(); }, 2400 - 30 - 0.001, 0.001 - 20},
        {"align_left_x", 0, [] { return theEngine.align_left_x(); }, 0.001 - 10, 0},
        {"align_bottom_y", 0, [] { return theEngine.align_bottom_y(); }, 0, 0.001 - 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        theEngine.m_special_mode = c.special_mode;
        add({{10, 20}, {30, 40}});
        Cremark& r = remark(15, 25);
        EXPECT_EQ(c.op(), 0);
        EXPECT_NEAR(pt(0, 0).x, 10 + c.dx, 1e-9);
        EXPECT_NEAR(pt(0, 0).y, 20 + c.dy, 1e-9);
        EXPECT_NEAR(r.x, 15 + c.dx, 1e-9);  // remarks move with the drawing
        EXPECT_EQ(c.op(), 1);               // already there
    }
}

TEST_F(Placement, CloseToAxisFromTheOriginStillMovesByTheGap) {
    add({{0, 0}, {10, 10}});
    // A corner at 0 is still 0.001 short of its place, so this counts as a move and returns 0. The
    // next call finds the gap already there and returns 1.
    EXPECT_EQ(theEngine.close_to_axis(), 0);
    EXPECT_NEAR(pt(0, 0).x, 0.001, 1e-12);
    EXPECT_EQ(theEngine.close_to_axis(), 1);
}

// The polylines move before the remarks: the snapshot the first one takes holds the remarks
// where they were, so undo brings both back.
TEST_F(Placement, UndoRestoresRemarksWithTheDrawing) {
    add({{10, 20}, {30, 40}});
    remark(15, 25);
    // Ending the edit before and after the move makes close_to_axis an undo step of its own, apart
    // from the building of the drawing.
    theEngine.end_edit(0);
    theEngine.close_to_axis();
    theEngine.end_edit(0);
    ASSERT_EQ(theEngine.undo(), 0);
    // Compared exactly: undo has to bring back the stored coordinates, not values moved back with
    // rounding.
    EXPECT_EQ(pt(0, 0).x, 10);
    EXPECT_EQ(theEngine.m_remarks[0].x, 15);
}

TEST_F(Placement, MovesAndTheirThresholds) {
    add({{0, 0}, {10, 0}}, 1);
    add({{0, 5}, {10, 5}}, 0);
    remark(1, 1, 1);
    remark(2, 2, 2);
    // A shift too small to count still returns 0, so the return value does not tell whether
    // anything moved.
    EXPECT_EQ(theEngine.move_all(0.0002, 0.0002), 0);
    EXPECT_EQ(pt(0, 0).x, 0);
    EXPECT_EQ(theEngine.move_selected(0.02, 0.02), 0);
    EXPECT_EQ(pt(0, 0).x, 0);
    // One component above the threshold is enough, and then both are applied: x gains its 0.02
    // here too, which the 1.02 further down depends on.
    EXPECT_EQ(theEngine.move_selected(0.02, 0.05), 0);
    EXPECT_NEAR(pt(0, 0).y, 0.05, 1e-12);
    EXPECT_EQ(pt(1, 0).y, 5);                         // not selected
    EXPECT_NEAR(theEngine.m_remarks[0].y, 1.05, 1e-12);  // flag exactly 1
    EXPECT_EQ(theEngine.m_remarks[1].y, 2);
    EXPECT_EQ(theEngine.move_all(1, 0), 0);
    EXPECT_EQ(pt(1, 0).x, 1);
    EXPECT_EQ(theEngine.m_remarks[1].x, 3);

    // Close to (0,0) places the selection; remarks with any non-zero flag go with it.
    theEngine.m_origin_x = 100;
    EXPECT_EQ(theEngine.close_to_origin(), 0);
    EXPECT_NEAR(pt(0, 0).x, 100.001, 1e-9);
    EXPECT_EQ(pt(1, 0).x, 1);
    // The first piece stood at x = 0.02 + 1 = 1.02 and is placed at 100.001, so the shift is
    // 98.981. The remark flagged 2 had reached x = 3 and takes the same shift, although
    // move_selected passed it over.
    EXPECT_NEAR(theEngine.m_remarks[1].x, 3 + 100.001 - 1.02, 1e-9);
    EXPECT_EQ(theEngine.close_to_origin(), 1);
}

TEST_F(Placement, Rotations) {
    add({{10, 0}, {20, 0, 0.5}}, 1);
    add({{0, 10}, {0, 20}}, 0);
    remark(10, 10, 1);
    EXPECT_EQ(theEngine.rotate_selection(5e-6, 0, 0, 0), 1);
    // With the second argument 1 the turn is about the given point, here (0, 0), so (20, 0) goes
    // to (0, 20) and the selected remark from (10, 10) to (-10, 10). With 0 the point is not used.
    EXPECT_EQ(theEngine.rotate_selection(kHalfPi, 1, 0, 0), 0);
    EXPECT_NEAR(pt(0, 1).y, 20, 1e-12);
    EXPECT_EQ(pt(0, 1).bulge, 0.5);  // rotation keeps arcs as they turn
    EXPECT_EQ(pt(1, 1).y, 20);
    EXPECT_NEAR(theEngine.m_remarks[0].x, -10, 1e-12);

    theEngine.clear_selection();
    EXPECT_EQ(theEngine.rotate_selection(kHalfPi, 0, 0, 0), 0);  // nothing selected: nothing turns
    EXPECT_NEAR(pt(0, 1).y, 20, 1e-12);

    // The centre of the selected pieces' box.
    theEngine.m_pieces[1]->select(1);
    // The box centre is (0, 15), so a half turn swaps the line's two ends.
    EXPECT_EQ(theEngine.rotate_selection(kPi, 0, 0, 0), 0);
    EXPECT_NEAR(pt(1, 0).y, 20, 1e-12);
    EXPECT_NEAR(pt(1, 1).y, 10, 1e-12);
}

TEST_F(Placement, ExchangeXYTwiceIsIdentity) {
    add({{10, 20}, {30, 45}});
    remark(5, 6);
    // The first exchange maps (x, y) to (y, 1500 - x). The same formula applied again would take
    // (20, 1490) to (1490, 1480), so the second call has to run the inverse, and m_rotated_90
    // tells which way the drawing stands.
    theEngine.exchange_xy();
    EXPECT_EQ(theEngine.m_rotated_90, 1);
    EXPECT_NEAR(pt(0, 0).x, 20, 1e-9);
    EXPECT_NEAR(pt(0, 0).y, 1500 - 10, 1e-9);
    theEngine.exchange_xy();
    EXPECT_EQ(theEngine.m_rotated_90, 0);
    EXPECT_NEAR(pt(0, 1).x, 30, 1e-9);
    EXPECT_NEAR(pt(0, 1).y, 45, 1e-9);
    EXPECT_NEAR(theEngine.m_remarks[0].y, 6, 1e-9);

    theEngine.toggle_rotation_90();
    EXPECT_EQ(theEngine.m_rotated_90, 1);
    theEngine.update_extents(1);
    EXPECT_NEAR(theEngine.m_ext_min_x, 0.001, 1e-9);  // placed at the axis after turning
    theEngine.new_document(nullptr);
    EXPECT_EQ(theEngine.m_rotated_90, 0);
}

TEST_F(Placement, MirrorsNegateBulgesAndLeaveRemarks) {
    add({{0, 0}, {10, 0, 1}}, 1);
    add({{0, 4}, {10, 6}}, 0);
    remark(3, 3, 1);
    EXPECT_EQ(theEngine.mirror_x(0), 0);  // about the middle of the selected polylines' box
    EXPECT_NEAR(pt(0, 0).y, -5, 1e-9);    // the half circle dips to y = -5: the line is y = -2.5
    EXPECT_EQ(pt(0, 1).bulge, -1);
    EXPECT_EQ(pt(1, 0).y, 4);
    EXPECT_EQ(theEngine.m_remarks[0].y, 3);
    // The piece spans x from 0 to 10, so its own centre is 5 and the vertex at 0 goes to 10. The
    // second mirror turns the bulge back to 1.
    EXPECT_EQ(theEngine.mirror_y(1), 0);  // type 1: about each piece's own centre
    EXPECT_NEAR(pt(0, 0).x, 10, 1e-9);
    EXPECT_EQ(pt(0, 1).bulge, 1);
    // The mirrors about zero take the whole drawing: the second piece is not selected and still
    // changes sign.
    theEngine.mirror_all_x_about_zero();
    EXPECT_NEAR(pt(1, 0).y, -4, 1e-12);
    theEngine.mirror_all_y_about_zero();
    EXPECT_NEAR(pt(1, 1).x, -10, 1e-12);
}

TEST_F(Placement, InclinesAreRefusedOrDoneOncePerDrawing) {
    struct Case { const char* name; double k; int result; const char* message; };
    // The rows depend on their order. Refused ratios do not use up the one incline a drawing may
    // have, so 0.1 is still accepted in the third row, and after it even a valid 0.05 returns -2.
    const Case cases[] = {
        {"tiny_ratio_silent", 5e-6, -1, nullptr},
        {"too_large", 0.1001, -1, "oblique too large >0.1"},
        {"limit_accepted", 0.1, 0, nullptr},
        {"second_refused", 0.05, -2, "already done"},
    };
    EXPECT_EQ(theEngine.incline_x(0.05, 0), -1);  // an empty drawing
    add({{0, 10}, {10, 10}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.shown.clear();
        EXPECT_EQ(theEngine.incline_x(c.k, 0), c.result);
        if (c.message) EXPECT_TRUE(sink.saw(c.message));
        else EXPECT_TRUE(sink.shown.empty());
    }
    // The shift is y times the sine of the ratio, not the ratio itself: 10 * sin(0.1) is about
    // 0.998.
    EXPECT_NEAR(pt(0, 0).x, -10 * std::sin(0.1), 1e-12);
    EXPECT_EQ(theEngine.incline_y(0.05, 0, 0), -2);  // the two inclines share one flag
    theEngine.new_document(nullptr);
    add({{10, 0}, {10, 10}});
    sink.shown.clear();
    EXPECT_EQ(theEngine.incline_y(0.2, 0, 0), -1);
    EXPECT_TRUE(sink.saw("oblique too large > 0.1"));
    theEngine.m_language = 0;
    EXPECT_EQ(theEngine.incline_y(0.2, 0, 0), -1);
    EXPECT_TRUE(sink.saw("倾斜比例太大,不能超过0.1"));
    EXPECT_EQ(theEngine.incline_y(5.0 / 2400, 0, 1), 0);
    EXPECT_NEAR(pt(0, 0).y, 10 * std::sin(5.0 / 2400), 1e-12);
    EXPECT_EQ(theEngine.incline_x(0.05, 0), -2);
}

TEST_F(Placement, ScalePieces) {
    add({{1, 1}, {2, 2}}, 1);
    add({{1, 1}, {2, 2}}, 0);
    add({{1, 1}, {2, 2}}, 0);
    EXPECT_EQ(theEngine.scale_pieces(1, 1, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(pt(0, 1).x, 2);
    // The fourth argument limits scaling to selected pieces, and the last one is the index of the
    // first piece to scale.
    EXPECT_EQ(theEngine.scale_pieces(2, 2, 0, 1, 0, 0, 0), 0);  // selected only
    EXPECT_EQ(pt(0, 1).x, 4);
    EXPECT_EQ(pt(1, 1).x, 2);
    EXPECT_EQ(theEngine.scale_pieces(3, 1, 0, 0, 0, 0, 2), 0);  // only the pieces from index 2
    EXPECT_EQ(pt(1, 1).x, 2);
    EXPECT_EQ(pt(2, 1).x, 6);
    EXPECT_EQ(pt(2, 1).y, 2);
}

TEST_F(Placement, SmashArcsOfTheDrawing) {
    EXPECT_EQ(theEngine.smash_arcs(0), 1);  // no arcs known
    add({{0, 0}, {20, 0, 1}}, 1);
    add({{0, 0}, {20, 0, 1}}, 0);
    // add() stores pieces directly, so the flag that arcs exist is set by hand.
    theEngine.m_has_arcs = 1;
    EXPECT_EQ(theEngine.smash_arcs(1), 0);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count_arcs(), 0);
    // A chord of 20 with bulge 1 is a half circle of radius 10. Flattened, it has its start point
    // plus one point for each segment.
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 1 + theEngine.arc_segments(10, kPi));
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).count_arcs(), 1);
    EXPECT_EQ(theEngine.m_has_arcs, 1);  // unselected arcs remain
    EXPECT_EQ(theEngine.smash_arcs(0), 0);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).count_arcs(), 0);
    EXPECT_EQ(theEngine.m_has_arcs, 0);
}

TEST_F(Placement, ArcSegmentRule) {
    struct Case { const char* name; double near_dist, factor, r, sweep; int want; };
    // A turn of 0.1 would get less than one of the 45 segments of a full turn, so the minimum of 6
    // applies. A negative sweep counts by its size, and a factor of 2 makes radius 3 count as 6.
    const Case cases[] = {
        {"small_full_turn", 0.2, 1, 0.5, k2Pi, 45},
        {"large_quarter", 0.2, 1, 1000, kHalfPi, 270},
        {"floor_of_6", 0.2, 1, 0.5, 0.1, 6},
        {"radius_factor_scales_r", 0.3, 2, 3, kPi, 62},
        {"negative_sweep", 0.2, 1, 0.5, -k2Pi, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_near_dist = c.near_dist;
        theEngine.m_arc_radius_factor = c.factor;
        EXPECT_EQ(theEngine.arc_segments(c.r, c.sweep), c.want);
    }
    // Put back because the factor belongs to the shared engine.
    theEngine.m_arc_radius_factor = 1;
}
