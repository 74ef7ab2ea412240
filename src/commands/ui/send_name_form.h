// The file-name string dialog: a list of the three sending modes and the name's edit field.
// A change of the list reaches the engine at once, through the dialog's mode_changed.
#pragma once

#include <QDialog>

#include "platform/operator.h"

class QComboBox;
class QLineEdit;

class SendNameForm : public QDialog {
    Q_OBJECT
public:
    explicit SendNameForm(vorn::SendNameDialog& d, QWidget* parent = nullptr);
    QComboBox* list = nullptr;
    QLineEdit* name = nullptr;
    void accept() override;

private:
    vorn::SendNameDialog& m_d;
};
