// The Draw menu's commands with a scripted operator: captions and presets of their prompts,
// what OK draws and stores, Cancel leaving drawing, draw memory and settings file alone,
// "draw to end" placing shapes behind the drawing, the ellipse-from-selection checks, the grid
// bounds, and the four flow rows they record and replay.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/shape_dialogs.h"
#include "document_json.h"
#include "platform/files.h"
#include "platform/text.h"
#include "settings_bytes.h"

namespace {

// Flattens the remembered values of the rectangle, ellipse, round-rect and grid prompts into one
// string, so a single comparison shows whether a command touched any of them. The format and the
// argument list must stay in step: a new field needs its specifier and its argument at the same
// position. %g prints six significant digits, so a smaller change would go unnoticed.
std::string draw_memory() {
    const Cengine& e = theEngine;
    return vorn::c_format("%g %g %g %g %g %g %g %g %d %d %d | %g %g %g %g %g %g %g %d %d %d %g %g %g | %g %g %d %d",
                          e.m_draw_x1, e.m_draw_y1, e.m_draw_x2, e.m_draw_y2, e.m_draw_size_x, e.m_draw_size_y,
                          e.m_resize_add_x, e.m_resize_add_y, e.m_draw_count_x, e.m_draw_count_y,
                          e.m_draw_from_selection, e.m_rrect_x1, e.m_rrect_y1, e.m_rrect_x2, e.m_rrect_y2,
                          e.m_rrect_size_x, e.m_rrect_size_y, e.m_rrect_radius, e.m_rrect_square,
                          e.m_rrect_four_radii, e.m_rrect_mid_start, e.m_rrect_radius2, e.m_rrect_radius3,
                          e.m_rrect_radius4, e.m_grid3_cell_x, e.m_grid3_cell_y, e.m_grid3_count_x,
                          e.m_grid3_count_y);
}


// Every Draw entry but "draw to end", which has no prompt.
const int kPrompted[] = {32901, 32903, 33200, 32957, 32955, 32963, 33513, 33199, 33358, 33409, 32959, 32960,
                         32961, 33158, 33159, 33256, 33418, 33141, 33143, 32970, 32971, 33540, 33541};

// Answers are queued before the command runs: op.prompts serves the generic value prompts and
// op.shapes the shape dialogs, while op.asked and op.shapes_shown log what was opened. A dialog
// that finds no queued answer is cancelled, and several tests rely on this to look at a prompt
// without drawing anything.
class DrawCommandTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest<>::SetUp();
        Cengine& e = theEngine;
        e.m_draw_to_end = 0;
        e.m_param_prompt = 1;
        e.m_arc_mode = 0;
        e.m_beams = 1;
        e.m_special_mode = 0;
        // Writes the values just set to the settings file, so that later comparisons of its bytes
        // start from a known state rather than from what an earlier test saved.
        e.save_params(0);
    }
    // The next generic prompt: its values set (NaN leaves one as preset), then OK.
    void answer(std::vector<double> values, std::vector<int> checks = {}) {
        // The lists are captured by copy because the lambda runs only when the command opens its
        // prompt, after the arguments of this call are gone.
        op.prompts.push_back([values, checks](vorn::ParamDialog& d) {
            // Fields past the end of the list keep their presets, so a test names only the leading
            // values it cares about.
            for (size_t k = 0; k < values.size(); ++k)
                if (!std::isnan(values[k])) d.values[k] = values[k];
            for (size_t k = 0; k < checks.size(); ++k) d.checks[k] = checks[k];
            return 1;
        });
    }
    template <class D>
    void answer_shape(std::function<void(D&)> edit) {
        op.shapes.push_back([edit](vorn::ShapeDialog& d) {
            // The cast to a reference throws std::bad_cast when the command opens another kind of
            // dialog than D, so a wrong dialog cannot pass as an answered one.
            edit(dynamic_cast<D&>(d));
            return 1;
        });
    }
    void ok_all() {
        // assign replaces the queue instead of adding to it, so answers left from an earlier pass
        // of a loop do not pile up. Three of each kind is enough for the longest run here, which
        // opens three shape dialogs in a row.
        op.prompts.assign(3, [](vorn::ParamDialog&) { return 1; });
        op.shapes.assign(3, [](vorn::ShapeDialog&) { return 1; });
    }
    static void select_all() {
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) pl->selected = 1;
    }
    // The smallest box of pieces from..end.
    static void box_from(int from, double* x0, double* y0) {
        *x0 = *y0 = 1e9;
        // Boxes are recalculated before they are read, since a piece's stored box need not match
        // its points yet. If there is no piece at or after the given index, both results stay at
        // 1e9.
        for (int i = from; i < theEngine.piece_count(); ++i) {
            theEngine.m_pieces[i]->calc_box(1);
            *x0 = std::min(*x0, theEngine.m_pieces[i]->min_x), *y0 = std::min(*y0, theEngine.m_pieces[i]->min_y);
        }
    }
};

// Runs 23 commands in two languages with "draw to end" off and on, 92 runs in all, without queuing
// a single answer, so each prompt ends in Cancel.
TEST_F(DrawCommandTest, CancelLeavesDrawingMemoryAndSettingsInBothLanguages) {
    Cengine& e = theEngine;
    for (int lang : {1, 2}) {
        for (int to_end : {0, 1}) {
            for (int id : kPrompted) {
                SCOPED_TRACE(vorn::c_format("id %d language %d to end %d", id, lang, to_end));
                e.m_language = lang;
                e.m_draw_to_end = to_end;
                e.new_document(nullptr);
                add_rect(0, 0, 100, 100);
                // Some entries, such as 33513, check the selection first and would refuse without
                // ever opening their prompt, so the square has to be selected for the count of
                // dialogs to come out right.
                select_all();
                e.m_flow_recording = 1;
                e.m_flows[0].rows = 0;
                // The snapshots are taken after the setup and just before the command, so any
                // difference afterwards comes from the command alone.
                const std::string doc_before = document_json(e, true), memory = draw_memory();
                const std::string settings = settings_bytes();
                // Both logs are summed because an entry may use either kind of dialog; the sum
                // growing by exactly one shows that the command asked once and did not ask again
                // after Cancel.
                const int undo = e.m_undo_count, shown = int(op.asked.size() + op.shapes_shown.size());
                ASSERT_TRUE(doc.OnCommand(id));
                EXPECT_EQ(int(op.asked.size() + op.shapes_shown.size()), shown + 1);
                EXPECT_EQ(document_json(e, true), doc_before);
                EXPECT_EQ(draw_memory(), memory);
                EXPECT_EQ(settings_bytes(), settings);
                EXPECT_EQ(e.m_undo_count, undo);
                EXPECT_EQ(e.m_flows[0].rows, 0);
                // Cancel must not use up the armed recording: the next command that is confirmed
                // should still be the one recorded.
                EXPECT_EQ(e.m_flow_recording, 1);
            }
        }
    }
}

TEST_F(DrawCommandTest, CaptionsAndPresets) {
    Cengine& e = theEngine;
    struct Case {
        int id;
        int language;
        std::vector<std::string> captions;
        std::vector<double> presets;
    };
    const Case cases[] = {
        {33199, 1, {"多边形外接圆 直径", "多边形 边数"}, {100, 6}},
        {33199, 2, {"dia", "line count"}, {100, 6}},
        {33256, 1, {"长DX", "宽DY", "余地gap", "中间几格grad"}, {800, 500, 100, 12}},
        {33256, 2, {"DX", "DY", "gap", "grad"}, {800, 500, 100, 12}},
        {33358, 1, {"Dx1", "Dx2", "Dy"}, {100, 80, 50}},
        {33409, 1, {"中心 x", "中心 y", "开始半径", "间距", "旋转的总度数"}, {0, 0, 100, 20, 1080}},
        {33409, 2, {"center x", "center y", "start rad", "gap", "sum ang"}, {0, 0, 100, 20, 1080}},
        {33418, 2, {"size x", "size y", "count x", "count y"}, {200, 100, 10, 12}},
        {33418, 1, {"小方格尺寸 X", "小方格尺寸 Y", "小方格数量 X", "小方格数量 Y"}, {200, 100, 10, 12}},
        {32959, 2, {"X", "Y"}, {1500, 1000}},
        {33158, 1, {"X", "Y", "H"}, {1800, 750, 80}},
        {33159, 2, {"X", "Y", "H"}, {1800, 750, 80}},
        {33540, 1, {"A", "a", "B", "b"}, {100, 25, 60, 20}},
        {33541, 2, {"L", "L1", "H1"}, {100, 40, 20}},
        {32963, 1, {"起点X", "起点Y", "第一个的终点X", "第一个的终点Y", "X方向复制个数", "Y方向复制个数"}, {0, 0, 500, 500, 1, 1}},
        {32963, 2, {"start x", "start y", "end x", "end y", "count X", "count Y"}, {0, 0, 500, 500, 1, 1}},
    };
    // No answer is queued, so each prompt is cancelled and stores nothing. That is why the same id
    // can show the same presets again in the other language, whatever the order of the cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(vorn::c_format("%d in %d", c.id, c.language));
        e.m_language = c.language;
        op.asked.clear();
        ASSERT_TRUE(doc.OnCommand(c.id));
        ASSERT_EQ(op.asked.size(), 1u);
        const vorn::ParamDialog& d = op.asked[0];
        // Only the listed captions are compared; further fields of a larger dialog are not looked
        // at.
        for (size_t k = 0; k < c.captions.size(); ++k) {
            EXPECT_EQ(d.value_captions[k], c.captions[k]) << k;
            EXPECT_EQ(d.values[k], c.presets[k]) << k;
        }
    }
    // The ellipse's check boxes, the third hidden.
    e.m_language = 1;
    op.asked.clear();
    doc.OnCommand(32963);
    EXPECT_EQ(op.asked[0].check_captions, (std::vector<std::string>{"只画一半", "竖向", ""}));
    // The grids' re-captioned two-point dialog.
    e.m_language = 2;
    doc.OnCommand(33141);
    // The log keeps the dialog objects themselves, so their concrete type can be recovered here;
    // the null check must come before the fields are read.
    auto* grid = dynamic_cast<vorn::LineDialog*>(op.shapes_shown.back().get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->start_caption, "workrect");
    EXPECT_EQ(grid->end_caption, "grad");
    EXPECT_EQ(grid->start_x, 2000);
    EXPECT_EQ(grid->end_y, 10);
    e.m_language = 1;
    doc.OnCommand(32903);
    auto* arc = dynamic_cast<vorn::ArcDialog*>(op.shapes_shown.back().get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->third_caption, "角度(逆时针为正)");
    EXPECT_EQ(arc->centre_caption, "圆心");
    EXPECT_EQ(arc->first, 100);
    EXPECT_EQ(arc->third, 180);
}

TEST_F(DrawCommandTest, PromptsOfTheSwitchFollowersSkipWhenAskingIsOff) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    // These four obey m_param_prompt and draw straight from their stored values when it is 0. The
    // document is cleared on each pass, so the piece counted is the one this id drew.
    for (int id : {33409, 33418, 33540, 33541}) {
        SCOPED_TRACE(id);
        e.new_document(nullptr);
        ASSERT_TRUE(doc.OnCommand(id));
        EXPECT_GE(e.piece_count(), 1);
    }
    EXPECT_TRUE(op.asked.empty());
    // Every other command still asks.
    doc.OnCommand(32959);
    // The prompt is cancelled for want of an answer, but it is still logged, which is enough to
    // show that 32959 ignores the switch.
    EXPECT_EQ(op.asked.size(), 1u);
}

TEST_F(DrawCommandTest, DrawToEndOnAnEmptyDrawingStartsAtTheOrigin) {
    Cengine& e = theEngine;
    e.m_draw_to_end = 1;
    answer_shape<vorn::LineDialog>([](vorn::LineDialog& d) {
        EXPECT_EQ(d.start_x, 0);
        EXPECT_EQ(d.start_y, 0);
        // In this mode the dialog's end fields carry a size, not a corner, and are preset from
        // m_draw_size_x instead of m_draw_x2.
        EXPECT_EQ(d.end_x, 500);  // the size memory
        EXPECT_EQ(d.end_caption, "size");
        d.end_x = 40, d.end_y = 30;
    });
    doc.OnRect();
    ASSERT_EQ(e.piece_count(), 1);
    const Cpline& r = e.m_pieces[0]->at(0);
    EXPECT_EQ(r.points[2].x, 40);
    EXPECT_EQ(r.points[2].y, 30);
    EXPECT_EQ(e.m_draw_size_x, 40);
    EXPECT_EQ(e.m_draw_x2, 500);  // with "draw to end" only the size is kept
    // The next one starts where the drawing ends.
    answer_shape<vorn::LineDialog>([](vorn::LineDialog& d) {
        // The first rectangle spans x 0 to 40, so the second starts at x 40 with y at the
        // drawing's lowest point, 0. Its size is preset to the 40 just stored, which puts its far
        // corner at 40 + 40 = 80.
        EXPECT_EQ(d.start_x, 40);
        EXPECT_EQ(d.start_y, 0);
        EXPECT_EQ(d.end_x, 40);
    });
    doc.OnRect();
    ASSERT_EQ(e.piece_count(), 2);
    EXPECT_EQ(e.m_pieces[1]->at(0).points[2].x, 80);
}

// 32959 rounds its start to the nearest whole number: an edge of 100.5 with lowest point 3.5 gives
// (101, 4), while 100.4 with 3.4 gives (100, 3). The other ids tried here start at the edge
// exactly as it is.
TEST_F(DrawCommandTest, Box1AtTheFractionalEdgeTable1AtTheNextWholeMillimetre) {
    Cengine& e = theEngine;
    struct Case {
        double edge;
        int id;
        double want_x, want_y;
    } cases[] = {{100.5, 33158, 100.5, 3.5}, {100.5, 32959, 101, 4}, {100.4, 32959, 100, 3},
                 {100.4, 33158, 100.4, 3.4}, {100.5, 33256, 100.5, 3.5}, {100.5, 32960, 100.5, 3.5},
                 {100.5, 32961, 100.5, 3.5}, {100.5, 33159, 100.5, 3.5}};
    e.m_draw_to_end = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(vorn::c_format("%d at %g", c.id, c.edge));
        // The drawing ends at the edge; its lowest point is the edge less 97.
        e.new_document(nullptr);
        add_rect(0, c.edge - 97, c.edge, 50);
        ok_all();
        ASSERT_TRUE(doc.OnCommand(c.id));
        ASSERT_GT(e.piece_count(), 1);
        double x0, y0;
        // Index 1 skips the rectangle that only sets the drawing's edge, leaving the box of what
        // the command added.
        box_from(1, &x0, &y0);
        EXPECT_NEAR(x0, c.want_x, 1e-9);
        EXPECT_NEAR(y0, c.want_y, 1e-9);
    }
}

TEST_F(DrawCommandTest, EllipseRowsAndColumns) {
    Cengine& e = theEngine;
    // 3 x 2 of cells 40 x 20: two rows, each one polyline.
    answer({0, 0, 40, 20, 3, 2});
    // With cells 20 high, row 0 should span y 0 to 20 and row 1 y 20 to 40, both running over
    // three cells of 40, that is x 0 to 120.
    doc.OnEllipse();
    ASSERT_EQ(e.piece_count(), 2);
    for (int t = 0; t < 2; ++t) {
        Cpline& row = e.m_pieces[t]->at(0);
        row.calc_box(1);
        EXPECT_NEAR(row.min_x, 0, 1e-9);
        EXPECT_NEAR(row.max_x, 120, 1e-9);
        // Flattened: the top and bottom within a chord of the cell.
        EXPECT_NEAR(row.min_y, 20 * t, 0.01);
        EXPECT_NEAR(row.max_y, 20 * t + 20, 0.01);
    }
    EXPECT_EQ(e.m_draw_count_x, 1);  // the counts are kept for this run only
    EXPECT_EQ(e.m_draw_x2, 40);
    // "virtual": columns; 2.6 rounds to 3.
    e.new_document(nullptr);
    // The boxes are in the order of the captions, half first and vertical second. The count is
    // rounded here, whereas OnGrad3 cuts its counts off.
    answer({0, 0, 40, 20, 2.6, 2}, {0, 1});
    doc.OnEllipse();
    EXPECT_EQ(e.piece_count(), 3);
    // One cell with "half": the lower half only.
    e.new_document(nullptr);
    // Half of a cell 20 high reaches only y 10, which the box check below confirms.
    answer({0, 0, 40, 20, 1, 1}, {1, 0});
    doc.OnEllipse();
    ASSERT_EQ(e.piece_count(), 1);
    e.m_pieces[0]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[0]->max_y, 10, 1e-9);
    // Rows of more ellipses than any prompt should take are refused.
    e.new_document(nullptr);
    // Earlier messages are cleared so that the check below can only find the one from this run.
    sink.shown.clear();
    answer({0, 0, 40, 20, 1e6, 1e6});
    doc.OnEllipse();
    EXPECT_EQ(e.piece_count(), 0);
    EXPECT_TRUE(sink.saw("param error "));
}

TEST_F(DrawCommandTest, Ellipse2FromTheSelection) {
    Cengine& e = theEngine;
    // Builds two rows of three touching circles, with centres at x 65, 95, 125 and y 25, 55 and
    // radius 15, then selects the first few in the order they were added, row by row. All six
    // cover x 50 to 140 and y 10 to 70.
    auto circles = [&e](int selected) {
        e.new_document(nullptr);
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                // Circles of diameter 30 as 16-gons through their four extremes.
                Cpline c;
                c.sp = 1;
                // The 17th point repeats the first and closes the polygon. Steps of an eighth of
                // pi land on 0, 90, 180 and 270 degrees, so the box is 30 wide and high like the
                // true circle's.
                for (int k = 0; k <= 16; ++k)
                    c.points.emplace_back(65 + 30 * i + 15 * std::cos(k * kPi / 8), 25 + 30 * j + 15 * std::sin(k * kPi / 8));
                Cpiece p(c);
                e.add_piece(p);
            }
        e.end_edit(1);
        for (int k = 0; k < selected; ++k) e.m_pieces[k]->at(0).selected = 1;
    };
    circles(6);
    e.m_flows[0].rows = 0;
    e.m_flow_recording = 1;
    // The first cell is the lower left circle's box, (50, 10) to (80, 40). The counts follow from
    // the whole selection: 90 / 30 = 3 across and 60 / 30 = 2 up.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_NEAR(d.values[0], 50, 1e-6);
        EXPECT_NEAR(d.values[1], 10, 1e-6);
        EXPECT_NEAR(d.values[2], 80, 1e-6);
        EXPECT_NEAR(d.values[3], 40, 1e-6);
        EXPECT_EQ(d.values[4], 3);
        EXPECT_EQ(d.values[5], 2);
        return 1;
    });
    doc.OnEllipse2();
    // The circles give way to two rows of three ellipses; one row recorded.
    EXPECT_EQ(e.piece_count(), 2);
    // Unlike OnEllipse, which leaves the stored count at 1 after a prompt for 3, the count worked
    // out from the selection stays stored.
    EXPECT_EQ(e.m_draw_count_x, 3);
    EXPECT_EQ(e.m_draw_from_selection, 0);
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 6004);

    // Each case carries its own setup, which rebuilds the drawing, so the cases do not depend on
    // each other or on the language pass before. Five circles still span the full 3 by 2 area,
    // hence "5 != 3 * 2"; the two lines each have no extent in one direction, so no cell size can
    // divide it.
    struct Refusal {
        const char* name;
        std::function<void()> select;
        const char* en;
        const char* zh;
    } refusals[] = {
        {"five of six", [&] { circles(5); }, "select count error,5 != 3 * 2", "选中的图形个数不对,5 != 3 * 2"},
        {"nothing", [&] { circles(0); }, "nothing selected: select the lines first", "没有选中图形: 请先选择线条"},
        {"a flat line",
         [&] {
             // Only the line is selected; the square beside it shows that the size is taken from
             // the selection and not from the whole drawing.
             e.new_document(nullptr);
             add_rect(0, 0, 10, 10);
             Cpiece l(make_pline({{0, 0, 0}, {100, 0, 0}}, 1));
             e.add_piece(l);
             e.m_pieces[1]->at(0).selected = 1;
         },
         "select Y size error,0.00 != 0.00 * 0", "选中的图形Y尺寸不对,0.00 != 0.00 * 0"},
        {"an upright line",
         [&] {
             e.new_document(nullptr);
             Cpiece l(make_pline({{0, 0, 0}, {0, 100, 0}}, 1));
             e.add_piece(l);
             e.m_pieces[0]->at(0).selected = 1;
         },
         "select X size error,0.00 != 0.00 * 0", "选中的图形X尺寸不对,0.00 != 0.00 * 0"},
    };
    for (const Refusal& r : refusals) {
        for (int lang : {1, 2}) {
            SCOPED_TRACE(vorn::c_format("%s in %d", r.name, lang));
            e.m_language = lang;
            r.select();
            sink.shown.clear();
            op.asked.clear();
            // Taken after select(), so the test's own setup does not count as a change made by the
            // command.
            const std::string before = document_json(e, true), memory = draw_memory();
            doc.OnEllipse2();
            // The selection is checked before the prompt opens, so the operator is never asked for
            // values that could not be used.
            EXPECT_TRUE(op.asked.empty());
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, lang == 2 ? r.en : r.zh);
            EXPECT_EQ(document_json(e, true), before);
            EXPECT_EQ(draw_memory(), memory);
        }
    }
}

// Both grid commands are held to the same kind of limits. A count of 20 passes and 451 is too
// large, while a work area side of 5 or a count of 0.5 is too small. The texts are compared
// exactly, leading and trailing spaces included, so tidying a message breaks this test.
TEST_F(DrawCommandTest, GridBoundsInBothLanguages) {
    Cengine& e = theEngine;
    struct Case {
        int id;
        double w, h, cx, cy;
        const char* en;
        const char* zh;
    } cases[] = {
        {33143, 2000, 1000, 451, 10, " param3 error", "参数3太大"},
        {33141, 2000, 1000, 451, 10, " param3 error", "参数3太大"},
        {33143, 5, 1000, 20, 10, " param1 error", "参数1太小"},
        {33141, 2000, 5, 20, 10, "参数2太小 param2 error", "参数2太小"},
        {33143, 2000, 1000, 20, 0.5, "param4 error", "参数4太小 "},
        {33141, 2000, 1000, 20, 451, " param4 error", "参数4太大"},
    };
    for (const Case& c : cases) {
        for (int lang : {1, 2}) {
            SCOPED_TRACE(vorn::c_format("%d %s in %d", c.id, c.en, lang));
            e.m_language = lang;
            e.new_document(nullptr);
            sink.shown.clear();
            // The two-point dialog is reused here: its start fields hold the width and height of
            // the work area and its end fields the two counts.
            answer_shape<vorn::LineDialog>([&c](vorn::LineDialog& d) {
                d.start_x = c.w, d.start_y = c.h, d.end_x = c.cx, d.end_y = c.cy;
            });
            ASSERT_TRUE(doc.OnCommand(c.id));
            EXPECT_EQ(e.piece_count(), 0);
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, lang == 2 ? c.en : c.zh);
        }
    }
    // A count no int holds: "value out of range" before any bound.
    sink.shown.clear();
    // 1e12 is far beyond the 2147483647 a 32-bit int can hold. The message is expected in English
    // because m_language is still 2 from the last pass of the loop.
    answer_shape<vorn::LineDialog>([](vorn::LineDialog& d) { d.end_x = 1e12; });
    doc.OnGrad();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "value out of range");
    // The largest projector grad: 4 x 450 x 451 arms in one piece for one head.
    e.m_beams = 0;
    // 450 is the highest count accepted, one below the 451 refused above. The result is 811800
    // polylines in a single piece.
    answer_shape<vorn::LineDialog>([](vorn::LineDialog& d) { d.end_x = 450, d.end_y = 450; });
    doc.OnProjectorGrad();
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_EQ(e.m_pieces[0]->count(), 4 * 450 * 451);
    EXPECT_EQ(e.m_pieces[0]->at(0).sp, 1);
}

// In this mode OnRect asks through the generic six-value prompt instead of the two-point dialog,
// with each compensation next to the coordinate it enlarges: 110 + 2 = 112 across and 70 + 3 = 73
// up.
TEST_F(DrawCommandTest, SpecialHandlingRectangleAddsItsCompensations) {
    Cengine& e = theEngine;
    e.m_special_mode = 21;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.value_captions,
                  (std::vector<std::string>{"start x", "start y", "end x", "add X", "end y", "add Y"}));
        EXPECT_EQ(d.check_captions, (std::vector<std::string>{"", "", ""}));
        d.values = {10, 20, 110, 2, 70, 3};
        return 1;
    });
    doc.OnRect();
    ASSERT_EQ(e.piece_count(), 1);
    const Cpline& r = e.m_pieces[0]->at(0);
    EXPECT_EQ(r.points[0].x, 10);
    EXPECT_EQ(r.points[2].x, 112);
    EXPECT_EQ(r.points[2].y, 73);
    EXPECT_EQ(e.m_resize_add_x, 2);
    EXPECT_EQ(e.m_resize_add_y, 3);
    // With "draw to end": start at the drawing's end made whole, the size plus compensation.
    e.m_draw_to_end = 1;
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.values[0], 112);
        EXPECT_EQ(d.values[1], 20);
        EXPECT_EQ(d.value_captions[2], "size x");
        // Only the two sizes are changed; the fields between them keep the compensations 2 and 3
        // stored by the first run, which the sums below depend on.
        d.values[2] = 50, d.values[4] = 40;
        return 1;
    });
    doc.OnRect();
    ASSERT_EQ(e.piece_count(), 2);
    const Cpline& s = e.m_pieces[1]->at(0);
    EXPECT_EQ(s.points[2].x, 112 + 50 + 2);
    EXPECT_EQ(s.points[2].y, 20 + 40 + 3);
}

TEST_F(DrawCommandTest, ChangePosAndMidPosMoveTheSelection) {
    Cengine& e = theEngine;
    add_rect(10, 20, 30, 60);
    add_rect(100, 100, 110, 110);
    e.m_pieces[0]->select(1);
    // OnChangePos works with the lower left corner of the selection, here (10, 20) of a box 20
    // wide and 40 high.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.values[0], 10);
        EXPECT_EQ(d.values[1], 20);
        d.values = {0, 0};
        return 1;
    });
    doc.OnChangePos();
    e.m_pieces[0]->calc_box(1);
    EXPECT_EQ(e.m_pieces[0]->min_x, 0);
    EXPECT_EQ(e.m_pieces[0]->min_y, 0);
    // After the move the box is (0, 0) to (20, 40), so its centre happens to be (10, 20), the same
    // numbers the first prompt showed for the corner. Centring it on 500 gives x from 490 and y up
    // to 520.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.values[0], 10);
        EXPECT_EQ(d.values[1], 20);
        d.values = {500, 500};
        return 1;
    });
    doc.OnChangeMidPos();
    e.m_pieces[0]->calc_box(1);
    EXPECT_EQ(e.m_pieces[0]->min_x, 490);
    EXPECT_EQ(e.m_pieces[0]->max_y, 520);
    e.m_pieces[1]->calc_box(1);
    // The unselected square has to stay where it was through both moves.
    EXPECT_EQ(e.m_pieces[1]->min_x, 100);
    // Nothing selected: the message and no prompt.
    e.m_pieces[0]->select(0);
    op.asked.clear();
    doc.OnChangePos();
    EXPECT_TRUE(op.asked.empty());
    EXPECT_TRUE(sink.saw("please select same line"));
}

TEST_F(DrawCommandTest, DrawToEndFlipsAndSavesWithoutARedraw) {
    Cengine& e = theEngine;
    const std::string before = settings_bytes();
    const int redraws = op.redraws, focus = op.focus;
    doc.OnCommand(33338);
    EXPECT_EQ(e.m_draw_to_end, 1);
    EXPECT_NE(settings_bytes(), before);
    // The value in memory is put back to 0 first, so the 1 read after loading can only have come
    // from the file.
    e.m_draw_to_end = 0;
    e.load_params(0);
    EXPECT_EQ(e.m_draw_to_end, 1);
    EXPECT_EQ(op.redraws, redraws);
    EXPECT_EQ(op.focus, focus);
    doc.OnCommand(33338);
    EXPECT_EQ(e.m_draw_to_end, 0);
}

TEST_F(DrawCommandTest, PolygonOfMinusFiveIsAPentagonWithArcModeKept) {
    Cengine& e = theEngine;
    e.m_arc_mode = 1;
    answer({100, -5});
    doc.OnPolygon();
    ASSERT_EQ(e.piece_count(), 1);
    const Cpline& p = e.m_pieces[0]->at(0);
    // The sign is dropped: five corners plus a closing point that repeats the first. A diameter of
    // 100 puts each of them 50 from the origin.
    ASSERT_EQ(p.count(), 6);
    EXPECT_NEAR(p.points[0].x, 50, 1e-9);
    for (const Cpt& v : p.points) {
        // Arc mode is on, yet the sides must stay straight, and the mode itself must still be on
        // when the command returns.
        EXPECT_EQ(v.bulge, 0);
        EXPECT_NEAR(std::hypot(v.x, v.y), 50, 1e-9);
    }
    EXPECT_EQ(e.m_arc_mode, 1);
    // With "draw to end" the centre sits half a diameter inside the drawing's end.
    e.m_draw_to_end = 1;
    answer({20, 4});
    doc.OnPolygon();
    e.m_pieces[1]->calc_box(1);
    // The pentagon ends at x 50 and the new shape has radius 10, so its centre is at 60 and its
    // smallest and largest x add up to 120.
    EXPECT_NEAR(e.m_pieces[1]->min_x + e.m_pieces[1]->max_x, 2 * (50 + 10), 1e-9);
}

TEST_F(DrawCommandTest, TrapezoidRoundRectArcsAndLine) {
    Cengine& e = theEngine;
    answer({80, 100, 50});
    doc.OnTrapezoid();
    ASSERT_EQ(e.piece_count(), 1);
    const Cpline& t = e.m_pieces[0]->at(0);
    // The base is 100 wide and the top 80, centred over it: (100 - 80) / 2 = 10 is cut from each
    // side, giving top corners at x 90 and 10.
    EXPECT_EQ(t.points[1].x, 100);
    EXPECT_EQ(t.points[2].x, 90);
    EXPECT_EQ(t.points[3].x, 10);
    // Round rect: two copies with "mid start" and "half": the forward pass only.
    e.new_document(nullptr);
    // Cleared beforehand so that the check after the command shows that OnRoundRect itself turned
    // it on.
    e.m_show_start = 0;
    answer_shape<vorn::RectDialog>([](vorn::RectDialog& d) {
        EXPECT_EQ(d.end_caption, "end");
        EXPECT_EQ(d.radius, 10);
        d.x1 = 0, d.y1 = 0, d.x2 = 100, d.y2 = 50, d.copy_count = 2, d.mid_start = 1, d.half = 1;
    });
    doc.OnRoundRect();
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_NEAR(e.m_pieces[0]->at(0).points.back().x, 300, 1e-9);
    EXPECT_EQ(e.m_show_start, 1);
    EXPECT_EQ(e.m_rrect_mid_start, 1);
    EXPECT_EQ(e.m_rrect_x2, 100);
    // Line and arcs at their presets.
    e.new_document(nullptr);
    ok_all();
    doc.OnDrawLine();
    doc.OnDrawArc();
    doc.OnDrawArc2();
    ASSERT_EQ(e.piece_count(), 3);
    EXPECT_EQ(e.m_pieces[0]->at(0).points[1].x, 500);
    EXPECT_EQ(e.m_pieces[1]->at(0).sp, 4);
    // The presets are radius 100 and a turn of 180 degrees about the origin, so the arc ends
    // opposite its start at x -100.
    EXPECT_NEAR(e.m_pieces[1]->at(0).points.back().x, -100, 1e-9);
    const Cpt end2 = e.m_pieces[2]->at(0).points.back();
    EXPECT_NEAR(end2.x, 100 * std::cos(120 * kPi / 180), 1e-9);
    EXPECT_NEAR(end2.y, 100 * std::sin(120 * kPi / 180), 1e-9);
}

TEST_F(DrawCommandTest, FourRowsRecordedReplayAsOneRowFlowsAndSkipInTheCheckedRun) {
    Cengine& e = theEngine;
    struct Case {
        int id, code;
        std::function<void()> setup;
    } cases[] = {
        {32957, 6001, [] {}},
        {32955, 6002, [] {}},
        {32963, 6003, [] {}},
        {33513, 6004,
         [&e] {
             add_rect(0, 0, 10, 10);
             add_rect(10, 0, 20, 10);
             select_all();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        e.new_document(nullptr);
        c.setup();
        e.m_flows[0].rows = 0;
        e.m_flow_recording = 1;
        ok_all();
        doc.OnCommand(c.id);
        // Keeps the drawing made by hand; the replay below must give exactly the same document.
        const std::string drawn = document_json(e, true);
        ASSERT_EQ(e.m_flows[0].rows, 1);
        EXPECT_EQ(e.m_flows[0].code[0], c.code);
        EXPECT_EQ(e.m_flow_recording, 0);
        // Mode 1 runs the row's command, prompt and all.
        e.new_document(nullptr);
        // The ellipse-from-selection command replaces the shapes it was given, so the selected
        // squares have to be built again. Fresh answers are queued too, because the replay opens
        // the dialogs again.
        c.setup();
        ok_all();
        doc.RunOperationList(0, 1);
        EXPECT_EQ(document_json(e, true), drawn);
        // Mode 0 runs only engine rows: the drawing rows are skipped.
        e.new_document(nullptr);
        c.setup();
        // The row is ticked on purpose, so if it is skipped, that is because of its kind and not
        // because it was left unchecked.
        e.m_flows[0].checked[0] = 1;
        const std::string before = document_json(e, true);
        const size_t asked = op.asked.size() + op.shapes_shown.size();
        doc.RunOperationList(0, 0);
        EXPECT_EQ(document_json(e, true), before);
        // Skipping must happen before the command starts: an unchanged drawing alone would also
        // fit a prompt that was opened and cancelled.
        EXPECT_EQ(op.asked.size() + op.shapes_shown.size(), asked);
    }
    // The others record nothing even when armed.
    e.m_flows[0].rows = 0;
    e.m_flow_recording = 1;
    ok_all();
    // 33158 is confirmed and draws, but it has no flow row, so the recording stays armed for a
    // later command.
    doc.OnCommand(33158);
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_EQ(e.m_flow_recording, 1);
}

TEST_F(DrawCommandTest, Pipe1ThenUndoRemovesOnlyThePipe) {
    Cengine& e = theEngine;
    add_rect(0, 0, 10, 10);
    // With asking off, the pipe is drawn from its stored values and no answer is needed.
    e.m_param_prompt = 0;
    const std::string before = document_json(e, true);
    doc.OnPipe1();
    ASSERT_EQ(e.piece_count(), 2);
    doc.OnEditUndo();
    // Comparing the whole document shows both that the pipe is gone and that the rectangle drawn
    // before it survived.
    EXPECT_EQ(document_json(e, true), before);
}

TEST_F(DrawCommandTest, Grad3StoresItsMemoryWithCountsTruncated) {
    Cengine& e = theEngine;
    answer({20, 10, 3.9, 2.2});
    doc.OnGrad3();
    // 3.9 becomes 3 and 2.2 becomes 2; rounding to the nearest would have stored 4.
    EXPECT_EQ(e.m_grid3_count_x, 3);
    EXPECT_EQ(e.m_grid3_count_y, 2);
    EXPECT_EQ(e.m_grid3_cell_x, 20);
    EXPECT_EQ(e.piece_count(), 7);
    // A count past any int is refused before it is stored.
    sink.shown.clear();
    // Converting a double beyond the range of int is undefined in C++, so the range has to be
    // checked before the conversion. The stored count of 3 must survive the refusal.
    answer({20, 10, 1e12, 2});
    doc.OnGrad3();
    EXPECT_EQ(e.m_grid3_count_x, 3);
    EXPECT_TRUE(sink.saw("value out of range"));
}

}  // namespace
