// The window's answers to the machine parameter dialog and the register editor.
#include "app/ui/main_frame.h"
#include "settings/ui/param_dlg.h"
#include "settings/ui/reg_dlg.h"

#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

int CMainFrame::run_machine_params(int board_id, int board_date) {
    CparamDlg dlg(board_id, board_date, this);
    // The tests that drive the real program on a display click the window's buttons where it
    // lays them out: "vorn param button NAME X Y W H", in the window's own pixels.
    if (std::getenv("VORN_TEST_PANELS")) {
        QTimer::singleShot(0, &dlg, [&dlg] {
            const std::pair<const char*, QPushButton*> buttons[] = {{"read", dlg.m_read}, {"save", dlg.m_save},
                                                                   {"set", dlg.m_set_button}, {"get", dlg.m_get},
                                                                   {"reflash", dlg.m_reflash}, {"exit", dlg.m_exit}};
            for (const auto& [name, b] : buttons) {
                const QPoint at = b->mapTo(&dlg, QPoint(0, 0));
                std::fprintf(stderr, "vorn param button %s %d %d %d %d\n", name, at.x(), at.y(), b->width(), b->height());
            }
            std::fflush(stderr);
        });
    }
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}

int CMainFrame::run_register_editor() {
    CregDlg dlg(this);
    return dlg.exec() == QDialog::Accepted ? 1 : 0;
}
