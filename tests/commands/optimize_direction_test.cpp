// The start-point and direction commands of the Optimize menu, one table.
#include "optimize_fixture.h"

namespace {

// Checks the commands that move a path's start point or turn its direction, using the same table
// runner as the other Optimize tests. Start-point rows compare with a single change_start call,
// whose mode depends on the command and whose second argument follows the only-selected switch.
// Direction rows compare with sequences that select paths by direction or position and reverse
// them, so the order of clearing, selecting and reversing matters. The edit hook here ticks the
// first box, which the start-point commands read as only selected.
void only_sel(vorn::ParamDialog& d) { d.checks[0] = 1; }

TEST_F(OptimizeTest, StartPointsAndDirection) {
    // Builds a row's expected operation. Mode and sel are captured by value because the returned
    // function runs long after this call has ended. For near corner the boxes pick the mode: both
    // ticked gives 32, checks[1] cleared gives 31, and checks[2] cleared or the prompt off gives
    // 30, all recorded as 1086.
    auto start = [](int mode, int sel) { return [mode, sel](Cengine& e) { e.change_start(mode, sel); }; };
    const std::vector<OptimizeRow> rows = {
        // Only sel ticked records the selected-only code and stays ticked for the next prompt.
        {"left, only sel", 33010, Drawing::square, Prompt::ok, only_sel, start(11, 1), {3069}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_overcut_only_sel, 1); }},
        {"left, box opens ticked", 33010, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             // The before hook set m_overcut_only_sel, and the prompt must show it. Confirming
             // without touching the box then gives sel 1 and code 3069, as if it had been ticked
             // by hand.
             EXPECT_EQ(d.checks[0], 1);
             EXPECT_EQ(d.value_captions[0], "");  // no value field
         },
         start(11, 1), {3069}, false, [](Cengine& e) { e.m_overcut_only_sel = 1; }},
        {"down", 33011, Drawing::holed, Prompt::ok, nullptr, start(12, 0), {1081}},
        {"right", 33012, Drawing::holed, Prompt::off, nullptr, start(13, 0), {1082}},
        {"up", 33013, Drawing::holed, Prompt::off, nullptr, start(14, 0), {1083}},
        {"left down", 33014, Drawing::holed, Prompt::off, nullptr, start(1, 0), {1077}},
        {"right down, only sel", 33015, Drawing::holed, Prompt::ok, only_sel, start(2, 1), {3066}},
        {"right up", 33016, Drawing::holed, Prompt::off, nullptr, start(3, 0), {1078}},
        {"left up", 33017, Drawing::holed, Prompt::off, nullptr, start(4, 0), {1079}},
        {"most sharp", 33455, Drawing::zigzag, Prompt::off, nullptr, start(29, 0), {1023}},
        // The prompt off keeps the switch as it is: a replayed 3065-3078 row reaches the selection.
        {"most sharp, switch set", 33455, Drawing::zigzag, Prompt::off, nullptr, start(29, 1), {3077}, false,
         [](Cengine& e) { e.m_overcut_only_sel = 1; }},
        // Line mid records only its code; line mid2 and near corner record 4006 first.
        {"line mid", 33007, Drawing::holed, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 45; }, start(20, 0),
         {1021}, true, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_up_angle, 45.0); }},
        {"line start", 33008, Drawing::holed, Prompt::off, nullptr, start(21, 0), {1084}},
        {"line end", 33009, Drawing::holed, Prompt::off, nullptr, start(22, 0), {1085}},
        {"line mid2", 33394, Drawing::holed, Prompt::ok, nullptr, start(23, 0), {4006, 1022}},
        {"near corner, prompt off searches forward", 33456, Drawing::square, Prompt::off, nullptr, start(30, 0),
         {4006, 1086}},
        {"near corner, both ways", 33456, Drawing::square, Prompt::ok, nullptr, start(32, 0), {4006, 1086}},
        {"near corner, backward", 33456, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[1] = 0; },
         start(31, 0), {4006, 1086}},
        {"near corner, forward only", 33456, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[2] = 0; },
         start(30, 0), {4006, 1086}},
        {"change start, cancelled", 33010, Drawing::square, Prompt::cancel, only_sel, nullptr, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_overcut_only_sel, 0); }},
        // Anticlockwise: silent when every path already runs so; the square is anticlockwise.
        {"anticlockwise, nothing to turn", 33083, Drawing::square, Prompt::ok, nullptr,
         [](Cengine& e) { e.clear_selection(), e.select_clockwise(1); }, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.undo_available(), 0); }, 0},
        {"anticlockwise, prompt off", 33083, Drawing::holed, Prompt::off, nullptr,
         [](Cengine& e) {
             // Any earlier selection has to go first, because reverse_selected would turn those
             // paths as well.
             e.clear_selection();
             // To make paths anticlockwise the command picks the clockwise ones and reverses them.
             // In this drawing that is the outline; the hole already runs anticlockwise and stays
             // as it is.
             e.select_clockwise(1);
             e.reverse_selected();
         },
         {1010}},
        // Inner clockwise on a clockwise outline with an anticlockwise hole turns both.
        {"anticlockwise, inner clockwise", 33083, Drawing::holed, Prompt::ok,
         [](vorn::ParamDialog& d) {
             EXPECT_EQ(d.check_captions[0], "inner clockwise");
             d.checks[0] = 1;
         },
         [](Cengine& e) {
             // Works in two rounds, closed outlines first and inner lines second. In each, paths
             // are selected by place, m_refine_select is raised, and a selection by direction
             // follows before the reversal.
             e.clear_selection();
             e.select_closed_outlines(1);
             e.m_refine_select = 1;
             e.select_clockwise(1);
             e.reverse_selected();
             // The outline must leave the selection before the second round. It has just become
             // anticlockwise, so select_anticlockwise could no longer tell it from the hole, and
             // it would be turned back.
             e.clear_selection();
             e.select_inner_lines(0, 0.0, 10000.0, 2, 8, 1);
             e.m_refine_select = 1;
             e.select_anticlockwise(1);
             e.reverse_selected();
             e.clear_selection();
         },
         {1010}, false, nullptr,
         [](Cengine& e) {
             // The outline was drawn from (0, 0) up to (0, 200), so this y was 200; reversed, the
             // second point is (200, 0).
             EXPECT_LT(e.m_pieces[0]->plines[0]->points[1].y, 1.0);  // the outline now runs along y = 0 first
         }},
        {"clockwise", 33082, Drawing::square, Prompt::ok, nullptr,
         [](Cengine& e) {
             // The mirror image of the anticlockwise command: the square runs anticlockwise, so it
             // is selected and turned, and 1011 is recorded.
             e.clear_selection();
             e.select_anticlockwise(1);
             e.reverse_selected();
         },
         {1011}},
        {"one direction", 33328, Drawing::repeated, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[1] = 1; },
         [](Cengine& e) {
             // Duplicates and overlaps are removed before any path is turned. The collinear merge
             // runs once here, between the two deletions, while the del overlap line command with
             // its boxes ticked merges on both sides of the second.
             e.del_repeat_plines(e.m_overlap_dist, 0, 0, 0.0);
             e.merge_collinear(e.m_overlap_dist, 0);
             e.del_overlap(e.m_overlap_dist, 0);
             // The breaks come before the selections, so the two rounds below judge and turn the
             // separated parts and not the whole paths.
             e.break_at_up(0, 0, 0);
             e.clear_selection();
             e.select_y_start_small();
             e.reverse_selected();
             // Without this clear, lines turned in the y round would still be selected in the x
             // round and be turned a second time.
             e.clear_selection();
             e.select_x_start_small();
             e.reverse_selected();
             e.clear_selection();
             e.break_at_pen_up(0);
         },
         {4004, 4005, 1042}},
        {"one direction, prompt off keeps overlaps", 33328, Drawing::repeated, Prompt::off, nullptr,
         [](Cengine& e) {
             // With the prompt off the deletions, the merge and the closing pen-up break all drop
             // out, yet the recorded codes are the same three as in the confirmed row.
             e.break_at_up(0, 0, 0);
             e.clear_selection();
             e.select_y_start_small();
             e.reverse_selected();
             e.clear_selection();
             e.select_x_start_small();
             e.reverse_selected();
             e.clear_selection();
         },
         {4004, 4005, 1042}},
        {"horizontal first never records", 33181, Drawing::zigzag, Prompt::off, nullptr,
         [](Cengine& e) {
             // Mode 22 is the one the line end command uses, where it records 1085. Here the row
             // expects no code, so recording must still be armed when the command ends.
             e.change_start(22, 0);
             e.break_at_up(0, 0, 0);
             // Clearing first keeps the pen change below to the horizontal lines that the next
             // call selects.
             e.clear_selection();
             e.select_horizontal(4);
             e.set_pen_selected(3, 0);
         },
         {}},
        {"only closed never records", 33420, Drawing::near_lines, Prompt::off, nullptr, [](Cengine& e) { e.only_closed(); },
         {}},
    };
    // Rows that leave redraws at -1 expect one repaint, or none after Cancel. The row with nothing
    // to turn asks for 0 explicitly, because a confirmed prompt would otherwise call for one.
    run_rows(rows);
}

}  // namespace
