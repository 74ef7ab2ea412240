// The real program started on a virtual X display (xvfb-run), its boxes answered by the
// program's own test hook: every refused start shows its message and ends within seconds,
// and a start that is not refused keeps running until it is asked to close. An unattended run
// on a desktop shows no box at all: nothing answers them there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <vector>

#include "app/instance_lock.h"
#include "desktop_script.h"
#include "machine_sim.h"
#include "program_run.h"
#include "platform/files.h"
#include "platform/ticks.h"
#include "settings/settings_file.h"

namespace {


struct DisplayProgramRun {
    pid_t pid = -1;  // xvfb-run, leader of its own process group
    std::string log;
    bool ended = false;
    int status = 0;
    int attempt = 0;

    // Polls until the program ends or limit_ms pass.
    bool wait(int limit_ms) {
        for (uint32_t t0 = vorn::ticks_ms();;) {
            if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
            if (ended || vorn::ticks_passed(t0, limit_ms)) return ended;
            vorn::sleep_ms(50);
        }
    }
    std::string output() const {
        std::string out;
        vorn::read_file(log, &out);
        return out;
    }
    // The virtual display did not start (its number taken meanwhile): the program never ran.
    bool display_failed() const { return ended && output().find("xvfb-run: error") != std::string::npos; }
    // Ready for another start on the next display number.
    void retry() {
        pid = -1;
        ended = false;
        ++attempt;
    }
    ~DisplayProgramRun() {
        if (pid > 0 && !ended) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
};

bool have_xvfb_run() { return std::system("command -v xvfb-run >/dev/null 2>&1") == 0; }

// Starts vorn with args on a display of its own; home is its program folder. With a window
// manager, openbox runs on the display first, as on the operator's desktop.
void start_on_display(DisplayProgramRun* run, const std::string& home, const std::vector<std::string>& args, const char* answers,
                      const char* screen = "1360x900x24", bool window_manager = false) {
    run->log = test_home() + "run" + std::to_string(vorn::ticks_ms()) + ".log";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setpgid(0, 0);
        int fd = ::open(run->log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) ::_exit(126);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("VORN_HOME", home.c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        if (answers) ::setenv("VORN_TEST_BOX_ANSWERS", answers, 1);
        else ::unsetenv("VORN_TEST_BOX_ANSWERS");
        // A display number of this run's own: xvfb-run's "-a" races when tests run in parallel.
        const std::string display = std::to_string(200 + (::getpid() % 20000) * 3 + run->attempt);
        std::vector<std::string> argv = {"xvfb-run", "-n", display, "-s", std::string("-screen 0 ") + screen};
        if (window_manager) {
            // The program starts once openbox manages the screen.
            for (const std::string& a : {std::string("sh"), std::string("-c"),
                                         std::string(desktop::kStartWindowManager) + "exec \"$0\" \"$@\""})
                argv.push_back(a);
        }
        exec_program(argv, args);
    }
    ::setpgid(pid, pid);
    run->pid = pid;
}

// The settings a fresh program folder starts with, in English.
void write_settings_display(const std::string& home, int instance_mode) {
    Csettings s;
    s.m_language = 2;
    s.m_instance_mode = instance_mode;
    std::filesystem::create_directories(home);
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
}

// The pid of the program itself, a child of xvfb-run; -1 while it has not started.
pid_t program_pid(pid_t parent) {
    DIR* d = ::opendir("/proc");
    pid_t found = -1;
    while (dirent* e = d ? ::readdir(d) : nullptr) {
        std::string stat;
        if (vorn::read_file(std::string("/proc/") + e->d_name + "/stat", &stat) != vorn::ReadResult::ok) continue;
        size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(vorn)") == std::string::npos) continue;
        if (std::atoi(stat.c_str() + close + 4) == parent) found = std::atoi(e->d_name);
    }
    if (d) ::closedir(d);
    return found;
}

class DisplayStart : public testing::Test {
protected:
    void SetUp() override {
        if (!have_xvfb_run()) FAIL() << "xvfb-run is missing: scripts/setup.sh installs it";
    }
    // A start takes about a second of processor time under the sanitizers, but a machine
    // loaded six times over by parallel builds and tests stretches that to a minute; a start
    // that hangs in its loop never ends at all, so the limit can be generous.
    static constexpr int kLimitMs = 150000;
};

TEST_F(DisplayStart, RefusedStartsEndWithTheirMessage) {
    struct Case {
        const char* name;
        std::string home;
        std::vector<std::string> args;
        bool hold_lock;
        const char* message;
        int status;  // a refused start never ends with 0
    } cases[] = {
        {"start file cannot be read", test_home() + "unreadable", {"/nowhere/missing.plt"}, false,
         "vorn box: Failed to open document /nowhere/missing.plt: no such file", 3},
        {"second instance", test_home() + "second", {}, true, "vorn box: already open: only one can run", 1},
        {"temporary folder", test_home() + "AppData/Local/Temp/vorn", {}, false,
         "vorn box: the program folder must not lie in a \\Temp\\ folder: unpack vorn first", 1},  // an English folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_settings_display(c.home, 0);
        int held = -1;
        long holder = 0;
        // Another instance of machine number 0 (192.168.0.252) runs.
        if (c.hold_lock) {
            ASSERT_EQ(instance_lock_acquire(c.home + "/vorninstance0.lock", &held, &holder), InstanceLock::acquired);
        }
        DisplayProgramRun run;
        for (;;) {
            start_on_display(&run, c.home, c.args, "ok");
            EXPECT_TRUE(run.wait(kLimitMs)) << "still running:\n" << run.output();
            if (!run.display_failed() || run.attempt == 2) break;
            run.retry();
        }
        const std::string out = run.output();
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == c.status) << out;
        EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
        instance_lock_release(held);
    }
}

// A shop's script started where a display exists, with "/m /f FILE /q": a drawing all on pen 0
// (a layer the table lists without a colour), a plot a plotter unit across, which shrinks to nothing, and a
// machine whose board reply cannot be read. Each once waited for good on a box nobody clicks;
// now each ends with the status it ends with without a display, saying why in one line, once.
// The boxes are not answered here: a box that waited would hold the run past its limit.
TEST_F(DisplayStart, UnattendedRunNeverWaitsOnABox) {
    const uint32_t ip = machine_ip(61), bad_ip = machine_ip(62);
    vorn_test::MachineSim sim(sim_options(ip)), bad_board(sim_options(bad_ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    ASSERT_TRUE(bad_board.ok()) << bad_board.error();
    bad_board.set_reply("greg(121)", "rxg(12x,1)");
    const std::string dir = test_home() + "drawings/";
    const std::string scaled = write(dir + "tiny_plot.plt", "IN;SP1;PU1,1;PD2,1,2,2,1,2,1,1;PU;SP0;\n");
    const std::string plain = write(dir + "plain.plt", polyline_plt(5));
    const std::string bare = write(dir + "bare_layer.dxf",
                                   "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nLayer 1\n70\n0\n0\nENDTAB\n"
                                   "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nLayer 1\n10\n0\n20\n0\n11\n50\n21\n0\n"
                                   "0\nLINE\n8\nLayer 1\n10\n0\n20\n10\n11\n50\n21\n10\n0\nENDSEC\n0\nEOF\n");
    struct Case {
        const char* name;
        std::string file;
        bool bad_board;  // the machine answers the board's read with no reply vorn can read
        int status;
        std::string outcome;  // the one line that says why
    } cases[] = {
        {"all on pen 0", bare, false, 3,
         "send failed: nothing to send: pen 0, not cut: 2 polylines on layer 'Layer 1', which has no colour"},
        {"nothing left", scaled, false, 3, "send failed: the drawing is empty"},
        {"board reply unreadable", plain, true, 1, "send failed: the machine's reply could not be read"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool display : {true, false}) {
            SCOPED_TRACE(display ? "display" : "no display");
            const std::string home = test_home() + "unattended" + std::to_string(++n);
            write_settings(home, c.bad_board ? bad_ip : ip);
            const std::vector<std::string> args = {"/m", "/f", c.file, "/q"};
            std::string out;
            int status = -1;
            if (display) {
                DisplayProgramRun run;
                for (;;) {
                    start_on_display(&run, home, args, nullptr, "1366x768x24", true);
                    EXPECT_TRUE(run.wait(kLimitMs)) << "still running:\n" << run.output();
                    if (!run.display_failed() || run.attempt == 2) break;
                    run.retry();
                }
                out = run.output();
                if (run.ended && WIFEXITED(run.status)) status = WEXITSTATUS(run.status);
            } else {
                ProgramRun run;
                start(&run, home, args);
                EXPECT_TRUE(run.wait(kRunMs)) << run.output();
                out = run.output();
                status = run.code();
            }
            EXPECT_EQ(status, c.status) << out;
            const OwnLines own(out);
            EXPECT_EQ(own.count(c.outcome), 1) << out;
            EXPECT_EQ(own.count("send failed"), 1) << out;
            EXPECT_TRUE(own.untidy.empty()) << testing::PrintToString(own.untidy) << "\n" << out;
            EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
        }
    }
    EXPECT_TRUE(sim.completed_jobs(1).empty());
    EXPECT_TRUE(bad_board.completed_jobs(1).empty());
}

// The guard: a start that is not refused shows no box, keeps running, and ends on request.
TEST_F(DisplayStart, AcceptedStartKeepsRunningUntilClosed) {
    const std::string home = test_home() + "accepted";
    write_settings_display(home, 0);
    DisplayProgramRun run;
    pid_t vorn = -1;
    for (;;) {
        start_on_display(&run, home, {}, "ok");
        for (uint32_t t0 = vorn::ticks_ms(); vorn < 0 && !vorn::ticks_passed(t0, kLimitMs) && !run.wait(0);) {
            vorn::sleep_ms(100);
            vorn = program_pid(run.pid);
        }
        if (vorn > 0 || !run.display_failed() || run.attempt == 2) break;
        run.retry();
    }
    ASSERT_GT(vorn, 0) << run.output();
    // Its single-instance lock taken (read, not tried, so this test never holds it): the window
    // is up and its loop runs.
    long holder = 0;
    for (uint32_t t0 = vorn::ticks_ms(); holder != vorn && !vorn::ticks_passed(t0, kLimitMs);) {
        std::string id;
        if (vorn::read_file(home + "/vorninstance0.lock", &id) == vorn::ReadResult::ok) holder = std::atol(id.c_str());
        vorn::sleep_ms(100);
    }
    EXPECT_EQ(holder, vorn);
    EXPECT_FALSE(run.wait(2000)) << run.output();
    ::kill(vorn, SIGTERM);  // closes as the tray's exit does, with the signal's status
    EXPECT_TRUE(run.wait(kLimitMs)) << run.output();
    const std::string out = run.output();
    EXPECT_EQ(out.find("vorn box:"), std::string::npos) << out;
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 143) << out;
}

// The side panel started on its machine log page on a 1366x768 screen under a window manager:
// the panel lies wholly on the screen and no control of the page shown is cut.
TEST_F(DisplayStart, SidePanelStartsOnTheMachineLogPage) {
    const std::string home = test_home() + "panel";
    Csettings s;
    s.m_language = 2;
    s.m_panel_start_tab = 1;
    s.m_layout_vertical = 0;
    std::filesystem::create_directories(home);
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
    ::setenv("VORN_TEST_PANELS", "1", 1);
    DisplayProgramRun run;
    std::string line;
    for (;;) {
        start_on_display(&run, home, {}, "ok", "1366x768x24", true);
        for (uint32_t t0 = vorn::ticks_ms(); line.empty() && !vorn::ticks_passed(t0, kLimitMs) && !run.wait(0);) {
            vorn::sleep_ms(200);
            const std::string out = run.output();
            const size_t at = out.find("vorn panel Cedit ");
            if (at != std::string::npos && out.find('\n', at) != std::string::npos)
                line = out.substr(at, out.find('\n', at) - at);
        }
        if (!line.empty() || !run.display_failed() || run.attempt == 2) break;
        run.retry();
    }
    ::unsetenv("VORN_TEST_PANELS");
    ASSERT_FALSE(line.empty()) << run.output();
    char name[32] = {}, page[32] = {};
    int visible = 0, x = 0, y = 0, w = 0, h = 0, cut = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "vorn panel %31s %d %d %d %d %d %d %31s", name, &visible, &x, &y, &w, &h, &cut, page), 8)
        << line;
    EXPECT_STREQ(page, "Cedit9") << line;
    EXPECT_EQ(visible, 1) << line;
    EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= 1366 && y + h <= 768 && w > 0 && h > 0) << line;
    EXPECT_EQ(cut, 0) << line;
    const std::string out = run.output();
    EXPECT_EQ(out.find("runtime error"), std::string::npos) << out;
}

}  // namespace
