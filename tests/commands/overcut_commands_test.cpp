// The overcut and tool-compensation commands and the two Info flags, one table; then the
// rows of the faults these commands used to have.
#include <cmath>

#include "app/menu_table.h"
#include "commands/dialog_values.h"
#include "optimize_fixture.h"
#include "settings/pen_dialogs.h"

namespace {

// Fills the dialog's fields from the first one on. A shorter list leaves the later fields at their
// presets, as {-9, 50, 1e12} does with the fourth field of forward cut. The list must not be
// longer than d.values.
void set_values_overcut(vorn::ParamDialog& d, std::initializer_list<double> v) {
    size_t k = 0;
    for (double x : v) d.values[k++] = x;
}
// Selects a single polyline and leaves the others as they are, so a command for the selection can
// be told from one for the whole drawing. It needs a drawing already in place with at least one
// piece, which is why rows call it from their setup lambda.
void select_first(Cengine& e) { e.m_pieces[0]->plines[0]->selected = 1; }

// Many commands here come in pairs, one for the whole drawing and one for the selection. Both end
// in the same engine method with a switch of 0 or 1, and they record different codes:
// forward_cut(0) goes with 1014, forward_cut(1) with 3026.
TEST_F(OptimizeTest, OvercutAndToolCompensation) {
    // A row that needs a special starting state sets it in its own setup lambda, as the two that
    // begin with m_compensated at 1 do, so it does not lean on the row before it.
    const std::vector<OptimizeRow> rows = {
        // A typed min SP of 2.9 is stored as 2.
        {"forward cut, min SP 2.9", 33114, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) { set_values_overcut(d, {-2, 100, 2.9, 9}); }, [](Cengine& e) {
             // forward_cut is told only whole or selection. Distance, angle and the pen range
             // reach it through these fields, so they are set before the call.
             e.m_overcut_dist = -2, e.m_overcut_angle = 100, e.m_comp_pen_min = 2, e.m_comp_pen_max = 9;
             e.forward_cut(0);
         },
         {4003, 4008, 1014}, true, nullptr,
         [](Cengine& e) {
             // 2.9 is truncated, not rounded. A result of 3 would be wrong twice over, since 3 is
             // also what the field holds when nothing was stored.
             EXPECT_EQ(e.m_comp_pen_min, 2);
             // A run over the whole drawing sets this flag, and the flag is what makes the next
             // such run be refused.
             EXPECT_EQ(e.m_compensated, 1);
         }},
        // Refused the second time on the whole drawing, run again after "clear pre do flag".
        {"forward cut refused", 33114, Drawing::square, Prompt::ok, nullptr, nullptr, {4003, 4008, 1014}, false,
         [](Cengine& e) { e.m_compensated = 1; }},
        {"forward cut after clear pre do flag", 33114, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) { d.checks[1] = 1; },
         [](Cengine& e) {
             // The setup left the flag at 1 and the ticked box clears it, so the direct calls
             // clear it before cutting as well.
             e.m_compensated = 0;
             e.forward_cut(0);
         },
         {4003, 4008, 1014}, false, [](Cengine& e) { e.m_compensated = 1; }},
        {"forward cut, prompt off runs", 33114, Drawing::square, Prompt::off, nullptr, [](Cengine& e) { e.forward_cut(0); },
         {4003, 4008, 1014}},
        {"forward cut, cancelled", 33114, Drawing::square, Prompt::cancel, nullptr, nullptr, {}},
        {"forward cut2, only sel", 33116, Drawing::holed, Prompt::ok, nullptr,
         [](Cengine& e) {
             // The selection run leaves m_compensated at 0, so a later run over the whole drawing
             // is not refused because of it.
             e.forward_cut(1);
         },
         {4003, 4008, 3026}, false, select_first, [](Cengine& e) { EXPECT_EQ(e.m_compensated, 0); }},
        {"backward cut", 33153, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 0.5; },
         [](Cengine& e) {
             // backward_cut also gets only the whole-or-selection switch, so the typed 0.5 travels
             // through the field.
             e.m_overcut_dist = 0.5;
             e.backward_cut(0);
         },
         {}, true},
        {"backward cut, cancelled redraws", 33153, Drawing::square, Prompt::cancel, nullptr, nullptr, {}, false, nullptr,
         nullptr, 1},
        {"backward cut2, prompt off", 33152, Drawing::holed, Prompt::off, nullptr, [](Cengine& e) { e.backward_cut(1); },
         {}},
        {"corner overcut", 33087, Drawing::square, Prompt::ok, nullptr, [](Cengine& e) { e.corner_overcut(0); }, {}},
        {"corner overcut2, cancelled redraws", 33089, Drawing::square, Prompt::cancel, nullptr, nullptr, {}, false,
         nullptr, nullptr, 1},
        {"corner overcut2, prompt off", 33089, Drawing::holed, Prompt::off, nullptr,
         [](Cengine& e) { e.corner_overcut(1); }, {}},
        {"no overcut", 33111, Drawing::holed, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[0] = 0; },
         [](Cengine& e) { e.overcut(10 * e.m_consider_other, 0, 0); }, {4003, 3023}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_overcut_only_sel, 0); }},
        {"no overcut2, consider other off", 33112, Drawing::holed, Prompt::ok,
         [](vorn::ParamDialog& d) { d.checks[1] = 0; }, [](Cengine& e) { e.overcut(1, 1, 0); }, {4003, 3024}, false,
         nullptr,
         [](Cengine& e) {
             // The first argument of overcut is built from this switch: ten times
             // m_consider_other, plus 0 for "no overcut" or 1 for "no overcut2". With the box
             // cleared that is 10 * 0 + 1 = 1; with it set, 11.
             EXPECT_EQ(e.m_consider_other, 0);
             EXPECT_EQ(e.m_overcut_only_sel, 1);
         }},
        {"reverse cut", 33495, Drawing::square, Prompt::ok, nullptr, [](Cengine& e) { e.overcut(10, 0, 0); }, {}},
        {"reverse cut 2, cancelled", 33497, Drawing::square, Prompt::cancel, nullptr, nullptr, {}},
        {"shorten cut", 33523, Drawing::square, Prompt::ok, nullptr, [](Cengine& e) { e.overcut(11, 0, 1); },
         {4003, 4006, 1016}},
        // 33526 is the same command.
        {"no overcut3, only sel", 33526, Drawing::holed, Prompt::ok, [](vorn::ParamDialog& d) { d.checks[0] = 1; },
         [](Cengine& e) { e.overcut(11, 1, 1); }, {4003, 4006, 3025}},
        {"straight", 33085, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = -4; },
         [](Cengine& e) { e.straighten(1.1 * 4); }, {4003, 4006, 1015}, true},
        {"cut outward", 33365, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = -70; },
         [](Cengine& e) { e.cut_outward(70); }, {4006, 1049}, true, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_show_start, 1); }},
        {"cut outward, prompt off runs", 33365, Drawing::square, Prompt::off, nullptr,
         [](Cengine& e) { e.cut_outward(e.m_up_angle); }, {4006, 1049}},
        {"cut outward, cancelled", 33365, Drawing::square, Prompt::cancel, nullptr, nullptr, {}},
        {"toward sharp 37.8", 33458, Drawing::zigzag, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 37.8; },
         [](Cengine& e) { e.cut_toward_sharp(37); }, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_sharp_angle, 37.0); }},
        {"sharp groove", 33232, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 5; },
         [](Cengine& e) { e.sharpen_grooves(5); }, {}, false, nullptr,
         [](Cengine& e) {
             EXPECT_EQ(e.m_groove_width, 5.0);
             EXPECT_EQ(e.m_sharp_groove, 1);
             // The menu's check mark is looked up by command id and must agree with the flag just
             // checked.
             EXPECT_EQ(menu_checked(e, 33232), 1);
         }},
        {"find overcut line", 33247, Drawing::zigzag, Prompt::ok, nullptr,
         [](Cengine& e) { e.find_overcut_lines(std::fabs(e.m_overcut_dist)); }, {}},
        {"do offset, prompt off", 33384, Drawing::square, Prompt::off, nullptr,
         [](Cengine& e) { e.offset_eccentric(e.m_pen_offset_type); }, {1052}, false,
         [](Cengine& e) { e.m_pen_offset_type = 3, e.m_pen_offset_sp[0] = 1; }},
        {"do offset, cancelled", 33384, Drawing::square, Prompt::cancel, nullptr, nullptr, {}},
        {"offset left, del near", 32783, Drawing::holed, Prompt::ok, [](vorn::ParamDialog& d) { set_values_overcut(d, {3, 4}); },
         [](Cengine& e) {
             e.m_offset_dist = 3;
             // In force for this run only: the row ends by checking that m_near_dist is 3.0, not
             // the typed 4.
             e.m_near_dist = 4;
             e.offset_left(3);
             // Near points are judged on the line after its offset, so this follows offset_left.
             // The prompt-off row for offset right has no such step.
             e.del_near_points(4);
         },
         {3003}, true, [](Cengine& e) { select_first(e); }, [](Cengine& e) { EXPECT_EQ(e.m_near_dist, 3.0); }},
        {"offset right, prompt off", 32784, Drawing::holed, Prompt::off, nullptr,
         [](Cengine& e) { e.offset_right(e.m_offset_dist); },
         {3004}, false, [](Cengine& e) { select_first(e); }},
    };
    run_rows(rows);
}

// Each command is a switch with a guard on one side. From 0 it sets its flag without asking; from
// 1 it asks first, and only Yes clears it. The loop walks both flags through set, No and Yes in
// that order, each step starting from the state the last one left.
TEST_F(OptimizeTest, InfoFlagsAskBeforeClearing) {
    struct Case {
        int id;
        // A pointer to the member lets one loop body read and reset either flag on the engine.
        int Cengine::*flag;
        const char* question;
    };
    const Case cases[] = {{33376, &Cengine::m_compensated, "clear nonovercuted flag"},
                          {33377, &Cengine::m_pen_offset_done, "clear offseted flag"}};
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Emptied for each command, so that the count of questions below covers this one alone.
        sink.shown.clear();
        e.*c.flag = 0;
        doc.OnCommand(c.id);  // set at once
        EXPECT_EQ(e.*c.flag, 1);
        EXPECT_EQ(menu_checked(e, c.id), 1);
        // Setting the flag must not ask anything.
        EXPECT_TRUE(sink.shown.empty());
        // One scripted answer for the one question expected; No has to leave the flag at 1.
        sink.answers = {vorn::kAnswerNo};
        doc.OnCommand(c.id);
        EXPECT_EQ(e.*c.flag, 1);
        sink.answers = {vorn::kAnswerYes};
        doc.OnCommand(c.id);
        EXPECT_EQ(e.*c.flag, 0);
        // One question for No and one for Yes. It is an ASSERT because the next check reads
        // shown[0].
        ASSERT_EQ(sink.shown.size(), 2u);
        EXPECT_EQ(sink.shown[0].text, c.question);
        // Neither flag's change may write the settings file.
        EXPECT_FALSE(vorn::file_exists(settings_path()));
    }
    // Two commands run three times each make 6, so the run answered with No redraws too.
    EXPECT_EQ(op.redraws, 6);
}

// The faults the Parts describe, each with a row that shows the sound behaviour and a guard.
TEST_F(OptimizeTest, FaultsOfTheParts) {
    const std::vector<OptimizeRow> rows = {
        // Straight ran after Cancel and did nothing with the prompt off.
        {"straight, cancelled", 33085, Drawing::square, Prompt::cancel, nullptr, nullptr, {}},
        {"straight, prompt off", 33085, Drawing::square, Prompt::off, nullptr,
         [](Cengine& e) { e.straighten(1.1 * std::fabs(e.m_overcut_dist)); }, {4003, 4006, 1015}},
        // Without the prompt the selection twins treat only the selection, as their codes replay.
        {"forward cut2, prompt off", 33116, Drawing::holed, Prompt::off, nullptr,
         [](Cengine& e) {
             // With no prompt to tick a box in, the command id alone decides: 33116 means the
             // selection, so the switch is 1 and the code is 3026.
             e.forward_cut(1);
         },
         {4003, 4008, 3026}, false, [](Cengine& e) { select_first(e); },
         [](Cengine& e) { EXPECT_EQ(e.m_compensated, 0); }},
        {"no overcut, prompt off", 33111, Drawing::holed, Prompt::off, nullptr,
         [](Cengine& e) {
             // The confirmed row for this id clears the selection box and passes 0 as the second
             // argument. Without the prompt it is 1, so only the polyline picked in the setup is
             // treated.
             e.overcut(10, 1, 0);
         },
         {4003, 3023}, false, [](Cengine& e) { select_first(e); }},
        {"no overcut2, prompt off", 33112, Drawing::holed, Prompt::off, nullptr,
         [](Cengine& e) {
             // 11 is ten for considering others plus one for this variant; the second argument
             // again limits it to the selection.
             e.overcut(11, 1, 0);
         },
         {4003, 3024}, false, [](Cengine& e) { select_first(e); }},
        {"shorten cut, prompt off follows the switch", 33523, Drawing::holed, Prompt::off, nullptr,
         [](Cengine& e) { e.overcut(11, 1, 1); }, {4003, 4006, 3025}, false,
         [](Cengine& e) { e.m_overcut_only_sel = 1; }},
        // Incline y's length of 0 made 0/0.
        {"incline y, length 0 refused", 33391, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[1] = 0; },
         nullptr, {}, false, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_incline_dist, 7.0); }, 0},
        {"incline y, work length 0 does nothing", 33391, Drawing::square, Prompt::off, nullptr, nullptr, {}, false,
         [](Cengine& e) { e.m_work_x = 0, e.m_incline_dist = 7; }, nullptr, 0},
        // A typed int past int's range refuses the command: nothing stored, run or recorded.
        {"min SP 1e12 refused", 33114, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { set_values_overcut(d, {-9, 50, 1e12}); },
         nullptr, {}, false, nullptr,
         [](Cengine& e) {
             // The out-of-range third field must leave its own old value standing.
             EXPECT_EQ(e.m_comp_pen_min, 3);
             // The typed -9 was valid by itself and is still not stored, so the whole prompt is
             // converted before the first field is written.
             EXPECT_EQ(e.m_overcut_dist, -3.5);
         },
         0},
    };
    // 7 is the mark that the refused incline y row looks for: still finding it shows that the
    // refusal stored nothing.
    theEngine.m_incline_dist = 7;
    m_settings.m_incline_dist = 7;
    run_rows(rows);
    EXPECT_TRUE(sink.saw("length must be > 0"));
    EXPECT_TRUE(sink.saw("value out of range"));
    theEngine.m_language = 1;
    // Emptied so that the Chinese text found below can only come from the call that follows.
    sink.shown.clear();
    // An arbitrary mark: a refused conversion must leave the caller's variable alone.
    int out = 5;
    // 2 to the power 31, one more than the largest int.
    EXPECT_FALSE(typed_to_int(2147483648.0, &out));
    EXPECT_TRUE(sink.saw("数值超出范围"));
    EXPECT_EQ(out, 5);
    // NaN compares false with every bound, so a test that only looks for values outside the range
    // would let it through.
    EXPECT_FALSE(typed_to_int(std::nan(""), &out));
    // The range applies to the truncated value. Dropping the .9 gives -2147483648, which still
    // fits, although the typed number lies below it.
    EXPECT_TRUE(typed_to_int(-2147483648.9, &out));
    // Written as a subtraction because 2147483648 by itself does not fit an int.
    EXPECT_EQ(out, -2147483647 - 1);
    // Truncation gives the largest int; rounding up would give 2147483648, which is refused.
    EXPECT_TRUE(typed_to_int(2147483647.5, &out));
    EXPECT_EQ(out, 2147483647);
}

// The stored offset kind of 9 has no item: OK keeps it.
TEST_F(OptimizeTest, OffsetKindWithoutItemIsKept) {
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    e.m_pen_offset_type = 9;
    // The operator confirms without touching the dialog, so a changed kind could only come from
    // the OK handling itself.
    op.pen_offsets.push_back([](CoffsetspDlg&) { return 1; });
    doc.OnCommand(33384);
    // Shows that the dialog really opened; otherwise the 9 would be kept simply because nothing
    // ran.
    ASSERT_EQ(op.pen_offsets_shown.size(), 1u);
    EXPECT_EQ(e.m_pen_offset_type, 9);
}

}  // namespace
