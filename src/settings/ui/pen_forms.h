// The pen-rule form (ten rows: enable box, measure, lower and upper bound, shape, pen) and the
// pen-offset form (offset kind, three pens and distances). A row's bounds are greyed while its
// measure is "none". OK keeps a form open on a field that is no number or outside its range.
#pragma once

#include <QDialog>

#include "settings/pen_dialogs.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class PenRuleForm : public QDialog {
    Q_OBJECT
public:
    explicit PenRuleForm(CpartspDlg& d, QWidget* parent = nullptr);
    struct Row {
        QCheckBox* enabled = nullptr;
        QComboBox *measure = nullptr, *shape = nullptr, *sp = nullptr;
        QLineEdit *min = nullptr, *max = nullptr;
    };
    Row rows[CpartspDlg::kRows];
    void accept() override;

private:
    void apply_enabling(int row);
    CpartspDlg& m_d;
};

class PenOffsetForm : public QDialog {
    Q_OBJECT
public:
    explicit PenOffsetForm(CoffsetspDlg& d, QWidget* parent = nullptr);
    QComboBox* kind = nullptr;
    QLineEdit *pens[3] = {}, *dists[3] = {};
    QLabel *pen_labels[3] = {}, *dist_labels[3] = {};
    void accept() override;

private:
    CoffsetspDlg& m_d;
};
