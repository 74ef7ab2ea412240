// The monitor folder: another program hands drawings over by writing them there. Each call
// reads at most one new file and clears the other files of its type into "old", never losing
// one: a clear that cannot complete leaves the file where it is, named once, and a file read
// is remembered by its size, time and bytes, so that it is never cut twice whatever the folder
// does. The reasons for refusing a file before its read are the command line's (import/frame.h).
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "machine/feedback.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"

namespace {

enum class Test { full, simple };
enum class Reader { hpgl, dxf, nc, zzf, pce, json };

// Every type's files go into "old" the same way (clear_into_old): a move that fails must cost
// no job and repeat none, whatever the type.
struct HotType {
    const char* ext;
    int Cengine::*sw;  // nullptr: scanned whatever the switches say
    Reader reader;
    Test test;
    int extra_wait;  // timer path, full test: further ms when the time equals the last one
    int other_wait;  // menu path or "del monitor"
    bool sweep_after;
};

// In the order of the scan.
constexpr HotType kTypes[] = {
    {"plt", &Cengine::m_monitor_plt, Reader::hpgl, Test::full, 150, 120, false},
    {"dxf", &Cengine::m_monitor_dxf, Reader::dxf, Test::full, 150, 120, true},
    {"nc", &Cengine::m_monitor_hpg, Reader::nc, Test::full, 200, 20, true},
    {"hpg", &Cengine::m_monitor_hpg, Reader::hpgl, Test::simple, 0, 20, false},
    {"hpgl", &Cengine::m_monitor_hpg, Reader::hpgl, Test::simple, 0, 20, false},
    {"zzf", nullptr, Reader::zzf, Test::simple, 0, 20, true},
    {"pce", nullptr, Reader::pce, Test::full, 100, 20, true},
    {"json", nullptr, Reader::json, Test::simple, 0, 20, true},
};

// hpgl_mode: 1 reads HPGL silently, 0 lets the reader say why it refuses a file.
int read_type(Cengine& e, Reader r, const std::string& path, int hpgl_mode) {
    switch (r) {
    case Reader::hpgl: return e.read_hpgl(path, hpgl_mode);
    case Reader::dxf: return e.read_dxf(path);
    case Reader::nc: return e.read_nc_gerber_cut(path, 0, 1.0);
    case Reader::zzf: return e.read_zzf(path);
    case Reader::pce: return e.read_pce(path, 0, 0);
    case Reader::json: return e.read_json(path, 0);
    }
    return 1;
}

struct FileStat {
    bool ok = false;    // a regular file, not reached through a link
    bool link = false;  // a symbolic link, whatever it points at
    long long mtime = 0, ctime = 0;  // whole seconds
    long long mtime_ns = 0;
    long long size = 0;
    bool same_write(const FileStat& o) const { return ok && o.ok && size == o.size && mtime_ns == o.mtime_ns; }
};

// The entry itself, never what a link points at: a link into another folder, to a device or to
// nothing is no file handed over.
FileStat file_stat(const std::string& path) {
    FileStat f;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return f;
    f.link = S_ISLNK(st.st_mode);
    if (!S_ISREG(st.st_mode)) return f;
    f.ok = true;
    f.mtime = st.st_mtim.tv_sec;
    f.ctime = st.st_ctim.tv_sec;
    f.mtime_ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    f.size = st.st_size;
    return f;
}

bool gone(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) != 0;
}

// True when the file still has the size and time it had when it was recorded.
template <class Record>
bool unchanged_since(const std::map<std::string, Record>& records, const std::string& path, const FileStat& s) {
    const auto r = records.find(path);
    return r != records.end() && r->second.size == s.size && r->second.mtime_ns == s.mtime_ns;
}

// The names of the folder's entries ending in "." + ext (any letter case), sorted.
std::vector<std::string> names_of_type(const std::string& dir, const char* ext) {
    std::vector<std::string> names;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    const std::string suffix = std::string(".") + ext;
    while (dirent* de = ::readdir(d)) {
        std::string n = de->d_name;
        if (n.size() > suffix.size() && vorn::iends_with(n, suffix)) names.push_back(n);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Copies src into a new file dst (never replacing one). 0 when every byte arrived and the
// source did not change meanwhile, else why not (an errno value); a failed copy is removed.
int copy_new(const std::string& src, const std::string& dst, const FileStat& before) {
    int in = -1;
    size_t size = 0;
    if (vorn::open_for_reading(src, SIZE_MAX, &in, &size) != vorn::ReadResult::ok) return errno ? errno : EIO;
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return err;
    }
    int err = 0;
    char buf[65536];
    while (err == 0) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno != EINTR) err = errno;
            continue;
        }
        for (ssize_t done = 0; done < n && err == 0;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) err = w < 0 ? errno : ENOSPC;
            else done += w;
        }
    }
    if (err == 0 && ::fsync(out) != 0) err = errno;
    if (::close(out) != 0 && err == 0) err = errno;
    ::close(in);
    if (err == 0 && !before.same_write(file_stat(src))) err = EBUSY;  // written to while copied
    if (err != 0) ::unlink(dst.c_str());
    return err;
}

// One try at putting the file under target without replacing anything there: a hard link and
// an unlink where "old" is on the same file system, else a copy and, once it succeeded, a
// delete. 0, or why not (an errno value; EEXIST: the target name is taken).
int put_into(const std::string& path, const std::string& target, const FileStat& st) {
    int err = 0;
    if (::link(path.c_str(), target.c_str()) == 0) {
        if (::unlink(path.c_str()) == 0) return 0;
        err = errno;
        ::unlink(target.c_str());
        return err;
    }
    err = errno;
    // Only a file system that cannot link this file is worth a copy: any other failure (no
    // "old", read-only, a name too long) would fail the copy the same way.
    if (err != EXDEV && err != EPERM && err != EMLINK && err != EOPNOTSUPP) return err;
    if ((err = copy_new(path, target, st)) != 0) return err;
    if (::unlink(path.c_str()) == 0) return 0;
    err = errno;
    ::unlink(target.c_str());
    return err;
}

// NAME_<ticks>[_n].ext within the file system's 255-byte name limit: the stem gives way, never
// the suffix, and it is cut between characters.
std::string retry_name(const std::string& name, const char* ext, int n) {
    constexpr size_t kNameMax = 255;
    const std::string suffix =
        vorn::c_format("_%u", vorn::ticks_ms()) + (n > 0 ? vorn::c_format("_%d", n) : "") + "." + ext;
    size_t keep = std::min(name.size(), kNameMax - suffix.size());
    while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + suffix;
}

// Clears one file into "old", made again when it went missing; a name taken there takes a
// retry name. 0, or why the file stays (an errno value).
int clear_into_old(Cengine& e, const std::string& path, const std::string& name, const char* ext) {
    const FileStat st = file_stat(path);
    if (!st.ok) return ENOENT;
    if (!vorn::make_dir(e.m_old_dir)) return errno;
    const std::string target = e.m_old_dir + name;
    int err = gone(target) ? put_into(path, target, st) : EEXIST;
    for (int n = 0; err == EEXIST && n < 10; ++n) err = put_into(path, e.m_old_dir + retry_name(name, ext, n), st);
    return err;
}

// How long a file must have stood still (neither its size nor its time changed) before it is
// taken: writers pause between appends, and some close the file between them.
constexpr long long kQuietNs = 2000LL * 1000 * 1000;

long long now_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// How long a DXF may stay without its end before it is named as incomplete (it is never taken
// so); the tests shorten it.
long long incomplete_after_ns() {
    static const long long ns = [] {
        const char* v = std::getenv("VORN_TEST_HOT_INCOMPLETE_MS");
        const long long ms = v ? std::atoll(v) : 0;
        return (ms > 0 ? ms : 60000LL) * 1000000LL;
    }();
    return ns;
}

// True while some process has the file open for writing: the kernel then refuses a read
// lease. Where no lease can be had (another owner, a network file system) nothing is known.
bool open_for_writing(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    // A writer opening the file in the instant the lease is held raises the lease's signal:
    // SIGIO would end the program, SIGURG is ignored.
    ::fcntl(fd, F_SETSIG, SIGURG);
    bool writing = false;
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) ::fcntl(fd, F_SETLEASE, F_UNLCK);
    else writing = errno == EAGAIN;
    ::close(fd);
    return writing;
}

bool settled(const std::string& path, const FileStat& s) {
    const long long age = now_ns() - s.mtime_ns;
    if (age >= 0 && age < kQuietNs) return false;  // a time ahead of the clock says nothing
    return !open_for_writing(path);
}

// A DXF whose writer has not finished it: it begins as a DXF does but lacks the EOF group that
// ends every one (a binary DXF's "EOF" and its NUL last; a text one's "0" and "EOF" lines, which
// some writers follow with a comment). Only the two ends of the file are read.
bool dxf_unfinished(const std::string& path) {
    if (!vorn::iends_with(path, ".dxf")) return false;
    int fd = -1;
    size_t size = 0;
    if (vorn::open_for_reading(path, SIZE_MAX, &fd, &size) != vorn::ReadResult::ok) return false;
    char head[256], tail[256];
    const ssize_t h = ::pread(fd, head, sizeof head, 0);
    const off_t from = size > sizeof tail ? static_cast<off_t>(size - sizeof tail) : 0;
    const ssize_t t = ::pread(fd, tail, sizeof tail, from);
    ::close(fd);
    if (h <= 0 || t <= 0) return false;
    const std::string_view start(head, static_cast<size_t>(h));
    if (start.find("SECTION") == std::string_view::npos && start.rfind("AutoCAD Binary DXF", 0) != 0) return false;
    std::string end(tail, static_cast<size_t>(t));
    while (!end.empty() && (std::isspace(static_cast<unsigned char>(end.back())) || end.back() == '\0' || end.back() == '\x1a'))
        end.pop_back();
    if (vorn::iends_with(end, "EOF")) return false;
    std::string prev, line;
    for (size_t at = 0; at <= end.size(); ++at) {
        if (at < end.size() && end[at] != '\n') {
            if (!std::isspace(static_cast<unsigned char>(end[at]))) line += end[at];
            continue;
        }
        if (prev == "0" && vorn::iequals(line, "EOF")) return false;
        prev = std::move(line);
        line.clear();
    }
    return true;
}

// The file's bytes as one number (FNV-1a): a rewrite with the same bytes is no new job.
uint64_t content_hash(const std::string& path) {
    uint64_t h = 1469598103934665603ULL;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return 0;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) h = (h ^ static_cast<unsigned char>(buf[i])) * 1099511628211ULL;
    }
    ::close(fd);
    return h;
}

// A file not yet settled, or a DXF not yet finished: its writer may not be done, so the scan
// leaves it for a later call.
bool still_writing(const std::string& path, const FileStat& s) { return !settled(path, s) || dxf_unfinished(path); }

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file that stays in the folder because it cannot be moved into "old" is named once, in an
// output line and the send log, and named again only once it changed.
void name_unmoved_once(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name, int err) {
    const FileStat s = file_stat(path);
    if (!s.ok || unchanged_since(doc.m_monitor_unmoved, path, s)) return;
    doc.m_monitor_unmoved[path] = {s.size, s.mtime_ns};
    const std::string why = std::strerror(err);
    show_output_line(e.m_language > 1 ? "cannot move " + name + " into old/: " + why
                                      : "不能把 " + name + " 移到old/: " + why);
    const std::string en = "cannot move into old/: " + why, zh = "不能移到old/: " + why;
    doc.LogUnsent(path, en.c_str(), zh.c_str());
}

// A DXF that stayed without its end that long is named once; it stays where it is, and is
// taken when its writer finishes it.
void name_incomplete_once(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name,
                          const FileStat& s) {
    if (now_ns() - s.mtime_ns < incomplete_after_ns() || unchanged_since(doc.m_monitor_incomplete, path, s)) return;
    doc.m_monitor_incomplete[path] = {s.size, s.mtime_ns};
    show_output_line(e.lang_text("incomplete, left in the folder: ", "文件不完整, 留在监控目录: ") + name);
    doc.LogUnsent(path, "incomplete, left in the folder", "文件不完整, 留在监控目录");
}

// The reader's messages during one read: a refusal of a file that may still be written is not
// told, a final one is told once, as the reason beside the file's name; a read that succeeds
// shows them as it always did. Questions, and messages of other threads, pass straight on.
class HeldMessages : public vorn::MessageSink {
public:
    HeldMessages() : m_prev(vorn::set_message_sink(this)), m_thread(std::this_thread::get_id()) {}
    ~HeldMessages() override { end(); }
    int show(const std::string& text, int style) override {
        if (style == vorn::kMsgYesNo || style == vorn::kMsgOkCancel || std::this_thread::get_id() != m_thread) {
            if (m_prev) return m_prev->show(text, style);
            vorn::message_to_stderr(text);
            return style == vorn::kMsgYesNo ? vorn::kAnswerNo : vorn::kAnswerOk;
        }
        m_held.push_back({text, style});
        return vorn::kAnswerOk;
    }
    // Puts the earlier sink back; show: the held messages are shown now.
    void end(bool show = false) {
        if (m_ended) return;
        m_ended = true;
        vorn::set_message_sink(m_prev);
        if (show)
            for (const auto& [text, style] : m_held) vorn::message_box(text, style);
    }
    // The held messages in one line, fit for an output line and a field of the send log.
    std::string reason() const {
        std::string r;
        for (const auto& h : m_held) r += (r.empty() ? "" : "; ") + h.first;
        r = vorn::one_line(r);
        for (char& c : r)
            if (c == ',') c = ' ';
        return r;
    }

private:
    vorn::MessageSink* m_prev;
    std::thread::id m_thread;
    std::vector<std::pair<std::string, int>> m_held;
    bool m_ended = false;
};

// A file refused for good (by the checks before any read, or by its reader once it stood
// still): named once, with the reason, in an output line and the send log, and moved into
// "old"; where it cannot be moved it stays, and is not tried again until it changes.
void refuse_for_good(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name, const char* ext,
                     std::string why) {
    const FileStat s = file_stat(path);
    if (!s.ok) return;
    if (why.empty()) why = e.lang_text("nothing could be read", "没有可读取的图形");
    doc.m_monitor_refused[path] = {s.size, s.mtime_ns};
    const int err = clear_into_old(e, path, name, ext);
    if (err == 0) {
        doc.m_monitor_refused.erase(path);
        show_output_line(e.lang_text("refused, moved to old: ", "不能读取, 已移到old: ") + name + ": " + why);
    } else {
        show_output_line(e.lang_text("refused: ", "不能读取: ") + name + ": " + why);
    }
    const std::string en = "refused: " + why, zh = "不能读取: " + why;
    doc.LogUnsent(path, en.c_str(), zh.c_str());
    if (err != 0) name_unmoved_once(doc, e, path, name, err);
}

// Clears a file out of the folder into "old". One that was read, or refused and named, goes
// without a word; any other is first checked as the scan would check it before a read (so an
// empty or oversized file is named with its reason), and is named as not read. A move that
// fails is named once and the file stays: read already, it is never read again.
// False when the file is still where it was.
bool clear_out(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name, const char* ext) {
    const FileStat s = file_stat(path);
    if (!s.ok) return false;
    const bool named = unchanged_since(doc.m_monitor_taken, path, s) || unchanged_since(doc.m_monitor_refused, path, s);
    if (!named) {
        if (still_writing(path, s)) return false;
        const std::string why = vorn::file_refusal(path, ImportFrom::hot_folder, e.m_language <= 1);
        if (!why.empty()) {
            refuse_for_good(doc, e, path, name, ext, why);
            return !file_stat(path).ok;
        }
    }
    if (const int err = clear_into_old(e, path, name, ext); err != 0) {
        name_unmoved_once(doc, e, path, name, err);
        return false;
    }
    if (!named) {
        show_output_line(e.lang_text("not read, moved to old: ", "未读取, 已移到old: ") + name);
        doc.LogUnsent(path, "not read, moved to old", "未读取, 已移到old");
    }
    return true;
}

// An entry of a type's name that is no regular file is never opened (a FIFO would hold the
// scan for ever), nor is a link followed: the first scan that meets it names it, and it stays
// where it is.
bool is_special(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

void name_special_once(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name,
                       const FileStat& s) {
    if (!is_special(path) || !doc.m_monitor_special.insert(path).second) return;
    const bool zh = e.m_language <= 1;
    show_output_line(vorn::not_regular_text(name, zh) + (s.link ? (zh ? " (链接)" : " (a link)") : ""));
}

template <class Map>
void forget_gone(Map& records) {
    for (auto it = records.begin(); it != records.end();) it = gone(it->first) ? records.erase(it) : std::next(it);
}

// VORN_TEST_HOT_TRACE: each timer scan says on standard error that it ended, so that tests
// wait for scans instead of for time.
void trace_scan() {
    static const bool on = std::getenv("VORN_TEST_HOT_TRACE") != nullptr;
    static unsigned scans = 0;
    if (!on) return;
    std::fprintf(stderr, "vorn: hot folder scan %u\n", ++scans);
    std::fflush(stderr);
}

// Every other file of the type that is done (settled and `done` says so) goes into "old"; one
// that cannot leaves a line and stays, and a file read keeps its job: a failed move never costs
// one.
template <class Done>
void clear_others(CvornDoc& doc, Cengine& e, const HotType& t, const std::set<std::string>& unsettled, Done done) {
    const std::string& dir = e.m_monitor_dir;
    for (const std::string& name : names_of_type(dir, t.ext)) {
        const std::string path = dir + name;
        if (unsettled.count(path)) continue;
        FileStat s = file_stat(path);
        if (!s.ok || !done(s, path)) continue;
        clear_out(doc, e, path, name, t.ext);
    }
}

// After a file of a type that sweeps is read, the plot files other than the last one go too.
void clear_other_plt(CvornDoc& doc, Cengine& e) {
    const std::string& dir = e.m_monitor_dir;
    for (const std::string& name : names_of_type(dir, "plt")) {
        const std::string path = dir + name;
        FileStat s = file_stat(path);
        if (s.ok && s.mtime != doc.m_monitor_mtime) clear_out(doc, e, path, name, "plt");
    }
}

// The file that was the last one read (previous), still in the folder and not the one just
// read, is cleared now: once another type's file is the last, its own type's clean-up would
// take it for new and read it again.
void clear_previous(CvornDoc& doc, Cengine& e, const std::string& previous, const std::string& path) {
    const std::string& dir = e.m_monitor_dir;
    if (previous == path || previous.size() <= dir.size() || previous.compare(0, dir.size(), dir) != 0 ||
        !file_stat(previous).ok)
        return;
    const std::string prev_name = previous.substr(dir.size());
    const size_t dot = prev_name.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : prev_name.substr(dot + 1);
    clear_out(doc, e, previous, prev_name, ext.c_str());
}

// Files that are gone (moved, or removed by their writer) need no watch: one that comes back
// is a new file.
void forget_gone_files(CvornDoc& doc) {
    forget_gone(doc.m_monitor_refused);
    forget_gone(doc.m_monitor_taken);
    forget_gone(doc.m_monitor_unmoved);
    forget_gone(doc.m_monitor_incomplete);
    for (auto it = doc.m_monitor_special.begin(); it != doc.m_monitor_special.end();)
        it = is_special(*it) ? std::next(it) : doc.m_monitor_special.erase(it);
}

// The file a scan read becomes the document's: its names, its title, and the lines that say
// what it holds.
void announce_read(CvornDoc& doc, Cengine& e) {
    const std::string path = doc.m_monitor_last_file;
    vorn::set_status_subject(base_name(path));
    e.m_file_path = path;
    size_t slash = path.find_last_of("/\\");
    size_t begin = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.rfind('.');
    e.m_job_name = path.substr(begin, dot == std::string::npos || dot < begin ? std::string::npos : dot - begin);
    doc.SetTitle(path);
    if (e.m_instance_mode == 2) CvornDoc::write_title_file(path);
    doc.m_monitor_last_file = "monitor\"" + path + "\"";
    e.update_extents(1);
    const int lines = e.count_plines(0);
    show_output_line(doc.m_monitor_last_file +
                     vorn::c_format("(dX=%.2f,dY=%.2f),min(%.2f,%.2f),line:%d", e.m_ext_max_x - e.m_ext_min_x,
                                    e.m_ext_max_y - e.m_ext_min_y, e.m_ext_min_x, e.m_ext_min_y, lines));
    show_output_line(drawing_summary(e, true));
}

}  // namespace

int CvornDoc::ReadMonitorFolders(int timer_call) {
    Cengine& e = theEngine;
    if (m_monitor_busy) return 0;
    m_monitor_busy = 1;
    int count = 0;
    const bool move_all = e.m_del_monitor != 0;
    const std::string& dir = e.m_monitor_dir;

    for (const HotType& t : kTypes) {
        if (t.sw && !(e.*t.sw)) continue;
        std::vector<std::string> names = names_of_type(dir, t.ext);
        if (names.empty()) continue;
        auto changed = [&](const FileStat& s, const std::string& path) {
            if (s.mtime != m_monitor_mtime || path != m_monitor_path) return true;
            return t.test == Test::full && s.ctime != m_monitor_atime;
        };
        // Files still being written in this call: neither read, remembered nor cleared.
        std::set<std::string> unsettled;

        for (const std::string& name : names) {
            const std::string path = dir + name;
            FileStat s = file_stat(path);
            if (!s.ok) {
                name_special_once(*this, e, path, name, s);
                continue;
            }
            if (!move_all) {
                if (m_monitor_mtime == 0) m_monitor_mtime = s.mtime;
                if (m_monitor_atime == 0) m_monitor_atime = s.ctime;
                if (m_monitor_path.empty()) {
                    m_monitor_path = path;
                    m_monitor_size = s.size;
                    m_monitor_mtime_ns = s.mtime_ns;
                }
            }
            if (count != 0) continue;
            int wait = 0;
            const auto taken = m_monitor_taken.find(path);
            if (timer_call == 1 && !move_all) {
                // A file read once, or refused, is not tried again while it stays as it was,
                // whatever became of its move into "old".
                if (unchanged_since(m_monitor_refused, path, s) || unchanged_since(m_monitor_taken, path, s)) continue;
                if (taken == m_monitor_taken.end() && m_monitor_refused.find(path) == m_monitor_refused.end()) {
                    const bool rewritten =
                        path == m_monitor_path && (s.size != m_monitor_size || s.mtime_ns != m_monitor_mtime_ns);
                    if (!changed(s, path) && !rewritten) continue;
                }
                wait = 30 + (t.test == Test::full && s.mtime == m_monitor_mtime ? t.extra_wait : 0);
            } else {
                wait = t.other_wait;
            }
            if (timer_call == 1) {
                if (!settled(path, s)) {
                    unsettled.insert(path);
                    continue;
                }
                // Refused before a byte is read or hashed (empty, too large, unreadable), with
                // the reason the command line gives for the same file.
                const std::string why = vorn::file_refusal(path, ImportFrom::hot_folder, e.m_language <= 1);
                if (!why.empty()) {
                    if (!gone(path)) refuse_for_good(*this, e, path, name, t.ext, why);
                    continue;
                }
                if (t.reader == Reader::dxf && dxf_unfinished(path)) {
                    unsettled.insert(path);
                    name_incomplete_once(*this, e, path, name, s);
                    continue;
                }
            }
            vorn::sleep_ms(wait);
            FileStat after = file_stat(path);
            if (!s.same_write(after)) {
                unsettled.insert(path);
                continue;
            }
            // A file read before and changed since: a new job only when its bytes differ.
            uint64_t hash = 0;
            bool again = false;
            if (timer_call == 1) {
                hash = content_hash(path);
                if (taken != m_monitor_taken.end()) {
                    if (hash == taken->second.hash) {
                        taken->second.size = after.size;
                        taken->second.mtime_ns = after.mtime_ns;
                        if (path == m_monitor_path) {
                            m_monitor_mtime = after.mtime;
                            m_monitor_atime = after.ctime;
                            m_monitor_size = after.size;
                            m_monitor_mtime_ns = after.mtime_ns;
                        }
                        continue;
                    }
                    again = taken->second.hash != 0;  // 0: its send failed, a copy again is wanted
                }
            }
            vorn::set_status_subject(name);  // the reader's messages name the file
            HeldMessages held;
            // On the timer a file from which nothing was read is refused like a damaged one:
            // it would only reach the machine as an empty job. Its readers speak there as on
            // the command line, so that the reason given is the same.
            const vorn::ReadWatch watch(e);
            int rc = read_type(e, t.reader, path, timer_call == 1 ? 0 : 1);
            if (timer_call == 1) rc = watch.checked(e, rc, path, false);
            vorn::set_status_subject("");
            // A stopped read is no verdict on the file: it stays as it was for a later start.
            if (vorn::stop_requested()) {
                held.end(true);
                m_monitor_busy = 0;
                return 0;
            }
            // The menu's read is the operator's: its refusal is told as it always was.
            held.end(rc == 0 || timer_call != 1);
            if (rc == 0) {
                count = 1;
                m_monitor_last_file = path;
                m_monitor_refused.erase(path);
                m_monitor_taken[path] = {{after.size, after.mtime_ns}, hash};
                if (again) show_output_line(e.lang_text("changed after it was sent: ", "发送后又被修改: ") + name);
            } else {
                m_monitor_refused[path] = {after.size, after.mtime_ns};
            }
            const std::string previous = m_monitor_path;
            m_monitor_mtime = after.mtime;
            m_monitor_atime = after.ctime;
            m_monitor_path = path;
            m_monitor_size = after.size;
            m_monitor_mtime_ns = after.mtime_ns;
            clear_previous(*this, e, previous, path);
            if (rc != 0 && timer_call == 1) refuse_for_good(*this, e, path, name, t.ext, held.reason());
        }

        clear_others(*this, e, t, unsettled, [&](const FileStat& s, const std::string& path) {
            return move_all || changed(s, path);
        });
        if (t.sweep_after && e.m_monitor_plt && count > 0) clear_other_plt(*this, e);
    }

    // Only files already there at the first scan are the baseline: one dropped into the
    // folder afterwards is new even when it is the first one seen.
    if (m_monitor_path.empty()) m_monitor_path = dir;

    forget_gone_files(*this);
    if (count > 0) announce_read(*this, e);
    if (timer_call == 1) trace_scan();
    m_monitor_busy = 0;
    return count;
}

void CvornDoc::MonitorSendFailed(const std::string& path) {
    if (auto t = m_monitor_taken.find(path); t != m_monitor_taken.end()) t->second.hash = 0;
}
