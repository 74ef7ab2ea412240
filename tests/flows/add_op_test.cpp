// The add-operation dialog's members without its window: category captions, the values it
// shows for the set-parameter codes, typed values, and what one more row may be.
#include "commands/add_op.h"

#include "flow_fixture.h"

namespace {

class AddOpTest : public FlowTest {};

TEST_F(AddOpTest, CategoryCaptionsByLanguage) {
    struct Case {
        int category, language;
        const char* caption;
    };
    const Case cases[] = {
        {0, 2, "1: optimize"},         {0, 1, "1: 优化整版图形(不用先选中线条)"},
        {4, 3, "5: execute sub flow"}, {4, 0, "5: 执行子流程"},
        {6, 2, "7: status"},           {6, 1, "7: 操作模式"},
        {-1, 2, ""},                   {7, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vorn::op_category_caption(c.category, c.language), c.caption) << c.category << "/" << c.language;
}

// The value shown for a code is the setting the engine executor writes for it: storing a row
// and reading it back shows the stored value.
TEST_F(AddOpTest, ParameterCodesShowTheSettingTheyStore) {
    Cengine& e = theEngine;
    struct Case {
        int code;
        double stored;
        const char* shown;
    };
    const Case cases[] = {
        {4001, 0.125, "0.125"}, {4003, -2.5, "-2.5"}, {4026, 3.9, "3"},
        {4028, 1, "1"},         {4029, -7, "-7"},     {4051, 1e-7, "1e-07"},
    };
    for (const Case& c : cases) {
        e.m_flows[0].rows = 0;
        e.flow_add(c.code, c.stored);
        e.run_flow(0, 1, 0);
        EXPECT_EQ(vorn::param_setting_text(e, c.code), c.shown) << c.code;
    }
    for (int code : {4000, 4052, 1001, 5001}) EXPECT_EQ(vorn::param_setting_text(e, code), "") << code;
}

TEST_F(AddOpTest, TypedValuesReadAsTheirLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {{"2.5", 2.5}, {"abc", 0.0}, {"", 0.0}, {"-3x", -3.0}, {"1e999", 0.0}, {"nan", 0.0}};
    for (const Case& c : cases) EXPECT_EQ(vorn::typed_param(c.text), c.value) << c.text;

    Caddop d;
    d.m_category = 3;
    d.m_param = "abc";
    EXPECT_EQ(d.code(), 4001);
    EXPECT_EQ(d.value(), 0.0);
    d.m_category = 0;
    d.m_param = "5";
    EXPECT_EQ(d.value(), 0.0);  // only set-parameter codes carry a value
}

// A flow file from elsewhere may hold a set-parameter code the catalogue lacks: the dialog
// opens on it with no choice in the list, and neither appends nor replaces with it.
TEST_F(AddOpTest, ACodeOutsideTheCatalogueIsNeitherAddedNorReplaced) {
    Cengine& e = theEngine;
    e.flow_add(4060, 1.0);
    Caddop d;
    d.m_start_row = 0;
    d.OnInitDialog();
    EXPECT_EQ(d.m_category, 3);
    EXPECT_EQ(d.m_entry, 59);
    EXPECT_EQ(d.m_ops.size(), 51u);
    EXPECT_EQ(d.m_param, "");
    EXPECT_EQ(d.check(), "operate:4060");
    EXPECT_EQ(d.OnAdd(nullptr), 1);
    EXPECT_EQ(d.OnReplace(nullptr), 1);
    EXPECT_EQ(e.m_flows[0].rows, 1);
    EXPECT_TRUE(m_sink.saw("operate:4060"));

    d.m_entry = 2;
    EXPECT_EQ(d.check(), "");
    e.m_flows[0].rows = kFlowRows;
    EXPECT_EQ(d.check(), "out of range 150 rows");
    e.m_language = 1;
    EXPECT_EQ(d.check(), "最多只能添加150行");
}

}  // namespace
