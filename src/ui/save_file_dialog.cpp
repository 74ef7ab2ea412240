/*
 * Copies the request's fields into a Qt dialog, runs it, and writes the picked paths back into the
 * same request.
 */
#include "ui/save_file_dialog.h"

#include <QFileDialog>

int run_save_dialog(QWidget* parent, vorn::FileDialog& d) {
    QFileDialog dlg(parent, QString::fromStdString(d.title), QString::fromStdString(d.folder),
                    QString::fromStdString(d.filter));
    // The same dialog as the open prompt, not the desktop's, so it looks and tests alike.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Qt's option is the negative one, so confirm_overwrite false sets it.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !d.confirm_overwrite);
    dlg.setDefaultSuffix(QString::fromStdString(d.default_suffix));
    if (!d.default_name.empty()) dlg.selectFile(QString::fromStdString(d.default_name));
    // Emptied before the dialog runs, so a Cancel leaves no path from an earlier call.
    d.chosen.clear();
    if (dlg.exec() != QDialog::Accepted) return 0;
    for (const QString& p : dlg.selectedFiles()) d.chosen.push_back(p.toStdString());
    return d.chosen.empty() ? 0 : 1;
}
