// The Machine menu's label and text commands against the loopback machine, label printer and
// label head: the label mode each start result leaves, the label settings dialogs and what
// they store and save, the label test kinds, and the text commands on their pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "command_fixture.h"
#include "commands/job_starts.h"
#include "geometry/remark.h"
#include "languages.h"
#include "machine/label_out.h"
#include "machine/transfer_fixture.h"
#include "platform/text.h"
#include "settings_bytes.h"

using vorn_test::LabelHeadSim;
using vorn_test::LabelPrinterSim;
using vorn_test::MachineSim;
using vorn_test::SimStatus;

namespace {

class LabelCommandsTest : public CommandTest<TransferTest> {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        Cengine& e = theEngine;
        e.m_work_x = 2400;
        e.m_work_y = 1500;
        e.m_param_prompt = 1;
        e.m_label_type = 1;
        e.m_label_link = 0;
        e.m_label_check_status = 0;
        e.m_label_mode = 0;
        e.m_label_busy = 0;
        e.m_label_skip_pen = 5;
        e.m_label_test_type = 0;
        e.m_sockaccept = e.m_sockcount = 0;
        e.m_remarks.clear();
        e.m_text_behind = e.m_text_behind_corner = e.m_text_center = e.m_text_piece_size = 0;
        e.m_text_gap = 5;
        const uint32_t ip = vorn_test::test_ip(30);
        for (int k = 0; k < 4; ++k) e.m_label_ip[k] = static_cast<int>((ip >> (24 - 8 * k)) & 255);
        g_job_start_timing = JobStartTiming{600, 600, 1500, 600, 600, 150, 20, 150};
        g_label_reply_ms = 300;
    }
    void TearDown() override {
        Cengine& e = theEngine;
        e.m_label_busy = e.m_label_index = e.mfunc_step = e.m_label_run_type = 0;
        e.m_sockaccept = e.m_sockcount = 0;
        e.m_remarks.clear();
        g_job_start_timing = JobStartTiming{};
        g_label_reply_ms = kLabelReplyMs;
        CommandTest::TearDown();
    }
    static SimStatus ready() {
        SimStatus st;
        st.values[4] = 1;
        st.values[23] = 3;
        return st;
    }
    // The next prompt is answered with these values and checks (empty: as shown).
    void answer(std::vector<double> values, std::vector<int> checks = {}, std::vector<std::string> texts = {}) {
        op.prompts.push_back([values, checks, texts](vorn::ParamDialog& d) {
            for (size_t i = 0; i < values.size(); ++i) d.values[i] = values[i];
            for (size_t i = 0; i < checks.size(); ++i) d.checks[i] = checks[i];
            for (size_t i = 0; i < texts.size(); ++i) d.texts[i] = texts[i];
            return 1;
        });
    }
    void cancel() {
        op.prompts.push_back([](vorn::ParamDialog&) { return 0; });
    }
    std::string last_message() const { return m_msgs.shown.empty() ? std::string() : m_msgs.shown.back().text; }
    static std::vector<std::string> commands(const MachineSim& sim) {
        std::vector<std::string> out;
        for (const auto& r : sim.requests())
            if (r.text.rfind("cmd(", 0) == 0) out.push_back(r.text);
        return out;
    }
};

}  // namespace

TEST_F(LabelCommandsTest, TheTwelveEntriesAreBuilt) {
    for (int id : {33475, 33477, 33482, 33479, 33510, 33514, 33537, 33481, 33512, 33508, 33509, 33516})
        EXPECT_TRUE(doc.HasCommand(id)) << id;
}

// The label mode each start result leaves: a started job keeps its mode, a page without labels
// (8) what the start left, a refusal none.
TEST_F(LabelCommandsTest, LabelModeAfterTheStart) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    Cengine& e = theEngine;
    vorn_test::SimCutterScript sc;
    sc.feedback_after_label = 48;
    sim.set_cutter_script(1, sc);
    struct Case {
        const char* name;
        int command;  // 33477 label and cut, 33482 label and cut continue
        int type;
        bool drawing;
        int result_mode;
        int busy;
    } cases[] = {
        {"started", 33477, 1, true, 1, 1},
        {"started, continue", 33482, 1, true, 2, 1},
        {"no label left", 33477, 150, true, 1, 0},
        {"no label left, continue", 33482, 150, true, 2, 0},
        {"refused", 33477, 1, false, 0, 0},
        {"refused, continue", 33482, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        e.new_document(nullptr);
        e.m_remarks.clear();
        if (c.drawing) add_rect(100, 100, 300, 200, 2);
        Cremark outside;
        outside.x = 5000;  // beyond the work area in X alone: the start checks the drawing in Y
        outside.y = 150;
        e.m_remarks.push_back(outside);
        e.m_label_type = c.type;
        e.m_label_busy = 0;
        e.m_label_mode = 0;
        sim.set_status(1, ready());
        EXPECT_TRUE(doc.OnCommand(c.command));
        EXPECT_EQ(e.m_label_mode, c.result_mode) << last_message();
        EXPECT_EQ(e.m_label_busy, c.busy);
        if (c.busy) {
            EXPECT_EQ(e.m_label_run_type, c.type);
        }
    }
    // "label" itself runs in mode 0.
    e.new_document(nullptr);
    add_rect(100, 100, 300, 200, 2);
    e.m_label_type = 1;
    e.m_label_busy = 0;
    e.m_label_mode = 2;
    sim.set_status(1, ready());
    doc.OnCommand(33475);
    EXPECT_EQ(e.m_label_mode, 0);
    EXPECT_EQ(e.m_label_busy, 1);
}

// "label" with no label type and no prompts starts with type 0; the job start's first tick
// ends it with the type error.
TEST_F(LabelCommandsTest, LabelTypeZeroWithoutPrompts) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    vorn_test::SimCutterScript sc;
    sc.feedback_after_label = 51;
    sim.set_cutter_script(1, sc);
    sim.set_status(1, ready());
    Cengine& e = theEngine;
    e.m_param_prompt = 0;
    e.m_label_type = 0;
    add_rect(100, 100, 300, 200, 2);
    doc.OnCommand(33475);
    EXPECT_TRUE(op.asked.empty());
    EXPECT_EQ(e.m_label_busy, 1);
    EXPECT_EQ(e.m_label_run_type, 0);
}

TEST_F(LabelCommandsTest, LabelTypeAndOtherConfig) {
    Cengine& e = theEngine;
    answer({103}, {1, 1, 0});
    doc.OnCommand(33479);
    ASSERT_EQ(op.asked.size(), 1u);
    EXPECT_EQ(op.asked[0].value_captions[0], "label type");
    EXPECT_EQ(op.asked[0].check_captions[2], "behind");
    EXPECT_EQ(e.m_label_type, 103);
    EXPECT_EQ(e.m_label_check_status, 1);
    EXPECT_EQ(e.m_label_font_double, 1);
    const std::string saved = settings_bytes();
    EXPECT_FALSE(saved.empty());
    // 200 or more discards the whole dialog, the boxes too; nothing is saved.
    answer({200}, {0, 0, 1});
    doc.OnCommand(33479);
    EXPECT_EQ(e.m_label_type, 103);
    EXPECT_EQ(e.m_label_check_status, 1);
    EXPECT_EQ(e.m_label_behind, 0);
    EXPECT_EQ(settings_bytes(), saved);
    // A value no int holds is refused with its message.
    answer({-1e12}, {0, 0, 0});
    doc.OnCommand(33479);
    EXPECT_EQ(e.m_label_type, 103);
    EXPECT_EQ(last_message(), "value out of range");

    answer({7.9}, {1, 1});
    doc.OnCommand(33510);
    EXPECT_EQ(op.asked.back().value_captions[0], "label ignore SP");
    EXPECT_EQ(e.m_label_skip_pen, 7);
    EXPECT_EQ(e.m_size_decimals, 1);
    EXPECT_EQ(e.m_label_paper_out, 1);
    answer({250}, {0, 0});
    doc.OnCommand(33510);
    EXPECT_EQ(e.m_label_skip_pen, 7);
    EXPECT_EQ(e.m_size_decimals, 1);

    answer({}, {}, {"A-", "-Z"});
    doc.OnCommand(33514);
    EXPECT_EQ(e.m_label_prefix, "A-");
    EXPECT_EQ(e.m_label_suffix, "-Z");
    // Without prompts the settings commands only update the view.
    e.m_param_prompt = 0;
    const size_t asked = op.asked.size();
    const int redraws = op.redraws;
    for (int id : {33479, 33510, 33514, 33537}) doc.OnCommand(id);
    EXPECT_EQ(op.asked.size(), asked);
    EXPECT_EQ(op.redraws, redraws + 4);
}

TEST_F(LabelCommandsTest, LabelIP) {
    Cengine& e = theEngine;
    e.m_label_ip[0] = 192;
    e.m_label_ip[1] = 168;
    e.m_label_ip[2] = 1;
    e.m_label_ip[3] = 87;
    e.save_params(0);
    answer({10, 168, 1, 87});
    doc.OnCommand(33537);
    EXPECT_EQ(op.asked.back().value_captions[0], "IP 1");
    EXPECT_EQ(e.m_label_ip[0], 10);
    const std::string saved = settings_bytes();
    e.m_label_ip[0] = 0;
    e.load_params(0);
    EXPECT_EQ(e.m_label_ip[0], 10);
    struct Bad {
        double v[4];
    } bad[] = {{{300, 168, 1, 87}}, {{-1, 168, 1, 87}}, {{10, 168, 1, 255}}, {{10, 168, 1, 0}}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.v[0] + b.v[3]);
        answer({b.v[0], b.v[1], b.v[2], b.v[3]});
        doc.OnCommand(33537);
        EXPECT_EQ(last_message().rfind("label IP error: ", 0), 0u) << last_message();
        EXPECT_EQ(e.m_label_ip[0], 10);
        EXPECT_EQ(e.m_label_ip[3], 87);
        EXPECT_EQ(settings_bytes(), saved);
    }
}

// The test kinds against the printer: a blocked exit stops kinds 2 and 3, an empty one prints
// "ABC123"; through the label head the text has its second line, and kind 3 applies it.
TEST_F(LabelCommandsTest, LabelTestKinds) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready());
    LabelPrinterSim printer(vorn_test::test_ip(30));
    ASSERT_TRUE(printer.ok());
    Cengine& e = theEngine;
    struct Case {
        double kind;
        int status;
        const char* message;
        bool printed;
    } cases[] = {
        {2, 0x12, "a label blocks the outlet: take it away", false},  // a label blocks the exit
        {1, 0x16, "have no label", false},
        {2, 0x16, "", true},
        {3, 0x16, "", true},
    };
    std::vector<std::string> want;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_msgs.shown.clear();
        printer.set_status_byte(c.status);
        answer({c.kind});
        doc.OnCommand(33481);
        EXPECT_EQ(last_message(), c.message);
        EXPECT_EQ(e.m_label_test_type, c.kind);
        want.push_back(std::string("\x10\x04\x04", 3));  // the status query's connection
        if (c.printed) want.push_back(label_text_frame("ABC123", 0, false));
    }
    EXPECT_EQ(printer.frames(), want);
    EXPECT_EQ(commands(sim), std::vector<std::string>{"cmd(1086,0,0,0)"});
    for (const auto& r : sim.requests())
        if (r.text == "cmd(1086,0,0,0)") {
            EXPECT_EQ(r.bytes, 16u);
        }

    // The label head: refused without a connection, else printed on it.
    e.m_label_link = 1;
    answer({2});
    doc.OnCommand(33481);
    EXPECT_EQ(last_message(), "link label error, m_sockaccept = 0, m_sockcount=0");
    LabelHeadSim head(vorn_test::test_ip(31));
    ASSERT_TRUE(head.ok());
    e.m_sockaccept = head.program_socket();
    e.m_sockcount = 1;
    e.m_label_type = 102;
    m_msgs.shown.clear();
    answer({2});
    doc.OnCommand(33481);
    EXPECT_TRUE(m_msgs.shown.empty()) << last_message();
    EXPECT_EQ(head.received(), std::string("\x10\x04\x05", 3) + label_qr_frame("ABC123\r\n2abc", 1, false, false));
}

// The label type and label test prompts list their choices under the value: the English ones
// once showed none, so an English operator had to guess what 101 or 3 meant.
TEST_F(LabelCommandsTest, ChoicesAreListedInEachLanguage) {
    Cengine& e = theEngine;
    const int kept = e.m_language;
    for (int id : {33479, 33481}) {
        SCOPED_TRACE(id);
        std::string notes[2];
        for (int k = 0; k < 2; ++k) {
            e.m_language = k == 0 ? 1 : 2;
            cancel();
            doc.OnCommand(id);
            ASSERT_FALSE(op.asked.empty());
            notes[k] = op.asked.back().note;
        }
        EXPECT_TRUE(vorn_test::has_chinese(notes[0])) << notes[0];
        EXPECT_FALSE(notes[1].empty());
        EXPECT_FALSE(vorn_test::has_chinese(notes[1])) << notes[1];
        // Every choice number of the Chinese list is in the English one, in the same lines.
        EXPECT_EQ(vorn_test::latin_words_missing(notes[0], notes[1]), std::vector<std::string>{}) << notes[1];
        EXPECT_EQ(std::count(notes[0].begin(), notes[0].end(), '\n'), std::count(notes[1].begin(), notes[1].end(), '\n'));
    }
    e.m_language = kept;
}

TEST_F(LabelCommandsTest, TextCommands) {
    Cengine& e = theEngine;
    add_rect(0, 0, 100, 50);
    Cremark r;
    r.x = 30;
    r.y = 20;
    r.text = "T";
    e.m_remarks.push_back(r);
    // Text behind twice: the option flips back, the text stays where the first put it.
    answer({5});
    doc.OnCommand(33508);
    EXPECT_EQ(e.m_text_behind, 1);
    const double x1 = e.m_remarks[0].x;
    EXPECT_NEAR(x1, 95, 1e-9);
    answer({5});
    doc.OnCommand(33508);
    EXPECT_EQ(e.m_text_behind, 0);
    EXPECT_NEAR(e.m_remarks[0].x, x1, 1e-9);
    // A cancelled prompt changes nothing.
    cancel();
    doc.OnCommand(33509);
    EXPECT_EQ(e.m_text_behind_corner, 0);
    EXPECT_NEAR(e.m_remarks[0].x, x1, 1e-9);

    // Text center with both boxes off stores 0 and moves nothing, with or without the prompt.
    e.m_text_center = 3;
    answer({}, {0, 0});
    doc.OnCommand(33516);
    EXPECT_EQ(e.m_text_center, 0);
    EXPECT_NEAR(e.m_remarks[0].x, x1, 1e-9);
    e.m_param_prompt = 0;
    e.m_text_center = 1;
    doc.OnCommand(33516);
    EXPECT_EQ(e.m_text_center, 0);
    EXPECT_NEAR(e.m_remarks[0].x, x1, 1e-9);
    e.m_param_prompt = 1;
    answer({}, {1, 1});
    doc.OnCommand(33516);
    EXPECT_EQ(e.m_text_center, 3);
    EXPECT_NEAR(e.m_remarks[0].x, 50, 1e-9);
    EXPECT_NEAR(e.m_remarks[0].y, 25, 1e-9);

    answer({}, {1});
    doc.OnCommand(33512);
    EXPECT_EQ(e.m_text_piece_size, 1);
    EXPECT_EQ(e.m_text_new_line, 1);
    EXPECT_NE(e.m_remarks[0].text, "T");
}

// Paging on and not yet paged: the start splits the pages first; a split that fails ends it
// with -1 and nothing goes to the machine.
TEST_F(LabelCommandsTest, StartRefusesWhenTheSplitFails) {
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    sim.set_status(1, ready());
    Cengine& e = theEngine;
    add_rect(0, 100, 3000, 200, 2);  // crosses the page end from x = 0: no page position exists
    e.m_paging_on = 1;
    e.m_page_step = 0;
    EXPECT_EQ(doc.StartLabel(), -1);
    EXPECT_EQ(last_message(), "page pos error");
    EXPECT_EQ(sim.job(1).handshakes, 0);
    for (const std::string& c : commands(sim)) EXPECT_NE(c.rfind("cmd(1086", 0), 0u) << c;
    EXPECT_EQ(e.m_label_busy, 0);
    e.m_paging_on = 0;
}
