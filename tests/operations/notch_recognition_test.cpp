// Separate I, T and V notches found on their outlines: the tolerances tried in order, the
// angle limits, the size of the outline, which polylines may be outlines, and the notch
// selections built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

// Lays separate notch lines on or near an outline and asks the engine whether each is an I, T or V
// notch. Many tests walk a table of cases on both sides of a limit and rebuild the drawing for
// each row, because pieces are addressed by the order in which they were put. The outline finders
// are tested first; they report a place as piece, polyline, vertex and distance along the segment,
// as the notch tests do. NotchSelection then puts the three kinds in one drawing and checks what
// the selections mark.
class NotchRecognition : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        theEngine.m_notch_max_len = 12;
        theEngine.m_notch_min_len = 0.5;
        theEngine.m_notch_max_angle = 155;
        theEngine.m_notch_min_angle = 10;
        theEngine.m_notch_include_sp1 = 1;
        theEngine.m_special_mode = 0;
    }
    void TearDown() override {
        theEngine.m_special_mode = 0;
        EngineTest::TearDown();
    }
};

constexpr double kDeg = 3.14159265358979323846 / 180;

int i_notch(int piece, int pline, int* end = nullptr, int* op = nullptr, int* ol = nullptr, int* v = nullptr,
            double* s = nullptr) {
    return theEngine.is_i_notch(piece, pline, end, op, ol, v, s);
}

TEST_F(NotchRecognition, FindersReturnThePlaceOnTheOutline) {
    put(rect(0, 0, 100, 100), 2, 1);
    put({{0, 0}, {10, 0}, {10, 10}}, 2, 2);  // open, three points
    int piece = -1, pline = -1, v = -1;
    double s = -1;
    ASSERT_EQ(theEngine.find_closed_at(30, 0.1, 0.2, 2, -1, -1, &piece, &pline, &v, &s), 1);
    EXPECT_EQ(piece, 0);
    EXPECT_EQ(v, 0);
    // The place comes from sharing the segment's length of 100 in proportion to the distances from
    // its two ends. For (30, 0.1) these are about 30.00017 and 70.00007, which gives about 30.0001
    // and not the 30 of a perpendicular foot, a difference the 1e-9 would catch.
    double d0 = std::hypot(30, 0.1), d1 = std::hypot(70, 0.1);
    EXPECT_NEAR(s, 100 * d0 / (d0 + d1), 1e-9);
    // Near a vertex the place is the vertex itself.
    ASSERT_EQ(theEngine.find_closed_at(100.05, 100, 0.2, 2, -1, -1, &piece, &pline, &v, &s), 1);
    EXPECT_EQ(v, 2);
    EXPECT_EQ(s, 0);
    // Strictly nearer than the tolerance.
    EXPECT_EQ(theEngine.find_closed_at(30, 0.2, 0.2, 2, -1, -1, nullptr, nullptr, nullptr, nullptr), 0);

    // Kinds: type 1 takes the open three-point path, type 2 only closed ones; skipping works.
    EXPECT_EQ(theEngine.find_closed_at(5, 0, 0.1, 1, 0, 0, &piece, nullptr, nullptr, nullptr), 1);
    // (5, 0) lies on the square's bottom side and on the open path. Skipping piece 0, polyline 0
    // leaves the open path as the one candidate, so type 1 reports piece 1 and type 2 finds
    // nothing.
    EXPECT_EQ(piece, 1);
    EXPECT_EQ(theEngine.find_closed_at(5, 0, 0.1, 2, 0, 0, nullptr, nullptr, nullptr, nullptr), 0);
    // find_outline_at wants the inside point contained for types 2 and 3, not for type 1.
    EXPECT_EQ(theEngine.find_outline_at(50, 0, 50, 5, 0.1, 2, -1, -1, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(theEngine.find_outline_at(50, 0, 50, -5, 0.1, 2, -1, -1, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(theEngine.find_outline_at(50, 0, 50, -5, 0.1, 1, -1, -1, nullptr, nullptr, nullptr, nullptr), 1);
}

TEST_F(NotchRecognition, INotchTolerancesInTheirOrder) {
    struct Case {
        double len, off, near;
        int special;
        int expected;
        const char* why;
    };
    // Two reaches are in play, the near distance and a quarter of the length, and in normal mode
    // the near distance counts only when it is the smaller. A length of 0.6 gives 0.15, so an
    // offset of 0.1 is found and 0.18 is not, although 0.2 would cover it. Special 14 drops a
    // quarter larger than the near distance: length 5 gives 1.25 against 0.05, and the offset 0.1
    // is missed. The longest length taken is 1.1 x 12 = 13.2.
    const Case cases[] = {
        {5, 0, 0.2, 0, 1, "touching"},
        {5, 0.1, 0.2, 0, 1, "near distance below a quarter"},
        {5, 0.1, 0.05, 0, 1, "a quarter of the length"},
        {5, 0.1, 0.05, 14, 0, "special 14: a quarter above the near distance is not tried"},
        {5, 0.1, 0.2, 14, 1, "special 14 still tries the near distance"},
        {2, 0.4, 0.2, 0, 1, "a quarter (0.5) reaches"},
        {2, 0.4, 0.2, 14, 0, "special 14: the near distance is too small, a quarter not tried"},
        {0.6, 0.1, 0.2, 0, 1, "a quarter (0.15) reaches, the near distance is not below it"},
        {0.6, 0.18, 0.2, 0, 0, "the near distance would reach but is not below a quarter"},
        {0.6, 0.1, 0.2, 14, 1, "special 14: a quarter within the near distance is tried"},
        {20, 0, 0.2, 0, 0, "longer than 1.1 x the longest notch"},
        {0.4, 0, 0.2, 0, 0, "shorter than the shortest notch"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_near_dist = c.near;
        theEngine.m_special_mode = c.special;
        put(rect(0, 0, 100, 100), 2, 1);
        put(line(50, c.off, 50, c.off + c.len), 2, 2);
        int end = -1;
        EXPECT_EQ(i_notch(1, 0, &end), c.expected) << c.why;
        if (c.expected) {
            EXPECT_EQ(end, 0) << c.why;
        }
    }
}

TEST_F(NotchRecognition, INotchPensEndsAndTheOutlineReported) {
    struct Case {
        int pen, include_sp1, expected;
    };
    const Case cases[] = {{2, 0, 1}, {1, 1, 1}, {1, 0, 0}, {0, 1, 0}};
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_notch_include_sp1 = c.include_sp1;
        put(rect(0, 0, 100, 100), 2, 1);
        put(line(50, 0, 50, 5), c.pen, 2);
        EXPECT_EQ(i_notch(1, 0), c.expected) << c.pen << ' ' << c.include_sp1;
    }
    // Drawn inwards from the inside: end 1 is the outline end.
    theEngine.new_document(nullptr);
    put(rect(0, 0, 100, 100), 2, 1);
    put(line(30, 5, 30, 0), 2, 2);
    int end = -1, op = -1, ol = -1, v = -1;
    double s = -1;
    ASSERT_EQ(i_notch(1, 0, &end, &op, &ol, &v, &s), 1);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(op, 0);
    EXPECT_EQ(ol, 0);
    EXPECT_EQ(v, 0);
    EXPECT_NEAR(s, 30, 1e-9);
}

TEST_F(NotchRecognition, INotchCornerLimits) {
    // The outline turns by turn degrees at (50, 0); the notch runs in from that vertex.
    struct Case {
        double turn;
        int special, expected;
    };
    const Case cases[] = {{30, 0, 1}, {60, 0, 1}, {80, 0, 0}, {30, 14, 1}, {60, 14, 0}};
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_special_mode = c.special;
        // The first side runs along the x axis, so the next point is placed 60 away at the turn
        // angle itself; for 60 degrees that is about (80, 51.96). The table brackets the limit
        // between 60 and 80 degrees, and for special 14 between 30 and 60.
        double cx = 50 + 60 * std::cos(c.turn * kDeg), cy = 60 * std::sin(c.turn * kDeg);
        put({{0, 0}, {50, 0}, {cx, cy}, {0, 80}, {0, 0}}, 2, 1);
        put(line(50, 0, 48, 3), 2, 2);
        int v = -1;
        double s = -1;
        EXPECT_EQ(i_notch(1, 0, nullptr, nullptr, nullptr, &v, &s), c.expected) << c.turn << ' ' << c.special;
        if (c.expected) {
            EXPECT_EQ(v, 1);
        }
    }
}

TEST_F(NotchRecognition, INotchSegmentAngleLimits) {
    struct Case {
        double angle;
        int special, expected;
    };
    // The angle is measured against the bottom side, and shallow ones are refused from either
    // direction: 20 and 160 fail, 35 and 145 pass. Special 14 narrows the range, so 35 and 125
    // fail there while 65 still passes.
    const Case cases[] = {{20, 0, 0}, {35, 0, 1}, {90, 0, 1}, {145, 0, 1}, {160, 0, 0},
                          {35, 14, 0}, {65, 14, 1}, {90, 14, 1}, {125, 14, 0}};
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_special_mode = c.special;
        put(rect(0, 0, 100, 100), 2, 1);
        put(line(50, 0, 50 + 5 * std::cos(c.angle * kDeg), 5 * std::sin(c.angle * kDeg)), 2, 2);
        EXPECT_EQ(i_notch(1, 0), c.expected) << c.angle << ' ' << c.special;
    }
}

TEST_F(NotchRecognition, TNotchBarWithinAFifthOfTheStemAndAnOutlineThreeTimesAsLarge) {
    struct Case {
        double stem, side;
        int expected;
        const char* why;
    };
    // The bar lies 0.5 beyond the stem's end, and a fifth of the stem has to cover that: 3 gives
    // 0.6, 2 only 0.4. The outline is measured against three stems, 9 for a stem of 3, so a side
    // of 8 is too small and 10 is enough.
    const Case cases[] = {
        {3, 100, 1, "bar middle 0.5 from the inner end, within 0.6"},
        {2, 100, 0, "0.5 beyond 0.4"},
        {3, 8, 0, "outline smaller than three stems"},
        {3, 10, 1, "outline of three stems and more"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put(rect(0, 0, c.side, c.side), 2, 1);
        double x = c.side / 2;
        put(line(x, 0, x, c.stem), 2, 2);
        put(line(x - 1, c.stem + 0.5, x + 1, c.stem + 0.5), 2, 3);
        int inner = -1, bp = -1, bl = -1, op = -1;
        EXPECT_EQ(theEngine.is_t_notch(1, 0, &inner, &bp, &bl, &op, nullptr, nullptr, nullptr), c.expected) << c.why;
        if (!c.expected) continue;
        EXPECT_EQ(inner, 0) << c.why;  // point 1 is the end at the bar
        EXPECT_EQ(bp, 2);
        EXPECT_EQ(bl, 0);
        EXPECT_EQ(op, 0);
    }
}

TEST_F(NotchRecognition, TNotchWantsTheStemsPenAndACrossingBar) {
    put(rect(0, 0, 100, 100), 2, 1);
    put(line(50, 0, 50, 3), 2, 2);
    put(line(49, 3.5, 51, 3.5), 3, 3);      // another pen
    put(line(49.5, 3, 50.5, 4.2), 2, 4);    // about 50 degrees to the stem
    int inner = -1, bp = -1, bl = -1;
    EXPECT_EQ(theEngine.is_t_notch(1, 0, &inner, &bp, &bl, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(NotchRecognition, VNotchMouthOffTheOutline) {
    struct Case {
        double off, tip;
        int special;
        int expected;
        const char* why;
    };
    // Either of two reaches will do. Three near distances of 0.2 make 0.6, which covers 0.5 but
    // not 0.7. For 0.7 the depth decides: 5 - 0.7 = 4.3 gives about 1.43 and passes, 2.5 - 0.7 =
    // 1.8 gives 0.6 and fails.
    const Case cases[] = {
        {0.5, 5, 0, 1, "0.5 off: three near distances"},
        {0.7, 5, 0, 1, "0.7 off: a third of the depth 4.3"},
        {0.7, 2.5, 0, 0, "0.7 off: a third of the depth 1.8 falls short"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put(rect(0, 0, 100, 100), 2, 1);
        put({{48, c.off}, {50, c.tip}, {52, c.off}}, 2, 2);
        int op = -1, v = -1;
        double s = -1;
        EXPECT_EQ(theEngine.is_v_notch(1, 0, &op, nullptr, &v, &s), c.expected) << c.why;
        if (!c.expected) continue;
        EXPECT_EQ(op, 0);
        EXPECT_EQ(v, 0);
        EXPECT_NEAR(s, 50, 1e-3);
    }
}

TEST_F(NotchRecognition, VNotchOnAnOutlineSmallerThanThreeDepthsIsRefused) {
    struct Case {
        double side;
        int expected;
    };
    // Three depths of 4.5 make 13.5, so a side of 13 is refused and 14 accepted.
    for (const Case& c : {Case{13, 0}, Case{14, 1}}) {
        theEngine.new_document(nullptr);
        put(rect(0, 0, c.side, c.side), 2, 1);
        double x = c.side / 2;
        put({{x - 2, 0}, {x, 4.5}, {x + 2, 0}}, 2, 2);  // depth 4.5
        EXPECT_EQ(theEngine.is_v_notch(1, 0, nullptr, nullptr, nullptr, nullptr), c.expected) << c.side;
    }
}

TEST_F(NotchRecognition, OutlineFirstPieceOffersOnlyItsPolylineZero) {
    // A hole (polyline 1) with an I notch and a V notch on its bottom edge, pointing into it.
    for (int outer_first : {0, 1}) {
        theEngine.new_document(nullptr);
        Cpiece& p = put_piece({rect(0, 0, 100, 100), rect(40, 40, 60, 60)}, {2, 2}, 1);
        // The notches touch the hole, polyline 1, and are 40 away from the outer square. With
        // outer_first set the hole is not offered as an outline, so both are refused; without it
        // they are found there.
        p.outer_first = outer_first;
        put(line(50, 40, 50, 45), 2, 3);
        put({{43, 40}, {45, 44}, {47, 40}}, 2, 4);
        int op = -1, ol = -1;
        EXPECT_EQ(i_notch(1, 0, nullptr, &op, &ol), outer_first ? 0 : 1) << outer_first;
        if (!outer_first) {
            EXPECT_EQ(ol, 1);
        }
        EXPECT_EQ(theEngine.is_v_notch(2, 0, nullptr, &ol, nullptr, nullptr), outer_first ? 0 : 1) << outer_first;
    }
}

TEST_F(NotchRecognition, CoordinatesThatAreNoNumbersMakeNoNotchAndNoOutline) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The bad value is tried in three places: in a vertex of an outline whose notches are good, in
    // notches on a good outline, and in the point handed to the finders.
    for (double bad : {nan, inf}) {
        theEngine.new_document(nullptr);
        put({{0, 0}, {100, 0}, {100, 100}, {bad, 100}, {0, 0}}, 2, 1);  // outline with a bad vertex
        put(line(50, 0, 50, 5), 2, 2);
        put({{48, 0.1}, {50, 5}, {52, 0.1}}, 2, 3);
        put(rect(200, 0, 300, 100), 2, 4);
        put(line(250, 0, bad, 5), 2, 5);                  // bad notch on a good outline
        put({{248, 0}, {250, bad}, {252, 0}}, 2, 6);
        // The state is kept as text, because a NaN coordinate compared as a number would differ
        // even from itself.
        const std::string before = document_json(theEngine);
        EXPECT_EQ(i_notch(1, 0), 0);
        EXPECT_EQ(theEngine.is_v_notch(2, 0, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(i_notch(4, 0), 0);
        EXPECT_EQ(theEngine.is_v_notch(5, 0, nullptr, nullptr, nullptr, nullptr), 0);
        int inner, bp, bl;
        EXPECT_EQ(theEngine.is_t_notch(4, 0, &inner, &bp, &bl, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(theEngine.find_closed_at(bad, 0, 1, 0, -1, -1, nullptr, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(theEngine.find_outline_at(250, 0, bad, 5, 1, 2, -1, -1, nullptr, nullptr, nullptr, nullptr), 0);
        theEngine.select_i_notches();
        theEngine.select_v_notches();
        theEngine.select_t_notches();
        EXPECT_EQ(selected_tags(), Tags{});
        EXPECT_EQ(document_json(theEngine), before);
    }
}

class NotchSelection : public NotchRecognition {
protected:
    // An outline with an I notch, a T (stem and bar), a V, and a loose short line.
    void SetUp() override {
        NotchRecognition::SetUp();
        put(rect(0, 0, 100, 100), 2, 1);
        put(line(20, 0, 20, 5), 2, 2);
        put(line(50, 100, 50, 97), 2, 3);
        put(line(49, 96.5, 51, 96.5), 2, 4);
        put({{78, 0.2}, {80, 5}, {82, 0.2}}, 2, 5);
        put(line(40, 50, 45, 50), 2, 6);
    }
};

TEST_F(NotchSelection, EachKindSelectsItsNotches) {
    theEngine.select_i_notches();
    // The T's stem also passes the I test; its bar lies inside.
    EXPECT_EQ(selected_tags(), (Tags{2, 3}));
    theEngine.clear_selection();
    theEngine.select_t_notches();
    EXPECT_EQ(selected_tags(), (Tags{3, 4}));
    // A T marks its stem and bar without marking their pieces, whereas a V marks its piece as
    // well. Tags count from 1 here and pieces from 0, so the V with tag 5 is in piece 4.
    EXPECT_EQ(selected_pieces(), Tags{});
    theEngine.clear_selection();
    theEngine.select_v_notches();
    EXPECT_EQ(selected_tags(), (Tags{5}));
    EXPECT_EQ(selected_pieces(), (Tags{4}));
}

TEST_F(NotchSelection, RefinedTSelectionKeepsTheBarOfAKeptStem) {
    theEngine.select_all();
    // With refining on, everything starts selected and what belongs to no T drops out. The bar
    // stays on account of its stem, and the flag is back at 0 after one use.
    theEngine.m_refine_select = 1;
    theEngine.select_t_notches();
    EXPECT_EQ(selected_tags(), (Tags{3, 4}));
    EXPECT_EQ(theEngine.m_refine_select, 0);
}

}  // namespace
