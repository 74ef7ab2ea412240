#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

InstanceLock instance_lock_acquire(const std::string& path, int* fd, long* holder) {
    *fd = -1;
    *holder = 0;
    int f = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file in a folder this run may not write can still be locked.
    if (f < 0 && errno != ENOENT) {
        const int err = errno;
        f = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (f < 0) errno = err;
    }
    if (f < 0) return InstanceLock::failed;
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        InstanceLock r = errno == EWOULDBLOCK ? InstanceLock::held : InstanceLock::failed;
        char buf[32] = {};
        ssize_t n = ::pread(f, buf, sizeof buf - 1, 0);
        if (n > 0) *holder = std::strtol(buf, nullptr, 10);
        ::close(f);
        return r;
    }
    char buf[32];
    int n = std::snprintf(buf, sizeof buf, "%ld\n", static_cast<long>(::getpid()));
    if (::ftruncate(f, 0) == 0 && ::pwrite(f, buf, n, 0) != n) {
        // The id only helps a later start find this instance; the lock itself holds.
    }
    *fd = f;
    return InstanceLock::acquired;
}

void instance_lock_release(int fd) {
    if (fd >= 0) ::close(fd);
}
