#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ticks.h"
#include "platform/work.h"

namespace vorn {

FileLock::~FileLock() { release(); }

FileLock::Result FileLock::acquire(const std::string& path, int poll_ms, int max_polls) {
    release();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file this user may not write can still be locked. When there is none, the reason
    // the first open gave is the one to name.
    if (fd < 0) {
        const int err = errno;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) errno = err;
    }
    if (fd < 0) return Result::failed;
    for (int polls = 0;; ++polls) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return Result::held;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (polls >= max_polls || stop_requested()) {
            ::close(fd);
            return Result::busy;
        }
        sleep_ms(poll_ms);
    }
    ::close(fd);
    return Result::failed;
}

void FileLock::release() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

}  // namespace vorn
