// The lines a send leaves on the status line: the first names the machine's address in plain
// words, the last says how the send ended, in either language; and what a machine says reaches
// them only as printable text: a reply full of terminal escapes, control bytes and bytes that
// are no UTF-8 is shown escaped on standard error and in the window's lines.
#include "transfer_fixture.h"

#include <memory>
#include <string>
#include <vector>

#include "import/not_read.h"
#include "platform/message.h"
#include "platform/text.h"
#include "platform/work.h"

using vorn_test::JobFault;
using vorn_test::MachineSim;

namespace {

// True when text holds no control byte but the line breaks between lines, and is valid UTF-8
// without C1 controls: a terminal shows it as it is.
bool only_printable(const std::string& text) {
    for (char c : text)
        if (c != '\n' && (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)) return false;
    return vorn::printable(text, vorn::Breaks::kept) == text;
}

TEST_F(TransferTest, AHostileReplyIsShownEscapedOnStderrAndInTheWindowsLines) {
    std::vector<Cpline> drawing = {zigzag(40, 1, 0, 10)};
    set_job(drawing);
    for (int binary : {0, 1}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        theEngine.m_send_binary = binary;
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        sim.set_job_fault(1, JobFault::hostile_echo);  // the first packet's reply
        // Without a display every list line also goes to standard error, then to the window.
        vorn::StderrStatus to_stderr(&m_status);
        vorn::set_status_sink(&to_stderr);
        const size_t before = m_status.lines().size();
        testing::internal::CaptureStderr();
        const int r = theEngine.send_to_net(0, 1, 0, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        vorn::set_status_sink(&m_status);
        EXPECT_EQ(r, 0);
        EXPECT_TRUE(only_printable(err)) << err;
        // The reply's words are there, escaped, on a line of their own: the forged line is not.
        EXPECT_NE(err.find("dismatch at: "), std::string::npos) << err;
        EXPECT_NE(err.find("\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred\\x0d\\x0avorn: forged"), std::string::npos) << err;
        EXPECT_EQ(err.find("\nvorn: forged"), std::string::npos) << err;
        const auto lines = m_status.lines();
        bool shown = false;
        for (size_t i = before; i < lines.size(); ++i) {
            EXPECT_TRUE(only_printable(lines[i].text)) << lines[i].text;
            shown = shown || lines[i].text.find("dismatch at: ") != std::string::npos;
        }
        EXPECT_TRUE(shown);
        // The link's own words stay on the log page: the status line is the operator's.
        for (const auto& p : m_status.panes()) {
            EXPECT_TRUE(only_printable(p.text)) << p.text;
            EXPECT_EQ(p.text.find("dismatch at: "), std::string::npos) << p.text;
            EXPECT_EQ(p.text.find("connect,"), std::string::npos) << p.text;
        }
    }
}

TEST_F(TransferTest, TheSendNamesTheMachinesAddress) {
    std::vector<Cpline> drawing = {zigzag(3, 1, 0, 10)};
    set_job(drawing);
    MachineSim sim(heads(1));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string ip = vorn::ipv4_text(vorn_test::test_ip(10));
    struct Case {
        int language, binary;
        std::string line;
    };
    const Case cases[] = {
        {2, 0, "start send to " + ip},
        {2, 1, "start send (binary) to " + ip},
        {1, 0, "开始发送图形 (文本格式发送) " + ip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        theEngine.m_language = c.language;
        theEngine.m_send_binary = c.binary;
        const size_t before = m_status.lines().size();
        ASSERT_EQ(theEngine.send_to_net(0, 1, 0, 0), 0);
        bool seen = false;
        const auto lines = m_status.lines();
        for (size_t i = before; i < lines.size(); ++i) seen = seen || lines[i].text.ends_with("] " + c.line);
        EXPECT_TRUE(seen);
    }
    theEngine.m_language = 2;
}

// After a stopped or failed send the status line said "start send ..." still, and once its box
// was closed nothing on screen told the send's end: its last line is now the outcome.
TEST_F(TransferTest, TheLastLineOfASendIsItsOutcome) {
    std::vector<Cpline> drawing = {zigzag(40, 1, 0, 10)};
    set_job(drawing);
    struct Case {
        const char* name;
        int language;
        bool stop;
        JobFault fault;
        std::string last;  // the end of the last status line
    };
    const Case cases[] = {
        {"sent", 2, false, JobFault::none, " head 1"},
        {"stopped", 2, true, JobFault::none, "] send stopped: the job was not sent completely"},
        {"stopped_zh", 1, true, JobFault::none, "] 发送已停止: 作业没有发送完整"},
        {"failed", 2, false, JobFault::no_start_flag, "] send failed: error 010: check graph error!"},
        {"failed_zh", 0, false, JobFault::no_start_flag, "] 发送失败: error 010: 反馈错误,请查看机器提示信息"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.m_language = c.language;
        MachineSim sim(heads(1));
        ASSERT_TRUE(sim.ok()) << sim.error();
        if (c.fault != JobFault::none) sim.set_job_fault(1, c.fault);
        m_msgs.shown.clear();
        {
            vorn::WorkScope work("send", 0, true);
            if (c.stop) vorn::request_stop(vorn::kStopCancel);
            EXPECT_EQ(theEngine.send_to_net(0, 1, 0, 0) == 0, !c.stop && c.fault == JobFault::none);
        }
        vorn::clear_stop();
        const auto lines = m_status.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.back().text.ends_with(c.last)) << lines.back().text;
        EXPECT_TRUE(m_status.panes().back().text.ends_with(c.last)) << m_status.panes().back().text;
        // The window shows the cause in a box too, first, and then what came with it.
        if (c.fault == JobFault::no_start_flag) {
            ASSERT_EQ(m_msgs.shown.size(), 2u);
            EXPECT_TRUE(c.last.ends_with(m_msgs.shown[0].text)) << m_msgs.shown[0].text;
            EXPECT_NE(m_msgs.shown[1].text.find("have not receive start flag"), std::string::npos);
        }
    }
    theEngine.m_language = 2;
}

// An unattended run shows no box: a failed send once said its outcome line, the box the window
// shows beside it, and before that "send failed (error 001)" for a job that never reached a
// link, so that one failure read as three lines, a number that did not mean it among them, and
// a blank line and a trailing blank where the box broke its text. Now its one line names the
// first cause, the number only where the cause has one; what followed the cause is a line of
// its own. The guard: a job that goes out says no failure.
TEST_F(TransferTest, AnUnattendedSendSaysItsFailureInOneLine) {
    struct Case {
        const char* name;
        bool machine;
        JobFault fault;
        int pen;
        std::string outcome;       // the failure's line; "" for a job that went out
        std::string after;         // a line that follows it, "" none
    };
    const Case cases[] = {
        {"sent", true, JobFault::none, 1, "", ""},
        {"only pen 0", true, JobFault::none, 0, "send failed: nothing to send: every polyline is on pen 0, which is not cut", ""},
        {"no machine", false, JobFault::none, 1, "send failed: error 001: connect error, please try again after 120 seconds", ""},
        {"refused packet", true, JobFault::no_start_flag, 1, "send failed: error 010: check graph error!",
         "have not receive start flag"},
    };
    theEngine.m_port = 5001;  // over TCP: a machine that is not there refuses the connection
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theEngine.new_document(nullptr);
        vorn::reset_not_read();  // no read put anything on pen 0 by rule
        set_job({zigzag(40, c.pen, 0, 10)});
        std::unique_ptr<MachineSim> sim;
        if (c.machine) {
            sim = std::make_unique<MachineSim>(heads(1));
            ASSERT_TRUE(sim->ok()) << sim->error();
            if (c.fault != JobFault::none) sim->set_job_fault(1, c.fault);
        }
        vorn::UnattendedSink unattended;
        vorn::StderrStatus to_stderr(&m_status);
        vorn::set_message_sink(&unattended);
        vorn::set_status_sink(&to_stderr);
        m_msgs.shown.clear();
        testing::internal::CaptureStderr();
        const int r = theEngine.send_to_net(0, 1, 0, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        vorn::set_status_sink(&m_status);
        vorn::set_message_sink(&m_msgs);
        theEngine.close_all_links();
        EXPECT_EQ(r == 0, c.outcome.empty()) << err;
        EXPECT_TRUE(m_msgs.shown.empty());
        std::vector<std::string> lines;
        for (size_t from = 0, to; from < err.size(); from = to + 1) {
            to = err.find('\n', from);
            if (to == std::string::npos) to = err.size();
            lines.push_back(err.substr(from, to - from));
        }
        int failed = 0;
        size_t failed_at = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].rfind("vorn: ", 0), 0u) << err;
            EXPECT_FALSE(lines[i].ends_with(" ")) << err;
            if (lines[i].find("send failed") == std::string::npos) continue;
            ++failed;
            failed_at = i;
            EXPECT_TRUE(lines[i].ends_with("] " + c.outcome)) << lines[i];
        }
        EXPECT_EQ(failed, c.outcome.empty() ? 0 : 1) << err;
        if (!c.after.empty()) {
            ASSERT_GT(lines.size(), failed_at + 1) << err;
            EXPECT_NE(lines[failed_at + 1].find(c.after), std::string::npos) << err;
        }
    }
    theEngine.m_port = 1234;
}

}  // namespace
