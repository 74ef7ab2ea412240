// Bending the drawing onto camera marks: the four-corner maps, the corner-step refusal that
// must leave the drawing as it was, the six-mark split and degenerate marks.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "geometry/quad_map.h"
#include "operations/camera_marks.h"

namespace {

constexpr double kEps = 1e-6;

class Perspective : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A few shapes spread over the 100 x 50 marks.
        add({{10, 10, 0}, {90, 10, 0}, {90, 40, 0}, {10, 40, 0}, {10, 10, 0}});
        add({{0, 0, 0}, {100, 50, 0}});
        add({{25, 5, 0}, {75, 45, 0}, {30, 35, 0}});
    }
    static void add(std::initializer_list<Cpt> pts) {
        Cpline pl = make_pline(pts, 3);
        theEngine.m_pieces.push_back(std::make_unique<Cpiece>(pl));
    }
    static std::vector<Cpt> points() {
        std::vector<Cpt> out;
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) out.insert(out.end(), pl->points.begin(), pl->points.end());
        return out;
    }
    static void expect_all(const std::vector<Cpt>& before, double (*fx)(double, double),
                           double (*fy)(double, double)) {
        auto after = points();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_NEAR(after[i].x, fx(before[i].x, before[i].y), kEps) << i;
            EXPECT_NEAR(after[i].y, fy(before[i].x, before[i].y), kEps) << i;
        }
    }
    const double sx[4] = {0, 100, 100, 0};
    const double sy[4] = {0, 0, 50, 50};
};

TEST_F(Perspective, IdenticalCornersLeaveEveryPoint) {
    auto before = points();
    EXPECT_EQ(perspective_4pt(theEngine, sx, sy, sx, sy, 0), 0);
    expect_all(before, [](double x, double) { return x; }, [](double, double y) { return y; });
    EXPECT_EQ(camera_adjust(theEngine, sx, sy, sx, sy), 0);
    expect_all(before, [](double x, double) { return x; }, [](double, double y) { return y; });
}

TEST_F(Perspective, FourPointMapNeedsASelectionWhenAsked) {
    auto before = points();
    const double tx[4] = {10, 110, 110, 10};
    EXPECT_EQ(perspective_4pt(theEngine, sx, sy, tx, sy, 1), 1);
    EXPECT_TRUE(sink.saw("please select same line"));
    expect_all(before, [](double x, double) { return x; }, [](double, double y) { return y; });
    EXPECT_EQ(perspective_4pt(theEngine, sx, sy, tx, sy, 0), 0);
    expect_all(before, [](double x, double) { return x + 10; }, [](double, double y) { return y; });
}

// The approximate correction on targets that are a plain shift or a stretch: no corner step.
TEST_F(Perspective, CameraAdjustShiftAndScale) {
    struct Case {
        const char* name;
        double tx[4], ty[4];
        double (*fx)(double, double);
        double (*fy)(double, double);
    };
    const Case cases[] = {
        {"shift 10 5", {10, 110, 110, 10}, {5, 5, 55, 55}, [](double x, double) { return x + 10; },
         [](double, double y) { return y + 5; }},
        {"x scaled 2", {0, 200, 200, 0}, {0, 0, 50, 50}, [](double x, double) { return 2 * x; },
         [](double, double y) { return y; }},
    };
    auto start = points();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        EXPECT_EQ(camera_adjust(theEngine, sx, sy, c.tx, c.ty), 0);
        expect_all(start, c.fx, c.fy);
        EXPECT_TRUE(sink.shown.empty());
        TearDown();
    }
}

TEST_F(Perspective, TooObliqueTargetRefusedWhole) {
    // Corner 1 fine, but corner 0 turned by about 0.2 radians: the whole correction is refused
    // and nothing has moved, not even the scale and shift of the first steps.
    auto before = points();
    const double tx[4] = {5, 105, 105, 15};
    const double ty[4] = {5, 5, 55, 55};
    EXPECT_EQ(camera_adjust(theEngine, sx, sy, tx, ty), 1);
    EXPECT_EQ(sink.shown.size(), 1u);
    EXPECT_TRUE(sink.saw("oblique too large >0.1"));
    expect_all(before, [](double x, double) { return x; }, [](double, double y) { return y; });
    EXPECT_EQ(perspective_x(theEngine, 0.2, 0, 0, 100), -1);
    expect_all(before, [](double x, double) { return x; }, [](double, double y) { return y; });
}

TEST_F(Perspective, SlightlyObliqueTargetMovesCornersOntoTargets) {
    // A small skew of the top edge: the corners of the source land near their targets.
    theEngine.new_document(nullptr);
    add({{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}});
    const double tx[4] = {0, 100, 101, 1};
    const double ty[4] = {0, 0, 50, 50};
    EXPECT_EQ(camera_adjust(theEngine, sx, sy, tx, ty), 0);
    const auto& pts = theEngine.m_pieces[0]->at(0).points;
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(pts[k].x, tx[k], 0.05) << k;
        EXPECT_NEAR(pts[k].y, ty[k], 0.05) << k;
    }
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(Perspective, SixMarkLayoutAndSplit) {
    // Marks 0..3 the corners of 0..100 x 0..100; mark 4 on the left side at y 40, 14.9 mm in
    // from mark 0, mark 5 on the right side at y 60. The lower marks move by (1, 0), the top
    // corners stay: the lower quadrilateral is a plain shift, the upper one is not.
    const double X[6] = {0, 100, 100, 0, 14.9, 100};
    const double Y[6] = {0, 0, 100, 100, 40, 60};
    const double U[6] = {1, 101, 100, 0, 15.9, 101};
    const double V[6] = {0, 0, 100, 100, 40, 60};
    theEngine.new_document(nullptr);
    // (90, 40) lies above the slanted divide but exactly at Y4: the first quadrilateral.
    add({{50, 20, 0}, {90, 40, 0}, {90, 40.5, 0}});
    EXPECT_EQ(perspective_from_marks(theEngine, X, Y, U, V), 0);
    EXPECT_TRUE(sink.shown.empty());
    const auto& pts = theEngine.m_pieces[0]->at(0).points;
    EXPECT_NEAR(pts[0].x, 51, kEps);
    EXPECT_NEAR(pts[0].y, 20, kEps);
    EXPECT_NEAR(pts[1].x, 91, kEps);
    EXPECT_NEAR(pts[1].y, 40, kEps);
    const double ux[4] = {14.9, 100, 100, 0}, uy[4] = {40, 60, 100, 100};
    const double vx[4] = {15.9, 101, 100, 0}, vy[4] = {40, 60, 100, 100};
    double x = 90, y = 40.5;
    ASSERT_EQ(map_quad_point(x, y, ux, uy, vx, vy), 0);
    EXPECT_GT(std::fabs(x - 91) + std::fabs(y - 40.5), 1e-3);  // the upper pair is no plain shift
    EXPECT_NEAR(pts[2].x, x, kEps);
    EXPECT_NEAR(pts[2].y, y, kEps);
}

TEST_F(Perspective, SixMarksOutOfLayoutRefused) {
    // Mark 4 exactly 15 mm beside mark 0 in X and 20 mm in Y: neither split.
    const double X[6] = {0, 100, 100, 0, 15, 100};
    const double Y[6] = {0, 0, 100, 100, 20, 40};
    auto before = points();
    EXPECT_EQ(perspective_from_marks(theEngine, X, Y, X, Y), 1);
    EXPECT_TRUE(sink.saw("bmark6y error"));
    expect_all(before, [](double x, double) { return x; }, [](double, double y) { return y; });
}

// Marks a machine may report: a zero edge, three corners in a line, a corner step dividing by
// zero, a non-number. Each is refused before anything moves; no vertex becomes a non-number.
TEST_F(Perspective, DegenerateMarksRefused) {
    struct Case {
        const char* name;
        double x[4], y[4];
        bool projective_refused;  // the exact map needs no corner steps, only four points
    };
    const Case cases[] = {
        {"zero edge 0-1", {0, 0, 100, 0}, {0, 0, 50, 50}, true},
        {"corners 0 1 2 in a line", {0, 50, 100, 0}, {0, 0, 0, 50}, true},
        {"corners 2 and 3 share x", {0, 100, 10, 10}, {0, 0, 50, 60}, false},
        {"not a number", {0, 100, 100, NAN}, {0, 0, 50, 50}, true},
    };
    auto before = points();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.projective_refused) {
            EXPECT_EQ(perspective_4pt(theEngine, sx, sy, c.x, c.y, 0), 1);
        }
        EXPECT_EQ(camera_adjust(theEngine, c.x, c.y, sx, sy), 1);
        EXPECT_EQ(camera_adjust(theEngine, sx, sy, c.x, c.y), 1);
        double px = 30, py = 20;
        EXPECT_EQ(map_quad_point(px, py, c.x, c.y, sx, sy), 1);
        EXPECT_EQ(px, 30);
        EXPECT_EQ(py, 20);
        // Six marks whose lower quadrilateral (marks 0, 1, 5, 4) is this one.
        const double X[6] = {c.x[0], c.x[1], 100, 0, c.x[3], c.x[2]};
        const double Y[6] = {c.y[0], c.y[1], 100, 100, c.y[3], c.y[2]};
        EXPECT_EQ(perspective_from_marks(theEngine, X, Y, X, Y), 1);
        auto after = points();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].x, before[i].x);
            EXPECT_EQ(after[i].y, before[i].y);
        }
    }
}

TEST(QuadMap, IdentityAndStretch) {
    const double x[4] = {0, 100, 100, 0}, y[4] = {0, 0, 50, 50};
    const double x2[4] = {0, 200, 200, 0};
    for (double px : {0.0, 30.0, 100.0})
        for (double py : {0.0, 20.0, 50.0}) {
            double u = px, v = py;
            EXPECT_EQ(map_quad_point(u, v, x, y, x, y), 0);
            EXPECT_NEAR(u, px, kEps);
            EXPECT_NEAR(v, py, kEps);
            u = px, v = py;
            EXPECT_EQ(map_quad_point(u, v, x, y, x2, y), 0);
            EXPECT_NEAR(u, 2 * px, kEps);
            EXPECT_NEAR(v, py, kEps);
        }
}

}  // namespace
