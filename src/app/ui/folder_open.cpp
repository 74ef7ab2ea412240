// The desktop's file manager, asked to show a folder for the main window.
#include <QDesktopServices>
#include <QUrl>

#include "app/ui/main_frame.h"

void CMainFrame::open_folder(const std::string& path) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}
