// The dated log folders: the log folder, then one folder per year, month and day, made before
// a send writes its log line and its job copy.
#include <ctime>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"

namespace {

std::string local_stamp(const char* fmt, const std::tm& t) {
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, fmt, &t);
    return std::string(buf, n);
}

bool ensure_dir(const std::string& d) { return vorn::dir_exists(d) || vorn::make_dir(d); }

}  // namespace

int CvornDoc::MakeLogFolders() {
    Cengine& e = theEngine;
    if (e.m_log_path.empty() || (e.m_log_path.back() != '\\' && e.m_log_path.back() != '/')) e.m_log_path += '\\';
    e.m_log_dir = vorn::resolve_setting_path(e.m_log_path, e.m_exe_dir);
    if (!ensure_dir(e.m_log_dir)) {
        vorn::message_box("Couldn't create log directory.");
        return 1;
    }
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::string dirs[3];
    dirs[0] = e.m_log_dir + local_stamp("%Y", t) + "/";
    dirs[1] = dirs[0] + local_stamp("%Y_%m", t) + "/";
    dirs[2] = dirs[1] + local_stamp("%Y_%m_%d", t) + "/";
    static const char* const kFail[3] = {"Couldn't create logY directory.", "Couldn't create logm directory.",
                                         "Couldn't create logd directory."};
    for (int k = 0; k < 3; ++k)
        if (!ensure_dir(dirs[k])) {
            vorn::message_box(kFail[k]);
            return k + 2;
        }
    // Kept only once made: a send whose folders cannot be made logs into the last day folder.
    for (int k = 0; k < 3; ++k) m_log_dirs[k] = dirs[k];
    return 0;
}
