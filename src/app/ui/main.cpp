// Entry point: the application on Qt, with the offscreen platform when there is no display,
// numbers in the C locale, and a close request (SIGTERM from a newer start in instance mode
// 2, or from the system) ending the program as the tray's exit does.
#include <QApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>

#include "app/ui/main_frame.h"
#include "app/ui/message_box.h"
#include "app/ui/vorn_app.h"
#include "engine/engine.h"
#include "platform/message.h"
#include "platform/screen.h"
#include "settings/settings_file.h"

namespace {
int g_term_pipe[2] = {-1, -1};

class OwnerlessBoxes : public vorn::MessageSink {
public:
    int show(const std::string& text, int style) override { return exec_message_box(nullptr, text, style); }
};

void on_term(int) {
    char c = 1;
    if (::write(g_term_pipe[1], &c, 1) < 0) {
        // Nothing more can be done inside a signal handler.
    }
}
}  // namespace

int main(int argc, char** argv) {
    const bool headless = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
    if (headless && !std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication qapp(argc, argv);
    std::setlocale(LC_NUMERIC, "C");  // numbers in files and machine commands
    if (QScreen* s = QGuiApplication::primaryScreen()) vorn::set_screen_dpi(int(s->logicalDotsPerInchX()));
    // The engine read its settings before the screen was known; the windows take its scale.
    vorn::rederive_ui_scale(theEngine, vorn::screen_dpi());

    CvornApp app;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    // Messages raised while the engine was built: headless they go to standard error, else
    // the window shows them once it exists.
    const bool offscreen = QGuiApplication::platformName() == "offscreen";
    if (offscreen) {
        vorn::set_message_log_to_stderr(true);
        deliver_queued_messages(true);
    }
    const int started = app.InitInstance(args);
    // Boxes over the window, or on their own when the start-up ended before there was one.
    OwnerlessBoxes ownerless;
    if (!offscreen) {
        vorn::set_message_sink(app.m_frame ? static_cast<vorn::MessageSink*>(app.m_frame.get()) : &ownerless);
        deliver_queued_messages(false);
    }
    if (!started || app.m_frame->m_quit_posted) {
        // Refused (a start file that cannot be read, a second instance, a temporary folder):
        // the message has been answered, and the program ends without entering its loop.
        // A batch run whose start file cannot be opened did not send its job.
        const int code = started ? app.m_frame->m_quit_code : app.m_quit_after_job && !app.m_start_file.empty() ? 1 : 0;
        vorn::set_message_sink(nullptr);
        app.ExitInstance();
        return code;
    }

    if (::pipe2(g_term_pipe, O_CLOEXEC) == 0) {
        auto* n = new QSocketNotifier(g_term_pipe[0], QSocketNotifier::Read, &qapp);
        QObject::connect(n, &QSocketNotifier::activated, [&app] {
            char c;
            if (::read(g_term_pipe[0], &c, 1) > 0 && app.m_frame) app.m_frame->OnTrayExit();
        });
        ::signal(SIGTERM, on_term);
    }
    int code = qapp.exec();
    vorn::set_message_sink(nullptr);
    app.ExitInstance();
    return code;
}
