// The sort dialog: the outer sort's lists, boxes and numbers, enabled by the zone, the
// priority and the inner box as the struct's rule says, and ">>" to the SP order dialog.
#pragma once

#include <QDialog>

#include "platform/operator.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class SortForm : public QDialog {
    Q_OBJECT
public:
    explicit SortForm(vorn::SortDialog& d, QWidget* parent = nullptr);
    QComboBox *near_point = nullptr, *priority = nullptr, *dir_point = nullptr, *inner_kind = nullptr,
              *send_order = nullptr, *consider = nullptr, *zones = nullptr;
    QCheckBox *inner_on = nullptr, *make_piece = nullptr, *find_first = nullptr;
    QLineEdit *weight = nullptr, *zone_gap = nullptr;
    QLabel *weight_label = nullptr, *zone_gap_label = nullptr;
    QPushButton* sp_order = nullptr;
    // A number that is refused keeps the dialog open after a warning.
    void accept() override;

private:
    // The form's choices in a copy of the struct; a list showing no choice keeps its index.
    vorn::SortDialog current() const;
    void apply_enabling();
    vorn::SortDialog& m_d;
};
