// Feedback texts, the status lines handed to the window and the daily feedback log.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "engine/engine.h"
#include "machine/feedback.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/status.h"
#include "platform/write_report.h"
#include "support/csv_rows.h"
#include "support/file_size_limit.h"

namespace {

// Filler for the four numbers that feedback_text takes; among the codes tested here, only code 69
// is checked with real values.
const int kNoNumbers[4] = {0, 0, 0, 0};

// Fixes the job at 3 pieces, 17 polylines and one path, so a test varies only the code, the
// language and the beam count.
std::string text_of(int code, bool english, int beams = 0) {
    return feedback_text(code, english, beams, 3, 17, "/jobs/a.plt", kNoNumbers);
}

// 2026-03-04 10:20:30 UTC, and one second before the next midnight.
constexpr std::time_t kMorning = 1772619630;
// Adding 2 seconds gives 00:00:01 on 2026-03-05, which the midnight test relies on.
constexpr std::time_t kBeforeMidnight = 1772668799;

// Runs the log against the global engine, whose settings outlive a test. SetUp therefore puts back
// each setting that the tests change, including the folder, the language and the feedback switch
// that a failed write turns off. Messages and status lines go to recorders owned by the fixture.
class FeedbackLogTest : public testing::Test {
protected:
    void SetUp() override {
        // The expected dates and times are written in UTC. Without this, a machine in another zone
        // could put the lines in another day's file; tzset makes the change take effect.
        setenv("TZ", "UTC", 1);
        tzset();
        vorn::set_message_sink(&m_msgs);
        vorn::set_status_sink(&m_status);
        Cengine& e = theEngine;
        e.m_language = 2;
        e.m_beams = 0;
        e.m_feedback = 1;
        e.m_instance_mode = 0;
        e.m_job_pieces = 3;
        e.m_job_plines = 17;
        e.m_file_path = "/jobs/a.plt";
        e.m_log_dir = vorn::program_dir() + "logfile/";
        vorn::make_dir(e.m_log_dir);
    }
    // The sinks point at members of this fixture, so they are detached before those members are
    // destroyed.
    void TearDown() override {
        vorn::set_message_sink(nullptr);
        vorn::set_status_sink(nullptr);
    }
    std::string log_of(const char* date) {
        std::string got;
        vorn::read_file(theEngine.m_log_dir + date + ".csv", &got);
        return got;
    }
    // Passes a fixed time instead of reading the clock, so both the file name and the stamp inside
    // the line are known in advance.
    int show(FeedbackLog& log, int code, int head, std::time_t at = kMorning) {
        return log.show_feedback_at(at, code, head, kNoNumbers);
    }
    vorn::RecordingSink m_msgs;
    vorn::RecordingStatus m_status;
};

}  // namespace

TEST(FeedbackText, Table) {
    struct Row {
        int code;
        const char* en;
        const char* zh;
    };
    // Codes without a text of their own come out as "fbk" plus the number, negative ones included.
    // Some texts are the same in both languages, while 119 and 120 share their English text and
    // differ only in Chinese.
    const Row rows[] = {
        {-1, "no ready", "没连接"},
        {0, "ready", "ready"},
        {27, "fbk27", "fbk27"},
        {40, "check range", "正在检查图形是否超出范围"},
        {75, "start exe cmd", "start exe cmd"},
        {76, "fbk76", "fbk76"},
        {85, "fbk85", "fbk85"},
        {100, "fbk100", "fbk100"},
        {101, "origin error", "原点信号检测错误"},
        {119, "height error", "还没测台面或者台面很平"},
        {120, "height error", "台面数据有误或者台面很不平"},
        {123, "fbk123", "fbk123"},
        {172, "syn remote error", "syn remote error"},
        {176, "W3 servo alarm", "W3 servo alarm"},
        {177, "fbk177", "fbk177"},
        {-2, "fbk-2", "fbk-2"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(text_of(r.code, true), r.en);
        EXPECT_EQ(text_of(r.code, false), r.zh);
    }
}

TEST(FeedbackText, JobCountsAndPath) {
    EXPECT_EQ(text_of(4, true), "work is completed,piece count/pline count:3/17");
    // A nonzero beam count drops the "3/17" figures. Code 4 loses the label with them, but code 8
    // below keeps its label and puts the path straight after it.
    EXPECT_EQ(text_of(4, true, 2), "work is completed,");
    EXPECT_EQ(text_of(4, false), "加工完成,片数/线条数:3/17");
    EXPECT_EQ(text_of(8, true), "Receive complete,piece count/pline count:3/17,/jobs/a.plt");
    EXPECT_EQ(text_of(8, true, 4), "Receive complete,piece count/pline count:/jobs/a.plt");
    const int n[4] = {1, 2, 3, 4};
    EXPECT_EQ(feedback_text(69, true, 0, 0, 0, "", n), "run pline:1/2, index:3/4");
    EXPECT_EQ(feedback_text(69, false, 0, 0, 0, "", n), "加工线条:1/2, 起点索引:3/4");
}

TEST_F(FeedbackLogTest, GoldenLines) {
    FeedbackLog log;
    EXPECT_EQ(show(log, 3, 1), 0);
    EXPECT_EQ(show(log, 8, 1), 0);
    // Two lines were shown but the count is 1: receiving a job (8) raises it, starting work (3)
    // does not.
    EXPECT_EQ(log.m_work_count, 1);
    // In this language the logged text is not UTF-8, so the expected bytes are spelled as hex
    // escapes and must be compared byte for byte.
    theEngine.m_language = 0;
    EXPECT_EQ(show(log, 114, 1), 0);
    EXPECT_EQ(log_of("2026-03-04"),
              "\"2026-03-04\",\"10:20:30\",\"[3] start work\"\r\n"
              "\"2026-03-04\",\"10:20:30\",\"[8] Receive complete,piece count/pline count:3/17,/jobs/a.plt\"\r\n"
              "\"2026-03-04\",\"10:20:30\",\"[114] \xc5\xf6\xb5\xbd\xb6\xd4\xc9\xe4\xbf\xaa\xb9\xd8\xc1\xcb\"\r\n");
    // The head line: pane 2 and the head list, with the head's stamp.
    std::vector<vorn::RecordingStatus::Line> panes = m_status.panes();
    // One pane line per call. Only the start and end of the first are compared, which leaves the
    // stamp between them free.
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(panes[0].where, 2);
    EXPECT_TRUE(panes[0].text.starts_with("1 [")) << panes[0].text;
    EXPECT_TRUE(panes[0].text.ends_with("] [3] start work")) << panes[0].text;
    EXPECT_EQ(m_status.lines()[0].where, vorn::kListHeads);
}

TEST_F(FeedbackLogTest, TwoBeamsTagTheHead) {
    theEngine.m_beams = 2;
    theEngine.m_feedback = 0;  // more than one beam logs anyway
    FeedbackLog log;
    EXPECT_EQ(show(log, 9, 2), 0);
    EXPECT_EQ(log_of("2026-03-04"), "\"2026-03-04\",\"10:20:30\",\"2:[9] pause\"\r\n");
    // A head's pane is its number plus one: head 2 writes to pane 3, as head 1 writes to pane 2
    // above.
    EXPECT_EQ(m_status.panes()[0].where, 3);
}

TEST_F(FeedbackLogTest, CounterSwitchLogsOnlyWorkCodes) {
    FeedbackLog log;
    // With the switch on, code 7 is shown but not logged, and the logged line for code 8 starts
    // with the running count, "(1)".
    log.m_count_switch = 1;
    EXPECT_EQ(show(log, 7, 1), 0);
    EXPECT_EQ(show(log, 8, 1), 0);
    EXPECT_EQ(m_status.panes().size(), 2u);  // shown both times
    EXPECT_EQ(log_of("2026-03-04"),
              "\"2026-03-04\",\"10:20:30\",\"(1)[8] Receive complete,piece count/pline count:3/17,/jobs/a.plt\"\r\n");
}

// Being switched off or running as another instance is not a failure: the call still returns 0.
// The single file check at the end covers all three calls.
TEST_F(FeedbackLogTest, NotWrittenWhenNotWatchedOrAnotherInstance) {
    FeedbackLog log;
    theEngine.m_feedback = 0;
    EXPECT_EQ(show(log, 3, 1), 0);
    theEngine.m_feedback = 1;
    for (int mode : {1, 2}) {
        theEngine.m_instance_mode = mode;
        EXPECT_EQ(show(log, 3, 1), 0);
    }
    EXPECT_FALSE(vorn::file_exists(theEngine.m_log_dir + "2026-03-04.csv"));
}

// Each line goes to the file of its own day, the first line after midnight included.
TEST_F(FeedbackLogTest, LineAfterMidnightOpensTheNewDay) {
    // One log object takes both lines, so it has to change files while in use, not just pick the
    // right one at its first line.
    FeedbackLog log;
    EXPECT_EQ(show(log, 3, 1, kBeforeMidnight), 0);
    EXPECT_EQ(show(log, 4, 1, kBeforeMidnight + 2), 0);
    EXPECT_EQ(log_of("2026-03-04"), "\"2026-03-04\",\"23:59:59\",\"[3] start work\"\r\n");
    EXPECT_EQ(log_of("2026-03-05"),
              "\"2026-03-05\",\"00:00:01\",\"[4] work is completed,piece count/pline count:3/17\"\r\n");
}

// A log that cannot be written (no folder, a full disk) or that is no regular file (a FIFO once
// held the run at its first line) goes off, and says so once, with the file and the reason.
TEST_F(FeedbackLogTest, UnwritableLogGoesOffAndSaysSo) {
    const std::string dir = theEngine.m_log_dir;
    const std::string fifo_dir = vorn::program_dir() + "fifo/";
    ASSERT_TRUE(vorn::make_dir(fifo_dir));
    // The FIFO has the very name that the kMorning line would open. It has no reader, so an
    // ordinary blocking open for writing would wait forever.
    ASSERT_EQ(::mkfifo((fifo_dir + "2026-03-04.csv").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string log_dir;
        rlim_t limit;  // 0: none
        std::string said;
    } cases[] = {
        {"no folder", vorn::program_dir() + "no/such/", 0,
         "cannot write " + vorn::program_dir() + "no/such/2026-03-04.csv: No such file or directory"},
        {"full disk", dir, 1, "cannot write " + dir + "2026-03-04.csv: File too large"},
        {"fifo", fifo_dir, 0, "not a regular file: " + fifo_dir + "2026-03-04.csv: the log is not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vorn::reset_write_reports();
        // The case before left the feedback switched off, so it is switched on again; otherwise
        // nothing would be written and no failure would be seen.
        theEngine.m_feedback = 1;
        theEngine.m_log_dir = c.log_dir;
        const size_t before = m_status.lines().size();
        FeedbackLog log;
        {
            // The size limit lasts only for this block, so it covers the one write that must fail
            // and is lifted before the checks that follow.
            std::optional<vorn_test::FileSizeLimit> full;
            if (c.limit) {
                ASSERT_TRUE(full.emplace(c.limit).ok());
            }
            EXPECT_EQ(show(log, 3, 1), 1);
        }
        EXPECT_EQ(theEngine.m_feedback, 0);
        const auto lines = m_status.lines();
        ASSERT_GE(lines.size(), before + 2);  // the feedback itself, then what became of its log
        // Skips the time stamp by comparing only what follows the first "] ".
        EXPECT_EQ(lines.back().text.substr(lines.back().text.find("] ") + 2),
                  c.said + "; the feedback log is now off (the settings switch it on again)");
        EXPECT_EQ(show(log, 3, 1), 0);  // off: nothing more is tried or said
        // The one extra line is the feedback itself, which is still shown while its log is off.
        EXPECT_EQ(m_status.lines().size(), lines.size() + 1);
    }
    theEngine.m_log_dir = dir;
    EXPECT_EQ(log_of("2026-03-04"), "");  // the line that did not fit was taken back whole
}

// A long text is cut to the line limit at a character boundary; the line keeps its ending.
TEST_F(FeedbackLogTest, LongLineKeepsItsEnd) {
    theEngine.m_file_path = std::string(300, 'p') + "\"q";
    FeedbackLog log;
    EXPECT_EQ(show(log, 8, 1), 0);
    std::string got = log_of("2026-03-04");
    // The two stamps and the opening quote take 25 bytes, the text before the path 50 and the
    // ending 3. That leaves 181 of the 300 letters, so the cut comes before the quote in the name.
    EXPECT_EQ(got.size(), 259u);
    EXPECT_TRUE(got.ends_with("ppp\"\r\n"));
}

// A file name with quotes and line breaks stays inside the line's third field, also when the
// line is cut at its limit (a doubled quote is never split).
TEST_F(FeedbackLogTest, ForgingNameStaysOneField) {
    // The second name leaves 31 bytes for quotes that take two bytes each once doubled. The number
    // is odd, so a plain cut at the limit would split a pair and leave the field open.
    const std::string names[] = {"/jobs/a\",b\n\"x\",\"y.plt", std::string(150, 'p') + std::string(40, '"')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        // Lines are appended, so the previous name's file has to go or the row count below would
        // be wrong.
        std::remove((theEngine.m_log_dir + "2026-03-04.csv").c_str());
        theEngine.m_file_path = name;
        FeedbackLog log;
        EXPECT_EQ(show(log, 8, 1), 0);
        EXPECT_EQ(show(log, 3, 1), 0);
        std::string got = log_of("2026-03-04");
        std::vector<std::vector<std::string>> rows;
        ASSERT_TRUE(vorn_test::csv_rows(got, &rows)) << got;
        ASSERT_EQ(rows.size(), 2u) << got;
        ASSERT_EQ(rows[0].size(), 3u) << got;
        const std::string whole = "[8] Receive complete,piece count/pline count:3/17," + name;
        EXPECT_TRUE(whole.starts_with(rows[0][2])) << rows[0][2];
        // The line break may start at byte 257 at the latest, which keeps the first line within
        // 259 bytes with its ending.
        EXPECT_LE(got.find("\r\n\"2026"), 259u - 2) << got;
        // Only the short name must come back whole, its line break included; the long one is cut
        // and needs only to match from the start.
        if (name.size() < 100) {
            EXPECT_EQ(rows[0][2], whole);
        }
        EXPECT_EQ(rows[1], (std::vector<std::string>{"2026-03-04", "10:20:30", "[3] start work"}));
    }
}

TEST(StatusLines, GeneralAndPlain) {
    vorn::RecordingStatus rec;
    // The recorder is a local variable, so the sink is cleared again before the checks and before
    // the recorder goes out of scope.
    vorn::set_status_sink(&rec);
    show_output_line("send str connect,127.0.0.1");
    show_status("plain", 1);
    show_head_line(4, "x", 1);
    vorn::set_status_sink(nullptr);
    std::vector<vorn::RecordingStatus::Line> panes = rec.panes(), lines = rec.lines();
    ASSERT_EQ(panes.size(), 3u);
    EXPECT_EQ(panes[0].where, 1);
    // The stamp comes from the running clock, so only the length and the opening bracket are
    // compared; "10:20:30" merely stands for eight characters.
    EXPECT_EQ(panes[0].text.size(), std::string("[10:20:30] send str connect,127.0.0.1").size());
    EXPECT_EQ(panes[0].text.front(), '[');
    EXPECT_EQ(panes[1].text, "plain");
    EXPECT_EQ(panes[2].where, 5);
    EXPECT_EQ(panes[2].text, "x");
    ASSERT_EQ(lines.size(), 2u);  // the plain general line goes to no list; a head line always does
    EXPECT_EQ(lines[0].where, vorn::kListGeneral);
    EXPECT_EQ(lines[1].where, vorn::kListHeads);
    EXPECT_TRUE(lines[1].text.starts_with("4 ["));
}
