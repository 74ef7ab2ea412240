// Outside programs run as child processes: started from an argument vector (never through a
// shell) in a given working folder, waited for in polls, killed and reaped when they hang.
#pragma once

#include <sys/types.h>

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

// The full path of an executable file name found in $PATH; empty when there is none.
std::string find_in_path(const std::string& name);

}  // namespace vorn
