// The select tools form: the mode, kind, pen, size, attribute and direction lists with the
// max and min edits; the kind list enables the controls its rule uses.
#pragma once

#include <QDialog>

class CselectDlg;
class QComboBox;
class QLabel;
class QLineEdit;

class SelectForm : public QDialog {
    Q_OBJECT
public:
    explicit SelectForm(CselectDlg& d, QWidget* parent = nullptr);
    QComboBox *mode = nullptr, *kind = nullptr, *pen = nullptr, *size = nullptr, *attr = nullptr, *trend = nullptr;
    QLineEdit *max = nullptr, *min = nullptr;
    QLabel *max_label = nullptr, *min_label = nullptr;
    // A value that is no number keeps the form open after a warning.
    void accept() override;

private:
    void apply_kind();
    CselectDlg& m_d;
};
