// The Edit menu's array copy and its fill of the work area: where the copies land by gap and
// by step, upward and downward, the shared edges dropped from copied rectangles, the counts of
// a fill, and the refusals (also of counts that would make more copies than memory holds).
#include <cmath>
#include <functional>

#include "engine_fixture.h"
#include "shapes/array_mode.h"

namespace {

void add_selected_rect(double x0, double y0, double x1, double y1, bool right_first = true) {
    Cpline pl = right_first ? make_pline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}, 1)
                            : make_pline({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}}, 1);
    pl.selected = 1;
    Cpiece p(pl);
    p.calc_box(1);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(p));
}

// The lower-left corners of every piece's box, in drawing order.
std::vector<std::pair<double, double>> corners() {
    std::vector<std::pair<double, double>> out;
    for (auto& p : theEngine.m_pieces) {
        p->calc_box(1);
        out.push_back({p->min_x, p->min_y});
    }
    return out;
}

int selected_count() { return theEngine.count_selected_plines(0); }

class ArrayCopyTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_arrcopy_mode = 0, e.m_arrcopy_direction = 0;
        e.m_arrcopy_count_x = 3, e.m_arrcopy_count_y = 2;
        e.m_arrcopy_gap_x = e.m_arrcopy_gap_y = 5;
        e.m_work_x = 2400, e.m_work_y = 1500;
    }
};

TEST_F(ArrayCopyTest, GapAndStepPlaceCopiesUpOrDown) {
    struct Case {
        const char* name;
        int mode, direction;
        double step;  // distance between copies on both axes
        double sign;  // of the Y steps
    };
    const Case cases[] = {{"gap_up", 0, 0, 15, 1}, {"gap_down", 0, 1, 15, -1}, {"step_up", 1, 0, 30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        add_selected_rect(0, 0, 10, 10);
        theEngine.m_arrcopy_mode = c.mode;
        theEngine.m_arrcopy_direction = c.direction;
        theEngine.m_arrcopy_step_x = theEngine.m_arrcopy_step_y = 30;
        ASSERT_EQ(array_copy(theEngine), 0);
        std::vector<std::pair<double, double>> want = {{0, 0}};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                if (i || j) want.push_back({c.step * i, c.sign * c.step * j});
        EXPECT_EQ(corners(), want);
        EXPECT_EQ(selected_count(), 0);
    }
}

// Direction 2 drops each copy's left and bottom edges where its neighbours' edges lie; which
// vertex closes which edge depends on the way the rectangle runs from its lower-left corner.
TEST_F(ArrayCopyTest, SharedEdgesRemovedForBothWindings) {
    for (bool right_first : {true, false}) {
        SCOPED_TRACE(right_first ? "anticlockwise" : "clockwise");
        theEngine.new_document(nullptr);
        add_selected_rect(0, 0, 10, 10, right_first);
        theEngine.m_arrcopy_direction = 2;
        theEngine.m_arrcopy_gap_x = theEngine.m_arrcopy_gap_y = 0;
        theEngine.m_arrcopy_count_x = theEngine.m_arrcopy_count_y = 2;
        ASSERT_EQ(array_copy(theEngine), 0);
        ASSERT_EQ(theEngine.m_pieces.size(), 4u);
        // Pieces 1..3 are copies (0,1), (1,0), (1,1).
        const Cpline& up = theEngine.m_pieces[1]->at(0);
        const Cpline& side = theEngine.m_pieces[2]->at(0);
        const Cpline& both = theEngine.m_pieces[3]->at(0);
        EXPECT_EQ(up.count(), 4);
        EXPECT_EQ(side.count(), 4);
        EXPECT_EQ(both.count(), 3);
        // Right first, p0-p1 is the bottom edge and p3-p4 the left; up first, the reverse.
        if (right_first) {
            EXPECT_DOUBLE_EQ(up.points.front().x, 10);  // p0 gone: the bottom edge is not cut
            EXPECT_DOUBLE_EQ(side.points.back().y, 10);  // p4 gone: the left edge is not cut
        } else {
            EXPECT_DOUBLE_EQ(up.points.back().x, 10);  // p4 gone: the bottom edge is not cut
            EXPECT_DOUBLE_EQ(side.points.front().y, 10);  // p0 gone: the left edge is not cut
        }
        // Left and bottom gone from the corner copy: what is left is its right and top edges.
        EXPECT_DOUBLE_EQ(both.points[1].x, 20);
        EXPECT_DOUBLE_EQ(both.points[1].y, 20);
    }
}

TEST_F(ArrayCopyTest, RefusalsLeaveTheDrawingAsItWas) {
    struct Case {
        const char* name;
        std::function<void(Cengine&)> set;
        const char* en;
        const char* zh;
    };
    const Case cases[] = {
        {"nothing selected", [](Cengine& e) { e.m_pieces[0]->at(0).selected = 0; }, "please select some line",
         "要先选中图形"},
        {"not the last piece",
         [](Cengine& e) {
             e.m_arrcopy_direction = 2;
             Cpiece other(make_pline({{50, 50, 0}, {60, 60, 0}}, 1));
             e.m_pieces.push_back(std::make_unique<Cpiece>(other));
         },
         "please select last one line", "要选中排序的最后一个图形"},
        {"no rectangle",
         [](Cengine& e) {
             e.m_arrcopy_direction = 2;
             e.m_pieces[0]->at(0).points[1] = Cpt{10, 5, 0};
         },
         "is not a right rectangle", "需要下刀点在左下角的矩形"},
        {"step of 0", [](Cengine& e) { e.m_arrcopy_gap_x = -10; }, "param error", "参数错误"},
        {"1001 typed", [](Cengine& e) { e.m_arrcopy_count_x = 1001; }, "param error", "参数错误"},
        {"0 typed", [](Cengine& e) { e.m_arrcopy_count_y = 0; }, "param error", "参数错误"},
    };
    for (int lang : {2, 0})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lang ? " en" : " zh"));
            SetUp();
            theEngine.m_language = lang;
            add_selected_rect(0, 0, 10, 10);
            c.set(theEngine);
            const size_t before = theEngine.m_pieces.size();
            EXPECT_EQ(array_copy(theEngine), 1);
            EXPECT_EQ(theEngine.m_pieces.size(), before);
            ASSERT_FALSE(sink.shown.empty());
            EXPECT_EQ(sink.shown.back().text, lang ? c.en : c.zh);
            sink.shown.clear();
        }
}

TEST_F(ArrayCopyTest, FillCountsFollowTheWorkArea) {
    struct Case {
        double w, h;
        int nx, ny;
    };
    for (const Case& c : {Case{100, 50, 23, 29}, Case{2, 100, 1199, 14}}) {
        SCOPED_TRACE(c.w);
        theEngine.new_document(nullptr);
        add_selected_rect(0, 0, c.w, c.h);
        theEngine.m_arrcopy_gap_x = theEngine.m_arrcopy_gap_y = 0;
        theEngine.m_arrcopy_mode = 1;
        ASSERT_EQ(array_fill(theEngine), 0);
        EXPECT_EQ(theEngine.m_arrcopy_mode, 0);
        EXPECT_EQ(theEngine.m_arrcopy_count_x, c.nx);
        EXPECT_EQ(theEngine.m_arrcopy_count_y, c.ny);
        EXPECT_EQ(theEngine.m_pieces.size(), size_t(c.nx) * c.ny);
        EXPECT_EQ(selected_count(), 0);
        double x0, y0, x1, y1;
        theEngine.selection_box(x0, y0, x1, y1, 0);
        EXPECT_NEAR(x1, c.nx * c.w, 1e-6);
        EXPECT_NEAR(y1, c.ny * c.h, 1e-6);
    }
}

TEST_F(ArrayCopyTest, FillWiderThanTheWorkAreaMakesNone) {
    add_selected_rect(0, 0, 3000, 10);
    EXPECT_EQ(array_fill(theEngine), 0);
    EXPECT_EQ(theEngine.m_pieces.size(), 1u);
    EXPECT_EQ(selected_count(), 0);
}

// A selection of zero width would count copies without end; a tiny one asks for millions of
// copies of many vertices. Both are refused before any copy.
TEST_F(ArrayCopyTest, FillOfAThinOrTinySelectionIsRefused) {
    add_selected_rect(5, 0, 5, 10);  // zero width
    EXPECT_EQ(array_fill(theEngine), 1);
    EXPECT_EQ(theEngine.m_pieces.size(), 1u);
    EXPECT_TRUE(sink.saw("param error"));

    theEngine.new_document(nullptr);
    sink.shown.clear();
    // 60 vertices 0.0024 wide: a row of about a million copies, 60 million vertices.
    Cpline pl;
    for (int k = 0; k < 60; ++k) pl.points.push_back(Cpt{0.0012 * (1 + std::cos(k * 0.1)), 1000.0 * k / 59, 0});
    pl.selected = 1;
    pl.sp = 1;
    Cpiece p(pl);
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(p));
    EXPECT_EQ(array_fill(theEngine), 1);
    EXPECT_EQ(theEngine.m_pieces.size(), 1u);
    EXPECT_TRUE(sink.saw("param error"));
}

}  // namespace
