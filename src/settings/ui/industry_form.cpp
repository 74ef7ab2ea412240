/*
 * Edits a Cindustrysel through boxes and two lists. The form's state lives in the controls:
 * current builds a record from them, and choosing an industry passes that record through
 * choose_industry and shows the resulting layout boxes. The caller's record is assigned only in
 * accept, once the values pass, so cancelling leaves it alone.
 */
#include "settings/ui/industry_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/form_widgets.h"

using namespace widgets;

// Holds d by reference, so it must outlive the form.
IndustryForm::IndustryForm(Cindustrysel& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(qs(d.caption(Cindustrysel::kTitle)));
    auto* outer = new QVBoxLayout(this);
    no_auto = make_box(this, d.caption(Cindustrysel::kNoAuto), d.no_auto);
    line = new QLabel(qs(d.caption(Cindustrysel::kLine)), this);
    industry = make_list(this, d.industries(), d.industry);
    accuracy = make_list(this, d.accuracy_levels(), d.accuracy);
    menu = make_box(this, d.caption(Cindustrysel::kMenu), d.menu);
    toolbar1 = make_box(this, d.caption(Cindustrysel::kToolbar1), d.toolbar1);
    toolbar2 = make_box(this, d.caption(Cindustrysel::kToolbar2), d.toolbar2);
    machine_window = make_box(this, d.caption(Cindustrysel::kMachineWindow), d.machine_window);
    vertical = make_box(this, d.caption(Cindustrysel::kVertical), d.vertical);
    for (QWidget* w : std::initializer_list<QWidget*>{no_auto, line, industry, accuracy, menu, toolbar1, toolbar2,
                                                      machine_window, vertical})
        outer->addWidget(w);
    // Connected after the list has its first selection, so opening the form keeps the stored boxes
    // instead of replacing them with the industry's own.
    connect(industry, &QComboBox::currentIndexChanged, this, [this](int index) {
        Cindustrysel v = current();
        v.choose_industry(index);
        show_boxes(v);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

// Begins with m_d so that members without a control keep their values.
Cindustrysel IndustryForm::current() const {
    Cindustrysel out = m_d;
    read_list(industry, &out.industry);
    read_list(accuracy, &out.accuracy);
    auto on = [](const QCheckBox* b) { return b->isChecked() ? 1 : 0; };
    out.no_auto = on(no_auto), out.menu = on(menu);
    out.toolbar1 = on(toolbar1), out.toolbar2 = on(toolbar2);
    out.machine_window = on(machine_window), out.vertical = on(vertical);
    return out;
}

// Leaves no_auto, menu and both lists as the user set them.
void IndustryForm::show_boxes(const Cindustrysel& v) {
    toolbar1->setChecked(v.toolbar1 != 0);
    toolbar2->setChecked(v.toolbar2 != 0);
    machine_window->setChecked(v.machine_window != 0);
    vertical->setChecked(v.vertical != 0);
}

void IndustryForm::accept() {
    const Cindustrysel out = current();
    // A failed check returns early, which keeps the form open and m_d unchanged.
    if (!widgets::values_pass(this, out)) return;
    m_d = out;
    QDialog::accept();
}
