// The offset dialog: distance, corner, source, result pen and direction, the clean-up numbers
// and boxes; the offset count follows the source list and the auto link box.
#pragma once

#include <QDialog>

#include "platform/operator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

class OffsetForm : public QDialog {
    Q_OBJECT
public:
    explicit OffsetForm(vorn::OffsetDialog& d, QWidget* parent = nullptr);
    QLineEdit *radius = nullptr, *near_dist = nullptr, *del_error = nullptr, *times = nullptr, *link_dist = nullptr;
    QLabel *radius_label = nullptr, *near_label = nullptr, *del_error_label = nullptr, *times_label = nullptr,
           *link_label = nullptr;
    QCheckBox *keep_outer = nullptr, *auto_link = nullptr, *del_near = nullptr;
    QComboBox *direction = nullptr, *corner = nullptr, *original = nullptr, *result_pen = nullptr;
    // A value that is refused keeps the dialog open after a warning.
    void accept() override;

private:
    void apply_enabling();
    vorn::OffsetDialog& m_d;
};
