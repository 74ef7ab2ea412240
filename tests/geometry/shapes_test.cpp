// Shape builders as vertex lists in arc mode and flattened mode: arcs (full circles and
// decreasing angle pairs among them), ellipses, rectangles, meander cells, box nets, tables,
// Bezier point counts, the spiral, and the piece adders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine_fixture.h"
#include "geometry/arc.h"

namespace {

class ShapesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        arc_mode(0);
    }
    void arc_mode(int on) { theEngine.m_arc_mode = on; }
};

const double kQuarterBulge = std::tan(kPi / 8);

void expect_shape_vertices(const Cpline& pl, const std::vector<Cpt>& want, double tol = 1e-9) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pl.points[i].x, want[i].x, tol);
        EXPECT_NEAR(pl.points[i].y, want[i].y, tol);
        EXPECT_NEAR(pl.points[i].bulge, want[i].bulge, tol);
    }
}

// Every vertex at distance r from (cx, cy).
void expect_on_circle(const Cpline& pl, double cx, double cy, double r, double tol = 1e-9) {
    for (const Cpt& p : pl.points) EXPECT_NEAR(dist(p.x, p.y, cx, cy), r, tol);
}

struct ArcCase {
    const char* name;
    double a0, a1;
    std::vector<Cpt> want;
};

}  // namespace

// A full turn used to become one bulge of tan(pi / 2): a sliver with a garbage radius. It is
// now split into half circles; a decreasing pair used to give the counter-clockwise complement.
TEST_F(ShapesTest, ArcModeArcsByAngles) {
    arc_mode(1);
    const double c299 = 299 * kPi / 180;
    const ArcCase cases[] = {
        {"upper_half", 0, kPi, {{10, 0}, {-10, 0, 1}}},
        {"full_circle", 0, k2Pi, {{10, 0}, {-10, 0, 1}, {10, 0, 1}}},
        {"full_circle_clockwise", k2Pi, 0, {{10, 0}, {-10, 0, -1}, {10, 0, -1}}},
        {"quarter_clockwise", kHalfPi, 0, {{0, 10}, {10, 0, -kQuarterBulge}}},
        {"quarter_counter_clockwise", 0, kHalfPi, {{10, 0}, {0, 10, kQuarterBulge}}},
        {"just_below_300", 0, c299, {{10, 0}, {10 * std::cos(c299), 10 * std::sin(c299), std::tan(c299 / 4)}}},
    };
    for (const ArcCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl;
        EXPECT_EQ(pl.make_arc(0, 0, 10, c.a0, c.a1, 0), 0);
        expect_shape_vertices(pl, c.want);
        for (int i = 1; i < pl.count(); ++i) {  // every segment is an arc of the asked circle
            double cx, cy, r;
            ASSERT_EQ(pl.arc_of_segment(i, &cx, &cy, &r, nullptr), 0);
            EXPECT_NEAR(cx, 0, 1e-9);
            EXPECT_NEAR(cy, 0, 1e-9);
            EXPECT_NEAR(r, 10, 1e-9);
        }
    }
}

TEST_F(ShapesTest, ArcModeArcJoinsThePathUnderConstruction) {
    arc_mode(1);
    Cpline pl = make_pline({{20, 0}, {10, 0}});
    pl.make_arc(0, 0, 10, 0, kPi, 0);
    expect_shape_vertices(pl, {{20, 0}, {10, 0}, {-10, 0, 1}});
}

// Flattened arcs run from a0 to a1 in either direction; the arc mode now agrees on the side.
TEST_F(ShapesTest, FlattenedArcsByAngles) {
    Cpline up;
    up.make_arc(0, 0, 10, 0, kPi, 0);  // 540 points per turn scaled by 10 / 33: 81 chords
    ASSERT_EQ(up.count(), 82);
    EXPECT_NEAR(up.points.front().x, 10, 1e-9);
    EXPECT_NEAR(up.points.back().x, -10, 1e-9);
    EXPECT_GT(up.points[1].y, 0);
    expect_on_circle(up, 0, 0, 10);

    Cpline cw;
    cw.make_arc(0, 0, 10, kHalfPi, 0, 0);
    ASSERT_EQ(cw.count(), 41);
    EXPECT_NEAR(cw.points.front().y, 10, 1e-9);
    EXPECT_NEAR(cw.points.back().x, 10, 1e-9);
    for (const Cpt& p : cw.points) EXPECT_GE(p.x, -1e-9);  // the quarter, not its complement

    Cpline given;
    given.make_arc(0, 0, 10, 0, kPi, 6);
    EXPECT_EQ(given.count(), 7);

    Cpline tiny;
    EXPECT_EQ(tiny.make_arc(0, 0, 0.005, 0, kPi, 0), 0);
    EXPECT_EQ(tiny.count(), 0);
}

TEST_F(ShapesTest, ArcsBySweep) {
    arc_mode(1);
    Cpline circle;
    EXPECT_EQ(circle.make_circle(0, 0, 5), 0);
    expect_shape_vertices(circle, {{5, 0}, {-5, 0, 1}, {5, 0, 1}});

    Cpline cw;
    cw.make_arc_sweep(0, 0, 10, 0, -kHalfPi);
    expect_shape_vertices(cw, {{10, 0}, {0, -10, -kQuarterBulge}});

    Cpline close;  // arc mode draws whatever the radius
    EXPECT_EQ(close.make_arc_sweep(0, 0, 0.02, 0, kPi), 0);
    EXPECT_EQ(close.count(), 2);

    arc_mode(0);
    Cpline refused;
    EXPECT_EQ(refused.make_arc_sweep(0, 0, 0.02, 0, kPi), 1);
    EXPECT_EQ(refused.make_arc_sweep(0, 0, 10, 0, 1e-8), 1);
    EXPECT_EQ(refused.count(), 0);

    Cpline flat;  // arc_segment_count(10, pi) at near distance 0.2: 1.5 x 157.3 / 2
    flat.make_arc_sweep(0, 0, 10, 0, kPi);
    EXPECT_EQ(flat.count(), arc_segment_count(10, kPi, 1, 0.2) + 1);
    expect_on_circle(flat, 0, 0, 10);

    Cpline joined = make_pline({{20, 0}, {10, 0}});  // the shared start is not repeated
    joined.make_arc_sweep(0, 0, 10, 0, kPi);
    EXPECT_EQ(joined.count(), arc_segment_count(10, kPi, 1, 0.2) + 2);

    Cpline whole;
    whole.make_circle(0, 0, 5);
    EXPECT_EQ(whole.points.back().x, whole.points.front().x);  // snapped shut
    EXPECT_EQ(whole.points.back().y, whole.points.front().y);
}

TEST_F(ShapesTest, EllipseArcs) {
    arc_mode(1);
    const double c300 = 5.235987755983, c299 = 299 * kPi / 180;
    Cpline split;  // 300 degrees of a circle: two bulge segments split at the middle angle
    split.make_ellipse_arc(0, 0, 10, 10, 0, 0, 0, c300);
    expect_shape_vertices(split, {{10, 0},
                          {10 * std::cos(c300 / 2), 10 * std::sin(c300 / 2), std::tan(c300 / 8)},
                          {10 * std::cos(c300), 10 * std::sin(c300), std::tan(c300 / 8)}});
    Cpline one;
    one.make_ellipse_arc(0, 0, 10, 10, 0, 0, 0, c299);
    EXPECT_EQ(one.count(), 2);

    Cpline rotated;  // the rotation shifts both angles
    rotated.make_ellipse_arc(0, 0, 10, 10, 0, kHalfPi, 0, kPi);
    expect_shape_vertices(rotated, {{0, 10}, {0, -10, 1}});

    Cpline top_cw;  // a half circle from pi down to 0 is the upper half, clockwise
    top_cw.make_ellipse_arc(5, 5, 5, 5, 0, 0, kPi, 0);
    expect_shape_vertices(top_cw, {{0, 5}, {10, 5, -1}});

    Cpline box;  // a true ellipse is flattened in either mode
    box.make_ellipse_in_box(0, 0, 20, 10, 8);
    ASSERT_EQ(box.count(), 9);
    EXPECT_NEAR(box.points[0].x, 20, 1e-9);
    EXPECT_NEAR(box.points[2].y, 10, 1e-9);
    EXPECT_EQ(box.points[8].x, box.points[0].x);

    arc_mode(0);
    Cpline flat;  // 135 for half a turn at near distance 0.2, times 10 / 33 and half a turn: 20
    flat.make_ellipse_arc(0, 0, 10, 10, 0, 0, 0, kPi);
    EXPECT_EQ(flat.count(), 21);
    Cpline none;
    none.make_ellipse_arc(0, 0, 0.005, 10, 0, 0, 0, kPi);
    EXPECT_EQ(none.count(), 0);
}

// A flattened ellipse, point for point, is every step of the flattening cleaned at 0.03: small
// ones whose steps fall below it, large ones whose steps never do, ends that meet the start or
// stop short of it, rotated, clockwise, appended to a path, and at the largest radii.
TEST_F(ShapesTest, FlattenedEllipseIsTheWholeFlatteningCleaned) {
    const double radii[][2] = {{0.012, 0.012}, {0.02, 0.5}, {0.3, 0.3}, {5, 2}, {100, 100}, {1e5, 1e5}, {1e5, 0.02}};
    // The turn short by 0.0012 ends a few thousandths from the start on the ellipse of 5 by 2, which
    // the clean-up snaps onto it.
    const double sweeps[][2] = {{0, k2Pi}, {0, k2Pi - 0.0012}, {0.3, 2.1}, {kPi, 0}, {-1, 5.2}, {0, 1e-3}};
    for (const auto& r : radii)
        for (const auto& a : sweeps)
            for (int count : {3, 16, 250})
                for (double rot : {0.0, 0.7})
                    for (bool appended : {false, true}) {
                        SCOPED_TRACE(testing::Message() << "radii " << r[0] << " " << r[1] << " angles " << a[0] << " "
                                                        << a[1] << " count " << count << " rot " << rot
                                                        << (appended ? " appended" : ""));
                        const double cx = 12.5, cy = -3.25;
                        Cpline built, plain;
                        if (appended) built.points = plain.points = {{cx - 7, cy + 1}, {cx + r[0], cy}};
                        built.make_ellipse_arc(cx, cy, r[0], r[1], count, rot, a[0], a[1]);
                        for (int i = 0; i <= count; ++i) {
                            const double t = a[0] + i * (a[1] - a[0]) / count;
                            double x = cx + r[0] * std::cos(t), y = cy + r[1] * std::sin(t);
                            rotate_point(x, y, cx, cy, rot);
                            plain.points.emplace_back(x, y);
                        }
                        plain.delete_near(0.03);
                        ASSERT_EQ(built.count(), plain.count());
                        for (int i = 0; i < built.count(); ++i) {
                            const Cpt &p = built.points[i], &q = plain.points[i];
                            EXPECT_TRUE(std::memcmp(&p.x, &q.x, sizeof p.x) == 0 && std::memcmp(&p.y, &q.y, sizeof p.y) == 0 &&
                                        std::memcmp(&p.bulge, &q.bulge, sizeof p.bulge) == 0 && p.flag == q.flag)
                                << i;
                        }
                    }
}

struct RectCase {
    const char* name;
    int arc_mode;
    double x1, y1, x2, y2, r;
    int cut, mid;
    std::vector<Cpt> want;
};

TEST_F(ShapesTest, RectanglesInArcMode) {
    const double q = kQuarterBulge;
    const RectCase cases[] = {
        {"square_corners", 1, 10, 6, 0, 0, 0.05, 0, 0, {{0, 0}, {10, 0}, {10, 6}, {0, 6}, {0, 0}}},
        {"chamfers", 0, 0, 0, 10, 6, -2, 1, 0,
         {{2, 0}, {8, 0}, {10, 2}, {10, 4}, {8, 6}, {2, 6}, {0, 4}, {0, 2}, {2, 0}}},
        {"horizontal_slot", 1, 0, 0, 10, 6, 3, 0, 0, {{3, 0}, {7, 0}, {7, 6, 1}, {3, 6}, {3, 0, 1}}},
        {"horizontal_slot_mid", 1, 0, 0, 10, 6, 3, 0, 1,
         {{5, 0}, {7, 0}, {7, 6, 1}, {3, 6}, {3, 0, 1}, {5, 0}}},
        {"vertical_slot", 1, 0, 0, 6, 10, 3, 0, 0, {{0, 7}, {0, 3}, {6, 3, 1}, {6, 7}, {0, 7, 1}}},
        {"circle", 1, 0, 0, 6, 6, 3, 0, 0, {{6, 3}, {0, 3, 1}, {6, 3, 1}}},
        {"round_corners", 1, 0, 0, 10, 6, 1, 0, 0,
         {{9, 0}, {10, 1, q}, {10, 5}, {9, 6, q}, {1, 6}, {0, 5, q}, {0, 1}, {1, 0, q}, {9, 0}}},
        {"round_corners_mid", 1, 0, 0, 10, 6, 1, 0, 1,
         {{5, 0}, {9, 0}, {10, 1, q}, {10, 5}, {9, 6, q}, {1, 6}, {0, 5, q}, {0, 1}, {1, 0, q}, {5, 0}}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        arc_mode(c.arc_mode);
        Cpline pl;
        EXPECT_EQ(pl.make_rect(c.x1, c.y1, c.x2, c.y2, c.r, c.cut, c.mid), 0);
        expect_shape_vertices(pl, c.want);
    }
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(ShapesTest, FlattenedRoundRectangleKeepsItsArea) {
    Cpline pl;
    ASSERT_EQ(pl.make_rect(0, 0, 10, 6, 1, 0, 0), 0);
    EXPECT_EQ(pl.count_arcs(), 0);
    EXPECT_EQ(pl.is_closed(0), 1);
    // Radius 1 of 33 at near distance 0.2: 540 x 1 / 33 points per turn, 4 chords a quarter,
    // and the shared tangent points once each.
    EXPECT_EQ(pl.count(), 21);
    double chord_loss = 16 * 0.5 * (kPi / 8 - std::sin(kPi / 8));
    EXPECT_NEAR(std::fabs(pl.area()), 60 - (4 - kPi) - chord_loss, 1e-9);
}

TEST_F(ShapesTest, CornersThatDoNotFitAreRefused) {
    Cpline pl = make_pline({{1, 1}});
    EXPECT_EQ(pl.make_rect(0, 0, 10, 6, 3.1, 0, 0), 1);
    EXPECT_TRUE(sink.saw("param error "));
    EXPECT_EQ(pl.count(), 1);

    // Each side must hold its two radii, within 0.03.
    Cpline fits;
    EXPECT_EQ(fits.make_round_rect(0, 0, 10, 10, 5, 1, 0, 1, 5.02, 1, 1), 0);
    expect_shape_vertices(fits, {{5, 0}, {4.98, 0}, {10, 5.02}, {10, 9}, {9, 10}, {1, 10}, {0, 9}, {0, 5}, {5, 0}});
    sink.shown.clear();
    Cpline too_big;
    EXPECT_EQ(too_big.make_round_rect(0, 0, 10, 10, 5, 1, 0, 1, 5.04, 1, 1), 1);
    EXPECT_TRUE(sink.saw("param error "));
    EXPECT_EQ(too_big.count(), 0);

    Cpline cell;
    EXPECT_EQ(cell.make_meander_cell(0, 0, 10, 10, 6, 0, 0, 0), 1);
    EXPECT_EQ(cell.count(), 0);
}

TEST_F(ShapesTest, FourRadiiRoundRectangle) {
    arc_mode(1);
    Cpline pl;
    ASSERT_EQ(pl.make_round_rect(10, 6, 0, 0, 1, 0, 1, 1, 2, 1, 2), 0);
    const double q = kQuarterBulge;
    // u = ((0 + 1) + (10 - 2)) / 2
    expect_shape_vertices(pl, {{4.5, 0}, {8, 0}, {10, 2, q}, {10, 5}, {9, 6, q}, {2, 6}, {0, 4, q}, {0, 1}, {1, 0, q},
                       {4.5, 0}});
    Cpline same;  // four equal radii of half the side: a circle
    same.make_round_rect(0, 0, 6, 6, 3, 0, 0, 1, 3, 3, 3);
    expect_shape_vertices(same, {{6, 3}, {0, 3, 1}, {6, 3, 1}});
}

struct CellCase {
    const char* name;
    int type, mid;
    std::vector<Cpt> want;
};

TEST_F(ShapesTest, MeanderCellsWithSquareCorners) {
    const CellCase cases[] = {
        {"bottom_right", 0, 0, {{0, 0}, {10, 0}, {10, 6}}},
        {"top_right", 1, 0, {{0, 6}, {10, 6}}},
        {"bottom_left", 2, 0, {{10, 6}, {10, 0}, {0, 0}}},
        {"top_left", 3, 0, {{10, 6}, {0, 6}}},
        {"bottom_right_mid", 0, 1, {{0, 3}, {0, 0}, {10, 0}, {10, 3}}},
        {"top_right_mid", 1, 1, {{0, 3}, {0, 6}, {10, 6}, {10, 3}}},
        {"bottom_left_mid", 2, 1, {{10, 3}, {10, 0}, {0, 0}, {0, 3}}},
        {"top_left_mid", 3, 1, {{10, 3}, {10, 6}, {0, 6}, {0, 3}}},
        {"unknown_type", 4, 0, {}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl;
        EXPECT_EQ(pl.make_meander_cell(10, 6, 0, 0, 0.05, 0, c.mid, c.type), 0);
        expect_shape_vertices(pl, c.want);
    }
}

// Corners where the cell turns right (types 1 and 2) used to come out as three-quarter arcs
// bulging the wrong way in arc mode; they are clockwise quarters now, as when flattened.
TEST_F(ShapesTest, MeanderCellsWithRoundAndCutCorners) {
    arc_mode(1);
    const double q = kQuarterBulge;
    const CellCase cases[] = {
        {"bottom_right", 0, 0, {{0, 2}, {2, 0, q}, {8, 0}, {10, 2, q}, {10, 4}}},
        {"top_right", 1, 0, {{0, 4}, {2, 6, -q}, {8, 6}, {10, 4, -q}}},
        {"bottom_left", 2, 0, {{10, 4}, {10, 2}, {8, 0, -q}, {2, 0}, {0, 2, -q}}},
        {"top_left", 3, 1, {{10, 3}, {10, 4}, {8, 6, q}, {2, 6}, {0, 4, q}, {0, 3}}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl;
        EXPECT_EQ(pl.make_meander_cell(0, 0, 10, 6, 2, 0, c.mid, c.type), 0);
        expect_shape_vertices(pl, c.want);
    }
    Cpline cut;
    cut.make_meander_cell(0, 0, 10, 6, 2, 1, 0, 1);
    expect_shape_vertices(cut, {{0, 4}, {2, 6}, {8, 6}, {10, 4}});

    Cpline half;  // a square cell with corners of half its side: the upper half circle, clockwise
    half.make_meander_cell(0, 0, 10, 10, 5, 0, 0, 1);
    expect_shape_vertices(half, {{0, 5}, {10, 5, -1}});

    arc_mode(0);
    Cpline flat;
    flat.make_meander_cell(0, 0, 10, 6, 2, 0, 0, 1);
    EXPECT_EQ(flat.count_arcs(), 0);
    for (const Cpt& p : flat.points) {  // both corners bulge up and out, inside the cell
        EXPECT_GE(p.y, 4 - 1e-9);
        EXPECT_LE(p.y, 6 + 1e-9);
    }
}

TEST_F(ShapesTest, BoxNets) {
    Cpline outline;
    EXPECT_EQ(outline.make_box1(10, 8, 2, 0), 0);
    expect_shape_vertices(outline, {{0, 0}, {14, 0}, {14, 20}, {12, 20}, {12, 22}, {2, 22}, {2, 20}, {0, 20}, {0, 0}});
    Cpline fold;
    fold.make_box1(10, 8, 2, 1);
    expect_shape_vertices(fold, {{2, 0}, {2, 20}, {12, 20}, {12, 0}});
    Cpline second;
    EXPECT_EQ(second.make_box2(10, 8, 2, 0), 0);
    expect_shape_vertices(second, {{4, 0}, {14, 0}, {14, 6}, {18, 6}, {18, 14}, {14, 14}, {14, 20}, {4, 20}, {4, 14},
                                   {0, 14}, {0, 6}, {4, 6}, {4, 0}});
    Cpline refused;
    EXPECT_EQ(refused.make_box1(4, 8, 2, 0), 1);
    EXPECT_EQ(refused.make_box2(10, 4, 2, 0), 1);
    EXPECT_EQ(refused.count(), 0);
}

TEST_F(ShapesTest, TableTops) {
    arc_mode(1);
    Cpline leaf;  // diameter 100, leaf 60: straight edges 80 long, arcs of bulge tan(asin(0.6) / 2)
    EXPECT_EQ(leaf.make_table1(100, 60, 0), 0);
    const double b = 1.0 / 3;
    expect_shape_vertices(leaf, {{-40, -30}, {40, -30}, {40, 30, b}, {-40, 30}, {-40, -30, b}});
    Cpline cap;
    cap.make_table1(60, 100, 1);
    expect_shape_vertices(cap, {{40, -30}, {-40, -30}, {40, -30, std::tan((kPi - 2 * std::asin(0.6)) / 4)}});
    Cpline same;
    EXPECT_EQ(same.make_table1(50, 50, 0), 1);

    Cpline left;  // the inner corner turns right: a clockwise quarter
    EXPECT_EQ(left.make_table2(100, 60, 30, 20, 10, 0), 0);
    const double q = kQuarterBulge;
    expect_shape_vertices(left, {{0, 0}, {100, 0}, {100, 40}, {40, 40}, {30, 50, -q}, {30, 60}, {0, 60}, {0, 0}});
    Cpline right;
    right.make_table2(100, 60, 30, 20, 10, 1);
    expect_shape_vertices(right, {{0, 0}, {100, 0}, {100, 60}, {70, 60}, {70, 50}, {60, 40, -q}, {0, 40}, {0, 0}});
    Cpline narrow;
    EXPECT_EQ(narrow.make_table2(35, 60, 30, 20, 10, 0), 1);

    Cpline notched;
    EXPECT_EQ(notched.make_table3(100, 60, 20, 10, 30, 15), 0);
    expect_shape_vertices(notched,
                          {{0, 0}, {100, 0}, {100, 45}, {70, 45}, {70, 60}, {20, 60}, {20, 50}, {0, 50}, {0, 0}});
    EXPECT_EQ(notched.make_table3(40, 60, 20, 10, 30, 15), 1);
}

TEST_F(ShapesTest, BezierPointCounts) {
    Cpline coarse;  // control polygon 4 mm: 4 x 0.25 / 0.2 = 5, raised to 8 chords
    coarse.add_quad_bezier(0, 0, 2, 0, 4, 0, 1);
    ASSERT_EQ(coarse.count(), 9);
    EXPECT_NEAR(coarse.points[1].x, 0.5, 1e-12);
    theEngine.m_near_dist = 0.05;
    Cpline fine;
    fine.add_quad_bezier(0, 0, 2, 0, 4, 0, 1);
    EXPECT_EQ(fine.count(), 21);
    theEngine.m_near_dist = 0.1;
    Cpline short_fine;  // at a near distance of 0.1 or less at least 12 chords
    short_fine.add_quad_bezier(0, 0, 2, 0, 4, 0, 1);
    EXPECT_EQ(short_fine.count(), 13);

    theEngine.m_near_dist = 0.2;
    Cpline cubic;  // polygon 30 mm: 7.5 / 0.2 = 37 chords
    cubic.add_cubic_bezier(0, 0, 0, 10, 10, 10, 10, 0, 1);
    ASSERT_EQ(cubic.count(), 38);
    EXPECT_NEAR(cubic.points.back().x, 10, 1e-12);
    double s = 19.0 / 37, t = 1 - s;  // a middle point on the curve
    EXPECT_NEAR(cubic.points[19].y, 3 * s * t * t * 10 + 3 * s * s * t * 10, 1e-9);
}

TEST_F(ShapesTest, Spiral) {
    Cpline pl;
    EXPECT_EQ(pl.make_spiral(0, 0, 1, 1, k2Pi, 4), 0);
    expect_shape_vertices(pl, {{1, 0}, {0, 1 + kHalfPi}, {-(1 + kPi), 0}, {0, -(1 + k3HalfPi)}, {1 + k2Pi, 0}});
    Cpline chosen;  // a count below 3: 180 x 0.3 / 0.2 = 270 steps for one turn
    chosen.make_spiral(0, 0, 1, 1, k2Pi, 0);
    EXPECT_EQ(chosen.count(), 271);
    Cpline none;
    EXPECT_EQ(none.make_spiral(0, 0, 1, 1, 1e-6, 0), 0);
    EXPECT_EQ(none.count(), 0);
    none.make_spiral(0, 0, 1, 1, k2Pi, -4);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(ShapesTest, PieceArcAndCircle) {
    Cpiece pc;
    EXPECT_EQ(pc.add_arc(0, 0, 10, 0, kPi, 25, 6), 0);  // the pen is stored as given
    ASSERT_EQ(pc.count(), 1);
    EXPECT_EQ(pc.at(0).sp, 25);
    EXPECT_EQ(pc.at(0).count(), 7);
    EXPECT_EQ(pc.add_circle(3, 5, 5, 2, 6), 0);
    ASSERT_EQ(pc.count(), 2);
    EXPECT_EQ(pc.at(1).sp, 3);
    EXPECT_EQ(pc.at(1).count(), 7);
    expect_on_circle(pc.at(1), 5, 5, 2);
    EXPECT_EQ(pc.add_arc(0, 0, 0.005, 0, kPi, 3, 0), 1);  // nothing to add
    EXPECT_EQ(pc.count(), 2);
}

// A path grown by many curves and arcs, each builder's near-point clean-up walking only what it
// added (the readers' way), ends bit for bit as the same path cleaned whole after each addition:
// short curves, curves that double back within the collapse length, arcs in both modes, and
// ends that come back onto the start and are snapped.
TEST_F(ShapesTest, GrowingPathCleanedIncrementallyAsWhole) {
    for (int mode : {0, 1}) {
        arc_mode(mode);
        uint32_t seed = 7u + static_cast<uint32_t>(mode);
        auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
        auto coord = [&](double span) { return (next() >> 8) % 100000 / 100000.0 * span; };
        Cpline fast, whole;
        int clean = 0;
        double x = 0, y = 0;
        for (int step = 0; step < 600; ++step) {
            // Mostly short moves, some within the collapse length, now and then back to the start.
            double span = step % 7 == 0 ? 0.05 : step % 3 == 0 ? 0.5 : 20;
            double x1 = x + coord(span) - span / 2, y1 = y + coord(span) - span / 2;
            if (step % 50 == 49) x1 = 0.005, y1 = -0.004;
            double a = coord(span), b = coord(span);
            switch (next() % 4) {
            case 0:
                fast.add_cubic_bezier(x, y, x + a, y1, x1, y + b, x1, y1, 1, &clean);
                whole.add_cubic_bezier(x, y, x + a, y1, x1, y + b, x1, y1, 1);
                break;
            case 1:
                fast.add_quad_bezier(x, y, x1, y, x1, y1, 1, &clean);
                whole.add_quad_bezier(x, y, x1, y, x1, y1, 1);
                break;
            case 2: {
                double sweep = (a / span * 2 - 1) * kPi;
                fast.make_arc_sweep(x + 3, y, x, y, sweep, &clean);
                whole.make_arc_sweep(x + 3, y, x, y, sweep);
                break;
            }
            default: {
                double r = 0.01 + a / span * 5, end = b / span * 6;
                fast.make_arc(x1, y1, r, 0, end, 0, &clean);
                whole.make_arc(x1, y1, r, 0, end, 0);
                break;
            }
            }
            ASSERT_EQ(fast.count(), whole.count()) << "mode " << mode << " step " << step;
            for (size_t i = 0; i < fast.points.size(); ++i) {
                const Cpt &p = fast.points[i], &q = whole.points[i];
                ASSERT_TRUE(std::memcmp(&p.x, &q.x, sizeof p.x) == 0 && std::memcmp(&p.y, &q.y, sizeof p.y) == 0 &&
                            std::memcmp(&p.bulge, &q.bulge, sizeof p.bulge) == 0 && p.flag == q.flag)
                    << "mode " << mode << " step " << step << " vertex " << i;
            }
            if (whole.points.empty()) continue;
            x = whole.points.back().x;
            y = whole.points.back().y;
        }
        EXPECT_GT(whole.count(), 600);
    }
}
