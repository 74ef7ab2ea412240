// The clean-up, linking and breaking commands of the Optimize menu, one table: each row's
// drawing against the engine operations the command must run, its flow rows and settings.
#include <cmath>

#include "optimize_fixture.h"

namespace {

// Runs the Optimize menu's clean-up, linking and breaking commands from a table and compares what
// they leave with engine calls written out by hand. For a row, run_rows first applies the expected
// calls to a fresh drawing, then rebuilds that drawing, sends the command id and compares the two
// documents, the recorded codes and whether the settings file exists. The settings are reset
// before both runs and the before hook is applied to both, so a difference comes from the command
// itself. Where expected is null, the command must leave the drawing as it was.
constexpr double kPi = 3.1415926535898;
// The linking calls below take their angle in radians while prompts and stored settings hold
// degrees, so a typed 120 reaches link_gaps_all as about 2.094.
double rad(double deg) { return deg * kPi / 180; }

TEST_F(OptimizeTest, CleanUpLinkingAndBreaking) {
    // Rows are filled by position: edit, expected, codes, saves, before, after, redraws. A skipped
    // middle field needs an explicit nullptr or false, while trailing ones fall back to the
    // defaults in OptimizeRow. The codes must match in order as well as in value.
    const std::vector<OptimizeRow> rows = {
        // del near: the box ticked also deletes isolated points and records 1005 after 1003.
        {"del near, box ticked", 32810, Drawing::near_lines, Prompt::ok, nullptr,
         [](Cengine& e) { e.del_near_points(0.2), e.del_isolated_points(0.2); }, {4001, 1003, 1005}},
        {"del near, prompt off", 32810, Drawing::near_lines, Prompt::off, nullptr,
         [](Cengine& e) { e.del_near_points(0.2); }, {4001, 1003}},
        {"del near, cancelled", 32810, Drawing::near_lines, Prompt::cancel, [](vorn::ParamDialog& d) { d.values[0] = 5; },
         nullptr, {}, false, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_near_dist, 0.2); }},
        // del isolate: 5 is saved and used, 3 in memory afterwards; a negative one loses its sign.
        {"del isolate 5", 32811, Drawing::near_lines, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 5; },
         [](Cengine& e) { e.del_isolated_points(5); }, {4001, 1005}, true, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_near_dist, 3.0); }},
        {"del isolate -0.3", 32811, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = -0.3; },
         [](Cengine& e) { e.del_isolated_points(0.3); }, {4001, 1005}, true, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_near_dist, 0.3); }},
        {"del line mid, both fittings", 32987, Drawing::zigzag, Prompt::ok,
         [](vorn::ParamDialog& d) { d.checks[0] = d.checks[1] = 1; },
         [](Cengine& e) {
             // With both boxes ticked the long-line fit runs on each side of the mid-point
             // deletion. The second fit works on the points the deletion left, so the two calls
             // are not interchangeable with a single one.
             e.form_long_line(0, e.m_smooth_error);
             e.del_mid_points(e.m_chord_tol);
             e.form_long_line(0, e.m_smooth_error);
         },
         {4002, 1004}},
        // del overlap line: the merge box starts ticked; only-selected changes no code.
        {"del overlap line, all boxes", 33042, Drawing::repeated, Prompt::ok,
         [](vorn::ParamDialog& d) { d.checks[0] = d.checks[2] = 1; },
         [](Cengine& e) {
             const double od = e.m_overlap_dist;
             e.del_repeat_plines(od, 0, 0, 0.0);
             // Collinear lines are merged before the overlap deletion and again after it, which is
             // why 1009 stands on both sides of 1008 in the codes.
             e.merge_collinear(od, 0);
             e.del_overlap(od, 0);
             e.merge_collinear(od, 0);
             // Linking comes last, on what the deletions and merges left, and records 1006. Its
             // distance is m_near_dist, set to 0.2 in SetUp, and not the overlap distance used by
             // the other four calls.
             e.link_gaps_all(e.m_near_dist, rad(180), 0, 0);
         },
         {4004, 4005, 1009, 1008, 1009, 1006}},
        {"del overlap line, prompt off", 33042, Drawing::repeated, Prompt::off, nullptr,
         [](Cengine& e) {
             // With the prompt off there are no merge or link passes, so the codes shrink to the
             // three that the two deletions record.
             e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
             e.del_overlap(e.m_overlap_dist, 0);
         },
         {4004, 4005, 1008}},
        // Cancel records nothing (it used to record 4004, 4005, 1008) but still repaints.
        {"del overlap line, cancelled", 33042, Drawing::repeated, Prompt::cancel, nullptr, nullptr, {}, false, nullptr,
         nullptr, 1},
        {"del overlap line, vertical layout", 33042, Drawing::repeated, Prompt::ok, nullptr,
         [](Cengine& e) {
             // The prompt is confirmed unedited here, yet no link_gaps_all and no 1006 are
             // expected although the merge box starts ticked. With m_layout_vertical set by the
             // before hook, the result equals that of the prompt-off row.
             e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
             e.del_overlap(e.m_overlap_dist, 0);
         },
         {4004, 4005, 1008}, false, [](Cengine& e) { e.m_layout_vertical = 1; }},
        {"del repeat pline", 33044, Drawing::repeated, Prompt::ok, [](vorn::ParamDialog& d) { d.values[2] = -4; },
         [](Cengine& e) { e.del_repeat_plines(e.m_overlap_dist, 0, 0, -4); }, {4004, 1002}, true},
        {"del same span never records", 33333, Drawing::repeated, Prompt::ok, nullptr,
         [](Cengine& e) { e.del_same_span(e.m_overlap_dist); }, {}},
        {"colline, merge ticked", 33040, Drawing::repeated, Prompt::ok, nullptr,
         [](Cengine& e) {
             e.merge_collinear(e.m_overlap_dist, 0);
             e.link_gaps_all(e.m_near_dist, rad(180), 0, 0);
         },
         {4004, 1009, 1006}},
        {"colline, prompt off", 33040, Drawing::repeated, Prompt::off, nullptr,
         [](Cengine& e) { e.merge_collinear(e.m_overlap_dist, 0); }, {4004, 1009}},
        // merge: 0.03 and 180 each time, no file; the merge angle below 5 becomes 180.
        {"merge", 32771, Drawing::near_lines, Prompt::ok,
         [](vorn::ParamDialog& d) {
             // These checks must precede set_values, which overwrites both fields. The prompt
             // opens at 180 even though the before hook stored 3.
             EXPECT_EQ(d.values[0], 0.03);
             EXPECT_EQ(d.values[1], 180.0);
             // The typed 120 serves this run only: the after hook still finds 180 in
             // m_merge_angle, and no settings file is written.
             set_values(d, {0.2, 120});
         },
         [](Cengine& e) {
             // Breaking at pen-up comes before linking, so the link pass sees the separated paths.
             // It records 1037 with argument 0 and 3014 with argument 1.
             e.break_at_pen_up(0);
             e.link_gaps_all(0.2, rad(120), 0, 0);
             // The ends in this drawing lie at (50, 0) and (50.1, 0.05), about 0.112 apart. That
             // is inside the typed 0.2 but beyond the 0.03 that the next two rows use.
             e.close_small_gaps(0.2);
         },
         {1037, 4017, 1050}, false, [](Cengine& e) { e.m_merge_angle = 3; },
         [](Cengine& e) { EXPECT_EQ(e.m_merge_angle, 180.0); }},
        {"merge, only selected", 32771, Drawing::near_lines, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[0] = 1; },
         [](Cengine& e) {
             // The ticked box reaches break_at_pen_up and link_gaps_all as 1, while
             // close_small_gaps has no such argument. Only the first code changes, from 1037 to
             // 3014.
             e.break_at_pen_up(1);
             e.link_gaps_all(0.03, rad(180), 1, 0);
             e.close_small_gaps(0.03);
         },
         {3014, 4017, 1050}},
        {"merge, prompt off", 32771, Drawing::near_lines, Prompt::off, nullptr,
         [](Cengine& e) {
             // Without a prompt the command uses the same 0.03 and 180 that the prompt would have
             // opened with, and not the 0.2 in m_near_dist.
             e.break_at_pen_up(0);
             e.link_gaps_all(0.03, rad(180), 0, 0);
             e.close_small_gaps(0.03);
         },
         {1037, 4017, 1050}},
        // merge near: a typed angle of 3 is used and stored as 180, not saved; near dist is.
        {"merge near, angle 3", 32914, Drawing::near_lines, Prompt::ok, [](vorn::ParamDialog& d) { set_values(d, {0.3, 3}); },
         [](Cengine& e) {
             // The command stores the typed distance, so the reference sets it too and both runs
             // make their engine calls under the same m_near_dist.
             e.m_near_dist = 0.3;
             e.break_at_pen_up(0);
             e.link_gaps_all(0.3, rad(180), 0, 0);
             e.close_small_gaps(0.3);
         },
         {1037, 4001, 4017, 1006}, true, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_merge_angle, 180.0); }},
        {"merge near, angle only", 32914, Drawing::near_lines, Prompt::ok, [](vorn::ParamDialog& d) { d.values[1] = -60; },
         [](Cengine& e) {
             e.break_at_pen_up(0);
             // The typed -60 loses its sign and is used and stored as 60. The distance stays at
             // the 0.2 from SetUp, and since only the angle changed, no settings file is expected.
             e.link_gaps_all(0.2, rad(60), 0, 0);
             e.close_small_gaps(0.2);
         },
         {1037, 4001, 4017, 1006}, false, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_merge_angle, 60.0); }},
        // link short gap: four passes without the prompt, one with "no reverse" ticked.
        {"link short gap, no reverse", 32909, Drawing::near_lines, Prompt::ok,
         [](vorn::ParamDialog& d) { set_values(d, {1, 95}); },
         [](Cengine& e) {
             // With the box ticked there is a single pass of type 0, using the typed gap of 1 and
             // angle of 95 degrees. The two lines meet at 90 degrees, just under that angle.
             e.link_gaps(0, 1, 0.0, rad(95), 0);
             e.close_small_gaps(1);
         },
         {4041, 4042, 1087}, true, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_link_gap, 1.0); EXPECT_EQ(e.m_link_angle, 95.0); }},
        {"link short gap, prompt off", 32909, Drawing::near_lines, Prompt::off, nullptr,
         [](Cengine& e) {
             // The passes run in the order 0, 1, 2 and then 0 again, so the last one works on
             // paths that the middle two may have changed. Gap and angle come from the settings
             // because nothing is typed.
             for (int t : {0, 1, 2, 0}) e.link_gaps(t, e.m_link_gap, 0.0, rad(e.m_link_angle), 0);
             e.close_small_gaps(e.m_link_gap);
         },
         {4041, 4042, 1087}},
        {"link same gap", 33195, Drawing::near_lines, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 0.1; },
         [](Cengine& e) {
             // The typed 0.1 becomes a band of 0.05 either side, passed as upper limit 0.15 and
             // lower limit 0.05; the drawing's gap of about 0.112 falls within it. The ordinary
             // short-gap command passes 0.0 as the lower limit.
             for (int t : {0, 1, 2, 0}) e.link_gaps(t, 0.1 + 0.05, 0.1 - 0.05, kPi, 0);
             e.close_small_gaps(0.1);
         },
         {4041, 1088}, true},
        {"make piece", 32919, Drawing::near_lines, Prompt::off, nullptr, [](Cengine& e) { e.make_piece(); }, {1007}},
        {"separate all, both breaks", 33038, Drawing::zigzag, Prompt::ok,
         [](vorn::ParamDialog& d) { d.checks[0] = d.checks[1] = 1; },
         [](Cengine& e) {
             // Each of the three calls adds one code in its own order: 1051, 1098, 1037. The
             // pen-up break runs last, after the two calls that make new breaks.
             e.break_at_up(0, 0, 0);
             e.break_at_vertex(0);
             e.break_at_pen_up(0);
         },
         {1051, 1098, 1037}},
        {"union same dist never records", 33022, Drawing::repeated, Prompt::off, nullptr,
         [](Cengine& e) { e.union_same_length(); }, {}},
        // break long: the boxes choose the mode and the code.
        {"break long, prompt off", 33035, Drawing::square, Prompt::off, nullptr, [](Cengine& e) { e.break_long(1); }, {1018},
         false, [](Cengine& e) { e.m_work_x = 60; }},
        {"break long, only long", 33035, Drawing::square, Prompt::ok, nullptr, [](Cengine& e) { e.break_long(0); }, {1017},
         false, [](Cengine& e) { e.m_work_x = 60; }},
        {"break long, in half", 33035, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[1] = 1; },
         [](Cengine& e) { e.break_long(3); }, {1043}, false, [](Cengine& e) { e.m_work_x = 60; }},
        {"break long, edges with mid ticked", 33035, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) { d.checks[0] = 0, d.checks[1] = 1; }, [](Cengine& e) { e.break_long(1); }, {}, false,
         [](Cengine& e) { e.m_work_x = 60; }},
        {"break long, in mark is silent", 33035, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[2] = 1; },
         [](Cengine& e) { e.break_long(2); }, {}, false, [](Cengine& e) { e.m_work_x = 60; }},
        {"break on workrect, marks", 33036, Drawing::square, Prompt::off, nullptr, [](Cengine& e) { e.break_long(2); },
         {1018}, false, [](Cengine& e) { e.m_work_x = 60, e.m_mark_mode = 1; }},
        {"half break long", 33248, Drawing::square, Prompt::off, nullptr, [](Cengine& e) { e.break_long(3); }, {1043},
         false, [](Cengine& e) { e.m_work_x = 60, e.m_mark_mode = 0; }},
        // break at up: shown with the prompt off; the boxes go back to their switches.
        {"break at up, separate and only sel", 33183, Drawing::zigzag, Prompt::off,
         [](vorn::ParamDialog& d) { d.checks[0] = 1, d.checks[1] = 1; },
         [](Cengine& e) {
             // checks[0] is passed as the 1 in both calls and turns their codes into 3012 and
             // 3014; checks[1] is what adds the second call.
             e.break_at_up(1, 0, 0);
             e.break_at_pen_up(1);
         },
         {4011, 4006, 3012, 3014}, false, nullptr,
         [](Cengine& e) {
             // The reset starts this switch and m_show_start at 0, so both must have been raised
             // by the command. m_break_separate already starts at 1 and must merely survive.
             EXPECT_EQ(e.m_overcut_only_sel, 1);
             EXPECT_EQ(e.m_break_separate, 1);
             EXPECT_EQ(e.m_show_start, 1);
         }},
        {"break at up, extend variant", 33183, Drawing::zigzag, Prompt::ok,
         [](vorn::ParamDialog& d) {
             EXPECT_EQ(d.value_captions[2], "ext dist");
             EXPECT_EQ(d.check_captions[3], "extend");
             EXPECT_EQ(d.checks[2], 1);  // special mode 7
             // Unticking this box removes the break_at_pen_up call and its code, and the after
             // hook finds the choice kept in m_break_separate.
             d.checks[1] = 0;
         },
         [](Cengine& e) { e.break_at_up(0, 1, 1); }, {4011, 4006, 1051}, false,
         [](Cengine& e) { e.m_special_mode = 7; }, [](Cengine& e) { EXPECT_EQ(e.m_break_separate, 0); }},
        {"break at up, notch variant turns right", 33183, Drawing::zigzag, Prompt::ok,
         [](vorn::ParamDialog& d) {
             EXPECT_EQ(d.value_captions[2], "notch angle");
             d.checks[1] = 0, d.checks[3] = 1;
             // The sign is dropped when the value is stored: the after hook expects 150 in
             // m_notch_max_angle, and the change makes the command write the settings file.
             d.values[2] = -150;
         },
         [](Cengine& e) { e.break_at_up(0, 2, 0); }, {4011, 4006, 1051}, true,
         [](Cengine& e) { e.m_tool_type2 = 26; }, [](Cengine& e) { EXPECT_EQ(e.m_notch_max_angle, 150.0); }},
        {"break at up, cancelled", 33183, Drawing::zigzag, Prompt::cancel, nullptr, nullptr, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_show_start, 0); }},
        // break at vertex: without the prompt it now breaks with the box unticked.
        {"break at vertex, prompt off", 33535, Drawing::zigzag, Prompt::off, nullptr,
         [](Cengine& e) { e.break_at_vertex(0); }, {1098}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_show_start, 1); }},
        {"break at vertex, only sel", 33535, Drawing::zigzag, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[0] = 1; },
         [](Cengine& e) {
             // Ticking the box does more than pass 1: a pen-up break follows that the prompt-off
             // row does not have. The two calls still record a single code, 3081.
             e.break_at_vertex(1);
             e.break_at_pen_up(1);
         },
         {3081}},
    };
    // A command that is not handled ends the table at that row, because run_rows asserts on
    // OnCommand. Other mismatches are only expectations, so the remaining rows still run, and the
    // row's name is attached to the failure.
    run_rows(rows);
}

}  // namespace
