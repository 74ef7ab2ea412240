// A full disk for the writes of this process: while a FileSizeLimit stands, the kernel cuts
// every write at the given file size (a short write, then EFBIG), as a disk that fills up mid
// write does, with no privilege and no mount. SIGXFSZ, which would end the process, is ignored.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace vorn_test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_kept) == 0;
        m_signal = ::signal(SIGXFSZ, SIG_IGN);
        rlimit r = m_kept;
        r.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_kept);
        ::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_kept{};
    sighandler_t m_signal = SIG_DFL;
    bool m_ok = false;
};

}  // namespace vorn_test
