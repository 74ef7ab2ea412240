// What the Optimize commands leave for later: the flow they record replays to the drawing the
// menu made, and the values they store are what File > optimize's after-open chain uses.
#include <algorithm>
#include <string>
#include <vector>

#include "optimize_fixture.h"
#include "settings/pen_dialogs.h"

namespace {

// Tests what the Optimize commands leave behind once they have run. The first test records a
// command's flow, restores the settings and drawing from before it, replays the flow and expects
// the same document. The second answers several prompts and then checks that the optimize command
// runs its steps with the stored values. The third runs operations once with radians and once with
// degrees and checks which result the menu command matches. All of them work on the shared engine,
// so settings and drawing must be put back before each comparison run.
TEST_F(OptimizeTest, RecordedFlowReplaysToTheMenusDrawing) {
    struct Case {
        int id;
        Drawing drawing;
    };
    // Only pairs that record at least one code belong here, since an empty flow stops the test at
    // the assertion below. That is why 33083 uses the holed drawing: on the anticlockwise square
    // it has nothing to turn and records nothing.
    const Case cases[] = {
        {32810, Drawing::near_lines}, {32811, Drawing::near_lines}, {32987, Drawing::zigzag},
        {33044, Drawing::repeated},   {32771, Drawing::near_lines}, {32914, Drawing::near_lines},
        {32909, Drawing::near_lines}, {33195, Drawing::near_lines}, {32919, Drawing::near_lines},
        {33038, Drawing::zigzag},     {33036, Drawing::square},
        {33248, Drawing::square},     {33183, Drawing::zigzag},     {33535, Drawing::zigzag},
        {33010, Drawing::holed},      {33015, Drawing::holed},      {33007, Drawing::holed},
        {33394, Drawing::holed},      {33456, Drawing::square},     {33082, Drawing::square},
        {33083, Drawing::holed},      {33328, Drawing::zigzag},     {33061, Drawing::zigzag},
        {33215, Drawing::zigzag},     {33330, Drawing::zigzag},     {33344, Drawing::zigzag},
        {33360, Drawing::zigzag},     {33362, Drawing::zigzag},     {33191, Drawing::square},
        {33448, Drawing::square},     {33417, Drawing::near_lines}, {32983, Drawing::zigzag},
        {32984, Drawing::zigzag},     {32809, Drawing::square},     {33156, Drawing::square},
        {33391, Drawing::square},     {33114, Drawing::square},     {33116, Drawing::holed},
        {33111, Drawing::holed},      {33112, Drawing::holed},      {33523, Drawing::square},
        {33085, Drawing::square},     {33365, Drawing::square},     {33384, Drawing::square},
        {32783, Drawing::holed},      {32784, Drawing::holed},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        reset_settings();
        // At 60 this is less than the square's side of 100, which gives the break-long commands
        // something to break.
        e.m_work_x = 60;
        e.m_pen_offset_type = 3;
        e.m_pen_offset_sp[0] = 1;
        e.m_zoom_scale = 1.5;
        e.m_incline_oblique = 0.01;
        e.m_incline_dist = 3;
        // Taken after the adjustments above and before the command, which may store prompt values.
        // The replay therefore starts from the same settings as the menu run.
        const Csettings start = e;
        build_drawing(c.drawing);
        // Gives commands that act on the selection a path to work on. The rebuild before the
        // replay loses this mark, so it is set again there.
        e.m_pieces[0]->plines[0]->selected = 1;
        e.m_param_prompt = 1;
        // Arms recording; without it the command would leave no flow to replay.
        e.m_flow_recording = 1;
        // Every prompt confirmed as it opens.
        op.prompts.assign(4, [](vorn::ParamDialog&) { return 1; });
        op.pen_offsets.assign(1, [](CoffsetspDlg&) { return 1; });
        ASSERT_TRUE(doc.OnCommand(c.id));
        const std::string menu = document_json(e, true);
        ASSERT_GT(e.m_flows[0].rows, 0);

        // A copy by value, so the recorded rows survive whatever the settings restore and the
        // rebuilt drawing do to the engine's own table.
        const flow_table flow = e.m_flows[0];
        // If the values stored by the menu run stayed in place, the replay could match by reading
        // them, even where the flow had failed to carry them.
        static_cast<Csettings&>(e) = start;
        e.m_compensated = e.m_pen_offset_done = 0;
        e.m_merge_angle = start.m_merge_angle;
        build_drawing(c.drawing);
        e.m_pieces[0]->plines[0]->selected = 1;
        e.m_param_prompt = 0;
        e.m_flows[0] = flow;
        // Answers are queued although the prompt is off, because some commands, such as break at
        // up, show theirs regardless.
        op.prompts.assign(4, [](vorn::ParamDialog&) { return 1; });
        doc.RunOperationList(0, 0);
        EXPECT_EQ(document_json(e, true), menu);
    }
}

TEST_F(OptimizeTest, AfterOpenChainUsesWhatTheCommandsStored) {
    Cengine& e = theEngine;
    e.m_param_prompt = 1;
    build_drawing(Drawing::zigzag);
    // Queues one confirmed prompt. The lambda holds its own copy of the values because it runs
    // later, inside the command, when this parameter is gone. Each answer must be queued before
    // the command that uses it.
    auto answer = [this](std::vector<double> values) {
        op.prompts.push_back([values](vorn::ParamDialog& d) {
            size_t k = 0;
            for (double v : values) d.values[k++] = v;
            return 1;
        });
    };
    answer({5});
    doc.OnCommand(33232);  // sharp groove
    answer({30, 40, 150, 2});
    doc.OnCommand(33360);  // del Z shape
    answer({2, 100, 20});
    doc.OnCommand(33362);  // del sharp corner
    answer({10});
    doc.OnCommand(33191);  // insert mid, 10 made 30
    answer({2, 40});
    doc.OnCommand(33430);  // insert curve point
    // These two switches are set directly; the commands above are relied on only for the values.
    e.m_auto_insert_mid = 1;
    e.m_after_open_curve_points = 1;
    std::vector<std::string> trace;
    e.m_after_open_trace = &trace;
    doc.OnCommand(32773);
    // The trace vector is local while the engine is global, so the pointer must be cleared before
    // the test returns or it would dangle.
    e.m_after_open_trace = nullptr;
    for (const char* step : {"sharpen_grooves(5)", "del_z_nodes(30,40,150,2,0)", "del_sharp_corner(2,100,20)",
                             "insert_mid_points(30,0)", "insert_curve_points(10,2,40)"}) {
        SCOPED_TRACE(step);
        // Looks for the exact text of each step with its arguments, so 30 stands where 10 was
        // typed for insert mid. The order of the steps and any extra ones are not checked.
        EXPECT_NE(std::find(trace.begin(), trace.end(), step), trace.end());
    }
}

}  // namespace

namespace {

// Each operation takes its angle in the unit the Part gives it; the drawing tells the two apart.
TEST_F(OptimizeTest, AnglesInTheUnitEachOperationTakes) {
    constexpr double kPi = 3.1415926535898;
    auto rad = [](double deg) { return deg * kPi / 180; };
    struct Case {
        const char* name;
        int id;
        Drawing drawing;
        std::vector<double> typed;
        std::function<void(Cengine&, bool degrees)> run;  // the operation in degrees or radians
    };
    const Case cases[] = {
        {"merge near", 32914, Drawing::near_lines, {0.2, 30},
         [&](Cengine& e, bool degrees) {
             e.break_at_pen_up(0);
             // The lines meet at 90 degrees, about 1.571 radians. That lies between rad(30), about
             // 0.524, and a plain 30, so the two units put the corner on opposite sides of the
             // limit.
             e.link_gaps_all(0.2, degrees ? 30 : rad(30), 0, 0);
             e.close_small_gaps(0.2);
         }},
        {"del Z shape", 33360, Drawing::zigzag, {40, 30, 180, 3},
         [&](Cengine& e, bool degrees) {
             e.del_z_nodes(40, degrees ? 30 : rad(30), degrees ? 180 : rad(180), 3, 0);
         }},
        {"del sharp corner", 33362, Drawing::zigzag, {40, 120, 30},
         [&](Cengine& e, bool degrees) {
             e.del_sharp_corner(40, degrees ? 120 : rad(120), degrees ? 30 : rad(30));
         }},
        {"round smooth", 33224, Drawing::square, {0.01, 2, 100, 20},
         [&](Cengine& e, bool degrees) {
             e.round_corners_all(2, degrees ? 100 : rad(100), degrees ? 20 : rad(20), 0, 2);
         }},
        {"cut outward", 33365, Drawing::notched, {70}, [&](Cengine& e, bool degrees) { e.cut_outward(degrees ? 70 : rad(70)); }},
        {"toward sharp", 33458, Drawing::joined, {37, 60},
         [&](Cengine& e, bool degrees) { e.cut_toward_sharp(degrees ? 37 : rad(37)); }},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string want[2];
        // Fills want[0] with the result in radians and want[1] with the one in degrees, each from
        // a fresh drawing and fresh settings.
        for (int degrees : {0, 1}) {
            reset_settings();
            build_drawing(c.drawing);
            c.run(e, degrees);
            want[degrees] = document_json(e, true);
        }
        // If both units gave the same drawing, the comparison below could not tell which one the
        // command used, so such a case stops the test.
        ASSERT_NE(want[0], want[1]);
        reset_settings();
        build_drawing(c.drawing);
        e.m_param_prompt = 1;
        const std::vector<double> typed = c.typed;
        op.prompts.assign(1, [typed](vorn::ParamDialog& d) {
            for (size_t k = 0; k < typed.size(); ++k) d.values[k] = typed[k];
            return 1;
        });
        doc.OnCommand(c.id);
        const bool merge_near = c.id == 32914;
        // Merge near is the one case here that must match the radian result; the others must match
        // the degree result, their typed angles passed on unconverted.
        EXPECT_EQ(document_json(e, true), want[merge_near ? 0 : 1]);
    }
}

}  // namespace
