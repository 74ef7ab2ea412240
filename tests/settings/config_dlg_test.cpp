// The full options dialog as data and as the document runs it without a window: the table of
// controls, the typed values it refuses (each naming its field and range), the monitor folder's
// length, and what its buttons do to the engine at once: the optimize commands its boxes run,
// "no optimize", the zone-gap prompt and the head layout's send order; and OpenConfig.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "command_fixture.h"
#include "commands/config_dlg.h"
#include "settings_bytes.h"

namespace {

using Field = CconfigDlg::Field;
using Kind = CconfigDlg::Kind;

const Field& field(const char* name) {
    const Field* f = CconfigDlg::field(name);
    EXPECT_NE(f, nullptr) << name;
    return *f;
}

// Every control reaches exactly one value (buttons none), names are unique, and every list has
// its items in both languages in the same number.
TEST(ConfigTable, EveryControlReachesOneValue) {
    std::set<std::string> names;
    CconfigDlg d;
    for (const Field& f : CconfigDlg::fields()) {
        SCOPED_TRACE(f.name);
        EXPECT_TRUE(names.insert(f.name).second);
        const int reach = (f.i != nullptr) + (f.d != nullptr) + (f.s != nullptr);
        EXPECT_EQ(reach, f.kind == Kind::button ? 0 : 1);
        if (f.kind == Kind::list) {
            d.language = 0;
            const auto zh = d.items(f);
            d.language = 2;
            const auto en = d.items(f);
            EXPECT_FALSE(en.empty());
            EXPECT_EQ(zh.size(), en.size());
        }
        d.language = 2;
        EXPECT_FALSE(d.caption(f).empty());
        d.language = 0;
        EXPECT_FALSE(d.caption(f).empty());
    }
}

// Values at both ends of a range pass; one step outside, and texts that are no number, are
// refused with the field's caption and its range, in the dialog's language.
TEST(ConfigTable, RefusalsNameTheFieldAndItsRange) {
    struct Case {
        const char* name;
        const char* typed;
        bool accepted;
        const char* reason;  // part of the English reason
    };
    const Case cases[] = {
        {"work_x", "20", true, ""},
        {"work_x", "80000", true, ""},
        {"work_x", "19", false, "workrect X: Please enter an integer between 20 and 80000."},
        {"work_x", "80001", false, "workrect X: Please enter an integer between 20 and 80000."},
        {"work_x", "12.5", false, "between 20 and 80000"},
        {"near_dist", "2", true, ""},
        {"near_dist", "2.01", false, "near dist: Please enter a number between 0.01 and 2."},
        {"near_dist", "abc", false, "near dist: Please enter a number between 0.01 and 2."},
        {"near_dist", "nan", false, "near dist: Please enter a number between"},
        {"near_dist", "", false, "near dist: Please enter a number between"},
        {"page_length", "abc", false, "dist: Please enter a number."},
        {"page_length", "nan", false, "dist: Please enter a number."},
        {"page_length", "inf", false, "dist: Please enter a number."},
        {"page_length", "", false, "dist: Please enter a number."},
        {"page_length", "-12.75", true, ""},
        {"no_send_sp", "x1", false, "no send sp: Please enter an integer."},
        {"oblique", "-0.1", true, ""},
        {"oblique", "0.11", false, "oblique: Please enter a number between -0.1 and 0.1."},
        {"machine_ip3", "1", false, "between 2 and 253"},
        {"merge_angle", "182", false, "merge angle: Please enter a number between 0 and 181."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " '" + c.typed + "'");
        CconfigDlg d;
        d.language = 2;
        const CconfigDlg before = d;
        const std::string why = d.set_text(field(c.name), c.typed);
        if (c.accepted) {
            EXPECT_EQ(why, "");
            EXPECT_EQ(d.text(field(c.name)), c.typed);
            continue;
        }
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
        EXPECT_EQ(d.text(field(c.name)), before.text(field(c.name)));
    }
    CconfigDlg zh;
    zh.language = 0;
    EXPECT_EQ(zh.set_text(field("work_x"), "19"), "工作区 workrect X: 请输入一个介于 20 和 80000 之间的整数。");
    // A stored value outside its range is refused at OK as well.
    zh.v.m_near_dist = 3;
    const Field* bad = nullptr;
    EXPECT_NE(zh.check(&bad).find("near dist"), std::string::npos);
    EXPECT_EQ(bad, &field("near_dist"));
}

// The folder edit takes what the engine's copy holds: 998 characters, counted as the file
// counts them (UTF-16 units), so the dialog, the engine and the file agree.
TEST(ConfigTable, MonitorFolderHoldsAtMost998Characters) {
    CconfigDlg d;
    d.language = 2;
    const Field& f = field("monitor_dir");
    EXPECT_EQ(d.set_text(f, std::string(998, 'a')), "");
    EXPECT_EQ(d.v.m_monitor_path.size(), 998u);
    for (const std::string& too_long : {std::string(999, 'b'), std::string(1000, 'b')}) {
        const std::string why = d.set_text(f, too_long);
        EXPECT_NE(why.find("monitor dir"), std::string::npos);
        EXPECT_EQ(d.v.m_monitor_path, std::string(998, 'a'));
    }
    std::string wide;
    for (int k = 0; k < 998; ++k) wide += "目";
    EXPECT_EQ(d.set_text(f, wide), "");
    EXPECT_NE(d.set_text(f, wide + "录"), "");
}

class ConfigDriver : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest<>::SetUp();
        Cengine& e = theEngine;
        e.new_document(nullptr);
        e.m_language = 2;
        e.m_param_prompt = 1;
    }
    // Opens the dialog through Optimize > config; the script's answer runs inside it.
    void open(std::function<int(CconfigDlg&)> answer) {
        op.configs.push_back(std::move(answer));
        doc.OnCommand(32815);
    }
};

// "no optimize": every automatic step off and the five step lists at their first item in the
// dialog; at once in the engine the unstored steps and the four text switches; the other
// values stay. Cancel afterwards keeps what the engine was told at once.
TEST_F(ConfigDriver, NoOptimizeClearsTheStepsAndTheEngineSwitches) {
    Cengine& e = theEngine;
    int* const engine_switches[] = {&e.m_del_z_shape,        &e.m_del_sharp_corner, &e.m_part_tail_i_notch,
                                    &e.m_same_circle_to_sp7, &e.m_cross_to_circle,  &e.m_reduce_sp7_mark,
                                    &e.m_select_nc_hole,     &e.m_select_nc_text,   &e.m_text_behind,
                                    &e.m_text_behind_corner, &e.m_text_center,      &e.m_text_piece_size,
                                    &e.m_sharp_groove,       &e.m_after_open_curve_points};
    for (int* s : engine_switches) *s = 1;
    e.m_auto_optimize = 1;
    e.m_auto_send = e.m_del_monitor = e.m_auto_form_arc = e.m_auto_del_repeat = 1;
    e.m_sort_prior = 3, e.m_auto_rotate = 2, e.m_industry_process = 4, e.m_pen_offset_type = 5;
    e.m_auto_del_overlap = 2;
    e.m_inner_sort_kind = 4;
    CconfigDlg seen;
    open([&](CconfigDlg& d) {
        d.act(d, CconfigDlg::kNoOptimize);
        seen = d;
        return 0;
    });
    for (const Field& f : CconfigDlg::fields())
        if (f.step) {
            EXPECT_EQ(*f.i(seen), 0) << f.name;
        }
    EXPECT_EQ(seen.v.m_auto_send, 0);
    EXPECT_EQ(seen.v.m_del_monitor, 0);
    EXPECT_EQ(seen.v.m_sort_prior, 0);
    EXPECT_EQ(seen.v.m_pen_offset_type, 0);
    EXPECT_EQ(seen.v.m_auto_optimize, 1);    // not an automatic step
    EXPECT_EQ(seen.v.m_inner_sort_kind, 4);  // a list beside a step, not one of the five
    for (int* s : engine_switches) EXPECT_EQ(*s, 0);
    // Cancel: the stored steps stay as they were.
    EXPECT_EQ(e.m_auto_form_arc, 1);
    EXPECT_EQ(e.m_sort_prior, 3);
}

// Head layout 1 moves the send order from piece order to pen order, layout 0 back to piece
// order; other layouts leave it.
TEST_F(ConfigDriver, HeadLayoutMovesTheSendOrder) {
    struct Case {
        int order, beams, expected;
    };
    const Case cases[] = {{0, 1, 1}, {3, 1, 3}, {3, 0, 0}, {0, 0, 0}, {0, 2, 0}, {4, 3, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beams);
        theEngine.m_inner_number_mode = c.order;
        int order = -1;
        open([&](CconfigDlg& d) {
            d.v.m_beams = c.beams;
            d.act(d, CconfigDlg::kBeamsChosen);
            order = d.v.m_inner_number_mode;
            return 0;
        });
        EXPECT_EQ(order, c.expected);
    }
}

// A zone sort chosen asks for the zone gap when prompts are on; a different value is stored as
// its absolute value and saved at once; the same value, Cancel, or a plain sort save nothing.
TEST_F(ConfigDriver, ZoneSortAsksForTheZoneGap) {
    Cengine& e = theEngine;
    struct Case {
        int sort, prompt;
        bool answer;
        double typed, expected;
        bool saved;
    };
    const Case cases[] = {
        {7, 1, true, -55, 55, true}, {9, 1, true, 40, 40, false}, {6, 1, false, 12, 40, false},
        {5, 1, true, 12, 40, false}, {8, 0, true, 12, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        e.m_zone_gap = 40;
        std::remove((e.m_exe_dir + "xparam.dat").c_str());
        e.m_param_prompt = c.prompt;
        op.asked.clear();
        op.prompts.push_back([&c](vorn::ParamDialog& p) {
            p.values[0] = c.typed;
            return c.answer ? 1 : 0;
        });
        double shown = 0;
        open([&](CconfigDlg& d) {
            d.v.m_sort_prior = c.sort;
            d.act(d, CconfigDlg::kSortChosen);
            shown = d.v.m_zone_gap;
            return 0;
        });
        const bool asked = c.sort >= 6 && c.prompt;
        ASSERT_EQ(op.asked.size(), asked ? 1u : 0u);
        if (asked) {
            EXPECT_EQ(op.asked[0].value_captions[0], "zone gap");
            EXPECT_EQ(op.asked[0].values[0], 40);
        }
        op.prompts.clear();
        EXPECT_EQ(e.m_zone_gap, c.expected);
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(!settings_bytes().empty(), c.saved);
    }
    e.m_language = 0;
    e.m_param_prompt = 1;
    op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
    open([](CconfigDlg& d) {
        d.v.m_sort_prior = 6;
        d.act(d, CconfigDlg::kSortChosen);
        return 0;
    });
    ASSERT_FALSE(op.asked.empty());
    EXPECT_EQ(op.asked.back().value_captions[0], "分区域(分块)排序的错位距离");
}

// The special-mode help lists every number in either language, the English naming what the
// Chinese names.
TEST_F(ConfigDriver, SpecialModeHelpInBothLanguages) {
    std::string help[2];
    for (int i : {0, 1}) {
        theEngine.m_language = i == 0 ? 0 : 2;
        sink.shown.clear();
        open([](CconfigDlg& d) {
            d.act(d, CconfigDlg::kCustomHelp);
            return 0;
        });
        ASSERT_EQ(sink.shown.size(), 1u);
        help[i] = sink.shown[0].text;
    }
    EXPECT_TRUE(vorn_test::has_chinese(help[0])) << help[0];
    EXPECT_FALSE(vorn_test::has_chinese(help[1])) << help[1];
    EXPECT_EQ(vorn_test::latin_words_missing(help[0], help[1]), std::vector<std::string>{}) << help[1];
    EXPECT_EQ(std::count(help[0].begin(), help[0].end(), '\n'), std::count(help[1].begin(), help[1].end(), '\n'));
}

// Ticking a box with a command runs the command on the drawing at once (its own prompt first)
// and shows the values it settled on; unticking runs nothing.
TEST_F(ConfigDriver, CheckBoxActionsRunTheirCommands) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 60);
    struct Case {
        const char* name;
        CconfigDlg::Action action;
        int* (*box)(CconfigDlg&);
        int kind;  // overcut kind
    };
    auto del_mid = +[](CconfigDlg& d) { return &d.v.m_smooth_del_mid; };
    auto forward = +[](CconfigDlg& d) { return &d.v.m_auto_forward_cut; };
    auto overcut = +[](CconfigDlg& d) { return &d.v.m_auto_do_overcut; };
    auto z = +[](CconfigDlg& d) { return &d.del_z_shape; };
    auto sharp = +[](CconfigDlg& d) { return &d.del_sharp; };
    const Case cases[] = {
        {"del line mid", CconfigDlg::kDelLineMid, del_mid, 0},
        {"forward cut", CconfigDlg::kForwardCut, forward, 0},
        {"straight", CconfigDlg::kOvercut, overcut, 0},
        {"reverse 1", CconfigDlg::kOvercut, overcut, 1},
        {"reverse 2", CconfigDlg::kOvercut, overcut, 2},
        {"shorten 2", CconfigDlg::kOvercut, overcut, 3},
        {"shorten 1", CconfigDlg::kOvercut, overcut, 4},
        {"del Z", CconfigDlg::kDelZShape, z, 0},
        {"del sharp", CconfigDlg::kDelSharp, sharp, 0},
    };
    std::vector<std::string> first_captions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int on : {0, 1}) {
            op.asked.clear();
            // The command's own prompt: its first value changed to show it came back.
            op.prompts.push_back([](vorn::ParamDialog& p) {
                if (!p.values.empty()) p.values[0] = std::fabs(p.values[0]) == 0.07 ? 0.08 : 0.07;
                return 1;
            });
            CconfigDlg after;
            open([&](CconfigDlg& d) {
                *c.box(d) = on;
                d.v.m_auto_overcut_mode = c.kind;
                d.act(d, c.action);
                after = d;
                return 0;
            });
            op.prompts.clear();
            if (!on) {
                EXPECT_TRUE(op.asked.empty());
                continue;
            }
            ASSERT_EQ(op.asked.size(), 1u);
            first_captions.push_back(op.asked[0].value_captions.at(0));
            // The values the command settled on are what the dialog shows now.
            EXPECT_EQ(after.v.m_chord_tol, e.m_chord_tol);
            EXPECT_EQ(after.v.m_overcut_dist, e.m_overcut_dist);
            EXPECT_EQ(after.v.m_up_angle, e.m_up_angle);
            EXPECT_EQ(after.v.m_overcut_angle, e.m_overcut_angle);
        }
    }
    EXPECT_EQ(first_captions[0], "del point error");
    // Kinds 1 and 4 run the same command, as do 2 and 3; straight is another.
    EXPECT_EQ(first_captions[3], first_captions[6]);
    EXPECT_EQ(first_captions[4], first_captions[5]);
}

// ">>" edits the engine's pen order at once through the SP order dialog.
TEST_F(ConfigDriver, PenOrderButtonWritesTheOrderAtOnce) {
    Cengine& e = theEngine;
    for (int k = 0; k < 20; ++k) e.m_sp_order[k] = k + 1;
    op.sp_orders.push_back([](vorn::SpOrderDialog& s) {
        s.selected = 2;
        s.top();
        return 1;
    });
    open([](CconfigDlg& d) {
        d.act(d, CconfigDlg::kSpOrder);
        return 0;
    });
    ASSERT_EQ(op.sp_orders_shown.size(), 1u);
    EXPECT_EQ(op.sp_orders_shown[0].order.size(), 11u);
    EXPECT_EQ(e.m_sp_order[0], 3);
    EXPECT_EQ(e.m_sp_order[1], 1);
}

// The panels' Config button with the industry chosen (panel_start_tab): the industry selection
// first when it may open by itself, then the quick dialog for choice 1 and the full one for any
// other; the keys go back to the view.
TEST_F(ConfigDriver, OpenConfigAsksTheIndustryFirstWhenAsked) {
    Cengine& e = theEngine;
    struct Case {
        int no_auto, choice;
        size_t industries, fulls, quicks;
    };
    const Case cases[] = {{1, 0, 0, 1, 0}, {0, 0, 1, 1, 0}, {1, 2, 0, 1, 0}, {1, 1, 0, 0, 1}, {0, 1, 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        e.m_industry_no_auto_show = c.no_auto;
        e.m_panel_start_tab = c.choice;
        op.industries_shown.clear();
        op.configs_shown.clear();
        op.quick_configs_shown.clear();
        const int focus = op.focus;
        EXPECT_EQ(doc.OpenConfig(e.m_panel_start_tab), 0);
        EXPECT_EQ(op.industries_shown.size(), c.industries);
        EXPECT_EQ(op.configs_shown.size(), c.fulls);
        EXPECT_EQ(op.quick_configs_shown.size(), c.quicks);
        EXPECT_GT(op.focus, focus);
    }
}

}  // namespace
