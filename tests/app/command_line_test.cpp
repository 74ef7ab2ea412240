#include <gtest/gtest.h>

#include "app/command_line.h"
#include "engine/engine.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
    int hidden, quit, run;
    const char* file;
};

// The switch scan and the start file, for the command lines that behave differently.
const Case kCases[] = {
    {"none", {}, 0, 0, 0, ""},
    {"hidden_anywhere", {"job.plt", "/m"}, 1, 0, 0, "job.plt"},
    {"f_with_file", {"/f", "job.plt"}, 0, 0, 1, "job.plt"},
    {"f_last", {"job.plt", "/f"}, 0, 0, 0, "job.plt"},
    // "/q" after "/f" is taken as the /f file and is also a switch; the start file is then
    // the first argument that is no switch, and here there is none.
    {"f_then_q", {"/f", "/q"}, 0, 1, 1, ""},
    {"two_files", {"a.plt", "b.dxf"}, 0, 0, 0, "a.plt"},
    {"absolute_linux_path", {"/f", "/home/op/jobs/a.plt", "/q"}, 0, 1, 1, "/home/op/jobs/a.plt"},
    {"absolute_path_alone", {"/srv/x.dxf"}, 0, 0, 0, "/srv/x.dxf"},
    {"upper_case_switches", {"/M", "/Q", "/F", "b.plt"}, 1, 1, 1, "b.plt"},
    {"s_has_no_effect", {"/s", "c.plt"}, 0, 0, 0, "c.plt"},
    {"options_are_not_files", {"-platform", "/m"}, 1, 0, 0, ""},
    {"path_like_switch_is_a_file", {"/mnt"}, 0, 0, 0, "/mnt"},
};

TEST(CommandLine, SwitchesAndStartFile) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        StartSwitches s = parse_command_line(c.args);
        EXPECT_EQ(s.m_start_hidden, c.hidden);
        EXPECT_EQ(s.m_quit_after_job, c.quit);
        EXPECT_EQ(s.m_run_start_file, c.run);
        EXPECT_EQ(s.m_start_file, c.file);
    }
}

// Only the first file is opened; the others are kept for the start to name as ignored.
TEST(CommandLine, FilesAfterTheStartFileAreIgnored) {
    StartSwitches s = parse_command_line({"/m", "/f", "a.plt", "b.dxf", "/q", "c.plt"});
    EXPECT_EQ(s.m_start_file, "a.plt");
    EXPECT_EQ(s.m_ignored, (std::vector<std::string>{"b.dxf", "c.plt"}));
    EXPECT_TRUE(parse_command_line({"/f", "a.plt"}).m_ignored.empty());
}

// Arguments that begin with "-" are answered before any window exists: "-x" once started an
// invisible window that never ended. The answer is in the interface's language: English for
// language 2, Chinese for 0 and 1.
TEST(CommandLine, OptionsAreAnsweredBeforeTheStart) {
    struct OptCase {
        const char* name;
        std::vector<std::string> args;
        bool handled;
        int status;
        bool to_stderr;
        const char* en;
        const char* zh;
    } cases[] = {
        {"no_option", {"/m", "/f", "a.plt", "/q"}, false, 0, false, "", ""},
        {"help", {"--help"}, true, 0, false, "/q", "/q"},
        {"short_help", {"/m", "-h"}, true, 0, false, "VORN_HOME", "VORN_HOME"},
        {"version", {"--version"}, true, 0, false, "vorn ", "vorn "},
        {"unknown", {"-x"}, true, kExitUsage, true, "unknown option -x", "不认识的选项 -x"},
        {"qt_option", {"-platform", "offscreen"}, true, kExitUsage, true, "usage: vorn", "用法: vorn"},
        // Answered beside a job, the option once ended with 0 and the job never ran.
        {"version_after_job", {"/m", "/f", "a.plt", "/q", "--version"}, true, kExitUsage, true,
         "--version cannot go with a file", "--version 不能和要打开的文件"},
        {"help_before_file", {"-h", "a.plt"}, true, kExitUsage, true, "-h cannot go with a file", "-h 不能和要打开的文件"},
    };
    const int kept = theEngine.m_language;
    for (int language : {2, 0, 1}) {
        theEngine.m_language = language;
        for (const OptCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in language " + std::to_string(language));
            OptionAnswer a = answer_options(c.args);
            EXPECT_EQ(a.handled, c.handled);
            EXPECT_EQ(a.status, c.status);
            EXPECT_EQ(a.to_stderr, c.to_stderr);
            EXPECT_NE(a.text.find(language >= 2 ? c.en : c.zh), std::string::npos) << a.text;
        }
    }
    // The usage names the exit statuses a batch caller tells apart, in both languages.
    theEngine.m_language = 2;
    for (const char* s : {"0 sent", "1 the send failed", "2 usage", "3 the drawing", "4 sent in part", "130", "143"})
        EXPECT_NE(usage_text().find(s), std::string::npos) << s;
    theEngine.m_language = 0;
    for (const char* s : {"0 已发送", "1 发送失败", "2 用法", "3 图形", "4 部分发送", "130", "143"})
        EXPECT_NE(usage_text().find(s), std::string::npos) << s;
    theEngine.m_language = kept;
}

}  // namespace
