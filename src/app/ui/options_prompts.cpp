// The window's answers to the quick options dialog and the two pen dialogs.
#include "app/ui/main_frame.h"
#include "settings/ui/pen_forms.h"
#include "settings/ui/quick_config_form.h"

int CMainFrame::ask_quick_config(Cconfig1Dlg& d) {
    QuickConfigForm form(d, this);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}

int CMainFrame::ask_pen_rules(CpartspDlg& d) {
    PenRuleForm form(d, this);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}

int CMainFrame::ask_pen_offsets(CoffsetspDlg& d) {
    PenOffsetForm form(d, this);
    return form.exec() == QDialog::Accepted ? 1 : 0;
}
