// The smoothing, point, shape and transform commands of the Optimize menu, one table.
#include <fstream>
#include <iterator>

#include "optimize_fixture.h"

namespace {

// Each row runs one menu command and sets it against direct engine calls: an id, a drawing, how
// the prompt is answered, a lambda that edits the dialog, the calls the command should amount to,
// and the codes it should record. Optional lambdas then prepare the engine and check its fields
// afterwards. Nobody has to work out coordinates by hand, but a changed command needs the same
// change in its row's calls.
TEST_F(OptimizeTest, SmoothingPointsShapesAndTransforms) {
    // The slots go by position, so a row that needs a late one fills those before it. The
    // cancelled del Z shape row passes false and nullptr just to reach its closing check.
    const std::vector<OptimizeRow> rows = {
        {"mean smooth", 33061, Drawing::zigzag, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[0] = 1; },
         [](Cengine& e) { e.smooth(0, 1); }, {4013, 4015, 4022, 1019}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_smooth_only_selected, 1); }},
        // Cancel records nothing now; without the prompt it smooths with the stored values.
        {"mean smooth, cancelled", 33061, Drawing::zigzag, Prompt::cancel, nullptr, nullptr, {}},
        {"mean smooth, prompt off", 33061, Drawing::zigzag, Prompt::off, nullptr, [](Cengine& e) { e.smooth(0, 0); },
         {4013, 4015, 4022, 1019}},
        {"insert smooth pt, pre mean", 33215, Drawing::zigzag, Prompt::ok,
         [](vorn::ParamDialog& d) {
             // This box adds the mean pass before the insert pass and is kept in
             // m_smooth_pre_mean, which the end of the row checks.
             d.checks[1] = 1;
             // Fields count from 0, so this is the fourth; the other values stay as the dialog
             // preset them.
             d.values[3] = 60;
         },
         [](Cengine& e) {
             // smooth takes no angle argument, so the typed 60 has to be in the field before
             // either pass.
             e.m_smooth_max_angle = 60;
             // The extra pass comes first, with the same first argument that the mean smooth rows
             // use.
             e.smooth(0, 0);
             // The prompt-off row makes this call alone, so the box adds a pass and leaves this
             // one as it was.
             e.smooth(100, 0);
         },
         {4013, 4015, 4016, 4022, 1020}, true, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_smooth_pre_mean, 1); }},
        {"insert smooth pt, cancelled", 33215, Drawing::zigzag, Prompt::cancel, nullptr, nullptr, {}},
        {"insert smooth pt, prompt off", 33215, Drawing::zigzag, Prompt::off, nullptr,
         [](Cengine& e) { e.smooth(100, 0); }, {4013, 4015, 4016, 4022, 1020}},
        // Round smooth passes its prompt's round angles with the largest smoothing error.
        {"round smooth", 33224, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { set_values(d, {0.01, 2, 100, 20}); },
         [](Cengine& e) { e.round_corners_all(2, 100, 20, 0, 2); }, {}, true},
        {"smash arc, del mid", 33326, Drawing::arc, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 5; },
         [](Cengine& e) {
             // The typed 5 serves this run only: the row ends by checking that m_near_dist is 3.0.
             e.m_near_dist = 5;
             e.smash_arcs(0);
             // Follows the smashing, since it thins the points that leaves behind. The prompt-off
             // row stops after smash_arcs. The limit is a fraction of the chord tolerance, so a
             // tolerance of 0.1 would give 0.03.
             e.del_mid_points(e.m_chord_tol * 0.3);
         },
         {}, true, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_near_dist, 3.0); }},
        {"smash arc, prompt off", 33326, Drawing::arc, Prompt::off, nullptr, [](Cengine& e) { e.smash_arcs(0); }, {}},
        {"form arc", 33330, Drawing::zigzag, Prompt::ok, nullptr,
         [](Cengine& e) {
             // With the prompt confirmed, long lines are formed before arcs and with the same
             // error. Without the prompt only form_arc runs, yet both rows expect the codes 4051
             // and 1096.
             e.form_long_line(0, e.m_smooth_error);
             e.form_arc(0, e.m_smooth_error);
         },
         {4051, 1096}},
        {"form arc, cancelled", 33330, Drawing::zigzag, Prompt::cancel, nullptr, nullptr, {}},
        {"form arc, prompt off", 33330, Drawing::zigzag, Prompt::off, nullptr,
         [](Cengine& e) { e.form_arc(0, e.m_smooth_error); }, {4051, 1096}},
        {"form long line", 33344, Drawing::zigzag, Prompt::ok, [](vorn::ParamDialog& d) { d.values[1] = 20; },
         [](Cengine& e) {
             // The minimum length is not an argument of form_long_line, so the typed 20 must be
             // stored before the call.
             e.m_long_line_min = 20;
             e.form_long_line(0, e.m_smooth_error);
         },
         {4049, 4050, 1095}, true},
        // del Z shape: shown always, 180 preset, angles clamped and stored.
        {"del Z shape, 20 to 30", 33360, Drawing::zigzag, Prompt::off,
         [](vorn::ParamDialog& d) {
             // The row's setup stored 150, so seeing 180 here shows that the preset does not come
             // from the stored maximum. This lambda runs although the row says Prompt::off,
             // because the dialog is shown regardless.
             EXPECT_EQ(d.values[2], 180.0);
             // Below the lower limit on purpose: 20 must reach del_z_nodes as 30.
             d.values[1] = 20;
         },
         [](Cengine& e) { e.del_z_nodes(e.m_z_max_len, 30, 180, e.m_z_max_error, 0); }, {1046}, true,
         [](Cengine& e) { e.m_z_max_angle = 150; },
         [](Cengine& e) {
             // The clamped angle is stored, not the typed one. Across these rows 20 becomes 30,
             // 120 becomes 100, and 30 stays 30.
             EXPECT_EQ(e.m_z_min_angle, 30.0);
             // The 180 on show replaces the 150 that the setup stored.
             EXPECT_EQ(e.m_z_max_angle, 180.0);
             // Confirming turns the flag on; the cancelled row expects it still 0.
             EXPECT_EQ(e.m_del_z_shape, 1);
         }},
        {"del Z shape, 120 to 100", 33360, Drawing::zigzag, Prompt::ok, [](vorn::ParamDialog& d) { d.values[1] = 120; },
         [](Cengine& e) { e.del_z_nodes(e.m_z_max_len, 100, 180, e.m_z_max_error, 0); }, {1046}, true, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_z_min_angle, 100.0); }},
        {"del Z shape, max 35 becomes 180", 33360, Drawing::zigzag, Prompt::ok,
         [](vorn::ParamDialog& d) { d.values[1] = 30, d.values[2] = 35, d.checks[0] = 1; },
         [](Cengine& e) { e.del_z_nodes(e.m_z_max_len, 30, 180, e.m_z_max_error, 1); }, {1046}, true, nullptr,
         [](Cengine& e) {
             // The typed 35 is above the minimum of 30 and still is not kept: it goes to 180, not
             // to a nearby limit.
             EXPECT_EQ(e.m_z_max_angle, 180.0);
             // The first box is both stored here and passed as the last argument of del_z_nodes.
             EXPECT_EQ(e.m_z_del_two, 1);
         }},
        {"del Z shape, cancelled", 33360, Drawing::zigzag, Prompt::cancel, nullptr, nullptr, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_del_z_shape, 0); }},
        {"del sharp corner, 170 and 5", 33362, Drawing::zigzag, Prompt::off,
         [](vorn::ParamDialog& d) { d.values[1] = 170, d.values[2] = 5; },
         [](Cengine& e) { e.del_sharp_corner(e.m_sharp_max_error, 165, 8); }, {1047}, true, nullptr,
         [](Cengine& e) {
             // The typed 170 is brought down to 165 before it is used and stored. This dialog too
             // takes its edits under Prompt::off.
             EXPECT_EQ(e.m_sharp_max_angle, 165.0);
             // Here the limit works from below: the typed 5 is raised to 8.
             EXPECT_EQ(e.m_sharp_after_angle, 8.0);
             EXPECT_EQ(e.m_del_sharp_corner, 1);
         }},
        {"del sharp corner, cancelled", 33362, Drawing::zigzag, Prompt::cancel, nullptr, nullptr, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_del_sharp_corner, 0); }},
        // insert mid: 10 inserts 30 apart and leaves 30 in memory; the file is not written.
        {"insert mid 10", 33191, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 10; },
         [](Cengine& e) { e.insert_mid_points(30, 0); }, {1044}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_mid_point_gap, 30.0); }},
        {"insert curve point", 33430, Drawing::arc, Prompt::ok, [](vorn::ParamDialog& d) { set_values(d, {2, 40}); },
         [](Cengine& e) { e.insert_curve_points(10, 2, 40); }, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_curve_pt_gap, 2.0); EXPECT_EQ(e.m_curve_pt_len, 40.0); }},
        {"short line to circle, presets without the prompt", 33428, Drawing::near_lines, Prompt::off, nullptr,
         [](Cengine& e) { e.short_lines_to_circles(5, 0.2); }, {}},
        {"short line to circle", 33428, Drawing::near_lines, Prompt::ok, [](vorn::ParamDialog& d) { set_values(d, {4, 55}); },
         [](Cengine& e) { e.short_lines_to_circles(2, 55); }, {}},
        {"shrink short closed, same dist", 33448, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 150; },
         [](Cengine& e) { e.shrink_short_closed(150, 0.0); }, {4019, 1045}, true},
        {"shrink short closed, prompt off", 33448, Drawing::square, Prompt::off, nullptr,
         [](Cengine& e) { e.shrink_short_closed(150, 20); }, {4019, 1045}, false,
         [](Cengine& e) { e.m_short_size = 150, e.m_shrink_len = 20; }},
        {"zoom short, prompt off", 33417, Drawing::near_lines, Prompt::off, nullptr,
         [](Cengine& e) { e.zoom_short_lines(e.m_short_size, 2.5, 10); }, {4019, 1048}},
        {"zoom short, typed", 33417, Drawing::near_lines, Prompt::ok, [](vorn::ParamDialog& d) { set_values(d, {70, 2, 5}); },
         [](Cengine& e) { e.zoom_short_lines(70, 2, 5); }, {4019, 1048}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_short_size, 70.0); }},
        {"close to axis 2 never records", 33367, Drawing::square, Prompt::off, nullptr,
         [](Cengine& e) { e.align_right_bottom(); }, {}},
        {"rotate 90", 32983, Drawing::zigzag, Prompt::off, nullptr,
         [](Cengine& e) {
             // A quarter turn in radians, pi/2. The -90 row differs in the sign and in its code,
             // 1039 instead of 1038.
             e.rotate_all(1.5707963267949, 0.0, 0.0);
             // Comes after the turn, because it has to work on the drawing as turned.
             e.close_to_axis();
         },
         {1038}},
        {"rotate -90", 32984, Drawing::zigzag, Prompt::off, nullptr,
         [](Cengine& e) {
             e.rotate_all(-1.5707963267949, 0.0, 0.0);
             e.close_to_axis();
         },
         {1039}},
        {"zoom", 32809, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 2; },
         [](Cengine& e) { e.scale_pieces(2, 2, 0, 0, 0.0, 0.0, 0); }, {4048, 1094}, true},
        {"X zoom never records", 32985, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 2; },
         [](Cengine& e) { e.scale_pieces(2, 1, 0, 0, 0.0, 0.0, 0); }, {}, true},
        {"Y zoom never records", 32986, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 2; },
         [](Cengine& e) { e.scale_pieces(1, 2, 0, 0, 0.0, 0.0, 0); }, {}, true},
        {"exchange XY", 33107, Drawing::zigzag, Prompt::off, nullptr, [](Cengine& e) { e.exchange_xy(); }, {}},
        {"incline x", 33156, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 0.01; },
         [](Cengine& e) {
             // The typed 0.01 is the slope itself, whereas incline y works its slope out from a
             // gap and a length.
             e.incline_x(0.01, 0.0);
             e.close_to_axis();
         },
         {4045, 1089}, true},
        // incline y: the stored gap over the work length; "each page" with paging off informs.
        {"incline y, prompt off", 33391, Drawing::square, Prompt::off, nullptr,
         [](Cengine& e) {
             // The slope is the stored gap over the stored work length, 5 / 2400 or about 0.0021.
             // The 5.0 keeps the division in floating point; 5 / 2400 in ints would be 0.
             e.incline_y(5.0 / 2400, e.m_origin_x, 0);
             e.close_to_axis();
         },
         {4046, 1090}, false, [](Cengine& e) { e.m_incline_dist = 5, e.m_work_x = 2400; }},
        {"incline y, each page without paging", 33391, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) { set_values(d, {4, 200}); },
         [](Cengine& e) {
             // With the prompt, the typed length of 200 takes the place of the work length, so the
             // slope is 4 / 200 = 0.02. The last argument is 1 for "each page", and the command
             // still runs with paging off.
             e.incline_y(4.0 / 200, e.m_origin_x, 1);
             e.close_to_axis();
         },
         {4046, 1090}, false, [](Cengine& e) { e.m_paging_on = 0; },
         [](Cengine& e) { EXPECT_EQ(e.m_incline_dist, 4.0); }},
    };
    run_rows(rows);
    // Rows have no slot for messages, so this is checked after the table. It belongs to the "each
    // page without paging" row.
    EXPECT_TRUE(sink.saw("each page need open page"));
}

}  // namespace
