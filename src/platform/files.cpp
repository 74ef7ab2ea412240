/*
 * Reads, replaces and appends to files, and answers questions about folders and paths. The readers
 * share open_for_reading, which hands out a descriptor only for a regular file within the size
 * limit. Replacing goes through a temporary file beside the target that is renamed over it, and
 * each such write first clears temporaries that ended processes left for the same target. Failures
 * come back as result values, with errno or an error number where the caller needs the reason.
 */
#include "platform/files.h"
#include "platform/work.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace vorn {

ReadResult open_for_reading(const std::string& path, size_t max_bytes, int* fd_out, size_t* size) {
    int fd = -1;
    // O_NONBLOCK keeps the open of a FIFO without a writer from hanging, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::missing;
        // A device with nothing behind it, or a socket, may refuse the open itself.
        struct stat st;
        return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? ReadResult::not_regular : ReadResult::failed;
    }
    struct stat st;
    ReadResult r = ReadResult::ok;
    // The checks use the open descriptor, not the path, so they describe the very file that will
    // be read even if the name is replaced meanwhile. Once the file is known to be regular,
    // O_NONBLOCK is taken off again for the caller's reads.
    if (fstat(fd, &st) != 0) r = ReadResult::failed;
    else if (!S_ISREG(st.st_mode)) r = ReadResult::not_regular;
    else if (static_cast<unsigned long long>(st.st_size) > max_bytes) r = ReadResult::too_large;
    else if (int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        r = ReadResult::failed;
    if (r != ReadResult::ok) {
        ::close(fd);
        return r;
    }
    *fd_out = fd;
    *size = static_cast<size_t>(st.st_size);
    return ReadResult::ok;
}

ReadResult probe_for_reading(const std::string& path) {
    int fd = -1;
    size_t size = 0;
    // With SIZE_MAX as the limit, size alone does not turn a file away.
    ReadResult r = open_for_reading(path, SIZE_MAX, &fd, &size);
    if (r == ReadResult::ok) ::close(fd);
    return r;
}

std::string not_regular_text(const std::string& path, bool chinese) {
    return (chinese ? "不是普通文件: " : "not a regular file: ") + path;
}

// A longer file is cut, not refused: of 10000 bytes with a limit of 512, the first 512 are
// returned. *out is assigned only on success.
ReadResult read_file_start(const std::string& path, std::string* out, size_t max_bytes) {
    int fd = -1;
    size_t size = 0;
    if (ReadResult r = open_for_reading(path, SIZE_MAX, &fd, &size); r != ReadResult::ok) return r;
    std::string data(std::min(size, max_bytes), '\0');
    size_t got = 0;
    while (got < data.size()) {
        ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return ReadResult::failed;
        }
        // The file became shorter after fstat; the resize below drops the unread tail.
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    *out = std::move(data);
    return ReadResult::ok;
}

// A file above max_bytes at the open is refused as too_large; growth after that is read only up to
// the limit. *out keeps its old value on failure.
ReadResult read_file(const std::string& path, std::string* out, size_t max_bytes) {
    int fd = -1;
    size_t size = 0;
    if (ReadResult r = open_for_reading(path, max_bytes, &fd, &size); r != ReadResult::ok) return r;
    std::string data;
    data.resize(size);
    size_t got = 0;
    char more[4096];
    for (;;) {
        // Into the string up to the size fstat gave; past it (the file grew since) through a
        // small buffer, so a file that did not grow is never copied.
        bool within = got < data.size();
        char* to = within ? data.data() + got : more;
        // With a limit of 10000 and a file that grew from 6000 to 12000 bytes, 6000 go straight
        // into the string, then min(4096, 4000) = 4000 through the buffer, and then room is 0 and
        // reading ends. A file whose reported size is 0 is read through the buffer from the start.
        size_t room = within ? data.size() - got : std::min(sizeof more, max_bytes - got);
        if (room == 0) break;
        ssize_t n = ::read(fd, to, room);
        if (n < 0) {
            // An interrupted read is repeated unless a stop was asked for; then the read ends as
            // failed.
            if (errno == EINTR && !stop_requested()) continue;
            ::close(fd);
            return ReadResult::failed;
        }
        if (n == 0) break;
        if (!within) data.append(more, static_cast<size_t>(n));
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(got);
    *out = std::move(data);
    return ReadResult::ok;
}

namespace {

// write_file_atomic spells this mark in its own literal, so the two must change together or stale
// files are no longer recognised.
constexpr std::string_view kTmpMark = ".tmp~";

// The process of a temporary file "NAME.tmp~PID.N" when name is one (NAME into *target), else 0.
pid_t temporary_owner(std::string_view name, std::string_view* target) {
    // The last mark counts, so a target whose own name contains the mark is still split correctly.
    // "a.cfg.tmp~412.3" gives mark 5, rest "412.3", dot 3, process 412 and target "a.cfg".
    size_t mark = name.rfind(kTmpMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    std::string_view rest = name.substr(mark + kTmpMark.size());
    size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return 0;
    long long pid = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i == dot) continue;
        if (rest[i] < '0' || rest[i] > '9') return 0;
        // The cap is tested after each digit, so a long run of digits can overflow neither the sum
        // nor pid_t.
        if (i < dot && (pid = pid * 10 + (rest[i] - '0')) > 0x3fffffff) return 0;
    }
    *target = name.substr(0, mark);
    return static_cast<pid_t>(pid);
}

// Signal 0 only tests whether the process exists. Any error but ESRCH, such as EPERM for another
// user's process, counts as alive, and so does this process itself, whose temporaries may be in
// use on another thread.
bool process_gone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

}  // namespace

// An empty dir means the current folder and an empty target matches temporaries of any file. depth
// is how many levels of subfolders to enter. Returns how many files were removed, 0 when the
// folder cannot be opened.
int remove_stale_temporaries(const std::string& dir, std::string_view target, int depth) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return 0;
    int removed = 0;
    std::vector<std::string> folders;
    while (const dirent* ent = ::readdir(d)) {
        std::string_view name = ent->d_name;
        if (name == "." || name == "..") continue;
        // Links to folders have another d_type and are not followed. Subfolders are kept for after
        // closedir, so the recursion does not hold one open directory per level.
        if (depth > 0 && ent->d_type == DT_DIR) {
            folders.push_back(join_path(dir, name));
            continue;
        }
        std::string_view of;
        pid_t pid = temporary_owner(name, &of);
        if (pid <= 0 || (!target.empty() && of != target) || !process_gone(pid)) continue;
        if (::unlink(join_path(dir, name).c_str()) == 0) ++removed;
    }
    ::closedir(d);
    for (const std::string& f : folders) removed += remove_stale_temporaries(f, target, depth - 1);
    return removed;
}

// The temporary file is this writer's own: two instances of the program share their folder, and
// the window and the worker thread both save the settings. With one shared name, a second writer
// truncates the first one's file, which the first then renames into place half written.
bool write_file_atomic(const std::string& path, std::string_view bytes) {
    // Atomic, so two threads saving the same path at once still get different temporary names.
    static std::atomic<unsigned> serial{0};
    const size_t slash = path.rfind('/');
    // "cfg/a.ini" is split into "cfg/" and "a.ini"; a bare "a.ini" gives an empty folder, meaning
    // the current one.
    remove_stale_temporaries(slash == std::string::npos ? "" : path.substr(0, slash + 1),
                             std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1));
    // Placed in the target's folder, because rename replaces a file in one step only within one
    // file system.
    std::string tmp = path + ".tmp~" + std::to_string(::getpid()) + "." + std::to_string(serial++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The caller names the failure by errno: the clean-up must not replace it.
    auto fail = [&tmp](int fd_left) {
        const int err = errno;
        // -1 is passed once close has been called, so that a number another thread may have been
        // given since is not closed.
        if (fd_left >= 0) ::close(fd_left);
        ::unlink(tmp.c_str());
        errno = err;
        return false;
    };
    size_t put = 0;
    while (put < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + put, bytes.size() - put);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(fd);
        }
        put += static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename, or a power loss could leave the name on
    // an incomplete file.
    if (::fsync(fd) != 0) return fail(fd);
    if (::close(fd) != 0) return fail(-1);
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail(-1);
    return true;
}

// Header and record go out in a single write under O_APPEND, so that they stay together at the end
// of the file. The header is added only when the file is empty. On any result but ok the record
// counts as not written, and *err holds the system's reason unless it stayed 0 for a file that is
// not regular.
AppendResult append_record(const std::string& path, std::string_view header, std::string_view record,
                           int* err) {
    *err = 0;
    int fd = -1;
    do fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *err = errno;
        // A FIFO without a reader refuses a non-blocking open for writing.
        struct stat st;
        return *err == ENXIO || (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) ? AppendResult::not_regular
                                                                                          : AppendResult::failed;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        *err = errno;
        ::close(fd);
        return AppendResult::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return AppendResult::not_regular;
    }
    std::string bytes;
    if (st.st_size == 0) bytes.assign(header);
    bytes.append(record);
    // The length to cut back to after a partial write: if 40 bytes of a 100-byte record fit after
    // 900 and the rest fails, the file returns to 900.
    const off_t before = st.st_size;
    ssize_t n = -1;
    do n = ::write(fd, bytes.data(), bytes.size());
    while (n < 0 && errno == EINTR);
    if (n == static_cast<ssize_t>(bytes.size())) {
        if (::close(fd) == 0) return AppendResult::ok;
        *err = errno;
        return AppendResult::failed;
    }
    if (n < 0) {
        *err = errno;
    } else {
        // A short write tells no reason; the write of the rest does (ENOSPC, EFBIG, EDQUOT), or
        // finds room after all.
        const size_t rest = bytes.size() - size_t(n);
        const ssize_t m = ::write(fd, bytes.data() + n, rest);
        if (m == static_cast<ssize_t>(rest)) {
            if (::close(fd) == 0) return AppendResult::ok;
            *err = errno;
            return AppendResult::failed;
        }
        *err = m < 0 ? errno : EIO;
    }
    if (n > 0 && ::ftruncate(fd, before) != 0) {
        // Nothing more can be taken back; the record is still named as not written.
    }
    ::close(fd);
    return AppendResult::failed;
}

// Only a read-only file system or refused permission counts as not writable; other failures of the
// open, such as a full disk, still give true.
bool folder_writable(const std::string& dir) {
    const std::string probe = join_path(dir, ".write-probe~" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno != EROFS && errno != EACCES && errno != EPERM;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// Returns 0 or the error number met while really writing that many bytes, since a full disk or a
// quota shows only when data is written. The probe file is removed on both outcomes.
int folder_write_error(const std::string& dir, size_t bytes) {
    // Past this process's own file size limit the system would end it (SIGXFSZ): the limit is
    // the reason, told without the write.
    if (rlimit lim{}; ::getrlimit(RLIMIT_FSIZE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY && lim.rlim_cur < bytes)
        return EFBIG;
    const std::string probe = join_path(dir, ".write-probe~" + std::to_string(::getpid()));
    int fd = -1;
    do fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return errno;
    // At most 64 KiB is held in memory and written repeatedly: 150000 bytes go out as 65536, 65536
    // and 18928 when no write is short.
    const std::vector<char> zeros(std::min<size_t>(bytes, size_t(64) << 10));
    int err = 0;
    for (size_t done = 0; done < bytes && err == 0;) {
        const ssize_t n = ::write(fd, zeros.data(), std::min(zeros.size(), bytes - done));
        if (n > 0) done += static_cast<size_t>(n);
        else if (n == 0 || errno != EINTR) err = n == 0 ? EIO : errno;
    }
    // Some file systems assign space late and report a lack of it only here.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    ::unlink(probe.c_str());
    return err;
}

bool file_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool dir_exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level only, so the parent must exist. A folder already there counts as success, a file
// of that name does not.
bool make_dir(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    if (::mkdir(p.c_str(), 0755) == 0) return true;
    return errno == EEXIST && dir_exists(p);
}

// VORN_HOME wins over HOME, and /tmp serves when both are unset or empty. The result ends in a
// slash, so names can be appended directly; a failure to create the folder is not reported here.
std::string program_dir() {
    std::string dir;
    if (const char* home = std::getenv("VORN_HOME"); home && *home) {
        dir = home;
    } else if (const char* h = std::getenv("HOME"); h && *h) {
        dir = std::string(h) + "/.local/share/vorn";
    } else {
        dir = "/tmp/vorn";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (dir.back() != '/') dir += '/';
    return dir;
}

// Only a leading "./" is taken relative to base: ".\data\a.lib" becomes "data/a.lib" under base,
// while "data\a.lib" comes back as "data/a.lib" without it.
std::string resolve_setting_path(std::string_view setting, const std::string& base) {
    std::string s(setting);
    for (char& c : s)
        if (c == '\\') c = '/';
    if (s.size() >= 2 && s[0] == '.' && s[1] == '/') return join_path(base, s.substr(2));
    return s;
}

// An empty dir returns the name alone, since adding a slash would turn it into a path from the
// root.
std::string join_path(const std::string& dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    std::string out = dir;
    if (out.back() != '/' && out.back() != '\\') out += '/';
    out.append(name);
    return out;
}

}  // namespace vorn
