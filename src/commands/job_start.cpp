// The start of a run, before the window's timers tick: the single-instance rule per machine
// number, the refusal to run from a temporary folder, and the start file named on the command
// line, read and named as the job. The window only shows what comes of it.
#include "commands/job_conductor.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

#include "app/command_line.h"
#include "app/instance_lock.h"
#include "app/layout.h"
#include "commands/open_kind.h"
#include "commands/vorn_doc.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "machine/feedback.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"

namespace {

std::string lowered_folder(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

bool JobConductor::begin_run(const StartSwitches* sw) {
    Cengine& e = m_e;
    if (e.m_instance_mode != 1) take_instance_lock(sw);
    if (m_refused == 3 || m_refused == 4) return false;  // the older instance may still run: this start reads nothing

    std::string dir = lowered_folder(e.m_exe_dir);
    if (dir.find("/temp/") != std::string::npos || dir.find("\\temp\\") != std::string::npos) {
        m_refused = 2;
        e.message(("the program folder must not lie in a \\Temp\\ folder: unpack vorn first and open it there\n\n" +
                   e.m_exe_dir).c_str(),
                  ("当前目录路径不能有\\Temp\\文件夹, 要解压后再打开vorn\n\n" + e.m_exe_dir).c_str());
        if (vorn::the_operator()) vorn::the_operator()->quit(kExitSendFailed);
        return false;
    }
    return true;
}

void JobConductor::take_instance_lock(const StartSwitches* sw) {
    Cengine& e = m_e;
    const std::string path = instance_lock_path(e);
    long holder = 0;
    InstanceLock r = instance_lock_acquire(path, &m_instance_fd, &holder);
    if (r == InstanceLock::failed) {
        // Without the lock a second run could feed the same machine: an unattended run, which
        // nobody watches, does not start; the window says it once and goes on.
        const std::string text = vorn::own_format(vorn::Own::lock_failed, path.c_str(), std::strerror(errno));
        const bool unattended = sw && sw->unattended();
        if (unattended) {
            m_refused = 4;
            e.m_monitor_plt = e.m_monitor_dxf = e.m_monitor_hpg = 0;
        }
        vorn::message_box(text, vorn::kMsgWarning);
        if (unattended && vorn::the_operator()) vorn::the_operator()->quit(kExitSendFailed);
        return;
    }
    if (r != InstanceLock::held) return;
    if (e.m_instance_mode == 0) {
        m_refused = 1;
        // Off for this short life, so a refused start never takes files from the hot folders.
        e.m_monitor_plt = e.m_monitor_dxf = e.m_monitor_hpg = 0;
        e.message("already open: only one can run", "已经打开过了,只能打开一个");
        if (vorn::the_operator()) vorn::the_operator()->quit(kExitSendFailed);
    } else if (e.m_instance_mode == 2 && holder > 0 && holder != ::getpid()) {
        take_over_from(holder, path);
    }
}

void JobConductor::take_over_from(long older, const std::string& path) {
    Cengine& e = m_e;
    // The running instance closes as its window would (its handler runs the exit rules);
    // this start then takes the machine number over.
    // Two instances must never feed one machine at once: this start waits until the older
    // one has ended (its lock is released with its process), within a bound.
    ::kill(static_cast<pid_t>(older), SIGTERM);
    long holder = older;
    InstanceLock r = InstanceLock::held;
    for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, m_takeover_limit_ms);) {
        r = instance_lock_acquire(path, &m_instance_fd, &holder);
        if (r != InstanceLock::held || vorn::stop_requested()) break;
        vorn::sleep_ms(20);
    }
    if (r == InstanceLock::held && !vorn::stop_requested()) {
        m_refused = 3;
        e.m_monitor_plt = e.m_monitor_dxf = e.m_monitor_hpg = 0;
        const std::string en = vorn::c_format("error 016: the running vorn (process %ld) did not close within %u s",
                                              older, m_takeover_limit_ms / 1000);
        const std::string zh =
            vorn::c_format("error 016: 正在运行的vorn (进程 %ld) %u 秒内没有关闭", older, m_takeover_limit_ms / 1000);
        e.message(en.c_str(), zh.c_str());
        if (vorn::the_operator()) vorn::the_operator()->quit(kExitSendFailed);
    }
}

void JobConductor::open_start_file(const std::string& path, const StartSwitches* sw) {
    Cengine& e = m_e;
    if (!m_doc) return;
    size_t slash = path.find_last_of("/\\");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = title.find('.');
    title = dot == std::string::npos ? "" : title.substr(0, dot);
    e.m_start_title = title;
    e.m_start_path = path;
    m_doc->SetTitle(path);
    if (e.m_instance_mode == 2) CvornDoc::write_title_file(path);
    vorn::set_status_subject(slash == std::string::npos ? path : path.substr(slash + 1));

    StartKind kind = open_kind(path);
    vorn::reset_not_read();
    const uint64_t serial_before_read = e.m_edit_serial;
    start_file_read(e.read_by_extension(path, static_cast<int>(ImportFrom::command_line)));
    // A signal ends the program: a drawing whose read's clean-up it broke off is neither
    // processed nor measured and announced as opened.
    if (m_start_read != 0 || vorn::stop_reason() > 0) {
        e.m_repaint_ticks = 4;
        return;
    }
    // The job is this file, as one the hot folder read: the send log's row names it and the
    // job copy is named after it (a "temp" copy was replaced by the next job's).
    e.m_file_path = path;
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    e.m_job_name = name.substr(0, name.rfind('.'));
    // With "/f" the first tick processes the file: processing it here too would run the flow twice.
    const bool tick_runs = sw && sw->m_run_start_file;
    // The read's own close measured a drawing that nothing has changed since: a dense sheet is not
    // read again from memory only for its size.
    bool measured = e.m_edit_serial != serial_before_read && e.extents_hold_since_close();
    if (e.m_auto_optimize && !tick_runs && kind != StartKind::job && kind != StartKind::picture) {
        measured = false;
        if (e.m_exe_flow) e.run_flow(0, 0, 0);
        else e.after_open(0);
    }
    // Read as any opened file is: the operator needs the file and its size, not how it came.
    m_doc->m_shell_text = "open \"" + path + "\"";
    std::string size;
    if (kind != StartKind::picture) {
        if (!measured) e.update_extents(1);
        size = vorn::c_format("(dX=%.2f,dY=%.2f)", e.m_ext_max_x - e.m_ext_min_x, e.m_ext_max_y - e.m_ext_min_y);
    }
    show_output_line(m_doc->m_shell_text + size);
    if (kind != StartKind::picture) show_output_line(drawing_summary(e, true));
    e.m_repaint_ticks = 4;
}
