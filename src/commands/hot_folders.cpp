// The monitor folder: another program hands drawings over by writing them there. Each call
// reads at most one new file and clears the other files of its type into "old", never losing
// one: a clear that cannot complete leaves the file where it is for a later call.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <cerrno>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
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

// A refused or empty file that changed lately, or a refused one that changed since it was
// refused: its writer may not be done, so the scan leaves it for a later call.
bool still_writing(const CvornDoc& doc, const std::string& path, const FileStat& s) {
    auto r = doc.m_monitor_refused.find(path);
    const bool refused = r != doc.m_monitor_refused.end();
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
            if (timer_call == 1 && !move_all) {
                const bool rewritten =
                    path == m_monitor_path && (s.size != m_monitor_size || s.mtime_ns != m_monitor_mtime_ns);
                if (!changed(s, path) && !rewritten) continue;
                wait = 30 + (t.test == Test::full && s.mtime == m_monitor_mtime ? t.extra_wait : 0);
            } else {
                wait = t.other_wait;
            }
            vorn::sleep_ms(wait);
            FileStat after = file_stat(path);
            if (!s.same_write(after)) {
                unsettled.insert(path);
                continue;
            }
            vorn::set_status_subject(name);  // the reader's messages name the file
            const int rc = read_type(e, t.reader, path);
            vorn::set_status_subject("");
            // A stopped read is no verdict on the file: it stays as it was for a later start.
            if (vorn::stop_requested()) {
                m_monitor_busy = 0;
                return 0;
            }
            if (rc == 0) {
                count = 1;
                m_monitor_last_file = path;
                m_monitor_refused.erase(path);
            } else {
                m_monitor_refused[path] = {after.size, after.mtime_ns, vorn::ticks_ms()};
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
