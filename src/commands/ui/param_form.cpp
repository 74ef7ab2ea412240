/*
 * Builds a prompt from whatever a ParamDialog holds: a row per number and text, then the note, the
 * check boxes and the list. The control vectors are filled in the order of the struct's own
 * vectors, so index i means the same entry when accept writes back. Hidden controls are flagged in
 * value_hidden and check_hidden and skipped there, which preserves their presets. The caller's
 * struct is held by reference and replaced only when every value has passed.
 */
#include "commands/ui/param_form.h"
#include "platform/own_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ui/form_widgets.h"

using namespace widgets;

// Captions are looked up by the index of their value, so value_captions, text_captions and
// check_captions each need at least as many entries as the vector they describe.
ParamForm::ParamForm(vorn::ParamDialog& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(qs(d.title.empty() ? d.default_title : d.title));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    for (size_t i = 0; i < d.values.size(); ++i) {
        auto* label = new QLabel(qs(d.value_captions[i]), this);
        QLineEdit* edit = number_edit(this, d.values[i]);
        edit->setObjectName(QString("value%1").arg(i));
        form->addRow(label, edit);
        // A prompt that only informs hides its number; the caption stays in place, empty.
        if (d.hide_uncaptioned_value && d.value_captions[i].empty()) edit->hide();
        // The flag is stored instead of asking the widget later, since a widget's visibility also
        // depends on its window being shown.
        value_hidden.push_back(d.hide_uncaptioned_value && d.value_captions[i].empty());
        value_labels.push_back(label);
        value_edits.push_back(edit);
    }
    for (size_t i = 0; i < d.texts.size(); ++i) {
        auto* edit = new QLineEdit(qs(d.texts[i]), this);
        edit->setObjectName(QString("text%1").arg(i));
        form->addRow(new QLabel(qs(d.text_captions[i]), this), edit);
        text_edits.push_back(edit);
    }
    // With hide_uncaptioned_value set the label is made even for an empty note, so note is null
    // only when both conditions fail.
    if (!d.note.empty() || d.hide_uncaptioned_value) {
        note = new QLabel(qs(d.note), this);
        note->setWordWrap(true);
        outer->addWidget(note);
    }
    for (size_t i = 0; i < d.checks.size(); ++i) {
        auto* box = new QCheckBox(qs(d.check_captions[i]), this);
        box->setObjectName(QString("check%1").arg(i));
        box->setChecked(d.checks[i] != 0);
        if (d.check_captions[i].empty()) box->hide();
        check_hidden.push_back(d.check_captions[i].empty());
        outer->addWidget(box);
        check_boxes.push_back(box);
    }
    // A list is also made when there are no choices but nothing else to show either; it is then
    // empty and its index stays -1. With three choices and a stored choice of 5 the list opens at
    // -1, accept skips the assignment, and 5 goes back to the caller.
    if (!d.choices.empty() || (d.value_captions.empty() && d.texts.empty() && d.checks.empty())) {
        list = new QComboBox(this);
        for (const std::string& c : d.choices) list->addItem(qs(c));
        // A stored index with no item shows no choice; OK then keeps it unless one is picked.
        list->setCurrentIndex(d.choice >= 0 && d.choice < list->count() ? d.choice : -1);
        outer->addWidget(list);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    // The keys go to the first number shown, so the operator can type at once.
    for (size_t i = 0; i < value_edits.size(); ++i)
        if (!value_hidden[i]) {
            value_edits[i]->setFocus();
            break;
        }
}

// Starts from a copy of the stored values, so whatever is skipped below keeps its preset. The
// first shown field without a number stops the whole step and the dialog stays open.
void ParamForm::accept() {
    vorn::ParamDialog out = m_d;
    for (size_t i = 0; i < value_edits.size(); ++i) {
        // A hidden edit keeps the value the caller preset.
        if (value_hidden[i]) continue;
        double v;
        if (!read_number(value_edits[i], &v)) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(vorn::own_text(vorn::Own::enter_number)));
            value_edits[i]->setFocus();
            return;
        }
        out.values[i] = v;
    }
    for (size_t i = 0; i < text_edits.size(); ++i) out.texts[i] = text_edits[i]->text().toStdString();
    for (size_t i = 0; i < check_boxes.size(); ++i)
        if (!check_hidden[i]) out.checks[i] = check_boxes[i]->isChecked() ? 1 : 0;
    // The list pointer is null when the prompt has no list, so it is tested before the index.
    if (list && list->currentIndex() >= 0) out.choice = list->currentIndex();
    // Runs last because it gets the complete set of new values; a false result keeps the form open
    // with m_d unchanged.
    if (!widgets::values_pass(this, out)) return;
    m_d = out;
    QDialog::accept();
}
