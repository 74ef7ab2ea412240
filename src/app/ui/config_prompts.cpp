// The window's answer to the full options dialog.
#include "app/ui/main_frame.h"
#include "settings/ui/config_form.h"

int CMainFrame::ask_config(CconfigDlg& d) {
    ConfigForm form(d, this);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}
