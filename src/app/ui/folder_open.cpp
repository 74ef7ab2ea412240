// The desktop's file manager, asked to show a folder for the main window. Without one (no
// opener installed, or the opener finds no program for folders) the operator is told which
// folder could not be shown, rather than nothing happening.
#include <QProcess>

#include "app/ui/main_frame.h"
#include "engine/engine.h"
#include "platform/message.h"
#include "platform/process.h"

namespace {
// An opener that finds no program answers at once; one that found it may keep running.
constexpr int kOpenerAnswerMs = 1500;
}  // namespace

void CMainFrame::open_folder(const std::string& path) {
    bool shown = false;
    const std::string opener = vorn::find_in_path("xdg-open");
    if (!opener.empty()) {
        // No parent: a file manager still open when the program ends is not killed with it.
        auto* p = new QProcess;
        p->setProgram(QString::fromStdString(opener));
        p->setArguments({QString::fromStdString(path)});
        p->setStandardInputFile(QProcess::nullDevice());
        p->setStandardOutputFile(QProcess::nullDevice());
        p->setStandardErrorFile(QProcess::nullDevice());
        connect(p, &QProcess::finished, p, &QObject::deleteLater);
        p->start();
        if (p->waitForStarted(kOpenerAnswerMs)) {
            shown = !p->waitForFinished(kOpenerAnswerMs) ||
                    (p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0);
        } else {
            p->deleteLater();
        }
    }
    if (!shown)
        vorn::message_box(theEngine.lang_text("the folder could not be shown: ", "无法打开文件夹: ") + path);
}
