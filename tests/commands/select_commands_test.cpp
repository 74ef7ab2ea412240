// The Select menu's commands and the Info menu's selections by head and page through the
// scripted operator: a table over every command, run with its prompt confirmed, switched off,
// cancelled and as a flow row replays it, compared with the engine rule it stands for on the
// same drawing; then the cases with rules of their own (deleting, counts, refusals, the
// selection-mode switches, select in sel, heads and pages, the select tools dialog).
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/select_dialog.h"
#include "commands/vorn_doc.h"
#include "end_edit_tags.h"
#include "page_fixture.h"
#include "platform/files.h"

namespace {

// Copies each polyline into a new piece, since an initializer list hands out const elements, and
// appends the piece to the engine. Order matters: the piece's number is its position in m_pieces,
// and the expected strings below name pieces by that number. The boxes of the polylines must
// already be computed, or come from make_pline, before the piece box is taken.
void add_piece(std::initializer_list<Cpline> plines) {
    auto p = std::make_unique<Cpiece>();
    for (const Cpline& pl : plines) p->plines.push_back(std::make_unique<Cpline>(pl));
    p->calc_box(1);
    theEngine.m_pieces.push_back(std::move(p));
}

// The last point repeats the first, so the path is closed. With Y pointing up, going to (x0, y1)
// first makes the path clockwise and going to (x1, y0) first makes it anticlockwise; a side of 20
// at (150, 150) runs 150,150 to 150,170 in the clockwise case.
Cpline square(double x0, double y0, double side, bool clockwise, int pen) {
    const double x1 = x0 + side, y1 = y0 + side;
    if (clockwise) return make_pline({{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}}, pen);
    return make_pline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}}, pen);
}

// A circle of diameter 6 as readers leave one: 72 chords, anticlockwise.
Cpline circle6(double cx, int pen) {
    Cpline pl;
    // 73 points make 72 chords. The remainder turns k = 72 back into angle 0, so the last point
    // equals the first exactly and the path counts as closed without depending on rounding in the
    // sine.
    for (int k = 0; k <= 72; ++k) {
        const double a = k % 72 * 2 * 3.14159265358979 / 72;
        pl.points.push_back({cx + 3 * std::cos(a), 3 * std::sin(a), 0});
    }
    pl.sp = pen;
    pl.calc_box(1);
    return pl;
}

// Closed and open paths both ways, horizontal and vertical, short and long lines, inner lines in
// an outline, two equal circles and pens 0 to 9, in nine pieces.
void build_fixture() {
    // Piece numbers follow the add_piece calls: 0 is the outline with its two inner paths, 1 to 3
    // the open lines, 4 and 5 the circles, 6 and 7 open lines again, 8 the small square. Adding or
    // reordering pieces changes the expected strings in the tests below.
    Cengine& e = theEngine;
    e.new_document(nullptr);
    add_piece({square(0, 0, 300, false, 1), make_pline({{50, 50, 0}, {120, 50, 0}}, 3),
               square(150, 150, 20, true, 4)});
    add_piece({make_pline({{400, 0, 0}, {700, 0, 0}}, 2)});    // long horizontal, X start small
    add_piece({make_pline({{800, 100, 0}, {800, 90, 0}}, 5)});  // short vertical, Y end small
    add_piece({make_pline({{900, 0, 0}, {890, 0, 0}}, 6)});     // short horizontal, X end small
    add_piece({circle6(1000, 7)});
    add_piece({circle6(1100, 8)});
    add_piece({make_pline({{1200, 0, 0}, {1200, 250, 0}}, 9)});  // long vertical, Y start small
    add_piece({make_pline({{1300, 0, 0}, {1350, 0, 0}}, 0)});
    add_piece({square(1400, 0, 40, true, 4)});
    // The edit is closed and the undo history emptied before the tags are cleared, so that tags
    // recorded while building are not taken for those of the command under test.
    e.end_edit(1);
    e.reset_undo();
    g_tags.clear();
}

// "piece.pline" of each selected polyline, and the drawing's size.
std::string selection() {
    // Each entry ends in a space and the piece count follows a slash, as in "1.0 8.0 /9"; with
    // nothing selected the result is just "/9". The count makes a deleted piece visible even when
    // the selection is empty.
    std::string out;
    for (int i = 0; i < theEngine.piece_count(); ++i)
        for (int j = 0; j < theEngine.m_pieces[i]->count(); ++j)
            if (theEngine.m_pieces[i]->at(j).selected) out += std::to_string(i) + "." + std::to_string(j) + " ";
    return out + "/" + std::to_string(theEngine.piece_count());
}

// Adds to whatever is already selected, so two calls select two polylines. The edit is ended as a
// command would end it, and its tag is dropped so that later checks see the command's tags alone.
void select_pline(int piece, int k) {
    theEngine.m_pieces[piece]->at(k).set_selected(1);
    theEngine.end_edit(310);
    g_tags.clear();
}

// When a command asks: none does not ask, prompt asks while m_param_prompt is on, and always asks
// even with the prompt switched off or during a replay.
enum class PromptRule { none, prompt, always };
// How run_row drives a row: ok confirms after applying the row's edit, off runs without prompts or
// recording, cancel answers the prompt with 0, and replay goes through RunOperation with prompts
// off and recording on.
enum class Way { ok, off, cancel, replay };

struct Caption {
    const char* en;
    const char* zh;
};

// One command with what is expected of it. Fields from captions on have defaults, so a row lists
// values only as far as the last one it needs; the order of the fields is therefore part of the
// table's format.
struct SelectRow {
    const char* name;
    int id;
    int code;  // the operation code a flow row replays it with; 0: none
    PromptRule ask;
    std::vector<Caption> captions = {};
    // The values the dialog opens with, one for each caption. The captions test indexes both lists
    // with the same number, so presets must not be shorter than captions.
    std::vector<double> presets = {};
    std::function<void(vorn::ParamDialog&)> edit = nullptr;  // before OK
    // Runs under the settings the command left, so it can depend on them. Nearby, for example,
    // passes 1 while the distance is still 6 and 0 once the edit has made it 150, because that
    // same edit also clears the check box.
    std::function<void(Cengine&)> rule = nullptr;            // the engine rule it stands for
    std::vector<int> codes = {};                             // rows recorded after OK
    int tag = 310;
    bool saves = false;                                  // OK after the edit writes the file
    // Applied both before the command and before the rule, so that the two start from the same
    // selection.
    std::function<void(Cengine&)> before = nullptr;      // selection it starts from
    // Checks how typed values were stored: 100.9 for closed long is kept as 100, and -150 for
    // nearby as 150. It runs for Way::ok alone, the one way that applies the edit.
    std::function<void(Cengine&)> after_ok = nullptr;    // settings after OK
};

class SelectCommandsTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        // These values are the baseline of every row. They have to be set before the snapshot
        // below, because restart brings back the snapshot and not what is assigned afterwards.
        e.m_param_prompt = 1;
        e.m_refine_select = 0;
        e.m_paging_on = 0;
        e.m_paging_mode = 0;
        e.m_delete_after_select = 0;
        e.m_end_edit_hook = record_tag;
        g_tags.clear();  // the tags of the test before, in a program run whole
        e.m_flows[0].rows = 0;
        // Assigning the engine to a Csettings copies just its settings part; the drawing and the
        // recorded tags are not in the snapshot.
        m_settings = e;
    }
    void TearDown() override {
        // The hook is taken off before the base class tears down, so an edit ended there no longer
        // reaches record_tag.
        theEngine.m_end_edit_hook = nullptr;
        CommandTest::TearDown();
    }
    static std::string settings_path() { return theEngine.m_exe_dir + "xparam.dat"; }
    static bool saved() { return vorn::file_exists(settings_path()); }

    // Puts everything back to one known state before a run. Settings come first, then the drawing
    // and the row's starting selection, and the records are emptied last, so that nothing the
    // preparation caused is counted against the command.
    void restart(const SelectRow& r) {
        Cengine& e = theEngine;
        // The cast limits the assignment to the settings part of the engine, leaving its pieces
        // and flows alone.
        static_cast<Csettings&>(e) = m_settings;
        e.m_delete_after_select = 0;
        e.m_flow_recording = 0;
        e.m_flows[0].rows = 0;
        build_fixture();
        if (r.before) r.before(e);
        // The file must be gone before the command runs, since saved() only tests that it exists
        // and would otherwise report a write by an earlier row.
        std::remove(settings_path().c_str());
        op.prompts.clear();
        op.asked.clear();
        op.redraws = op.focus = 0;
        sink.shown.clear();
        g_tags.clear();
    }
    // The codes in the first flow, oldest first. With no rows the range is empty and so is the
    // vector.
    std::vector<int> recorded() const {
        const flow_table& f = theEngine.m_flows[0];
        return std::vector<int>(f.code, f.code + f.rows);
    }

    // The selection the rule makes on the same drawing under the settings the command left.
    std::string reference(const SelectRow& r) {
        Cengine& e = theEngine;
        // Settings and the delete switch are taken before the fixture is rebuilt and put back
        // after it and the row's starting selection, so the rule sees the values the command
        // stored and no change made by the rebuild.
        const Csettings after = e;
        const int del = e.m_delete_after_select;
        // Replaces the drawing the command worked on, so a caller that needs the command's result
        // must read it first.
        build_fixture();
        if (r.before) r.before(e);
        static_cast<Csettings&>(e) = after;
        e.m_delete_after_select = del;
        if (r.rule) r.rule(e);
        e.end_edit(1);
        return selection();
    }

    // Runs one row in one way and compares every trace it leaves: prompts, tags, repaints,
    // recorded rows, the settings file and finally the selection.
    void run_row(const SelectRow& r, Way how) {
        Cengine& e = theEngine;
        restart(r);
        const std::string start = selection();
        // A row that does not ask is not prompted in any way, so Way::cancel simply runs it to the
        // end. An always row is prompted in all four ways, and during a replay its dialog is
        // confirmed without the edit.
        const bool prompted =
            r.ask == PromptRule::always || (r.ask == PromptRule::prompt && how != Way::off && how != Way::replay);
        e.m_param_prompt = how == Way::off || how == Way::replay ? 0 : 1;
        e.m_flow_recording = how == Way::off ? 0 : 1;
        // An answer is queued even when no prompt is expected; one that goes unused is dropped by
        // the next restart. The lambda refers to r and how, which live until the command has
        // returned.
        op.prompts.push_back([&](vorn::ParamDialog& d) {
            if (r.edit && how == Way::ok) r.edit(d);
            return how == Way::cancel ? 0 : 1;
        });
        if (how == Way::replay) {
            EXPECT_EQ(doc.RunOperation(0, r.code), 0);
        } else {
            // A failed ASSERT leaves run_row but not the loop that called it, so the remaining
            // rows and ways still run.
            ASSERT_TRUE(doc.OnCommand(r.id));
        }
        EXPECT_EQ(op.asked.size(), prompted ? 1u : 0u);
        EXPECT_GE(op.focus, 1);
        // A cancelled prompt must leave no trace: same selection, no tag, no row, no file, no
        // repaint, and recording still switched on. Only the focus is expected to have been given
        // back, which is checked above.
        if (how == Way::cancel && prompted) {
            EXPECT_EQ(selection(), start);
            EXPECT_TRUE(g_tags.empty());
            EXPECT_TRUE(recorded().empty());
            EXPECT_EQ(e.m_flow_recording, 1);
            EXPECT_FALSE(saved());
            EXPECT_EQ(op.redraws, 0);
            return;
        }
        EXPECT_EQ(g_tags, std::vector<int>{r.tag});
        EXPECT_EQ(op.redraws, 1);
        // Confirming alone is not enough for a write: rows whose edit is null, such as outer
        // frame, expect no file after OK with the presets, and neither do circle mark and same
        // dist, whose edits change a value.
        EXPECT_EQ(saved(), how == Way::ok && r.saves);
        if (how == Way::ok && r.after_ok) r.after_ok(e);
        if (how == Way::off) {
            EXPECT_TRUE(recorded().empty());
        } else if (how == Way::ok || r.ask == PromptRule::none) {
            EXPECT_EQ(recorded(), r.codes);
        } else {
            // Unchanged settings: the same rows.
            EXPECT_EQ(recorded(), r.codes);
        }
        // Stored before reference runs, because reference rebuilds the drawing and the order in
        // which the macro's arguments are evaluated is not fixed.
        const std::string got = selection();
        EXPECT_EQ(got, reference(r));
    }

    // The settings restart goes back to. A test that wants another setting to survive restart has
    // to change it here as well as in the engine.
    Csettings m_settings;
};

const std::vector<SelectRow>& select_rows() {
    using E = Cengine;
    // Built once, on first use, and shared by the tests that loop over it. The rows must therefore
    // hold no state of a single run; the lambdas get the engine as an argument instead.
    static const std::vector<SelectRow> rows = [] {
        std::vector<SelectRow> t = {
            {"select all", 32912, 2002, PromptRule::none, {}, {}, nullptr, [](E& e) { e.select_all(); }, {2002}},
            {"invert", 32842, 2003, PromptRule::none, {}, {}, nullptr, [](E& e) { e.invert_selection(); }, {2003}, 310,
             false, [](E&) { select_pline(1, 0); }},
            {"clear", 33185, 2001, PromptRule::none, {}, {}, nullptr, [](E& e) { e.clear_selection(); }, {2001}, 310,
             false, [](E&) { select_pline(1, 0); }},
            {"closed", 32776, 2029, PromptRule::none, {}, {}, nullptr, [](E& e) { e.select_closed(0); }, {2029}},
            {"clockwise", 32774, 2034, PromptRule::none, {}, {}, nullptr, [](E& e) { e.select_clockwise(0); }, {2034}},
            {"anticlockwise", 32775, 2033, PromptRule::none, {}, {}, nullptr,
             [](E& e) { e.select_anticlockwise(0); }, {2033}},
            {"X start small", 32846, 2041, PromptRule::none, {}, {}, nullptr,
             [](E& e) { e.select_x_start_small(); }, {2041}},
            {"X end small", 32847, 2042, PromptRule::none, {}, {}, nullptr,
             [](E& e) { e.select_x_end_small(); }, {2042}},
            {"Y start small", 32849, 2043, PromptRule::none, {}, {}, nullptr,
             [](E& e) { e.select_y_start_small(); }, {2043}},
            {"Y end small", 32848, 2044, PromptRule::none, {}, {}, nullptr,
             [](E& e) { e.select_y_end_small(); }, {2044}},
            {"horizontal", 33027, 2038, PromptRule::none, {}, {}, nullptr,
             [](E& e) { e.select_horizontal(4); }, {2038}},
            {"vertical", 33028, 2039, PromptRule::none, {}, {}, nullptr, [](E& e) { e.select_vertical(4); }, {2039}},
            {"isolate", 32844, 0, PromptRule::none, {}, {}, nullptr, [](E& e) { e.select_isolated(0, 0, 100000); }, {}},
            {"closed long", 32996, 2030, PromptRule::prompt, {{"more than", "大于长度"}}, {200},
             [](vorn::ParamDialog& d) { d.values[0] = 100.9; }, [](E& e) { e.select_closed_long(); }, {4018, 2030}, 310,
             true, nullptr, [](E& e) { EXPECT_EQ(e.m_long_size, 100); }},
            {"closed short", 33103, 0, PromptRule::prompt, {{"less than", "小于长度"}}, {15},
             [](vorn::ParamDialog& d) { d.values[0] = 90.5; }, [](E& e) { e.select_closed_short(); }, {}, 310, true,
             nullptr, [](E& e) { EXPECT_EQ(e.m_short_size, 90); }},
            {"outer frame", 33102, 2031, PromptRule::prompt, {{"more than", "大于长度"}}, {200}, nullptr,
             [](E& e) { e.select_outer_frames(1); }, {4018, 2031}},
            {"long span", 33119, 2025, PromptRule::prompt, {{"more than", "大于跨度"}}, {200},
             [](vorn::ParamDialog& d) { d.values[0] = 60; }, [](E& e) { e.select_long(2, e.m_long_size); },
             {4018, 2025}, 310, true},
            {"long length", 32853, 2026, PromptRule::prompt, {{"more than", "大于长度"}}, {200},
             [](vorn::ParamDialog& d) { d.values[0] = 12.7; }, [](E& e) { e.select_long(0, e.m_long_size); },
             {4018, 2026}, 310, true, nullptr, [](E& e) {
                 // The fraction is cut off, not rounded: 12.7 becomes 12, and the parameter
                 // recorded with the flow's first row is the stored 12 rather than the typed
                 // value.
                 EXPECT_EQ(e.m_long_size, 12);
                 EXPECT_EQ(e.m_flows[0].param[0], 12.0);
             }},
            {"short span", 33115, 2027, PromptRule::prompt, {{"less than", "小于跨度"}}, {15}, nullptr,
             [](E& e) { e.select_short(2, e.m_short_size); }, {4019, 2027}},
            {"short length", 32895, 2028, PromptRule::prompt, {{"less than", "小于长度"}}, {15},
             [](vorn::ParamDialog& d) { d.values[0] = 55; }, [](E& e) { e.select_short(0, e.m_short_size); },
             {4019, 2028}, 310, true},
            {"mid span", 33531, 2046, PromptRule::prompt, {{"short dist", "短距离"}, {"long dist", "长距离"}}, {15, 200},
             [](vorn::ParamDialog& d) { d.values[0] = 40.5, d.values[1] = 260.25; },
             [](E& e) { e.select_mid(2, e.m_short_size, e.m_long_size); }, {4019, 4018, 2046}, 610, true, nullptr,
             [](E& e) {
                 // The same two settings keep their fractions here, whereas closed long and long
                 // length cut them. A change to one command's conversion must not be carried over
                 // to the other.
                 EXPECT_EQ(e.m_short_size, 40.5);
                 EXPECT_EQ(e.m_long_size, 260.25);
             }},
            {"mid length", 33530, 2047, PromptRule::prompt, {{"short dist", "短距离"}, {"long dist", "长距离"}}, {15, 200},
             [](vorn::ParamDialog& d) { d.values[0] = 12.7, d.values[1] = 30.2; },
             [](E& e) { e.select_mid(0, e.m_short_size, e.m_long_size); }, {4019, 4018, 2047}, 610, true, nullptr,
             [](E& e) {
                 // 12.7 stays 12.7 in this command. The limits enclose the circles, whose 72
                 // chords add up to about 18.84, and leave out the lines of 10 and of 50.
                 EXPECT_EQ(e.m_short_size, 12.7);
                 EXPECT_EQ(e.m_long_size, 30.2);
             }},
            {"inner line", 33167, 2032, PromptRule::prompt,
             {{"min dist", "最小长度"}, {"max dist", "最大长度"}, {"min SP", "最小SP"}, {"max SP", "最大SP"}},
             {0.01, 5000, 3, 8}, [](vorn::ParamDialog& d) { d.values[2] = 2.9; },
             [](E& e) { e.select_inner_lines(1, e.m_inner_len_min, e.m_inner_len_max, 2, 8, 1); }, {2032}, 310, true,
             nullptr, [](E& e) { EXPECT_EQ(e.m_inner_pen_min, 2); }},
            {"short seg", 32896, 2040, PromptRule::prompt, {{"max dist", "最大长度"}, {"min dist", "最小长度"}}, {10, 1},
             [](vorn::ParamDialog& d) { d.values[0] = 60; },
             [](E& e) { e.select_isolated(1, e.m_short_seg_min, e.m_short_seg_max); }, {2040}, 310, true},
            {"circle mark", 33525, 2045, PromptRule::always, {{"mark dia", "圆型mark点直径"}}, {6},
             [](vorn::ParamDialog& d) { d.values[0] = 6.2; }, [](E& e) { e.select_circle_marks(); }, {4044, 2045},
             350, false, nullptr, [](E& e) {
                 // The diameter is kept as typed, and the row recorded first carries it, so a
                 // replay can set it again before the selection row that follows.
                 EXPECT_EQ(e.m_mark_size, 6.2);
                 EXPECT_EQ(e.m_flows[0].param[0], 6.2);
             }},
            {"nearby", 33445, 0, PromptRule::prompt, {{"nearby dist", "附近多远距离"}}, {6},
             [](vorn::ParamDialog& d) { d.values[0] = -150, d.checks[0] = 0; },
             [](E& e) { e.select_nearby(e.m_nearby_dist == 6 ? 1 : 0); }, {}, 310, true,
             [](E&) { select_pline(4, 0); }, [](E& e) { EXPECT_EQ(e.m_nearby_dist, 150); }},
            {"same", 33435, 0, PromptRule::none, {}, {}, nullptr, [](E& e) { e.select_identical(); }, {}, 1, false,
             [](E&) { select_pline(4, 0); }},
            {"same dist", 32897, 0, PromptRule::prompt, {{"dist error", "长度的允许误差"}}, {5},
             [](vorn::ParamDialog& d) { d.values[0] = 0.5; }, [](E& e) { e.select_same_length(); }, {}, 310, false,
             [](E&) { select_pline(2, 0); }, [](E& e) { EXPECT_EQ(e.m_same_len_tol, 0.5); }},
            {"del same dist", 33321, 0, PromptRule::none, {}, {}, nullptr,
             [](E& e) {
                 // This command stands for two engine steps: the selection of equal lengths has to
                 // come first, because the deletion works on what is selected.
                 e.select_same_length();
                 e.delete_selected();
             },
             {}, 200, false, [](E&) { select_pline(2, 0); }},
            {"this page", 33370, 0, PromptRule::none, {}, {}, nullptr, [](E& e) { e.select_this_page(); }, {}},
        };
        // Twelve rows for pens 0 to 11. The fixture draws with pens 0 to 9, so the last two are
        // expected to select nothing. The operation code is 2005 + n, which gives 2009 for pen 4.
        for (int n = 0; n <= 11; ++n) {
            // One entry for each n; the ids are listed because they are not consecutive, jumping
            // from 32934 to 33310 after the tenth.
            static const int ids[] = {32925, 32926, 32927, 32928, 32929, 32930,
                                      32931, 32932, 32933, 32934, 33310, 33311};
            // The pen is captured by value, since the rule is stored and runs long after the loop
            // variable is gone.
            t.push_back({"SP", ids[n], 2005 + n, PromptRule::none, {}, {}, nullptr,
                         [n](E& e) { e.select_by_pen(n, -1, -1); }, {2005 + n}});
        }
        return t;
    }();
    return rows;
}

// Runs each row in all its ways and names the row, its id and the way as a number (0 ok, 1 off, 2
// cancel, 3 replay) in every failure message.
TEST_F(SelectCommandsTest, EveryCommandAsTheRuleItStandsFor) {
    for (const SelectRow& r : select_rows()) {
        SCOPED_TRACE(r.name);
        SCOPED_TRACE(r.id);
        EXPECT_TRUE(doc.HasCommand(r.id));
        for (Way how : {Way::ok, Way::off, Way::cancel, Way::replay}) {
            // Without an operation code there is no flow row to replay.
            if (how == Way::replay && r.code == 0) continue;
            SCOPED_TRACE(static_cast<int>(how));
            run_row(r, how);
        }
    }
}

// Captions and presets as each language shows them.
TEST_F(SelectCommandsTest, PromptCaptionsAndPresetsInBothLanguages) {
    for (const SelectRow& r : select_rows()) {
        if (r.ask == PromptRule::none) continue;
        SCOPED_TRACE(r.name);
        // Language 2 shows the English captions and 0 the Chinese ones.
        for (int lang : {2, 0}) {
            restart(r);
            theEngine.m_language = lang;
            // restart copies the snapshot over the engine's settings, so the language is written
            // to both to keep them in step.
            m_settings.m_language = lang;
            // The prompt is cancelled without touching its values, so the dialog kept in op.asked
            // still shows the presets.
            op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
            doc.OnCommand(r.id);
            ASSERT_EQ(op.asked.size(), 1u);
            const vorn::ParamDialog& d = op.asked[0];
            for (size_t k = 0; k < r.captions.size(); ++k) {
                EXPECT_EQ(d.value_captions[k], lang == 2 ? r.captions[k].en : r.captions[k].zh);
                EXPECT_EQ(d.values[k], r.presets[k]);
            }
        }
        // Puts the snapshot back to English, so that the next row does not restart in the last
        // language tried.
        m_settings.m_language = 2;
    }
}

// The legend's selection size follows the selection whichever command changed it: "select
// all" and "invert select" used to leave it at 0 x 0 with everything highlighted.
TEST_F(SelectCommandsTest, SelectionSizeFollowsEveryCommand) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    build_fixture();
    e.clear_selection();
    e.selection_extents(1);
    double x0, y0, x1, y1;
    e.selection_box(x0, y0, x1, y1, 0);  // the whole drawing's box
    struct Step {
        int id;
        bool all;  // the whole drawing selected afterwards, else nothing
    };
    // The steps build on one another and the drawing is not rebuilt between them: select all takes
    // everything, the first invert leaves nothing, the second takes everything again, and clear
    // leaves nothing.
    for (const Step& s : {Step{32912, true}, {32842, false}, {32842, true}, {33185, false}}) {
        SCOPED_TRACE(s.id);
        doc.OnCommand(s.id);
        // With nothing selected the two limits must coincide, which gives a size of 0. By its
        // points the fixture reaches from 0 to 1440 in X and from -3 to 300 in Y, so a full
        // selection cannot be mistaken for an empty one.
        EXPECT_EQ(e.m_sel_max_x - e.m_sel_min_x, s.all ? x1 - x0 : 0);
        EXPECT_EQ(e.m_sel_max_y - e.m_sel_min_y, s.all ? y1 - y0 : 0);
    }
}

// The selections a row's reference cannot tell apart from doing nothing: each rule picks what
// the fixture holds for it.
TEST_F(SelectCommandsTest, FixtureSelections) {
    // The expected strings follow from the coordinates. X start small, for instance, takes the
    // lines running 50 to 120, 400 to 700 and 1300 to 1350, while the one from 900 to 890 belongs
    // to X end small.
    struct Case {
        int id;
        const char* want;
    } cases[] = {
        {32776, "0.0 0.2 4.0 5.0 8.0 /9"},     // closed
        {32774, "0.2 8.0 /9"},                 // clockwise
        {32846, "0.1 1.0 7.0 /9"},             // X start small
        {32847, "3.0 /9"},                     // X end small
        {32848, "2.0 /9"},                     // Y end small
        {33525, "4.0 5.0 /9"},                 // circle marks of 6
        {32929, "0.2 8.0 /9"},                 // SP4
        {32925, "7.0 /9"},                     // SP0
    };
    theEngine.m_param_prompt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        build_fixture();
        // The circle mark command asks even with prompts off and needs this answer. Assigning the
        // list instead of appending keeps unused answers from piling up over the cases.
        op.prompts = {[](vorn::ParamDialog&) { return 1; }};
        doc.OnCommand(c.id);
        EXPECT_EQ(selection(), c.want);
    }
}

TEST_F(SelectCommandsTest, LongSpanDeletesWithTag200AgainWithoutThePrompt) {
    Cengine& e = theEngine;
    // Does by hand what the command should do with its delete box ticked, and returns the number
    // of polylines left as the expected value.
    auto plines_left_by_rule = [&e](double span) {
        build_fixture();
        e.select_long(2, span);
        e.delete_selected();
        e.end_edit(1);
        return e.count_plines(0);
    };
    // The two values are initialised from left to right, and the second goes on from the drawing
    // the first left behind. This matches the command below, which also runs twice without a
    // rebuild.
    const int first = plines_left_by_rule(200), second_from_first = [&] {
        e.select_long(2, 40);
        e.delete_selected();
        e.end_edit(1);
        return e.count_plines(0);
    }();
    // Guards the final check: if the smaller limit removed nothing more, a second command that
    // failed to delete would go unnoticed. The lines of 70 and 50 lie between the limits 40 and
    // 200.
    ASSERT_LT(second_from_first, first);
    build_fixture();
    // In the same way, the first deletion must remove something from the full fixture for the
    // count after the command to mean anything.
    ASSERT_GT(e.count_plines(0), first);
    g_tags.clear();
    // The box opens unticked. Ticking it changes what follows the selection, so the edit ends with
    // tag 200 instead of 310, while the size stays at its preset.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.check_captions[0], "del sel");
        EXPECT_EQ(d.checks[0], 0);
        d.checks[0] = 1;
        return 1;
    });
    doc.OnCommand(33119);
    EXPECT_EQ(g_tags, std::vector<int>{200});
    EXPECT_EQ(e.m_delete_after_select, 1);
    EXPECT_FALSE(saved());  // the box is no saved setting
    EXPECT_EQ(e.count_plines(0), first);
    // Without the prompt the setting still deletes.
    g_tags.clear();
    // The box ticked earlier is still in force, and with no prompt the command takes the limit
    // straight from m_long_size.
    e.m_param_prompt = 0;
    e.m_long_size = 40;
    doc.OnCommand(33119);
    EXPECT_EQ(g_tags, std::vector<int>{200});
    EXPECT_EQ(e.count_plines(0), second_from_first);
}

// 1e12 does not fit an int, which this limit is converted to. The refusal has to come before
// anything is stored, so the old 200, the selection, the flow and the settings file are all
// checked to be unchanged.
TEST_F(SelectCommandsTest, ThresholdBeyondIntRangeRefusesTheCommand) {
    Cengine& e = theEngine;
    build_fixture();
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 1e12;
        return 1;
    });
    e.m_flow_recording = 1;
    doc.OnCommand(32853);
    EXPECT_TRUE(sink.saw("value out of range"));
    EXPECT_EQ(e.m_long_size, 200);
    EXPECT_EQ(selection(), "/9");
    EXPECT_TRUE(g_tags.empty());
    EXPECT_TRUE(recorded().empty());
    EXPECT_FALSE(saved());
}

TEST_F(SelectCommandsTest, BySequenceAlwaysAsksAndSelectsPiecesByNumber) {
    // Typed numbers count pieces from 1, the expected strings from 0. Fractions are cut off: 8.9
    // and 9.7 become 8 and 9 and select pieces 7 and 8.
    struct Case {
        double start, end;
        const char* want;
        bool refused;
    } cases[] = {
        {1, 6, "0.0 0.1 0.2 1.0 2.0 3.0 4.0 5.0 /9", false},
        {8.9, 9.7, "7.0 8.0 /9", false},
        {-1e12, 2, "/9", true},  // no int holds it: nothing selected
        {1, 1e12, "/9", true},
        {-2147483648.0, 1, "0.0 0.1 0.2 /9", false},  // the lowest int starts before the first
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // Asked once with the prompt setting on and once with it off, to show that this command
        // ignores the setting.
        for (int prompt : {1, 0}) {
            build_fixture();
            e.m_param_prompt = prompt;
            g_tags.clear();
            sink.shown.clear();
            op.asked.clear();
            op.redraws = 0;
            // The dialog must open at 1 and 6 in every round, so a range typed in the round before
            // is not carried over to the next.
            op.prompts = {[&c](vorn::ParamDialog& d) {
                EXPECT_EQ(d.values[0], 1);
                EXPECT_EQ(d.values[1], 6);
                EXPECT_EQ(d.value_captions[0], "start");
                EXPECT_EQ(d.value_captions[1], "end");
                d.values[0] = c.start, d.values[1] = c.end;
                return 1;
            }};
            doc.OnCommand(33211);
            EXPECT_EQ(op.asked.size(), 1u);
            EXPECT_EQ(selection(), c.want);
            EXPECT_EQ(sink.saw("value out of range"), c.refused);
            // A range that is refused ends no edit and repaints nothing, unlike the refusals in
            // the counting commands below.
            EXPECT_EQ(g_tags, c.refused ? std::vector<int>{} : std::vector<int>{310});
            EXPECT_EQ(op.redraws, c.refused ? 0 : 1);
        }
    }
    // Cancel repaints nothing.
    build_fixture();
    op.redraws = 0;
    op.prompts = {[](vorn::ParamDialog&) { return 0; }};
    doc.OnCommand(33211);
    EXPECT_EQ(op.redraws, 0);
    EXPECT_EQ(selection(), "/9");
}

// Nearby, same and same dist count what they found; a refusal counts nothing.
TEST_F(SelectCommandsTest, FoundCountsAndRefusals) {
    Cengine& e = theEngine;
    // The count can include the picked path itself: same finds 2 for two equal circles, and same
    // dist finds 2 for the two lines of length 10. Languages 0 and 1 both expect the Chinese text.
    struct Case {
        int id;
        int lang;
        std::function<void()> before;
        const char* message;
    } cases[] = {
        {33445, 2, [] { select_pline(4, 0); }, "find 1 "},
        {33445, 1, [] { select_pline(4, 0); }, "总共找到 1 个相似图形"},
        {33445, 2, [] {}, "please select one line"},
        {33445, 1, [] {}, "先选中一条线 "},
        {33435, 2, [] { select_pline(4, 0); }, "find 2 "},  // the other circle, pen aside
        {33435, 2, [] { select_pline(4, 0), select_pline(5, 0); }, "please select only one line"},
        {32897, 2, [] { select_pline(2, 0); }, "find 2 "},
        {32897, 0, [] { select_pline(2, 0); }, "总共找到 2 个相似图形"},
        {32897, 2, [] {}, "please select only one line"},
    };
    e.m_param_prompt = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        build_fixture();
        e.m_language = c.lang;
        c.before();
        // Cleared after the selection has been prepared, so the one message and the one tag
        // expected below belong to the command.
        sink.shown.clear();
        g_tags.clear();
        doc.OnCommand(c.id);
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, c.message);
        EXPECT_EQ(g_tags.size(), 1u);  // a refusal still ends the edit
    }
}

// With nothing selected the command stops before its closing steps: no tag, no repaint and not
// even the focus, where same dist on its own still ends the edit.
TEST_F(SelectCommandsTest, DelSameDistReturnsAtOnceWhenRefused) {
    build_fixture();
    op.focus = op.redraws = 0;
    doc.OnCommand(33321);
    EXPECT_TRUE(sink.saw("please select only one line"));
    EXPECT_TRUE(g_tags.empty());
    EXPECT_EQ(op.redraws, 0);
    EXPECT_EQ(op.focus, 0);
    EXPECT_EQ(theEngine.piece_count(), 9);
}

TEST_F(SelectCommandsTest, SelectInSelTogglesAndARepliedRowTurnsItOn) {
    Cengine& e = theEngine;
    build_fixture();
    e.m_flow_recording = 1;
    doc.OnCommand(32884);
    EXPECT_EQ(e.m_refine_select, 1);
    // Recording is switched on again before the second press, so that both presses can leave their
    // row.
    e.m_flow_recording = 1;
    doc.OnCommand(32884);
    EXPECT_EQ(e.m_refine_select, 0);
    EXPECT_EQ(recorded(), (std::vector<int>{2004, 2004}));
    EXPECT_TRUE(g_tags.empty());
    EXPECT_EQ(op.redraws, 0);
    EXPECT_EQ(op.focus, 2);
    // Starting from 0, two replays end at 1. A replayed row sets the switch, whereas a toggle
    // would have brought it back to 0.
    for (int k = 0; k < 2; ++k) doc.RunOperation(0, 2004);
    EXPECT_EQ(e.m_refine_select, 1);
    // Within the selection: SP4 keeps only the selected square of pen 4.
    e.m_refine_select = 0;
    // Piece 1 has pen 2 and drops out, and the inner square 0.2 has pen 4 but was not selected, so
    // it is not added. The switch is off again afterwards: it holds for one selection.
    select_pline(8, 0), select_pline(1, 0);
    doc.OnCommand(32884);
    doc.OnCommand(32929);
    EXPECT_EQ(selection(), "8.0 /9");
    EXPECT_EQ(e.m_refine_select, 0);
}

TEST_F(SelectCommandsTest, SelectionModeSwitches) {
    Cengine& e = theEngine;
    struct Case {
        int id;
        // A pointer to the switch itself, so that one loop can reset and read four different
        // settings.
        int Cengine::*member;
        bool repaints;
    } cases[] = {{33292, &Cengine::m_add_select, true},
                 {33257, &Cengine::m_inside_click_select, true},
                 {32997, &Cengine::m_cad_select, false},
                 {33390, &Cengine::m_drag_move, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        e.*c.member = 0;
        std::vector<std::string> files;
        // From 0, the first press must give 1 and the second 0. The file is removed before each
        // press so that saved() proves a write by that press.
        for (int want : {1, 0}) {
            std::remove(settings_path().c_str());
            op.redraws = op.focus = 0;
            doc.OnCommand(c.id);
            EXPECT_EQ(e.*c.member, want);
            EXPECT_TRUE(saved());
            EXPECT_EQ(op.redraws, c.repaints ? 1 : 0);
            EXPECT_EQ(op.focus, 1);
            std::string bytes;
            ASSERT_EQ(vorn::read_file(settings_path(), &bytes, 1 << 20), vorn::ReadResult::ok);
            files.push_back(bytes);
        }
        EXPECT_NE(files[0], files[1]);  // the file holds the new state each time
    }
    EXPECT_TRUE(g_tags.empty());
}

// The refusal leaves the earlier selection as it was, yet the edit still ends with tag 310.
TEST_F(SelectCommandsTest, SelectThisPageWithPagingOff) {
    build_fixture();
    select_pline(1, 0);
    doc.OnCommand(33370);
    EXPECT_TRUE(sink.saw("page is not open"));
    EXPECT_EQ(selection(), "1.0 /9");
    EXPECT_EQ(g_tags, std::vector<int>{310});
}

// The heads on a job of pages in a work area of 2400 x 1500.
class SelectHeadTest : public CommandTest<PagingTest> {
protected:
    // Unlike the fixture above, this one does not empty g_tags, so a test that checks tags clears
    // them itself after adding its rectangles.
    void SetUp() override {
        CommandTest::SetUp();
        theEngine.m_head_distance = 600;
        theEngine.m_end_edit_hook = record_tag;
    }
    void TearDown() override {
        theEngine.m_end_edit_hook = nullptr;
        CommandTest::TearDown();
    }
};

TEST_F(SelectHeadTest, PagingNotAdvancedSplitsFirst) {
    Cengine& e = theEngine;
    add_rect(100, 10, 200, 100);
    add_rect(2000, 10, 2100, 100);
    add_rect(3000, 10, 3100, 100);
    e.m_paging_on = 1;
    e.m_paging_mode = 1;
    // A step of 0 with paging on makes the command split the job before it selects. The checks
    // below see the mode back at 0, the split marked as done and a step of at least 0.1.
    e.m_page_step = 0;
    g_tags.clear();
    doc.OnCommand(33065);
    EXPECT_EQ(e.m_paging_mode, 0);
    EXPECT_EQ(e.m_split_done, 1);
    EXPECT_GE(e.m_page_step, 0.1);
    // The counts are indexed from 0, so the second head's command, 33065, writes entry 1.
    EXPECT_EQ(e.m_beam_sel_count[1], e.count_selected_plines(1));
    EXPECT_EQ(g_tags, std::vector<int>{310});
    EXPECT_EQ(op.redraws, 1);
}

TEST_F(SelectHeadTest, FailedSplitSelectsNothingAndStillEndsTheEdit) {
    Cengine& e = theEngine;
    // Each rectangle is 1590 high, more than the 1500 of the work area, which is what makes the
    // split fail.
    add_rect(100, 10, 200, 1600);
    add_rect(300, 10, 400, 1600);
    e.m_paging_on = 1;
    e.m_page_step = 0;
    // A value no count can have, so finding it afterwards shows that the failed command did not
    // write the entry.
    e.m_beam_sel_count[1] = -5;
    g_tags.clear();
    doc.OnCommand(33065);
    EXPECT_EQ(e.count_selected_plines(0), 0);
    EXPECT_EQ(e.m_beam_sel_count[1], -5);
    EXPECT_EQ(g_tags, std::vector<int>{310});
}

TEST_F(SelectHeadTest, PagingOffSelectsTheBeamAndCountsIt) {
    Cengine& e = theEngine;
    add_rect(100, 10, 200, 100, 1);
    add_rect(300, 10, 400, 100, 0);
    for (int head : {1, 2, 3, 4}) {
        static const int ids[] = {33064, 33065, 33400, 33403};
        SCOPED_TRACE(head);
        e.clear_selection();
        e.end_edit(310);
        // Every head starts from an empty selection and a count of -1. As a real count is not
        // negative, the comparison below cannot succeed unless the command stored one.
        e.m_beam_sel_count[head - 1] = -1;
        doc.OnCommand(ids[head - 1]);
        EXPECT_EQ(e.m_beam_sel_count[head - 1], e.count_selected_plines(1));
    }
}

// Select tools: each kind and rule under each mode, against the rule run by hand.
TEST_F(SelectCommandsTest, SelectToolsKindsRulesAndModes) {
    Cengine& e = theEngine;
    // The pair the dialog returns, which list and which line in it, next to the engine rule
    // expected for that choice.
    struct Rule {
        int kind, index;
        std::function<void(Cengine&)> run;
    };
    const double lo = 20, hi = 250;
    std::vector<Rule> rules;
    for (int p = 0; p < 10; ++p) rules.push_back({0, p, [p](Cengine& g) { g.select_by_pen(p, -1, -1); }});
    // The order is that of the dialog's size list, because k is passed on as the index. The limits
    // are captured by value.
    const std::function<void(Cengine&)> sizes[] = {
        [=](Cengine& g) { g.select_short(0, lo); },      [=](Cengine& g) { g.select_long(0, hi); },
        [=](Cengine& g) { g.select_short(2, lo); },      [=](Cengine& g) { g.select_long(2, hi); },
        [=](Cengine& g) { g.select_mid(0, lo, hi); },    [=](Cengine& g) { g.select_mid(2, lo, hi); },
        [=](Cengine& g) { g.select_inner_lines(1, lo, hi, 2, 8, 1); },
        [=](Cengine& g) { g.select_isolated(1, lo, hi); }};
    for (int k = 0; k < 8; ++k) rules.push_back({1, k, sizes[k]});
    // In this list the inner lines rule has limits of its own, 0 to 100000, and the minimum and
    // maximum entered in the dialog play no part.
    const std::function<void(Cengine&)> attrs[] = {
        [](Cengine& g) { g.select_closed(0); },         [](Cengine& g) { g.select_closed(1); },
        [](Cengine& g) { g.select_clockwise(0); },      [](Cengine& g) { g.select_anticlockwise(0); },
        [](Cengine& g) { g.select_closed_outlines(1); },
        [](Cengine& g) { g.select_inner_lines(0, 0, 100000, 2, 8, 1); }};
    for (int k = 0; k < 6; ++k) rules.push_back({2, k, attrs[k]});
    const std::function<void(Cengine&)> trends[] = {
        [](Cengine& g) { g.select_x_start_small(); }, [](Cengine& g) { g.select_x_end_small(); },
        [](Cengine& g) { g.select_y_start_small(); }, [](Cengine& g) { g.select_y_end_small(); },
        [](Cengine& g) { g.select_horizontal(4); },   [](Cengine& g) { g.select_vertical(4); }};
    for (int k = 0; k < 6; ++k) rules.push_back({3, k, trends[k]});
    rules.push_back({1, 8, [](Cengine&) {}});  // outside the lists: nothing
    rules.push_back({4, 0, [](Cengine&) {}});

    // Start: pieces 1 (pen 2, long) and 8 (pen 4, clockwise) selected.
    auto start = [] {
        build_fixture();
        select_pline(1, 0);
        select_pline(8, 0);
    };
    for (const Rule& r : rules) {
        // Mode 0 clears the selection first, 1 leaves it standing, and 2 picks within it. For pen
        // 4, mode 0 gives "0.2 8.0 /9" and mode 2 gives "8.0 /9", since 0.2 was not selected at
        // the start.
        for (int mode : {0, 1, 2}) {
            SCOPED_TRACE(std::to_string(r.kind) + "/" + std::to_string(r.index) + " mode " + std::to_string(mode));
            start();
            if (mode == 0) e.clear_selection();
            if (mode == 2) e.m_refine_select = 1;
            r.run(e);
            // Switched off before the command runs, so that the command has to apply mode 2 by
            // itself.
            e.m_refine_select = 0;
            e.end_edit(1);
            const std::string want = selection();
            start();
            e.m_param_prompt = 1;
            e.m_seltool_mode = 1;  // the stored mode is not the one the dialog opens at
            e.m_flow_recording = 1;
            std::remove(settings_path().c_str());
            g_tags.clear();
            op.selects = {[&](CselectDlg& d) {
                EXPECT_EQ(d.mode, 0);
                d.mode = mode, d.kind = r.kind, d.min = lo, d.max = hi;
                // The lists not chosen are set to 0 and the index goes to the one that matches the
                // kind; the nested conditional yields the member itself, so it can be assigned to.
                // A kind outside the four puts its index in trend.
                d.pen = d.size = d.attr = d.trend = 0;
                (r.kind == 0 ? d.pen : r.kind == 1 ? d.size : r.kind == 2 ? d.attr : d.trend) = r.index;
                return 1;
            }};
            doc.OnCommand(33284);
            EXPECT_EQ(selection(), want);
            // The narrowing must not outlast the command, or the next selection would be cut down
            // too.
            EXPECT_EQ(e.m_refine_select, 0);
            EXPECT_EQ(e.m_seltool_mode, mode);
            EXPECT_EQ(e.m_seltool_min, lo);
            EXPECT_EQ(e.m_seltool_max, hi);
            // Recording was switched on above, so an empty flow shows that this command leaves no
            // row.
            EXPECT_TRUE(recorded().empty());
            EXPECT_FALSE(saved());
            EXPECT_EQ(g_tags, std::vector<int>{310});
            // Without the prompt the stored mode and rule run again.
            start();
            // Runs from the same start with no dialog, which shows that the stored mode is used
            // here although the dialog would have opened at 0.
            e.m_param_prompt = 0;
            doc.OnCommand(33284);
            EXPECT_EQ(selection(), want);
        }
    }
}

TEST_F(SelectCommandsTest, SelectToolsPresetsAndCancel) {
    Cengine& e = theEngine;
    build_fixture();
    select_pline(1, 0);
    // A maximum of 0 is replaced by the long size and, in the same case, the minimum of 0.5 by the
    // short size: the dialog opens at 12 and 321.
    e.m_seltool_max = 0;
    e.m_seltool_min = 0.5;
    e.m_seltool_kind = 2, e.m_seltool_attr = 3, e.m_seltool_mode = 2, e.m_seltool_pen = 7;
    e.m_long_size = 321;
    e.m_short_size = 12;
    e.m_flow_recording = 1;
    CselectDlg shown;
    op.selects = {[&shown](CselectDlg& d) {
        shown = d;
        // Changed and then cancelled, to show below that the stored kind stays 2.
        d.kind = 0;
        return 0;
    }};
    op.redraws = op.focus = 0;
    doc.OnCommand(33284);
    EXPECT_EQ(op.selects_shown, 1);
    EXPECT_EQ(shown.max, 321);  // a max below 1 opens as the long size
    EXPECT_EQ(shown.min, 12);
    EXPECT_EQ(shown.mode, 0);
    EXPECT_EQ(shown.kind, 2);
    EXPECT_EQ(shown.attr, 3);
    EXPECT_EQ(shown.pen, 7);
    EXPECT_TRUE(shown.english);
    EXPECT_EQ(e.m_seltool_max, 321);  // written before the dialog
    EXPECT_EQ(e.m_seltool_kind, 2);   // Cancel keeps the rest
    EXPECT_EQ(e.m_seltool_mode, 2);
    EXPECT_EQ(selection(), "1.0 /9");
    EXPECT_TRUE(g_tags.empty());
    EXPECT_EQ(op.redraws, 0);
    EXPECT_EQ(op.focus, 1);
    EXPECT_TRUE(recorded().empty());
    EXPECT_FALSE(saved());
}

// The texts are compared letter for letter, and their order matters as well: the position of a
// line is the index the dialog returns and the select tools act on.
TEST(SelectDialogLists, BothLanguagesAsTheDialogShowsThem) {
    const CselectDlg::Lists en = CselectDlg::lists(true), zh = CselectDlg::lists(false);
    EXPECT_EQ(en.mode, (std::vector<std::string>{"clear pre sel", "keep pre sel", "within pre sel"}));
    EXPECT_EQ(zh.mode[0], "先取消之前的选择重新选");
    EXPECT_EQ(en.kind.size(), 4u);
    EXPECT_EQ(zh.kind[3], "按走向趋势选择");
    ASSERT_EQ(en.pen.size(), 10u);
    EXPECT_EQ(en.pen[9], "select SP9");
    EXPECT_EQ(zh.pen[0], "选择SP0");
    ASSERT_EQ(en.size.size(), 8u);
    EXPECT_EQ(en.size[7], "line segment (min < lenght < max)");
    EXPECT_EQ(zh.size[6], "选内部线 (min < 长度 < max)");
    ASSERT_EQ(en.attr.size(), 6u);
    EXPECT_EQ(zh.attr[3], "选择 逆时针 的");
    ASSERT_EQ(en.trend.size(), 6u);
    EXPECT_EQ(en.trend[5], "virtual");
    EXPECT_EQ(zh.trend[1], "选择在X方向,下刀点 >提刀点的");
    // Each kind enables its own list and no other; 4 lies past the last kind and must leave all
    // four disabled.
    for (int k = 0; k < 5; ++k) {
        const CselectDlg::Enabled on = CselectDlg::enabled(k);
        EXPECT_EQ(on.pen, k == 0);
        EXPECT_EQ(on.size, k == 1);
        EXPECT_EQ(on.attr, k == 2);
        EXPECT_EQ(on.trend, k == 3);
    }
}

}  // namespace
