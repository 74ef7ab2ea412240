// Small builders the dialog forms share: texts, numbers in the C locale, drop-down lists that
// keep a stored index they have no item for, and check boxes.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <string>
#include <vector>

#include "platform/number_text.h"
#include "platform/text.h"

namespace widgets {

inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Numbers are shown and read in the C locale, as the settings file keeps them, and shown as
// the shortest text that reads back to the same double: OK without typing changes no value.
inline QString number_text(double v) { return qs(vorn::shortest_number(v)); }

// The number field every form shows a double in.
inline QLineEdit* number_edit(QWidget* parent, double v) { return new QLineEdit(number_text(v), parent); }
// True with *out set when the field's text is a number.
inline bool read_number(const QLineEdit* edit, double* out) {
    return vorn::parse_double(edit->text().trimmed().toStdString(), out);
}

// A stored index with no item shows no choice; read_list then keeps it unless one is picked.
inline QComboBox* make_list(QWidget* parent, const std::vector<std::string>& items, int index) {
    auto* list = new QComboBox(parent);
    for (const std::string& s : items) list->addItem(qs(s));
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
    return list;
}
inline void read_list(const QComboBox* list, int* out) {
    if (list->currentIndex() >= 0) *out = list->currentIndex();
}

// The OK of a form whose values check themselves: true when they pass; else the reason is shown
// and the form stays open.
template <class Values>
bool values_pass(QWidget* form, const Values& out) {
    const std::string why = out.check();
    if (why.empty()) return true;
    QMessageBox::warning(form, form->windowTitle(), qs(why));
    return false;
}

inline QCheckBox* make_box(QWidget* parent, const std::string& caption, int on) {
    auto* box = new QCheckBox(qs(caption), parent);
    box->setChecked(on != 0);
    return box;
}

}  // namespace widgets
