#include <gtest/gtest.h>

#include "app/command_line.h"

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

}  // namespace
