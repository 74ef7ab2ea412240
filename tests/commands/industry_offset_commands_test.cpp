// The Industry menu's offset, extend and mark line commands: one table runs each on a small
// drawing as the menu and a flow run it; then offsets by size and count, the short prompt of
// special handling 20, what the extend prompts store, and the rules of the mark commands.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/menu_table.h"
#include "command_rows.h"
#include "platform/text.h"
#include "shapes/draw_shapes.h"

namespace {

// A 100 x 50 rectangle of pen 2 (pen 1 takes no offset), an open three-point line of pen 4, two circles of diameter 6
// of pen 1 and a cross of two 6 mm lines of pen 3, each a piece of its own.
void build_offset_drawing(bool select) {
    Cengine& e = theEngine;
    e.new_document(nullptr);
    add_rect(0, 0, 100, 50, 2);
    Cpiece line(make_pline({{120, 0, 0}, {130, 5, 0}, {140, 0, 0}}, 4));
    e.add_piece(line);
    e.add_circle(1, 160, 5, 3, 0);
    e.add_circle(1, 180, 5, 3, 0);
    Cpiece cross(make_pline({{197, 5, 0}, {203, 5, 0}}, 3));
    cross.plines.push_back(std::make_unique<Cpline>(make_pline({{200, 2, 0}, {200, 8, 0}}, 3)));
    e.add_piece(cross);
    if (select)
        for (auto& p : e.m_pieces) p->select(1);
    e.end_edit(1);
    e.reset_undo();
}

// Each piece's box as "min_x,min_y,max_x,max_y" in hundredths, sorted.
std::vector<std::string> boxes(int pen) {
    std::vector<std::string> out;
    for (auto& p : theEngine.m_pieces)
        for (auto& pl : p->plines) {
            if (pl->sp != pen) continue;
            pl->calc_box(1);
            out.push_back(vorn::c_format("%.2f,%.2f,%.2f,%.2f", pl->min_x, pl->min_y, pl->max_x, pl->max_y));
        }
    std::sort(out.begin(), out.end());
    return out;
}

class IndustryOffsetTest : public CommandRowsTest {
protected:
    void reset_settings() override {
        CommandRowsTest::reset_settings();
        Cengine& e = theEngine;
        e.m_offset_in_out = 1.5;
        e.m_offset_join = 2;
        e.m_offset_keep = 1;
        e.m_offset_pen = 0;
        e.m_offset_only_outer = 0;
        e.m_offset_merge = 0;
        e.m_penup_link_gap = 20;
        e.m_near_dist = 0.2;
        e.m_chord_tol = 0.02;
        e.m_extend_dist = 8;
        e.m_extend_steps = 1;
        e.m_extend_angle = 0;
        e.m_up_angle = 60;
        e.m_special_mode = 0;
        e.m_mark_size = 6;
        e.m_cross_pen = 7;
        e.m_offset_dist = 2;
        e.m_mark_cut_pen = 4;
        e.m_mark_cut_size = 8;
        e.m_reduce_marks_with_y = 0;
        e.m_overcut_only_sel = 0;
        e.m_same_circle_to_sp7 = e.m_cross_to_circle = e.m_reduce_sp7_mark = 0;
        e.m_work_x = 2400, e.m_work_y = 1500;
    }
    void build_rows() override { build_offset_drawing(true); }

    // Answers the next generic prompt with these values (and boxes, when given).
    void answer(std::vector<double> values, std::vector<int> checks = {}, bool confirm = true) {
        op.prompts.push_back([values, checks, confirm](vorn::ParamDialog& d) {
            for (size_t k = 0; k < values.size(); ++k) d.values[k] = values[k];
            for (size_t k = 0; k < checks.size(); ++k) d.checks[k] = checks[k];
            return confirm ? 1 : 0;
        });
    }
    // Starts a case: the settings reset, the drawing built, no settings file.
    void fresh(bool select = true) {
        reset_settings();
        build_offset_drawing(select);
        op.prompts.clear(), op.asked.clear(), op.offsets.clear(), op.offsets_shown.clear();
        std::remove(settings_path().c_str());
    }
    static std::vector<int> flow_codes() {
        const flow_table& f = theEngine.m_flows[0];
        return std::vector<int>(f.code, f.code + f.rows);
    }
    static bool saved() { return vorn::file_exists(settings_path()); }
};

void offset(Cengine& e, Mode m, bool in) {
    const double r = e.m_offset_in_out;
    const int outer = m == Mode::off ? 0 : e.m_offset_only_outer;
    e.offset_pieces(in ? -r : r, 0, e.m_offset_join, e.m_offset_keep, 1, outer, e.m_offset_pen, 0, 0);
    // The dialog's "delete near points" starts ticked; without the dialog every box is off.
    if (m != Mode::off) e.del_near_points(e.m_near_dist);
}

TEST_F(IndustryOffsetTest, EveryCommandAsTheMenuAndAFlowRunIt) {
    auto clear = [](Cengine& e) {
        e.clear_selection();
        e.end_edit(1);
        e.reset_undo();
    };
    auto extend = [](int mode, int steps) {
        return [mode, steps](Cengine& e, Mode) { e.extend_ends(mode, steps, 0); };
    };
    Row cut_mark = {"cut mark sp7", 33454, 0, Ask::param, false, "割掉的sp", "cut sp", 4,
                    [](Cengine& e, Mode) { e.cut_mark_points(4, 8, 0), e.close_to_axis(); }, {}, 1};
    // Confirmed with "send to" unticked: the machine is another test's.
    cut_mark.answer = [](vorn::ParamDialog& d) {
        EXPECT_EQ(d.checks[1], 1);
        d.checks[1] = 0;
        return 1;
    };
    const std::vector<Row> rows = {
        {"offset in", 32790, 3005, Ask::offset, false, "偏移距离(铣刀半径)", "cut radius", 1.5,
         [](Cengine& e, Mode m) { offset(e, m, true); }, {4007, 4001, 4002, 3005}, 720},
        {"offset out", 32791, 3006, Ask::offset, false, "偏移距离(铣刀半径)", "cut radius", 1.5,
         [](Cengine& e, Mode m) { offset(e, m, false); }, {4007, 4001, 4002, 3006}, 720},
        {"extend end", 32782, 3008, Ask::param, false, "延伸长度", "extend dist", 8, extend(0, 1), {3008}, 410},
        {"extend start", 32781, 3009, Ask::param, false, "延伸长度", "extend dist", 8, extend(1, 1), {3009}, 410},
        {"extend start end", 32910, 3010, Ask::param, false, "延伸长度", "extend dist", 8, extend(2, 1), {3010},
         410},
        {"extend start end 2", 33020, 3011, Ask::param, false, "延伸长度", "extend dist", 8, extend(3, 0), {3011},
         410},
        {"extend end 2", 33196, 0, Ask::param, false, "延伸到长度", "extend to dist", 8, extend(4, 0), {}, 410},
        {"ext track", 33150, 3007, Ask::param, false, "延伸长度(填正数)", "extend dist", 8, extend(10, 0), {3007},
         110},
        {"same circle to SP7", 33000, 1053, Ask::param, true, "圆型mark点直径", "mark dia", 6,
         [](Cengine& e, Mode) { e.circles_to_sp7(1); }, {4044, 1053}, 350, false, clear},
        {"get cross", 33032, 0, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { get_cross(e); }, {}, 130},
        {"add 4 corner", 33033, 0, Ask::none, false, "", "", 0,
         [](Cengine& e, Mode) { e.mark_line_corners(0, 0); }, {}, 130},
        {"get span long", 33133, 0, Ask::none, false, "", "", 0, [](Cengine& e, Mode) { e.mark_line_span_long(); },
         {}, 130},
        {"cross to circle", 33187, 1054, Ask::param, false, "十字线长度", "mark dia", 6,
         [](Cengine& e, Mode) { e.cross_to_circle(1, 7); }, {4044, 1054}, 1, false, clear},
        {"add 4 circle", 33208, 0, Ask::param, false, "偏移距离", "offset dist", 2,
         [](Cengine& e, Mode) { e.mark_line_corners(1, 2); }, {}, 130},
        {"SP7 copy to SP4", 33397, 0, Ask::none, false, "", "", 0,
         [](Cengine& e, Mode) {
             e.select_by_pen(7, -1, -1), e.invert_selection(), e.delete_selected();
             e.select_by_pen(7, -1, -1), e.copy_here(0, 0, 0), e.set_pen_selected(4, 0);
         },
         {}, 350, false,
         [](Cengine& e) {
             e.m_pieces[2]->at(0).sp = 7;
             e.end_edit(1);
         }},
        {"mirror all X", 33399, 0, Ask::none, false, "", "", 0,
         [](Cengine& e, Mode) { e.select_all(), e.mirror_x(0); }, {}, 740, false, clear},
        cut_mark,
        {"reduce SP7 mark", 33487, 0, Ask::param, false, "", "", 0,
         [](Cengine& e, Mode) { e.clear_selection(), e.reduce_mark_lines(0); }, {}, 350},
    };
    run_rows(rows);
}

// Offset in by 2 with sharp corners deleting the source: the 100 x 50 rectangle becomes 96 x 46.
// Switched off, the stored radius offsets inward and the options the dialog would tick stay off.
TEST_F(IndustryOffsetTest, OffsetInBySizeAndWithoutThePrompt) {
    Cengine& e = theEngine;
    for (int prompt : {1, 0}) {
        SCOPED_TRACE(prompt);
        fresh(false);
        e.m_pieces[0]->select(1);
        e.end_edit(1);
        e.m_param_prompt = prompt;
        e.m_offset_keep = 2;
        e.m_offset_in_out = 2;
        e.m_offset_only_outer = 1;  // ticked in the settings, off without the prompt
        e.m_flow_recording = 1;
        op.offsets.push_back([](vorn::OffsetDialog& d) {
            EXPECT_EQ(d.title, "offset in");
            EXPECT_EQ(d.direction, 1);
            EXPECT_EQ(d.corner, 2);
            EXPECT_EQ(d.original, 2);
            EXPECT_EQ(d.times, 1);
            EXPECT_EQ(d.auto_link, 0);
            EXPECT_EQ(d.del_near, 1);
            EXPECT_EQ(d.link_dist, 20);
            EXPECT_EQ(d.keep_outer, 1);
            return 1;
        });
        ASSERT_TRUE(doc.OnCommand(32790));
        EXPECT_EQ(op.offsets_shown.size(), size_t(prompt));
        EXPECT_EQ(boxes(2), (std::vector<std::string>{"2.00,2.00,98.00,48.00"}));
        EXPECT_EQ(flow_codes(), (std::vector<int>{4007, 4001, 4002, 3005}));
        EXPECT_EQ(e.m_flows[0].param[0], 2);
        EXPECT_EQ(e.m_offset_only_outer, 1);
        EXPECT_FALSE(saved());  // nothing changed in the dialog
        EXPECT_TRUE(e.undo_available());
    }
}

// Three offsets out without auto link: at R, 2R and 3R around the kept source, and "only outer"
// cleared afterwards; with auto link the three in one run, linked with the source.
TEST_F(IndustryOffsetTest, OffsetTimesWithAndWithoutAutoLink) {
    Cengine& e = theEngine;
    for (int link : {0, 1}) {
        SCOPED_TRACE(link);
        fresh(false);
        e.m_pieces[0]->select(1);
        e.end_edit(1);
        e.m_param_prompt = 1;
        e.m_offset_join = 2;
        e.m_offset_only_outer = 1;
        op.offsets.push_back([link](vorn::OffsetDialog& d) {
            EXPECT_EQ(d.title, "offset");
            EXPECT_EQ(d.direction, 0);
            d.original = 0;
            d.keep_outer = 0;
            d.times = 3;
            d.auto_link = link;
            d.result_pen = 5;
            return 1;
        });
        ASSERT_TRUE(doc.OnCommand(32791));
        if (link) {
            // One run links the source and its three rings into one path, cut without a lift.
            EXPECT_EQ(boxes(2), (std::vector<std::string>{"-4.50,-4.50,104.50,54.50"}));
            EXPECT_EQ(boxes(5), std::vector<std::string>{});
            EXPECT_EQ(e.m_pieces[0]->at(0).count(), 4 * 5);  // four closed rings of five vertices
        } else {
            EXPECT_EQ(boxes(2), (std::vector<std::string>{"0.00,0.00,100.00,50.00"}));
            const std::vector<std::string> want = {"-1.50,-1.50,101.50,51.50", "-3.00,-3.00,103.00,53.00",
                                                   "-4.50,-4.50,104.50,54.50"};
            EXPECT_EQ(boxes(5), want);
        }
        EXPECT_EQ(e.m_offset_only_outer, 0);
        EXPECT_EQ(e.m_offset_keep, 0);
        EXPECT_TRUE(saved());  // the source and pen lists changed
    }
}

// The dialog variant leaves a near distance above 3 at 3, unsaved, and records the 3; the
// settings file holds what the dialog stored, the near distance as typed.
TEST_F(IndustryOffsetTest, NearDistanceCappedAfterTheDialog) {
    Cengine& e = theEngine;
    for (int prompt : {1, 0}) {
        SCOPED_TRACE(prompt);
        fresh();
        e.m_param_prompt = prompt;
        e.m_near_dist = prompt ? 0.2 : 5;
        e.m_flow_recording = 1;
        op.offsets.push_back([](vorn::OffsetDialog& d) {
            d.near_dist = 5;
            d.radius = 1;
            return 1;
        });
        ASSERT_TRUE(doc.OnCommand(32791));
        EXPECT_EQ(e.m_near_dist, 3);
        ASSERT_EQ(e.m_flows[0].rows, 4);
        EXPECT_EQ(e.m_flows[0].param[1], 3);
        if (prompt) {
            const std::string written = settings_bytes();
            e.m_near_dist = 5;
            e.save_params(0);
            EXPECT_TRUE(settings_bytes() == written);
            EXPECT_EQ(e.m_offset_in_out, 1);
        } else {
            EXPECT_FALSE(saved());
        }
    }
}

// Special handling 20: a short prompt without a run-index reset, the results on SP6 (in) and
// SP7 (out), tag 130, only the radius and the operation recorded; "delete original" stores the
// source rule in memory.
TEST_F(IndustryOffsetTest, SpecialHandling20) {
    Cengine& e = theEngine;
    struct Case {
        int id, pen, code;
        const char* zh;
    };
    for (const Case& c : {Case{32790, 6, 3005, "向内偏移距离"}, Case{32791, 7, 3006, "向外偏移距离"}})
        for (int lang : {1, 2}) {
            SCOPED_TRACE(c.id * 10 + lang);
            fresh(false);
            e.m_pieces[0]->select(1);
            e.end_edit(1);
            e.m_special_mode = 20;
            e.m_language = lang;
            e.m_param_prompt = 1;
            e.m_flow_recording = 1;
            op.run_index_resets = 0;
            g_tags.clear();
            e.m_end_edit_hook = record_tag;
            answer({2}, {1, 1, 0});
            ASSERT_TRUE(doc.OnCommand(c.id));
            e.m_end_edit_hook = nullptr;
            ASSERT_EQ(op.asked.size(), 1u);
            const vorn::ParamDialog& d = op.asked[0];
            EXPECT_EQ(d.value_captions[0], lang == 2 ? "offset dist" : c.zh);
            EXPECT_EQ(d.check_captions[0], lang == 2 ? "delete original" : "删除原图");
            EXPECT_EQ(d.check_captions[1], lang == 2 ? "delete inner" : "只保留最外框");
            EXPECT_EQ(d.check_captions[2], "");
            EXPECT_EQ(d.checks, (std::vector<int>{0, 1, 0}));
            EXPECT_EQ(d.values[0], 1.5);
            EXPECT_EQ(op.run_index_resets, 0);
            EXPECT_EQ(e.m_offset_keep, 2);
            EXPECT_EQ(e.m_offset_in_out, 2);
            EXPECT_TRUE(saved());
            EXPECT_EQ(boxes(2), std::vector<std::string>{});  // the source deleted
            EXPECT_EQ(boxes(c.pen).size(), 1u);
            EXPECT_EQ(flow_codes(), (std::vector<int>{4007, c.code}));
            EXPECT_EQ(g_tags, std::vector<int>{130});
        }
    // Without the prompt every box counts as unticked: the command does what the engine's own
    // call with "delete inner" off does.
    // A square with a square hole, selected.
    auto holed = [&e] {
        e.new_document(nullptr);
        Cpiece p(make_pline({{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}}, 1));
        p.plines.push_back(std::make_unique<Cpline>(
            make_pline({{30, 30, 0}, {30, 70, 0}, {70, 70, 0}, {70, 30, 0}, {30, 30, 0}}, 1)));
        e.add_piece(p);
        e.end_edit(1);
        e.select_all();
    };
    for (bool in : {true, false}) {
        SCOPED_TRACE(in ? "in, no prompt" : "out, no prompt");
        fresh();
        e.m_special_mode = 20;
        e.m_param_prompt = 0;
        holed();
        ASSERT_TRUE(doc.OnCommand(in ? 32790 : 32791));
        EXPECT_TRUE(op.asked.empty());
        const std::string by_command = document_json(e, true);
        const double r = e.m_offset_in_out;
        holed();
        e.offset_pieces(in ? -r : r, 0, e.m_offset_join, e.m_offset_keep, 1, 0, in ? 6 : 7, 0, 0);
        e.end_edit(130);
        EXPECT_EQ(by_command, document_json(e, true));
    }
    // Cancel: nothing changes.
    fresh();
    e.m_special_mode = 20;
    e.m_flow_recording = 1;
    const std::string before = document_json(e, true);
    answer({9}, {1, 0, 1}, false);
    doc.OnCommand(32790);
    EXPECT_EQ(document_json(e, true), before);
    EXPECT_EQ(e.m_offset_in_out, 1.5);
    EXPECT_EQ(e.m_offset_keep, 1);
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_FALSE(saved());
}

// An extend distance of 0.02 changes nothing, yet the edit is closed and the code recorded.
// The count and degree are taken on every OK unsaved (the count's integer part); a changed
// distance saves; ext track saves both when either changed.
TEST_F(IndustryOffsetTest, ExtendPromptsStoreAndTinyDistances) {
    Cengine& e = theEngine;
    fresh();
    e.m_flow_recording = 1;
    const std::string before = document_json(e, true);
    answer({0.02, 2.7, 15});
    ASSERT_TRUE(doc.OnCommand(32782));
    EXPECT_EQ(document_json(e, true), before);
    EXPECT_EQ(flow_codes(), std::vector<int>{3008});
    EXPECT_EQ(e.m_pending_edit, 0);
    EXPECT_EQ(e.m_extend_steps, 2);
    EXPECT_EQ(e.m_extend_angle, 15);
    EXPECT_EQ(e.m_extend_dist, 0.02);
    EXPECT_TRUE(saved());

    // Only the count and degree changed: taken, no save.
    fresh();
    answer({8, 3, 10});
    doc.OnCommand(32781);
    EXPECT_EQ(e.m_extend_steps, 3);
    EXPECT_EQ(e.m_extend_angle, 10);
    EXPECT_FALSE(saved());

    // A count no int holds refuses the command.
    fresh();
    const std::string drawing = document_json(e, true);
    answer({5, 1e12, 0});
    doc.OnCommand(32910);
    EXPECT_EQ(e.m_extend_dist, 8);
    EXPECT_EQ(document_json(e, true), drawing);
    EXPECT_TRUE(sink.saw("value out of range"));

    // ext track: the up angle alone changed saves both.
    fresh();
    answer({8, 45});
    doc.OnCommand(33150);
    EXPECT_EQ(e.m_up_angle, 45);
    EXPECT_TRUE(saved());

    // extend end 2 makes the open line 30 long along its last segment; never recorded.
    fresh();
    e.m_flow_recording = 1;
    answer({30});
    doc.OnCommand(33196);
    // The last segment, from (130, 5), reaches 30 along its own direction.
    const Cpt end = e.m_pieces[1]->at(0).points.back();
    EXPECT_NEAR(std::hypot(end.x - 130, end.y - 5), 30, 1e-9);
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_EQ(e.m_flow_recording, 1);
}

// Same circles: two selected pieces are refused; with none the diameter is asked even with the
// switch off, and the typed diameter is kept unsaved; the count is reported in both languages.
TEST_F(IndustryOffsetTest, SameCirclesToSP7) {
    Cengine& e = theEngine;
    fresh(false);
    e.m_pieces[2]->select(1);
    e.m_pieces[3]->select(1);
    e.end_edit(1);
    const std::string before = document_json(e, true);
    ASSERT_TRUE(doc.OnCommand(33000));
    EXPECT_TRUE(sink.saw("please select only one circle"));
    EXPECT_TRUE(op.asked.empty());
    EXPECT_EQ(document_json(e, true), before);
    EXPECT_EQ(e.m_same_circle_to_sp7, 0);

    for (int lang : {2, 0}) {
        SCOPED_TRACE(lang);
        fresh(false);
        e.m_language = lang;
        e.m_param_prompt = 0;
        answer({6});
        doc.OnCommand(33000);
        ASSERT_EQ(op.asked.size(), 1u);
        EXPECT_EQ(boxes(7).size(), 2u);
        EXPECT_TRUE(sink.saw(lang ? "find 2 " : "总共找到 2 个相似图形"));
        EXPECT_EQ(e.m_same_circle_to_sp7, 1);
        EXPECT_EQ(menu_checked(e, 33000), 1);
        EXPECT_FALSE(saved());
    }

    // One selected circle is the template: no prompt.
    fresh(false);
    e.m_pieces[2]->select(1);
    e.end_edit(1);
    doc.OnCommand(33000);
    EXPECT_TRUE(op.asked.empty());
    EXPECT_EQ(boxes(7).size(), 2u);
}

// Cross to circle: a stored pen of 12 is used and stored as 7; the selected line's length in
// hundredths becomes the mark size; more than two selected pieces are refused.
TEST_F(IndustryOffsetTest, CrossToCircle) {
    Cengine& e = theEngine;
    fresh(false);
    e.m_pieces[4]->select(1);
    e.end_edit(1);
    e.m_pieces[4]->at(0).points[1].x = 203.004;  // 6.004 long
    e.m_cross_pen = 12;
    e.m_param_prompt = 1;
    e.m_flow_recording = 1;
    answer({});
    ASSERT_TRUE(doc.OnCommand(33187));
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_NEAR(op.asked[0].values[0], 6.0, 1e-12);
    EXPECT_EQ(op.asked[0].values[1], 7);
    EXPECT_EQ(op.asked[0].value_captions[1], "SP");
    EXPECT_EQ(e.m_cross_pen, 7);
    EXPECT_NEAR(e.m_mark_size, 6.0, 1e-12);
    EXPECT_EQ(boxes(7).size(), 1u);
    EXPECT_TRUE(sink.saw("find 1 "));
    EXPECT_EQ(flow_codes(), (std::vector<int>{4044, 1054}));
    EXPECT_EQ(e.m_cross_to_circle, 1);
    EXPECT_EQ(menu_checked(e, 33187), 1);
    EXPECT_FALSE(saved());

    // A typed pen of 11.6 rounds to 12, outside 1..9: 7.
    fresh();
    e.m_language = 0;
    for (auto& p : e.m_pieces) p->select(0);
    e.end_edit(1);
    answer({6, 11.6});
    doc.OnCommand(33187);
    EXPECT_EQ(e.m_cross_pen, 7);
    EXPECT_TRUE(sink.saw("总共找到 1 个十字"));

    // Three selected pieces: refused, nothing changed. Cancel: nothing changed either.
    for (bool cancel : {false, true}) {
        fresh(!cancel);
        sink.shown.clear();
        e.m_cross_pen = 12;
        const std::string before = document_json(e, true);
        answer({3, 2}, {}, false);
        doc.OnCommand(33187);
        EXPECT_EQ(document_json(e, true), before);
        EXPECT_EQ(e.m_cross_pen, 12);
        EXPECT_EQ(e.m_mark_size, 6);
        EXPECT_EQ(sink.saw("please select only one line"), !cancel);
    }
}

// SP7 copy to SP4 keeps only the marks, doubled on SP4; a drawing without SP7 ends empty.
// Mirror all X mirrors every piece, selected or not.
TEST_F(IndustryOffsetTest, CopyMarksAndMirrorAll) {
    Cengine& e = theEngine;
    fresh(false);
    doc.OnCommand(33397);
    EXPECT_TRUE(e.m_pieces.empty());

    fresh(false);
    e.m_pieces[2]->at(0).sp = 7;
    doc.OnCommand(33397);
    EXPECT_EQ(boxes(7), (std::vector<std::string>{"157.00,2.00,163.00,8.00"}));
    EXPECT_EQ(boxes(4), (std::vector<std::string>{"157.00,2.00,163.00,8.00"}));
    EXPECT_EQ(boxes(1).size(), 0u);
    EXPECT_EQ(e.count_selected_plines(0), 0);

    fresh(false);
    e.m_pieces[1]->select(1);
    e.end_edit(1);
    doc.OnCommand(33399);
    // Flipped across the drawing's middle line y = 25: the rectangle stays, the small pieces
    // near y = 0 go to the top, the unselected ones as well.
    EXPECT_EQ(boxes(2), (std::vector<std::string>{"0.00,0.00,100.00,50.00"}));
    EXPECT_EQ(boxes(1), (std::vector<std::string>{"157.00,42.00,163.00,48.00", "177.00,42.00,183.00,48.00"}));
    EXPECT_EQ(boxes(4), (std::vector<std::string>{"120.00,45.00,140.00,50.00"}));
    EXPECT_EQ(e.count_selected_plines(0), 6);
    EXPECT_TRUE(e.undo_available());
}

// Add 4 circle is the one mark command that saves: its distance, when changed.
TEST_F(IndustryOffsetTest, AddFourCirclesSavesAChangedDistance) {
    Cengine& e = theEngine;
    fresh();
    answer({5});
    ASSERT_TRUE(doc.OnCommand(33208));
    EXPECT_EQ(e.m_offset_dist, 5);
    EXPECT_TRUE(saved());
    // Four SP7 circles 5 inside the corners of the drawing's extents (0, 0) to (203, 50).
    EXPECT_EQ(boxes(7), (std::vector<std::string>{"195.50,2.50,200.50,7.50", "195.50,42.50,200.50,47.50",
                                                  "2.50,2.50,7.50,7.50", "2.50,42.50,7.50,47.50"}));
    std::remove(settings_path().c_str());
    answer({5});
    doc.OnCommand(33208);
    EXPECT_FALSE(saved());
    EXPECT_EQ(boxes(7).size(), 8u);
}

// Reduce SP7 mark keeps "do with y" in its own value, which the after-open chain repeats; the
// shared only-selected switch of the start-point, sort and overcut commands stays as it was.
TEST_F(IndustryOffsetTest, ReduceMarksKeepsItsOwnBox) {
    Cengine& e = theEngine;
    fresh();
    e.m_overcut_only_sel = 0;
    e.m_reduce_marks_with_y = 0;
    answer({}, {1});
    ASSERT_TRUE(doc.OnCommand(33487));
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].checks[0], 0);
    EXPECT_EQ(op.asked[0].check_captions[0], "do with y");
    EXPECT_EQ(op.asked[0].value_captions[0], "");
    EXPECT_EQ(e.m_reduce_marks_with_y, 1);
    EXPECT_EQ(e.m_overcut_only_sel, 0);
    EXPECT_EQ(e.m_reduce_sp7_mark, 1);
    EXPECT_EQ(menu_checked(e, 33487), 1);
    EXPECT_TRUE(sink.saw("find 0 "));
    EXPECT_FALSE(saved());

    // The box opens with the stored value; the shared switch does not tick it.
    e.m_reduce_marks_with_y = 0;
    e.m_overcut_only_sel = 1;
    e.m_language = 0;
    answer({}, {}, false);
    doc.OnCommand(33487);
    EXPECT_EQ(op.asked[1].checks[0], 0);
    EXPECT_EQ(op.asked[1].check_captions[0], "y方向也删除中间的mark点");
    answer({}, {1});
    doc.OnCommand(33487);
    EXPECT_TRUE(sink.saw("总共找到 0 个多余mark点"));

    std::vector<std::string> trace;
    e.m_after_open_trace = &trace;
    doc.OnCommand(32773);
    e.m_after_open_trace = nullptr;
    EXPECT_NE(std::find(trace.begin(), trace.end(), "reduce_mark_lines(1)"), trace.end());
}

}  // namespace
