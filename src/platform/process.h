// Outside programs run as child processes: started from an argument vector (never through a
// shell) in a given working folder, waited for in polls, killed and reaped when they hang.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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
// others the system ends it (SIGXFSZ, SIGXCPU). None is ever above the limit this process runs
// under. It leaves no core file. waiting_ms: how long on the clock its wait lets it go without
// computing (its time on the clock less its processor time), so a child that waits on a file
// ends as one that computes would, and one that computes is not ended for sharing its core.
struct ProcessLimits {
    uint64_t address_space = 0;
    uint64_t file_size = 0;
    uint64_t cpu_seconds = 0;
    uint64_t waiting_ms = 0;
};

// What a limited child is given beside its arguments: a file it reads as its standard input
// (empty: /dev/null; one that is no regular file starts no child, as open_for_reading refuses
// it), variables set in its environment ("NAME=VALUE"), its standard output sent with its
// standard error (a library's log) rather than to /dev/null, and the start of the lines of
// those that are counted for the caller (ProcessEnd::counted).
struct ChildSetup {
    std::string input;
    std::vector<std::string> env;
    bool output_kept = false;
    std::string counted_line;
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
    int counted = 0;  // lines of its standard error that began with ChildSetup::counted_line
};

// A child started as start_process starts one, under limits, its standard error kept, and its
// C library's heap in 2 MiB pages where the kernel gives them, its large blocks kept in the heap
// rather than given back and asked again. It is killed and reaped when the object goes, so none
// is left behind whatever ends the caller.
class LimitedProcess {
public:
    LimitedProcess(const std::vector<std::string>& argv, const std::string& cwd, const ProcessLimits& limits,
                   const ChildSetup& setup = {});
    ~LimitedProcess();
    LimitedProcess(const LimitedProcess&) = delete;
    LimitedProcess& operator=(const LimitedProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // Waits as wait_process does, up to max_polls polls of poll_ms and no longer than its
    // limits' waiting_ms allows, asking over() at every poll; a child still running at the end,
    // once a stop was asked or when over() is true is killed and reaped.
    ProcessEnd wait(int poll_ms, int max_polls, const std::function<bool()>& over);

private:
    void read_err();
    void count_lines(std::string_view bytes);
    pid_t pid_ = -1;
    int err_ = -1;
    std::string tail_;
    uint64_t waiting_ms_ = 0;
    std::string counted_line_;
    size_t matched_ = 0;   // bytes of counted_line_ the line being written began with so far
    bool in_line_ = false; // past its start: counted, or not to be
    int counted_ = 0;
};


// The full path of an executable file name found in $PATH; empty when there is none.
std::string find_in_path(const std::string& name);

}  // namespace vorn
