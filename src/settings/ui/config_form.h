// The full options form: the dialog's table drawn as themed tabs of caption and control pairs
// in three columns, so it fits a 1366x768 screen. Buttons and boxes with an action read the
// controls, let the driver act, and show the values again.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "commands/config_dlg.h"

class QLabel;
class QTabWidget;

class ConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit ConfigForm(CconfigDlg& d, QWidget* parent = nullptr);
    // The control and the caption of a field by its name (nullptr when there is none).
    QWidget* control(const char* name) const;
    QWidget* caption(const char* name) const;
    QTabWidget* tabs = nullptr;
    // The values the controls hold: "" or the reason naming the first field refused (*bad then
    // the field's position in the table).
    std::string read(CconfigDlg* out, int* bad = nullptr) const;
    void accept() override;

private:
    void show_values(const CconfigDlg& d);
    void run_action(CconfigDlg::Action a);
    CconfigDlg& m_d;
    std::vector<QWidget*> m_controls, m_captions;
    std::vector<std::string> m_shown;  // each edit's text as last shown
};
