// Extending and shortening ends: the modes on a short line, bent extensions, the track
// overlap of a closed path and its refusals, and the piece and drawing steps.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine_fixture.h"

namespace {

// Polylines are lengthened, shortened or slid in place, and the return code and resulting points
// are compared with coordinates worked out by hand. The single-polyline tests call extend
// directly; the last test goes through a piece and then the drawing. The fixture sets two engine
// values before each test: m_up_angle, the turn in degrees that stops an overlap along a closed
// path, and m_extend_dist, which the drawing step uses instead of a distance argument. Tests may
// change either value for their own later calls.
class ExtendTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_up_angle = 60;
        theEngine.m_extend_dist = 8;
    }
};

const double kC10 = std::cos(10 * kPi / 180), kS10 = std::sin(10 * kPi / 180);
const double kC20 = std::cos(20 * kPi / 180), kS20 = std::sin(20 * kPi / 180);

void expect_xy(const Cpline& pl, const std::vector<Cpt>& want) {
    // A fatal failure returns from this helper only, which keeps the loop from indexing past the
    // end; the caller carries on.
    ASSERT_EQ(pl.count(), static_cast<int>(want.size()));
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pl.points[i].x, want[i].x, 1e-9);
        EXPECT_NEAR(pl.points[i].y, want[i].y, 1e-9);
    }
}

struct ExtendCase {
    const char* name;
    int mode;
    // With a bend this is the length of each chord, not the total: two chords of 2 add 4. A
    // straight extension adds it once, whatever the steps.
    double dist;
    int steps;
    // Degrees added per chord, so at 10 the second chord lies at 20. A positive angle bends either
    // end towards +y here.
    double angle;
    std::vector<Cpt> want;
};

// A closed square of side 10 starting in the middle of its lower side.
Cpline square_from_mid_side() { return make_pline({{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}); }

}  // namespace

TEST_F(ExtendTest, ModesOnAFiveMillimetreLine) {
    const ExtendCase cases[] = {
        {"end", 0, 2, 1, 0, {{0, 0}, {7, 0}}},
        {"end_many_steps_no_angle", 0, 2, 3, 0, {{0, 0}, {7, 0}}},
        {"end_bent_one_chord", 0, 2, 1, 10, {{0, 0}, {5, 0}, {5 + 2 * kC10, 2 * kS10}}},
        {"end_bent_two_chords", 0, 2, 2, -10,
         {{0, 0}, {5, 0}, {5 + 2 * kC10, -2 * kS10}, {5 + 2 * kC10 + 2 * kC20, -2 * kS10 - 2 * kS20}}},
        {"start_one_step_stays_straight", 1, 2, 1, 10, {{-2, 0}, {5, 0}}},
        {"start_bent_two_chords", 1, 2, 2, 10,
         {{-2 * kC10 - 2 * kC20, 2 * kS10 + 2 * kS20}, {-2 * kC10, 2 * kS10}, {0, 0}, {5, 0}}},
        {"both_bent", 2, 2, 1, 10, {{-2 * kC10, 2 * kS10}, {0, 0}, {5, 0}, {5 + 2 * kC10, 2 * kS10}}},
        {"both_straight", 2, 2, 1, 0, {{-2, 0}, {7, 0}}},
        {"shorten_past_the_start", 0, -8, 1, 0, {{0, 0}, {0, 0}}},
        {"slide_forward", 3, 2, 0, 0, {{2, 0}, {7, 0}}},
        {"slide_backward", 3, -2, 0, 0, {{-2, 0}, {3, 0}}},
        {"last_segment_length", 4, 3, 0, 0, {{0, 0}, {3, 0}}},
        {"too_small", 0, 2e-4, 1, 0, {{0, 0}, {5, 0}}},
        {"unknown_mode", 7, 2, 1, 0, {{0, 0}, {5, 0}}},
    };
    for (const ExtendCase& c : cases) {
        SCOPED_TRACE(c.name);
        Cpline pl = make_pline({{0, 0}, {5, 0}});
        // Even a distance too small to act on and an unknown mode answer 0, so only the points
        // show that nothing moved.
        EXPECT_EQ(pl.extend(c.mode, c.dist, c.steps, c.angle), 0);
        expect_xy(pl, c.want);
    }
}

TEST_F(ExtendTest, ArcsBecomePointsAndShortPathsAreRefused) {
    // Bulge 1 is a half circle. Mode 7 moves nothing, so the extra points come from the arc
    // conversion alone.
    Cpline arc = make_pline({{10, 0}, {-10, 0, 1}});
    EXPECT_EQ(arc.extend(7, 2, 1, 0), 0);
    EXPECT_EQ(arc.count_arcs(), 0);
    EXPECT_GT(arc.count(), 2);

    Cpline one = make_pline({{1, 1}});
    EXPECT_EQ(one.extend(0, 2, 1, 0), 1);
    expect_xy(one, {{1, 1}});
}

TEST_F(ExtendTest, TrackOverlapStopsAtACorner) {
    Cpline pl = square_from_mid_side();
    EXPECT_EQ(pl.extend(10, 8, 0, 0), 0);  // the corner 5 on turns 90 degrees: overlap 5
    ASSERT_EQ(pl.count(), 7);
    EXPECT_NEAR(pl.points[6].x, 10, 1e-9);

    Cpline shorter = square_from_mid_side();
    EXPECT_EQ(shorter.extend(10, 3, 0, 0), 0);  // pulled back to exactly 3
    ASSERT_EQ(shorter.count(), 7);
    EXPECT_NEAR(shorter.points[6].x, 8, 1e-9);
    EXPECT_NEAR(shorter.points[6].y, 0, 1e-9);

    // The walk now passes (10, 0) after 5 and spends the remaining 3 going up the right side,
    // ending at (10, 3) with two points added.
    theEngine.m_up_angle = 100;  // corners of 90 degrees no longer stop the walk
    Cpline longer = square_from_mid_side();
    longer.extend(10, 8, 0, 0);
    ASSERT_EQ(longer.count(), 8);
    EXPECT_NEAR(longer.points[7].x, 10, 1e-9);
    EXPECT_NEAR(longer.points[7].y, 3, 1e-9);
}

TEST_F(ExtendTest, TrackOverlapRefusals) {
    Cpline open = make_pline({{5, 0}, {10, 0}, {10, 10}});
    EXPECT_EQ(open.extend(10, 3, 0, 0), -1);
    EXPECT_EQ(open.count(), 3);

    // Closed, but the path starts on a 90-degree corner, above the limit of 60.
    Cpline corner_start = make_pline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}});
    EXPECT_EQ(corner_start.extend(10, 3, 0, 0), -1);
    EXPECT_EQ(corner_start.count(), 5);
    // Checked before the negative distance, the one refusal here that reports a message.
    EXPECT_TRUE(sink.shown.empty());

    Cpline negative = square_from_mid_side();
    EXPECT_EQ(negative.extend(10, -3, 0, 0), -1);
    EXPECT_TRUE(sink.saw("extend dist < 0"));
    EXPECT_EQ(negative.count(), 6);
}

TEST_F(ExtendTest, PieceAndDrawingExtendTheSelectedPolylines) {
    Cpiece pc;
    Cpline a = make_pline({{0, 0}, {5, 0}});
    a.selected = 1;
    Cpline b = make_pline({{0, 1}, {5, 1}});
    pc.add_pline(a, 0);
    pc.add_pline(b, 0);
    pc.outer_first = 1;
    EXPECT_EQ(pc.extend(0, 0.02, 1, 1, 0), 0);  // below 0.03: nothing
    EXPECT_EQ(pc.outer_first, 1);
    EXPECT_EQ(pc.at(0).points[1].x, 5);
    EXPECT_EQ(pc.extend(0, 2, 1, 1, 0), 0);
    // A real change clears outer_first; the call below the minimum left it at 1.
    EXPECT_EQ(pc.outer_first, 0);
    EXPECT_NEAR(pc.at(0).points[1].x, 7, 1e-9);
    EXPECT_EQ(pc.at(1).points[1].x, 5);
    // With the third argument 0 the selection no longer matters, so b is extended too.
    pc.extend(0, 2, 0, 1, 0);
    EXPECT_NEAR(pc.at(1).points[1].x, 7, 1e-9);

    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(a));
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>(b));
    theEngine.m_extend_dist = 0.02;
    EXPECT_EQ(theEngine.extend_ends(1, 1, 0), 0);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).points[0].x, 0);
    theEngine.m_extend_dist = 8;
    theEngine.extend_ends(1, 1, 0);
    EXPECT_NEAR(theEngine.m_pieces[0]->at(0).points[0].x, -8, 1e-9);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).points[0].x, 0);  // not selected
}
