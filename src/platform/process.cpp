// Child processes (src/platform/process.h).
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/work.h"

extern char** environ;

namespace vorn {

pid_t start_process(const std::vector<std::string>& argv, const std::string& cwd) {
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    if (posix_spawn_file_actions_init(&fa) != 0) return -1;
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    return rc == 0 ? pid : -1;
}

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
    kill(pid, SIGKILL);
    while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
    }
    return false;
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
