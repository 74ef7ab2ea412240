// The Edit menu's pen, copy and grouping commands: one table runs every command on a small
// drawing with its prompt confirmed, switched off, cancelled and replayed from a flow, against
// the engine operations it must run; then the cases where a command's own rules decide.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "command_rows.h"
#include "commands/vorn_doc.h"
#include "document_json.h"
#include "engine/engine.h"
#include "shapes/array_mode.h"
#include "platform/files.h"
#include "settings_bytes.h"

namespace {

class EditCommandsTest : public CommandRowsTest {
protected:
    void reset_settings() override {
        CommandRowsTest::reset_settings();
        Cengine& e = theEngine;
        e.m_offset_only_outer = 0;
        e.m_arrcopy_mode = 0;
        e.m_arrcopy_count_x = 3, e.m_arrcopy_count_y = 2;
        e.m_arrcopy_gap_x = e.m_arrcopy_gap_y = 2;
        e.m_arrcopy_step_x = e.m_arrcopy_step_y = 200;
        e.m_arrcopy_direction = 0;
        e.m_work_x = 200, e.m_work_y = 40;
    }
    void build_rows() override { build(); }

    // A 10 x 10 square of pen 1, an open three-point line of pen 4 and a circle of pen 2, each
    // a piece of its own, all selected, with an empty undo ring.
    static void build(bool select = true) {
        Cengine& e = theEngine;
        e.new_document(nullptr);
        add_rect(0, 0, 10, 10, 1);
        Cpiece line(make_pline({{20, 0, 0}, {30, 5, 0}, {40, 0, 0}}, 4));
        e.add_piece(line);
        Cpiece circle(make_pline({{50, 5, 1}, {60, 5, 1}, {50, 5, 0}}, 2));
        e.add_piece(circle);
        e.m_has_arcs = 1;
        if (select)
            for (auto& p : e.m_pieces) p->select(1);
        e.end_edit(1);
        e.reset_undo();
    }
};

void offset_copy(Cengine& e, Mode m, bool inward) {
    // Confirmed as shown: the source kept, the copy on SP5; switched off: the settings.
    const bool shown = m != Mode::off;
    const double r = inward ? -e.m_offset_in_out : e.m_offset_in_out;
    e.offset_pieces(r, 0, e.m_offset_join, shown ? 0 : e.m_offset_keep, 1, 0, shown ? 5 : e.m_offset_pen, 0, 0);
}

void copy_beside(Cengine& e, double dx, double dy) { e.copy_here(dx, dy, 0); }

TEST_F(EditCommandsTest, EveryCommandAsTheMenuAndAFlowRunIt) {
    std::vector<Row> rows;
    for (int n = 0; n <= 11; ++n) {
        const int id = n < 10 ? 32935 + n : 33308 + n - 10;
        rows.push_back({"change to SP", id, 3031 + n, Ask::none, false, "", "", 0,
                        [n](Cengine& e, Mode) { e.set_pen_selected(n, 0); }, {3031 + n}, 350});
    }
    const std::vector<Row> more = {
        {"copy here", 33062, 3020, Ask::param, false, "SP笔号", "SP", 5,
         [](Cengine& e, Mode) { e.copy_here(0, 0, 0), e.set_pen_selected(5, 1); }, {3020}, 130},
        {"copy here inner", 32966, 3021, Ask::offset, false, "偏移距离(刀半径)", "cut radius", 1.5,
         [](Cengine& e, Mode m) { offset_copy(e, m, true); }, {4007, 4001, 4002, 3021}, 130, true},
        {"copy here outer", 32967, 3022, Ask::offset, false, "偏移距离(刀半径)", "cut radius", 1.5,
         [](Cengine& e, Mode m) { offset_copy(e, m, false); }, {4007, 4001, 4002, 3022}, 130, true},
        // The selection spans x 0..60 and y 0..10.
        {"copy to right", 33154, 0, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { copy_beside(e, 60, 0); }, {},
         130},
        {"copy to end", 33144, 0, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { copy_beside(e, 60, 0); }, {},
         130},
        {"copy to up", 33129, 0, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { copy_beside(e, 0, 10); }, {},
         130},
        {"array copy", 33019, 0, Ask::arrcopy, true, "X方向数量", "X count", 3,
         [](Cengine& e, Mode) { array_copy(e); }, {}, 130},
        {"fill workrect", 33074, 0, Ask::param, true, "间隔", "min gap", 2, [](Cengine& e, Mode) { array_fill(e); },
         {}, 130, false, nullptr, true},
        {"delete", 57635, 3001, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { e.delete_selected(); }, {3001},
         220},
        {"union", 32917, 3013, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { e.union_selected(); }, {3013},
         620},
        {"separate", 32924, 3014, Ask::param, false, "提刀角度(外角)", "up angle", 60,
         [](Cengine& e, Mode) { e.break_at_pen_up(1); }, {3014}, 620,
         false, [](Cengine& e) { e.union_selected(), e.end_edit(1), e.reset_undo(); }},
        {"reverse", 32772, 3002, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { e.reverse_selected(); }, {3002},
         510},
        {"reverse order", 33301, 0, Ask::none, false, "", "", 0,
         [](Cengine& e, Mode) { e.reverse_group_order(); }, {}, 520, false,
         [](Cengine& e) { e.union_selected(), e.end_edit(1), e.reset_undo(); }},
        {"add reverse line", 33166, 3018, Ask::none, false, "", "", 0,
         [](Cengine& e, Mode) { e.add_reverse_lines(); }, {3018}, 120},
    };
    rows.insert(rows.end(), more.begin(), more.end());
    run_rows(rows);
}

// The copies "copy here" makes: their pens, how many, and which one "reverse" turns round.
TEST_F(EditCommandsTest, CopyHerePensCountsAndReverse) {
    struct Case {
        const char* name;
        double pen, count;
        int decreasing, reverse;
        std::vector<int> pens;  // of the copies, in the order they were made
    };
    const Case cases[] = {
        {"3, 5 and SP--", 3, 5, 1, 0, {3, 2, 1}},
        {"0 and SP--: one SP0 copy", 0, 4, 1, 0, {0}},
        {"7, 5 without SP--", 7, 5, 0, 0, {7, 8}},
        {"9 without SP--: none", 9, 3, 0, 0, {}},
        {"2.8 and 1.8 as 3 and 2", 2.8, 1.8, 1, 0, {3, 2}},
        {"2.7 stays 2", 2.7, 3, 1, 0, {2, 1}},
        {"reverse the last of two", 2, 2, 1, 1, {2, 1}},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings();
        build(false);
        e.m_pieces[1]->select(1);  // the open line
        e.m_param_prompt = 1;
        script(true);
        op.prompts = {[&c](vorn::ParamDialog& d) {
            d.values[0] = c.pen, d.values[1] = c.count;
            d.checks[0] = c.decreasing, d.checks[1] = c.reverse;
            return 1;
        }};
        ASSERT_TRUE(doc.OnCommand(33062));
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(op.asked[0].checks[0], 1);  // SP-- starts ticked
        EXPECT_EQ(op.asked[0].values[1], 1);
        EXPECT_TRUE(op.asked[0].check_captions[2].empty());  // boxes 3 and 4 hidden
        EXPECT_TRUE(op.asked[0].check_captions[3].empty());
        ASSERT_EQ(e.m_pieces.size(), 3 + c.pens.size());
        for (size_t k = 0; k < c.pens.size(); ++k) {
            const Cpline& copy = e.m_pieces[3 + k]->at(0);
            EXPECT_EQ(copy.sp, c.pens[k]);
            const bool last = k + 1 == c.pens.size();
            EXPECT_EQ(copy.points.front().x, c.reverse && last ? 40 : 20);
            EXPECT_EQ(copy.selected, last ? 1 : 0);
        }
        EXPECT_EQ(e.m_pieces[1]->at(0).sp, 4);  // the source keeps its pen and direction
        EXPECT_EQ(e.m_pieces[1]->at(0).points.front().x, 20);
    }
}

// A pen or count that no int holds refuses the command after "value out of range": no copy,
// no flow row, nothing saved. A count far past any pen refuses after "param error". Guard: a
// count at the pen's limit still copies.
TEST_F(EditCommandsTest, CopyHereRefusesValuesNoIntHolds) {
    struct Case {
        const char* name;
        double pen, count;
        int decreasing;
        const char* message;  // nullptr: the copies are made
        size_t copies;
    };
    const Case cases[] = {
        {"pen 3e9", 3e9, 1, 1, "value out of range", 0},
        {"count -3e9", 5, -3e9, 1, "value out of range", 0},
        {"pen -2147483650", -2147483650.0, 1, 0, "value out of range", 0},
        {"pen -2147483649 + 0.2 still an int", -2147483649.0, 1, 0, nullptr, 1},
        {"pen -1e6, count 1e6", -1e6, 1e6, 0, "param error", 0},
        {"pen -5, count 3", -5, 3, 0, nullptr, 3},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings();
        build();
        ASSERT_EQ(e.save_params(0), 0);
        const std::string bytes = settings_bytes();
        const std::string start = document_json(e, true);
        e.m_param_prompt = 1;
        e.m_flow_recording = 1;
        sink.shown.clear();
        op.redraws = op.focus = 0;
        script(true);
        op.prompts = {[&c](vorn::ParamDialog& d) {
            d.values[0] = c.pen, d.values[1] = c.count, d.checks[0] = c.decreasing;
            return 1;
        }};
        ASSERT_TRUE(doc.OnCommand(33062));
        EXPECT_TRUE(settings_bytes() == bytes);
        EXPECT_GE(op.focus, 1);
        if (c.message) {
            EXPECT_TRUE(sink.saw(c.message));
            EXPECT_EQ(document_json(e, true), start);
            EXPECT_EQ(e.m_flows[0].rows, 0);
            EXPECT_EQ(e.m_pending_edit, 0);
            EXPECT_FALSE(e.undo_available());
        } else {
            EXPECT_EQ(e.m_pieces.size(), 3 * (1 + c.copies));
            EXPECT_EQ(e.m_flows[0].rows, 1);
        }
    }
}

// Copy to right, up and end: by the selection's own size, or to the drawing's right edge;
// with nothing selected nothing is copied.
TEST_F(EditCommandsTest, CopyBesideTheSelection) {
    struct Case {
        const char* name;
        int id;
        bool select_square;
        double min_x, min_y;  // of the copy
    };
    const Case cases[] = {
        {"right", 33154, true, 10, 0},
        {"up", 33129, true, 0, 10},
        {"end: the circle's right edge", 33144, true, 60, 0},
        {"right, nothing selected", 33154, false, 0, 0},
        {"end, nothing selected", 33144, false, 0, 0},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings();
        build(false);
        if (c.select_square) e.m_pieces[0]->select(1);
        e.m_flow_recording = 1;
        ASSERT_TRUE(doc.OnCommand(c.id));
        EXPECT_EQ(e.m_flows[0].rows, 0);
        if (!c.select_square) {
            EXPECT_EQ(e.m_pieces.size(), 3u);
            continue;
        }
        ASSERT_EQ(e.m_pieces.size(), 4u);
        Cpiece& copy = *e.m_pieces[3];
        copy.calc_box(1);
        EXPECT_NEAR(copy.min_x, c.min_x, 1e-9);
        EXPECT_NEAR(copy.min_y, c.min_y, 1e-9);
        EXPECT_EQ(copy.at(0).selected, 1);
        EXPECT_EQ(e.m_pieces[0]->at(0).selected, 0);
    }
}

// The offset copies go the way the dialog's direction says; a near distance of 5 is saved and
// recorded, then lowered to 3 in memory.
TEST_F(EditCommandsTest, CopyInnerAndOuterFollowTheDialog) {
    struct Case {
        const char* name;
        int id;
        int preset_direction, direction;
        double min_x;  // of the copy of the square (pen 2 here)
    };
    const Case cases[] = {
        {"copyhere1 turned out", 32966, 1, 0, -1.5},
        {"copyhere2 turned in", 32967, 0, 1, 1.5},
        {"copyhere1 as shown", 32966, 1, 1, 1.5},
    };
    Cengine& e = theEngine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset_settings();
        build(false);
        e.m_pieces[0]->at(0).sp = 2;
        e.m_pieces[0]->select(1);
        e.m_param_prompt = 1;
        e.m_flow_recording = 1;
        script(true);
        op.offsets = {[&c](vorn::OffsetDialog& d) {
            EXPECT_EQ(d.direction, c.preset_direction);
            EXPECT_EQ(d.original, 0);
            EXPECT_EQ(d.result_pen, 5);
            d.direction = c.direction;
            d.near_dist = 5;
            return 1;
        }};
        ASSERT_TRUE(doc.OnCommand(c.id));
        ASSERT_EQ(op.offsets_shown.size(), 1u);
        EXPECT_EQ(op.offsets_shown[0].keep_outer_caption, "only outer");
        ASSERT_EQ(e.m_pieces.size(), 4u);
        Cpiece* copy = nullptr;
        for (auto& p : e.m_pieces)
            if (p->at(0).sp == 5) copy = p.get();
        ASSERT_NE(copy, nullptr);
        copy->calc_box(1);
        EXPECT_NEAR(copy->min_x, c.min_x, 1e-3);
        EXPECT_EQ(e.m_pieces[0]->at(0).sp, 2);  // the source kept as it was
        EXPECT_EQ(e.m_near_dist, 3);
        ASSERT_EQ(e.m_flows[0].rows, 4);
        EXPECT_EQ(e.m_flows[0].param[1], 5);  // 4001 as used
        EXPECT_EQ(e.m_offset_keep, 0);
        EXPECT_EQ(e.m_offset_pen, 5);
        // The file holds what the command used.
        e.m_near_dist = 0.2;
        ASSERT_EQ(e.load_params(0), 0);
        EXPECT_EQ(e.m_near_dist, 5);
    }
}

// The offset dialog saves only when one of its stored values differs from its setting: with
// the source kept and SP5 stored already, OK as shown writes no file; the only-outer box
// alone is a change.
TEST_F(EditCommandsTest, CopyOffsetSavesOnlyAChange) {
    Cengine& e = theEngine;
    for (int outer : {0, 1}) {
        SCOPED_TRACE(outer);
        reset_settings();
        build();
        e.m_offset_keep = 0, e.m_offset_pen = 5;
        ASSERT_TRUE(vorn::write_file_atomic(settings_path(), "marker"));
        e.m_param_prompt = 1;
        script(true);
        op.offsets = {[outer](vorn::OffsetDialog& d) {
            d.keep_outer = outer;
            return 1;
        }};
        ASSERT_TRUE(doc.OnCommand(32967));
        EXPECT_EQ(settings_bytes() == "marker", outer == 0);
        EXPECT_EQ(e.m_offset_only_outer, outer);
    }
}

// Fill workrect: a gap from 0 to 200 becomes both gaps; 250 keeps the old ones and still fills.
TEST_F(EditCommandsTest, FillWorkrectTakesGapsInRange) {
    struct Case {
        double typed, gap;
    };
    Cengine& e = theEngine;
    for (const Case& c : {Case{250, 2}, Case{-1, 2}, Case{200, 200}, Case{7, 7}}) {
        SCOPED_TRACE(c.typed);
        reset_settings();
        build(false);
        e.m_pieces[0]->select(1);
        e.m_arrcopy_mode = 1;
        e.m_param_prompt = 0;  // asked all the same
        script(true);
        op.prompts = {[&c](vorn::ParamDialog& d) {
            EXPECT_EQ(d.values[0], 2);
            d.values[0] = c.typed;
            return 1;
        }};
        ASSERT_TRUE(doc.OnCommand(33074));
        EXPECT_EQ(e.m_arrcopy_gap_x, c.gap);
        EXPECT_EQ(e.m_arrcopy_gap_y, c.gap);
        EXPECT_EQ(e.m_arrcopy_mode, 0);
        // 199.9 / 10 columns and 39.9 / 10 rows of the square, less the square itself.
        EXPECT_EQ(e.m_pieces.size(), 3u + 19u * 3u - 1u);
    }
}

// Array copy: every dialog value written back without saving the file; Cancel changes nothing.
TEST_F(EditCommandsTest, ArrayCopyTakesTheDialogsValues) {
    Cengine& e = theEngine;
    reset_settings();
    build(false);
    e.m_pieces[0]->select(1);
    ASSERT_EQ(e.save_params(0), 0);
    const std::string bytes = settings_bytes();
    e.m_param_prompt = 0;
    script(true);
    op.shapes = {[](vorn::ShapeDialog& s) {
        auto& d = dynamic_cast<vorn::ArrcopyDialog&>(s);
        EXPECT_EQ(d.gap_x, 2);
        EXPECT_EQ(d.step_x, 200);
        d.mode = 1, d.count_x = 2, d.count_y = 1, d.step_x = 30, d.step_y = 40, d.gap_x = 5, d.gap_y = 6;
        d.direction = 1;
        return 1;
    }};
    ASSERT_TRUE(doc.OnCommand(33019));
    EXPECT_EQ(e.m_arrcopy_mode, 1);
    EXPECT_EQ(e.m_arrcopy_count_x, 2);
    EXPECT_EQ(e.m_arrcopy_count_y, 1);
    EXPECT_EQ(e.m_arrcopy_step_x, 30);
    EXPECT_EQ(e.m_arrcopy_step_y, 40);
    EXPECT_EQ(e.m_arrcopy_gap_x, 5);
    EXPECT_EQ(e.m_arrcopy_gap_y, 6);
    EXPECT_EQ(e.m_arrcopy_direction, 1);
    ASSERT_EQ(e.m_pieces.size(), 4u);
    e.m_pieces[3]->calc_box(1);
    EXPECT_NEAR(e.m_pieces[3]->min_x, 30, 1e-9);
    EXPECT_TRUE(settings_bytes() == bytes);
}

// Undo in array copy mode leaves the mode before it undoes.
TEST_F(EditCommandsTest, UndoLeavesArrayCopyModeFirst) {
    Cengine& e = theEngine;
    reset_settings();
    build();
    const std::string start = document_json(e, true);
    ASSERT_TRUE(doc.OnCommand(57635));
    ASSERT_TRUE(e.m_pieces.empty());
    e.set_edit_mode(7);
    g_tags.clear();
    e.m_end_edit_hook = record_tag;
    ASSERT_TRUE(doc.OnCommand(57643));
    e.m_end_edit_hook = nullptr;
    EXPECT_EQ(e.m_edit_mode, 0);
    EXPECT_EQ(document_json(e, true), start);
    EXPECT_EQ(g_tags, std::vector<int>{10});
    // With a drawing the mode is entered; leaving it by undo renews the side panel's page,
    // and an undo outside the mode leaves the panel alone.
    build();
    ASSERT_EQ(e.set_edit_mode(7), 0);
    ASSERT_TRUE(doc.OnCommand(57643));
    EXPECT_EQ(e.m_edit_mode, 0);
    EXPECT_EQ(op.current_page_shows, 1);
    ASSERT_TRUE(doc.OnCommand(57643));
    EXPECT_EQ(op.current_page_shows, 1);
}

// Separate with both boxes: the pre-breaks run and record as they go, then the separation;
// changed angles are stored without their sign and saved.
TEST_F(EditCommandsTest, SeparateWithBothPreBreaks) {
    Cengine& e = theEngine;
    auto drawing = [&e] {
        e.new_document(nullptr);
        // Two runs with a pen-up between them, one a sharp turn.
        Cpiece p(make_pline({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 1));
        Cpline second = make_pline({{30, 0, 0}, {40, 0, 0}, {35, 1, 0}}, 1);
        p.add_pline(second, 1);
        p.select(1);
        e.add_piece(p);
        e.end_edit(1);
        e.reset_undo();
    };
    reset_settings();
    drawing();
    e.break_at_up(1, 0, 0);
    e.break_at_vertex(1);
    e.break_at_pen_up(1);
    e.end_edit(1);
    const std::string want = document_json(e, true);

    reset_settings();
    drawing();
    e.m_param_prompt = 1;
    e.m_flow_recording = 1;
    script(true);
    op.prompts = {[](vorn::ParamDialog& d) {
        EXPECT_EQ(d.check_captions[0], "pre break at up");
        EXPECT_EQ(d.check_captions[1], "pre break at vertex");
        EXPECT_EQ(d.values[1], 181);
        d.values[0] = -70;
        d.checks[0] = d.checks[1] = 1;
        return 1;
    }};
    g_tags.clear();
    e.m_end_edit_hook = record_tag;
    ASSERT_TRUE(doc.OnCommand(32924));
    e.m_end_edit_hook = nullptr;
    EXPECT_EQ(document_json(e, true), want);
    std::vector<int> codes(e.m_flows[0].code, e.m_flows[0].code + e.m_flows[0].rows);
    EXPECT_EQ(codes, (std::vector<int>{3012, 3081, 3014}));
    EXPECT_EQ(e.m_flow_recording, 0);
    EXPECT_EQ(op.recording_stops, 1);
    EXPECT_EQ(g_tags, std::vector<int>{620});
    EXPECT_EQ(e.m_up_angle, 70);
    e.m_up_angle = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_up_angle, 70);
}

// Change to SP10: the pen, code 3041, tag 350 and an empty selection.
TEST_F(EditCommandsTest, ChangeToSp10) {
    Cengine& e = theEngine;
    reset_settings();
    build();
    e.m_flow_recording = 1;
    g_tags.clear();
    e.m_end_edit_hook = record_tag;
    ASSERT_TRUE(doc.OnCommand(33308));
    e.m_end_edit_hook = nullptr;
    EXPECT_EQ(g_tags, std::vector<int>{350});
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 3041);
    EXPECT_EQ(e.count_selected_plines(0), 0);
    for (auto& p : e.m_pieces) EXPECT_EQ(p->at(0).sp, 10);
}

}  // namespace
