/*
 * Builds the shape dialogs and moves their values between widgets and structs. Each derived
 * constructor creates its fields, places them in the base's grid, names the range-checked ones in
 * checked_fields where it has any, and calls finish last. Each accept copies the struct, reads the
 * fields into the copy and assigns it to the caller's struct only when every step has passed.
 * Forms with checked_fields also run the struct's own check on the copy before that. Cancel
 * therefore leaves the caller's values as they were.
 */
#include "commands/ui/shape_forms.h"
#include "platform/own_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "ui/form_widgets.h"
#include "platform/text.h"

namespace {
using widgets::qs;

// An index outside the list selects nothing: with three items, a current of 3 or -1 gives -1. The
// accept methods then keep the index the struct came with.
void fill_list(QComboBox* list, const std::vector<std::string>& items, int current) {
    for (const std::string& s : items) list->addItem(qs(s));
    // The preset is chosen after the list is filled, so it shows however late the items come.
    list->setCurrentIndex(current >= 0 && current < list->count() ? current : -1);
}
}  // namespace

ShapeForm::ShapeForm(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Dialog");
    // This is the dialog's own layout, which finish reaches through layout() to put the buttons
    // below the grid.
    auto* outer = new QVBoxLayout(this);
    grid = new QGridLayout;
    outer->addLayout(grid);
}

QLineEdit* ShapeForm::number(double v) { return widgets::number_edit(this, v); }

QLineEdit* ShapeForm::whole_number(int v) { return new QLineEdit(QString::number(v), this); }

QLabel* ShapeForm::label(const std::string& text) { return new QLabel(qs(text), this); }

QCheckBox* ShapeForm::check(const std::string& text, int on) {
    auto* box = new QCheckBox(qs(text), this);
    box->setChecked(on != 0);
    return box;
}

// Call it after the fields are created: Qt's default tab order follows creation, so the buttons
// then come last.
void ShapeForm::finish(QWidget* first) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so this connection runs the derived form's override, which decides
    // whether the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout()->addWidget(buttons);
    first->setFocus();
}

// The warning is modal, so the focus is set after it has been closed. Selecting the text lets the
// next keystroke replace the refused value.
void ShapeForm::refuse(QLineEdit* edit, const std::string& why) {
    QMessageBox::warning(this, windowTitle(), qs(why));
    edit->setFocus();
    edit->selectAll();
}

// Compares widget pointers, not contents. A form that leaves checked_fields empty, such as
// ArcForm, gets false for each of its fields.
bool ShapeForm::ranged(const QLineEdit* edit) const {
    return std::find(checked_fields.begin(), checked_fields.end(), edit) != checked_fields.end();
}

// Text that is no number in a field with a range is a value outside it: the check names the
// range. Other fields ask for a number.
bool ShapeForm::read(QLineEdit* edit, double* out) {
    if (widgets::read_number(edit, out)) return true;
    // Returning true leaves the refusal to checked(), which runs after all fields are read. NaN is
    // used because an ordered comparison such as v >= 0 is false for it, so it lies inside no
    // range.
    if (ranged(edit)) {
        *out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // No range check looks at this field later, so the text has to be refused here, before accept
    // goes on.
    refuse(edit, vorn::own_text(vorn::Own::enter_number));
    return false;
}

// An int has no NaN, so the smallest int, -2147483648, marks unreadable text in a checked field.
// ArrcopyForm's counts go that way; RectForm's copy_count is not in checked_fields and gets the
// warning below.
bool ShapeForm::read(QLineEdit* edit, int* out) {
    if (vorn::parse_int(edit->text().toStdString(), out)) return true;
    if (ranged(edit)) {
        *out = std::numeric_limits<int>::min();
        return true;
    }
    refuse(edit, vorn::own_text(vorn::Own::enter_integer));
    return false;
}

// The struct's check returns an empty string for a pass, or the reason and the index of the
// refused field. That index is looked up in checked_fields, so the order there has to match the
// check's numbering: in RectForm an index of 2 focuses radius3. An index past the end makes at()
// throw std::out_of_range.
bool ShapeForm::checked(const vorn::ShapeDialog& d) {
    int field = 0;
    const std::string why = d.check(&field);
    if (why.empty()) return true;
    refuse(checked_fields.at(field), why);
    return false;
}

// checked_fields stays empty in this form, so unreadable text in any of the five fields is refused
// by read itself and no range check follows.
ArcForm::ArcForm(vorn::ArcDialog& d, QWidget* parent) : ShapeForm(parent), m_d(d) {
    first_label = label(d.first_caption), second_label = label(d.second_caption), third_label = label(d.third_caption);
    first = number(d.first), second = number(d.second), third = number(d.third);
    centre_label = label(d.centre_caption);
    centre_x = number(d.centre_x), centre_y = number(d.centre_y);
    grid->addWidget(first_label, 0, 0), grid->addWidget(first, 0, 1);
    grid->addWidget(second_label, 1, 0), grid->addWidget(second, 1, 1);
    grid->addWidget(third_label, 2, 0), grid->addWidget(third, 2, 1);
    grid->addWidget(centre_label, 3, 0);
    grid->addWidget(label("X"), 4, 0), grid->addWidget(centre_x, 4, 1);
    grid->addWidget(label("Y"), 5, 0), grid->addWidget(centre_y, 5, 1);
    finish(first);
}

void ArcForm::accept() {
    // Starting from a copy keeps the members that have no widget, such as the captions, when the
    // whole struct is assigned back.
    vorn::ArcDialog out = m_d;
    // The chain stops at the first field that fails, so one press of OK shows one warning, and the
    // half-filled copy is dropped.
    if (!read(first, &out.first) || !read(second, &out.second) || !read(third, &out.third) ||
        !read(centre_x, &out.centre_x) || !read(centre_y, &out.centre_y))
        return;
    m_d = out;
    QDialog::accept();
}

// Works as ArcForm does, without checked_fields: the four coordinates need only be numbers.
LineForm::LineForm(vorn::LineDialog& d, QWidget* parent) : ShapeForm(parent), m_d(d) {
    start_label = label(d.start_caption), end_label = label(d.end_caption);
    start_x = number(d.start_x), start_y = number(d.start_y), end_x = number(d.end_x), end_y = number(d.end_y);
    grid->addWidget(start_label, 0, 0), grid->addWidget(start_x, 0, 1), grid->addWidget(start_y, 0, 2);
    grid->addWidget(end_label, 1, 0), grid->addWidget(end_x, 1, 1), grid->addWidget(end_y, 1, 2);
    finish(start_x);
}

void LineForm::accept() {
    vorn::LineDialog out = m_d;
    if (!read(start_x, &out.start_x) || !read(start_y, &out.start_y) || !read(end_x, &out.end_x) ||
        !read(end_y, &out.end_y))
        return;
    m_d = out;
    QDialog::accept();
}

RectForm::RectForm(vorn::RectDialog& d, QWidget* parent) : ShapeForm(parent), m_d(d) {
    start_label = label(d.start_caption), end_label = label(d.end_caption);
    x1 = number(d.x1), y1 = number(d.y1), x2 = number(d.x2), y2 = number(d.y2);
    radius_label = label(d.radius_caption);
    radius = number(d.radius), radius2 = number(d.radius2), radius3 = number(d.radius3), radius4 = number(d.radius4);
    square = check(d.square_caption, d.square), four_radii = check(d.four_radii_caption, d.four_radii);
    mid_start = check(d.mid_start_caption, d.mid_start), half = check(d.half_caption, d.half);
    copy_count_label = label(d.copy_count_caption);
    copy_count = whole_number(d.copy_count);
    grid->addWidget(start_label, 0, 0), grid->addWidget(x1, 0, 1), grid->addWidget(y1, 0, 2);
    grid->addWidget(end_label, 1, 0), grid->addWidget(x2, 1, 1), grid->addWidget(y2, 1, 2);
    grid->addWidget(radius_label, 2, 0), grid->addWidget(radius, 2, 1), grid->addWidget(square, 2, 2);
    grid->addWidget(label("rad2"), 3, 0), grid->addWidget(radius2, 3, 1), grid->addWidget(four_radii, 3, 2);
    grid->addWidget(label("rad3"), 4, 0), grid->addWidget(radius3, 4, 1);
    grid->addWidget(label("rad4"), 5, 0), grid->addWidget(radius4, 5, 1);
    grid->addWidget(mid_start, 6, 0, 1, 3);
    grid->addWidget(copy_count_label, 7, 0), grid->addWidget(copy_count, 7, 1), grid->addWidget(half, 7, 2);
    // Only the radii take part in the range check. The corners and copy_count stay out, so
    // unreadable text there is refused by read at once.
    checked_fields = {radius, radius2, radius3, radius4};
    finish(x1);
}

void RectForm::accept() {
    vorn::RectDialog out = m_d;
    // An unreadable radius passes here as NaN and is refused only by checked below. If copy_count
    // is unreadable too, its warning therefore comes first, although its field stands lower in the
    // form.
    if (!read(x1, &out.x1) || !read(y1, &out.y1) || !read(x2, &out.x2) || !read(y2, &out.y2) ||
        !read(radius, &out.radius) || !read(radius2, &out.radius2) || !read(radius3, &out.radius3) ||
        !read(radius4, &out.radius4) || !read(copy_count, &out.copy_count))
        return;
    // The boxes are stored before the check, so it sees the complete edited state.
    out.square = square->isChecked(), out.four_radii = four_radii->isChecked();
    out.mid_start = mid_start->isChecked(), out.half = half->isChecked();
    if (!checked(out)) return;
    m_d = out;
    QDialog::accept();
}

Table2Form::Table2Form(vorn::Table2Dialog& d, QWidget* parent) : ShapeForm(parent), m_d(d) {
    x_label = label(d.x_caption), y_label = label(d.y_caption), dx_label = label(d.dx_caption);
    dy_label = label(d.dy_caption), radius_label = label(d.radius_caption);
    x = number(d.x), y = number(d.y), dx = number(d.dx), dy = number(d.dy), radius = number(d.radius);
    mirror = check(d.mirror_caption, d.mirror);
    grid->addWidget(x_label, 0, 0), grid->addWidget(x, 0, 1);
    grid->addWidget(y_label, 1, 0), grid->addWidget(y, 1, 1);
    grid->addWidget(dx_label, 2, 0), grid->addWidget(dx, 2, 1);
    grid->addWidget(dy_label, 3, 0), grid->addWidget(dy, 3, 1);
    grid->addWidget(radius_label, 4, 0), grid->addWidget(radius, 4, 1);
    grid->addWidget(mirror, 5, 0, 1, 2);
    // The order x, y, dx, dy, radius is the one in which the check counts the fields: an index of
    // 3 focuses dy.
    checked_fields = {x, y, dx, dy, radius};
    finish(x);
}

void Table2Form::accept() {
    vorn::Table2Dialog out = m_d;
    // All five fields are in checked_fields, so these reads let unreadable text through as NaN and
    // return true; the refusal comes from checked below.
    if (!read(x, &out.x) || !read(y, &out.y) || !read(dx, &out.dx) || !read(dy, &out.dy) ||
        !read(radius, &out.radius))
        return;
    out.mirror = mirror->isChecked();
    if (!checked(out)) return;
    m_d = out;
    QDialog::accept();
}

Table3Form::Table3Form(vorn::Table3Dialog& d, QWidget* parent) : ShapeForm(parent), m_d(d) {
    x_label = label(d.x_caption), y_label = label(d.y_caption);
    x1_label = label(d.x1_caption), y1_label = label(d.y1_caption);
    x2_label = label(d.x2_caption), y2_label = label(d.y2_caption);
    x = number(d.x), y = number(d.y), x1 = number(d.x1), y1 = number(d.y1), x2 = number(d.x2), y2 = number(d.y2);
    grid->addWidget(x_label, 0, 0), grid->addWidget(x, 0, 1);
    grid->addWidget(y_label, 0, 2), grid->addWidget(y, 0, 3);
    grid->addWidget(x1_label, 1, 0), grid->addWidget(x1, 1, 1);
    grid->addWidget(y1_label, 1, 2), grid->addWidget(y1, 1, 3);
    grid->addWidget(x2_label, 2, 0), grid->addWidget(x2, 2, 1);
    grid->addWidget(y2_label, 2, 2), grid->addWidget(y2, 2, 3);
    // All six fields are checked, and index 3 stands for y1. A field put in between here needs the
    // same place in the numbering of the struct's check.
    checked_fields = {x, y, x1, y1, x2, y2};
    finish(x);
}

void Table3Form::accept() {
    vorn::Table3Dialog out = m_d;
    if (!read(x, &out.x) || !read(y, &out.y) || !read(x1, &out.x1) || !read(y1, &out.y1) || !read(x2, &out.x2) ||
        !read(y2, &out.y2))
        return;
    if (!checked(out)) return;
    m_d = out;
    QDialog::accept();
}

ArrcopyForm::ArrcopyForm(vorn::ArrcopyDialog& d, QWidget* parent) : ShapeForm(parent), m_d(d) {
    // Both radio buttons have this dialog as their parent, so Qt makes them exclusive: checking
    // one clears the other. A mode other than 1 shows as gap.
    gap = new QRadioButton(qs(d.gap_caption), this);
    step = new QRadioButton(qs(d.step_caption), this);
    (d.mode == 1 ? step : gap)->setChecked(true);
    count_x_label = label(d.count_x_caption), count_y_label = label(d.count_y_caption);
    count_x = whole_number(d.count_x), count_y = whole_number(d.count_y);
    gap_x = number(d.gap_x), gap_y = number(d.gap_y), step_x = number(d.step_x), step_y = number(d.step_y);
    direction = new QComboBox(this);
    fill_list(direction, d.directions, d.direction);
    grid->addWidget(count_x_label, 0, 0), grid->addWidget(count_x, 0, 1);
    grid->addWidget(count_y_label, 0, 2), grid->addWidget(count_y, 0, 3);
    grid->addWidget(gap, 1, 0), grid->addWidget(label("X"), 1, 1), grid->addWidget(gap_x, 1, 2);
    grid->addWidget(label("Y"), 1, 3), grid->addWidget(gap_y, 1, 4);
    grid->addWidget(step, 2, 0), grid->addWidget(label("X"), 2, 1), grid->addWidget(step_x, 2, 2);
    grid->addWidget(label("Y"), 2, 3), grid->addWidget(step_y, 2, 4);
    grid->addWidget(direction, 3, 0, 1, 5);
    // The counts are read as int and the distances as double, so unreadable text reaches the check
    // as the smallest int in the first two and as NaN in the other four.
    checked_fields = {count_x, count_y, gap_x, gap_y, step_x, step_y};
    finish(count_x);
}

void ArrcopyForm::accept() {
    vorn::ArrcopyDialog out = m_d;
    if (!read(count_x, &out.count_x) || !read(count_y, &out.count_y) || !read(gap_x, &out.gap_x) ||
        !read(gap_y, &out.gap_y) || !read(step_x, &out.step_x) || !read(step_y, &out.step_y))
        return;
    // The mode written back is 1 or 0, whatever other value it had on entry.
    out.mode = step->isChecked() ? 1 : 0;
    // A list without a selection gives -1; the copy then keeps the direction it came with.
    if (direction->currentIndex() >= 0) out.direction = direction->currentIndex();
    if (!checked(out)) return;
    m_d = out;
    QDialog::accept();
}

TextForm::TextForm(vorn::TextDialog& d, QWidget* parent) : ShapeForm(parent), m_d(d) {
    setWindowTitle("Dialog");  // the command's name, in the window's language
    height_label = label(d.height_caption), angle_label = label(d.angle_caption);
    ascii_font_label = label(d.ascii_font_caption), big_font_label = label(d.big_font_caption);
    height = number(d.height), angle = number(d.angle);
    ascii_yoffset = number(d.ascii_yoffset), big_yoffset = number(d.big_yoffset);
    text = new QPlainTextEdit(qs(d.text), this);
    ascii_font = new QComboBox(this), big_font = new QComboBox(this);
    fill_list(ascii_font, d.ascii_fonts, d.ascii_font);
    fill_list(big_font, d.big_fonts, d.big_font);
    grid->addWidget(height_label, 0, 0), grid->addWidget(height, 0, 1);
    grid->addWidget(angle_label, 0, 2), grid->addWidget(angle, 0, 3);
    grid->addWidget(text, 1, 0, 1, 4);
    grid->addWidget(ascii_font_label, 2, 0), grid->addWidget(ascii_font, 2, 1);
    grid->addWidget(label(d.yoffset_caption), 2, 2), grid->addWidget(ascii_yoffset, 2, 3);
    grid->addWidget(big_font_label, 3, 0), grid->addWidget(big_font, 3, 1);
    grid->addWidget(label(d.yoffset_caption), 3, 2), grid->addWidget(big_yoffset, 3, 3);
    // Only the line edits are listed. The text and the two font lists cannot be named by a
    // refusal, since checked focuses a QLineEdit.
    checked_fields = {height, angle, ascii_yoffset, big_yoffset};
    finish(height);
}

void TextForm::accept() {
    vorn::TextDialog out = m_d;
    if (!read(height, &out.height) || !read(angle, &out.angle) || !read(ascii_yoffset, &out.ascii_yoffset) ||
        !read(big_yoffset, &out.big_yoffset))
        return;
    // toPlainText separates the lines with '\n', and toStdString encodes them as UTF-8.
    out.text = text->toPlainText().toStdString();
    // Without a selection the index is -1, which fits no entry of the font list, so the old index
    // is kept.
    if (ascii_font->currentIndex() >= 0) out.ascii_font = ascii_font->currentIndex();
    if (big_font->currentIndex() >= 0) out.big_font = big_font->currentIndex();
    if (!checked(out)) return;
    m_d = out;
    QDialog::accept();
}
