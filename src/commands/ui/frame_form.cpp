#include "commands/ui/frame_form.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "commands/frame_dialog.h"
#include "ui/form_widgets.h"
#include "platform/text.h"

FrameForm::FrameForm(CframeDlg& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle("Dialog");  // the command's name, in the window's language
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const double values[6] = {d.left, d.bottom, d.right, d.top, d.corner_rb, d.corner_rt};
    for (int k = 0; k < 6; ++k) {
        fields[k] = widgets::number_edit(this, values[k]);
        fields[k]->setObjectName(QString("field%1").arg(k));
    }
    // The box the margins surround: a disabled button with the fields around it.
    auto* box = new QPushButton(this);
    box->setEnabled(false);
    box->setMinimumSize(160, 100);
    grid->addWidget(fields[5], 0, 2);  // upper right corner
    grid->addWidget(fields[3], 0, 1);  // top
    grid->addWidget(fields[0], 1, 0);  // left
    grid->addWidget(box, 1, 1);
    grid->addWidget(fields[2], 1, 2);  // right
    grid->addWidget(fields[1], 2, 1);  // bottom
    grid->addWidget(fields[4], 2, 2);  // lower right corner
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void FrameForm::accept() {
    CframeDlg out;  // all six are read; zeros ahead of the field being judged
    double* members[6] = {&out.left, &out.bottom, &out.right, &out.top, &out.corner_rb, &out.corner_rt};
    // Fields are taken in order, so the first refusal of the whole is this field's.
    for (int k = 0; k < 6; ++k) {
        double v = 0;
        const bool number = widgets::read_number(fields[k], &v);
        *members[k] = v;
        if (!number || !out.check().empty()) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(range_refusal(0, 500)));
            fields[k]->setFocus();
            fields[k]->selectAll();
            return;
        }
    }
    m_d = out;
    QDialog::accept();
}
