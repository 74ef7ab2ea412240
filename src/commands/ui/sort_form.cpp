/*
 * Edits the sort settings in a form whose lists and boxes switch one another on and off. current()
 * lays the lists and boxes over a copy of the caller's struct, and apply_enabling asks that copy
 * which controls apply. accept starts from the same copy, adds the two numbers, has the result
 * checked and only then assigns it to the caller.
 */
#include "commands/ui/sort_form.h"
#include "platform/own_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/form_widgets.h"
#include "platform/text.h"

using namespace widgets;

SortForm::SortForm(vorn::SortDialog& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(QString::fromStdString(d.title));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    zones = make_list(this, d.zone_kinds, d.zones);
    priority = make_list(this, d.priorities, d.priority);
    near_point = make_list(this, d.near_points, d.near_point);
    find_first = make_box(this, d.find_first_caption, d.find_first);
    dir_point = make_list(this, d.dir_points, d.dir_point);
    consider = make_list(this, d.considers, d.consider);
    zone_gap = number_edit(this, d.zone_gap);
    zone_gap_label = new QLabel(qs(d.zone_gap_caption), this);
    make_piece = make_box(this, d.make_piece_caption, d.make_piece);
    weight = number_edit(this, d.weight);
    weight_label = new QLabel(qs(d.weight_caption), this);
    inner_on = make_box(this, d.inner_caption, d.inner_on);
    inner_kind = make_list(this, d.inner_kinds, d.inner_kind);
    send_order = make_list(this, d.send_orders, d.send_order);
    sp_order = new QPushButton(">>", this);
    form->addRow(zones);
    form->addRow(zone_gap_label, zone_gap);
    form->addRow(priority);
    form->addRow(near_point, find_first);
    form->addRow(dir_point, consider);
    form->addRow(weight_label, weight);
    form->addRow(make_piece);
    form->addRow(inner_on, inner_kind);
    form->addRow(send_order, sp_order);
    // apply_enabling reads all the lists and boxes, so these connections come after the last of
    // them is created. Setting the presets above triggers nothing.
    connect(zones, &QComboBox::currentIndexChanged, this, [this] { apply_enabling(); });
    connect(priority, &QComboBox::currentIndexChanged, this, [this] { apply_enabling(); });
    connect(inner_on, &QCheckBox::toggled, this, [this] { apply_enabling(); });
    // The callback runs at once, without waiting for OK. What it stores in m_d is kept by a later
    // OK, because current() copies m_d afresh on each call.
    connect(sp_order, &QPushButton::clicked, this, [this] {
        if (m_d.open_sp_order) m_d.open_sp_order();
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    apply_enabling();
}

// weight and zone_gap keep the struct's old values here; their text may be half typed, and accept
// reads them.
vorn::SortDialog SortForm::current() const {
    vorn::SortDialog out = m_d;
    read_list(near_point, &out.near_point);
    read_list(priority, &out.priority);
    read_list(dir_point, &out.dir_point);
    read_list(inner_kind, &out.inner_kind);
    read_list(send_order, &out.send_order);
    read_list(consider, &out.consider);
    read_list(zones, &out.zones);
    out.inner_on = inner_on->isChecked() ? 1 : 0;
    out.make_piece = make_piece->isChecked() ? 1 : 0;
    out.find_first = find_first->isChecked() ? 1 : 0;
    return out;
}

// A disabled control keeps its choice and current() still reads it, so switching a control off and
// on again loses nothing.
void SortForm::apply_enabling() {
    const vorn::SortDialog::Enabled e = current().enabled();
    priority->setEnabled(e.priority);
    near_point->setEnabled(e.near_point);
    find_first->setEnabled(e.find_first);
    dir_point->setEnabled(e.dir_point);
    consider->setEnabled(e.consider);
    inner_kind->setEnabled(e.inner_kind);
}

void SortForm::accept() {
    vorn::SortDialog out = current();
    const std::pair<QLineEdit*, double*> numbers[] = {{weight, &out.weight}, {zone_gap, &out.zone_gap}};
    for (const auto& [edit, value] : numbers) {
        if (!read_number(edit, value)) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(vorn::own_text(vorn::Own::enter_number)));
            edit->setFocus();
            return;
        }
    }
    // Runs once both numbers are in the copy. A refusal keeps the form open and the caller's
    // struct unchanged.
    if (!widgets::values_pass(this, out)) return;
    m_d = out;
    QDialog::accept();
}
