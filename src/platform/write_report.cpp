#include "platform/write_report.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/files.h"
#include "platform/message.h"
#include "platform/own_texts.h"
#include "platform/status.h"

namespace vorn {
namespace {

// The window's thread and the worker both save, so the state is shared under its mutex. It
// is made on first use and never freed: the engine, a static object itself, reports while it
// is built and may still save while the program's statics are torn down.
struct Reports {
    std::mutex mutex;
    std::set<std::string> named;    // files that failed and were named since last written
    std::string read_only_folder;  // the program folder when it cannot be written
};

Reports& reports() {
    static Reports* r = new Reports;
    return *r;
}

// True the first time path fails since it was last written.
bool first_failure(const std::string& path) {
    Reports& r = reports();
    std::lock_guard<std::mutex> hold(r.mutex);
    if (!r.read_only_folder.empty() && path.starts_with(r.read_only_folder)) return false;
    return r.named.insert(path).second;
}

}  // namespace

void tell_operator(const std::string& text) {
    if (has_status_sink()) show_status(text, 0);
    else message_box(text, kMsgWarning);
}

std::string write_failed_text(const std::string& path, int err) {
    return own_format(Own::write_failed, path.c_str(), std::strerror(err ? err : EIO));
}

bool write_reported(const std::string& path, bool ok, int err) {
    if (ok) {
        Reports& r = reports();
        std::lock_guard<std::mutex> hold(r.mutex);
        r.named.erase(path);
    } else if (first_failure(path)) {
        tell_operator(write_failed_text(path, err));
    }
    return ok;
}

bool write_file_reported(const std::string& path, std::string_view bytes) {
    const bool ok = write_file_atomic(path, bytes);
    return write_reported(path, ok, ok ? 0 : errno);
}

bool append_log_reported(const std::string& path, std::string_view header, std::string_view record,
                         const std::string& then) {
    int err = 0;
    const AppendResult r = append_record(path, header, record, &err);
    if (r == AppendResult::ok) return write_reported(path, true);
    if (first_failure(path))
        tell_operator((r == AppendResult::not_regular ? own_format(Own::log_not_regular, path.c_str())
                                                      : write_failed_text(path, err)) +
                      then);
    return false;
}

void set_read_only_folder(const std::string& dir) {
    Reports& r = reports();
    std::lock_guard<std::mutex> hold(r.mutex);
    r.read_only_folder = dir;
}

bool in_read_only_folder(const std::string& path) {
    Reports& r = reports();
    std::lock_guard<std::mutex> hold(r.mutex);
    return !r.read_only_folder.empty() && path.starts_with(r.read_only_folder);
}

void reset_write_reports() {
    Reports& r = reports();
    std::lock_guard<std::mutex> hold(r.mutex);
    r.named.clear();
}

}  // namespace vorn
