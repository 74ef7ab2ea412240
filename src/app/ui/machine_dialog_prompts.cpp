// The window's answers to the machine parameter dialog and the register editor.
#include "app/ui/main_frame.h"
#include "settings/ui/param_dlg.h"
#include "settings/ui/reg_dlg.h"

int CMainFrame::run_machine_params(int board_id, int board_date) {
    CparamDlg dlg(board_id, board_date, this);
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}

int CMainFrame::run_register_editor() {
    CregDlg dlg(this);
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}
