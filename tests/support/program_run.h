// The real program run headless from a test: its output, its end and status, the demo
// folder's settings, and the files it writes. Shared by the tests of unattended runs.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "loopback.h"
#include "machine_sim.h"
#include "platform/files.h"
#include "platform/net.h"
#include "platform/ticks.h"
#include "settings/settings_file.h"

inline std::string test_home() { return vorn::program_dir(); }

// Each machine has an address of its own: host n of this process's 127.a.b.0/24. A fixed
// address bound by one suite failed to bind, or met the other's program, when two suites ran at
// once (two builds, two worktrees); the process's own range keeps them apart.
inline uint32_t machine_ip(int n) { return vorn_test::test_ip(n); }

// In a forked child: becomes the program with args, behind the wrapper's words (xvfb-run, a
// shell) when there are any; ends with 127 when it cannot start.
[[noreturn]] inline void exec_program(std::vector<std::string> argv, const std::vector<std::string>& args) {
    argv.push_back(VORN_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> p;
    for (std::string& a : argv) p.push_back(a.data());
    p.push_back(nullptr);
    ::execvp(p[0], p.data());
    ::_exit(127);
}

struct ProgramRun {
    pid_t pid = -1;
    std::string log;
    bool ended = false;
    int status = 0;
    uint32_t ended_at = 0;
    double cpu_s = 0;  // processor time of the whole run, once it ended

    bool wait(uint32_t limit_ms) {
        for (uint32_t t0 = vorn::ticks_ms();;) {
            rusage ru{};
            if (!ended && ::wait4(pid, &status, WNOHANG, &ru) == pid) {
                ended = true;
                ended_at = vorn::ticks_ms();
                cpu_s = seconds(ru.ru_utime) + seconds(ru.ru_stime);
            }
            if (ended || vorn::ticks_passed(t0, limit_ms)) return ended;
            vorn::sleep_ms(20);
        }
    }
    int code() const { return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status); }
    // Processor time the running program has used so far (user and system, all its threads).
    double cpu_now() const {
        std::string stat;
        vorn::read_file("/proc/" + std::to_string(pid) + "/stat", &stat);
        const size_t name_end = stat.rfind(')');
        if (name_end == std::string::npos) return 0;
        std::istringstream fields(stat.substr(name_end + 2));
        std::string skipped;
        long long utime = 0, stime = 0;
        // Fields 3 to 13 come before utime (14) and stime (15).
        for (int field = 3; field < 14; ++field) fields >> skipped;
        fields >> utime >> stime;
        return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    static double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }
    std::string output() const {
        std::string out;
        vorn::read_file(log, &out);
        return out;
    }
    // True once the program holds the file open (its reader has begun).
    bool has_open(const std::string& path) const { return read_position(path) >= 0; }
    // How far the program has read the file it holds open, -1 while it holds it not.
    long read_position(const std::string& path) const {
        const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
        DIR* d = ::opendir(dir.c_str());
        long pos = -1;
        while (dirent* e = d ? ::readdir(d) : nullptr) {
            char buf[4096];
            ssize_t n = ::readlink((dir + "/" + e->d_name).c_str(), buf, sizeof buf - 1);
            if (n <= 0 || std::string(buf, static_cast<size_t>(n)) != path) continue;
            std::string info;  // "pos:\t<offset>" first
            vorn::read_file("/proc/" + std::to_string(pid) + "/fdinfo/" + e->d_name, &info, 4096);
            pos = info.rfind("pos:", 0) == 0 ? std::atol(info.c_str() + 4) : 0;
        }
        if (d) ::closedir(d);
        return pos;
    }
    ~ProgramRun() {
        if (pid > 0 && !ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
};

// Starts vorn headless with args and the variables env adds; home is its program folder.
// nofile, when set, limits the descriptors the program may hold. With a wrapper, that command
// runs instead and is given the program and args after its own arguments.
inline void start_with(ProgramRun* run, const std::string& home, const std::vector<std::string>& args,
                       const std::vector<std::pair<std::string, std::string>>& env, rlim_t nofile,
                       const std::vector<std::string>& wrapper, const std::function<bool()>& before_exec) {
    static int serial = 0;  // one per process: a group of tests shares its program folder
    run->log = test_home() + "run" + std::to_string(++serial) + ".log";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int fd = ::open(run->log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) ::_exit(126);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("VORN_HOME", home.c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        if (nofile) {
            rlimit r{};
            ::getrlimit(RLIMIT_NOFILE, &r);
            r.rlim_cur = nofile;
            r.rlim_max = std::min(r.rlim_max, nofile);
            if (::setrlimit(RLIMIT_NOFILE, &r) != 0) ::_exit(125);
        }
        if (before_exec && !before_exec()) ::_exit(124);
        exec_program(wrapper, args);
    }
    run->pid = pid;
}

inline void start(ProgramRun* run, const std::string& home, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& env = {}, rlim_t nofile = 0,
                  const std::vector<std::string>& wrapper = {}) {
    start_with(run, home, args, env, nofile, wrapper, {});
}

// start, with before_exec run in the child just before the program starts; false ends it there
// (a test's own mount namespace, say).
inline void start(ProgramRun* run, const std::string& home, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& env, rlim_t nofile,
                  const std::function<bool()>& before_exec) {
    std::vector<std::string> wrapper;
    start_with(run, home, args, env, nofile, wrapper, before_exec);
}

// The demo folder's settings: head 1 at the machine over TCP, automatic sending, instance
// mode 2, both drawing types watched; English texts.
inline void write_settings(const std::string& home, uint32_t ip, int send_binary = 1,
                    const std::function<void(Csettings&)>& more = {}) {
    Csettings s;
    vorn_test::put_address(s.m_machine_ip, ip);
    s.m_port = 5001;
    s.m_beams = 0;
    s.m_auto_send = 1;
    s.m_instance_mode = 2;
    s.m_paging_on = 0;
    s.m_delete_after_send = 0;
    s.m_monitor_plt = s.m_monitor_dxf = 1;
    s.m_language = 2;
    s.m_send_binary = send_binary;
    if (more) more(s);
    std::filesystem::create_directories(home);
    ASSERT_TRUE(vorn::write_file_atomic(home + "/xparam.dat", vorn::write_settings_record(s)));
}

inline vorn_test::MachineSim::Options sim_options(uint32_t ip) {
    vorn_test::MachineSim::Options o;
    o.base_ip = ip;
    return o;
}

// HPGL at 40 units a millimetre: one polyline of n points inside 100 x 100 mm.
inline std::string polyline_plt(int n) {
    std::string s = "IN;SP1;PU0,0;PD";
    for (int i = 1; i < n; ++i) s += std::to_string((i % 100) * 40) + "," + std::to_string((i / 100 % 100) * 40) + (i + 1 < n ? "," : ";");
    return s;
}

inline std::string write(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(vorn::write_file_atomic(path, bytes));
    return path;
}

// Every line of the day's send log, as text (the log is in the system code page; the names
// here are ASCII).
inline std::string send_log(const std::string& home) {
    std::string all;
    if (!std::filesystem::exists(home + "/logfile")) return all;
    for (const auto& f : std::filesystem::recursive_directory_iterator(home + "/logfile")) {
        if (f.path().filename() != "sendlog.csv") continue;
        std::string bytes;
        vorn::read_file(f.path().string(), &bytes);
        all += bytes;
    }
    return all;
}

// The lines of the program's own on standard error ("vorn: ..."), and whether each reads as one
// line: no blank after it, no empty line after it (a message's own line breaks).
struct OwnLines {
    std::vector<std::string> lines;
    std::vector<std::string> untidy;
    explicit OwnLines(const std::string& out) {
        std::istringstream in(out);
        bool after_own = false;
        for (std::string l; std::getline(in, l);) {
            if (after_own && l.empty()) untidy.push_back("(an empty line after the one before)");
            after_own = l.rfind("vorn: ", 0) == 0;
            if (!after_own) continue;
            lines.push_back(l);
            if (l.back() == ' ' || l.back() == '\t') untidy.push_back(l);
        }
    }
    int count(const std::string& text) const {
        int n = 0;
        for (const std::string& l : lines) n += l.find(text) != std::string::npos;
        return n;
    }
};

// A start under the sanitizers takes a few seconds of processor time; a loaded machine
// stretches it. A run that hangs never ends, so the limits are generous.
inline constexpr uint32_t kRunMs = 120000;

