// The Edit menu's transforms and shape edits as a table: each row runs one command on a small
// drawing (a 10 x 10 square of pen 1, an open three-point line of pen 4, a circle) with its
// prompt confirmed, cancelled or switched off, in both languages, through its menu id and, for
// the commands that record, through the operation code; the drawing is compared with the
// engine operations the command should have run, and the captions and presets shown, the edit
// tag, the flow rows, the settings file's bytes, one undo, redraw and focus are checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "machine/link_fixture.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "edit_drawing.h"
#include "end_edit_tags.h"
#include "engine/engine.h"
#include "operations/camera_marks.h"
#include "geometry/remark.h"
#include "commands/resize_dialog.h"
#include "platform/files.h"
#include "settings_bytes.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

// How run() answers the prompt. ok and cancel both switch prompting on, and the queued callback
// returns 1 for ok and 0 for cancel. off clears m_param_prompt, but the callback still stands
// ready with 1, because some commands ask whatever the switch says.
enum class TransformPrompt { ok, cancel, off };

// Two empty lists mean that no prompt may appear. A list holding one "" is different: the prompt
// is expected, with its first value field hidden, as the mirror prompts have it.
struct PromptCaptions {
    std::vector<std::string> values, checks;  // the shown ones, in order ("" hidden)
};

// Rows are written as positional aggregates, so a new field belongs at the end with a default, or
// the existing rows shift. A cancelled row can stop after its captions: the defaults then demand
// an unchanged drawing, no flow rows, no tag and no save.
struct TransformRow {
    const char* name;
    int id;
    TransformPrompt prompt;
    // zh is compared when the language is below 2 and en from 2 on; run_rows uses 0 and 2.
    PromptCaptions zh, en;                                    // empty: no prompt shown
    // Compared with the dialog as it was when it opened, before edit touches it: the rotate row
    // expects 5 here although its edit types -30. Values beyond the end of the list are not
    // compared.
    std::vector<double> presets = {};                         // the values the prompt opens with
    // Called inside the prompt callback whatever the answer will be. It is also the place to check
    // how the boxes were ticked at opening, since run() compares captions and values but not
    // ticks.
    std::function<void(vorn::ParamDialog&)> edit = nullptr;  // the operator's changes before OK
    // Applied straight to the engine to produce the wanted drawing. Null means that the drawing
    // must come out as it went in.
    std::function<void(Cengine&)> expected = nullptr;        // what should have run
    // An empty list also says that the command leaves recording armed; a filled one says that
    // recording is switched off once the command has written its rows.
    std::vector<int> codes = {};                              // flow rows while armed
    // Earlier tags of the same command are not compared. With 0 even a single end_edit call fails
    // the row.
    int tag = 0;                                              // the last end_edit tag (0: none)
    bool saves = false;                                       // the settings file rewritten
    // Runs after the reset and the build, both for the reference and for the real run, so the two
    // start from the same state. What it adds belongs to the state that undo must return to.
    std::function<void(Cengine&)> before = nullptr;
    // When set, the row runs again in both languages through RunOperation, with the same
    // expectations as the menu run, flow rows included.
    int replay = 0;  // the operation code that replays it (0: none)
    // Needed where the default does not hold: the cancelled dash repaints once, so its row says 1.
    int redraws = -1;  // -1: once, none after Cancel
};

// Checks each command against a reference made on the same global engine: reference() builds the
// drawing, applies the expected operations and keeps the result as text, then run() resets,
// rebuilds and issues the command. The settings copied in SetUp are put back before each of these
// passes, so a value stored by one row cannot become the preset of the next.
class TransformTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        theEngine.m_end_edit_hook = record_tag;
        // Copies just the Csettings part of the engine; reset_settings writes it back the same
        // way.
        m_settings = theEngine;
    }
    void TearDown() override {
        // theEngine is global and outlives the test, so a hook left in place would go on recording
        // in tests that do not expect it.
        theEngine.m_end_edit_hook = nullptr;
        CommandTest::TearDown();
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }

    static void build() { build_edit_drawing(); }

    // Puts the settings back to the copy from SetUp, then sets by hand the values the rows rely
    // on, such as the rotate step of 5 shown as a preset. It leaves the drawing to build(), and a
    // row's before must come after it: the camera mark count, for one, is zeroed here.
    void reset_settings(int language) {
        Cengine& e = theEngine;
        // The cast restricts the assignment to the settings base; engine members outside Csettings
        // keep their values.
        static_cast<Csettings&>(e) = m_settings;
        e.m_language = language;
        e.m_near_dist = 0.2;
        e.m_flow_recording = 0;
        e.m_flows[0].rows = 0;
        e.m_show_start = 0;
        e.m_special_mode = 0;
        e.m_shrink_len = 0;
        e.m_break_separate = 1;
        e.m_rotate_step = 5;
        e.m_cam_mark_count = 0;
        e.m_resize_lock = e.m_resize_by_rate = e.m_resize_ref = 0;
        e.m_resize_rate_x = e.m_resize_rate_y = 100;
        e.m_resize_add_x = e.m_resize_add_y = 0;
    }

    // Returns the drawing the command should leave, as text. It works on the same global engine as
    // the command, so whatever it changes, settings included, has to be reset before the real run.
    std::string reference(const TransformRow& r, int language) {
        reset_settings(language);
        build();
        if (r.before) r.before(theEngine);
        if (r.expected) r.expected(theEngine);
        return document_json(theEngine, true);
    }

    // Runs the row in one language, by menu id (replay false) or by its operation code.
    void run(const TransformRow& r, int language, bool replay, bool armed = true) {
        SCOPED_TRACE(testing::Message() << r.name << " language " << language << (replay ? " replayed" : "")
                                        << (armed ? "" : " disarmed"));
        // Has to come first: it overwrites the engine's drawing and settings, which the lines
        // below then set up afresh.
        const std::string want = reference(r, language);
        Cengine& e = theEngine;
        reset_settings(language);
        build();
        if (r.before) r.before(e);
        // Taken after before, so that undo is measured against the prepared drawing. For the
        // kinked rows that includes the extra piece.
        const std::string start = document_json(e, true);
        // A settings file one byte longer than any save: a save of any settings replaces it.
        ASSERT_EQ(e.save_params(0), 0);
        ASSERT_TRUE(vorn::write_file_atomic(settings_path(), settings_bytes() + "#"));
        const std::string bytes_before = settings_bytes();
        e.m_param_prompt = r.prompt == TransformPrompt::off ? 0 : 1;
        e.m_flow_recording = armed ? 1 : 0;
        op.prompts.clear();
        op.asked.clear();
        op.redraws = op.focus = 0;
        g_tags.clear();
        // Queued for off rows too. The dash2 row has the switch off and still gets its prompt,
        // which this answers with OK. Where no prompt comes, the entry stays in the queue and the
        // clear in the next run drops it.
        op.prompts.push_back([&r](vorn::ParamDialog& d) {
            if (r.edit) r.edit(d);
            return r.prompt == TransformPrompt::cancel ? 0 : 1;
        });
        // Both ways lead to the same checks below, so a replayed operation has to ask, record, tag
        // and save just as the menu command does.
        if (replay) {
            EXPECT_EQ(doc.RunOperation(0, r.replay), 0);
        } else {
            ASSERT_TRUE(doc.HasCommand(r.id));
            ASSERT_TRUE(doc.OnCommand(r.id));
        }
        const PromptCaptions& want_captions = language >= 2 ? r.en : r.zh;
        const bool shown = !want_captions.values.empty() || !want_captions.checks.empty();
        // Fatal on a mismatch, because op.asked[0] is read next.
        ASSERT_EQ(op.asked.size(), shown ? 1u : 0u);
        if (shown) {
            const vorn::ParamDialog& d = op.asked[0];
            for (size_t k = 0; k < want_captions.values.size(); ++k) EXPECT_EQ(d.value_captions[k], want_captions.values[k]) << k;
            for (size_t k = 0; k < want_captions.checks.size(); ++k) EXPECT_EQ(d.check_captions[k], want_captions.checks[k]) << k;
            // Boxes beyond the listed ones must be hidden, so an extra check box fails the row.
            // Value captions have no such test: only the listed ones are compared.
            for (size_t k = want_captions.checks.size(); k < d.check_captions.size(); ++k) EXPECT_EQ(d.check_captions[k], "");
            for (size_t k = 0; k < r.presets.size(); ++k) EXPECT_DOUBLE_EQ(d.values[k], r.presets[k]) << k;
        }
        EXPECT_EQ(document_json(e, true), want);
        std::vector<int> codes(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows);
        EXPECT_EQ(codes, armed ? r.codes : std::vector<int>{});
        // Recording stays armed only if it was armed and the command wrote no row. The mirror with
        // {3027} must leave 0, the quarter turn with no rows must leave 1, and a disarmed run must
        // leave 0.
        EXPECT_EQ(e.m_flow_recording, armed && r.codes.empty() ? 1 : 0);
        if (r.tag) {
            // Guards the back() below, which has no defined result on an empty vector.
            ASSERT_FALSE(g_tags.empty());
            EXPECT_EQ(g_tags.back(), r.tag);
        } else {
            EXPECT_TRUE(g_tags.empty());
        }
        EXPECT_EQ(e.m_pending_edit, 0);
        // The file is rewritten exactly when the row saves, and then holds the settings as now.
        const std::string bytes_after = settings_bytes();
        // The "#" added before the run makes a rewrite visible even if no setting changed. Saving
        // once more and comparing then shows that the command stored its values in memory before
        // writing, and changed none afterwards.
        if (r.saves) {
            EXPECT_NE(bytes_after, bytes_before);
            ASSERT_EQ(e.save_params(0), 0);
            EXPECT_EQ(settings_bytes(), bytes_after);
        } else {
            EXPECT_EQ(bytes_after, bytes_before);
        }
        EXPECT_GE(op.focus, 1);
        // An explicit count wins; otherwise one redraw is expected, or none after Cancel.
        EXPECT_EQ(op.redraws, r.redraws >= 0 ? r.redraws : r.prompt == TransformPrompt::cancel ? 0 : 1);
        if (r.prompt == TransformPrompt::cancel) {
            EXPECT_EQ(document_json(e, true), start);
            EXPECT_FALSE(e.undo_available());
        }
        // Skipped where the command should change nothing, as there is no step to take back. For
        // the others a single undo must restore the start, so a command made of several
        // operations, such as copy and mirror, has to form one step.
        if (want != start) {
            e.undo();
            e.end_edit(10);
            EXPECT_EQ(document_json(e, true), start);  // one undo step
        }
    }

    // A row with codes and a replay code runs five times: by menu and by replay in both languages,
    // and once disarmed in language 2. The disarmed run expects the same drawing but no flow rows.
    void run_rows(const std::vector<TransformRow>& rows) {
        for (const TransformRow& r : rows)
            for (int language : {0, 2}) {
                run(r, language, false);
                if (r.replay) run(r, language, true);
                if (!r.codes.empty() && language == 2) run(r, language, false, false);
            }
    }
    Csettings m_settings;
};

// A square with extra vertices 0.3 from its corners, selected: what straightening changes.
void add_kinked(Cengine& e) {
    Cpiece kinked(make_pline(
        {{60, 0, 0}, {60.3, 0, 0}, {69.7, 0.02, 0}, {70, 0, 0}, {70, 0.3, 0}, {70, 10, 0}, {60, 10, 0}, {60, 0.3, 0}, {60, 0, 0}},
        3));
    // Selected so that commands limited to the selection reach it too.
    kinked.select(1);
    e.m_consider_other = 0;
    e.add_piece(kinked);
    // Closing the edit and resetting undo makes the added piece part of the starting state.
    // Otherwise the undo check in run() could take the piece away as well. The tag this call sends
    // does no harm there, since run() clears g_tags afterwards.
    e.end_edit(1);
    e.reset_undo();
}

// The first value is hidden and the three boxes choose the mirror. With none ticked the engine
// gets mode 0, with the second alone mode 2, with the first two mode 3; the third copies the
// selection first and leaves the mode at 0.
const PromptCaptions kMirrorZh{{""}, {"基于坐标轴进行镜像", "各自独立镜像", "保留原图"}};
const PromptCaptions kMirrorEn{{""}, {"ref 0", "ref self", "copy"}};
// A quarter turn in radians, the unit rotate_selection takes. Positive turns left, and the rotate
// right row passes the negative.
constexpr double kQuarter = 1.5707963267949;

// Unprompted mirrors must behave like a prompt confirmed untouched: same mode 0, same flow row,
// same tag. The two quarter turns never prompt and record nothing, while the turn by a step asks,
// records two rows and saves the settings.
TEST_F(TransformTest, MirrorsAndTurns) {
    run_rows({
        {"mirror X about the selection", 32874, TransformPrompt::ok, kMirrorZh, kMirrorEn, {}, nullptr,
         [](Cengine& e) { e.mirror_x(0); }, {3027}, 740, false, nullptr, 3027},
        {"mirror X about the axis (both references)", 32874, TransformPrompt::ok, kMirrorZh, kMirrorEn, {},
         [](vorn::ParamDialog& d) { d.checks[0] = d.checks[1] = 1; }, [](Cengine& e) { e.mirror_x(3); }, {3027}, 740},
        {"mirror Y each own", 32875, TransformPrompt::ok, kMirrorZh, kMirrorEn, {}, [](vorn::ParamDialog& d) { d.checks[1] = 1; },
         [](Cengine& e) { e.mirror_y(2); }, {3028}, 740, false, nullptr, 3028},
        {"mirror Y keeping the original", 32875, TransformPrompt::ok, kMirrorZh, kMirrorEn, {},
         [](vorn::ParamDialog& d) { d.checks[2] = 1; },
         [](Cengine& e) {
             // The copy comes before the mirror, so that an unmirrored figure remains beside the
             // mirrored one.
             e.copy_here(0, 0, 0);
             e.mirror_y(0);
         },
         {3028}, 740},
        {"mirror X unprompted", 32874, TransformPrompt::off, {}, {}, {}, nullptr, [](Cengine& e) { e.mirror_x(0); }, {3027}, 740},
        {"mirror X cancelled", 32874, TransformPrompt::cancel, kMirrorZh, kMirrorEn},
        {"rotate left 90", 32964, TransformPrompt::ok, {}, {}, {}, nullptr,
         [](Cengine& e) { e.rotate_selection(kQuarter, 0, 0, 0); }, {}, 430},
        {"rotate right 90", 32911, TransformPrompt::off, {}, {}, {}, nullptr,
         [](Cengine& e) { e.rotate_selection(-kQuarter, 0, 0, 0); }, {}, 430},
        {"rotate left by the step", 32787, TransformPrompt::ok, {{"旋转角度"}, {}}, {{"rotate degree"}, {}}, {5},
         [](vorn::ParamDialog& d) { d.values[0] = -30; },
         [](Cengine& e) {
             // The sign typed is dropped: -30 is stored as a step of 30 and turns left by 30 * pi
             // / 180, about 0.5236 radians. The flow gets 4043 first, whose parameter is the step,
             // and then 3079, the code that replays the command.
             e.m_rotate_step = 30;
             e.rotate_selection(30 * 3.1415926535898 / 180, 0, 0, 0);
         },
         {4043, 3079}, 430, true, nullptr, 3079},
        {"close to (0,0)", 33449, TransformPrompt::ok, {}, {}, {}, nullptr, [](Cengine& e) { e.close_to_origin(); }, {}, 1},
        {"similar to circle", 33220, TransformPrompt::ok, {}, {}, {}, nullptr, [](Cengine& e) { e.similar_to_circle(1); }, {}, 120},
    });
}

// Covers commands whose prompts feed stored settings. A row's saves flag does not follow from a
// changed setting: the dash row changes both lengths and round corner2 its error, yet the settings
// file must stay untouched, while a new shrink length or round radius is written.
TEST_F(TransformTest, ShapeEdits) {
    const PromptCaptions dash_zh{{"先空多少毫米", "再画多少毫米"}, {}}, dash_en{{"gap", "line"}, {}};
    // Same two settings as the dash prompt in the opposite order: the gap of 6 and the line of 4
    // open as {6, 4} there and as {4, 6} here. values[0] is therefore the gap in one prompt and
    // the line in the other.
    const PromptCaptions dash2_zh{{"先画多少毫米", "再空多少毫米"}, {}}, dash2_en{{"line", "gap"}, {}};
    // The smaller angle comes before the larger one here, while round_corners_all takes the larger
    // first: presets {5, 15, 140} become the call (5, 140, 15, ...).
    const PromptCaptions round0_zh{{"倒角半径", "最小倒角角度(外角)", "最大倒角角度(外角)"}, {}};
    const PromptCaptions round0_en{{"round radius", "min angle", "max angle"}, {}};
    const PromptCaptions round1_zh{{"切点距离", "最小倒角角度(外角)", "最大倒角角度(外角)"}, {}};
    const PromptCaptions round1_en{{"dist", "min angle", "max angle"}, {}};
    // Here the larger angle comes first, unlike the other two rounding prompts, so the presets end
    // in 140, 15. An index into values cannot be carried over from one rounding prompt to another.
    const PromptCaptions round2_zh{{"倒角位置最小误差", "倒角位置最大误差", "最大倒角角度(外角)", "最小倒角角度(外角)"},
                                   {"只处理选中的"}};
    const PromptCaptions round2_en{{"round min error", "round max error", "max angle", "min angle"}, {"only sel"}};
    const PromptCaptions shrink_zh{{"收缩后的长度"}, {"收缩到跨度的长度"}}, shrink_en{{"shrink dist"}, {"same dist"}};
    const PromptCaptions close_zh{{"能闭合的最大缺口间距"}, {"不考虑缺口间距强行闭合", "只处理选中的"}};
    const PromptCaptions close_en{{"max gap"}, {"force close", "only do selected"}};
    const PromptCaptions penup_zh{{"样片内最大可连接距离"}, {}}, penup_en{{"piece max link dist"}, {}};
    run_rows({
        {"shrink to center, a new length", 33218, TransformPrompt::ok, shrink_zh, shrink_en, {0},
         [](vorn::ParamDialog& d) { d.values[0] = -4; },
         [](Cengine& e) {
             // -4 was typed: the length is stored and used without its sign. In the next row the
             // ticked box passes 0 to the engine instead of a length, and the stored 3 stays as it
             // was, so nothing is saved.
             e.m_shrink_len = 4;
             e.shrink_to_center(4);
         },
         {3019}, 1, true, nullptr, 3019},
        {"shrink to center, same dist", 33218, TransformPrompt::ok, shrink_zh, shrink_en, {3},
         [](vorn::ParamDialog& d) { d.checks[0] = 1; }, [](Cengine& e) { e.shrink_to_center(0); }, {3019}, 1, false,
         [](Cengine& e) { e.m_shrink_len = 3; }},
        {"dash", 33126, TransformPrompt::ok, dash_zh, dash_en, {6, 4},
         [](vorn::ParamDialog& d) { d.values[0] = 3, d.values[1] = 2; },
         [](Cengine& e) {
             e.m_dash_gap = 3, e.m_dash_line = 2;
             e.make_dash(0);
         },
         {}, 610},
        {"dash2, asked with the switch off too", 33127, TransformPrompt::off, dash2_zh, dash2_en, {4, 6}, nullptr,
         [](Cengine& e) { e.make_dash(1); }, {}, 610},
        {"round corner0 at 0.5 straightens first", 32857, TransformPrompt::ok, round0_zh, round0_en, {5, 15, 140},
         [](vorn::ParamDialog& d) { d.values[0] = 0.5; },
         [](Cengine& e) {
             // Straightening uses the radius as its distance and must come before the rounding.
             // The flow ends with 3015, the code that replays the command, after the rows 4020,
             // 4021 and 4023.
             e.m_round_radius = 0.5;
             e.straighten(0.5);
             e.round_corners_all(0.5, 140, 15, 1, 0);
         },
         {4020, 4021, 4023, 3015}, 730, true, add_kinked, 3015},
        {"round corner0 at 1.0 does not straighten", 32857, TransformPrompt::ok, round0_zh, round0_en, {5, 15, 140},
         [](vorn::ParamDialog& d) { d.values[0] = 1.0; },
         [](Cengine& e) {
             // The boundary case: at exactly 1.0 the straightening is already left out, though the
             // same kinked piece is present and would be changed by it.
             e.m_round_radius = 1.0;
             e.round_corners_all(1.0, 140, 15, 1, 0);
         },
         {4020, 4021, 4023, 3015}, 730, true, add_kinked},
        {"dash cancelled still repaints", 33126, TransformPrompt::cancel, dash_zh, dash_en, {6, 4}, nullptr, nullptr, {}, 0, false,
         nullptr, 0, 1},
        {"round corner0 unprompted", 32857, TransformPrompt::off, {}, {}, {}, nullptr,
         [](Cengine& e) { e.round_corners_all(5, 140, 15, 1, 0); }, {4020, 4021, 4023, 3015}, 730},
        {"round corner1 at 1.0 does not straighten", 33318, TransformPrompt::ok, round1_zh, round1_en, {1, 15, 140}, nullptr,
         [](Cengine& e) { e.round_corners_all(1, 140, 15, 1, 1); }, {4020, 4021, 4024, 3016}, 730, false, nullptr, 3016},
        {"round corner2 from a round error of 0", 33221, TransformPrompt::ok, round2_zh, round2_en, {0.01, 0.2, 140, 15},
         [](vorn::ParamDialog& d) { d.checks[0] = 0; },
         [](Cengine& e) {
             // The stored error starts at 0 and the prompt offers 0.2 instead; confirming stores
             // that 0.2 and rounds with it. Unticking the box clears m_round_error_sel and turns
             // the fourth argument from 1 to 0.
             e.m_round_error = 0.2;
             e.m_round_error_sel = 0;
             e.round_corners_all(0.2, 140, 15, 0, 2);
         },
         {4016, 4020, 4021, 4025, 3017}, 730, false, [](Cengine& e) { e.m_round_error = 0; }, 3017},
        {"set close forced", 32786, TransformPrompt::ok, close_zh, close_en, {1.0},
         [](vorn::ParamDialog& d) { d.checks[0] = 1; }, [](Cengine& e) { e.close_plines(0, 1); }, {}, 110},
        {"set close by gap", 32786, TransformPrompt::ok, close_zh, close_en, {1.0},
         [](vorn::ParamDialog& d) { d.values[0] = 12; }, [](Cengine& e) { e.close_plines(12, 1); }, {}, 110},
        {"set close unprompted", 32786, TransformPrompt::off, {}, {}, {}, nullptr, [](Cengine& e) { e.close_plines(1.0, 1); }, {}, 110},
        {"set close cancelled", 32786, TransformPrompt::cancel, close_zh, close_en},
        {"penup to pendown", 33193, TransformPrompt::ok, penup_zh, penup_en, {20},
         [](vorn::ParamDialog& d) { d.values[0] = 30; },
         [](Cengine& e) {
             e.m_penup_link_gap = 30;
             e.penup_to_pendown(1);
         },
         {}, 1},
    });
    // Straightening over 0.5 or 1.0 does change the kinked drawing, so the two rows tell
    // whether it ran.
    for (double d : {0.5, 1.0}) {
        reset_settings(2);
        build();
        add_kinked(theEngine);
        const std::string plain = document_json(theEngine, true);
        theEngine.straighten(d);
        // If straightening left this piece alone, both round corner0 rows would pass whether the
        // command straightened or not.
        EXPECT_NE(document_json(theEngine, true), plain) << d;
    }
    // The gap forced closes the open line; 12 closes its 10 mm gap too.
    for (double gap : {0.0, 12.0}) {
        reset_settings(2);
        build();
        theEngine.close_plines(gap, 1);
        // Piece 1 is the open three-point line. Without this, the rows could match a reference in
        // which close_plines itself had closed nothing.
        EXPECT_TRUE(theEngine.m_pieces[1]->plines[0]->is_closed(1)) << gap;
    }
}

// The first box, only the selection, becomes the first argument of both break calls. The second,
// separate all, adds break_at_pen_up and the flow code 3014. Confirmed untouched, the prompt has
// both ticked; unprompted, the commands take neither, which gives 1051 for the up break and 1098
// for the vertex break.
TEST_F(TransformTest, Breaks) {
    const PromptCaptions up_zh{{"提刀角度(外角)", "延伸长度"},
                               {"只处理选中的", "打断后全部打散", "只打断左拐的位置", "打断后延伸"}};
    const PromptCaptions up_en{{"up angle", "ext dist"}, {"only sel", "separate all", "only turn left", "extend"}};
    const PromptCaptions vertex_zh{{""}, {"只处理选中的"}}, vertex_en{{""}, {"only sel"}};
    auto show_start = [](Cengine& e) { e.m_show_start = 1; };
    run_rows({
        {"break at up", 33113, TransformPrompt::ok, up_zh, up_en, {60, 8}, nullptr,
         [&](Cengine& e) {
             // The break has to come first, since break_at_pen_up works on the result. With the
             // separate box off this second call is missing and the flow ends in 1051 instead of
             // 3012 and 3014.
             e.break_at_up(1, 0, 0);
             e.break_at_pen_up(1);
             show_start(e);
         },
         {4006, 3012, 3014}, 1, false, nullptr, 3012},
        {"break at up, all and not separated", 33113, TransformPrompt::ok, up_zh, up_en, {60, 8},
         [](vorn::ParamDialog& d) { d.checks[0] = d.checks[1] = 0; }, [](Cengine& e) { e.break_at_up(0, 0, 0); },
         {4006, 1051}, 1},
        {"break at up unprompted runs what it records", 33113, TransformPrompt::off, {}, {}, {}, nullptr,
         [](Cengine& e) { e.break_at_up(0, 0, 0); }, {4006, 1051}, 1},
        {"break at up under special handling 7", 33113, TransformPrompt::ok, up_zh, up_en, {60, 8},
         [](vorn::ParamDialog& d) {
             // Checked inside the callback because run() does not compare ticks. Special mode 7
             // opens the prompt with the last two boxes on, and they reach the engine as the
             // second and third arguments of break_at_up.
             EXPECT_EQ(d.checks[2], 1);
             EXPECT_EQ(d.checks[3], 1);
         },
         [](Cengine& e) {
             e.break_at_up(1, 1, 1);
             e.break_at_pen_up(1);
         },
         {4006, 3012, 3014}, 1, false, [](Cengine& e) { e.m_special_mode = 7; }},
        {"break at up cancelled", 33113, TransformPrompt::cancel, up_zh, up_en},
        {"break at vertex", 33534, TransformPrompt::ok, vertex_zh, vertex_en, {}, nullptr,
         [](Cengine& e) {
             // Same pair of steps as for the up break, but recorded as a single row, 3081, which
             // is also the code that replays it.
             e.break_at_vertex(1);
             e.break_at_pen_up(1);
         },
         {3081}, 1, false, nullptr, 3081},
        {"break at vertex unprompted", 33534, TransformPrompt::off, {}, {}, {}, nullptr, [](Cengine& e) { e.break_at_vertex(0); },
         {1098}, 1},
    });
    // Unprompted both still change the drawing and show the start points.
    for (int id : {33113, 33534}) {
        reset_settings(2);
        build();
        theEngine.m_param_prompt = 0;
        const int before = theEngine.count_plines(0);
        doc.OnCommand(id);
        EXPECT_GT(theEngine.count_plines(0), before) << id;
        EXPECT_EQ(theEngine.m_show_start, 1) << id;
    }
}

TEST_F(TransformTest, UpAngleChangedIsSavedWithoutSign) {
    reset_settings(2);
    build();
    theEngine.m_param_prompt = 1;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = -45;
        return 1;
    });
    // With the old file gone, its mere existence after the command proves the save, so this must
    // come before OnCommand.
    std::remove(settings_path().c_str());
    doc.OnCommand(33113);
    EXPECT_EQ(theEngine.m_up_angle, 45);
    EXPECT_TRUE(vorn::file_exists(settings_path()));
}

// Shift held when the command runs turns by exactly a quarter, and the step is still recorded.
TEST_F(TransformTest, RotateLeftWithShift) {
    reset_settings(2);
    build();
    const std::string start = document_json(theEngine, true);
    // The wanted result is a quarter turn although the prompt will be confirmed with its step of 5
    // degrees.
    theEngine.rotate_selection(kQuarter, 0, 0, 0);
    const std::string want = document_json(theEngine, true);
    // The reference has just turned the drawing, so it is built again for the command to start
    // from the same place.
    build();
    theEngine.m_param_prompt = 1;
    theEngine.m_flow_recording = 1;
    op.shift = true;
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    doc.OnCommand(32787);
    EXPECT_EQ(document_json(theEngine, true), want);
    // Keeps the comparison above from passing on a drawing that a quarter turn would leave
    // unchanged.
    EXPECT_NE(want, start);
    ASSERT_EQ(theEngine.m_flows[0].rows, 2);
    EXPECT_EQ(theEngine.m_flows[0].code[0], 4043);
    // The recorded parameter is the step from the prompt, not the 90 degrees actually turned.
    EXPECT_EQ(theEngine.m_flows[0].param[0], 5);
    EXPECT_EQ(theEngine.m_flows[0].code[1], 3079);
}

// The selection is tested before the prompt: the message appears, no dialog is asked and the
// drawing stays as it was. No prompt answer is queued for this reason.
TEST_F(TransformTest, DashNeedsASelectedPiece) {
    for (int language : {0, 2})
        for (int id : {33126, 33127}) {
            reset_settings(language);
            build();
            for (auto& p : theEngine.m_pieces) p->select(0);
            sink.shown.clear();
            op.asked.clear();
            const std::string start = document_json(theEngine, true);
            doc.OnCommand(id);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, language >= 2 ? "please select line" : "没选中图形,");
            EXPECT_TRUE(op.asked.empty());
            EXPECT_EQ(document_json(theEngine, true), start);
        }
}

// Perspective by six marks, by four marks and a function number, or by two dialogs of corners.
TEST_F(TransformTest, Perspective) {
    // Fills six pairs whatever the count, and the count decides the path: six run at once, four
    // ask for a function number. The sources are the corners of a 100 x 100 square, then the
    // middles of its bottom and top. Targets move by 0.5 in x and, for odd marks, 0.25 in y: mark
    // 1 goes from (100, 0) to (100.5, 0.25), mark 2 from (100, 100) to (100.5, 100).
    auto marks = [](Cengine& e, int count) {
        e.m_cam_mark_count = count;
        const double xs[6] = {0, 100, 100, 0, 50, 50}, ys[6] = {0, 0, 100, 100, 0, 100};
        for (int k = 0; k < 6; ++k) {
            e.m_cam_src_x[k] = xs[k], e.m_cam_src_y[k] = ys[k];
            e.m_cam_dst_x[k] = xs[k] + 0.5, e.m_cam_dst_y[k] = ys[k] + 0.25 * (k % 2);
        }
    };
    const PromptCaptions fn_zh{{"功能"}, {}}, fn_en{{"function number"}, {}};
    // The function number is cut to a whole number, not rounded: 2.7 runs function 2, whereas
    // rounding would give 3, which does nothing. The rows that do nothing still end the edit with
    // tag 400, in contrast to Cancel, which sends no tag.
    run_rows({
        {"six marks", 33324, TransformPrompt::ok, {}, {}, {}, nullptr,
         [](Cengine& e) { perspective_from_marks(e, e.m_cam_src_x, e.m_cam_src_y, e.m_cam_dst_x, e.m_cam_dst_y); }, {}, 400,
         false, [&](Cengine& e) { marks(e, 6); }},
        {"four marks, camera adjust", 33324, TransformPrompt::ok, fn_zh, fn_en, {1}, nullptr,
         [](Cengine& e) { camera_adjust(e, e.m_cam_src_x, e.m_cam_src_y, e.m_cam_dst_x, e.m_cam_dst_y); }, {}, 400, false,
         [&](Cengine& e) { marks(e, 4); }},
        {"four marks, perspective", 33324, TransformPrompt::ok, fn_zh, fn_en, {1}, [](vorn::ParamDialog& d) { d.values[0] = 2.7; },
         [](Cengine& e) { perspective_4pt(e, e.m_cam_src_x, e.m_cam_src_y, e.m_cam_dst_x, e.m_cam_dst_y, 0); }, {}, 400,
         false, [&](Cengine& e) { marks(e, 4); }},
        {"four marks, function 3 does nothing", 33324, TransformPrompt::ok, fn_zh, fn_en, {1},
         [](vorn::ParamDialog& d) { d.values[0] = 3; }, nullptr, {}, 400, false, [&](Cengine& e) { marks(e, 4); }},
        {"four marks unprompted does nothing", 33324, TransformPrompt::off, {}, {}, {}, nullptr, nullptr, {}, 400, false,
         [&](Cengine& e) { marks(e, 4); }},
    });
    // The Chinese prompt explains the numbers.
    reset_settings(0);
    build();
    marks(theEngine, 4);
    theEngine.m_param_prompt = 1;
    op.asked.clear();
    op.prompts = {[](vorn::ParamDialog&) { return 0; }};
    op.redraws = 0;
    g_tags.clear();
    doc.OnCommand(33324);
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].note, " 1:adjustcamera\n 2:perspective");
    EXPECT_EQ(op.redraws, 1);  // Cancel repaints, and ends no edit
    EXPECT_TRUE(g_tags.empty());

    // A function number no int holds refuses the command (the form refuses what is no number).
    for (double v : {1e12, -3e9}) {
        reset_settings(2);
        build();
        marks(theEngine, 4);
        const std::string start = document_json(theEngine, true);
        theEngine.m_param_prompt = 1;
        sink.shown.clear();
        g_tags.clear();
        op.prompts = {[v](vorn::ParamDialog& d) {
            d.values[0] = v;
            return 1;
        }};
        doc.OnCommand(33324);
        EXPECT_EQ(document_json(theEngine, true), start);
        EXPECT_TRUE(g_tags.empty());
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "value out of range");
    }
}

// With no camera marks set the command asks for the old corners and then the new ones. Eight
// values hold four points as x, y pairs, so values[2k] and values[2k + 1] belong to corner k + 1.
TEST_F(TransformTest, PerspectiveByCorners) {
    for (int language : {0, 2}) {
        SCOPED_TRACE(language);
        reset_settings(language);
        build();
        for (auto& p : theEngine.m_pieces) p->select(0);
        sink.shown.clear();
        doc.OnCommand(33324);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, language >= 2 ? "please select same line" : "没有选中图形");

        const double olds[8] = {0, 0, 10, 0, 10, 10, 0, 10};
        const double news[8] = {0, 0, 20, 0, 20, 20, 0, 20};
        build();
        // Leaves out the line and the circle, so that the old corners the dialog opens with are
        // the square's box, 0 to 10 both ways.
        theEngine.m_pieces[1]->select(0);
        theEngine.m_pieces[2]->select(0);
        const std::string start = document_json(theEngine, true);
        double ox[4], oy[4], nx[4], ny[4];
        for (int k = 0; k < 4; ++k) ox[k] = olds[2 * k], oy[k] = olds[2 * k + 1], nx[k] = news[2 * k], ny[k] = news[2 * k + 1];
        perspective_4pt(theEngine, ox, oy, nx, ny, 0);
        theEngine.end_edit(1);
        const std::string want = document_json(theEngine, true);
        EXPECT_NE(want, start);
        // Cancel at the first or the second dialog ends without an edit; OK at both maps the box.
        for (int oks : {0, 1, 2}) {
            SCOPED_TRACE(oks);
            build();
            theEngine.m_pieces[1]->select(0);
            theEngine.m_pieces[2]->select(0);
            theEngine.m_param_prompt = 0;  // shown whatever the switch says
            op.asked.clear();
            g_tags.clear();
            op.prompts.clear();
            // k < oks answers the dialogs: with 0 the first is cancelled and the second never
            // opens, with 1 the second is cancelled, with 2 both are confirmed.
            for (int k = 0; k < 2; ++k)
                op.prompts.push_back([k, oks, &news](vorn::ParamDialog& d) {
                    // The new corners are typed even when this dialog is then cancelled, so the
                    // cancelled case also shows that typed values are dropped.
                    if (k == 1)
                        for (int i = 0; i < 8; ++i) d.values[i] = news[i];
                    return k < oks ? 1 : 0;
                });
            doc.OnCommand(33324);
            ASSERT_EQ(op.asked.size(), oks == 0 ? 1u : 2u);
            for (size_t n = 0; n < op.asked.size(); ++n) {
                const bool en = theEngine.m_language >= 2;
                const char* prefix = n == 0 ? (en ? "old" : "原") : (en ? "new" : "新");
                for (int i = 0; i < 8; ++i) {
                    // Index 3, for example, gives "old y2": odd indices are y, and 3 / 2 + 1 is 2.
                    EXPECT_EQ(op.asked[n].value_captions[i],
                              std::string(prefix) + " " + (i % 2 ? "y" : "x") + std::to_string(i / 2 + 1));
                    // Both dialogs open with the present corners; the second is compared as it was
                    // before the new ones were typed.
                    EXPECT_EQ(op.asked[n].values[i], olds[i]);
                }
            }
            EXPECT_EQ(document_json(theEngine, true), oks == 2 ? want : start);
            EXPECT_EQ(g_tags, oks == 2 ? std::vector<int>{400} : std::vector<int>{});
        }
    }
}

// The counterpart of TransformRow for the resize dialog, which has a class of its own and its own
// answer queue, op.resizes.
struct ResizeRow {
    const char* name;
    std::function<void(CresizeDlg&)> edit;
    std::function<void(Cengine&)> expected;
};

// Sizes turn into factors by division: 110 / 55 is 2 and 5 / 10 is 0.5. Percentages are divided by
// 100, so 50 and 200 give 0.5 and 2. References 0 and 1 pass a fixed point, (0, 0) or the centre
// (27.5, 5), with mode 0; references 2 and 3 pass modes 1 and 2, where each polyline has its own
// point.
TEST_F(TransformTest, Resize) {
    // The whole drawing is 55 x 10 from (0, 0).
    const ResizeRow rows[] = {
        {"sizes about the selection's corner",
         [](CresizeDlg& d) { d.size_x = 110, d.size_y = 5; },
         [](Cengine& e) { e.scale_pieces(2, 0.5, 0, 1, 0, 0, 0); }},
        {"sizes about the selection's centre",
         [](CresizeDlg& d) { d.size_x = 110, d.size_y = 5, d.reference = 1; },
         [](Cengine& e) { e.scale_pieces(2, 0.5, 0, 1, 27.5, 5, 0); }},
        {"percent about each polyline's minimum",
         [](CresizeDlg& d) { d.rate = 1, d.rate_x = 50, d.rate_y = 200, d.reference = 2; },
         [](Cengine& e) { e.scale_pieces(0.5, 2, 1, 1, 0, 0, 0); }},
        {"percent about each polyline's centre",
         [](CresizeDlg& d) { d.rate = 1, d.rate_x = 300, d.rate_y = 300, d.reference = 3; },
         [](Cengine& e) { e.scale_pieces(3, 3, 2, 1, 0, 0, 0); }},
    };
    for (int language : {0, 2})
        for (const ResizeRow& r : rows) {
            SCOPED_TRACE(testing::Message() << r.name << " language " << language);
            reset_settings(language);
            build();
            r.expected(theEngine);
            theEngine.end_edit(1);
            const std::string want = document_json(theEngine, true);
            build();
            const std::string start = document_json(theEngine, true);
            // The comma operator saves first and reads afterwards, so bytes holds the settings as
            // they are just before the command.
            const std::string bytes = (theEngine.save_params(0), settings_bytes());
            theEngine.m_param_prompt = 0;  // asked whatever the switch says
            theEngine.m_flow_recording = 1;
            op.resizes = {[&r](CresizeDlg& d) {
                r.edit(d);
                return 1;
            }};
            op.resizes_shown.clear();
            op.redraws = op.focus = 0;
            g_tags.clear();
            doc.OnCommand(32969);
            ASSERT_EQ(op.resizes_shown.size(), 1u);
            // The dialog as it opened, before the row's edit: old and new size both start at the
            // present extent.
            const CresizeDlg& shown = *op.resizes_shown[0];
            EXPECT_EQ(shown.old_x, 55);
            EXPECT_EQ(shown.size_x, 55);
            EXPECT_EQ(shown.old_y, 10);
            EXPECT_EQ(shown.size_y, 10);
            EXPECT_EQ(shown.rate_x, 100);
            EXPECT_EQ(shown.references.size(), 4u);
            EXPECT_EQ(shown.lock_caption, language >= 2 ? "lock XY" : "锁定XY比例");
            EXPECT_EQ(document_json(theEngine, true), want);
            EXPECT_EQ(g_tags, std::vector<int>{710});
            EXPECT_EQ(theEngine.m_flows[0].rows, 0);  // resizing records nothing
            EXPECT_EQ(settings_bytes(), bytes);        // the memory is not saved
            EXPECT_EQ(op.redraws, 1);
            EXPECT_GE(op.focus, 1);
            theEngine.undo();
            theEngine.end_edit(10);
            EXPECT_EQ(document_json(theEngine, true), start);
        }
}

// The dialog's choices live in the engine's m_resize fields. OK writes them, the next opening
// reads them and Cancel leaves them alone; without a selection the command ends before the dialog.
TEST_F(TransformTest, ResizeMemoryCancelAndRefusals) {
    Cengine& e = theEngine;
    reset_settings(2);
    build();
    // The choices come back at the next opening.
    op.resizes = {[](CresizeDlg& d) {
                      d.lock = 1, d.rate = 1, d.rate_x = 40, d.rate_y = 60, d.reference = 3;
                      return 1;
                  },
                  [](CresizeDlg&) { return 0; }};
    doc.OnCommand(32969);
    EXPECT_EQ(e.m_resize_lock, 1);
    EXPECT_EQ(e.m_resize_by_rate, 1);
    EXPECT_EQ(e.m_resize_rate_x, 40);
    EXPECT_EQ(e.m_resize_rate_y, 60);
    EXPECT_EQ(e.m_resize_ref, 3);
    const std::string after = document_json(e, true);
    // Drops the tag of the confirmed resize, so that the check after Cancel sees the second call
    // alone.
    g_tags.clear();
    doc.OnCommand(32969);
    ASSERT_EQ(op.resizes_shown.size(), 2u);
    const CresizeDlg& again = *op.resizes_shown[1];
    EXPECT_EQ(again.lock, 1);
    EXPECT_EQ(again.rate, 1);
    EXPECT_EQ(again.rate_x, 40);
    EXPECT_EQ(again.rate_y, 60);
    EXPECT_EQ(again.reference, 3);
    // Cancel: nothing scaled, nothing stored, no edit.
    EXPECT_EQ(document_json(e, true), after);
    EXPECT_TRUE(g_tags.empty());
    EXPECT_EQ(e.m_resize_rate_x, 40);

    // Without a fully selected piece: the message and no dialog.
    for (int language : {0, 2}) {
        reset_settings(language);
        build();
        for (auto& p : e.m_pieces) p->select(0);
        sink.shown.clear();
        op.resizes_shown.clear();
        doc.OnCommand(32969);
        EXPECT_TRUE(op.resizes_shown.empty());
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, language >= 2 ? "please select same line" : "没有选中图形");
    }

    // Replayed from a flow row, the same command asks again.
    reset_settings(2);
    build();
    op.resizes_shown.clear();
    op.resizes = {[](CresizeDlg& d) {
        d.size_x = 110;
        return 1;
    }};
    g_tags.clear();
    doc.RunOperation(0, 6008);
    ASSERT_EQ(op.resizes_shown.size(), 1u);
    EXPECT_EQ(g_tags, std::vector<int>{710});
    // The extents are stored values, so they are brought up to date before the width is read.
    e.update_extents(1);
    EXPECT_NEAR(e.m_ext_max_x - e.m_ext_min_x, 110, 1e-9);
}

// Special handling 21: sizes less their compensations, stored compensations, the corner kept.
TEST_F(TransformTest, ResizeWithCompensation) {
    // In this mode the command uses the general parameter dialog instead of the resize dialog. It
    // opens with 55 - 1 = 54 and 10 - 2 = 8. Typing 109 for x gives 109 + 1 = 110, a factor of 2,
    // and the untouched y gives 8 + 2 = 10, a factor of 1. Hence the reference scales by (2, 1)
    // about the corner.
    for (int language : {0, 2}) {
        SCOPED_TRACE(language);
        Cengine& e = theEngine;
        reset_settings(language);
        build();
        e.scale_pieces(2, 1, 0, 1, 0, 0, 0);
        e.end_edit(1);
        const std::string want = document_json(e, true);
        reset_settings(language);
        build();
        e.m_special_mode = 21;
        e.m_resize_add_x = 1, e.m_resize_add_y = 2;
        op.asked.clear();
        op.prompts = {[](vorn::ParamDialog& d) {
            d.values[0] = 109;
            return 1;
        }};
        g_tags.clear();
        doc.OnCommand(32969);
        ASSERT_EQ(op.asked.size(), 1u);
        const vorn::ParamDialog& d = op.asked[0];
        const std::vector<std::string> zh{"尺寸 X", "补偿X", "尺寸 Y", "补偿Y"}, en{"size x", "add x", "size y", "add y"};
        EXPECT_EQ(d.value_captions, language >= 2 ? en : zh);
        EXPECT_EQ(d.values, (std::vector<double>{54, 1, 8, 2}));
        for (const std::string& c : d.check_captions) EXPECT_EQ(c, "");
        EXPECT_EQ(document_json(e, true), want);
        EXPECT_EQ(g_tags, std::vector<int>{710});
        EXPECT_EQ(e.m_resize_add_x, 1);
        EXPECT_EQ(e.m_resize_add_y, 2);
    }
}

// Close to laser and back to the laser position, against the loopback machine.
class LaserTest : public CommandTest<LinkTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        fresh();
    }
    // Called by SetUp and again for each corner case, so that a move starts from the same two
    // rectangles with only the first selected. It does not touch the document object, whose
    // remembered position the tests reset themselves.
    static void fresh() {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        add_rect(0, 0, 10, 10);
        add_rect(100, 50, 120, 60, 4);
        e.m_pieces[0]->select(1);
        // Comes after the drawing is made, so that undo_available() answers for the command under
        // test alone.
        e.reset_undo();
        e.m_param_prompt = 1;
        e.m_feedback = 0;
        place_head(500, 300);
        // The spot is the head position less both offsets: 500 - 10 - 5 = 485 and 300 - 20 - 5 =
        // 275.
        e.m_laser_offset[0] = 10, e.m_laser_offset[1] = 20;
        e.m_origin_offset[0] = 5, e.m_origin_offset[1] = 5;  // the spot is (485, 275)
    }
    static void place_head(double x, double y) { theEngine.m_head_pos[0] = x, theEngine.m_head_pos[1] = y; }
    static std::vector<double> box(int piece) {
        Cpiece& p = *theEngine.m_pieces[piece];
        // min and max are stored members, so they are recomputed before being read after a move.
        p.calc_box(1);
        return {p.min_x, p.min_y, p.max_x, p.max_y};
    }
};

// The ids put the square's lower left, lower right, upper right and upper left corner and then its
// centre on the spot. For 33203 the right edge lands on 485, so the box runs from 475 to 485. The
// upper right command, 33204, is the one that does not remember the head position.
TEST_F(LaserTest, EachCornerOnTheSpot) {
    struct Case {
        int id;
        std::vector<double> square;  // the square's box afterwards
        bool remembers;
    } cases[] = {
        {33202, {485, 275, 495, 285}, true},  {33203, {475, 275, 485, 285}, true},
        {33204, {475, 265, 485, 275}, false}, {33205, {485, 265, 495, 275}, true},
        {33216, {480, 270, 490, 280}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        fresh();
        // Cleared for every case, as a flag left by the previous command would hide that 33204
        // sets none.
        doc.m_laser_pos_set = false;
        const std::vector<double> other = box(1);
        ASSERT_TRUE(doc.OnCommand(c.id));
        const std::vector<double> got = box(0);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.square[k], 1e-9) << k;
        EXPECT_EQ(box(1), other);  // not selected, not moved
        EXPECT_EQ(doc.m_laser_pos_set, c.remembers);
        if (c.remembers) {
            EXPECT_EQ(doc.m_laser_pos[0], 500);  // the head, not the spot
            EXPECT_EQ(doc.m_laser_pos[1], 300);
        }
        EXPECT_TRUE(theEngine.undo_available());
    }
}

TEST_F(LaserTest, NothingSelected) {
    Cengine& e = theEngine;
    for (auto& p : e.m_pieces) p->select(0);
    // Close to laser moves the whole drawing by its lower left corner.
    ASSERT_TRUE(doc.OnCommand(33202));
    EXPECT_EQ(box(0), (std::vector<double>{485, 275, 495, 285}));
    // Both rectangles move by the same (485, 275), because the drawing's lower left corner was (0,
    // 0): 100 + 485 is 585 and 50 + 275 is 325.
    EXPECT_EQ(box(1), (std::vector<double>{585, 325, 605, 335}));
    // The others say so and move nothing.
    for (int language : {0, 2}) {
        e.m_language = language;
        for (int id : {33203, 33204, 33205, 33216}) {
            m_msgs.shown.clear();
            ASSERT_TRUE(doc.OnCommand(id));
            ASSERT_EQ(m_msgs.shown.size(), 1u) << id;
            EXPECT_EQ(m_msgs.shown[0].text, language >= 2 ? (id == 33203 ? "please select line" : "please select some line")
                                                           : "没选中图形,");
            // Still where the first command put it, so none of the four moved the drawing.
            EXPECT_EQ(box(0), (std::vector<double>{485, 275, 495, 285}));
        }
    }
}

// An empty drawing has no corner to place: its remarks stay where they are.
TEST_F(LaserTest, EmptyDrawingMovesNoRemark) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    Cremark r;
    r.x = 1, r.y = 2;
    e.m_remarks.push_back(r);
    ASSERT_TRUE(doc.OnCommand(33202));
    EXPECT_EQ(e.m_remarks[0].x, 1);
    EXPECT_EQ(e.m_remarks[0].y, 2);
    EXPECT_FALSE(e.undo_available());
    // The head position is remembered even when there is nothing to move.
    EXPECT_TRUE(doc.m_laser_pos_set);
}

// The two paths have different limits: a selected square ignores a distance of 0.02 in x and y,
// while the whole drawing, moved when nothing is selected, already follows one of 0.001.
TEST_F(LaserTest, SmallMovesIgnored) {
    Cengine& e = theEngine;
    // 15.02 - 10 - 5 and 25.02 - 20 - 5 both leave 0.02.
    place_head(15.02, 25.02);  // the spot is 0.02 from the square's corner
    ASSERT_TRUE(doc.OnCommand(33202));
    EXPECT_EQ(box(0), (std::vector<double>{0, 0, 10, 10}));
    EXPECT_FALSE(e.undo_available());
    // Everything moves from 3e-4 on.
    e.m_pieces[0]->select(0);
    place_head(15.001, 25);
    ASSERT_TRUE(doc.OnCommand(33202));
    EXPECT_NEAR(box(0)[0], 0.001, 1e-12);
}

// The commands that remember overwrite one stored head position, and 33335 sends it to the
// machine. The order of the calls matters: the position has to be missing at first, then set, then
// left alone by 33204, and finally replaced by 33205.
TEST_F(LaserTest, BackToTheRememberedPosition) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    // No position yet: nothing is sent, and the operator is told.
    for (int language : {0, 2}) {
        e.m_language = language;
        m_msgs.shown.clear();
        ASSERT_TRUE(doc.OnCommand(33335));
        ASSERT_EQ(m_msgs.shown.size(), 1u);
        EXPECT_EQ(m_msgs.shown[0].text, language >= 2 ? "no laser position yet" : "还没有激光灯位置");
    }
    // Set to 1 by a successful send further down, so 0 here shows that the refused command did not
    // get that far.
    EXPECT_EQ(e.m_feedback, 0);
    ASSERT_TRUE(doc.OnCommand(33202));  // remembers (500, 300)
    // A different place, so that the command sent below tells whether 33204 replaced (500, 300).
    place_head(700.257, 100);
    ASSERT_TRUE(doc.OnCommand(33204));  // keeps it
    // Set beforehand so that the send can be seen to clear it.
    e.m_head_timeout[2] = 1;
    ASSERT_TRUE(doc.OnCommand(33335));
    // The simulated machine receives on its own time, so the test waits for the request before
    // reading the list.
    ASSERT_TRUE(sim.wait_requests(1, vorn_test::kLoopbackWaitMs));
    const std::vector<SimRequest> got = sim.requests();
    ASSERT_EQ(got.size(), 1u);  // nothing went out before
    // The position goes out multiplied by 100: 500 becomes 50000 and 300 becomes 30000.
    EXPECT_EQ(got[0].text, "cmd(1036,50000,30000)");
    // One byte more than the text itself goes over the link.
    EXPECT_EQ(got[0].bytes, got[0].text.size() + 1);
    EXPECT_EQ(e.m_feedback, 1);
    EXPECT_EQ(e.m_head_timeout[2], 0);
    // Hundredths of a millimetre, rounded.
    place_head(123.456, -7.891);
    ASSERT_TRUE(doc.OnCommand(33205));
    ASSERT_TRUE(doc.OnCommand(33335));
    ASSERT_TRUE(sim.wait_requests(2, vorn_test::kLoopbackWaitMs));
    EXPECT_EQ(sim.requests()[1].text, "cmd(1036,12346,-789)");
}

}  // namespace
