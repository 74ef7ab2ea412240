// Joined V notches of a piece: parted (types 0, 3, 5), rounded, resized with its clamps and the
// slanted slit, inverted; an open outline is no loop; degenerate pieces stay as they were.
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/notch_settings.h"

namespace {

class NotchVTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        reset_notch_settings();
        theEngine.m_v_round_dist = 0.8;
        theEngine.m_v_resize_width = 8;
        theEngine.m_v_resize_height = 4;
        theEngine.m_special_mode = 0;
        theEngine.m_tool_type1 = theEngine.m_tool_type2 = 0;
    }
};

void expect_points_v(const Cpline& pl, std::vector<std::pair<double, double>> want, double tol = 1e-9) {
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    for (int i = 0; i < pl.count(); ++i) {
        EXPECT_NEAR(pl.points[i].x, want[i].first, tol) << "point " << i;
        EXPECT_NEAR(pl.points[i].y, want[i].second, tol) << "point " << i;
    }
}

// A V 4 wide and 4 deep at x = 20 of an outline along x.
Cpline v_outline() {
    Cpline pl = make_pline({{0, 0}, {18, 0}, {20, 4}, {22, 0}, {40, 0}}, 3);
    pl.selected = 1;
    return pl;
}

}  // namespace

TEST_F(NotchVTest, PartingTypes) {
    // 0: the V itself, pulled back 0.06 from the outline at both ends.
    Cpiece p0(v_outline());
    EXPECT_EQ(p0.part_v_notch(0.2, 0), 0);
    ASSERT_EQ(p0.count(), 2);
    expect_points_v(p0.at(0), {{0, 0}, {18, 0}, {22, 0}, {40, 0}});
    EXPECT_EQ(p0.at(0).points[2].flag, 1);  // the exit keeps the flag the joined V test set
    const double k = 0.06 / std::sqrt(20.0);  // 0.06 along a leg of (2, 4)
    expect_points_v(p0.at(1), {{18 + 2 * k, 4 * k}, {20, 4}, {22 - 2 * k, 4 * k}});
    EXPECT_EQ(p0.at(1).sp, 2);
    EXPECT_EQ(p0.at(1).selected, 1);

    // 3: two I notches from the tip, each pulled back at both ends.
    Cpiece p3(v_outline());
    EXPECT_EQ(p3.part_v_notch(0.2, 3), 0);
    ASSERT_EQ(p3.count(), 3);
    expect_points_v(p3.at(0), {{0, 0}, {18, 0}, {22, 0}, {40, 0}});
    expect_points_v(p3.at(1), {{20 + 2 * k, 4 - 4 * k}, {22 - 2 * k, 4 * k}});
    expect_points_v(p3.at(2), {{20 - 2 * k, 4 - 4 * k}, {18 + 2 * k, 4 * k}});

    // 5: one I notch from the tip to the mouth midpoint; with the fixed length on, 15 long.
    Cpiece p5(v_outline());
    EXPECT_EQ(p5.part_v_notch(0.2, 5), 0);
    ASSERT_EQ(p5.count(), 2);
    expect_points_v(p5.at(1), {{20, 4}, {20, 0.06}});
    theEngine.m_i_notch_extend = 1;
    Cpiece p5x(v_outline());
    EXPECT_EQ(p5x.part_v_notch(0.2, 5), 0);
    expect_points_v(p5x.at(1), {{20, 15.06}, {20, 0.06}});

    // 4: the tip reflected through the mouth midpoint.
    Cpiece p4(v_outline());
    EXPECT_EQ(p4.part_v_notch(0.2, 4), 0);
    ASSERT_EQ(p4.count(), 1);
    expect_points_v(p4.at(0), {{0, 0}, {18, 0}, {20, -4}, {22, 0}, {40, 0}});

    Cpiece none;
    EXPECT_EQ(none.part_v_notch(0.2, 0), -100);
}

// A slit (recognised with a minimum angle below 2) has its two mouth points on one another:
// parting it must not leave them as a zero-length segment.
TEST_F(NotchVTest, PartingASlitLeavesNoZeroLengthSegment) {
    // With the default minimum angle a slit is no notch at all.
    Cpiece kept(make_pline({{0, 0}, {10, 0}, {10, 4}, {10, 0}, {20, 0}}, 3));
    EXPECT_EQ(kept.part_v_notch(0.2, 0), 0);
    ASSERT_EQ(kept.count(), 1);
    EXPECT_EQ(kept.at(0).count(), 5);

    theEngine.m_notch_min_angle = 1;
    Cpiece p(make_pline({{0, 0}, {10, 0}, {10, 4}, {10, 0}, {20, 0}}, 3));
    EXPECT_EQ(p.part_v_notch(0.2, 0), 0);
    ASSERT_EQ(p.count(), 2);
    expect_points_v(p.at(0), {{0, 0}, {10, 0}, {20, 0}});
}

TEST_F(NotchVTest, Rounding) {
    Cpiece p(v_outline());
    EXPECT_EQ(p.part_v_notch(0.2, 1), 0);
    ASSERT_EQ(p.count(), 1);
    const Cpline& pl = p.at(0);
    EXPECT_GT(pl.count(), 5 + 3 * 4);
    EXPECT_EQ(pl.points.front().x, 0);
    EXPECT_EQ(pl.points.back().x, 40);
    // The rounding stays within the V, and every point from the second of the entry's arc to
    // the end of the exit's arc carries flag 1.
    int flagged = 0;
    for (int i = 1; i < pl.count() - 1; ++i) {
        EXPECT_GE(pl.points[i].y, -1e-9);
        EXPECT_LE(pl.points[i].y, 4);
        flagged += pl.points[i].flag == 1;
    }
    EXPECT_EQ(pl.points[1].flag, 0);
    EXPECT_EQ(pl.points[2].flag, 1);
    EXPECT_EQ(pl.points[pl.count() - 2].flag, 1);  // the exit arc's last point
    EXPECT_EQ(flagged, pl.count() - 3);
}

TEST_F(NotchVTest, Resize) {
    // Mouth 4 to 8: the ends move 2 mm out along the outline, the tip stays on its side.
    Cpiece p(v_outline());
    EXPECT_EQ(p.part_v_notch(0.2, 2), 0);
    expect_points_v(p.at(0), {{0, 0}, {16, 0}, {20, 4}, {24, 0}, {40, 0}});
    // The entry is written afresh; tip and exit keep the flag the joined V test set.
    EXPECT_EQ(p.at(0).points[1].flag, 0);
    EXPECT_EQ(p.at(0).points[2].flag, 1);
    EXPECT_EQ(p.at(0).points[3].flag, 1);

    // The settings are clamped and stored back: 30 wide becomes 25, 0 deep 0.1.
    theEngine.m_v_resize_width = 30;
    theEngine.m_v_resize_height = 0;
    Cpiece c(v_outline());
    EXPECT_EQ(c.part_v_notch(0.2, 2), 0);
    EXPECT_EQ(theEngine.m_v_resize_width, 25);
    EXPECT_EQ(theEngine.m_v_resize_height, 0.1);
    expect_points_v(c.at(0), {{0, 0}, {7.5, 0}, {20, 0.1}, {32.5, 0}, {40, 0}});

    // Width 0: entry and exit are one point, the tip straight above it.
    theEngine.m_v_resize_width = 0;
    theEngine.m_v_resize_height = 4;
    Cpiece z(v_outline());
    EXPECT_EQ(z.part_v_notch(0.2, 2), 0);
    expect_points_v(z.at(0), {{0, 0}, {20, 0}, {20, 4}, {20, 0}, {40, 0}});

    // With the slanted slit of the special tools the slit turns by 45 degrees about its entry.
    theEngine.m_special_mode = 17;
    Cpiece s(v_outline());
    EXPECT_EQ(s.part_v_notch(0.2, 2), 0);
    const double r = 4 * std::sqrt(0.5);
    expect_points_v(s.at(0), {{0, 0}, {20, 0}, {20 + r, r}, {20, 0}, {40, 0}});
    theEngine.m_special_mode = 0;
    theEngine.m_tool_type2 = 26;
    Cpiece s2(v_outline());
    EXPECT_EQ(s2.part_v_notch(0.2, 2), 0);
    expect_points_v(s2.at(0), {{0, 0}, {20, 0}, {20 + r, r}, {20, 0}, {40, 0}});
    // A slit no deeper than a third of the distance argument stays upright.
    Cpiece shallow(v_outline());
    EXPECT_EQ(shallow.part_v_notch(15, 2), 0);
    expect_points_v(shallow.at(0), {{0, 0}, {20, 0}, {20, 4}, {20, 0}, {40, 0}});
}

// An open outline is no loop: a V at its first point keeps that point, and the short points at
// the far end are not cleared as if they came before it.
TEST_F(NotchVTest, ResizeAtTheStartOfAnOpenOutline) {
    Cpiece p(make_pline({{0, 0}, {2, 4}, {4, 0}, {20, 0}, {20.5, 0}, {21, 0}, {21.5, 0}}, 3));
    EXPECT_EQ(p.part_v_notch(0.2, 2), 0);
    expect_points_v(p.at(0), {{0, 0}, {3, 4}, {6, 0}, {20, 0}, {20.5, 0}, {21, 0}, {21.5, 0}});
}

// On a closed outline the V at point 0 takes the closing side as the segment before its entry,
// and the closing point follows the entry.
TEST_F(NotchVTest, ResizeAtTheStartOfAClosedOutline) {
    Cpiece p(make_pline({{0, 0}, {2, 4}, {4, 0}, {20, 0}, {20, -20}, {0, -20}, {0, 0}}, 3));
    EXPECT_EQ(p.part_v_notch(0.2, 2), 0);
    expect_points_v(p.at(0), {{0, -2}, {3, 3}, {6, 0}, {20, 0}, {20, -20}, {0, -20}, {0, -2}});
}

TEST_F(NotchVTest, DegenerateInputChangesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<std::vector<Cpline>> cases = {
        {},
        {make_pline({{1, 1}}, 3), make_pline({{1, 1}, {2, 1}, {3, 1}, {4, 1}}, 3)},
        {make_pline({{0, 0}, {18, 0}, {20, 4}, {22, 0}, {40, nan}}, 3)},
        {make_pline({{0, 0}, {18, 0}, {20, inf}, {22, 0}, {40, 0}}, 3)},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        for (int type = 0; type <= 5; ++type) {
            SCOPED_TRACE(testing::Message() << "case " << c << ", type " << type);
            theEngine.new_document(nullptr);
            auto piece = std::make_unique<Cpiece>();
            for (Cpline& pl : cases[c]) piece->plines.push_back(std::make_unique<Cpline>(pl));
            theEngine.m_pieces.push_back(std::move(piece));
            std::string before = document_json(theEngine);
            EXPECT_EQ(theEngine.m_pieces[0]->part_v_notch(0.2, type), c == 0 ? -100 : 0);
            EXPECT_EQ(document_json(theEngine), before);
        }
    }
    // The near-point clean-up the step begins with drops a polyline without points.
    Cpiece p;
    p.plines.push_back(std::make_unique<Cpline>());
    EXPECT_EQ(p.part_v_notch(0.2, 0), 0);
    EXPECT_EQ(p.count(), 0);
}
