// The dated log folders: the log folder, then one folder per year, month and day, made before
// a send writes its log line and its job copy.
#include <cerrno>
#include <cstring>
#include <ctime>

#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/own_texts.h"

namespace {

std::string local_stamp(const char* fmt, const std::tm& t) {
    char buf[64];
    size_t n = std::strftime(buf, sizeof buf, fmt, &t);
    return std::string(buf, n);
}

bool ensure_dir(const std::string& d) { return vorn::dir_exists(d) || vorn::make_dir(d); }

// The folder that could not be made, the system's reason, and what is left out for it.
void tell_log_folder_failed(const std::string& dir, int err, const std::string& then) {
    vorn::message_box(vorn::own_format(vorn::Own::log_folder_failed, dir.c_str(), std::strerror(err ? err : EIO)) + then,
                      vorn::kMsgWarning);
}

}  // namespace

int CvornDoc::MakeLogFolders(const std::string& then) {
    Cengine& e = theEngine;
    if (e.m_log_path.empty() || (e.m_log_path.back() != '\\' && e.m_log_path.back() != '/')) e.m_log_path += '\\';
    e.m_log_dir = vorn::resolve_setting_path(e.m_log_path, e.m_exe_dir);
    if (!ensure_dir(e.m_log_dir)) {
        tell_log_folder_failed(e.m_log_dir, errno, then);
        return 1;
    }
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::string dirs[3];
    dirs[0] = e.m_log_dir + local_stamp("%Y", t) + "/";
    dirs[1] = dirs[0] + local_stamp("%Y_%m", t) + "/";
    dirs[2] = dirs[1] + local_stamp("%Y_%m_%d", t) + "/";
    for (int k = 0; k < 3; ++k)
        if (!ensure_dir(dirs[k])) {
            tell_log_folder_failed(dirs[k], errno, then);
            return k + 2;
        }
    // Kept only once made: a send whose folders cannot be made logs into the last day folder.
    for (int k = 0; k < 3; ++k) m_log_dirs[k] = dirs[k];
    return 0;
}
