// Blade compensation and corner operations over the drawing: each refusal in both languages,
// the once-per-drawing flag, the vertex display, rounding by code, cutting outward and grooves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"

namespace {

using Pts = std::vector<Cpt>;

// Each test starts from a distance of -3.5 and an angle of 110. The base SetUp has to run first,
// because the blade is set on the engine it prepares. That angle is over backward_cut's limit of
// 60, so the tests that need a whole-drawing cut to succeed lower it to 45 themselves.
class CompensationOps : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        set_blade(-3.5, 110);
    }
};

// The piece holds a single polyline and is selected unless told otherwise, so runs limited to the
// selection find something to work on.
Cpiece& put_selected(const Pts& pts, int sp, int selected = 1) { return put_raw_piece({pts}, sp, selected); }

// The start point is repeated as the fifth point, which closes the outline exactly.
Pts square_at(double x0, double y0, double w) {
    return {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + w}, {x0, y0 + w}, {x0, y0}};
}

// The backward and forward rows append a comma to this text; the corner row expects it bare.
const char* const kDoneZh = "已经补偿过了,要在信息菜单里面清除标志,或者重新打开图形,或者点新建清除图形,重新来";

TEST_F(CompensationOps, EachRefusalShowsItsOwnTextInBothLanguages) {
    enum Op { backward, forward, corner };
    struct Case {
        Op op;
        double dist;
        double angle;
        int compensated;
        int result;
        double stored;  // the distance's sign fix stays after the refusal
        const char* en;
        std::string zh;
    };
    // Range refusals return -1, the flag's refusal -2. In the second row -3.5 is first turned to
    // 3.5, which passes the length limit, and only then does 110 fail the angle limit. An in-range
    // length given to forward_cut or corner_overcut turns the other way, 3.5 to -3.5, while the
    // 0.05 given to forward_cut is refused with its sign untouched.
    const Case cases[] = {
        {backward, 0.05, 45, 0, -1, 0.05, "out of range", "过切长度要大于 0.1 ,"},
        {backward, -3.5, 110, 0, -1, 3.5, "out of range 2", "提刀角度要小于 60 ,"},  // the defaults
        {backward, -3.5, 45, 1, -2, 3.5, "already done, please reopen graph", std::string(kDoneZh) + ","},
        {forward, 0.05, 45, 0, -1, 0.05, "out of range", "过切长度要小于 -0.1 ,"},
        {forward, 3.5, 45, 1, -2, -3.5, "already done,please reopen graph", std::string(kDoneZh) + ","},
        {corner, -0.05, 45, 0, -1, -0.05, "out of range", "过切长度要小于 -0.1"},
        {corner, 3.5, 45, 1, -2, -3.5, "already done,please reopen graph", kDoneZh},
    };
    for (const Case& c : cases)
        for (int language : {2, 0}) {
            SCOPED_TRACE(testing::Message() << c.op << " " << c.en << " language " << language);
            // Without a fresh document the piece of the previous round would still be in the
            // drawing.
            theEngine.new_document(nullptr);
            sink.shown.clear();
            put_selected(square_at(0, 0, 20), 3);
            theEngine.m_language = language;
            theEngine.m_overcut_dist = c.dist;
            theEngine.m_overcut_angle = c.angle;
            theEngine.m_compensated = c.compensated;
            // Taken after the fields are set, so a difference can only come from the operation.
            // The distance is not part of this text, otherwise the rows that flip its sign would
            // fail the comparison below.
            const std::string before = document_json(theEngine);
            const int r = c.op == backward  ? theEngine.backward_cut(0)
                          : c.op == forward ? theEngine.forward_cut(0)
                                            : theEngine.corner_overcut(0);
            EXPECT_EQ(r, c.result);
            EXPECT_EQ(theEngine.m_overcut_dist, c.stored);
            // This must be an ASSERT, since the next line indexes the first message.
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, language == 2 ? std::string(c.en) : c.zh);
            EXPECT_EQ(document_json(theEngine), before);
            EXPECT_EQ(theEngine.m_show_nodes, 0);
        }
}

TEST_F(CompensationOps, TheWholeDrawingIsCompensatedOnce) {
    put_selected(square_at(0, 0, 20), 3);
    theEngine.m_overcut_angle = 45;
    ASSERT_EQ(theEngine.forward_cut(0), 0);
    EXPECT_EQ(theEngine.m_compensated, 1);
    // The result is -2 and not -1 because the distance left by forward_cut, -3.5, is still in
    // range once its sign is turned; only the flag stands in the way.
    EXPECT_EQ(theEngine.backward_cut(0), -2);
    EXPECT_EQ(theEngine.forward_cut(0), -2);
    EXPECT_EQ(theEngine.corner_overcut(0), -2);
    // Runs on the selection neither test nor set the flag.
    theEngine.m_compensated = 0;
    // The argument 1 limits a run to the selection. The three runs follow one another on the same
    // square, so only the result and the flag are checked, not the geometry.
    for (const std::function<int()>& run : std::vector<std::function<int()>>{
             [] { return theEngine.backward_cut(1); }, [] { return theEngine.forward_cut(1); },
             [] { return theEngine.corner_overcut(1); }}) {
        EXPECT_EQ(run(), 0);
        EXPECT_EQ(theEngine.m_compensated, 0);
    }
    // With the flag already set, selection runs still succeed, and each still gives the distance
    // its own sign: 3.5 after backward_cut, -3.5 after forward_cut.
    theEngine.m_compensated = 1;
    EXPECT_EQ(theEngine.backward_cut(1), 0);
    EXPECT_EQ(theEngine.m_overcut_dist, 3.5);
    EXPECT_EQ(theEngine.forward_cut(1), 0);
    EXPECT_EQ(theEngine.m_overcut_dist, -3.5);
}

TEST_F(CompensationOps, CornerOvercutSwitchesTheVertexDisplayOn) {
    put_selected(square_at(0, 0, 20), 3);
    // Cleared first so that the 1 below can only come from the call. The angle is still 110 here,
    // which corner_overcut accepts.
    theEngine.m_show_nodes = 0;
    ASSERT_EQ(theEngine.corner_overcut(0), 0);
    EXPECT_EQ(theEngine.m_show_nodes, 1);
    EXPECT_EQ(theEngine.m_compensated, 1);
}

// A gentle vertex 0.3 before the corner at (20,0): straightening with the radius removes it
// before the corners are rounded; rounding alone keeps it.
TEST_F(CompensationOps, RoundCornersByRadiusStraightensFirst) {
    theEngine.m_consider_other = 0;
    theEngine.m_round_radius = 0.5;
    theEngine.m_round_max_angle = 140;
    theEngine.m_round_min_angle = 15;
    const Pts shape = {{0, 0}, {19.7, 0.01}, {20, 0}, {20, 20}, {0, 20}, {0, 0}};
    auto has_kink = [] {
        for (const Cpt& p : theEngine.m_pieces[0]->at(0).points)
            if (std::fabs(p.x - 19.7) < 1e-9) return true;
        return false;
    };
    // Rounded corners leave no vertex at the corner itself.
    auto corners_left = [] {
        // The comparison adds 1 or 0 per match. The start corner (0,0) is not in the list, so it
        // is not counted.
        int n = 0;
        for (const Cpt& p : theEngine.m_pieces[0]->at(0).points)
            for (const Cpt& c : {Cpt(20, 0), Cpt(20, 20), Cpt(0, 20)}) n += p.dist(c.x, c.y) < 1e-9;
        return n;
    };
    put_selected(shape, 3);
    ASSERT_EQ(theEngine.run_overcut_code(3015), 0);
    EXPECT_FALSE(has_kink());
    EXPECT_EQ(corners_left(), 0);
    // Five points remain once the kink is gone; replacing three corners by two points each would
    // give 8, so more than 8 means the arcs have points between their ends.
    EXPECT_GT(theEngine.m_pieces[0]->at(0).count(), 8);
    // The arc at (20,0) has radius 0.5 about (19.5, 0.5).
    int on_arc = 0;
    // The slack of 1e-9 lets in the arc's ends, (19.5, 0) and (20, 0.5). At least three hits are
    // required afterwards, so the loop cannot pass by matching nothing.
    for (const Cpt& p : theEngine.m_pieces[0]->at(0).points)
        if (p.x > 19.5 - 1e-9 && p.y < 0.5 + 1e-9) {
            EXPECT_NEAR(p.dist(19.5, 0.5), 0.5, 1e-6) << p.x << " " << p.y;
            ++on_arc;
        }
    EXPECT_GE(on_arc, 3);
    theEngine.new_document(nullptr);
    put_selected(shape, 3);
    theEngine.round_corners_all(0.5, 140, 15, 1, 0);
    EXPECT_TRUE(has_kink());
    // Below 0.03 nothing happens, by code or directly.
    for (double size : {0.02, -0.02}) {
        theEngine.new_document(nullptr);
        put_selected(shape, 3);
        // One snapshot covers both calls below, as neither may change the drawing.
        const std::string before = document_json(theEngine);
        theEngine.m_round_radius = size;
        EXPECT_EQ(theEngine.run_overcut_code(3015), 0);
        EXPECT_EQ(theEngine.round_corners_all(size, 140, 15, 0, 0), 0);
        EXPECT_EQ(document_json(theEngine), before);
    }
}

// An L outline has one concave corner: cutting outward breaks the path there.
TEST_F(CompensationOps, CutOutwardBreaksAtConcaveCorners) {
    // The concave corner is (10,10), the one right turn on an otherwise left-turning outline.
    const Pts ell = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}};
    put_selected(ell, 3);
    put_selected(ell, 1);  // pens below 2 are left alone
    theEngine.m_paging_mode = 1;
    ASSERT_EQ(theEngine.run_overcut_code(1049), 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    // The breaks add polylines inside the same piece, so the piece's count grows while the pen 1
    // copy keeps its single polyline of 7 points.
    EXPECT_GT(theEngine.m_pieces[0]->count(), 1);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 1);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).count(), 7);
}

TEST_F(CompensationOps, SharpGroovesOnCutPensOnly) {
    // The groove is 1 wide and 5 deep, narrower than the 1.5 passed below. On pen 3 some of its
    // points must go; on pen 1 all 6 stay.
    const Pts groove = {{0, 0}, {10, 0}, {10, -5}, {11, -5}, {11, 0}, {20, 0}};
    for (int sp : {3, 1}) {
        SCOPED_TRACE(sp);
        theEngine.new_document(nullptr);
        put_selected(groove, sp);
        ASSERT_EQ(theEngine.sharpen_grooves(1.5), 0);
        const Cpline& pl = theEngine.m_pieces[0]->at(0);
        if (sp > 1) {
            EXPECT_LT(pl.count(), 6);
        } else {
            EXPECT_EQ(pl.count(), 6);
        }
    }
}

}  // namespace
