// The projector zone dialog: the projector count (0 to 9) and, for projectors 1 to 9, the
// start and end of the drawing area each one shows, as unsigned whole millimetres.
#pragma once

#include <QDialog>

#include "platform/operator.h"

class QLabel;
class QLineEdit;

class ProjectorForm : public QDialog {
    Q_OBJECT
public:
    explicit ProjectorForm(vorn::ProjectorDialog& d, QWidget* parent = nullptr);
    QLineEdit* count = nullptr;
    QLabel* count_label = nullptr;
    QLabel* hint = nullptr;
    QLabel* columns[4] = {};
    // Per projector 1..9: start x, end x, start y, end y.
    QLineEdit* zones[vorn::ProjectorDialog::kMaxCount][4] = {};
    // A value that is refused keeps the dialog open after a warning.
    void accept() override;

private:
    vorn::ProjectorDialog& m_d;
};
