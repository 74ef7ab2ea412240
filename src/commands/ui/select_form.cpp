/*
 * Edits a set of selection conditions: six lists and a maximum and minimum number. The chosen kind
 * decides which of the other conditions apply, and apply_kind enables or disables their controls
 * when the form opens and at each change of the list. accept reads every control, disabled ones
 * too, into a copy and assigns it to the caller's struct once both numbers are valid. That struct
 * is held by reference and must outlive the form.
 */
#include "commands/ui/select_form.h"
#include "platform/own_texts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <cmath>

#include "commands/select_dialog.h"
#include "ui/form_widgets.h"
#include "platform/text.h"

using namespace widgets;

namespace {
// Enough digits that OK on an untouched edit gives back the stored length.
}  // namespace

SelectForm::SelectForm(CselectDlg& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle("Dialog");
    // The texts of all six lists come from one call, chosen by the language flag, while the stored
    // values are indexes and do not depend on the language.
    const CselectDlg::Lists l = CselectDlg::lists(d.english);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    mode = make_list(this, l.mode, d.mode);
    kind = make_list(this, l.kind, d.kind);
    pen = make_list(this, l.pen, d.pen);
    size = make_list(this, l.size, d.size);
    attr = make_list(this, l.attr, d.attr);
    trend = make_list(this, l.trend, d.trend);
    mode->setObjectName("mode"), kind->setObjectName("kind"), pen->setObjectName("pen");
    size->setObjectName("size"), attr->setObjectName("attr"), trend->setObjectName("trend");
    max = number_edit(this, d.max);
    min = number_edit(this, d.min);
    max->setObjectName("max"), min->setObjectName("min");
    max_label = new QLabel(d.english ? "max" : "最大", this);
    min_label = new QLabel(d.english ? "min" : "最小", this);
    grid->addWidget(mode, 0, 0, 1, 2);
    grid->addWidget(kind, 1, 0, 1, 2);
    grid->addWidget(pen, 2, 0, 1, 2);
    grid->addWidget(size, 3, 0, 1, 2);
    grid->addWidget(max_label, 4, 0);
    grid->addWidget(max, 4, 1);
    grid->addWidget(min_label, 5, 0);
    grid->addWidget(min, 5, 1);
    grid->addWidget(attr, 6, 0, 1, 2);
    grid->addWidget(trend, 7, 0, 1, 2);
    // Connected after the lists are filled; the call at the end of the constructor then sets the
    // opening state, when all the controls it touches exist.
    connect(kind, &QComboBox::currentIndexChanged, this, [this] { apply_kind(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    apply_kind();
}

// Starts from the stored kind, lays the list's choice over it and takes the enabling rules from
// CselectDlg. m_d is not changed, so switching kinds back and forth has no effect until OK.
void SelectForm::apply_kind() {
    int k = m_d.kind;
    read_list(kind, &k);
    const CselectDlg::Enabled on = CselectDlg::enabled(k);
    pen->setEnabled(on.pen);
    size->setEnabled(on.size);
    // The two limits belong to the size condition, so they share its flag and are greyed out
    // together with the size list.
    max->setEnabled(on.size);
    min->setEnabled(on.size);
    attr->setEnabled(on.attr);
    trend->setEnabled(on.trend);
}

void SelectForm::accept() {
    CselectDlg out = m_d;
    // The maximum is judged before the minimum, and the first bad one stops the step. A limit must
    // be a finite number even while its edit is disabled, since the loop does not look at the
    // kind.
    for (auto [edit, value] : {std::pair{max, &out.max}, std::pair{min, &out.min}}) {
        if (!read_number(edit, value) || !std::isfinite(*value)) {
            QMessageBox::warning(this, windowTitle(), QString::fromStdString(vorn::own_text(vorn::Own::enter_number)));
            edit->setFocus();
            edit->selectAll();
            return;
        }
    }
    read_list(mode, &out.mode);
    read_list(kind, &out.kind);
    read_list(pen, &out.pen);
    read_list(size, &out.size);
    read_list(attr, &out.attr);
    read_list(trend, &out.trend);
    // Assigned as a whole after the last point of refusal, so the caller never sees a new maximum
    // beside an old minimum.
    m_d = out;
    QDialog::accept();
}
