// The window's file prompt (ui/open_file_dialog.h).
#include "ui/open_file_dialog.h"

#include <QFileDialog>

int run_file_dialog(QWidget* parent, vorn::FileDialog& d) {
    QFileDialog dlg(parent, QString::fromStdString(d.title), QString::fromStdString(d.folder),
                    QString::fromStdString(d.filter));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(d.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Saving ignores d.multiple and accepts a name that does not exist yet; opening takes existing
    // files only.
    dlg.setFileMode(!d.open ? QFileDialog::AnyFile : d.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The lambda holds d by reference, which is sound because dlg and its connection end before
    // this call returns.
    if (d.preview)
        QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg,
                         [&d](const QString& path) { d.preview(path.toStdString()); });
    // Emptied before the prompt runs, so Cancel leaves no paths from an earlier call.
    d.chosen.clear();
    if (dlg.exec() != QDialog::Accepted) return 0;
    for (const QString& p : dlg.selectedFiles()) d.chosen.push_back(p.toStdString());
    return d.chosen.empty() ? 0 : 1;
}
