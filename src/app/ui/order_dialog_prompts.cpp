// The window's answers to the sort, SP order and offset dialogs.
#include <QApplication>

#include "app/ui/main_frame.h"
#include "commands/ui/offset_form.h"
#include "commands/ui/sort_form.h"
#include "commands/ui/sp_order_form.h"

namespace {
// The SP order dialog opens over the sort dialog that asks for it.
QWidget* owner(QWidget* frame) {
    QWidget* modal = QApplication::activeModalWidget();
    return modal ? modal : frame;
}
}  // namespace

int CMainFrame::ask_sort(vorn::SortDialog& d) {
    SortForm form(d, owner(this));
    return form.exec() == QDialog::Accepted ? 1 : 0;
}

int CMainFrame::ask_sp_order(vorn::SpOrderDialog& d) {
    SpOrderForm form(d, owner(this));
    return form.exec() == QDialog::Accepted ? 1 : 0;
}

int CMainFrame::ask_offset(vorn::OffsetDialog& d) {
    OffsetForm form(d, owner(this));
    return form.exec() == QDialog::Accepted ? 1 : 0;
}
