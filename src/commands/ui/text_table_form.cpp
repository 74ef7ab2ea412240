/*
 * Reads the typed rows, a layout and a height straight into the caller's struct, without a copy.
 * Both add and OK go through read_fields, so what add has stored stays when the dialog is then
 * closed by its reject button.
 */
#include "commands/ui/text_table_form.h"
#include "platform/own_texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TextTableForm::TextTableForm(vorn::TextTableDialog& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle("Dialog");
    auto* outer = new QVBoxLayout(this);
    list = new QComboBox(this);
    for (const std::string& c : d.layouts) list->addItem(QString::fromStdString(c));
    if (d.layout >= 0 && d.layout < list->count()) list->setCurrentIndex(d.layout);
    outer->addWidget(list);
    text = new QPlainTextEdit(QString::fromStdString(d.text), this);
    outer->addWidget(text);
    auto* form = new QFormLayout;
    height = new QLineEdit(QString::number(d.height, 'g', 15), this);
    form->addRow("h", height);
    outer->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    // ActionRole triggers neither accepted nor rejected, so this button needs its own connection
    // and leaves the dialog open.
    add = buttons->addButton(d.english ? "add" : "添加", QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Ok);
    close_button = buttons->addButton(d.english ? "close" : "关闭", QDialogButtonBox::RejectRole);
    connect(add, &QPushButton::clicked, this, [this] {
        if (read_fields() && m_d.add) m_d.add(m_d);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

bool TextTableForm::read_fields() {
    bool ok = false;
    const double h = height->text().trimmed().toDouble(&ok);
    if (!ok) {
        QMessageBox::warning(this, windowTitle(), QString::fromStdString(vorn::own_text(vorn::Own::enter_number)));
        height->setFocus();
        return false;
    }
    m_d.text = text->toPlainText().toStdString();
    // No selection counts as layout 0.
    m_d.layout = list->currentIndex() < 0 ? 0 : list->currentIndex();
    m_d.height = h;
    return true;
}

void TextTableForm::accept() {
    if (read_fields()) QDialog::accept();
}
