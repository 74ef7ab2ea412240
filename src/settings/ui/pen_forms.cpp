/*
 * Lets the user edit a pen-rule set or a pen-offset set that belongs to the caller. Each
 * constructor fills its controls from that object and keeps a reference to it, so the object must
 * outlive the form. OK leads to accept(), which reads the controls into a copy, and only a copy
 * that passes its checks is written back before the dialog closes. A refused field keeps the form
 * open with the focus on it, and Cancel leaves the caller's object as it was.
 */
#include "settings/ui/pen_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>
#include <cmath>

#include "ui/form_widgets.h"
#include "platform/own_texts.h"
#include "platform/text.h"

using namespace widgets;

namespace {

// accept is virtual, so this connection reaches the forms' own checks although it names QDialog's.
QDialogButtonBox* ok_cancel(QDialog* d) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

// The caller must return without calling QDialog::accept, or the form closes all the same.
// Selecting the text lets the next key replace it.
void refuse(QDialog* d, QLineEdit* edit, const std::string& why) {
    QMessageBox::warning(d, d->windowTitle(), qs(why));
    edit->setFocus();
    edit->selectAll();
}

}  // namespace

PenRuleForm::PenRuleForm(CpartspDlg& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(qs(d.title()));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    for (int k = 0; k < CpartspDlg::kRows; ++k) {
        const CpartspDlg::Row& v = d.rows[k];
        Row& r = rows[k];
        r.enabled = make_box(this, d.enable_caption(k), v.enabled);
        r.measure = make_list(this, d.measures(), v.measure);
        r.min = number_edit(this, v.min);
        r.max = number_edit(this, v.max);
        r.shape = make_list(this, d.shapes(), v.shape);
        r.sp = make_list(this, CpartspDlg::pens(), v.sp);
        int col = 0;
        // The five widgets take columns 0 to 4, the arrow 5 and the pen list 6.
        for (QWidget* w : std::initializer_list<QWidget*>{r.enabled, r.measure, r.min, r.max, r.shape})
            grid->addWidget(w, k, col++);
        grid->addWidget(new QLabel("==>", this), k, col++);
        grid->addWidget(r.sp, k, col);
        // Within a tick of the change, as a 300 ms poll of the lists would show it.
        connect(r.measure, &QComboBox::currentIndexChanged, this, [this, k] { apply_enabling(k); });
        // The signal reports later changes only, so the starting state is set here.
        apply_enabling(k);
    }
    outer->addWidget(ok_cancel(this));
}

// Greyed edits keep their text, and accept() still reads them.
void PenRuleForm::apply_enabling(int row) {
    const bool on = CpartspDlg::bounds_enabled(rows[row].measure->currentIndex());
    rows[row].min->setEnabled(on);
    rows[row].max->setEnabled(on);
}

void PenRuleForm::accept() {
    CpartspDlg out = m_d;
    for (int k = 0; k < CpartspDlg::kRows; ++k) {
        Row& r = rows[k];
        CpartspDlg::Row& v = out.rows[k];
        // Text that is no number is refused as a bound outside the range, naming the same field.
        for (auto [edit, value] : {std::pair{r.min, &v.min}, std::pair{r.max, &v.max}})
            if (!read_number(edit, value)) *value = std::nan("");
        v.enabled = r.enabled->isChecked() ? 1 : 0;
        read_list(r.measure, &v.measure);
        read_list(r.shape, &v.shape);
        read_list(r.sp, &v.sp);
    }
    int row = 0;
    bool upper = false;
    // An empty text means no objection; otherwise row 2 with upper true points at the third row's
    // upper bound.
    const std::string why = out.check(&row, &upper);
    if (!why.empty()) {
        refuse(this, upper ? rows[row].max : rows[row].min, why);
        return;
    }
    m_d = out;
    QDialog::accept();
}

PenOffsetForm::PenOffsetForm(CoffsetspDlg& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(qs(d.title()));
    auto* outer = new QVBoxLayout(this);
    kind = make_list(this, d.kinds(), d.kind);
    outer->addWidget(kind);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    // Pen k sits in grid row 2k and its distance in 2k + 1, so the third pair fills rows 4 and 5.
    for (int k = 0; k < 3; ++k) {
        pen_labels[k] = new QLabel(qs(d.pen_caption(k)), this);
        pens[k] = new QLineEdit(QString::number(d.pens[k]), this);
        dist_labels[k] = new QLabel(qs(d.dist_caption(k)), this);
        dists[k] = number_edit(this, d.dists[k]);
        grid->addWidget(pen_labels[k], 2 * k, 0);
        grid->addWidget(pens[k], 2 * k, 1);
        grid->addWidget(dist_labels[k], 2 * k + 1, 0);
        grid->addWidget(dists[k], 2 * k + 1, 1);
    }
    outer->addWidget(ok_cancel(this));
}

void PenOffsetForm::accept() {
    CoffsetspDlg out = m_d;
    for (int k = 0; k < 3; ++k) {
        // Spaces around the number are dropped, so " 3 " reads as 3.
        if (!vorn::parse_int(pens[k]->text().trimmed().toStdString(), &out.pens[k])) {
            refuse(this, pens[k], out.pen_caption(k) + ": " + vorn::own_text(vorn::Own::enter_integer, out.language));
            return;
        }
        // A distance that cannot be read is refused before check() runs; both cases give the same
        // message.
        if (!read_number(dists[k], &out.dists[k]) ||
            !out.check().empty()) {
            refuse(this, dists[k], out.dist_caption(k) + ": " + vorn::own_text(vorn::Own::enter_number, out.language));
            return;
        }
    }
    read_list(kind, &out.kind);
    m_d = out;
    QDialog::accept();
}
