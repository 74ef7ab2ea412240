// The monitor folder: another program hands drawings over by writing them there. Each call
// reads at most one new file and clears the other files of its type into "old", never losing
// one: a clear that cannot complete leaves the file where it is for a later call.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <ctime>
#include <set>
#include <string>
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
enum class Clear { move, copy };

struct HotType {
    const char* ext;
    int Cengine::*sw;  // nullptr: scanned whatever the switches say
    Reader reader;
    Test test;
    int extra_wait;  // timer path, full test: further ms when the time equals the last one
    int other_wait;  // menu path or "del monitor"
    Clear clear;
    bool sweep_after;
};

// In the order of the scan.
constexpr HotType kTypes[] = {
    {"plt", &Cengine::m_monitor_plt, Reader::hpgl, Test::full, 150, 120, Clear::move, false},
    {"dxf", &Cengine::m_monitor_dxf, Reader::dxf, Test::full, 150, 120, Clear::move, true},
    {"nc", &Cengine::m_monitor_hpg, Reader::nc, Test::full, 200, 20, Clear::move, true},
    {"hpg", &Cengine::m_monitor_hpg, Reader::hpgl, Test::simple, 0, 20, Clear::copy, false},
    {"hpgl", &Cengine::m_monitor_hpg, Reader::hpgl, Test::simple, 0, 20, Clear::copy, false},
    {"zzf", nullptr, Reader::zzf, Test::simple, 0, 20, Clear::copy, true},
    {"pce", nullptr, Reader::pce, Test::full, 100, 20, Clear::copy, true},
    {"json", nullptr, Reader::json, Test::simple, 0, 20, Clear::copy, true},
};

int read_type(Cengine& e, Reader r, const std::string& path) {
    switch (r) {
    case Reader::hpgl: return e.read_hpgl(path, 1);
    case Reader::dxf: return e.read_dxf(path);
    case Reader::nc: return e.read_nc_gerber_cut(path, 0, 1.0);
    case Reader::zzf: return e.read_zzf(path);
    case Reader::pce: return e.read_pce(path, 0, 0);
    case Reader::json: return e.read_json(path, 0);
    }
    return 1;
}

struct FileStat {
    bool ok = false;
    long long mtime = 0, ctime = 0;  // whole seconds
    long long mtime_ns = 0;
    long long size = 0;
    bool same_write(const FileStat& o) const { return ok && o.ok && size == o.size && mtime_ns == o.mtime_ns; }
};

FileStat file_stat(const std::string& path) {
    FileStat f;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return f;
    f.ok = true;
    f.mtime = st.st_mtim.tv_sec;
    f.ctime = st.st_ctim.tv_sec;
    f.mtime_ns = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    f.size = st.st_size;
    return f;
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

// Copies src into a new file dst (never replacing one); true when every byte arrived and the
// source did not change meanwhile. A failed copy is removed again.
bool copy_new(const std::string& src, const std::string& dst, const FileStat& before) {
    int in = -1;
    size_t size = 0;
    if (vorn::open_for_reading(src, SIZE_MAX, &in, &size) != vorn::ReadResult::ok) return false;
    int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) break;
    }
    if (ok && ::fsync(out) != 0) ok = false;
    if (::close(out) != 0) ok = false;
    ::close(in);
    if (ok && !before.same_write(file_stat(src))) ok = false;  // written to while copied
    if (!ok) ::unlink(dst.c_str());
    return ok;
}

// One try at putting the file under target without replacing anything there: a hard link and
// an unlink where "old" is on the same file system, else a copy and, once it succeeded, a delete.
bool put_into(const std::string& path, const std::string& target, const FileStat& st) {
    if (::link(path.c_str(), target.c_str()) == 0) {
        if (::unlink(path.c_str()) == 0) return true;
        ::unlink(target.c_str());
        return false;
    }
    if (errno == EEXIST) return false;
    if (!copy_new(path, target, st)) return false;
    if (::unlink(path.c_str()) == 0) return true;
    ::unlink(target.c_str());
    return false;
}

// Clears one file into the old folder; a name taken there takes the retry name at once.
bool clear_into_old(Cengine& e, const std::string& path, const std::string& name, const char* ext) {
    FileStat st = file_stat(path);
    if (!st.ok) return false;
    std::string target = e.m_old_dir + name;
    if (::access(target.c_str(), F_OK) != 0 && put_into(path, target, st)) return true;
    target = e.m_old_dir + name + vorn::c_format("_%u.%s", vorn::ticks_ms(), ext);
    return put_into(path, target, st);
}

// How long a file the reader refused, or an empty one, is taken as still being written after
// its last change: a writer pausing between chunks must not have its file cleared.
constexpr long long kStillWritingNs = 2000LL * 1000 * 1000;
constexpr uint32_t kStillWritingMs = 2000;

long long now_ns() {
    timespec t{};
    ::clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// One tick of the view's timer: a file whose size and time stood still that long, and that no
// process holds open for writing, is taken. Writers pause between chunks, and a part of a
// drawing that is read and sent is a job cut in part.
constexpr long long kTickNs = 300LL * 1000 * 1000;

// True while some process has the file open for writing: the kernel then refuses a read
// lease. Where no lease can be had (another owner, a network file system) nothing is known.
bool open_for_writing(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
    if (age >= 0 && age < kTickNs) return false;  // a time ahead of the clock says nothing
    return !open_for_writing(path);
}

// The file's bytes as one number (FNV-1a): a rewrite with the same bytes is no new job.
uint64_t content_hash(const std::string& path) {
    uint64_t h = 1469598103934665603ULL;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

// A file not yet settled, a provisionally refused one, an empty one that changed lately, or a
// refused one that changed since it was refused: its writer may not be done, so the scan
// leaves it for a later call.
bool still_writing(const CvornDoc& doc, const std::string& path, const FileStat& s) {
    if (!settled(path, s)) return true;
    auto r = doc.m_monitor_refused.find(path);
    const bool refused = r != doc.m_monitor_refused.end();
    if (refused && r->second.provisional) return true;
    if (!refused && s.size != 0) return false;
    if (now_ns() - s.mtime_ns < kStillWritingNs) return true;
    return refused && (r->second.size != s.size || r->second.mtime_ns != s.mtime_ns ||
                       !vorn::ticks_passed(r->second.tick, kStillWritingMs));
}

std::string base_name(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Clears a file that was not read into "old", unless it may still be written; a cleared file
// is named in an output line and the send log, so none leaves the folder unnoticed.
// False when the file is still where it was.
bool clear_unread(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name, const char* ext) {
    FileStat s = file_stat(path);
    if (!s.ok || still_writing(doc, path, s)) return false;
    if (!clear_into_old(e, path, name, ext)) return false;
    doc.m_monitor_refused.erase(path);
    show_output_line(e.lang_text("not read, moved to old: ", "未读取, 已移到old: ") + name);
    doc.LogUnsent(path, "not read, moved to old", "未读取, 已移到old");
    return true;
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
            std::fprintf(stderr, "vorn: %s\n", text.c_str());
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
        for (char& c : r)
            if (c == '\n' || c == '\r' || c == ',') c = ' ';
        return r;
    }

private:
    vorn::MessageSink* m_prev;
    std::thread::id m_thread;
    std::vector<std::pair<std::string, int>> m_held;
    bool m_ended = false;
};

// A file its reader refused once it stood still: named once, with the reader's reason, in an
// output line and the send log, and moved into "old" so that no later call tries it again.
void refuse_for_good(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name, const char* ext,
                     std::string why) {
    if (why.empty()) why = e.lang_text("nothing could be read", "没有可读取的图形");
    if (!clear_into_old(e, path, name, ext)) return;
    doc.m_monitor_refused.erase(path);
    show_output_line(e.lang_text("refused, moved to old: ", "不能读取, 已移到old: ") + name + ": " + why);
    const std::string en = "refused: " + why, zh = "不能读取: " + why;
    doc.LogUnsent(path, en.c_str(), zh.c_str());
}

// An entry of a type's name that is no regular file is never opened (a FIFO would hold the
// scan for ever): the first scan that meets it names it, and it stays where it is.
bool is_special(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

void name_special_once(CvornDoc& doc, Cengine& e, const std::string& path, const std::string& name) {
    if (!is_special(path)) return;
    if (doc.m_monitor_special.insert(path).second)
        show_output_line(vorn::not_regular_text(name, e.m_language <= 1));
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
                name_special_once(*this, e, path, name);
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
            // An empty file is one its writer has only just made.
            if (s.size == 0) {
                unsettled.insert(path);
                continue;
            }
            int wait = 0;
            const auto refused = m_monitor_refused.find(path);
            if (timer_call == 1 && !move_all) {
                if (refused != m_monitor_refused.end()) {
                    // Tried again once it changed, or, refused while it may have been written,
                    // once it stood still for good.
                    const Refused& r = refused->second;
                    const bool moved = r.size != s.size || r.mtime_ns != s.mtime_ns;
                    if (!moved && !(r.provisional && now_ns() - s.mtime_ns >= kStillWritingNs)) continue;
                } else {
                    const bool rewritten =
                        path == m_monitor_path && (s.size != m_monitor_size || s.mtime_ns != m_monitor_mtime_ns);
                    if (!changed(s, path) && !rewritten) continue;
                }
                wait = 30 + (t.test == Test::full && s.mtime == m_monitor_mtime ? t.extra_wait : 0);
            } else {
                wait = t.other_wait;
            }
            if (timer_call == 1 && !settled(path, s)) {
                unsettled.insert(path);
                continue;
            }
            vorn::sleep_ms(wait);
            FileStat after = file_stat(path);
            if (!s.same_write(after)) {
                unsettled.insert(path);
                continue;
            }
            // The file last read, changed: a new job only when its bytes differ.
            const bool again = timer_call == 1 && path == m_monitor_path && m_monitor_read_ok;
            const bool was_sent = again && m_monitor_hash != 0;
            const uint64_t hash = content_hash(path);
            if (was_sent && hash == m_monitor_hash) {
                m_monitor_mtime = after.mtime;
                m_monitor_atime = after.ctime;
                m_monitor_size = after.size;
                m_monitor_mtime_ns = after.mtime_ns;
                continue;
            }
            vorn::set_status_subject(name);  // the reader's messages name the file
            HeldMessages held;
            // On the timer a file from which nothing was read is refused like a damaged one:
            // it would only reach the machine as an empty job.
            const vorn::ReadWatch watch(e);
            int rc = read_type(e, t.reader, path);
            if (timer_call == 1) rc = watch.checked(e, rc, path, true);
            vorn::set_status_subject("");
            // A stopped read is no verdict on the file: it stays as it was for a later start.
            if (vorn::stop_requested()) {
                held.end(true);
                m_monitor_busy = 0;
                return 0;
            }
            // A refusal while the file changed within the last 2 s may be of a part of it.
            const bool provisional = rc != 0 && now_ns() - after.mtime_ns < kStillWritingNs;
            // The menu's read is the operator's: its refusal is told as it always was.
            held.end(rc == 0 || timer_call != 1);
            bool for_good = false;
            if (rc == 0) {
                count = 1;
                m_monitor_last_file = path;
                m_monitor_refused.erase(path);
                m_monitor_hash = hash;
                if (was_sent) show_output_line(e.lang_text("changed after it was sent: ", "发送后又被修改: ") + name);
            } else {
                m_monitor_refused[path] = {after.size, after.mtime_ns, vorn::ticks_ms(), provisional};
                for_good = !provisional && timer_call == 1;
            }
            // The file that was the last one is cleared now: once another type's file is the
            // last, its own type's clean-up would take it for new and read it again.
            const std::string previous = m_monitor_path;
            const bool previous_read = m_monitor_read_ok;
            m_monitor_mtime = after.mtime;
            m_monitor_atime = after.ctime;
            m_monitor_path = path;
            m_monitor_size = after.size;
            m_monitor_mtime_ns = after.mtime_ns;
            m_monitor_read_ok = rc == 0;
            if (previous != path && previous.size() > dir.size() && previous.compare(0, dir.size(), dir) == 0 &&
                file_stat(previous).ok) {
                const std::string prev_name = previous.substr(dir.size());
                const size_t dot = prev_name.rfind('.');
                const std::string ext = dot == std::string::npos ? "" : prev_name.substr(dot + 1);
                if (previous_read) clear_into_old(e, previous, prev_name, ext.c_str());
                else clear_unread(*this, e, previous, prev_name, ext.c_str());
            }
            if (for_good) refuse_for_good(*this, e, path, name, t.ext, held.reason());
        }

        for (const std::string& name : names_of_type(dir, t.ext)) {
            const std::string path = dir + name;
            if (unsettled.count(path)) continue;
            FileStat s = file_stat(path);
            if (!s.ok || !(move_all || changed(s, path))) continue;
            // With "del monitor" the file just read is cleared too; every other one is unread.
            const bool was_read = count > 0 && path == m_monitor_last_file;
            if (was_read ? clear_into_old(e, path, name, t.ext) : clear_unread(*this, e, path, name, t.ext)) continue;
            if (t.clear == Clear::copy || (!was_read && (still_writing(*this, path, s) || !file_stat(path).ok)))
                continue;
            const std::string failure = "MoveFileEx failed " + path;
            if (t.reader == Reader::dxf) {
                vorn::message_box(failure);
            } else {
                show_output_line(failure);
                count = 0;
            }
        }

        if (t.sweep_after && e.m_monitor_plt && count > 0) {
            for (const std::string& name : names_of_type(dir, "plt")) {
                const std::string path = dir + name;
                FileStat s = file_stat(path);
                if (s.ok && s.mtime != m_monitor_mtime) clear_unread(*this, e, path, name, "plt");
            }
        }
    }

    // Only files already there at the first scan are the baseline: one dropped into the
    // folder afterwards is new even when it is the first one seen.
    if (m_monitor_path.empty()) m_monitor_path = dir;

    // Refused files that are gone (removed by their writer) need no watch.
    for (auto it = m_monitor_refused.begin(); it != m_monitor_refused.end();)
        it = file_stat(it->first).ok ? std::next(it) : m_monitor_refused.erase(it);
    for (auto it = m_monitor_special.begin(); it != m_monitor_special.end();)
        it = is_special(*it) ? std::next(it) : m_monitor_special.erase(it);

    if (count > 0) {
        const std::string path = m_monitor_last_file;
        vorn::set_status_subject(base_name(path));
        e.m_file_path = path;
        size_t slash = path.find_last_of("/\\");
        size_t begin = slash == std::string::npos ? 0 : slash + 1;
        size_t dot = path.rfind('.');
        e.m_job_name = path.substr(begin, dot == std::string::npos || dot < begin ? std::string::npos : dot - begin);
        SetTitle(path);
        if (e.m_instance_mode == 2) write_title_file(path);
        m_monitor_last_file = "monitor\"" + path + "\"";
        e.update_extents(1);
        const int lines = e.count_plines(0);
        show_output_line(m_monitor_last_file +
                         vorn::c_format("(dX=%.2f,dY=%.2f),min(%.2f,%.2f),line:%d", e.m_ext_max_x - e.m_ext_min_x,
                                        e.m_ext_max_y - e.m_ext_min_y, e.m_ext_min_x, e.m_ext_min_y, lines));
        show_output_line(drawing_summary(e));
    }
    m_monitor_busy = 0;
    return count;
}
