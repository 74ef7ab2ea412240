// Another program run to its end as a whole process, timed: the anchors benchmarks compare the
// program's work with (hp2xx for HPGL, ezdxf for DXF).
#pragma once

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <vector>

extern char** environ;

// In seconds; 0 when it could not be started or failed.
inline double other_program_seconds(const char* path, std::vector<const char*> args) {
    if (::access(path, X_OK) != 0) return 0;
    args.push_back(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (::posix_spawn(&pid, path, nullptr, nullptr, const_cast<char* const*>(args.data()), environ) != 0) return 0;
    int status = 0;
    ::waitpid(pid, &status, 0);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : 0;
}
