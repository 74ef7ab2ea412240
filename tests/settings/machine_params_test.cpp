// The parameter record without a machine: its ".par" file against a fixture written from the
// file's layout, the version a file carries, short files, the blocks as sent and the block
// replies as parsed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine_fixture.h"
#include "platform/files.h"
#include "settings/param_set.h"
#include "written_files.h"

namespace {

std::string fixture(const std::string& name) { return std::string(VORN_TEST_DATA) + "/params/" + name; }

// The record the fixture holds: int k or k + 0.25 at position k.
MachineParams sentinel() {
    MachineParams p;
    for (int k = 2; k <= kParCount; ++k) {
        if (par_is_double(k)) p.dbls[k] = k + 0.25;
        else p.ints[k] = k;
    }
    return p;
}

int32_t version_of(const std::string& bytes) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data(), 4);
    return v;
}

void expect_same(const MachineParams& a, const MachineParams& b, int from = 2, int to = kParCount) {
    for (int k = from; k <= to; ++k) {
        SCOPED_TRACE(k);
        if (par_is_double(k)) EXPECT_DOUBLE_EQ(a.dbls[k], b.dbls[k]);
        else EXPECT_EQ(a.ints[k], b.ints[k]);
    }
}

}  // namespace

class ParFile : public EngineTest {};

TEST_F(ParFile, KindsCountAndDefaults) {
    int ints = 0, doubles = 0;
    for (int k = 1; k <= kParCount; ++k) (par_is_double(k) ? doubles : ints)++;
    EXPECT_EQ(ints, 96);
    EXPECT_EQ(doubles, 61);
    const MachineParams p;
    EXPECT_EQ(p.ints[1], 2);
    EXPECT_EQ(p.ints[139], 1);
    EXPECT_EQ(p.ints[138], 1);
    EXPECT_EQ(p.dbls[149], 5.5);
    EXPECT_EQ(p.ints[136], 300);
    EXPECT_EQ(p.ints[146], 1);
    EXPECT_EQ(p.ints[26], 0);
}

TEST_F(ParFile, SentinelWrittenAsTheLayoutSays) {
    theEngine.m_board_date = 6241122;
    ParamSet set;
    set.m_params = sentinel();
    const std::string path = home("sentinel.par");
    ASSERT_EQ(set.WriteParFile(path), 0);
    EXPECT_EQ(slurp(path), slurp(fixture("sentinel.par")));
}

// A file read and saved again is the same file, but for its version, which is the board's.
TEST_F(ParFile, ReadThenWriteKeepsEveryValue) {
    struct Case {
        int board_date;
        int32_t version;
    };
    for (Case c : {Case{6190201, 1}, Case{6190202, 2}, Case{6221009, 2}, Case{5221009, 2}}) {
        SCOPED_TRACE(c.board_date);
        theEngine.m_board_date = c.board_date;
        std::string bytes = slurp(fixture("sentinel.par"));
        const int32_t other = 7;
        std::memcpy(bytes.data(), &other, 4);  // a version the reader ignores
        const std::string in = home_file("in.par", bytes);
        ParamSet set;
        ASSERT_EQ(set.ReadParFile(in), 0);
        expect_same(set.m_params, sentinel());
        EXPECT_EQ(set.m_params.ints[1], 2);
        const std::string out = home("out.par");
        ASSERT_EQ(set.WriteParFile(out), 0);
        const std::string written = slurp(out);
        EXPECT_EQ(version_of(written), c.version);
        EXPECT_EQ(written.substr(4), bytes.substr(4));
    }
    EXPECT_EQ(param_set_version(6190201), 1);
    EXPECT_EQ(param_set_version(6190202), 2);
    EXPECT_EQ(param_set_version(6221008), 2);
    EXPECT_EQ(param_set_version(6221009), 3);
    EXPECT_EQ(param_set_version(5221009), 2);
    EXPECT_EQ(param_set_version(10250101), 3);
}

TEST_F(ParFile, ShortAndLongFiles) {
    const std::string whole = slurp(fixture("sentinel.par"));
    struct Case {
        const char* name;
        size_t size;
        int last_read;  // the last position filled
    };
    // Positions 21 (offset 80) and 22 (offset 88) are doubles: 90 bytes hold 21 but cut 22.
    const Case cases[] = {{"empty", 0, 1}, {"version_only", 4, 1}, {"cut_double", 90, 21}, {"all_but_last", 871, 156}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParamSet set;
        const MachineParams before;
        ASSERT_EQ(set.ReadParFile(home_file("short.par", whole.substr(0, c.size))), 0);
        expect_same(set.m_params, sentinel(), 2, c.last_read);
        expect_same(set.m_params, before, c.last_read + 1, kParCount);
    }
    // Bytes past the record are not read.
    ParamSet set;
    ASSERT_EQ(set.ReadParFile(home_file("long.par", whole + std::string(100, '\x7f'))), 0);
    expect_same(set.m_params, sentinel());
    // A file that cannot be opened is told, and changes nothing.
    EXPECT_EQ(set.ReadParFile(home("missing.par")), 1);
    EXPECT_EQ(sink.shown.back().text, "open file failed: " + home("missing.par"));
    expect_same(set.m_params, sentinel());
    // A FIFO once held the read for ever: it is named and refused at once.
    const std::string fifo = home("pipe.par");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(set.ReadParFile(fifo), 1);
    EXPECT_TRUE(sink.shown.back().text == "not a regular file: " + fifo ||
                sink.shown.back().text == "不是普通文件: " + fifo) << sink.shown.back().text;
    expect_same(set.m_params, sentinel());
    EXPECT_EQ(set.WriteParFile(unwritable_path(theEngine.m_exe_dir, "x.par")), 1);
    EXPECT_EQ(sink.shown.back().text.rfind("save file failed: ", 0), 0u);
}

// The 21 texts of a version-3 set for the sentinel record, with a travel of 1.25, an X scale of
// 1.0001 and list indices for the three codes of block 17.
TEST(ParBlocks, TextsAsSent) {
    MachineParams p = sentinel();
    p.dbls[21] = 1.25;
    p.dbls[122] = 1.0001;
    p.ints[130] = 3;   // air pumps
    p.ints[129] = 13;  // outer zones
    p.ints[127] = 1;   // inner zones
    const std::vector<std::string> want = {
        "spr(1,2,8,9,14,11,12,15,13,10)",
        "spr(2,16,17,18,19,20,18,20,20)",
        "spr(3,125,2225,2325,2425,2525,2325,2525,2525)",
        "spr(4,26,27,28,360,360,28,29,28)",
        "spr(5,3,4,5,6,7,5,7,30,31)",
        "spr(6,40,41,42,43,44,45,46,47)",
        "spr(7,3225,3325,3425,3525,3625,3725,3825,3925)",
        "spr(8,48,49,50,51,52,53,54,55)",
        "spr(9,5625,5725,5825,11825,0,0,0,5925,6025)",
        "spr(10,6125,6225,6325,6425,6525,6625,6725,6825,6925)",
        "spr(11,7025,7125,7225,7325,7425,7525,7625,7725,7825)",
        "spr(12,83,79,80,82,85,8125,8425,89,88)",
        "spr(13,99,96,97,98,100,94,90,91,9325)",
        "spr(14,108,106,105,107,109,92,95,86,87)",
        "spr(15,111,112,11325,110,11425,103,101,102,104)",
        "spr(16,12025,12125,11625,117,11925,10001,1232500,1242500,11525)",
        "spr(17,4,4096,1,125,126,133,128,131,132)",
        "spr(18,134,135,136,137,138,139,14025,14125,14225)",
        "spr(19,143,144,14525,146,147,148,14925,15025,151)",
        "spr(20,152,15325,15425,15625,15525,15725)",
    };
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(block_text(p, n), want[static_cast<size_t>(n - 1)]) << n;
    EXPECT_EQ(block_text(p, 0), "");
    EXPECT_EQ(block_text(p, 21), "");
    EXPECT_EQ(zone_code(0), 0);
    EXPECT_EQ(zone_code(1), 1);
    EXPECT_EQ(zone_code(3), 4);
    EXPECT_EQ(zone_code(13), 4096);
    EXPECT_EQ(zone_code(-1), 0);
    // A value the controller's int cannot hold is refused rather than sent half-written.
    p.dbls[21] = 1e300;
    EXPECT_EQ(block_text(p, 3), "");
    p.dbls[21] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(block_text(p, 3), "");
}

TEST(ParBlocks, RepliesParsed) {
    struct Case {
        const char* name;
        int block;
        const char* reply;
        int want;
        std::vector<int> values;  // the ten reply values after the parse
    };
    const Case cases[] = {
        {"block_3", 3, "gpr(3,125,200,300,400,500,0,0,0)", 0, {3, 125, 200, 300, 400, 500, 0, 0, 0, 0}},
        {"wrong_block", 3, "gpr(4,125,200,300,400,500,0,0,0)", 1, {4, 125, 200, 300, 400, 500, 0, 0, 0, 0}},
        {"travel_too_small", 3, "gpr(3,19,200,300,400,500,0,0,0)", 2, {3, 19, 200, 300, 400, 500, 0, 0, 0, 0}},
        {"travel_smallest", 3, "gpr(3,20,200,300,400,500,0,0,0)", 0, {3, 20, 200, 300, 400, 500, 0, 0, 0, 0}},
        {"pulses_too_many", 2, "gpr(2,25601,1,1,1,1,1,1,1)", 2, {2, 25601, 1, 1, 1, 1, 1, 1, 1, 0}},
        {"switch_2", 5, "gpr(5,2,0,0,0,0,0,0,0,0)", 2, {5, 2, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"tool_type_40", 6, "gpr(6,40,0,0,0,0,0,0,0)", 0, {6, 40, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"tool_type_41", 6, "gpr(6,41,0,0,0,0,0,0,0)", 2, {6, 41, 0, 0, 0, 0, 0, 0, 0, 0}},
        // A short reply used to keep the values of the reply before it.
        {"fewer_values", 8, "gpr(8,1,2,3)", 1, {8, 1, 2, 3, 0, 0, 0, 0, 0, 0}},
        {"not_a_number", 8, "gpr(8,1,x,3,4,5,6,7,8)", 1, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"block_0", 0, "gpr(0,1,2,3,4,5,6,7,8,9)", 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"block_21", 21, "gpr(21,1,2,3,4,5,6,7,8,9)", 1, {21, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"beyond_int", 8, "gpr(8,99999999999,2,3,4,5,6,7,8)", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"empty", 8, "", 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineParams p = sentinel();
        const MachineParams before = p;
        int values[10];
        std::fill(values, values + 10, 77);
        EXPECT_EQ(parse_block_reply(c.reply, c.block, &p, values), c.want);
        EXPECT_EQ(std::vector<int>(values, values + 10), c.values);
        if (c.want != 0) expect_same(p, before);
    }
    // The stored values: hundredths, ten-thousandths, literals and repeats ignored.
    MachineParams p = sentinel();
    int values[10];
    ASSERT_EQ(parse_block_reply("gpr(4,1000,800,50,1,1,2,60,3)", 4, &p, values), 0);
    EXPECT_EQ(p.ints[26], 1000);
    EXPECT_EQ(p.ints[27], 800);
    EXPECT_EQ(p.ints[28], 50);
    EXPECT_EQ(p.ints[29], 60);
    ASSERT_EQ(parse_block_reply("gpr(16,100,200,300,4,500,10001,9999,10000,900)", 16, &p, values), 0);
    EXPECT_DOUBLE_EQ(p.dbls[120], 1.0);
    EXPECT_DOUBLE_EQ(p.dbls[122], 1.0001);
    EXPECT_DOUBLE_EQ(p.dbls[123], 0.9999);
    EXPECT_EQ(p.ints[117], 4);
    // Block 17's codes: 4 selects index 3; 3 is no code and leaves the list as it was.
    p.ints[130] = 1, p.ints[129] = 1, p.ints[127] = 1;
    ASSERT_EQ(parse_block_reply("gpr(17,4,3,4096,1,2,3,4,5,6)", 17, &p, values), 0);
    EXPECT_EQ(p.ints[130], 3);
    EXPECT_EQ(p.ints[129], 1);
    EXPECT_EQ(p.ints[127], 13);
    ASSERT_EQ(parse_block_reply("gpr(17,16,0,0,1,2,3,4,5,6)", 17, &p, values), 0);
    EXPECT_EQ(p.ints[130], 5);  // no such item: the list then shows no choice
    EXPECT_EQ(p.ints[129], 0);
}

TEST(ParLayout, EveryPositionShownOnce) {
    std::vector<int> shown(kParCount + 1, 0);
    int board = 0;
    for (const ParGroup& g : par_groups())
        for (const ParRow& r : g.rows)
            for (int pos : r.pos) {
                if (pos == kParBoardId || pos == kParBoardDate) ++board;
                else if (pos > 0) ++shown[static_cast<size_t>(pos)];
            }
    EXPECT_EQ(board, 2);
    for (int k = 1; k <= kParCount; ++k) {
        SCOPED_TRACE(k);
        const ParKind kind = par_kind(k);
        EXPECT_EQ(shown[static_cast<size_t>(k)], kind == ParKind::version || kind == ParKind::reserved ? 0 : 1);
        if (kind == ParKind::list) {
            EXPECT_FALSE(par_list_items(k, 0).empty());
            EXPECT_EQ(par_list_items(k, 0).size(), par_list_items(k, 2).size());
        }
    }
    EXPECT_EQ(par_list_items(40, 2).size(), 40u);
    EXPECT_EQ(par_list_items(127, 2).size(), 13u);
    EXPECT_EQ(par_list_items(129, 2).size(), 12u);
    EXPECT_EQ(par_list_items(130, 2).size(), 5u);
    EXPECT_EQ(par_list_items(9, 2).size(), 10u);
}
