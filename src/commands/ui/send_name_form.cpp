/*
 * Edits a name together with a mode that can rewrite it. Each change of the list stores the typed
 * name and the new mode in the caller's dialog, runs its callback and shows the name that comes
 * back, so those edits stay even after Cancel. OK stores both once more.
 */
#include "commands/ui/send_name_form.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

SendNameForm::SendNameForm(vorn::SendNameDialog& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle("Dialog");
    auto* outer = new QVBoxLayout(this);
    list = new QComboBox(this);
    for (const std::string& c : d.choices) list->addItem(QString::fromStdString(c));
    if (d.mode >= 0 && d.mode < list->count()) list->setCurrentIndex(d.mode);
    outer->addWidget(list);
    name = new QLineEdit(QString::fromStdString(d.text), this);
    outer->addWidget(name);
    // Connected after the preset is chosen, so opening the form does not run the callback.
    connect(list, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0) return;
        m_d.text = name->text().toStdString();
        m_d.mode = i;
        if (m_d.mode_changed) m_d.mode_changed(m_d);
        name->setText(QString::fromStdString(m_d.text));
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void SendNameForm::accept() {
    m_d.text = name->text().toStdString();
    if (list->currentIndex() >= 0) m_d.mode = list->currentIndex();
    QDialog::accept();
}
