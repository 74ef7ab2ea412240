#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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
    // The argument after "/f" is the file whatever it begins with: "-rf.plt" once printed the
    // usage; elsewhere such an argument stays an option.
    {"f_with_dash_file", {"/m", "/f", "-rf.plt", "/q"}, 1, 1, 1, "-rf.plt"},
    {"dash_file_without_f", {"-rf.plt", "a.plt"}, 0, 0, 0, "a.plt"},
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

// Locale variables for one case, restored afterwards; "" unsets one.
class LocaleEnv {
public:
    LocaleEnv(const char* lc_all, const char* lc_messages, const char* lang) {
        for (const char* name : kNames) {
            const char* v = std::getenv(name);
            m_kept.emplace_back(v != nullptr, v ? v : "");
        }
        set("LC_ALL", lc_all);
        set("LC_MESSAGES", lc_messages);
        set("LANG", lang);
    }
    ~LocaleEnv() {
        for (size_t i = 0; i < std::size(kNames); ++i)
            set(kNames[i], m_kept[i].first ? m_kept[i].second.c_str() : "");
    }

private:
    static void set(const char* name, const char* v) {
        if (*v) ::setenv(name, v, 1);
        else ::unsetenv(name);
    }
    static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<bool, std::string>> m_kept;
};

// Arguments that begin with "-" are answered before any window exists: "-x" once started an
// invisible window that never ended. The answer follows the locale, whatever the language of
// the program folder: a new folder (Chinese) once answered "--help" in Chinese under
// LANG=C.UTF-8.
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
        {"help", {"--help"}, true, 0, false, "usage: vorn", "用法: vorn"},
        {"short_help", {"/m", "-h"}, true, 0, false, "VORN_HOME", "VORN_HOME"},
        {"version", {"--version"}, true, 0, false, "vorn ", "vorn "},
        {"unknown", {"-x"}, true, kExitUsage, true, "unknown option -x", "不认识的选项 -x"},
        {"qt_option", {"-platform", "offscreen"}, true, kExitUsage, true, "usage: vorn", "用法: vorn"},
        // Answered beside a job, the option once ended with 0 and the job never ran.
        {"version_after_job", {"/m", "/f", "a.plt", "/q", "--version"}, true, kExitUsage, true,
         "--version cannot go with a file", "--version 不能和要打开的文件"},
        {"help_before_file", {"-h", "a.plt"}, true, kExitUsage, true, "-h cannot go with a file", "-h 不能和要打开的文件"},
        {"dash_file_after_f", {"/m", "/f", "-rf.plt", "/q"}, false, 0, false, "", ""},
        {"option_after_f_file", {"/f", "-rf.plt", "-x"}, true, kExitUsage, true, "unknown option -x", "不认识的选项 -x"},
    };
    // The first variable set decides, in the C library's order.
    struct LocaleCase {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        bool chinese;
    } locales[] = {
        {"", "", "C.UTF-8", false},         {"", "", "zh_CN.UTF-8", true},   {"", "", "", false},
        {"zh_TW.UTF-8", "", "C", true},     {"", "C", "zh_CN.UTF-8", false}, {"", "zh_CN", "en_US.UTF-8", true},
        {"en_GB.UTF-8", "zh_CN", "zh_CN", false},
    };
    const int kept = theEngine.m_language;
    for (int folder_language : {0, 2}) {
        theEngine.m_language = folder_language;
        for (const LocaleCase& l : locales) {
            LocaleEnv env(l.lc_all, l.lc_messages, l.lang);
            for (const OptCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + " under LC_ALL=" + l.lc_all + " LC_MESSAGES=" + l.lc_messages +
                             " LANG=" + l.lang + ", folder language " + std::to_string(folder_language));
                OptionAnswer a = answer_options(c.args);
                EXPECT_EQ(a.handled, c.handled);
                EXPECT_EQ(a.status, c.status);
                EXPECT_EQ(a.to_stderr, c.to_stderr);
                EXPECT_NE(a.text.find(l.chinese ? c.zh : c.en), std::string::npos) << a.text;
            }
        }
    }
    theEngine.m_language = kept;
    // The usage names the exit statuses a batch caller tells apart, in both languages, one a
    // line, each with its cause on its own line ("143 stopped by" once ended a line).
    {
        LocaleEnv env("", "", "C.UTF-8");
        for (const char* s : {"\n  0 sent\n", "\n  1 the send failed", "\n  2 usage\n", "\n  3 the drawing",
                              "\n  4 sent in part", "\n  130 stopped by SIGINT\n",
                              "\n  143 stopped by SIGTERM or closed by a newer start before the job was complete\n"})
            EXPECT_NE(usage_text().find(s), std::string::npos) << s;
    }
    LocaleEnv env("", "", "zh_CN.UTF-8");
    for (const char* s : {"\n  0 已发送\n", "\n  1 发送失败", "\n  2 用法", "\n  3 图形", "\n  4 部分发送",
                          "\n  130 ", "\n  143 "})
        EXPECT_NE(usage_text().find(s), std::string::npos) << s;
}
}  // namespace
