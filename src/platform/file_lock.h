// An exclusive lock that processes sharing one program folder take on a lock file there before
// they use files of the folder that only one of them may use at a time. It is an flock, which
// the kernel releases when the holder ends however it ends, so a crash never leaves it held.
#pragma once

#include <string>

namespace vorn {

class FileLock {
public:
    enum class Result { held, busy, failed };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Takes the lock of path (the file is made when missing and never removed: a lock file
    // removed under a waiting process would let two hold it). Waits in polls of poll_ms, at
    // most max_polls of them, and no longer once a stop was asked: busy then. failed: the file
    // cannot be opened (errno says why).
    Result acquire(const std::string& path, int poll_ms, int max_polls);
    void release();

private:
    int m_fd = -1;
};

}  // namespace vorn
