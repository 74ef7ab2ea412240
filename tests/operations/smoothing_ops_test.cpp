// Smoothing passes, dashes, circles from crosses, paths and short lines, identical circles to
// the mark pen, hole fills, short closed paths shrunk and short details enlarged, and the
// refusals of lengths and spacings that would never finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

// Checks operations that rewrite polylines or add shapes: smoothing and curve points, dashes,
// circles made from crosses, paths and short lines, hole fills, and the shrinking and zooming of
// small details. Dash lengths, mark size and smoothing settings are fields of the shared
// theEngine; tests change them on the way, so the fixture sets them before each test and puts most
// of them back after it. A test builds a tagged drawing, runs an operation and reads the result
// back through x_spans(), pens_smoothing() or centres_from(). New circles and holes are appended
// behind the original pieces, and the checks index past the originals to reach them.
class SmoothingOps : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_dash_gap = 6, e.m_dash_line = 4;
        e.m_mark_size = 6;
        e.m_smooth_passes = 2;
        e.m_smooth_del_mid = 1;
        e.m_smooth_error = 0.3;
    }
    void TearDown() override {
        Cengine& e = theEngine;
        e.m_dash_gap = 6, e.m_dash_line = 4;
        e.m_mark_size = 6;
        e.m_smooth_passes = 2;
        e.m_smooth_del_mid = 1;
        EngineTest::TearDown();
    }
};

using Span = std::pair<double, double>;

// The x ranges of the polylines of piece 0, in list order.
std::vector<Span> x_spans() {
    std::vector<Span> out;
    // Takes the first and last point and not the box, so a polyline whose direction was reversed
    // would show as a swapped pair.
    for (const auto& pl : theEngine.m_pieces[0]->plines) out.push_back({pl->points.front().x, pl->points.back().x});
    return out;
}

std::vector<int> pens_smoothing() {
    std::vector<int> out;
    for (const auto& p : theEngine.m_pieces)
        for (const auto& pl : p->plines) out.push_back(pl->sp);
    return out;
}

// Box centres of the pieces from index `from` on, sorted.
std::vector<Span> centres_from(int from) {
    std::vector<Span> out;
    for (int i = from; i < theEngine.piece_count(); ++i) {
        Cpline& pl = theEngine.m_pieces[i]->at(0);
        // The box is held in fields of the polyline, so it is worked out anew before they are
        // read.
        pl.calc_box(1);
        // The sum of the two sides times 50, rounded and divided by 100, is the centre to two
        // decimals: sides 0 and 5 give 250 / 100 = 2.5. The rounding lets centres be compared
        // exactly with the expected lists.
        out.push_back({std::round((pl.min_x + pl.max_x) * 50) / 100, std::round((pl.min_y + pl.max_y) * 50) / 100});
    }
    // Sorted so that the order in which shapes are created is no part of the check.
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(SmoothingOps, MeanSmoothRunsAtMostFivePasses) {
    const Pts zigzag = {{0, 0}, {5, 0.1}, {10, -0.1}, {15, 0.12}, {20, -0.1}, {25, 0.1}, {30, 0}};
    // The reference result: the same smoothing run a known number of times on a bare polyline,
    // outside the engine.
    auto smoothed = [&](int passes) {
        Cpline pl;
        pl.sp = 3;
        pl.points = zigzag;
        for (int k = 0; k < passes; ++k) pl.smooth(0);
        return pl.points;
    };
    const Pts five = smoothed(5), six = smoothed(6);
    // If a sixth pass changed nothing, the case with setting 7 would pass even without the limit
    // of five.
    ASSERT_TRUE(five.size() != six.size() || five[3].y != six[3].y) << "the fixture must tell five passes from six";
    struct Case {
        int setting, runs;
    };
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{7, 5}}) {
        theEngine.new_document(nullptr);
        theEngine.m_smooth_passes = c.setting;
        // Switched off in step with the smooth(0) of the reference runs; SetUp turns it on.
        theEngine.m_smooth_del_mid = 0;
        put(zigzag, 3, 1);
        EXPECT_EQ(theEngine.smoothing_operation(1019), 0);
        Pts want = smoothed(c.runs);
        const Pts& got = theEngine.m_pieces[0]->at(0).points;
        // Stops the test on a difference in size, as the loop below indexes both lists by the same
        // k.
        ASSERT_EQ(got.size(), want.size()) << c.setting;
        for (size_t k = 0; k < want.size(); ++k) EXPECT_DOUBLE_EQ(got[k].y, want[k].y) << c.setting << " " << k;
    }
}

TEST_F(SmoothingOps, CurvePointsOnlyOnCuttingPens) {
    // The path turns by about 25 degrees at (30, 0) and then runs straight through (35, 2.33).
    const Pts bend = {{0, 0}, {30, 0}, {35, 2.33}, {40, 4.66}};
    Cpline want;
    want.sp = 2;
    want.points = bend;
    // The expected count comes from the polyline's own method with the same three arguments, so
    // the test checks which pens the drawing-wide call reaches and not how points are placed.
    want.insert_curve_points(10, 0.3, 6);
    ASSERT_GT(want.count(), 4) << "the fixture must get points";
    put(bend, 2, 1);
    put(bend, 1, 2);
    theEngine.m_paging_mode = 1;
    EXPECT_EQ(theEngine.insert_curve_points(10, 0.3, 6), 0);
    EXPECT_EQ(theEngine.m_paging_mode, 0);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), want.count());
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).count(), 4) << "pen 1 is left alone";
}

TEST_F(SmoothingOps, DashesOnATwentyMillimetreLine) {
    struct Case {
        int order;
        std::vector<Span> want;
        const char* why;
    };
    const Case cases[] = {
        {0, {{16, 20}, {6, 10}}, "gap first: the rest, then the dash behind it"},
        {1, {{10, 14}, {0, 4}}, "line first: the short rest goes"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        // The vertex at x = 5 must not restart the pattern: lengths are measured along the whole
        // path, across its segments.
        put({{0, 0}, {5, 0}, {20, 0}}, 4, 1, 1);
        EXPECT_EQ(theEngine.make_dash(c.order), 0) << c.why;
        std::vector<Span> got = x_spans();
        ASSERT_EQ(got.size(), c.want.size()) << c.why;
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].first, c.want[k].first, 1e-9) << c.why << " " << k;
            EXPECT_NEAR(got[k].second, c.want[k].second, 1e-9) << c.why << " " << k;
            EXPECT_EQ(theEngine.m_pieces[0]->at(static_cast<int>(k)).sp, 4);
        }
        EXPECT_TRUE(selected_tags().empty()) << c.why;
    }
}

TEST_F(SmoothingOps, DashAndFillRefuseSettingsThatNeverFinish) {
    struct Dash {
        double line, gap;
    };
    // Lengths of 0 and 0, or 4 and -4, add up to no advance along the line, so cutting would go on
    // for ever. A line of 0.03 is refused as too short, and a gap of -0.5 although the sum is
    // still positive.
    for (const Dash& d : {Dash{0, 0}, Dash{4, -4}, Dash{0.03, 6}, Dash{4, -0.5}}) {
        theEngine.new_document(nullptr);
        theEngine.m_dash_line = d.line;
        theEngine.m_dash_gap = d.gap;
        put(line(0, 0, 20, 0), 4, 1, 1);
        EXPECT_EQ(theEngine.make_dash(0), 1) << d.line << " " << d.gap;
        EXPECT_EQ(theEngine.make_dash(1), 1) << d.line << " " << d.gap;
        EXPECT_EQ(x_spans(), (std::vector<Span>{{0, 20}}));
        EXPECT_EQ(selected_tags(), Tags{1}) << "nothing changed, not even the selection";
    }
    struct Fill {
        double sx, sy;
    };
    // A spacing of 0 or below never crosses the square. At 0.001 both ways the 20 mm square would
    // need about 20000 by 20000 holes, which is 400 million.
    for (const Fill& f : {Fill{0, 10}, Fill{10, -1}, Fill{0.001, 0.001}}) {
        theEngine.new_document(nullptr);
        put(rect(0, 0, 20, 20), 3, 1, 1);
        EXPECT_EQ(theEngine.fill_holes(f.sx, f.sy, 1, 1, 0, 0), 1) << f.sx;
        EXPECT_EQ(theEngine.piece_count(), 1) << f.sx;
    }
}

TEST_F(SmoothingOps, FillHolesWithAndWithoutInterlace) {
    struct Case {
        double interlace;
        std::vector<Span> want;
    };
    // With spacing 10 and no interlace, rows and columns stand 10 apart and start 5 from the edge.
    // With interlace 1 the columns stand 5 apart, and the middle one is shifted up by half a row:
    // 7.5 and 17.5 between columns at 2.5 and 12.5.
    const Case cases[] = {
        {1, {{5, 2.5}, {5, 12.5}, {10, 7.5}, {10, 17.5}, {15, 2.5}, {15, 12.5}}},
        {0, {{5, 5}, {5, 15}, {15, 5}, {15, 15}}},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put(rect(0, 0, 20, 20), 3, 1, 1);
        put(rect(40, 0, 60, 20), 3, 2, 0);  // not selected: no holes
        EXPECT_EQ(theEngine.fill_holes(10, 10, 1, c.interlace, 0, 0), 0);
        EXPECT_EQ(centres_from(2), c.want) << c.interlace;
        for (int i = 2; i < theEngine.piece_count(); ++i) EXPECT_EQ(theEngine.m_pieces[i]->at(0).sp, 2);
    }
}

TEST_F(SmoothingOps, CrossToCircle) {
    struct Case {
        int pen_b;
        double turn_deg;
        int made;
        const char* why;
    };
    // The angle tolerance lies between 3 and 5 degrees off square, and the two lines must share
    // one pen.
    const Case cases[] = {
        {1, 90, 1, "a square cross of one pen"},
        {2, 90, 0, "two pens"},
        {1, 95, 0, "5 degrees off square"},
        {1, 93, 1, "3 degrees off square"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put(line(7, 10, 13, 10), 1, 1);
        const double a = c.turn_deg * 3.14159265358979323846 / 180;
        // The second line keeps its midpoint at (10, 10) and its length of 6 while it turns, so
        // the angle and the pen are all that vary between cases.
        put(line(10 - 3 * std::cos(a), 10 - 3 * std::sin(a), 10 + 3 * std::cos(a), 10 + 3 * std::sin(a)), c.pen_b, 2);
        EXPECT_EQ(theEngine.cross_to_circle(1, 7), c.made) << c.why;
        ASSERT_EQ(theEngine.piece_count(), 2 + c.made) << c.why;
        if (!c.made) {
            EXPECT_EQ(pens_smoothing(), (std::vector<int>{1, c.pen_b})) << c.why;
            continue;
        }
        // The crossed lines stay in the drawing with pen 0, and the circle is appended with pen 7,
        // the second argument.
        EXPECT_EQ(pens_smoothing(), (std::vector<int>{0, 0, 7})) << c.why;
        Cpline& k = theEngine.m_pieces[2]->at(0);
        k.calc_box(1);
        EXPECT_NEAR(k.max_x - k.min_x, 6, 1e-6) << c.why;
        EXPECT_NEAR((k.max_x + k.min_x) / 2, 10, 1e-6) << c.why;
    }
    // Without keep_size the first segment of a selected polyline gives the size.
    theEngine.new_document(nullptr);
    // The selected line is 8 mm long, so the mark size becomes 8. Its partner is not selected and
    // still counts for the cross.
    put(line(6, 10, 14, 10), 1, 1, 1);
    put(line(10, 6, 10, 14), 1, 2);
    EXPECT_EQ(theEngine.cross_to_circle(0, 7), 1);
    EXPECT_DOUBLE_EQ(theEngine.m_mark_size, 8);
}

TEST_F(SmoothingOps, IdenticalCirclesToTheMarkPen) {
    auto circle_at = [](double cx, double r, int tag, int selected) {
        Cpline c;
        // A circle about (cx, 0): the first two have a diameter of 6 and the third one of 10, so
        // the third does not match the selected reference.
        c.make_ellipse_in_box(cx - r, -r, cx + r, r, 0);
        put(c.points, 3, tag, selected);
    };
    circle_at(0, 3, 1, 1);
    circle_at(20, 3, 2, 0);
    circle_at(40, 5, 3, 0);
    // It has no first polyline to measure, so the operation has to pass over it.
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>());  // a piece without polylines
    EXPECT_EQ(theEngine.circles_to_sp7(0), 0);
    EXPECT_EQ(pens_smoothing(), (std::vector<int>{7, 7, 3}));
    // The matching circle ends up selected along with the reference.
    EXPECT_EQ(selected_tags(), (Tags{1, 2}));
    EXPECT_DOUBLE_EQ(theEngine.m_mark_size, 6);

    // A selected reference above 50 mm on average is refused after the split, pens kept.
    theEngine.new_document(nullptr);
    // Two outlines in one piece, so the split shows as a piece count of 2 although the call
    // returns 1. The outer one is 60 by 60, an average of 60.
    put_piece({rect(0, 0, 60, 60), rect(10, 10, 20, 20)}, {3, 3}, 1, 1);
    EXPECT_EQ(theEngine.circles_to_sp7(0), 1);
    EXPECT_TRUE(sink.saw(" too large"));
    EXPECT_EQ(theEngine.piece_count(), 2) << "the pieces were split first";
    EXPECT_EQ(pens_smoothing(), (std::vector<int>{3, 3}));
    EXPECT_DOUBLE_EQ(theEngine.m_mark_size, 6);

    // Nothing selected: no reference, and the mark size keeps its value.
    theEngine.new_document(nullptr);
    circle_at(0, 3, 1, 0);
    // A missing reference is not an error: the call returns 0, unlike the refusal of one that is
    // too large.
    EXPECT_EQ(theEngine.circles_to_sp7(0), 0);
    EXPECT_DOUBLE_EQ(theEngine.m_mark_size, 6);
    EXPECT_EQ(pens_smoothing(), std::vector<int>{3});
}

TEST_F(SmoothingOps, CirclesThroughPathsAndShortLines) {
    put({{0, 0}, {5, 5}, {10, 0}}, 3, 1, 1);
    put({{0, 20}, {5, 20}, {10, 20}}, 3, 2, 1);  // collinear: no circle
    put({{30, 0}, {35, 5}, {40, 0}}, 3, 3, 0);   // not selected
    EXPECT_EQ(theEngine.similar_to_circle(1), 0);
    ASSERT_EQ(theEngine.piece_count(), 4);
    // The circle through (0, 0), (5, 5) and (10, 0) has its centre at (5, 0) and radius 5. It is
    // appended as piece 3 behind the three paths.
    EXPECT_EQ(centres_from(3), (std::vector<Span>{{5, 0}}));
    EXPECT_EQ(theEngine.m_pieces[3]->at(0).sp, 5);
    EXPECT_EQ(theEngine.m_has_arcs, 1);

    theEngine.new_document(nullptr);
    put(line(0, 0, 3, 0), 4, 1);
    put(line(0, 10, 30, 10), 4, 2);
    put(line(0, 20, 2, 20), 0, 3);
    EXPECT_EQ(theEngine.short_lines_to_circles(1, 5), 0);
    // The 3 mm line is within the limit of 5: it goes to pen 0 and a circle of pen 2 is added at
    // its midpoint, x = 1.5. The 2 mm line is shorter still but already has pen 0, so it gets
    // none. No selection is needed.
    EXPECT_EQ(pens_smoothing(), (std::vector<int>{0, 4, 0, 2}));
    EXPECT_EQ(centres_from(3), (std::vector<Span>{{1.5, 0}}));
}

TEST_F(SmoothingOps, ShrinkShortClosedOnly) {
    put(rect(0, 0, 5, 4), 3, 1);
    put(line(20, 0, 25, 0), 3, 2);
    put(rect(40, 0, 80, 40), 3, 3);
    EXPECT_EQ(theEngine.smoothing_operation(1045), 0);
    // The outline is replaced in place by two points, so the piece count does not change.
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 2) << "short closed: a mark at its centre";
    EXPECT_NEAR(theEngine.m_pieces[0]->at(0).points[0].x, 2.5, 1e-9);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).count(), 2);
    EXPECT_NEAR(theEngine.m_pieces[1]->at(0).points[0].x, 20, 1e-9) << "open: unchanged";
    EXPECT_EQ(theEngine.m_pieces[2]->at(0).count(), 5) << "long: unchanged";
}

TEST_F(SmoothingOps, ZoomShortDetailsFromTheirAnchor) {
    struct Case {
        Pts detail;
        double x0, y0, x1, y1;  // the detail's box afterwards
        const char* why;
    };
    // Size times 2.5 about the anchor, then a shift of 10 inwards. The first detail grows from 4
    // to 10 mm at (2, 2), reaching 12, and moves to 12 to 22. The second grows from its top-left
    // corner (94, 98) to x 94 to 104 and y 88 to 98, then moves right and down. The wide one
    // becomes 25 by 5 and shifts in y alone.
    const Case cases[] = {
        {rect(2, 2, 6, 6), 12, 12, 22, 22, "bottom-left anchor: up and right"},
        {rect(94, 94, 98, 98), 104, 78, 114, 88, "ties keep the left corner: top-left anchor"},
        {rect(40, 2, 50, 4), 40, 12, 65, 17, "wide: no shift along its length"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put_piece({rect(0, 0, 100, 100), c.detail}, {3, 3}, 1);
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>());  // no outline: passed over
        EXPECT_EQ(theEngine.zoom_short_lines(15, 2.5, 10), 0) << c.why;
        // Looked up by its tag, so the check does not depend on which piece or position the detail
        // ends up in.
        Cpline* d = nullptr;
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines)
                if (pl->tag == 2) d = pl.get();
        ASSERT_NE(d, nullptr) << c.why;
        d->calc_box(1);
        EXPECT_NEAR(d->min_x, c.x0, 1e-9) << c.why;
        EXPECT_NEAR(d->min_y, c.y0, 1e-9) << c.why;
        EXPECT_NEAR(d->max_x, c.x1, 1e-9) << c.why;
        EXPECT_NEAR(d->max_y, c.y1, 1e-9) << c.why;
    }
}

}  // namespace
