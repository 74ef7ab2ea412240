// The register editor's core: the description table, the number and value rules, the set rule,
// the ".dreg" file, the list lines, and the query, set, read-all, comparison and overwrite
// against the loopback machine.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/worker.h"
#include "engine_fixture.h"
#include "machine/link_fixture.h"
#include "settings/register_set.h"
#include "written_files.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;
using vorn_test::SimStatus;

namespace {

// Keeps only the text of each request, in log order, so a test can compare a whole exchange with
// one literal list.
std::vector<std::string> texts_register(const std::vector<SimRequest>& log) {
    std::vector<std::string> out;
    for (const SimRequest& r : log) out.push_back(r.text);
    return out;
}

// Builds the bytes of a ".dreg" file: a version, a count, then the values, each a 4-byte integer
// in the host's byte order. The count is written as given and not checked against the values, so a
// case can make the header disagree with what follows it.
std::string dreg(int32_t version, int32_t count, const std::vector<int32_t>& values) {
    std::string b(8 + 4 * values.size(), '\0');
    std::memcpy(b.data(), &version, 4);
    std::memcpy(b.data() + 4, &count, 4);
    // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
    // bytes.
    if (!values.empty()) std::memcpy(b.data() + 8, values.data(), 4 * values.size());
    return b;
}

}  // namespace

// The table is indexed by register number, so its 2000 rows cover registers 0 to 1999 and the
// undescribed ones are rows of kind 0. The totals pin the table as a whole, and the sample rows
// pin single entries at places where a numbering rule starts, stops or changes.
TEST(RegisterTable, CountsAndRows) {
    const std::vector<RegRow>& t = register_table();
    ASSERT_EQ(t.size(), 2000u);
    // The kind and the category index these arrays directly, so a new kind above 2 or category
    // above 4 needs larger arrays here first.
    int described = 0, by_kind[3] = {}, by_category[5] = {};
    for (const RegRow& r : t) {
        ++by_kind[r.kind];
        if (r.kind == 0) {
            EXPECT_TRUE(r.desc.empty());
            continue;
        }
        // Rows of kind 0 have already left the loop, so the category totals count described
        // registers only.
        ++described;
        ++by_category[r.category];
    }
    EXPECT_EQ(described, 704);
    // 57 one by one, 160 by the tool rule, 30 by the pen rule are decimals.
    EXPECT_EQ(by_kind[2], 57 + 160 + 30);
    // The 247 decimals are 57 + 160 + 30, which leaves 457 whole-number registers.
    EXPECT_EQ(by_kind[1], 704 - 247);
    EXPECT_EQ(by_category[1], 26 + 200 + 50);
    EXPECT_EQ(by_category[2], 3 + 40 + 10);
    EXPECT_EQ(by_category[3], 80);
    EXPECT_EQ(by_category[4], 80 + 20);
    // Category 0 is what the other four leave over: 704 - 276 - 53 - 80 - 100 = 195.
    EXPECT_EQ(by_category[0], 704 - 276 - 53 - 80 - 100);
    struct Row {
        int n, kind, category;
        const char* desc;
    };
    const Row rows[] = {
        {121, 1, 0, "主板软件版本号"},
        {127, 1, 0, "是否自定零点"},
        {120, 0, 0, ""},
        {210, 1, 1, "按键移动速度X"},
        {238, 2, 0, "拉料补偿"},
        {364, 2, 1, "拐角精度"},
        {885, 1, 2, "加速度限制长度的加速度"},
        {1201, 2, 3, "刀具偏移X@笔1"},
        {1209, 2, 3, "刀具偏移X@刀具9"},
        {1239, 2, 3, "刀具偏移X@刀具39"},
        {1563, 2, 4, "刀具提刀延伸(过切)@刀1"},
        {1600, 1, 0, "SP0类型"},
        {1640, 1, 0, "SP0上提(高度)"},
        {1650, 0, 0, ""},
        {1803, 2, 4, "SP3上提延伸(过切)"},
        {1819, 0, 0, ""},
        {1999, 0, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(t[static_cast<size_t>(r.n)].kind, r.kind);
        EXPECT_EQ(t[static_cast<size_t>(r.n)].category, r.category);
        EXPECT_EQ(t[static_cast<size_t>(r.n)].desc, r.desc);
    }
}

// The base fixture is set up first and torn down last, so the language and the timing set here
// replace whatever it chose. The expected messages below are Chinese and depend on that language.
class RegisterTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        theEngine.m_language = 0;  // the editor speaks Chinese
        g_register_timing = RegisterTiming{300};
    }
    void TearDown() override {
        // The timing is a global, so without this reset it would carry over into tests that run
        // later in the same process.
        g_register_timing = RegisterTiming{};
        LinkTest::TearDown();
    }
    // Gives "" when nothing was shown, so a case with an empty message also checks for silence.
    // That works only if the shown messages are cleared before the call under test.
    std::string last_message() const { return m_msgs.shown.empty() ? "" : m_msgs.shown.back().text; }
};

TEST_F(RegisterTest, NumberAndValueRules) {
    struct NumberCase {
        const char* text;
        int want;  // -1 refused
        const char* message;
    };
    // The accepted range is 10 to 1999 with both ends included: 9 and 2000 are the nearest
    // refusals. A negative number counts as too small, not as malformed text.
    const NumberCase numbers[] = {
        {"9", -1, "寄存器编号太小"}, {"10", 10, ""},   {"1999", 1999, ""}, {"2000", -1, "寄存器编号太大"},
        {"-5", -1, "寄存器编号太小"}, {"abc", -1, "abc\n\n不是数字"},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.text);
        m_msgs.shown.clear();
        int n = 0;
        EXPECT_EQ(take_register_number(c.text, &n), c.want < 0 ? 1 : 0);
        // The number is checked only after an accepted text; what a refusal leaves in it is not
        // pinned down.
        if (c.want >= 0) {
            EXPECT_EQ(n, c.want);
        }
        EXPECT_EQ(last_message(), c.message);
    }
    struct ValueCase {
        const char* text;
        int kind;
        int raw;  // kRegNone: refused
        const char* message;
    };
    // Kind 2 stores hundredths and drops the rest toward zero: "12.345" gives 1234, and "-1.9" in
    // kind 1 gives -1. "0.29" must give 29 although 0.29 * 100 is just under 29 in a double, so a
    // bare truncation would fail. "-198338" in kind 1 and "-1983.38" in kind 2 come to the same
    // raw number and are both refused. "30000000" in kind 2 would be 3000000000 hundredths, more
    // than a 32-bit int holds.
    const ValueCase values[] = {
        {"", 1, kRegNone, "没填数字"},
        {"-198338", 1, kRegNone, "-198338\n\n无效数字"},
        {"-1983.38", 2, kRegNone, "-1983.38\n\n无效数字"},
        {"1e5", 1, kRegNone, "1e5\n\n不是数字"},
        {"--1", 1, kRegNone, "--1\n\n不是数字"},
        {"1.2.3", 2, kRegNone, "1.2.3\n\n不是数字"},
        {" 5", 1, kRegNone, " 5\n\n不是数字"},
        {"0.29", 2, 29, ""},
        {"12.345", 2, 1234, ""},
        {"-5", 2, -500, ""},
        {".5", 2, 50, ""},
        {"7.", 2, 700, ""},
        {"1.9", 1, 1, ""},
        {"-1.9", 1, -1, ""},
        {"1500", 1, 1500, ""},
        {"99999999999", 1, kRegNone, "99999999999\n\n无效数字"},
        {"30000000", 2, kRegNone, "30000000\n\n无效数字"},
    };
    for (const ValueCase& c : values) {
        SCOPED_TRACE(c.text);
        m_msgs.shown.clear();
        // Starting from the refusal marker means an accepted text has to write its value, while a
        // refused one must end with the marker still there.
        int raw = kRegNone;
        EXPECT_EQ(take_register_value(c.text, c.kind, &raw), c.raw == kRegNone ? 1 : 0);
        EXPECT_EQ(raw, c.raw);
        EXPECT_EQ(last_message(), c.message);
    }
}

TEST_F(RegisterTest, SetRule) {
    RegisterSet r;
    struct Case {
        int n, raw, want;
        const char* message;
    };
    // The result tells the two refusals apart: -1 for a register that is not open to setting, -2
    // for a negative value where none is allowed. Permission for negatives goes by register: 238
    // takes -500 while its neighbour 239 refuses -1.
    const Case cases[] = {
        {120, 5, -1, "寄存器[120]还没开放设置权限"},
        {210, -5, -2, "寄存器[210]不能设置负数 -5"},
        {884, -5, -2, "寄存器[884]不能设置负数 -5"},
        {210, 5, 0, ""},
        {238, -500, 0, ""},
        {239, -1, -2, "寄存器[239]不能设置负数 -1"},
        {1201, -100, 0, ""},
        {1803, -100, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        m_msgs.shown.clear();
        EXPECT_EQ(r.CheckSetAllowed(c.n, c.raw), c.want);
        EXPECT_EQ(last_message(), c.message);
    }
}

TEST_F(RegisterTest, DregFile) {
    RegisterSet r;
    // Every register gets a different value, so a file shifted by one position could not pass.
    // Register 0 holds -7 and register 1 holds -4.
    for (int n = 0; n < kRegCount; ++n) r.m_machine[static_cast<size_t>(n)] = n * 3 - 7;
    // A register without a value is saved as the marker itself; the file has no other sign for it.
    r.m_machine[300] = kRegNone;
    const std::string path = home("regs.dreg");
    ASSERT_EQ(r.SaveDregFile(path), 0);
    const std::string bytes = slurp(path);
    // 8 bytes of header and 2000 values of 4 bytes make 8008.
    ASSERT_EQ(bytes.size(), 8008u);
    std::vector<int32_t> want(kRegCount);
    for (int n = 0; n < kRegCount; ++n) want[static_cast<size_t>(n)] = n * 3 - 7;
    want[300] = kRegNone;
    EXPECT_EQ(bytes, dreg(1, 2000, want));

    RegisterSet back;
    ASSERT_EQ(back.LoadDregFile(path), 0);
    // Loading fills the file side only. The machine side stays without values, which keeps the two
    // sets apart for the comparison.
    EXPECT_EQ(back.m_file, r.m_machine);
    EXPECT_EQ(back.m_machine, std::vector<int>(kRegCount, kRegNone));

    struct Case {
        const char* name;
        std::string bytes;
        int want;
        const char* message;
        int filled;  // registers 0 to filled - 1 take the file's values
    };
    // A bad header is refused with 2 and changes nothing, and a negative count gets the same
    // message as one that is too large. Missing data is no error: the whole values present are
    // taken. For "cut_value" the 20 bytes are cut to 17, which is the header, two values and one
    // byte of the third, so two registers are filled.
    const Case cases[] = {
        {"count_0", dreg(1, 0, {}), 0, "", 0},
        {"version_2", dreg(2, 3, {5, 6, 7}), 2, "ver != 1", 0},
        {"count_2001", dreg(1, 2001, {5, 6, 7}), 2, "regcount > 2000", 0},
        {"count_negative", dreg(1, -1, {5, 6, 7}), 2, "regcount > 2000", 0},
        {"fewer_than_counted", dreg(1, 2000, {5, 6, 7}), 0, "", 3},
        {"cut_value", dreg(1, 3, {5, 6, 7}).substr(0, 17), 0, "", 2},
        {"empty", "", 2, "ver != 1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_msgs.shown.clear();
        RegisterSet s;
        // 42 appears in none of the files, so a register the load did not touch can be told from
        // one it filled.
        s.m_file.assign(kRegCount, 42);
        EXPECT_EQ(s.LoadDregFile(home_file("case.dreg", c.bytes)), c.want);
        EXPECT_EQ(last_message(), c.message);
        for (int n = 0; n < 10; ++n) EXPECT_EQ(s.m_file[static_cast<size_t>(n)], n < c.filled ? 5 + n : 42) << n;
    }
    // A file that cannot be opened gives 1, while contents that are refused give 2.
    EXPECT_EQ(back.LoadDregFile(home("missing.dreg")), 1);
    // A FIFO once held the load for ever: it is named and refused at once.
    const std::string fifo = home("pipe.dreg");
    // Nothing ever writes to this FIFO, so an ordinary blocking open for reading would hang the
    // test run here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    m_msgs.shown.clear();
    EXPECT_EQ(back.LoadDregFile(fifo), 1);
    EXPECT_TRUE(last_message() == "not a regular file: " + fifo || last_message() == "不是普通文件: " + fifo)
        << last_message();
    m_msgs.shown.clear();
    EXPECT_EQ(r.SaveDregFile(unwritable_path(theEngine.m_exe_dir, "x.dreg")), 1);
    // Only the start of the message is compared; the text after it is left open.
    EXPECT_EQ(last_message().rfind("保存寄存器文件失败", 0), 0u);
}

TEST_F(RegisterTest, ListLines) {
    RegisterSet r;
    struct Case {
        int n, raw;
        const char* machine;
    };
    // The padding goes by the raw number, not by the printed text. Values below 10 get 8 spaces
    // and each further digit takes one away, down to 2 at 1000000. So -3 and -5 get 8 like a
    // single digit, and raw 1500 printed as "15.00" gets the 5 spaces of a four-digit number.
    const Case cases[] = {
        {210, kRegNone, "[210]=空        //按键移动速度X\r\n"},
        {210, 9, "[210]=9        //按键移动速度X\r\n"},
        {210, 10, "[210]=10       //按键移动速度X\r\n"},
        {210, 99, "[210]=99       //按键移动速度X\r\n"},
        {210, 100, "[210]=100      //按键移动速度X\r\n"},
        {210, 1000, "[210]=1000     //按键移动速度X\r\n"},
        {210, 10000, "[210]=10000    //按键移动速度X\r\n"},
        {210, 100000, "[210]=100000   //按键移动速度X\r\n"},
        {210, 999999, "[210]=999999   //按键移动速度X\r\n"},
        {210, 1000000, "[210]=1000000  //按键移动速度X\r\n"},
        {210, -3, "[210]=-3        //按键移动速度X\r\n"},
        {238, 1500, "[238]=15.00     //拉料补偿\r\n"},
        {238, -5, "[238]=-0.05        //拉料补偿\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(r.list_line(c.n, c.raw, 0), c.machine);
        std::string file = c.machine;
        // The search finds the last two spaces before the slashes, and one of them is removed.
        // Since the machine list never pads with fewer than 2 here, the file list keeps at least
        // one.
        file.erase(file.find("  //"), 1);  // one space fewer
        EXPECT_EQ(r.list_line(c.n, c.raw, 1), file);
    }
    // The filters: category 1 keeps the speeds, 5 the unclassified only.
    r.m_machine_filter = 4;
    r.ShowMachineList();
    EXPECT_EQ(r.m_machine_list.find("[210]"), std::string::npos);
    // A reverse search limited to position 0 is a "starts with" test, so this also shows that no
    // lower register gets through filter 4.
    EXPECT_EQ(r.m_machine_list.rfind("[1520]=空", 0), 0u);
    r.m_machine_filter = 5;
    r.ShowMachineList();
    // Filter 5 selects category 0: register 121 leads the list, and 210, which is of category 1,
    // is gone.
    EXPECT_EQ(r.m_machine_list.rfind("[121]=空", 0), 0u);
    EXPECT_EQ(r.m_machine_list.find("[210]"), std::string::npos);
    r.m_file_filter = 0;
    r.ShowFileList();
    // With 127 directly after 121, the undescribed registers between them are shown to be left out
    // of the list.
    EXPECT_EQ(r.m_file_list.rfind("[121]=空       //主板软件版本号\r\n[127]", 0), 0u);
}

TEST_F(RegisterTest, QueryAndSet) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st;
    st.registers[210] = 1500;
    st.registers[238] = 1500;
    st.get_unset = true;
    sim.set_status(1, st);
    RegisterSet r;
    EXPECT_EQ(r.Query("9"), 1);
    EXPECT_EQ(last_message(), "寄存器编号太小");
    // The number is checked before any link is used, so a refused one costs no request.
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(r.Query("210"), 0);
    EXPECT_EQ(r.m_machine[210], 1500);
    EXPECT_EQ(r.m_value_text, "1500");
    EXPECT_EQ(r.m_note, "按键移动速度X");
    EXPECT_EQ(r.Query("238"), 0);
    // Registers 210 and 238 hold the same raw 1500. The kind in the table decides that one is
    // shown as "1500" and the other as "15.00".
    EXPECT_EQ(r.m_value_text, "15.00");
    m_msgs.shown.clear();
    EXPECT_EQ(r.Query("10"), 1);  // no value: the reply is shown
    EXPECT_EQ(last_message(), "get ");
    EXPECT_EQ(texts_register(sim.requests()), (std::vector<std::string>{"greg(210)", "greg(238)", "greg(10)"}));

    struct SetCase {
        const char* number;
        const char* value;
        // An empty list means the set is refused before anything is sent, and the expected return
        // value is derived from it.
        std::vector<std::string> sent;
        const char* message;
    };
    // A successful set is two requests, the value in raw form and then "sreg(9,1)". "12.345" goes
    // out as 1234 because register 238 counts in hundredths.
    const SetCase sets[] = {
        {"210", "-5", {}, "寄存器[210]不能设置负数 -5"},
        {"120", "5", {}, "寄存器[120]还没开放设置权限"},
        {"238", "-5", {"sreg(238,-500)", "sreg(9,1)"}, ""},
        {"238", "12.345", {"sreg(238,1234)", "sreg(9,1)"}, ""},
        {"210", "1e5", {}, "1e5\n\n不是数字"},
        {"2000", "5", {}, "寄存器编号太大"},
    };
    for (const SetCase& c : sets) {
        SCOPED_TRACE(std::string(c.number) + "=" + c.value);
        m_msgs.shown.clear();
        const size_t before = sim.requests().size();
        r.m_value_text = c.value;
        EXPECT_EQ(r.OnSetOne(c.number), c.sent.empty() ? 1 : 0);
        const std::vector<std::string> got = texts_register(sim.requests());
        EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(before), got.end()), c.sent);
        EXPECT_EQ(last_message(), c.message);
    }
    EXPECT_EQ(sim.status(1).registers.at(238), 1234);
    EXPECT_EQ(r.m_machine[238], 1234);
    // A successful set also rebuilds the machine list, which now shows the truncated 12.34 and not
    // the 12.345 that was typed.
    EXPECT_NE(r.m_machine_list.find("[238]=12.34"), std::string::npos);

    // The number typed last is the one set, even after a query of another (the value used to
    // land in the register queried before).
    EXPECT_EQ(r.Query("210"), 0);
    r.m_value_text = "77";
    EXPECT_EQ(r.OnSetOne("211"), 0);
    EXPECT_EQ(sim.status(1).registers.at(211), 77);
    EXPECT_EQ(sim.status(1).registers.at(210), 1500);

    // A refusal from the controller is shown and nothing more is sent.
    st = sim.status(1);
    st.sreg_replies[212] = "no right";
    sim.set_status(1, st);
    const size_t before = sim.requests().size();
    r.m_value_text = "5";
    EXPECT_EQ(r.OnSetOne("212"), 1);
    EXPECT_EQ(last_message(), "no right");
    // The one extra request is the refused "sreg" itself; "sreg(9,1)" does not follow it.
    EXPECT_EQ(sim.requests().size(), before + 1);
    EXPECT_EQ(theEngine.m_link_busy, 0);
}

TEST_F(RegisterTest, RepliesOfOneRegister) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st;
    // The reply scripted for 301 names register 302 on purpose. If its 5 survived into the next
    // parse, the bare "reg(302)" would pass for a complete answer with the value 5.
    st.greg_replies[300] = "reg(300,5)";
    st.greg_replies[301] = "reg(302,5)";
    st.greg_replies[302] = "reg(302)";
    st.greg_replies[303] = "bad greg";
    st.greg_replies[304] = "what";
    st.greg_replies[305] = "reg(305,x)";
    sim.set_status(1, st);
    RegisterSet r;
    ASSERT_EQ(r.Connect(), 0);
    struct Case {
        int n, want, value;
    };
    // A reply that names another register, lacks the value or holds no number gives 1, "bad greg"
    // gives -2 and unknown text gives -9. In all of these the register stays without a value.
    for (Case c : {Case{300, 0, 5}, Case{301, 1, kRegNone}, Case{302, 1, kRegNone}, Case{303, -2, kRegNone},
                   Case{304, -9, kRegNone}, Case{305, 1, kRegNone}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(r.GetRegister(c.n), c.want);
        EXPECT_EQ(r.m_machine[static_cast<size_t>(c.n)], c.value);
        // A short reply leaves no value of the reply before it behind.
        if (c.n == 302) {
            EXPECT_EQ(r.m_values[1], 0);
        }
    }
    // GetRegister works on the link opened by Connect above, while Query is used without a
    // Connect, as in the test before. The held link is therefore given up first.
    r.Close();
    m_msgs.shown.clear();
    EXPECT_EQ(r.Query("303"), 1);
    EXPECT_EQ(last_message(), "bad greg\n\n主板程序太老,请升级到6240911以后的程序");
}

TEST_F(RegisterTest, ReadAllStopsAtABadReply) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st;
    st.greg_replies[1280] = "bad greg";
    sim.set_status(1, st);
    RegisterSet r;
    EXPECT_EQ(r.GetAllRegisters(), 1);
    EXPECT_EQ(last_message(), "bad greg\n\n主板程序太老,请升级到6240909以后的程序");
    const std::vector<std::string> got = texts_register(sim.requests());
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "greg(121)");
    // The refused register is the last one asked for: the run stops there instead of skipping it.
    EXPECT_EQ(got.back(), "greg(1280)");
    // Only described registers from 100 on are asked for.
    int asked = 0;
    // The comparison adds 1 for each described register, giving the number of requests up to and
    // including 1280.
    for (int n = kRegFirstListed; n <= 1280; ++n) asked += register_table()[static_cast<size_t>(n)].kind != 0;
    EXPECT_EQ(static_cast<int>(got.size()), asked);
    // A run that was cut short builds no list, so a partial read is not displayed as if it were
    // the whole set.
    EXPECT_TRUE(r.m_machine_list.empty());
    EXPECT_EQ(theEngine.m_link_busy, 0);
}

TEST_F(RegisterTest, CompareAndOverwrite) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    SimStatus st;
    st.get_unset = true;
    st.registers[121] = 6241122;
    st.registers[127] = 0;
    st.registers[134] = 77;
    st.registers[210] = 100;
    st.registers[211] = 200;
    st.registers[238] = 150;
    st.registers[1201] = 30;
    sim.set_status(1, st);
    RegisterSet r;
    // The file: 121 and 134 differ but are the board's own; 127 may be written; 210 agrees;
    // 211, 238 and 1201 differ; 212 has a value the machine lacks; the rest none.
    r.m_file[121] = 6190101;
    r.m_file[127] = 1;
    r.m_file[134] = 78;
    r.m_file[210] = 100;
    r.m_file[211] = 250;
    r.m_file[238] = -20;
    r.m_file[1201] = 45;
    r.m_file[212] = 9;
    // What the lists show does not decide whether values were read: filters that hide every
    // value, and a file list never built, still compare.
    r.m_file_filter = 4;
    r.m_machine_filter = 4;
    ASSERT_EQ(r.CompareFileWithMachine(), 0);
    // Each line gives the file's value first and the machine's second. Register 210 agrees and is
    // missing; 121 and 134 are listed here although the overwrite below leaves them alone.
    EXPECT_EQ(r.m_result,
              "[121]  6190101<>6241122  //主板软件版本号\r\n"
              "[127]  1<>0  //是否自定零点\r\n"
              "[134]  78<>77  //主板编号\r\n"
              "[211]  250<>200  //按键移动速度Y\r\n"
              "[212]  9<>空  //按键移动速度Z\r\n"
              "[238]  -0.20<>1.50  //拉料补偿\r\n"
              "[1201]  0.45<>0.30  //刀具偏移X@笔1\r\n");

    const size_t before = sim.requests().size();
    m_msgs.shown.clear();
    ASSERT_EQ(r.WriteFileToMachine(), 0);
    std::vector<std::string> got = texts_register(sim.requests());
    got.erase(got.begin(), got.begin() + static_cast<long>(before));
    // Writing goes in rising register order, sends only what differs and may be written, and
    // closes with a single "sreg(9,1)" for the whole run, not one per register.
    EXPECT_EQ(got, (std::vector<std::string>{"sreg(127,1)", "sreg(211,250)", "sreg(212,9)", "sreg(238,-20)",
                                             "sreg(1201,45)", "sreg(9,1)"}));
    const std::string summary = "修改成功寄存器个数: 5 \r\n修改失败个数: 0\r\n\r\n";
    ASSERT_EQ(m_msgs.shown.size(), 1u);
    EXPECT_EQ(m_msgs.shown[0].text, summary);
    // In these lines the new value stands before the arrow and the value the machine held before
    // it stands after, so "(250)==>(200)" means 200 was replaced by 250.
    EXPECT_EQ(r.m_result, summary +
                              "[127]  (1)==>(0) 成功  //是否自定零点\r\n"
                              "[211]  (250)==>(200) 成功  //按键移动速度Y\r\n"
                              "[212]  (9)==>(空) 成功  //按键移动速度Z\r\n"
                              "[238]  (-0.20)==>(1.50) 成功  //拉料补偿\r\n"
                              "[1201]  (0.45)==>(0.30) 成功  //刀具偏移X@笔1\r\n");
    EXPECT_EQ(sim.status(1).registers.at(211), 250);

    // One refusal: the others go on, and no "sreg(9,1)" ends the run.
    r.m_file[211] = 260;
    r.m_file[238] = -30;
    st = sim.status(1);
    st.sreg_replies[211] = "refused";
    sim.set_status(1, st);
    const size_t second = sim.requests().size();
    m_msgs.shown.clear();
    EXPECT_EQ(r.WriteFileToMachine(), 1);
    got = texts_register(sim.requests());
    got.erase(got.begin(), got.begin() + static_cast<long>(second));
    EXPECT_EQ(got, (std::vector<std::string>{"sreg(211,260)", "sreg(238,-30)"}));
    EXPECT_EQ(m_msgs.shown.back().text, "修改成功寄存器个数: 1 \r\n修改失败个数: 1\r\n\r\n");
    // The old value shown is 250, the one written by the first overwrite, so the second run works
    // from the machine's updated values.
    EXPECT_NE(r.m_result.find("[211]  (260)==>(250) 修改失败  //按键移动速度Y\r\n"), std::string::npos);
    EXPECT_EQ(theEngine.m_link_busy, 0);

    // Nothing read from a file: the comparison says so.
    RegisterSet empty;
    m_msgs.shown.clear();
    EXPECT_EQ(empty.CompareFileWithMachine(), 1);
    EXPECT_EQ(last_message(), "请先从文件读出要比较的参数");
    EXPECT_EQ(empty.m_result, "没法比较当前机器的参数和文件里面的参数");
}

// The worker polls over the same TCP link while all registers are read; it used to be free to
// poll between two requests of the editor.
TEST_F(RegisterTest, WorkerNeverPollsBetweenRegisters) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    poll_head1_over_tcp(sim);
    uint32_t ip = 0;
    ASSERT_EQ(theEngine.head_address(0, &ip), 0);
    theEngine.m_board_date = 6241122;
    // Without a known board the worker could send a "greg" of its own, which the count below would
    // take for the editor's.
    theEngine.m_board_ip = ip;  // the board is known: every "greg" is the editor's
    auto polls = [](const std::vector<SimRequest>& log) {
        size_t n = 0;
        for (const SimRequest& r : log) n += r.text.rfind("greg(", 0) != 0;
        return n;
    };
    MachinePollThread worker;
    worker.start(theEngine, program_worker_calls());
    // The worker has to be polling before the baseline is taken, or the reads could finish before
    // it ever competes for the link.
    ASSERT_TRUE(sim.wait_until([&](const std::vector<SimRequest>& log) { return polls(log) >= 1; }, vorn_test::kLoopbackWaitMs));
    const size_t polls_before = polls(sim.requests());
    RegisterSet r;
    int rounds = 0;
    // Reading goes on until three more polls have got in between the rounds, with ten rounds as
    // the upper limit so that the loop always ends.
    while (rounds < 10 && polls(sim.requests()) < polls_before + 3) {
        ASSERT_EQ(r.GetAllRegisters(), 0);
        ++rounds;
    }
    worker.stop();
    // This is the length of one full read, one request for each described register, and so the
    // length of each stretch of the log to check.
    int described = 0;
    for (int n = kRegFirstListed; n < kRegCount; ++n) described += register_table()[static_cast<size_t>(n)].kind != 0;
    const std::vector<SimRequest> log = sim.requests();
    int runs = 0;
    for (size_t k = 0; k < log.size(); ++k) {
        // 121 is the lowest described register, so its request marks the start of a full read.
        if (log[k].text != "greg(121)") continue;
        ++runs;
        // Stops the test before the inner loop could index past the end of the log if a run were
        // incomplete.
        ASSERT_LE(k + static_cast<size_t>(described), log.size());
        for (size_t m = k; m < k + static_cast<size_t>(described); ++m)
            EXPECT_EQ(log[m].text.rfind("greg(", 0), 0u) << m << ": " << log[m].text;
        // Jumps to the last request of this run; the loop's own increment then moves on to the one
        // after it.
        k += static_cast<size_t>(described) - 1;
    }
    EXPECT_EQ(runs, rounds);
    EXPECT_EQ(theEngine.m_link_busy, 0);
    // Undoes the board address set above, once the worker has stopped and can no longer read it.
    theEngine.m_board_ip = 0;
}
