// Notch conversions over the whole drawing: separate notches joined into their outlines as V
// notches, T and V notches turned into I notches, the catalogue codes with their extend switch,
// I notches broken off outline tails and heads (the tails' search of the drawing against a plain
// transcription of it), and joined I spikes slid along the outline.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine_fixture.h"
#include "geometry/arc.h"
#include "geometry/notch_window.h"
#include "seeded_drawing.h"
#include "tagged_groups.h"

using namespace tagged;

namespace {

// Builds small drawings in the shared engine, runs one notch conversion on them and compares
// points, pens and piece counts with hand-worked values. SetUp fixes the notch limits that those
// values depend on; the tests then put outlines and notches and call either a conversion directly
// or notch_operation with a code. conversion_points and expect_conversion read the result back.
// The breaking of tails is also checked on random drawings, where plain_break_i_tail and the
// engine start from the same drawing and have to end with the same document.
class NotchConversion : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Cengine& e = theEngine;
        e.m_notch_max_len = 12;
        e.m_notch_min_len = 0.5;
        e.m_notch_max_angle = 155;
        e.m_notch_min_angle = 10;
        e.m_i_notch_sp = 2;
        e.m_i_notch_extend = 0;
        e.m_i_notch_extend_len = 15;
        e.m_notch_no_outer = 0;
        e.m_notch_include_sp1 = 1;
        e.m_i_to_v_width = 8, e.m_i_to_v_height = 4;
        e.m_t_to_v_width = 8, e.m_t_to_v_height = 4;
        e.m_i_notch_angle_err = 20;
        e.m_overcut_dist = -3.5;
        e.m_special_mode = 0;
        e.m_tool_type1 = e.m_tool_type2 = 0;
    }
    // theEngine is global state, so the switches and the width that tests here alter are put back
    // before the base class tears down.
    void TearDown() override {
        theEngine.m_special_mode = 0;
        theEngine.m_i_notch_extend = 0;
        theEngine.m_notch_no_outer = 0;
        theEngine.m_i_to_v_width = 8;
        EngineTest::TearDown();
    }
};

Pts conversion_points(int piece, int pline) {
    Pts out;
    for (const Cpt& p : theEngine.m_pieces[piece]->at(pline).points) out.push_back(Cpt(p.x, p.y));
    return out;
}

// The sizes have to agree before the loop, which indexes got by the length of want. A failed
// ASSERT leaves just this helper, so the calling test carries on with its next statement.
void expect_conversion(const Pts& got, const Pts& want, const char* why) {
    ASSERT_EQ(got.size(), want.size()) << why;
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_NEAR(got[k].x, want[k].x, 1e-9) << why << ", point " << k;
        EXPECT_NEAR(got[k].y, want[k].y, 1e-9) << why << ", point " << k;
    }
}

// A square outline with an extra vertex at (50, 0) on its bottom side, anticlockwise.
Pts square_with_mid() { return {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}; }

TEST_F(NotchConversion, IToVPlacesTheMouthByTheNearDistance) {
    struct Case {
        Pts outline;
        double notch_x, width;
        Pts want;
        const char* why;
    };
    // With a width of 8 the mouth reaches 4 to each side of its centre. At 50.15 the centre snaps
    // to the vertex at 50, giving 46 and 54, while the tip keeps x = 50.15. At 50.3 the vertex is
    // beyond the near distance of 0.2, so the mouth runs from 46.3 to 54.3. In the third case the
    // exit would be at 54, but the corner at 53 holds it, and that point appears twice.
    const Case cases[] = {
        {square_with_mid(), 50.15, 8,
         {{0, 0}, {46, 0}, {50.15, 4}, {54, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
         "0.15 from a vertex: the V is centred on it"},
        {square_with_mid(), 50.3, 8,
         {{0, 0}, {46.3, 0}, {50.3, 4}, {54.3, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
         "0.3 from a vertex: a new vertex, the old one cleared from the mouth"},
        {{{0, 0}, {53, 0}, {83, 30}, {83, 100}, {0, 100}, {0, 0}}, 50, 8,
         {{0, 0}, {46, 0}, {50, 4}, {53, 0}, {53, 0}, {83, 30}, {83, 100}, {0, 100}, {0, 0}},
         "a 45-degree corner 3 mm away stays; the mouth stops on it"},
        {{{0, 0}, {50, 0}, {50.4, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 50.3, 0.3,
         {{0, 0}, {50, 0}, {50.15, 0}, {50.3, 4}, {50.4, 0}, {50.4, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
         "width 0.3: half of it within the near distance, no outline point removed"},
        {{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, 0.1, 8,
         {{0, 4}, {0.1, 4}, {4, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 4}},
         "at the closing point: entry written into the first and last points"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_i_to_v_width = c.width;
        put(c.outline, 3, 1);
        put(line(c.notch_x, 0, c.notch_x, 5), 2, 2);
        EXPECT_EQ(theEngine.notch_i_to_v(), 0);
        ASSERT_EQ(theEngine.piece_count(), 1) << c.why << ": the notch and its emptied piece go";
        ASSERT_EQ(theEngine.m_pieces[0]->count(), 1) << c.why;
        // In the last case the mouth wraps round the corner: it reaches 4 up the left side and 4
        // along the bottom. The entry (0, 4) has to replace both the first and the last point, or
        // the outline would no longer close.
        expect_conversion(conversion_points(0, 0), c.want, c.why);
    }
}

TEST_F(NotchConversion, SlantedSlitTurnsTheTipAboutTheEntry) {
    struct Case {
        int special;
        double tip_x, tip_y;
        const char* why;
    };
    // r is each component of a length of 4 at 45 degrees, about 2.828. The tip starts at (0.005,
    // 4) from the entry; turned clockwise by 45 degrees, that offset becomes r plus and r minus
    // 0.005 over the root of 2, the second case's coordinates once 49.995 is added to x.
    const double r = 4 / std::sqrt(2.0);
    const Case cases[] = {
        {0, 50, 4, "no slanted slit: the tip stays on the notch"},
        {17, 49.995 + r + 0.005 / std::sqrt(2.0), r - 0.005 / std::sqrt(2.0), "slanted slit: turned 45 degrees"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_special_mode = c.special;
        theEngine.m_i_to_v_width = 0.01;
        put(rect(0, 0, 100, 100), 3, 1);
        put(line(50, 0, 50, 5), 2, 2);
        theEngine.notch_i_to_v();
        Pts o = conversion_points(0, 0);
        ASSERT_EQ(o.size(), 8u) << c.why;
        EXPECT_NEAR(o[1].x, 49.995, 1e-9) << c.why;
        EXPECT_NEAR(o[3].x, 50.005, 1e-9) << c.why;
        EXPECT_NEAR(o[2].x, c.tip_x, 1e-9) << c.why;
        EXPECT_NEAR(o[2].y, c.tip_y, 1e-9) << c.why;
        EXPECT_NEAR(std::hypot(o[2].x - o[1].x, o[2].y - o[1].y), std::hypot(0.005, 4), 1e-9) << c.why;
    }
}

TEST_F(NotchConversion, IToVLeavesOtherShortLinesAndSpecial14TakesTheirPen) {
    put_piece({rect(0, 0, 100, 100), line(50, 0, 50, 5), line(20, 50, 25, 50)}, {3, 2, 2}, 1);
    theEngine.notch_i_to_v();
    ASSERT_EQ(theEngine.m_pieces[0]->count(), 2);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 8);
    EXPECT_EQ(theEngine.m_pieces[0]->at(1).sp, 2) << "a loose short line keeps its pen";

    theEngine.new_document(nullptr);
    theEngine.m_special_mode = 14;
    put_piece({rect(0, 0, 100, 100), line(20, 50, 25, 50), line(60, 50, 80, 50)}, {3, 2, 2}, 1);
    theEngine.notch_i_to_v();
    EXPECT_EQ(theEngine.m_pieces[0]->at(1).sp, 0) << "special 14: a short line that is no notch";
    EXPECT_EQ(theEngine.m_pieces[0]->at(2).sp, 2) << "longer than the notch window";
}

TEST_F(NotchConversion, TToVDeletesBarAndStemAndTheirEmptiedPieces) {
    struct Case {
        std::vector<Pts> first, second;
        const char* why;
    };
    // Bar and stem come in different orders because removing a piece moves the later ones down by
    // an index. With the bar in piece 1 and the stem in piece 2, taking out the bar's piece first
    // leaves the stem in piece 1, so an index noted earlier would be stale.
    const Case cases[] = {
        {{line(48, 5, 52, 5)}, {line(50, 0, 50, 5)}, "bar in a piece of its own before the stem's"},
        {{line(50, 0, 50, 5)}, {line(48, 5, 52, 5)}, "bar in a piece of its own after the stem's"},
        {{line(48, 5, 52, 5), line(50, 0, 50, 5)}, {line(10, 50, 30, 50)}, "bar before the stem in one piece"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        put(rect(0, 0, 100, 100), 3, 1);
        put_piece(c.first, {2}, 10);
        put_piece(c.second, {2}, 20);
        // A value other than 0 is planted so that the last check can tell a page count that was
        // reset from one that was not touched.
        theEngine.m_page_count = 3;
        theEngine.notch_t_to_v();
        std::vector<int> left;
        for (const auto& p : theEngine.m_pieces)
            for (const auto& pl : p->plines) left.push_back(pl->tag);
        std::vector<int> want = {1};
        if (c.second.size() == 1 && c.first.size() == 2) want.push_back(20);
        EXPECT_EQ(left, want) << c.why;
        expect_conversion(conversion_points(0, 0),
                          {{0, 0}, {46, 0}, {50, 4}, {54, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, c.why);
        EXPECT_EQ(theEngine.m_page_count, 0) << c.why;
    }
}

TEST_F(NotchConversion, VToVJoinsTheSeparateV) {
    put(rect(0, 0, 100, 100), 3, 1);
    // The mouth here is 6 wide while the width settings are 8, so 47 and 53 in the result show
    // that the V's own points are joined in, not a V of the set size.
    put({{47, 0}, {50, 4}, {53, 0}}, 2, 2);
    EXPECT_EQ(theEngine.notch_v_to_v(), 0);
    ASSERT_EQ(theEngine.piece_count(), 1);
    expect_conversion(conversion_points(0, 0),
                      {{0, 0}, {47, 0}, {50, 4}, {53, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}},
                      "mouth and tip of the separate V");
}

TEST_F(NotchConversion, TToIOnLooseStemAndBar) {
    struct Case {
        int code, no_outer;
        Pts want_stem;
        const char* why;
    };
    const Case cases[] = {
        {1029, 0, {{10, 10}, {10, 15}}, "the outline is looked for: none, nothing changes"},
        {1029, 1, {{10, 15}, {10, 10}}, "no outer: the stem runs from the bar, in the notch pen"},
        {1030, 1, {{10, 25}, {10, 10}}, "extended to the I notch length"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_notch_no_outer = c.no_outer;
        put(line(10, 10, 10, 15), 4, 1);
        put(line(8, 15, 12, 15), 4, 2);
        EXPECT_EQ(theEngine.notch_operation(c.code), 0);
        expect_conversion(conversion_points(0, 0), c.want_stem, c.why);
        EXPECT_EQ(theEngine.piece_count(), c.no_outer ? 1 : 2) << c.why;
        EXPECT_EQ(theEngine.m_pieces[0]->at(0).sp, c.no_outer ? 2 : 4) << c.why;
    }
}

TEST_F(NotchConversion, TToIWithTheOutlineKeepsTheBarOfOtherPens) {
    put(rect(0, 0, 100, 100), 3, 1);
    put_piece({line(50, 0, 50, 5), line(48, 5, 52, 5)}, {4, 5}, 2);
    put_piece({line(70, 0, 70, 5), line(68, 5, 72, 5)}, {4, 4}, 4);
    theEngine.notch_t_to_i(0);
    ASSERT_EQ(theEngine.piece_count(), 3);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 2) << "the bar of another pen is no bar";
    ASSERT_EQ(theEngine.m_pieces[2]->count(), 1);
    expect_conversion(conversion_points(2, 0), {{70, 5}, {70, 0}}, "tip to outline");
    EXPECT_EQ(theEngine.m_pieces[2]->at(0).sp, 2);
}

TEST_F(NotchConversion, ExtendSwitchLeftOnBy1026AndResetBy1025) {
    struct Step {
        int code, extend;
        double tip_y;
    };
    // The order of the steps matters, since nothing in the loop puts the switch back: 1031 finds
    // it at 1 from 1026, and 1025 then clears it. With the switch on, the tip lies 15 from the
    // mouth, the extended length; without it, at the V's own depth of 4. A tip_y of -1 skips the
    // check of the points.
    const Step steps[] = {{1026, 1, 15}, {1031, 1, -1}, {1025, 0, 4}};
    for (const Step& s : steps) {
        theEngine.new_document(nullptr);
        put(rect(0, 0, 100, 100), 3, 1);
        put({{45, 0}, {50, 4}, {55, 0}}, 3, 2);
        EXPECT_EQ(theEngine.notch_operation(s.code), 0);
        EXPECT_EQ(theEngine.m_i_notch_extend, s.extend) << s.code;
        if (s.tip_y < 0) continue;  // an operation without the switch leaves it as it was
        ASSERT_EQ(theEngine.piece_count(), 2) << s.code;
        expect_conversion(conversion_points(1, 0), {{50, s.tip_y}, {50, 0}}, "tip to the mouth midpoint");
        EXPECT_EQ(theEngine.m_pieces[1]->at(0).sp, 2);
    }
    EXPECT_EQ(theEngine.notch_operation(1000), 1);
}

TEST_F(NotchConversion, VToIWithoutOuterTakesLooseVs) {
    theEngine.m_notch_no_outer = 1;
    put({{45, 0}, {50, 4}, {55, 0}}, 3, 1);
    EXPECT_EQ(theEngine.notch_operation(1025), 0);
    expect_conversion(conversion_points(0, 0), {{50, 4}, {50, 0}}, "no outline needed");

    theEngine.new_document(nullptr);
    theEngine.m_notch_no_outer = 0;
    put({{45, 0}, {50, 4}, {55, 0}}, 3, 1);
    theEngine.notch_operation(1025);
    EXPECT_EQ(theEngine.m_pieces[0]->at(0).count(), 3) << "a loose V without an outline stays";
}

// An open outline whose last segment, 5 mm long, turns by `turn` degrees at (100, 50).
Pts tail_outline(double turn) {
    // The leg before the corner points straight up, at 90 degrees, so the turn is added to that.
    // For 85 the last leg heads at 175 degrees and ends near (95.02, 50.44).
    const double a = (90 + turn) * 3.14159265358979323846 / 180;
    return {{0, 0}, {100, 0}, {100, 50}, {100 + 5 * std::cos(a), 50 + 5 * std::sin(a)}};
}

TEST_F(NotchConversion, BreakITailAndHead) {
    struct Case {
        double turn, err;
        bool start_at_corner, broken;
        const char* why;
    };
    // An error of 20 accepts turns between 70 and 110 degrees, so 85 passes. An error of 70 is cut
    // to 50, which gives 40 to 140: 30 falls outside and 45 inside. Without the cut, 20 to 160
    // would have let the 30 in.
    const Case cases[] = {
        {85, 20, true, true, "85 degrees, another path starting at the corner"},
        {85, 20, false, false, "nothing starts at the corner"},
        {30, 70, true, false, "an error of 70 works as 50: 30 degrees is outside"},
        {45, 70, true, true, "45 degrees is inside 90 +- 50"},
        {-85, 20, true, true, "a right turn counts the same"},
    };
    for (const Case& c : cases) {
        theEngine.new_document(nullptr);
        theEngine.m_i_notch_angle_err = c.err;
        Pts o = tail_outline(c.turn);
        Cpiece& p = put(o, 3, 1, 1);
        p.at(0).selected = 1;
        if (c.start_at_corner) put(line(100.1, 50, 150, 50), 4, 2);
        EXPECT_EQ(theEngine.notch_operation(1091), 0);
        EXPECT_LE(theEngine.m_i_notch_angle_err, 50) << c.why;
        Cpiece& q = *theEngine.m_pieces[0];
        if (!c.broken) {
            EXPECT_EQ(q.count(), 1) << c.why;
            EXPECT_EQ(q.at(0).count(), 4) << c.why;
            continue;
        }
        ASSERT_EQ(q.count(), 2) << c.why;
        expect_conversion(conversion_points(0, 0), {o[0], o[1], o[2]}, c.why);
        Cpline& i = q.at(1);
        EXPECT_EQ(i.sp, 2) << c.why;
        EXPECT_EQ(i.selected, 1) << c.why;
        ASSERT_EQ(i.count(), 2) << c.why;
        EXPECT_NEAR(i.points[0].x, o[3].x, 1e-9) << c.why;
        EXPECT_NEAR(i.points[0].y, o[3].y, 1e-9) << c.why;
        EXPECT_NEAR(i.length(), 5 - 0.06, 1e-9) << c.why << ": short of the outline by 0.3 x near";
    }

    // The head: no other path needed.
    theEngine.new_document(nullptr);
    put({{5, 0}, {0, 0}, {0, 100}, {100, 100}}, 3, 1);
    theEngine.break_i_notch(1);
    ASSERT_EQ(theEngine.m_pieces[0]->count(), 2);
    expect_conversion(conversion_points(0, 0), {{0, 0}, {0, 100}, {100, 100}}, "head removed");
    expect_conversion(conversion_points(0, 1), {{5, 0}, {0.06, 0}}, "from the loose end to short of the corner");
}

TEST_F(NotchConversion, BreakPassesOverLowPensAndEmptyPieces) {
    // The empty piece takes index 0, so the tail is in piece 1. That tail turns by 90 degrees and
    // has a path starting at its corner, which leaves its pen as the reason for not breaking it.
    theEngine.m_pieces.push_back(std::make_unique<Cpiece>());
    put(tail_outline(90), 2, 1);
    put(line(100, 50, 150, 50), 4, 2);
    theEngine.break_i_notch(0);
    EXPECT_EQ(theEngine.m_pieces[1]->count(), 1);
    EXPECT_EQ(theEngine.m_pieces[1]->at(0).count(), 4) << "pen 2 is no outline";
}

// Cengine::break_i_notch(0) with the search written out: the drawing as it stands asked whole.
void plain_break_i_tail(Cengine& e) {
    e.set_paging_mode(0);
    // Pieces and polylines are walked from last to first, and the order shows in the result: a
    // line broken off starts at the old loose end, and from then on it can be the path that a
    // later corner meets. Lines added during the walk go behind the others, above j, so they are
    // not visited themselves.
    for (int i = e.piece_count() - 1; i >= 0; --i) {
        Cpiece& p = *e.m_pieces[i];
        if (p.plines.empty()) continue;
        // An error beyond 50 on either side becomes +50, so -70 does too. A value such as -20 is
        // kept and asks for an angle above 110 and below 70 at once, so nothing breaks.
        if (std::fabs(e.m_i_notch_angle_err) > 50) e.m_i_notch_angle_err = 50;
        // Merging comes before the corner is read, because it can change which point is last but
        // one. It is done piece by piece, so pieces with lower indexes are still unmerged when
        // this one searches the drawing.
        p.delete_near(0.03);
        const double err = e.m_i_notch_angle_err;
        for (int j = p.count() - 1; j >= 0; --j) {
            Cpline& pl = p.at(j);
            const int n = pl.count();
            if (pl.sp < 3 || n < 3 || !pl.all_finite()) continue;
            const double t = pl.corner_angle_abs_deg(n - 2);
            if (!notch::leg_in_window(notch::seg(pl, n - 2, n - 1), e.m_notch_min_len, e.m_notch_max_len) ||
                !(t > 90 - err && t < 90 + err))
                continue;
            const Cpt c = pl.points[n - 2];
            // The search covers the polyline's own first point too, and a distance equal to the
            // near distance counts. A NaN or negative near distance makes the comparison false
            // everywhere, so no corner is met.
            bool met = false;
            for (const auto& piece : e.m_pieces)
                for (const auto& q : piece->plines)
                    met = met || (q->count() > 0 && c.dist(q->points[0].x, q->points[0].y) <= e.m_near_dist);
            if (!met) continue;
            const Cpt loose = pl.points[n - 1];
            double x = c.x, y = c.y;
            extend_point(loose.x, loose.y, x, y, -0.3 * e.m_near_dist);
            Cpline cut = notch::line({loose, Cpt(x, y)}, e.m_i_notch_sp, pl.selected);
            pl.remove_points(n - 1, 1);
            p.add_pline(cut, 0);
        }
    }
}

// Tails turning square (or nearly, or not) with last legs in and out of the notch window, and
// lines starting about their corners: exactly on one, at 1e-170 from a corner at the origin
// (whose square underflows, so it measures 0), and a few units in the last place either side of
// the near distance along an axis or a diagonal. Tails also turn at another's loose end, where
// the notch line broken off that one starts if it went first; some start with a doubled point
// or hide their last leg behind one, which the merge before the walk takes away; empty polylines
// (the merge drops them) and ones holding NaN or infinity are among them.
Pieces tails_drawing(unsigned seed, int count, double near) {
    std::mt19937 rng(seed);
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const double r = std::isfinite(near) && near > 0 ? near : 0.2;
    std::vector<Cpt> corners, ends;
    auto about = [&](const Cpt& s) {
        if (pick(4) == 0) return s;
        const double a = pick(8) * kPi / 4, d = pick(3) == 0 ? real(0, 2 * r) : r;
        double x = s.x + d * std::cos(a), y = s.y + d * std::sin(a);
        for (int ulps = pick(7) - 3; ulps != 0; ulps += ulps > 0 ? -1 : 1) {
            x = std::nextafter(x, ulps > 0 ? inf : -inf);
            y = std::nextafter(y, ulps > 0 ? inf : -inf);
        }
        return Cpt(x, y);
    };
    std::vector<Cpline> lines;
    auto tail = [&](Cpt c) {
        Cpline pl;
        pl.sp = 2 + pick(3);
        pl.selected = pick(2);
        const double a = pick(4) == 0 ? real(0, 2 * kPi) : pick(4) * kPi / 2;
        const double turn = (pick(2) ? 1 : -1) * (pick(3) ? 90 : real(50, 130)) * kPi / 180;
        // 0.5 is the shortest notch and 13.2 is 1.1 times the longest, 12, so these two sit on the
        // limits; 0.4 and 14 lie just outside them.
        const double legs[] = {5, 0.5, 13.2, 0.4, 14, real(0.5, 13)};
        const double leg = legs[pick(6)];
        const Cpt b(c.x - 10 * std::cos(a), c.y - 10 * std::sin(a));
        const Cpt loose(c.x + leg * std::cos(a + turn), c.y + leg * std::sin(a + turn));
        pl.points = {{b.x + real(-8, 8), b.y + real(-8, 8)}, b, c, loose};
        // The extra points here and below are 0.01 and about 0.014 from their neighbours, under
        // the merge distance of 0.03. Left in place, the one at the end would make the last leg
        // 0.014 long, far under the shortest notch of 0.5.
        if (pick(6) == 0) pl.points.insert(pl.points.begin() + 1, Cpt(pl.points[0].x + 0.01, pl.points[0].y));
        if (pick(6) == 0) pl.points.push_back(Cpt(loose.x + 0.01, loose.y - 0.01));
        corners.push_back(c);
        ends.push_back(loose);
        lines.push_back(pl);
    };
    // One tail is fixed, not random: pen 3, a right-angled corner at the origin and a last leg of
    // 5, so the line starting 1e-170 away has a corner that qualifies by angle and length. ends is
    // corrected with it, since later tails pick their corners from there.
    tail({0, 0});
    lines.back().sp = 3;
    lines.back().points = {{-10, -8}, {-10, 0}, {0, 0}, {0, 5}};
    ends.back() = Cpt(0, 5);
    Cpline under;
    under.sp = 1;
    under.points = {{1e-170, -1e-170}, {5, 5}};
    lines.push_back(under);
    while (static_cast<int>(lines.size()) < count) {
        // Of the 20 values, 0 to 7 give a tail, with 0 to 2 placed about another tail's loose end;
        // 8 to 16 give a line starting about a corner, 17 an empty polyline, and 18 and 19 one
        // with coordinates that are no finite numbers.
        const int kind = pick(20);
        if (kind < 8) {
            tail(kind < 3 && !ends.empty() ? about(ends[pick(static_cast<int>(ends.size()))])
                                           : Cpt(std::round(real(0, 200)), std::round(real(0, 200))));
        } else if (kind < 17 && !corners.empty()) {
            Cpline pl;
            pl.sp = pick(5);
            const Cpt s = about(corners[pick(static_cast<int>(corners.size()))]);
            pl.points = {s, {s.x + real(-5, 5), s.y + real(-5, 5)}};
            if (pick(4) == 0) pl.points.insert(pl.points.begin() + 1, Cpt(s.x + 0.02, s.y));
            lines.push_back(pl);
        } else if (kind == 17) {
            lines.emplace_back();
        } else {
            Cpline pl;
            pl.sp = 3;
            const double odd = pick(2) ? nan : -inf;
            const Cpt c = corners[pick(static_cast<int>(corners.size()))];
            // The last point holds the odd value in either case, so such a polyline is never
            // broken itself. When its first point is put on a corner, though, that start is finite
            // and still counts as a meeting for the tail there.
            pl.points = {{odd, c.y}, {c.x + 10, c.y}, {c.x + 10, c.y + 5}, {c.x + 5, odd}};
            if (pick(2)) pl.points.front() = c;
            lines.push_back(pl);
        }
    }
    std::shuffle(lines.begin(), lines.end(), rng);
    return group_lines(lines, [&] { return pick(4) == 0 ? pick(6) : 0; });
}

// At each near distance the grid leaves the plain walk's drawing to the bit: pens, points and
// order of every polyline of every piece. Those of no size the grid can hold (NaN, below 0,
// infinite) are asked plainly, and checked the same.
TEST_F(NotchConversion, GridGivesThePlainWalksDrawingExactly) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double near : {0.2, 0.0, 1e-9, 3.0, 150.0, nan, -0.5, inf}) {
        for (unsigned seed : {1u, 2u, 3u}) {
            SCOPED_TRACE(testing::Message() << "near " << near << " seed " << seed);
            const Pieces drawing = tails_drawing(seed, 1500, near);
            theEngine.m_near_dist = near;
            load_copy(drawing);
            plain_break_i_tail(theEngine);
            const std::string plain = document_json(theEngine, true);
            const int plain_lines = theEngine.count_plines(0);
            load_copy(drawing);
            theEngine.m_near_dist = near;
            theEngine.break_i_notch(0);
            EXPECT_TRUE(document_json(theEngine, true) == plain);
            // The merge drops only the empty polylines; every other change is a break.
            int kept = 0;
            for (const auto& p : drawing)
                for (const auto& pl : p->plines) kept += pl->count() > 0;
            EXPECT_EQ(theEngine.count_plines(0), plain_lines);
            // Two runs that both broke nothing would also agree, so more than 50 breaks are
            // demanded wherever the near distance is a usable size.
            if (near >= 0 && std::isfinite(near)) {
                EXPECT_GT(plain_lines, kept + 50) << "tails broke";
            }
        }
    }
}

TEST_F(NotchConversion, MoveISlidesEveryJoinedSpike) {
    // The foot of the spike occurs twice, before and after its tip, and all three points shift
    // together by -3.5, from 50 to 46.5. The other points keep their places.
    const Pts spiked = {{0, 0}, {50, 0}, {50, 5}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    const Pts moved = {{0, 0}, {46.5, 0}, {46.5, 5}, {46.5, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
    put(spiked, 3, 1);
    put(spiked, 3, 2, 1);
    EXPECT_EQ(theEngine.notch_operation(1093), 0);
    expect_conversion(conversion_points(0, 0), moved, "first piece");
    expect_conversion(conversion_points(1, 0), moved, "second piece");

    theEngine.new_document(nullptr);
    put(spiked, 3, 1);
    put(spiked, 3, 2, 1);
    theEngine.move_i_notch(-3.5, 1);
    expect_conversion(conversion_points(0, 0), spiked, "not selected");
    expect_conversion(conversion_points(1, 0), moved, "selected");
}

TEST_F(NotchConversion, PartingStepsTurnPagingOff) {
    for (int code : {1027, 1032, 1034, 1035}) {
        theEngine.new_document(nullptr);
        // Both flags are raised anew for each code, so a 0 afterwards has to come from that code's
        // own step, even though the outline has nothing to convert.
        theEngine.m_paging_mode = 1;
        theEngine.m_send_lists_ready = 1;
        put(rect(0, 0, 100, 100), 3, 1);
        EXPECT_EQ(theEngine.notch_operation(code), 0);
        EXPECT_EQ(theEngine.m_paging_mode, 0) << code;
        EXPECT_EQ(theEngine.m_send_lists_ready, 0) << code;
        expect_conversion(conversion_points(0, 0), rect(0, 0, 100, 100), "a plain outline has no notch");
    }
}

}  // namespace
