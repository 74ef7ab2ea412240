// The window's answer to the resize dialog.
#include "app/ui/main_frame.h"
#include "commands/ui/resize_form.h"

int CMainFrame::ask_resize(CresizeDlg& d) {
    ResizeForm form(d, this);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}
