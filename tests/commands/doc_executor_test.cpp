// The document executor: operation codes run through their menu commands (or, until those are
// built, through the common handler pattern around the engine operation), the switches set
// before them, the routing of the flow's rows in its two modes, and File > optimize.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "commands/vorn_doc.h"
#include "command_fixture.h"
#include "platform/operator.h"
#include "platform/status.h"

namespace {

// head, then the milliseconds, then tail.
bool is_tick_line(const std::string& s, const std::string& head, const std::string& tail) {
    if (!s.starts_with(head) || !s.ends_with(tail)) return false;
    const std::string ms = s.substr(head.size(), s.size() - head.size() - tail.size());
    return !ms.empty() && ms.find_first_not_of("0123456789") == std::string::npos;
}

class DocExecutorTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_param_prompt = 0;
        e.m_flow_recording = 0;
        for (flow_table& t : e.m_flows) t.rows = 0;
        e.m_edit_mode = 0;
        auto piece = std::make_unique<Cpiece>();
        piece->plines.push_back(std::make_unique<Cpline>(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}})));
        piece->calc_box(1);
        e.m_pieces.push_back(std::move(piece));
        e.end_edit(1);
        e.reset_undo();
    }
    static Cpline& pline() { return *theEngine.m_pieces[0]->plines[0]; }
    // Appends rows to the main flow: code, checked, value.
    static void add_rows(std::initializer_list<std::tuple<int, int, double>> rows) {
        flow_table& t = theEngine.m_flows[0];
        for (const auto& [code, checked, value] : rows) {
            t.code[t.rows] = code;
            t.checked[t.rows] = checked;
            t.param[t.rows] = value;
            ++t.rows;
        }
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> m;
        for (const auto& s : sink.shown) m.push_back(s.text);
        return m;
    }

};

TEST_F(DocExecutorTest, SwitchesSetBeforeTheHandler) {
    struct Case {
        const char* name;
        std::vector<int> codes;
        int Cengine::*member;
        int before, after;
    };
    const Case cases[] = {
        {"1026 extends the I notch", {1026}, &Cengine::m_i_notch_extend, 0, 1},
        {"1027 after 1026 sets it back", {1026, 1027}, &Cengine::m_i_notch_extend, 0, 0},
        {"3066 then 1024 clear it", {3066, 1024}, &Cengine::m_overcut_only_sel, 0, 0},
        {"3066 then 1021 clear it", {3066, 1021}, &Cengine::m_overcut_only_sel, 0, 0},
        {"3077 sets it for itself", {3077}, &Cengine::m_overcut_only_sel, 0, 1},
        {"3077 then 1080 clear it", {3077, 1080}, &Cengine::m_overcut_only_sel, 0, 0},
        {"1063 whole drawing", {1063}, &Cengine::m_overcut_only_sel, 1, 0},
        {"3051 selected only", {3051}, &Cengine::m_overcut_only_sel, 0, 1},
        {"1016 leaves the switch", {1016}, &Cengine::m_overcut_only_sel, 1, 1},
        {"2004 twice ends refining", {2004, 2004}, &Cengine::m_refine_select, 0, 1},
        {"2004 from refining", {2004}, &Cengine::m_refine_select, 1, 1},
        {"1059 no zones", {1059}, &Cengine::m_sort_zone_mode, 3, 0},
        {"1059 left first", {1059}, &Cengine::m_sort_priority, 0, 1},
        {"1059 by the smaller edge", {1059}, &Cengine::m_sort_dir_point, 0, 2},
        {"1062 top first", {1062}, &Cengine::m_sort_priority, 0, 5},
        {"1061 by the larger edge", {1061}, &Cengine::m_sort_dir_point, 2, 1},
        {"1057 zones", {1057}, &Cengine::m_sort_zone_mode, 0, 3},
        {"1057 keeps the order", {1057}, &Cengine::m_sort_priority, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.*c.member = c.before;
        for (int code : c.codes) EXPECT_EQ(doc.RunOperation(0, code), 0);
        EXPECT_EQ(theEngine.*c.member, c.after);
    }
    EXPECT_TRUE(sink.shown.empty());
}

// Pens 12 to 19 are in the catalogue without a menu command: nothing at all happens.
TEST_F(DocExecutorTest, PensWithoutCommandsAreSilent) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    pline().selected = 1;
    pline().sp = 3;
    add_rows({{2020, 1, 0}, {3045, 1, 0}});
    doc.RunOperationList(0, 0);
    doc.RunOperationList(0, 1);
    doc.RunOperationList(1, 1);
    EXPECT_EQ(doc.RunOperation(0, 2020), 0);
    EXPECT_EQ(doc.RunOperation(0, 3045), 0);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(pline().sp, 3);
    EXPECT_EQ(pline().selected, 1);
    EXPECT_EQ(e.m_flows[0].rows, 2);  // nothing recorded, still armed
    EXPECT_EQ(e.m_flow_recording, 1);
}

// All checked rows hand drawing and mouse-mode rows to the engine executor; a single row runs
// them as commands. Codes outside the catalogue give the same message on both paths.
TEST_F(DocExecutorTest, RoutingOfTheTwoModes) {
    Cengine& e = theEngine;
    e.m_language = 2;
    add_rows({{6009, 1, 0}, {7005, 1, 0}, {8001, 1, 0}, {6001, 1, 0}, {4001, 1, 0.5}, {7002, 1, 0}});
    // A stand-in Draw-menu handler that shows whether the rectangle command ran.
    doc.bind_commands({{32957, &CvornDoc::OnFileNew}});

    doc.RunOperationList(0, 0);
    EXPECT_EQ(messages(), (std::vector<std::string>{"no operation handles number 6009", "no operation handles number 7005",
                                                    "no operation handles number 8001"}));
    EXPECT_EQ(e.m_edit_mode, 0);   // 7002 skipped
    EXPECT_EQ(e.m_near_dist, 0.5); // the parameter row stored
    EXPECT_EQ(e.m_pieces.size(), 1u);  // 6001 skipped

    sink.shown.clear();
    e.m_near_dist = 0.2;
    for (int i = 0; i < 6; ++i) doc.RunOperationList(i, 1);
    EXPECT_EQ(messages(), (std::vector<std::string>{"no operation handles number 6009", "no operation handles number 7005",
                                                    "no operation handles number 8001"}));
    EXPECT_EQ(e.m_edit_mode, 1);  // the move mode
    EXPECT_EQ(e.m_near_dist, 0.5);
    EXPECT_TRUE(e.m_pieces.empty());  // the Draw command ran

    // A parameter code given straight to the command path is not one of its codes.
    sink.shown.clear();
    doc.RunOperation(0, 4001);
    EXPECT_EQ(messages(), (std::vector<std::string>{"no operation handles number 4001"}));
    // Other modes run no row.
    sink.shown.clear();
    doc.RunOperationList(0, 2);
    doc.RunOperationList(0, -1);
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(DocExecutorTest, DrawCodesRunTheirCommands) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    for (int code = 6001; code <= 6008; ++code) doc.RunOperation(0, code);
    // Rectangle, round rect, ellipse and the three curtains ask (cancelled here); ellipse2 and
    // the resize find no selection.
    EXPECT_EQ(op.asked.size() + op.shapes_shown.size(), 6u);
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0].text, e.lang_text("nothing selected: select the lines first", "没有选中图形: 请先选择线条"));
    EXPECT_EQ(sink.shown[1].text, e.lang_text("please select same line", "没有选中图形"));
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_EQ(e.m_flow_recording, 1);
    EXPECT_EQ(e.m_pieces.size(), 1u);
}

TEST_F(DocExecutorTest, MouseModesThroughThePattern) {
    Cengine& e = theEngine;
    const int modes[] = {0, 1, 4, 5};
    for (int k = 3; k >= 0; --k) {
        SCOPED_TRACE(k);
        e.m_flow_recording = 1;
        doc.RunOperation(0, 7001 + k);
        EXPECT_EQ(e.m_edit_mode, modes[k]);
        EXPECT_EQ(e.m_flows[0].code[e.m_flows[0].rows - 1], 7001 + k);
    }
    EXPECT_EQ(e.m_flows[0].rows, 4);
}

// Every path of the list runner ends the edit with tag 1 (which also drops the page table)
// and updates the view, also when no row ran.
TEST_F(DocExecutorTest, ListRunnerEndsTheEditAndRedraws) {
    struct Case {
        const char* name;
        int rows;
        int index, mode;
    };
    const Case cases[] = {
        {"empty flow, all rows", 0, 0, 0},        {"index at the row count", 2, 2, 1},
        {"negative index", 2, -1, 1},             {"unknown mode", 2, 0, 5},
        {"unchecked rows only", 2, 0, 0},         {"one parameter row", 2, 0, 1},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.m_flows[0].rows = 0;
        if (c.rows) add_rows({{4001, 0, 0.3}, {4004, 0, 0.1}});
        e.begin_edit(1);
        e.m_page_count = 4;
        const int redraws = op.redraws;
        EXPECT_EQ(doc.RunOperationList(c.index, c.mode), 0);
        EXPECT_EQ(e.m_pending_edit, 0);
        EXPECT_EQ(e.m_page_count, 0);
        EXPECT_EQ(op.redraws, redraws + 1);
    }
    EXPECT_EQ(e.m_near_dist, 0.3);  // only the single-row case ran a row
    EXPECT_NE(e.m_overlap_dist, 0.1);
    EXPECT_TRUE(sink.shown.empty());
}

// The built handlers run as from the menu: close to axis without a prompt, rotate left with
// its prompt answered by the operator; a cancelled prompt skips its row and the list goes on.
TEST_F(DocExecutorTest, LandedHandlersWithTheirPrompts) {
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    e.m_language = 2;
    e.m_origin_x = 5;
    e.m_origin_y = 0;
    for (Cpt& p : pline().points) p.x += 100, p.y += 50;
    e.m_flow_recording = 1;
    doc.RunOperation(7, 1001);
    EXPECT_NEAR(pline().points[0].x, 5.001, 1e-9);
    EXPECT_TRUE(op.asked.empty());
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 1001);
    EXPECT_EQ(e.m_flow_recording, 0);

    // Main flow: rotate left (prompted), rotate right (cancelled), near distance 0.7.
    e.m_flows[0].rows = 0;
    add_rows({{3079, 1, 0}, {3080, 1, 0}, {4001, 1, 0.7}});
    for (Cpt& p : pline().points) p.x -= 5.001, p.y -= 0.001;
    pline().selected = 1;
    e.m_rotate_step = 5;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions[0], "rotate degree");
        d.values[0] = 90;
        return 1;
    });
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 45;
        return 0;
    });
    doc.RunOperationList(0, 0);
    ASSERT_EQ(op.asked.size(), 2u);
    EXPECT_EQ(e.m_rotate_step, 90.0);
    // The square turned a quarter left about its centre: (10,0) went to (10,10).
    EXPECT_NEAR(pline().points[1].x, 10, 1e-6);
    EXPECT_NEAR(pline().points[1].y, 10, 1e-6);
    EXPECT_EQ(e.m_near_dist, 0.7);
    EXPECT_EQ(e.m_flows[0].rows, 3);  // recording was off: the flow is as it was
}

// A command whose handler is not built yet runs its engine operation through the common
// pattern: edit ended, code recorded while armed, recording dropped, view updated.
TEST_F(DocExecutorTest, StandInHandlerRecordsItself) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    e.m_param_prompt = 1;  // still no prompt
    pline().selected = 1;
    EXPECT_EQ(doc.RunOperation(0, 3002), 0);  // reverse
    EXPECT_TRUE(op.asked.empty());
    EXPECT_EQ(pline().points[1].x, 10);
    EXPECT_EQ(pline().points[1].y, 10);
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_TRUE(e.undo_available());
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 3002);
    EXPECT_EQ(e.m_flow_recording, 0);
    EXPECT_EQ(op.recording_stops, 1);
    EXPECT_EQ(op.redraws, 1);

    doc.RunOperation(0, 3002);  // not armed any more
    EXPECT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(pline().points[1].x, 10);
    EXPECT_EQ(pline().points[1].y, 0);
}

// Once a family binds the command, its handler replaces the stand-in, after the switches.
TEST_F(DocExecutorTest, BoundHandlerReplacesTheStandIn) {
    Cengine& e = theEngine;
    e.m_flow_recording = 1;
    doc.bind_commands({{33048, &CvornDoc::OnEmpty}});
    doc.RunOperation(0, 1026);
    EXPECT_EQ(e.m_i_notch_extend, 1);
    EXPECT_EQ(e.m_flows[0].rows, 0);  // the stand-in would have recorded 1026
    EXPECT_EQ(op.redraws, 0);
}

TEST_F(DocExecutorTest, OptimizeRecordsOnceAndReportsItsTime) {
    Cengine& e = theEngine;
    ASSERT_TRUE(doc.HasCommand(32773));
    // A vertex a ten-thousandth away from the last: the processing always drops it.
    pline().points.insert(pline().points.begin() + 1, Cpt{0.0001, 0, 0});
    e.m_flow_recording = 1;
    e.m_language = 2;
    doc.RunOperation(0, 1097);
    EXPECT_EQ(pline().points.size(), 4u);
    EXPECT_EQ(e.m_pending_edit, 0);
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 1097);
    EXPECT_EQ(e.m_flows[0].param[0], 0.0);
    EXPECT_EQ(e.m_flow_recording, 0);
    EXPECT_EQ(op.recording_stops, 1);
    EXPECT_EQ(op.redraws, 1);
    EXPECT_EQ(op.focus, 1);
    EXPECT_TRUE(is_tick_line(doc.m_message, "optimisation took ", " ms"));
    auto lines = status.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].text.ends_with("] " + doc.m_message));

    // From the menu, not armed, in Chinese: nothing recorded.
    e.m_language = 1;
    ASSERT_TRUE(doc.OnCommand(32773));
    EXPECT_EQ(e.m_flows[0].rows, 1);
    EXPECT_TRUE(is_tick_line(doc.m_message, "优化耗时 ", " 毫秒"));
    EXPECT_EQ(status.lines().size(), 2u);
}

}  // namespace
