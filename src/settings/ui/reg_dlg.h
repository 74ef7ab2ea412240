// The register editor: the number, value and note fields, the file list, machine list and
// result panes with their filters, and the buttons of the register work in RegisterSet
// (src/settings/register_set.h). It speaks Chinese only.
#pragma once

#include <QDialog>

#include "settings/register_set.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CregDlg : public QDialog {
    Q_OBJECT
public:
    explicit CregDlg(QWidget* parent = nullptr);

    QLineEdit* m_number = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_note = nullptr;
    QComboBox* m_file_filter = nullptr;
    QComboBox* m_machine_filter = nullptr;
    QPlainTextEdit* m_file_pane = nullptr;
    QPlainTextEdit* m_machine_pane = nullptr;
    QPlainTextEdit* m_result_pane = nullptr;
    QPushButton* m_query = nullptr;
    QPushButton* m_set_one = nullptr;
    QPushButton* m_read_all = nullptr;
    QPushButton* m_save_machine = nullptr;
    QPushButton* m_read_file = nullptr;
    QPushButton* m_compare = nullptr;
    QPushButton* m_overwrite = nullptr;
    QPushButton* m_exit = nullptr;
    RegisterSet m_regs;

    void OnQuery();
    void OnSetOne();
    void OnReadAll();
    void OnSaveMachine();
    void OnReadFile();
    void OnCompare();
    void OnOverwrite();

private:
    void show_panes();
};
