/*
 * Checks the operation catalogue through the engine's op_name, the list built by
 * fill_operation_list, and the table lookups find_op and op_category_size. Codes follow one scheme
 * throughout: category k starts at 1000 * k + 1001 and runs on without gaps. The fixture tests
 * write the language and sub flow names into theEngine before reading a name, so each must set
 * what it depends on first. The list test derives most expected texts from op_name, and the last
 * test compares op_name with a separate data file, so an error common to list and names still
 * shows.
 */
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "flows/op_catalogue.h"

namespace {

// Returns the list by value, so a failed fill is recorded as a test failure and the caller still
// gets whatever the list holds.
std::vector<vorn::op_list_entry> list_of(int category, int language) {
    std::vector<vorn::op_list_entry> list;
    // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value and do
    // not compile in a function that returns a vector.
    EXPECT_EQ(vorn::fill_operation_list(list, category, language), 0);
    return list;
}

}  // namespace

// Runs every row in all four languages, so each row makes four checks. The rows mix known codes,
// codes just past a category's end such as 4052 and 5010, and a negative one.
TEST_F(FlowTest, OpNameFollowsLanguageSetting) {
    struct Case {
        int code;
        // 0 asks for the display name, 1 for the hint text, which is expected to be empty in
        // English in every row here.
        int hint;
        const char* sub_flow_name;  // name of sub flow 3
        const char* en;             // languages 2 and 3
        const char* zh;             // languages 0 and 1
    } cases[] = {
        {1001, 0, "", "close to axis", "贴近坐标轴"},
        {1023, 0, "", "change start_sharp", "改下刀点_最尖点"},
        {3077, 0, "", "change start_sharp", "选中的改变下刀点_最尖点"},
        {3081, 0, "", "break at vertex", "选中的节点处全部打断"},
        {7004, 0, "", "to status_move Y", "切换到操作模式_Y方向拖动模式"},
        {4003, 0, "", "set param_overcut dist", "设参数_过切长度/补偿长度"},
        {4003, 1, "", "", "(补偿时需要修正的长度)"},
        {4051, 1, "", "", "拟合成好多段圆弧相接"},
        {4002, 1, "", "", ""},
        {1001, 1, "", "", ""},
        {4000, 1, "", "", "错误操作编号:4000"},
        {4052, 1, "", "", "错误操作编号:4052"},
        {4052, 0, "", "operate:4052", "错误操作编号:4052"},
        {8001, 0, "", "operate:8001", "错误操作编号:8001"},
        {8001, 1, "", "", ""},
        {1099, 0, "", "operate:1099", "错误操作编号:1099"},
        {-5, 0, "", "operate:-5", "错误操作编号:-5"},
        {5003, 0, "", "sub flow 3: ", "子流程 3: "},
        {5003, 0, "edge 2", "sub flow 3: edge 2", "子流程 3: edge 2"},
        {5003, 1, "edge 2", "", ""},
        {5001, 0, "edge 2", "sub flow 1: ", "子流程 1: "},  // only sub flow 3 is named
        {5010, 0, "", "operate:5010", "错误操作编号:5010"},
    };
    for (const Case& c : cases) {
        // Set for every row, even to the empty string: theEngine outlives the row, and "edge 2"
        // would otherwise carry over into the next ones.
        theEngine.set_flow_name(3, c.sub_flow_name);
        for (int language = 0; language <= 3; ++language) {
            SCOPED_TRACE(testing::Message() << c.code << " hint " << c.hint << " language " << language);
            theEngine.m_language = language;
            EXPECT_EQ(theEngine.op_name(c.code, c.hint), language > 1 ? c.en : c.zh);
        }
    }
}

// Builds the expected text of each entry in steps, where later steps override earlier ones:
// display name, appended hint, sub flow wording, then the exceptions.
TEST_F(FlowTest, CategoryListsEveryCodeInOrderWithItsOwnTexts) {
    // Entries whose list text is not what the general steps give. For example, op_name calls 4003
    // "设参数_过切长度/补偿长度", but the list drops the part after the slash and adds the hint.
    struct Exception {
        int code;
        const char* en;  // nullptr: the English display name
        const char* zh;  // nullptr: the Chinese display name
    } exceptions[] = {
        {1012, "sorting_left prior(max x)", nullptr},
        {1013, "sorting_near prior(start)", nullptr},
        {1022, "change start_long mid(except corner)", nullptr},
        {1052, "offset SP", nullptr},
        {1036, nullptr, "剪口处理_分体V变连体V"},
        {1046, nullptr, "平滑_删除Z形状节点"},
        {1047, nullptr, "平滑_删除小尖角"},
        {1049, nullptr, "过切处理_拐角处超样片外割"},
        {1065, nullptr, "样片内排序_最小值左边的优先兼顾近的"},
        {1074, nullptr, "样片内排序_最小值下边的优先兼顾近的"},
        {4003, nullptr, "设参数_过切长度(补偿时需要修正的长度)"},
        {4004, nullptr, "设参数_覆盖/重叠距离(间距比这小就算覆盖)"},
        {4007, nullptr, "设参数_铣刀半径(内缩外扩的距离)"},
        {4012, nullptr, "设参数_最小剪口角度(内角比这小的剪口不识别)"},
        {4028, nullptr, "设参数_找分体剪口时不找外框(=1表示不考虑外框)"},
        {4042, nullptr, "设参数_连接最大角度(外角比这大就不连接缺口)"},
        {5001, "execute sub flow 1", "执行子流程 1"},
        {5009, "execute sub flow 9", "执行子流程 9"},
    };
    // Chinese entries that append the hint; each is checked against the hint op_name gives.
    const std::set<int> with_hint = {4004, 4005, 4006, 4008, 4009, 4010, 4011, 4013, 4014, 4015,
                                     4017, 4018, 4019, 4020, 4021, 4022, 4023, 4024, 4025, 4028,
                                     4039, 4040, 4041, 4042};
    // Entries per category, in category order; they add up to 298, the total the reference list
    // test also expects.
    const int sizes[vorn::kOpCategories] = {98, 47, 81, 51, 9, 8, 4};
    for (int k = 1; k <= 9; ++k) theEngine.set_flow_name(k, "named");  // the list never shows it
    for (int language : {0, 1, 2, 3}) {
        // The language goes in twice: op_name follows m_language, while fill_operation_list takes
        // it as an argument. Both must agree or the comparison mixes languages.
        theEngine.m_language = language;
        const bool english = language >= 2;
        for (int category = 0; category < vorn::kOpCategories; ++category) {
            SCOPED_TRACE(testing::Message() << "category " << category << " language " << language);
            const std::vector<vorn::op_list_entry> list = list_of(category, language);
            // Fatal, so a wrong size ends the test here instead of adding a mismatch for each
            // shifted entry.
            ASSERT_EQ(static_cast<int>(list.size()), sizes[category]);
            for (size_t i = 0; i < list.size(); ++i) {
                // The position fixes the code: category 3, index 3 gives 3000 + 1001 + 3 = 4004.
                const int code = 1000 * category + 1001 + static_cast<int>(i);
                SCOPED_TRACE(code);
                EXPECT_EQ(list[i].code, code);
                std::string text = theEngine.op_name(code, 0);
                // Hints are appended in Chinese only; English entries keep the bare display name.
                if (!english && with_hint.count(code)) text += theEngine.op_name(code, 1);
                // Replaces the op_name text, which for 5003 would be "sub flow 3: named"; the list
                // shows the number 5003 - 5000 = 3 instead.
                if (code / 1000 == 5)
                    text = (english ? "execute sub flow " : "执行子流程 ") + std::to_string(code - 5000);
                // Must come last: 4004, 4028 and 4042 are also in with_hint, and their full text
                // here replaces the joined one. A nullptr leaves the computed text for that
                // language.
                for (const Exception& e : exceptions)
                    if (e.code == code && (english ? e.en : e.zh)) text = english ? e.en : e.zh;
                EXPECT_EQ(list[i].text, std::to_string(code) + ":" + text);
            }
        }
    }
    // Entries whose own text is in one language only keep the display name in the other.
    EXPECT_EQ(list_of(0, 0)[11].text, "1012:样片排序_先运行左边的(用右边点判断)");
    // 4001 is not in with_hint, so its bracketed part belongs to the display name itself.
    EXPECT_EQ(list_of(3, 0)[0].text, "4001:设参数_临近距离(两个点小于距离才删除)");
    EXPECT_EQ(list_of(3, 0)[1].text, "4002:设参数_删点误差/精度");
    EXPECT_EQ(list_of(4, 0)[2].text, "5003:执行子流程 3");
    EXPECT_EQ(list_of(4, 2)[2].text, "5003:execute sub flow 3");
    EXPECT_EQ(list_of(0, 2)[35].text, "1036:notch_isolate V to V");
    EXPECT_EQ(list_of(3, 2)[3].text, "4004:set param_overlap dist");
    EXPECT_EQ(list_of(6, 2).back().text, "7004:to status_move Y");
}

// A category outside 0 to 6 still returns 0, so the return value does not tell a caller that
// nothing was filled.
TEST_F(FlowTest, CategoryOutsideRangeLeavesList) {
    for (int category : {7, -1, 1000}) {
        SCOPED_TRACE(category);
        std::vector<vorn::op_list_entry> list;
        // Filled with the four entries of category 6 first, so that an untouched list can be told
        // from a cleared one.
        ASSERT_EQ(vorn::fill_operation_list(list, 6, 2), 0);
        EXPECT_EQ(vorn::fill_operation_list(list, category, 2), 0);
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list.front().text, "7001:to status_select");
        EXPECT_EQ(list.back().text, "7004:to status_move Y");
    }
    // A valid category replaces what the list held.
    std::vector<vorn::op_list_entry> list = list_of(6, 2);
    // Going from 4 entries to 8 shows replacement; appending would give 12.
    ASSERT_EQ(vorn::fill_operation_list(list, 5, 0), 0);
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list.front().text, "6001:画图_矩形(长方形)");
}

// Properties that a slip in the table would break: no gaps, hints only where values are set,
// distinct Chinese names, and the selected-only twins named as their whole-drawing codes.
TEST(OpCatalogue, TableIsWholeAndTwinsAgree) {
    // Declared outside the category loop, so a Chinese name repeated in another category fails
    // too.
    std::set<std::string> chinese;
    for (int category = 0; category < vorn::kOpCategories; ++category) {
        const int first = 1000 * category + 1001;
        const int size = vorn::op_category_size(category);
        // With the check after it, this pins both ends of the range: for category 1, codes 2000
        // and 2048 must be unknown.
        EXPECT_EQ(vorn::find_op(first - 1), nullptr) << category;
        EXPECT_EQ(vorn::find_op(first + size), nullptr) << category;
        for (int code = first; code < first + size; ++code) {
            const vorn::op_info* op = vorn::find_op(code);
            // Sub flow calls count in op_category_size but have no table entry, so 5001 to 5009
            // must give nullptr and skip the checks that dereference op.
            if (category == 4) {
                EXPECT_EQ(op, nullptr) << code;
                continue;
            }
            ASSERT_NE(op, nullptr) << code;
            EXPECT_EQ(op->code, code);
            EXPECT_STRNE(op->en, "") << code;
            // insert reports false in second when the name is already in the set, which makes this
            // the duplicate check.
            EXPECT_TRUE(chinese.insert(op->zh).second) << code << " " << op->zh;
            // Only category 3, the 4001 to 4051 range, may carry hints.
            if (category != 3) {
                EXPECT_STREQ(op->hint, "") << code;
            }
        }
    }
    EXPECT_EQ(vorn::op_category_size(7), 0);
    struct Twin {
        int whole;
        int selected;
    } twins[] = {{1051, 3012}, {1077, 3065}, {1024, 3066}, {1078, 3067}, {1079, 3068},
                 {1080, 3069}, {1081, 3070}, {1082, 3071}, {1083, 3072}, {1021, 3073},
                 {1084, 3074}, {1085, 3075}, {1022, 3076}, {1023, 3077}, {1086, 3078},
                 {1098, 3081}};
    std::vector<Twin> all(std::begin(twins), std::end(twins));
    // Adds the run with a constant offset, 1063 with 3051 up to 1076 with 3064, giving 30 pairs
    // with the 16 above.
    for (int i = 0; i < 14; ++i) all.push_back({1063 + i, 3051 + i});
    for (const Twin& t : all) {
        SCOPED_TRACE(t.selected);
        const vorn::op_info* whole = vorn::find_op(t.whole);
        const vorn::op_info* selected = vorn::find_op(t.selected);
        // Fatal because both pointers are dereferenced below.
        ASSERT_TRUE(whole && selected);
        // 3073 and 3076 carry English names of their own.
        if (t.selected == 3073 || t.selected == 3076) {
            EXPECT_STRNE(selected->en, whole->en);
        } else {
            EXPECT_STREQ(selected->en, whole->en);
        }
        // rfind with position 0 can match only at the very start, so this tests for a prefix; a
        // name without it gives npos.
        EXPECT_EQ(std::string(selected->zh).rfind("选中的", 0), 0u) << selected->zh;
    }
}

// The names and hints of every fixed code against the operators' reference list, kept apart
// from the program's table (tests/data/flows/op_names.tsv), through op_name in both languages.
TEST_F(FlowTest, EveryNameAndHintMatchesReferenceList) {
    std::string bytes = file_bytes(std::string(VORN_TEST_DATA) + "/flows/op_names.tsv");
    std::istringstream in(bytes);
    std::set<int> seen;
    std::string line;
    while (std::getline(in, line)) {
        // Blank lines and lines starting with # carry no row, and the number parsing below would
        // throw on them.
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::istringstream cols(line);
        for (std::string col; std::getline(cols, col, '\t');) f.push_back(col);
        // getline yields no final empty column, so a row ending after the tab before an empty hint
        // has three fields. Padding to four keeps f[3] valid and makes the expected hint empty.
        f.resize(4);
        const int code = std::stoi(f[0]);
        SCOPED_TRACE(code);
        // A set, so a code listed twice counts once and cannot hide a missing one in the total of
        // 289 expected below.
        seen.insert(code);
        theEngine.m_language = 2;
        EXPECT_EQ(theEngine.op_name(code, 0), f[1]);
        theEngine.m_language = 0;
        EXPECT_EQ(theEngine.op_name(code, 0), f[2]);
        EXPECT_EQ(theEngine.op_name(code, 1), f[3]);
    }
    // With the nine sub-flow calls that take their tables' names, the catalogue's 298 codes.
    EXPECT_EQ(seen.size() + 9, 298u);
    // The total alone could be met by a wrong code standing in for a missing one, so each code
    // outside category 4 is also looked up.
    for (int category = 0; category < vorn::kOpCategories; ++category)
        for (int i = 0, first = 1000 * category + 1001; i < vorn::op_category_size(category); ++i)
            if (category != 4) {
                EXPECT_TRUE(seen.count(first + i)) << first + i;
            }
}
