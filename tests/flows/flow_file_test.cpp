/*
 * Checks that the ten flow tables survive being saved and loaded, down to the byte. Small formulas
 * compute what the golden file must hold at any table and entry, and the tests compare them with
 * the tables after a read and with raw offsets in the written bytes. Further tests write altered
 * copies of the golden file to the fixture's folder and read them back, checking the result code,
 * the messages caught by m_sink and the tables. The engine's tables and language are shared state,
 * so each test sets up what it relies on before it checks.
 */
#include <cmath>
#include <cstring>
#include <random>

#include "flow_fixture.h"
#include "flows/flow_table.h"
#include "platform/text.h"

namespace {

const std::string kGolden = std::string(VORN_TEST_DATA) + "/flows/golden_v101.opl";

// What the golden file holds: every column and table tells itself apart, entries beyond the
// row counts included.
const int kGoldenRows[kFlowTables] = {3, 150, 0, 1, 2, 5, 7, 10, 149, 4};
// Chosen to vary in encoded length: an empty name, a long run of one letter, and non-ASCII text
// whose UTF-8 and UTF-16 sizes differ.
const char* const kGoldenNames[kFlowTables] = {"main", "子流程一", "", "sub3", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
                                               "n5",   "n6",       "n7", "n8", "last €"};

// Codes count from 1 within a table's thousand, so table 1, entry 0 is 2001. Past the row count
// only the main table stays non-zero: it has 3 rows, so entry 3 holds 7003, which shows whether
// unused entries are kept too.
int golden_code(int t, int i) {
    if (i < kGoldenRows[t]) return 1000 * (t + 1) + i + 1;
    return t == 0 ? 7000 + i : 0;
}
int golden_checked(int t, int i) { return (i + t) % 2; }
// Non-zero values are sparse: table 2 has 2000 at entry 0, 2007 at entry 7 and 0 between them.
int golden_reserved(int t, int i) { return i % 7 == 0 ? t * 1000 + i : 0; }
double golden_param(int t, int i) { return t + i / 8.0; }

// Copies the bytes out because an offset in a string need not be aligned for an int32_t. The value
// is taken in the machine's own byte order, and the caller must keep off + 4 within the string.
int32_t i32_at(const std::string& b, size_t off) {
    int32_t v;
    std::memcpy(&v, b.data() + off, 4);
    return v;
}
double f64_at(const std::string& b, size_t off) {
    double v;
    std::memcpy(&v, b.data() + off, 8);
    return v;
}

// Compares all kFlowRows entries and not just the first rows of them, so a change in the unused
// tail also fails.
void expect_same_tables(const flow_table (&a)[kFlowTables], const flow_table (&b)[kFlowTables]) {
    for (int t = 0; t < kFlowTables; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(a[t].rows, b[t].rows);
        EXPECT_EQ(rows_of(a[t], kFlowRows), rows_of(b[t], kFlowRows));
        EXPECT_EQ(a[t].name, b[t].name);
    }
}

}  // namespace

TEST_F(FlowTest, GoldenFileReadsAndWritesBackIdentical) {
    ASSERT_EQ(theEngine.read_flow_file(kGolden, 100), 0);
    EXPECT_TRUE(m_sink.shown.empty());
    for (int t = 0; t < kFlowTables; ++t) {
        SCOPED_TRACE(t);
        const flow_table& f = theEngine.m_flows[t];
        EXPECT_EQ(f.rows, kGoldenRows[t]);
        EXPECT_EQ(f.name, kGoldenNames[t]);
        for (int i = 0; i < kFlowRows; ++i) {
            ASSERT_EQ(f.code[i], golden_code(t, i)) << i;
            ASSERT_EQ(f.checked[i], golden_checked(t, i)) << i;
            ASSERT_EQ(f.reserved[i], golden_reserved(t, i)) << i;
            ASSERT_EQ(f.param[i], golden_param(t, i)) << i;  // exact binary fractions
        }
    }
    std::string out = theEngine.m_exe_dir + "copy.opl";
    ASSERT_EQ(theEngine.write_flow_file(out, 100), 0);
    // Byte equality also covers what the loop above never looks at, such as the version and the
    // padding after each name.
    EXPECT_EQ(file_bytes(out), file_bytes(kGolden));
}

// The places of every column in a written file, as other programs read them.
TEST_F(FlowTest, WrittenFileOffsets) {
    ASSERT_EQ(theEngine.read_flow_file(kGolden, 100), 0);
    std::string b = vorn::flow_file_bytes(theEngine.m_flows);
    // The last block starts at 30048 and holds ten names of 64 bytes, which gives 30688.
    ASSERT_EQ(b.size(), size_t(30688));
    EXPECT_EQ(i32_at(b, 0), 101);
    EXPECT_EQ(i32_at(b, 4), kGoldenRows[0]);
    EXPECT_EQ(i32_at(b, 13808), 0);
    // The main table has 3 rows, so 2 is its last used entry and 3 its first unused one; 0 and 149
    // are the ends of each column.
    for (int i : {0, 2, 3, 149}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(i32_at(b, 8 + 4 * i), golden_code(0, i));
        EXPECT_EQ(i32_at(b, 608 + 4 * i), golden_checked(0, i));
        EXPECT_EQ(i32_at(b, 1208 + 4 * i), golden_reserved(0, i));
        // Params of all ten tables lie together, main included, at 1200 bytes (150 doubles) each.
        // Table 2, entry 3 is at 1808 + 2400 + 24 = 4232 and holds 2.375.
        for (int t = 0; t < kFlowTables; ++t) EXPECT_EQ(f64_at(b, 1808 + 1200 * t + 8 * i), golden_param(t, i));
        for (int t = 1; t < kFlowTables; ++t) {
            // The int columns of the main table sit near the start of the file, so these blocks
            // begin with table 1, hence t - 1. Table 2, entry 3 has its code at 13848 + 600 + 12 =
            // 14460.
            EXPECT_EQ(i32_at(b, 13848 + 600 * (t - 1) + 4 * i), golden_code(t, i));
            EXPECT_EQ(i32_at(b, 19248 + 600 * (t - 1) + 4 * i), golden_checked(t, i));
            EXPECT_EQ(i32_at(b, 24648 + 600 * (t - 1) + 4 * i), golden_reserved(t, i));
        }
    }
    for (int t = 1; t < kFlowTables; ++t) EXPECT_EQ(i32_at(b, 13812 + 4 * (t - 1)), kGoldenRows[t]);
    for (int t = 0; t < kFlowTables; ++t) {
        std::string name = vorn::utf8_to_utf16le(kGoldenNames[t]);
        EXPECT_EQ(b.substr(30048 + 64 * t, 64), name + std::string(64 - name.size(), '\0')) << t;
    }
}

TEST_F(FlowTest, RoundTripOfAllTenTables) {
    // The fixed seed gives the same tables on every run, so a failure can be repeated.
    std::mt19937 rng(20261212);
    flow_table want[kFlowTables];
    for (int t = 0; t < kFlowTables; ++t) {
        // The remainder of 151 covers 0 to 150, so both an empty and a full table are possible.
        want[t].rows = static_cast<int>(rng() % 151);
        for (int i = 0; i < kFlowRows; ++i) {
            want[t].code[i] = static_cast<int>(rng() % 20000) - 5000;
            want[t].checked[i] = static_cast<int>(rng() % 3);
            want[t].reserved[i] = static_cast<int>(rng());
            // A 32-bit integer scaled by 2^-16, less 3000, fits a double exactly, so the later
            // equality check needs no tolerance.
            want[t].param[i] = std::ldexp(static_cast<double>(rng()), -16) - 3000.0;
        }
        want[t].name = t == 4 ? "" : "流程 " + std::to_string(rng());
    }
    for (int t = 0; t < kFlowTables; ++t) theEngine.m_flows[t] = want[t];
    // Selector 0 writes the main file and 7 the copy, both with an empty path. The two must come
    // out the same.
    ASSERT_EQ(theEngine.write_flow_file("", 0), 0);
    ASSERT_EQ(theEngine.write_flow_file("", 7), 0);
    EXPECT_EQ(file_bytes(dat()).size(), size_t(30688));
    EXPECT_EQ(file_bytes(dat()), file_bytes(bak()));

    // Emptied before each read, so that a read which loads nothing cannot pass on values left in
    // memory.
    for (flow_table& t : theEngine.m_flows) t = flow_table{};
    ASSERT_EQ(theEngine.read_flow_file("ignored for selector 0", 0), 0);
    expect_same_tables(theEngine.m_flows, want);
    for (flow_table& t : theEngine.m_flows) t = flow_table{};
    ASSERT_EQ(theEngine.read_flow_file("", 5), 0);  // any selector below 100 is the copy
    expect_same_tables(theEngine.m_flows, want);
}

// A file that is not a sound version-101 (or 1) file changes nothing and answers non-zero.
TEST_F(FlowTest, RefusedFilesChangeNothing) {
    std::string golden = file_bytes(kGolden);
    // Patches a fresh copy, leaving golden intact for the next case.
    auto with_i32 = [&](size_t off, int32_t v) {
        std::string b = golden;
        std::memcpy(b.data() + off, &v, 4);
        return b;
    };
    // Result 1 means the file could not be read and shows no message; 2 means its content was
    // refused, with one message. The rows patch at 13812 + 4 * 4 hits table 5, since that block
    // starts with table 1.
    struct Case {
        const char* name;
        std::string bytes;  // "" = no file
        int result;
        const char* message;  // nullptr = none
    } cases[] = {
        {"no file", "", 1, nullptr},
        {"version 102", with_i32(0, 102), 2, "flow file ver error 102!=101"},
        {"one byte short", golden.substr(0, 30687), 2, "flow file size error 30687!=30688"},
        {"no version", golden.substr(0, 3), 2, "flow file size error 3!=30688"},
        {"main rows -1", with_i32(4, -1), 2, "flow file rows error -1"},
        {"sub flow 5 rows 151", with_i32(13812 + 4 * 4, 151), 2, "flow file rows error 151"},
        {"past a megabyte", golden + std::string(1 << 20, '\0'), 2, "flow file size error >1048576!=30688"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = theEngine.m_exe_dir + "case.opl";
        // Every case uses the same path, so the file of the one before has to go first.
        std::remove(path.c_str());
        if (!c.bytes.empty()) {
            ASSERT_TRUE(vorn::write_file_atomic(path, c.bytes));
        }
        for (flow_table& t : theEngine.m_flows) t = flow_table{};
        // Sets a state unlike the golden file, which has 3 main rows and calls table 3 "sub3".
        // Even a partial load would show in the checks below.
        set_rows(theEngine.m_flows[0], {{1097, 1, 0, 0.0}});
        theEngine.m_flows[3].name = "kept";
        m_sink.shown.clear();

        EXPECT_EQ(theEngine.read_flow_file(path, 100), c.result);
        EXPECT_EQ(rows_of(theEngine.m_flows[0], kFlowRows)[0], FlowRow(1097, 1, 0, 0.0));
        EXPECT_EQ(rows_of(theEngine.m_flows[0], kFlowRows)[1], FlowRow(0, 0, 0, 0.0));
        EXPECT_EQ(theEngine.m_flows[0].rows, 1);
        EXPECT_EQ(theEngine.m_flows[3].name, "kept");
        // Must be an ASSERT, because shown[0] is read next and would be out of range on an empty
        // list.
        ASSERT_EQ(m_sink.shown.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(m_sink.shown[0].text, c.message);
        }
    }
    EXPECT_EQ(theEngine.read_flow_file(theEngine.m_exe_dir, 100), 1);  // a folder cannot be read
}

TEST_F(FlowTest, ChineseMessagesBelowLanguageTwo) {
    theEngine.m_language = 1;
    std::string path = theEngine.m_exe_dir + "v7.opl";
    std::string b = file_bytes(kGolden);
    // Changes the low byte of the little-endian version, so 101 becomes 7. Being older than 101 is
    // not enough to be accepted.
    b[0] = 7;
    ASSERT_TRUE(vorn::write_file_atomic(path, b));
    EXPECT_EQ(theEngine.read_flow_file(path, 100), 2);
    EXPECT_TRUE(m_sink.saw("流程文件版本号不对,可能是被更新的软件保存出来的 7!=101"));
}

// Version 1 files are read whole after a warning; trailing bytes past the layout are ignored.
TEST_F(FlowTest, OldVersionAndLongerFileRead) {
    std::string b = file_bytes(kGolden);
    b[0] = 1;
    std::string path = theEngine.m_exe_dir + "old.opl";
    ASSERT_TRUE(vorn::write_file_atomic(path, b + "trailing"));
    EXPECT_EQ(theEngine.read_flow_file(path, 100), 0);
    EXPECT_TRUE(m_sink.saw("flow file ver too old 1<101"));
    EXPECT_EQ(theEngine.m_flows[8].rows, 149);
    EXPECT_EQ(theEngine.m_flows[9].name, "last €");
}

// A name field with no terminator reads as its first 31 units; a longer name is cut on set
// so the field always keeps its terminator.
TEST_F(FlowTest, NamesStayWithinTheirField) {
    std::string b = file_bytes(kGolden);
    // 32 units fill all 64 bytes of the field and leave no room for a terminator.
    std::string full = vorn::utf8_to_utf16le(std::string(32, 'N'));
    b.replace(30048 + 64 * 2, 64, full);
    std::string path = theEngine.m_exe_dir + "names.opl";
    ASSERT_TRUE(vorn::write_file_atomic(path, b));
    ASSERT_EQ(theEngine.read_flow_file(path, 100), 0);
    EXPECT_EQ(theEngine.flow_name(2), std::string(31, 'N'));

    theEngine.set_flow_name(1, std::string(40, 'a'));
    EXPECT_EQ(theEngine.flow_name(1), std::string(31, 'a'));
    // 30 letters plus a surrogate pair make 32 units, one over the limit of 31. The pair is
    // dropped whole, since keeping half of it would leave invalid UTF-16.
    theEngine.set_flow_name(1, std::string(30, 'b') + "😀");  // the pair does not fit
    EXPECT_EQ(theEngine.flow_name(1), std::string(30, 'b'));
    theEngine.set_flow_name(9, "名字");
    EXPECT_EQ(theEngine.flow_name(9), "名字");
    // Tables run from 0 to 9, so setting 10 has no effect and reading 10 or -1 gives an empty
    // name.
    theEngine.set_flow_name(10, "none");
    EXPECT_EQ(theEngine.flow_name(10), "");
    EXPECT_EQ(theEngine.flow_name(-1), "");

    std::string w = vorn::flow_file_bytes(theEngine.m_flows);
    // 30 units take 60 bytes and the other 4 must be zero, so nothing remains of the 31 letters
    // set earlier.
    EXPECT_EQ(w.substr(30048 + 64 * 1, 64), vorn::utf8_to_utf16le(std::string(30, 'b')) + std::string(4, '\0'));
}

// A flow file that cannot be written was once dropped in silence: it is named, with the reason,
// and only once while it keeps failing.
TEST_F(FlowTest, WriteFailure) {
    const std::string path = theEngine.m_exe_dir + "no/such/dir/x.opl";
    const int language = theEngine.m_language;
    // The expected text is English, so the language is fixed here. It is restored before the
    // ASSERT, which could leave the test early.
    theEngine.m_language = 2;
    EXPECT_EQ(theEngine.write_flow_file(path, 100), 1);
    EXPECT_EQ(theEngine.write_flow_file(path, 100), 1);
    theEngine.m_language = language;
    ASSERT_EQ(m_sink.shown.size(), 1u);
    EXPECT_EQ(m_sink.shown[0].text, "cannot write " + path + ": No such file or directory");
}
