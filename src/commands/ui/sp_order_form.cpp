/*
 * Reorders the list on a private copy of the dialog struct. Each move button goes through act,
 * which hands the selected row to the copy, calls the struct's own move and shows the new lines
 * through refill. OK writes the copy back; Cancel drops it.
 */
#include "commands/ui/sp_order_form.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

SpOrderForm::SpOrderForm(vorn::SpOrderDialog& d, QWidget* parent) : QDialog(parent), m_d(d), m_edit(d) {
    setWindowTitle("SP order");
    auto* grid = new QGridLayout(this);
    list = new QListWidget(this);
    grid->addWidget(list, 0, 0, 6, 1);
    up = new QPushButton("<<", this);
    down = new QPushButton(">>", this);
    top = new QPushButton("|<<", this);
    bottom = new QPushButton(">>|", this);
    reset = new QPushButton("123456789", this);
    const std::pair<QPushButton*, void (vorn::SpOrderDialog::*)()> buttons[] = {
        {up, &vorn::SpOrderDialog::up},         {down, &vorn::SpOrderDialog::down},
        {top, &vorn::SpOrderDialog::top},       {bottom, &vorn::SpOrderDialog::bottom},
        {reset, &vorn::SpOrderDialog::reset}};
    int row = 0;
    for (const auto& [button, move] : buttons) {
        grid->addWidget(button, row++, 1);
        // The capture copies the member pointer, since the array is gone by the time a button is
        // clicked.
        connect(button, &QPushButton::clicked, this, [this, m = move] { act(m); });
    }
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(box, 6, 0, 1, 2);
    refill();
}

void SpOrderForm::act(void (vorn::SpOrderDialog::*move)()) {
    m_edit.selected = list->currentRow();
    (m_edit.*move)();
    refill();
}

// clear() also drops the selection, so the row is set again from m_edit.selected, which lets the
// same line be moved repeatedly. An index outside the list selects nothing.
void SpOrderForm::refill() {
    list->clear();
    for (const std::string& line : m_edit.lines()) list->addItem(QString::fromStdString(line));
    if (m_edit.selected >= 0 && m_edit.selected < list->count()) list->setCurrentRow(m_edit.selected);
}

void SpOrderForm::accept() {
    m_edit.selected = list->currentRow();
    m_d = m_edit;
    QDialog::accept();
}
