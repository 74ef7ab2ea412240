// The Industry menu's trade commands through the scripted operator: holes and text strokes of
// garment patterns, the Gerber pens, the curtains placed after the drawing and replayed from a
// flow, the size written into pieces, and one selection centred on another's centre.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/menu_table.h"
#include "end_edit_tags.h"
#include "optimize_fixture.h"
#include "settings_bytes.h"
#include "shapes/draw_shapes.h"
#include "shapes/industry_templates.h"

namespace {

// A piece added as the readers add it, with no edit.
void add_raw(Cengine& e, std::initializer_list<Cpline> plines) {
    auto p = std::make_unique<Cpiece>();
    for (const Cpline& pl : plines) p->plines.push_back(std::make_unique<Cpline>(pl));
    p->calc_box(1);
    e.m_pieces.push_back(std::move(p));
    e.end_edit(1);
    e.reset_undo();
}

// A cross of pen 2 over a small closed square of pen 1: one punch hole of a garment pattern.
void add_hole_mark(Cengine& e, double x, double y) {
    add_raw(e, {make_pline({{x - 5, y, 0}, {x + 5, y, 0}}, 2), make_pline({{x, y - 5, 0}, {x, y + 5, 0}}, 2),
                make_pline({{x - 2, y - 2, 0}, {x + 2, y - 2, 0}, {x + 2, y + 2, 0}, {x - 2, y + 2, 0}, {x - 2, y - 2, 0}},
                           1)});
}

// Small open strokes of pen 1 beside the square: printed text of a pattern.
void add_strokes(Cengine& e) {
    add_raw(e, {make_pline({{200, 0, 0}, {205, 8, 0}}, 1),
                make_pline({{210, 0, 0}, {260, 0, 0}}, 1)});  // longer than the stroke size
}

void select_all(Cengine& e) {
    for (auto& p : e.m_pieces) p->select(1);
    e.end_edit(1);
}

class ClothingTest : public OptimizeTest {
protected:
    void SetUp() override {
        OptimizeTest::SetUp();
        theEngine.m_draw_to_end = 1;
        m_settings = theEngine;
        g_tags.clear();
        theEngine.m_end_edit_hook = record_tag;
    }
    void TearDown() override {
        theEngine.m_end_edit_hook = nullptr;
        OptimizeTest::TearDown();
    }
    std::string last_message() const { return sink.shown.empty() ? "" : sink.shown.back().text; }
};

TEST_F(ClothingTest, EveryEntryIsBuilt) {
    for (int id : {33347, 33350, 33351, 33441, 33442, 33214, 33225, 33521, 33407, 33413, 33228, 33229})
        EXPECT_TRUE(doc.HasCommand(id)) << id;
}

// Each command with its prompt confirmed, cancelled and switched off: the drawing against the
// engine operations it should run, the flow rows, the settings file, undo, redraw and focus.
TEST_F(ClothingTest, CommandTable) {
    auto holes = [](Cengine& e) { add_hole_mark(e, 50, 50); };
    auto strokes = [](Cengine& e) { add_strokes(e); };
    auto curtain_at_end = [](double f, double g) {
        return [f, g](Cengine& e) {
            const DrawEndMark m = mark_draw_end(e, 0);
            draw_curtain(e, 1200, 1000, 600, 400, 100, f, g, 0);
            move_to_draw_end(e, m);
        };
    };
    run_rows({
        {"holes", 33350, Drawing::square, Prompt::ok, [](vorn::ParamDialog& d) { d.values[0] = 5.7; },
         [](Cengine& e) { EXPECT_EQ(e.select_holes(5, 32, 0), 1); }, {}, false, holes,
         [](Cengine& e) {
             EXPECT_EQ(e.m_hole_sp, 5);
             EXPECT_EQ(e.m_select_nc_hole, 1);
             EXPECT_EQ(menu_checked(e, 33350), 1);
         }},
        {"holes off", 33350, Drawing::square, Prompt::off, nullptr, [](Cengine& e) { e.select_holes(3, 32, 0); }, {},
         false, holes},
        {"holes cancelled", 33350, Drawing::square, Prompt::cancel, [](vorn::ParamDialog& d) { d.values[0] = 5; },
         nullptr, {}, false, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_hole_sp, 3); }},
        {"text strokes", 33351, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             d.values[0] = 6;
             d.values[1] = 20;
         },
         [](Cengine& e) { e.select_text_marks(6, 20, 0); }, {}, false, strokes,
         [](Cengine& e) {
             EXPECT_EQ(e.m_text_mark_sp, 6);
             EXPECT_EQ(e.m_text_mark_max_size, 20);
             EXPECT_EQ(e.m_select_nc_text, 1);
             EXPECT_EQ(e.m_pieces[1]->at(0).sp, 6);
             EXPECT_EQ(e.m_pieces[1]->at(1).sp, 1);
         }},
        {"text strokes cancelled", 33351, Drawing::square, Prompt::cancel, [](vorn::ParamDialog& d) { d.values[0] = 6; },
         nullptr, {}, false, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_text_mark_sp, 0); }},
        {"add size centred", 33407, Drawing::square, Prompt::ok, nullptr,
         [](Cengine& e) { e.add_size_text(10, 0, 0, 3); }},
        {"add size at the corner, offset", 33407, Drawing::square, Prompt::ok,
         [](vorn::ParamDialog& d) {
             d.values[0] = 12;
             d.values[1] = 3;
             d.values[2] = 4;
             d.checks[0] = 0;
         },
         [](Cengine& e) {
             e.m_text_height = 12;  // the strokes take the stored height
             e.add_size_text(12, 3, 4, 2);
         },
         {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_text_height, 12); }},
        {"add size off", 33407, Drawing::square, Prompt::off, nullptr, [](Cengine& e) { e.add_size_text(10, 0, 0, 0); },
         {}, false, [](Cengine& e) { e.m_text_height = 10; }},
        {"add size cancelled", 33407, Drawing::square, Prompt::cancel, [](vorn::ParamDialog& d) { d.values[0] = 30; },
         nullptr, {}, false, nullptr, [](Cengine& e) { EXPECT_EQ(e.m_text_height, 10); }},
        {"curtain", 33214, Drawing::square, Prompt::ok, nullptr, curtain_at_end(7, 150), {6005}},
        {"curtain2, switch off", 33225, Drawing::square, Prompt::off, nullptr, curtain_at_end(12, 150), {6006}},
        {"curtain3", 33521, Drawing::square, Prompt::ok, nullptr, curtain_at_end(10, 80), {6007}},
        {"curtain cancelled", 33214, Drawing::square, Prompt::cancel},
        {"show nc label", 33347, Drawing::square, Prompt::off, nullptr, nullptr, {}, false, nullptr,
         [](Cengine& e) { EXPECT_EQ(e.m_show_nc_label, 0); }},
    });
    std::vector<int> ended;  // but the fixture's own end of each drawing's edit
    for (int t : g_tags)
        if (t != 1) ended.push_back(t);
    EXPECT_EQ(ended, std::vector<int>({520, 520, 520, 120, 120, 120, 130, 130, 130}));
}

TEST_F(ClothingTest, PromptsInBothLanguages) {
    struct Case {
        int id;
        std::vector<std::string> zh, en;
        std::vector<std::string> zh_boxes = {}, en_boxes = {};
    };
    const Case cases[] = {
        {33350, {"设置孔位SP", "孔位最大尺寸"}, {"SP", "max size"}},
        {33351, {"设置笔画SP", "笔画最大尺寸"}, {"SP", "max size"}},
        {33441,
         {"M43冲孔sp", "M43冲孔直径", "M44冲孔sp", "M44冲孔直径", "M45冲孔sp", "M45冲孔直径"},
         {"M43 sp", "M43 dia", "M44 sp", "M44 dia", "M45 sp", "M45 dia"}},
        {33442, {"D1 内线 sp", "M14 外框 sp", "坐标缩放比例"}, {"D1 sp", "M14 sp", "zoom scale"}},
        {33214,
         {"窗户 X1", "窗户 Y1", "拉链门 X2", "拉链门 Y2", "左边偏移距离dx"},
         {"X1", "Y1", "X2", "Y2", "dx"},
         {"两个拉链门", "", ""},
         {"two", "", ""}},
        {33407,
         {"文字高度", "X方向偏移", "Y方向偏移"},
         {"height", "offset x", "offset y"},
         {"X 中间开始", "Y 中间开始", "", ""},
         {"X center", "Y center", "", ""}},
        {33228, {"X", "Y"}, {"X", "Y"}},
    };
    Cengine& e = theEngine;
    add_rect(0, 0, 10, 10);
    select_all(e);
    e.m_param_prompt = 1;
    for (int lang : {0, 2})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            e.m_language = lang;
            op.asked.clear();
            op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
            doc.OnCommand(c.id);
            ASSERT_EQ(op.asked.size(), 1u);
            EXPECT_EQ(op.asked[0].value_captions, lang ? c.en : c.zh);
            if (!c.zh_boxes.empty()) {
                EXPECT_EQ(op.asked[0].check_captions, lang ? c.en_boxes : c.zh_boxes);
            }
        }
}

// The hole count in the operator's language; a drawing with none finds 0.
TEST_F(ClothingTest, FindHoleMessage) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    add_hole_mark(e, 50, 50);
    add_hole_mark(e, 150, 50);
    doc.OnCommand(33350);
    EXPECT_EQ(last_message(), "find 2 hole");
    e.m_language = 0;
    doc.OnCommand(33350);  // the crosses went to pen 0: nothing left to find
    EXPECT_EQ(last_message(), "找到 0 个孔位");
}

// Pens typed with a slip below the whole number are taken as meant; diameters and the scale as
// typed; OK saves the settings file even when nothing changed; Cancel keeps everything.
TEST_F(ClothingTest, GerberPensAndSizes) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;  // shown whatever the switch says
    std::remove(settings_path().c_str());
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.values, (std::vector<double>{2, 3, 2, 6, 3, 8}));
        d.values = {3.9, 4.25, 5.7, 6.5, 6.0, 7.125};
        return 1;
    });
    doc.OnCommand(33441);
    EXPECT_EQ(e.m_gbr_m43_sp, 4);
    EXPECT_EQ(e.m_gbr_m43_dia, 4.25);
    EXPECT_EQ(e.m_gbr_m44_sp, 5);  // 5.7 + 0.2 stays below 6
    EXPECT_EQ(e.m_gbr_m44_dia, 6.5);
    EXPECT_EQ(e.m_gbr_m45_sp, 6);
    EXPECT_EQ(e.m_gbr_m45_dia, 7.125);
    const std::string saved = settings_bytes();
    ASSERT_FALSE(saved.empty());
    e.m_gbr_m43_sp = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_gbr_m43_sp, 4);

    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values = {1.8, 4.8, 1.23456};
        return 1;
    });
    doc.OnCommand(33442);
    EXPECT_EQ(e.m_gbr_d1_sp, 2);
    EXPECT_EQ(e.m_gbr_m14_sp, 5);
    EXPECT_EQ(e.m_gbr_line_scale, 1.23456);
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_gbr_line_scale, 1.23456);

    // Unchanged values saved all the same.
    std::remove(settings_path().c_str());
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    doc.OnCommand(33442);
    EXPECT_TRUE(vorn::file_exists(settings_path()));

    // Cancel, and a pen no int holds: nothing stored, nothing saved.
    std::remove(settings_path().c_str());
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 9;
        return 0;
    });
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.values[0] = 9;
        d.values[2] = 1e12;
        return 1;
    });
    doc.OnCommand(33441);
    doc.OnCommand(33441);
    EXPECT_EQ(e.m_gbr_m43_sp, 4);
    EXPECT_FALSE(vorn::file_exists(settings_path()));
    EXPECT_EQ(last_message(), "value out of range");
}

// Sizes the outline cannot take: the generator's refusal, nothing drawn or recorded; the same
// door fits the third curtain, whose corner is smaller.
TEST_F(ClothingTest, CurtainDoorSizeRefusedOrTaken) {
    Cengine& e = theEngine;
    e.m_flows[0].rows = 0;
    e.m_flow_recording = 1;
    auto door_250 = [](vorn::ParamDialog& d) {
        d.values[2] = 250;
        return 1;
    };
    op.prompts.push_back(door_250);
    doc.OnCommand(33214);
    EXPECT_EQ(last_message(), "x2 too small");
    EXPECT_EQ(e.piece_count(), 0);
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_FALSE(e.undo_available());
    op.prompts.push_back(door_250);
    doc.OnCommand(33521);
    EXPECT_EQ(e.piece_count(), 1);
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 6007);
    // Two doors: the second cut-out at the top.
    e.new_document(nullptr);
    op.prompts.push_back([](vorn::ParamDialog& d) {
        d.checks[0] = 1;
        return 1;
    });
    doc.OnCommand(33225);
    ASSERT_EQ(e.piece_count(), 1);
    EXPECT_EQ(e.m_pieces[0]->count(), 7);  // a door's outline and its two lines more
}

// A recorded curtain row runs the command again, prompt and all; the checked run of the whole
// flow skips it as it skips every drawing row.
TEST_F(ClothingTest, CurtainRowsReplay) {
    Cengine& e = theEngine;
    for (int id : {33214, 33225, 33521}) {
        SCOPED_TRACE(id);
        e.new_document(nullptr);
        add_rect(0, 0, 100, 100);
        e.m_flows[0].rows = 0;
        e.m_flow_recording = 1;
        op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
        doc.OnCommand(id);
        const std::string drawn = document_json(e, true);
        e.m_pieces[1]->calc_box(1);
        EXPECT_EQ(e.m_pieces[1]->min_x, 100);  // after the drawing, level with its bottom
        EXPECT_EQ(e.m_pieces[1]->min_y, 0);
        ASSERT_EQ(e.m_flows[0].rows, 1);

        e.new_document(nullptr);
        add_rect(0, 0, 100, 100);
        op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
        doc.RunOperationList(0, 1);
        EXPECT_EQ(document_json(e, true), drawn);
        op.prompts.clear();
        op.asked.clear();
        doc.RunOperation(0, e.m_flows[0].code[0]);  // the prompt cancelled: nothing drawn
        EXPECT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(document_json(e, true), drawn);
    }
}

TEST_F(ClothingTest, AddSizeCentredInThePiece) {
    Cengine& e = theEngine;
    add_rect(0, 0, 120.4, 80.6);
    e.m_param_prompt = 1;
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    doc.OnCommand(33407);
    ASSERT_EQ(e.piece_count(), 1);
    Cpiece& p = *e.m_pieces[0];
    ASSERT_GT(p.count(), 1);
    EXPECT_EQ(e.m_text, "120-81");
    // The text's strokes sit in the middle of the piece.
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    for (int k = 1; k < p.count(); ++k) {
        p.at(k).calc_box(0);
        x0 = std::min(x0, p.at(k).min_x), x1 = std::max(x1, p.at(k).max_x);
        y0 = std::min(y0, p.at(k).min_y), y1 = std::max(y1, p.at(k).max_y);
    }
    EXPECT_GT(x0, 10);
    EXPECT_LT(x1, 110);
    EXPECT_GT(y0, 30);  // at the corner the text would start 12 up
    EXPECT_LT(y1, 75);
}

// Pick center takes the selection's centre; with nothing selected it warns, offers the old
// centre and keeps it; recenter moves another selection's centre onto it.
TEST_F(ClothingTest, PickCenterAndRecenter) {
    Cengine& e = theEngine;
    e.m_param_prompt = 0;  // both prompts show whatever the switch says
    add_rect(0, 0, 100, 60);
    add_rect(500, 500, 540, 520);
    e.m_pieces[0]->select(1);
    e.end_edit(1);
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.values, (std::vector<double>{50, 30}));
        return 1;
    });
    doc.OnCommand(33228);
    EXPECT_EQ(e.m_pick_center_x, 50);
    EXPECT_EQ(e.m_pick_center_y, 30);
    EXPECT_EQ(e.count_selected_plines(0), 0);
    EXPECT_EQ(g_tags.back(), 310);
    EXPECT_TRUE(sink.shown.empty());

    // Nothing selected: the warning, the old centre offered; Cancel keeps it, OK too.
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.values, (std::vector<double>{50, 30}));
        d.values = {1, 2};
        return 0;
    });
    op.prompts.push_back([](vorn::ParamDialog&) { return 1; });
    doc.OnCommand(33228);
    doc.OnCommand(33228);
    ASSERT_EQ(sink.shown.size(), 2u);
    EXPECT_EQ(sink.shown[0].text, "please select");
    EXPECT_EQ(e.m_pick_center_x, 50);
    EXPECT_EQ(e.m_pick_center_y, 30);

    // Recenter: needs a selection.
    e.m_language = 0;
    const size_t asked = op.asked.size();
    doc.OnCommand(33229);
    EXPECT_EQ(last_message(), "没选中图形,");
    EXPECT_EQ(op.asked.size(), asked);

    e.m_pieces[1]->select(1);
    e.end_edit(1);
    e.reset_undo();
    op.prompts.push_back([](vorn::ParamDialog& d) {
        EXPECT_EQ(d.values, (std::vector<double>{50, 30}));
        return 1;
    });
    doc.OnCommand(33229);
    Cpiece& moved = *e.m_pieces[1];
    moved.calc_box(1);
    EXPECT_NEAR((moved.min_x + moved.max_x) / 2, 50, 1e-9);
    EXPECT_NEAR((moved.min_y + moved.max_y) / 2, 30, 1e-9);
    EXPECT_EQ(e.count_selected_plines(0), 0);
    EXPECT_EQ(g_tags.back(), 420);
    EXPECT_TRUE(e.undo_available());
    e.undo();
    e.m_pieces[1]->calc_box(1);
    EXPECT_EQ(e.m_pieces[1]->min_x, 500);
}

// The size labels' switch is shown, never saved: a restart shows the labels again.
TEST_F(ClothingTest, NcLabelSwitchIsNotSaved) {
    Cengine& e = theEngine;
    std::remove(settings_path().c_str());
    doc.OnCommand(33347);
    EXPECT_EQ(e.m_show_nc_label, 0);
    EXPECT_EQ(menu_checked(e, 33347), 0);
    EXPECT_FALSE(vorn::file_exists(settings_path()));
    e.save_params(0);
    const std::string off = settings_bytes();
    doc.OnCommand(33347);
    e.save_params(0);
    EXPECT_EQ(settings_bytes(), off);
    doc.OnCommand(33347);
    doc.OnCommand(33347);
    EXPECT_EQ(e.m_show_nc_label, 1);
}

}  // namespace
