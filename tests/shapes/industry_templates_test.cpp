// The milling frame, the concave template and the curtain panel: their exact corner points,
// slots and holes, the refusals in their order (each leaving drawing and undo as they were),
// and the crosswise template turned back with its slots on top.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "dxf_readback.h"
#include "engine_fixture.h"
#include "shapes/industry_templates.h"

namespace {

struct TemplateP {
    double x, y;
};

// True when every wanted point occurs in the polyline, in this order (others may lie between).
bool passes_in_order(const Cpline& pl, const std::vector<TemplateP>& want) {
    size_t k = 0;
    for (const Cpt& p : pl.points)
        if (k < want.size() && std::fabs(p.x - want[k].x) < 1e-6 && std::fabs(p.y - want[k].y) < 1e-6) ++k;
    return k == want.size();
}

bool has_point(const Cpline& pl, TemplateP want) { return passes_in_order(pl, {want}); }

void add_selected_rect_template(double x0, double y0, double x1, double y1) {
    Cpline pl = make_pline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}, 1);
    pl.selected = 1;
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
    theEngine.m_pieces.back()->calc_box(1);
}

class TemplateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        for (double& m : e.m_concave_margins) m = 10;
        e.m_concave_corner_rt = e.m_concave_corner_rb = 0;
        e.m_concave_slot_radius = 5, e.m_concave_slot_width = 10, e.m_concave_slot_depth = 20;
        e.m_concave_slot_round = 0;
        e.m_concave_st1 = e.m_concave_st2 = e.m_concave_st3 = 0;
        e.m_concave_sb1 = e.m_concave_sb2 = e.m_concave_sb3 = 0;
        e.m_concave_hole_w = e.m_concave_hole_h = 0;
        e.m_concave_mid_r = e.m_concave_mid_w = e.m_concave_mid_d = 0;
        e.m_concave_horizontal = 0;
        e.m_arc_mode = 0;
    }
    const Cpline& last() { return theEngine.m_pieces.back()->at(0); }
};

// Work 100 x 60 at the origin, margins 10: frame -10..110 by -10..70, half height 40.
TEST_F(TemplateTest, FrameCornerUpToTheHalfHeight) {
    add_selected_rect_template(0, 0, 100, 60);
    theEngine.m_concave_corner_rt = 40;
    ASSERT_EQ(add_frame(theEngine, 1), 0);
    ASSERT_EQ(theEngine.m_pieces.size(), 2u);
    EXPECT_EQ(last().sp, 5);
    EXPECT_TRUE(passes_in_order(last(), {{-10, 70}, {-10, -10}, {110, -10}}));
    Cpiece& f = *theEngine.m_pieces.back();
    f.calc_box(1);
    EXPECT_NEAR(f.max_x, 110, 1e-6);
    EXPECT_NEAR(f.max_y, 70, 1e-6);

    for (int lang : {2, 0}) {
        theEngine.m_language = lang;
        theEngine.m_concave_corner_rt = 40.001;
        EXPECT_EQ(add_frame(theEngine, 1), 1);
        EXPECT_EQ(theEngine.m_pieces.size(), 2u);
        EXPECT_EQ(sink.shown.back().text, lang ? "rt too large" : "error参数错误: rt 太大");
    }
    theEngine.m_concave_corner_rt = 0;
    theEngine.m_concave_corner_rb = 41;
    EXPECT_EQ(add_frame(theEngine, 1), 1);
    EXPECT_EQ(sink.shown.back().text, "error参数错误: rb 太大");
    // Without the check the plain rectangle is added, from the right-top corner.
    EXPECT_EQ(add_frame(theEngine, 0), 0);
    EXPECT_TRUE(passes_in_order(last(), {{110, 70}, {-10, 70}, {-10, -10}, {110, -10}, {110, 70}}));
    EXPECT_EQ(last().count(), 5);
}

TEST_F(TemplateTest, NothingSelectedAddsNothing) {
    add_selected_rect_template(0, 0, 10, 10);
    theEngine.m_pieces[0]->at(0).selected = 0;
    EXPECT_EQ(add_frame(theEngine, 1), 0);
    EXPECT_EQ(add_concave(theEngine), 0);
    EXPECT_TRUE(sink.saw("please select some line"));
    EXPECT_EQ(theEngine.m_pieces.size(), 1u);
}

// Work 100 x 200, margins 10: frame -10..110 by -10..210, middle line 100, half height 110.
TEST_F(TemplateTest, ConcaveRefusalsInOrder) {
    struct Case {
        const char* name;
        std::function<void(Cengine&)> set;
        const char* text;
    };
    const Case cases[] = {
        {"rt", [](Cengine& e) { e.m_concave_corner_rt = 121, e.m_concave_corner_rb = 200, e.m_concave_st1 = 500; },
         "rt too large"},
        {"rb", [](Cengine& e) { e.m_concave_corner_rb = 110.5, e.m_concave_st1 = 500; }, "rb too large"},
        {"st", [](Cengine& e) { e.m_concave_st1 = 50, e.m_concave_st2 = 50, e.m_concave_st3 = 0.5, e.m_concave_sb1 = 500; },
         "st3+st2+st1 too large"},
        {"sb", [](Cengine& e) { e.m_concave_sb1 = 50, e.m_concave_sb2 = 40, e.m_concave_sb3 = 0.5; },
         "sb1+sb2+sb3 too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        add_selected_rect_template(0, 0, 100, 200);
        c.set(theEngine);
        EXPECT_EQ(add_concave(theEngine), 1);
        EXPECT_EQ(theEngine.m_pieces.size(), 1u);
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown.back().text, c.text);
        sink.shown.clear();
    }
}

TEST_F(TemplateTest, ConcaveWithOnlyTheMiddleSlot) {
    add_selected_rect_template(0, 0, 100, 200);
    ASSERT_EQ(add_concave(theEngine), 0);
    ASSERT_EQ(theEngine.m_pieces.size(), 2u);
    const Cpline& o = last();
    EXPECT_EQ(o.sp, 5);
    EXPECT_EQ(o.selected, 1);
    EXPECT_TRUE(passes_in_order(o, {{110, 210}, {-10, 210}, {-10, 110}, {-5, 105}, {10, 105}, {10, 95}, {-5, 95},
                                    {-10, 90}, {-10, -10}, {110, -10}, {110, 210}}));
    int bottoms = 0;
    for (const Cpt& p : o.points) bottoms += std::fabs(p.x - 10) < 1e-9;
    EXPECT_EQ(bottoms, 2);  // one slot
}

// st1 = 50 and st2 = 0: the st1 slot is cut, st2 skipped, st3 measured from G + 50. The middle
// slot takes its own width and depth; round slots end in a half circle.
TEST_F(TemplateTest, ConcaveSlotPositionsAndMiddleSlot) {
    Cengine& e = theEngine;
    add_selected_rect_template(0, 0, 100, 200);
    e.m_concave_st1 = 50, e.m_concave_st3 = 30;
    e.m_concave_mid_w = 16, e.m_concave_mid_d = 30;
    ASSERT_EQ(add_concave(e), 0);
    const Cpline& o = last();
    EXPECT_TRUE(passes_in_order(o, {{10, 185}, {10, 175}, {10, 155}, {10, 145}, {20, 108}, {20, 92}}));

    SetUp();
    add_selected_rect_template(0, 0, 100, 200);
    e.m_concave_slot_round = 1;
    ASSERT_EQ(add_concave(e), 0);
    // Half circle of radius 5 about (5, 100), reaching x = 10 at its deepest.
    EXPECT_TRUE(passes_in_order(last(), {{-5, 105}, {5, 105}, {5, 95}, {-5, 95}}));
    double deepest = -1e9;
    for (const Cpt& p : last().points) deepest = std::max(deepest, p.x);
    EXPECT_NEAR(deepest, 110, 1e-9);  // the frame's right edge; the slot stays inside
    bool reaches = false;
    for (const Cpt& p : last().points) reaches = reaches || (std::fabs(p.y - 100) < 5 && p.x > 9.9 && p.x <= 10 + 1e-9);
    EXPECT_TRUE(reaches);
}

TEST_F(TemplateTest, ConcaveHoles) {
    struct Case {
        const char* name;
        double w, h;
        int round;
    };
    const Case cases[] = {{"rectangle", 20, 10, 0}, {"wide", 20, 10, 1}, {"tall", 10, 20, 1}, {"square", 10, 10, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Cengine& e = theEngine;
        add_selected_rect_template(0, 0, 100, 200);
        e.m_concave_hole_w = c.w, e.m_concave_hole_h = c.h, e.m_concave_hole_round = c.round;
        e.m_concave_hole_dx = 30, e.m_concave_hole_dy = 20, e.m_concave_hole_dy2 = 15;
        ASSERT_EQ(add_concave(e), 0);
        ASSERT_EQ(e.m_pieces.size(), 4u);
        // Hole 1 from (L + dx, G + dy) = (20, 120); hole 2 with its top dy2 below the middle.
        const double y0[2] = {120, 100 - 15 - c.h};
        for (int k = 0; k < 2; ++k) {
            Cpiece& p = *e.m_pieces[2 + k];
            ASSERT_EQ(p.count(), 1);
            EXPECT_EQ(p.at(0).sp, 5);
            EXPECT_EQ(p.at(0).selected, 1);
            p.calc_box(1);
            EXPECT_NEAR(p.min_x, 20, 1e-6);
            EXPECT_NEAR(p.max_x, 20 + c.w, 1e-6);
            EXPECT_NEAR(p.min_y, y0[k], 1e-6);
            EXPECT_NEAR(p.max_y, y0[k] + c.h, 1e-6);
            const Cpt& a = p.at(0).points.front();
            const Cpt& b = p.at(0).points.back();
            EXPECT_NEAR(a.x, b.x, 1e-6);  // closed
            EXPECT_NEAR(a.y, b.y, 1e-6);
            if (!c.round) {
                EXPECT_EQ(p.at(0).count(), 5);
            } else {
                EXPECT_GT(p.at(0).count(), 8);
            }
        }
    }
}

// Crosswise: the work is turned a quarter, framed with the slots on the left, and everything
// turned back, so the work is where it was and the slots are on top.
TEST_F(TemplateTest, CrosswiseTemplateTurnedBackWithSlotsOnTop) {
    Cengine& e = theEngine;
    e.m_concave_horizontal = 1;
    add_selected_rect_template(0, 0, 200, 100);
    ASSERT_EQ(add_concave(e), 0);
    const Cpline& work = e.m_pieces[0]->at(0);
    EXPECT_NEAR(work.points[0].x, 0, 1e-9);
    EXPECT_NEAR(work.points[2].x, 200, 1e-9);
    EXPECT_NEAR(work.points[2].y, 100, 1e-9);
    Cpiece& frame = *e.m_pieces[1];
    frame.calc_box(1);
    EXPECT_NEAR(frame.min_x, -10, 1e-6);
    EXPECT_NEAR(frame.max_x, 210, 1e-6);
    EXPECT_NEAR(frame.min_y, -10, 1e-6);
    EXPECT_NEAR(frame.max_y, 110, 1e-6);
    // The middle slot's bottom, 20 deep from the top edge at 110.
    EXPECT_TRUE(has_point(frame.at(0), {95, 90}) || has_point(frame.at(0), {105, 90}));
    int deep = 0;
    for (const Cpt& p : frame.at(0).points) deep += std::fabs(p.y - 90) < 1e-6;
    EXPECT_EQ(deep, 2);
}

// A crosswise template is judged as turned before anything turns: refused, the work stays
// where it was, and neither an edit nor an undo snapshot is left behind.
TEST_F(TemplateTest, RefusedCrosswiseTemplateLeavesTheWorkUnturned) {
    Cengine& e = theEngine;
    e.m_concave_horizontal = 1;
    add_selected_rect_template(0, 0, 200, 20);
    e.end_edit(1);
    e.reset_undo();
    const int undo_before = e.undo_available();
    // Turned, the frame is 40 wide and 220 high: rt 50 is past its width.
    e.m_concave_corner_rt = 50;
    EXPECT_EQ(add_concave(e), 1);
    EXPECT_EQ(sink.shown.back().text, "rt too large");
    ASSERT_EQ(e.m_pieces.size(), 1u);
    const Cpline& work = e.m_pieces[0]->at(0);
    EXPECT_EQ(work.points[1].x, 200);
    EXPECT_EQ(work.points[1].y, 0);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.undo_available(), undo_before);
    // rt 30 is past the unturned half height (20) but fits the turned frame: the turned box,
    // not the unturned one, is judged.
    e.m_concave_corner_rt = 30;
    EXPECT_EQ(add_concave(e), 0);
}

TEST_F(TemplateTest, CurtainWithOneDoor) {
    Cengine& e = theEngine;
    ASSERT_EQ(draw_curtain(e, 1200, 1000, 600, 400, 100, 7, 150, 0), 0);
    ASSERT_EQ(e.m_pieces.size(), 1u);
    Cpiece& c = *e.m_pieces[0];
    ASSERT_EQ(c.count(), 4);
    for (auto& pl : c.plines) EXPECT_EQ(pl->sp, 4);
    EXPECT_TRUE(passes_in_order(c.at(0), {{0, 0}, {0, 1000}, {1200, 1000}, {1200, 0}, {0, 0}}));
    EXPECT_EQ(c.at(0).count(), 5);
    EXPECT_TRUE(passes_in_order(c.at(1), {{693, 0}, {700, 250}}));
    EXPECT_TRUE(passes_in_order(c.at(2), {{107, 0}, {100, 250}}));
    const Cpline& door = c.at(3);
    EXPECT_TRUE(passes_in_order(door, {{100, 0}, {100, 250}, {250, 400}, {550, 400}, {700, 250}, {700, 0}}));
    EXPECT_NEAR(door.points.front().x, 100, 1e-9);
    EXPECT_NEAR(door.points.back().x, 700, 1e-9);
    // The arcs turn clockwise about (250, 250): their points keep the radius 150.
    for (const Cpt& p : door.points)
        if (p.x > 100 && p.x < 250 && p.y > 250) {
            EXPECT_NEAR(std::hypot(p.x - 250, p.y - 250), 150, 1e-6);
        }
}

TEST_F(TemplateTest, CurtainDoorPositionsAndTwoDoors) {
    Cengine& e = theEngine;
    // dx 0.5: the door at the left edge even though it also reaches the right edge.
    ASSERT_EQ(draw_curtain(e, 600.8, 1000, 600, 400, 0.5, 7, 150, 0), 0);
    Cpiece& left = *e.m_pieces.back();
    EXPECT_TRUE(passes_in_order(left.at(2), {{0, 393}, {450.5, 400}}));
    EXPECT_TRUE(passes_in_order(left.at(3), {{0, 400}, {450.5, 400}, {600.5, 250}, {600.5, 0}}));

    ASSERT_EQ(draw_curtain(e, 1200, 1000, 600, 400, 100, 7, 150, 1), 0);
    Cpiece& two = *e.m_pieces.back();
    ASSERT_EQ(two.count(), 7);
    EXPECT_TRUE(passes_in_order(two.at(4), {{693, 1000}, {700, 750}}));
    EXPECT_TRUE(passes_in_order(two.at(6), {{700, 1000}, {700, 750}, {550, 600}, {250, 600}, {100, 750}, {100, 1000}}));
}

TEST_F(TemplateTest, CurtainRefusals) {
    struct Case {
        double x1, y1, x2, y2, dx;
        const char* en;
        const char* zh;
    };
    const Case cases[] = {{1200, 1000, 299.9, 400, 100, "x2 too small", "x2 太小"},
                          {1200, 1000, 600, 400, 600.1, "x1 too small", "x1 太小"},
                          {1200, 1000, 600, 149, 100, "y2 too small", "y2 太小"},
                          {1200, 399, 600, 400, 100, "y1 too small", "y1 太小"},
                          {NAN, 1000, 600, 400, 100, "param error", "参数错误"}};
    for (int lang : {2, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.en);
            theEngine.m_language = lang;
            EXPECT_EQ(draw_curtain(theEngine, c.x1, c.y1, c.x2, c.y2, c.dx, 7, 150, 0), 1);
            EXPECT_TRUE(theEngine.m_pieces.empty());
            EXPECT_EQ(sink.shown.back().text, lang ? c.en : c.zh);
        }
    EXPECT_EQ(draw_curtain(theEngine, 1200, 1000, 300, 400, 100, 7, 150, 0), 0);
}

}  // namespace

namespace {

// A slotted, holed concave template and a two-door curtain, written as DXF and read back by
// ezdxf: every polyline with its pen as layer and its points.
TEST_F(TemplateTest, TemplatesReadBackByAnotherReader) {
    Cengine& e = theEngine;
    add_selected_rect_template(0, 0, 100, 200);
    e.m_concave_st1 = 40, e.m_concave_sb1 = 40, e.m_concave_slot_round = 1;
    e.m_concave_hole_w = 20, e.m_concave_hole_h = 10, e.m_concave_hole_round = 1;
    e.m_concave_hole_dx = 30, e.m_concave_hole_dy = 20, e.m_concave_hole_dy2 = 15;
    ASSERT_EQ(add_concave(e), 0);
    ASSERT_EQ(draw_curtain(e, 1200, 1000, 600, 400, 1600, 7, 150, 1), 1);  // x1 too small
    ASSERT_EQ(draw_curtain(e, 2200, 1000, 600, 400, 1600, 7, 150, 1), 0);  // doors at the right edge
    const std::string path = e.m_exe_dir + "templates.dxf";
    ASSERT_EQ(e.write_dxf(path), 0);
    expect_read_back_alike(path);
}

}  // namespace
