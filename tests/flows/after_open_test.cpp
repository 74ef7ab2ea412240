// The after-open chain: which operations it calls, in which order and with which arguments,
// under each configuration; the mirror choices on a second run; the backup of the opened
// drawing and its restore.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_json.h"
#include "engine/engine.h"
#include "engine_fixture.h"
#include "flows/after_open.h"
#include "geometry/remark.h"
#include "platform/message.h"
#include "platform/status.h"
#include "platform/work.h"

namespace {

using Calls = std::vector<std::string>;

// Every switch, choice and remembered step the chain reads, off.
void chain_off(Cengine& e) {
    // The helper hands out the addresses of engine members, so writing through them changes
    // theEngine itself. The same list serves the tests that turn the whole chain on by writing 1
    // instead.
    for (int* s : after_open_switches(e)) *s = 0;
    // These hold a numbered choice rather than on or off, and 0 runs none of their steps. Plain
    // values such as m_near_dist, m_sort_weight and m_beams are left as they are, so a test that
    // changes one between cases has to set it again itself.
    for (int* choice : {&e.m_auto_rotate, &e.m_mark_mode, &e.m_industry_process, &e.m_text_center,
                        &e.m_auto_del_overlap, &e.m_sort_prior, &e.m_pen_offset_type})
        *choice = 0;
}

// The fixture points the engine's trace at a list of strings. The chain writes one entry for an
// operation, its name with the arguments in brackets, and the tests compare the whole list, so a
// changed argument, an extra step or a swapped pair all show up. Most tests add no pieces: the
// calls are traced whatever the drawing holds.
class AfterOpenTest : public EngineTest {
protected:
    // The engine holds a bare pointer to this list while a test runs, so the list has to stay in
    // place until TearDown takes the pointer back.
    Calls calls;

    // The base set-up runs first so that the values written here are the last word. They reappear
    // in the expected strings: 0.02 in del_mid_points(0.02), 0.2 in del_repeat_plines(0.2,0,0,0),
    // and 180 degrees as the 3.14159 radians of link_gaps_all.
    void SetUp() override {
        EngineTest::SetUp();
        chain_off(theEngine);
        theEngine.m_chord_tol = 0.02;
        theEngine.m_overlap_dist = 0.2;
        theEngine.m_merge_angle = 180;
        theEngine.m_after_open_trace = &calls;
    }
    // The pointer goes before the test object does: theEngine lives on into the next test, and a
    // chain run there would otherwise write into a destroyed list.
    void TearDown() override {
        theEngine.m_after_open_trace = nullptr;
        EngineTest::TearDown();
    }

    // Clearing first lets a test run the chain many times and compare each run by itself. The
    // result is a copy, so a list kept from a first run survives the second. The chain is expected
    // to return 0 even when a stop cuts it short, since the stop test goes through here too.
    Calls run_chain() {
        calls.clear();
        EXPECT_EQ(theEngine.after_open(0), 0);
        return calls;
    }

    // A 10 x 10 square at (x, y) as a piece of its own.
    static void add_square(double x, double y, int sp = 4) {
        Cpiece p;
        // The fifth point repeats the first, which is what makes the outline closed; the third
        // number of a point is its bulge, 0 for a straight side.
        Cpline pl = make_pline({{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}, {x, y, 0}}, sp);
        p.add_pline(pl, 1);
        theEngine.add_piece(p);
    }
};

// The clean-up that ends a chain that runs to its end, whatever the settings. A list without it
// means that the chain was stopped on the way.
const std::string kLast = "del_near_points(0.0003)";

TEST_F(AfterOpenTest, WithEverySwitchOffOnlyTheFinalNearPointCleanUpRuns) {
    add_square(10, 10);
    EXPECT_EQ(run_chain(), Calls{kLast});
}

TEST_F(AfterOpenTest, MidPointsAreDeletedTwiceAboveANearDistanceOf016) {
    struct Case {
        double near;
        int times;
    };
    // The limit is strict: 0.16 itself still gives one pass and 0.17 gives two. Tests that want a
    // short clean-up set m_near_dist to 0.1 for this reason.
    for (const Case c : {Case{0.2, 2}, Case{0.16, 1}, Case{0.1, 1}, Case{0.17, 2}}) {
        theEngine.m_smooth_del_mid = 1;
        theEngine.m_near_dist = c.near;
        // Round brackets choose the constructor that takes a count and a value, so two times gives
        // two equal entries.
        Calls want(c.times, "del_mid_points(0.02)");
        want.push_back(kLast);
        EXPECT_EQ(run_chain(), want) << "near distance " << c.near;
    }
}

// The second mid-point pass finds what the first's removals left removable; after a first that
// removed nothing it is counted and not run. Either way the drawing is that of two plain passes:
// paths close to straight, whose second pass removes more, beside outlines with nothing to remove.
TEST_F(AfterOpenTest, TheSecondMidPointPassLeavesWhatTwoPassesLeave) {
    struct Case {
        const char* name;
        int wavy;  // paths close to straight, beside the squares
        bool second_removes;
    };
    const Case cases[] = {{"nothing to remove", 0, false}, {"the second pass removes more", 40, true}};
    // With the switch on and a near distance of 0.2, above 0.16, the chain takes two mid-point
    // passes, the same number as the plain calls it is compared with.
    theEngine.m_smooth_del_mid = 1;
    theEngine.m_near_dist = 0.2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> off(-0.018, 0.018);
        // Builds the same drawing both times. Seeding the generator again is what makes the wavy
        // paths equal; without it the second drawing would get other offsets and the comparison
        // would mean nothing.
        auto load = [&] {
            rng.seed(5);
            theEngine.new_document(nullptr);
            for (int k = 0; k < 6; ++k) add_square(20.0 * k, 0);
            for (int k = 0; k < c.wavy; ++k) {
                Cpline pl;
                pl.sp = 1;
                // Thirty points 0.5 apart make a path 14.5 long. Their offsets stay within 0.018
                // of the row's line, under the tolerance of 0.02, so many of them can go. Rows lie
                // 1 apart from y = 30 up, clear of the squares, which end at y = 10.
                for (int i = 0; i < 30; ++i) pl.points.push_back(Cpt(0.5 * i, 30 + k + off(rng)));
                Cpiece p;
                p.add_pline(pl, 1);
                theEngine.add_piece(p);
            }
        };
        load();
        theEngine.del_mid_points(0.02);
        // The state between the two passes. Comparing it with the state after the second proves
        // that the case does what its name says: the wavy drawing must still change, the squares
        // must not.
        const std::string one = document_json(theEngine, true);
        theEngine.del_mid_points(0.02);
        EXPECT_EQ(document_json(theEngine, true) != one, c.second_removes);
        // The chain ends with this clean-up, so the plain passes need it too before the two
        // drawings can be compared.
        theEngine.del_near_points(0.0003);
        const std::string two = document_json(theEngine, true);
        load();
        // The trace lists two passes in both cases, so it cannot tell a pass that ran from one
        // that was only counted. The comparison of the drawings that follows is what checks the
        // result.
        EXPECT_EQ(run_chain(), (Calls{"del_mid_points(0.02)", "del_mid_points(0.02)", kLast}));
        EXPECT_EQ(document_json(theEngine, true), two);
    }
}

TEST_F(AfterOpenTest, BothMergesWithAnOverlapChoiceLinkFourTimes) {
    // The expected strings hold a near distance of 0.2, which is above 0.16, so each clean-up has
    // two mid-point passes.
    theEngine.m_auto_del_repeat = theEngine.m_auto_del_near = theEngine.m_smooth_del_mid = 1;
    theEngine.m_auto_merge_linked = theEngine.m_auto_merge_near = 1;
    theEngine.m_auto_make_piece = 1;
    theEngine.m_auto_del_overlap = 4;  // del overlap + colline + del overlap
    const Calls clean = {"del_repeat_plines(0.2,0,0,0)", "del_near_points(0.2)", "del_mid_points(0.02)",
                         "del_mid_points(0.02)"};
    // Linking goes in two widths, first 0.03 and then the near distance, with a full clean-up
    // before, between and after. The overlap group then links in both widths again, because
    // removing overlaps and merging collinear lines changes which ends meet, and pieces are made
    // once before that group and once after it.
    Calls want = clean;
    want.push_back("link_gaps_all(0.03,3.14159,0,0)");
    want.insert(want.end(), clean.begin(), clean.end());
    want.push_back("link_gaps_all(0.2,3.14159,0,0)");
    want.insert(want.end(), clean.begin(), clean.end());
    for (const char* c : {"make_piece()", "del_repeat_plines(0.2,0,0,0)", "del_overlap(0.2,0)",
                          "merge_collinear(0.2,0)", "del_overlap(0.2,0)", "link_gaps_all(0.03,3.14159,0,0)",
                          "link_gaps_all(0.2,3.14159,0,0)", "make_piece()", kLast.c_str()})
        want.push_back(c);
    EXPECT_EQ(run_chain(), want);
}

TEST_F(AfterOpenTest, OverlapChoicesOrderTheirRemovalAndCollinearMerges) {
    theEngine.m_auto_del_repeat = 1;
    // 90 degrees come out as 1.5708 radians in the link call; the minus sign leaves no trace
    // there.
    theEngine.m_merge_angle = -90;  // the merge angle counts by its magnitude
    theEngine.m_auto_merge_linked = 1;
    const std::string repeat = "del_repeat_plines(0.2,0,0,0)", link = "link_gaps_all(0.03,1.5708,0,0)";
    struct Case {
        int choice;
        Calls middle;
    };
    // Choices 0 and 5 add nothing, so a number outside the list acts like no choice. The others
    // begin with another removal of repeats and end with another link; what differs is whether the
    // collinear merge comes before or after the overlap removal.
    const Case cases[] = {
        {0, {}},
        {1, {repeat, "del_overlap(0.2,0)", link}},
        {2, {repeat, "merge_collinear(0.2,0)", "del_overlap(0.2,0)", link}},
        {3, {repeat, "del_overlap(0.2,0)", "merge_collinear(0.2,0)", link}},
        {5, {}},
    };
    for (const Case& c : cases) {
        theEngine.m_auto_del_overlap = c.choice;
        // Only the removal of repeats is on, so a clean-up is that single call, run before and
        // after the one link at 0.03. The near merge is off and its wider link is missing.
        Calls want = {repeat, link, repeat};
        want.insert(want.end(), c.middle.begin(), c.middle.end());
        want.push_back(kLast);
        EXPECT_EQ(run_chain(), want) << "overlap choice " << c.choice;
    }
}

TEST_F(AfterOpenTest, AnticlockwiseWinsOverClockwiseAndSwitchesItOff) {
    theEngine.m_auto_anticlockwise = theEngine.m_auto_clockwise = 1;
    // To make all lines run anticlockwise the chain selects those that run clockwise and reverses
    // them, so the selection names the opposite of the wanted direction.
    EXPECT_EQ(run_chain(), (Calls{"clear_selection()", "select_clockwise(0)", "reverse_selected()", kLast}));
    EXPECT_EQ(theEngine.m_auto_clockwise, 0);
    EXPECT_EQ(theEngine.m_auto_anticlockwise, 1);

    // The first run wrote 0 into the clockwise setting, so it has to be turned on again before it
    // can be tested alone.
    theEngine.m_auto_anticlockwise = 0;
    theEngine.m_auto_clockwise = 1;
    EXPECT_EQ(run_chain(), (Calls{"clear_selection()", "select_anticlockwise(0)", "reverse_selected()", kLast}));
}

TEST_F(AfterOpenTest, SortChoicesAndTheNearPriorThatFollows) {
    theEngine.m_sort_weight = 6;
    theEngine.m_zone_gap = 40;
    theEngine.m_near_prior_start = 2;
    const std::string near = "sort_pieces_near(2,6,1,1)";
    // The sort type is put together from the settings. Choice 1 gives 10 * tie + point, so point 2
    // and tie 1 make 12; choice 4 adds 200 to that, so 2 and 2 make 222. Choice 2 gives 50 + point
    // and leaves the tie out: 1 and 1 make 51. Zone sorts pass the choice less 5 and then the
    // point, so choice 9 with point 2 gives 4 and 2.
    struct Case {
        int choice, point, tie;
        std::string sort;
        bool near_after;
    };
    const Case cases[] = {
        {0, 1, 0, "", true},
        {1, 1, 0, "sort_pieces_directional(1,6,1)", true},
        {1, 2, 1, "sort_pieces_directional(12,6,1)", true},
        {2, 1, 1, "sort_pieces_directional(51,6,1)", true},
        {3, 0, 0, "sort_pieces_directional(100,6,1)", true},
        {4, 1, 0, "sort_pieces_directional(201,6,1)", false},
        {4, 1, 1, "sort_pieces_directional(211,6,1)", false},
        {4, 2, 2, "sort_pieces_directional(222,6,1)", false},
        {5, 0, 0, "sort_pieces_directional(150,6,1)", true},
        {6, 1, 0, "sort_pieces_zones(1,40,1)", false},
        {9, 2, 0, "sort_pieces_zones(4,40,2)", false},
    };
    for (const Case& c : cases) {
        // Turned on again for each case, because a run with choice 4, 6 or 9 leaves it at 0 and
        // the case after it would lose its near sort.
        theEngine.m_auto_near_prior = 1;
        theEngine.m_sort_prior = c.choice;
        theEngine.m_near_prior_judge = c.point;
        theEngine.m_near_prior_consider = c.tie;
        Calls want;
        if (!c.sort.empty()) want.push_back(c.sort);
        if (c.near_after) want.push_back(near);
        want.push_back(kLast);
        EXPECT_EQ(run_chain(), want) << "sort choice " << c.choice;
        // A zero-prior or zone sort turns the near prior off for good.
        EXPECT_EQ(theEngine.m_auto_near_prior, c.near_after ? 1 : 0) << "sort choice " << c.choice;
    }
}

TEST_F(AfterOpenTest, MeanSmoothingRunsOneToFivePasses) {
    theEngine.m_auto_mean_smooth = 1;
    theEngine.m_smooth_del_mid = 1;
    theEngine.m_min_smooth_error = 0.01;
    theEngine.m_near_dist = 0.1;  // one mid-point deletion in the clean-up
    // The number of passes is held between 1 and 5: 9 becomes 5, 0 and -3 become 1, and 3 stays.
    for (const auto& [passes, runs] : {std::pair{9, 5}, std::pair{0, 1}, std::pair{-3, 1}, std::pair{3, 3}}) {
        theEngine.m_smooth_passes = passes;
        Calls want = {"del_mid_points(0.02)"};
        want.insert(want.end(), runs, "smooth(0,0)");
        // Smoothing is followed by a second, finer mid-point deletion, at 0.005 where
        // m_min_smooth_error is 0.01, against 0.02 in the clean-up.
        want.push_back("del_mid_points(0.005)");
        want.push_back(kLast);
        EXPECT_EQ(run_chain(), want) << passes << " passes";
    }
}

TEST_F(AfterOpenTest, FormingArcsKeepsTheArcModeSetting) {
    theEngine.m_auto_form_arc = 1;
    theEngine.m_smooth_error = 0.3;
    // Set to 1 before the run and read back after it: forming and smashing arcs must leave the
    // operator's setting as it was.
    theEngine.m_arc_mode = 1;
    add_square(0, 0);
    EXPECT_EQ(run_chain(), (Calls{"form_arc(0,0.3)", "smash_arcs(0)", kLast}));
    EXPECT_EQ(theEngine.m_arc_mode, 1);
}

TEST_F(AfterOpenTest, ChangeStartAndInnerSortChoicesMapToTheirTypes) {
    // The two pointers aim at engine members, so one loop can drive three different settings.
    // Entries are positions in a list and need not equal the type passed on: in the first start
    // list 0 to 3 become 20 to 23 but 4 becomes 29, and in the inner sort 8 stays 8 while 9
    // becomes 12.
    struct Case {
        int* on;
        int* choice;
        int entry;
        std::string call;  // empty: an entry out of the list runs nothing
    };
    Cengine& e = theEngine;
    e.m_sort_weight = 6;
    const Case cases[] = {
        {&e.m_auto_change_start, &e.m_change_start_mode, 0, "change_start(20,0)"},
        {&e.m_auto_change_start, &e.m_change_start_mode, 3, "change_start(23,0)"},
        {&e.m_auto_change_start, &e.m_change_start_mode, 4, "change_start(29,0)"},
        {&e.m_auto_change_start, &e.m_change_start_mode, 5, ""},
        {&e.m_auto_change_start2, &e.m_change_start_mode2, 3, "change_start(23,0)"},
        {&e.m_auto_change_start2, &e.m_change_start_mode2, 4, "change_start(1,0)"},
        {&e.m_auto_change_start2, &e.m_change_start_mode2, 8, "change_start(11,0)"},
        {&e.m_auto_change_start2, &e.m_change_start_mode2, 12, "change_start(29,0)"},
        {&e.m_auto_change_start2, &e.m_change_start_mode2, 13, ""},
        {&e.m_auto_inner_sort, &e.m_inner_sort_kind, 8, "sort_key_ops(8,6,0,0)"},
        {&e.m_auto_inner_sort, &e.m_inner_sort_kind, 9, "sort_key_ops(12,6,0,0)"},
        {&e.m_auto_inner_sort, &e.m_inner_sort_kind, 10, "sort_key_ops(13,6,0,0)"},
        {&e.m_auto_inner_sort, &e.m_inner_sort_kind, -1, ""},
    };
    for (const Case& c : cases) {
        // Must come before the two writes through the pointers. It clears the switch of the case
        // before, which would otherwise add its own call, and it would wipe the new one if it came
        // later.
        chain_off(e);
        *c.on = 1;
        *c.choice = c.entry;
        Calls want;
        if (!c.call.empty()) want.push_back(c.call);
        want.push_back(kLast);
        EXPECT_EQ(run_chain(), want) << "entry " << c.entry;
    }
}

TEST_F(AfterOpenTest, OvercutChoices) {
    theEngine.m_auto_do_overcut = 1;
    // The sign is dropped and straightening takes a tenth more than the distance: 3.5 * 1.1 =
    // 3.85. In the same way -2 gives 2.2 in the test of the whole chain.
    theEngine.m_overcut_dist = -3.5;
    struct Case {
        int choice, other;
        std::string call;
    };
    // Choice 0 straightens and the rest overcut. The first argument holds a 10 in the rows where
    // m_consider_other is 1 and none in the row where it is 0; the last argument is 0 for choices
    // 1 and 2 and 1 for choices 3 and 4.
    for (const Case& c : {Case{0, 1, "straighten(3.85)"}, Case{1, 1, "overcut(10,0,0)"}, Case{2, 0, "overcut(1,0,0)"},
                          Case{3, 1, "overcut(11,0,1)"}, Case{4, 1, "overcut(10,0,1)"}}) {
        theEngine.m_auto_overcut_mode = c.choice;
        theEngine.m_consider_other = c.other;
        EXPECT_EQ(run_chain(), (Calls{c.call, kLast})) << "overcut choice " << c.choice;
    }
}

TEST_F(AfterOpenTest, RoundingGroupsSelectTheirPenAndRoundEveryPiece) {
    theEngine.m_auto_round2_sp1 = 1;
    theEngine.m_smooth_del_mid = 1;
    // Keeps the first clean-up to a single mid-point deletion, so the second one in the list, at
    // 0.0003, is clearly the one that belongs to the rounding.
    theEngine.m_near_dist = 0.1;
    theEngine.m_round2_sp1_err = 0.5;
    theEngine.m_round2_sp1_max_angle = 140;
    theEngine.m_round_min_angle = 15;
    // The rounding group clears the selection before choosing its pen, so that nothing selected
    // earlier is rounded with it, and clears it again at the end, so that later steps do not
    // inherit it.
    EXPECT_EQ(run_chain(), (Calls{"del_mid_points(0.02)", "clear_selection()", "select_by_pen(1,-1,-1)",
                                  "round_corners_all(0.5,140,15,1,2)", "del_mid_points(0.0003)", "clear_selection()",
                                  kLast}));
}

TEST_F(AfterOpenTest, BreakGroups) {
    Cengine& e = theEngine;
    e.m_work_x = 2400;
    e.m_sort_weight = 6;
    e.m_near_prior_judge = 1;
    e.m_near_prior_consider = 0;
    struct Case {
        int mode;  // 0 break long, 1 break at the work area
        int mark_mode, beams, sort_prior, send_order;
        double half_len_before, half_len_after;
        Calls calls;
    };
    // With a mark mode the break at the work area passes 2 instead of 1. With two or three beams
    // and send order 5 a further break_long(3) follows, but the row with send order 0 has none.
    // The beam rows with sort choice 1 also sort again after the first break, which cuts pieces
    // the earlier sort had already placed.
    const Case cases[] = {
        {0, 0, 0, 1, 5, 900, 900, {"break_long(0)"}},
        {1, 1, 2, 1, 5, 900, 900, {"break_long(2)"}},
        {0, 0, 2, 1, 5, 900, 900, {"break_long(0)", "sort_pieces_directional(1,6,1)", "break_long(3)"}},
        {1, 0, 3, 0, 5, 900, 480, {"break_long(1)", "break_long(3)"}},
        {1, 0, 3, 0, 5, 300, 300, {"break_long(1)", "break_long(3)"}},
        {1, 0, 2, 1, 0, 900, 900, {"break_long(1)", "sort_pieces_directional(1,6,1)"}},
    };
    for (const Case& c : cases) {
        chain_off(e);
        (c.mode == 0 ? e.m_auto_break_long : e.m_auto_break_at_workrect) = 1;
        e.m_mark_mode = c.mark_mode;
        e.m_beams = c.beams;
        e.m_inner_number_mode = c.send_order;
        // Written for each case because the chain may lower it for good. With three beams and
        // m_work_x at 2400 the break at the work area brings 900 down to 480, while 300, already
        // below that, stays.
        e.m_break_long_len = c.half_len_before;
        e.m_sort_prior = c.sort_prior;
        Calls want;
        // The registration-mark mode also turns same circles into SP7 marks, and the sort
        // choice runs on its own before the break group.
        if (c.mark_mode != 0) want.push_back("circles_to_sp7(1)");
        if (c.sort_prior == 1) want.push_back("sort_pieces_directional(1,6,1)");
        want.insert(want.end(), c.calls.begin(), c.calls.end());
        want.push_back(kLast);
        EXPECT_EQ(run_chain(), want) << "mode " << c.mode << " beams " << c.beams;
        EXPECT_EQ(e.m_break_long_len, c.half_len_after);
    }
}

TEST_F(AfterOpenTest, RememberedStepsUseTheirStoredValues) {
    Cengine& e = theEngine;
    // The settings are written in a different order from the calls they cause: the cross step
    // comes before the mark reduction, and the texts come before the holes. The chain's own order
    // decides.
    e.m_sharp_groove = 1, e.m_groove_width = 2.5;
    e.m_reduce_sp7_mark = 1, e.m_reduce_marks_with_y = 1;
    e.m_cross_to_circle = 1, e.m_cross_pen = 7;
    e.m_select_nc_hole = 1, e.m_hole_sp = 3, e.m_hole_max_size = 32;
    e.m_select_nc_text = 1, e.m_text_mark_sp = 6, e.m_text_mark_max_size = 36;
    e.m_after_open_curve_points = 1, e.m_curve_pt_gap = 0.3, e.m_curve_pt_len = 6;
    // The gap is passed on with its sign turned, so 4 gives -4, and the corner variant adds the
    // gap again as the second argument. The first argument for centring is the choice less 2: 3
    // gives 1 here, and 2 gives 0 in the test of the whole chain.
    e.m_text_behind = e.m_text_behind_corner = 1, e.m_text_gap = 4;
    e.m_text_center = 3;
    e.m_text_piece_size = 1, e.m_text_new_line = 1;
    EXPECT_EQ(run_chain(), (Calls{"sharpen_grooves(2.5)", "cross_to_circle(0,7)", "reduce_mark_lines(1)",
                                  "place_texts(-4,0,0)", "place_texts(-4,4,0)", "place_texts(1,1,1)",
                                  "text_add_piece_size(1)", "select_holes(3,32,0)", "select_text_marks(6,36,0)",
                                  "insert_curve_points(10,0.3,6)", kLast}));
}

// Every switch on, in the order of the chain; the values are the settings' defaults where
// the test does not set them.
TEST_F(AfterOpenTest, EverySwitchOnRunsTheWholeChainInOrder) {
    Cengine& e = theEngine;
    // Turns on rival switches together as well, the two directions among them, so the list also
    // shows which of them wins. Choices that are not switches get their numbers in the lines
    // below.
    for (int* s : after_open_switches(e)) *s = 1;
    e.m_near_dist = 0.1;
    e.m_auto_rotate = 2, e.m_industry_process = 3, e.m_text_center = 2, e.m_auto_del_overlap = 1;
    e.m_sort_prior = 2, e.m_near_prior_judge = 0, e.m_near_prior_start = 1, e.m_sort_weight = 6;
    e.m_pen_offset_type = 1, e.m_auto_overcut_mode = 0, e.m_overcut_dist = -2;
    e.m_change_start_mode = 1, e.m_change_start_mode2 = 5, e.m_inner_sort_kind = 2;
    e.m_groove_width = 3, e.m_text_gap = 5, e.m_reduce_marks_with_y = 0, e.m_text_new_line = 1;
    e.m_smooth_passes = 2, e.m_smooth_error = 0.3, e.m_min_smooth_error = 0.01;
    e.m_z_max_len = 40, e.m_z_min_angle = 70, e.m_z_max_angle = 180, e.m_z_max_error = 3, e.m_z_del_two = 0;
    e.m_sharp_max_error = 3, e.m_sharp_max_angle = 120, e.m_sharp_after_angle = 30;
    e.m_cross_pen = 7, e.m_i_notch_sp = 2, e.m_notch_no_outer = 0, e.m_short_size = 15;
    e.m_inner_len_min = 0.01, e.m_inner_len_max = 5000, e.m_inner_pen_min = 3, e.m_inner_pen_max = 8;
    e.m_hole_sp = 3, e.m_hole_max_size = 32, e.m_text_mark_sp = 0, e.m_text_mark_max_size = 36;
    e.m_round_dist = 1, e.m_round1_sp4_dist = 80, e.m_round_min_angle = 15;
    e.m_round2_sp4_err = 0.1, e.m_round2_sp4_max_angle = 80, e.m_round2_sp1_err = 0.5,
    e.m_round2_sp1_max_angle = 140;
    e.m_curve_pt_gap = 0.3, e.m_curve_pt_len = 6, e.m_mid_point_gap = 200, e.m_beams = 0;

    // A near distance of 0.1 leaves one mid-point pass, so a clean-up is three calls here rather
    // than four.
    const Calls clean = {"del_repeat_plines(0.2,0,0,0)", "del_near_points(0.1)", "del_mid_points(0.02)"};
    Calls want = clean;
    // Appends a group of expected calls. The comparison at the end is of the whole list, so a step
    // added to the chain has to be added here at its exact place.
    auto add = [&](const Calls& more) { want.insert(want.end(), more.begin(), more.end()); };
    add({"link_gaps_all(0.03,3.14159,0,0)"});
    add(clean);
    add({"link_gaps_all(0.1,3.14159,0,0)"});
    add(clean);
    add({"break_i_notch(0)", "del_isolated_points(0.1)", "del_z_nodes(40,70,180,3,0)", "del_sharp_corner(3,120,30)",
         "sharpen_grooves(3)", "toggle_rotation_90()", "circles_to_sp7(1)", "cross_to_circle(0,7)",
         "reduce_mark_lines(0)", "sort_bars(0,0,0)", "del_outer_frame()", "make_piece()",
         "clear_selection()", "select_clockwise(0)", "reverse_selected()",
         "clear_selection()", "select_outer_frames(1)", "set_pen_selected(4,0)",
         "place_texts(-5,0,0)", "place_texts(-5,5,0)", "place_texts(0,1,1)", "text_add_piece_size(1)",
         "change_start(21,0)", "notch_v_to_v()", "part_v_notch(2)", "notch_u_to_v()", "notch_t_to_v()",
         "notch_i_to_v()", "part_v_notch(1)", "del_mid_points(0.0003)",
         "clear_selection()", "select_t_notches()", "set_pen_selected(2,0)",
         "part_t_notch(5)", "notch_t_to_i(0)",
         "clear_selection()", "select_v_notches()", "set_pen_selected(2,0)",
         "clear_selection()", "select_i_notches()", "set_pen_selected(2,0)",
         "part_u_notch(5)", "notch_u_to_i()", "part_v_notch(5)", "v_notch_to_i(0)",
         "clear_selection()", "select_short(2,15)", "set_pen_selected(1,0)",
         "clear_selection()", "select_inner_lines(1,0.01,5000,3,8,1)", "set_pen_selected(1,0)",
         "del_repeat_plines(0.2,0,0,0)", "del_overlap(0.2,0)", "link_gaps_all(0.03,3.14159,0,0)",
         "link_gaps_all(0.1,3.14159,0,0)", "make_piece()",
         "form_long_line(0,0.3)", "smooth(0,0)", "smooth(0,0)", "del_mid_points(0.005)", "smooth(100,0)",
         "form_arc(0,0.3)", "smash_arcs(0)", "del_mid_points(0.005)", "select_holes(3,32,0)",
         "select_text_marks(0,36,0)", "sort_pieces_directional(50,6,1)", "sort_pieces_near(1,6,1,1)",
         "clear_selection()", "select_by_pen(4,-1,-1)", "round_corners_all(1,80,15,1,1)",
         "del_mid_points(0.0003)", "clear_selection()",
         "clear_selection()", "select_by_pen(4,-1,-1)", "round_corners_all(0.1,80,15,1,2)",
         "del_mid_points(0.0003)", "clear_selection()",
         "clear_selection()", "select_by_pen(1,-1,-1)", "round_corners_all(0.5,140,15,1,2)",
         "del_mid_points(0.0003)", "clear_selection()",
         "offset_eccentric(1)", "change_start(2,0)", "insert_curve_points(10,0.3,6)", "forward_cut(0)",
         "straighten(2.2)", "close_to_axis()", "only_closed()", "break_long(0)", "break_long(1)",
         "insert_mid_points(200,0)", "sort_key_ops(2,6,0,0)", kLast});
    EXPECT_EQ(run_chain(), want);
    // The anticlockwise switch was on too and won, which writes 0 into the clockwise one even when
    // the whole chain runs.
    EXPECT_EQ(e.m_auto_clockwise, 0);
}

TEST_F(AfterOpenTest, BothMirrorChoicesMirrorOnceAndRefuseASecondRun) {
    for (int choice : {1, 2}) {
        theEngine.new_document(nullptr);  // a new drawing clears the already-mirrored mark
        chain_off(theEngine);
        // Drops the refusal shown for the first choice, so the check that the first run says
        // nothing speaks only of the current choice.
        sink.shown.clear();
        add_square(10, 20);
        theEngine.m_industry_process = choice;
        const std::string opened = document_json(theEngine);

        Calls first = run_chain();
        const std::string mirrored = document_json(theEngine);
        EXPECT_NE(mirrored, opened) << "choice " << choice;
        EXPECT_TRUE(sink.shown.empty()) << "choice " << choice;
        EXPECT_EQ(theEngine.m_mirrored_once, 1) << "choice " << choice;
        if (choice == 1) {
            EXPECT_EQ(first, (Calls{"mirror_all_x_about_zero()", kLast}));
        } else {
            // The mirror about the other axis brings a close_to_axis() with it; the first choice
            // has no such step.
            EXPECT_EQ(first, (Calls{"mirror_all_y_about_zero()", "close_to_axis()", kLast}));
        }

        // A refusal skips only the mirror: the chain goes on to its last clean-up, gives a
        // message, and leaves the drawing exactly as the first run made it rather than mirroring
        // it back.
        EXPECT_EQ(run_chain(), Calls{kLast}) << "choice " << choice;
        EXPECT_TRUE(sink.saw("already done,please reopen graph")) << "choice " << choice;
        EXPECT_EQ(document_json(theEngine), mirrored) << "choice " << choice;
    }
}

TEST_F(AfterOpenTest, OtherIndustryChoicesAndTheRotationChoices) {
    theEngine.m_short_size = 15;
    struct Case {
        int industry, rotation;
        Calls calls;
    };
    // Industry 6 and rotation 3 are outside their lists and run nothing. The row with both
    // settings shows that the rotation comes before the sorting of bars.
    const Case cases[] = {
        {3, 0, {"sort_bars(0,0,0)"}},
        {4, 0, {"select_short(2,15)", "select_closed(0)", "shrink_to_center(0)"}},
        {5, 0, {"sort_bars(1,0,0)"}},
        {6, 0, {}},
        {0, 1, {"exchange_xy()"}},
        {5, 2, {"toggle_rotation_90()", "sort_bars(1,0,0)"}},
        {0, 3, {}},
    };
    for (const Case& c : cases) {
        theEngine.m_industry_process = c.industry;
        theEngine.m_auto_rotate = c.rotation;
        theEngine.m_refine_select = 1;
        Calls want = c.calls;
        want.push_back(kLast);
        EXPECT_EQ(run_chain(), want) << "industry " << c.industry << " rotation " << c.rotation;
    }
}

TEST_F(AfterOpenTest, ShrinkingShortClosedLeavesOpenAndLongPathsAlone) {
    theEngine.m_short_size = 15;
    theEngine.m_industry_process = 4;
    // Three shapes test the two conditions apart: the square is small and closed and must shrink,
    // the line is 5 long but open, and the frame is closed but 100 wide against a limit of 15.
    add_square(0, 0);
    Cpiece line;
    Cpline open = make_pline({{30, 0, 0}, {35, 0, 0}}, 4);
    line.add_pline(open, 1);
    theEngine.add_piece(line);
    Cpiece big;
    Cpline frame = make_pline({{100, 0, 0}, {200, 0, 0}, {200, 100, 0}, {100, 100, 0}, {100, 0, 0}}, 4);
    big.add_pline(frame, 1);
    theEngine.add_piece(big);
    // Copies of the points, taken before the run, because the chain works on the pieces in place.
    const std::vector<Cpt> open_before = theEngine.m_pieces[1]->at(0).points;
    const std::vector<Cpt> big_before = theEngine.m_pieces[2]->at(0).points;
    run_chain();
    Cpline& small = theEngine.m_pieces[0]->at(0);
    // The box is measured again from the points before it is read, so the test does not depend on
    // whether shrinking kept it up to date.
    small.calc_box(1);
    EXPECT_LT(small.max_x - small.min_x, 10);
    // The square ran from x = 0 to 10, so its middle must still be at 5: it shrinks about its own
    // centre and does not move.
    EXPECT_NEAR((small.max_x + small.min_x) / 2, 5, 1e-9);
    // Compares without a tolerance, since an untouched path must keep its exact coordinates. Only
    // x and y are looked at, not the bulge or the flag.
    auto same = [](const std::vector<Cpt>& a, const std::vector<Cpt>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
        return true;
    };
    EXPECT_TRUE(same(theEngine.m_pieces[1]->at(0).points, open_before));
    EXPECT_TRUE(same(theEngine.m_pieces[2]->at(0).points, big_before));
}

TEST_F(AfterOpenTest, TheMirrorRefusalIsChineseInTheChineseLanguages) {
    theEngine.m_language = 0;
    // Set by hand in place of a first run, so the refusal comes at once. The text says that the
    // drawing has already been mirrored and must be reopened, or cleared with New, to start again.
    theEngine.m_mirrored_once = 1;
    theEngine.m_industry_process = 1;
    run_chain();
    EXPECT_TRUE(sink.saw("已经镜像过了,要重新打开图形,或者点新建清除图形,重新来"));
}

TEST_F(AfterOpenTest, BackupAndRestoreWithRemarksRestoredTwice) {
    add_square(0, 0, 4);
    add_square(30, 0, 1);
    theEngine.m_remarks.push_back(Cremark{0, 5, 5, 3, 0, "A-1"});
    theEngine.m_remarks.push_back(Cremark{1, 35, 5, 4, 90, "B-2"});
    const std::string opened = document_json(theEngine);
    ASSERT_EQ(theEngine.save_original_pieces(), 0);
    EXPECT_EQ(theEngine.m_opened_pieces.size(), 2u);
    EXPECT_EQ(theEngine.m_opened_remarks.size(), 2u);

    // The backup holds copies: changing the drawing leaves it as it was.
    theEngine.m_pieces[0]->at(0).points[1].x = 99;
    theEngine.move_all(7, 7);
    theEngine.m_remarks.pop_back();
    add_square(60, 60);
    // Guards the test itself: if the edits had changed nothing, the restore below would pass
    // without doing any work.
    ASSERT_NE(document_json(theEngine), opened);

    // Each round ends by damaging the restored drawing. If a restore handed over the backup itself
    // instead of a copy, the second round would bring back the damage.
    for (int round = 1; round <= 2; ++round) {
        ASSERT_EQ(theEngine.restore_original_pieces(), 0);
        EXPECT_EQ(document_json(theEngine), opened) << "restore " << round;
        // The restored drawing is a copy too: editing it leaves the backup for the next restore.
        theEngine.m_pieces[1]->at(0).points[0].y = -50;
        theEngine.m_remarks[0].text = "changed";
        theEngine.m_remarks.push_back(Cremark{});
    }
    EXPECT_EQ(theEngine.m_opened_pieces.size(), 2u);

    // A new backup replaces the old one; an empty backup restores an empty drawing.
    theEngine.new_document(nullptr);
    // Taken from an empty drawing. The restore must then remove the square and the remark added
    // afterwards, not treat an empty backup as nothing to do.
    theEngine.save_original_pieces();
    add_square(1, 1);
    theEngine.m_remarks.push_back(Cremark{});
    theEngine.restore_original_pieces();
    EXPECT_TRUE(theEngine.m_pieces.empty());
    EXPECT_TRUE(theEngine.m_remarks.empty());
}

}  // namespace

namespace {

// The work sink as a list of what it was told.
struct WorkLog : vorn::WorkSink {
    std::vector<std::string> seen;
    // Asks whether the work can be cancelled at the moment it begins, since that holds for the
    // running work and could not be read from the finished list.
    void work_begin(const std::string& what, int64_t total) override {
        seen.push_back(what + " " + std::to_string(total) + (vorn::work_cancellable() ? " cancellable" : ""));
    }
    // Left out of the list on purpose: the test then depends only on the total announced at the
    // start and on the end being reported.
    void work_progress(int64_t, int64_t) override {}
    void work_end() override { seen.push_back("end"); }
};

}  // namespace

// The progress of the chain counts its steps before it runs them: the count is the number of
// operations it then calls, under configurations whose own steps change what follows (the
// clockwise pair, the zone sorts that switch the near-prior sort off, the mirror refused on a
// second run, the break of a beam layout), and counting changes nothing and says nothing.
TEST_F(AfterOpenTest, StepCountIsTheNumberOfOperationsCalled) {
    Cengine& e = theEngine;
    // The pointers in the list are the switches to turn on; the three numbers cover choices whose
    // steps switch others on or off during the run, which a simple count of the switches would get
    // wrong.
    struct Case {
        const char* name;
        std::vector<int*> on;
        int sort_prior, industry, beams;
    } cases[] = {
        {"every switch off", {}, 0, 0, 0},
        {"every switch on", after_open_switches(e), 0, 0, 0},
        {"zones switch near prior off", {&e.m_auto_near_prior, &e.m_auto_del_near}, 7, 0, 0},
        {"mirror", {&e.m_auto_del_near}, 0, 1, 0},
        {"breaks with two beams", {&e.m_auto_break_long, &e.m_auto_break_at_workrect}, 1, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 2; ++run) {  // the second mirror is refused
            chain_off(e);
            for (int* s : c.on) *s = 1;
            e.m_sort_prior = c.sort_prior;
            e.m_industry_process = c.industry;
            e.m_beams = c.beams;
            add_square(10, 10);
            const std::string before = document_json(e);
            // Read anew before each count, because the run at the end of the loop may change all
            // three. Only the counting has to leave them alone.
            const int clockwise = e.m_auto_clockwise, near_prior = e.m_auto_near_prior, mirrored = e.m_mirrored_once;
            const size_t messages = sink.shown.size();
            const int steps = after_open_steps(e);
            EXPECT_EQ(document_json(e), before);
            EXPECT_EQ(e.m_auto_clockwise, clockwise);
            EXPECT_EQ(e.m_auto_near_prior, near_prior);
            EXPECT_EQ(e.m_mirrored_once, mirrored);
            EXPECT_EQ(sink.shown.size(), messages);
            // The steps are counted first and the chain run after, from the same state. With every
            // switch off both give 1, the final clean-up.
            EXPECT_EQ(size_t(steps), run_chain().size()) << "run " << run;
        }
        e.new_document(nullptr);
    }
    // chain_off does not touch the beams, so the value of the last case would carry over into the
    // part below.
    e.m_beams = 0;

    // The chain reports as one piece of work that Cancel may stop.
    WorkLog log;
    // The call returns the sink that was in place. It has to be put back before the log goes out
    // of scope, or the engine would report to a dead object.
    vorn::WorkSink* old = vorn::set_work_sink(&log);
    e.m_language = 2;
    chain_off(e);
    run_chain();
    vorn::set_work_sink(old);
    // The total is 1 because only the final clean-up is left to run.
    EXPECT_EQ(log.seen, (std::vector<std::string>{"after-open processing 1 cancellable", "end"}));
}

namespace {

// Asks for a stop when the chain shows its first message: the refused second mirror, which
// falls between the clean-ups and the piece making.
struct StopAtMessage : vorn::RecordingSink {
    // Asks for the stop while the chain is in the middle of a step, so the test fixes the exact
    // place without threads or timing. The message is still recorded by the base class.
    int show(const std::string& text, int style) override {
        vorn::request_stop(vorn::kStopCancel);
        return RecordingSink::show(text, style);
    }
};

// A sink where the operator can cancel, as the window's status bar.
struct CancelOffered : vorn::WorkSink {
    void work_begin(const std::string&, int64_t) override {}
    void work_progress(int64_t, int64_t) override {}
    void work_end() override {}
    // The answer that matters: it tells the chain that an operator can cancel, which decides
    // whether a stopped run is put back. The progress calls are of no interest here and do
    // nothing.
    bool offers_cancel() const override { return true; }
};

}  // namespace

// A stop ends the chain before its next step. Where the operator could cancel it, the drawing
// and the settings the chain changes come back as they were before the chain, in the open edit
// (no undo step of their own); where only a signal could stop it, the program ends and nothing
// is put back.
TEST_F(AfterOpenTest, StopEndsTheChainBetweenSteps) {
    Cengine& e = theEngine;
    for (bool offered : {true, false}) {
        SCOPED_TRACE(offered ? "cancel offered" : "signal only");
        // A stop stays requested until it is cleared, and the first pass ends with one pending;
        // the second would otherwise stop before its first step.
        vorn::clear_stop();
        e.new_document(nullptr);
        chain_off(e);
        e.m_auto_del_near = 1;
        e.m_industry_process = 1;
        // Has to follow new_document, which clears this mark. With it set, the mirror is refused
        // on the first run and its message triggers the stop.
        e.m_mirrored_once = 1;
        e.m_auto_make_piece = 1;
        e.m_auto_clockwise = 1;
        Cpiece p;
        // The second and third points lie 0.05 apart, under the near distance of 0.2, so the first
        // step really changes the drawing. Without such a change, putting it back and leaving it
        // would look the same.
        Cpline pl = make_pline({{0, 0, 0}, {10, 0, 0}, {10, 0.05, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 1);
        p.add_pline(pl, 1);
        e.add_piece(p);
        // The edit is opened before the undo count is read, so its own snapshot is already counted
        // and a further one taken by the chain or by the restore would show.
        e.begin_edit(1);
        const int undo_before = e.m_undo_count;
        const std::string before = document_json(e);
        StopAtMessage stopper;
        vorn::set_message_sink(&stopper);
        vorn::RecordingStatus status;
        vorn::StatusSink* old_status = vorn::set_status_sink(&status);
        CancelOffered window;
        vorn::WorkSink* old = vorn::set_work_sink(offered ? &window : nullptr);
        const Calls ran = run_chain();
        vorn::set_work_sink(old);
        vorn::set_status_sink(old_status);
        // The stopper is local to the loop, so the fixture's own sink takes over again before it
        // is destroyed.
        vorn::set_message_sink(&sink);
        // Nothing follows the step before the message: not the making of pieces, not the direction
        // change, and not the final clean-up that ends a whole run.
        EXPECT_EQ(ran, Calls{"del_near_points(0.2)"});
        EXPECT_TRUE(vorn::stop_requested());
        if (offered) {
            EXPECT_EQ(document_json(e), before);
            EXPECT_EQ(e.m_auto_clockwise, 1);
            EXPECT_EQ(e.m_undo_count, undo_before);
            ASSERT_FALSE(status.lines().empty());
            EXPECT_NE(status.lines().back().text.find("after-open processing stopped: the drawing is as it was opened"),
                      std::string::npos);
        } else {
            EXPECT_NE(document_json(e), before);  // the near point went
        }
        e.end_edit(1);
    }
    vorn::clear_stop();

    // Where Cancel is offered and the chain runs whole, the copy it kept to come back to is
    // no change of the drawing: a chain that changes nothing opens no edit and takes no step.
    e.new_document(nullptr);
    chain_off(e);
    add_square(10, 10);
    // Closes the open edit so that none is pending before the run. Only then does a pending edit
    // of 0 afterwards show that the chain opened none itself.
    e.end_edit(1);
    const int undo_before = e.m_undo_count;
    CancelOffered window;
    vorn::WorkSink* old = vorn::set_work_sink(&window);
    EXPECT_EQ(run_chain(), Calls{kLast});
    vorn::set_work_sink(old);
    EXPECT_EQ(e.m_undo_count, undo_before);
    EXPECT_EQ(e.m_pending_edit, 0);
}
