// Outside programs run as child processes: started from an argument vector (never through a
// shell) in a given working folder, waited for in polls, killed and reaped when they hang.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vorn {

// Starts argv[0] (a path) with argv, working folder cwd, standard input and output on
// /dev/null. The process id, or -1 when it cannot be started.
pid_t start_process(const std::vector<std::string>& argv, const std::string& cwd);

// Starts argv as start_process does without waiting for it: the process is reaped whenever it
// ends, so a companion program left running leaves no zombie behind. The process id, or -1.
pid_t start_unwaited(const std::vector<std::string>& argv, const std::string& cwd);

// Waits for the process in polls of up to poll_ms each, returning as soon as it ends (true),
// or once max_polls polls have passed or a stop was asked; then it is killed and reaped
// (false), so no process is left behind either way.
bool wait_process(pid_t pid, int poll_ms, int max_polls);

// Limits a child runs under, 0 for none: its address space and the largest file it may write,
// in bytes, and its processor time in seconds. Past the first its allocations fail; past the
// others the system ends it (SIGXFSZ, SIGXCPU). It leaves no core file.
struct ProcessLimits {
    uint64_t address_space = 0;
    uint64_t file_size = 0;
    uint64_t cpu_seconds = 0;
};

// How a child waited for ended.
struct ProcessEnd {
    enum Kind {
        exited,     // code is its exit status
        signalled,  // code is the signal that ended it
        timed_out,  // it outlived its polls and was killed
        stopped,    // a stop was asked and it was killed
        over,       // the caller's watch found it past a limit and it was killed
    } kind = exited;
    int code = 0;
    std::string err;  // the last few kilobytes it wrote on standard error
};

// A child started as start_process starts one, under limits, its standard error kept, and its
// C library's heap in 2 MiB pages where the kernel gives them. It is killed and reaped when the
// object goes, so none is left behind whatever ends the caller.
class LimitedProcess {
public:
    LimitedProcess(const std::vector<std::string>& argv, const std::string& cwd, const ProcessLimits& limits);
    ~LimitedProcess();
    LimitedProcess(const LimitedProcess&) = delete;
    LimitedProcess& operator=(const LimitedProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits as wait_process does, up to max_polls polls of poll_ms, asking over() at every
    // poll; a child still running at the end, once a stop was asked or when over() is true is
    // killed and reaped.
    ProcessEnd wait(int poll_ms, int max_polls, const std::function<bool()>& over);

private:
    void read_err();
    pid_t pid_ = -1;
    int err_ = -1;
    std::string tail_;
};

// The full path of an executable file name found in $PATH; empty when there is none.
std::string find_in_path(const std::string& name);

}  // namespace vorn
