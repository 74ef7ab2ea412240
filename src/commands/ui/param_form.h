// One form for every parameter prompt: it lays out the numbers, texts, check boxes and list
// that a vorn::ParamDialog holds, each under its caption, and writes them back on OK.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/operator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class ParamForm : public QDialog {
    Q_OBJECT
public:
    explicit ParamForm(vorn::ParamDialog& d, QWidget* parent = nullptr);

    // Widgets by position, for the windows' tests.
    std::vector<QLineEdit*> value_edits;
    std::vector<QLabel*> value_labels;
    std::vector<QLineEdit*> text_edits;
    std::vector<QCheckBox*> check_boxes;
    QComboBox* list = nullptr;
    QLabel* note = nullptr;
    std::vector<bool> value_hidden, check_hidden;  // hidden controls keep their preset

    void accept() override;

private:
    vorn::ParamDialog& m_d;
};
