// The label head's steps against the loopback machine and label printer, the worker's status
// poll reading head 1's feedback each tick: positions, the walk from label to label into
// cutting or continuous cutting, the repeated label command and the time-out, step errors,
// and the label content of each kind.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/job_starts.h"
#include "geometry/remark.h"
#include "machine/label_out.h"
#include "machine/label_steps.h"
#include "machine/transfer_fixture.h"
#include "platform/held_clock.h"
#include "platform/text.h"
#include "platform/ticks.h"

using vorn_test::LabelPrinterSim;
using vorn_test::MachineSim;
using vorn_test::SimLabelScript;
using vorn_test::SimStatus;

namespace {

class LabelStepsTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_label_type = 1;
        e.m_label_link = 0;
        e.m_label_check_status = 0;
        e.m_label_behind = 0;
        e.m_label_paper_out = 0;
        e.m_label_mode = 0;
        e.m_label_skip_pen = 5;
        e.m_label_font_double = 0;
        e.m_size_decimals = 0;
        e.m_label_prefix.clear();
        e.m_label_suffix.clear();
        e.m_conti_cutting = 0;
        e.m_remarks.clear();
        const uint32_t ip = vorn_test::test_ip(30);
        for (int k = 0; k < 4; ++k) e.m_label_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
        // Short waits keep the tests short; the job's time-out is only a ceiling here, so that a
        // loaded machine's slow ticks never end a job (the test of the time-out sets its own).
        g_label_step_timing = LabelStepTiming{80, 30, 120000};
        g_label_reply_ms = 300;
        g_job_start_timing = JobStartTiming{600, 600, 1500, 600, 600, 150, 20, 150};
    }
    void TearDown() override {
        Cengine& e = theEngine;
        e.m_label_busy = e.m_label_index = e.mfunc_step = e.m_label_run_type = 0;
        e.m_remarks.clear();
        g_label_step_timing = LabelStepTiming{};
        g_label_reply_ms = kLabelReplyMs;
        g_job_start_timing = JobStartTiming{};
        CommandTest::TearDown();
    }
    static SimStatus ready(int fbk = 0) {
        SimStatus st;
        st.values[4] = 1;   // at its origin
        st.values[23] = 3;  // ready
        st.values[7] = fbk;
        return st;
    }
    // One timer-3 tick: the worker's poll of head 1, then the label step.
    void tick() {
        theEngine.poll_machines(1);
        label_step(theEngine, &m_tick, &m_repeat);
    }
    bool tick_until(const std::function<bool()>& done, uint32_t ms = 120000) {
        const uint32_t t0 = vorn::ticks_ms();
        while (!done()) {
            if (vorn::ticks_passed(t0, ms)) return false;
            tick();
            vorn::sleep_ms(5);
        }
        return true;
    }
    // The commands head 1 received, a command repeated at once counted once.
    static std::vector<std::string> commands(const MachineSim& sim) {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (r.text.rfind("cmd(", 0) == 0 && (out.empty() || out.back() != r.text)) out.push_back(r.text);
        return out;
    }
    static uint32_t first_arrival(const MachineSim& sim, const std::string& text) {
        for (const auto& r : sim.requests())
            if (r.text == text) return r.ticks;
        return 0;
    }
    void start_job(int run_type, int step) {
        Cengine& e = theEngine;
        e.m_label_run_type = run_type;
        e.m_label_busy = 1;
        e.m_label_index = 0;
        e.mfunc_step = step;
        m_tick = m_repeat = vorn::ticks_ms();
    }
    std::string last_message() const { return m_msgs.shown.empty() ? std::string() : m_msgs.shown.back().text; }
    // The link fixture records the status lines.
    std::string last_line() const {
        const auto lines = m_status.lines();
        return lines.empty() ? std::string() : lines.back().text;
    }

    uint32_t m_tick = 0, m_repeat = 0;
};

}  // namespace

TEST_F(LabelStepsTest, PositionsInHundredths) {
    Cengine& e = theEngine;
    add_rect(0, 0, 200, 100);
    add_rect(300, 0, 360, 80);
    Cremark r;
    r.x = 12.5;
    r.y = 6.75;
    e.m_remarks.push_back(r);
    struct Case {
        int type, behind, item;
        double x, y;
    } cases[] = {
        {1, 0, 0, 10000, 5000},   {1, 1, 0, 15000, 5000},  // behind: the larger of 100 and 200 - 50
        {1, 1, 1, 33000, 4000},                            // 60 mm wide: its middle
        {150, 1, 0, 1250, 675},                            // a remark's own position
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.item);
        e.m_label_behind = c.behind;
        double x = 0, y = 0;
        ASSERT_TRUE(label_position(e, c.type, c.item, &x, &y));
        EXPECT_DOUBLE_EQ(x, c.x);
        EXPECT_DOUBLE_EQ(y, c.y);
    }
    double x = 0, y = 0;
    EXPECT_FALSE(label_position(e, 1, 2, &x, &y));
    EXPECT_FALSE(label_position(e, 150, 1, &x, &y));
    EXPECT_FALSE(label_position(e, 250, 0, &x, &y));
}

// Two pieces labelled in turn, the head's codes given on the test's word; what follows the
// last label by the label mode: nothing, the cut start, or the cut start and continuous cutting.
TEST_F(LabelStepsTest, WalksFromLabelToLabelByTheMode) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    Cengine& e = theEngine;
    add_rect(0, 0, 200, 100);
    add_rect(300, 0, 360, 80);
    e.m_label_behind = 1;
    e.m_label_paper_out = 1;
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        sim.set_status(1, ready());
        sim.set_label_script(1, SimLabelScript{true, -1});
        e.m_label_mode = mode;
        e.m_conti_cutting = 0;
        ASSERT_EQ(doc.StartLabel(), 0) << last_message();
        EXPECT_EQ(e.m_label_run_type, 1);
        m_tick = m_repeat = vorn::ticks_ms();
        ASSERT_TRUE(tick_until([&] { return e.mfunc_step == 1; }));
        for (int item : {0, 1}) {
            SCOPED_TRACE(item);
            const uint32_t at_aim = vorn::ticks_ms();
            sim.label_word(1);  // 48: at the label position
            ASSERT_TRUE(tick_until([&] { return e.mfunc_step == 4; })) << last_message();
            const std::string cmd2 = item == 0 ? "cmd(1086,2,15000,5000)" : "cmd(1086,2,33000,4000)";
            // The label command waits at the position before it goes.
            EXPECT_GE(static_cast<uint32_t>(first_arrival(sim, cmd2) - at_aim), 80u);
            sim.label_word(1);  // 74: applied
            if (item == 0) {
                ASSERT_TRUE(tick_until([&] { return e.m_label_index == 1 && e.mfunc_step == 1; }));
            }
        }
        ASSERT_TRUE(tick_until([&] { return e.m_label_busy == 0; })) << last_message();
        EXPECT_EQ(e.mfunc_step, 0);
        EXPECT_EQ(e.m_label_index, 0);
        EXPECT_EQ(e.m_conti_cutting, mode == 2 ? 1 : 0);
        std::vector<std::string> want = {"cmd(1086,1,15000,5000)", "cmd(1086,2,15000,5000)", "cmd(1086,1,33000,4000)",
                                         "cmd(1086,2,33000,4000)"};
        if (mode != 0) want.push_back("cmd(1002)");
        std::vector<std::string> all = commands(sim);
        ASSERT_GE(all.size(), want.size());
        EXPECT_EQ(std::vector<std::string>(all.end() - static_cast<long>(want.size()), all.end()), want);
        EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    }
    const std::vector<std::string> frames = printer.frames();
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[0], label_text_frame("200*100", 0, false));
    EXPECT_EQ(frames[1], label_text_frame("60*80", 0, false));
}

// A head that stays at the label position gets the label command again and again, and gives
// up the time-out after the step that sent it first. The clock moves only by the ticks' pauses,
// so the repeats are counted against the time-out however busy the machine.
TEST_F(LabelStepsTest, RepeatsTheLabelCommandThenTimesOut) {
    g_label_step_timing.timeout_ms = 400;
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    sim.set_status(1, ready(48));
    Cengine& e = theEngine;
    add_rect(0, 0, 200, 100);
    vorn::HeldClock clock;
    start_job(1, 0);
    ASSERT_TRUE(tick_until([&] { return e.mfunc_step == 3; }));
    const uint32_t sent = vorn::ticks_ms();
    ASSERT_TRUE(tick_until([&] { return e.m_label_busy == 0; }));
    EXPECT_GE(static_cast<uint32_t>(vorn::ticks_ms() - sent), 400u - 60u);
    EXPECT_EQ(last_message(), "fbk: 48 ,timed out at this touch screen code,mfunc_step timeout : 3 ");
    EXPECT_EQ(last_line().find("fbk: 48 ,timed out at this touch screen code,mfunc_step timeout : 3 ") != std::string::npos, true) << last_line();
    int repeats = 0;
    for (const auto& r : sim.requests()) repeats += r.text == "cmd(1086,2,10000,5000)";
    EXPECT_GE(repeats, 3);
    EXPECT_EQ(e.mfunc_step, 0);
    EXPECT_EQ(e.m_label_index, 0);
}

TEST_F(LabelStepsTest, StepErrorsEndTheJob) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    add_rect(0, 0, 200, 100);
    add_rect(300, 0, 360, 80);
    struct Case {
        int step, fbk;
        const char* message;  // "" the job goes on
    } cases[] = {
        {2, 51, "fbk: 51 ,wrong state at this touch screen code,mfunc_step error : 2 "},
        {0, 75, "fbk: 75 ,wrong state at this touch screen code,mfunc_step error : 0 "},
        {1, 74, "fbk: 74 ,wrong state at this touch screen code,mfunc_step error : 1 "},
        {4, 48, "fbk: 48 ,wrong state at this touch screen code,mfunc_step error : 4 "},
        {3, 40, "fbk: 40 ,wrong state at this touch screen code,mfunc_step error : 3 "},
        {1, 99, "machine1 error, fbk: 99: machine 1 reported an error and the job ended\n\nsee the bottom line of touch screen 1"},
        {2, 41, ""},
        {0, 3, ""},
        {4, 75, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.step) + "/" + std::to_string(c.fbk));
        m_msgs.shown.clear();
        sim.set_status(1, ready(c.fbk));
        start_job(1, c.step);
        e.m_label_index = 1;
        tick();
        if (*c.message) {
            EXPECT_EQ(last_message(), c.message);
            EXPECT_NE(last_line().find(c.message), std::string::npos) << last_line();
            EXPECT_EQ(e.m_label_busy, 0);
            EXPECT_EQ(e.mfunc_step, 0);
            EXPECT_EQ(e.m_label_index, 0);
        } else {
            EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
            EXPECT_EQ(e.m_label_busy, 1);
            EXPECT_EQ(e.mfunc_step, c.step);
        }
    }
}

// A source without positions never steps: the job ends at once with the type error. An item
// that no longer exists ends it quietly.
TEST_F(LabelStepsTest, SourcesWithoutPositionsEndTheJob) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready(48));
    Cengine& e = theEngine;
    add_rect(0, 0, 200, 100);
    for (int type : {0, 200, 250, -3}) {
        SCOPED_TRACE(type);
        start_job(type, 0);
        tick();
        EXPECT_EQ(last_message(), vorn::c_format("label type error, label type = %d", type));
        EXPECT_EQ(e.m_label_busy, 0);
    }
    m_msgs.shown.clear();
    start_job(1, 0);
    e.m_label_index = 3;
    tick();
    EXPECT_EQ(e.m_label_busy, 0);
    EXPECT_EQ(e.m_label_index, 0);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_TRUE(commands(sim).empty());
}

// The printer is asked whether the label came out before the label command, and whether it
// was taken after it.
TEST_F(LabelStepsTest, PaperChecks) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    Cengine& e = theEngine;
    add_rect(0, 0, 200, 100);
    add_rect(300, 0, 360, 80);
    e.m_label_check_status = 1;
    printer.set_status_byte(0x16);  // the exit is empty
    sim.set_status(1, ready(48));
    start_job(1, 2);
    m_tick -= 1000;
    tick();
    EXPECT_EQ(last_message(), "fbk: 48 ,have no label: no label paper came out,mfunc_step error : 2 ");
    EXPECT_EQ(e.m_label_busy, 0);
    printer.set_status_byte(0x12);  // a label lies there
    sim.set_status(1, ready(74));
    start_job(1, 4);
    tick();
    EXPECT_EQ(last_message(), "fbk: 74 ,have label: the label paper was not taken away,mfunc_step error : 0 ");
    EXPECT_EQ(e.m_label_busy, 0);
}

namespace {

std::string gbk(const char* utf8) { return vorn::utf8_to_gbk(utf8); }

}  // namespace

TEST_F(LabelStepsTest, ContentByKind) {
    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    Cengine& e = theEngine;
    add_rect(0, 0, 99.96, 50);
    add_rect(0, 0, 120, 80.4);
    Cremark r;
    r.text = "中文 R1";
    e.m_remarks.push_back(r);
    struct Case {
        int type, item, decimals;
        const char* prefix;
        std::string frame;
    } cases[] = {
        {1, 0, 0, "", label_text_frame("100*50", 0, false)},
        {1, 0, 1, "", label_text_frame("100.0*50.0", 0, false)},
        {1, 1, 0, "", label_text_frame("120*80", 0, false)},
        {1, 1, 1, "A-", label_text_frame("A-120.0*80.4#", 0, false)},
        {101, 0, 0, "", label_text_frame(gbk("中文 R1"), 0, false)},
        {102, 0, 0, "", label_qr_frame(gbk("中文 R1"), 0, false, false)},
        {103, 0, 0, "", label_qr_frame(gbk("中文 R1"), 0, true, false)},
    };
    std::vector<std::string> want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.decimals);
        start_job(c.type, 0);
        e.m_label_index = c.item;
        e.m_size_decimals = c.decimals;
        e.m_label_prefix = c.prefix;
        e.m_label_suffix = *c.prefix ? "#" : "";
        send_label_content(e, &m_tick);
        EXPECT_EQ(e.m_label_busy, 1);
        want.push_back(c.frame);
    }
    EXPECT_EQ(printer.frames(), want);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();

    start_job(7, 0);
    send_label_content(e, &m_tick);
    ASSERT_EQ(m_msgs.shown.size(), 2u);
    EXPECT_EQ(m_msgs.shown[0].text, "label type error, label type = 7");
    EXPECT_EQ(m_msgs.shown[1].text, "have no char to label");
    EXPECT_EQ(e.m_label_busy, 0);
    EXPECT_EQ(printer.frames().size(), want.size());
}

// A long remark is cut on a whole character; a label past the device's frame is not printed
// and ends the job instead of counting as done.
TEST_F(LabelStepsTest, LongContent) {
    std::string many;
    for (int i = 0; i < 600; ++i) many += "中";
    const std::string cut = gbk_prefix(gbk(("a" + many).c_str()), kLabelContentMax);
    EXPECT_EQ(cut.size(), 999u);
    EXPECT_EQ(vorn::gbk_to_utf8(cut), "a" + many.substr(0, 499 * 3));
    EXPECT_EQ(gbk_prefix(gbk("中中"), 3), gbk("中"));
    EXPECT_EQ(gbk_prefix("abc", 999), "abc");

    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    Cengine& e = theEngine;
    add_rect(0, 0, 10, 10);
    Cremark r;
    r.text = many;
    e.m_remarks.push_back(r);
    start_job(101, 0);
    send_label_content(e, &m_tick);
    EXPECT_EQ(e.m_label_busy, 0);
    EXPECT_EQ(last_message(), "label too long for the printer, 998 bytes, not printed");
    e.m_remarks[0].text = many.substr(0, 400 * 3);
    start_job(101, 0);
    m_msgs.shown.clear();
    send_label_content(e, &m_tick);
    EXPECT_EQ(e.m_label_busy, 1);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_EQ(printer.frames(), std::vector<std::string>{label_text_frame(gbk(many.substr(0, 1200).c_str()), 0, false)});
}
