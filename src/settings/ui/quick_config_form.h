// The quick options form: work area, near distance and delete-point error, paging, eight
// automatic steps, the language, import pen mapping and sorting lists. OK keeps the form open on
// a field that is no number or outside its range, naming it.
#pragma once

#include <QDialog>

#include "settings/quick_options.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class QuickConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit QuickConfigForm(Cconfig1Dlg& d, QWidget* parent = nullptr);
    QLineEdit *work_x = nullptr, *work_y = nullptr, *near_dist = nullptr, *delete_point_error = nullptr;
    // paging, then the automatic steps in the dialog's order
    QCheckBox* boxes[9] = {};
    QComboBox *language = nullptr, *pen_map = nullptr, *sort = nullptr;
    void accept() override;

private:
    Cconfig1Dlg& m_d;
};
