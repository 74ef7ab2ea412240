// The Industry menu's "part SP" and the Optimize menu's "do offset" with their dialogs answered
// by a scripted operator: the dialogs' texts per language and their checks, OK storing and
// applying, Cancel changing nothing, and the settings file written only when a value changed.
#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

#include "command_fixture.h"
#include "document_json.h"
#include "end_edit_tags.h"
#include "settings/pen_dialogs.h"
#include "settings_bytes.h"

namespace {

class PenDialogCommandsTest : public CommandTest<> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        g_tags.clear();
        theEngine.m_end_edit_hook = record_tag;
        theEngine.m_param_prompt = 1;
    }
    void TearDown() override {
        theEngine.m_end_edit_hook = nullptr;
        CommandTest::TearDown();
    }
    // An open line of length 10, one of length 15 and a closed square of side 4, all pen 1.
    static void lines() {
        for (double len : {10.0, 15.0}) {
            Cpiece p(make_pline({{0, len * 10, 0}, {len, len * 10, 0}}, 1));
            theEngine.add_piece(p);
        }
        add_rect(500, 0, 504, 4, 1);
        theEngine.end_edit(1);
        g_tags.clear();
    }
    static std::vector<int> pens() {
        std::vector<int> out;
        for (auto& p : theEngine.m_pieces)
            for (auto& pl : p->plines) out.push_back(pl->sp);
        return out;
    }
    // Two squares of pen 5 and one of pen 1.
    static void squares() {
        add_rect(0, 0, 100, 100, 5);
        add_rect(200, 0, 300, 100, 5);
        add_rect(400, 0, 500, 100, 1);
        g_tags.clear();
    }
};

TEST_F(PenDialogCommandsTest, DialogTextsFollowTheLanguage) {
    struct Case {
        int language;
        std::vector<std::string> measures, shapes, kinds;
        const char *enable3, *pen2, *dist3;
    };
    const Case cases[] = {
        {1,
         {"不用选尺寸", "按长度选", "按跨度选"},
         {"不用选", "选封闭的", "选不封闭的"},
         {"不偏移", "向轨迹左侧偏移", "向轨迹右侧偏移", "内缩外扩 逆时针", "内缩外扩 顺时针", "内扩外缩逆时针",
          "内扩外缩顺时针"},
         "3启用", "(2)偏移笔号SP", "(3)偏移距离/半径"},
        {2,
         {"no select", "length", "span"},
         {"no select", "closed", "opened"},
         {"no offset", "offset left", "offset right", "offset out 1", "offset out 2", "offset in 1", "offset in 2"},
         "3enable", "(2)offset sp", "(3)offset dist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        theEngine.m_language = c.language;
        op.pen_rules.push_back([](CpartspDlg&) { return 0; });
        op.pen_offsets.push_back([](CoffsetspDlg&) { return 0; });
        doc.OnPartSPBySize();
        doc.OnDoOffset();
        ASSERT_EQ(op.pen_rules_shown.size(), 1u);
        ASSERT_EQ(op.pen_offsets_shown.size(), 1u);
        const CpartspDlg& r = *op.pen_rules_shown[0];
        const CoffsetspDlg& o = *op.pen_offsets_shown[0];
        EXPECT_EQ(r.measures(), c.measures);
        EXPECT_EQ(r.shapes(), c.shapes);
        EXPECT_EQ(r.enable_caption(3), c.enable3);
        EXPECT_EQ(CpartspDlg::pens().front(), "SP0");
        EXPECT_EQ(CpartspDlg::pens().size(), 10u);
        EXPECT_EQ(o.kinds(), c.kinds);
        EXPECT_EQ(o.pen_caption(1), c.pen2);
        EXPECT_EQ(o.dist_caption(2), c.dist3);
        op.pen_rules_shown.clear();
        op.pen_offsets_shown.clear();
    }
}

// Both bounds are checked against 0..99999, NaN included; the offset dialog checks no range.
TEST_F(PenDialogCommandsTest, BoundsOutsideTheirRangeAreRefused) {
    struct Case {
        int row;
        bool upper;
        double value;
        bool refused;
    };
    const Case cases[] = {{0, false, 0, false},      {9, true, 99999, false},   {4, true, 100000, true},
                          {2, false, -0.001, true},  {7, false, std::nan(""), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        CpartspDlg d;
        (c.upper ? d.rows[c.row].max : d.rows[c.row].min) = c.value;
        int row = -1;
        bool upper = !c.upper;
        const std::string why = d.check(&row, &upper);
        EXPECT_EQ(!why.empty(), c.refused) << why;
        if (!c.refused) continue;
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(upper, c.upper);
        EXPECT_NE(why.find("介于 0 和 99999 之间"), std::string::npos) << why;  // the dialog's language is Chinese
        d.language = 2;
        EXPECT_NE(d.check(&row, &upper).find("between 0 and 99999"), std::string::npos);
    }
    CoffsetspDlg o;
    o.dists[1] = -5000;
    EXPECT_EQ(o.check(), "");
    o.dists[1] = std::nan("");
    EXPECT_NE(o.check(), "");
}

// OK stores the sixty values of rows 0 to 9, saves them and applies the rules: bounds are
// exclusive, so the line of length exactly 10 keeps its pen.
TEST_F(PenDialogCommandsTest, PenRulesOkStoresAndApplies) {
    Cengine& e = theEngine;
    lines();
    e.m_pen_rule_on[12] = 1, e.m_pen_rule_kind[12] = 0, e.m_pen_rule_closed[12] = 1, e.m_pen_rule_pen[12] = 6;
    op.pen_rules.push_back([](CpartspDlg& d) {
        for (int k = 0; k < CpartspDlg::kRows; ++k) {
            CpartspDlg::Row& r = d.rows[k];
            r.enabled = k == 0 ? 1 : 0;
            r.measure = k == 0 ? 1 : (k % 2) + 1;
            r.min = k == 0 ? 10 : k + 0.5;
            r.max = k == 0 ? 20 : 100 + k;
            r.shape = k % 3;
            r.sp = k == 0 ? 3 : 9 - k;
        }
        return 1;
    });
    doc.OnPartSPBySize();
    // Slot 12, stored from an earlier file, runs after the dialog's rows: the square gets 6.
    EXPECT_EQ(pens(), (std::vector<int>{1, 3, 6}));
    EXPECT_EQ(g_tags, std::vector<int>{350});
    // Read back from the file: every value of the ten rows, slot 12 as it was.
    for (int k = 0; k < CpartspDlg::kRows; ++k) e.m_pen_rule_pen[k] = e.m_pen_rule_kind[k] = -1;
    ASSERT_EQ(e.load_params(0), 0);
    for (int k = 1; k < CpartspDlg::kRows; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(e.m_pen_rule_on[k], 0);
        EXPECT_EQ(e.m_pen_rule_kind[k], (k % 2) + 1);
        EXPECT_EQ(e.m_pen_rule_min[k], k + 0.5);
        EXPECT_EQ(e.m_pen_rule_max[k], 100 + k);
        EXPECT_EQ(e.m_pen_rule_closed[k], k % 3);
        EXPECT_EQ(e.m_pen_rule_pen[k], 9 - k);
    }
    EXPECT_EQ(e.m_pen_rule_on[0], 1);
    EXPECT_EQ(e.m_pen_rule_kind[0], 1);
    EXPECT_EQ(e.m_pen_rule_min[0], 10.0);
    EXPECT_EQ(e.m_pen_rule_max[0], 20.0);
    EXPECT_EQ(e.m_pen_rule_closed[0], 0);
    EXPECT_EQ(e.m_pen_rule_pen[0], 3);
    EXPECT_EQ(e.m_pen_rule_pen[12], 6);
}

TEST_F(PenDialogCommandsTest, PenRulesCancelChangesNothing) {
    Cengine& e = theEngine;
    lines();
    e.m_pen_rule_on[0] = 1, e.m_pen_rule_closed[0] = 2, e.m_pen_rule_pen[0] = 4;
    const std::string doc_before = document_json(e), bytes = settings_bytes();
    op.pen_rules.push_back([](CpartspDlg& d) {
        d.rows[0].sp = 8;
        return 0;
    });
    doc.OnPartSPBySize();
    EXPECT_EQ(document_json(e), doc_before);
    EXPECT_EQ(e.m_pen_rule_pen[0], 4);
    EXPECT_TRUE(g_tags.empty());
    EXPECT_EQ(settings_bytes(), bytes);
    // Without the prompt the stored rules run at once: both open lines get pen 4.
    e.m_param_prompt = 0;
    doc.OnPartSPBySize();
    EXPECT_EQ(pens(), (std::vector<int>{4, 4, 1}));
    EXPECT_EQ(op.pen_rules_shown.size(), 1u);
    EXPECT_EQ(g_tags, std::vector<int>{350});
}

// Pens 5, 5, 5 offset pen 5 once, by the first distance: as a single pen 5 would.
TEST_F(PenDialogCommandsTest, RepeatedOffsetPensCountOnce) {
    Cengine& e = theEngine;
    squares();
    op.pen_offsets.push_back([](CoffsetspDlg& d) {
        d.kind = 3;
        d.pens[0] = d.pens[1] = d.pens[2] = 5;
        d.dists[0] = 2, d.dists[1] = 3, d.dists[2] = 4;
        return 1;
    });
    doc.OnDoOffset();
    const std::string by_dialog = document_json(e);
    EXPECT_EQ(g_tags, std::vector<int>{720});
    EXPECT_EQ(e.m_pen_offset_sp[2], 5);
    EXPECT_EQ(e.m_pen_offset_dist[2], 4.0);

    e.new_document(nullptr);
    e.m_pen_offset_done = 0;
    squares();
    e.m_pen_offset_sp[1] = e.m_pen_offset_sp[2] = 0;
    e.offset_eccentric(3);
    EXPECT_EQ(document_json(e), by_dialog);
}

// The settings file is written only when a value changed; Cancel offsets nothing.
TEST_F(PenDialogCommandsTest, OffsetSavesOnlyChangesAndCancelDoesNothing) {
    Cengine& e = theEngine;
    const std::string marker = "not rewritten";
    home_file("xparam.dat", marker);
    squares();
    e.m_pen_offset_type = 1;
    e.m_flows[0].rows = 0;
    e.m_flow_recording = 1;
    const std::string doc_before = document_json(e);
    op.pen_offsets.push_back([](CoffsetspDlg& d) {
        d.dists[0] = 9;
        return 0;
    });
    doc.OnDoOffset();
    EXPECT_EQ(document_json(e), doc_before);
    EXPECT_TRUE(g_tags.empty());
    EXPECT_EQ(e.m_flows[0].rows, 0);
    EXPECT_EQ(e.m_pen_offset_dist[0], 0.1);

    op.pen_offsets.push_back([](CoffsetspDlg&) { return 1; });
    doc.OnDoOffset();
    EXPECT_EQ(settings_bytes(), marker);
    EXPECT_NE(document_json(e), doc_before);
    EXPECT_EQ(g_tags, std::vector<int>{720});
    ASSERT_EQ(e.m_flows[0].rows, 1);
    EXPECT_EQ(e.m_flows[0].code[0], 1052);

    e.new_document(nullptr);
    e.m_pen_offset_done = 0;
    squares();
    op.pen_offsets.push_back([](CoffsetspDlg& d) {
        d.pens[1] = 7;
        return 1;
    });
    doc.OnDoOffset();
    EXPECT_NE(settings_bytes(), marker);
    e.m_pen_offset_sp[1] = 0;
    ASSERT_EQ(e.load_params(0), 0);
    EXPECT_EQ(e.m_pen_offset_sp[1], 7);
}

}  // namespace
