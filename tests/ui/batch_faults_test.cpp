// The unattended run when its own folder misbehaves: a full disk, a FIFO where a log belongs, a
// program folder that cannot be written. The job still goes out when it can, nothing it
// writes is left half done, and every file it cannot keep is named once, with the reason. Also
// what the command line tells a newcomer before any job: the "/q" that will not quit, and the
// usage in the locale's language.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "csv_rows.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/ticks.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Addresses of this file's machines, apart from the hosts the other batch tests take.
uint32_t fault_ip(int n) { return machine_ip(100 + n); }

// The day folder a run of today logs into, below home.
std::string day_folder(const std::string& home) {
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y/%Y_%m/%Y_%m_%d/", &t);
    return home + "/logfile/" + buf;
}

// How often each file is named by a line holding marker ("cannot write PATH: ...").
std::map<std::string, int> named_files(const std::string& out, const std::string& marker) {
    std::map<std::string, int> files;
    for (size_t at = 0; (at = out.find(marker, at)) != std::string::npos; at += marker.size()) {
        const size_t from = at + marker.size();
        const size_t end = out.find(": ", from);
        if (end != std::string::npos) ++files[out.substr(from, end - from)];
    }
    return files;
}

size_t count_of(const std::string& out, const std::string& text) {
    size_t n = 0;
    for (size_t at = 0; (at = out.find(text, at)) != std::string::npos; at += text.size()) ++n;
    return n;
}

// Waits until the run's output holds text (or the run ended, or the generous ceiling passed).
bool wait_for_output(ProgramRun& run, const std::string& text) {
    for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, kRunMs);) {
        if (run.output().find(text) != std::string::npos) return true;
        if (run.wait(0)) return run.output().find(text) != std::string::npos;
        vorn::sleep_ms(20);
    }
    return false;
}

// A run in instance mode 0 never quits by itself: it is stopped once it has done its part.
void stop(ProgramRun& run) {
    if (!run.wait(0)) ::kill(run.pid, SIGTERM);
    ASSERT_TRUE(run.wait(kRunMs)) << run.output();
}

// Folder settings for the log and copy of instance mode 0: auto save after send on.
void mode0_settings(const std::string& home, uint32_t ip) {
    write_settings(home, ip, 1, [](Csettings& s) {
        s.m_instance_mode = 0;
        s.m_auto_save_after_send = 1;
    });
}

// Mounts need a user namespace of our own; where the system allows none the case is skipped.
bool namespaces_allowed() { return std::system("unshare -Urm true >/dev/null 2>&1") == 0; }

// A job from the command line once logged an empty file field and saved its copy as
// "temp.pce", which the next such job replaced. Its row names it, its copy carries its name,
// and a second job of the same name keeps a copy of its own.
TEST(BatchFaults, CommandLineJobIsLoggedAndCopiedUnderItsName) {
    const uint32_t ip = fault_ip(1);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "named";
    mode0_settings(home, ip);
    const std::string dir = test_home() + "drawings/";
    const std::string a = write(dir + "alpha.plt", polyline_plt(4));
    const std::string b = write(dir + "beta.part.plt", polyline_plt(5));
    struct Job {
        std::string file;
        const char* copy;
    } jobs[] = {{a, "alpha.pce"}, {b, "beta.part.pce"}, {a, "alpha_2.pce"}};
    int rows = 1;  // the header
    for (const Job& j : jobs) {
        SCOPED_TRACE(j.file);
        ProgramRun run;
        start(&run, home, {"/m", "/f", j.file});
        ++rows;
        bool logged = false;
        for (uint32_t t0 = vorn::ticks_ms(); !logged && !vorn::ticks_passed(t0, kRunMs) && !run.wait(0);) {
            logged = count_of(send_log(home), "\r\n") >= size_t(rows);
            if (!logged) vorn::sleep_ms(20);
        }
        stop(run);
        ASSERT_TRUE(logged) << run.output();
        EXPECT_TRUE(vorn::file_exists(day_folder(home) + j.copy)) << run.output();
    }
    std::vector<std::vector<std::string>> table;
    ASSERT_TRUE(vorn_test::csv_rows(send_log(home), &table));
    ASSERT_EQ(table.size(), std::size(jobs) + 1);
    for (size_t i = 0; i < std::size(jobs); ++i) EXPECT_EQ(table[i + 1][5], jobs[i].file);
    EXPECT_FALSE(vorn::file_exists(day_folder(home) + "temp.pce"));
    EXPECT_EQ(sim.completed_jobs(1).size(), std::size(jobs));
}

// A full disk under the program folder (a small tmpfs, filled) once cut the send log's row
// after a few bytes, gluing the next row to it, and lost the job copy without a word. The job
// still goes out; the log read back as CSV holds whole rows only; every file that could not be
// written is named once with the reason.
TEST(BatchFaults, FullDiskLosesNothingInSilence) {
    if (!namespaces_allowed()) GTEST_SKIP() << "no user namespaces here: no tmpfs can be mounted";
    const uint32_t ip = fault_ip(2);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "full";
    mode0_settings(home, ip);
    // The day's log already holds rows, ending 40 bytes short of a page: the next row fits
    // only in part once the disk is full.
    const std::string day = day_folder(home);
    std::string log = "\"date\",\"time\",\"file\",\r\n";
    const std::string row = "\"2026-01-01\",\"12:00:00\",\"/jobs/earlier.plt\",\r\n";
    while (log.size() + row.size() <= 4096 - 40) log += row;
    log += std::string(4096 - 40 - log.size() - 2, ' ') + "\r\n";  // a blank line: still whole rows
    write(day + "sendlog.csv", log);
    const std::string drawing = write(test_home() + "drawings/full.plt", polyline_plt(4));
    // The tmpfs exists in the run's own mount namespace only: what the run wrote is copied out
    // to home.out once it ends.
    const std::string script =
        "set -e; h=\"$VORN_HOME\"; rm -rf \"$h.stage\" \"$h.out\"; cp -a \"$h\" \"$h.stage\"; "
        "mount -t tmpfs -o size=512k none \"$h\"; cp -a \"$h.stage\"/. \"$h\"/; "
        "cat /dev/zero >\"$h/filler\" 2>/dev/null || true; "
        "\"$@\" & pid=$!; trap 'kill -TERM $pid' TERM; wait $pid || true; wait $pid || true; "
        "mkdir -p \"$h.out\"; cp -a \"$h/logfile\" \"$h.out/\"";
    ProgramRun run;
    start(&run, home, {"/m", "/f", drawing}, {}, 0, {"unshare", "-Urm", "sh", "-c", script, "sh"});
    const bool said = wait_for_output(run, "sendlog.csv: No space left on device");
    stop(run);  // the wrapper passes the stop on, so that no run is left behind
    ASSERT_TRUE(said) << run.output();
    const std::string out = run.output();
    EXPECT_EQ(run.code(), 0) << out;
    EXPECT_EQ(sim.completed_jobs(1).size(), 1u) << out;

    std::string kept;
    ASSERT_EQ(vorn::read_file(home + ".out/logfile/" + day.substr(day.find("/logfile/") + 9) + "sendlog.csv", &kept),
              vorn::ReadResult::ok);
    EXPECT_EQ(kept, log);  // the row that did not fit was taken back whole
    std::vector<std::vector<std::string>> rows;
    ASSERT_TRUE(vorn_test::csv_rows(kept, &rows)) << kept;

    const std::map<std::string, int> named = named_files(out, "cannot write ");
    EXPECT_EQ(named.count(day + "sendlog.csv"), 1u) << out;
    EXPECT_EQ(named.count(day + "full.pce"), 1u) << out;
    for (const auto& [file, times] : named) EXPECT_EQ(times, 1) << file << "\n" << out;
    EXPECT_EQ(count_of(out, "No space left on device"), named.size()) << out;
}

// A FIFO named like the send log once held the run at its first log line until a signal came.
// It is named once and the log skipped; the job and its copy are not held up.
TEST(BatchFaults, FifoInPlaceOfTheSendLogIsNamedAndSkipped) {
    const uint32_t ip = fault_ip(3);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string home = test_home() + "fifo";
    mode0_settings(home, ip);
    const std::string day = day_folder(home);
    fs::create_directories(day);
    ASSERT_EQ(::mkfifo((day + "sendlog.csv").c_str(), 0600), 0);
    const std::string drawing = write(test_home() + "drawings/fifo.plt", polyline_plt(4));
    ProgramRun run;
    start(&run, home, {"/m", "/f", drawing});
    const std::string said = "not a regular file: " + day + "sendlog.csv: the log is not written";
    const bool named = wait_for_output(run, said);
    stop(run);
    ASSERT_TRUE(named) << run.output();
    EXPECT_EQ(count_of(run.output(), said), 1u) << run.output();
    EXPECT_EQ(sim.completed_jobs(1).size(), 1u);
    EXPECT_TRUE(vorn::file_exists(day + "fifo.pce"));
}

// A program folder mounted read-only once ran its jobs without a word, and its instance lock,
// which cannot be made there, was taken as "nobody else runs". The folder is named once at
// start; without its lock an unattended run refuses (status 1, the lock named); with a lock
// file left from before it locks that one and runs, naming no file one by one.
TEST(BatchFaults, ReadOnlyProgramFolderIsNamedAndItsLockNeverAssumed) {
    if (!namespaces_allowed()) GTEST_SKIP() << "no user namespaces here: no read-only mount can be made";
    const uint32_t ip = fault_ip(4);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string drawing = write(test_home() + "drawings/ro.plt", polyline_plt(4));
    const std::string script =
        "set -e; mount --bind \"$VORN_HOME\" \"$VORN_HOME\"; mount -o remount,bind,ro \"$VORN_HOME\"; exec \"$@\"";
    struct Case {
        const char* name;
        bool lock_file;
        int status;
        size_t jobs;
    } cases[] = {
        {"no lock file", false, 1, 0},
        {"lock file kept", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string home = test_home() + "readonly_" + std::to_string(c.lock_file);
        write_settings(home, ip);
        // The machine number's lock: the third number of its address.
        const std::string lock = home + "/vorninstance" + std::to_string((ip >> 8) & 255) + ".lock";
        if (c.lock_file) write(lock, "");
        const size_t before = sim.completed_jobs(1).size();
        ProgramRun run;
        start(&run, home, {"/m", "/f", drawing, "/q"}, {}, 0, {"unshare", "-Urm", "sh", "-c", script, "sh"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        const std::string out = run.output();
        EXPECT_EQ(run.code(), c.status) << out;
        EXPECT_EQ(sim.completed_jobs(1).size(), before + c.jobs) << out;
        EXPECT_EQ(count_of(out, "the program folder is read-only: " + home +
                                    "/: settings, logs and copies will not be kept"),
                  1u)
            << out;
        EXPECT_EQ(count_of(out, "cannot take the lock " + lock + ": Read-only file system"), c.lock_file ? 0u : 1u)
            << out;
        EXPECT_EQ(count_of(out, "cannot write "), 0u) << out;
    }
}

// "/q" quits only in instance mode 2; elsewhere the run goes on watching the hot folder, and a
// script waited for ever. It is said at once, before the file is read; where "/q" will act, it
// is not said. The line also says that a file that cannot be read ends the run (status 3),
// and it does.
TEST(BatchFaults, QuitSwitchThatWillNotActSaysSoAtOnce) {
    const uint32_t ip = fault_ip(5);
    vorn_test::MachineSim sim(sim_options(ip));
    ASSERT_TRUE(sim.ok()) << sim.error();
    const std::string drawing = write(test_home() + "drawings/quit.plt", polyline_plt(4));
    const std::string line =
        "/q ends the run only in instance mode 2 ('instance' = 'only last one'); this run keeps watching the hot "
        "folder, unless its file cannot be read: then it ends at once with status 3";
    {
        const std::string home = test_home() + "quit_unreadable";
        write_settings(home, ip, 1, [](Csettings& s) { s.m_instance_mode = 0; });
        ProgramRun run;
        start(&run, home, {"/m", "/f", test_home() + "drawings/missing.plt", "/q"});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        EXPECT_EQ(run.code(), 3) << run.output();
        EXPECT_EQ(count_of(run.output(), line), 1u) << run.output();
    }
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        const std::string home = test_home() + "quit" + std::to_string(mode);
        write_settings(home, ip, 1, [mode](Csettings& s) { s.m_instance_mode = mode; });
        ProgramRun run;
        start(&run, home, {"/m", "/f", drawing, "/q"});
        if (mode == 2) {
            ASSERT_TRUE(run.wait(kRunMs)) << run.output();
            EXPECT_EQ(run.code(), 0) << run.output();
            EXPECT_EQ(run.output().find(line), std::string::npos) << run.output();
            continue;
        }
        ASSERT_TRUE(wait_for_output(run, line)) << run.output();
        ASSERT_TRUE(wait_for_output(run, "send to net finish")) << run.output();
        stop(run);
        const std::string out = run.output();
        EXPECT_EQ(count_of(out, line), 1u) << out;
        EXPECT_LT(out.find(line), out.find("read: ")) << out;
    }
}

// "--help" on a new folder (whose language is Chinese) once answered in Chinese under
// LANG=C.UTF-8. The usage, the version and the usage errors follow the locale.
TEST(BatchFaults, HelpFollowsTheLocaleOnANewFolder) {
    struct Case {
        const char* lang;
        std::vector<std::string> args;
        int status;
        const char* said;
    } cases[] = {
        {"C.UTF-8", {"--help"}, 0, "usage: vorn [/m] [/f] [/q] [/s] [FILE]"},
        {"zh_CN.UTF-8", {"--help"}, 0, "用法: vorn [/m] [/f] [/q] [/s] [文件]"},
        {"C.UTF-8", {"-x"}, 2, "vorn: unknown option -x"},
        {"zh_CN.UTF-8", {"-x"}, 2, "vorn: 不认识的选项 -x"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.args[0]);
        const std::string home = test_home() + "new" + std::to_string(++n);  // nothing in it yet
        ProgramRun run;
        start(&run, home, c.args, {{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", c.lang}});
        ASSERT_TRUE(run.wait(kRunMs)) << run.output();
        EXPECT_EQ(run.code(), c.status) << run.output();
        EXPECT_NE(run.output().find(c.said), std::string::npos) << run.output();
    }
}

}  // namespace
