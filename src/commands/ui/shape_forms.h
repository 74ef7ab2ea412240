// The shape and placement dialogs as forms: each shows its dialog's members under their
// captions, checks the ranges on OK (a refused value keeps the form open, focused) and writes
// the members back only then. The first field has the focus; Enter confirms, Escape cancels.
#pragma once

#include <QDialog>
#include <vector>

#include "platform/operator.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;

// What the forms share: number fields, the warning of a refusal, the buttons.
class ShapeForm : public QDialog {
    Q_OBJECT
public:
    explicit ShapeForm(QWidget* parent);
    // The number fields in the order the dialog's check names them.
    std::vector<QLineEdit*> checked_fields;

protected:
    QLineEdit* number(double v);
    QLineEdit* whole_number(int v);
    QLabel* label(const std::string& text);
    QCheckBox* check(const std::string& text, int on);
    // The buttons under the grid, and the first field focused.
    void finish(QWidget* first);
    // false (after a warning, the field focused) for text that is no number, but in a field
    // with a range, which then holds a value the range check refuses.
    bool read(QLineEdit* edit, double* out);
    bool read(QLineEdit* edit, int* out);
    // The dialog's own check on the edited copy: false after its warning.
    bool checked(const vorn::ShapeDialog& d);
    QGridLayout* grid = nullptr;

private:
    bool ranged(const QLineEdit* edit) const;
    void refuse(QLineEdit* edit, const std::string& why);
};

class ArcForm : public ShapeForm {
    Q_OBJECT
public:
    explicit ArcForm(vorn::ArcDialog& d, QWidget* parent = nullptr);
    QLabel *first_label, *second_label, *third_label, *centre_label;
    QLineEdit *first, *second, *third, *centre_x, *centre_y;
    void accept() override;

private:
    vorn::ArcDialog& m_d;
};

class LineForm : public ShapeForm {
    Q_OBJECT
public:
    explicit LineForm(vorn::LineDialog& d, QWidget* parent = nullptr);
    QLabel *start_label, *end_label;
    QLineEdit *start_x, *start_y, *end_x, *end_y;
    void accept() override;

private:
    vorn::LineDialog& m_d;
};

class RectForm : public ShapeForm {
    Q_OBJECT
public:
    explicit RectForm(vorn::RectDialog& d, QWidget* parent = nullptr);
    QLabel *start_label, *end_label, *radius_label, *copy_count_label;
    QLineEdit *x1, *y1, *x2, *y2, *radius, *radius2, *radius3, *radius4, *copy_count;
    QCheckBox *square, *four_radii, *mid_start, *half;
    void accept() override;

private:
    vorn::RectDialog& m_d;
};

class Table2Form : public ShapeForm {
    Q_OBJECT
public:
    explicit Table2Form(vorn::Table2Dialog& d, QWidget* parent = nullptr);
    QLabel *x_label, *y_label, *dx_label, *dy_label, *radius_label;
    QLineEdit *x, *y, *dx, *dy, *radius;
    QCheckBox* mirror;
    void accept() override;

private:
    vorn::Table2Dialog& m_d;
};

class Table3Form : public ShapeForm {
    Q_OBJECT
public:
    explicit Table3Form(vorn::Table3Dialog& d, QWidget* parent = nullptr);
    QLabel *x_label, *y_label, *x1_label, *y1_label, *x2_label, *y2_label;
    QLineEdit *x, *y, *x1, *y1, *x2, *y2;
    void accept() override;

private:
    vorn::Table3Dialog& m_d;
};

class ArrcopyForm : public ShapeForm {
    Q_OBJECT
public:
    explicit ArrcopyForm(vorn::ArrcopyDialog& d, QWidget* parent = nullptr);
    QRadioButton *gap, *step;
    QLabel *count_x_label, *count_y_label;
    QLineEdit *count_x, *count_y, *gap_x, *gap_y, *step_x, *step_y;
    QComboBox* direction;
    void accept() override;

private:
    vorn::ArrcopyDialog& m_d;
};

class TextForm : public ShapeForm {
    Q_OBJECT
public:
    explicit TextForm(vorn::TextDialog& d, QWidget* parent = nullptr);
    QLabel *height_label, *angle_label, *ascii_font_label, *big_font_label;
    QLineEdit *height, *angle, *ascii_yoffset, *big_yoffset;
    QPlainTextEdit* text;
    QComboBox *ascii_font, *big_font;
    void accept() override;

private:
    vorn::TextDialog& m_d;
};
