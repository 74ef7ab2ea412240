// Child processes (src/platform/process.h).
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

#include "platform/files.h"
#include "platform/work.h"

extern char** environ;

namespace vorn {

namespace {

// argv[0] started in cwd with the environment env, standard input and output on /dev/null,
// standard error on err_fd (or /dev/null when it is -1). The signals of the limits act as the
// system means them even where this process blocks or handles them.
pid_t spawn(const std::vector<std::string>& argv, const std::string& cwd, int err_fd, char* const* env = environ) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    if (posix_spawn_file_actions_init(&fa) != 0) return -1;
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    if (err_fd >= 0) posix_spawn_file_actions_adddup2(&fa, err_fd, 2);
    else posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    posix_spawnattr_t at;
    posix_spawnattr_init(&at);
    sigset_t none, limits;
    sigemptyset(&none);
    sigemptyset(&limits);
    sigaddset(&limits, SIGXCPU);
    sigaddset(&limits, SIGXFSZ);
    posix_spawnattr_setsigmask(&at, &none);
    posix_spawnattr_setsigdefault(&at, &limits);
    posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &fa, &at, args.data(), env);
    posix_spawnattr_destroy(&at);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

// A soft limit of process pid (0: this one), with the hard one a step above it (processor time:
// SIGKILL a second after SIGXCPU), never above the limits it holds: a child set apart from
// this process keeps the limits this process runs under (a shop's own file size limit too).
void limit(pid_t pid, int resource, uint64_t value, uint64_t hard_step) {
    if (value == 0) return;
    rlimit old{};
    if (prlimit(pid, static_cast<__rlimit_resource>(resource), nullptr, &old) != 0) return;
    rlimit lim{};
    lim.rlim_cur = std::min<rlim_t>(value, old.rlim_cur);
    lim.rlim_max = std::min<rlim_t>(value + hard_step, old.rlim_max);
    prlimit(pid, static_cast<__rlimit_resource>(resource), &lim, nullptr);
}

// This process's environment for a converter, with env set in it and the C library's allocator
// of the child given tunables beside any already set (a value the caller gave for one stands):
// - glibc.malloc.hugetlb=1, the kernel's 2 MiB pages: a converter builds a large page in fresh
//   memory; faulted in 4 KiB at a time, that was a fifth of its time on a virtual machine;
// - blocks of up to 32 MiB from the heap, and 64 MiB of free heap kept before any is given back:
//   the SVG library asks for and frees such blocks for each shape it draws, and each one mapped,
//   unmapped and faulted in again took two thirds of its time on shapes spread over a metre. These
//   are where the library's own thresholds would grow to, set from the start.
// The output is the same; a child of another C library ignores them.
std::vector<std::string> converter_environment(const std::vector<std::string>& env_set) {
    constexpr std::string_view kName = "GLIBC_TUNABLES=";
    static constexpr std::string_view kTunables[] = {"glibc.malloc.hugetlb=1", "glibc.malloc.mmap_threshold=33554432",
                                                     "glibc.malloc.trim_threshold=67108864"};
    auto same_name = [](std::string_view a, std::string_view b) {
        return a.substr(0, a.find('=') + 1) == b.substr(0, b.find('=') + 1);
    };
    std::vector<std::string> env;
    bool tunables_set = false;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        bool replaced = false;
        for (const std::string& set : env_set) replaced = replaced || same_name(v, set);
        if (replaced) continue;
        if (v.compare(0, kName.size(), kName) == 0) {
            tunables_set = true;
            for (std::string_view t : kTunables)
                if (v.find(t.substr(0, t.find('=') + 1)) == std::string::npos)
                    v += (v.size() > kName.size() ? ":" : "") + std::string(t);
        }
        env.push_back(std::move(v));
    }
    if (!tunables_set) {
        std::string v(kName);
        for (std::string_view t : kTunables) v += (v.size() > kName.size() ? ":" : "") + std::string(t);
        env.push_back(std::move(v));
    }
    env.insert(env.end(), env_set.begin(), env_set.end());
    return env;
}

// As spawn, with the limits set in the child before the program runs, and its standard input
// and output on in_fd and out_fd where they are given. Between the fork and the
// program only calls a signal handler may make are made (this process has other threads); a
// program that cannot be run is reported by the child on a pipe that the run closes, so that it
// fails here as posix_spawn fails.
pid_t spawn_limited(const std::vector<std::string>& argv, const std::string& cwd, int in_fd, int out_fd, int err_fd,
                    char* const* env, const ProcessLimits& limits) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const char* dir = cwd.empty() ? nullptr : cwd.c_str();
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGXCPU, &dfl, nullptr);
        sigaction(SIGXFSZ, &dfl, nullptr);
        limit(0, RLIMIT_AS, limits.address_space, 0);
        limit(0, RLIMIT_FSIZE, limits.file_size, 0);
        limit(0, RLIMIT_CPU, limits.cpu_seconds, 1);
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        const int in = in_fd >= 0 ? in_fd : open("/dev/null", O_RDONLY), null = open("/dev/null", O_WRONLY);
        const int out = out_fd >= 0 ? out_fd : null;
        int err = 0;
        if (in < 0 || null < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err_fd >= 0 ? err_fd : null, 2) < 0 ||
            (dir && chdir(dir) != 0)) {
            err = errno;
        } else {
            if (in > 2 && in != in_fd) close(in);
            if (null > 2) close(null);
            execve(args[0], args.data(), env);
            err = errno;
        }
        [[maybe_unused]] const ssize_t w = write(report[1], &err, sizeof err);
        _exit(127);
    }
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        return -1;
    }
    int err = 0;
    ssize_t n;
    while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n == 0) return pid;  // the pipe closed as the program ran
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
    return -1;
}

// The processor time of a running child and of the children it waited for, in milliseconds,
// from /proc (0 when it cannot be read: its time on the clock then counts whole).
uint64_t processor_ms(pid_t pid) {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[1024];
    const ssize_t n = read(fd, buf, sizeof buf - 1);
    close(fd);
    if (n <= 0) return 0;
    buf[n] = '\0';
    // The fields after the program's name, which may hold blanks and parentheses: the state is
    // the third field, utime, stime, cutime and cstime the 14th to the 17th.
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    unsigned long long ticks = 0;
    for (int field = 3; field <= 17; ++field) {
        while (*++p == ' ') {
        }
        if (*p == '\0') return 0;
        if (field >= 14) ticks += std::strtoull(p, nullptr, 10);
        while (p[1] != ' ' && p[1] != '\0') ++p;
    }
    const long hz = sysconf(_SC_CLK_TCK);
    return hz > 0 ? ticks * 1000 / static_cast<unsigned long long>(hz) : 0;
}

void kill_and_reap(pid_t pid) {
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
}

}  // namespace

pid_t start_process(const std::vector<std::string>& argv, const std::string& cwd) { return spawn(argv, cwd, -1); }

pid_t start_unwaited(const std::vector<std::string>& argv, const std::string& cwd) {
    const pid_t pid = start_process(argv, cwd);
    if (pid > 0)
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    return pid;
}

bool wait_process(pid_t pid, int poll_ms, int max_polls) {
    // A poll waits on the process's descriptor, so it ends the moment the process does rather
    // than at the end of its interval; without one (older kernels) it sleeps the interval.
    int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    bool ended = false;
    for (int polls = 0;; ++polls) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r == -1 && errno != EINTR)) {
            ended = true;
            break;
        }
        if (polls >= max_polls || stop_requested()) break;  // a stop does not wait for the program
        if (fd >= 0) {
            // A signal ends the wait early; the loop then sees the stop it asked for.
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, poll_ms);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
        }
    }
    if (fd >= 0) close(fd);
    if (ended) return true;
    kill_and_reap(pid);
    return false;
}

// The limits are set in the child before it runs the program: set from here after the start,
// a program on a busy machine had written past its file limit before they arrived.
LimitedProcess::LimitedProcess(const std::vector<std::string>& argv, const std::string& cwd, const ProcessLimits& limits,
                               const ChildSetup& setup)
    : waiting_ms_(limits.waiting_ms), counted_line_(setup.counted_line) {
    int in = -1;
    size_t size = 0;
    if (!setup.input.empty() && open_for_reading(setup.input, SIZE_MAX, &in, &size) != ReadResult::ok) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        if (in >= 0) close(in);
        return;
    }
    std::vector<std::string> env = converter_environment(setup.env);
    std::vector<char*> envp;
    for (std::string& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    pid_ = spawn_limited(argv, cwd, in, setup.output_kept ? fds[1] : -1, fds[1], envp.data(), limits);
    close(fds[1]);
    if (in >= 0) close(in);
    err_ = fds[0];
    fcntl(err_, F_SETFL, fcntl(err_, F_GETFL) | O_NONBLOCK);
}

LimitedProcess::~LimitedProcess() {
    if (pid_ > 0) kill_and_reap(pid_);
    if (err_ >= 0) close(err_);
}

void LimitedProcess::read_err() {
    constexpr size_t kKeep = 4096;
    char buf[4096];
    while (err_ >= 0) {
        const ssize_t n = read(err_, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return;  // nothing more for now
        if (n == 0) {
            // Closed: a wait on it would end at once, over and over.
            close(err_);
            err_ = -1;
            return;
        }
        tail_.append(buf, static_cast<size_t>(n));
        if (tail_.size() > 2 * kKeep) tail_.erase(0, tail_.size() - kKeep);
        if (!counted_line_.empty()) count_lines({buf, static_cast<size_t>(n)});
    }
}

// Lines are told by their start alone, so a line of any length (a library that names a file
// it could not read quotes it whole, an inline picture's megabytes too) costs no memory.
void LimitedProcess::count_lines(std::string_view bytes) {
    for (const char c : bytes) {
        if (c == '\n') {
            matched_ = 0;
            in_line_ = false;
        } else if (!in_line_) {
            in_line_ = c != counted_line_[matched_] || ++matched_ == counted_line_.size();
            if (matched_ == counted_line_.size()) ++counted_;
        }
    }
}

ProcessEnd LimitedProcess::wait(int poll_ms, int max_polls, const std::function<bool()>& over) {
    ProcessEnd end;
    if (pid_ <= 0) return end;
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
    const uint64_t limit_ms = static_cast<uint64_t>(std::max(poll_ms, 0)) * static_cast<uint64_t>(std::max(max_polls, 0));
    const auto t0 = std::chrono::steady_clock::now();
    auto waited_ms = [&] {
        return static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count());
    };
    // What is left of the time the child may go without computing; the polls' time without it.
    auto left_ms = [&] {
        const uint64_t waited = waited_ms();
        uint64_t left = waited < limit_ms ? limit_ms - waited : 0;
        if (waiting_ms_ > 0) {
            const uint64_t cpu = processor_ms(pid_), idle = waited > cpu ? waited - cpu : 0;
            left = std::min(left, idle < waiting_ms_ ? waiting_ms_ - idle : 0);
        }
        return left;
    };
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_ || (r == -1 && errno != EINTR)) {
            pid_ = -1;
            if (r == -1) break;  // not a child of ours any more: nothing to tell
            if (WIFSIGNALED(status)) end.kind = ProcessEnd::signalled, end.code = WTERMSIG(status);
            else end.code = WEXITSTATUS(status);
            break;
        }
        // A stop does not wait for the program, nor a child past its limits.
        if (stop_requested()) end.kind = ProcessEnd::stopped;
        else if (over && over()) end.kind = ProcessEnd::over;
        else if (left_ms() == 0) end.kind = ProcessEnd::timed_out;
        if (end.kind != ProcessEnd::exited) {
            kill_and_reap(pid_);
            pid_ = -1;
            break;
        }
        // Waits on the process and on what it writes, so neither a full pipe nor the end of
        // the interval holds it; a signal ends the wait early.
        // (poll passes over a descriptor of -1.)
        pollfd p[2] = {{fd, POLLIN, 0}, {err_, POLLIN, 0}};
        poll(p, 2, static_cast<int>(std::min<uint64_t>(left_ms(), poll_ms)));
        read_err();
    }
    if (fd >= 0) close(fd);
    read_err();
    end.err = tail_;
    end.counted = counted_;
    return end;
}

std::string find_in_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string all = path;
    for (size_t from = 0; from <= all.size();) {
        size_t to = all.find(':', from);
        if (to == std::string::npos) to = all.size();
        std::string dir = all.substr(from, to - from);
        if (!dir.empty()) {
            std::string full = dir + "/" + name;
            if (access(full.c_str(), X_OK) == 0) return full;
        }
        from = to + 1;
    }
    return {};
}

}  // namespace vorn
