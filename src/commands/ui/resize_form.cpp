/*
 * Edits a size either as X and Y lengths or as two percentages, with the rate box choosing which
 * pair can be typed in. Two sets of values are in play: m_live follows the controls while the user
 * types and supplies the locked counterpart of a size, while m_d refers to the caller's values and
 * changes only on OK. accept does not use m_live; it reads all controls afresh into a copy of m_d
 * and has that copy checked.
 */
#include "commands/ui/resize_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <limits>

#include "commands/resize_dialog.h"
#include "ui/form_widgets.h"
#include "platform/text.h"

using namespace widgets;

namespace {
// Enough digits that a size rounded to four decimals reads back as it was.

}  // namespace

// m_live is copied from d before any control exists, so it starts with the opening sizes and the
// opening lock state.
ResizeForm::ResizeForm(CresizeDlg& d, QWidget* parent) : QDialog(parent), m_d(d), m_live(d) {
    setWindowTitle("Dialog");
    auto* outer = new QVBoxLayout(this);
    lock = make_box(this, d.lock_caption, d.lock);
    outer->addWidget(lock);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    size_x = number_edit(this, d.size_x);
    size_y = number_edit(this, d.size_y);
    grid->addWidget(new QLabel("X", this), 0, 0);
    grid->addWidget(size_x, 0, 1);
    grid->addWidget(new QLabel("Y", this), 1, 0);
    grid->addWidget(size_y, 1, 1);
    rate = make_box(this, d.rate_caption, d.rate);
    outer->addWidget(rate);
    auto* rates = new QGridLayout;
    outer->addLayout(rates);
    rate_x = number_edit(this, d.rate_x);
    rate_y = number_edit(this, d.rate_y);
    rates->addWidget(new QLabel("X", this), 0, 0);
    rates->addWidget(rate_x, 0, 1);
    rates->addWidget(new QLabel("%", this), 0, 2);
    rates->addWidget(new QLabel("Y", this), 0, 3);
    rates->addWidget(rate_y, 0, 4);
    rates->addWidget(new QLabel("%", this), 0, 5);
    reference = make_list(this, d.references, d.reference);
    outer->addWidget(reference);
    size_x->setObjectName("size_x");
    size_y->setObjectName("size_y");
    rate_x->setObjectName("rate_x");
    rate_y->setObjectName("rate_y");
    connect(rate, &QCheckBox::toggled, this, [this] { apply_enabling(); });
    // size_typed consults m_live and not the check box, so the lock has to be copied over at each
    // toggle.
    connect(lock, &QCheckBox::toggled, this, [this](bool on) { m_live.lock = on ? 1 : 0; });
    // textEdited reports typing only, so the setText in size_typed does not come back here and the
    // two sizes cannot chase each other.
    connect(size_x, &QLineEdit::textEdited, this, [this] { size_typed(true); });
    connect(size_y, &QLineEdit::textEdited, this, [this] { size_typed(false); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    apply_enabling();
}

// Updates m_live.rate first because sizes_enabled() is asked of m_live. The two pairs are always
// opposite: exactly one of them can be edited.
void ResizeForm::apply_enabling() {
    m_live.rate = rate->isChecked() ? 1 : 0;
    const bool sizes = m_live.sizes_enabled();
    size_x->setEnabled(sizes);
    size_y->setEnabled(sizes);
    rate_x->setEnabled(!sizes);
    rate_y->setEnabled(!sizes);
}

void ResizeForm::size_typed(bool x) {
    QLineEdit* typed = x ? size_x : size_y;
    const QString text = typed->text();
    double v = 0;
    // Half-typed input leaves the other size alone: on the way to "12.5" the text "12." is passed
    // over, and the next digit triggers the update.
    if (text.isEmpty() || text.endsWith('.') || !read_number(typed, &v)) return;
    // The call for the typed side updates m_live and tells whether the other side is to be
    // rewritten; on false the other field keeps its text.
    if (!(x ? m_live.size_x_typed(v) : m_live.size_y_typed(v))) return;
    QLineEdit* other = x ? size_y : size_x;
    // textEdited is not raised by a programmatic change; the blocker keeps any other listener out.
    const QSignalBlocker quiet(other);
    other->setText(number_text(x ? m_live.size_y : m_live.size_x));
}

// All four numbers are read, the disabled pair included, and then judged in one go by check(). On
// a refusal nothing has reached m_d.
void ResizeForm::accept() {
    CresizeDlg out = m_d;
    // The two arrays run in parallel, and check() reports the refused field as an index into the
    // same order: 0 is size_x and 3 is rate_y. Changing the order here would put the focus on the
    // wrong field.
    QLineEdit* edits[4] = {size_x, size_y, rate_x, rate_y};
    double* members[4] = {&out.size_x, &out.size_y, &out.rate_x, &out.rate_y};
    // A field holding no number is refused as one out of its range.
    for (int k = 0; k < 4; ++k)
        if (!read_number(edits[k], members[k])) *members[k] = std::numeric_limits<double>::quiet_NaN();
    out.rate = rate->isChecked() ? 1 : 0;
    read_list(reference, &out.reference);
    out.lock = lock->isChecked() ? 1 : 0;
    int field = 0;
    const std::string why = out.check(&field);
    if (!why.empty()) {
        QMessageBox::warning(this, windowTitle(), qs(why));
        edits[field]->setFocus();
        edits[field]->selectAll();
        return;
    }
    m_d = out;
    QDialog::accept();
}
