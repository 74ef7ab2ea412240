#include "view/vorn_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <QResizeEvent>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/instance_lock.h"
#include "app/ui/main_frame.h"
#include "app/layout.h"
#include "commands/vorn_doc.h"
#include "settings/ui/machine_window.h"
#include "engine/engine.h"
#include "import/frame.h"
#include "import/not_read.h"
#include "machine/feedback.h"
#include "machine/link.h"
#include "platform/files.h"
#include "platform/message.h"
#include "platform/operator.h"
#include "platform/own_texts.h"
#include "platform/status.h"
#include "platform/text.h"
#include "platform/ticks.h"
#include "platform/work.h"
#include "view/open_kind.h"

namespace {

std::string to_lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

CvornView::CvornView(CvornDoc* doc, QWidget* parent)
    : QWidget(parent), m_input(doc), m_job(theEngine, doc), m_doc(doc) {
    setObjectName("CvornView");
    m_job.one_page_continue = [this] {
        auto* frame = qobject_cast<CMainFrame*>(window());
        if (frame && frame->m_machine_panel) frame->m_machine_panel->OnOnePageContinue();
    };
    m_job.m_echo_to_stderr = QGuiApplication::platformName() != "offscreen";
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(0, 0);
    setMouseTracking(true);
    connect(&m_timer1, &QTimer::timeout, this, &CvornView::OnTimer1);
    connect(&m_timer3, &QTimer::timeout, this, &CvornView::OnTimer3);
    connect(&m_timer2, &QTimer::timeout, this, &CvornView::OnTimer2);
    // X11 sends a repeat's release and press together; 60 ms is far below a deliberate
    // release and press of the same key.
    m_jog_key_up.setSingleShot(true);
    m_jog_key_up.setInterval(60);
    connect(&m_jog_key_up, &QTimer::timeout, this, &CvornView::flush_jog_key_up);
}

CvornView::~CvornView() {
    // The frame's exit paths normally close the link first; this catches any other way out.
    if (theEngine.m_sock_connected) theEngine.close_machine_link(kViewLinkClosePauseMs);
}

void CvornView::OnInitialUpdate(const std::string& frame_title, const std::string& start_file) {
    Cengine& e = theEngine;
    if (e.m_instance_mode != 1) single_instance();
    m_frame_title = frame_title;
    if (m_refused == 3 || m_refused == 4) return;  // the older instance may still run: this start reads nothing

    std::string dir = to_lower(e.m_exe_dir);
    if (dir.find("/temp/") != std::string::npos || dir.find("\\temp\\") != std::string::npos) {
        m_refused = 2;
        e.message(("the program folder must not lie in a \\Temp\\ folder: unpack vorn first and open it there\n\n" +
                   e.m_exe_dir).c_str(),
                  ("当前目录路径不能有\\Temp\\文件夹, 要解压后再打开vorn\n\n" + e.m_exe_dir).c_str());
        if (vorn::the_operator()) vorn::the_operator()->quit(kExitSendFailed);
        return;
    }
    setAcceptDrops(true);
    m_timer1.start(300);
    m_timer3.start(60);
    if (!start_file.empty()) open_start_file(start_file);
    // A "/f" job need not wait 300 ms for its first tick: that tick runs as soon as the event
    // loop does, and the timer keeps its period.
    if (m_switches && m_switches->m_run_start_file) QTimer::singleShot(0, this, &CvornView::OnTimer1);
}

void CvornView::single_instance() {
    Cengine& e = theEngine;
    const std::string path = instance_lock_path(e);
    long holder = 0;
    InstanceLock r = instance_lock_acquire(path, &m_instance_fd, &holder);
    if (r == InstanceLock::failed) {
        // Without the lock a second run could feed the same machine: an unattended run, which
        // nobody watches, does not start; the window says it once and goes on.
        const std::string text = vorn::own_format(vorn::Own::lock_failed, path.c_str(), std::strerror(errno));
        const bool unattended = m_switches && (m_switches->m_start_hidden || m_switches->m_quit_after_job ||
                                               m_switches->m_run_start_file);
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
        // The running instance closes as its window would (its handler runs the exit rules);
        // this start then takes the machine number over.
        // Two instances must never feed one machine at once: this start waits until the older
        // one has ended (its lock is released with its process), within a bound.
        const long older = holder;
        ::kill(static_cast<pid_t>(older), SIGTERM);
        InstanceLock r2 = InstanceLock::held;
        for (uint32_t t0 = vorn::ticks_ms(); !vorn::ticks_passed(t0, m_takeover_limit_ms);) {
            r2 = instance_lock_acquire(path, &m_instance_fd, &holder);
            if (r2 != InstanceLock::held || vorn::stop_requested()) break;
            vorn::sleep_ms(20);
        }
        if (r2 == InstanceLock::held && !vorn::stop_requested()) {
            m_refused = 3;
            e.m_monitor_plt = e.m_monitor_dxf = e.m_monitor_hpg = 0;
            const std::string en = vorn::c_format("error 016: the running vorn (process %ld) did not close within %u s",
                                                  older, m_takeover_limit_ms / 1000);
            const std::string zh = vorn::c_format("error 016: 正在运行的vorn (进程 %ld) %u 秒内没有关闭", older,
                                                  m_takeover_limit_ms / 1000);
            e.message(en.c_str(), zh.c_str());
            if (vorn::the_operator()) vorn::the_operator()->quit(kExitSendFailed);
        }
    }
}

void CvornView::open_start_file(const std::string& path) {
    Cengine& e = theEngine;
    size_t slash = path.find_last_of("/\\");
    std::string title = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = title.find('.');
    title = dot == std::string::npos ? "" : title.substr(0, dot);
    e.m_start_title = title;
    e.m_start_path = path;
    m_doc->SetTitle(path);
    if (e.m_instance_mode == 2) CvornDoc::write_title_file(path);
    vorn::set_status_subject(slash == std::string::npos ? path : path.substr(slash + 1));

    StartKind kind = start_kind(path);
    vorn::reset_not_read();
    m_job.start_file_read(e.read_by_extension(path, static_cast<int>(ImportFrom::command_line)));
    if (m_job.m_start_read != 0) {
        e.m_repaint_ticks = 4;
        return;
    }
    // The job is this file, as one the hot folder read: the send log's row names it and the
    // job copy is named after it (a "temp" copy was replaced by the next job's).
    e.m_file_path = path;
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    e.m_job_name = name.substr(0, name.rfind('.'));
    // With "/f" timer 1 processes the file: processing it here too would run the flow twice.
    const bool timer_runs = m_switches && m_switches->m_run_start_file;
    if (e.m_auto_optimize && !timer_runs && kind != StartKind::job && kind != StartKind::picture) {
        if (e.m_exe_flow) e.run_flow(0, 0, 0);
        else e.after_open(0);
    }
    m_doc->m_shell_text = "shell\"" + path + "\"";
    std::string size;
    if (kind != StartKind::picture) {
        e.update_extents(1);
        size = vorn::c_format("(dX=%.2f,dY=%.2f)", e.m_ext_max_x - e.m_ext_min_x, e.m_ext_max_y - e.m_ext_min_y);
    }
    show_output_line(m_doc->m_shell_text + size);
    if (kind != StartKind::picture && m_job.m_start_read == 0) show_output_line(drawing_summary(e, true));
    // A "/q" run with a display shows its lines in a hidden window: what its drawing lost goes
    // to standard error too (without a display every line goes there already).
    const std::string& lost = vorn::not_read().reported;
    if (m_switches && m_switches->m_quit_after_job && !lost.empty() && QGuiApplication::platformName() != "offscreen")
        std::fprintf(stderr, "%s%s\n", vorn::status_subject_prefix().c_str(), lost.c_str());
    e.m_repaint_ticks = 4;
}

void CvornView::resizeEvent(QResizeEvent* ev) {
    QWidget::resizeEvent(ev);
    Cengine& e = theEngine;
    int h0 = e.m_view_height;
    // Exact: the fit's own values, copied. The panels settle after the first paint; a view
    // that was neither zoomed nor moved since fits again, or a lower view would cut the work
    // area's top.
    const bool fitted = m_fitted == std::array<double, 3>{e.m_view_scale, e.m_view_off_x, e.m_view_off_y};
    e.m_view_height = ev->size().height();
    e.m_view_width = ev->size().width();
    // Keeps the drawing at the same distance from the bottom edge.
    e.m_view_off_y += h0 - e.m_view_height;
    if (fitted) e.m_fit_view = 1;
}

void CvornView::paintEvent(QPaintEvent*) {
    // While work runs between its steps the drawing may be half changed: the last picture is shown.
    if (!vorn::work_running() || m_back.isNull()) OnDraw();
    QPainter p(this);
    std::lock_guard<std::mutex> lock(theEngine.m_lock_a);
    if (m_back.isNull()) p.fillRect(rect(), Qt::black);
    else p.drawImage(0, 0, m_back);
}
