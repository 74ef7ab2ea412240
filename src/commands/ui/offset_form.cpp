/*
 * Puts the values of an OffsetDialog into edits, lists and check boxes and writes them back only
 * after OK has passed all checks. The constructor keeps a reference to the caller's struct, so
 * that struct must outlive the form. A change in the source list or the auto link box runs
 * apply_enabling, which asks the struct whether the offset count can be edited. accept gathers
 * everything in a copy, so a refusal or Cancel leaves the caller's values as they were.
 */
#include "commands/ui/offset_form.h"
#include "platform/own_texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include <cmath>

#include "ui/form_widgets.h"
#include "platform/text.h"

using namespace widgets;

OffsetForm::OffsetForm(vorn::OffsetDialog& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(qs(d.title));
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    auto edit = [this](double v) { return number_edit(this, v); };
    radius_label = new QLabel(qs(d.radius_caption), this);
    radius = edit(d.radius);
    form->addRow(radius_label, radius);
    direction = make_list(this, d.directions, d.direction);
    corner = make_list(this, d.corners, d.corner);
    original = make_list(this, d.originals, d.original);
    result_pen = make_list(this, d.result_pens, d.result_pen);
    for (QComboBox* list : {direction, corner, original, result_pen}) form->addRow(list);
    // The caller's caption as it is: an empty one leaves an empty box.
    keep_outer = make_box(this, d.keep_outer_caption, d.keep_outer);
    form->addRow(keep_outer);
    near_label = new QLabel(qs(d.near_caption), this);
    near_dist = edit(d.near_dist);
    form->addRow(near_label, near_dist);
    del_error_label = new QLabel(qs(d.del_error_caption), this);
    del_error = edit(d.del_error);
    form->addRow(del_error_label, del_error);
    times_label = new QLabel(qs(d.times_caption), this);
    // The count is a whole number, so it is shown with QString::number and read back with
    // parse_int, unlike the four real-valued fields.
    times = new QLineEdit(QString::number(d.times), this);
    form->addRow(times_label, times);
    auto_link = make_box(this, d.auto_link_caption, d.auto_link);
    form->addRow(auto_link);
    link_label = new QLabel(qs(d.link_caption), this);
    link_dist = edit(d.link_dist);
    form->addRow(link_label, link_dist);
    del_near = make_box(this, d.del_near_caption, d.del_near);
    form->addRow(del_near);
    // Connected only after the lists are filled and every control exists, because apply_enabling
    // reads original, auto_link and times.
    connect(original, &QComboBox::currentIndexChanged, this, [this] { apply_enabling(); });
    connect(auto_link, &QCheckBox::toggled, this, [this] { apply_enabling(); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    // The signals report changes only, so the opening state has to be set by hand.
    apply_enabling();
}

// Lays the two deciding controls over a copy of the stored values and lets times_enabled() judge
// that copy. The rule stays in the struct, and m_d is not touched before OK.
void OffsetForm::apply_enabling() {
    vorn::OffsetDialog now = m_d;
    read_list(original, &now.original);
    now.auto_link = auto_link->isChecked() ? 1 : 0;
    times->setEnabled(now.times_enabled());
}

void OffsetForm::accept() {
    vorn::OffsetDialog out = m_d;
    auto refuse = [this](QLineEdit* edit, const std::string& why) {
        QMessageBox::warning(this, windowTitle(), qs(why));
        edit->setFocus();
        edit->selectAll();
    };
    // The array order is the order of judging: the first bad field from radius to link_dist gets
    // the warning and the focus, and the later ones are not looked at.
    const std::pair<QLineEdit*, double*> numbers[] = {
        {radius, &out.radius}, {near_dist, &out.near_dist}, {del_error, &out.del_error}, {link_dist, &out.link_dist}};
    for (const auto& [e, v] : numbers)
        if (!read_number(e, v) || !std::isfinite(*v)) {
            refuse(e, vorn::own_text(vorn::Own::enter_number));
            return;
        }
    // A disabled count keeps its value and is still returned.
    if (!vorn::parse_int(times->text().toStdString(), &out.times)) {
        refuse(times, vorn::own_text(vorn::Own::enter_integer));
        return;
    }
    read_list(direction, &out.direction);
    read_list(corner, &out.corner);
    read_list(original, &out.original);
    read_list(result_pen, &out.result_pen);
    out.keep_outer = keep_outer->isChecked() ? 1 : 0;
    out.auto_link = auto_link->isChecked() ? 1 : 0;
    out.del_near = del_near->isChecked() ? 1 : 0;
    // check() judges the values together, so it runs only once the lists and boxes are in out as
    // well. Its message is shown with the focus on the count.
    const std::string why = out.check();
    if (!why.empty()) {
        refuse(times, why);
        return;
    }
    m_d = out;
    QDialog::accept();
}
