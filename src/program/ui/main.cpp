// Entry point, where the program is put together from its window folders: options
// answered before anything starts, the application on Qt with the offscreen platform when there
// is no display, numbers in the C locale, and SIGINT or SIGTERM (the latter also from a newer
// start in instance mode 2) stopping the work in hand and ending the program with 128 + the
// signal's number.
#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/terminal_progress.h"
#include "app/ui/main_frame.h"
#include "app/ui/message_box.h"
#include "app/ui/vorn_app.h"
#include "commands/job_conductor.h"
#include "engine/engine.h"
#include "platform/heap.h"
#include "platform/message.h"
#include "platform/screen.h"
#include "platform/work.h"
#include "program/ui/windows.h"
#include "ui/drawing_view.h"
#include "settings/settings_file.h"

namespace {
int g_stop_pipe[2] = {-1, -1};
QtMessageHandler g_qt_handler = nullptr;

class OwnerlessBoxes : public vorn::MessageSink {
public:
    int show(const std::string& text, int style) override { return exec_message_box(nullptr, text, style); }
};

// The long loops see the stop at once; the event loop learns of it through the pipe.
void on_stop_signal(int sig) {
    vorn::request_stop(sig);
    char c = 1;
    if (::write(g_stop_pipe[1], &c, 1) < 0) {
        // Nothing more can be done inside a signal handler.
    }
}

void catch_stop_signals() {
    if (::pipe2(g_stop_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_stop_pipe[0] = g_stop_pipe[1] = -1;
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    sigemptyset(&sa.sa_mask);
    // No SA_RESTART: an open or read that blocks (a FIFO given as the drawing) must return
    // with EINTR so the stop is acted on, not resume and hide the signal.
    sa.sa_flags = 0;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
}

// The status a stopped run ends with, else code. A run whose job was already complete at the
// machine ends with that job's status: a caller that retries on failure would cut it twice.
int exit_status(int code, const CvornApp& app) {
    const int r = vorn::stop_reason();
    if (r > 0 && app.m_frame && app.m_frame->m_view && app.m_frame->m_view->job().m_job_done)
        return app.m_frame->m_view->job().m_job_status;
    return r > 0 ? kExitSignalBase + r : code;
}

// An unattended run is over once its windows are gone (the link let go, every file written),
// also when a stop ended it before its loop began: freeing its drawing and the toolkit's
// teardown (which loads the font database only to drop it) would hold up the caller for
// nothing. Sanitized builds end the usual way, so their leak check still sees every block.
void end_unattended_run([[maybe_unused]] const CvornApp& app, [[maybe_unused]] int code) {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (app.m_quit_after_job) vorn::end_process_now(code);
#endif
}

// Two notices the offscreen platform prints on every start without a display (no runtime
// folder, no tray window) say nothing about the run: they are left out.
void quiet_offscreen_notices(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg.contains("XDG_RUNTIME_DIR") || msg.contains("systemTrayWindowChanged")) return;
    if (g_qt_handler) g_qt_handler(type, ctx, msg);
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    if (OptionAnswer a = answer_options(args); a.handled) {
        std::fputs(a.text.c_str(), a.to_stderr ? stderr : stdout);
        return a.status;
    }

    const bool headless = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (headless && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && std::string(platform) == "offscreen") g_qt_handler = qInstallMessageHandler(quiet_offscreen_notices);
    catch_stop_signals();
    vorn::keep_freed_heap();
    QApplication qapp(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // numbers in files and machine commands
    if (QScreen* s = QGuiApplication::primaryScreen()) vorn::set_screen_dpi(int(s->logicalDotsPerInchX()));
    // The engine read its settings before the screen was known; the windows take its scale.
    vorn::rederive_ui_scale(theEngine, vorn::screen_dpi());

    put_windows_together();
    CvornApp app;
    // Messages raised while the engine was built: headless they go to standard error, else
    // the window shows them once it exists.
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    if (offscreen) {
        vorn::set_message_log_to_stderr(true);
        deliver_queued_messages(true);
        install_terminal_progress();
    }
    app.m_headless = offscreen;
    const int started = app.InitInstance(args);
    // Boxes over the window, or on their own when the start-up ended before there was one; an
    // unattended run keeps the sink its start installed, whose boxes are lines.
    OwnerlessBoxes ownerless;
    if (!offscreen) {
        if (!app.unattended())
            vorn::set_message_sink(app.m_frame ? static_cast<vorn::MessageSink*>(app.m_frame.get()) : &ownerless);
        deliver_queued_messages(false);
    }
    if (!started || app.m_frame->m_quit_posted || vorn::stop_requested()) {
        // Refused (a start file that cannot be read, a second instance, a temporary folder) or
        // stopped while it started: the message has been answered, and the program ends without
        // entering its loop.
        int code = !started ? app.m_start_status : app.m_frame->m_quit_posted ? app.m_frame->m_quit_code : 0;
        code = exit_status(code, app);
        vorn::set_message_sink(nullptr);
        app.ExitInstance();
        end_unattended_run(app, code);
        return code;
    }

    if (g_stop_pipe[0] >= 0) {
        auto* n = new QSocketNotifier(g_stop_pipe[0], QSocketNotifier::Read, &qapp);
        QObject::connect(n, &QSocketNotifier::activated, [&app] {
            char c;
            while (::read(g_stop_pipe[0], &c, 1) > 0) {
            }
            // Ends as the tray's exit does: the machine link let go, then the loop left.
            if (app.m_frame) app.m_frame->OnTrayExit();
        });
    }
    const int code = exit_status(qapp.exec(), app);  // while the view still knows its job
    vorn::set_message_sink(nullptr);
    app.ExitInstance();
    end_unattended_run(app, code);
    return code;
}
