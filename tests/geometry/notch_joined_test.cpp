// Joined slits and V notches recognised on an outline polyline, with the notch window's bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "engine_fixture.h"
#include "non_finite.h"
#include "step_fixture.h"

using JoinedNotch = StepTest;

TEST_F(JoinedNotch, Table) {
    struct Case {
        const char* name;
        Cpline pl;
        int a;
        int slit, v;  // what is_joined_slit and is_joined_v answer
    };
    const Case cases[] = {
        // Outline along y = 0 with a V of legs sqrt(80) whose tip turns 126.9 degrees; each
        // outline corner turns 63.4 the other way.
        {"v_mid", make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {28, 0}}), 1, 0, 1},
        {"v_at_start_has_no_entry_test", make_pline({{0, 0}, {4, -8}, {8, 0}, {28, 0}}), 0, 0, 1},
        {"v_at_end_has_no_exit_test", make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}}), 1, 0, 1},
        // Entry arriving from above turns the same way as the tip.
        {"entry_turns_with_tip", make_pline({{0, 20}, {0, 0}, {4, -8}, {8, 0}, {28, 0}}), 1, 0, 0},
        // Exit leaving upward turns the same way as the tip.
        {"exit_turns_with_tip", make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {8, 20}}), 1, 0, 0},
        // The V searched one vertex too early or too late.
        {"wrong_start", make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {28, 0}}), 0, 0, 0},
        {"a_at_n_minus_2", make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {28, 0}}), 3, 0, 0},
        {"a_negative", make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {28, 0}}), -1, 0, 0},
        // A leg of 1.1 x the longest leg (13.2) is in, 13.3 is out; 0.5 is in, 0.49 out.
        {"leg_13.2_in", make_pline({{0, 0}, {0, -13.2}, {5, -2}}), 0, 0, 1},
        {"leg_13.3_out", make_pline({{0, 0}, {0, -13.3}, {5, -2}}), 0, 0, 0},
        {"leg_0.5_in", make_pline({{0, 0}, {0, -0.5}, {0.3, 0}}), 0, 0, 1},
        {"leg_0.49_out", make_pline({{0, 0}, {0, -0.49}, {0.3, 0}}), 0, 0, 0},
        {"legs_2_and_4_unequal", make_pline({{0, 0}, {0, -2}, {2.4, 1.2}}), 0, 0, 0},
        // A slit of legs 5 whose ends are 0.1 apart; its tip turns almost 180, too sharp a V.
        {"slit", make_pline({{-20, 0}, {0, 0}, {0.05, -5}, {0.1, 0}, {20, 0}}), 1, 1, 0},
        {"slit_ends_0.25_apart", make_pline({{-20, 0}, {0, 0}, {0.125, -5}, {0.25, 0}, {20, 0}}), 1, 0, 0},
        {"zero_legs", make_pline({{0, 0}, {0, 0}, {0, 0}, {0, 0}}), 0, 0, 0},
        {"nan_tip", make_pline({{-20, 0}, {0, 0}, {kNaN, -8}, {8, 0}, {28, 0}}), 1, 0, 0},
        {"infinite_tip", make_pline({{-20, 0}, {0, 0}, {4, -INFINITY}, {8, 0}, {28, 0}}), 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = c.pl;
        EXPECT_EQ(pl.is_joined_slit(c.a), c.slit != 0);
        EXPECT_EQ(pl.is_joined_v(c.a), c.v != 0);
    }
}

TEST_F(JoinedNotch, VSetsTipAndExitFlags) {
    Cpline pl = make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {28, 0}});
    int end = -1, kind = -1;
    ASSERT_EQ(pl.is_joined_v_notch(1, &end, &kind), 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(kind, 0);
    const int want[] = {0, 0, 1, 1, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pl.points[i].flag, want[i]) << i;
    EXPECT_EQ(pl.is_joined_v_notch(1, nullptr, nullptr), 1);  // out pointers may be null
    EXPECT_EQ(pl.is_joined_v_notch(0, &end, &kind), 0);
    EXPECT_EQ(pl.is_joined_v_notch(3, &end, &kind), 0);
}

// A slit is reported only when the narrowest V allowed is below 2 degrees, and marks nothing.
TEST_F(JoinedNotch, SlitNeedsMinimumAngleBelowTwo) {
    Cpline pl = make_pline({{-20, 0}, {0, 0}, {0.05, -5}, {0.1, 0}, {20, 0}});
    int end = -1, kind = -1;
    theEngine.m_notch_min_angle = 2;
    EXPECT_EQ(pl.is_joined_v_notch(1, &end, &kind), 0);
    theEngine.m_notch_min_angle = 1.9;
    ASSERT_EQ(pl.is_joined_v_notch(1, &end, &kind), 1);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(kind, 1);
    for (const Cpt& p : pl.points) EXPECT_EQ(p.flag, 0);
}

// The opening bounds of a joined V are inclusive: a tip whose turn equals 180 - the widest
// opening is still a V, a hair less is not.
TEST_F(JoinedNotch, OpeningBoundsInclusive) {
    Cpline pl = make_pline({{-20, 0}, {0, 0}, {4, -8}, {8, 0}, {28, 0}});
    double tip = pl.corner_angle_abs_deg(2);
    theEngine.m_notch_max_angle = 180 - tip;
    EXPECT_TRUE(pl.is_joined_v(1));
    theEngine.m_notch_max_angle = 180 - tip - 1e-9;
    EXPECT_FALSE(pl.is_joined_v(1));
    theEngine.m_notch_max_angle = 155;
    theEngine.m_notch_min_angle = 180 - tip;
    EXPECT_TRUE(pl.is_joined_v(1));
    theEngine.m_notch_min_angle = 180 - tip + 1e-9;
    EXPECT_FALSE(pl.is_joined_v(1));
}
