// The Status menu's mode commands through the scripted operator: each command's mode and view
// option, what select and the move commands record (also replayed through RunOperation), the
// prompts of add circle, extend cross, size mark, click sort and add text with what they store
// and save, and every command refused out of array-copy mode.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/vorn_doc.h"
#include "platform/files.h"
#include "shapes/shxfont.h"
#include "settings_bytes.h"

namespace {

// Drives the global engine through doc.OnCommand and compares the engine's fields with what the
// scripted operator op and the message sink recorded. Answers to dialogs are queued in op before
// the command runs, because the command consumes them while it executes. SetUp builds the common
// start state and is called again inside the loops, so one row's results do not reach the next.
// Whether a command saved is judged by the presence of the settings file, which SetUp deletes.
class StatusModeTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest<>::SetUp();
        // A new operator drops unused answers and zeroes the counters, so checks such as one
        // redraw or one stop count a single command, not the rows before it.
        op = vorn::ScriptedOperator();  // rows call SetUp again
        sink.shown.clear();
        Cengine& e = theEngine;
        // Prompting is on by default here; tests that need a silent command, or that show a prompt
        // ignores this switch, set it to 0 after SetUp.
        e.m_param_prompt = 1;
        e.m_flow_recording = 0;
        // Only the row counts are reset. Codes left in the arrays do no harm because flow_codes
        // reads no further than rows.
        for (flow_table& t : e.m_flows) t.rows = 0;
        e.m_edit_mode = 0;
        e.m_show_nodes = e.m_show_start = e.m_show_sequence = 0;
        e.m_paging_mode = 0;
        // A file left by an earlier row would make every later existence check meaningless. The
        // result is ignored because the file is often not there.
        std::remove(settings_path().c_str());
        // Three pieces, the first one selected with its edit ended.
        add_rect(0, 0, 100, 50);
        add_rect(200, 0, 300, 50);
        add_rect(400, 0, 500, 50);
        e.m_pieces[0]->select(1);
        // With the selection edit ended here, a pending edit found after a command was opened by
        // that command and not by this preparation.
        e.end_edit(1);
        e.reset_undo();
    }
    // The name is appended directly, so m_exe_dir has to end in a path separator already.
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }
    // The settings file holds exactly what the engine holds now.
    static void expect_file_matches_engine() {
        // Keeps the bytes the command wrote, lets the engine save again and compares the two, so a
        // value changed in memory after the command's save shows up as a difference. The second
        // save writes the file itself, so a caller must check the file's existence before calling
        // this. A failed ASSERT leaves only this helper, and the calling test runs on.
        const std::string written = settings_bytes();
        ASSERT_FALSE(written.empty());
        ASSERT_EQ(theEngine.save_params(0), 0);
        EXPECT_EQ(settings_bytes(), written);
    }
    // Copies just the used part of flow 0. With rows at 0 both pointers are equal and the result
    // is an empty vector, which is what the tests expect when nothing was recorded.
    std::vector<int> flow_codes() const {
        const flow_table& t = theEngine.m_flows[0];
        return std::vector<int>(t.code, t.code + t.rows);
    }
    // Queues one reply to a parameter prompt. The edit runs even when ok is 0, so a cancelled
    // prompt still carries typed values and the test can prove they are discarded. The lambda
    // copies ok and edit because it runs after this call has returned. Without an edit the presets
    // are accepted as shown.
    void answer(int ok, std::function<void(vorn::ParamDialog&)> edit = nullptr) {
        op.prompts.push_back([ok, edit](vorn::ParamDialog& d) {
            if (edit) edit(d);
            return ok;
        });
    }
};

// One row ties a command to its expected effects. The option is a pointer to member, so the same
// row can be compared with each view flag and read from the engine with e.*option.
struct ModeRow {
    const char* name;
    int id;
    int mode;
    int Cengine::*option;  // the view aid switched on, nullptr none
    int code;              // recorded while armed, 0 none
};

// The commands that ask nothing (the prompting ones with the ask-parameters switch off).
const ModeRow kModes[] = {
    {"select", 32795, 0, nullptr, 7001},
    {"move", 32801, 1, nullptr, 7002},
    {"move X", 32802, 4, nullptr, 7003},
    {"move Y", 32803, 5, nullptr, 7004},
    {"copy", 32840, 13, nullptr, 0},
    {"penup", 32805, 2, &Cengine::m_show_nodes, 0},
    {"break", 32797, 3, &Cengine::m_show_start, 0},
    {"breakmid", 32804, 9, &Cengine::m_show_start, 0},
    {"change start", 32799, 11, &Cengine::m_show_start, 0},
    {"line", 32851, 6, nullptr, 0},
    {"line 2", 33197, 22, nullptr, 0},
    {"polyline", 33450, 29, nullptr, 0},
    {"add arc180", 32899, 15, nullptr, 0},
    {"add circle, switch off", 33101, 18, nullptr, 0},
    {"add point", 33003, 17, &Cengine::m_show_nodes, 0},
    {"del point", 33002, 16, &Cengine::m_show_nodes, 0},
    {"change point", 33104, 19, &Cengine::m_show_nodes, 0},
    {"round corner", 32798, 10, &Cengine::m_show_nodes, 0},
    {"square corner", 33173, 20, nullptr, 0},
    {"oblique corner", 33174, 21, nullptr, 0},
    {"extend cross, switch off", 32800, 8, nullptr, 0},
    {"extend cross 2", 33322, 24, nullptr, 0},
    {"size mark, switch off", 33305, 23, &Cengine::m_show_nodes, 0},
    {"measure", 32796, 12, nullptr, 0},
    {"measure degree", 33465, 30, nullptr, 0},
    {"line sorting", 33356, 25, nullptr, 0},
    {"layout", 33518, 28, nullptr, 0},
    {"rotate", 33388, 27, nullptr, 0},
    {"machine polyline", 33485, 80, nullptr, 0},
};

// Modes that work on the selection already made; the others start from none.
bool keeps_selection(int mode) { return mode == 1 || mode == 4 || mode == 5 || mode == 11 || mode == 13 || mode == 24 || mode == 25 || mode == 27; }

TEST_F(StatusModeTest, EachCommandSetsItsModeAndViewOption) {
    Cengine& e = theEngine;
    // Every row runs twice, armed and disarmed, because recording must change neither the mode nor
    // the view option, only the flow table and the arming.
    for (const ModeRow& r : kModes)
        for (int armed : {1, 0}) {
            SCOPED_TRACE(std::string(r.name) + (armed ? " armed" : " disarmed"));
            SetUp();
            e.m_param_prompt = 0;
            // The start mode must differ from the target, or a command that did nothing would
            // pass. Mode 12 serves for all rows but measure, whose own mode is 12 and which starts
            // from 6.
            e.m_edit_mode = r.mode == 12 ? 6 : 12;  // some other mode first
            e.m_flow_recording = armed;
            ASSERT_TRUE(doc.HasCommand(r.id));
            ASSERT_TRUE(doc.OnCommand(r.id));
            EXPECT_EQ(e.m_edit_mode, r.mode);
            // Checks all three flags, so a command that switches on a wrong one fails as well. For
            // penup only m_show_nodes may be 1; for a row with nullptr no flag matches and all
            // must stay 0.
            for (int Cengine::*opt : {&Cengine::m_show_nodes, &Cengine::m_show_start, &Cengine::m_show_sequence})
                EXPECT_EQ(e.*opt, opt == r.option ? 1 : 0);
            EXPECT_EQ(flow_codes(), armed && r.code ? std::vector<int>{r.code} : std::vector<int>{});
            if (armed && r.code) {
                EXPECT_EQ(e.m_flows[0].param[0], 0.0);
            }
            // Arming lasts until a command records something. Armed select records 7001, leaves
            // the flag at 0 and counts one stop; armed copy has no code, so the flag stays 1 and
            // no stop is counted.
            EXPECT_EQ(e.m_flow_recording, armed && !r.code ? 1 : 0);
            EXPECT_EQ(op.recording_stops, armed && r.code ? 1 : 0);
            EXPECT_TRUE(op.asked.empty());
            EXPECT_EQ(op.redraws, 1);
            EXPECT_EQ(op.focus, 1);
            EXPECT_FALSE(vorn::file_exists(settings_path()));
            // SetUp selected this piece, so a 1 means the selection survived the command and a 0
            // means the mode change cleared it.
            EXPECT_EQ(e.m_pieces[0]->plines[0]->selected, keeps_selection(r.mode) ? 1 : 0);
            // Only select ends an edit: the selection the mode change cleared stays an open edit.
            if (r.mode == 0) {
                EXPECT_EQ(e.m_pending_edit, 0);
            } else if (!keeps_selection(r.mode)) {
                // Clearing the selection opens an edit with tag 310 that this command does not
                // close. SetUp had ended its own edit, so the tag can only come from the mode
                // change.
                EXPECT_EQ(e.m_pending_edit, 310);
            }
            EXPECT_TRUE(sink.shown.empty());
        }
}

TEST_F(StatusModeTest, LayoutAndMachinePolylineSetTheirSwitches) {
    Cengine& e = theEngine;
    // Each switch starts at the opposite of its expected value, so all three assignments have to
    // happen for the test to pass.
    e.m_inside_click_select = 0, e.m_add_select = 1, e.m_drag_move = 0;
    doc.OnCommand(33518);
    EXPECT_EQ(e.m_edit_mode, 28);
    EXPECT_EQ(e.m_inside_click_select, 1);
    EXPECT_EQ(e.m_add_select, 0);
    EXPECT_EQ(e.m_drag_move, 1);

    e.m_feedback = 0;
    // Ones are planted in every head's timeout so that the later check for zeros proves the
    // command cleared the whole array.
    for (auto& t : e.m_head_timeout) t = 1;
    doc.OnCommand(33485);
    EXPECT_EQ(e.m_edit_mode, 80);
    EXPECT_EQ(e.m_feedback, 1);
    for (const auto& t : e.m_head_timeout) EXPECT_EQ(t, 0);
    // Memory only: nothing saved.
    EXPECT_FALSE(vorn::file_exists(settings_path()));
}

// Flow replay brings the four recorded codes back to their commands, which record them again
// while armed.
TEST_F(StatusModeTest, MouseModeCodesReplayThroughTheirCommands) {
    Cengine& e = theEngine;
    const int modes[] = {0, 1, 4, 5};
    for (int armed : {1, 0})
        for (int k = 3; k >= 0; --k) {
            SCOPED_TRACE(7001 + k);
            SetUp();
            e.m_edit_mode = 12;
            e.m_flow_recording = armed;
            EXPECT_EQ(doc.RunOperation(0, 7001 + k), 0);
            EXPECT_EQ(e.m_edit_mode, modes[k]);
            // Exactly one entry is expected: the replayed command records its code once, and the
            // replay itself adds no second row.
            EXPECT_EQ(flow_codes(), armed ? std::vector<int>{7001 + k} : std::vector<int>{});
            EXPECT_EQ(op.redraws, 1);
            EXPECT_TRUE(sink.shown.empty());
        }
}

// Select ends the selection edit with tag 310, which keeps the page table (any other tag
// drops it), and switches the page display off.
TEST_F(StatusModeTest, SelectEndsTheSelectionEditAndLeavesPageDisplay) {
    Cengine& e = theEngine;
    e.m_edit_mode = 1;
    e.m_paging_mode = 1;
    // A page table of three pages, marked as split, is planted so that its loss would be visible
    // if the edit were ended with another tag.
    e.m_page_count = 3;
    e.m_split_done = 1;
    e.m_flow_recording = 1;
    doc.OnCommand(32795);
    EXPECT_EQ(e.m_edit_mode, 0);
    EXPECT_EQ(e.m_paging_mode, 0);
    EXPECT_EQ(e.m_pieces[0]->plines[0]->selected, 0);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.m_page_count, 3);
    EXPECT_EQ(e.m_split_done, 1);
    EXPECT_EQ(flow_codes(), std::vector<int>{7001});
    // SetUp emptied the undo history, so this shows that clearing the selection through select
    // leaves no step to undo.
    EXPECT_FALSE(e.undo_available());
}

TEST_F(StatusModeTest, AddCircleStoresTheAbsoluteDiameter) {
    Cengine& e = theEngine;
    // Read from a new engine because the global one may carry a diameter set by another test.
    EXPECT_EQ(std::make_unique<Cengine>()->m_circle_diameter, 6.0);  // the start value
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        SetUp();
        e.m_language = lang;
        e.m_circle_diameter = 6;
        e.m_edit_mode = 12;
        // A negative entry is accepted and only its sign is dropped: -12.5 is stored as 12.5.
        answer(1, [](vorn::ParamDialog& d) { d.values[0] = -12.5; });
        doc.OnCommand(33101);
        ASSERT_EQ(op.asked.size(), 1u);
        // op.asked keeps the dialog as it was presented, before the scripted edit, so this reads
        // the preset 6 and not the typed -12.5.
        EXPECT_EQ(op.asked[0].values[0], 6.0);
        EXPECT_EQ(op.asked[0].value_captions[0], lang == 2 ? "circle dia" : "圆的直径");
        EXPECT_EQ(e.m_circle_diameter, 12.5);
        EXPECT_EQ(e.m_edit_mode, 18);
        EXPECT_FALSE(vorn::file_exists(settings_path()));
        EXPECT_EQ(op.redraws, 1);
    }
    // Cancel keeps the mode and the diameter, and only returns the focus.
    e.m_edit_mode = 12;
    // There is no SetUp between the last accepted prompt and this cancel, so the counters are
    // zeroed by hand and the diameter is still 12.5 from the loop.
    op.redraws = op.focus = 0;
    answer(0, [](vorn::ParamDialog& d) { d.values[0] = 3; });
    doc.OnCommand(33101);
    EXPECT_EQ(e.m_edit_mode, 12);
    EXPECT_EQ(e.m_circle_diameter, 12.5);
    EXPECT_EQ(op.redraws, 0);
    EXPECT_EQ(op.focus, 1);
}

TEST_F(StatusModeTest, ExtendCrossStoresBothBoxes) {
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        SetUp();
        e.m_language = lang;
        // The stored boxes start as 1 and 0 and the reply turns both round, so neither a swapped
        // pair nor an ignored reply can pass.
        e.m_extend_no_shorten = 1, e.m_extend_no_extend = 0;
        answer(1, [](vorn::ParamDialog& d) { d.checks[0] = 0, d.checks[1] = 1; });
        doc.OnCommand(32800);
        ASSERT_EQ(op.asked.size(), 1u);
        const vorn::ParamDialog& shown = op.asked[0];
        EXPECT_EQ(shown.value_captions[0], "");  // no value field
        EXPECT_EQ(shown.checks[0], 1);
        EXPECT_EQ(shown.checks[1], 0);
        EXPECT_EQ(shown.check_captions[0], lang == 2 ? "no shorten" : "不能缩短");
        EXPECT_EQ(shown.check_captions[1], lang == 2 ? "no extend" : "不能延长");
        EXPECT_EQ(shown.check_captions[2], "");
        EXPECT_EQ(e.m_extend_no_shorten, 0);
        EXPECT_EQ(e.m_extend_no_extend, 1);
        EXPECT_EQ(e.m_edit_mode, 8);
        EXPECT_FALSE(vorn::file_exists(settings_path()));
    }
    // The loop left the boxes at 0 and 1. The cancelled reply ticks the first one, and the checks
    // show that the tick is not stored.
    e.m_edit_mode = 12;
    answer(0, [](vorn::ParamDialog& d) { d.checks[0] = 1; });
    doc.OnCommand(32800);
    EXPECT_EQ(e.m_edit_mode, 12);
    EXPECT_EQ(e.m_extend_no_shorten, 0);
    EXPECT_EQ(e.m_extend_no_extend, 1);
}

// Typed values go in as doubles, the count included, since that is what the dialog holds. The
// width, depth and count after the boxes are the values expected in the engine.
struct SizeMarkCase {
    const char* name;
    double typed[5];  // width, depth, gap, half gap, count
    int boxes[2];     // add 0.5, inner
    double width, depth;
    int count;
    bool saves;
};


// Settings 3, 3, 2, 4, 37, boxes 0 and 1 before every case.
TEST_F(StatusModeTest, SizeMarkStoresAllWhenOneDiffersAndSaves) {
    // The depth may not fall below 0.6 of the width: at width 10 the floor is 6, so 4 becomes 6
    // while 7 stays. The count is cut to its whole part, 12.9 to 12, and kept within 0 to 100. The
    // limit has to be applied to the double, because converting 1e12 to int is undefined in C++.
    const SizeMarkCase cases[] = {
        {"depth raised to 0.6 width", {10, 4, 2, 4, 37}, {0, 1}, 10, 6, 37, true},
        {"deep enough kept", {10, 7, 2, 4, 37}, {0, 1}, 10, 7, 37, true},
        {"count above 100", {3, 3, 2, 4, 250}, {0, 1}, 3, 3, 100, true},
        {"count below 0", {3, 3, 2, 4, -3}, {0, 1}, 3, 3, 0, true},
        {"count far past int", {3, 3, 2, 4, 1e12}, {0, 1}, 3, 3, 100, true},
        {"count whole part", {3, 3, 2, 4, 12.9}, {0, 1}, 3, 3, 12, true},
        {"a box alone", {3, 3, 2, 4, 37}, {1, 1}, 3, 3, 37, true},
        // Unchanged: nothing stored, so the stored shallow depth is not raised, no file.
        {"unchanged", {3, 3, 2, 4, 37}, {0, 1}, 3, 3, 37, false},
    };
    Cengine& e = theEngine;
    for (const SizeMarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        e.m_size_mark_width = 3, e.m_size_mark_height = 3, e.m_size_mark_gap = 2, e.m_size_mark_half_gap = 4;
        e.m_size_mark_count = 37, e.m_size_mark_halves = 0, e.m_size_mark_inner = 1;
        answer(1, [&c](vorn::ParamDialog& d) {
            for (int k = 0; k < 5; ++k) d.values[k] = c.typed[k];
            d.checks[0] = c.boxes[0], d.checks[1] = c.boxes[1];
        });
        doc.OnCommand(33305);
        EXPECT_EQ(e.m_size_mark_width, c.width);
        EXPECT_EQ(e.m_size_mark_height, c.depth);
        EXPECT_EQ(e.m_size_mark_count, c.count);
        EXPECT_EQ(e.m_size_mark_halves, c.boxes[0]);
        EXPECT_EQ(e.m_size_mark_inner, c.boxes[1]);
        EXPECT_EQ(e.m_edit_mode, 23);
        EXPECT_EQ(e.m_show_nodes, 1);
        // This must come before the comparison below, which saves the settings itself and would
        // create the file.
        EXPECT_EQ(vorn::file_exists(settings_path()), c.saves);
        if (c.saves) expect_file_matches_engine();
    }
}

TEST_F(StatusModeTest, SizeMarkPromptInBothLanguagesAndCancel) {
    Cengine& e = theEngine;
    const char* const en[] = {"width", "height", "gap", "half gap", "size"};
    const char* const zh[] = {"宽度", "深度", "间隔", "半码间隔", "码数(10:方形,5:U形,1:V形)"};
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        SetUp();
        e.m_language = lang;
        // The five presets are all different, so a value shown in the wrong field is caught.
        e.m_size_mark_width = 5, e.m_size_mark_height = 4, e.m_size_mark_gap = 3, e.m_size_mark_half_gap = 2;
        e.m_size_mark_count = 7, e.m_size_mark_halves = 1, e.m_size_mark_inner = 0;
        e.m_edit_mode = 12;
        answer(0, [](vorn::ParamDialog& d) { d.values[0] = 50; });
        doc.OnCommand(33305);
        ASSERT_EQ(op.asked.size(), 1u);
        const vorn::ParamDialog& d = op.asked[0];
        const double presets[] = {5, 4, 3, 2, 7};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(d.values[k], presets[k]);
            EXPECT_EQ(d.value_captions[k], lang == 2 ? en[k] : zh[k]);
        }
        EXPECT_EQ(d.checks[0], 1);
        EXPECT_EQ(d.checks[1], 0);
        EXPECT_EQ(d.check_captions[0], lang == 2 ? "add 0.5" : "加0.5码(半码U形间隔不一样)");
        EXPECT_EQ(d.check_captions[1], lang == 2 ? "inner" : "向内");
        // Cancel: nothing stored, no mode, no file, only the focus back.
        EXPECT_EQ(e.m_size_mark_width, 5);
        EXPECT_EQ(e.m_edit_mode, 12);
        // The view option is also left alone, so this command switches it on only after the prompt
        // has been accepted.
        EXPECT_EQ(e.m_show_nodes, 0);
        EXPECT_FALSE(vorn::file_exists(settings_path()));
        EXPECT_EQ(op.redraws, 0);
        EXPECT_EQ(op.focus, 1);
    }
}

TEST_F(StatusModeTest, ClickSortNeedsTwoPieces) {
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        SetUp();
        e.m_language = lang;
        // One piece is just below the minimum of two. The refusal comes before the prompt, as
        // op.asked stays empty, and the mode is not touched.
        e.m_pieces.resize(1);
        e.m_edit_mode = 12;
        doc.OnCommand(33517);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, lang == 2 ? "have no graph to do" : "样片太少,没法排序");
        EXPECT_TRUE(op.asked.empty());
        EXPECT_EQ(e.m_edit_mode, 12);
        EXPECT_EQ(e.m_show_sequence, 0);
    }
}

TEST_F(StatusModeTest, ClickSortStartsAtTheTypedPosition) {
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        SetUp();
        e.m_language = lang;
        e.m_param_prompt = 0;  // asked whatever the switch says
        e.m_click_sort_next = 0;
        e.m_inside_click_select = 0, e.m_add_select = 1;
        // The typed position counts from 1 and loses its fraction, while the stored index counts
        // from 0: 3.7 becomes 3 and is stored as 2.
        answer(1, [](vorn::ParamDialog& d) { d.values[0] = 3.7; });
        doc.OnCommand(33517);
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].values[0], 1.0);
        EXPECT_EQ(op.asked[0].value_captions[0], lang == 2 ? "start seq" : "开始序号");
        EXPECT_EQ(e.m_click_sort_next, 2);  // the first clicked piece gets index 2
        EXPECT_EQ(e.m_show_sequence, 1);
        EXPECT_EQ(e.m_inside_click_select, 1);
        EXPECT_EQ(e.m_add_select, 0);
        EXPECT_EQ(e.m_edit_mode, 26);
        EXPECT_FALSE(vorn::file_exists(settings_path()));
        EXPECT_EQ(op.redraws, 1);
    }
    // Cancel does nothing more.
    SetUp();
    e.m_click_sort_next = 4;
    e.m_edit_mode = 12;
    answer(0, [](vorn::ParamDialog& d) { d.values[0] = 9; });
    doc.OnCommand(33517);
    EXPECT_EQ(e.m_click_sort_next, 4);
    EXPECT_EQ(e.m_show_sequence, 0);
    EXPECT_EQ(e.m_edit_mode, 12);
    EXPECT_EQ(op.redraws, 0);
}

// A start no int holds, or whose predecessor no int holds, refuses the command: nothing set.
TEST_F(StatusModeTest, ClickSortStartOutsideIntIsRefused) {
    Cengine& e = theEngine;
    // The first two values do not fit an int at all. The third does, but the stored index is one
    // less, and -2147483649 does not fit.
    for (double typed : {1e12, -1e12, -2147483648.0}) {
        SCOPED_TRACE(typed);
        SetUp();
        e.m_click_sort_next = 5;
        e.m_edit_mode = 12;
        answer(1, [typed](vorn::ParamDialog& d) { d.values[0] = typed; });
        doc.OnCommand(33517);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "value out of range");
        EXPECT_EQ(e.m_click_sort_next, 5);
        EXPECT_EQ(e.m_show_sequence, 0);
        EXPECT_EQ(e.m_edit_mode, 12);
        EXPECT_EQ(op.redraws, 0);
    }
    // The neighbour that fits: -2147483647 gives the lowest int.
    SetUp();
    answer(1, [](vorn::ParamDialog& d) { d.values[0] = -2147483647.0; });
    doc.OnCommand(33517);
    EXPECT_TRUE(sink.shown.empty());
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal would
    // have a wider type.
    EXPECT_EQ(e.m_click_sort_next, -2147483647 - 1);
    EXPECT_EQ(e.m_edit_mode, 26);
}

TEST_F(StatusModeTest, AddTextPresetsAnEmptyTextAndIsAlwaysShown) {
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        SCOPED_TRACE(lang);
        SetUp();
        e.m_language = lang;
        e.m_param_prompt = 0;
        e.m_text.clear();
        e.m_text_height = 10, e.m_text_angle = 0;
        e.m_ascii_font_offset = 5, e.m_big_font_offset = -5;
        // The operator passes every shape dialog as its base type. The downcast is valid only
        // because command 32882 opens a TextDialog, so this reply must not be left in the queue
        // for another command.
        op.shapes.push_back([](vorn::ShapeDialog& s) {
            auto& d = static_cast<vorn::TextDialog&>(s);
            d.ascii_yoffset = 7, d.big_yoffset = -7;
            d.text += "x";
            return 1;
        });
        doc.OnCommand(32882);
        ASSERT_EQ(op.shapes_shown.size(), 1u);
        const auto& shown = static_cast<const vorn::TextDialog&>(*op.shapes_shown[0]);
        // The preset depends on the language: the Chinese one adds two Chinese characters, so it
        // covers both the ASCII and the big font.
        const std::string preset = lang == 2 ? "abc123" : "abc123中国";
        EXPECT_EQ(shown.text, preset);
        EXPECT_EQ(shown.height, 10);
        EXPECT_EQ(shown.ascii_yoffset, 5);
        EXPECT_EQ(shown.big_yoffset, -5);
        // The appended x shows that the engine takes the edited text back from the dialog, while
        // the shown copy above still holds the bare preset.
        EXPECT_EQ(e.m_text, preset + "x");
        EXPECT_EQ(e.m_ascii_font_offset, 7);
        EXPECT_EQ(e.m_big_font_offset, -7);
        EXPECT_EQ(e.m_edit_mode, 14);
        // Text and offsets are memory only: unchanged height, angle and fonts save nothing.
        EXPECT_FALSE(vorn::file_exists(settings_path()));
    }
    // A text already there is shown as it is.
    e.m_text = "AB";
    e.m_edit_mode = 12;
    op.shapes_shown.clear();
    op.redraws = op.focus = 0;
    op.shapes.push_back([](vorn::ShapeDialog&) { return 0; });
    doc.OnCommand(32882);
    ASSERT_EQ(op.shapes_shown.size(), 1u);
    EXPECT_EQ(static_cast<const vorn::TextDialog&>(*op.shapes_shown[0]).text, "AB");
    // Cancel: nothing stored, the mode kept, the view repainted all the same.
    EXPECT_EQ(e.m_edit_mode, 12);
    EXPECT_EQ(e.m_text, "AB");
    // This differs from add circle, extend cross, size mark and click sort, where a cancelled
    // prompt causes no redraw.
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(op.focus, 1);
}

TEST_F(StatusModeTest, AddTextSavesAChangedHeightAndClearsAFontWhoseChoiceChanged) {
    Cengine& e = theEngine;
    const std::string font = std::string(VORN_TEST_DATA) + "/shapes/hershey_simplex.shx";
    // The edit is applied both to the live dialog and to a separate expected one, so each case
    // states its change once.
    struct Case {
        const char* name;
        std::function<void(vorn::TextDialog&)> edit;
        bool ascii_cleared, big_cleared, saves;
    };
    const Case cases[] = {
        {"height", [](vorn::TextDialog& d) { d.height = 25; }, false, false, true},
        {"angle", [](vorn::TextDialog& d) { d.angle = 90; }, false, false, true},
        {"ascii font", [](vorn::TextDialog& d) { d.ascii_font = 2; }, true, false, true},
        {"big font", [](vorn::TextDialog& d) { d.big_font = 3; }, false, true, true},
        {"nothing", [](vorn::TextDialog&) {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        e.m_text = "AB";
        e.m_text_height = 10, e.m_text_angle = 0, e.m_ascii_font_choice = 1, e.m_big_font_choice = 1;
        // Both slots must really hold a font before the command, or a cleared slot could not be
        // told from one never filled. The same file serves for both because only loaded() is
        // examined.
        ASSERT_TRUE(shx_load(e.m_ascii_font, font));
        ASSERT_TRUE(shx_load(e.m_big_font, font));
        // Starts from the engine's own settings and then gets the case's edit, so fields the case
        // leaves alone are checked for being unchanged too.
        vorn::TextDialog want;
        want.height = 10, want.angle = 0, want.ascii_font = 1, want.big_font = 1;
        c.edit(want);
        op.shapes.push_back([&c](vorn::ShapeDialog& s) {
            c.edit(static_cast<vorn::TextDialog&>(s));
            return 1;
        });
        doc.OnCommand(32882);
        EXPECT_EQ(e.m_text_height, want.height);
        EXPECT_EQ(e.m_text_angle, want.angle);
        EXPECT_EQ(e.m_ascii_font_choice, want.ascii_font);
        EXPECT_EQ(e.m_big_font_choice, want.big_font);
        // A slot is emptied only when its own choice changes: going from 1 to 2 for the ASCII font
        // clears that slot and leaves the big font loaded, and a new height or angle clears
        // neither.
        EXPECT_EQ(e.m_ascii_font.loaded(), !c.ascii_cleared);
        EXPECT_EQ(e.m_big_font.loaded(), !c.big_cleared);
        EXPECT_EQ(vorn::file_exists(settings_path()), c.saves);
        if (c.saves) expect_file_matches_engine();
        EXPECT_EQ(e.m_edit_mode, 14);
        // The fonts live in the global engine, so they are released here and not left for whatever
        // runs next.
        e.m_ascii_font.clear();
        e.m_big_font.clear();
    }
}

// Array copy is left only for select: every other command shows the refusal and keeps mode
// 7, yet still sets its view option and switches and repaints.
TEST_F(StatusModeTest, ArrayCopyModeRefusesEveryOtherStatusCommand) {
    Cengine& e = theEngine;
    std::vector<int> ids;
    for (const ModeRow& r : kModes)
        if (r.mode != 0) ids.push_back(r.id);
    // Click sort and add text have no row in kModes and enter the list only here.
    for (int id : {33101, 32800, 33305, 33517, 32882}) ids.push_back(id);  // prompted
    for (int lang : {1, 2})
        for (int id : ids) {
            SCOPED_TRACE(std::to_string(id) + (lang == 2 ? " en" : " zh"));
            SetUp();
            e.m_language = lang;
            e.m_param_prompt = 1;
            ASSERT_EQ(e.set_edit_mode(7), 0);
            // The flags are cleared after mode 7 is entered, so a 1 found later was set by the
            // refused command.
            e.m_show_nodes = e.m_show_start = 0;
            e.m_feedback = 0;
            // A reply for each kind of dialog is queued whatever the command. Those that ask
            // nothing leave them unused, and the next SetUp throws them away.
            answer(1);
            op.shapes.push_back([](vorn::ShapeDialog&) { return 1; });
            // Drops any message from entering mode 7, so the single message counted below is the
            // refusal.
            sink.shown.clear();
            doc.OnCommand(id);
            EXPECT_EQ(e.m_edit_mode, 7);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, lang == 2 ? "please exit arr copy mode" : "要先退出阵列复制模式,");
            EXPECT_EQ(op.redraws, 1);
            // Finds the view option by command id. Click sort has no row here, so its
            // m_show_sequence flag is checked separately below.
            for (const ModeRow& r : kModes)
                if (r.id == id && r.option) {
                    EXPECT_EQ(e.*r.option, 1);
                }
            if (id == 33305) {
                EXPECT_EQ(e.m_show_nodes, 1);
            }
            if (id == 33485) {
                EXPECT_EQ(e.m_feedback, 1);
            }
            if (id == 33517) {
                EXPECT_EQ(e.m_show_sequence, 1);
            }
        }
    // Select leaves it.
    SetUp();
    ASSERT_EQ(e.set_edit_mode(7), 0);
    doc.OnCommand(32795);
    EXPECT_EQ(e.m_edit_mode, 0);
    EXPECT_TRUE(sink.shown.empty());
}

}  // namespace
