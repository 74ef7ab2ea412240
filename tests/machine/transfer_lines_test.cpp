// The lines a send leaves on the status line: the first names the machine's address in plain
// words, the last says how the send ended, in either language; and what a machine says reaches
// them only as printable text: a reply full of terminal escapes, control bytes and bytes that
// are no UTF-8 is shown escaped on standard error and in the window's lines.
#include "transfer_fixture.h"

#include <string>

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
        for (const auto& p : m_status.panes()) EXPECT_TRUE(only_printable(p.text)) << p.text;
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
        {"failed", 2, false, JobFault::no_start_flag, "] send failed (error 010): the job was not sent completely"},
        {"failed_zh", 0, false, JobFault::no_start_flag, "] 发送失败 (error 010): 作业没有发送完整"},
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
    }
    theEngine.m_language = 2;
}

}  // namespace
