// Notches on one polyline: the separate V and joined U recognisers over the bounds of the
// notch window, separate U and V to I, joined U to V with the mouth clearing, and sliding
// joined I spikes; polylines with non-finite coordinates are left alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "geometry/notch_settings.h"
#include "geometry/arc.h"
#include "non_finite.h"

namespace {

// The notch window and notch settings at their defaults, whatever an earlier test left.
class NotchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        reset_notch_settings();
    }
};

// A polyline walked like a turtle from (0, 0) heading along +x: each step turns by the angle
// (degrees, counter-clockwise) at the point reached so far, then goes its length.
Cpline walk(std::initializer_list<std::pair<double, double>> steps, int sp = 3) {
    Cpline pl;
    double x = 0, y = 0, h = 0;
    pl.points.emplace_back(x, y);
    for (auto [turn, len] : steps) {
        h += turn * kPi / 180;
        x += len * std::cos(h), y += len * std::sin(h);
        pl.points.emplace_back(x, y);
    }
    pl.sp = sp;
    pl.calc_box(1);
    return pl;
}

void expect_notch_points(const Cpline& pl, std::vector<std::pair<double, double>> want) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    for (int i = 0; i < pl.count(); ++i) {
        EXPECT_NEAR(pl.points[i].x, want[i].first, 1e-9) << "point " << i;
        EXPECT_NEAR(pl.points[i].y, want[i].second, 1e-9) << "point " << i;
    }
}

}  // namespace

TEST_F(NotchTest, SeparateVWindow) {
    const double longest = 1.1 * 12;  // computed as the recogniser computes it
    struct Case {
        const char* name;
        Cpline pl;
        bool v;
    };
    const Case cases[] = {
        {"right angle", walk({{-45, 5}, {90, 5}}), true},
        {"legs at 1.1 x max", make_pline({{0, 0}, {longest, 0}, {longest, -longest}}), true},
        {"leg just past 1.1 x max", make_pline({{0, 0}, {13.21, 0}, {13.21, -13.21}}), false},
        {"leg of 0.49", make_pline({{0, 0}, {0.49, 0}, {0.49, -0.49}}), false},
        {"leg of 0.5", make_pline({{0, 0}, {0.5, 0}, {0.5, -0.5}}), true},
        {"legs 5 and 10", walk({{-45, 5}, {90, 10}}), false},
        {"legs 5 and 9", walk({{-45, 5}, {90, 9}}), true},
        {"turn 171", walk({{-85, 5}, {171, 5}}), false},
        {"turn 169", walk({{-85, 5}, {169, 5}}), true},
        {"turn 24", walk({{-12, 5}, {24, 5}}), false},
        {"four points", walk({{-45, 5}, {90, 5}, {0, 1}}), false},
        {"two points", walk({{0, 5}}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.pl;
        EXPECT_EQ(pl.is_v_notch(), c.v);
    }
}

// The opening bound is strict for a separate V: a tip turning exactly 180 - max angle is
// refused. The max angle is made from the measured turn so the two meet to the last bit (for
// a turn from 90 degrees on, 180 - t and 180 - (180 - t) are exact).
TEST_F(NotchTest, SeparateVAtTheMaxAngleExactly) {
    Cpline pl = walk({{-50, 5}, {100, 5}});
    double t = std::fabs(rad_to_deg(vec_angle_between(pl.points[1].x, pl.points[1].y,
                                                      pl.points[2].x - pl.points[1].x,
                                                      pl.points[2].y - pl.points[1].y)));
    theEngine.m_notch_max_angle = 180 - t;
    ASSERT_EQ(180 - theEngine.m_notch_max_angle, t);
    EXPECT_FALSE(pl.is_v_notch());
    theEngine.m_notch_max_angle = 180 - t + 1e-9;
    EXPECT_TRUE(pl.is_v_notch());
    // The minimum bound likewise.
    theEngine.m_notch_max_angle = 155;
    theEngine.m_notch_min_angle = 180 - t;
    EXPECT_FALSE(pl.is_v_notch());
}

// The same corner in an outline is a joined V: its bounds are inclusive.
TEST_F(NotchTest, JoinedVPassesWhereTheSeparateOneIsRefused) {
    Cpline outline = walk({{0, 10}, {-50, 5}, {100, 5}, {-50, 10}});
    double t = outline.corner_angle_abs_deg(2);
    theEngine.m_notch_max_angle = 180 - t;
    ASSERT_EQ(180 - theEngine.m_notch_max_angle, t);
    Cpline separate;
    separate.points.assign(outline.points.begin() + 1, outline.points.begin() + 4);
    separate.sp = 3;
    EXPECT_FALSE(separate.is_v_notch());
    EXPECT_TRUE(outline.is_joined_v(1));
}

TEST_F(NotchTest, JoinedUTable) {
    struct Case {
        const char* name;
        Cpline pl;
        int a;
        int end;  // 0: no U
        int rounded;
    };
    const Case cases[] = {
        {"square U", walk({{0, 18}, {-90, 4}, {90, 4}, {90, 4}, {-90, 18}}), 1, 4, 0},
        {"square U, entry not at a", walk({{0, 18}, {-90, 4}, {90, 4}, {90, 4}, {-90, 18}}), 0, 0, 0},
        {"rounded U", walk({{0, 18}, {-90, 4}, {45, 1.5}, {45, 2}, {45, 1.5}, {45, 4}, {-90, 18}}), 1, 6, 1},
        {"first leg 2 x the last", walk({{0, 18}, {-90, 8}, {90, 4}, {90, 4}, {-90, 18}}), 1, 4, 0},
        {"first leg 4 x the last", walk({{0, 18}, {-90, 8}, {90, 4}, {90, 2}, {-90, 18}}), 1, 0, 0},
        // Past 160 degrees the next corner is small, so the bottom goes on to 185 degrees.
        {"walk past 160", walk({{0, 18}, {-90, 4}, {90, 2}, {80, 2}, {15, 4}, {-95, 18}}), 1, 5, 1},
        {"sum of 180 at the exit", walk({{0, 18}, {-90, 4}, {90, 2}, {60, 2}, {30, 4}, {-90, 18}}), 1, 5, 1},
        {"sum past 200", walk({{0, 18}, {-90, 4}, {90, 2}, {60, 2}, {60, 4}, {-120, 18}}), 1, 0, 0},
        {"entry turning 30", walk({{0, 18}, {-30, 4}, {90, 4}, {90, 4}, {-150, 18}}), 1, 0, 0},
        {"leg past 1.1 x max", walk({{0, 18}, {-90, 14}, {90, 4}, {90, 14}, {-90, 18}}), 1, 0, 0},
        {"the whole polyline", walk({{-90, 4}, {90, 4}, {90, 4}}), 0, 3, 0},
        {"too near the end", walk({{-90, 4}, {90, 4}, {90, 4}}), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.pl;
        int end = -1, rounded = -1;
        EXPECT_EQ(pl.is_u_notch(c.a, &end, &rounded), c.end ? 1 : 0);
        if (c.end) {
            EXPECT_EQ(end, c.end);
            EXPECT_EQ(rounded, c.rounded);
        }
        EXPECT_EQ(pl.is_u_notch(c.a, nullptr, nullptr), c.end ? 1 : 0);
    }
}

TEST_F(NotchTest, NonFiniteIsNoNotch) {
    for (double bad : {kNaN, kInf}) {
        Cpline v = walk({{-45, 5}, {90, 5}});
        v.points[2].y = bad;
        EXPECT_FALSE(v.is_v_notch());
        Cpline u = walk({{0, 18}, {-90, 4}, {90, 4}, {90, 4}, {-90, 18}});
        u.points[3].x = bad;
        EXPECT_EQ(u.is_u_notch(1, nullptr, nullptr), 0);
        u = walk({{0, 18}, {-90, 4}, {90, 4}, {90, 4}, {-90, 18}});
        u.points[3].bulge = bad;
        EXPECT_EQ(u.is_u_notch(1, nullptr, nullptr), 0);
    }
}

TEST_F(NotchTest, SeparateUToI) {
    Cpline u = make_pline({{0, 0}, {0, -4}, {4, -4}, {4, 0}}, 3);
    u.selected = 1;
    EXPECT_EQ(u.notch_u_to_i(12, 0.5, 0, 2), 0);
    expect_notch_points(u, {{2, -4}, {2, 0}});  // tip at the bottom midpoint, then the mouth midpoint
    EXPECT_EQ(u.sp, 2);
    EXPECT_EQ(u.selected, 1);

    // With the fixed length the tip goes 15 mm from the mouth.
    Cpline ext = make_pline({{0, 0}, {0, -4}, {4, -4}, {4, 0}}, 3);
    EXPECT_EQ(ext.notch_u_to_i(12, 0.5, 1, 2), 0);
    expect_notch_points(ext, {{2, -15}, {2, 0}});

    struct Case {
        const char* name;
        Cpline pl;
        int result;
    };
    const Case cases[] = {
        {"legs 14 degrees apart", make_pline({{0, 0}, {0, -4}, {4, -4}, {5, 0}}, 3), 0},
        {"leg of 0.4", make_pline({{0, 0}, {0, -0.4}, {4, -0.4}, {4, 0}}, 3), 1},
        {"legs 4 and 1.6", make_pline({{0, 0}, {0, -4}, {4, -4}, {4, -2.4}}, 3), 1},
        {"longer than 5 x max", make_pline({{0, 0}, {0, -12}, {40, -12}, {40, 0}}, 3), 1},
        {"pen 1", make_pline({{0, 0}, {0, -4}, {4, -4}, {4, 0}}, 1), 1},
        {"pen already the I pen", make_pline({{0, 0}, {0, -4}, {4, -4}, {4, 0}}, 2), 1},
        {"three points", make_pline({{0, 0}, {0, -4}, {4, 0}}, 3), -100},
        {"not a number", make_pline({{0, 0}, {0, -4}, {4, kNaN}, {4, 0}}, 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.pl;
        EXPECT_EQ(pl.notch_u_to_i(12, 0.5, 0, 2), c.result);
        EXPECT_EQ(pl.count(), c.pl.count());  // unchanged
        EXPECT_EQ(pl.sp, c.pl.sp);
    }
    // The pen-1 rule of a U does not follow the include-pen-1 setting.
    theEngine.m_notch_include_sp1 = 1;
    Cpline pen1 = make_pline({{0, 0}, {0, -4}, {4, -4}, {4, 0}}, 1);
    EXPECT_EQ(pen1.notch_u_to_i(12, 0.5, 0, 2), 1);
}

TEST_F(NotchTest, SeparateVToI) {
    Cpline v = make_pline({{0, 0}, {2, -4}, {4, 0}}, 3);
    EXPECT_EQ(v.notch_v_to_i(12, 0.5, 155, 10, 0, 2), 0);
    expect_notch_points(v, {{2, -4}, {2, 0}});
    EXPECT_EQ(v.sp, 2);

    Cpline ext = make_pline({{0, 0}, {2, -4}, {4, 0}}, 3);
    EXPECT_EQ(ext.notch_v_to_i(12, 0.5, 155, 10, 1, 2), 0);
    expect_notch_points(ext, {{2, -15}, {2, 0}});

    // Pen 1 only while the include-pen-1 setting is on; pen 0 never.
    theEngine.m_notch_include_sp1 = 1;
    Cpline pen1 = make_pline({{0, 0}, {2, -4}, {4, 0}}, 1);
    EXPECT_EQ(pen1.notch_v_to_i(12, 0.5, 155, 10, 0, 2), 0);
    EXPECT_EQ(pen1.count(), 2);
    Cpline pen0 = make_pline({{0, 0}, {2, -4}, {4, 0}}, 0);
    EXPECT_EQ(pen0.notch_v_to_i(12, 0.5, 155, 10, 0, 2), 1);
    theEngine.m_notch_include_sp1 = 0;
    pen1 = make_pline({{0, 0}, {2, -4}, {4, 0}}, 1);
    EXPECT_EQ(pen1.notch_v_to_i(12, 0.5, 155, 10, 0, 2), 1);
    EXPECT_EQ(pen1.count(), 3);

    struct Case {
        const char* name;
        Cpline pl;
        int result;
    };
    const Case cases[] = {
        {"opening too narrow: unchanged", make_pline({{0, 0}, {0.2, -4}, {0.4, 0}}, 3), 0},
        {"opening too wide: unchanged", make_pline({{0, 0}, {5, -1}, {10, 0}}, 3), 0},
        {"legs 2 and 6", make_pline({{0, 0}, {0, -2}, {6, -2}}, 3), 1},
        {"four points", make_pline({{0, 0}, {2, -4}, {4, 0}, {5, 0}}, 3), -100},
        {"infinite", make_pline({{0, 0}, {2, -4}, {kInf, 0}}, 3), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.pl;
        EXPECT_EQ(pl.notch_v_to_i(12, 0.5, 155, 10, 0, 2), c.result);
        EXPECT_EQ(pl.count(), c.pl.count());
        EXPECT_EQ(pl.sp, 3);
    }
}

TEST_F(NotchTest, JoinedUToV) {
    // Mouth 4 wide, V 8 wide: the mouth ends go 4 mm each way from the mouth midpoint.
    Cpline pl = walk({{0, 18}, {-90, 4}, {90, 4}, {90, 4}, {-90, 18}});
    EXPECT_EQ(pl.notch_u_to_v(), 0);
    expect_notch_points(pl, {{0, 0}, {16, -0}, {20, -4}, {24, 0}, {40, 0}});

    // Straight outline points within the overhang of 2 beside the mouth are cleared first.
    Cpline clr = make_pline({{0, 0}, {10, 0}, {17, 0}, {18, 0}, {18, -4}, {22, -4}, {22, 0}, {23, 0}, {30, 0}, {40, 0}}, 3);
    EXPECT_EQ(clr.notch_u_to_v(), 0);
    expect_notch_points(clr, {{0, 0}, {10, 0}, {16, 0}, {20, -4}, {24, 0}, {30, 0}, {40, 0}});

    // A corner beside the mouth stays, and the mouth end stops on it (the two points then
    // coincide: placing the end moves it toward the corner by at most the way there).
    Cpline corner = make_pline({{0, 0}, {18, 0}, {18, -4}, {22, -4}, {22, 0}, {23, 0}, {23, 10}}, 3);
    EXPECT_EQ(corner.notch_u_to_v(), 0);
    expect_notch_points(corner, {{0, 0}, {16, 0}, {20, -4}, {23, 0}, {23, 0}, {23, 10}});

    // A U that is the whole polyline, and an outline pen below 3, stay as they are.
    Cpline whole = walk({{-90, 4}, {90, 4}, {90, 4}});
    EXPECT_EQ(whole.notch_u_to_v(), 0);
    EXPECT_EQ(whole.count(), 4);
    Cpline pen2 = walk({{0, 18}, {-90, 4}, {90, 4}, {90, 4}, {-90, 18}}, 2);
    EXPECT_EQ(pen2.notch_u_to_v(), 0);
    EXPECT_EQ(pen2.count(), 6);
}

// An open outline is no loop: a U at its very start keeps the start point where it is, and the
// short straight points at the far end are not taken for the points before the mouth.
TEST_F(NotchTest, JoinedUToVAtTheStartOfAnOpenOutline) {
    Cpline pl = make_pline({{0, 0}, {0, -4}, {4, -4}, {4, 0}, {10, 0}, {20, 0}, {20.5, 0}, {21, 0}, {21.5, 0}}, 3);
    EXPECT_EQ(pl.notch_u_to_v(), 0);
    expect_notch_points(pl, {{0, 0}, {2, -4}, {6, 0}, {10, 0}, {20, 0}, {20.5, 0}, {21, 0}, {21.5, 0}});
}

TEST_F(NotchTest, ClearMouthAcrossTheClosingPoint) {
    // A closed square with short straight points before its closing point: a mouth at 0..1
    // walks back from the last point, removing none below the lowest index.
    Cpline sq = make_pline({{0, 0}, {1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}, 3);
    int s = 0, e = 1;
    EXPECT_EQ(sq.clear_mouth(&s, &e, 2.5, 5), 2);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 1);
    expect_notch_points(sq, {{0, 0}, {1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 3}, {0, 0}});
    // A lowest index of 6 keeps point 6 of the same outline; the walk stops there.
    Cpline sq2 = make_pline({{0, 0}, {1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 3}, {0, 2}, {0, 1}, {0, 0}}, 3);
    s = 0, e = 1;
    EXPECT_EQ(sq2.clear_mouth(&s, &e, 2.5, 7), 1);
    EXPECT_EQ(sq2.count(), 8);

    // A mouth ending at the closing point walks on from point 0; the start moves down.
    Cpline sq3 = make_pline({{0, 0}, {0.5, 0}, {1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}, {0, 0}}, 3);
    s = 6, e = 7;
    EXPECT_EQ(sq3.clear_mouth(&s, &e, 1.2, 5), 2);
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 5);
    expect_notch_points(sq3, {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 1}, {0, 0}});

    // Open: neither end of the outline is walked across.
    Cpline open = make_pline({{0, 0}, {1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2}, {0, 1}, {0, 0.5}}, 3);
    s = 0, e = 1;
    EXPECT_EQ(open.clear_mouth(&s, &e, 2.5, 5), 0);
    EXPECT_EQ(open.count(), 8);
}

TEST_F(NotchTest, MoveINotch) {
    // Spikes at x = 3 and x = 10 of an outline along x.
    auto outline = [] {
        return make_pline({{0, 0}, {3, 0}, {3, -4}, {3, 0}, {10, 0}, {10, -4}, {10, 0}, {20, 0}}, 3);
    };
    Cpline pl = outline();
    EXPECT_EQ(pl.move_i_notch(-0.05), 0);
    expect_notch_points(pl, {{0, 0}, {3, 0}, {3, -4}, {3, 0}, {10, 0}, {10, -4}, {10, 0}, {20, 0}});

    // -5 next to a 3 mm segment: the first spike slides 2.9, and so does the second.
    pl = outline();
    EXPECT_EQ(pl.move_i_notch(-5), 0);
    expect_notch_points(pl, {{0, 0}, {0.1, 0}, {0.1, -4}, {0.1, 0}, {7.1, 0}, {7.1, -4}, {7.1, 0}, {20, 0}});

    pl = outline();
    EXPECT_EQ(pl.move_i_notch(-1), 0);
    expect_notch_points(pl, {{0, 0}, {2, 0}, {2, -4}, {2, 0}, {9, 0}, {9, -4}, {9, 0}, {20, 0}});

    // Collinear points go first, so a spike after one still slides.
    Cpline mid = make_pline({{0, 0}, {1, 0}, {3, 0}, {3, -4}, {3, 0}, {20, 0}}, 3);
    EXPECT_EQ(mid.move_i_notch(-1), 0);
    expect_notch_points(mid, {{0, 0}, {2, 0}, {2, -4}, {2, 0}, {20, 0}});

    Cpline bad = outline();
    bad.points[7].x = kNaN;
    EXPECT_EQ(bad.move_i_notch(-1), 0);
    EXPECT_EQ(bad.points[1].x, 3);
}

// Repeated points (zero-length segments) have no direction: the steps finish with finite
// coordinates, whatever they make of such a polyline.
TEST_F(NotchTest, ZeroLengthSegments) {
    auto doubled = [] {
        return make_pline({{0, 0}, {0, 0}, {18, 0}, {18, 0}, {18, -4}, {22, -4}, {22, -4}, {22, 0}, {22, 0},
                           {23, 0}, {23, -4}, {23, 0}, {23, 0}, {40, 0}, {40, 0}},
                          3);
    };
    Cpline pl = doubled();
    for (int a = 0; a < pl.count(); ++a) pl.is_u_notch(a, nullptr, nullptr);
    EXPECT_EQ(pl.notch_u_to_v(), 0);
    EXPECT_TRUE(pl.all_finite());
    pl = doubled();
    EXPECT_EQ(pl.move_i_notch(-5), 0);
    EXPECT_TRUE(pl.all_finite());
    pl = doubled();
    int s = 3, e = 4;
    pl.clear_mouth(&s, &e, 3, 5);
    EXPECT_TRUE(pl.all_finite());
    EXPECT_LE(e, pl.count() - 1);
    Cpline same = make_pline({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 3);
    EXPECT_EQ(same.notch_u_to_i(12, 0.5, 1, 2), 1);
    EXPECT_EQ(same.is_u_notch(0, nullptr, nullptr), 0);
    Cpline v = make_pline({{1, 1}, {1, 1}, {1, 1}}, 3);
    EXPECT_FALSE(v.is_v_notch());
    EXPECT_EQ(v.notch_v_to_i(12, 0.5, 155, 10, 1, 2), 1);
}
