// The parameter set against the loopback machine: the blocks of each version over UDP and TCP,
// the handshake's refusals and silence, a refused block, a get that gives the set back, the
// runs a bad block reply cuts short, and the worker's polls kept out of a running set.
#include <map>
#include <string>
#include <vector>

#include "app/worker.h"
#include "machine/link_fixture.h"
#include "settings/param_set.h"

using vorn_test::MachineSim;
using vorn_test::SimRequest;

namespace {

MachineParams sample() {
    MachineParams p;
    for (int k = 2; k <= kParCount; ++k) {
        if (par_is_double(k)) p.dbls[k] = k + 0.25;
        else p.ints[k] = k;
    }
    p.dbls[21] = 1.25;
    p.dbls[122] = 1.0001;
    p.ints[130] = 3;
    p.ints[129] = 13;
    p.ints[127] = 1;
    // Values the controller checks when they come back.
    p.ints[16] = 3200;
    p.ints[26] = 2500;
    p.ints[3] = 1;
    p.ints[40] = 3;
    return p;
}

std::vector<std::string> texts_exchange(const std::vector<SimRequest>& log) {
    std::vector<std::string> out;
    for (const SimRequest& r : log) out.push_back(r.text);
    return out;
}

// The requests of a set of blocks 1 to last, after the handshake.
std::vector<std::string> set_texts(const MachineParams& p, int last) {
    std::vector<std::string> out = {"spr(0)"};
    for (int n = 1; n <= last; ++n) out.push_back(block_text(p, n));
    out.push_back("spr(999)");
    return out;
}

}  // namespace

class ParamExchangeTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        g_param_timing = ParamTiming{300, 300};
        theEngine.m_board_date = 6241122;
    }
    void TearDown() override {
        g_param_timing = ParamTiming{};
        LinkTest::TearDown();
    }
    std::string last_message() const { return m_msgs.shown.empty() ? "" : m_msgs.shown.back().text; }
};

TEST_F(ParamExchangeTest, SetSendsTheBlocksOfTheBoardsVersion) {
    struct Case {
        int board_date;
        int last;
    };
    for (Case c : {Case{6190201, 17}, Case{6221008, 19}, Case{6221009, 20}}) {
        SCOPED_TRACE(c.board_date);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        theEngine.m_board_date = c.board_date;
        ParamSet set;
        set.m_params = sample();
        m_msgs.shown.clear();
        EXPECT_EQ(set.SetToMachine(), 0);
        const std::vector<SimRequest> got = sim.requests();
        EXPECT_EQ(texts_exchange(got), set_texts(set.m_params, c.last));
        for (const SimRequest& r : got) {
            EXPECT_FALSE(r.tcp);
            EXPECT_EQ(r.bytes, r.text.size() + 1);  // with its NUL
            EXPECT_EQ(r.from.port, kMachineUdpPort);
        }
        EXPECT_TRUE(m_msgs.shown.empty());
        EXPECT_EQ(theEngine.m_link_busy, 0);
    }
}

// Over TCP the set takes the persistent link when it is up, else connects and registers one;
// either way it closes the link at the end.
TEST_F(ParamExchangeTest, SetOverTcpClosesTheLink) {
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        theEngine.close_all_links();  // the link the last round's command left to a machine now gone
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        theEngine.m_port = 5001;
        if (up) {
            int v = 0;
            ASSERT_EQ(theEngine.get_register(121, &v, 0, 1), 0);
            ASSERT_EQ(theEngine.m_sock_connected, 1);
        }
        const int before = sim.accepted();
        ParamSet set;
        set.m_params = sample();
        EXPECT_EQ(set.SetToMachine(), 0);
        EXPECT_EQ(sim.accepted(), before + (up ? 0 : 1));
        EXPECT_EQ(theEngine.m_sock_connected, 0);
        EXPECT_EQ(theEngine.m_sock, -1);
        std::vector<SimRequest> got = sim.requests();
        if (up) got.erase(got.begin());  // the read that brought the link up
        EXPECT_EQ(texts_exchange(got), set_texts(set.m_params, 20));
        for (const SimRequest& r : got) EXPECT_EQ(r.port, 5001);
        // The next command connects again.
        EXPECT_EQ(theEngine.send_machine_text("cmd(1004)", 0), 0);
        EXPECT_EQ(sim.accepted(), before + (up ? 1 : 2));
    }
}

TEST_F(ParamExchangeTest, HandshakeRefusalsAndSilence) {
    struct Case {
        const char* name;
        std::string open_reply;
        int language;
        int want;
        size_t requests;
        std::string message;
    };
    const Case cases[] = {
        {"busy", "machine is busy", 2, 15, 1, "machine is busy! it is cutting or paused, the parameters cannot be set"},
        {"busy_zh", "machine is busy", 1, 15, 1, "机器正在加工或者暂停中,不能设置参数"},
        {"too_old", "spr", 2, 15, 1,
         "error 015: test network no match! machine is too old: boards older than May 2018 cannot set parameters"},
        {"too_old_zh", "spr", 0, 15, 1, "2018年5月以前的主板不能设置参数"},
        {"silent", "", 2, 5, 5, "error 005: test network (recv) time out!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        MachineSim::Height h;
        h.open_reply = c.open_reply;
        sim.set_height(h);
        theEngine.m_language = c.language;
        m_msgs.shown.clear();
        ParamSet set;
        set.m_params = sample();
        EXPECT_EQ(set.SetToMachine(), c.want);
        const std::vector<std::string> got = texts_exchange(sim.requests());
        EXPECT_EQ(got, std::vector<std::string>(c.requests, "spr(0)"));
        ASSERT_EQ(m_msgs.shown.size(), 1u);
        EXPECT_EQ(m_msgs.shown[0].text, c.message);
        EXPECT_EQ(theEngine.m_link_busy, 0);
    }
}

TEST_F(ParamExchangeTest, RefusedBlockEndsTheSet) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    MachineSim::Params mp;
    mp.set_replies[4] = "no";
    sim.set_params(mp);
    ParamSet set;
    set.m_params = sample();
    EXPECT_EQ(set.SetToMachine(), 1);
    std::vector<std::string> want = set_texts(set.m_params, 4);
    want.pop_back();  // no "spr(999)"
    EXPECT_EQ(texts_exchange(sim.requests()), want);
    EXPECT_EQ(last_message(), "error 010: check graph error!");
    // A value that cannot be sent stops the set before anything goes.
    set.m_params.dbls[93] = 1e12;
    m_msgs.shown.clear();
    const size_t before = sim.requests().size();
    EXPECT_EQ(set.SetToMachine(), 1);
    EXPECT_EQ(sim.requests().size(), before);
    EXPECT_EQ(last_message(), "param error! ");
}

// A set never read from the controller (what a failed get leaves in the dialog) is not sent:
// it would write zeros over every value the controller holds.
TEST_F(ParamExchangeTest, SetNeverReadIsNotSent) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    ParamSet set;
    EXPECT_EQ(set.SetToMachine(), 1);
    EXPECT_TRUE(sim.requests().empty());
    EXPECT_EQ(last_message(), "please [get from machine]");
}

TEST_F(ParamExchangeTest, SilentBlockIsError009) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    // The handshake and block 1 are answered, block 2 never.
    for (int k = 0; k < 2; ++k) sim.push_fault(vorn_test::SimFault::none);
    for (int k = 0; k < 5; ++k) sim.push_fault(vorn_test::SimFault::no_reply);
    ParamSet set;
    set.m_params = sample();
    EXPECT_EQ(set.SetToMachine(), 1);
    const std::vector<std::string> got = texts_exchange(sim.requests());
    ASSERT_EQ(got.size(), 2u + 5u);
    for (size_t k = 2; k < got.size(); ++k) EXPECT_EQ(got[k], block_text(set.m_params, 2));
    EXPECT_EQ(last_message(), "error 009: recv graph time out!");
    EXPECT_EQ(theEngine.m_link_busy, 0);
}

TEST_F(ParamExchangeTest, GetGivesTheSetBack) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    ParamSet set;
    set.m_params = sample();
    ASSERT_EQ(set.SetToMachine(), 0);
    ParamSet back;
    EXPECT_EQ(back.GetFromMachine(), 0);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    for (int k = 2; k <= kParCount; ++k) {
        SCOPED_TRACE(k);
        if (par_is_double(k)) EXPECT_DOUBLE_EQ(back.m_params.dbls[k], set.m_params.dbls[k]);
        else EXPECT_EQ(back.m_params.ints[k], set.m_params.ints[k]);
    }
    std::vector<std::string> want = {"gpr(0)"};
    for (int n = 1; n <= 20; ++n) want.push_back("gpr(" + std::to_string(n) + ")");
    const std::vector<std::string> got = texts_exchange(sim.requests());
    EXPECT_EQ(std::vector<std::string>(got.end() - 21, got.end()), want);
}

// A controller no one has set answers every block whole: get from machine reads its set without
// a "param error!", and set to machine then writes back exactly what the controller held, the
// repeated and fixed values of a block among them. A value changed between the two reaches it.
TEST_F(ParamExchangeTest, GetThenSetGivesTheControllersSetBack) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::map<int, std::vector<int>> held = sim.params().blocks;
    ASSERT_EQ(held, vorn_test::controller_param_blocks());
    for (int n = 1; n <= 20; ++n) ASSERT_EQ(held.at(n).size(), static_cast<size_t>(block_size(n))) << n;
    ParamSet set;
    EXPECT_EQ(set.GetFromMachine(), 0);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_EQ(set.m_params.ints[26], 2500);  // the work size
    EXPECT_EQ(set.m_params.ints[27], 1600);
    EXPECT_DOUBLE_EQ(set.m_params.dbls[21], 300.0);
    EXPECT_DOUBLE_EQ(set.m_params.dbls[122], 1.0);
    EXPECT_EQ(set.m_params.ints[130], 3);  // air pumps: code 4
    EXPECT_DOUBLE_EQ(set.m_params.dbls[149], 5.5);
    EXPECT_EQ(set.SetToMachine(), 0);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_EQ(sim.params().blocks, held);

    set.m_params.ints[27] = 1250;
    set.m_params.dbls[22] = 150.5;
    EXPECT_EQ(set.SetToMachine(), 0);
    std::map<int, std::vector<int>> want = held;
    want[4][1] = 1250;
    want[3][1] = 15050;
    EXPECT_EQ(sim.params().blocks, want);
    ParamSet back;
    EXPECT_EQ(back.GetFromMachine(), 0);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_EQ(back.m_params.ints[27], 1250);
    EXPECT_DOUBLE_EQ(back.m_params.dbls[22], 150.5);
}

// A bad reply ends its run of blocks; the next run is still asked for.
TEST_F(ParamExchangeTest, BadRepliesCutTheirRunShort) {
    struct Case {
        const char* name;
        int block;
        std::string reply;
        int board_date;
        std::vector<int> asked;
    };
    const Case cases[] = {
        {"block_3_answers_4", 3, "gpr(4,2000,2000,2000,2000,2000,0,0,0)", 6241122, {1, 2, 3, 18, 19, 20}},
        {"travel_19", 3, "gpr(3,19,2000,2000,2000,2000,0,0,0)", 6221008, {1, 2, 3, 18, 19}},
        {"switch_2", 5, "gpr(5,2,0,0,0,0,0,0,0,0)", 6190201, {1, 2, 3, 4, 5}},
        {"short_block_19", 19, "gpr(19,1,2)", 6241122, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        ParamSet seed;
        seed.m_params = sample();
        theEngine.m_board_date = 6241122;
        ASSERT_EQ(seed.SetToMachine(), 0);
        MachineSim::Params mp = sim.params();
        mp.get_replies[c.block] = c.reply;
        sim.set_params(mp);
        const size_t before = sim.requests().size();
        theEngine.m_board_date = c.board_date;
        m_msgs.shown.clear();
        ParamSet back;
        const MachineParams fresh;
        EXPECT_EQ(back.GetFromMachine(), 0);
        std::vector<std::string> want = {"gpr(0)"};
        for (int n : c.asked) want.push_back("gpr(" + std::to_string(n) + ")");
        const std::vector<std::string> got = texts_exchange(sim.requests());
        EXPECT_EQ(std::vector<std::string>(got.begin() + static_cast<long>(before), got.end()), want);
        EXPECT_EQ(last_message(), "param error! ");
        // Nothing of the bad block is stored: its first position keeps the fresh value.
        const int first_pos[] = {0, 2, 16, 21, 26, 3, 40, 32, 48, 56, 61, 70, 83, 99, 108, 111, 120, 130, 134, 143, 152};
        const int pos = first_pos[c.block];
        if (par_is_double(pos)) EXPECT_EQ(back.m_params.dbls[pos], fresh.dbls[pos]);
        else EXPECT_EQ(back.m_params.ints[pos], fresh.ints[pos]);
    }
}

TEST_F(ParamExchangeTest, WorkerNeverPollsBetweenBlocks) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    poll_head1_over_tcp(sim);
    auto is_param = [](const std::string& t) { return t.rfind("spr(", 0) == 0 || t.rfind("gpr(", 0) == 0; };
    auto polls = [&](const std::vector<SimRequest>& log) {
        size_t n = 0;
        for (const SimRequest& r : log)
            if (!is_param(r.text)) ++n;
        return n;
    };
    MachinePollThread worker;
    worker.start(theEngine, program_worker_calls());
    ASSERT_TRUE(sim.wait_until([&](const std::vector<SimRequest>& log) { return polls(log) >= 1; }, vorn_test::kLoopbackWaitMs));
    const size_t polls_before = polls(sim.requests());
    ParamSet set;
    set.m_params = sample();
    int rounds = 0;
    while (rounds < 30 && polls(sim.requests()) < polls_before + 4) {
        ASSERT_EQ(set.SetToMachine(), 0);
        ASSERT_EQ(set.GetFromMachine(), 0);
        ++rounds;
    }
    worker.stop();
    const std::vector<SimRequest> log = sim.requests();
    int runs = 0;
    for (size_t k = 0; k < log.size(); ++k) {
        if (log[k].text != "spr(0)" && log[k].text != "gpr(0)") continue;
        ++runs;
        const size_t want = log[k].text == "spr(0)" ? 22 : 21;
        ASSERT_LE(k + want, log.size());
        for (size_t m = k; m < k + want; ++m) EXPECT_TRUE(is_param(log[m].text)) << m << ": " << log[m].text;
        k += want - 1;
    }
    EXPECT_EQ(runs, 2 * rounds);
    EXPECT_EQ(theEngine.m_link_busy, 0);
    EXPECT_TRUE(m_msgs.shown.empty()) << m_msgs.shown[0].text;
}
