// The machine parameter dialog: the controller's parameter set in its groups, scrolling on a
// small screen, with the buttons that read and save ".par" files, set and get the set, and copy
// the work size into the settings. The work is ParamSet's (src/settings/param_set.h).
#pragma once

#include <QDialog>
#include <map>
#include <string>

#include "settings/param_set.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;

class CparamDlg : public QDialog {
    Q_OBJECT
public:
    CparamDlg(int board_id, int board_date, QWidget* parent = nullptr);

    // Controls by the parameter's position (kParBoardId and kParBoardDate for the board's).
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QComboBox*> m_lists;
    std::vector<QLabel*> m_labels;  // row labels and column headings, in layout order
    QPushButton* m_read = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_set_button = nullptr;
    QPushButton* m_get = nullptr;
    QPushButton* m_reflash = nullptr;
    QPushButton* m_exit = nullptr;
    QScrollArea* m_scroll = nullptr;
    ParamSet m_set;

    void OnReadFile();
    void OnSaveParam();
    void OnSetToMachine();
    void OnGetFromMachine();
    void OnReflashWorkRect();
    // Fills every control from the record.
    void fill_controls();
    // Takes every control into the record: false, with the record untouched, when an edit holds
    // no number (its message shown). A list that shows no choice keeps its value.
    bool take_controls();

private:
    int m_board_id = 0;
    int m_board_date = 0;
};
