// The text-table dialog: the rows typed into a multi-line field, the column layout list and
// the text height. "add" makes the rows' rectangles and leaves the dialog open; "close" and
// OK end it.
#pragma once

#include <QDialog>

#include "platform/operator.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TextTableForm : public QDialog {
    Q_OBJECT
public:
    explicit TextTableForm(vorn::TextTableDialog& d, QWidget* parent = nullptr);
    QPlainTextEdit* text = nullptr;
    QComboBox* list = nullptr;
    QLineEdit* height = nullptr;
    QPushButton* add = nullptr;
    QPushButton* close_button = nullptr;
    // Reads the fields into the dialog; false (after a notice) when the height is no number.
    bool read_fields();
    void accept() override;

private:
    vorn::TextTableDialog& m_d;
};
