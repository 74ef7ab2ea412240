// The resize dialog: the lock box, the X and Y sizes, the rate box, the two percentages side by
// side and the reference list. With the lock on, typing one size rewrites the other at the
// opening ratio; the rate box enables the percentages and disables the sizes, or the reverse.
#pragma once

#include <QDialog>

#include "commands/resize_dialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class ResizeForm : public QDialog {
    Q_OBJECT
public:
    explicit ResizeForm(CresizeDlg& d, QWidget* parent = nullptr);
    QCheckBox *lock = nullptr, *rate = nullptr;
    QLineEdit *size_x = nullptr, *size_y = nullptr, *rate_x = nullptr, *rate_y = nullptr;
    QComboBox* reference = nullptr;
    // A field holding no number, or one out of its range, keeps the dialog open after a
    // message naming the range, with the focus on that field.
    void accept() override;

private:
    void apply_enabling();
    // The text of a size edit changed: the locked ratio, unless the text is empty, ends in '.'
    // (a decimal point being typed) or holds no number.
    void size_typed(bool x);
    CresizeDlg& m_d;
    CresizeDlg m_live;  // the members as the controls show them while typing
};
