/*
 * Checks how the engine edits flow tables: adding, deleting and reordering rows of table 0, and
 * copying that table to and from the sub flows. The tests put rows straight into the shared
 * engine's tables, call a method by row index and compare the rows left. Adding also writes the
 * table file and its backup, which must equal the bytes computed from the tables in memory. An
 * index out of range changes nothing, except that deleting beyond the last row removes the last.
 */
#include "flow_fixture.h"
#include "flows/flow_table.h"

namespace {

// Rows A to E, each column different, so a row that moves without one of its columns shows.
const FlowRow A{1001, 1, 11, 0.5}, B{2002, 0, 22, 1.5}, C{4003, 1, 33, 2.5}, D{3004, 0, 44, 3.5},
    E{5005, 1, 55, 4.5};

}  // namespace

TEST_F(FlowTest, AddStoresRowAndSavesBothFiles) {
    struct Case {
        int code;
        double param;
        int result;
        FlowRow row;  // the row appended; unused when refused
    } cases[] = {
        {4001, 0.25, 0, {4001, 1, 0, 0.25}},
        {4999, -3.0, 0, {4999, 1, 0, -3.0}},
        {1003, 0.25, 0, {1003, 1, 0, 0.0}},  // only set-parameter codes keep the value
        {5001, 7.0, 0, {5001, 1, 0, 0.0}},
        {1000, 1.0, 0, {1000, 1, 0, 0.0}},
        {999, 1.0, 1, {}},
        {-4001, 1.0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        theEngine.m_flows[0] = flow_table{};
        theEngine.m_flows[0].reserved[0] = 9;  // appending overwrites what the slot held
        // Files from the previous case must go, or the check that a refused code saves nothing
        // would find them.
        std::remove(dat().c_str());
        std::remove(bak().c_str());
        EXPECT_EQ(theEngine.flow_add(c.code, c.param), c.result);
        if (c.result == 0) {
            EXPECT_EQ(rows_of(theEngine.m_flows[0]), std::vector<FlowRow>{c.row});
            EXPECT_EQ(file_bytes(dat()), vorn::flow_file_bytes(theEngine.m_flows));
            EXPECT_EQ(file_bytes(bak()), vorn::flow_file_bytes(theEngine.m_flows));
        } else {
            EXPECT_EQ(theEngine.m_flows[0].rows, 0);
            EXPECT_FALSE(vorn::file_exists(dat()));
        }
    }
    EXPECT_TRUE(m_sink.shown.empty());
}

TEST_F(FlowTest, AddTakesNegativeCountAsEmpty) {
    // A count below zero is taken as no rows, so the new row goes to slot 0 and the count becomes
    // 1.
    theEngine.m_flows[0].rows = -4;
    EXPECT_EQ(theEngine.flow_add(1097, 0.0), 0);
    EXPECT_EQ(rows_of(theEngine.m_flows[0]), std::vector<FlowRow>{FlowRow(1097, 1, 0, 0.0)});
}

// 150 rows is the limit: the 151st is refused with a message, and nothing is saved.
TEST_F(FlowTest, AddStopsAt150Rows) {
    // Codes 1001 to 1150 make every row different, so the later comparison would show a row moved
    // or overwritten.
    for (int i = 0; i < kFlowRows; ++i) ASSERT_EQ(theEngine.flow_add(1001 + i, 0.0), 0) << i;
    EXPECT_TRUE(m_sink.shown.empty());
    // Each accepted add saved the tables, so the file now holds all 150 rows and must stay byte
    // for byte the same after the refusal.
    std::string saved = file_bytes(dat());
    std::vector<FlowRow> before = rows_of(theEngine.m_flows[0]);

    EXPECT_EQ(theEngine.flow_add(4001, 1.0), 1);
    EXPECT_EQ(theEngine.m_flows[0].rows, 150);
    EXPECT_EQ(rows_of(theEngine.m_flows[0]), before);
    ASSERT_EQ(m_sink.shown.size(), 1u);
    EXPECT_EQ(m_sink.shown[0].text, "out of range 150 rows");
    EXPECT_EQ(file_bytes(dat()), saved);

    theEngine.m_language = 0;
    EXPECT_EQ(theEngine.flow_add(1001, 0.0), 1);
    EXPECT_TRUE(m_sink.saw("最多只能添加150行"));
}

// Row 7 of three is taken as the last row, index 2, so A and B remain, while -1 removes nothing;
// each call returns 0.
TEST_F(FlowTest, DeleteRow) {
    struct Case {
        const char* name;
        std::vector<FlowRow> rows;
        int row;
        std::vector<FlowRow> want;
    } cases[] = {
        {"first", {A, B, C}, 0, {B, C}},
        {"middle", {A, B, C}, 1, {A, C}},
        {"last", {A, B, C}, 2, {A, B}},
        {"beyond the last removes the last", {A, B, C}, 7, {A, B}},
        {"only row", {A}, 0, {}},
        {"empty table", {}, 0, {}},
        {"negative row changes nothing", {A, B, C}, -1, {A, B, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_flows[0] = flow_table{};
        set_rows(theEngine.m_flows[0], c.rows);
        EXPECT_EQ(theEngine.flow_delete(c.row), 0);
        EXPECT_EQ(rows_of(theEngine.m_flows[0]), c.want);
    }
    // The slot freed at the end keeps its old values; only the count says it is gone.
    EXPECT_EQ(rows_of(theEngine.m_flows[0], 3)[2], C);
    EXPECT_FALSE(vorn::file_exists(dat()));  // the flow page saves after deleting, not the engine
}

// Swap next and swap up exchange neighbours, so row 0 of one and row 1 of the other both give B,
// A, C. The moves keep the order of the other rows: row 2 to the top gives C, A, B.
TEST_F(FlowTest, SwapNextAndMoveToEnd) {
    struct Case {
        const char* name;
        int (Cengine::*op)(int);
        int row;
        std::vector<FlowRow> want;
    } cases[] = {
        {"swap first", &Cengine::flow_swap_next, 0, {B, A, C}},
        {"swap middle", &Cengine::flow_swap_next, 1, {A, C, B}},
        {"swap last does nothing", &Cengine::flow_swap_next, 2, {A, B, C}},
        {"swap negative", &Cengine::flow_swap_next, -1, {A, B, C}},
        {"to end first", &Cengine::flow_move_to_end, 0, {B, C, A}},
        {"to end middle", &Cengine::flow_move_to_end, 1, {A, C, B}},
        {"to end last", &Cengine::flow_move_to_end, 2, {A, B, C}},
        {"to end beyond", &Cengine::flow_move_to_end, 5, {A, B, C}},
        {"to end negative", &Cengine::flow_move_to_end, -1, {A, B, C}},
        {"up second", &Cengine::swap_flow_rows, 1, {B, A, C}},
        {"up first does nothing", &Cengine::swap_flow_rows, 0, {A, B, C}},
        {"up at count does nothing", &Cengine::swap_flow_rows, 3, {A, B, C}},
        {"to top last", &Cengine::move_flow_row_top, 2, {C, A, B}},
        {"to top first", &Cengine::move_flow_row_top, 0, {A, B, C}},
        {"to top beyond", &Cengine::move_flow_row_top, 3, {A, B, C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_flows[0] = flow_table{};
        set_rows(theEngine.m_flows[0], {A, B, C});
        EXPECT_EQ((theEngine.*c.op)(c.row), 0);
        EXPECT_EQ(rows_of(theEngine.m_flows[0]), c.want);
    }
    // Five rows put the moved row between others: D goes from index 3 to 0, A, B and C shift down
    // by one, and E below it stays.
    set_rows(theEngine.m_flows[0], {A, B, C, D, E});
    theEngine.move_flow_row_top(3);
    EXPECT_EQ(rows_of(theEngine.m_flows[0]), (std::vector<FlowRow>{D, A, B, C, E}));
    theEngine.m_flows[0] = flow_table{};
    // With no rows even index 0 is out of range, and the count must stay 0.
    theEngine.flow_swap_next(0);
    theEngine.flow_move_to_end(0);
    EXPECT_EQ(theEngine.m_flows[0].rows, 0);
}

TEST_F(FlowTest, SubFlowsStoreAndLoad) {
    set_rows(theEngine.m_flows[0], {A, B, C});
    theEngine.set_flow_name(0, "裁切");
    theEngine.m_flows[4].code[5] = 777;  // beyond the copied rows: kept
    // 0 is the main flow itself and 10 and -1 lie outside the tables, so nothing is stored; the
    // loop below shows that only table 4 got rows.
    for (int k : {0, 10, -1}) EXPECT_EQ(theEngine.store_sub_flow(k), 0);
    EXPECT_EQ(theEngine.store_sub_flow(4), 0);
    EXPECT_EQ(rows_of(theEngine.m_flows[4]), (std::vector<FlowRow>{A, B, C}));
    EXPECT_EQ(theEngine.flow_name(4), "裁切");
    EXPECT_EQ(theEngine.m_flows[4].code[5], 777);
    for (int k = 1; k < kFlowTables; ++k) EXPECT_EQ(theEngine.m_flows[k].rows, k == 4 ? 3 : 0) << k;

    // Table 0 now differs in its first row, count and name, so the load has to restore all three.
    set_rows(theEngine.m_flows[0], {D});
    theEngine.set_flow_name(0, "other");
    EXPECT_EQ(theEngine.load_sub_flow(4), 0);
    EXPECT_EQ(rows_of(theEngine.m_flows[0]), (std::vector<FlowRow>{A, B, C}));
    EXPECT_EQ(theEngine.flow_name(0), "裁切");
    EXPECT_EQ(theEngine.load_sub_flow(10), 0);
    EXPECT_EQ(theEngine.m_flows[0].rows, 3);
}
