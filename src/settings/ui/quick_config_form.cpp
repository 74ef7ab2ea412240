/*
 * Shows the values of a Cconfig1Dlg in edits, lists and check boxes and writes them back on OK.
 * The constructor fills the widgets from the caller's object, and accept() gathers them into a
 * copy, has the copy checked and assigns it back once nothing was refused. Until then the caller's
 * object stays as it was, so Cancel needs no undo. Check boxes are tied to their fields by index
 * alone, through box_value and kBoxCaptions.
 */
#include "settings/ui/quick_config_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "ui/form_widgets.h"
#include "platform/own_texts.h"
#include "platform/text.h"

using namespace widgets;

namespace {

// Gives the field behind check box k, for filling the box as well as for reading it back. k must
// be 0 to 8; nothing here checks it.
int* box_value(Cconfig1Dlg& d, int k) {
    int* const boxes[9] = {&d.paging,          &d.auto_del_repeat,  &d.auto_del_near,
                           &d.auto_del_line_mid, &d.auto_merge_near, &d.auto_del_isolate,
                           &d.auto_make_piece, &d.auto_near_prior,  &d.auto_close_to_axis};
    return boxes[k];
}

// Runs parallel to the array in box_value: index 3 is auto_del_line_mid there and kDelLineMid
// here. A reorder in one alone would put a caption on another field's box.
constexpr Cconfig1Dlg::Caption kBoxCaptions[9] = {
    Cconfig1Dlg::kPaging,    Cconfig1Dlg::kDelRepeat,  Cconfig1Dlg::kDelNear,
    Cconfig1Dlg::kDelLineMid, Cconfig1Dlg::kMergeNear, Cconfig1Dlg::kDelIsolate,
    Cconfig1Dlg::kMakePiece, Cconfig1Dlg::kNearPrior,  Cconfig1Dlg::kCloseToAxis};

}  // namespace

// The form keeps a reference to d, so d has to outlive it.
QuickConfigForm::QuickConfigForm(Cconfig1Dlg& d, QWidget* parent) : QDialog(parent), m_d(d) {
    setWindowTitle(qs(d.caption(Cconfig1Dlg::kTitle)));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    int row = 0;
    // row is captured by reference and moves on with each call, so the order of the calls is the
    // order on screen.
    auto add = [&](Cconfig1Dlg::Caption c, QWidget* w) {
        grid->addWidget(new QLabel(qs(d.caption(c)), this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    work_x = new QLineEdit(QString::number(d.work_x), this);
    work_y = new QLineEdit(QString::number(d.work_y), this);
    near_dist = number_edit(this, d.near_dist);
    delete_point_error = number_edit(this, d.delete_point_error);
    add(Cconfig1Dlg::kWorkX, work_x);
    add(Cconfig1Dlg::kWorkY, work_y);
    add(Cconfig1Dlg::kNearDist, near_dist);
    add(Cconfig1Dlg::kDelPointErr, delete_point_error);
    language = make_list(this, d.languages(), d.language);
    pen_map = make_list(this, d.pen_maps(), d.import_pen_map);
    sort = make_list(this, d.sort_priors(), d.sort_prior);
    add(Cconfig1Dlg::kLanguage, language);
    add(Cconfig1Dlg::kPenMap, pen_map);
    add(Cconfig1Dlg::kSort, sort);
    for (int k = 0; k < 9; ++k) {
        boxes[k] = make_box(this, d.caption(kBoxCaptions[k]), *box_value(d, k));
        grid->addWidget(boxes[k], row++, 0, 1, 2);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so OK lands in the override below and its checks run before the form
    // closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
}

void QuickConfigForm::accept() {
    Cconfig1Dlg out = m_d;
    // Shows the reason and selects the offending text for retyping. It doesn't end accept(), so
    // each caller returns after it.
    auto refuse = [this](QLineEdit* edit, const std::string& why) {
        QMessageBox::warning(this, windowTitle(), qs(why));
        edit->setFocus();
        edit->selectAll();
    };
    const std::pair<QLineEdit*, Cconfig1Dlg::Caption> whole[] = {{work_x, Cconfig1Dlg::kWorkX},
                                                                 {work_y, Cconfig1Dlg::kWorkY}};
    int* const whole_values[] = {&out.work_x, &out.work_y};
    for (int k = 0; k < 2; ++k)
        if (!vorn::parse_int(whole[k].first->text().trimmed().toStdString(), whole_values[k])) {
            refuse(whole[k].first, out.caption(whole[k].second) + ": " + vorn::own_text(vorn::Own::enter_integer, m_d.caption_language));
            return;
        }
    const std::pair<QLineEdit*, Cconfig1Dlg::Caption> decimal[] = {{near_dist, Cconfig1Dlg::kNearDist},
                                                                   {delete_point_error, Cconfig1Dlg::kDelPointErr}};
    double* const decimal_values[] = {&out.near_dist, &out.delete_point_error};
    for (int k = 0; k < 2; ++k)
        if (!read_number(decimal[k].first, decimal_values[k])) {
            refuse(decimal[k].first, out.caption(decimal[k].second) + ": " + vorn::own_text(vorn::Own::enter_number, m_d.caption_language));
            return;
        }
    for (int k = 0; k < 9; ++k) *box_value(out, k) = boxes[k]->isChecked() ? 1 : 0;
    read_list(language, &out.language);
    read_list(pen_map, &out.import_pen_map);
    read_list(sort, &out.sort_prior);
    Cconfig1Dlg::Caption field = Cconfig1Dlg::kTitle;
    const std::string why = out.check(&field);
    if (!why.empty()) {
        // Turns the refused field into an index into edits, which relies on the four captions
        // following kWorkX in this same order. A field outside 0 to 3 sends the focus to work_x.
        const int k = field - Cconfig1Dlg::kWorkX;
        QLineEdit* const edits[] = {work_x, work_y, near_dist, delete_point_error};
        refuse(k >= 0 && k < 4 ? edits[k] : work_x, why);
        return;
    }
    m_d = out;
    QDialog::accept();
}
